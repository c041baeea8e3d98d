#!/usr/bin/python3
"""Writes the structures of the XLogP checks (tests/analysis/xlogp_test.cpp):
xlogp_set.sdf from the molecules of xlogp_set.tsv, xlogp_drugs.sdf from
those of xlogp_drugs.tsv, xlogp_heldout.sdf from those of
xlogp_heldout.tsv and xlogp_third.sdf from those of xlogp_third.tsv. RDKit (Debian python3-rdkit) embeds each with
hydrogens (ETKDG v3, fixed seed) and minimises it under MMFF94; the record's
title is the molecule's name. The bonds are written in Kekule form."""

import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))


def write(stem):
    w = Chem.SDWriter(os.path.join(HERE, stem + ".sdf"))
    w.SetKekulize(True)
    for line in open(os.path.join(HERE, stem + ".tsv"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        name, smiles = line.split("\t")[:2]
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 0xf00d
        if AllChem.EmbedMolecule(mol, params) != 0:
            raise SystemExit("no 3D structure for " + name)
        AllChem.MMFFOptimizeMolecule(mol, maxIters=2000)
        mol.SetProp("_Name", name)
        w.write(mol)
    w.close()


def main():
    write("xlogp_set")
    write("xlogp_drugs")
    write("xlogp_heldout")
    write("xlogp_third")


if __name__ == "__main__":
    main()
