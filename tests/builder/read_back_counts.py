"""Prints how RDKit and Open Babel read an SDF file: for each, the atoms
read, the atoms once every implicit hydrogen is made explicit, and the sum
of the formal charges, as six numbers on one line."""
import subprocess
import sys

from rdkit import Chem

path = sys.argv[1]
m = Chem.MolFromMolFile(path, removeHs=False, sanitize=True)
rd = (m.GetNumAtoms(), Chem.AddHs(m).GetNumAtoms(), Chem.GetFormalCharge(m))


def babel(*extra):
    out = subprocess.run(["obabel", path, "-osdf", *extra], capture_output=True,
                         text=True, check=True).stdout
    lines = out.splitlines()
    counts = lines[3]
    natoms = int(counts[:3])
    charge = 0
    if "V3000" in counts:
        natoms = 0
        for line in lines:
            if line.startswith("M  V30 COUNTS"):
                natoms = int(line.split()[3])
            for field in line.split():
                if field.startswith("CHG="):
                    charge += int(field[4:])
    else:
        for line in lines:
            if line.startswith("M  CHG"):
                f = line.split()[3:]
                charge += sum(int(q) for q in f[1::2])
    return natoms, charge


ob_read, ob_charge = babel()
ob_full, _ = babel("-h")
print(*rd, ob_read, ob_full, ob_charge)
