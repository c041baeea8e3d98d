#!/usr/bin/python3
"""RDKit's MMFF94 minimisation of the pi-system benchmark's molecules
(tests/data/pisystem/naphthalene.sdf, biphenyl.sdf): best of N runs, seconds
(Debian /usr/bin/python3 with python3-rdkit)."""
import os
import sys
import time
from rdkit import Chem
from rdkit.Chem import AllChem

here = os.path.dirname(os.path.abspath(__file__))
repeat = int(sys.argv[1]) if len(sys.argv) > 1 else 5
for name in ("naphthalene", "biphenyl"):
    path = os.path.join(here, "..", "tests", "data", "pisystem", name + ".sdf")
    best = 1e30
    for _ in range(repeat):
        m = Chem.MolFromMolFile(path, removeHs=False)
        t0 = time.perf_counter()
        props = AllChem.MMFFGetMoleculeProperties(m)
        ff = AllChem.MMFFGetMoleculeForceField(m, props)
        ff.Minimize(maxIts=10000)
        best = min(best, time.perf_counter() - t0)
    print(f"rdkit_mmff94 {name} {best:.4f} {ff.CalcEnergy():.4f}")
