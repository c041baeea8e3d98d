"""OPLSAA and OPLSUA: the Tinker-format OPLS-AA (2008) and OPLS-UA sets
written for the program's own OPLS type numbers.

Each program type stands for one source atom type (its Lennard-Jones row and
charge) and, through that type's class, for the bonded rows. Bond rows are
written for every pair of program types of the two classes; angle and
torsion rows under the class of each atom (the smallest program type of the
class), which the look-ups try; wildcard torsion rows and improper torsions,
which the look-ups match by type only, for every type of the classes.
A type may list further source types whose classes fill the bond and angle
rows its own class lacks; OPLS-UA, without classes, takes every bonded row
by such lists (RankedConverter)."""

import itertools
import os

from . import classic, common


# OPLS-AA classes of aromatic ring atoms (with the ether oxygen and sulfide
# sulfur that furan and thiophene rings use): a trigonal centre of one of
# them has at least two outer atoms of them.
AROMATIC_CLASSES = {16, 20, 48, 56, 57, 59, 60, 61, 62, 80, 81, 82, 83, 84, 85, 86, 87, 88}


class Source:
    def __init__(self, path):
        rows = common.read_tinker(path)
        self.rows = rows
        self.atom = {}
        for f in common.by_keyword(rows, "atom"):
            # OPLS-AA: type class symbol ...; OPLS-UA: type symbol ... (class = type)
            if f[1].isdigit():
                t, c, sym, desc, z, mass, val = int(f[0]), int(f[1]), f[2], f[3], int(f[4]), \
                    float(f[5]), int(f[6])
            else:
                t, sym, desc, z, mass, val = int(f[0]), f[1], f[2], int(f[3]), float(f[4]), \
                    int(f[5])
                c = t
            self.atom[t] = dict(cls=c, symbol=sym, desc=desc, z=z, valence=val, mass=mass)
        self.vdw = {int(f[0]): (float(f[1]), float(f[2])) for f in common.by_keyword(rows, "vdw")}
        self.charge = {int(f[0]): float(f[1]) for f in common.by_keyword(rows, "charge")}

    def header(self, key, default=None):
        return common.header_value(self.rows, key, default)


