#!/usr/bin/python3
# Makes the fixtures of the edit, constraint and marking tests: L-alanine,
# n-butane and s-trans-1,3-butadiene (RDKit embedding and MMFF94
# optimisation, Kekule bonds and hydrogens), each with its RDKit CIP label
# of the alpha carbon where it has one. Run by hand with python3-rdkit; the
# results are committed.
from rdkit import Chem
from rdkit.Chem import AllChem

for name, smiles in [("alanine", "C[C@@H](C(=O)O)N"), ("butane", "CCCC"),
                     ("butadiene", "C=CC=C")]:
    m = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(m, randomSeed=7)
    AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
    if name == "butane" or name == "butadiene":
        # the anti (s-trans) chain
        conf = m.GetConformer()
        from rdkit.Chem import rdMolTransforms
        rdMolTransforms.SetDihedralDeg(conf, 0, 1, 2, 3, 180.0)
        AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
    Chem.AssignStereochemistryFrom3D(m)
    labels = [f"{a.GetIdx()}:{a.GetProp('_CIPCode')}" for a in m.GetAtoms() if a.HasProp("_CIPCode")]
    m.SetProp("_Name", name)
    if labels:
        m.SetProp("CIP", " ".join(labels))
    Chem.Kekulize(m, clearAromaticFlags=True)
    w = Chem.SDWriter(f"{name}.sdf")
    w.write(m)
    w.close()
    print(name, labels)
