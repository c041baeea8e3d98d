#!/usr/bin/env python3
"""Writes the hand-made Gaussian output fixtures.

Gaussian is not available here. The logs follow the layout Gaussian 16
prints (orientation blocks, "SCF Done:", the frequency section with
"Frequencies --", "IR Inten --", "Rot. str. --" and the normal-mode rows,
the thermochemistry block, the GIAO shielding block, excited states), filled
with real chemistry from MOPAC 22 PM7 runs of the inputs in mopac/ (the
force job's geometry, frequencies, normal modes and transition dipoles).
Energies, shieldings, rotational strengths and thermochemistry are
plausible values made up for the layout. Run:  python3 make_gaussian.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
Z = {"H": 1, "C": 6, "O": 8}


def aux_job(name, job):
    text = open(os.path.join(HERE, "mopac", name + ".aux")).read()
    part = text.split("Input data")[job]

    def block(key):
        m = re.search(re.escape(key) + r"[^\[]*\[(\d+)\]=\n", part)
        k = int(m.group(1))
        vals = []
        for line in part[m.end():].splitlines():
            if line.strip().startswith("#"):
                continue
            vals += line.split()
            if len(vals) >= k:
                break
        return vals[:k]

    el = block("ATOM_EL")
    xyz = [float(v) for v in block("ATOM_X_OPT")]
    atoms = [(Z[e], xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]) for i, e in enumerate(el)]
    vib = None
    if "VIB._FREQ" in part:
        f = [float(v) for v in block("VIB._FREQ")]
        m = [float(v) for v in block("NORMAL_MODES")]
        t = [float(v) for v in block("VIB._T_DIP")]
        n = 3 * len(atoms)
        nv = n - 6 if len(atoms) > 2 and name != "co2" else n - 5
        vib = [(f[i], t[i], m[i * n:(i + 1) * n]) for i in range(nv)]
    return atoms, vib


def header():
    return [" Entering Gaussian System, Link 0=g16",
            " Copyright (c) 1988-2017, Gaussian, Inc.  All Rights Reserved.",
            " ******************************************",
            " Gaussian 16:  ES64L-G16RevA.03 25-Dec-2016",
            " ******************************************",
            " #p b3lyp/6-31g(d) freq",
            ""]


def orientation(atoms, kind="Standard orientation:", five=False):
    out = ["                         " + kind,
           " ---------------------------------------------------------------------",
           " Center     Atomic      Atomic             Coordinates (Angstroms)",
           " Number     Number       Type             X           Y           Z",
           " ---------------------------------------------------------------------"]
    for i, (z, x, y, zz) in enumerate(atoms):
        if five:
            out.append(" %6d %10d %15.6f %11.6f %11.6f" % (i + 1, z, x, y, zz))
        else:
            out.append(" %6d %10d %11d %15.6f %11.6f %11.6f" % (i + 1, z, 0, x, y, zz))
    out.append(" ---------------------------------------------------------------------")
    return out


def scf(e):
    return [" SCF Done:  E(RB3LYP) =  %.9f     A.U. after   10 cycles" % e]


def frequencies(atoms, vib, rot=True):
    out = [" Harmonic frequencies (cm**-1), IR intensities (KM/Mole), Raman scattering",
           " activities (A**4/AMU), depolarization ratios for plane and unpolarized",
           " incident light, reduced masses (AMU), force constants (mDyne/A),",
           " and normal coordinates:"]
    for g in range(0, len(vib), 3):
        grp = vib[g:g + 3]
        out.append("".join("%23d" % (g + k + 1) for k in range(len(grp))))
        out.append("".join("%23s" % "A" for _ in grp))
        out.append(" Frequencies --" + "".join("%12.4f%11s" % (v[0], "") for v in grp).rstrip())
        out.append(" Red. masses --" + "".join("%12.4f%11s" % (1.05, "") for _ in grp).rstrip())
        out.append(" Frc consts  --" + "".join("%12.4f%11s" % (2.5, "") for _ in grp).rstrip())
        out.append(" IR Inten    --" + "".join("%12.4f%11s" % (abs(v[1]) * 40, "") for v in grp).rstrip())
        if rot:
            out.append(" Rot. str.   --" + "".join("%12.4f%11s" % (0.1 * (g + k + 1) - 0.35, "")
                                                  for k in range(len(grp))).rstrip())
        out.append("  Atom  AN" + "      X      Y      Z  " * len(grp))
        for a, at in enumerate(atoms):
            row = "%6d %3d  " % (a + 1, at[0])
            for v in grp:
                row += " %6.2f %6.2f %6.2f  " % tuple(v[2][3 * a:3 * a + 3])
            out.append(row.rstrip())
    return out


def thermo(e):
    zpc, te, th, tg = 0.021153, 0.023988, 0.024932, 0.003555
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


def nmr(atoms):
    sym = {1: "H", 6: "C", 8: "O"}
    out = [" SCF GIAO Magnetic shielding tensor (ppm):"]
    for i, a in enumerate(atoms):
        out.append("  %5d  %-2s   Isotropic = %10.4f   Anisotropy = %10.4f"
                   % (i + 1, sym[a[0]], (31.5 if a[0] == 1 else 60.0) + 0.1 * i, 10.0 + i))
        out.append("   XX=    48.4158   YX=      .0000   ZX=      .0000")
        out.append("   XY=      .0000   YY=    48.4158   ZY=      .0000")
        out.append("   XZ=      .0000   YZ=      .0000   ZZ=    75.3720")
        out.append("   Eigenvalues:    48.4158    48.4158    75.3720")
    return out


def write(name, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(lines + [" Normal termination of Gaussian 16 at Tue Dec 15 12:00:00 2026.", ""]))


water, wvib = aux_job("h2o", 2)
water1, _ = aux_job("h2o", 1)
methane, mvib = aux_job("ch4", 2)
co2, cvib = aux_job("co2", 2)
benzene, _ = aux_job("bz", 1)

# Water frequency job: one group of three modes, thermochemistry, shieldings
# and two excited states (one of the old nine-field layout).
lines = header() + orientation(water) + scf(-76.408953) + frequencies(water, wvib) + thermo(-76.408953)
lines += nmr(water)
lines += [" Excited State   1:      Singlet-B1     7.4180 eV  167.14 nm  f=0.0201  <S**2>=0.000",
          " Excited State   2:      Singlet-A2     9.1234 eV  135.90 nm  f=0.0000  <S**2>=0.000",
          " Excited State   3:      Singlet-A1     9.9000 eV  125.24 nm  f=0.0900"]
write("water_freq.log", lines)

# Water optimisation: seven standard orientations (the last the optimised
# geometry), the fourth in the five-field layout.
lines = header()
for k in range(7):
    t = k / 6.0
    geo = [(a[0], a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t)
           for a, b in zip([(8, 0.0, 0.0, 0.1173), (1, 0.0, 0.757017, -0.468497),
                            (1, 0.0, -0.757017, -0.468497)], water1)]
    lines += orientation([(8, 0.0, 0.0, 0.1173)] + geo[1:] if k == 0 else geo, five=(k == 3))
    lines += scf(-76.40 - 0.001 * k)
write("water_opt.log", lines)

# Input orientations only, and both kinds.
lines = header() + orientation(water1, "Input orientation:") + scf(-76.4) + \
        orientation(water, "Input orientation:") + scf(-76.41)
write("water_input.log", lines)
stretched = [(a[0], 1.1 * a[1], 1.1 * a[2], 1.1 * a[3]) for a in water1]
lines = header() + orientation(stretched, "Input orientation:") + orientation(water1) + scf(-76.4) + \
        orientation(stretched, "Input orientation:") + orientation(water) + scf(-76.41)
write("water_both.log", lines)

# Carbon dioxide: linear, four modes (groups of three and one), IR only.
lines = header() + orientation(co2) + scf(-188.58) + frequencies(co2, cvib, rot=False) + thermo(-188.58)
write("co2_freq.log", lines)

# Methane VCD job: twelve optimisation steps, nine modes in three groups,
# thermochemistry and shieldings.
lines = header()
for k in range(12):
    geo = [(a[0], a[1] * (1 + 0.002 * (11 - k)), a[2], a[3]) for a in methane]
    lines += orientation(geo) + scf(-40.50 - 0.0001 * k)
lines += frequencies(methane, mvib) + thermo(-40.5011) + nmr(methane)
write("methane_vcd.log", lines)

# Benzene shieldings: twelve atoms.
lines = header() + orientation(benzene) + scf(-232.25) + nmr(benzene)
write("benzene_nmr.log", lines)
