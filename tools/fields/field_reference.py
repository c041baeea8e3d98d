#!/usr/bin/python3
"""Reference energies of small molecules under OPLS-AA and MM3, term by term,
computed from the published functional forms of the two force fields with
the rows of the parameter files that ship with the program
(data/params/oplsaa.prm, data/params/mm3.prm).

For each molecule: 3D coordinates (RDKit, fixed seed, MMFF94-relaxed, then
every atom moved by a fixed pseudo-random offset of up to 0.05 A so that no
term sits at its minimum) are written to tests/data/fields/reference/<name>.mol;
the program's atom types and OPLS-AA charges are read once from the
calc_bench tool (they are the input of the force field, not its energies);
then this script computes, independently of the program:

OPLS-AA (Jorgensen 1996; Tinker's OPLS-AA conventions)
  bond      k (r - r0)^2
  angle     k (theta - theta0)^2, theta in radians
  torsion   1/2 sum_n Vn (1 + s_n cos(n phi))      (s = sign of the periodicity)
  vdw       4 eps ((sigma/r)^12 - (sigma/r)^6), geometric means of sigma and
            eps, 1-2 and 1-3 pairs left out, 1-4 pairs halved
  charges   332.05382372751603 qi qj / r, the same exclusions and 1-4 halving
MM3 (Allinger 1989; Tinker's MM3 conventions)
  bond      71.94 k dr^2 (1 - 2.55 dr + 3.793125 dr^2)
  angle     0.02191418 k dt^2 (1 - 0.014 dt + 5.6e-5 dt^2 - 7e-7 dt^3
            + 2.2e-8 dt^4), dt in degrees; of the up to three natural angles
            of a row the one for the number of hydrogens on the centre
            outside the angle
  torsion   1/2 sum_n Vn (1 + s_n cos(n phi))
  vdw       eps (184000 exp(-12 r/R) - 2.25 (R/r)^6), R the sum of the radii,
            eps the geometric mean, hydrogens acting from 0.923 of their bond,
            pair rows replacing both; hydrogen-bond pairs (a pair row with a
            hydrogen) with eps / 1.5 and the dispersion times
            (|X-H| / l0) cos(H-X...Y)
  dipoles   14.39418 / 1.5 mu_i mu_j (cos chi - 3 cos a_i cos a_j) / r^3
            between the midpoints of bonds sharing no atom

The terms the reference leaves out (OPLS-AA improper torsions, the MM3
stretch-bend, angle-angle, out-of-plane and stretch-torsion terms) are
written as "none" and not compared. The files are read by
tests/compute/field_reference_test.cpp; the tests never run this script.

    /usr/bin/python3 tools/fields/field_reference.py [path/to/calc_bench]

Two further modes evaluate MM3 with its full term set as Tinker does, from
Tinker's own mm3.prm (see "MM3 as Tinker evaluates it" below):

    field_reference.py mm3-tinker PRM XYZ [--key KEY] [--minimise] [--vibrate]
                       [--tinker-linear-hessian]
    field_reference.py mm3-linear [path/to/calc_bench] --prm PRM
"""
import math
import os
import random
import subprocess
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
OUT = os.path.join(ROOT, "tests", "data", "fields", "reference")
PRM = os.path.join(ROOT, "data", "params")

MOLECULES = {
    "ethane": "CC",
    "butane": "CCCC",
    "ethanol": "CCO",
    "dimethyl_ether": "COC",
    "methylamine": "CN",
    "acetone": "CC(C)=O",
    "acetic_acid": "CC(=O)O",
    "n_methylacetamide": "CNC(C)=O",
    "propene": "CC=C",
    "water": "O",
    "isopropanol": "CC(C)O",
}

KCOUL = 332.05382372751603


def read_prm(path):
    rows = {"bond": {}, "angle": {}, "torsion": {}, "vdw": {}, "vdwpr": {}, "dipole": {}}
    head = {}
    with open(path) as f:
        for line in f:
            t = line.split()
            if not t or t[0].startswith("#"):
                continue
            k = t[0]
            if k == "bond":
                rows["bond"].setdefault((int(t[1]), int(t[2])), (float(t[3]), float(t[4])))
            elif k == "angle":
                key = (int(t[1]), int(t[2]), int(t[3]))
                rows["angle"].setdefault(key, (float(t[4]), [float(v) for v in t[5:]]))
            elif k == "torsion":
                key = tuple(int(v) for v in t[1:5])
                terms = [(float(t[i]), int(t[i + 1])) for i in range(5, len(t) - 1, 2)]
                rows["torsion"].setdefault(key, terms)
            elif k == "vdw":
                rows["vdw"].setdefault(int(t[1]), (float(t[2]), float(t[3])))
            elif k == "vdwpr":
                rows["vdwpr"].setdefault((int(t[1]), int(t[2])), (float(t[3]), float(t[4])))
            elif k == "dipole":
                rows["dipole"].setdefault((int(t[1]), int(t[2])), float(t[3]))
            elif len(t) == 2:
                head[k] = t[1]
    return rows, head


def program_data(bench, molfile, field):
    """The program's types (of `field`) and charges of the structure."""
    out = subprocess.run([bench, molfile, "--field", str(field), "--types", "--charges"],
                         capture_output=True, text=True, check=True).stdout
    types, charges = {}, {}
    col = {3: 3, 9: 5}[field]
    for line in out.splitlines():
        t = line.split()
        if len(t) == 7 and t[0].isdigit():
            types[int(t[0]) - 1] = int(t[col])
        elif len(t) == 3 and t[0] == "charge":
            charges[int(t[1]) - 1] = float(t[2])
    return types, charges


def topology(mol):
    n = mol.GetNumAtoms()
    nb = [[x.GetIdx() for x in mol.GetAtomWithIdx(i).GetNeighbors()] for i in range(n)]
    bonds = sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds())
    angles = [(a, b, c) for b in range(n) for a in nb[b] for c in nb[b] if a < c]
    tors = []
    for b, c in bonds:
        for a in nb[b]:
            for d in nb[c]:
                if a != c and d != b and a != d:
                    tors.append((a, b, c, d))
    excl = [set() for _ in range(n)]
    one4 = [set() for _ in range(n)]
    for a, b in bonds:
        excl[a].add(b)
        excl[b].add(a)
    for a, b, c in angles:
        excl[a].add(c)
        excl[c].add(a)
    for a, b, c, d in tors:
        if d not in excl[a]:
            one4[a].add(d)
            one4[d].add(a)
    return nb, bonds, angles, tors, excl, one4


def dist(p, i, j):
    return math.dist(p[i], p[j])


