"""MMFF94: reads the Tinker-format MMFF94 set, computes the rows of MMFF94's
empirical rules ahead of time, clones rows for the program's own types and
writes mmff94.prm.

Internal rows keep MMFF94's own orientation (the smaller end type first,
MMFF94's bond, angle, stretch-bend and torsion type numbers); the writer puts
each row into the key order and the table the program looks it up in."""

import itertools
import math

from . import common

# Atomic constants of MMFF94's empirical angle rule (Halgren, J. Comput. Chem.
# 17, 616 (1996), table VI): Z for the end atoms, C for the centre.
ANGLE_Z = {1: 1.395, 6: 2.494, 7: 2.711, 8: 3.045, 9: 2.847, 14: 2.350,
           15: 2.350, 16: 2.980, 17: 2.909, 35: 3.017, 53: 3.086}
ANGLE_C = {6: 1.016, 7: 1.113, 8: 1.337, 14: 0.811, 15: 1.068, 16: 1.249,
           17: 1.078}

# Constants of the empirical torsion rule (same paper): U, V, W by element.
TORSION_UVW = {6: (2.0, 2.12, 0.0), 7: (2.0, 1.5, 0.0), 8: (2.0, 0.2, 2.0),
               14: (1.25, 1.22, 0.0), 15: (1.25, 2.40, 0.0),
               16: (1.25, 0.49, 8.0)}

# Herschbach-Laurie form of Badger's rule for element pairs without a
# reference bond: kb = 10^(-(r0 - a)/d), by the rows of the two elements
# (hydrogen 0, helium 1, then 2 to 5; transition metals count ten times).
HERSCHBACH_LAURIE = {
    (0, 0): (1.26, 0.025), (0, 1): (1.66, 0.30), (0, 2): (1.84, 0.38),
    (0, 3): (1.98, 0.49), (0, 4): (2.03, 0.51), (0, 5): (2.03, 0.25),
    (0, 30): (1.85, 0.15), (0, 40): (1.84, 0.61), (0, 50): (1.78, 0.97),
    (1, 1): (1.91, 0.68), (1, 2): (2.28, 0.74), (1, 3): (2.35, 0.85),
    (1, 4): (2.33, 0.68), (1, 5): (2.50, 0.97), (1, 30): (2.08, 1.14),
    (1, 40): (2.34, 1.17), (2, 2): (2.41, 1.18), (2, 3): (2.52, 1.02),
    (2, 4): (2.61, 1.28), (2, 5): (2.60, 0.84), (3, 3): (2.58, 1.41),
    (3, 4): (2.66, 0.86), (3, 5): (2.75, 1.14), (4, 4): (2.85, 1.62),
    (4, 5): (2.76, 1.25)}

# Middle pairs whose bond a drawing can give as a double bond outside an
# aromatic ring; decides which branch of the torsion rule a generated row
# of torsion type 0 or 2 takes (all other pairs: a single bond).
DOUBLE_PAIRS = {(2, 2), (2, 30), (30, 30), (2, 4), (3, 4), (4, 4), (4, 9), (3, 9),
                (3, 18), (3, 53), (3, 54), (3, 67), (3, 74), (3, 75), (9, 9),
                (9, 17), (9, 53), (9, 54), (9, 67), (55, 57), (56, 57)}

# Middle pairs whose bond lies in an aromatic ring although one of the two
# types is not aromatic (pyrylium oxygen): the torsion rule treats the bond
# as neither single nor double.
AROMATIC_PAIRS = {(37, 51)}
# Types that stand in aromatic rings without being aromatic types.
AROMATIC_RING_MEMBERS = {51}

# Stretch-bend types after reversing a row (the two bonds trade places).
SBT_REVERSED = {0: 0, 1: 2, 2: 1, 3: 3, 4: 4, 5: 5, 6: 7, 7: 6, 8: 8,
                9: 10, 10: 9, 11: 11}

ANGLE_KEYWORD = {0: "angle", 1: "angledel1", 2: "angledel2", 3: "angle3",
                 4: "angle4", 5: "angle3del1", 6: "angle3del2",
                 7: "angle4del1", 8: "angle4del2"}
ANGLE_RING = {0: 0, 1: 0, 2: 0, 3: 3, 4: 4, 5: 3, 6: 3, 7: 4, 8: 4}
ANGLE_BT1 = {0: 0, 1: 1, 2: 2, 3: 0, 4: 0, 5: 1, 6: 2, 7: 1, 8: 2}


def _f(x):
    return float(x)


def periodic_row(z):
    if z <= 2:
        return 0
    if z <= 10:
        return 1
    if z <= 18:
        return 2
    if z <= 36:
        return 3
    if z <= 54:
        return 4
    return 0


def hl_row(z):
    row = 0 if z == 1 else 1 if z == 2 else 2 if z <= 10 else 3 if z <= 18 \
        else 4 if z <= 36 else 5 if z <= 54 else 0
    if 21 <= z <= 30 or 39 <= z <= 48:
        row *= 10
    return row


