#!/usr/bin/python3
"""Generates the organometallic fragment records (src/builder/orgmet.h).

The polyhedra (NiCl4/5/6, the ammines, Fe(CO)5, ferrocene) are built from
their metal distances; the other fragments are embedded by RDKit from their
bonds (the metal's coordinate bonds as distance restraints) and minimised with
UFF; lone pairs are set 0.40 A beyond a carbon-monoxide oxygen and 0.60 A from
other oxygens.  Run from the repository root with /usr/bin/python3.
"""
import math
import os

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem

ELEM = {1: "C", 2: "C", 3: "C", 4: "C", 5: "H", 6: "O", 7: "O", 12: "Cl", 20: "LP", 22: "C",
        24: "H", 26: "B", 40: "C", 41: "N", 46: "O"}


def parse_bonds(text):
    out = []
    for tok in text.replace(",", " ").split():
        order = 1
        if ":" in tok:
            tok, o = tok.split(":")
            order = int(o)
        a, b = tok.split("-")
        out.append((int(a), int(b), order))
    return out


def expand_atoms(text):
    """'1 Cl 12; 2 Ni; 3-5 Cl 12' -> [12, 'Ni', 12, 12, 12]"""
    atoms = []
    for part in text.split(";"):
        w = part.split()
        rng = w[0]
        what = w[-1]
        if "-" in rng:
            a, b = map(int, rng.split("-"))
        else:
            a = b = int(rng)
        assert a == len(atoms) + 1, (text, rng)
        for _ in range(a, b + 1):
            atoms.append(int(what) if what.isdigit() else what)
    return atoms