class Converter:
    def __init__(self, field_id, src, table):
        self.id = field_id
        self.src = src
        self.counts = {}
        self.tables = {}
        self.types = {}
        els = common.elements()
        self.candidates = {}
        for r in common.table_rows(table):
            t = int(r[0])
            cands = [int(x) for x in r[1].split(",")]
            s = cands[0]
            self.candidates[t] = cands
            a = src.atom[s]
            sym = els[a["z"]][0]
            self.types[t] = dict(src=s, cls=a["cls"], z=a["z"], symbol=sym,
                                 valence=a["valence"], desc=r[2][:23].upper(),
                                 weight=els[a["z"]][1], mass=a["mass"])
        self.inv = {}
        for t, i in sorted(self.types.items()):
            self.inv.setdefault(i["cls"], []).append(t)
        self.rep = {c: ts[0] for c, ts in self.inv.items()}
        for t, i in self.types.items():
            i["tclass"] = 300 if t >= 300 else self.rep[i["cls"]]
        # Classes bonded to each other somewhere in the bond table.
        self.bonded = {}
        for f in common.by_keyword(src.rows, "bond"):
            a, b = int(f[0]), int(f[1])
            self.bonded.setdefault(a, set()).add(b)
            self.bonded.setdefault(b, set()).add(a)

    def count(self, what, n=1):
        self.counts[what] = self.counts.get(what, 0) + n

    def table(self, kw):
        return self.tables.setdefault(kw, classic.Rows())

    def of(self, c):
        return [0] if c == 0 else self.inv.get(c, [])

    def by(self, types, key_of):
        """Source key (type or class) -> [(program type, position in that
        type's list)] over the given program types."""
        out = {}
        for t in sorted(types):
            seen = []
            for s in self.candidates[t]:
                k = key_of(s)
                if k not in seen:
                    seen.append(k)
                    out.setdefault(k, []).append((t, len(seen) - 1))
        return out

    def ranked(self, kw, maps, canon, values):
        """Every program key of the source rows of kw, each from the row whose
        types come earliest in the lists (smallest sum of positions, then the
        first row of the source)."""
        best = {}
        for n, f in enumerate(common.by_keyword(self.src.rows, kw)):
            k = [int(x) for x in f[:len(maps)]]
            for combo in itertools.product(*(m.get(c, []) for m, c in zip(maps, k))):
                key = canon(tuple(t for t, _ in combo))
                rank = (sum(r for _, r in combo), n)
                if key not in best or rank < best[key][0]:
                    best[key] = (rank, combo, f)
        rows = self.table(kw)
        for key, (rank, combo, f) in sorted(best.items(), key=lambda kv: kv[1][0]):
            rows.add(key, values(f, combo))
        self.count(f"{kw} rows taken from a later listed source type",
                   sum(1 for r, _, _ in best.values() if r[0] > 0))

    def cls_of(self, s):
        return self.src.atom[s]["cls"]

    def bonds(self):
        m = self.by(self.types, self.cls_of)
        self.ranked("bond", [m, m], lambda k: classic.canon2(*k),
                    lambda f, c: (float(f[2]), float(f[3])))

    def angles(self):
        """The centre by type, the ends under their classes (the types that
        stand for a class)."""
        reps = self.by(set(self.rep.values()), self.cls_of)
        m = self.by(self.types, self.cls_of)
        self.ranked("angle", [reps, m, reps], lambda k: k if k[0] <= k[2] else k[::-1],
                    lambda f, c: (float(f[3]), [float(f[4])] * 3))

    def torsions(self):
        """Rows with four classes under the classes; rows open at the ends
        for every type of the named classes, the named end first (the look-up
        tries the two orientations of such a row under those keys)."""
        full, half, wild = [], [], []
        for f in common.by_keyword(self.src.rows, "torsion"):
            k = tuple(int(x) for x in f[:4])
            v = classic.tinker_torsion(f[4:])
            if 0 not in k:
                if all(c in self.rep for c in k):
                    full.append((classic.canon_torsion(tuple(self.rep[c] for c in k)), v))
            elif k[0] == 0 and k[3] == 0:
                for p in itertools.product(self.of(k[1]), self.of(k[2])):
                    wild.append((classic.canon_torsion((0, p[0], p[1], 0)), v))
            else:
                if k[0] == 0:
                    k = k[::-1]
                for p in itertools.product(self.of(k[0]), self.of(k[1]), self.of(k[2])):
                    half.append(((p[0], p[1], p[2], 0), v))
        # A torsion that meets two rows open at opposite ends takes the first
        # one in the file; they stay in the source's order, which is the
        # row the source's own types select (H-C-O-C of an ether takes
        # X-CT-OS-CT, written before HC-CT-OS-X).
        rows = self.table("torsion")
        for key, v in full + half + wild:
            rows.add(key, v)
        self.count("torsion rows open at one end", len(half))
        self.count("torsion rows open at both ends", len(wild))

    def neighbours(self, centre_cls):
        """Program types that can be bonded to a centre of the class."""
        cls = self.bonded.get(centre_cls, set())
        return sorted(t for c in cls for t in self.inv.get(c, []))

    def impropers(self):
        """No wildcards in the look-up: every wildcard of a source row becomes
        each type that can be bonded to the centre, one row per set of outer
        types."""
        for f in common.by_keyword(self.src.rows, "imptors"):
            k = tuple(int(x) for x in f[:4])
            v = classic.tinker_torsion(f[4:])
            centre = k[2]
            near = self.neighbours(centre)
            outer = [k[0], k[1], k[3]]
            choices = [near if c == 0 else self.of(c) for c in outer]
            ring = centre in AROMATIC_CLASSES and outer.count(0) >= 2
            for pm in self.of(centre):
                for combo in itertools.product(*choices):
                    if ring and sum(self.types[x]["cls"] in AROMATIC_CLASSES
                                    for x in combo) < 2:
                        continue
                    if sum(self.types[x]["z"] == 1 for x in combo) > 2:
                        continue  # a trigonal centre carries at most two hydrogens
                    fixed = [combo[i] for i in range(3) if outer[i] != 0]
                    free = sorted(combo[i] for i in range(3) if outer[i] == 0)
                    # One row per set of outer types: the wildcards in
                    # ascending order, before the named ones.
                    if list(combo[i] for i in range(3) if outer[i] == 0) != free:
                        continue
                    o = free + fixed
                    key = (o[0], o[1], pm, o[2])
                    self.table("imptors").add(key, v)

    def vdw_charges(self):
        for t, i in sorted(self.types.items()):
            s = i["src"]
            if s in self.src.vdw:
                self.table("vdw").add(t, self.src.vdw[s])
            if s in self.src.charge:
                self.table("charge").add(t, self.src.charge[s])

    def run(self):
        self.bonds()
        # The class-300 rows the metal bond rules start from.
        common.add_metal_bond_rows(self.table("bond"), ((i["tclass"], i["z"])
                                                        for t, i in self.types.items() if t < 300))
        self.angles()
        self.torsions()
        self.impropers()
        self.vdw_charges()