class Source:
    """The Tinker-format MMFF94 set, read into tables keyed as MMFF94 keys
    them."""

    def __init__(self, path):
        rows = common.read_tinker(path)
        self.rows = rows
        self.prop = {}
        for f in common.by_keyword(rows, "mmffprop"):
            t, z, crd, val, pilp, mltb, arom, lin, sbmb = map(int, f[:9])
            self.prop[t] = dict(z=z, crd=crd, val=val, pilp=pilp, mltb=mltb,
                                arom=arom, lin=lin, sbmb=sbmb)
        self.eq = {}
        for f in common.by_keyword(rows, "mmffequiv"):
            levels = tuple(int(x) for x in f[:5])
            self.eq.setdefault(levels[0], levels)
        self.desc = {}
        for f in common.by_keyword(rows, "atom"):
            self.desc.setdefault(int(f[1]), f[3])
        self.vdw = {}
        for f in common.by_keyword(rows, "mmffvdw"):
            da = f[5] if len(f) > 5 else "-"
            self.vdw[int(f[0])] = (_f(f[1]), _f(f[2]), _f(f[3]), _f(f[4]), da)
        self.bond = {}
        for f in common.by_keyword(rows, "mmffbond"):
            i, j = int(f[0]), int(f[1])
            self.bond[(int(f[4]), i, j)] = (_f(f[2]), _f(f[3]))
        self.bndk = {}
        for f in common.by_keyword(rows, "mmffbonder"):
            self.bndk[(int(f[0]), int(f[1]))] = (_f(f[2]), _f(f[3]))
        self.covrad = {}
        for f in common.by_keyword(rows, "mmffcovrad"):
            if len(f) >= 3:  # the last rows of the source carry no electronegativity
                self.covrad[int(f[0])] = (_f(f[1]), _f(f[2]))
        self.angle = {}
        for f in common.by_keyword(rows, "mmffangle"):
            self.angle[(int(f[5]), int(f[0]), int(f[1]), int(f[2]))] = \
                (_f(f[3]), _f(f[4]))
        self.stbn = {}
        for f in common.by_keyword(rows, "mmffstrbnd"):
            self.stbn[(int(f[5]), int(f[0]), int(f[1]), int(f[2]))] = \
                (_f(f[3]), _f(f[4]))
        self.dfsb = {}
        for f in common.by_keyword(rows, "mmffdefstbn"):
            self.dfsb[(int(f[0]), int(f[1]), int(f[2]))] = (_f(f[3]), _f(f[4]))
        self.oop = {}
        for f in common.by_keyword(rows, "mmffopbend"):
            self.oop[tuple(int(x) for x in f[:4])] = _f(f[4])
        self.tor = {}
        for f in common.by_keyword(rows, "mmfftorsion"):
            k = (int(f[13]),) + tuple(int(x) for x in f[:4])
            self.tor[k] = (_f(f[4]), _f(f[7]), _f(f[10]))
        self.bci = {}
        for f in common.by_keyword(rows, "mmffbci"):
            self.bci[(int(f[3]), int(f[0]), int(f[1]))] = _f(f[2])
        self.pbci = {}
        for f in common.by_keyword(rows, "mmffpbci"):
            self.pbci[int(f[0])] = (_f(f[1]), _f(f[2]))

    def a_value(self, t):
        """MMFF94's scale factor A from the source's R* = A alpha^(1/4)."""
        rstar, alpha = self.vdw[t][0], self.vdw[t][1]
        return round(rstar / alpha ** 0.25, 6)


