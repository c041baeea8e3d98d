#!/usr/bin/python3
"""Writes hof_set.sdf, the starting conformers of the heat-of-formation check
(tests/compute/heat_nist_test.cpp) and of the increment fit
(tools/heatfit/fit_hof.py), from the molecules of nist_hof.tsv.

Per molecule RDKit (Debian python3-rdkit) embeds up to 30 conformers
(ETKDG v3, fixed seed), minimises them under RDKit's MMFF94 and keeps the
distinct ones (heavy-atom RMSD above 0.3 A and energy more than 0.05 kcal/mol
apart) within 4 kcal/mol of the lowest, at most 6, lowest first; then the
extended conformer (every open-chain heavy-atom torsion set to 180 degrees and
minimised the same way) when it is distinct from those and within the same
window: random embedding rarely finds the all-anti chain of an alkane of nine
carbons or more, which is its lowest conformer. Every record's title
is the molecule's name; the program minimises each conformer under the field
and takes the lowest."""

import os

from rdkit import Chem
from rdkit.Chem import AllChem, rdMolAlign, rdMolTransforms

HERE = os.path.dirname(os.path.abspath(__file__))


def molecules():
    for line in open(os.path.join(HERE, "nist_hof.tsv"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        f = line.rstrip("\n").split("\t")
        yield f[0], f[1]


def conformers(smiles):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = 0xf00d
    ids = list(AllChem.EmbedMultipleConfs(mol, numConfs=30, params=params))
    res = AllChem.MMFFOptimizeMoleculeConfs(mol, maxIters=5000)
    energies = sorted((res[i][1], cid) for i, cid in enumerate(ids))
    heavy = Chem.RemoveHs(mol)
    kept = []
    for e, cid in energies:
        if e > energies[0][0] + 4.0 or len(kept) == 6:
            break
        same = False
        for e2, c2 in kept:
            if abs(e - e2) < 0.05 or rdMolAlign.GetBestRMS(heavy, heavy, c2, cid) < 0.3:
                same = True
                break
        if not same:
            kept.append((e, cid))
    ext = extended(mol, params)
    if ext is not None:
        AllChem.MMFFOptimizeMolecule(mol, confId=ext, maxIters=5000)
        props = AllChem.MMFFGetMoleculeProperties(mol)
        e = AllChem.MMFFGetMoleculeForceField(mol, props, confId=ext).CalcEnergy()
        heavy = Chem.RemoveHs(mol)
        if e <= energies[0][0] + 4.0 and not any(
                abs(e - e2) < 0.05 or rdMolAlign.GetBestRMS(heavy, heavy, c2, ext) < 0.3
                for e2, c2 in kept):
            kept.append((e, ext))
    return mol, [cid for _, cid in kept]


def extended(mol, params):
    """Adds a conformer with every open-chain heavy-atom torsion anti; its id,
    or None when the molecule has no such torsion."""
    quads = []
    for b in mol.GetBonds():
        if b.IsInRing() or b.GetBondType() != Chem.BondType.SINGLE:
            continue
        j, k = b.GetBeginAtom(), b.GetEndAtom()
        ends = []
        for a, other in ((j, k), (k, j)):
            heavy = [n.GetIdx() for n in a.GetNeighbors()
                     if n.GetAtomicNum() > 1 and n.GetIdx() != other.GetIdx()]
            ends.append(min(heavy) if heavy else None)
        if None not in ends:
            quads.append((ends[0], j.GetIdx(), k.GetIdx(), ends[1]))
    if not quads:
        return None
    probe = Chem.Mol(mol)
    probe.RemoveAllConformers()
    if AllChem.EmbedMolecule(probe, params) < 0:
        return None
    conf = probe.GetConformer()
    for a, b, c, d in quads:
        rdMolTransforms.SetDihedralDeg(conf, a, b, c, d, 180.0)
    return mol.AddConformer(Chem.Conformer(conf), assignId=True)


def main():
    w = Chem.SDWriter(os.path.join(HERE, "hof_set.sdf"))
    for name, smiles in molecules():
        mol, ids = conformers(smiles)
        mol.SetProp("_Name", name)
        for cid in ids:
            w.write(mol, confId=cid)
        print(name, len(ids))
    w.close()


if __name__ == "__main__":
    main()
