#!/usr/bin/env python3
"""Writes the canned Gaussian outputs of a five-conformer batch of
(R)-2-butanol and the search result the batch is submitted from.

Gaussian is not available here. The outputs follow the layout Gaussian 16
prints (standard orientation, "SCF Done:", the frequency section with
"Frequencies --", "IR Inten --" and "Rot. str. --", the thermochemistry
block, the GIAO shielding block), filled as follows:

- geometries, frequencies and transition dipoles: MOPAC 22 PM7, each
  conformer of butanol_conformers.sdf optimised (PRECISE), then FORCE with
  THERMO(298,298) at the optimised geometry; IR intensities are
  250 x (transition dipole)^2;
- SCF energies: a B3LYP-like base of -233.37905 hartree plus the PM7 heat of
  formation relative to the lowest conformer (kcal/mol / 627.5095);
- thermochemistry: PM7's zero-point energy, thermal enthalpy and entropy at
  298 K (correction to energy = correction to enthalpy - RT);
- NMR shieldings: typical isotropic values of the atom's site (carbon
  shieldings of 2-butanol's shifts against 189.7 ppm, protons against
  31.9 ppm), shifted by 0.05 ppm per conformer; rotational strengths are
  plausible made-up values.

The batch, by position in butanol_search.sdf (the outputs job_c0.out ...):
  c0  conformer 1
  c1  conformer 2 with its lowest mode set to -1.5 cm-1 (dropped)
  c2  conformer 3 with its lowest mode set to -0.5 cm-1 (kept)
  c3  conformer 4
  c4  conformer 1 again: its geometry turned by 40 degrees about z, 3e-5
      hartree higher (the later duplicate of c0; dropped)
c2 and c3 (anti and gauche about C2-C3) lie 6e-5 hartree apart under PM7:
a pair the duplicate test compares and keeps.
Run:  /usr/bin/python3 make_outputs.py   (needs mopac on the path)
"""
import math
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
Z = {"H": 1, "C": 6, "O": 8}
SYM = {1: "H", 6: "C", 8: "O"}
HARTREE = 627.5095
BASE = -233.37905


def read_sdf(path):
    mols = []
    for block in open(path).read().split("$$$$\n"):
        lines = block.splitlines()
        if len(lines) < 4:
            continue
        n, nb = int(lines[3][:3]), int(lines[3][3:6])
        atoms = []
        for l in lines[4:4 + n]:
            f = l.split()
            atoms.append((f[3], float(f[0]), float(f[1]), float(f[2])))
        bonds = lines[4 + n:4 + n + nb]
        mols.append((lines[0], atoms, bonds))
    return mols


def aux_block(part, key):
    m = re.search(re.escape(key) + r"[^\[]*\[(\d+)\]=\n", part)
    k = int(m.group(1))
    vals = []
    for line in part[m.end():].splitlines():
        vals += line.split()
        if len(vals) >= k:
            break
    return [float(v.replace("D", "E")) for v in vals[:k]]


def pm7(atoms, name, work):
    mop = os.path.join(work, name + ".mop")
    with open(mop, "w") as f:
        f.write("PM7 AUX LARGE PRECISE\n%s\n\n" % name)
        for a in atoms:
            f.write("%-2s %12.6f 1 %12.6f 1 %12.6f 1\n" % a)
        f.write("\nPM7 OLDGEO FORCE THERMO(298,298) AUX LARGE\n%s force\n\n" % name)
    subprocess.run(["mopac", mop], cwd=work, check=True, capture_output=True)
    aux = open(os.path.join(work, name + ".aux")).read().split("Input data")[2]
    out = open(os.path.join(work, name + ".out")).read()
    xyz = aux_block(aux, "ATOM_X_OPT")
    geo = [(Z[a[0]], xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]) for i, a in enumerate(atoms)]
    nv = 3 * len(atoms) - 6
    freq = aux_block(aux, "VIB._FREQ")[:nv]
    tdip = aux_block(aux, "VIB._T_DIP")[:nv]
    hof = float(re.search(r"HEAT_OF_FORMATION:KCAL/MOL=(\S+)", aux).group(1).replace("D", "E"))
    zpe = float(re.search(r"ZERO POINT ENERGY\s+(\S+)", out).group(1))
    tot = re.search(r"TOT\.\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", out)
    return {"geo": geo, "freq": freq, "ir": [250.0 * t * t for t in tdip], "hof": hof,
            "zpe": zpe, "h": float(tot.group(2)), "s": float(tot.group(4))}


