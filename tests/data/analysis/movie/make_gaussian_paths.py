#!/usr/bin/python3
# Writes the made-up Gaussian IRC outputs and the formatted checkpoint file
# of this folder (no Gaussian here): small paths in the layouts Gaussian
# prints, with values chosen by hand.
import math

HEAD = """ Entering Gaussian System, Link 0=g09
 ----------------------
 #p IRC=(MaxPoints=10) HF/3-21G
 ----------------------
 %s
 ----------------------
"""

ORIENT = """                         Standard orientation:
 ---------------------------------------------------------------------
 Center     Atomic      Atomic             Coordinates (Angstroms)
 Number     Number       Type             X           Y           Z
 ---------------------------------------------------------------------
%s ---------------------------------------------------------------------
"""


def orient(atoms, six=True):
    s = ""
    for i, (z, x, y, w) in enumerate(atoms):
        if six:
            s += "%7d%11d%12d%16.6f%12.6f%12.6f\n" % (i + 1, z, 0, x, y, w)
        else:
            s += "%7d%11d%16.6f%12.6f%12.6f\n" % (i + 1, z, x, y, w)
    return ORIENT % s


def summary(rows, npoints):
    # rows: per point [energy, rxcoord, values...]
    T = len(rows[0])
    s = (" ---------------------------------------------------------------------------\n"
         "                      SUMMARY OF REACTION PATH FOLLOWING\n"
         "                      (INT. COORD: ANGSTROMS AND DEGREES)\n"
         " ---------------------------------------------------------------------------\n")
    for b in range(0, T, 5):
        names = ["ENERGY", "RX.COORD"] + ["X%d" % (k + 1) for k in range(T - 2)]
        s += "      " + "".join("%12s" % n for n in names[b:b + 5]) + "\n"
        for p, r in enumerate(rows):
            s += "%6d" % (p + 1) + "".join("%12.5f" % v for v in r[b:b + 5]) + "\n"
    s += " ---------------------------------------------------------------------------\n"
    return s


def counts(npoints):
    return (" TOTAL NUMBER OF GRADIENT CALCULATIONS:  %d\n"
            " TOTAL NUMBER OF POINTS:  %d\n" % (3 * npoints, npoints))


def zmat_output(title, lines, variables, atoms, rows, npoints, six=True):
    s = HEAD % title
    s += " Symbolic Z-matrix:\n Charge =  0 Multiplicity = 1\n"
    s += "".join(" " + l + "\n" for l in lines)
    s += "       Variables:\n" + "".join("  %-6s %12.4f\n" % v for v in variables) + " \n"
    s += orient(atoms, six)
    s += " IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC-IRC\n"
    s += counts(npoints)
    s += summary(rows, npoints)
    s += " Normal termination of Gaussian 09.\n"
    return s


# Water: one O-H bond stretches from 0.96 to 2.16 A over five rows (four
# points), the other stays, the angle opens.
water_rows = []
for p in range(5):
    water_rows.append([-75.58596 + 0.02 * p, -0.3 + 0.15 * p, 0.96 + 0.3 * p, 0.96, 104.5 + 2 * p])
water_atoms = [(8, 0.0, 0.0, 0.119262), (1, 0.0, 0.763239, -0.477047), (1, 0.0, -0.763239, -0.477047)]
open("water_irc_zmat.out", "w").write(zmat_output(
    "made-up water path", ["O", "H                    1    B1", "H                    1    B2       2    A1"],
    [("B1", 0.96), ("B2", 0.96), ("A1", 104.5)], water_atoms, water_rows, 4, six=False))

# Methane: 5 atoms, nvar 9, three blocks; one C-H bond lengthens.
ch4_lines = ["C", "H   1  B1", "H   1  B2  2  A1", "H   1  B3  2  A2  3  D1  0", "H   1  B4  2  A3  3  D2  0"]
ch4_atoms = [(6, 0, 0, 0), (1, 0.629, 0.629, 0.629), (1, -0.629, -0.629, 0.629),
             (1, -0.629, 0.629, -0.629), (1, 0.629, -0.629, -0.629)]
ch4_rows = []
for p in range(4):
    ch4_rows.append([-39.97688 + 0.01 * p, 0.1 * p, 1.09 + 0.1 * p, 1.09, 1.09, 1.09,
                     109.47, 109.47, 109.47, 120.0 + p, -120.0 - p])