class RankedConverter(Converter):
    """OPLS-UA: the source has no classes, and bonded rows only for its
    peptide types. Every program type lists source types (the first gives
    its Lennard-Jones row and charge); a program key takes the source row
    whose types come earliest in the lists (smallest sum of list positions,
    then the first row of the source)."""

    def __init__(self, field_id, src, table):
        super().__init__(field_id, src, table)
        for t, i in self.types.items():
            i["tclass"] = 300 if t >= 300 else t
            i["weight"] = i["mass"]  # a united atom weighs its hydrogens too
        # A listed OPLS-AA type (negative) stands in the rows by its OPLS-AA
        # class (see fallback_key).
        self.m = self.by([t for t in self.types if t < 300],
                         lambda s: s if s > 0 else fallback_key(src.atom[s]["cls"]))

    def bonds(self):
        self.ranked("bond", [self.m] * 2, lambda k: classic.canon2(*k),
                    lambda f, c: (float(f[2]), float(f[3])))

    def angles(self):
        """Every type is its own class: the ends by type, like the centre."""
        self.ranked("angle", [self.m] * 3, lambda k: k if k[0] <= k[2] else k[::-1],
                    lambda f, c: (float(f[3]), [float(f[4])] * 3))

    def torsions(self):
        self.ranked("torsion", [self.m] * 4, classic.canon_torsion,
                    lambda f, c: classic.tinker_torsion(f[4:]))
        self.count("torsion rows open at one end", 0)
        self.count("torsion rows open at both ends", 0)

    def impropers(self):
        """One row per centre and set of outer types, in the source's order.
        The rows name the source's atoms exactly (an improper at an sp3
        centre keeps its chirality, at a trigonal one its plane), so a
        program type stands in them only for the source type it is (the
        first of its list), not for the further types whose rows fill its
        bonds, angles and torsions: a CH3 is not taken for a CH, and
        isobutane's CH finds no row of valine's beta carbon."""
        m = {}
        for t in sorted(t for t in self.types if t < 300):
            s = self.candidates[t][0]
            if s > 0:
                m.setdefault(s, []).append((t, 0))
        self.ranked("imptors", [m] * 4, lambda k: (tuple(sorted((k[0], k[1], k[3]))), k[2]),
                    lambda f, c: (tuple(t for t, _ in c), classic.tinker_torsion(f[4:])))
        rows = self.table("imptors")
        rows.rows = {v[0]: v[1] for v in rows.rows.values()}


