#!/usr/bin/python3
"""Regenerates the protein fixtures of the OPLS-AA residue charge test with
RDKit (Debian's python3-rdkit), run once by hand:

    /usr/bin/python3 tests/data/compute/make_peptides.py

Writes, as at pH 7 (N-terminal NH3+, C-terminal COO-, Lys and Arg
protonated, Asp and Glu deprotonated):
  crambin_ph7.sdf    crambin (PDB 1CRN, tests/data/formats/1CRN.pdb): bond
                     orders from RDKit's residue templates, hydrogens placed
                     by RDKit, three disulfides
  peptide_ph7.sdf    KWHMQDPEHRCGHF, embedded by ETKDG (random start, fixed
                     seed), with His 3 protonated (HIP), His 9 with H on ND1
                     (HID) and His 13 with H on NE2 (HIE)
Each file holds Kekule bonds and formal charges, and a data item "atoms" with
one line per atom: residue name, residue number and atom name (the
hydrogens' names are RDKit's)."""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)


def protonate(m, his=None):
    """pH 7 charges on a heavy-atom peptide; his maps residue number to
    'HID', 'HIE' or 'HIP'."""
    his = his or {}
    nums = [a.GetPDBResidueInfo().GetResidueNumber() for a in m.GetAtoms()]
    first, last = min(nums), max(nums)
    for a in m.GetAtoms():
        ri = a.GetPDBResidueInfo()
        res, num, name = ri.GetResidueName(), ri.GetResidueNumber(), ri.GetName().strip()
        double = [n for n in a.GetNeighbors()
                  if m.GetBondBetweenAtoms(a.GetIdx(), n.GetIdx()).GetBondTypeAsDouble() == 2]
        q = None
        if num == first and name == "N":
            q = 1
        elif num == last and name == "OXT":
            q = -1
        elif res == "LYS" and name == "NZ":
            q = 1
        elif res == "ARG" and name in ("NH1", "NH2") and double:
            q = 1
        elif res in ("ASP", "GLU") and name in ("OD1", "OD2", "OE1", "OE2") and not double:
            q = -1
        if q is not None:
            a.SetNoImplicit(False)
            a.SetNumExplicitHs(0)
            a.SetFormalCharge(q)
        elif res == "HIS" and name in ("ND1", "NE2"):
            form = his.get(num, "HIE")
            a.SetNoImplicit(True)
            h = form == "HIP" or (form == "HID") == (name == "ND1")
            a.SetNumExplicitHs(1 if h else 0)
            a.SetFormalCharge(1 if form == "HIP" and name == "ND1" else 0)
    Chem.SanitizeMol(m)
    return Chem.AddHs(m, addCoords=True, addResidueInfo=True)


def write_sdf(m, name, title):
    """The molecule (Kekule bonds, formal charges) with a data item "atoms":
    one line per atom with its residue name, residue number and atom name."""
    m.SetProp("_Name", title)
    lines = []
    for a in m.GetAtoms():
        ri = a.GetPDBResidueInfo()
        lines.append(f"{ri.GetResidueName()} {ri.GetResidueNumber()} {ri.GetName().strip()}")
    m.SetProp("atoms", "\n".join(lines))
    w = Chem.SDWriter(os.path.join(HERE, name))
    w.SetKekulize(True)
    w.write(m)
    w.close()


def main():
    crn = Chem.MolFromPDBFile(os.path.join(DATA, "formats", "1CRN.pdb"), removeHs=False)
    write_sdf(protonate(crn), "crambin_ph7.sdf", "crambin")

    pep = Chem.MolFromSequence("KWHMQDPEHRCGHF")
    pep = protonate(pep, {3: "HIP", 9: "HID", 13: "HIE"})
    params = AllChem.ETKDGv3()
    params.randomSeed = 11
    params.useRandomCoords = True
    if AllChem.EmbedMolecule(pep, params) != 0:
        raise SystemExit("peptide: embedding failed")
    write_sdf(pep, "peptide_ph7.sdf", "KWHMQDPEHRCGHF")


if __name__ == "__main__":
    main()
