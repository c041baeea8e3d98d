#!/usr/bin/python3
"""Writes the small parameter files of the nonbonded-term tests: the header
constants, atom rows, van der Waals rows (with the TKF hydrogen-bond classes),
special pairs, bond dipoles and charges of the atom types of the molecules in
this folder, in the program's parameter-file format.

    /usr/bin/python3 tests/data/fields/make_params.py

Values:
- tkf.prm: MM2 (1991) header constants, van der Waals radii and well depths
  and bond dipoles (Allinger). MM2 has no lone-pair hydrogen-bond classes;
  the lpd/ihdon/ihtyp columns here are test values (acceptor classes 110-140,
  donor classes 90-130), chosen so that a water dimer's hydrogen bond lies in
  the few-kcal/mol range. Metals: radius and well depth of the MM2 file's
  transition-metal rows.
- mm3.prm: MM3 (2000) header constants, van der Waals rows and the
  hydrogen-bond pairs of its "hbond" lines (acceptor, hydrogen) as "vdwpr"
  rows, with the special pair 1-5.
- oplsaa.prm: OPLS-AA (2008) header, Lennard-Jones sigma/epsilon and charges
  of the OPLS-AA types these molecules map to (CT, HC, OH, HO, OW, HW, C, O,
  N, H, NT of ammonia and ammonium, H3N+, O2), with the program's own OPLS-AA type numbers, and the
  environment records of methanol, ethanol and N-methylacetamide.
- oplsua.prm: OPLS-UA united-atom CH3/CH2 rows and the OH/HO/C=O/N/H rows.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def atom_line(t, sym, desc, num, wt, lig, val, cls):
    return "atom%6d  %-9s%-23s%4d%9.3f%4d%4d%5d" % (t, sym, desc[:22], num, wt, lig, val, cls)


def write(name, header, atoms, rows):
    lines = ["# Test parameters; see make_params.py for their sources.", ""]
    lines += ["%-16s%s" % (k, v) for k, v in header]
    lines.append("")
    lines += [atom_line(*a) for a in atoms]
    lines.append("")
    lines += rows
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def tkf():
    header = [("forcefield", "TKF"), ("bondunit", "71.94"), ("bond-cubic", "-2.0"),
              ("bond-quartic", "1.25"), ("angleunit", "0.02191418"), ("str-bndunit", "2.51118"),
              ("torsionunit", "0.5"), ("vdwtype", "BUCKINGHAM"), ("radiusrule", "ARITHMETIC"),
              ("radiustype", "R-MIN"), ("radiussize", "RADIUS"), ("epsilonrule", "GEOMETRIC"),
              ("a-expterm", "290000.0"), ("b-expterm", "12.5"), ("c-expterm", "2.25"),
              ("vdw-14-scale", "1.0"), ("chg-14-scale", "1.0"), ("dielectric", "1.5"),
              ("pos-12-scale", "1.0"), ("pos-13-scale", "1.0")]
    atoms = [(1, "C", "CSP3 ALKANE", 6, 12.011, 4, 4, 1),
             (2, "C", "CSP2 ALKENE", 6, 12.011, 3, 3, 2),
             (3, "C", "CSP2 CARBONYL", 6, 12.011, 3, 3, 3),
             (5, "H", "NONPOLAR HYDROGEN", 1, 1.008, 1, 1, 5),
             (6, "O", "-O- ALCOHOL, ETHER", 8, 15.999, 2, 4, 6),
             (7, "O", "=O CARBONYL", 8, 15.999, 1, 3, 7),
             (8, "N", "NSP3", 7, 14.007, 3, 4, 8),
             (9, "N", "NSP2 AMIDE", 7, 14.007, 3, 3, 9),
             (20, "LP", "LONE PAIR", 104, 0.0, 1, 1, 20),
             (21, "H", "-OH ALCOHOL", 1, 1.008, 1, 1, 21),
             (23, "H", "NH AMINE", 1, 1.008, 1, 1, 23),
             (24, "H", "COOH CARBOXYL", 1, 1.008, 1, 1, 24),
             (28, "H", "-H AMIDE, ENOL", 1, 1.008, 1, 1, 28),
             (48, "C", "CARBANION", 6, 12.011, 3, 3, 48),
             (312, "Fe", "IRON", 26, 55.847, 6, 6, 300),
             (316, "Zn", "ZINC", 30, 65.39, 4, 4, 300)]
    vdw = [(1, 1.90, 0.044), (2, 1.94, 0.044), (3, 1.94, 0.044), (5, 1.50, 0.047),
           (6, 1.74, 0.050, 120, 0, 0), (7, 1.74, 0.066, 130, 0, 0),
           (8, 1.82, 0.055, 140, 100, 0), (9, 1.82, 0.055, 110, 110, 0),
           (20, 1.20, 0.016), (21, 0.95, 0.036, 0, 0, 120), (23, 1.05, 0.034),
           (24, 0.90, 0.015, 0, 0, 130), (28, 0.90, 0.015, 0, 0, 110), (48, 1.94, 0.044),
           (312, 2.20, 0.020), (316, 2.20, 0.020)]
    rows = []
    for v in vdw:
        rows.append("vdw %5d %8.4f %8.4f" % v[:3] + " %d %d %d" % (v[3:] if len(v) > 3 else (0, 0, 0)))
    rows += ["vdwpr 1 5 3.3400 0.0460"]
    for a, b, mu in [(1, 3, 0.30), (1, 6, 0.44), (1, 8, 0.04), (1, 9, 1.47), (3, 7, 2.60),
                     (3, 9, -0.29), (6, 20, 0.90), (6, 21, -1.115), (8, 20, 0.60),
                     (8, 23, -0.76), (9, 28, -1.31)]:
        rows.append("dipole %d %d %.4f" % (a, b, mu))
    write("tkf.prm", header, atoms, rows)


def mm3():
    header = [("forcefield", "MM3-1996"), ("bondunit", "71.94"), ("bond-cubic", "-2.55"),
              ("bond-quartic", "3.793125"), ("angleunit", "0.02191418"),
              ("str-bndunit", "2.51118"), ("ang-angunit", "-0.02191418"),
              ("torsionunit", "0.5"), ("str-torunit", "-5.9975"), ("vdwtype", "MM3-HBOND"),
              ("radiusrule", "ARITHMETIC"), ("radiustype", "R-MIN"), ("radiussize", "RADIUS"),
              ("epsilonrule", "GEOMETRIC"), ("a-expterm", "184000.0"), ("b-expterm", "12.0"),
              ("c-expterm", "2.25"), ("vdw-14-scale", "1.0"), ("chg-14-scale", "1.0"),
              ("dielectric", "1.5"), ("pos-12-scale", "1.0"), ("pos-13-scale", "1.0")]
    atoms = [(1, "C", "CSP3 ALKANE", 6, 12.011, 4, 4, 1),
             (3, "C", "CSP2 CARBONYL", 6, 12.011, 3, 3, 3),
             (5, "H", "EXCEPT ON N,O,S", 1, 1.008, 1, 1, 5),
             (6, "O", "C-O-H, C-O-C, O-O", 8, 15.999, 2, 4, 6),
             (7, "O", "O=C CARBONYL", 8, 15.999, 1, 3, 7),
             (8, "N", "NSP3", 7, 14.007, 3, 4, 8),
             (9, "N", "NSP2", 7, 14.007, 3, 3, 9),
             (21, "H", "-OH ALCOHOL", 1, 1.008, 1, 1, 21),
             (23, "H", "NH AMINE/IMINE", 1, 1.008, 1, 1, 23),
             (28, "H", "H-N AMIDE", 1, 1.008, 1, 1, 28),
             (312, "Fe", "IRON", 26, 55.847, 6, 6, 300),
             (316, "Zn", "ZINC", 30, 65.39, 4, 4, 300)]
    vdw = [(1, 2.04, 0.027), (2, 1.96, 0.056), (3, 1.94, 0.056), (5, 1.62, 0.020),
           (6, 1.82, 0.059), (7, 1.82, 0.059), (8, 1.93, 0.043), (9, 1.93, 0.043),
           (21, 1.60, 0.016), (23, 1.60, 0.018), (28, 1.60, 0.015), (312, 2.20, 0.020),
           (316, 2.20, 0.020)]
    rows = ["vdw %5d %8.4f %8.4f 0 0 0" % v for v in vdw]
    rows += ["vdwpr 1 5 3.5600 0.0230"]
    for a, h, r, e in [(6, 21, 2.11, 3.00), (6, 23, 2.38, 1.30), (6, 28, 2.03, 5.14),
                       (7, 21, 2.07, 2.55), (7, 23, 2.39, 1.10), (7, 28, 2.07, 4.44),
                       (8, 21, 2.15, 4.70), (8, 23, 2.40, 2.28), (8, 28, 2.13, 7.78)]:
        rows.append("vdwpr %d %d %.4f %.4f" % (a, h, r, e))
    for a, b, mu in [(1, 6, 1.17), (6, 21, -1.69), (3, 7, 2.60), (1, 8, 0.86), (8, 23, -1.31)]:
        rows.append("dipole %d %d %.4f" % (a, b, mu))
    write("mm3.prm", header, atoms, rows)


def oplsaa():
    header = [("forcefield", "OPLSAA"), ("bondunit", "1.0"), ("angleunit", "0.0003046174197867333"),
              ("torsionunit", "0.5"), ("vdwtype", "LENNARD-JONES"), ("radiusrule", "GEOMETRIC"),
              ("radiustype", "SIGMA"), ("radiussize", "DIAMETER"), ("epsilonrule", "GEOMETRIC"),
              ("a-expterm", "184000.0"), ("b-expterm", "12.0"), ("c-expterm", "2.25"),
              ("vdw-14-scale", "2.0"), ("chg-14-scale", "2.0"), ("dielectric", "1.0"),
              ("pos-12-scale", "1.0"), ("pos-13-scale", "1.0")]
    # program type, symbol, description, number, weight, sigma, epsilon, charge
    types = [(1, "C", "CT ALKANE/ALCOHOL C", 6, 12.011, 3.50, 0.066, -0.18),
             (5, "C", "C AMIDE/KETONE C=O", 6, 12.011, 3.75, 0.105, 0.50),
             (29, "H", "HC H-C", 1, 1.008, 2.50, 0.030, 0.06),
             (36, "H", "HO ALCOHOL H", 1, 1.008, 0.0, 0.0, 0.418),
             (38, "H", "H AMIDE H-N", 1, 1.008, 0.0, 0.0, 0.30),
             (40, "H", "H3N+ H", 1, 1.008, 0.0, 0.0, 0.33),
             (41, "H", "HW TIP3P WATER H", 1, 1.008, 0.0, 0.0, 0.417),
             (44, "O", "OH ALCOHOL O", 8, 15.999, 3.12, 0.17, -0.683),
             (49, "O", "O AMIDE/KETONE O", 8, 15.999, 2.96, 0.21, -0.50),
             (50, "O", "O2 CARBOXYLATE O", 8, 15.999, 2.96, 0.21, -0.80),
             (51, "O", "OW TIP3P WATER O", 8, 15.999, 3.15061, 0.1521, -0.834),
             (53, "N", "NT AMMONIA/AMINE N", 7, 14.007, 3.42, 0.17, -1.02),
             (55, "N", "N AMIDE -CO-NHR", 7, 14.007, 3.25, 0.17, -0.50),
             (56, "N", "NT AMMONIUM N", 7, 14.007, 3.25, 0.17, -0.30)]
    atoms = [(t, s, d, z, w, 4 if z == 6 else 1 if z == 1 else 2 if z == 8 else 3,
              4, t) for t, s, d, z, w, _, _, _ in types]
    rows = ["vdw %5d %8.5f %8.4f 0 0 0" % (t, sg, ep) for t, _, _, _, _, sg, ep, _ in types]
    rows += ["charge %5d %8.4f" % (t, q) for t, _, _, _, _, _, _, q in types]
    # Environment records: methanol (C 0.145, H-C 0.040), ethanol (CH3 -0.18,
    # CH2 0.145, H 0.06, O -0.683, H-O 0.418), N-methylacetamide (N-CH3 0.02,
    # its H 0.06, C=O 0.5, O -0.5, N -0.5, H-N 0.3, acetyl CH3 -0.18),
    # methylammonium (CH3 0.13 with H 0.06, N -0.3, H 0.33) and acetate
    # (CH3 -0.28, COO- 0.7 and -0.8).
    for t, q, key in [(1, 0.145, "CO"), (29, 0.040, "HCO"), (1, -0.180, "CC(O)"),
                      (1, 0.145, "COC"), (29, 0.060, "HCC"), (29, 0.060, "HCOC"),
                      (44, -0.683, "OC(C)"), (44, -0.683, "OC"), (36, 0.418, "HOC"),
                      (1, 0.020, "CN(C)"), (29, 0.060, "HCN"), (55, -0.500, "NCC(=OC)"),
                      (55, -0.500, "NC(=OC)C"), (38, 0.300, "HNCC"), (5, 0.500, "C=ONC"),
                      (49, -0.500, "O=C(N)(C)"), (1, -0.180, "CC(=ON)"), (29, 0.060, "HCC"),
                      (1, -0.180, "CC(=OC)"), (1, 0.130, "CN"), (56, -0.300, "NC"),
                      (40, 0.330, "HNC"), (1, -0.280, "CC(=OO)"), (5, 0.700, "C=OOC"),
                      (50, -0.800, "O=C(O)(C)"), (50, -0.800, "OC(=O)(C)")]:
        rows.append("oplschrg %5d %8.4f %s" % (t, q, key))
    write("oplsaa.prm", header, atoms, rows)


def oplsua():
    header = [("forcefield", "OPLSUA"), ("bondunit", "1.0"),
              ("angleunit", "0.0003046174197867333"), ("torsionunit", "0.5"),
              ("vdwtype", "LENNARD-JONES"), ("radiusrule", "GEOMETRIC"), ("radiustype", "SIGMA"),
              ("radiussize", "DIAMETER"), ("epsilonrule", "GEOMETRIC"), ("a-expterm", "184000.0"),
              ("b-expterm", "12.0"), ("c-expterm", "2.25"), ("vdw-14-scale", "2.0"),
              ("chg-14-scale", "2.0"), ("dielectric", "1.0"), ("pos-12-scale", "1.0"),
              ("pos-13-scale", "1.0")]
    types = [(1, "C", "CH3 UNITED ATOM", 6, 15.035, 3.905, 0.175),
             (2, "C", "CH2 UNITED ATOM", 6, 14.027, 3.905, 0.118),
             (8, "C", "C CARBONYL", 6, 12.011, 3.75, 0.105),
             (11, "O", "OH ALCOHOL O", 8, 15.999, 3.07, 0.17),
             (13, "O", "O= CARBONYL O", 8, 15.999, 2.96, 0.21),
             (14, "N", "NT AMINE N", 7, 14.007, 3.25, 0.17),
             (15, "N", "N AMIDE N", 7, 14.007, 3.25, 0.17),
             (21, "H", "HO ALCOHOL H", 1, 1.008, 0.0, 0.0),
             (22, "H", "H ON N", 1, 1.008, 0.0, 0.0),
             (312, "Fe", "IRON", 26, 55.847, 2.20, 0.020),
             (316, "Zn", "ZINC", 30, 65.39, 1.95, 0.250)]
    atoms = [(t, s, d, z, w, 4 if z == 6 else 1 if z == 1 else 2 if z == 8 else 3, 4,
              t if t < 300 else 300) for t, s, d, z, w, _, _ in types]
    rows = ["vdw %5d %8.5f %8.4f 0 0 0" % (t, sg, ep) for t, _, _, _, _, sg, ep in types]
    write("oplsua.prm", header, atoms, rows)


if __name__ == "__main__":
    tkf()
    mm3()
    oplsaa()
    oplsua()
