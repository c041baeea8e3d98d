#!/usr/bin/python3
"""Checks data/params/mmff94.prm against an independent MMFF94: RDKit's.

    /usr/bin/python3 tools/prmverify_mmff.py [--prm FILE] [--limit N] SMILES_FILE ...

Every molecule (one SMILES per line, first field) is typed by RDKit's MMFF94
typer. For every bond, angle, stretch-bend, out-of-plane and torsion term and
every atom charge, the program's own look-up rules are replayed on the
parameter file (the type and class keys, the table order and the fallbacks of
the bond, angle, stretch-bend, out-of-plane, torsion and charge assignment)
and the result is compared with RDKit's parameter for the same term. The
program's bond-type index is taken to be MMFF94's bond type, so that the
check sees the file and not the program's own perception of delocalised
bonds. Differences are counted per term and the first ones are printed.

Run by hand with the Debian python3 (python3-rdkit); the test suite never
runs it. A good molecule set is RDKit's /usr/share/RDKit/Data/NCI/first_5K.smi.
"""

import argparse
import collections
import math
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PRM = os.path.join(os.path.dirname(HERE), "data", "params", "mmff94.prm")

DEFAULT_STBN = [
    (0, 1, 0, 0.15, 0.15), (0, 1, 1, 0.10, 0.30), (0, 1, 2, 0.05, 0.35),
    (0, 1, 3, 0.05, 0.35), (0, 1, 4, 0.05, 0.35), (0, 2, 0, 0.00, 0.00),
    (0, 2, 1, 0.00, 0.15), (0, 2, 2, 0.00, 0.15), (0, 2, 3, 0.00, 0.15),
    (0, 2, 4, 0.00, 0.15), (1, 1, 1, 0.30, 0.30), (1, 1, 2, 0.30, 0.50),
    (1, 1, 3, 0.30, 0.50), (1, 1, 4, 0.30, 0.50), (2, 1, 2, 0.50, 0.50),
    (2, 1, 3, 0.50, 0.50), (2, 1, 4, 0.50, 0.50), (3, 1, 3, 0.50, 0.50),
    (3, 1, 4, 0.50, 0.50), (4, 1, 4, 0.50, 0.50), (1, 2, 1, 0.30, 0.30),
    (1, 2, 2, 0.25, 0.25), (1, 2, 3, 0.25, 0.25), (1, 2, 4, 0.25, 0.25),
    (2, 2, 2, 0.25, 0.25), (2, 2, 3, 0.25, 0.25), (2, 2, 4, 0.25, 0.25),
    (3, 2, 3, 0.25, 0.25), (3, 2, 4, 0.25, 0.25), (4, 2, 4, 0.25, 0.25)]


def k3(*t):
    return "".join(f"{x:03d}" for x in t)


def prow(z):
    return 0 if z <= 1 else 1 if z <= 10 else 2 if z <= 18 else 3 if z <= 36 \
        else 4 if z <= 54 else 0


