#!/usr/bin/python3
"""Picks the 500 drug-like SMILES of bench/data/druglike_500.smi once with
RDKit (Debian's python3-rdkit): every line of the SMILES reader's drug set
(tests/data/formats/smiles_drugs.smi: drugs and natural products with their
stereoisomers), then molecules of bench/data/druglike_800.sdf with at least
12 heavy atoms, taken at an even stride through the file, written as
isomeric SMILES without hydrogens, until there are 500 lines. The file is
the same on every run:

    /usr/bin/python3 bench/pick_smiles.py
"""
import os

from rdkit import Chem

HERE = os.path.dirname(os.path.abspath(__file__))
DRUGS = os.path.join(HERE, "..", "tests", "data", "formats", "smiles_drugs.smi")
SDF = os.path.join(HERE, "data", "druglike_800.sdf")
OUT = os.path.join(HERE, "data", "druglike_500.smi")
TARGET = 500


def main():
    lines = []
    seen = set()
    with open(DRUGS) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] not in seen:
                seen.add(parts[0])
                lines.append("%s %s" % (parts[0], parts[-1]))
    pool = []
    for mol in Chem.SDMolSupplier(SDF, removeHs=False):
        if mol is None:
            continue
        Chem.AssignStereochemistryFrom3D(mol)
        heavy = Chem.RemoveHs(mol)
        if heavy.GetNumAtoms() < 12:
            continue
        smi = Chem.MolToSmiles(heavy)
        if smi not in seen:
            seen.add(smi)
            pool.append("%s %s" % (smi, mol.GetProp("_Name")))
    need = TARGET - len(lines)
    stride = len(pool) / need
    lines += [pool[int(k * stride)] for k in range(need)]
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%d lines written to %s" % (len(lines), OUT))


if __name__ == "__main__":
    main()