def header(name):
    return [" Entering Gaussian System, Link 0=g16",
            " Copyright (c) 1988-2017, Gaussian, Inc.  All Rights Reserved.",
            " ******************************************",
            " Gaussian 16:  ES64L-G16RevA.03 25-Dec-2016",
            " ******************************************",
            " %chk=" + name + ".chk",
            " ---------------------------",
            " # B3LYP/6-31G(d) freq NMR",
            " ---------------------------",
            ""]


def orientation(geo):
    out = ["                         Standard orientation:",
           " ---------------------------------------------------------------------",
           " Center     Atomic      Atomic             Coordinates (Angstroms)",
           " Number     Number       Type             X           Y           Z",
           " ---------------------------------------------------------------------"]
    for i, (z, x, y, zz) in enumerate(geo):
        out.append(" %6d %10d %11d %15.6f %11.6f %11.6f" % (i + 1, z, 0, x, y, zz))
    out.append(" ---------------------------------------------------------------------")
    return out


def frequencies(geo, freq, ir, rot):
    out = [" Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering",
           " activities (A**4/AMU), depolarization ratios for plane and unpolarized",
           " incident light, reduced masses (AMU), force constants (mDyne/A),",
           " and normal coordinates:"]
    for g in range(0, len(freq), 3):
        r = range(g, min(g + 3, len(freq)))
        out.append("".join("%23d" % (k + 1) for k in r))
        out.append("".join("%23s" % "A" for _ in r))
        out.append(" Frequencies --" + "".join("%12.4f%11s" % (freq[k], "") for k in r).rstrip())
        out.append(" Red. masses --" + "".join("%12.4f%11s" % (1.10, "") for _ in r).rstrip())
        out.append(" Frc consts  --" + "".join("%12.4f%11s" % (0.5, "") for _ in r).rstrip())
        out.append(" IR Inten    --" + "".join("%12.4f%11s" % (ir[k], "") for k in r).rstrip())
        out.append(" Rot. str.   --" + "".join("%12.4f%11s" % (rot[k], "") for k in r).rstrip())
        out.append("  Atom  AN" + "      X      Y      Z  " * len(r))
        for a, at in enumerate(geo):
            out.append(("%6d %3d  " % (a + 1, at[0]) + "   0.00   0.00   0.00  " * len(r)).rstrip())
    return out


def thermo(e, c):
    zpc = c["zpe"] / HARTREE
    th = zpc + c["h"] / 1000.0 / HARTREE
    te = th - 0.001987204 * 298.15 / HARTREE
    tg = th - 298.15 * c["s"] / 1000.0 / HARTREE
    return [" - Thermochemistry -",
            " Temperature   298.150 Kelvin.  Pressure   1.00000 Atm.",
            " Zero-point correction=                           %.6f (Hartree/Particle)" % zpc,
            " Thermal correction to Energy=                    %.6f" % te,
            " Thermal correction to Enthalpy=                  %.6f" % th,
            " Thermal correction to Gibbs Free Energy=         %.6f" % tg,
            " Sum of electronic and zero-point Energies=          %.6f" % (e + zpc),
            " Sum of electronic and thermal Energies=             %.6f" % (e + te),
            " Sum of electronic and thermal Enthalpies=           %.6f" % (e + th),
            " Sum of electronic and thermal Free Energies=        %.6f" % (e + tg)]


# Shieldings by atom of butanol_conformers.sdf: C1 methyl, C2 carbinol,
# O, C3 methylene, C4 methyl, then the hydrogens in file order.
SIGMA = [166.7, 120.7, 310.0, 157.7, 179.7,
         30.7, 30.7, 30.7, 28.2, 30.4, 30.4, 30.4, 30.9, 30.9, 30.9]


