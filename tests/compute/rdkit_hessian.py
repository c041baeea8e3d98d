#!/usr/bin/python3
"""Harmonic frequencies of RDKit's MMFF94 at given coordinates.

usage: rdkit_hessian.py MOLFILE COORDS

MOLFILE gives the atoms and bonds (first record); COORDS has one line per atom,
"x y z mass" (A, g/mol), in the same order. The Hessian is taken by central
differences (step 1e-4 A) of RDKit's analytic MMFF94 gradient, symmetrised,
mass-weighted and diagonalised with numpy. Prints the 3N wavenumbers (cm^-1,
negative for negative eigenvalues) in decreasing order, one per line."""
import sys

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Geometry import Point3D

mol = Chem.MolFromMolFile(sys.argv[1], removeHs=False, sanitize=True)
rows = [list(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
n = mol.GetNumAtoms()
assert len(rows) == n, (len(rows), n)
x0 = np.array([r[:3] for r in rows]).ravel()
mass = np.array([r[3] for r in rows])

props = AllChem.MMFFGetMoleculeProperties(mol)
conf = mol.GetConformer()


def grad(x):
    # A force field made afresh at the displaced coordinates (evaluating a
    # kept one at passed positions did not follow them reliably).
    for i in range(n):
        conf.SetAtomPosition(i, Point3D(*x[3 * i:3 * i + 3]))
    ff = AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=1000.0,
                                           ignoreInterfragInteractions=False)
    return np.array(ff.CalcGrad())

h = 1e-4
H = np.zeros((3 * n, 3 * n))
for i in range(3 * n):
    xp = x0.copy(); xp[i] += h
    xm = x0.copy(); xm[i] -= h
    H[i] = (grad(xp) - grad(xm)) / (2 * h)
H = 0.5 * (H + H.T)
w = np.repeat(1.0 / np.sqrt(mass), 3)
A = H * np.outer(w, w)
lam = np.linalg.eigvalsh(A)[::-1]
factor = np.sqrt(418.4) / (6.2831853 * 0.0299792458)
for l in lam:
    print("%.6f" % (np.sign(l) * np.sqrt(abs(l)) * factor))
