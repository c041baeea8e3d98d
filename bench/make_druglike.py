#!/usr/bin/python3
"""Builds bench/data/druglike_800.sdf once with RDKit (Debian's python3-rdkit):
about 800 drug-like and small organic molecules with hydrogens and 3D
coordinates, made by joining ring systems (benzenes, pyridines, azoles,
saturated heterocycles, fused rings) with linkers and substituents that
include charged groups (carboxylates, ammonium, amidinium, guanidinium),
amides, sulfonamides, esters and halogens. No metals. Every molecule is one
that RDKit's MMFF94 types, embedded (ETKDG, fixed seed) and pre-optimised, so
the file is the same on every run:

    /usr/bin/python3 bench/make_druglike.py
"""
import os
import random

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
OUT = os.path.join(HERE, "druglike_800.sdf")
TARGET = 800

# Ring systems with one attachment point [*:1] and, where given, a second [*:2].
RINGS = [
    "c1ccc([*:1])cc1", "c1cc([*:1])ccc1[*:2]", "c1ccc([*:1])nc1", "c1cc([*:1])ncc1[*:2]",
    "c1cnc([*:1])nc1", "c1cc([*:1])sc1", "c1cc([*:1])oc1", "c1c[nH]c([*:1])c1",
    "n1ccn([*:1])c1", "c1nc([*:1])sc1", "c1nnc([*:1])o1", "c1ccc2c(c1)cc([*:1])[nH]2",
    "c1ccc2c(c1)ncc([*:1])n2", "c1ccc2c(c1)oc([*:1])n2", "c1ccc2c(c1)cccc2[*:1]",
    "C1CCN([*:1])CC1", "C1COCCN1[*:1]", "C1CN([*:2])CCN1[*:1]", "C1CCC([*:1])CC1",
    "C1CC([*:1])C1", "C1CCOC1[*:1]", "O=C1CCC([*:1])N1", "c1cc(F)c([*:1])cc1[*:2]",
    "c1cc(Cl)cc([*:1])c1", "Cc1cc([*:1])no1", "c1ccc2[nH]ncc2c1[*:1]",
    "O=c1[nH]c(=O)cc([*:1])[nH]1", "c1cn2ccccc2c1[*:1]",
]
LINKERS = [
    "[*:1][*:2]", "[*:1]C[*:2]", "[*:1]CC[*:2]", "[*:1]C(=O)N[*:2]", "[*:1]NC(=O)[*:2]",
    "[*:1]O[*:2]", "[*:1]OC[*:2]", "[*:1]S(=O)(=O)N[*:2]", "[*:1]NS(=O)(=O)[*:2]",
    "[*:1]C(=O)[*:2]", "[*:1]N[*:2]", "[*:1]C(=O)O[*:2]", "[*:1]C=C[*:2]", "[*:1]C#C[*:2]",
    "[*:1]CN(C)[*:2]", "[*:1]C(O)[*:2]", "[*:1]NC(=O)N[*:2]", "[*:1]S[*:2]",
]
SUBSTITUENTS = [
    "[*:1][H]", "[*:1]C", "[*:1]CC", "[*:1]F", "[*:1]Cl", "[*:1]Br", "[*:1]C(F)(F)F",
    "[*:1]OC", "[*:1]O", "[*:1]N", "[*:1]C#N", "[*:1][N+](=O)[O-]", "[*:1]C(=O)[O-]",
    "[*:1]CC(=O)[O-]", "[*:1]CC[NH3+]", "[*:1]C[NH+](C)C", "[*:1]C(=[NH2+])N",
    "[*:1]NC(=[NH2+])N", "[*:1]C(N)=O", "[*:1]S(N)(=O)=O", "[*:1]C(=O)OC", "[*:1]CO",
    "[*:1]C(C)C", "[*:1]C1CC1", "[*:1]OC(F)F", "[*:1]SC", "[*:1]N(C)C", "[*:1]NC(C)=O",
    "[*:1]CCO", "[*:1]C(=O)C",
]
# Small organic molecules taken whole.
SMALL = [
    "CCO", "CC(=O)O", "CC(=O)[O-]", "C[NH3+]", "CC(C)O", "c1ccccc1", "c1ccncc1", "CC#N",
    "CS(C)=O", "CC(=O)NC", "OC(=O)CC(O)(CC(=O)O)C(=O)O", "NCC(=O)O", "[NH3+]CC(=O)[O-]",
    "CC(C)CC(N)C(=O)O", "C1CCOC1", "O=C1CCCN1", "c1ccoc1", "c1cc[nH]c1", "CN1CCCC1",
    "OCC(O)CO", "CC(=O)OC", "ClCCl", "FC(F)(F)C(=O)O", "C=CC=O", "CCCCCC", "CC(C)(C)O",
    "Nc1ccccc1", "Oc1ccccc1", "Cc1ccccc1C", "O=Cc1ccccc1", "NC(=O)N", "CN(C)C=O",
    "C1CC[NH2+]CC1", "NC(=[NH2+])N", "c1cnc2ccccc2c1", "O=C(O)c1ccccc1O", "CCN(CC)CC",
]


