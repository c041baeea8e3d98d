#!/usr/bin/python3
"""Every MMFF94 figure of the program beside RDKit's (Debian's python3-rdkit),
with the ratio RDKit / program (above 1: the program is faster), in one run:

    /usr/bin/python3 bench/compare.py [BUILD_BIN] [--quick]

  1 whole pipeline over bench/data/druglike_800.sdf: read, type, MMFF94
    set-up, energy and gradient of every molecule; the program's calc_bench
    against RDKit's SDMolSupplier + MMFFGetMoleculeProperties +
    MMFFGetMoleculeForceField + CalcEnergy + CalcGrad loop (the loops, and
    the whole processes with start-up and parameter loading); the program's
    typing (all five fields) timed apart
  2 the same file repeated 1x, 4x and 16x: time per molecule
  3 set-up of the drug-sized molecule (bench/data/drug_50.mol2), the first of
    the run and a later one
  4 full minimisations of drug_50 and peptide_2000 (--quick: drug_50 only),
    with the final energies and the program's evaluation counts
  5 energy and gradient at every size of bench/data, RDKit at 10 A
  6 peak resident memory of the 20,000-atom energy and gradient

BUILD_BIN defaults to build/bin beside bench/. The machine's core count is
printed first; every figure is single-threaded.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
DRUGLIKE = os.path.join(DATA, "druglike_800.sdf")
sys.path.insert(0, HERE)
import rdkit_mmff  # noqa: E402  (the RDKit side of the engine benchmarks)

RDKIT_LOOP = r"""
import sys, time
from rdkit import Chem
from rdkit.Chem import AllChem
t0 = time.perf_counter()
n = 0
for mol in Chem.SDMolSupplier(sys.argv[1], removeHs=False):
    if mol is None:
        continue
    props = AllChem.MMFFGetMoleculeProperties(mol)
    if props is None:
        continue
    ff = AllChem.MMFFGetMoleculeForceField(mol, props, ignoreInterfragInteractions=False)
    ff.CalcEnergy()
    ff.CalcGrad()
    n += 1
print(n, time.perf_counter() - t0)
"""

RDKIT_SETUP = r"""
import sys
sys.path.insert(0, sys.argv[1])
import rdkit_mmff
print(rdkit_mmff.rdkit_energy_gradient("drug_50.mol2", 1, 10.0)[1])
"""

RDKIT_MEMORY = r"""
import sys
sys.path.insert(0, sys.argv[1])
import rdkit_mmff
rdkit_mmff.rdkit_energy_gradient("box_20000.mol2", 1, 10.0)
for line in open("/proc/self/status"):
    if line.startswith("VmHWM:"):
        print(float(line.split()[1]) / 1024.0)
