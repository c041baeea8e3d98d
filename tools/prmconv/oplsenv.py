"""OPLS-AA charges by atom environment for the OPLSAA file.

For every atom of a small catalogue of molecules (tables/
oplsaa_charge_molecules.tsv, each atom with its OPLS-AA type) this module
builds the environment strings the program's OPLSAA charge look-up builds for
it, under every atom numbering the look-up might see (the order of ring atoms
and of neighbours of equal atomic number follows the numbering), and gives
each the atom's published OPLS-AA charge, under the OPLSAA type the program's
typing rules give the atom. Residues between caps (amino acids as Ace-Xaa-NMe
and the like) give the strings of their atoms inside a chain and keep their
formal charge (residue_records). Needs RDKit (the Debian python3)."""

import itertools

from . import common

try:
    from rdkit import Chem
    from rdkit import RDLogger
    RDLogger.DisableLog("rdApp.*")
except ImportError:  # pragma: no cover - reported by the caller
    Chem = None


def available():
    return Chem is not None


# Atom maps from CAP on mark the atoms of a cap of a residue.
CAP = 1000


def sym(a):
    return a.GetSymbol()


class Mol:
    def __init__(self, smiles, hyd):
        m = Chem.MolFromSmiles(smiles)
        if m is None:
            raise ValueError(f"bad SMILES {smiles}")
        m = Chem.AddHs(m)
        Chem.Kekulize(m, clearAromaticFlags=False)
        self.m = m
        self.opls = {}
        hmap = {}
        for item in filter(None, hyd.split(",")):
            a, b = item.split(":")
            hmap[int(a)] = int(b)
        # An atom map of CAP + type marks an atom of a cap (see records).
        self.cap = set()
        for a in m.GetAtoms():
            if a.GetAtomMapNum():
                self.opls[a.GetIdx()] = a.GetAtomMapNum() % CAP
                if a.GetAtomMapNum() >= CAP:
                    self.cap.add(a.GetIdx())
        for a in m.GetAtoms():
            if a.GetAtomicNum() == 1:
                n = a.GetNeighbors()[0]
                t = hmap.get(n.GetAtomMapNum())
                if t:
                    self.opls[a.GetIdx()] = t
                if n.GetIdx() in self.cap:
                    self.cap.add(a.GetIdx())
        self.rings = [list(r) for r in m.GetRingInfo().AtomRings()]

    def atom(self, i):
        return self.m.GetAtomWithIdx(i)

    def order(self, i, j):
        return int(self.m.GetBondBetweenAtoms(i, j).GetBondTypeAsDouble())

    def nbrs(self, i):
        return [n.GetIdx() for n in self.atom(i).GetNeighbors()]

    def heavy(self, i, skip=None):
        return [j for j in self.nbrs(i) if self.atom(j).GetAtomicNum() != 1 and j != skip]

    def rings_of(self, i, n):
        return [r for r in self.rings if len(r) == n and i in r]

    def z(self, i):
        return self.atom(i).GetAtomicNum()

    def arom(self, i):
        return self.atom(i).GetIsAromatic()


# -- the key builder, every numbering at once ---------------------------------

def orders(m, atoms):
    """The orders of a list sorted by atomic number (largest first) that a
    numbering can give: atoms of equal atomic number in any order."""
    groups = []
    for z, g in itertools.groupby(sorted(atoms, key=lambda a: -m.z(a)), key=lambda a: m.z(a)):
        groups.append(list(g))
    for perm in itertools.product(*[itertools.permutations(g) for g in groups]):
        yield [a for g in perm for a in g]


def mark(m, i, j):
    o = m.order(i, j)
    return o if o in (2, 3) else 1


def ring_orders(ring):
    n = len(ring)
    for start in range(n):
        for d in (1, -1):
            yield [ring[(start + d * k) % n] for k in range(n)]


