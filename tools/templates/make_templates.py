#!/usr/bin/python3
"""Generates the coordinates of the built-in ring, amino-acid and sugar
templates and writes the record headers of src/builder.

Each compound starts from an RDKit embedding of its isomeric SMILES (the
configuration), mapped onto the record's atom order by graph matching with
the record's bonds; it is minimised under MMFF94 with torsion restraints that
hold the wanted ring form and distance restraints that hold every bond inside
the family's length range; then the bounding box is centred on the origin.

Run: /usr/bin/python3 tools/templates/make_templates.py  (from the repository root)
The records given in full (cyclopentane, alanine, beta-D-glucopyranose) are
kept as given.
"""
import math
import os
import sys

from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolTransforms as T
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import template_data as D  # noqa: E402
import given_records as G  # noqa: E402

PROGRAM = " ZINTARY  v 9.30   1.00000     0.00000"
PROGRAM_ARG = " ZINTARY  v10.0   1.00000     0.00000"
COUNTS_TAIL = "  0  0  0  0              1 V2000"


# ------------------------------------------------------------ connectivity
def parse_conn(text):
    atoms_part, bonds_part = text.split("; bonds ")
    toks = atoms_part.split()
    elems, tags = [], {}
    for k in range(0, len(toks), 2):
        num = int(toks[k])
        sym = toks[k + 1]
        if "[" in sym:
            sym, tag = sym[:-1].split("[")
            tags[tag] = num - 1
        assert num == len(elems) + 1
        elems.append(sym)
    bonds = []
    for b in bonds_part.split():
        if "=" in b:
            a, c = b.split("=")
            bonds.append((int(a), int(c), 2))
        else:
            a, c = b.split("-")
            bonds.append((int(a), int(c), 1))
    return elems, bonds, tags


def ring_conn(spec, hetero):
    core = []
    for b in spec.split():
        order = 2 if b.endswith("=") else 1
        a, c = b.rstrip("=").split("-")
        core.append((int(a), int(c), order))
    n = max(max(a, c) for a, c, _ in core)
    elems = [hetero.get(i, "C") for i in range(1, n + 1)]
    used = [0] * (n + 1)
    for a, c, o in core:
        used[a] += o
        used[c] += o
    bonds = [(min(a, c), max(a, c), o) for a, c, o in core]
    for i in range(1, n + 1):
        val = 3 if elems[i - 1] == "N" else 4
        for _ in range(val - used[i]):
            elems.append("H")
            bonds.append((i, len(elems), 1))
    bonds.sort()
    return elems, bonds


def record_mol(elems, bonds, charges=None):
    m = Chem.RWMol()
    for k, e in enumerate(elems):
        a = Chem.Atom(e)
        a.SetNoImplicit(True)
        if charges and (k + 1) in charges:
            a.SetFormalCharge(charges[k + 1])
        m.AddAtom(a)
    for a, c, o in bonds:
        m.AddBond(a - 1, c - 1, Chem.BondType.DOUBLE if o == 2 else Chem.BondType.SINGLE)
    m = m.GetMol()
    Chem.SanitizeMol(m)
    return m


# ------------------------------------------------------------ geometry helpers
def dihedral(p, i, j, k, l):
    b0 = p[i] - p[j]
    b1 = p[k] - p[j]
    b2 = p[l] - p[k]
    b1n = b1 / np.linalg.norm(b1)
    v = b0 - np.dot(b0, b1n) * b1n
    w = b2 - np.dot(b2, b1n) * b1n
    x = np.dot(v, w)
    y = np.dot(np.cross(b1n, v), w)
    return math.degrees(math.atan2(y, x))


def ring_up(p, ring):
    """The side from which the ring, in the given order, runs clockwise."""
    n = np.zeros(3)
    for a, b in zip(ring, ring[1:] + ring[:1]):
        n += np.cross(p[a], p[b])
    return -n / np.linalg.norm(n)


def side(p, ring, plane_atoms, atom):
    up = ring_up(p, ring)
    c = np.mean([p[a] for a in plane_atoms], axis=0)
    return float(np.dot(p[atom] - c, up))


