"""Prints 'store|reference': RDKit's canonical isomeric SMILES of a molfile
(stereo from its 3D coordinates) and of a reference SMILES."""
import sys

from rdkit import Chem

m = Chem.MolFromMolFile(sys.argv[1], removeHs=False, sanitize=True)
Chem.AssignStereochemistryFrom3D(m)
got = Chem.MolToSmiles(Chem.RemoveHs(m))
# A reference of fragments with numbered dummy atoms ("[*:1]") is zipped
# into one molecule at the dummies.
r = Chem.MolFromSmiles(sys.argv[2])
if "[*:" in sys.argv[2]:
    r = Chem.molzip(r)
ref = Chem.MolToSmiles(r)
print(got + "|" + ref)
