#!/usr/bin/python3
# Makes aspirin.sdf (RDKit embedding and MMFF94 optimisation, Kekule bonds
# and hydrogens). Run by hand with python3-rdkit; the result is committed.
from rdkit import Chem
from rdkit.Chem import AllChem

m = Chem.AddHs(Chem.MolFromSmiles("CC(=O)Oc1ccccc1C(=O)O"))
AllChem.EmbedMolecule(m, randomSeed=42)
AllChem.MMFFOptimizeMolecule(m)
m.SetProp("_Name", "aspirin")
w = Chem.SDWriter("aspirin.sdf")
w.write(m)
w.close()
