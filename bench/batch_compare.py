#!/usr/bin/python3
"""Batch runs beside their anchors, in one run:

    /usr/bin/python3 bench/batch_compare.py [build/bin/batch_bench]

1. "Convert File Format" of a 10,000-structure SDF file to Mol2 (the 800
   structures of bench/data/druglike_800.sdf, repeated) by the program, and
   `obabel in.sdf -O out.mol2` on the same file.
2. "Minimize" under MMFF94 of 1,000 drug-like structures (druglike_800.sdf and
   its first 200 again) by the program, and RDKit's MMFF94 minimisation of the
   same set (MMFFOptimizeMolecule to convergence, as bench/rdkit_mmff.py does).

The inputs are written to a temporary folder and removed afterwards.
"""
import os
import subprocess
import sys
import tempfile
import time

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "data", "druglike_800.sdf")


def records(path):
    with open(path) as f:
        text = f.read()
    return [r + "$$$$\n" for r in text.split("$$$$\n") if r.strip()]


def write(path, recs, n):
    with open(path, "w") as f:
        for i in range(n):
            f.write(recs[i % len(recs)])


def timed(cmd):
    t0 = time.perf_counter()
    out = subprocess.run(cmd, capture_output=True, text=True, check=True)
    return time.perf_counter() - t0, out.stdout + out.stderr


def rdkit_minimise(path):
    mols = [m for m in Chem.SDMolSupplier(path, removeHs=False)]
    t0 = time.perf_counter()
    for m in mols:
        AllChem.MMFFOptimizeMolecule(m, maxIters=100000)
    return time.perf_counter() - t0, len(mols)


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "bin", "batch_bench")
    recs = records(SOURCE)
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "big.sdf")
        write(big, recs, 10000)
        t_ob, _ = timed(["obabel", big, "-O", os.path.join(tmp, "ob.mol2")])
        t_prog, line = timed([bench, "convert", big, os.path.join(tmp, "prog.mol2")])
        print("convert 10,000 structures SDF -> Mol2")
        print("  obabel   %.2f s" % t_ob)
        print("  program  %.2f s  (%s)" % (t_prog, line.strip()))

        thousand = os.path.join(tmp, "thousand.sdf")
        write(thousand, recs, 1000)
        t_rd, n = rdkit_minimise(thousand)
        t_pm, line = timed([bench, "minimize", thousand, os.path.join(tmp, "min.sdf")])
        print("minimise 1,000 drug-like structures under MMFF94")
        print("  RDKit    %.2f s  %.2f ms per molecule" % (t_rd, 1000.0 * t_rd / n))
        print("  program  %.2f s  (%s)" % (t_pm, line.strip()))


if __name__ == "__main__":
    main()
