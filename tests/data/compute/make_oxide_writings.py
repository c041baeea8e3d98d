#!/usr/bin/python3
"""Prints the table of tests/compute/mmff_oxide_writings_test.cpp, run by hand:

    /usr/bin/python3 tests/data/compute/make_oxide_writings.py

Sulfoxides, sulfones, sulfonamides, phosphine oxides, amine oxides and
nitrones, each written with double bonds and with separated charges: RDKit's
MMFF94 type and partial charge of every atom, in the atom order of
Chem.AddHs (the written atoms, then the hydrogens of each in turn).
"""
import rdkit
from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = [
    ("dimethyl sulfoxide", "CS(C)=O"),
    ("dimethyl sulfoxide", "C[S+](C)[O-]"),
    ("methyl phenyl sulfoxide", "CS(=O)c1ccccc1"),
    ("methyl phenyl sulfoxide", "C[S+]([O-])c1ccccc1"),
    ("N-methyl methanesulfinamide", "CNS(C)=O"),
    ("N-methyl methanesulfinamide", "CN[S+](C)[O-]"),
    ("methanesulfinyl chloride", "CS(Cl)=O"),
    ("methanesulfinyl chloride", "C[S+](Cl)[O-]"),
    ("dimethyl sulfite", "COS(=O)OC"),
    ("dimethyl sulfite", "CO[S+]([O-])OC"),
    ("dimethyl sulfone", "CS(C)(=O)=O"),
    ("dimethyl sulfone", "C[S+2](C)([O-])[O-]"),
    ("methanesulfonamide", "CS(N)(=O)=O"),
    ("methanesulfonamide", "C[S+2](N)([O-])[O-]"),
    ("trimethylphosphine oxide", "CP(C)(C)=O"),
    ("trimethylphosphine oxide", "C[P+](C)(C)[O-]"),
    ("trimethylamine N-oxide", "CN(C)(C)=O"),
    ("trimethylamine N-oxide", "C[N+](C)(C)[O-]"),
    ("N-methyl ethanal nitrone", "CC=N(C)=O"),
    ("N-methyl ethanal nitrone", "CC=[N+](C)[O-]"),
]


def main():
    print("// RDKit %s MMFF94 (make_oxide_writings.py)" % rdkit.__version__)
    for name, smi in MOLECULES:
        m = Chem.AddHs(Chem.MolFromSmiles(smi))
        p = AllChem.MMFFGetMoleculeProperties(m)
        n = m.GetNumAtoms()
        types = ", ".join(str(p.GetMMFFAtomType(i)) for i in range(n))
        charges = ", ".join("%.4f" % p.GetMMFFPartialCharge(i) for i in range(n))
        print('{"%s", "%s",\n {%s},\n {%s}},' % (name, smi.replace("\\", "\\\\"), types, charges))


if __name__ == "__main__":
    main()
