#!/usr/bin/python3
"""What RDKit or Open Babel read from a Mol2 file: a first line with the atom
and bond counts, then one line per atom: element, residue name and number
(RDKit keeps no residues of Mol2 files: its lines give "-" and 0).

    mol2_check.py rdkit|obabel FILE.mol2
"""
import subprocess
import sys


def rdkit(path):
    from rdkit import Chem
    mol = Chem.MolFromMol2File(path, sanitize=True, removeHs=False)
    if mol is None:
        sys.exit("RDKit refuses the file")
    print(mol.GetNumAtoms(), mol.GetNumBonds())
    for a in mol.GetAtoms():
        info = a.GetPDBResidueInfo()
        name, num = (info.GetResidueName().strip(), info.GetResidueNumber()) if info else ("-", 0)
        print(a.GetSymbol(), name, num)


def obabel(path):
    def run(fmt):
        return subprocess.run(["obabel", "-imol2", path, "-o" + fmt], check=True,
                              capture_output=True, text=True).stdout.splitlines()
    counts = run("mol2")[2].split()
    atoms = [(line[76:78].strip().capitalize(), line[17:20].strip(), int(line[22:26]))
             for line in run("pdb") if line.startswith(("ATOM", "HETATM"))]
    if not atoms:
        sys.exit("Open Babel reads no atoms")
    print(counts[0], counts[1])
    for a in atoms:
        print(*a)


if __name__ == "__main__":
    {"rdkit": rdkit, "obabel": obabel}[sys.argv[1]](sys.argv[2])