def angle_deg(p, a, b, c):
    u = [p[a][k] - p[b][k] for k in range(3)]
    v = [p[c][k] - p[b][k] for k in range(3)]
    cos = sum(x * y for x, y in zip(u, v)) / (math.hypot(*u) * math.hypot(*v))
    return math.degrees(math.acos(max(-1.0, min(1.0, cos))))


def dihedral(p, a, b, c, d):
    def sub(x, y):
        return [x[k] - y[k] for k in range(3)]

    def cross(x, y):
        return [x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]]

    t = cross(sub(p[b], p[a]), sub(p[c], p[b]))
    u = cross(sub(p[c], p[b]), sub(p[d], p[c]))
    cos = sum(x * y for x, y in zip(t, u)) / (math.hypot(*t) * math.hypot(*u))
    return math.acos(max(-1.0, min(1.0, cos)))


def torsion_row(rows, t):
    a, b, c, d = t
    for key in [(a, b, c, d), (d, c, b, a), (0, b, c, 0), (0, c, b, 0)]:
        if key in rows["torsion"]:
            return rows["torsion"][key]
    return None


def fourier(terms, phi):
    return 0.5 * sum(v * (1.0 + (1 if n > 0 else -1) * math.cos(abs(n) * phi)) for v, n in terms)


def opls(mol, p, types, charges, rows):
    nb, bonds, angles, tors, excl, one4 = topology(mol)
    e = {"bond": 0.0, "angle": 0.0, "torsion": 0.0, "vdw": 0.0, "vdw14": 0.0, "qq": 0.0}
    missing = []
    for a, b in bonds:
        key = tuple(sorted((types[a], types[b])))
        if key not in rows["bond"]:
            missing.append(("bond", key))
            continue
        k, r0 = rows["bond"][key]
        e["bond"] += k * (dist(p, a, b) - r0) ** 2
    for a, b, c in angles:
        ta, tc = sorted((types[a], types[c]))
        key = (ta, types[b], tc)
        if key not in rows["angle"]:
            missing.append(("angle", key))
            continue
        k, t0 = rows["angle"][key]
        e["angle"] += k * math.radians(angle_deg(p, a, b, c) - t0[0]) ** 2
    for t in tors:
        row = torsion_row(rows, tuple(types[x] for x in t))
        if row is None:
            missing.append(("torsion", tuple(types[x] for x in t)))
            continue
        e["torsion"] += fourier(row, dihedral(p, *t))
    n = mol.GetNumAtoms()
    for i in range(n):
        for j in range(i + 1, n):
            if j in excl[i]:
                continue
            f = 0.5 if j in one4[i] else 1.0
            r = dist(p, i, j)
            si, ei = rows["vdw"][types[i]]
            sj, ej = rows["vdw"][types[j]]
            s, eps = math.sqrt(si * sj), math.sqrt(ei * ej)
            lj = 4.0 * eps * ((s / r) ** 12 - (s / r) ** 6) if s > 0 else 0.0
            e["vdw14" if f < 1.0 else "vdw"] += f * lj
            e["qq"] += f * KCOUL * charges[i] * charges[j] / r
    return e, missing


def mm3_angle_value(mol, a, b, c, t0):
    if len(t0) == 1:
        return t0[0]
    nh = sum(1 for x in mol.GetAtomWithIdx(b).GetNeighbors()
             if x.GetAtomicNum() == 1 and x.GetIdx() not in (a, c))
    return t0[min(nh, len(t0) - 1)]


def mm3(mol, p, types, rows):
    nb, bonds, angles, tors, excl, one4 = topology(mol)
    e = {"bond": 0.0, "angle": 0.0, "torsion": 0.0, "vdw": 0.0, "vdw14": 0.0, "qq": 0.0}
    missing = []
    for a, b in bonds:
        key = tuple(sorted((types[a], types[b])))
        if key not in rows["bond"]:
            missing.append(("bond", key))
            continue
        k, r0 = rows["bond"][key]
        dr = dist(p, a, b) - r0
        e["bond"] += 71.94 * k * dr * dr * (1.0 - 2.55 * dr + 3.793125 * dr * dr)
    for a, b, c in angles:
        ta, tc = sorted((types[a], types[c]))
        key = (ta, types[b], tc)
        if key not in rows["angle"]:
            missing.append(("angle", key))
            continue
        k, t0 = rows["angle"][key]
        dt = angle_deg(p, a, b, c) - mm3_angle_value(mol, a, b, c, t0)
        e["angle"] += 0.02191418 * k * dt * dt * (1.0 - 0.014 * dt + 5.6e-5 * dt ** 2 -
                                                  7.0e-7 * dt ** 3 + 2.2e-8 * dt ** 4)
    for t in tors:
        row = torsion_row(rows, tuple(types[x] for x in t))
        if row is None:
            missing.append(("torsion", tuple(types[x] for x in t)))
            continue
        e["torsion"] += fourier(row, dihedral(p, *t))
    # van der Waals: hydrogens at 0.923 of their bond.
    n = mol.GetNumAtoms()
    hydrogen = [mol.GetAtomWithIdx(i).GetAtomicNum() == 1 for i in range(n)]
    centre = []
    for i in range(n):
        if hydrogen[i] and nb[i]:
            h = nb[i][0]
            centre.append([p[h][k] + 0.923 * (p[i][k] - p[h][k]) for k in range(3)])
        else:
            centre.append(list(p[i]))
    for i in range(n):
        for j in range(i + 1, n):
            if j in excl[i]:
                continue
            is14 = j in one4[i]
            r = math.dist(centre[i], centre[j])
            key = tuple(sorted((types[i], types[j])))
            ri, ei = rows["vdw"][types[i]]
            rj, ej = rows["vdw"][types[j]]
            R, eps = ri + rj, math.sqrt(ei * ej)
            special = key in ((1, 5), (1, 36))
            hb = key in rows["vdwpr"] and (hydrogen[i] or hydrogen[j]) and not special
            F = 1.0
            if special or (key in rows["vdwpr"] and not is14):
                R, eps = rows["vdwpr"][key]
            if hb and not is14:
                # A hydrogen bond: the well depth over the dielectric constant
                # and the dispersion along the donor bond.
                eps /= 1.5
                H = i if hydrogen[i] else j
                Y = j if H == i else i
                X = nb[H][0]
                a = [p[H][k] - p[X][k] for k in range(3)]
                c = [p[Y][k] - p[X][k] for k in range(3)]
                l0 = rows["bond"][tuple(sorted((types[H], types[X])))][1]
                rab = math.hypot(*a)
                cos = sum(x * y for x, y in zip(a, c)) / (rab * math.hypot(*c))
                F = rab / l0 * cos
            ev = eps * (184000.0 * math.exp(-12.0 * r / R) - 2.25 * F * (R / r) ** 6)
            e["vdw14" if is14 else "vdw"] += ev
    # Bond dipoles between bonds that share no atom.
    dips = []
    for a, b in bonds:
        ta, tb = types[a], types[b]
        key, first, second = ((ta, tb), a, b) if ta <= tb else ((tb, ta), b, a)
        mu = rows["dipole"].get(key, 0.0)
        if mu != 0.0:
            dips.append((first, second, mu))
    for x in range(len(dips)):
        for y in range(x + 1, len(dips)):
            i1, i2, mi = dips[x]
            j1, j2, mj = dips[y]
            if len({i1, i2, j1, j2}) < 4:
                continue
            di = [p[i2][k] - p[i1][k] for k in range(3)]
            dj = [p[j2][k] - p[j1][k] for k in range(3)]
            mid = [0.5 * (p[j1][k] + p[j2][k]) - 0.5 * (p[i1][k] + p[i2][k]) for k in range(3)]
            r = math.hypot(*mid)
            li, lj = math.hypot(*di), math.hypot(*dj)
            cchi = sum(u * v for u, v in zip(di, dj)) / (li * lj)
            cai = sum(u * v for u, v in zip(di, mid)) / (li * r)
            caj = sum(u * v for u, v in zip(dj, mid)) / (lj * r)
            e["qq"] += 14.39418 / 1.5 * mi * mj * (cchi - 3.0 * cai * caj) / r ** 3
    return e, missing