def pucker_phase(p, ring5):
    """Altona-Sundaralingam phase; ring5 = [O, anomeric C, next, next, last C]."""
    o, c1, c2, c3, c4 = ring5
    nu = [dihedral(p, c4, o, c1, c2), dihedral(p, o, c1, c2, c3), dihedral(p, c1, c2, c3, c4),
          dihedral(p, c2, c3, c4, o), dihedral(p, c3, c4, o, c1)]
    s = math.sin(math.radians(36)) + math.sin(math.radians(72))
    P = math.degrees(math.atan2((nu[4] + nu[1]) - (nu[3] + nu[0]), 2 * nu[2] * s))
    return P % 360.0, nu


def furanose_torsions(P, numax=38.0):
    return [numax * math.cos(math.radians(P + 144.0 * (j - 2))) for j in range(5)]


# ------------------------------------------------------------ minimisation
def minimise(mol, conf_ids, torsions, ranges, score):
    """torsions: [(i,j,k,l,deg)] in mol indices; ranges: [(i,j,lo,hi)]."""
    props = AllChem.MMFFGetMoleculeProperties(mol)
    best = None
    for cid in conf_ids:
        for stage in range(2):
            ff = AllChem.MMFFGetMoleculeForceField(mol, props, confId=cid)
            for i, j, k, l, v in torsions:
                ff.MMFFAddTorsionConstraint(i, j, k, l, False, v - 0.5, v + 0.5,
                                            20.0 if stage == 0 else 400.0)
            if stage == 1:
                for i, j, lo, hi in ranges:
                    ff.MMFFAddDistanceConstraint(i, j, False, lo, hi, 2000.0)
            ff.Minimize(maxIts=20000)
        ff = AllChem.MMFFGetMoleculeForceField(mol, props, confId=cid)
        e = ff.CalcEnergy()
        p = mol.GetConformer(cid).GetPositions()
        s = score(p)
        if s is None:
            continue
        key = (s, e)
        if best is None or key < best[0]:
            best = (key, p.copy())
    return None if best is None else best[1]


def embed(mol, n, seed):
    ps = AllChem.ETKDGv3()
    ps.randomSeed = seed
    ps.useRandomCoords = mol.GetNumAtoms() > 50
    ids = list(AllChem.EmbedMultipleConfs(mol, numConfs=n, params=ps))
    if not ids:
        ps.useRandomCoords = True
        ids = list(AllChem.EmbedMultipleConfs(mol, numConfs=n, params=ps))
    if not ids:
        # Small strained cages that distance geometry gives up on: random
        # starts, left to the force field.
        rng = np.random.default_rng(seed)
        for _ in range(n):
            conf = Chem.Conformer(mol.GetNumAtoms())
            for k in range(mol.GetNumAtoms()):
                conf.SetAtomPosition(k, rng.uniform(-1.5, 1.5, 3).tolist())
            ids.append(mol.AddConformer(conf, assignId=True))
    return ids


def c60_start(S):
    """The truncated icosahedron (edge 1.42 A) on the record's atoms."""
    phi = (1 + 5 ** 0.5) / 2
    base = [(0, 1, 3 * phi), (1, 2 + phi, 2 * phi), (phi, 2, 2 * phi + 1)]
    pts = set()
    for v in base:
        for sx in (1, -1):
            for sy in (1, -1):
                for sz in (1, -1):
                    w = (v[0] * sx, v[1] * sy, v[2] * sz)
                    for k in range(3):
                        pts.add(tuple(round(w[(i + k) % 3], 6) for i in range(3)))
    pts = [np.array(p) * 0.71 for p in sorted(pts)]
    assert len(pts) == 60
    m = Chem.RWMol()
    for _ in pts:
        m.AddAtom(Chem.Atom(6))
    for i in range(60):
        for j in range(i + 1, 60):
            if np.linalg.norm(pts[i] - pts[j]) < 1.5:
                m.AddBond(i, j, Chem.BondType.SINGLE)
    cage = m.GetMol()
    cage.UpdatePropertyCache(strict=False)
    # The record's single/double pattern does not matter for the skeleton.
    q = Chem.RWMol(S)
    for b in q.GetBonds():
        b.SetBondType(Chem.BondType.SINGLE)
        b.SetIsAromatic(False)
    for a in q.GetAtoms():
        a.SetIsAromatic(False)
    match = cage.GetSubstructMatch(q.GetMol())
    assert match
    conf = Chem.Conformer(60)
    for k in range(60):
        conf.SetAtomPosition(k, pts[match[k]].tolist())
    S.RemoveAllConformers()
    return S.AddConformer(conf, assignId=True)


