#!/usr/bin/python3
# RDKit's canonical isomeric SMILES of every structure of a file, one line each:
#   smiles_canon.py smi FILE   the SMILES before the first blank or tab of each line
#   smiles_canon.py sdf FILE   every SDF record, stereochemistry from its 3D coordinates
# A structure RDKit cannot read gives "?".
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def canon(m):
    if m is None:
        return "?"
    try:
        return Chem.MolToSmiles(Chem.RemoveHs(m))
    except Exception:
        return "?"


kind, path = sys.argv[1], sys.argv[2]
if kind == "smi":
    with open(path) as f:
        for line in f:
            words = line.split()
            print(canon(Chem.MolFromSmiles(words[0])) if words else "?")
else:
    with open(path) as f:
        records = f.read().split("$$$$\n")
    for block in records:
        if not block.strip():
            continue
        m = Chem.MolFromMolBlock(block, removeHs=False)
        if m is not None:
            Chem.AssignStereochemistryFrom3D(m)
        text = canon(m)
        if text == "?":
            # RDKit 2022.09 cannot kekulize some charged rings while a written
            # hydrogen is kept: remove the hydrogens first, then sanitize.
            m = Chem.MolFromMolBlock(block, removeHs=False, sanitize=False)
            try:
                m = Chem.RemoveHs(m, sanitize=False)
                Chem.SanitizeMol(m)
                Chem.AssignStereochemistryFrom3D(m)
                text = Chem.MolToSmiles(m)
            except Exception:
                pass
        print(text)
