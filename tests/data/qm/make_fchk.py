#!/usr/bin/env python3
"""Writes the hand-made Gaussian formatted checkpoint fixtures.

Gaussian is not available here, so the files follow the documented fchk
layout (scalars "name  I/R  value"; arrays "name  I/R  N=  count" with six
integers or five reals a line). Geometries are NWChem's water and MOPAC's
hydroxyl radical; basis sets are STO-3G (published exponents and
coefficients) plus single-primitive polarisation shells. Orbital
coefficients are the identity (the tests check layout, not chemistry);
charges and dipoles are those NWChem printed for the water SCF.
Run:  python3 make_fchk.py   (in this folder)
"""

BOHR = 0.5291772484779358

O1S = ([130.7093200, 23.8088610, 6.4436083], [0.15432897, 0.53532814, 0.44463454])
O2SP = ([5.0331513, 1.1695961, 0.3803890], [-0.09996723, 0.39951283, 0.70011547],
        [0.15591627, 0.60768372, 0.39195739])
H1S = ([3.42525091, 0.62391373, 0.16885540], [0.15432897, 0.53532814, 0.44463454])
NFUN = {0: 1, 1: 3, -1: 4, 2: 6, -2: 5, 3: 10, -3: 7, 4: 15, -4: 9}


def ints(name, vals):
    out = ["%-40s   I   N=%12d" % (name, len(vals))]
    for i in range(0, len(vals), 6):
        out.append("".join("%12d" % v for v in vals[i:i + 6]))
    return out


def reals(name, vals):
    out = ["%-40s   R   N=%12d" % (name, len(vals))]
    for i in range(0, len(vals), 5):
        out.append("".join("%16.8E" % v for v in vals[i:i + 5]))
    return out


def write(path, title, atoms, shells, charges, dipole, energy, nalpha, nbeta, beta=False):
    """atoms: (Z, x, y, z in Angstrom); shells: (type, atom from 1, exps, coefs[, pcoefs])."""
    nbasis = sum(NFUN[s[0]] for s in shells)
    nprim = sum(len(s[2]) for s in shells)
    lines = [title, "SP        RHF                                                         STO-3G"]
    lines.append("%-40s   I     %12d" % ("Number of atoms", len(atoms)))
    lines.append("%-40s   I     %12d" % ("Charge", 0))
    lines.append("%-40s   I     %12d" % ("Multiplicity", 1 + nalpha - nbeta))
    lines.append("%-40s   I     %12d" % ("Number of electrons", nalpha + nbeta))
    lines.append("%-40s   I     %12d" % ("Number of alpha electrons", nalpha))
    lines.append("%-40s   I     %12d" % ("Number of beta electrons", nbeta))
    lines.append("%-40s   I     %12d" % ("Number of basis functions", nbasis))
    lines.append("%-40s   I     %12d" % ("Number of independent functions", nbasis))
    lines += ints("Atomic numbers", [a[0] for a in atoms])
    lines += reals("Nuclear charges", [float(a[0]) for a in atoms])
    lines += reals("Current cartesian coordinates", [c / BOHR for a in atoms for c in a[1:]])
    lines.append("%-40s   I     %12d" % ("Number of contracted shells", len(shells)))
    lines.append("%-40s   I     %12d" % ("Number of primitive shells", nprim))
    lines.append("%-40s   I     %12d" % ("Highest angular momentum", max(abs(s[0]) for s in shells)))
    lines += ints("Shell types", [s[0] for s in shells])
    lines += ints("Number of primitives per shell", [len(s[2]) for s in shells])
    lines += ints("Shell to atom map", [s[1] for s in shells])
    lines += reals("Primitive exponents", [e for s in shells for e in s[2]])
    lines += reals("Contraction coefficients", [c for s in shells for c in s[3]])
    if any(s[0] == -1 for s in shells):
        lines += reals("P(S=P) Contraction coefficients",
                       [c for s in shells for c in (s[4] if s[0] == -1 else [0.0] * len(s[2]))])
    lines.append("%-40s   R     %22.15E" % ("Total Energy", energy))
    lines += reals("Alpha Orbital Energies", [-1.0 + 0.1 * i for i in range(nbasis)])
    if beta:
        lines += reals("Beta Orbital Energies", [-0.9 + 0.1 * i for i in range(nbasis)])
    ident = [1.0 if i == j else 0.0 for j in range(nbasis) for i in range(nbasis)]
    lines += reals("Alpha MO coefficients", ident)
    if beta:
        lines += reals("Beta MO coefficients", [0.5 * v for v in ident])
    lines += reals("Mulliken Charges", charges)
    lines += reals("Dipole Moment", dipole)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# Water, NWChem's geometry (O-H 0.9572 A, 104.52 deg).
WATER = [(8, 0.0, 0.0, 0.1173), (1, 0.0, 0.757017, -0.468497), (1, 0.0, -0.757017, -0.468497)]
STO3G = [(0, 1) + O1S, (-1, 1) + O2SP, (0, 2) + H1S, (0, 3) + H1S]
write("water_sto3g.fchk", "water STO-3G", WATER, STO3G, [-0.3676, 0.1838, 0.1838],
      [0.0, 0.00004, 0.6791], -74.9629849, 5, 5)

# Water with a Cartesian d shell on O and p shells on H: seven shells.
D6 = [(0, 1) + O1S, (-1, 1) + O2SP, (2, 1, [0.8], [1.0]), (0, 2) + H1S, (1, 2, [1.1], [1.0]),
      (0, 3) + H1S, (1, 3, [1.1], [1.0])]
write("water_6d.fchk", "water STO-3G plus Cartesian d", WATER, D6, [-0.40, 0.20, 0.20],
      [0.0, 0.0, 0.70], -75.01, 5, 5)

# Hydroxyl radical (MOPAC PM7 geometry, O-H 0.9531 A), open shell, with
# spherical d and f shells on O before the hydrogen s shell.
OH = [(8, 0.0, 0.0, 0.0), (1, 0.0, 0.0, 0.9531)]
SPH = [(0, 1) + O1S, (-1, 1) + O2SP, (-2, 1, [0.8], [1.0]), (-3, 1, [0.9], [1.0]),
       (0, 2) + H1S]
write("oh_spherical.fchk", "hydroxyl UHF spherical d and f", OH, SPH, [-0.31, 0.31],
      [0.0, 0.0, 0.65], -74.36, 5, 4, beta=True)

# A g shell: the atoms are read, the orbitals are not.
G = [(0, 1) + O1S, (-1, 1) + O2SP, (4, 1, [0.7], [1.0]), (0, 2) + H1S]
write("oh_gshell.fchk", "hydroxyl with a g shell", OH, G, [-0.3, 0.3], [0.0, 0.0, 0.6], -74.3,
      5, 4, beta=True)