class Tables:
    """The rows of a parameter file, with the first row of every key."""

    def __init__(self, path):
        self.rows = collections.defaultdict(list)
        self.first = collections.defaultdict(dict)
        self.atom = {}
        self.natom = 0
        with open(path) as f:
            for line in f:
                fs = line.split()
                if not fs or fs[0].startswith("#"):
                    continue
                kw = fs[0]
                if kw == "atom":
                    head = line[:20].split()
                    nums = line[44:].split()
                    t = int(head[1])
                    if t not in self.atom:
                        self.atom[t] = dict(z=int(nums[0]), ligands=int(nums[2]),
                                            valency=int(nums[3]), tclass=int(nums[4]),
                                            tclass1=int(nums[5]) if len(nums) > 5 else 0)
                    self.natom += 1
                    continue
                if kw in ("bond", "bonddel"):
                    self._add(kw, k3(int(fs[1]), int(fs[2])), (float(fs[3]), float(fs[4])))
                elif kw in ("angle", "angle3", "angle4", "angle5", "angledel1", "angledel2",
                            "angle3del1", "angle3del2", "angle4del1", "angle4del2"):
                    self._add(kw, k3(*map(int, fs[1:4])), (float(fs[4]), float(fs[5])))
                elif kw == "strbnd":
                    self._add(kw, k3(*map(int, fs[1:4])),
                              (float(fs[4]), float(fs[5]), float(fs[6]), int(fs[7])), multi=True)
                elif kw == "opbend":
                    self._add(kw, k3(*map(int, fs[1:5])), float(fs[5]))
                elif kw in ("torsion", "torsion4", "torsion5"):
                    self._add(kw, k3(*map(int, fs[1:5])), self._fold(fs[5:11]))
                elif kw == "torsiondel":
                    self._add(kw, k3(*map(int, fs[2:6])), self._fold(fs[6:12]) + (int(fs[1]),))
                elif kw in ("bndchrg", "bndchrgdel"):
                    self._add(kw, int(fs[1]) * 1000 + int(fs[2]), float(fs[3]))
                elif kw == "mmffchrg":
                    self._add(kw, int(fs[1]), (float(fs[3]), float(fs[4])))
                elif kw == "vdwmmff":
                    self._add(kw, int(fs[1]), (float(fs[2]), float(fs[3]), float(fs[4]),
                                               float(fs[5]), fs[6]))

    @staticmethod
    def _fold(f):
        v = [0.0, 0.0, 0.0]
        for i in range(0, 6, 2):
            a, n = float(f[i]), int(f[i + 1])
            if 1 <= abs(n) <= 3:
                v[abs(n) - 1] = a
        return tuple(v)

    def _add(self, kw, key, val, multi=False):
        self.rows[kw].append((key, val))
        self.first[kw].setdefault(key, len(self.rows[kw]) - 1)

    def get(self, kw, key):
        i = self.first[kw].get(key)
        return None if i is None else self.rows[kw][i][1]

    def in_turn(self, kw, keys):
        for k in keys:
            v = self.get(kw, k)
            if v is not None:
                return v
        return None

    def together(self, kw, keys):
        best = None
        for k in keys:
            i = self.first[kw].get(k)
            if i is not None and (best is None or i < best):
                best = i
        return None if best is None else self.rows[kw][best][1]

    def has(self, kw):
        return bool(self.rows[kw])


