#!/usr/bin/env python3
"""Writes the hand-made MOPAC 6/7 output, GAMESS, TURBOMOLE, ADF and
vibration-report fixtures.

None of these programs (nor MOPAC 6/7) runs here. Each file follows the
layout the program prints, as far as the readers use it, filled with real
chemistry from MOPAC 22 PM7 runs of the inputs in mopac/: geometries,
frequencies, normal modes, transition dipoles, charges, orbital energies and
eigenvectors. Total energies, basis listings and excitations are plausible
values made up for the layout. Run:  python3 make_others.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SYM = {1: "H", 6: "C", 8: "O"}
Z = {v: k for k, v in SYM.items()}


def aux_job(name, job):
    part = open(os.path.join(HERE, "mopac", name + ".aux")).read().split("Input data")[job]

    def block(key):
        m = re.search(re.escape(key) + r"[^\[]*\[(\d+)\]=\n", part)
        if not m:
            return []
        k = int(m.group(1))
        vals = []
        for line in part[m.end():].splitlines():
            if line.strip().startswith("#"):
                continue
            vals += line.split()
            if len(vals) >= k:
                break
        return vals[:k]

    f = lambda key: [float(v) for v in block(key)]
    el = block("ATOM_EL")
    xyz = f("ATOM_X_OPT")
    d = {"atoms": [(Z[e], xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]) for i, e in enumerate(el)],
         "charges": f("ATOM_CHARGES"), "freq": f("VIB._FREQ"), "modes": f("NORMAL_MODES"),
         "tdip": f("VIB._T_DIP"), "evec": f("EIGENVECTORS"), "eval": f("EIGENVALUES"),
         "types": block("ATOM_SYMTYPE"), "aoatom": [int(v) for v in block("AO_ATOMINDEX")]}
    return d


def save(name, lines):
    with open(os.path.join(HERE, name), "w") as fh:
        fh.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- MOPAC 6/7

def mopac6(name, keywords, geo, vib=None, orb=None, charges=None):
    atoms = geo["atoms"]
    star = " " + "*" * 79
    L = [star, " ** FRANK J. SEILER RES. LAB., U.S. AIR FORCE ACADEMY, COLO. SPGS., CO. 80840 **",
         star, "", "                              AM1 CALCULATION RESULTS", "", "", star,
         " *                    MOPAC:  VERSION  6.00               CALC'D. Tue Dec 15 2026",
         " *  T=       - A TIME OF 3600.0 SECONDS REQUESTED", star, keywords, " " + name, "", ""]
    L += ["          CARTESIAN COORDINATES", "", "    NO.       ATOM         X         Y         Z", ""]
    for i, (z, x, y, zz) in enumerate(atoms):
        L.append("%6d %9s %11.4f %9.4f %9.4f" % (i + 1, SYM[z], x, y, zz))
    L += ["", "", "          HEAT OF FORMATION       =        -20.00000 KCAL",
          "          TOTAL ENERGY            =       -180.50000 EV", ""]
    L += ["          CARTESIAN COORDINATES", "", "    NO.       ATOM         X         Y         Z", ""]
    for i, (z, x, y, zz) in enumerate(atoms):
        L.append("%6d %9s %11.4f %9.4f %9.4f" % (i + 1, SYM[z], x, y, zz))
    L += ["", "", "          FINAL HEAT OF FORMATION =        -17.89000 KCAL",
          "          TOTAL ENERGY            =       -180.75678 EV", ""]
    if orb:
        n = len(orb["eval"])
        L += ["", "                EIGENVECTORS", ""]
        for q in range(0, n, 8):
            r = min(8, n - q)
            L += ["", "", " Root No." + "".join("%8d" % (q + k + 1) for k in range(r)), ""]
            L.append("        " + "".join("%9.3f" % orb["eval"][q + k] for k in range(r)))
            L.append("")
            if r < 8:
                L.append("")
            for j in range(n):
                t = orb["types"][j]
                a = orb["aoatom"][j]
                L.append("  %-3s %-2s %3d" % (t[:2].capitalize() if len(t) > 1 else t, SYM[atoms[a - 1][0]], a)
                         + "".join("%9.4f" % orb["evec"][(q + k) * n + j] for k in range(r)))
    if vib:
        t = 3 * len(atoms)
        L += ["", "", "          NORMAL COORDINATE ANALYSIS", ""]
        for a in range(0, t, 6):
            r = min(6, t - a)
            if a == 0:
                L.append("   ROOT NO." + "".join("%10d" % (a + k + 1) for k in range(r)))
            L += ["", "          " + "".join("%10.3f" % vib["freq"][a + k] for k in range(r)), ""]
            for j in range(t):
                L.append("%9d " % (j + 1) + "".join("%10.5f" % vib["modes"][(a + k) * t + j] for k in range(r)))
            L += ["", "", ""]
            L.append("   ROOT NO." + "".join("%10d" % (a + 6 + k + 1) for k in range(min(6, t - a - 6)))
                     if a + 6 < t else "")
            L.append("")
        L += ["", "          DESCRIPTION OF VIBRATIONS", ""]
        for m in range(t):
            L += ["    VIBRATION %3d      ATOM PAIR        ENERGY CONTRIBUTION    RADIAL" % (m + 1),
                  "    FREQ.  %9.2f     C 1 -- H 2   ( 50.0%%)" % vib["freq"][m],
                  "    T-DIPOLE  %7.4f" % vib["tdip"][m],
                  "    TRAVEL    0.0500", ""]
    if charges:
        L += ["", "               NET ATOMIC CHARGES AND DIPOLE CONTRIBUTIONS", "",
              "          ATOM NO.   TYPE          CHARGE        ATOM  ELECTRON DENSITY"]
        for i, q in enumerate(charges):
            L.append("           %3d       %-2s        %9.4f        %9.4f" % (i + 1, SYM[atoms[i][0]], q, 4 - q))
        L.append(" DIPOLE           X         Y         Z       TOTAL")
    save(name, L)


ch4 = aux_job("ch4", 1)
ch4f = aux_job("ch4", 2)
hcho = aux_job("hcho", 1)
h2of = aux_job("h2o", 2)
h2o1 = aux_job("h2o", 1)

# Methane: 15 modes (blocks 6, 6, 3), 8 orbitals (one full block).
geo = dict(ch4f, evec=ch4["evec"], eval=ch4["eval"], types=ch4["types"], aoatom=ch4["aoatom"])
mopac6("mopac6_methane.out", " AM1 VECTORS FORCE", geo, vib=ch4f, orb=geo, charges=ch4["charges"])
# The methane cation keyword line: PM3 after AM1, charge 1.
mopac6("mopac6_cation.out", " AM1 PM3 VECTORS CHARGE=1 DOUBLET", geo, orb=geo, charges=ch4["charges"])
# Formaldehyde: 10 orbitals, one full block and a last block of two.
mopac6("mopac6_formaldehyde.out", " PM3 VECTORS", hcho, orb=hcho, charges=hcho["charges"])
# No VECTORS: nothing after the charges.
mopac6("mopac6_novectors.out", " MNDO", hcho, orb=hcho, charges=hcho["charges"])

# ---------------------------------------------------------------- GAMESS

def gamess(name, atoms, vib, runtyp="HESSIAN"):
    L = [" ----- GAMESS execution script 'rungms' -----",
         "          ******************************************************",
         "          *         GAMESS VERSION = 30 SEP 2019 (R2)          *",
         "          ******************************************************", "",
         "     $CONTRL OPTIONS", "     ---------------",
         " SCFTYP=RHF          RUNTYP=%-10s EXETYP=RUN" % runtyp, "",
         "     ATOMIC BASIS SET", "     ----------------",
         " THE CONTRACTED PRIMITIVE FUNCTIONS HAVE BEEN UNNORMALIZED",
         " THE CONTRACTED BASIS FUNCTIONS ARE NOW NORMALIZED TO UNITY", "",
         "  SHELL TYPE  PRIMITIVE        EXPONENT          CONTRACTION COEFFICIENT(S)", ""]
    O1S = [(130.7093200, 0.154328967295), (23.8088610, 0.535328142282), (6.4436083, 0.444634542185)]
    O2L = [(5.0331513, -0.099967229187, 0.155916274999), (1.1695961, 0.399512826089, 0.607683718598),
           (0.3803890, 0.700115468880, 0.391957393099)]
    H1S = [(3.4252509, 0.154328967295), (0.6239137, 0.535328142282), (0.1688554, 0.444634542185)]
    shell, prim = 1, 1
    for i, a in enumerate(atoms):
        L += [" %-10s" % SYM[a[0]], ""]
        for t, ps in ([("S", O1S), ("L", O2L)] if a[0] == 8 else [("S", H1S)]):
            for p in ps:
                L.append("  %5d   %s  %5d  %17.7f %16.12f" % (shell, t, prim, p[0], p[1]) +
                         ("  %16.12f" % p[2] if t == "L" else ""))
                prim += 1
            L.append("")
            shell += 1
    L += [" TOTAL NUMBER OF BASIS SET SHELLS             =    %d" % (shell - 1),
          " NUMBER OF CARTESIAN GAUSSIAN BASIS FUNCTIONS =    7",
          " NUMBER OF ELECTRONS                          =   10",
          " NUMBER OF ATOMS                              =    3", "",
          " ATOM      ATOMIC                      COORDINATES (BOHR)",
          "           CHARGE         X                   Y                   Z"]
    for a in atoms:
        L.append(" %-10s %5.1f %19.10f %19.10f %19.10f" % (SYM[a[0]], a[0], a[1] / 0.529, a[2] / 0.529, a[3] / 0.529))
    L += ["", "                         TOTAL ENERGY =      -74.9659011183", ""]
    L += [" COORDINATES OF ALL ATOMS ARE (ANGS)", "   ATOM   CHARGE       X              Y              Z",
          " ------------------------------------------------------------"]
    for a in atoms:
        L.append(" %-10s %5.1f %15.10f %15.10f %15.10f" % (SYM[a[0]], a[0], a[1], a[2], a[3]))
    L += ["", "          ------------", "          EIGENVECTORS", "          ------------", ""]
    ev = [-20.2516, -1.2578, -0.5939, -0.4597, -0.3926, 0.5821, 0.6925]
    labels = ["O  1  S", "O  1  S", "O  1  X", "O  1  Y", "O  1  Z", "H  2  S", "H  3  S"]
    for b in range(0, 7, 5):
        r = min(5, 7 - b)
        L.append("                 " + "".join("%11d" % (b + k + 1) for k in range(r)))
        L.append("                 " + "".join("%11.4f" % ev[b + k] for k in range(r)))
        L.append("                 " + "".join("%11s" % "A" for k in range(r)))
        for j in range(7):
            L.append("%5d  %-2s%3d  %-1s" % (j + 1, labels[j].split()[0], int(labels[j].split()[1]), labels[j].split()[2])
                     + "".join("%11.6f" % (1.0 if j == b + k else 0.0) for k in range(r)))
        L.append("")
    L += [" ...... END OF RHF CALCULATION ......", ""]
    t = 3 * len(atoms)
    for b in range(0, t, 5):
        r = min(5, t - b)
        L.append("                     " + "".join("%12d" % (b + k + 1) for k in range(r)))
        L.append("       FREQUENCY:    " + "".join("%12.2f" % vib["freq"][b + k] for k in range(r)))
        L.append("    REDUCED MASS:    " + "".join("%12.5f" % 1.05 for k in range(r)))
        L.append("    IR INTENSITY:    " + "".join("%12.5f" % abs(vib["tdip"][b + k]) for k in range(r)))
        L.append("")
        for j in range(t):
            a, c = divmod(j, 3)
            head = ("%8d   %-8s  X" % (a + 1, SYM[atoms[a][0]])) if c == 0 else ("%22s" % "YZ"[c - 1])
            L.append(head + "".join("%12.8f" % vib["modes"][(b + k) * t + j] for k in range(r)))
        L.append("")
    L += ["", "          ------------------------", "          SUMMARY OF TDDFT RESULTS",
          "          ------------------------", "",
          "  STATE             ENERGY     EXCITATION      TRANSITION DIPOLE, A.U.  OSCILLATOR",
          "                   HARTREE          EV         X          Y          Z   STRENGTH",
          "   1  B1      -76.1053614398      7.890   -0.0000     0.2716     0.0000     0.0143",
          "   2  A2      -76.0219874110     10.159    0.0000     0.0000     0.0000     0.0000",
          "   3  A1      -75.9852258420     11.159    0.0000     0.0000     0.3976     0.0431", "",
          " EXECUTION OF GAMESS TERMINATED NORMALLY"]
    save(name, L)


gamess("gamess_water.log", h2of["atoms"], h2of)

# ---------------------------------------------------------------- TURBOMOLE

B = 0.5292
coord = ["$coord"] + ["%20.14f %20.14f %20.14f      %s" % (a[1] / B, a[2] / B, a[3] / B, SYM[a[0]].lower())
                      for a in h2o1["atoms"]] + ["$redundant", "$end"]
save("tm_coord", coord)
grad = ["$grad          cartesian gradients"]
for c in range(5):
    grad.append("  cycle =      %d    SCF energy =      -76.02%02d   |dE/xyz| =  0.0%d" % (c + 1, 50 - c, 5 - c))
    for a in h2o1["atoms"]:
        grad.append("%22.14f %22.14f %22.14f      %s" % (a[1] / B * (1 + 0.01 * c), a[2] / B, a[3] / B, SYM[a[0]].lower()))
    for a in h2o1["atoms"]:
        grad.append("  %.14fD-02  %.14fD-02  %.14fD-03" % (0.1 * c, -0.2, 0.3))
grad.append("$end")
save("tm_gradient", grad)

atoms = h2of["atoms"]
t = 3 * len(atoms)
vibl = ["          atomic coordinates            atom    shells    charge  pseudo   isotop"]
for a in atoms:
    vibl.append("  %13.8f %13.8f %13.8f    %s      %d    %7.4f    0     0"
                % (a[1] / B, a[2] / B, a[3] / B, SYM[a[0]].lower(), 3 if a[0] > 1 else 1, a[0]))
vibl += ["", "          center of nuclear mass  :    0.0000    0.0000    0.0000", "",
         "    NORMAL MODES and VIBRATIONAL FREQUENCIES (cm**(-1))", ""]
freqs = ["i%.2f" % abs(v) if v < 0 else "%.2f" % v for v in h2of["freq"]]
for b in range(0, t, 6):
    r = min(6, t - b)
    vibl += ["", "       mode   " + "".join("%10d" % (b + k + 1) for k in range(r)), "",
             "     frequency " + "".join("%10s" % freqs[b + k] for k in range(r)), "",
             "     symmetry  " + "".join("%10s" % "a" for k in range(r)), "",
             "        IR     " + "".join("%10s" % "YES" for k in range(r)),
             "|dDIP/dQ|   (a.u.)" + "".join("%10.6f" % 0.01 for k in range(r)),
             "intensity (km/mol)" + "".join("%10.2f" % (abs(h2of["tdip"][b + k]) * 40) for k in range(r)),
             "intensity (  %   )" + "".join("%10.2f" % (abs(h2of["tdip"][b + k]) * 10) for k in range(r)), "",
             "        RAMAN  " + "".join("%10s" % "YES" for k in range(r)), ""]
    for a in range(len(atoms)):
        for c in range(3):
            head = ("  %3d  %-2s      x" % (a + 1, SYM[atoms[a][0]].lower())) if c == 0 else ("               " + "xyz"[c])
            vibl.append(head + "".join("%10.6f" % h2of["modes"][(b + k) * t + 3 * a + c] for k in range(r)))
    vibl += ["", "reduced mass(g/mol)" + "".join("%10.3f" % 1.05 for k in range(r))]
save("tm_water.test", vibl)

# ---------------------------------------------------------------- ADF

adf = [" *******************************************************************************",
       " *                                 Amsterdam Density Functional  (ADF)         *",
       " *******************************************************************************", "",
       " ATOMS",
       " =====                            X Y Z                    CHARGE",
       "                                (Angstrom)             Nucl     +Core       At.Mass",
       "                       --------------------------    ----------------       -------"]
for i, a in enumerate(h2o1["atoms"]):
    adf.append("    %d  %-4s     %10.4f %10.4f %10.4f      %4.2f      %4.2f      %7.4f"
               % (i + 1, SYM[a[0]] + "." + str(i + 1), a[1], a[2], a[3], a[0], a[0], 15.9949 if a[0] == 8 else 1.0078))
adf += [""]
for step in range(4):
    adf += ["",
            " Geometry", " ========", "",
            " Coordinates (Cartesian)", " =======================", "",
            " Atom                      bohr                                 angstrom                 Geometric Variables",
            "                   X           Y           Z              X           Y           Z       (0:frozen, *:LT par.)",
            " --------------------------------------------------------------------------------------------------------------"]
    for i, a in enumerate(h2o1["atoms"]):
        s = 1 + 0.01 * (3 - step)
        x, y, z = a[1] * s, a[2] * s, a[3] * s
        adf.append("   %d %-4s %11.6f %11.6f %11.6f    %11.6f %11.6f %11.6f      %d       %d       %d"
                   % (i + 1, SYM[a[0]] + "." + str(i + 1), x / 0.529177, y / 0.529177, z / 0.529177, x, y, z,
                      3 * i + 1, 3 * i + 2, 3 * i + 3))
    adf += [" --------------------------------------------------------------------------------------------------------------", ""]
adf += [" NORMAL TERMINATION"]
save("adf_water_opt.out", adf)

# ---------------------------------------------------------------- vibration report

v = ["Zintary Vibrational Analysis", "", "Current Structure"]
for i, a in enumerate(h2of["atoms"]):
    v.append("%4d %4d %12.6f %12.6f %12.6f" % (i + 1, a[0], a[1], a[2], a[3]))
v += ["", "", "Mass Weighted Normal Modes", ""]
for b in range(0, t, 5):
    r = min(5, t - b)
    v.append("Sym:  " + "".join("%12s" % "A" for k in range(r)))
    v.append("Freq: " + "".join("%12.3f" % h2of["freq"][b + k] for k in range(r)))
    v.append("Int:  " + "".join("%12.4f" % abs(h2of["tdip"][b + k]) for k in range(r)))
    v.append("")
    for j in range(t):
        v.append("%3d:  " % (j + 1) + "".join("%12.6f" % h2of["modes"][(b + k) * t + j] for k in range(r)))
    v.append("")
v += ["Dipole Moment:   0.000   0.000   2.130"]
save("water.vib", v)
