#!/usr/bin/python3
"""Writes check_set.sdf, the starting conformers of the molecules of
check_hof.tsv (tests/compute/heat_nist_test.cpp), the same way
make_hof_set.py writes hof_set.sdf: per molecule the distinct RDKit ETKDG
conformers minimised under MMFF94 within 4 kcal/mol of the lowest, at most
six, each record titled with the molecule's name."""

import os

from rdkit import Chem

from make_hof_set import conformers

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    w = Chem.SDWriter(os.path.join(HERE, "check_set.sdf"))
    for line in open(os.path.join(HERE, "check_hof.tsv"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        name, smiles = line.split("\t")[:2]
        mol, ids = conformers(smiles)
        mol.SetProp("_Name", name)
        for cid in ids:
            w.write(mol, confId=cid)
        print(name, len(ids))
    w.close()


if __name__ == "__main__":
    main()
