#!/usr/bin/python3
"""RDKit's MMFF94 energy profile along one coordinate, for the scan tests.

For every value from FROM to TO by STEP a structure is set to that value
(torsion in degrees, distance in Angstrom or angle in degrees), minimised by
RDKit's MMFF94 with the coordinate held by a stiff constraint, and its MMFF94
energy without the constraint is written beside the value reached, in
increasing order of the values: the lowest of the
minimisations from the start structure and from the neighbouring values'
structures of a sweep up and a sweep down.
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


def set_value(conf, kind, at, value):
    if kind == "torsion":
        T.SetDihedralDeg(conf, *at, value)
    elif kind == "distance":
        T.SetBondLength(conf, *at, value)
    else:
        T.SetAngleDeg(conf, *at, value)


def measure(conf, kind, at):
    if kind == "torsion":
        return T.GetDihedralDeg(conf, *at)
    if kind == "distance":
        return T.GetBondLength(conf, *at)
    return T.GetAngleDeg(conf, *at)


# Stiff enough to hold a bond near its target, soft enough for the
# minimiser to converge (a torsion needs far less).
FORCE = {"torsion": 1.0e3, "distance": 1.0e5, "angle": 1.0e4}


def constrained(mol, kind, at, value):
    """The structure minimised with the coordinate held at value, and its
    MMFF94 energy without the constraint."""
    m = Chem.Mol(mol)
    set_value(m.GetConformer(), kind, at, value)
    props = H.MMFFGetMoleculeProperties(m)
    ff = H.MMFFGetMoleculeForceField(m, props)
    if kind == "torsion":
        ff.MMFFAddTorsionConstraint(*at, False, value, value, FORCE[kind])
    elif kind == "distance":
        ff.MMFFAddDistanceConstraint(*at, False, value, value, FORCE[kind])
    else:
        ff.MMFFAddAngleConstraint(*at, False, value, value, FORCE[kind])
    ff.Initialize()
    for _ in range(50):
        if ff.Minimize(maxIts=10000) == 0:
            break
    return m, H.MMFFGetMoleculeForceField(m, props).CalcEnergy()


def profile(start, kind, at, values):
    """The value reached and the lowest constrained energy at each target
    among three starts: the start structure, and the neighbouring target's
    structure of a sweep in each direction (so that no methyl rotor is left
    in a worse well)."""
    best = []
    for v in values:
        m, e = constrained(start, kind, at, v)
        best.append((e, measure(m.GetConformer(), kind, at)))
    for order in (range(len(values)), range(len(values) - 1, -1, -1)):
        prev = start
        for k in order:
            prev, e = constrained(prev, kind, at, values[k])
            if e < best[k][0]:
                best[k] = (e, measure(prev.GetConformer(), kind, at))
    return sorted((reached, e) for e, reached in best)


def main():
    start = Chem.MolFromMolFile(sys.argv[1], removeHs=False)
    kind = sys.argv[2]
    lo, hi, step = (float(v) for v in sys.argv[3:6])
    at = [int(a) for a in sys.argv[6:]]
    print("# %s %s: value, MMFF94 energy (kcal/mol)" % (kind, " ".join(str(a) for a in at)))
    n = int(round((hi - lo) / step))
    values = [lo + k * step for k in range(n + 1)]
    for reached, e in profile(start, kind, at, values):
        print("%.4f %.6f" % (reached, e))


if __name__ == "__main__":
    main()
