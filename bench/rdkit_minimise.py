#!/usr/bin/python3
"""Times RDKit's MMFF94 minimisation (Debian's python3-rdkit) and, in
interleaved rounds, the program's minimise_bench on the same inputs:

    taskset -c N /usr/bin/python3 bench/rdkit_minimise.py [build/bin/minimise_bench] [--rounds R]

1. Minimisation of the 100 structures of bench/data/smiles_start_100.sdf
   (the program's SMILES reader's structures of the first 100 lines of
   bench/data/druglike_500.smi, made by `minimise_bench start`): RDKit's
   force-field set-up apart, then its BFGS (the minimiser of
   MMFFOptimizeMolecule, forceTol 1e-4 and energyTol 1e-6 as there) with
   maxIts large enough to converge; the program times its minimisation
   alone, set-up apart.
2. SMILES to a minimised structure for the 500 lines of druglike_500.smi:
   MolFromSmiles, AddHs, EmbedMolecule (ETKDG, seed per line) and
   MMFFOptimizeMolecule with maxIters large enough to converge, against the
   program's read (hydrogens, embedding, clean-up), set-up and minimisation.

Times are processor seconds (time.process_time here, the process's clock
in minimise_bench), so that other work on a shared machine counts less.
Each round runs RDKit's part, then the program's; the rounds' figures and
the ratios of their best are printed.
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
STARTS = os.path.join(DATA, "smiles_start_100.sdf")
SMILES = os.path.join(DATA, "druglike_500.smi")
MAXITS = 100000


def rdkit_min():
    mols = [m for m in Chem.SDMolSupplier(STARTS, removeHs=False)]
    total = 0.0
    unconverged = 0
    for m in mols:
        props = AllChem.MMFFGetMoleculeProperties(m)
        ff = AllChem.MMFFGetMoleculeForceField(m, props)
        t0 = time.process_time()
        unconverged += ff.Minimize(maxIts=MAXITS) != 0
        total += time.process_time() - t0
    return total, len(mols), unconverged


def rdkit_smiles():
    with open(SMILES) as f:
        lines = [line.split()[0] for line in f if line.strip()]
    t0 = time.process_time()
    failed = 0
    for k, smi in enumerate(lines):
        m = Chem.AddHs(Chem.MolFromSmiles(smi))
        if AllChem.EmbedMolecule(m, randomSeed=k + 1) != 0:
            failed += 1
            continue
        AllChem.MMFFOptimizeMolecule(m, maxIters=MAXITS)
    return time.process_time() - t0, len(lines), failed


def ours(binary, mode, path):
    out = subprocess.run([binary, mode, path], check=True, capture_output=True, text=True).stdout
    last = out.strip().splitlines()[-1]
    m = re.search(r"(\d+) of (\d+) structures \((\d+) atoms\): (\S+) s, (\d+) gradients, (\d+) hessians",
                  last)
    return float(m.group(4)), int(m.group(1)), int(m.group(5)), int(m.group(6))


def main():
    args = sys.argv[1:]
    rounds = 3
    if "--rounds" in args:
        k = args.index("--rounds")
        rounds = int(args[k + 1])
        del args[k:k + 2]
    binary = args[0] if args else os.path.join(HERE, "..", "build", "bin", "minimise_bench")
    best = {"rm": 1e9, "pm": 1e9, "rs": 1e9, "ps": 1e9}
    for r in range(rounds):
        t, n, unconv = rdkit_min()
        best["rm"] = min(best["rm"], t)
        print("round %d: RDKit minimisation of %d structures %.3f s (%d not converged)" % (r + 1, n, t, unconv))
        t, n, g, h = ours(binary, "min", STARTS)
        best["pm"] = min(best["pm"], t)
        print("round %d: program minimisation of %d structures %.3f s (%d gradients, %d hessians)"
              % (r + 1, n, t, g, h))
        t, n, failed = rdkit_smiles()
        best["rs"] = min(best["rs"], t)
        print("round %d: RDKit SMILES to minimised, %d lines %.3f s (%d not embedded)" % (r + 1, n, t, failed))
        t, n, g, h = ours(binary, "smiles", SMILES)
        best["ps"] = min(best["ps"], t)
        print("round %d: program SMILES to minimised, %d lines %.3f s (%d gradients, %d hessians)"
              % (r + 1, n, t, g, h))
    print("best of %d: minimisation program / RDKit %.2f; SMILES to minimised program / RDKit %.2f"
          % (rounds, best["pm"] / best["rm"], best["ps"] / best["rs"]))


if __name__ == "__main__":
    main()