# ---------------------------------------------------------------------------
# MM3 as Tinker evaluates it: the full term set (bond with the primary and
# secondary electronegativity corrections, angle with MM3's sextic expansion
# and the in-plane angle at trigonal centres, stretch-bend, angle-angle,
# Allinger out-of-plane bend, torsion, stretch-torsion, buffered exp-6 van der
# Waals with the hydrogen reduction, bond dipoles), read from Tinker's own
# mm3.prm and Tinker XYZ files (types and connectivity), so that a Tinker run
# can be reproduced term by term. Written from the published functional forms
# and Tinker's documented conventions; no code of Tinker's is used.
#
#   field_reference.py mm3-tinker PRM XYZ [--key KEY] [--minimise] [--vibrate]
#                      [--tinker-linear-hessian]
#
# prints the energy by term, optionally minimises (the minimum is written as
# a Tinker XYZ file beside the input, *_ref.xyz) and prints the harmonic
# frequencies (cm-1) from a finite-difference Hessian of the energy, mass
# weighted with the masses of the parameter file's atom rows as Tinker does;
# --tinker-linear-hessian also prints them with the stretch-bends of
# 180-degree angles in the form Tinker's vibrate gives them (see
# floored_linear_strbnd_hessian).
# ---------------------------------------------------------------------------

# Which bond a primary electronegativity row "i j k" (met as an angle i-j-k)
# corrects: i-j, except that Tinker 26.2's single points put a row whose i is
# a hydrogen and whose k is a carbon on j-k (acetone's 5 1 3 and
# acetonitrile's 5 1 4 correct the C-C bond, once per hydrogen; ethanol's
# 5 1 6 and the halides' rows the C-H bond). With this rule the evaluator
# reproduces (to 1e-6 kcal/mol) the bond, stretch-bend and stretch-torsion
# terms of Tinker 26.2's MM3 single points of the molecules of
# tests/data/fields/tinker but propanal, N-methylacetamide and the dipeptide
# (bond terms 0.02 to 0.17 kcal/mol off) and the three- to five-rings (whose
# ring rows it does not read).
ENEG_RULE = lambda zi, zj, zk: zi == 1 and zk == 6
DEBYE = 4.8033324
TINKER_FREQ = math.sqrt(418.4) / (2.0 * math.pi * 2.99792458e-2)


def _canon_angle(a, b, c):
    return (a, b, c) if a <= c else (c, b, a)


def _canon_torsion(a, b, c, d):
    if b < c or (b == c and a <= d):
        return (a, b, c, d)
    return (d, c, b, a)


def read_tinker_prm(path, extra=()):
    """Rows of a Tinker parameter file (and of extra key lines, which replace
    rows of the same key as Tinker's key file does)."""
    P = {k: {} for k in ("atom", "vdw", "vdwpr", "hbond", "bond", "angle", "anglep",
                         "strbnd", "angang", "opbend", "torsion", "strtors", "dipole",
                         "electneg")}
    head = {}

    def take(line, override):
        t = line.split("!!")[0].split()
        if not t:
            return
        k = t[0].lower()
        put = (lambda d, key, v: d.__setitem__(key, v)) if override else \
            (lambda d, key, v: d.setdefault(key, v))
        if k == "atom":
            q = line.split('"')
            left, right = q[0].split(), q[2].split()
            put(P["atom"], int(left[1]), (int(right[0]), float(right[1])))
        elif k == "vdw":
            put(P["vdw"], int(t[1]), (float(t[2]), float(t[3]),
                                      float(t[4]) if len(t) > 4 else 0.0))
        elif k in ("vdwpr", "vdwpair", "hbond"):
            a, b = sorted((int(t[1]), int(t[2])))
            put(P["hbond" if k == "hbond" else "vdwpr"], (a, b), (float(t[3]), float(t[4])))
        elif k == "bond":
            a, b = sorted((int(t[1]), int(t[2])))
            put(P["bond"], (a, b), (float(t[3]), float(t[4])))
        elif k in ("angle", "anglep"):
            a, b, c = int(t[1]), int(t[2]), int(t[3])
            v = [float(x) for x in t[5:8]] + [0.0] * (3 - len(t[5:8]))
            if v[1] == 0.0 and v[2] == 0.0:
                v = [v[0]] * 3
            put(P[k], _canon_angle(a, b, c), (float(t[4]), v))
        elif k == "strbnd":
            a, b, c = int(t[1]), int(t[2]), int(t[3])
            k1, k2 = float(t[4]), float(t[5])
            if a > c:
                a, c, k1, k2 = c, a, k2, k1
            put(P["strbnd"], (a, b, c), (k1, k2))
        elif k == "angang":
            put(P["angang"], int(t[1]), [float(x) for x in t[2:5]])
        elif k == "opbend":
            put(P["opbend"], tuple(int(x) for x in t[1:5]), float(t[5]))
        elif k == "torsion":
            key = tuple(int(x) for x in t[1:5])
            terms = [(float(t[i]), float(t[i + 1]), int(t[i + 2])) for i in range(5, len(t) - 2, 3)]
            ck = _canon_torsion(*key)
            put(P["torsion"], ck, terms)
        elif k == "strtors":
            key = _canon_torsion(*(int(x) for x in t[1:5]))
            put(P["strtors"], key, [float(x) for x in t[5:14]])
        elif k == "dipole":
            a, b = int(t[1]), int(t[2])
            mu, pos = float(t[3]), float(t[4]) if len(t) > 4 else 0.5
            if a > b:
                a, b, mu, pos = b, a, -mu, 1.0 - pos
            put(P["dipole"], (a, b), (mu, pos))
        elif k == "electneg":
            put(P["electneg"], (int(t[1]), int(t[2]), int(t[3])), float(t[4]))
        elif len(t) == 2:
            head[k] = t[1]

    with open(path) as f:
        for line in f:
            take(line, False)
    for line in extra:
        take(line, True)
    return P, head