class Model:
    """MMFF94 with its step-down look-ups and empirical rules, over the
    published types."""

    def __init__(self, src):
        self.src = src
        self.prop = src.prop
        self.eq = src.eq
        self.types = sorted(t for t in src.prop if src.prop[t]["crd"] >= 1)
        self.level4 = {self.eq[t][3] for t in self.eq}
        self._load_neighbours()

    # -- which types can be bonded ---------------------------------------
    def _load_neighbours(self):
        by_z = {}
        for t, p in self.prop.items():
            by_z.setdefault(p["z"], set()).add(t)
        symbol_z = {s: z for z, (s, _) in common.elements().items()}
        aromatic = {t for t, p in self.prop.items() if p["arom"]}
        self.allow, self.ring3, self.ring4, self.need = {}, set(), set(), {}
        for r in common.table_rows("mmff_neighbours.tsv"):
            t = int(r[0])
            if r[1] != "*":
                s = set()
                for item in r[1].split(","):
                    if item == "AR":
                        s |= aromatic
                    elif item.isdigit():
                        s.add(int(item))
                    else:
                        s |= by_z.get(symbol_z[item], set())
                self.allow[t] = s
            if r[2] == "y":
                self.ring3.add(t)
            if r[3] == "y":
                self.ring4.add(t)
            if r[4] != "-":
                self.need[t] = {int(x) for x in r[4].split(",")}

    def can_bond(self, a, b):
        pa, pb = self.prop.get(a), self.prop.get(b)
        if not pa or not pb or pa["crd"] < 1 or pb["crd"] < 1:
            return False
        if pa["crd"] == 1 and pb["crd"] == 1:
            return {a, b} == {21, 35}
        if a in self.allow and b not in self.allow[a]:
            return False
        if b in self.allow and a not in self.allow[b]:
            return False
        return True

    def bt1_capable(self, a, b):
        pa, pb = self.prop[a], self.prop[b]
        return bool((pa["sbmb"] and pb["sbmb"]) or (pa["arom"] and pb["arom"]))

    # -- bonds ------------------------------------------------------------
    def bond_rule(self, a, b):
        za, zb = self.prop[a]["z"], self.prop[b]["z"]
        return self.bond_rule_z(za, zb)

    def bond_rule_z(self, za, zb):
        ra, xa = self.src.covrad[za]
        rb, xb = self.src.covrad[zb]
        c = 0.050 if 1 in (za, zb) else 0.085
        r0 = ra + rb - c * abs(xa - xb) ** 1.4
        ref = self.src.bndk.get((min(za, zb), max(za, zb)))
        if ref:
            kb = ref[1] * (ref[0] / r0) ** 6
        else:
            a_, d_ = HERSCHBACH_LAURIE[tuple(sorted((hl_row(za), hl_row(zb))))]
            kb = 10 ** (-(r0 - a_) / d_)
        return kb, r0

    def bond(self, bt, a, b):
        i, j = min(a, b), max(a, b)
        tab = self.src.bond.get((bt, i, j))
        return tab if tab else self.bond_rule(i, j)

    # -- angles -----------------------------------------------------------
    def angle_lookup(self, at, i, j, k):
        """MMFF94's step-down: exact, then both ends at level 3, level 4,
        then the wildcard. Returns (level, (ka, theta0)) or (None, None)."""
        for level, lev in ((1, 0), (3, 2), (4, 3), (5, 4)):
            a, c = self.eq[i][lev], self.eq[k][lev]
            if a > c:
                a, c = c, a
            row = self.src.angle.get((at, a, j, c))
            if row is not None:
                return level, row
        return None, None

    def angle_theta_rule(self, at, j):
        p = self.prop[j]
        th = 120.0
        if p["crd"] == 4:
            th = 109.45
        elif p["crd"] == 2:
            if p["z"] == 8:
                th = 105.0
            elif p["lin"]:
                th = 180.0
        elif p["crd"] == 3 and p["val"] == 3 and p["mltb"] == 0:
            th = 107.0 if p["z"] == 7 else 92.0
        ring = ANGLE_RING[at]
        if ring == 3:
            th = 60.0
        elif ring == 4:
            th = 90.0
        return th

    def angle_bond_types(self, at, i, j, k):
        n = ANGLE_BT1[at]
        if n == 0:
            return 0, 0
        if n == 2:
            return 1, 1
        c1, c2 = self.bt1_capable(i, j), self.bt1_capable(j, k)
        if c1 and c2:
            # Both bonds could be the one of bond type 1: take the other to be
            # the double or aromatic-ring bond where only one pair forms such
            # bonds.
            if self.ring_or_double(i, j) > self.ring_or_double(j, k):
                return 0, 1
            return 1, 0
        return (1, 0) if c1 else (0, 1)

    def ring_or_double(self, a, b):
        """2 when a bond between the two types is a double or aromatic-ring
        bond (an aromatic atom with two attachments has both in its ring),
        1 when it may be (two aromatic types), 0 otherwise."""
        pa, pb = self.prop[a], self.prop[b]
        if (min(a, b), max(a, b)) in DOUBLE_PAIRS:
            return 2
        if pa["arom"] and pb["arom"]:
            return 2 if 2 in (pa["crd"], pb["crd"]) else 1
        return 0

    def angle_ka_rule(self, at, zi, zj, zk, r1, r2, theta0):
        beta = 1.75
        ring = ANGLE_RING[at]
        if ring == 4:
            beta *= 0.85
        elif ring == 3:
            beta *= 0.05
        d = ((r1 - r2) / (r1 + r2)) ** 2
        th = common.radians(theta0)
        return beta * ANGLE_Z.get(zi, 0.0) * ANGLE_C.get(zj, 0.0) * \
            ANGLE_Z.get(zk, 0.0) / ((r1 + r2) * th * th * math.exp(2 * d))

    def angle_rule(self, at, i, j, k, theta0):
        b1, b2 = self.angle_bond_types(at, i, j, k)
        r1 = self.bond(b1, i, j)[1]
        r2 = self.bond(b2, j, k)[1]
        ka = self.angle_ka_rule(at, self.prop[i]["z"], self.prop[j]["z"],
                                self.prop[k]["z"], r1, r2, theta0)
        return ka, theta0

    def angle_wild_theta(self, at, j):
        row = self.src.angle.get((at, 0, j, 0))
        return row[1] if row else self.angle_theta_rule(at, j)

    def angle_safety_net(self, at, j):
        """The non-zero wildcard row kept last: the rule with carbon ends."""
        th = self.angle_wild_theta(at, j)
        zj = self.prop[j]["z"]
        r = self.bond_rule_z(6, zj)[1]
        return self.angle_ka_rule(at, 6, zj, 6, r, r, th), th

    def angle_triples(self, at):
        """The (i, j, k), i <= k, of the angle type that the types allow."""
        ring = ANGLE_RING[at]
        nbt1 = ANGLE_BT1[at]
        for j in self.types:
            pj = self.prop[j]
            if pj["crd"] < 2 or (ring and (pj["lin"] or j not in
                                           (self.ring3 if ring == 3 else self.ring4))):
                continue
            ends = [t for t in self.types if self.can_bond(t, j)]
            for i, k in itertools.combinations_with_replacement(ends, 2):
                pi, pk = self.prop[i], self.prop[k]
                if pj["arom"] and pj["crd"] == 3 and not (
                        pi["arom"] or pk["arom"] or i in AROMATIC_RING_MEMBERS
                        or k in AROMATIC_RING_MEMBERS):
                    continue
                if j in self.need and not ({i, k} & self.need[j]):
                    continue
                if ring:
                    rs = self.ring3 if ring == 3 else self.ring4
                    if i not in rs or k not in rs:
                        continue
                    if ring == 3 and not self.can_bond(i, k):
                        continue
                c1, c2 = self.bt1_capable(i, j), self.bt1_capable(j, k)
                if nbt1 == 1 and not (c1 or c2):
                    continue
                if nbt1 == 2 and not (c1 and c2):
                    continue
                yield i, j, k

    # -- out-of-plane -----------------------------------------------------
    def oop_lookup(self, i, j, k, l):
        for level, lev in ((1, 0), (3, 2), (4, 3), (5, 4)):
            a, b, c = sorted((self.eq[i][lev], self.eq[k][lev], self.eq[l][lev]))
            row = self.src.oop.get((a, j, b, c))
            if row is not None:
                return level, row
        return None, None

    # -- torsions ---------------------------------------------------------
    def torsion_rule(self, j, k, nature):
        pj, pk = self.prop[j], self.prop[k]
        zj, zk = pj["z"], pk["z"]
        uj, vj, wj = TORSION_UVW.get(zj, (0.0, 0.0, 0.0))
        uk, vk, wk = TORSION_UVW.get(zk, (0.0, 0.0, 0.0))
        n_jk = (pj["crd"] - 1) * (pk["crd"] - 1)
        v1 = v2 = v3 = 0.0

        def v3_rule():
            return math.sqrt(vj * vk) / n_jk if n_jk else 0.0

        def no_barrier(p):
            return (p["crd"] == 3 and (p["val"] in (4, 34) or p["mltb"])) or \
                   (p["crd"] == 2 and (p["val"] == 3 or p["mltb"]))

        if pj["lin"] or pk["lin"]:
            pass
        elif nature == "aromatic" and pj["arom"] and pk["arom"]:
            beta = 3.0 if {pj["val"], pk["val"]} == {3, 4} else 6.0
            pi = 0.5 if pj["pilp"] == 0 and pk["pilp"] == 0 else 0.3
            v2 = beta * pi * math.sqrt(uj * uk)
        elif nature == "double":
            pi = 1.0 if pj["mltb"] == 2 and pk["mltb"] == 2 else 0.4
            v2 = 6.0 * pi * math.sqrt(uj * uk)
        elif pj["crd"] == 4 and pk["crd"] == 4:
            v3 = v3_rule()
        elif pj["crd"] == 4:
            if not no_barrier(pk):
                v3 = v3_rule()
        elif pk["crd"] == 4:
            if not no_barrier(pj):
                v3 = v3_rule()
        elif (nature == "single" and pj["mltb"] and pk["mltb"]) or \
                (pj["mltb"] and pk["pilp"]) or (pj["pilp"] and pk["mltb"]):
            rows2 = periodic_row(zj) == 2 and periodic_row(zk) == 2
            if pj["pilp"] and pk["pilp"]:
                pass
            elif pj["pilp"] and pk["mltb"]:
                pi = 0.5 if pj["mltb"] == 1 else (0.3 if rows2 else 0.15)
                v2 = 6.0 * pi * math.sqrt(uj * uk)
            elif pk["pilp"] and pj["mltb"]:
                pi = 0.5 if pk["mltb"] == 1 else (0.3 if rows2 else 0.15)
                v2 = 6.0 * pi * math.sqrt(uj * uk)
            elif (pj["mltb"] == 1 or pk["mltb"] == 1) and (zj != 6 or zk != 6):
                v2 = 6.0 * 0.4 * math.sqrt(uj * uk)
            else:
                v2 = 6.0 * 0.15 * math.sqrt(uj * uk)
        else:
            if zj in (8, 16) and zk in (8, 16):
                v2 = -math.sqrt(wj * wk)
            else:
                v3 = v3_rule()
        return v1, v2, v3

    def torsion_nature(self, tt, j, k):
        if tt in (1, 2):
            return "single"
        if (self.prop[j]["arom"] and self.prop[k]["arom"]) or \
                (min(j, k), max(j, k)) in AROMATIC_PAIRS:
            return "aromatic"
        if (min(j, k), max(j, k)) in DOUBLE_PAIRS:
            return "double"
        return "single"

    def torsion_pairs(self, tt):
        """The middle pairs (j <= k) a torsion of the torsion type can have.
        Type 1: a single bond of bond type 1 (the pair allows it). Type 2: a
        single bond of bond type 0 next to an outer bond of bond type 1, so
        a pair that cannot have bond type 1 with a middle atom that can.
        Type 0: any other bond; a pair that can have bond type 1 is then a
        double or aromatic bond."""
        for j, k in itertools.combinations_with_replacement(self.types, 2):
            pj, pk = self.prop[j], self.prop[k]
            if pj["crd"] < 2 or pk["crd"] < 2 or not self.can_bond(j, k):
                continue
            cap = self.bt1_capable(j, k)
            nature = self.torsion_nature(tt, j, k)
            if tt == 1 and not cap:
                continue
            if tt == 2 and (cap or not (pj["sbmb"] or pj["arom"] or pk["sbmb"] or pk["arom"])):
                continue
            if tt == 0 and cap and nature == "single":
                continue
            yield j, k, nature