class Molecule:
    def __init__(self, mol, props, tab):
        self.mol, self.p, self.tab = mol, props, tab
        n = mol.GetNumAtoms()
        self.type = [props.GetMMFFAtomType(i) for i in range(n)]
        self.z = [a.GetAtomicNum() for a in mol.GetAtoms()]
        self.cls = []
        for t in self.type:
            if t < tab.natom and t in tab.atom:
                self.cls.append(tab.atom[t]["tclass"])
            elif t < tab.natom:
                self.cls.append(-1)
            else:
                self.cls.append(t)
        self.rings = [set(r) for r in mol.GetRingInfo().AtomRings()]
        self.bt = {}
        for b in mol.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            bt = props.GetMMFFBondStretchParams(mol, i, j)[0]
            self.bt[(i, j)] = self.bt[(j, i)] = bt

    def bonded(self, i, j):
        return self.mol.GetBondBetweenAtoms(i, j) is not None

    def in_ring(self, size, *atoms):
        return any(len(r) == size and all(a in r for a in atoms) for r in self.rings)

    def tclass(self, t):
        a = self.tab.atom.get(t)
        return a["tclass"] if a else -1

    def tclass1(self, t):
        a = self.tab.atom.get(t)
        return a["tclass1"] if a else -1

    # bonds ----------------------------------------------------------------
    def bond(self, i, j):
        tab = self.tab
        ti, tj = self.type[i], self.type[j]
        ci, cj = (300 if ti > 300 else self.cls[i]), (300 if tj > 300 else self.cls[j])
        pt = k3(min(ti, tj), max(ti, tj))
        pc = k3(min(ci, cj), max(ci, cj))
        if tab.has("bonddel") and self.bt[(i, j)] == 1:
            v = tab.get("bonddel", pt)
            if v:
                return 1, v, "bonddel"
        v = tab.get("bond", pt)
        if v:
            return 0, v, "bond"
        v = tab.get("bond", pc)
        if v:
            return 0, v, "bond by class"
        return 0, None, "missing"

    # angles ---------------------------------------------------------------
    # MMFF94's empirical angle rule: Z of the end atoms, C of the centre.
    ANGLE_Z = {1: 1.395, 6: 2.494, 7: 2.711, 8: 3.045, 9: 2.847, 14: 2.350,
               15: 2.350, 16: 2.980, 17: 2.909, 35: 3.017, 53: 3.086}
    ANGLE_C = {6: 1.016, 7: 1.113, 8: 1.337, 14: 0.811, 15: 1.068, 16: 1.249,
               17: 1.078}

    def angle(self, a, b, c):
        """The angle type and (ka, theta0) as set-up gives them: a row with
        the constant 0 (and a wildcard row, for the published types) takes
        its constant from the empirical rule with the lengths of the two
        bonds."""
        idx, v, kw, wild = self._angle_row(a, b, c)
        if v is None:
            return idx, v
        types = (self.type[a], self.type[b], self.type[c])
        published = all(1 <= t <= 99 for t in types)
        if v[0] != 0.0 and not (published and wild):
            return idx, v
        r1 = self.bond(a, b)[1]
        r2 = self.bond(b, c)[1]
        if r1 is None or r2 is None:
            return idx, v
        r1, r2 = r1[1], r2[1]
        z = [self.tab.atom[t]["z"] if t in self.tab.atom else 0 for t in types]
        beta = 1.75 * (0.85 if idx in (4, 7, 8) else 0.05 if idx in (3, 5, 6) else 1.0)
        d = ((r1 - r2) / (r1 + r2)) ** 2
        th = math.radians(v[1])
        ka = beta * self.ANGLE_Z.get(z[0], 0.0) * self.ANGLE_C.get(z[1], 0.0) * \
            self.ANGLE_Z.get(z[2], 0.0) / ((r1 + r2) * th * th * math.exp(2 * d))
        return idx, (ka, v[1]) if ka > 0.0 else v

    def _angle_row(self, a, b, c):
        tab = self.tab
        ia, ib, ic = self.type[a], self.type[b], self.type[c]
        cla = 300 if ia > 299 else self.cls[a]
        clc = 300 if ic > 299 else self.cls[c]
        pt = k3(ia, ib, ic) if ia <= ic else k3(ic, ib, ia)
        pt1 = k3(cla, ib, clc) if cla <= clc else k3(clc, ib, cla)
        c1a, c1c = self.tclass1(ia), self.tclass1(ic)
        pt2 = k3(c1a, ib, c1c) if c1a <= c1c else k3(c1c, ib, c1a)
        pt4 = k3(0, ib, 0)
        nbo = self.bt[(a, b)] + self.bt[(b, c)]
        ring3 = self.bonded(a, c)
        ring4 = self.in_ring(4, a, b, c)

        def found(idx, kw, v):
            return idx, v, kw, v is tab.get(kw, pt4)

        for ring, dels, plain, base in ((ring3, ("angle3del1", "angle3del2"), "angle3", 3),
                                        (ring4, ("angle4del1", "angle4del2"), "angle4", 4)):
            if not ring:
                continue
            if tab.has(dels[0]) and nbo in (1, 2):
                v = tab.in_turn(dels[nbo - 1], [pt, pt1, pt2, pt4])
                if v:
                    return found({3: 4, 4: 6}[base] + nbo, dels[nbo - 1], v)
            if tab.has(plain):
                v = tab.in_turn(plain, [pt, pt1, pt2, pt4])
                if v:
                    return found(base, plain, v)
        if tab.has("angledel1") and nbo in (1, 2):
            kw = "angledel1" if nbo == 1 else "angledel2"
            v = tab.in_turn(kw, [pt, pt1, pt2, pt4])
            if v:
                return found(nbo, kw, v)
        v = tab.get("angle", pt)
        if v:
            return found(0, "angle", v)
        v = tab.together("angle", [pt1, pt2, pt2, pt4])
        if v:
            return found(0, "angle", v)
        return 0, None, None, False

    # stretch-bend ---------------------------------------------------------
    def strbnd(self, a, b, c, index, anat, canonical=False):
        """The program takes the stretch-bend type from the angle's own
        first bond; with canonical, from the bond of the lower end type as
        MMFF94 does, to check the file apart from that rule."""
        ta, tb, tc = self.type[a], self.type[b], self.type[c]
        if max(ta, tb, tc) > 299 or anat >= 175.0:
            return None
        first_deloc = self.bt[(a, b)] == 1
        if canonical and ta > tc:
            first_deloc = self.bt[(b, c)] == 1
        elif canonical and ta == tc:
            first_deloc = 1 in (self.bt[(a, b)], self.bt[(b, c)]) and self.bt[(a, b)] >= self.bt[(b, c)]
        sbt = {0: 0, 1: 1 if first_deloc else 2, 2: 3, 3: 5, 4: 4,
               5: 6 if first_deloc else 7, 6: 8, 7: 9 if first_deloc else 10,
               8: 11}.get(index, 0)
        keyt = k3(min(ta, tc), tb, max(ta, tc))
        keyc = k3(0, self.tclass(tb), 0)
        row = None
        for key in (keyt, keyc):
            for k, v in self.tab.rows["strbnd"]:
                if k == key and v[3] == sbt:
                    row = v
                    break
            if row:
                break
        if row:
            return (row[0], row[1]) if ta < tc else (row[1], row[0])
        ra, rb, rc = prow(self.z[a]), prow(self.z[b]), prow(self.z[c])
        for i, k, l, c1, c2 in DEFAULT_STBN:
            if (i, k, l) == (ra, rb, rc):
                return c1, c2
            if (i, k, l) == (rc, rb, ra):
                return c2, c1
        return None

    # out-of-plane ---------------------------------------------------------
    def oop(self, a, b, c, d):
        ta, tb, tc, td = self.type[a], self.type[b], self.type[c], self.type[d]
        s = sorted((ta, tc, td))
        keys = {k3(s[0], tb, s[1], s[2]), k3(0, tb, td, 0), k3(0, tb, 0, 0)}
        return self.tab.together("opbend", list(keys))

    # torsions -------------------------------------------------------------
    def torsion(self, a, b, c, d):
        tab = self.tab
        ta, tb, tc, td = self.type[a], self.type[b], self.type[c], self.type[d]
        ca, cd = self.tclass(ta), self.tclass(td)
        if tb < tc or (tb == tc and ta < td):
            pt = k3(ta, tb, tc, td)
        else:
            pt = k3(td, tc, tb, ta)
        if tb < tc:
            kk1, kk2, kk3 = k3(ca, tb, tc, 0), k3(0, tb, tc, cd), k3(0, tb, tc, 0)
        elif tb > tc:
            kk1, kk2, kk3 = k3(0, tc, tb, ca), k3(cd, tc, tb, 0), k3(0, tc, tb, 0)
        else:
            kk1 = k3(ca, tb, tc, 0) if ca < cd else k3(0, tc, tb, ca)
            kk2 = k3(0, tb, tc, cd) if ta < td else k3(cd, tc, tb, 0)
            kk3 = k3(0, tb, tc, 0)
        keys = [pt, kk1, kk2, kk3]
        n1, n2, n3 = self.bt[(a, b)], self.bt[(b, c)], self.bt[(c, d)]
        if self.bonded(a, d):
            v = tab.in_turn("torsion4", keys + [kk3])
            if v:
                return "torsion4", v
        if 1 in (n1, n2, n3):
            for k in keys:
                v = tab.get("torsiondel", k)
                if v is None:
                    continue
                if (n2 == 1 and v[3] == 1) or (n2 == 0 and v[3] == 2):
                    return f"torsiondel {v[3]}", v[:3]
        if tab.has("torsion5") and self.in_ring(5, a, b, c, d):
            v = tab.in_turn("torsion5", keys + [kk3])
            if v:
                return "torsion5", v
        v = tab.in_turn("torsion", keys)
        if v:
            return "torsion", v
        return "missing", (0.0, 0.0, 0.0)

    # charges --------------------------------------------------------------
    def charges(self):
        mol, tab = self.mol, self.tab
        n = mol.GetNumAtoms()
        typechrg = lambda t: (tab.get("mmffchrg", t) or (0.0, 0.0))[1]
        formchrg = lambda t: (tab.get("mmffchrg", t) or (0.0, 0.0))[0]
        F = [typechrg(t) for t in self.type]
        used = [0] * n
        nbr = [[x.GetIdx() for x in mol.GetAtomWithIdx(i).GetNeighbors()] for i in range(n)]
        order = lambda i, j: mol.GetBondBetweenAtoms(i, j).GetBondTypeAsDouble()
        for i in range(n):
            if used[i] or F[i] == 0:
                continue
            t = self.type[i]
            if t == 32 and nbr[i]:
                j = nbr[i][0]
                S = [k for k in nbr[j] if self.type[k] == 32]
                ns = sum(1 for k in S if order(j, k) == 1)
                share = -ns / len(S)
                if len(S) == 1:
                    F[i] = -1.0 if self.type[j] == 7 else 0.0
                elif len(S) == 2:
                    if self.z[j] == 15:
                        share = -0.5
                    val = -0.5 if self.type[j] == 73 else 0.0 if self.z[j] == 7 else share
                    for k in S:
                        F[k] = val
                        used[k] = 1
                elif len(S) in (3, 4):
                    for k in S:
                        F[k] = share
                        used[k] = 1
            elif t == 72 and nbr[i]:
                j = nbr[i][0]
                S = [k for k in nbr[j] if self.type[k] == 72]
                if len(S) == 1:
                    F[i] = 0.0 if self.z[j] == 15 else -1.0
                else:
                    for k in S[:2]:
                        F[k] = -0.5
                        used[k] = 1
            elif t == 81:
                S = [m for k in nbr[i] if self.type[k] == 80 for m in nbr[k] if self.z[m] == 7]
                if not S:
                    F[i] = 1.0
                    used[i] = 1
                else:
                    for k in S:
                        F[k] = 1.0 / len(S)
                        used[k] = 1
        q = [0.0] * n
        for b in mol.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            ti, tj = self.type[i], self.type[j]
            kk = min(ti, tj) * 1000 + max(ti, tj)
            w = tab.get("bndchrgdel" if self.bt[(i, j)] == 1 else "bndchrg", kk)
            if w is None:
                continue
            if ti < tj:
                q[i] -= w
                q[j] += w
            else:
                q[j] -= w
                q[i] += w
        for i in range(n):
            if self.z[i] == 15 or (self.z[i] == 16 and self.type[i] != 72):
                F[i] = 0.0
        for i in range(n):
            t = self.type[i]
            lig = tab.atom.get(t, {}).get("ligands", 0)
            q[i] += (1 - lig * formchrg(t)) * F[i]
            for k in nbr[i]:
                if F[k] < 0:
                    q[i] += formchrg(self.type[k]) * F[k]
        return q