def ring_keys(m, pre, c, charged, n):
    out = set()
    for ring in m.rings_of(c, n):
        outside = [x for x in m.heavy(c) if x not in ring]
        for ro in ring_orders(ring):
            inner = "".join(sym(m.atom(r)) for r in ro if r != charged)
            for L in orders(m, outside):
                tail = "".join(("=" if n == 6 and mark(m, c, x) == 2 else "") + sym(m.atom(x))
                               for x in L)
                out.add(pre + "[" + inner + "]" + tail)
    return out


def chain_multiple(m, pre, i, L, k):
    """Keys of a chain atom with a bond mark k (3 or 2) in its list."""
    out = set()
    for Lo in orders(m, L):
        with_k = [x for x in Lo if mark(m, i, x) == k]
        rest = [x for x in Lo if mark(m, i, x) != k]
        head = pre + ("#" if k == 3 else "=")
        if k == 3:
            head += sym(m.atom(with_k[0]))
        else:
            head += "".join(sym(m.atom(x)) for x in with_k)
        tail = "".join(sym(m.atom(x)) for x in rest) if len(Lo) > 1 else ""
        out.add(head + tail)
    return out


def second(m, x, i):
    return m.heavy(x, skip=i)


def long_keys(m, pre, i, L, own_parens):
    out = set()
    for Lo in orders(m, L):
        variants = [""]
        for x in Lo[:4]:
            parts = set()
            for So in orders(m, second(m, x, i)):
                items = [("=" if m.order(x, y) == 2 else "#" if m.order(x, y) == 3 else "")
                         + sym(m.atom(y)) for y in So]
                if not items:
                    parts.add(sym(m.atom(x)))
                elif own_parens:
                    parts.add(sym(m.atom(x)) + "".join("(" + s + ")" for s in items))
                else:
                    parts.add(sym(m.atom(x)) + "(" + "".join(items) + ")")
            variants = [v + p for v in variants for p in parts]
        out |= {pre + v for v in variants}
    return out


def short_keys(m, pre, L):
    return {pre + "".join(sym(m.atom(x)) for x in Lo) for Lo in orders(m, L)}


def keys(m, i):
    """(keys tried first, keys tried second) of atom i."""
    z = m.z(i)
    a = m.atom(i)
    if z in (6, 7):
        pre = "C" if z == 6 else "N"
        for n in ((3, 5, 6) if z == 6 else (5, 6)):
            if m.rings_of(i, n):
                return ring_keys(m, pre, i, i, n), set()
        L = m.heavy(i)
        marks = [mark(m, i, x) for x in L]
        if 3 in marks:
            return chain_multiple(m, pre, i, L, 3), set()
        if 2 in marks:
            return chain_multiple(m, pre, i, L, 2), set()
        return long_keys(m, pre, i, L, False), short_keys(m, pre, L)
    if z == 8:
        for n in (5, 6):
            if m.rings_of(i, n):
                return ring_keys(m, "O", i, i, n), set()
        L = m.heavy(i)
        marks = [mark(m, i, x) for x in L]
        if 3 in marks:
            return chain_multiple(m, "O", i, L, 3), set()
        if 2 in marks:
            out = set()
            j = m.nbrs(i)[0]
            for So in orders(m, second(m, j, i)):
                out.add("O=" + "".join(sym(m.atom(x)) for x in L if mark(m, i, x) == 2)
                        + "".join("(" + sym(m.atom(y)) + ")" for y in So))
            return out, set()
        return long_keys(m, "O", i, L, True), short_keys(m, "O", L)
    if z == 1:
        nb = m.nbrs(i)
        if not nb:
            return set(), set()
        n = nb[0]
        pre = "H" + sym(m.atom(n))
        for size in (3, 5, 6):
            if m.rings_of(n, size):
                return ring_keys(m, pre, n, i, size), set()
        L = m.heavy(n)
        marks = [mark(m, n, x) for x in L]
        out = set()
        for Lo in orders(m, L):
            if 3 in marks:
                out.add(pre + "#" + sym(m.atom(Lo[0])))
            elif 2 in marks:
                w2 = [x for x in Lo if mark(m, n, x) == 2]
                rest = [x for x in Lo if mark(m, n, x) != 2]
                out.add(pre + "=" + "".join(sym(m.atom(x)) for x in w2)
                        + ("".join(sym(m.atom(x)) for x in rest) if len(Lo) > 1 else ""))
            else:
                out.add(pre + "".join(sym(m.atom(x)) for x in Lo))
        return out, set()
    if z in (14, 15, 16):
        return {sym(a) + "".join(sym(m.atom(x)) for x in Lo) for Lo in orders(m, m.heavy(i))}, \
            set()
    return set(), set()


