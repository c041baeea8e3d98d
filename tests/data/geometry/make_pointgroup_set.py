#!/usr/bin/python3
"""Writes pointgroup_set.sdf, the molecules of the point-group check
(tests/geometry/ptgrp_test.cpp, tests/compute/vibrate_test.cpp): RDKit
(Debian python3-rdkit) embeds each with hydrogens (ETKDG v3, fixed seed) and
minimises it under MMFF94 to a gradient of 1e-8; the record's title is the
molecule's name. Rings that ETKDG may embed as a twist boat (LOWEST) take
the lowest of 30 conformers, minimised alike."""

import os

from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.ForceField import rdForceField  # noqa: F401

HERE = os.path.dirname(os.path.abspath(__file__))

MOLECULES = [
    ("water", "O"),
    ("ammonia", "N"),
    ("methane", "C"),
    ("chloromethane", "CCl"),
    ("dichloromethane", "ClCCl"),
    ("tetrachloromethane", "ClC(Cl)(Cl)Cl"),
    ("neopentane", "CC(C)(C)C"),
    ("formaldehyde", "C=O"),
    ("methanol", "CO"),
    ("ethylene", "C=C"),
    ("ethane", "CC"),
    ("allene", "C=C=C"),
    ("trans_diazene", "[H]/N=N/[H]"),
    ("cis_diazene", "[H]/N=N\\[H]"),
    ("trans_dichloroethene", "Cl/C=C/Cl"),
    ("hydrogen_peroxide", "OO"),
    ("bromochlorofluoromethane", "FC(Cl)Br"),
    ("cyclopropane", "C1CC1"),
    ("cyclohexane", "C1CCCCC1"),
    ("benzene", "c1ccccc1"),
    ("naphthalene", "c1ccc2ccccc2c1"),
    ("spiropentane", "C1CC12CC2"),
    ("adamantane", "C1C2CC3CC1CC(C2)C3"),
    ("urotropine", "C1N2CN3CN1CN(C2)C3"),
    ("cubane", "C12C3C4C1C5C2C3C45"),
    ("carbon_dioxide", "O=C=O"),
    ("hydrogen_cyanide", "C#N"),
    ("acetylene", "C#C"),
    ("trans_decalin", "C1CC[C@@H]2CCCC[C@H]2C1"),
    ("dioxane", "C1COCCO1"),
    ("bicyclooctane", "C1CC2CCC1CC2"),
    ("norbornane", "C1CC2CCC1C2"),
    ("pyrazine", "c1cnccn1"),
    ("triazine", "c1ncncn1"),
    ("hexafluorobenzene", "Fc1c(F)c(F)c(F)c(F)c1F"),
    ("benzoquinone", "O=C1C=CC(=O)C=C1"),
    ("trimethylamine", "CN(C)C"),
    ("isobutane", "CC(C)C"),
    ("tetramethylsilane", "C[Si](C)(C)C"),
    ("ethylene_oxide", "C1CO1"),
    ("cyclobutane", "C1CCC1"),
    ("dimethylacetylene", "CC#CC"),
    ("thiophene", "c1ccsc1"),
    ("coronene", "c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61"),
]

LOWEST = {"trans_decalin", "dioxane"}


def main():
    w = Chem.SDWriter(os.path.join(HERE, "pointgroup_set.sdf"))
    for name, smiles in MOLECULES:
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 0xf00d
        props = None
        if name in LOWEST:
            ids = list(AllChem.EmbedMultipleConfs(mol, numConfs=30, params=params))
            props = AllChem.MMFFGetMoleculeProperties(mol)
            best = min(ids, key=lambda c: AllChem.MMFFGetMoleculeForceField(
                mol, props, confId=c).CalcEnergy())
            mol = Chem.Mol(mol, confId=best)
        else:
            assert AllChem.EmbedMolecule(mol, params) == 0, name
        props = AllChem.MMFFGetMoleculeProperties(mol)
        ff = AllChem.MMFFGetMoleculeForceField(mol, props)
        ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-14)
        mol.SetProp("_Name", name)
        w.write(mol)
    w.close()


if __name__ == "__main__":
    main()
