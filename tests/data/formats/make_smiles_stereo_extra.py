#!/usr/bin/python3
"""Writes smiles_stereo_extra.sdf: molecules whose stereo elements are a
sulfoxide or sulfonium sulfur, an oxime or an imine double bond, embedded by
RDKit (ETKDG, seed 11) with their hydrogens. Run with the Debian python3."""
from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = [
    "C[S@](=O)c1ccccc1", "C[S@@](=O)c1ccccc1", "CC[S@@](=O)C", "O=[S@](c1ccccc1)c1ccc(C)cc1",
    "C[S@@+](CC)c1ccccc1", "C/C(=N/O)c1ccccc1", "C/C(=N\\O)c1ccccc1", "O/N=C/c1ccccc1",
    "CC/C(C)=N/O", "C/C(=N/C)c1ccccc1", "C/N=C/c1ccccc1", "CS(=O)c1ccccc1[S@@](C)=O",
]
w = Chem.SDWriter("smiles_stereo_extra.sdf")
for smi in MOLECULES:
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=11)
    AllChem.MMFFOptimizeMolecule(m)
    m.SetProp("_Name", smi)
    w.write(m)
w.close()
