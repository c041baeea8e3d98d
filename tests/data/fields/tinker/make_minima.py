#!/usr/bin/python3
"""Writes minima.txt beside this script: the heavy-atom positions of each
molecule's RDKit MMFF94 minimum (the .sdf structures relaxed to an RMS
gradient below 1e-6 kcal/mol/A), for the minimisation test.

    /usr/bin/python3 tests/data/fields/tinker/make_minima.py

Lines: "<name> <atom, 1-based> x y z", heavy atoms in file order.
"""
import glob
import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    out = ["# RDKit MMFF94 minima, heavy atoms (make_minima.py)"]
    for path in sorted(glob.glob(os.path.join(HERE, "*.sdf"))):
        name = os.path.basename(path)[:-4]
        m = Chem.MolFromMolFile(path, removeHs=False)
        props = AllChem.MMFFGetMoleculeProperties(m)
        ff = AllChem.MMFFGetMoleculeForceField(m, props)
        ff.Initialize()
        ff.Minimize(maxIts=100000, forceTol=1e-8, energyTol=1e-12)
        pos = ff.Positions()
        for a in m.GetAtoms():
            if a.GetAtomicNum() == 1:
                continue
            i = a.GetIdx()
            out.append("%s %d %.5f %.5f %.5f" % (name, i + 1, pos[3 * i], pos[3 * i + 1],
                                                 pos[3 * i + 2]))
    with open(os.path.join(HERE, "minima.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