# -- the program's OPLSAA types, for the atoms of the catalogue --------------

def bos(m, i):
    """Sum of the bond orders of atom i."""
    return sum(m.order(i, x) for x in m.nbrs(i))


def next_to_alkyne(m, i):
    """Atom i is bonded to a carbon triple-bonded to a carbon."""
    return any(m.z(x) == 6 and any(m.order(x, y) == 3 and m.z(y) == 6 for y in m.nbrs(x))
               for x in m.nbrs(i))


def alkyne_type(m, i):
    """The program's type of an sp carbon with a triple bond."""
    nb = m.nbrs(i)
    partner = [x for x in nb if m.order(i, x) == 3][0]
    if m.z(partner) != 6:
        return 24
    hs = lambda a: sum(1 for x in m.nbrs(a) if m.z(x) == 1)
    if hs(i):
        return 72
    if not hs(partner):
        return 76
    other = [x for x in nb if x != partner]
    if not other or m.arom(other[0]) or hs(other[0]) == 0:
        return 75
    return 74 if hs(other[0]) == 1 else 73


def sulfur_terminal_oxygens(m, i):
    """Oxygens bonded to sulfur i and nothing else."""
    return sum(1 for x in m.nbrs(i) if m.z(x) == 8 and len(m.nbrs(x)) == 1)


