#!/usr/bin/python3
"""RDKit's side of vib_bench: the MMFF94 Hessian by central differences of its
analytic gradient (step 1e-4 A, a force field made at each displaced geometry,
as tests/compute/rdkit_hessian.py does), and numpy's eigen solution of the
mass-weighted matrix, timed apart.

usage: /usr/bin/python3 bench/rdkit_vib.py FILE.sdf [...] [--hessian-rows K]

--hessian-rows K times K rows of the Hessian only and scales to all 3N (the
1,000-atom Hessian takes a long time); numpy then solves a random symmetric
matrix of the full size."""
import sys
import time

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Geometry import Point3D

args = [a for a in sys.argv[1:] if not a.startswith("--")]
rows_limit = None
if "--hessian-rows" in sys.argv:
    rows_limit = int(sys.argv[sys.argv.index("--hessian-rows") + 1])
    args = [a for a in args if a != str(rows_limit)]

print("%-28s %6s %12s %10s" % ("structure", "atoms", "hessian_s", "eigh_s"))
for path in args:
    mol = Chem.MolFromMolFile(path, removeHs=False)
    n = mol.GetNumAtoms()
    props = AllChem.MMFFGetMoleculeProperties(mol)
    conf = mol.GetConformer()
    x0 = np.array(conf.GetPositions()).ravel()
    mass = np.array([a.GetMass() for a in mol.GetAtoms()])

    def grad(x):
        for i in range(n):
            conf.SetAtomPosition(i, Point3D(*x[3 * i:3 * i + 3]))
        ff = AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=1000.0,
                                               ignoreInterfragInteractions=False)
        return np.array(ff.CalcGrad())

    rows = 3 * n if rows_limit is None else min(rows_limit, 3 * n)
    h = 1e-4
    H = np.zeros((3 * n, 3 * n))
    t0 = time.perf_counter()
    for i in range(rows):
        xp = x0.copy(); xp[i] += h
        xm = x0.copy(); xm[i] -= h
        H[i] = (grad(xp) - grad(xm)) / (2 * h)
    t_hess = (time.perf_counter() - t0) * (3 * n) / rows
    if rows < 3 * n:
        rng = np.random.default_rng(1)
        H = rng.standard_normal((3 * n, 3 * n))
    H = 0.5 * (H + H.T)
    w = np.repeat(1.0 / np.sqrt(mass), 3)
    t0 = time.perf_counter()
    np.linalg.eigh(H * np.outer(w, w))
    t_eig = time.perf_counter() - t0
    name = path.rsplit("/", 1)[-1]
    print("%-28s %6d %12.3f %10.3f%s" % (name, n, t_hess, t_eig,
                                        "" if rows == 3 * n else "  (Hessian from %d rows)" % rows))
    sys.stdout.flush()
