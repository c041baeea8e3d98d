"""TKF (from MM2) and MM3: the Tinker-format MM2 and MM3 sets written for the
program's TKF and MM3 types.

Every program type names a donor, the source type whose parameters it takes
(most are their own donor). A source row keyed by source types becomes the
rows of every combination of program types whose donors are those source
types, with the key put in canonical order. Keys that the look-ups also try
by class (angles, torsions, electronegativity and angle-angle rows) are
written under the class of each type, the representative program type of its
donor, so that a type that borrows finds the row through its class."""

import itertools

from . import common, heat

TORSION_KW = ("torsion", "torsion4", "torsion5")


class Types:
    """The program's types of one field: info per type, the donor map and its
    inverse, the representative (class) of each donor."""

    def __init__(self):
        self.info = {}

    def add(self, t, symbol, z, ligands, valency, donor, desc, weight=None,
            tclass=None, vdw_from=None):
        self.info[t] = dict(symbol=symbol, z=z, ligands=ligands, valency=valency,
                            donor=donor, desc=desc, weight=weight, tclass=tclass,
                            vdw_from=vdw_from)

    def finish(self):
        self.inv = {}
        for t, i in sorted(self.info.items()):
            if i["donor"] is not None:
                self.inv.setdefault(i["donor"], []).append(t)
        self.rep = {}
        for d, ts in self.inv.items():
            self.rep[d] = d if d in ts and self.info[d]["donor"] == d else ts[0]
        for t, i in self.info.items():
            if i["tclass"] is None:
                i["tclass"] = self.rep.get(i["donor"], t) if i["donor"] is not None else t

    def expand(self, src_types):
        """Every tuple of program types whose donors are src_types (0 stays 0)."""
        lists = [[0] if s == 0 else self.inv.get(s, []) for s in src_types]
        return itertools.product(*lists)

    def classes(self, src_types):
        out = []
        for s in src_types:
            if s == 0:
                out.append(0)
            elif s in self.rep:
                out.append(self.rep[s])
            else:
                return None
        return tuple(out)

    def z(self, t):
        return self.info[t]["z"] if t in self.info else 0


def canon2(a, b):
    return (a, b) if a <= b else (b, a)


def canon_torsion(k):
    a, b, c, d = k
    if b > c or (b == c and a > d):
        return (d, c, b, a)
    return k


def fill_angles(vals):
    """Angle values for 0, 1 and 2 hydrogens; a 0 means the first value."""
    a = [v for v in vals]
    while len(a) < 3:
        a.append(0.0)
    if a[0] != 0.0:
        a = [a[0]] + [x if x != 0.0 else a[0] for x in a[1:]]
    return a


class Rows:
    """Rows of one keyword in insertion order; the first row of a key wins."""

    def __init__(self):
        self.rows = {}

    def add(self, key, vals):
        if key in self.rows:
            return False
        self.rows[key] = vals
        return True

    def items(self):
        return self.rows.items()


def tinker_torsion(f):
    """(V1, V2, V3) as amplitudes with signs: phase 180 gives -1."""
    out = {1: (0.0, 0), 2: (0.0, 0), 3: (0.0, 0)}
    for i in range(0, len(f) - 2, 3):
        v, ph, n = float(f[i]), float(f[i + 1]), int(f[i + 2])
        if 1 <= n <= 3:
            out[n] = (v, -1 if abs(ph - 180.0) < 1e-6 else 1)
    return out