def canonical_angle(at, i, j, k, v):
    return (at, i, j, k) if i <= k else (at, k, j, i)


def canonical_stbn(sbt, i, j, k, kijk, kkji):
    if i <= k:
        return (sbt, i, j, k), (kijk, kkji)
    return (SBT_REVERSED[sbt], k, j, i), (kkji, kijk)


def canonical_torsion(i, j, k, l):
    if j > k or (j == k and i > l):
        return (l, k, j, i)
    return (i, j, k, l)


class Build:
    """All rows of the converted file, in MMFF94 orientation."""

    def __init__(self, src):
        self.src = src
        self.m = Model(src)
        self.notes = []
        self.counts = {}
        self.own = {}
        for r in common.table_rows("mmff_own_types.tsv"):
            self.own[int(r[0])] = dict(symbol=r[1], z=int(r[2]), donor=int(r[3]),
                                       ligands=int(r[4]), q0=float(r[5]),
                                       weight=None if r[6] == "-" else float(r[6]),
                                       desc=r[7])
        self.q0 = {int(r[0]): float(r[1]) for r in common.table_rows("mmff_formal_charges.tsv")}
        self.metals = common.metals()
        self._bonds()
        self._angles()
        self._stbn()
        self._oop()
        self._torsions()
        self._clone_own_types()

    def count(self, what, n=1):
        self.counts[what] = self.counts.get(what, 0) + n

    # -- bonds and charge increments ---------------------------------------
    def _bonds(self):
        m, src = self.m, self.src
        self.bond = {}
        self.bci = {}
        for (bt, i, j), v in src.bond.items():
            self.bond[(bt, i, j)] = (v, "tab")
        for (bt, i, j), w in src.bci.items():
            self.bci[(bt, i, j)] = (w, "tab")
        for i, j in itertools.combinations_with_replacement(m.types, 2):
            if not m.can_bond(i, j):
                continue
            bts = (0, 1) if m.bt1_capable(i, j) else (0,)
            for bt in bts:
                if (bt, i, j) not in self.bond:
                    self.bond[(bt, i, j)] = (m.bond_rule(i, j), "rule")
                    self.count(f"bond rule (bond type {bt})")
                if (bt, i, j) not in self.bci:
                    w = src.pbci[j][0] - src.pbci[i][0]
                    self.bci[(bt, i, j)] = (w, "rule")
                    self.count(f"charge increment from pbci (bond type {bt})")

    # -- angles -----------------------------------------------------------
    def _angles(self):
        m, src = self.m, self.src
        self.angle = {}
        self.angle_wild = {}
        for k, v in src.angle.items():
            at, i, j, kk = k
            if i == 0 and kk == 0:
                continue
            self.angle[k] = (v, "tab")
        for at in range(9):
            centres = set()
            for i, j, k in m.angle_triples(at):
                centres.add(j)
                level, row = m.angle_lookup(at, i, j, k)
                if row is not None and row[0] != 0.0:
                    continue
                th = row[1] if row is not None else m.angle_theta_rule(at, j)
                self.angle[(at, i, j, k)] = (m.angle_rule(at, i, j, k, th), "rule")
                self.count(f"angle rule (angle type {at})")
            for (at2, i, j, k) in src.angle:
                if at2 == at and i == 0 and k == 0:
                    centres.add(j)
            for j in sorted(centres):
                self.angle_wild[(at, j)] = m.angle_safety_net(at, j)
                self.count(f"angle safety-net wildcard (angle type {at})")

    # -- stretch-bend -----------------------------------------------------
    def _stbn(self):
        self.stbn = {}
        for (sbt, i, j, k), v in self.src.stbn.items():
            key, vals = canonical_stbn(sbt, i, j, k, *v)
            self.stbn[key] = (vals, "tab")

    # -- out-of-plane -----------------------------------------------------
    def _oop(self):
        m, src = self.m, self.src
        self.oop = {}
        self.oop_wild = {}
        for (i, j, k, l), v in src.oop.items():
            if i == 0 and k == 0 and l == 0:
                self.oop_wild[j] = v
            else:
                self.oop[(i, j, k, l)] = (v, "tab")
        aromatic = {t for t in m.types if m.prop[t]["arom"]}
        for j in m.types:
            pj = m.prop[j]
            if pj["crd"] != 3:
                continue
            nbrs = [t for t in m.types if m.can_bond(t, j)]
            for a, b, c in itertools.combinations_with_replacement(nbrs, 3):
                if pj["arom"] and len([t for t in (a, b, c) if t in aromatic]) < 2:
                    continue
                if (a, j, b, c) in src.oop:
                    continue
                level, v = m.oop_lookup(a, j, b, c)
                if level in (3, 4):
                    self.oop[(a, j, b, c)] = (v, f"level {level}")
                    self.count(f"out-of-plane at level {level}")

    # -- torsions ---------------------------------------------------------
    def _torsions(self):
        m, src = self.m, self.src
        self.tor = {}
        for (tt, i, j, k, l), v in src.tor.items():
            self.tor[(tt,) + canonical_torsion(i, j, k, l)] = (v, "tab")
        for tt in (0, 1, 2):
            for j, k, nature in m.torsion_pairs(tt):
                if (tt, 0, j, k, 0) in self.tor:
                    continue
                # A torsion of type 1 or 2 without a row of its type takes
                # the rows of torsion type 0 before the rule: where those
                # hold a tabulated wildcard row, the rule is never reached.
                if tt != 0 and self.tor.get((0, 0, j, k, 0), (None, ""))[1] == "tab":
                    continue
                self.tor[(tt, 0, j, k, 0)] = (m.torsion_rule(j, k, nature), "rule " + nature)
                self.count(f"torsion rule (torsion type {tt})")

    # -- the program's own types ------------------------------------------
    def _clone_own_types(self):
        for x, info in sorted(self.own.items()):
            d = info["donor"]
            self._clone_dict(self.bond, x, d, self._bond_key, both=True)
            self._clone_dict(self.bci, x, d, self._bci_key, both=True)
            self._clone_dict(self.angle, x, d, self._angle_key)
            self._clone_dict(self.stbn, x, d, self._stbn_key)
            self._clone_dict(self.oop, x, d, self._oop_key, start=0)
            self._clone_dict(self.tor, x, d, self._tor_key)
            for (at, j), v in list(self.angle_wild.items()):
                if j == d and (at, x) not in self.angle_wild:
                    self.angle_wild[(at, x)] = v
            if d in self.oop_wild and x not in self.oop_wild:
                self.oop_wild[x] = self.oop_wild[d]

    def _clone_dict(self, table, x, d, rekey, both=False, start=1):
        added = 0
        for k, v in list(table.items()):
            positions = [p for p in range(start, len(k)) if k[p] == d]
            variants = [[p] for p in positions]
            if both and len(positions) == 2:
                variants.append(positions)
            for ps in variants:
                nk = list(k)
                for p in ps:
                    nk[p] = x
                key, val = rekey(tuple(nk), v[0])
                if key not in table:
                    table[key] = (val, "clone")
                    added += 1
        self.count(f"rows cloned for own types", added)

    @staticmethod
    def _bond_key(k, v):
        bt, i, j = k
        return (bt, min(i, j), max(i, j)), v

    @staticmethod
    def _bci_key(k, w):
        bt, i, j = k
        return ((bt, i, j), w) if i <= j else ((bt, j, i), -w)

    @staticmethod
    def _angle_key(k, v):
        at, i, j, kk = k
        return canonical_angle(at, i, j, kk, v), v

    @staticmethod
    def _stbn_key(k, v):
        sbt, i, j, kk = k
        return canonical_stbn(sbt, i, j, kk, *v)

    @staticmethod
    def _oop_key(k, v):
        i, j, kk, l = k
        a, b, c = sorted((i, kk, l))
        return (a, j, b, c), v

    @staticmethod
    def _tor_key(k, v):
        return (k[0],) + canonical_torsion(*k[1:]), v


