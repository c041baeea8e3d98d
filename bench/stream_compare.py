#!/usr/bin/python3
"""Peak resident memory and time of the whole process over a multi-structure
SDF repeated 1x, 4x and 16x (read, type, MMFF94 set-up, energy and gradient
of every molecule), the program's calc_bench beside RDKit's loop, rounds
interleaved; and the start-up of a one-molecule run.

    /usr/bin/python3 bench/stream_compare.py build/bin [rounds] [--before OTHER/bin]

Peak memory is the maximum resident set of the process (/usr/bin/time %M);
beside the wall time stands the CPU time (user + system), which a loaded
machine inflates far less. With --before, a second build's calc_bench runs
in turn with this one, round by round. Each figure is the best of the rounds.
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
    """Wall time (s), CPU time (user + system, s) and peak resident memory
    (MiB) of one process."""
    out = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M"] + args, capture_output=True,
                         text=True, cwd=cwd)
    wall, user, system, kb = out.stderr.strip().splitlines()[-1].split()
    return float(wall), float(user) + float(system), float(kb) / 1024.0


def keep_best(best, key, figures):
    old = best.get(key)
    best[key] = figures if old is None else tuple(min(a, b) for a, b in zip(old, figures))


def main():
    args = sys.argv[1:]
    before = None
    if "--before" in args:
        k = args.index("--before")
        before = os.path.abspath(args[k + 1])
        del args[k:k + 2]
    bindir = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "build", "bin"))
    rounds = int(args[1]) if len(args) > 1 else 3
    calc = os.path.join(bindir, "calc_bench")
    sides = [("program", bindir, calc)]
    if before:
        sides.append(("before", before, os.path.join(before, "calc_bench")))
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
            for side, cwd, prog in sides:
                keep_best(best, (side, "one"), measured([prog, one], cwd=cwd))
            keep_best(best, ("rdkit", "one"),
                      measured(["/usr/bin/python3", "-c", RDKIT_LOOP, one], cwd=bindir))
            for copies, path in paths.items():
                for side, cwd, prog in sides:
                    keep_best(best, (side, copies), measured([prog, path], cwd=cwd))
                keep_best(best, ("rdkit", copies),
                          measured(["/usr/bin/python3", "-c", RDKIT_LOOP, path], cwd=bindir))
        names = [side for side, _, _ in sides] + ["rdkit"]
        print("best of %d rounds; wall s / CPU s / peak MiB" % rounds)
        print("%-7s" % "run" + "".join("%24s" % n for n in names) + "%16s" % "CPU / RDKit")
        for key in ["one", 1, 4, 16]:
            row = "%-7s" % key
            for n in names:
                w, c, m = best[(n, key)]
                row += "%24s" % ("%.2f / %.3f / %.1f" % (w, c, m))
            row += "%16.2f" % (best[("program", key)][1] / best[("rdkit", key)][1])
            print(row)

if __name__ == "__main__":
    main()
