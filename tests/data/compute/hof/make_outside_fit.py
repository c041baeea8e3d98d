#!/usr/bin/python3
"""Writes outside_fit.sdf, molecules of classes the heat-of-formation
increments were not fitted to
(tests/compute/heat_nist_test.cpp): RDKit (Debian python3-rdkit) embeds each
with hydrogens (ETKDG v3, fixed seed) and minimises it under MMFF94; the
record's title is the molecule's name."""

import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))

MOLECULES = [
    ("cyclooctatetraene", "C1=CC=CC=CC=C1"),
    ("cycloheptatriene", "C1C=CC=CC=C1"),
    ("fluorene", "c1ccc2c(c1)Cc1ccccc12"),
    ("acenaphthene", "C1Cc2cccc3cccc1c23"),
    ("biphenyl", "c1ccc(cc1)-c1ccccc1"),
    ("tert_butylbenzene", "CC(C)(C)c1ccccc1"),
    ("hydroxyacetone", "CC(=O)CO"),
    ("cyclohexanedione_14", "O=C1CCC(=O)CC1"),
    ("allyl_alcohol", "C=CCO"),
    ("cyclobutanol", "OC1CCC1"),
]


def main():
    w = Chem.SDWriter(os.path.join(HERE, "outside_fit.sdf"))
    for name, smiles in MOLECULES:
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 0xf00d
        assert AllChem.EmbedMolecule(mol, params) == 0, name
        AllChem.MMFFOptimizeMolecule(mol, maxIters=5000)
        mol.SetProp("_Name", name)
        Chem.Kekulize(mol, clearAromaticFlags=True)
        w.write(mol)
    w.close()


if __name__ == "__main__":
    main()
