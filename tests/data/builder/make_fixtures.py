#!/usr/bin/python3
"""Regenerates the building fixtures: one MOL file per molecule, all
hydrogens, RDKit 3D coordinates (fixed seed) minimised with MMFF94.

    /usr/bin/python3 tests/data/builder/make_fixtures.py
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = {
    "propane": "CCC",
    "butane": "CCCC",
    "menthol": "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O",
}

here = os.path.dirname(os.path.abspath(__file__))
for name, smi in MOLECULES.items():
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=42)
    AllChem.MMFFOptimizeMolecule(m)
    m.SetProp("_Name", name)
    Chem.MolToMolFile(m, os.path.join(here, name + ".mol"))