def bond_ranges(mol, family, mono=False):
    ri = mol.GetRingInfo()
    out = []
    for b in mol.GetBonds():
        a, c = b.GetBeginAtom(), b.GetEndAtom()
        i, j = a.GetIdx(), c.GetIdx()
        syms = sorted([a.GetSymbol(), c.GetSymbol()])
        arom = a.GetIsAromatic() or c.GetIsAromatic()
        dbl = b.GetBondType() == Chem.BondType.DOUBLE
        r = None
        if family == "ring":
            if syms == ["C", "C"]:
                r = (1.368, 1.458) if arom else ((1.535, 1.541) if mono else (1.512, 1.575))
            elif syms == ["C", "H"]:
                carbon = a if a.GetSymbol() == "C" else c
                if arom:
                    r = (1.1005, 1.1025)
                elif ri.IsAtomInRingOfSize(carbon.GetIdx(), 3):
                    r = (1.0873, 1.0887)
                else:
                    r = (1.107, 1.118)
            elif syms == ["C", "N"]:
                r = (1.3965, 1.3985)
            elif syms == ["H", "N"]:
                r = (0.9548, 0.9552)
        elif family == "sugar":
            if syms == ["C", "C"]:
                r = (1.517, 1.560)
            elif syms == ["C", "O"]:
                r = (1.2225, 1.2305) if dbl else (1.347, 1.454)
            elif syms == ["C", "H"]:
                r = (1.0935, 1.1035)
            elif syms == ["H", "O"]:
                r = (0.9705, 0.9865)
        elif family == "amino":
            if syms == ["C", "H"]:
                r = (1.082, 1.108)
            elif syms == ["H", "N"]:
                r = (1.0105, 1.0195)
            elif syms == ["H", "O"]:
                r = (0.9705, 0.9795)
            elif syms == ["C", "O"] and dbl:
                r = (1.2205, 1.2295)
            elif syms == ["C", "S"]:
                r = (1.8105, 1.8295)
            elif syms == ["S", "S"]:
                r = (2.0575, 2.0625)
        if r:
            out.append((i, j, r[0], r[1]))
    return out


def centre(p):
    lo = p.min(axis=0)
    hi = p.max(axis=0)
    return p - (lo + hi) / 2.0


def flatten(p):
    c = p - p.mean(axis=0)
    _, _, vt = np.linalg.svd(c)
    q = c @ vt.T
    q[:, 2] = 0.0
    return q


def atom_line(x, y, z, sym, trailing=True):
    s = f"{x:10.4f}{y:10.4f}{z:10.4f} {sym:<3}" + " 0  0  0  0  0  0"
    return s + (" " if trailing else "")


def clean_zero(v):
    return 0.0 if abs(v) < 0.00005 else v


def record_lines(title, elems, bonds, coords, tags, program=PROGRAM):
    lines = [title, program, "", f"{len(elems):3d}{len(bonds):3d}" + COUNTS_TAIL]
    for e, (x, y, z) in zip(elems, coords):
        lines.append(atom_line(clean_zero(x), clean_zero(y), clean_zero(z), e))
    for a, c, o in bonds:
        lines.append(f"{a:3d}{c:3d}{o:3d}  0")
    lines += ["M  END", ">  <NAME>", title, ""]
    lines += tags
    lines.append("$$$$")
    return lines


# ------------------------------------------------------------ families
def map_coords(P, S, p_S):
    match = S.GetSubstructMatch(P)
    assert match, "no match"
    return np.array([p_S[match[k]] for k in range(P.GetNumAtoms())]), match


