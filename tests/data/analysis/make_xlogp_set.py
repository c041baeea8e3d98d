#!/usr/bin/python3
"""Writes xlogp_set.sdf, the structures of the XLogP check
(tests/analysis/xlogp_test.cpp), from the molecules of xlogp_set.tsv: RDKit
(Debian python3-rdkit) embeds each with hydrogens (ETKDG v3, fixed seed) and
minimises it under MMFF94; the record's title is the molecule's name. The
bonds are written in Kekule form."""

import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    w = Chem.SDWriter(os.path.join(HERE, "xlogp_set.sdf"))
    w.SetKekulize(True)
    for line in open(os.path.join(HERE, "xlogp_set.tsv"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        name, smiles = line.split("\t")[:2]
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 0xf00d
        AllChem.EmbedMolecule(mol, params)
        AllChem.MMFFOptimizeMolecule(mol, maxIters=2000)
        mol.SetProp("_Name", name)
        w.write(mol)
    w.close()


if __name__ == "__main__":
    main()
