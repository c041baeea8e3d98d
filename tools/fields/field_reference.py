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
    main()
