#!/usr/bin/python3
"""Writes bench/data/vib_20.sdf, vib_200.sdf and vib_1000.sdf: alanine peptides
(Ac-Ala-NHMe, Ac-Ala19-NHMe, Ac-Ala99-NHMe; 22, 202 and 1002 atoms) embedded by
RDKit (ETKDG, seed 7) and relaxed with its MMFF94, for vib_bench."""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
for name, residues in (("vib_20", 1), ("vib_200", 19), ("vib_1000", 99)):
    smi = "CC(=O)" + "N[C@@H](C)C(=O)" * residues + "NC"
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    params = AllChem.ETKDGv3()
    params.randomSeed = 7
    params.useRandomCoords = residues > 20
    if AllChem.EmbedMolecule(m, params) < 0:
        params.useRandomCoords = True
        AllChem.EmbedMolecule(m, params)
    AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
    m.SetProp("_Name", name)
    w = Chem.SDWriter(os.path.join(here, name + ".sdf"))
    w.write(m)
    w.close()
    print(name, m.GetNumAtoms())