def make_ring(entry):
    name, title, spec, hetero, opt = entry
    elems, bonds = ring_conn(spec, hetero)
    P = record_mol(elems, bonds)
    if "smiles" in opt:
        S = Chem.AddHs(Chem.MolFromSmiles(opt["smiles"]))
    else:
        S = Chem.Mol(P)
    match = S.GetSubstructMatch(P)
    assert match, name
    to_s = lambda k: match[k - 1]  # noqa: E731
    tors = []
    if "ring" in opt:
        ring = opt["ring"]
        n = len(ring)
        for k, v in enumerate(opt["tors"]):
            a, b, c, d = ring[(k - 1) % n], ring[k], ring[(k + 1) % n], ring[(k + 2) % n]
            tors.append((to_s(a), to_s(b), to_s(c), to_s(d), v))
    for a, b, c, d, v in opt.get("extra", []):
        tors.append((to_s(a), to_s(b), to_s(c), to_s(d), v))
    mono = name[1:].rstrip("_dat").isdigit() or name in ("C6b_dat",)
    ranges = bond_ranges(S, "ring", mono=mono)
    if opt.get("c60"):
        ri = S.GetRingInfo()
        ranges = []
        for b in S.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            in5 = in_five_ring(S, i, j)
            ranges.append((i, j, 1.4502, 1.4508) if in5 else (i, j, 1.3962, 1.3968))

    def score(p):
        bad = 0.0
        for a, b, c, d, v in tors:
            dv = (dihedral(p, a, b, c, d) - v + 180) % 360 - 180
            bad = max(bad, abs(dv))
        for ch in opt.get("chairs", []):
            r = [to_s(x) for x in ch]
            t = [abs(dihedral(p, r[k - 1], r[k], r[(k + 1) % 6], r[(k + 2) % 6])) for k in range(6)]
            if min(t) < 40:
                bad += 1000.0
        return round(bad, 0)

    if opt.get("c60"):
        ids = [c60_start(S)]
    else:
        ids = embed(S, 30, 0xC0FFEE)
    p = minimise(S, ids, tors, ranges, score)
    assert p is not None, name
    coords = np.array([p[match[k]] for k in range(len(elems))])
    if opt.get("flat"):
        coords = flatten(coords)
    return record_lines(title, elems, bonds, centre(coords), [])


def make_amino(entry):
    name, title, text, smiles = entry
    elems, bonds, tags = parse_conn(text)
    charges = {9: 1} if name == "Arg_dat" else None
    P = record_mol(elems, bonds, charges)
    S = Chem.AddHs(Chem.MolFromSmiles(smiles))
    match = S.GetSubstructMatch(P)
    assert match, name
    ranges = bond_ranges(S, "amino")
    ids = embed(S, 10, 0xA1A)
    p = minimise(S, ids, [], ranges, lambda p: 0)
    coords = np.array([p[match[k]] for k in range(len(elems))])
    order = list(D.AMINO_TAG_ORDER)
    tag_lines = [f"{t} {tags[t]}" for t in order if t in tags]
    return record_lines(title, elems, bonds, centre(coords), tag_lines,
                        PROGRAM_ARG if name == "Arg_dat" else PROGRAM)


def sugar_carbons(m, keto):
    """Chain carbons C1.. of an open-chain sugar (no hydrogens)."""
    carbonyl = [b for b in m.GetBonds() if b.GetBondType() == Chem.BondType.DOUBLE]
    cco = carbonyl[0]
    c = cco.GetBeginAtom() if cco.GetBeginAtom().GetSymbol() == "C" else cco.GetEndAtom()
    chain = [c.GetIdx()]
    if keto:
        cs = [n for n in c.GetNeighbors() if n.GetSymbol() == "C"]
        c1 = [n for n in cs if n.GetDegree() == 2][0]
        chain = [c1.GetIdx(), c.GetIdx()]
    prev = set(chain)
    while True:
        last = m.GetAtomWithIdx(chain[-1])
        nxt = [n.GetIdx() for n in last.GetNeighbors() if n.GetSymbol() == "C" and n.GetIdx() not in prev]
        if not nxt:
            break
        chain.append(nxt[0])
        prev.add(nxt[0])
    return chain


def hydroxyl_o(m, c):
    return [n.GetIdx() for n in m.GetAtomWithIdx(c).GetNeighbors() if n.GetSymbol() == "O"][0]


