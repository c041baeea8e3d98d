#!/usr/bin/python3
"""Times RDKit's MMFF94 (Debian's python3-rdkit) on the structures of
bench/data and, in the same run, the program's mmff_bench, and prints both
with their ratio:

    /usr/bin/python3 bench/rdkit_mmff.py [build/bin/mmff_bench] [--quick]

RDKit has one non-bonded threshold for van der Waals and electrostatics, and
so has the program under MMFF94: every pair within 100 A. RDKit is timed at
that threshold and at 10 A (fewer pairs than the program counts). RDKit keeps
every pair within the threshold as a term of its own, and at 100 A the
20,000-atom box needs more memory than a machine of this kind has: that case
is timed at 10 A only.
"""
import os
import re
import subprocess
import sys
import time

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")

EG = [("drug_50.mol2", 2000), ("box_500.mol2", 200), ("box_5000.mol2", 10), ("box_20000.mol2", 3)]
MIN = ["drug_50.mol2", "peptide_2000.mol2"]


def load(name):
    mol = Chem.MolFromMol2File(os.path.join(DATA, name), removeHs=False)
    if mol is None:
        raise SystemExit("RDKit cannot read " + name)
    return mol


def rdkit_energy_gradient(name, repeat, thresh):
    mol = load(name)
    t0 = time.perf_counter()
    props = AllChem.MMFFGetMoleculeProperties(mol)
    ff = AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=thresh,
                                           ignoreInterfragInteractions=False)
    t_setup = time.perf_counter() - t0
    ff.CalcEnergy()
    ff.CalcGrad()
    t0 = time.perf_counter()
    for _ in range(repeat):
        ff.CalcEnergy()
        ff.CalcGrad()
    return mol.GetNumAtoms(), t_setup, (time.perf_counter() - t0) / repeat, ff.CalcEnergy()


def rdkit_minimise(name, thresh, limit=1800.0):
    """RDKit's BFGS in rounds of 500 iterations until it converges or the
    time limit passes; returns the time, the start and the final energy."""
    mol = load(name)
    props = AllChem.MMFFGetMoleculeProperties(mol)
    ff = AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=thresh,
                                           ignoreInterfragInteractions=False)
    e0 = ff.CalcEnergy()
    t0 = time.perf_counter()
    while ff.Minimize(maxIts=500) != 0 and time.perf_counter() - t0 < limit:
        pass
    return time.perf_counter() - t0, e0, ff.CalcEnergy()


def ours(binary, quick):
    args = [binary] + (["--quick"] if quick else [])
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    eg, mn = {}, {}
    for line in out.splitlines():
        m = re.match(r"(\S+)\s+(\d+) atoms\s+setup\s+(\S+) s\s+energy\+gradient\s+(\S+) s", line)
        if m:
            eg[m.group(1)] = (float(m.group(3)), float(m.group(4)))
        m = re.match(r"(\S+)\s+(\d+) atoms\s+minimisation\s+(\S+) s\s+E (\S+) -> (\S+)", line)
        if m:
            mn[m.group(1)] = (float(m.group(3)), float(m.group(4)), float(m.group(5)))
    return eg, mn


def main():
    quick = "--quick" in sys.argv
    rest = [a for a in sys.argv[1:] if a != "--quick"]
    binary = rest[0] if rest else os.path.join(HERE, "..", "build", "bin", "mmff_bench")
    eg, mn = ours(binary, quick)
    print("energy+gradient, seconds per evaluation (set-up apart)")
    print("%-18s %6s %12s %12s %12s %9s %9s" %
          ("structure", "atoms", "program", "RDKit 10A", "RDKit 100A", "ratio10", "ratio100"))
    for name, repeat in EG:
        n, _, t10, _ = rdkit_energy_gradient(name, repeat, 10.0)
        t100 = float("nan")
        if n <= 6000:
            _, _, t100, _ = rdkit_energy_gradient(name, repeat, 100.0)
        p = eg.get(name, (float("nan"), float("nan")))[1]
        print("%-18s %6d %12.6f %12.6f %12.6f %9.2f %9.2f" % (name, n, p, t10, t100, t10 / p, t100 / p))
    print("set-up, seconds")
    for name, _ in EG:
        n, s10, _, _ = rdkit_energy_gradient(name, 1, 10.0)
        p = eg.get(name, (float("nan"), float("nan")))[0]
        print("%-18s %6d program %9.4f  RDKit(10A) %9.4f" % (name, n, p, s10))
    print("full minimisation, seconds (RDKit at 100 A)")
    for name in MIN:
        if quick and name.startswith("peptide"):
            continue
        t, e0, e1 = rdkit_minimise(name, 100.0)
        p = mn.get(name, (float("nan"), float("nan"), float("nan")))
        print("%-18s program %9.3f s E %.4f -> %.4f | RDKit %9.3f s E %.4f -> %.4f | ratio %.2f" %
              (name, p[0], p[1], p[2], t, e0, e1, t / p[0]))


if __name__ == "__main__":
    main()