def program_type(m, i):
    """The OPLSAA type the program's typing rules give atom i (the rules
    for the elements and environments of the catalogue)."""
    z = m.z(i)
    nb = m.nbrs(i)
    heavy = m.heavy(i)
    hs = len(nb) - len(heavy)
    if z == 1:
        a = nb[0]
        za = m.z(a)
        if za == 6:
            if any(m.order(a, x) == 3 for x in m.nbrs(a)):
                return 33
            if not m.arom(a) and not any(m.order(a, x) == 2 for x in m.nbrs(a)) and \
                    next_to_alkyne(m, a):
                return 81
            for x in m.nbrs(a):
                if m.order(a, x) == 2:
                    if not m.arom(a):
                        return {6: 30, 7: 31}.get(m.z(x), 29)
                    if m.z(x) == 8:
                        return 32
            w = len(m.nbrs(a))
            het = [x for x in m.nbrs(a) if m.z(x) in (7, 8, 16)]
            if w == 3:
                if not het:
                    return 34
                if len(het) == 1:
                    return 34 if len(m.nbrs(het[-1])) == 2 else 42
                return 43 if len(het) == 2 else 29
            return 29
        if za == 7:
            if sum(m.order(a, x) for x in m.nbrs(a)) == 4:
                return 40
            # A carbon neighbour with one double bond (amides, enamines,
            # amidines) makes it 38 before the neighbour walk looks for C=O.
            for y in m.heavy(a):
                if m.z(y) == 6:
                    others = [x for x in m.nbrs(y) if x != a]
                    if sum(m.z(x) == 7 for x in others) <= 2 and \
                            sum(m.order(y, x) == 2 for x in others) == 1:
                        return 38
            for y in m.heavy(a):
                for zz in m.heavy(y, skip=a):
                    if m.order(y, zz) == 2 and m.z(zz) in (8, 16):
                        return 39
            return 38
        if za == 8:
            return 41 if m.z([x for x in m.nbrs(a) if x != i][0]) == 1 else 36
        if za in (5, 9, 16, 17, 35, 53):
            return 37
        return 36
    if z == 6:
        if m.arom(i) and m.rings_of(i, 5):
            h = hs
            nN = [x for x in nb if m.z(x) == 7]
            mh = sum(1 for x in nN for y in m.nbrs(x) if m.z(y) == 1)
            r6 = bool(m.rings_of(i, 6))
            t = 7
            if h == 1 and len(nN) == 2 and mh == 1:
                t = 15
            elif h == 1 and mh == 1:
                t = 12
            elif h == 1 and len(nN) == 1:
                t = 13
            elif h == 1 and len(nN) == 2 and mh == 0:
                t = 18
            elif h == 0 and not nN and not r6:
                t = 14
            ring = m.rings_of(i, 5)[0]
            p = ring.index(i)
            alpha = [ring[(p + 1) % 5], ring[(p + 4) % 5]]
            beta = [ring[(p + 2) % 5], ring[(p + 3) % 5]]
            if any(m.z(x) in (8, 16) for x in alpha) and not r6:
                t = 14
            if any(m.z(x) in (8, 16) for x in beta):
                if not r6:
                    t = 22
                if sum(m.z(x) != 6 for x in ring) > 1:
                    t = 7
            return t
        if m.arom(i) and m.rings_of(i, 6):
            ring = m.rings_of(i, 6)[0]
            q = sum(m.z(x) == 7 for x in ring)
            k = sum(1 for x in nb if m.z(x) == 7 and x in ring)
            if q == 2 and k == 2:
                return 19
            if q == 2 and k == 1:
                return 5 if any(m.z(x) == 8 and m.order(i, x) == 2 for x in nb) else 8
            return 7
        if m.rings_of(i, 3):
            return 28
        if any(m.order(i, x) == 3 for x in nb):
            return alkyne_type(m, i)
        doubles = [x for x in nb if m.order(i, x) == 2]
        if len(doubles) == 1:
            j = doubles[0]
            if m.z(j) == 8:
                return 5
            if m.z(j) != 7 or len(nb) != 3:
                return 10
            # Amidinium and guanidinium carbons.
            others = [x for x in nb if x != j]
            if all(m.z(x) == 7 for x in others):
                return 8
            for x in others:
                if m.z(x) == 7 and not any(m.order(x, y) == 2 for y in m.nbrs(x)):
                    if bos(m, j) == 4 and bos(m, x) == 3:
                        return 8
                    if bos(m, j) == 3 and bos(m, x) == 3:
                        return 9
            return 10
        if len(doubles) == 2:
            return 24
        for x in nb:
            if m.z(x) == 6 and any(m.order(x, y) == 3 and m.z(y) == 7 for y in m.nbrs(x)):
                return 27 if hs == 0 else 26 if hs == 1 else 25
        if sum(1 for x in nb if m.z(x) == 8 and m.order(i, x) != 2) >= 2:
            return 21
        return 1
    if z == 8:
        if len(nb) == 1 and m.z(nb[0]) == 16:
            k, n_o = len(m.nbrs(nb[0])), sulfur_terminal_oxygens(m, nb[0])
            if k == 3 and n_o == 1:
                return 79
            if k == 4 and n_o == 2:
                return 80
        doubles = [x for x in nb if m.order(i, x) == 2]
        if doubles:
            j = doubles[0]
            if m.z(j) == 6 and any(m.z(x) == 8 and x != i and len(m.nbrs(x)) == 1
                                   for x in m.nbrs(j)):
                return 50
            return 49
        if len(heavy) == 1 and hs == 0:
            c0 = heavy[0]
            if any(m.z(x) == 8 and m.order(c0, x) == 2 for x in m.nbrs(c0)):
                return 50
            return 52
        if m.arom(i) and m.rings_of(i, 5):
            return 47
        if hs == 2:
            return 51
        if hs == 1:
            c0 = heavy[0]
            if any(m.z(x) == 8 and m.order(c0, x) == 2 for x in m.nbrs(c0)):
                return 46
            return 44
        acetal = any(sum(1 for y in m.nbrs(x) if m.z(y) == 8 and m.order(x, y) != 2) >= 2
                     for x in heavy)
        return 48 if acetal else 47
    if z == 7:
        if sum(m.order(i, x) for x in nb) == 4 and len(nb) == 4:
            return 56
        if any(m.order(i, x) == 3 for x in nb):
            return 70
        if not m.arom(i) and any(
                m.z(x) in (15, 16) and
                sum(m.z(y) == 8 and m.order(x, y) == 2 for y in m.nbrs(x)) in (2, 3)
                for x in heavy):
            return 71  # sulfonamide nitrogen
        doubles = [x for x in nb if m.order(i, x) == 2]
        if len(nb) == 3 and len(doubles) == 1 and not m.arom(i) and \
                m.z(doubles[0]) in (6, 7) and not any(m.z(x) == 8 for x in nb):
            return 57  # iminium, amidinium and guanidinium nitrogens
        if len(nb) == 3 and not doubles and not (m.arom(i) and m.rings_of(i, 5)):
            # The cation test: a neighbour carbon of an amidinium or
            # guanidinium group.
            for j in heavy:
                if m.z(j) != 6:
                    continue
                ns = [x for x in m.nbrs(j) if m.z(x) == 7 and len(m.nbrs(x)) == 3]
                dbl = [x for x in m.nbrs(j) if m.order(j, x) == 2]
                if dbl and bos(m, dbl[0]) == 4 and (len(ns) == 3 or
                                                   (len(ns) == 2 and m.z(dbl[0]) == 7)):
                    return 57
        if m.arom(i) and m.rings_of(i, 5):
            if len(nb) == 3:
                return 56 if doubles else 58
            return 59
        if m.arom(i) and m.rings_of(i, 6):
            return 60
        if any(m.order(i, x) == 2 for x in nb):
            return 57
        for x in heavy:
            if m.z(x) == 6 and any(m.order(x, y) == 2 and m.z(y) in (8, 16) for y in m.nbrs(x)):
                return 55
        for x in heavy:
            if m.z(x) == 6 and any(m.order(x, y) == 2 and m.z(y) in (6, 15) for y in m.nbrs(x)):
                return 54
        return 53
    if z == 16:
        k, n_o = len(nb), sulfur_terminal_oxygens(m, i)
        if k == 3 and n_o == 1:
            return 77
        if k == 4 and n_o == 2:
            return 78
    return {9: 62, 17: 63, 35: 64, 53: 65, 14: 88}.get(z, 0) or \
        (68 if z == 16 and hs else 69 if z == 16 else 66 if z == 15 else 0)


