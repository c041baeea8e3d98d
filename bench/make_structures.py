#!/usr/bin/python3
"""Builds the structures of the engine benchmarks once, with RDKit and Open
Babel (Debian's python3-rdkit and openbabel), and writes them as Mol2 files,
which both the program's file hub and RDKit read:

    /usr/bin/python3 bench/make_structures.py

  drug_50.mol2        haloperidol, 49 atoms
  box_500.mol2        ethanol molecules on a jittered lattice, about 500 atoms
  box_5000.mol2       the same, about 5,000 atoms
  box_20000.mol2      the same, about 20,000 atoms
  peptide_2000.mol2   a 2,006-atom peptide of neutral residues

The boxes hold saturated molecules only, so that the typing driver types them
fully and both programs see the same MMFF94 atom types.
"""
import math
import os
import random
import subprocess
import tempfile

from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem.rdMolTransforms import TransformConformer

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def to_mol2(mol, name):
    """RDKit molecule -> Mol2 file by way of an SDF (V3000 above 999 atoms)."""
    with tempfile.NamedTemporaryFile("w", suffix=".sdf", delete=False) as f:
        f.write(Chem.MolToMolBlock(mol, forceV3000=mol.GetNumAtoms() > 999))
        f.write("$$$$\n")
        sdf = f.name
    out = os.path.join(HERE, name + ".mol2")
    subprocess.run(["obabel", sdf, "-O", out, "--title", name], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.unlink(sdf)
    back = Chem.MolFromMol2File(out, removeHs=False)
    if back is None or back.GetNumAtoms() != mol.GetNumAtoms():
        raise SystemExit("RDKit cannot read back " + out)
    if not AllChem.MMFFHasAllMoleculeParams(back):
        raise SystemExit("no MMFF94 parameters for " + out)
    print(name, back.GetNumAtoms(), "atoms")


def rotation(rnd):
    a, b, c = (rnd.uniform(0, 2 * math.pi) for _ in range(3))
    ca, sa, cb, sb, cc, sc = math.cos(a), math.sin(a), math.cos(b), math.sin(b), math.cos(c), math.sin(c)
    return [[ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc],
            [sa * cb, sa * sb * sc + ca * cc, sa * sb * cc - ca * sc],
            [-sb, cb * sc, cb * cc]]


def box(natoms, seed):
    unit = Chem.AddHs(Chem.MolFromSmiles("CCO"))
    AllChem.EmbedMolecule(unit, randomSeed=7)
    AllChem.MMFFOptimizeMolecule(unit)
    per = unit.GetNumAtoms()
    nmol = (natoms + per - 1) // per
    side = math.ceil(nmol ** (1.0 / 3.0))
    spacing = 4.9
    rnd = random.Random(seed)
    pos0 = unit.GetConformer().GetPositions()
    centre = pos0.mean(axis=0)
    combined = None
    k = 0
    for ix in range(side):
        for iy in range(side):
            for iz in range(side):
                if k == nmol:
                    break
                m = Chem.Mol(unit)
                r = rotation(rnd)
                t = [spacing * ix + rnd.uniform(-0.3, 0.3), spacing * iy + rnd.uniform(-0.3, 0.3),
                     spacing * iz + rnd.uniform(-0.3, 0.3)]
                conf = m.GetConformer()
                for i in range(per):
                    p = pos0[i] - centre
                    q = [sum(r[a][b] * p[b] for b in range(3)) + t[a] for a in range(3)]
                    conf.SetAtomPosition(i, q)
                combined = m if combined is None else Chem.CombineMols(combined, m)
                k += 1
    return combined


def peptide(target):
    # Neutral residues without five-membered aromatic rings (RDKit reads Open
    # Babel's Mol2 of those back unkekulised). The heavy atoms are embedded
    # and the hydrogens placed on them: embedding all 2,000 atoms at once
    # crashes RDKit 2022.09.
    seq = "GASLVTINQFYMAG" * 20
    for n in range(10, len(seq)):
        if Chem.AddHs(Chem.MolFromSequence(seq[:n])).GetNumAtoms() >= target:
            break
    heavy = Chem.MolFromSequence(seq[:n])
    params = AllChem.ETKDGv3()
    params.randomSeed = 11
    params.useRandomCoords = True
    if AllChem.EmbedMolecule(heavy, params) != 0:
        raise SystemExit("no embedding of the peptide")
    return Chem.AddHs(heavy, addCoords=True)


def main():
    os.makedirs(HERE, exist_ok=True)
    drug = Chem.AddHs(Chem.MolFromSmiles("OC1(CCN(CCCC(=O)c2ccc(F)cc2)CC1)c1ccc(Cl)cc1"))
    AllChem.EmbedMolecule(drug, randomSeed=3)
    to_mol2(drug, "drug_50")
    for n in (500, 5000, 20000):
        to_mol2(box(n, n), "box_%d" % n)
    to_mol2(peptide(2000), "peptide_2000")


if __name__ == "__main__":
    main()
