#!/usr/bin/python3
"""Peak resident memory and time of the whole process over a multi-structure
SDF repeated 1x, 4x and 16x (read, type, MMFF94 set-up, energy and gradient
of every molecule), the program's calc_bench beside RDKit's loop, rounds
interleaved; and the start-up of a one-molecule run.

    /usr/bin/python3 bench/stream_compare.py build/bin [rounds]

Peak memory is the maximum resident set of the process (/usr/bin/time %M).
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DRUGLIKE = os.path.join(HERE, "data", "druglike_800.sdf")

RDKIT_LOOP = r"""
import sys
from rdkit import Chem
from rdkit.Chem import AllChem
for mol in Chem.SDMolSupplier(sys.argv[1], removeHs=False):
    if mol is None:
        continue
    props = AllChem.MMFFGetMoleculeProperties(mol)
    if props is None:
        continue
    ff = AllChem.MMFFGetMoleculeForceField(mol, props, ignoreInterfragInteractions=False)
    ff.CalcEnergy()
    ff.CalcGrad()
"""


def measured(args, cwd=None):
    """Wall time (s) and peak resident memory (MiB) of one process."""
    out = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + args, capture_output=True, text=True,
                         cwd=cwd)
    wall, kb = out.stderr.strip().splitlines()[-1].split()
    return float(wall), float(kb) / 1024.0


def main():
    bindir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..",
                                                                                "build", "bin"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    calc = os.path.join(bindir, "calc_bench")
    text = open(DRUGLIKE).read()
    first = text[:text.index("$$$$") + 5] + "\n"
    with tempfile.TemporaryDirectory() as tmp:
        one = os.path.join(tmp, "one.sdf")
        with open(one, "w") as f:
            f.write(first)
        paths = {}
        for copies in (1, 4, 16):
            paths[copies] = os.path.join(tmp, "repeat_%d.sdf" % copies)
            with open(paths[copies], "w") as f:
                f.write(text * copies)
        best = {}
        for _ in range(rounds):
            for key, args in [("one", [calc, one]),
                              ("one_rdkit", ["/usr/bin/python3", "-c", RDKIT_LOOP, one])]:
                t, m = measured(args, cwd=bindir)
                best[key] = min(best.get(key, (1e9, 0)), (t, m))
            for copies, path in paths.items():
                for side, args in [("program", [calc, path]),
                                   ("rdkit", ["/usr/bin/python3", "-c", RDKIT_LOOP, path])]:
                    t, m = measured(args, cwd=bindir)
                    key = (side, copies)
                    old = best.get(key, (1e9, 1e9))
                    best[key] = (min(old[0], t), min(old[1], m))
        print("one-molecule run, whole process: program %.3f s, RDKit %.3f s"
              % (best["one"][0], best["one_rdkit"][0]))
        print("%-7s %12s %12s %12s %12s" % ("copies", "program s", "program MiB", "RDKit s",
                                            "RDKit MiB"))
        for copies in (1, 4, 16):
            p, r = best[("program", copies)], best[("rdkit", copies)]
            print("%-7d %12.2f %12.1f %12.2f %12.1f" % (copies, p[0], p[1], r[0], r[1]))


if __name__ == "__main__":
    main()