open("methane_irc_zmat.out", "w").write(zmat_output(
    "made-up methane path", ch4_lines,
    [("B1", 1.09), ("B2", 1.09), ("B3", 1.09), ("B4", 1.09), ("A1", 109.47), ("A2", 109.47),
     ("A3", 109.47), ("D1", 120.0), ("D2", -120.0)], ch4_atoms, ch4_rows, 3))

# Ethane: 8 atoms, nvar 18, T 20: four full blocks; 20 points, 21 rows.
c2h6_lines = ["C", "C   1  B1", "H   1  B2  2  A1", "H   1  B3  2  A2  3  D1  0",
              "H   1  B4  2  A3  3  D2  0", "H   2  B5  1  A4  3  D3  0",
              "H   2  B6  1  A5  3  D4  0", "H   2  B7  1  A6  3  D5  0"]
c2h6_atoms = [(6, 0, 0, 0.765), (6, 0, 0, -0.765), (1, 1.018, 0, 1.16), (1, -0.509, 0.882, 1.16),
              (1, -0.509, -0.882, 1.16), (1, -1.018, 0, -1.16), (1, 0.509, -0.882, -1.16),
              (1, 0.509, 0.882, -1.16)]
c2h6_rows = []
for p in range(21):
    t = 6.0 * p  # the methyl groups turn against each other
    c2h6_rows.append([-78.79395 + 0.001 * p, -1.0 + 0.1 * p, 1.53 + 0.002 * p] + [1.094] * 6 +
                     [111.2] * 6 + [120.0, -120.0, 180.0 + t, 60.0 + t, -60.0 + t])
open("ethane_irc_zmat.out", "w").write(zmat_output(
    "made-up ethane torsion path", c2h6_lines,
    [("B%d" % (k + 1), 1.1) for k in range(7)] + [("A%d" % (k + 1), 111.2) for k in range(6)] +
    [("D%d" % (k + 1), 120.0) for k in range(5)], c2h6_atoms, c2h6_rows, 20))

# HCN <-> HNC in Cartesian input: the hydrogen moves round from C to N.
def hcn(p, n):
    a = math.pi * p / (n - 1)
    return [0.0, 0.0, 0.0, 1.17, 0.0, 0.0, 0.585 - 1.65 * math.cos(a), 1.2 * math.sin(a), 0.0]

hcn_rows = [[-92.8 + 0.05 * math.sin(math.pi * p / 6), -3.0 + p] + hcn(p, 7) for p in range(7)]
s = HEAD % "made-up HCN isomerisation path"
s += " Symbolic Z-matrix:\n Charge =  0 Multiplicity = 1\n"
s += " C                     0.        0.        0.\n N                     1.17      0.        0.\n"
s += " H                    -1.065     0.        0.\n \n"
s += " GradGradGradGradGradGradGradGradGradGradGradGradGradGrad\n"
s += orient([(6, 0, 0, 0), (7, 1.17, 0, 0), (1, -1.065, 0, 0)])
s += counts(6) + summary(hcn_rows, 6) + " Normal termination of Gaussian 09.\n"
open("hcn_irc_cart.out", "w").write(s)

# The formatted checkpoint file of an HCN path: five points stored with
# decreasing reaction coordinates, two of them equal.
BOHR = 0.5291772484779358


def array(name, kind, values, per):
    s = "%-43s%s   N=%12d\n" % (name, kind, len(values))
    for i in range(0, len(values), per):
        chunk = values[i:i + per]
        s += "".join("%12d" % v for v in chunk) if kind == "I" else "".join("%16.8E" % v for v in chunk)
        s += "\n"
    return s


rx = [2.0, 1.0, 0.5, 0.5, -1.0]
geo = [hcn(p, 5) for p in range(5)]
f = "HCN path\nFreq      RHF                                                         3-21G\n"
f += "%-43s%s%17d\n" % ("Number of atoms", "I", 3)
f += "%-43s%s%17d\n" % ("Charge", "I", 0)
f += array("Atomic numbers", "I", [6, 7, 1], 6)
f += array("Current cartesian coordinates", "R", [v / BOHR for v in hcn(2, 5)], 5)
f += "%-43s%s%17d\n" % ("IRC Number of geometries", "I", 5)
f += "%-43s%s%17d\n" % ("IRC Num geom variables", "I", 9)
f += "%-43s%s%17d\n" % ("IRC Number of variables", "I", 9)
res = []
for p in range(5):
    res += [-92.8 + 0.01 * p, rx[p]]
f += array("IRC point       1 Results for each geome", "R", res, 5)
f += array("IRC point       1 Geometries", "R", [v / BOHR for g in geo for v in g], 5)
open("hcn_irc.fchk", "w").write(f)