def make_sugar(entry):
    name, title, group, parent, epimers, form, anomer, P_phase, tagged = entry
    elems, bonds, _ = parse_conn(D.SUGAR_GROUPS[group])
    Pm = record_mol(elems, bonds)
    keto = form in ("kpyr", "kfur")
    base = Chem.MolFromSmiles(parent)
    chain = sugar_carbons(base, keto)
    for cn in epimers:
        base.GetAtomWithIdx(chain[cn - 1]).InvertChirality()
    candidates = []
    if form == "open":
        candidates.append(base)
    else:
        anomeric = chain[1] if keto else chain[0]
        ring_c = {"pyr": 5, "fur": 4, "kpyr": 6, "kfur": 5}[form]
        oring = hydroxyl_o(base, chain[ring_c - 1])
        for tag in (Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW):
            rw = Chem.RWMol(base)
            for b in rw.GetAtomWithIdx(anomeric).GetBonds():
                if b.GetBondType() == Chem.BondType.DOUBLE:
                    b.SetBondType(Chem.BondType.SINGLE)
            rw.AddBond(anomeric, oring, Chem.BondType.SINGLE)
            rw.GetAtomWithIdx(anomeric).SetChiralTag(tag)
            m = rw.GetMol()
            Chem.SanitizeMol(m)
            Chem.AssignStereochemistry(m, force=True, cleanIt=True)
            candidates.append(m)
    # Record atom numbers of the ring and its faces.
    if form in ("pyr",):
        ring = [1, 2, 3, 4, 5, 6]; plane = [2, 3, 5, 6]; up_atom, down_atom = 4, 1
        exo, exo_up, ano_o = 10, True, 16
    elif form == "kpyr":
        ring = [1, 2, 3, 4, 5, 6]; plane = [2, 3, 5, 6]; up_atom, down_atom = 4, 1
        exo, exo_up, ano_o = 9, False, 16
    elif form == "fur":
        ring = [1, 2, 3, 4, 5]; exo = 8; exo_up = True; ano_o = 13 if group == "D" else 16
    elif form == "kfur":
        ring = [1, 2, 3, 4, 5]; exo = 8; exo_up = True; ano_o = 16
    for m in candidates:
        S = Chem.AddHs(m)
        match = S.GetSubstructMatch(Pm)
        assert match, name
        s = lambda k: match[k - 1]  # noqa: E731
        tors = []
        if P_phase is not None:
            nus = furanose_torsions(P_phase)
            quads = [(4, 5, 1, 2), (5, 1, 2, 3), (1, 2, 3, 4), (2, 3, 4, 5), (3, 4, 5, 1)]
            for (a, b, c, d), v in zip(quads, nus):
                tors.append((s(a), s(b), s(c), s(d), v))
        ranges = bond_ranges(S, "sugar")
        rs = [s(k) for k in ring] if form != "open" else None

        def score(p):
            if form == "open":
                return 0
            ex = side(p, rs, rs, s(exo))
            if (ex > 0) != exo_up:
                return None
            ao = side(p, rs, rs, s(ano_o))
            if (ao > 0) != (anomer == "b"):
                return None
            if form in ("pyr", "kpyr"):
                pl = [s(k) for k in plane]
                if not (side(p, rs, pl, s(up_atom)) > 0.2 and side(p, rs, pl, s(down_atom)) < -0.2):
                    return None
            return 0

        ids = embed(S, 40, 0x5CA)
        p = minimise(S, ids, tors, ranges, score)
        if p is None:
            continue
        coords = np.array([p[match[k]] for k in range(len(elems))])
        return record_lines(title, elems, bonds, centre(coords), D.SUGAR_TAGS if tagged else [])
    raise RuntimeError("no form found for " + name)


# ------------------------------------------------------------ headers
def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_header(path, guard_comment, records):
    with open(path, "w") as f:
        f.write("#pragma once\n")
        f.write("// " + guard_comment + "\n")
        f.write("// Generated by tools/templates/make_templates.py; do not edit by hand.\n\n")
        for name, lines in records:
            f.write(f"static const char* const {name}[] = {{\n")
            for ln in lines:
                f.write(f"    {c_string(ln)},\n")
            f.write("};\n\n")


def in_five_ring(mol, i, j):
    """Whether the bond i-j closes a five-membered cycle (the smallest set of
    rings that RDKit keeps leaves one of C60's rings out)."""
    nb = lambda a: {n.GetIdx() for n in mol.GetAtomWithIdx(a).GetNeighbors()}  # noqa: E731
    for k in nb(j) - {i}:
        for l in nb(k) - {i, j}:
            for m in nb(l) - {i, j, k}:
                if i in nb(m):
                    return True
    return False


