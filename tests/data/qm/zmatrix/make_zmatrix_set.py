#!/usr/bin/python3
"""Writes zmatrix_set.sdf, the molecules the z-matrix writers are checked on
(tests/qm/zmatrix_roundtrip_test.cpp): drugs, rings, metal carbonyls and
ammines, and many with atoms on a line (nitriles, alkynes, allenes,
polyynes, isocyanides, azides), some of them starting with three atoms on
one line.

RDKit (Debian python3-rdkit) embeds each molecule (ETKDG v3, fixed seed) and
minimises it under MMFF94 where MMFF has parameters (UFF otherwise); the
title of each record is its SMILES. Combinations that are no valid SMILES
(a group that cannot stand first) are left out."""

import itertools
import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))

DRUGS = [
    "CC(=O)Oc1ccccc1C(=O)O", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", "CC(C)Cc1ccc(cc1)C(C)C(=O)O",
    "CC(=O)Nc1ccc(O)cc1", "CN1CCC[C@H]1c1cccnc1", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc21",
    "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl", "CN(C)CCCN1c2ccccc2CCc2ccccc21",
    "CC12CCC3c4ccc(O)cc4CCC3C1CCC2O", "NC(=O)N", "O=C(O)c1ccccc1O",
    "CC(C)NCC(O)COc1cccc2ccccc12", "Clc1ccc(cc1)C(c1ccccc1)N1CCN(CC1)CCOCC(=O)O",
    "CN1CCN(CC1)C(c1ccccc1)c1ccc(Cl)cc1", "OCC1OC(O)C(O)C(O)C1O",
    "CC(=O)OCC(=O)C1(O)CCC2C3CCC4=CC(=O)C=CC4(C)C3C(O)CC21C",
    "N#Cc1ccc(cc1)C(c1ccc(cc1)C#N)n1cncn1", "CC#CC(=O)N1CCC(CC1)n1c2ncnc(N)c2c(n1)-c1ccc(Oc2ccccc2)cc1",
    "C#Cc1cccc(Nc2ncnc3cc(OCCOC)c(OCCOC)cc23)c1", "CCC#CC(O)(c1ccccc1)C1CCCCC1",
    "N#CCC(C1CCCC1)n1cc(cn1)-c1ncnc2[nH]ccc12", "CN(C)C(=N)N=C(N)N",
    "COc1ccc2[nH]c(nc2c1)S(=O)Cc1ncc(C)c(OC)c1C", "O=C1CCC(N1)C(=O)O",
    "CC(=O)C=C=CC", "C#CCN(C)Cc1ccccc1", "N#CC(C)(C)N=NC(C)(C)C#N",
]

RINGS = [
    "C1CC1", "C1CCC1", "C1CCCC1", "C1CCCCC1", "C1CCCCCC1", "c1ccccc1", "c1ccc2ccccc2c1",
    "c1ccc2cc3ccccc3cc2c1", "c1ccncc1", "c1cc[nH]c1", "c1ccoc1", "c1ccsc1", "C1=CC=CC=CC=C1",
    "C1CC2CCC1C2", "C12C3C4C1C5C2C3C45", "C1CCC2(CC1)CCCC2", "O1CCOCC1", "C1CCNCC1",
    "c1ccc(cc1)-c1ccccc1", "C1#CCCCCC1", "C1=C=CCCCCC1", "c1ccc2c(c1)C#Cc1ccccc1C#C2",
]

LINEAR = [
    "C#C", "C#N", "N#CC#N", "C#CC#C", "C#CC#CC#C", "C#CC#CC#CC#C", "N#CC#CC#N", "NC#N",
    "O=C=O", "S=C=S", "O=C=C=C=O", "C=C=C", "C=C=C=C", "C=C=C=C=C", "[N-]=[N+]=N",
    "CC#N", "CC#C", "CC#CC", "CC#CC#CC", "N#CC#C", "FC#CF", "ClC#CCl", "BrC#N", "N#CC#CC",
    "[C-]#[O+]", "O=C=S", "N#N", "[N-]=[N+]=O", "CN=C=O", "CN=C=S", "C[N+]#[C-]",
    "N#CCC#N", "N#CCCC#N", "CC#CCC#CC", "C#CC=C=C", "CC(C)=C=C(C)C", "CC=C=CC",
    "FC(F)=C=C(F)F", "C(#N)C(C#N)C#N", "CCCCCCCCCC", "CCCCCCCCCCCCCCCC", "OCCOCCOCCO",
]

METALS = [
    "[Ni](=C=O)(=C=O)(=C=O)=C=O", "[Fe](=C=O)(=C=O)(=C=O)(=C=O)=C=O",
    "[Cr](=C=O)(=C=O)(=C=O)(=C=O)(=C=O)=C=O", "N#C[Au]C#N", "N#C[Ag]C#N",
    "[NH3][Cu]([NH3])([NH3])[NH3]", "Cl[Zn]Cl", "Cl[Hg]Cl", "C[Hg]C", "C[Zn]C",
    "[NH3][Pt](Cl)(Cl)[NH3]", "N#C[Hg]C#N", "C#C[Cu]", "CC#C[Ag]",
]

GROUPS = [
    "", "C", "CC", "C(C)C", "C(C)(C)C", "c1ccccc1", "OC", "N(C)C", "Cl", "F", "Br", "C(F)(F)F",
    "C=O", "C(=O)O", "C(=O)OC", "C=C", "C1CC1", "c1ccncc1", "CO", "CCl", "[Si](C)(C)C", "SC",
]


def alkyne_and_nitrile_set():
    out = []
    for g in GROUPS:
        out.append(g + "C#N")
        out.append("N#C" + g)
        out.append(g + "[N+]#[C-]")
        out.append(g + "N=[N+]=[N-]")
    for a, b in itertools.combinations_with_replacement(GROUPS[:14], 2):
        out.append(a + "C#C" + b)
    for a, b in itertools.combinations_with_replacement(GROUPS[:10], 2):
        out.append("C(" + a + ")=C=C" + b if a else "C=C=C" + b)
        out.append(a + "C#CC#C" + b)
    return out


def embed(smiles):
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        return None  # a group that cannot stand first
    mol = Chem.AddHs(mol)
    params = AllChem.ETKDGv3()
    params.randomSeed = 0xbeef
    if AllChem.EmbedMolecule(mol, params) != 0:
        params.useRandomCoords = True
        if AllChem.EmbedMolecule(mol, params) != 0:
            return None
    if AllChem.MMFFHasAllMoleculeParams(mol):
        AllChem.MMFFOptimizeMolecule(mol, maxIters=2000)
    elif AllChem.UFFHasAllMoleculeParams(mol):
        AllChem.UFFOptimizeMolecule(mol, maxIters=2000)
    mol.SetProp("_Name", smiles)
    return mol


def main():
    seen = set()
    writer = Chem.SDWriter(os.path.join(HERE, "zmatrix_set.sdf"))
    n = 0
    for smiles in DRUGS + RINGS + LINEAR + METALS + alkyne_and_nitrile_set():
        if smiles in seen:
            continue
        seen.add(smiles)
        mol = embed(smiles)
        if mol is None:
            print("not embedded:", smiles)
            continue
        writer.write(mol)
        n += 1
    writer.close()
    print(n, "molecules")


if __name__ == "__main__":
    main()