RECORDS = [
    ("f1_dat", "ZNT NiCl4_tet", "1 Cl 12; 2 Ni; 3-5 Cl 12", "1-2, 2-3, 2-4, 2-5", False),
    ("f2_dat", "ZNT NiCl4_sq-plane", "1 Cl 12; 2 Ni; 3-5 Cl 12", "1-2, 2-3, 2-4, 2-5", True),
    ("f3_dat", "ZNT NiCl5", "1 Cl 12; 2 Ni; 3-6 Cl 12", "1-2, 2-3, 2-4, 2-5, 2-6", True),
    ("f4_dat", "ZNT NiCl6", "1 Cl 12; 2 Ni; 3-7 Cl 12", "1-2, 2-3, 2-4, 2-5, 2-6, 2-7", True),
    ("f5_dat", "ZNT Fe(CO)5", "1 C 4; 2 Fe; 3-6 C 4; 7-11 O 46; 12-16 LP 20",
     "1-2, 1-11:3, 2-3, 2-4, 2-5, 2-6, 3-7:3, 4-9:3, 5-8:3, 6-10:3, 7-12, 8-13, 9-14, 10-15, 11-16", True),
    ("f6_dat", "ZNT butdieneFe(CO)3", "1 Fe; 2-4 C 4; 5-7 O 46; 8-11 C 2; 12-14 LP 20; 15-20 H 5",
     "1-2, 1-3, 1-4, 1-9:9, 1-10:9, 1-11:9, 1-8:9, 2-5:3, 3-7:3, 4-6:3, 5-12, 6-13, 7-14, 8-11:2, "
     "8-15, 8-16, 9-10:2, 9-17, 9-18, 10-11, 10-19, 11-20", True),
    ("f7_dat", "ZNT ferrocene", "1 Fe; 2-11 C 40; 12-21 H 5",
     "1-3:9, 1-7:9, 1-4:9, 1-11:9, 1-5:9, 1-10:9, 1-2:9, 1-9:9, 1-6:9, 1-8:9, 2-5:2, 2-6, 2-12, "
     "3-4:2, 3-6, 3-13, 4-5, 4-14, 5-15, 6-16, 7-8, 7-11, 7-17, 8-9, 8-18, 9-10, 9-19, 10-11, "
     "10-20, 11-21", True),
    ("f8_dat", "ZNT (CpFe(co)2)2",
     "1 Fe; 2-3 C 3; 4 C 4; 5 O 7; 6 O 46; 7 O 7; 8-12 C 40; 13 Fe; 14 C 4; 15 O 46; 16-20 C 40; "
     "21-25 LP 20; 26-30 H 5; 31 LP 20; 32-36 H 5",
     "1-2, 1-3, 1-4, 1-11:9, 1-8:9, 1-12:9, 1-9:9, 1-10:9, 2-5:2, 2-13, 3-7:2, 3-13, 4-6:3, 5-21, "
     "5-22, 6-23, 7-24, 7-25, 8-11, 8-12, 8-26, 9-10, 9-12, 9-27, 10-11, 10-28, 11-29, 12-30, "
     "13-14, 13-17:9, 13-18:9, 13-19:9, 13-20:9, 13-16:9, 14-15:3, 15-31, 16-17, 16-20, 16-32, "
     "17-18, 17-33, 18-19, 18-34, 19-20, 19-35, 20-36", True),
    ("f9_dat", "ZNT Co2(CO)8MeCCMe",
     "1-2 C 22; 3-4 Co; 5 C 3; 6 O 7; 7 C 3; 8 O 7; 9 C 4; 10 O 46; 11 C 4; 12 O 46; 13 C 4; "
     "14 O 46; 15 C 4; 16 O 46; 17 C 4; 18 O 46; 19 C 4; 20 O 46; 21-22 C 1; 23-32 LP 20; 33-38 H 5",
     "1-2, 1-4, 1-3, 1-22, 2-3, 2-4, 2-21, 3-5, 3-7, 3-9, 3-17, 3-19, 4-5, 4-7, 4-11, 4-13, 4-15, "
     "5-6:2, 6-23, 6-24, 7-8:2, 8-25, 8-26, 9-10:3, 10-27, 11-12:3, 12-28, 13-14:3, 14-29, "
     "15-16:3, 16-30, 17-18:3, 18-31, 19-20:3, 20-32, 21-33, 21-34, 21-35, 22-36, 22-37, 22-38", True),
    ("f10_dat", "ZNT 18-crown-6", None, None, True),
    ("f11_dat", "ZNT Ni(NH3)4_sq-plane", "1 N 41; 2 Ni; 3-5 N 41; 6-17 H 24",
     "1-2, 1-6, 1-7, 1-8, 2-3, 2-4, 2-5, 3-9, 3-10, 3-11, 4-12, 4-13, 4-14, 5-15, 5-16, 5-17", True),
    ("f12_dat", "ZNT Ni(NH3)4_tet", "1 N 41; 2 Ni; 3-5 N 41; 6-17 H 24",
     "1-2, 1-6, 1-7, 1-8, 2-3, 2-4, 2-5, 3-9, 3-10, 3-11, 4-12, 4-13, 4-14, 5-15, 5-16, 5-17", True),
    ("f13_dat", "ZNT Ni(NH3)5", "1 N 41; 2 Ni; 3-6 N 41; 7-21 H 24",
     "1-2, 1-7, 1-8, 1-9, 2-3, 2-4, 2-5, 2-6, 3-10, 3-11, 3-12, 4-13, 4-14, 4-15, 5-16, 5-17, "
     "5-18, 6-19, 6-20, 6-21", False),
    ("f14_dat", "ZNT Ni(NH3)6", "1 N 41; 2 Ni; 3-7 N 41; 8-25 H 24",
     "1-2, 1-8, 1-9, 1-10, 2-3, 2-4, 2-5, 2-6, 2-7, 3-11, 3-12, 3-13, 4-14, 4-15, 4-16, 5-17, "
     "5-18, 5-19, 6-20, 6-21, 6-22, 7-23, 7-24, 7-25", True),
    ("f15_dat", "ZNT Fe-EDTA",
     "1 O 6; 2 Fe; 3-4 N 41; 5-7 O 6; 8-10 C 1; 11 C 3; 12 O 7; 13 C 1; 14 C 3; 15 O 7; 16 C 1; "
     "17 C 3; 18 O 7; 19 C 1; 20 C 3; 21 O 7; 22-25 LP 20; 26-31 H 5; 32-33 LP 20; 34-35 H 5; "
     "36-37 LP 20; 38-39 H 5; 40-41 LP 20; 42-43 H 5; 44-45 LP 20",
     "1-2, 1-17, 1-22, 2-3, 2-4, 2-5, 2-6, 2-7, 3-9, 3-13, 3-19, 4-8, 4-10, 4-16, 5-20, 5-23, "
     "6-14, 6-24, 7-11, 7-25, 8-9, 8-26, 8-27, 9-28, 9-29, 10-11, 10-30, 10-31, 11-12:2, 12-32, "
     "12-33, 13-14, 13-34, 13-35, 14-15:2, 15-36, 15-37, 16-17, 16-38, 16-39, 17-18:2, 18-40, "
     "18-41, 19-20, 19-42, 19-43, 20-21:2, 21-44, 21-45", True),
    ("f16_dat", "ZNT 9-BBN", "1 B 26; 2-9 C 1; 10-24 H 5",
     "1-2, 1-6, 1-10, 2-3, 2-11, 2-9, 3-4, 3-12, 3-13, 4-5, 4-14, 4-15, 5-6, 5-16, 5-17, 6-7, "
     "6-18, 7-8, 7-19, 7-20, 8-9, 8-21, 8-22, 9-23, 9-24", True),
]


