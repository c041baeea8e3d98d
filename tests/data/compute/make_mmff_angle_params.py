#!/usr/bin/python3
"""Writes mmff_angle_params.ref: RDKit's MMFF94 angle parameters (Debian's
python3-rdkit) of every angle of some molecules of mmff_causes.sdf, the ones
whose angles take the empirical rule (aryl-azolide angles with one
delocalised bond, small-ring angles), run once by hand:

    /usr/bin/python3 tests/data/compute/make_mmff_angle_params.py

One line per angle: molecule name, the three atoms (1-based, end, centre,
end), RDKit's MMFF94 angle type, force constant (md A / rad^2) and natural
angle (degrees)."""
import os

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))

NAMES = ["losartan_anion", "phenyltetrazolide", "phenylimidazolide", "vinyltetrazolide",
         "aminocyclopropane", "fluorocyclopropane", "chlorocyclobutane", "bicyclobutane",
         "spiropentane", "cyclopropene", "cyclobutene", "beta_lactam", "methylenecyclopropane",
         "carbon_dioxide", "quinoline_oxide"]


def main():
    # RDKit types the N=O writing of the N-oxide as its N+-O- writing: read the
    # charge-separated records for the parameters, the atom order is the same.
    so = {m.GetProp("_Name"): m for m in Chem.SDMolSupplier(
        os.path.join(HERE, "mmff_causes.sdf"), removeHs=False, sanitize=False)}
    sep = {m.GetProp("_Name"): m for m in Chem.SDMolSupplier(
        os.path.join(HERE, "mmff_wide_sep.sdf"), removeHs=False)}
    out = ["# RDKit %s MMFF94 angle parameters; see make_mmff_angle_params.py" %
           Chem.rdBase.rdkitVersion]
    for name in NAMES:
        mol = sep.get(name)
        if mol is None:
            mol = Chem.Mol(so[name])
            Chem.SanitizeMol(mol)
        props = AllChem.MMFFGetMoleculeProperties(mol)
        for j in range(mol.GetNumAtoms()):
            nb = sorted(x.GetIdx() for x in mol.GetAtomWithIdx(j).GetNeighbors())
            for x in range(len(nb)):
                for y in range(x + 1, len(nb)):
                    at, ka, th = props.GetMMFFAngleBendParams(mol, nb[x], j, nb[y])
                    out.append("%s %d %d %d %d %.6f %.4f" % (name, nb[x] + 1, j + 1, nb[y] + 1,
                                                         at, ka, th))
    with open(os.path.join(HERE, "mmff_angle_params.ref"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