# -- writing ------------------------------------------------------------------

HEADER = {
    "forcefield": "MMFF94",
    "bondunit": 71.96625,            # 143.9325 / 2
    "bond-cubic": -2.0,              # cs
    "bond-quartic": 2.3333333333,    # 7/12 cs^2
    "angleunit": 0.0219221734,       # 143.9325 (pi/180)^2 / 2
    "angle-cubic": -0.006981317,     # -0.4 rad^-1 per degree
    "angle-quartic": 0.0,
    "angle-pentic": 0.0,
    "angle-sextic": 0.0,
    "str-bndunit": 2.51210,          # 143.9325 pi/180
    "ang-angunit": 0.0003046174197867333,   # not used under MMFF94
    "str-torunit": 1.0,                      # not used under MMFF94
    "torsionunit": 0.5,
    "vdwtype": "BUFFERED-14-7",
    "radiustype": "R-MIN",           # the rule words are not read under MMFF94
    "radiussize": "RADIUS",
    "radiusrule": "CUBIC-MEAN",
    "epsilonrule": "HHG",
    "a-expterm": 184000.0,           # MM3's exp-6 constants, for the metal terms
    "b-expterm": 12.0,
    "c-expterm": 2.25,
    "vdw-14-scale": 1.0,
    "dielectric": 1.0,
    "chg-14-scale": 0.75,
    "chg-13-scale": 0.0,
    "pos-12-scale": 1.0,
    "pos-13-scale": 1.0,
}


