#!/usr/bin/python3
"""Writes the molecule sets of the TKF lone-pair and linear-rotor checks
(tests/compute/vibrate_test.cpp): RDKit (Debian python3-rdkit) embeds each
with hydrogens (ETKDG v3, fixed seed) and minimises it under MMFF94 (UFF
where MMFF94 has no types: HCl) to a gradient of 1e-8; the record's title is
the molecule's name.

lone_pair_set.sdf: molecules with N, O or S, which carry TKF lone pairs.
linear_set.sdf: linear molecules.
rotor_set.sdf: non-linear molecules of several point groups.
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
        ("pyrrole", "c1cc[nH]c1"),
        ("methanol", "CO"),
        ("furan", "c1ccoc1"),
        ("thiazole", "c1cscn1"),
        ("nitromethane", "C[N+](=O)[O-]"),
        ("urea", "NC(N)=O"),
        ("hydrogen_peroxide", "OO"),
        ("morpholine", "C1COCCN1"),
    ],
    "linear_set.sdf": [
        ("carbon_dioxide", "O=C=O"),
        ("hydrogen_cyanide", "C#N"),
        ("acetylene", "C#C"),
        ("diacetylene", "C#CC#C"),
        ("carbonyl_sulfide", "O=C=S"),
        ("carbon_disulfide", "S=C=S"),
        ("nitrous_oxide", "[N-]=[N+]=O"),
        ("cyanoacetylene", "C#CC#N"),
        ("cyanogen", "N#CC#N"),
        ("dicyanoacetylene", "N#CC#CC#N"),
        ("hydrogen_chloride", "Cl"),
        ("nitrogen", "N#N"),
    ],
    "rotor_set.sdf": [
        ("water", "O"),
        ("ammonia", "N"),
        ("methane", "C"),
        ("allene", "C=C=C"),
        ("chloroform", "ClC(Cl)Cl"),
        ("hexafluorobenzene", "Fc1c(F)c(F)c(F)c(F)c1F"),
        ("adamantane", "C1C2CC3CC1CC(C2)C3"),
        ("coronene", "c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61"),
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
            ff = (AllChem.MMFFGetMoleculeForceField(mol, props) if props is not None
                  else AllChem.UFFGetMoleculeForceField(mol))
            ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-14)
            mol.SetProp("_Name", name)
            w.write(mol)
        w.close()


if __name__ == "__main__":
    main()
