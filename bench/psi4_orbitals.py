#!/usr/bin/env python3
"""Caffeine in 6-31G* (RDKit coordinates of tests/data/app/caffeine.sdf): Psi4
on one thread writes the checkpoint and times its cubeprop for the HOMO and
for the density cubes; then orbital_bench times the program on the same grid.
  python3 bench/psi4_orbitals.py [build/bin]
"""
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
BIN = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "bin").resolve()

lines = (ROOT / "tests/data/app/caffeine.sdf").read_text().splitlines()
natoms = int(lines[3][:3])
atoms = []
for l in lines[4:4 + natoms]:
    f = l.split()
    atoms.append(f"{f[3]} {f[0]} {f[1]} {f[2]}")
nelec = sum({"C": 6, "H": 1, "N": 7, "O": 8}[a.split()[0]] for a in atoms)
homo = nelec // 2

with tempfile.TemporaryDirectory() as d:
    inp = pathlib.Path(d) / "in.dat"
    inp.write_text("\n".join([
        "import time",
        "molecule {", "0 1", *atoms, "symmetry c1", "}",
        "set basis 6-31G*",
        "set scf_type pk",
        "E, wfn = energy('scf', return_wfn=True)",
        "fchk(wfn, 'caffeine.fchk')",
        "set cubeprop_tasks ['orbitals']",
        f"set cubeprop_orbitals [{homo}]",
        "t0 = time.time()", "cubeprop(wfn)", "t1 = time.time()",
        "set cubeprop_tasks ['density']",
        "t2 = time.time()", "cubeprop(wfn)", "t3 = time.time()",
        "open('times.txt', 'w').write('%.3f %.3f\\n' % (t1 - t0, t3 - t2))",
    ]) + "\n")
    subprocess.run(["psi4", "-n", "1", "in.dat", "out.dat"], cwd=d, check=True)
    homo_psi4, dens_psi4 = (pathlib.Path(d) / "times.txt").read_text().split()
    cube = next(pathlib.Path(d).glob("Psi_a_*.cube"))
    print(f"Psi4 cubeprop (1 thread): HOMO {homo_psi4} s, density cubes {dens_psi4} s")
    subprocess.run([str(BIN / "orbital_bench"), str(pathlib.Path(d) / "caffeine.fchk"), str(cube)],
                   check=True)
