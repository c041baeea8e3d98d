#!/usr/bin/python3
"""Makes the references of the charge-separated writings, run once by hand
after make_mmff_writings.py and make_mmff_classes.py:

    /usr/bin/python3 tests/data/compute/make_mmff_sep_refs.py

RDKit's MMFF94 types, partial charges and energy terms of each record of
mmff_wide_sep.sdf and mmff_classes_sep.sdf, at the file geometry, written as
mmff_wide_sep.ref and mmff_classes_sep.ref in the layout of mmff_wide.ref.
They differ from the double-bond writing's references only where RDKit types
the molecule by how it is written: the oxygen of a sulfoxide written S+ O-
is 32 there (O=S, 7, when written S=O), and the oxygen and sulfur of a
sulfine written C=S+ O- are 32 and 15.
"""
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_mmff_writings as wide  # noqa: E402


def main():
    head = "# RDKit %s MMFF94 on the charge-separated writing, non-bonded threshold 100 A; " \
        "see make_mmff_sep_refs.py\n" % Chem.rdBase.rdkitVersion
    for sdf, out in (("mmff_wide_sep.sdf", "mmff_wide_sep.ref"),
                     ("mmff_classes_sep.sdf", "mmff_classes_sep.ref")):
        lines = []
        for mol in Chem.SDMolSupplier(os.path.join(HERE, sdf), removeHs=False):
            if mol is None:
                raise SystemExit("%s: a record RDKit cannot read" % sdf)
            name = mol.GetProp("_Name")
            lines += wide.ref_lines(name, mol, wide.reference(mol, name))
        with open(os.path.join(HERE, out), "w") as f:
            f.write(head + "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