def write(conv, header, provenance, path, extra_rows=None):
    w = common.PrmWriter()
    w.preamble(provenance, header)
    w.comment("Atom types: type, symbol, description, atomic number, weight, ligands,")
    w.comment("valency, class (the smallest type of the OPLS class), second class.")
    for t, i in sorted(conv.types.items()):
        w.atom(t, i["symbol"], i["desc"], i["z"], i["weight"], i["valence"], i["valence"],
               i["tclass"], i["tclass"])
    w.blank()

    def section(kw, title, fmt):
        w.section(conv.tables, kw, title, fmt)

    section("vdw", "Lennard-Jones: sigma, well depth.",
            lambda k, v: ("vdw", k, v[0], v[1], 0.0, 0.0, 0.0))
    section("charge", "Charges by type (the fallback of the environment look-up).",
            lambda k, v: ("charge", k, v))
    if extra_rows:
        for title, rows in extra_rows:
            w.comment(title)
            for r in rows:
                w.row(*r)
            w.blank()
    section("bond", "Bond stretching.", lambda k, v: ("bond", k[0], k[1], *v))
    section("angle", "Angle bending (ends under their classes).",
            lambda k, v: ("angle", *k, v[0], v[1][0]))

    def pairs(v):
        out = []
        for n in (1, 2, 3):
            amp, s = v[n]
            out += [amp, n * (s if s else 1)]
        return out
    section("torsion", "Torsions: four classes first, then rows open at one end, then at both.",
            lambda k, v: ("torsion", *k, *pairs(v)))
    section("imptors", "Improper torsions: outer, outer, centre, outer.",
            lambda k, v: ("imptors", *k, *pairs(v)))
    w.write(path)
    return w.counts


HEADER_BASE = {
    "bondunit": 1.0, "bond-cubic": 0.0, "bond-quartic": 0.0,
    "angleunit": 0.0003046174197867333, "angle-cubic": 0.0, "angle-quartic": 0.0,
    "angle-pentic": 0.0, "angle-sextic": 0.0,
    "str-bndunit": 1.0, "ang-angunit": 0.0003046174197867333, "str-torunit": 1.0,
    # MM3's exp-6 constants: they drive the metal terms under every field.
    "a-expterm": 184000.0, "b-expterm": 12.0, "c-expterm": 2.25,
    "chg-13-scale": 0.0, "pos-12-scale": 1.0, "pos-13-scale": 1.0,
}


def opls_header(src, name):
    h = dict(HEADER_BASE)
    h.update({
        "forcefield": name,
        "torsionunit": float(src.header("torsionunit")),
        "vdwtype": src.header("vdwtype"), "radiustype": src.header("radiustype"),
        "radiussize": src.header("radiussize"), "radiusrule": src.header("radiusrule"),
        "epsilonrule": src.header("epsilonrule"),
        "vdw-14-scale": float(src.header("vdw-14-scale")),
        "chg-14-scale": float(src.header("chg-14-scale")),
        "dielectric": float(src.header("dielectric")),
    })
    return h


