#!/usr/bin/python3
"""Regenerates opls_catalogue.sdf, the molecules of the OPLS-AA charge
catalogue (tools/prmconv/tables/oplsaa_charge_molecules.tsv), with RDKit
(Debian's python3-rdkit), run once by hand:

    /usr/bin/python3 tests/data/compute/make_opls_catalogue.py

One record per catalogue row, titled with its name, in catalogue order: the
row's SMILES without its atom maps, with hydrogens, embedded by ETKDG (fixed
seed) and relaxed with MMFF94, Kekule bonds and formal charges. The capped
residues keep their caps (acetyl, N-methylamide); a cystine is written whole,
as two copies of its residue joined by the disulfide, in place of the methyl
partner that the catalogue uses as its cap."""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
TABLE = os.path.join(ROOT, "tools", "prmconv", "tables", "oplsaa_charge_molecules.tsv")
OUT = os.path.join(HERE, "opls_catalogue.sdf")

# Atom maps of the disulfide partner of a cystine (its S and CH3) and of the
# residue's own sulfur.
PARTNER = (1145, 1155)
SG = 145


def rows():
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.strip() and not line.lstrip().startswith("#"):
                smiles, _, name = line.split("\t")[:3]
                yield smiles, name


def heavy_molecule(smiles):
    m = Chem.MolFromSmiles(smiles)
    maps = {a.GetAtomMapNum() for a in m.GetAtoms()}
    if PARTNER[0] in maps:
        rw = Chem.RWMol(m)
        for i in sorted((a.GetIdx() for a in m.GetAtoms() if a.GetAtomMapNum() in PARTNER),
                        reverse=True):
            rw.RemoveAtom(i)
        half = rw.GetMol()
        n = half.GetNumAtoms()
        sg = [a.GetIdx() for a in half.GetAtoms() if a.GetAtomMapNum() == SG][0]
        rw = Chem.RWMol(Chem.CombineMols(half, half))
        rw.AddBond(sg, sg + n, Chem.BondType.SINGLE)
        m = rw.GetMol()
    for a in m.GetAtoms():
        a.SetAtomMapNum(0)
    m = Chem.MolFromSmiles(Chem.MolToSmiles(m))
    return m


def main():
    w = Chem.SDWriter(OUT)
    w.SetKekulize(True)
    for smiles, name in rows():
        m = Chem.AddHs(heavy_molecule(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 20261215
        if AllChem.EmbedMolecule(m, params) != 0:
            raise RuntimeError(f"{name}: no embedding")
        if m.GetNumAtoms() > 1:
            AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
        m.SetProp("_Name", name)
        w.write(m)
    w.close()


if __name__ == "__main__":
    main()
