#!/usr/bin/python3
"""Writes salts.sdf, the salts, ion pairs, zwitterions and small charged or
neutral molecules of the per-molecule charge tests: RDKit ETKDG coordinates
(seeded), the ions of one record kept at least 4 Å
apart so that none starts on top of another. The title of each record is its
name; the formal charges are those of the SMILES.

    /usr/bin/python3 tests/data/terms/make_salts.py
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Geometry import Point3D

STRUCTURES = [
    ("sodium acetate", "CC(=O)[O-].[Na+]"),
    ("ammonium nitrate", "[NH4+].[O-][N+](=O)[O-]"),
    ("methylammonium chloride", "C[NH3+].[Cl-]"),
    ("imidazolium chloride", "c1c[nH+]c[nH]1.[Cl-]"),
    ("glycine zwitterion", "[NH3+]CC(=O)[O-]"),
    ("diammonium oxalate", "[NH4+].[NH4+].[O-]C(=O)C(=O)[O-]"),
    ("ammonium perchlorate", "[NH4+].[O-][Cl+3]([O-])([O-])[O-]"),
    ("potassium methanesulfonate", "CS(=O)(=O)[O-].[K+]"),
    ("methylammonium acetate", "C[NH3+].CC(=O)[O-]"),
    ("tetramethylammonium bromide", "C[N+](C)(C)C.[Br-]"),
    ("ethanol water", "CCO.O"),
    ("N,O-dimethoxyamine", "CONOC"),
    ("acetic acid", "CC(=O)O"),
]


def spread(mol):
    """Moves each fragment after the first along x until its atoms keep 4 Å
    from every atom placed before."""
    conf = mol.GetConformer()
    placed = []
    for frag in Chem.GetMolFrags(mol):
        shift = 0.0
        while True:
            pts = [conf.GetAtomPosition(i) for i in frag]
            if all((p.x + shift - q.x) ** 2 + (p.y - q.y) ** 2 + (p.z - q.z) ** 2 >= 16.0
                   for p in pts for q in placed):
                break
            shift += 0.5
        for i in frag:
            p = conf.GetAtomPosition(i)
            conf.SetAtomPosition(i, Point3D(p.x + shift, p.y, p.z))
        placed += [conf.GetAtomPosition(i) for i in frag]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with Chem.SDWriter(os.path.join(here, "salts.sdf")) as w:
        for title, smiles in STRUCTURES:
            mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
            params = AllChem.ETKDGv3()
            params.randomSeed = 7
            if AllChem.EmbedMolecule(mol, params) != 0:
                raise SystemExit("no coordinates for " + smiles)
            spread(mol)
            mol.SetProp("_Name", title)
            w.write(mol)


if __name__ == "__main__":
    main()
