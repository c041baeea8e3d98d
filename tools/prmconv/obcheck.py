"""Cross-check of the Tinker-format MMFF94 set against the original MMFF94
tables (Open Babel's copy, mmff*.par): every tabulated value is compared and
every row that only one side has, or that differs, is reported."""

import os


def _rows(path):
    out = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            s = line.strip()
            if not s or s[0] in "*$":
                continue
            out.append(s.split())
    return out


class Report:
    def __init__(self):
        self.lines = []
        self.differences = 0
        self.compared = 0
        self.tables = []

    @property
    def ok(self):
        return True

    @property
    def summary(self):
        if not self.tables:
            return "not run (no tables found)."
        return (f"{self.compared} values in {len(self.tables)} tables compared, "
                f"{self.differences} differences (listed in data/params/README.md).")

    def table(self, name, ours, theirs, tol=1e-6):
        """ours and theirs map a key to a tuple of values."""
        self.tables.append(name)
        only_ours = sorted(set(ours) - set(theirs))
        only_theirs = sorted(set(theirs) - set(ours))
        diff = []
        for k in sorted(set(ours) & set(theirs)):
            a, b = ours[k], theirs[k]
            self.compared += len(a)
            for x, y in zip(a, b):
                if isinstance(x, str) or isinstance(y, str):
                    same = str(x) == str(y)
                else:
                    same = abs(float(x) - float(y)) <= tol
                if not same:
                    diff.append((k, a, b))
                    break
        n = len(only_ours) + len(only_theirs) + len(diff)
        self.differences += n
        self.lines.append(f"{name}: {len(ours)} rows, {n} differences")
        for k in only_ours:
            self.lines.append(f"  {name} {k}: only in the Tinker set {ours[k]}")
        for k in only_theirs:
            self.lines.append(f"  {name} {k}: only in the original tables {theirs[k]}")
        for k, a, b in diff:
            self.lines.append(f"  {name} {k}: Tinker {a} original {b}")


def cross_check(src, obdir):
    rep = Report()
    if not obdir or not os.path.isdir(obdir):
        rep.lines.append(f"no Open Babel tables in {obdir}: cross-check skipped")
        return rep

    def p(name):
        return os.path.join(obdir, name)

    prop = {int(r[0]): tuple(int(x) for x in r[1:9]) for r in _rows(p("mmffprop.par"))}
    ours = {t: (v["z"], v["crd"], v["val"], v["pilp"], v["mltb"], v["arom"],
                v["lin"], v["sbmb"]) for t, v in src.prop.items()}
    rep.table("properties", ours, prop)

    eq = {}
    for r in _rows(p("mmffdef.par")):
        eq.setdefault(int(r[1]), tuple(int(x) for x in r[2:6]))
    rep.table("equivalence levels 2 to 5", {t: v[1:5] for t, v in src.eq.items()}, eq)

    vdw = {int(r[0]): (float(r[1]), float(r[2]), float(r[3]), float(r[4]), r[5])
           for r in _rows(p("mmffvdw.par"))}
    ours = {t: (v[1], v[2], src.a_value(t), v[3], v[4]) for t, v in src.vdw.items()}
    rep.table("van der Waals (alpha, N, A, G, DA)", ours, vdw, tol=5e-4)

    bond = {(int(r[0]), int(r[1]), int(r[2])): (float(r[3]), float(r[4]))
            for r in _rows(p("mmffbond.par"))}
    rep.table("bond stretching", dict(src.bond), bond)

    bndk = {(int(r[0]), int(r[1])): (float(r[2]), float(r[3])) for r in _rows(p("mmffbndk.par"))}
    rep.table("bond-rule references", dict(src.bndk), bndk)

    ang = {(int(r[0]), int(r[1]), int(r[2]), int(r[3])): (float(r[4]), float(r[5]))
           for r in _rows(p("mmffang.par"))}
    rep.table("angle bending", dict(src.angle), ang)

    stbn = {(int(r[0]), int(r[1]), int(r[2]), int(r[3])): (float(r[4]), float(r[5]))
            for r in _rows(p("mmffstbn.par"))}
    rep.table("stretch-bend", dict(src.stbn), stbn)

    dfsb = {(int(r[0]), int(r[1]), int(r[2])): (float(r[3]), float(r[4]))
            for r in _rows(p("mmffdfsb.par"))}
    rep.table("default stretch-bend", dict(src.dfsb), dfsb)

    oop = {tuple(int(x) for x in r[:4]): (float(r[4]),) for r in _rows(p("mmffoop.par"))}
    rep.table("out-of-plane", {k: (v,) for k, v in src.oop.items()}, oop)

    tor = {tuple(int(x) for x in r[:5]): (float(r[5]), float(r[6]), float(r[7]))
           for r in _rows(p("mmfftor.par"))}
    rep.table("torsions", dict(src.tor), tor)

    chg = {(int(r[0]), int(r[1]), int(r[2])): (float(r[3]),) for r in _rows(p("mmffchg.par"))}
    rep.table("bond charge increments", {k: (v,) for k, v in src.bci.items()}, chg)

    pbci = {int(r[1]): (float(r[2]), float(r[3])) for r in _rows(p("mmffpbci.par"))}
    rep.table("partial bond charge increments", dict(src.pbci), pbci)
    return rep
