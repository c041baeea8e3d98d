#!/usr/bin/python3
"""Writes the structures of the OPLS checks beyond the Tinker breakdowns
(tinker_agreement_test.cpp, OplsAgainstTinker): RDKit, ETKDG seed 7, then
RDKit's MMFF94 optimisation, as for the other structures here.

    /usr/bin/python3 tests/data/fields/tinker/make_extra.py
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
MOLECULES = {
    "acetamide": "CC(N)=O",
    "propyne": "CC#C",
    "dimethylsulfoxide": "CS(C)=O",
    "dimethylsulfone": "CS(C)(=O)=O",
    "butyne2": "CC#CC",
}

for name, smiles in MOLECULES.items():
    m = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(m, randomSeed=7)
    AllChem.MMFFOptimizeMolecule(m)
    m.SetProp("_Name", name)
    Chem.MolToMolFile(m, os.path.join(HERE, name + ".sdf"))
