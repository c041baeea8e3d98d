#!/usr/bin/python3
"""Writes symmetry_set.sdf: small molecules embedded by RDKit (ETKDG, seed 7)
and optimised tightly with its MMFF94, for the point-group tests.
Run with the Debian python3 (python3-rdkit): /usr/bin/python3 make_symmetry_set.py"""
from rdkit import Chem
from rdkit.Chem import AllChem

MOLS = [
    ("water", "O"),
    ("ammonia", "N"),
    ("methane", "C"),
    ("benzene", "c1ccccc1"),
    ("ethylene", "C=C"),
    ("trans_dichloroethene", "Cl/C=C/Cl"),
    ("hydrogen_peroxide", "OO"),
    ("cyclohexane", "C1CCCCC1"),
    ("allene", "C=C=C"),
    ("ethane", "CC"),
    ("carbon_dioxide", "O=C=O"),
    ("hydrogen_cyanide", "C#N"),
]

w = Chem.SDWriter("symmetry_set.sdf")
for name, smi in MOLS:
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=7)
    props = AllChem.MMFFGetMoleculeProperties(m)
    ff = AllChem.MMFFGetMoleculeForceField(m, props)
    ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-14)
    m.SetProp("_Name", name)
    w.write(m)
w.close()
