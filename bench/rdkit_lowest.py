#!/usr/bin/python3
"""The lowest MMFF94 energy RDKit finds on the drug-sized structures of
search_bench: 1,000 ETKDG conformers (Debian's python3-rdkit, one thread,
seed 42), each minimised under MMFF94, printed with the time taken.

    /usr/bin/python3 bench/rdkit_lowest.py [names...]
"""
import os
import sys
import time

import rdkit
from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
names = sys.argv[1:] or ["ethambutol", "metoprolol", "propranolol"]
print("RDKit", rdkit.__version__)
for name in names:
    m = Chem.MolFromMolFile(os.path.join(HERE, "data", "search_%s.sdf" % name), removeHs=False)
    ps = AllChem.ETKDGv3()
    ps.randomSeed = 42
    ps.numThreads = 1
    t = time.perf_counter()
    cids = AllChem.EmbedMultipleConfs(m, 1000, ps)
    res = AllChem.MMFFOptimizeMoleculeConfs(m, numThreads=1, maxIters=10000)
    dt = time.perf_counter() - t
    energies = [e for (notdone, e) in res if notdone == 0]
    print("%-12s %4d conformers (%d converged)  lowest %.4f kcal/mol  %.1f s"
          % (name, len(cids), len(energies), min(energies), dt))