def molecule_records(m, name, src_charges, seen, rows, notes):
    """Records of a molecule without caps: every string its atoms give that
    no earlier molecule gave, with the mean charge of those atoms."""
    total = 0.0
    found = {}
    order = []
    for a in m.m.GetAtoms():
        i = a.GetIdx()
        t = m.opls.get(i)
        if t is None or t not in src_charges:
            notes.append(f"{name}: atom {i} ({a.GetSymbol()}) has no OPLS-AA charge")
            continue
        q = src_charges[t]
        total += q
        pt = program_type(m, i)
        if not pt:
            continue
        first, then = keys(m, i)
        for k in sorted(first) + sorted(then):
            if (pt, k) not in found:
                order.append((pt, k))
            found.setdefault((pt, k), []).append(q)
    for key in order:
        qs = found[key]
        q = round(sum(qs) / len(qs), 5)
        if key in seen:
            if abs(seen[key] - q) > 1e-6:
                notes.append(f"{name}: {key[0]} {key[1]} keeps {seen[key]} (not {q})")
            continue
        seen[key] = q
        rows.append(("oplschrg", key[0], q, key[1]))
    formal = sum(a.GetFormalCharge() for a in m.m.GetAtoms())
    if abs(total - formal) > 1e-6:
        notes.append(f"{name}: charges sum to {total:.4f}, formal charge {formal}")