class Converter:
    """The rows of one TKF or MM3 file."""

    def __init__(self, field_id, types, src_rows, extra_src=None, extra_donors=None):
        self.id = field_id
        self.t = types
        self.src = src_rows
        self.extra = extra_src or []
        self.extra_donors = extra_donors or {}
        self.notes = []
        self.counts = {}
        self.tables = {}

    def table(self, kw):
        return self.tables.setdefault(kw, Rows())

    def count(self, what, n=1):
        self.counts[what] = self.counts.get(what, 0) + n

    def source_rows(self, kw):
        """The source rows of a keyword, then those of the second source for
        program types that borrow from it (their donor written as the second
        source's type)."""
        for f in common.by_keyword(self.src, kw):
            yield f, None
        for f in common.by_keyword(self.extra, kw):
            yield f, "extra"

    def map_extra(self, src_types):
        """Types of a second-source row in the first source's numbering, or
        None when the row does not serve a type that borrows from it: every
        type must be a borrowed one or one of the shared numbers 1 to 30, and
        at least one a borrowed one."""
        out, hit = [], False
        for s in src_types:
            if s in self.extra_donors:
                out.append(self.extra_donors[s])
                hit = True
            elif 0 <= s <= 30:
                out.append(s)
            else:
                return None
        return tuple(out) if hit else None

    def keyed(self, f, n, which):
        ts = tuple(int(x) for x in f[:n])
        if which == "extra":
            return self.map_extra(ts)
        return ts

    # -- conversions ----------------------------------------------------------
    def bonds(self):
        for kw in ("bond", "bond3", "bond4", "bond5"):
            for f, which in self.source_rows(kw):
                ts = self.keyed(f, 2, which)
                if ts is None:
                    continue
                for p in self.t.expand(ts):
                    self.table(kw).add(canon2(*p), (float(f[2]), float(f[3])))

    def angles(self):
        for kw, out in (("angle", "angle"), ("anglep", "angle"), ("angle3", "angle3"),
                        ("angle4", "angle4"), ("angle5", "angle5")):
            for f, which in self.source_rows(kw):
                ts = self.keyed(f, 3, which)
                if ts is None:
                    continue
                con = float(f[3])
                vals = [float(x) for x in f[4:7]]
                made = set()
                for p in self.t.expand(ts):
                    key = p if p[0] <= p[2] else (p[2], p[1], p[0])
                    rows = self.table(out)
                    if key in made:
                        continue
                    made.add(key)
                    if key in rows.rows:
                        # A second row of a key fills the values the first leaves 0.
                        old_con, old = rows.rows[key]
                        merged = [o if o != 0.0 else (vals[i] if i < len(vals) else 0.0)
                                  for i, o in enumerate(old)]
                        rows.rows[key] = (old_con, merged)
                        self.count(f"{kw} rows merged into an earlier row of their key")
                        continue
                    rows.add(key, (con, vals + [0.0] * (3 - len(vals))))
        for kw in ("angle", "angle3", "angle4", "angle5"):
            rows = self.table(kw)
            for key, (con, vals) in list(rows.items()):
                rows.rows[key] = (con, fill_angles(vals))

    def stretch_bend(self):
        """One constant per bond in the sources; the program takes one
        constant for both bonds by the number of hydrogen ends (first, second,
        third), and a non-zero third one drops the stretch of a bond to a
        hydrogen end."""
        for f, which in self.source_rows("strbnd"):
            ts = self.keyed(f, 3, which)
            if ts is None:
                continue
            k1, k2 = float(f[3]), float(f[4])
            for p in self.t.expand(ts):
                h = [self.t.z(p[0]) <= 1, self.t.z(p[2]) <= 1]
                key, ka, kc = (p, k1, k2) if p[0] <= p[2] else ((p[2], p[1], p[0]), k2, k1)
                hk = h if p[0] <= p[2] else h[::-1]
                n = sum(hk)
                if self.id == 1 and 20 in (key[0], key[2]):
                    continue  # no stretch-bend at lone-pair ends under TKF
                if n == 0:
                    if abs(ka - kc) > 1e-9:
                        self.count("stretch-bend rows with two constants averaged")
                        self.notes.append(f"stretch-bend {key}: {ka} {kc} averaged")
                    c = (0.5 * (ka + kc), 0.0, 0.0)
                elif n == 1:
                    heavy = kc if hk[0] else ka
                    hyd = ka if hk[0] else kc
                    # The sources give 0 for the bond to the hydrogen when its
                    # stretch takes no part; the third constant says so.
                    c = (0.0, heavy, heavy if hyd == 0.0 else 0.0)
                else:
                    c = (0.0, 0.0, 0.0)
                    self.count("stretch-bend rows with two hydrogen ends left out")
                    continue
                self.table("strbnd").add(key, c)

    def out_of_plane(self):
        for f, which in self.source_rows("opbend"):
            ts = self.keyed(f, 4, which)
            if ts is None:
                continue
            d, b = ts[0], ts[1]
            if ts[2] != 0 or ts[3] != 0:
                self.count("out-of-plane rows with more than two types left out")
                continue
            for pd, pb in self.t.expand((d, b)):
                self.table("opbend").add((0, pb, pd, 0), float(f[4]))

    def torsions(self):
        for kw in TORSION_KW:
            for f, which in self.source_rows(kw):
                ts = self.keyed(f, 4, which)
                if ts is None:
                    continue
                cl = self.t.classes(ts)
                if cl is None:
                    continue
                self.table(kw).add(canon_torsion(cl), tinker_torsion(f[4:]))

    def stretch_torsion(self):
        for f, which in self.source_rows("strtors"):
            ts = self.keyed(f, 4, which)
            if ts is None:
                continue
            # The central bond's threefold constant: the sixth of the nine.
            k = float(f[9])
            for p in self.t.expand(ts[1:3]):
                self.table("strtors").add(canon2(*p), k)

    def angle_angle(self):
        for f, which in self.source_rows("angang"):
            ts = self.keyed(f, 1, which)
            if ts is None:
                continue
            cl = self.t.classes(ts)
            if cl:
                self.table("angang").add(cl[0], tuple(float(x) for x in f[1:4]))

    def vdw(self, hbond_columns=None):
        src = {}
        for f, which in self.source_rows("vdw"):
            ts = self.keyed(f, 1, which)
            if ts:
                src.setdefault(ts[0], (float(f[1]), float(f[2])))
        for t, i in sorted(self.t.info.items()):
            s = i["vdw_from"] if i["vdw_from"] is not None else i["donor"]
            if s in src:
                extra = hbond_columns.get(t, (0, 0, 0)) if hbond_columns else (0, 0, 0)
                self.table("vdw").add(t, src[s] + extra)
        for kw in ("vdwpair", "hbond"):
            for f, which in self.source_rows(kw):
                ts = self.keyed(f, 2, which)
                if ts is None:
                    continue
                for p in self.t.expand(ts):
                    self.table("vdwpr").add(canon2(*p), (float(f[2]), float(f[3])))

    def dipoles(self):
        general = set()
        for kw in ("dipole", "dipole3", "dipole4", "dipole5"):
            for f, which in self.source_rows(kw):
                ts = self.keyed(f, 2, which)
                if ts is None:
                    continue
                mu = float(f[2])
                for p in self.t.expand(ts):
                    key = canon2(*p)
                    m = mu if key == p else -mu
                    if kw == "dipole":
                        general.add(key)
                        self.table("dipole").add(key, m)
                    elif key in general:
                        # Ring rows are looked up for every bond of the key,
                        # in a ring or not: only keys without a general row.
                        self.count(f"{kw} rows left out (the key has a general row)")
                    else:
                        self.table(kw).add(key, m)

    def electronegativity(self):
        for f, which in self.source_rows("electneg"):
            ts = self.keyed(f, 3, which)
            if ts is None:
                continue
            cl = self.t.classes(ts)
            if cl is None:
                continue
            i, j, k = cl
            corr = float(f[3])
            # The correction of bond i-j by an atom k on the j end.
            if i <= j:
                kw = "electroi" if i == j else "electroj"
                self.table(kw).add((i, i * 1000 + j, k), corr)
            else:
                self.table("electroi").add((j, j * 1000 + i, k), corr)

    def pi(self, zor, general_bonds, dipoles):
        src_atoms = {}
        for f, which in self.source_rows("piatom"):
            ts = self.keyed(f, 1, which)
            if ts:
                src_atoms.setdefault(ts[0], tuple(float(x) for x in f[1:4]))
        for t, i in sorted(self.t.info.items()):
            if i["donor"] in src_atoms:
                q, ion, emz = src_atoms[i["donor"]]
                self.table("piatom").add(t, (q, ion, emz, zor.get(i["z"], 0.0), q, 0.0, 0.0, 0.0, 0))
        for f, which in self.source_rows("pibond"):
            ts = self.keyed(f, 2, which)
            if ts is None:
                continue
            for p in self.t.expand(ts):
                key = canon2(*p)
                if key not in general_bonds:
                    self.count("pi-bond rows without a bond row left out")
                    continue
                kb, r0 = general_bonds[key]
                self.table("pibond").add(key, (kb, r0, dipoles.get(key, 0.0), float(f[2]),
                                               float(f[3])))

    def charges(self):
        for f, which in self.source_rows("charge"):
            ts = self.keyed(f, 1, which)
            if ts is None:
                continue
            for p in self.t.expand(ts):
                self.table("charge").add(p[0], float(f[1]))

    def run(self, zor, hbond_columns=None):
        self.bonds()
        self.angles()
        self.stretch_bend()
        self.out_of_plane()
        self.torsions()
        self.stretch_torsion()
        self.angle_angle()
        self.vdw(hbond_columns)
        self.dipoles()
        self.electronegativity()
        self.pi(zor, dict(self.table("bond").items()), dict(self.table("dipole").items()))
        self.charges()