def crown():
    atoms, bonds = [], []
    # 1 O 6; 2-3 C 1; 4 O; ... 16 O; 17-18 C; 19 K; then per oxygen 2 LP + 4 H.
    for k in range(6):
        atoms += [6, 1, 1]
    atoms.append("K")
    for k in range(6):
        atoms += [20, 20, 5, 5, 5, 5]
    return atoms


CROWN_BONDS = ("1-2, 1-18, 1-19:9, 1-20, 1-21, 2-3, 2-22, 2-23, 3-4, 3-24, 3-25, 4-5, 4-19:9, "
               "4-26, 4-27, 5-6, 5-28, 5-29, 6-7, 6-30, 6-31, 7-8, 7-19:9, 7-32, 7-33, 8-9, 8-34, "
               "8-35, 9-10, 9-36, 9-37, 10-11, 10-19:9, 10-38, 10-39, 11-12, 11-40, 11-41, 12-13, "
               "12-42, 12-43, 13-14, 13-19:9, 13-44, 13-45, 14-15, 14-46, 14-47, 15-16, 15-48, "
               "15-49, 16-17, 16-19:9, 16-50, 16-51, 17-18, 17-52, 17-53, 18-54, 18-55")


def unit(v):
    return v / np.linalg.norm(v)


def tetra_dirs():
    return [unit(np.array(v, float)) for v in [(1, 1, 1), (-1, -1, 1), (-1, 1, -1), (1, -1, -1)]]


def tbp_dirs():
    d = [np.array([0, 0, 1.0]), np.array([0, 0, -1.0])]
    for k in range(3):
        a = math.radians(120 * k)
        d.append(np.array([math.cos(a), math.sin(a), 0.0]))
    return d


def oct_dirs():
    return [np.array(v, float) for v in [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]]


def sq_dirs():
    return [np.array(v, float) for v in [(1, 0, 0), (0, 1, 0), (-1, 0, 0), (0, -1, 0)]]


def perp(v):
    a = np.array([1.0, 0, 0]) if abs(v[0]) < 0.9 else np.array([0, 1.0, 0])
    p = np.cross(v, a)
    return unit(p)


def ammine_h(n_pos, m_pos, dnh=1.01):
    """Three hydrogens on an ammine nitrogen, staggered away from the metal."""
    axis = unit(n_pos - m_pos)
    p1 = perp(axis)
    p2 = np.cross(axis, p1)
    out = []
    for k in range(3):
        a = math.radians(120 * k)
        d = axis * math.cos(math.radians(180 - 109.47)) + math.sin(math.radians(180 - 109.47)) * (
            math.cos(a) * p1 + math.sin(a) * p2)
        out.append(n_pos + dnh * unit(d))
    return out


def polyhedron(atoms, bonds, dirs, dist, ammine):
    pos = [None] * len(atoms)
    metal = atoms.index("Ni")
    pos[metal] = np.zeros(3)
    ligands = [k for k in range(len(atoms)) if atoms[k] in (12, 41)]
    for k, d in zip(ligands, dirs):
        pos[k] = d * dist
    if ammine:
        for k in ligands:
            hs = [b if a == k + 1 else a for a, b, _ in bonds if k + 1 in (a, b) and atoms[(b if a == k + 1 else a) - 1] == 24]
            for h, p in zip(hs, ammine_h(pos[k], pos[metal])):
                pos[h - 1] = p
    return pos