def close(a, b, tol):
    return abs(a - b) <= tol


def check(mol, tab, stats, examples, name):
    mp = AllChem.MMFFGetMoleculeProperties(mol)
    if mp is None:
        stats["molecules not typed by RDKit"] += 1
        return
    stats["molecules"] += 1
    m = Molecule(mol, mp, tab)

    def bad(kind, text):
        stats[kind + " differ"] += 1
        if len(examples[kind]) < 40:
            examples[kind].append(f"{name}: {text}")

    for t in set(m.type):
        if t not in tab.atom:
            bad("atom type", f"type {t} has no atom row")
    for b in mol.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        stats["bonds"] += 1
        bt, kb, r0 = mp.GetMMFFBondStretchParams(mol, i, j)
        idx, v, how = m.bond(i, j)
        if v is None or idx != bt or not close(v[0], kb, 2e-3) or not close(v[1], r0, 1e-3):
            bad("bond", f"{m.type[i]}-{m.type[j]} bt {bt}: RDKit {kb:.4f} {r0:.4f}, file {how} {v}")
    anat = {}
    for j in range(mol.GetNumAtoms()):
        nb = [x.GetIdx() for x in mol.GetAtomWithIdx(j).GetNeighbors()]
        for x in range(len(nb)):
            for y in range(x + 1, len(nb)):
                a, c = nb[x], nb[y]
                stats["angles"] += 1
                at, ka, th = mp.GetMMFFAngleBendParams(mol, a, j, c)
                idx, v = m.angle(a, j, c)
                anat[(a, j, c)] = (idx, v[1] if v else 0.0)
                if v is None or idx != at or not close(v[0], ka, 2e-3) or not close(v[1], th, 2e-3):
                    bad("angle", f"{m.type[a]}-{m.type[j]}-{m.type[c]} at {at}: RDKit {ka:.4f} {th:.3f}, file at {idx} {v}")
                sb = mp.GetMMFFStretchBendParams(mol, a, j, c)
                stats["stretch-bends"] += 1
                mine = m.strbnd(a, j, c, idx, v[1] if v else 0.0)
                canon = m.strbnd(a, j, c, idx, v[1] if v else 0.0, canonical=True)
                if sb is not None and canon != mine and (canon is not None and close(canon[0], sb[1], 1e-3)
                                                         and close(canon[1], sb[2], 1e-3)):
                    stats["stretch-bends off by the program's stretch-bend type rule"] += 1
                    mine = canon
                if sb is None:
                    if mine is not None and (abs(mine[0]) > 1e-9 or abs(mine[1]) > 1e-9):
                        bad("stretch-bend", f"{m.type[a]}-{m.type[j]}-{m.type[c]}: RDKit none, file {mine}")
                else:
                    if mine is None or not close(mine[0], sb[1], 1e-3) or not close(mine[1], sb[2], 1e-3):
                        bad("stretch-bend", f"{m.type[a]}-{m.type[j]}-{m.type[c]} sbt {sb[0]}: RDKit {sb[1]} {sb[2]}, file {mine}")
        if len(nb) == 3:
            for a, c, d in ((nb[0], nb[1], nb[2]), (nb[0], nb[2], nb[1]), (nb[1], nb[2], nb[0])):
                koop = mp.GetMMFFOopBendParams(mol, a, j, c, d)
                if koop is None:
                    continue
                stats["out-of-plane"] += 1
                v = m.oop(a, j, c, d)
                if v is None or not close(v, koop, 1e-4):
                    bad("out-of-plane", f"{m.type[a]},{m.type[c]},{m.type[d]} at {m.type[j]}: RDKit {koop}, file {v}")
    for bnd in mol.GetBonds():
        b, c = bnd.GetBeginAtomIdx(), bnd.GetEndAtomIdx()
        for a in [x.GetIdx() for x in mol.GetAtomWithIdx(b).GetNeighbors()]:
            if a == c:
                continue
            for d in [x.GetIdx() for x in mol.GetAtomWithIdx(c).GetNeighbors()]:
                if d in (b, a):
                    continue
                tp = mp.GetMMFFTorsionParams(mol, a, b, c, d)
                if tp is None:
                    continue
                stats["torsions"] += 1
                how, v = m.torsion(a, b, c, d)
                if not all(close(x, y, 2e-3) for x, y in zip(v, tp[1:])):
                    bad("torsion", f"{m.type[a]}-{m.type[b]}-{m.type[c]}-{m.type[d]} tt {tp[0]}: RDKit {tp[1:]}, file {how} {v}")
    q = m.charges()
    for i in range(mol.GetNumAtoms()):
        stats["charges"] += 1
        if not close(q[i], mp.GetMMFFPartialCharge(i), 2e-3):
            bad("charge", f"atom {i} type {m.type[i]}: RDKit {mp.GetMMFFPartialCharge(i):.4f}, file {q[i]:.4f}")


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--prm", default=DEFAULT_PRM)
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("smiles", nargs="+")
    args = ap.parse_args()
    tab = Tables(args.prm)
    stats = collections.Counter()
    examples = collections.defaultdict(list)
    count = 0
    for path in args.smiles:
        with open(path) as f:
            for line in f:
                fs = line.split()
                if not fs or fs[0].startswith("#") or fs[0] == "SMILES":
                    continue
                mol = Chem.MolFromSmiles(fs[0])
                if mol is None:
                    continue
                mol = Chem.AddHs(mol)
                check(mol, tab, stats, examples, fs[1] if len(fs) > 1 else fs[0])
                count += 1
                if args.limit and count >= args.limit:
                    break
    for k in sorted(stats):
        print(f"{stats[k]:9d} {k}")
    for kind, ex in examples.items():
        print(f"-- {kind}")
        for e in ex:
            print("   " + e)
    return 0


if __name__ == "__main__":
    sys.exit(main())
