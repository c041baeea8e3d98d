#!/usr/bin/python3
# Writes the structures of the dynamics and docking tests with RDKit:
# MMFF94-minimised small molecules, ethanol with its hydrogens numbered before
# the heavy atoms, and two waters 6 A apart in random orientations.
import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem.rdMolTransforms import TransformConformer


def minimised(smiles, seed=7):
    m = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(m, randomSeed=seed)
    AllChem.MMFFOptimizeMolecule(m, mmffVariant="MMFF94", maxIters=5000)
    return m


def write(name, mol):
    w = Chem.SDWriter(name)
    w.write(mol)
    w.close()


write("ethanol.sdf", minimised("CCO"))
write("hexane.sdf", minimised("CCCCCC"))
write("h2.sdf", minimised("[H][H]"))
write("acetylene.sdf", minimised("C#C"))

# Hydrogens first: every X-H bond has the hydrogen as its lower-numbered atom.
eth = minimised("CCO")
order = [a.GetIdx() for a in eth.GetAtoms() if a.GetAtomicNum() == 1] + \
        [a.GetIdx() for a in eth.GetAtoms() if a.GetAtomicNum() != 1]
write("ethanol_hfirst.sdf", Chem.RenumberAtoms(eth, order))


def rotation(rng):
    q = rng.normal(size=4)
    q /= np.linalg.norm(q)
    w, x, y, z = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


rng = np.random.default_rng(2024)
water = minimised("O")
parts = []
for shift in (0.0, 6.0):
    m = Chem.Mol(water)
    conf = m.GetConformer()
    pos = conf.GetPositions()
    for i, p in enumerate(pos - pos[0]):
        conf.SetAtomPosition(i, p.tolist())
    t = np.eye(4)
    t[:3, :3] = rotation(rng)
    t[0, 3] = shift
    TransformConformer(conf, t)
    parts.append(m)
pair = Chem.CombineMols(parts[0], parts[1])
write("water_pair.sdf", pair)
write("water.sdf", water)
