#!/usr/bin/python3
"""What RDKit or Open Babel read from a Mol2 file: a first line with the atom
and bond counts, then one line per atom: element, residue name and number.

    mol2_check.py rdkit|obabel FILE.mol2
"""
import re
import subprocess
import sys


def split_residue(name, number):
    m = re.match(r"^(.*?)(-?\d+)$", name)
    if m and m.group(1):
        return m.group(1), int(m.group(2))
    return name, number


def rdkit(path):
    from rdkit import Chem
    mol = Chem.MolFromMol2File(path, sanitize=True, removeHs=False)
    if mol is None:
        sys.exit("RDKit refuses the file")
    print(mol.GetNumAtoms(), mol.GetNumBonds())
    for a in mol.GetAtoms():
        info = a.GetPDBResidueInfo()
        name, num = (info.GetResidueName().strip(), info.GetResidueNumber()) if info else ("", 0)
        print(a.GetSymbol(), name, num, a.GetFormalCharge())


def obabel(path):
    text = subprocess.run(["obabel", "-imol2", path, "-omol2"], check=True,
                          capture_output=True, text=True).stdout
    section, atoms, bonds = "", [], 0
    for line in text.splitlines():
        if line.startswith("@<TRIPOS>"):
            section = line[9:].strip()
            continue
        w = line.split()
        if section == "ATOM" and len(w) >= 8:
            name, num = split_residue(w[7], int(w[6]))
            atoms.append((w[5].split(".")[0], name, num))
        elif section == "BOND" and len(w) >= 4:
            bonds += 1
    if not atoms:
        sys.exit("Open Babel reads no atoms")
    print(len(atoms), bonds)
    for a in atoms:
        print(*a)


if __name__ == "__main__":
    {"rdkit": rdkit, "obabel": obabel}[sys.argv[1]](sys.argv[2])