def convert_oplsaa(sources, out):
    from . import oplsenv
    if not oplsenv.available():
        raise RuntimeError("the OPLSAA environment charges need RDKit: run the converter "
                           "with the Debian /usr/bin/python3 (python3-rdkit)")
    src = Source(os.path.join(sources, "oplsaa.prm"))
    conv = Converter(9, src, "oplsaa_types.tsv")
    conv.run()
    type_charges = {t: src.charge[i["src"]] for t, i in conv.types.items()
                    if i["src"] in src.charge}
    env_rows, notes = oplsenv.records(src.charge, type_charges)
    conv.notes = notes
    conv.count("environment charge records", len(env_rows))
    prov = [
        "oplsaa.prm: the parameters of the OPLSAA force field.",
        "",
        "Written by tools/prmconvert.py; do not edit by hand (tools/prmregen.py",
        "regenerates and compares; data/params/README.md tells what each part holds).",
        "",
        "Source: the OPLS-AA parameter set in Tinker format (oplsaa.prm of the Tinker",
        "distribution, \"OPLS All-Atom Parameters for Organic Molecules, Ions,",
        "Peptides & Nucleic Acids, July 2008\" of W. L. Jorgensen); W. L. Jorgensen,",
        "D. S. Maxwell and J. Tirado-Rives, J. Am. Chem. Soc. 118, 11225 (1996).",
        "The type numbers are the program's; each stands for one OPLS-AA atom type.",
    ]
    path = os.path.join(out, "oplsaa.prm")
    extra = [("OPLS-AA charges by atom environment: type, charge, environment.", env_rows)] \
        if env_rows else None
    counts = write(conv, opls_header(src, "OPLSAA"), prov, path, extra)
    return conv, counts, path


# OPLS-AA classes in united-atom rows: a key of its own below every type.
FALLBACK_BASE = 100000


def fallback_key(aa_class):
    return -(FALLBACK_BASE + aa_class)


def fallback_rows(aa, ua_torsionunit):
    """OPLS-AA's bond, angle and torsion rows keyed by fallback_key of their
    classes (rows with a wildcard left out), after the united-atom rows, so
    that they fill only what no combination of united-atom types gives; the
    torsion amplitudes rescaled to the united-atom torsion unit."""
    scale = float(aa.header("torsionunit")) / ua_torsionunit
    out = []
    for kw, n in (("bond", 2), ("angle", 3), ("torsion", 4)):
        for f in common.by_keyword(aa.rows, kw):
            k = [int(x) for x in f[:n]]
            if 0 in k:
                continue
            vals = list(f[n:])
            if kw == "torsion":
                vals = [common.num(float(v) * scale) if i % 3 == 0 else v
                        for i, v in enumerate(vals)]
            out.append([kw] + [str(fallback_key(c)) for c in k] + vals)
    return out


def convert_oplsua(sources, out):
    src = Source(os.path.join(sources, "oplsua.prm"))
    # A negative number in the table names an OPLS-AA type: the Lennard-Jones
    # row and charge of an element OPLS-UA lacks (iodine), and through its
    # OPLS-AA class the bonded rows the united-atom set has for none of the
    # listed types (halogens, the carbons bound to them).
    aa = Source(os.path.join(sources, "oplsaa.prm"))
    for r in common.table_rows("oplsua_types.tsv"):
        for x in (int(v) for v in r[1].split(",")):
            if x < 0:
                src.atom[x] = aa.atom[-x]
                if -x in aa.vdw:
                    src.vdw[x] = aa.vdw[-x]
                if -x in aa.charge:
                    src.charge[x] = aa.charge[-x]
    src.rows = src.rows + fallback_rows(aa, float(src.header("torsionunit")))
    conv = RankedConverter(8, src, "oplsua_types.tsv")
    conv.run()
    prov = [
        "oplsua.prm: the parameters of the OPLSUA force field.",
        "",
        "Written by tools/prmconvert.py; do not edit by hand (tools/prmregen.py",
        "regenerates and compares; data/params/README.md tells what each part holds).",
        "",
        "Source: the OPLS-UA parameter set in Tinker format (oplsua.prm of the Tinker",
        "distribution, \"OPLS and OPLS-AA Parameters for Organic Molecules, Ions,",
        "and Nucleic Acids\" of W. L. Jorgensen, October 1997); W. L. Jorgensen and",
        "J. Tirado-Rives, J. Am. Chem. Soc. 110, 1657 (1988). The type numbers are",
        "the program's united-atom types; each stands for one OPLS-UA atom type.",
    ]
    path = os.path.join(out, "oplsua.prm")
    counts = write(conv, opls_header(src, "OPLSUA"), prov, path)
    return conv, counts, path
