"""Prints 'E0 Emin' for a molfile: RDKit's MMFF94 energy (kcal/mol) of the
coordinates as written and after minimisation."""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

m = Chem.MolFromMolFile(sys.argv[1], removeHs=False, sanitize=True)
props = AllChem.MMFFGetMoleculeProperties(m)
ff = AllChem.MMFFGetMoleculeForceField(m, props)
e0 = ff.CalcEnergy()
ff.Minimize(maxIts=20000)
print(f"{e0:.3f} {ff.CalcEnergy():.3f}")
