#!/usr/bin/python3
"""What RDKit (with sanitisation) and Open Babel read from each SDF file named
on the command line: one line per file and reader,

    <reader> <formula> <charge of atom 1> <charge of atom 2> ...

or '<reader> FAIL' when the reader refuses the file. Hydrogens are counted
as the readers complete them, so a valence left open shows in the formula."""
import re
import subprocess
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

RDLogger.DisableLog("rdApp.*")


def rdkit(path):
    try:
        m = Chem.MolFromMolFile(path, removeHs=False, sanitize=False)
        Chem.SanitizeMol(m)
    except Exception:
        return "rdkit FAIL"
    return " ".join(["rdkit", re.sub(r"[+-]\d*$", "", CalcMolFormula(m))] +
                    [str(a.GetFormalCharge()) for a in m.GetAtoms()])


def obabel(path):
    r = subprocess.run(["obabel", "-isdf", path, "-osdf", "--append", "formula"],
                       capture_output=True, text=True)
    lines = r.stdout.splitlines()
    if len(lines) < 4:
        return "obabel FAIL"
    n = int(lines[3][0:3])
    charges = [0] * n
    for line in lines:
        if line.startswith("M  CHG"):
            w = line.split()[3:]
            for k in range(0, len(w), 2):
                charges[int(w[k]) - 1] = int(w[k + 1])
    formula = lines[0].split()[-1] if lines[0].split() else "?"  # appended to the title
    return " ".join(["obabel", re.sub(r"[+-]\d*$", "", formula)] + [str(q) for q in charges])


for path in sys.argv[1:]:
    print(rdkit(path))
    print(obabel(path))
