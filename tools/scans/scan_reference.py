#!/usr/bin/python3
"""RDKit's MMFF94 energy profile along one coordinate, for the scan tests.

For every value from FROM to TO by STEP the start structure is set to that
value (torsion in degrees, distance in Angstrom or angle in degrees),
minimised by RDKit's MMFF94 with the coordinate held by a stiff constraint,
and its MMFF94 energy without the constraint is written beside the value.
The tests interpolate the table at the values their runs reached.

    /usr/bin/python3 tools/scans/scan_reference.py START.mol \
        torsion|distance|angle FROM TO STEP ATOM... > TABLE.ref

Atoms are counted from 0, as the program numbers them. The committed tables:

    cd tests/data/analysis/scans
    S=../../../../tools/scans/scan_reference.py
    $S butane.mol torsion -180 180 1 0 1 2 3 > butane_drive.ref
    $S ethane.mol distance 1.25 1.95 0.01 0 1 > ethane_scan.ref
    $S water.mol angle 85 135 0.5 1 0 2 > water_scan.ref
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem  # noqa: F401 (registers the force-field classes)
from rdkit.Chem import rdMolTransforms as T
from rdkit.Chem import rdForceFieldHelpers as H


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
    return H.MMFFGetMoleculeForceField(m, props).CalcEnergy()


def main():
    start = Chem.MolFromMolFile(sys.argv[1], removeHs=False)
    kind = sys.argv[2]
    lo, hi, step = (float(v) for v in sys.argv[3:6])
    at = [int(a) for a in sys.argv[6:]]
    print("# %s %s: value, MMFF94 energy (kcal/mol)" % (kind, " ".join(str(a) for a in at)))
    n = int(round((hi - lo) / step))
    for k in range(n + 1):
        value = lo + k * step
        print("%.4f %.6f" % (value, constrained_energy(start, kind, at, value)))


if __name__ == "__main__":
    main()