def polish(lines, family, torsions=(), charges=None, c60=False, mono=False, flat=False):
    """Minimises a written record once more from its own coordinates with stiff
    restraints on the bond ranges (and the wanted torsions, record atom
    numbers from 1), and writes it again."""
    na = int(lines[3][0:3])
    nb = int(lines[3][3:6])
    elems = [lines[4 + k].split()[3] for k in range(na)]
    bonds = [(int(l[0:3]), int(l[3:6]), int(l[6:9])) for l in lines[4 + na:4 + na + nb]]
    m = record_mol(elems, bonds, charges)
    conf = Chem.Conformer(na)
    for k in range(na):
        w = lines[4 + k].split()
        conf.SetAtomPosition(k, [float(w[0]), float(w[1]), float(w[2])])
    m.AddConformer(conf, assignId=True)
    ranges = bond_ranges(m, family, mono=mono)
    if c60:
        ri = m.GetRingInfo()
        ranges = []
        for b in m.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            in5 = in_five_ring(m, i, j)
            ranges.append((i, j, 1.4503, 1.4507) if in5 else (i, j, 1.3963, 1.3967))
    props = AllChem.MMFFGetMoleculeProperties(m)
    for fc in (2.0e4, 2.0e5, 2.0e6):
        ff = AllChem.MMFFGetMoleculeForceField(m, props)
        for a, b, c, d, v in torsions:
            ff.MMFFAddTorsionConstraint(a - 1, b - 1, c - 1, d - 1, False, v - 0.5, v + 0.5, 2000.0)
        for i, j, lo, hi in ranges:
            ff.MMFFAddDistanceConstraint(i, j, False, lo, hi, fc)
        ff.Minimize(maxIts=50000)
    p = m.GetConformer().GetPositions()
    if flat:
        p = flatten(p)
    p = centre(p)
    out = list(lines)
    for k in range(na):
        old = lines[4 + k]
        out[4 + k] = atom_line(clean_zero(p[k][0]), clean_zero(p[k][1]), clean_zero(p[k][2]),
                               elems[k])
    return out


def ring_polish(e, lines):
    name, title, spec, hetero, opt = e
    tors = []
    if "ring" in opt:
        ring = opt["ring"]
        n = len(ring)
        for k, v in enumerate(opt["tors"]):
            tors.append((ring[(k - 1) % n], ring[k], ring[(k + 1) % n], ring[(k + 2) % n], v))
    tors += list(opt.get("extra", []))
    mono = name[1:-4].isdigit() or name == "C6b_dat"
    return polish(lines, "ring", tors, c60=bool(opt.get("c60")), mono=mono, flat=bool(opt.get("flat")))


def sugar_polish(e, lines):
    P_phase = e[7]
    tors = []
    if P_phase is not None:
        quads = [(4, 5, 1, 2), (5, 1, 2, 3), (1, 2, 3, 4), (2, 3, 4, 5), (3, 4, 5, 1)]
        tors = [q + (v,) for q, v in zip(quads, furanose_torsions(P_phase))]
    return polish(lines, "sugar", tors)


def amino_polish(e, lines):
    return polish(lines, "amino", D.AMINO_TORSIONS.get(e[0], ()),
                  charges={9: 1} if e[0] == "Arg_dat" else None)


CACHE = os.environ.get("ZIN_TEMPLATE_CACHE", "")


def cached(name, make):
    """With ZIN_TEMPLATE_CACHE set, a record made once is read back from there."""
    if not CACHE:
        return make()
    path = os.path.join(CACHE, name + ".txt")
    if os.path.exists(path):
        with open(path) as f:
            return f.read().split("\n")
    lines = make()
    os.makedirs(CACHE, exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines))
    return lines


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    only = set(sys.argv[1:])
    rings, aminos, sugars = [], [], []
    for e in D.RINGS:
        if only and e[0] not in only:
            continue
        lines = G.C5 if e[0] == "C5_dat" else ring_polish(e, cached(e[0], lambda: make_ring(e)))
        rings.append((e[0], lines))
        print(e[0], len(lines), file=sys.stderr)
    for e in D.AMINO:
        if only and e[0] not in only:
            continue
        lines = G.ALA if e[0] == "Ala_dat" else amino_polish(e, cached(e[0], lambda: make_amino(e)))
        aminos.append((e[0], lines))
        print(e[0], len(lines), file=sys.stderr)
    for e in D.SUGARS:
        if only and e[0] not in only:
            continue
        lines = G.BDGLU if e[0] == "bdGlu_dat" else sugar_polish(e, cached(e[0], lambda: make_sugar(e)))
        sugars.append((e[0], lines))
        print(e[0], len(lines), file=sys.stderr)
    if only:
        for n, ls in rings + aminos + sugars:
            print("\n".join(ls))
        return
    out = os.path.join(root, "src", "builder")
    write_header(os.path.join(out, "ring_templates.h"), "Ring templates, in ring-palette order.", rings)
    write_header(os.path.join(out, "aa.h"), "Amino-acid and cap templates, in template-number order.", aminos)
    write_header(os.path.join(out, "su.h"), "Sugar templates, in sugar-number order (beta before alpha).", sugars)


if __name__ == "__main__":
    main()