def join(core, linker, ring2, sub1, sub2):
    """Core ring [*:1]-linker-ring2, remaining open points capped by substituents."""
    # molzip joins equal map numbers between fragments.
    pieces = [core, linker.replace("[*:2]", "[*:3]"),
              ring2.replace("[*:1]", "[*:3]").replace("[*:2]", "[*:4]")]
    smi = ".".join(pieces)
    mol = Chem.MolFromSmiles(smi)
    if mol is None:
        return None
    try:
        mol = Chem.molzip(mol)
    except Exception:
        return None
    # Cap what is left open: [*:2] and [*:4].
    for mapno, sub in ((2, sub1), (4, sub2)):
        if any(a.GetAtomMapNum() == mapno for a in mol.GetAtoms()):
            frag = Chem.MolFromSmiles(sub.replace("[*:1]", "[*:%d]" % mapno))
            if frag is None:
                return None
            try:
                mol = Chem.molzip(mol, frag)
            except Exception:
                return None
    smi = Chem.MolToSmiles(mol)
    return smi if "*" not in smi else None


def build(smiles, seed):
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        return None
    mol = Chem.AddHs(mol)
    if mol.GetNumAtoms() > 80:
        return None
    if not AllChem.MMFFHasAllMoleculeParams(mol):
        return None
    params = AllChem.ETKDGv3()
    params.randomSeed = seed
    if AllChem.EmbedMolecule(mol, params) != 0:
        return None
    AllChem.MMFFOptimizeMolecule(mol, maxIters=200)
    return mol


def main():
    rng = random.Random(20261215)
    seen, mols = set(), []
    for s in SMALL:
        m = build(s, len(mols) + 1)
        if m is not None and Chem.MolToSmiles(Chem.RemoveHs(m)) not in seen:
            seen.add(Chem.MolToSmiles(Chem.RemoveHs(m)))
            m.SetProp("_Name", "small_%d" % len(mols))
            mols.append(m)
    tries = 0
    while len(mols) < TARGET and tries < 20000:
        tries += 1
        smi = join(rng.choice(RINGS), rng.choice(LINKERS), rng.choice(RINGS),
                   rng.choice(SUBSTITUENTS), rng.choice(SUBSTITUENTS))
        if smi is None or smi in seen:
            continue
        m = build(smi, len(mols) + 1)
        if m is None:
            continue
        seen.add(smi)
        m.SetProp("_Name", "drug_%d" % len(mols))
        mols.append(m)
    os.makedirs(HERE, exist_ok=True)
    w = Chem.SDWriter(OUT)
    for m in mols:
        w.write(m)
    w.close()
    print("%d molecules, %d to %d atoms -> %s" %
          (len(mols), min(m.GetNumAtoms() for m in mols), max(m.GetNumAtoms() for m in mols), OUT))


if __name__ == "__main__":
    main()