def nmr(geo, k):
    out = [" SCF GIAO Magnetic shielding tensor (ppm):"]
    for i, a in enumerate(geo):
        s = SIGMA[i] + 0.05 * k
        out.append("  %5d  %-2s   Isotropic = %10.4f   Anisotropy = %10.4f" % (i + 1, SYM[a[0]], s, 10.0 + i))
        out.append("   XX=  %9.4f   YX=      .0000   ZX=      .0000" % s)
        out.append("   XY=      .0000   YY=  %9.4f   ZY=      .0000" % s)
        out.append("   XZ=      .0000   YZ=      .0000   ZZ=  %9.4f" % s)
        out.append("   Eigenvalues:  %9.4f  %9.4f  %9.4f" % (s, s, s))
    return out


def write_log(name, geo, e, c, freq, rot):
    lines = header(name) + orientation(geo)
    lines += [" SCF Done:  E(RB3LYP) =  %.9f     A.U. after   11 cycles" % e]
    lines += frequencies(geo, freq, c["ir"], rot) + thermo(e, c) + nmr(geo, int(name[-1]))
    lines += [" Normal termination of Gaussian 16 at Tue Dec 15 12:00:00 2026.", ""]
    with open(os.path.join(HERE, name + ".out"), "w") as f:
        f.write("\n".join(lines))


def turned(geo, degrees):
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)
    return [(z, ca * x - sa * y, sa * x + ca * y, zz) for z, x, y, zz in geo]


def write_sdf(path, mols):
    with open(path, "w") as f:
        for title, atoms, bonds in mols:
            f.write("%s\n     RDKit          3D\n\n" % title)
            f.write("%3d%3d  0  0  0  0  0  0  0  0999 V2000\n" % (len(atoms), len(bonds)))
            for s, x, y, z in atoms:
                f.write("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n" % (x, y, z, s))
            for b in bonds:
                f.write(b + "\n")
            f.write("M  END\n$$$$\n")


mols = read_sdf(os.path.join(HERE, "butanol_conformers.sdf"))
with tempfile.TemporaryDirectory() as work:
    calc = [pm7(atoms, "conf%d" % (k + 1), work) for k, (_, atoms, _) in enumerate(mols)]
low = min(c["hof"] for c in calc)
energy = [BASE + (c["hof"] - low) / HARTREE for c in calc]
# Conformers 3 and 4 (anti and gauche about C2-C3) come within 1e-4 hartree
# of each other under PM7: a pair that the duplicate test compares and keeps.
assert abs(energy[2] - energy[3]) < 1.0e-4


def rot(k, n):
    return [round(12.0 * math.sin(1.7 * m + 0.9 * k) * math.exp(-m / 30.0), 4) for m in range(n)]


n = len(calc[0]["freq"])
batch = [(0, calc[0]["geo"], energy[0], list(calc[0]["freq"])),
         (1, calc[1]["geo"], energy[1], [-1.5] + calc[1]["freq"][1:]),
         (2, calc[2]["geo"], energy[2], [-0.5] + calc[2]["freq"][1:]),
         (3, calc[3]["geo"], energy[3], list(calc[3]["freq"])),
         (0, turned(calc[0]["geo"], 40.0), energy[0] + 3.0e-5, list(calc[0]["freq"]))]
for i, (src, geo, e, freq) in enumerate(batch):
    write_log("job_c%d" % i, geo, e, calc[src], freq, rot(src, n))

# The search result: the four conformers and the first one again, turned.
title, atoms, bonds = mols[0]
again = [(s, x, y, z) for s, (_, x, y, z) in
         zip([a[0] for a in atoms], turned([(Z[a[0]],) + a[1:] for a in atoms], 40.0))]
write_sdf(os.path.join(HERE, "butanol_search.sdf"),
          [(m[0], m[1], m[2]) for m in mols] + [("conformer 5 Energy: 1.0121", again, bonds)])
