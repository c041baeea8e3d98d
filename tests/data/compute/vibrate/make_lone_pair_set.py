#!/usr/bin/python3
"""Writes the molecule sets of the TKF lone-pair and linear-rotor checks
(tests/compute/vibrate_test.cpp): RDKit (Debian python3-rdkit) embeds each
with hydrogens (ETKDG v3, fixed seed) and minimises it under MMFF94 to a
gradient of 1e-8; the record's title is the molecule's name.

lone_pair_set.sdf: molecules with N, O or S, which carry TKF lone pairs.
linear_set.sdf: linear molecules.
pi_set.sdf: conjugated molecules for the pi calculation under TKF."""

import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))

SETS = {
    "lone_pair_set.sdf": [
        ("ethanol", "CCO"),
        ("hydrogen_cyanide", "C#N"),
        ("dimethyl_ether", "COC"),
        ("acetone", "CC(C)=O"),
        ("pyridine", "c1ccncc1"),
        ("thiophene", "c1ccsc1"),
        ("dimethyl_sulfoxide", "CS(C)=O"),
        ("acetamide", "CC(N)=O"),
        ("water", "O"),
        ("methylamine", "CN"),
    ],
    "linear_set.sdf": [
        ("carbon_dioxide", "O=C=O"),
        ("hydrogen_cyanide", "C#N"),
        ("acetylene", "C#C"),
        ("diacetylene", "C#CC#C"),
    ],
    "pi_set.sdf": [
        ("phenylacetylene", "C#Cc1ccccc1"),
    ],
}


def main():
    for fname, molecules in SETS.items():
        w = Chem.SDWriter(os.path.join(HERE, fname))
        for name, smiles in molecules:
            mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
            params = AllChem.ETKDGv3()
            params.randomSeed = 0xf00d
            assert AllChem.EmbedMolecule(mol, params) == 0, name
            props = AllChem.MMFFGetMoleculeProperties(mol)
            ff = AllChem.MMFFGetMoleculeForceField(mol, props)
            ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-14)
            mol.SetProp("_Name", name)
            w.write(mol)
        w.close()


if __name__ == "__main__":
    main()