def residue_records(m, name, src_charges, seen, rows, notes, type_charges=None):
    """Records of a residue between caps (the atoms without the CAP mark), or
    of a whole molecule marked "balanced".

    The caps only give the residue's atoms the surroundings they have in a
    chain; they give no records. A residue atom whose strings earlier
    molecules already gave takes their charge; where that differs from its
    own, the difference goes to the atoms next to it (or next to the group of
    such atoms it belongs to) whose strings are new, shared equally, so that
    the residue keeps its formal charge. An atom of an element that builds
    no string (a halogen) takes the per-type charge of its type
    (type_charges) in the same way."""
    type_charges = type_charges or {}
    res = [a.GetIdx() for a in m.m.GetAtoms() if a.GetIdx() not in m.cap]
    q, pt, first, then = {}, {}, {}, {}
    for i in res:
        t = m.opls.get(i)
        if t is None or t not in src_charges:
            notes.append(f"{name}: atom {i} ({m.atom(i).GetSymbol()}) has no OPLS-AA charge")
            return
        q[i], pt[i] = src_charges[t], program_type(m, i)
        first[i], then[i] = keys(m, i)
        if not pt[i] or (not first[i] and pt[i] not in type_charges):
            notes.append(f"{name}: atom {i} ({m.atom(i).GetSymbol()}) builds no string")
            return
    # The charge each atom takes from earlier records (None: new strings).
    taken = {}
    for i in res:
        if not first[i]:
            taken[i] = type_charges[pt[i]]
            continue
        old = {seen[(pt[i], k)] for k in first[i] if (pt[i], k) in seen}
        if len(old) > 1:
            notes.append(f"{name}: atom {i} takes {sorted(old)} by numbering")
        taken[i] = sum(old) / len(old) if old else None
    shift = {i: 0.0 for i in res}
    left = {i for i in res if taken[i] is not None}
    while left:
        group, todo = set(), [left.pop()]
        while todo:
            i = todo.pop()
            group.add(i)
            for j in m.nbrs(i):
                if j in left:
                    left.discard(j)
                    todo.append(j)
        d = sum(q[i] - taken[i] for i in group)
        if abs(d) < 1e-9:
            continue
        near = sorted({j for i in group for j in m.nbrs(i) if j in taken and taken[j] is None})
        if not near:
            notes.append(f"{name}: {d:+.4f} of {len(group)} atoms with earlier strings "
                         "has no new atom to go to")
            continue
        for j in near:
            shift[j] += d / len(near)
        notes.append(f"{name}: {len(group)} atoms with earlier strings: {d:+.4f} "
                     f"onto {'/'.join(m.atom(j).GetSymbol() for j in near)}")
    value = {i: (taken[i] if taken[i] is not None else q[i] + shift[i]) for i in res}
    found, members, order = {}, {}, []
    for i in res:
        new = [k for k in sorted(first[i]) if (pt[i], k) not in seen]
        for k in new + sorted(then[i]):
            if (pt[i], k) not in found:
                order.append((pt[i], k))
            found.setdefault((pt[i], k), []).append(value[i])
            members.setdefault((pt[i], k), set()).add(i)
    rec = {key: round(sum(found[key]) / len(found[key]), 5) for key in order if key not in seen}

    def own(i):
        return [(pt[i], k) for k in first[i]]

    def charge(i):
        if not first[i]:
            return taken[i]
        k = (pt[i], sorted(first[i])[0])
        return rec[k] if k in rec else seen[k]

    def sharing(i):
        """The atoms that share strings with atom i, all of whose strings
        are the residue's own (None when one of them is not)."""
        group, todo = set(), [i]
        while todo:
            j = todo.pop()
            if j in group:
                continue
            group.add(j)
            if not first[j]:
                return None
            for k in own(j):
                if k not in rec:
                    return None
                todo.extend(members[k])
        return group

    formal = sum(m.atom(i).GetFormalCharge() for i in res)
    # Means of atoms that share a string are rounded, and published charges
    # need not add up: the fewest atoms that have strings of their own (an
    # atom alone where one has) take up what that leaves over, shared
    # equally.
    rest = round(formal - sum(charge(i) for i in res), 5)
    if rest:
        groups = [g for g in (sharing(i) for i in res) if g]
        if groups:
            group = min(groups, key=len)
            for key in {k for j in group for k in own(j)}:
                rec[key] = round(rec[key] + rest / len(group), 5)
            if len(group) > 1:
                notes.append(f"{name}: {rest:+.5f} left over goes onto "
                             f"{'/'.join(m.atom(j).GetSymbol() for j in sorted(group))}")
    for key in order:
        if key in rec:
            seen[key] = rec[key]
            rows.append(("oplschrg", key[0], rec[key], key[1]))
    total = sum(charge(i) for i in res)
    if abs(total - formal) > 1e-6:
        notes.append(f"{name}: residue charges sum to {total:.4f}, formal charge {formal}")