def lone_pairs(atoms, bonds, pos):
    nb = {i: [] for i in range(1, len(atoms) + 1)}
    for a, b, o in bonds:
        nb[a].append((b, o))
        nb[b].append((a, o))
    for i, t in enumerate(atoms, 1):
        if t != 20:
            continue
    for o_atom in range(1, len(atoms) + 1):
        lps = [j for j, _ in nb[o_atom] if atoms[j - 1] == 20]
        if not lps:
            continue
        heavy = [j for j, _ in nb[o_atom] if atoms[j - 1] != 20]
        po = pos[o_atom - 1]
        if atoms[o_atom - 1] == 46:  # carbon monoxide oxygen: one pair, on the axis
            c = heavy[0]
            pos[lps[0] - 1] = po + 0.40 * unit(po - pos[c - 1])
            continue
        away = unit(sum(unit(po - pos[h - 1]) for h in heavy))
        if len(lps) == 1:
            pos[lps[0] - 1] = po + 0.60 * away
            continue
        if len(heavy) >= 2:
            side = unit(np.cross(pos[heavy[0] - 1] - po, pos[heavy[1] - 1] - po))
        else:
            # a carbonyl oxygen: the pairs in the plane of its carbon's neighbours
            c = heavy[0]
            others = [j for j, _ in nb[c] if j != o_atom]
            side = unit(pos[others[0] - 1] - pos[others[1] - 1]) if len(others) >= 2 else perp(away)
            side = unit(side - np.dot(side, away) * away)
        ang = math.radians(55 if len(heavy) >= 2 else 60)
        for s, lp in zip((1, -1), lps):
            pos[lp - 1] = po + 0.60 * unit(math.cos(ang) * away + s * math.sin(ang) * side)
    return pos


def min_separation(p):
    p = np.asarray(p)
    d = np.linalg.norm(p[:, None] - p[None], axis=2) + np.eye(len(p)) * 1e9
    return d.min()


def embed_generic(atoms, bonds, metal_dist, seed=7, torsions=(), extra=(), angles=()):
    """RDKit embedding of the fragment without lone pairs; coordinate bonds
    become distance restraints, metal bonds are single bonds."""
    keep = [i for i, t in enumerate(atoms) if t != 20]
    idx = {old: new for new, old in enumerate(keep)}
    m = Chem.RWMol()
    for i in keep:
        t = atoms[i]
        sym = t if isinstance(t, str) else ELEM[t]
        a = Chem.Atom(sym)
        a.SetNoImplicit(True)
        if t in (41, 46):  # four-bonded nitrogen, carbon-monoxide oxygen
            a.SetFormalCharge(1)
        m.AddAtom(a)
    restraints = []
    for a, b, o in bonds:
        if (a - 1) not in idx or (b - 1) not in idx:
            continue
        ia, ib = idx[a - 1], idx[b - 1]
        if o == 9:
            restraints.append((ia, ib))
            continue
        bt = {1: Chem.BondType.SINGLE, 2: Chem.BondType.DOUBLE, 3: Chem.BondType.TRIPLE}[o]
        m.AddBond(ia, ib, bt)
    mol = m.GetMol()
    mol.UpdatePropertyCache(strict=False)
    Chem.SanitizeMol(mol, Chem.SanitizeFlags.SANITIZE_ALL ^ Chem.SanitizeFlags.SANITIZE_PROPERTIES, catchErrors=True)
    ps = AllChem.ETKDGv3()
    ps.randomSeed = seed
    ps.useRandomCoords = True
    if AllChem.EmbedMolecule(mol, ps) < 0:
        # No embedding satisfies the metal's bonds: random start, then UFF.
        rng = np.random.default_rng(seed)
        conf = Chem.Conformer(mol.GetNumAtoms())
        for k in range(mol.GetNumAtoms()):
            conf.SetAtomPosition(k, rng.uniform(-3.0, 3.0, 3).tolist())
        mol.AddConformer(conf, assignId=True)
    ff = AllChem.UFFGetMoleculeForceField(mol, ignoreInterfragInteractions=False)
    for ia, ib in restraints:
        ff.UFFAddDistanceConstraint(ia, ib, False, metal_dist[0], metal_dist[1], 500.0)
    for (i, j, k, l, v) in torsions:
        ff.UFFAddTorsionConstraint(idx[i - 1], idx[j - 1], idx[k - 1], idx[l - 1], False, v - 2, v + 2, 200.0)
    for (i, j, lo, hi) in extra:
        ff.UFFAddDistanceConstraint(idx[i - 1], idx[j - 1], False, lo, hi, 20000.0)
    for (i, j, k, v) in angles:
        ff.UFFAddAngleConstraint(idx[i - 1], idx[j - 1], idx[k - 1], False, v - 2, v + 2, 500.0)
    ff.Minimize(maxIts=50000)
    ff.Minimize(maxIts=50000)
    p = mol.GetConformer().GetPositions()
    if min_separation(p) < 0.7:
        # Without UFF terms on the metal's neighbours two substituents of one
        # atom can collapse onto one point: keep every pair bonded to a
        # common atom apart as in a tetrahedron, and minimise again.
        for at in mol.GetAtoms():
            nbs = [n.GetIdx() for n in at.GetNeighbors()]
            for x in range(len(nbs)):
                for y in range(x + 1, len(nbs)):
                    ff.UFFAddDistanceConstraint(nbs[x], nbs[y], False, 1.75, 99.0, 500.0)
        ff.Initialize()
        ff.Minimize(maxIts=50000)
        ff.Minimize(maxIts=50000)
        p = mol.GetConformer().GetPositions()
    assert min_separation(p) >= 0.7, "two atoms of the fragment at one place"
    pos = [None] * len(atoms)
    for old, new in idx.items():
        pos[old] = p[new]
    return pos


