#!/usr/bin/python3
"""Molecule fixtures and reference volumes for the surface-area tests.

Builds a set of small molecules in 3D with RDKit (ETKDG with a fixed seed,
then MMFF94 optimisation), writes each as a MOL file under
tests/data/analysis/molecules/, and counts the points of a cubic grid
(0.025 A spacing, points at cell centres) that lie inside the union of the
atom spheres, with the program's van der Waals radii (read from
src/model/elements_data.cpp) and with those radii grown by a 1.4 A probe.
The counts times the cell volume go to tests/data/analysis/grid_volumes.txt.

    /usr/bin/python3 tools/surface_reference.py            # all molecules
    /usr/bin/python3 tools/surface_reference.py --spacing 0.05 benzene
"""

import argparse
import os
import re
import sys

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "analysis")

MOLECULES = [
    ("water", "O"),
    ("methane", "C"),
    ("ethanol", "CCO"),
    ("acetonitrile", "CC#N"),
    ("urea", "NC(N)=O"),
    ("benzene", "c1ccccc1"),
    ("pyridine", "c1ccncc1"),
    ("phenol", "Oc1ccccc1"),
    ("cyclohexane", "C1CCCCC1"),
    ("naphthalene", "c1ccc2ccccc2c1"),
    ("adamantane", "C1C2CC3CC1CC(C2)C3"),
    ("glucose", "OC[C@H]1OC(O)[C@H](O)[C@@H](O)[C@@H]1O"),
    ("aspirin", "CC(=O)Oc1ccccc1C(=O)O"),
    ("paracetamol", "CC(=O)Nc1ccc(O)cc1"),
    ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"),
    ("ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"),
    ("testosterone", "C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@]34C)[C@@H]1CC[C@@H]2O"),
    ("tripeptide", "C[C@H](N)C(=O)NCC(=O)N[C@@H](CO)C(=O)O"),
    ("crown18", "C1COCCOCCOCCOCCOCCO1"),
    ("cyclododecane", "C1CCCCCCCCCCC1"),
]


def program_radii():
    """Van der Waals radius by atomic number, as the program's float table holds it."""
    text = open(os.path.join(ROOT, "src", "model", "elements_data.cpp")).read()
    radii = {}
    for m in re.finditer(r'\{"(\w+)",\s*(\d+),\s*[-\d.eE]+f?,\s*[-\d.eE]+f?,\s*([-\d.eE]+)f?', text):
        radii[int(m.group(2))] = float(np.float32(float(m.group(3))))
    return radii


def embed(smiles):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = 42
    if AllChem.EmbedMolecule(mol, params) != 0:
        raise RuntimeError("embedding failed: " + smiles)
    AllChem.MMFFOptimizeMolecule(mol, maxIters=2000)
    return mol


def water_dimer():
    """Two waters at a hydrogen-bond distance (O...O 2.91 A, the donor's H on the
    line), in one record."""
    mol = Chem.RWMol(Chem.AddHs(Chem.MolFromSmiles("O.O")))
    conf = Chem.Conformer(mol.GetNumAtoms())
    # RDKit orders the atoms O, O, then the hydrogens of the first and second O
    xyz = {0: (0.0, 0.0, 0.0), 1: (2.91, 0.0, 0.0),
           2: (0.9572, 0.0, 0.0), 3: (-0.2400, 0.9266, 0.0),
           4: (3.2300, 0.0, 0.9026), 5: (3.2300, 0.7817, -0.4513)}
    for i, p in xyz.items():
        conf.SetAtomPosition(i, p)
    mol.AddConformer(conf, assignId=True)
    return mol.GetMol()


def grid_volume(xyz, rad, h):
    """Cell volume times the number of cell centres inside the union of the balls."""
    lo = (xyz - rad[:, None]).min(axis=0) - h
    hi = (xyz + rad[:, None]).max(axis=0) + h
    n = np.ceil((hi - lo) / h).astype(int)
    xs = lo[0] + (np.arange(n[0]) + 0.5) * h
    ys = lo[1] + (np.arange(n[1]) + 0.5) * h
    zs = lo[2] + (np.arange(n[2]) + 0.5) * h
    count = 0
    for z in zs:
        dz = z - xyz[:, 2]
        near = np.nonzero(np.abs(dz) < rad)[0]
        if near.size == 0:
            continue
        slab = np.zeros((n[0], n[1]), dtype=bool)
        for i in near:
            rho2 = rad[i] ** 2 - dz[i] ** 2
            rho = np.sqrt(rho2)
            i0 = max(0, int(np.floor((xyz[i, 0] - rho - lo[0]) / h)))
            i1 = min(n[0], int(np.ceil((xyz[i, 0] + rho - lo[0]) / h)) + 1)
            j0 = max(0, int(np.floor((xyz[i, 1] - rho - lo[1]) / h)))
            j1 = min(n[1], int(np.ceil((xyz[i, 1] + rho - lo[1]) / h)) + 1)
            dx = xs[i0:i1] - xyz[i, 0]
            dy = ys[j0:j1] - xyz[i, 1]
            slab[i0:i1, j0:j1] |= (dx[:, None] ** 2 + dy[None, :] ** 2) <= rho2
        count += int(slab.sum())
    return count * h ** 3


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--spacing", type=float, default=0.025)
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    radii = program_radii()
    moldir = os.path.join(OUT, "molecules")
    os.makedirs(moldir, exist_ok=True)
    rows = []
    todo = MOLECULES + [("waterdimer", None)]
    for name, smiles in todo:
        if args.names and name not in args.names:
            continue
        path = os.path.join(moldir, name + ".mol")
        if os.path.exists(path):
            mol = Chem.MolFromMolFile(path, removeHs=False)
        else:
            mol = water_dimer() if smiles is None else embed(smiles)
            mol.SetProp("_Name", name)
            Chem.MolToMolFile(mol, path)
            mol = Chem.MolFromMolFile(path, removeHs=False)  # the coordinates as written
        xyz = mol.GetConformer().GetPositions()
        rad = np.array([radii[a.GetAtomicNum()] for a in mol.GetAtoms()])
        v1 = grid_volume(xyz, rad, args.spacing)
        v2 = grid_volume(xyz, rad + 1.4, args.spacing)
        rows.append((name, v1, v2))
        print(f"{name:14s} {v1:14.4f} {v2:14.4f}", file=sys.stderr)
    if args.names:
        return
    with open(os.path.join(OUT, "grid_volumes.txt"), "w") as f:
        f.write("# Volumes (A^3) of the union of the atom spheres by counting cell centres of a\n")
        f.write(f"# {args.spacing} A grid: van der Waals radii, and radii grown by a 1.4 A probe.\n")
        f.write("# Made by: /usr/bin/python3 tools/surface_reference.py\n")
        f.write("# name vdw_volume accessible_volume_1.4\n")
        for name, v1, v2 in rows:
            f.write(f"{name} {v1:.6f} {v2:.6f}\n")


if __name__ == "__main__":
    main()
