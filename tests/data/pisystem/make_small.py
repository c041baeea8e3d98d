#!/usr/bin/python3
"""Small conjugated test molecules from SMILES (RDKit: ETKDG seed 7, MMFF94);
cyclobutadiene is then set square (1.43 A), its frontier orbitals degenerate."""
import math
from rdkit import Chem
from rdkit.Chem import AllChem

mols = {"pentatriene": "C=C=CC=C", "formamide": "NC=O", "bisbutadiene": "C=CC=CCC=CC=C",
        "cyclobutadiene": "C1=CC=C1", "benzoate": "[O-]C(=O)c1ccccc1"}
for name, smi in mols.items():
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=7)
    AllChem.MMFFOptimizeMolecule(m)
    if name == "cyclobutadiene":
        conf = m.GetConformer()
        pos = [(0.715, 0.715), (-0.715, 0.715), (-0.715, -0.715), (0.715, -0.715)]
        for i, (x, y) in enumerate(pos):
            conf.SetAtomPosition(i, (x, y, 0.0))
        for a in m.GetAtoms():
            if a.GetSymbol() == "H":
                x, y = pos[a.GetNeighbors()[0].GetIdx()]
                f = 1 + 1.08 / math.hypot(x, y)
                conf.SetAtomPosition(a.GetIdx(), (x * f, y * f, 0.0))
    m.SetProp("_Name", name)
    Chem.MolToMolFile(m, name + ".sdf")
