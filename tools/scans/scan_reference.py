#!/usr/bin/python3
"""RDKit's MMFF94 energies along a scan, for the scan tests.

For every record of a saved scan file (SDF) the driven coordinate is measured;
the start structure is then set to that value (torsion, distance or angle),
minimised by RDKit's MMFF94 with the coordinate held by a stiff constraint,
and its MMFF94 energy without the constraint is written beside the value.

    /usr/bin/python3 tools/scans/scan_reference.py START.mol SAVED.sdf \
        torsion|distance|angle ATOM... > TABLE.txt

Atoms are counted from 0, as the program numbers them.
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem, rdMolTransforms as T
from rdkit.Chem import rdForceFieldHelpers as H


def measure(conf, kind, at):
    if kind == "torsion":
        return T.GetDihedralDeg(conf, *at)
    if kind == "distance":
        return T.GetBondLength(conf, *at)
    return T.GetAngleDeg(conf, *at)


def constrained_energy(start, kind, at, value):
    m = Chem.Mol(start)
    conf = m.GetConformer()
    if kind == "torsion":
        T.SetDihedralDeg(conf, *at, value)
    elif kind == "distance":
        T.SetBondLength(conf, *at, value)
    else:
        T.SetAngleDeg(conf, *at, value)
    props = H.MMFFGetMoleculeProperties(m)
    ff = H.MMFFGetMoleculeForceField(m, props)
    if kind == "torsion":
        ff.MMFFAddTorsionConstraint(*at, False, value, value, 1.0e5)
    elif kind == "distance":
        ff.MMFFAddDistanceConstraint(*at, False, value, value, 1.0e5)
    else:
        ff.MMFFAddAngleConstraint(*at, False, value, value, 1.0e5)
    ff.Initialize()
    ff.Minimize(maxIts=20000)
    free = H.MMFFGetMoleculeForceField(m, props)
    return free.CalcEnergy()


def main():
    start = Chem.MolFromMolFile(sys.argv[1], removeHs=False)
    kind = sys.argv[3]
    at = [int(a) for a in sys.argv[4:]]
    print("# %s %s" % (kind, " ".join(str(a) for a in at)))
    for rec in Chem.SDMolSupplier(sys.argv[2], removeHs=False, sanitize=False):
        value = measure(rec.GetConformer(), kind, at)
        print("%.6f %.6f" % (value, constrained_energy(start, kind, at, value)))


if __name__ == "__main__":
    main()