def fmt(v):
    s = f"{v:.3f}"
    return "0.000" if s == "-0.000" else s


def atom_lines(atoms, bonds, pos, rec):
    nb = {i: [] for i in range(1, len(atoms) + 1)}
    for a, b, o in bonds:
        nb[a].append((b, o))
        nb[b].append((a, o))
    lines = []
    for i, t in enumerate(atoms, 1):
        x, y, z = pos[i - 1]
        what = t if isinstance(t, str) else str(t)
        s = f"AT {i} {what:<2} {fmt(x):>8} {fmt(y):>8} {fmt(z):>8} B"
        for j, o in nb[i]:
            s += f" {j} {o}"
        s += " S 0"
        if isinstance(t, str):
            if rec in ("f2_dat", "f11_dat") and t == "Ni":
                s += " M 1 1"
            s += " R 2.31" if t == "K" else " R 1.26"
        if rec == "f6_dat" and i in (8, 9, 10, 11):
            s += " P  C " + {8: "-0.021976", 9: "-0.0219419", 10: "-0.0924709", 11: "-0.092494"}[i]
        elif rec in ("f11_dat", "f12_dat", "f13_dat", "f14_dat") and t == 24:
            s += " H  C 0.216495"
        lines.append(s)
    return lines


def centre(pos):
    p = np.array(pos)
    return p - (p.min(axis=0) + p.max(axis=0)) / 2


