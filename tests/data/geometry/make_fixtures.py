#!/usr/bin/python3
"""Makes the molecules of the geometry tests with RDKit (MMFF-optimised 3D
coordinates, explicit hydrogens) and writes one MOL file each beside this
script, plus reference.txt with the measurements RDKit takes on them.

Run: /usr/bin/python3 tests/data/geometry/make_fixtures.py
"""
import os
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolTransforms as T

HERE = os.path.dirname(os.path.abspath(__file__))

MOLS = {
    "ethane": "CC",
    "dimethyl_ether": "COC",
    "butane": "CCCC",
    "ethanol": "CCO",
    "propene": "CC=C",
    "benzene": "c1ccccc1",
    "acetone": "CC(C)=O",
    "acetic_acid": "CC(=O)O",
    "formaldehyde": "C=O",
    "acetonitrile": "CC#N",
    "cyclohexane": "C1CCCCC1",
    "halomethane": "[C@@H](F)(Cl)Br",
    "glyalagly": "NCC(=O)N[C@@H](C)C(=O)NCC(=O)O",
    "cyclo_gly3": "C1C(=O)NCC(=O)NCC(=O)N1",
}


def kekulize(m):
    Chem.Kekulize(m, clearAromaticFlags=True)
    return m


ref = []
for name, smi in MOLS.items():
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=42)
    AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
    m = kekulize(m)
    path = os.path.join(HERE, name + ".mol")
    Chem.MolToMolFile(m, path)
    # Measure what the file holds (coordinates rounded to 4 decimals).
    m = Chem.MolFromMolFile(path, removeHs=False, sanitize=False)
    c = m.GetConformer()
    # Every bond angle and every torsion of heavy atoms, for comparison.
    for b in m.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        ref.append("%s dist %d %d %.6f" % (name, i, j, T.GetBondLength(c, i, j)))
    for a in m.GetAtoms():
        nb = [x.GetIdx() for x in a.GetNeighbors()]
        for p in range(len(nb)):
            for q in range(p + 1, len(nb)):
                ref.append("%s angle %d %d %d %.6f" %
                           (name, nb[p], a.GetIdx(), nb[q],
                            T.GetAngleDeg(c, nb[p], a.GetIdx(), nb[q])))
    for b in m.GetBonds():
        j, k = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        for i in [x.GetIdx() for x in m.GetAtomWithIdx(j).GetNeighbors()]:
            for l in [x.GetIdx() for x in m.GetAtomWithIdx(k).GetNeighbors()]:
                if i in (j, k) or l in (j, k) or i == l:
                    continue
                # A dihedral over a straight angle is undefined.
                if max(T.GetAngleDeg(c, i, j, k), T.GetAngleDeg(c, j, k, l)) > 175:
                    continue
                ref.append("%s dihedral %d %d %d %d %.6f" %
                           (name, i, j, k, l, T.GetDihedralDeg(c, i, j, k, l)))

with open(os.path.join(HERE, "reference.txt"), "w") as f:
    f.write("\n".join(ref) + "\n")

# Larger molecules whose connectivity (and stereo) the embedding tests use;
# no reference measurements.
BIG = {
    "ala20": "N" + "[C@@H](C)C(=O)N" * 19 + "[C@@H](C)C(=O)O",
    "trans2butene": "C/C=C/C",
    "cis2butene": "C/C=C\\C",
    "decalin": "C1CCC2CCCCC2C1",
}
for name, smi in BIG.items():
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=42, useRandomCoords=True)
    AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
    m = kekulize(m)
    Chem.MolToMolFile(m, os.path.join(HERE, name + ".mol"))
