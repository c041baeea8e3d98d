"""RDKit's MMFF94 energy of a molfile, term by term, with the interactions
between its fragments (the strands of a duplex) included and a constant
dielectric of 1. Every phosphorus keeps one P=O: the first of its oxygens
without another neighbour becomes the double-bonded, neutral one, the others
stay anionic. Prints
'<net formal charge> <bond> <angle> <stretch-bend> <out-of-plane> <torsion> <van der Waals> <electrostatic>'
in kcal/mol."""
import sys

from rdkit import Chem
from rdkit.Chem import rdForceFieldHelpers as H
from rdkit.ForceField import rdForceField  # noqa: F401  (registers the property class)

m = Chem.MolFromMolFile(sys.argv[1], removeHs=False, sanitize=False)
rw = Chem.RWMol(m)
for a in rw.GetAtoms():
    if a.GetAtomicNum() != 15:
        continue
    if any(b.GetBondType() == Chem.BondType.DOUBLE for b in a.GetBonds()):
        continue
    for b in a.GetBonds():
        o = b.GetOtherAtom(a)
        if o.GetAtomicNum() == 8 and o.GetDegree() == 1:
            b.SetBondType(Chem.BondType.DOUBLE)
            o.SetFormalCharge(0)
            break
m = rw.GetMol()
Chem.SanitizeMol(m)
terms = ["Bond", "Angle", "StretchBend", "Oop", "Torsion", "VdW", "Ele"]
out = [str(Chem.GetFormalCharge(m))]
for t in terms:
    p = H.MMFFGetMoleculeProperties(m)
    if p is None:
        print("ERROR no MMFF94 types")
        sys.exit(1)
    for u in terms:
        getattr(p, "SetMMFF" + u + "Term")(u == t)
    ff = H.MMFFGetMoleculeForceField(m, p, nonBondedThresh=1000.0,
                                     ignoreInterfragInteractions=False)
    out.append("%.4f" % ff.CalcEnergy())
print(" ".join(out))