def read_tinker_xyz(path):
    with open(path) as f:
        lines = [l for l in f.read().splitlines() if l.strip()]
    n = int(lines[0].split()[0])
    X, types, nb = [], [], []
    for line in lines[1:n + 1]:
        t = line.split()
        X.append([float(t[2]), float(t[3]), float(t[4])])
        types.append(int(t[5]))
        nb.append([int(v) - 1 for v in t[6:]])
    return lines[0], X, types, nb


def write_tinker_xyz(path, title, X, types, nb, names):
    with open(path, "w") as f:
        f.write("%6d  %s\n" % (len(X), title))
        for i, p in enumerate(X):
            f.write("%6d  %-3s%12.8f%12.8f%12.8f%6d%s\n" % (
                i + 1, names[i], p[0], p[1], p[2], types[i],
                "".join("%6d" % (j + 1) for j in nb[i])))


class TinkerMM3:
    """The energy of one molecule under MM3 with Tinker's conventions."""

    def __init__(self, P, head, types, nb, strict=True, linear_strbnd=True, program_rules=False):
        import numpy as np
        self.np = np
        self.P, self.h = P, head
        self.types, self.nb = types, nb
        n = self.n = len(types)
        self.z = [P["atom"][t][0] for t in types]
        self.mass = [P["atom"][t][1] for t in types]
        cls = types  # MM3's classes are its types
        self.missing = []
        hf = lambda k, d: float(head.get(k, d))
        self.c = dict(bu=hf("bondunit", 1), bc=hf("bond-cubic", 0), bq=hf("bond-quartic", 0),
                      au=hf("angleunit", 1), ac=hf("angle-cubic", 0), aq=hf("angle-quartic", 0),
                      ap=hf("angle-pentic", 0), as_=hf("angle-sextic", 0),
                      sbu=hf("strbndunit", 1), aau=hf("angangunit", 1),
                      ou=hf("opbendunit", 1), oc=hf("opbend-cubic", 0), oq=hf("opbend-quartic", 0),
                      op=hf("opbend-pentic", 0), os=hf("opbend-sextic", 0),
                      tu=hf("torsionunit", 1), stu=hf("strtorunit", 1),
                      A=hf("a-expterm", 184000), B=hf("b-expterm", 12), C=hf("c-expterm", 2.25),
                      v14=hf("vdw-14-scale", 1), el=hf("electric", 332.0538),
                      diel=hf("dielectric", 1))
        self.bonds = sorted({tuple(sorted((i, j))) for i in range(n) for j in nb[i]})
        bidx = {b: k for k, b in enumerate(self.bonds)}
        self.bidx = bidx
        self.angles = [(a, b, c) for b in range(n) for x, a in enumerate(nb[b])
                       for c in nb[b][x + 1:]]
        self.tors = []
        for b, c in self.bonds:
            for a in nb[b]:
                for d in nb[c]:
                    if a != c and d != b and a != d:
                        self.tors.append((a, b, c, d))
        # bond rows
        self.bk, self.bl = [], []
        for i, j in self.bonds:
            row = P["bond"].get(tuple(sorted((cls[i], cls[j]))))
            if row is None:
                self.missing.append(("bond", cls[i], cls[j]))
                row = (0.0, 0.0)
            self.bk.append(row[0])
            self.bl.append(row[1])
        # electronegativity corrections: one primary per angle, then 0.4 of a
        # secondary one per torsion (none toward a hydrogen end)
        el = P["electneg"]
        if program_rules:
            self._program_electroneg(el, cls)
            el = {}
        for a, b, c in self.angles:
            ta, tb, tc = cls[a], cls[b], cls[c]
            if (ta, tb, tc) not in el and (tc, tb, ta) in el:
                a, c, ta, tc = c, a, tc, ta
            if (ta, tb, tc) in el:
                jk = ENEG_RULE(self.z[a], self.z[b], self.z[c])
                self.bl[bidx[tuple(sorted((b, c) if jk else (a, b)))]] += el[(ta, tb, tc)]
        for a, b, c, d in (self.tors if el else []):
            ta, tb, tc, td = cls[a], cls[b], cls[c], cls[d]
            k1 = (ta, tb, td) if self.z[d] > 1 else None
            k2 = (td, tc, ta) if self.z[a] > 1 else None
            if k1 in el:
                self.bl[bidx[tuple(sorted((a, b)))]] += 0.4 * el[k1]
            elif k2 in el:
                self.bl[bidx[tuple(sorted((d, c)))]] += 0.4 * el[k2]
        # angles
        self.ang = []   # (a, b, c, d or -1, k, ideal)
        for a, b, c in self.angles:
            key = _canon_angle(cls[a], cls[b], cls[c])
            nh = sum(1 for x in nb[b] if x not in (a, c) and self.z[x] == 1)
            row, inplane = P["angle"].get(key), False
            if row is None or row[1][nh] == 0.0:
                row = None
                if len(nb[b]) == 3:
                    row = P["anglep"].get(key)
                    inplane = row is not None and row[1][nh] != 0.0
                    if not inplane:
                        row = None
            if row is None:
                self.missing.append(("angle",) + key)
                continue
            d = [x for x in nb[b] if x not in (a, c)][0] if inplane else -1
            self.ang.append((a, b, c, d, row[0], row[1][nh]))
        # stretch-bend, by angle (ideal angle of the angle term)
        self.sb = []
        ideal = {(a, b, c): t0 for a, b, c, d, k, t0 in self.ang}
        for a, b, c in self.angles:
            key = (cls[a], cls[b], cls[c])
            row = P["strbnd"].get(_canon_angle(*key))
            if row is None or (a, b, c) not in ideal:
                continue
            if not linear_strbnd and ideal[(a, b, c)] == 180.0:
                continue
            k1, k2 = row if cls[a] <= cls[c] else (row[1], row[0])
            self.sb.append((a, b, c, k1, k2, ideal[(a, b, c)],
                            bidx[tuple(sorted((a, b)))], bidx[tuple(sorted((c, b)))]))
        # angle-angle: every pair of angles at a centre, by the number of
        # hydrogen ends of each
        self.aa = []
        angs_at = {}
        for t in self.ang:
            angs_at.setdefault(t[1], []).append(t)
        for b, lst in angs_at.items():
            row = P["angang"].get(cls[b])
            if row is None:
                continue
            for x in range(len(lst)):
                for y in range(x + 1, len(lst)):
                    f = 1.0
                    for t in (lst[x], lst[y]):
                        f *= row[(self.z[t[0]] == 1) + (self.z[t[2]] == 1)]
                    if f != 0.0:
                        self.aa.append((lst[x], lst[y], f))
        # out-of-plane bends at three-coordinate centres, atom d out of the
        # plane of a, c and d
        self.opb = []
        for b in range(n):
            if len(nb[b]) != 3:
                continue
            for d in nb[b]:
                a, c = [x for x in nb[b] if x != d]
                lo, hi = sorted((cls[a], cls[c]))
                k = P["opbend"].get((cls[d], cls[b], lo, hi), P["opbend"].get((cls[d], cls[b], 0, 0)))
                if k is not None:
                    self.opb.append((a, b, c, d, k))
        # torsions and stretch-torsions
        self.tor, self.stor = [], []
        straight = {b for a, b, c, dd, k, t0 in self.ang if t0 == 180.0}
        for a, b, c, d in self.tors:
            if program_rules and (b in straight or c in straight):
                continue   # the program has no torsion about a bond to a linear centre
            key = _canon_torsion(cls[a], cls[b], cls[c], cls[d])
            row = P["torsion"].get(key)
            if row is None:
                self.missing.append(("torsion",) + key)
                if strict:
                    continue
                row = []
            self.tor.append((a, b, c, d, row))
            srow = P["strtors"].get(key, P["strtors"].get(_canon_torsion(0, cls[b], cls[c], 0)))
            if srow is not None:
                phase = {nn: ph for v, ph, nn in row}
                self.stor.append((a, b, c, d, srow, bidx[tuple(sorted((a, b)))],
                                  bidx[tuple(sorted((b, c)))], bidx[tuple(sorted((c, d)))],
                                  phase))
        if program_rules:
            # the program's twist term of an allene: a twofold torsion between
            # the end groups across the central carbon
            for x in range(n):
                if self.z[x] != 6 or len(nb[x]) != 2:
                    continue
                b, c = nb[x]
                if len(nb[b]) != 3 or len(nb[c]) != 3 or self.z[b] != 6 or self.z[c] != 6:
                    continue
                for a in [y for y in nb[b] if y != x]:
                    for d in [y for y in nb[c] if y != x]:
                        self.tor.append((a, b, c, d, [(-11.5, 180.0, 2)]))
        # van der Waals pairs: not 1-2 or 1-3
        excl = [set([i]) for i in range(n)]
        for i, j in self.bonds:
            excl[i].add(j)
            excl[j].add(i)
        for a, b, c in self.angles:
            excl[a].add(c)
            excl[c].add(a)
        self.vdw = []
        for i in range(n):
            for j in range(i + 1, n):
                if j in excl[i]:
                    continue
                key = tuple(sorted((types[i], types[j])))
                ri, ei, _ = P["vdw"][types[i]]
                rj, ej, _ = P["vdw"][types[j]]
                R, eps = ri + rj, math.sqrt(ei * ej)
                if key in P["vdwpr"]:
                    R, eps = P["vdwpr"][key]
                if key in P["hbond"] and (self.z[i] == 1) != (self.z[j] == 1):
                    self.missing.append(("hbond",) + key)
                self.vdw.append((i, j, R, eps))
        self.red = [(nb[i][0], P["vdw"][types[i]][2]) if P["vdw"][types[i]][2] and nb[i]
                    else (i, 0.0) for i in range(n)]
        # bond dipoles
        self.dip = []
        for i, j in self.bonds:
            ti, tj = cls[i], cls[j]
            a, b = (i, j) if ti <= tj else (j, i)
            row = P["dipole"].get((cls[a], cls[b]))
            if row and row[0] != 0.0:
                self.dip.append((a, b, row[0], row[1]))
        self.dpairs = [(p, q) for x, p in enumerate(self.dip) for q in self.dip[x + 1:]
                       if len({p[0], p[1], q[0], q[1]}) == 4]

    def _program_electroneg(self, el, cls):
        """The program's reading of the electronegativity rows: row i j k
        shortens bond i-j for each atom of class k on its j end (either end
        when the classes are equal), the n-th correction of a bond damped by
        0.62^n, no secondary corrections, and a C-H bond changed by more than
        0.001 A stiffened by the rule of Bonds::deltaks."""
        for m, (i, j) in enumerate(self.bonds):
            l1, l2 = [], []
            for (ci, cj, ck), dl in el.items():
                if sorted((ci, cj)) != sorted((cls[i], cls[j])):
                    continue
                for e in [x for x in (i, j) if cls[x] == cj]:
                    other = j if e == i else i
                    for y in self.nb[e]:
                        if y != other and cls[y] == ck:
                            (l1 if ci >= cj else l2).append(dl)
            delta, f = 0.0, 1.0
            for v in l1 + l2:
                delta += v * f
                f *= 0.62
            self.bl[m] += delta
            if abs(delta) > 0.001 and tuple(sorted((cls[i], cls[j]))) in ((1, 5), (5, 22), (5, 56)):
                l0 = self.bl[m] - delta
                kk = 4.0 * math.pi ** 2 * 29979000000.0 ** 2 * 1.008 * 1.660531e-24 * 1e-5
                self.bk[m] += 2.0 * kk * delta * (l0 - 1.3982) / (0.0001023 ** 2)

    @staticmethod
    def _angle(np, X, a, b, c):
        # atan2 keeps full precision next to 180 degrees, where acos loses
        # half the digits
        u, v = X[a] - X[b], X[c] - X[b]
        w = np.cross(u, v)
        return math.degrees(math.atan2(math.sqrt(w @ w), u @ v))

    @staticmethod
    def _dihedral(X, a, b, c, d):
        import numpy as np
        t = np.cross(X[b] - X[a], X[c] - X[b])
        u = np.cross(X[c] - X[b], X[d] - X[c])
        tt, uu = t @ t, u @ u
        if tt * uu == 0.0:
            return None
        cs = t @ u / math.sqrt(tt * uu)
        return math.acos(max(-1.0, min(1.0, cs)))

    def angle_value(self, X, a, b, c, d):
        np = self.np
        if d < 0:
            return self._angle(np, X, a, b, c)
        # the centre projected onto the plane of its three neighbours
        t = np.cross(X[a] - X[d], X[c] - X[d])
        delta = -(t @ (X[b] - X[d])) / (t @ t)
        p = X[b] + t * delta
        u, v = X[a] - p, X[c] - p
        cs = u @ v / math.sqrt((u @ u) * (v @ v))
        return math.degrees(math.acos(max(-1.0, min(1.0, cs))))

    def energy(self, X):
        np, c = self.np, self.c
        X = np.asarray(X, dtype=float).reshape(self.n, 3)
        e = dict(bond=0.0, angle=0.0, strbnd=0.0, angang=0.0, opbend=0.0, torsion=0.0,
                 strtors=0.0, vdw=0.0, dipole=0.0)
        r = [math.sqrt((X[i] - X[j]) @ (X[i] - X[j])) for i, j in self.bonds]
        for k, (i, j) in enumerate(self.bonds):
            dr = r[k] - self.bl[k]
            e["bond"] += c["bu"] * self.bk[k] * dr * dr * (1.0 + c["bc"] * dr + c["bq"] * dr * dr)
        dts = {}
        for a, b, cc, d, k, t0 in self.ang:
            dt = self.angle_value(X, a, b, cc, d) - t0
            dts[(a, b, cc)] = dt
            e["angle"] += c["au"] * k * dt * dt * (1.0 + c["ac"] * dt + c["aq"] * dt ** 2 +
                                                  c["ap"] * dt ** 3 + c["as_"] * dt ** 4)
        for a, b, cc, k1, k2, t0, i1, i2 in self.sb:
            dt = self._angle(np, X, a, b, cc) - t0
            e["strbnd"] += c["sbu"] * dt * (k1 * (r[i1] - self.bl[i1]) + k2 * (r[i2] - self.bl[i2]))
        for t1, t2, f in self.aa:
            d1 = self._angle(np, X, *t1[:3]) - t1[5]
            d2 = self._angle(np, X, *t2[:3]) - t2[5]
            e["angang"] += c["aau"] * f * d1 * d2
        for a, b, cc, d, k in self.opb:
            ad, cd, db = X[a] - X[d], X[cc] - X[d], X[d] - X[b]
            ab, cb = X[a] - X[b], X[cc] - X[b]
            cross = ad @ ad * (cd @ cd) - (ad @ cd) ** 2
            ee = db @ np.cross(ab, cb)
            rdb2 = db @ db
            if rdb2 == 0.0 or cross == 0.0:
                continue
            cs = math.sqrt(max(0.0, rdb2 - ee * ee / cross) / rdb2)
            dt = math.degrees(math.acos(min(1.0, cs)))
            e["opbend"] += c["ou"] * k * dt * dt * (1.0 + c["oc"] * dt + c["oq"] * dt ** 2 +
                                                   c["op"] * dt ** 3 + c["os"] * dt ** 4)
        for a, b, cc, d, row in self.tor:
            phi = self._dihedral(X, a, b, cc, d)
            if phi is None:
                continue
            e["torsion"] += c["tu"] * sum(v * (1.0 + math.cos(nn * phi - math.radians(ph)))
                                          for v, ph, nn in row)
        for a, b, cc, d, s, i1, i2, i3, phase in self.stor:
            phi = self._dihedral(X, a, b, cc, d)
            if phi is None:
                continue
            f1 = 1.0 + math.cos(phi - math.radians(phase.get(1, 0.0)))
            f2 = 1.0 + math.cos(2 * phi - math.radians(phase.get(2, 180.0)))
            f3 = 1.0 + math.cos(3 * phi - math.radians(phase.get(3, 0.0)))
            for m, ib in ((0, i1), (3, i2), (6, i3)):
                if s[m] or s[m + 1] or s[m + 2]:
                    e["strtors"] += c["stu"] * (r[ib] - self.bl[ib]) * (
                        s[m] * f1 + s[m + 1] * f2 + s[m + 2] * f3)
        site = np.array([X[p] + f * (X[i] - X[p]) if f else X[i]
                         for i, (p, f) in enumerate(self.red)])
        for i, j, R, eps in self.vdw:
            d = site[i] - site[j]
            rr = math.sqrt(d @ d)
            p = R / rr
            if p * p > 4.0:   # closer than half the contact distance
                merge = (c["A"] * math.exp(-c["B"] / 2.0) - c["C"] * 2.0 ** 6) / 4.0
                e["vdw"] += eps * merge * p * p
            else:
                e["vdw"] += eps * (c["A"] * math.exp(-c["B"] / p) - c["C"] * p ** 6)
        f = c["el"] / (DEBYE ** 2 * c["diel"])
        for (i1, i2, mi, si), (k1, k2, mk, sk) in self.dpairs:
            xi, xk = X[i2] - X[i1], X[k2] - X[k1]
            xr = (X[k1] + xk * sk) - (X[i1] + xi * si)
            r2 = xr @ xr
            ri2, rk2 = xi @ xi, xk @ xk
            e["dipole"] += f * mi * mk * (xi @ xk - 3.0 * (xi @ xr) * (xk @ xr) / r2) / (
                math.sqrt(ri2 * rk2 * r2) * r2)
        e["total"] = sum(e.values())
        return e

    def total(self, x):
        return self.energy(x)["total"]

    def gradient(self, x, h=1e-5):
        np = self.np
        x = np.asarray(x, dtype=float).ravel().copy()
        g = np.zeros_like(x)
        for k in range(x.size):
            x0 = x[k]
            x[k] = x0 + h
            ep = self.total(x)
            x[k] = x0 - h
            em = self.total(x)
            x[k] = x0
            g[k] = (ep - em) / (2 * h)
        return g

    def hessian(self, x, h=1e-4):
        """Central differences of the energy (4 points per pair)."""
        np = self.np
        x = np.asarray(x, dtype=float).ravel().copy()
        m = x.size
        H = np.zeros((m, m))
        e0 = self.total(x)
        for p in range(m):
            for q in range(p, m):
                if p == q:
                    x[p] += h
                    ep = self.total(x)
                    x[p] -= 2 * h
                    em = self.total(x)
                    x[p] += h
                    H[p, p] = (ep - 2 * e0 + em) / (h * h)
                    continue
                v = []
                for sp, sq in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
                    x[p] += sp * h
                    x[q] += sq * h
                    v.append(self.total(x))
                    x[p] -= sp * h
                    x[q] -= sq * h
                H[p, q] = H[q, p] = (v[0] - v[1] - v[2] + v[3]) / (4 * h * h)
        return H

    def frequencies(self, x, h=1e-4):
        np = self.np
        H = self.hessian(x, h)
        w = np.repeat(np.array(self.mass), 3)
        M = H / np.sqrt(np.outer(w, w))
        ev = np.linalg.eigvalsh(0.5 * (M + M.T))
        return [math.copysign(TINKER_FREQ * math.sqrt(abs(v)), v) for v in ev]

    def minimise(self, x, gtol=1e-6, steps=500):
        """BFGS on finite-difference gradients, then Newton steps on the
        finite-difference Hessian with the rigid motions projected out."""
        np = self.np
        x = np.asarray(x, dtype=float).ravel().copy()
        g = self.gradient(x)
        Hinv = np.eye(x.size) * 0.01
        for _ in range(steps):
            if math.sqrt(g @ g / (x.size / 3)) < gtol:
                break
            pvec = -Hinv @ g
            if pvec @ g >= 0:
                Hinv = np.eye(x.size) * 0.01
                pvec = -0.01 * g
            e0, t = self.total(x), 1.0
            while t > 1e-10 and self.total(x + t * pvec) > e0 + 1e-4 * t * (pvec @ g):
                t *= 0.5
            s = t * pvec
            xn = x + s
            gn = self.gradient(xn)
            y = gn - g
            if s @ y > 1e-14:
                rho = 1.0 / (s @ y)
                I = np.eye(x.size)
                Hinv = (I - rho * np.outer(s, y)) @ Hinv @ (I - rho * np.outer(y, s)) + \
                    rho * np.outer(s, s)
            x, g = xn, gn
        # Newton steps on the rest, the near-zero (rigid-body) directions left out
        for _ in range(6):
            if math.sqrt(g @ g / (x.size / 3)) < gtol * 1e-2:
                break
            w, V = np.linalg.eigh(self.hessian(x))
            keep = np.abs(w) > 1e-3
            step = -V[:, keep] @ ((V[:, keep].T @ g) / w[keep])
            if self.total(x + step) > self.total(x):
                break
            x = x + step
            g = self.gradient(x)
        return x, math.sqrt(g @ g / (x.size / 3))


