#!/usr/bin/python3
"""Writes the RDKit-made molecules of the bonded-term tests that the
perception fixtures lack: all hydrogens, Kekule bonds, an embedding with seed
42 minimised under MMFF94.

    /usr/bin/python3 tests/data/terms/make_fixtures.py
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = {
    "butadiene": "C=CC=C",
    "styrene": "C=Cc1ccccc1",
}

here = os.path.dirname(os.path.abspath(__file__))
for name, smiles in MOLECULES.items():
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(mol, randomSeed=42)
    AllChem.MMFFOptimizeMolecule(mol)
    Chem.Kekulize(mol, clearAromaticFlags=True)
    mol.SetProp("_Name", name)
    with open(os.path.join(here, name + ".mol"), "w") as out:
        out.write(Chem.MolToMolBlock(mol, kekulize=True))