def build(rec, title, atext, btext, trailing):
    if rec == "f10_dat":
        atoms = crown()
        bonds = parse_bonds(CROWN_BONDS)
    else:
        atoms = expand_atoms(atext)
        bonds = parse_bonds(btext)
    n = len(atoms)
    pos = [None] * n
    if rec in ("f1_dat", "f2_dat", "f3_dat", "f4_dat"):
        dirs = {"f1_dat": tetra_dirs(), "f2_dat": sq_dirs(), "f3_dat": tbp_dirs(), "f4_dat": oct_dirs()}[rec]
        dist = {"f1_dat": 2.31, "f2_dat": 2.19, "f3_dat": 2.33, "f4_dat": 2.40}[rec]
        pos = polyhedron(atoms, bonds, dirs, dist, False)
    elif rec in ("f11_dat", "f12_dat", "f13_dat", "f14_dat"):
        dirs = {"f11_dat": sq_dirs(), "f12_dat": tetra_dirs(), "f13_dat": tbp_dirs(), "f14_dat": oct_dirs()}[rec]
        dist = {"f11_dat": 1.84, "f12_dat": 1.83, "f13_dat": 1.87, "f14_dat": 1.89}[rec]
        pos = polyhedron(atoms, bonds, dirs, dist, True)
    elif rec == "f5_dat":
        pos[1] = np.zeros(3)
        carbons = [1, 3, 4, 5, 6]
        oxy = {1: 11, 3: 7, 4: 9, 5: 8, 6: 10}
        for c, d in zip(carbons, tbp_dirs()):
            pos[c - 1] = d * 1.85
            pos[oxy[c] - 1] = d * (1.85 + 1.15)
    elif rec == "f7_dat":
        pos[0] = np.zeros(3)
        r = math.sqrt(2.07 ** 2 - 1.69 ** 2)
        for ring, z, off in (([2, 5, 4, 3, 6], 1.69, 0.0), ([7, 8, 9, 10, 11], -1.69, 31.0)):
            for k, c in enumerate(ring):
                a = math.radians(off + 72 * k)
                d = np.array([math.cos(a), math.sin(a), 0.0])
                pos[c - 1] = d * r + np.array([0, 0, z])
                pos[c + 10 - 1] = d * (r + 1.08) + np.array([0, 0, z])
    elif rec == "f10_dat":
        tors = []
        for k in range(6):
            o, c1, c2 = 3 * k + 1, 3 * k + 2, 3 * k + 3
            o2 = (3 * k + 4) if k < 5 else 1
            tors.append((o, c1, c2, o2, 50.0 if k % 2 == 0 else -49.0))
        pos = embed_generic(atoms, bonds, (2.63, 2.67), seed=11, torsions=tors)
    elif rec == "f6_dat":
        pos = embed_generic(atoms, bonds, (2.12, 2.37), seed=5, torsions=[(8, 11, 10, 9, 0.0)],
                            extra=[(1, 2, 1.79, 1.81), (1, 3, 1.79, 1.81), (1, 4, 1.79, 1.81)])
    elif rec == "f8_dat":
        pos = embed_generic(atoms, bonds, (2.08, 2.14), seed=5,
                            extra=[(1, 13, 2.235, 2.245), (1, 2, 1.91, 1.93), (1, 3, 1.91, 1.93),
                                   (13, 2, 1.91, 1.93), (13, 3, 1.91, 1.93), (1, 4, 1.75, 1.77),
                                   (13, 14, 1.75, 1.77)])
    elif rec == "f9_dat":
        pos = embed_generic(atoms, bonds, (2.0, 2.2), seed=5,
                            extra=[(3, 4, 2.925, 2.935)] + [(m, c, 1.95, 1.97) for m in (3, 4) for c in (1, 2, 5, 7)]
                            + [(3, c, 1.79, 1.81) for c in (9, 17, 19)] + [(4, c, 1.79, 1.81) for c in (11, 13, 15)])
    elif rec == "f15_dat":
        pos = embed_generic(atoms, bonds, (2.0, 2.2), seed=5,
                            extra=[(2, 3, 1.875, 1.885), (2, 4, 1.875, 1.885)]
                            + [(2, o, 1.84, 1.85) for o in (1, 5, 6, 7)],
                            angles=[(3, 2, 7, 173.0), (4, 2, 6, 173.0), (5, 2, 1, 173.0),
                                    (3, 2, 4, 90.0), (5, 2, 6, 90.0), (1, 2, 7, 90.0)])
    elif rec == "f16_dat":
        # both six-membered rings chairs (the twin chair of bicyclo[3.3.1]nonane)
        tors = []
        for ring, sign in (([1, 2, 3, 4, 5, 6], 1.0), ([1, 2, 9, 8, 7, 6], -1.0)):
            for k in range(6):
                quad = (ring[k - 1], ring[k], ring[(k + 1) % 6], ring[(k + 2) % 6])
                tors.append(quad + (sign * 55.0 * (1 if k % 2 == 0 else -1),))
        pos = embed_generic(atoms, bonds, (2.05, 2.25), seed=5, torsions=tors)
    else:
        pos = embed_generic(atoms, bonds, (2.05, 2.25), seed=5)
    pos = lone_pairs(atoms, bonds, pos)
    pos = centre(pos)
    fl = "FL EINT4 UV1 PIPL1" + (" " if trailing else "")
    return [title, f"NA {n}", fl, "ATOMTYPES 1"] + atom_lines(atoms, bonds, pos, rec)


F2_GIVEN = ["ZNT NiCl4_sq-plane", "NA 5", "FL EINT4 UV1 PIPL1 ", "ATOMTYPES 1",
            "AT 1 12    1.509   -1.544   -0.369 B 2 1 S 0",
            "AT 2 Ni   -0.000   -0.000    0.001 B 1 1 3 1 4 1 5 1 S 0 M 1 1 R 1.26",
            "AT 3 12   -1.532   -1.551    0.223 B 2 1 S 0",
            "AT 4 12   -1.510    1.544    0.369 B 2 1 S 0",
            "AT 5 12    1.532    1.551   -0.221 B 2 1 S 0"]


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = []
    for rec, title, atext, btext, trailing in RECORDS:
        lines = F2_GIVEN if rec == "f2_dat" else build(rec, title, atext, btext, trailing)
        out.append((rec, lines))
    with open(os.path.join(root, "src", "builder", "orgmet.h"), "w") as f:
        f.write("#pragma once\n// Organometallic fragment records, in palette order.\n")
        f.write("// Generated by tools/templates/make_orgmet.py; do not edit by hand.\n\n")
        for rec, lines in out:
            f.write(f"static const char* const {rec}[] = {{\n")
            for ln in lines:
                f.write('    "' + ln + '",\n')
            f.write("};\n\n")


if __name__ == "__main__":
    main()