def program_charges(m, atoms, seen, type_charges):
    """The charges the program's look-up gives the atoms with the records in
    seen (the per-type charge where none matches), and the atoms whose
    charge depends on the numbering."""
    out, loose = [], []
    for i in atoms:
        pt = program_type(m, i)
        first, then = keys(m, i)
        hits = [seen[(pt, k)] for k in first if (pt, k) in seen]
        vals = set(hits) or {seen[(pt, k)] for k in then if (pt, k) in seen} or \
            {type_charges.get(pt, 0.0)}
        if len(vals) > 1 or 0 < len(hits) < len(first):
            loose.append(i)
        out.append(sum(vals) / len(vals))
    return out, loose


def records(src_charges, type_charges=None):
    """The oplschrg rows (type, charge, environment), and notes.

    An environment string can stand for several atoms of one molecule (ring
    positions that a numbering cannot tell apart, neighbours the string does
    not describe): it gets their mean charge, which keeps that molecule's
    total. Of two molecules that give one string, the earlier wins; a residue
    between caps, or a molecule marked "balanced", makes up for it
    (residue_records). type_charges: the per-type charge of each program
    type (the look-up's fallback).

    At the end every molecule of the catalogue is charged as the program
    would charge it with the rows written, and each one (the atoms of a
    residue without its caps) that does not come out with its formal charge
    is noted."""
    type_charges = type_charges or {}
    rows, seen, notes = [], {}, []
    mols = []
    for r in common.table_rows("oplsaa_charge_molecules.tsv"):
        smiles, hyd, name = r[0], r[1], r[2]
        m = Mol(smiles, hyd)
        mols.append((name, m))
        if m.cap or r[3:] == ["balanced"]:
            residue_records(m, name, src_charges, seen, rows, notes, type_charges)
        else:
            molecule_records(m, name, src_charges, seen, rows, notes)
    for name, m in mols:
        atoms = [a.GetIdx() for a in m.m.GetAtoms() if a.GetIdx() not in m.cap]
        q, loose = program_charges(m, atoms, seen, type_charges)
        formal = sum(m.atom(i).GetFormalCharge() for i in atoms)
        if abs(sum(q) - formal) > 1e-6:
            notes.append(f"{name}: the program's charges sum to {sum(q):+.4f}, "
                         f"formal charge {formal}")
        if loose:
            notes.append(f"{name}: atoms {loose} take charges that depend on the numbering")
    return rows, notes