"""


def run(args):
    # From the folder of the program: the benchmarks find their data by the
    # path they were compiled with, relative to there.
    t0 = time.perf_counter()
    out = subprocess.run(args, check=True, capture_output=True, text=True,
                         cwd=os.path.dirname(os.path.abspath(args[0]))
                         if not args[0].startswith("/usr/bin/python") else None).stdout
    return out, time.perf_counter() - t0


def best_of(runs, f):
    """The run with the shortest loop among `runs` (the machine is shared)."""
    return min((f() for _ in range(runs)), key=lambda r: r[1])


def ours_pipeline(binary_dir, path, typing=False):
    args = [os.path.join(binary_dir, "calc_bench"), path] + (["--typing"] if typing else [])
    out, whole = run(args)
    m = re.search(r"# loop over (\d+) structures (\S+) s(?:, typing again apart (\S+) s)?", out)
    failed = sum(1 for l in out.splitlines() if "not read" in l or "set-up failed" in l)
    return int(m.group(1)), float(m.group(2)), whole, float(m.group(3) or 0.0), failed


def rdkit_pipeline(path):
    out, whole = run(["/usr/bin/python3", "-c", RDKIT_LOOP, path])
    n, t = out.split()
    return int(n), float(t), whole


def ratio(rdkit, ours):
    return rdkit / ours if ours > 0 else float("nan")


def main():
    quick = "--quick" in sys.argv
    rest = [a for a in sys.argv[1:] if a != "--quick"]
    bindir = os.path.abspath(rest[0] if rest else os.path.join(HERE, "..", "build", "bin"))
    print("cores: %d (every figure single-threaded)" % os.cpu_count())

    print("\n1 whole pipeline, druglike_800.sdf (read, type, set up, energy+gradient)")
    n, loop, whole, typing, failed = best_of(3, lambda: ours_pipeline(bindir, DRUGLIKE, typing=True))
    rn, rloop, rwhole = best_of(3, lambda: rdkit_pipeline(DRUGLIKE))
    print("  molecules: program %d (%d not set up), RDKit %d" % (n, failed, rn))
    print("  %-26s %10s %10s %8s" % ("", "program", "RDKit", "ratio"))
    print("  %-26s %10.3f %10.3f %8.2f" % ("loop, s", loop, rloop, ratio(rloop, loop)))
    print("  %-26s %10.3f %10.3f %8.2f" % ("whole process, s", whole, rwhole, ratio(rwhole, whole)))
    print("  %-26s %10.3f %10.3f %8.2f" % ("per molecule, ms", 1e3 * loop / n, 1e3 * rloop / rn,
                                          ratio(rloop / rn, loop / n)))
    print("  program's typing (five fields): %.3f ms per molecule, %.0f%% of its per-molecule time"
          % (1e3 * typing / n, 100.0 * typing / loop))

    print("\n2 scaling: druglike_800.sdf repeated, time per molecule (loop), ms")
    text = open(DRUGLIKE).read()
    print("  %-8s %8s %10s %10s %8s %12s" % ("copies", "mols", "program", "RDKit", "ratio",
                                             "program/1x"))
    base = None
    with tempfile.TemporaryDirectory() as tmp:
        for copies in (1, 4, 16):
            path = os.path.join(tmp, "repeat_%d.sdf" % copies)
            with open(path, "w") as f:
                f.write(text * copies)
            n, loop, _, _, _ = best_of(3, lambda: ours_pipeline(bindir, path))
            rn, rloop, _ = best_of(3, lambda: rdkit_pipeline(path))
            per, rper = 1e3 * loop / n, 1e3 * rloop / rn
            base = base or per
            print("  %-8d %8d %10.4f %10.4f %8.2f %12.2f" % (copies, n, per, rper, ratio(rper, per),
                                                            per / base))

    eg, mn, again, counts = {}, {}, {}, {}
    out, _ = run([os.path.join(bindir, "mmff_bench")] + (["--quick"] if quick else []))
    for line in out.splitlines():
        m = re.match(r"(\S+)\s+(\d+) atoms\s+setup\s+(\S+) s\s+energy\+gradient\s+(\S+) s", line)
        if m:
            eg[m.group(1)] = (float(m.group(3)), float(m.group(4)))
        m = re.match(r"(\S+)\s+(\d+) atoms\s+minimisation\s+(\S+) s\s+E (\S+) -> (\S+)", line)
        if m:
            mn[m.group(1)] = (float(m.group(3)), float(m.group(4)), float(m.group(5)))
        m = re.match(r"(\S+)\s+\d+ atoms .* setup again\s+(\S+) s", line)
        if m:
            again[m.group(1)] = float(m.group(2))
        m = re.match(r"(\S+)\s+\d+ atoms\s+minimisation .* gradients (\d+) hessians (\d+)", line)
        if m:
            counts[m.group(1)] = (int(m.group(2)), int(m.group(3)))

    print("\n3 set-up of drug_50.mol2 (49 atoms), ms")
    # RDKit's first set-up of this process, then a later one.
    rfirst = float(run(["/usr/bin/python3", "-c", RDKIT_SETUP, HERE])[0].split()[0])
    _, rlater, _, _ = rdkit_mmff.rdkit_energy_gradient("drug_50.mol2", 1, 10.0)
    first = eg["drug_50.mol2"][0]
    later = again.get("drug_50.mol2", float("nan"))
    print("  program first %.3f, later %.3f | RDKit first %.3f, later %.3f | ratio first %.2f, "
          "later %.2f" % (1e3 * first, 1e3 * later, 1e3 * rfirst, 1e3 * rlater,
                          ratio(rfirst, first), ratio(rlater, later)))

    print("\n4 full minimisation (RDKit's BFGS at 100 A, the program's own minimiser)")
    for name in rdkit_mmff.MIN:
        if quick and name.startswith("peptide"):
            continue
        t, e0, e1 = rdkit_mmff.rdkit_minimise(name, 100.0)
        p = mn.get(name, (float("nan"),) * 3)
        g, h = counts.get(name, (0, 0))
        print("  %-18s program %8.3f s E %.4f -> %.4f (%d gradients, %d Hessians) | RDKit %8.3f s "
              "E %.4f -> %.4f | dE %.4f | ratio %.2f"
              % (name, p[0], p[1], p[2], g, h, t, e0, e1, p[2] - e1, ratio(t, p[0])))

    print("\n5 energy+gradient, ms per evaluation (RDKit at 10 A)")
    for name, repeat in rdkit_mmff.EG:
        n, _, t10, _ = rdkit_mmff.rdkit_energy_gradient(name, repeat, 10.0)
        p = eg.get(name, (float("nan"), float("nan")))[1]
        print("  %-18s %6d atoms  program %10.4f  RDKit %10.4f  ratio %6.2f"
              % (name, n, 1e3 * p, 1e3 * t10, ratio(t10, p)))

    print("\n6 peak resident memory, 20,000-atom energy+gradient, MB")
    out, _ = run([os.path.join(bindir, "mmff_bench"), "--memory"])
    mem = float(re.search(r"peak resident memory (\S+) MB", out).group(1))
    rout, _ = run(["/usr/bin/python3", "-c", RDKIT_MEMORY, HERE])
    rmem = float(rout.split()[-1])
    print("  program %.1f | RDKit (10 A) %.1f" % (mem, rmem))


if __name__ == "__main__":
    main()