def floored_linear_strbnd_hessian(ff, x):
    """The Hessian Tinker's vibrate builds for the stretch-bends of 180-degree
    angles, whose energy has a kink at the straight geometry: the angle's
    derivatives use the normal p = cb x ab with |p| floored at 1e-4 A^2, so
    that next to the straight geometry the stretch sum times the angle's
    second derivative grows as 1/1e-4 in both bend directions. Built from
    that description (first and second derivatives of the angle and of the
    two lengths); the terms of p's own change, small there, are left out."""
    import numpy as np
    X = np.asarray(x, dtype=float).reshape(-1, 3)
    H = np.zeros((X.size, X.size))
    R, I = 180.0 / math.pi, np.eye(3)
    for a, b, c, k1, k2, t0, i1, i2 in ff.sb:
        if t0 != 180.0:
            continue
        ab, cb = X[a] - X[b], X[c] - X[b]
        rab, rcb = math.sqrt(ab @ ab), math.sqrt(cb @ cb)
        p = np.cross(cb, ab)
        rp = max(math.sqrt(p @ p), 1e-4)
        dot = ab @ cb
        t1, t2 = -R / (rab * rab * rp), R / (rcb * rcb * rp)
        dth = {a: t1 * np.cross(ab, p), c: t2 * np.cross(cb, p)}
        dth[b] = -dth[a] - dth[c]
        u = ff.c["sbu"]
        dr = u * (k1 * (rab - ff.bl[i1]) + k2 * (rcb - ff.bl[i2]))
        dt = ff._angle(np, X, a, b, c) - t0
        drv = {a: u * k1 * ab / rab, c: u * k2 * cb / rcb}
        drv[b] = -drv[a] - drv[c]
        T = {(a, a): t1 * (np.outer(cb, ab) - dot * I), (c, c): t2 * (dot * I - np.outer(ab, cb)),
             (a, c): t1 * (ab @ ab * I - np.outer(ab, ab))}
        T[(c, a)] = T[(a, c)].T
        T[(b, a)] = -T[(a, a)] - T[(c, a)]
        T[(b, c)] = -T[(c, c)] - T[(a, c)]
        T[(a, b)], T[(c, b)] = T[(b, a)].T, T[(b, c)].T
        T[(b, b)] = -T[(b, a)] - T[(b, c)]
        Saa = u * k1 * (I - np.outer(ab, ab) / (rab * rab)) / rab
        Scc = u * k2 * (I - np.outer(cb, cb) / (rcb * rcb)) / rcb
        S = {(a, a): Saa, (c, c): Scc, (a, b): -Saa, (b, a): -Saa, (c, b): -Scc, (b, c): -Scc,
             (b, b): Saa + Scc, (a, c): 0 * I, (c, a): 0 * I}
        for (i, j), B in T.items():
            H[3 * i:3 * i + 3, 3 * j:3 * j + 3] += dr * B + dt * S[(i, j)] + \
                np.outer(dth[i], drv[j]) + np.outer(drv[i], dth[j])
    return H


