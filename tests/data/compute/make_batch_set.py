#!/usr/bin/python3
"""Writes batch_set.sdf, the multi-structure file of the batch-run tests:
RDKit ETKDG coordinates (seeded, not minimised, so that a minimisation has
work to do), one structure without a title (the third) and one that no force
field of the program has bond parameters for (hydrogen selenide).

    /usr/bin/python3 tests/data/compute/make_batch_set.py
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

STRUCTURES = [
    ("ethanol", "CCO"),
    ("acetone", "CC(C)=O"),
    ("", "CCC"),
    ("hydrogen selenide", "[SeH2]"),
    ("cyclohexane", "C1CCCCC1"),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with Chem.SDWriter(os.path.join(here, "batch_set.sdf")) as w:
        for title, smiles in STRUCTURES:
            mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
            params = AllChem.ETKDGv3()
            params.randomSeed = 11
            if AllChem.EmbedMolecule(mol, params) != 0:
                raise SystemExit("no coordinates for " + smiles)
            mol.SetProp("_Name", title)
            w.write(mol)


if __name__ == "__main__":
    main()
