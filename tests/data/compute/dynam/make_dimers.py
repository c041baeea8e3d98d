#!/usr/bin/python3
# Docking fixtures: for each dimer, a starting file with the two monomers
# (each minimised under RDKit's MMFF94) well apart, and the lowest MMFF94
# energy of the dimer over many random starting arrangements, each minimised
# (non-bonded threshold 100 A, inter-fragment terms on).
# Writes <name>_apart.sdf and dimer_minima.ref ("name total_energy").
import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem import rdForceFieldHelpers as ffh

DIMERS = [
    ("formamide", "NC=O", "NC=O"),
    ("acetic_acid", "CC(=O)O", "CC(=O)O"),
    ("water", "O", "O"),
    ("benzene_water", "c1ccccc1", "O"),
]
STARTS = 300


def field(mol):
    props = ffh.MMFFGetMoleculeProperties(mol, mmffVariant="MMFF94")
    return ffh.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=100.0,
                                         ignoreInterfragInteractions=False)


def minimise(mol):
    ff = field(mol)
    ff.Initialize()
    ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-12)
    return ff.CalcEnergy()


def monomer(smiles):
    m = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(m, randomSeed=7)
    minimise(m)
    return m


def rotation(rng):
    q = rng.normal(size=4)
    q /= np.linalg.norm(q)
    w, x, y, z = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def place(a, b, rng, shift, random_turn):
    pair = Chem.CombineMols(a, b)
    Chem.SanitizeMol(pair)
    conf = pair.GetConformer()
    pos = conf.GetPositions()
    na = a.GetNumAtoms()
    for lo, hi, d in ((0, na, 0.0), (na, pair.GetNumAtoms(), shift)):
        p = pos[lo:hi] - pos[lo:hi].mean(axis=0)
        if random_turn:
            p = p @ rotation(rng).T
            v = np.zeros(3)
            if d > 0.0:
                v = rng.normal(size=3)
                v = d * v / np.linalg.norm(v)
            pos[lo:hi] = p + v
        else:
            pos[lo:hi] = p + np.array([d, 0.0, 0.0])
    for i in range(pair.GetNumAtoms()):
        conf.SetAtomPosition(i, pos[i].tolist())
    return pair


rng = np.random.default_rng(2024)
lines = []
for name, sa, sb in DIMERS:
    a, b = monomer(sa), monomer(sb)
    start = place(a, b, rng, 7.0, False)
    Chem.MolToMolFile(start, "%s_apart.sdf" % name)
    best = None
    for _ in range(STARTS):
        pair = place(a, b, rng, rng.uniform(3.0, 5.0), True)
        e = minimise(pair)
        if best is None or e < best:
            best = e
    lines.append("%s %.4f\n" % (name, best))
with open("dimer_minima.ref", "w") as out:
    out.write("# name lowest MMFF94 dimer energy (kcal/mol), RDKit, %d starts\n" % STARTS)
    out.writelines(lines)