def mm3_tinker_main(args):
    import numpy as np
    prm, xyz = args[0], args[1]
    extra = []
    if "--key" in args:
        with open(args[args.index("--key") + 1]) as f:
            extra = [l for l in f if l.split() and l.split()[0].lower() not in ("parameters", "digits")]
    P, head = read_tinker_prm(prm, extra)
    title, X, types, nb = read_tinker_xyz(xyz)
    ff = TinkerMM3(P, head, types, nb, strict=False)
    for m in ff.missing:
        print("missing", *m)
    x = np.array(X).ravel()
    e = ff.energy(x)
    for k, v in e.items():
        print("%-8s %14.8f" % (k, v))
    if "--minimise" in args:
        x, rms = ff.minimise(x)
        e = ff.energy(x)
        print("minimised: rms gradient %.2e, energy %.8f" % (rms, e["total"]))
        for k, v in e.items():
            print("%-8s %14.8f" % (k, v))
        names = [l.split()[1] for l in open(xyz).read().splitlines()[1:len(X) + 1]]
        write_tinker_xyz(xyz.rsplit(".", 1)[0] + "_ref.xyz", title.split(None, 1)[-1],
                         x.reshape(-1, 3), types, nb, names)
    if "--vibrate" in args:
        f = ff.frequencies(x)
        print("frequencies", " ".join("%.3f" % v for v in f))
    if "--tinker-linear-hessian" in args:
        # the smooth rest by finite differences, the 180-degree stretch-bends
        # as Tinker's vibrate builds them
        keep = ff.sb
        ff.sb = [t for t in keep if t[5] != 180.0]
        H = ff.hessian(x)
        ff.sb = keep
        H = H + floored_linear_strbnd_hessian(ff, x)
        w = np.repeat(np.array(ff.mass), 3)
        ev = np.linalg.eigvalsh(H / np.sqrt(np.outer(w, w)))
        print("tinker-like frequencies", " ".join(
            "%.3f" % math.copysign(TINKER_FREQ * math.sqrt(abs(v)), v) for v in ev))


