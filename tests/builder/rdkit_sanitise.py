"""Reads each molfile named on the command line with RDKit's sanitisation and
prints 'FAIL <file>: <why>' for each one RDKit refuses, then 'read N'."""
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
n = 0
for path in sys.argv[1:]:
    try:
        m = Chem.MolFromMolFile(path, removeHs=False, sanitize=False)
        Chem.SanitizeMol(m)
        n += 1
    except Exception as ex:  # the reason RDKit gives
        print(f"FAIL {path.rsplit('/', 1)[-1]}: {ex}")
print(f"read {n}")
