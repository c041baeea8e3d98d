#!/usr/bin/python3
"""Writes the start structures of the scan tests: butane, pentane, ethane and
water, embedded with a fixed seed and minimised under MMFF94 by RDKit.

    /usr/bin/python3 tools/scans/make_scan_molecules.py tests/data/analysis/scans
"""
import os
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = {"butane": "CCCC", "pentane": "CCCCC", "ethane": "CC", "water": "O"}


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, smi in MOLECULES.items():
        m = Chem.AddHs(Chem.MolFromSmiles(smi))
        AllChem.EmbedMolecule(m, randomSeed=7)
        AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
        m.SetProp("_Name", name)
        Chem.MolToMolFile(m, os.path.join(out, name + ".mol"))
        if name == "butane":
            # The same structure with its hydrogens first: the carbons move
            # when a calculation takes the hydrogens out.
            order = [a.GetIdx() for a in m.GetAtoms() if a.GetAtomicNum() == 1]
            order += [a.GetIdx() for a in m.GetAtoms() if a.GetAtomicNum() != 1]
            h = Chem.RenumberAtoms(m, order)
            h.SetProp("_Name", "butane_hfirst")
            Chem.MolToMolFile(h, os.path.join(out, "butane_hfirst.mol"))


if __name__ == "__main__":
    main(sys.argv[1])