# The MM3 frequencies of the linear molecules of tests/data/compute/vibrate
# (and allene), by the Tinker-MM3 evaluator above, at three geometries each:
# the SDF's straight one, a slightly bent one (every coordinate moved by up
# to 1e-3 A, seeded) and the minimum reached from the bent one. Written to
# tests/data/compute/vibrate/linear_mm3.txt, read by vibrate_test.cpp.
#
#   field_reference.py mm3-linear [path/to/calc_bench] [--prm TINKER_MM3_PRM]
#
# Two rules of the program are applied, since Tinker's own numbers there do
# not describe its energy (see data/params/README.md, "Agreement with
# Tinker"): no stretch-bend at angles whose natural angle is 180 degrees, and
# the rows Tinker's file lacks (it stops on them) take the program's
# fallbacks, written in the fixture's header.

LINEAR_EXTRA_ROWS = [
    "bond 4 7 16.261 1.12241",
    "angle 7 4 7 0.200 180.0",
    "bond 2 68 11.679 1.29608",
    "anglep 5 2 68 0.200 120.0",
    "angle 2 68 2 0.200 180.0",
    "angle 10 4 124 0.200 180.0",
    "torsion 5 2 68 2 0.0 0.0 1 0.0 180.0 2 0.0 0.0 3",
    "torsion 5 1 4 10 0.0 0.0 1 0.0 180.0 2 0.0 0.0 3",
]
LINEAR_MOLECULES = ["carbon_dioxide", "hydrogen_cyanide", "acetylene", "acetonitrile", "allene"]


