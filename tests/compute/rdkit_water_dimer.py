#!/usr/bin/python3
# The MMFF94 water dimer of RDKit: the lowest minimum over a set of starting
# arrangements (non-bonded threshold 100 A, inter-fragment terms on). Prints
# "binding O..O angle": the binding energy (kcal/mol) against two minimised
# monomers, the O...O distance (A) and the O-H...O angle (degrees).
import sys

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem import rdForceFieldHelpers as ffh


def field(mol):
    props = ffh.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94")
    return ffh.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=100.0,
                                         ignoreInterfragInteractions=False)


def minimise(mol):
    ff = field(mol)
    ff.Initialize()
    ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-12)
    return ff.CalcEnergy()


water = Chem.AddHs(Chem.MolFromSmiles("O"))
AllChem.EmbedMolecule(water, randomSeed=7)
e1 = minimise(water)

best = None
rng = np.random.default_rng(11)
for trial in range(40):
    pair = Chem.CombineMols(water, water)
    conf = pair.GetConformer()
    pos = conf.GetPositions()
    q = rng.normal(size=(2, 3))
    for part, (first, shift) in enumerate(((0, 0.0), (3, 2.9))):
        a = rng.normal(size=3)
        a /= np.linalg.norm(a)
        ang = rng.uniform(0, 2 * np.pi)
        k = np.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
        r = np.eye(3) + np.sin(ang) * k + (1 - np.cos(ang)) * k @ k
        p = pos[first:first + 3] - pos[first]
        p = p @ r.T
        p[:, 0] += shift
        pos[first:first + 3] = p
    for i in range(6):
        conf.SetAtomPosition(i, pos[i].tolist())
    e = minimise(pair)
    if best is None or e < best[0]:
        best = (e, pair.GetConformer().GetPositions())

e2, pos = best
oo = np.linalg.norm(pos[0] - pos[3])
# The donor hydrogen: the one closest to the other oxygen.
angle = 0.0
for o, hs, acc in ((0, (1, 2), 3), (3, (4, 5), 0)):
    for h in hs:
        if np.linalg.norm(pos[h] - pos[acc]) < oo:
            u = pos[o] - pos[h]
            w = pos[acc] - pos[h]
            c = np.dot(u, w) / np.linalg.norm(u) / np.linalg.norm(w)
            angle = max(angle, np.degrees(np.arccos(np.clip(c, -1, 1))))
print("%.6f %.6f %.4f" % (e2 - 2 * e1, oo, angle))