# -- writing ------------------------------------------------------------------

def write(conv, header, provenance, path, keep=None, heat_table=None):
    w = common.PrmWriter()
    w.preamble(provenance, header)
    t = conv.t
    els = common.elements()
    w.comment("Atom types: type, symbol, description, atomic number, weight, ligands,")
    w.comment("valency, class, second class.")
    for ty, i in sorted(t.info.items()):
        weight = i["weight"] if i["weight"] is not None else els[i["z"]][1]
        w.atom(ty, i["symbol"], i["desc"], i["z"], weight, i["ligands"], i["valency"],
               i["tclass"], i["tclass"])
    w.blank()

    def section(kw, title, fmt):
        w.section(conv.tables, kw, title, fmt)

    f2 = lambda kw: lambda k, v: (kw, k[0], k[1], *v)
    section("vdw", "Van der Waals: radius, well depth, acceptor, donor-atom and hydrogen "
            "donor strengths.", lambda k, v: ("vdw", k, v[0], v[1], *[float(x) for x in v[2:]]))
    section("vdwpr", "Van der Waals pairs (hydrogen-bond pairs among them).", f2("vdwpr"))
    for kw in ("bond", "bond3", "bond4", "bond5"):
        section(kw, f"Bond stretching ({kw}).", f2(kw))
    for kw in ("angle", "angle3", "angle4", "angle5"):
        def fa(k, v, kw=kw):
            con, (a1, a2, a3) = v
            vals = (a1,) if a2 == a1 and a3 == a1 else (a1, a2, a3)
            return (kw, *k, con, *vals)
        section(kw, f"Angle bending ({kw}): constant, natural angles for 0, 1, 2 "
                "hydrogens on the centre.", fa)
    section("strbnd", "Stretch-bend: constants for no, one and two hydrogen ends.",
            lambda k, v: ("strbnd", *k, *v))
    section("angang", "Angle-angle: constants for no, one and two hydrogen ends.",
            lambda k, v: ("angang", k, *v))
    section("opbend", "Out-of-plane bending: 0, centre, out-of-plane atom, 0.",
            lambda k, v: ("opbend", *k, v))
    for kw in TORSION_KW:
        def ft(k, v, kw=kw):
            out = [kw, *k]
            for n in (1, 2, 3):
                amp, s = v[n]
                out += [amp, n * (s if s else 1)]
            return out
        section(kw, f"Torsions ({kw}): amplitude and signed periodicity.", ft)
    def fpt(k, v):
        out = ["pitorsion", *k]
        for n in (1, 2, 3):
            amp, s = v[n]
            out += [amp, n * (s if s else 1)]
        return out
    section("pitorsion", "Torsions about pi bonds (pitorsion): amplitude and signed "
            "periodicity.", fpt)
    section("strtors", "Stretch-torsion: the two central types.",
            lambda k, v: ("strtors", k[0], k[1], v))
    for kw in ("dipole", "dipole3", "dipole4", "dipole5"):
        section(kw, f"Bond dipoles ({kw}), debye, positive toward the higher type.",
                lambda k, v, kw=kw: (kw, k[0], k[1], v))
    section("electroi", "Electronegativity corrections of bond lengths (atoms on the end "
            "of the smaller class).", lambda k, v: ("electroi", k[0], k[1], k[2], v))
    section("electroj", "Electronegativity corrections of bond lengths (atoms on the other "
            "end).", lambda k, v: ("electroj", k[0], k[1], k[2], v))
    section("piatom", "Pi atoms: electrons, ionisation and repulsion (eV), orbital exponent, "
            "core charge, three unused terms, integer.",
            lambda k, v: ("piatom", k, *[float(x) for x in v[:8]], v[8]))
    section("pibond", "Pi bonds: force constant, length, moment, slopes of constant and length.",
            lambda k, v: ("pibond", k[0], k[1], *v))
    section("charge", "Charges by type.", lambda k, v: ("charge", k, v))
    if heat_table:
        heat.write_into(w, heat_table)
    w.write(path)
    return w.counts
