#!/usr/bin/python3
"""Collects the Tinker 8 single points of the field agreement test.

    /usr/bin/python3 tests/data/fields/tinker/make_fixtures.py REFERENCE_DIR

REFERENCE_DIR holds, per molecule, the structure (<name>.sdf, RDKit,
MMFF94-relaxed) and Tinker's inputs and energy breakdowns for each field:
<name>.f<id>.xyz / .key / .E.txt, with id 1 TKF (mm2.prm), 3 MM3 (mm3.prm),
8 OPLS-UA and 9 OPLS-AA; "own" runs take the program's converted rows in
Tinker's format, "p" runs add the rows a run named "Additional".

Writes beside this script one <name>.sdf (copied) and one <name>.tinker per
molecule:

    types <run> t1 t2 ...            the atom types of a run, in its atom order
    lp <host> x y z                  a TKF lone pair (host 1-based, sdf frame)
    charge <run> <atom> <e>          a charge the run's key gave an atom (1-based)
    energy <run> <term> <kcal/mol>   one term of a breakdown ("total" too)
    failed <run>                     Tinker stopped: types or parameters missing
"""
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIELDS = {"1": "TKF", "3": "MM3", "8": "OPLSUA", "9": "OPLSAA"}
TERMS = {
    "Bond Stretching": "bond",
    "Angle Bending": "angle",
    "Stretch-Bend": "strbnd",
    "Angle-Angle": "angang",
    "Out-of-Plane Bend": "opbend",
    "Improper Torsion": "imptor",
    "Torsional Angle": "torsion",
    "Stretch-Torsion": "strtor",
    "Van der Waals": "vdw",
    "Charge-Charge": "charge",
    "Dipole-Dipole": "dipole",
}


def read_xyz(path):
    rows = []
    with open(path) as f:
        n = int(f.readline().split()[0])
        for _ in range(n):
            p = f.readline().split()
            rows.append((p[1], [float(v) for v in p[2:5]], int(p[5]),
                         [int(v) for v in p[6:]]))
    return rows


def read_sdf_coords(path):
    with open(path) as f:
        lines = f.read().splitlines()
    n = int(lines[3][:3])
    return [[float(lines[4 + i][k * 10:k * 10 + 10]) for k in range(3)] for i in range(n)]


def main(ref):
    names = sorted(f[:-4] for f in os.listdir(ref) if f.endswith(".sdf"))
    for name in names:
        shutil.copy(os.path.join(ref, name + ".sdf"), os.path.join(HERE, name + ".sdf"))
        sdf = read_sdf_coords(os.path.join(ref, name + ".sdf"))
        out = []
        runs = sorted(f[len(name) + 1:-6] for f in os.listdir(ref)
                      if f.startswith(name + ".") and f.endswith(".E.txt"))
        for run in runs:
            field = FIELDS[run[1]]
            xyz = read_xyz(os.path.join(ref, "%s.%s.xyz" % (name, run)))
            out.append("types %s %s" % (run, " ".join(str(r[2]) for r in xyz)))
            if run == "f1":
                    shift = [sdf[0][k] - xyz[0][1][k] for k in range(3)]
                    for sym, c, t, nb in xyz:
                        if t == 20:
                            out.append("lp %d %.8f %.8f %.8f" % (
                                nb[0], *(c[k] + shift[k] for k in range(3))))
            for line in open(os.path.join(ref, "%s.%s.key" % (name, run))):
                f = line.split()
                if len(f) == 3 and f[0] == "charge" and f[1].startswith("-"):
                    out.append("charge %s %s %s" % (run, f[1][1:], f[2]))
            text = open(os.path.join(ref, "%s.%s.E.txt" % (name, run))).read()
            if "Unable to Continue" in text or "Total Potential Energy" not in text:
                out.append("failed %s" % run)
                continue
            m = re.search(r"Total Potential Energy :\s+(\S+)", text)
            out.append("energy %s total %s" % (run, m.group(1)))
            for label, term in TERMS.items():
                m = re.search(r"\n %s\s+(\S+)\s+\d+" % re.escape(label), text)
                if m:
                    out.append("energy %s %s %s" % (run, term, m.group(1)))
        with open(os.path.join(HERE, name + ".tinker"), "w") as f:
            f.write("# %s: Tinker 8 breakdowns (make_fixtures.py)\n" % name)
            f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