def linear_fixture_main(args):
    import numpy as np
    bench = next((a for a in args if not a.startswith("--") and
                  (args.index(a) == 0 or args[args.index(a) - 1] != "--prm")),
                 os.path.join(ROOT, "build", "bin", "calc_bench"))
    prm = args[args.index("--prm") + 1] if "--prm" in args else \
        os.path.join(ROOT, "..", "shared", "forcefield-sources", "mm3.prm")
    vib = os.path.join(ROOT, "tests", "data", "compute", "vibrate")
    P, head = read_tinker_prm(prm, LINEAR_EXTRA_ROWS)
    rnd = random.Random(5)
    out = ["# MM3 frequencies (cm-1) as Tinker evaluates the published mm3.prm, with the",
           "# masses of its atom rows; tools/fields/field_reference.py mm3-linear.",
           "# The program's rules applied (data/params/README.md, Agreement with Tinker):",
           "#   no stretch-bend at an angle of natural angle 180 degrees; no torsion",
           "#   about a bond to a linear centre; allene's twist term (V2 -11.5 between",
           "#   the end groups); the program's electronegativity corrections.",
           "# Rows the file lacks, as the program sets them up:"]
    out += ["#   " + r for r in LINEAR_EXTRA_ROWS]
    out += ["# Per molecule and geometry: 'geometry MOL NAME N', N lines 'x y z mass'",
            "# (the SDF's atom order), then 'freq' and every frequency above 50 cm-1."]
    for mol in LINEAR_MOLECULES:
        sdf = os.path.join(vib, mol + ".sdf")
        m = Chem.MolFromMolFile(sdf, removeHs=False)
        n = m.GetNumAtoms()
        nb = [[x.GetIdx() for x in m.GetAtomWithIdx(i).GetNeighbors()] for i in range(n)]
        t, _ = program_data(bench, sdf, 3)
        types = [t[i] for i in range(n)]
        ff = TinkerMM3(P, head, types, nb, strict=True, linear_strbnd=False, program_rules=True)
        if ff.missing:
            raise SystemExit("%s: rows missing: %s" % (mol, ff.missing))
        x0 = np.array([list(m.GetConformer().GetAtomPosition(i)) for i in range(n)]).ravel()
        bent = np.round(x0 + np.array([rnd.uniform(-1e-3, 1e-3) for _ in range(3 * n)]), 8)
        xmin, rms = ff.minimise(bent.copy(), gtol=1e-8, steps=4000)
        xmin = np.round(xmin, 8)
        print(mol, "types", types, "minimum rms gradient %.1e" % rms)
        for name, x in (("straight", x0), ("bent", bent), ("minimised", xmin)):
            f = [v for v in ff.frequencies(x) if v > 50.0]
            out.append("geometry %s %s %d" % (mol, name, n))
            for i in range(n):
                out.append("%.8f %.8f %.8f %.3f" % (x[3 * i], x[3 * i + 1], x[3 * i + 2], ff.mass[i]))
            out.append("freq " + " ".join("%.3f" % v for v in f))
            print("  %-9s %s" % (name, " ".join("%.2f" % v for v in f)))
    with open(os.path.join(vib, "linear_mm3.txt"), "w") as fh:
        fh.write("\n".join(out) + "\n")


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin", "calc_bench")
    os.makedirs(OUT, exist_ok=True)
    oplsrows, _ = read_prm(os.path.join(PRM, "oplsaa.prm"))
    mm3rows, _ = read_prm(os.path.join(PRM, "mm3.prm"))
    rnd = random.Random(11)
    for name, smi in MOLECULES.items():
        mol = Chem.AddHs(Chem.MolFromSmiles(smi))
        AllChem.EmbedMolecule(mol, randomSeed=5)
        AllChem.MMFFOptimizeMolecule(mol)
        conf = mol.GetConformer()
        for i in range(mol.GetNumAtoms()):
            q = conf.GetAtomPosition(i)
            conf.SetAtomPosition(i, (q.x + rnd.uniform(-0.05, 0.05), q.y + rnd.uniform(-0.05, 0.05),
                                     q.z + rnd.uniform(-0.05, 0.05)))
        mol.SetProp("_Name", name)
        molfile = os.path.join(OUT, name + ".mol")
        Chem.MolToMolFile(mol, molfile, kekulize=True)
        # The written coordinates (4 decimals) are the ones both sides use.
        mol = Chem.MolFromMolFile(molfile, removeHs=False)
        p = [list(mol.GetConformer().GetAtomPosition(i)) for i in range(mol.GetNumAtoms())]
        lines = ["# %s: reference energies (kcal/mol) by term; see tools/fields/field_reference.py"
                 % name]
        for field, label in ((9, "OPLSAA"), (3, "MM3")):
            types, charges = program_data(bench, molfile, field)
            if field == 9:
                e, missing = opls(mol, p, types, charges, oplsrows)
            else:
                e, missing = mm3(mol, p, types, mm3rows)
            lines.append("%s types %s" % (label, " ".join(str(types[i]) for i in range(len(p)))))
            for term in ("bond", "angle", "torsion", "vdw", "vdw14", "qq"):
                lines.append("%s %s %.8f" % (label, term, e[term]))
            for m in missing:
                lines.append("%s missing %s %s" % (label, m[0], "-".join(map(str, m[1]))))
        with open(os.path.join(OUT, name + ".ref"), "w") as f:
            f.write("\n".join(lines) + "\n")
        print(name, "done")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "mm3-tinker":
        mm3_tinker_main(sys.argv[2:])
    elif len(sys.argv) > 1 and sys.argv[1] == "mm3-linear":
        linear_fixture_main(sys.argv[2:])
    else:
        main()