def torsion_keyword(tt):
    return {0: ("torsion",), 1: ("torsiondel", 1), 2: ("torsiondel", 2),
            4: ("torsion4",), 5: ("torsion5",)}[tt]


def torsion_pairs_fields(v):
    v1, v2, v3 = v
    return (round(v1, 4), 1, round(v2, 4), -2, round(v3, 4), 3)


def _level4_end(t, level4):
    return t in level4


class Writer:
    def __init__(self, build, provenance):
        self.b = build
        self.m = build.m
        self.w = common.PrmWriter()
        self.provenance = provenance

    def write(self, path):
        w = self.w
        w.preamble(self.provenance, HEADER)
        self.atoms()
        self.vdw()
        self.charges()
        self.bonds()
        self.angles()
        self.stretch_bend()
        self.out_of_plane()
        self.torsions()
        w.write(path)
        return w.counts

    # atoms, van der Waals, charges -----------------------------------------
    def atom_rows(self):
        b, src, m = self.b, self.b.src, self.m
        els = common.elements()
        rows = []
        for t in sorted(src.prop):
            p = src.prop[t]
            sym, weight = els[p["z"]]
            desc = src.desc.get(t, "")
            rows.append((t, sym, desc, p["z"], weight, p["crd"], p["crd"],
                         m.eq[t][2], m.eq[t][3]))
        for x, info in sorted(b.own.items()):
            d = info["donor"]
            sym, weight = els[info["z"]]
            if info["weight"] is not None:
                weight = info["weight"]
            rows.append((x, sym, info["desc"], info["z"], weight, info["ligands"],
                         info["ligands"], m.eq[d][2], m.eq[d][3]))
        for t, info in sorted(b.metals.items()):
            sym, weight = els[info["z"]]
            rows.append((t, sym, f"METAL {sym}", info["z"], weight, 0, 0, 300, 300))
        return sorted(rows)

    def atoms(self):
        w = self.w
        w.comment("Atom types: MMFF94's numeric types 1 to 99, the program's own types")
        w.comment("above 99 and the coordinated metals (300 and above). The class is")
        w.comment("MMFF94's equivalence level 3, the second class level 4.")
        for r in self.atom_rows():
            w.atom(*r)
        w.blank()

    def vdw(self):
        w, b, src = self.w, self.b, self.b.src
        w.comment("Buffered 14-7 van der Waals: alpha, N, A, G, donor/acceptor code.")
        rows = {}
        for t, (rstar, alpha, n, g, da) in src.vdw.items():
            rows[t] = (alpha, n, src.a_value(t), g, da)
        for x, info in b.own.items():
            rows[x] = rows[info["donor"]]
        for t, info in b.metals.items():
            rows[t] = rows[info["mmff_vdw_from"]]
        for t in sorted(rows):
            alpha, n, a, g, da = rows[t]
            w.row("vdwmmff", t, alpha, n, a, g, da)
        w.blank()

    def charges(self):
        w, b, src = self.w, self.b, self.b.src
        w.comment("MMFF94 charges: type, 0.0, sharing factor of the formal charge,")
        w.comment("formal charge of the type.")
        rows = {}
        for t, (pbci, fcadj) in src.pbci.items():
            rows[t] = (fcadj, b.q0.get(t, 0.0))
        for x, info in b.own.items():
            rows[x] = (rows[info["donor"]][0], info["q0"])
        for t in b.metals:
            rows[t] = (0.0, 0.0)
        for t in sorted(rows):
            w.row("mmffchrg", t, 0.0, float(rows[t][0]), float(rows[t][1]))
        w.blank()

    def bonds(self):
        w, b = self.w, self.b
        w.comment("Bond stretching: bond type 0 as bond, bond type 1 as bonddel.")
        for bt, kw in ((0, "bond"), (1, "bonddel")):
            for k in sorted(k for k in b.bond if k[0] == bt):
                (kb, r0), _ = b.bond[k]
                w.row(kw, f"{k[1]:d}", f"{k[2]:d}", round(kb, 6), round(r0, 6))
        w.blank()
        w.comment("Bond charge increments (the atom of the lower type loses them).")
        for bt, kw in ((0, "bndchrg"), (1, "bndchrgdel")):
            for k in sorted(k for k in b.bci if k[0] == bt):
                v, _ = b.bci[k]
                w.row(kw, k[1], k[2], round(v, 4))
        w.blank()

    # angles ----------------------------------------------------------------
    def angles(self):
        w, b, m = self.w, self.b, self.m
        w.comment("Angle bending, by MMFF94 angle type: 0 angle, 1 angledel1, 2 angledel2,")
        w.comment("3 angle3, 4 angle4, 5 angle3del1, 6 angle3del2, 7 angle4del1,")
        w.comment("8 angle4del2. In the general table the rows with an end that no")
        w.comment("level-4 class stands for come first, then the rows whose ends are both")
        w.comment("level-4 classes, then the wildcard rows.")
        for at in range(9):
            kw = ANGLE_KEYWORD[at]
            keys = [k for k in b.angle if k[0] == at]
            if at == 0:
                first = sorted(k for k in keys if not (k[1] in m.level4 and k[3] in m.level4))
                second = sorted(k for k in keys if k[1] in m.level4 and k[3] in m.level4)
                keys = first + second
            else:
                keys = sorted(keys)
            for k in keys:
                (ka, th), how = b.angle[k]
                # A row of the empirical rule carries its natural angle and
                # MMFF94's own mark for "use the rule", a zero constant: the
                # constant depends on the lengths of the two bonds, and of an
                # angle with one delocalised bond the types do not tell which
                # one it is, so set-up computes it from the molecule's bonds.
                if how == "rule":
                    ka = 0.0
                w.row(kw, k[1], k[2], k[3], round(ka, 4), round(th, 3))
            for (at2, j) in sorted(b.angle_wild):
                if at2 == at:
                    ka, th = b.angle_wild[(at2, j)]
                    w.row(kw, 0, j, 0, round(ka, 4), round(th, 3))
        w.blank()

    def stretch_bend(self):
        w, b = self.w, self.b
        w.comment("Stretch-bend: types, the constants of the bonds to the first and")
        w.comment("to the last type (swapped where the two end types are equal), 0.0,")
        w.comment("MMFF94 stretch-bend type.")
        for k in sorted(b.stbn):
            (kijk, kkji), _ = b.stbn[k]
            sbt, i, j, kk = k
            c1, c2 = (kkji, kijk) if i == kk else (kijk, kkji)
            w.row("strbnd", i, j, kk, float(c1), float(c2), 0.0, sbt)
        w.blank()

    def out_of_plane(self):
        w, b = self.w, self.b
        w.comment("Out-of-plane bending: outer types ascending around the centre (second);")
        w.comment("the wildcard rows of each centre last.")
        for k in sorted(b.oop):
            v, _ = b.oop[k]
            w.row("opbend", *k, float(v))
        for j in sorted(b.oop_wild):
            w.row("opbend", 0, j, 0, 0, float(b.oop_wild[j]))
        w.blank()

    # torsions --------------------------------------------------------------
    def torsions(self):
        w, b = self.w, self.b
        w.comment("Torsions: torsion type 0 as torsion, 1 and 2 as torsiondel with that")
        w.comment("index, 4 as torsion4, 5 as torsion5; amplitude and signed periodicity")
        w.comment("for V1, V2, V3.")
        rows = {0: [], 1: [], 2: [], 4: [], 5: []}
        for k, (v, _) in b.tor.items():
            tt, i, j, kk, l = k
            rows[tt].append(((i, j, kk, l), v))
        rows[1], rows[2] = self._resolve_delocalised(rows[1], rows[2])
        for tt in (0, 1, 2, 4, 5):
            kw = torsion_keyword(tt)
            for key4, v in sorted(rows[tt], key=lambda r: (r[0][1], r[0][2], r[0][0] == 0 and r[0][3] == 0, r[0])):
                w.row(*kw, *key4, *torsion_pairs_fields(v))
        w.blank()

    def _resolve_delocalised(self, rows1, rows2):
        """The delocalised table is looked up key by key and only the first
        row of a key is considered, so a key may carry one torsion-type index.
        Torsion type 1 needs a middle pair that can have bond type 1, type 2
        one that cannot: the two never share a key."""
        shared = {k for k, _ in rows1} & {k for k, _ in rows2}
        if shared:
            raise ValueError(f"torsion-type 1 and 2 rows share keys: {sorted(shared)[:5]}")
        return rows1, rows2
