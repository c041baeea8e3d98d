#!/usr/bin/python3
"""RDKit's ETKDG + MMFF94 (Debian's python3-rdkit), single-threaded, on the
structures of search_bench: 100 embeddings and their minimisations, printed
as conformers per second.

    /usr/bin/python3 bench/rdkit_search.py
"""
import os
import time

import rdkit
from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
print("RDKit", rdkit.__version__)
for name in ("ibuprofen", "diltiazem", "dotriacontane"):
    m = Chem.MolFromMolFile(os.path.join(HERE, "data", "search_%s.sdf" % name), removeHs=False)
    ps = AllChem.ETKDGv3()
    ps.randomSeed = 42
    ps.numThreads = 1
    t = time.perf_counter()
    cids = AllChem.EmbedMultipleConfs(m, 100, ps)
    AllChem.MMFFOptimizeMoleculeConfs(m, numThreads=1, maxIters=2000)
    dt = time.perf_counter() - t
    print("%-14s %4d conformers %.2f s  %.1f conformers/s" % (name, len(cids), dt, len(cids) / dt))
