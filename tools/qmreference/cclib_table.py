#!/usr/bin/python3
"""Writes the reference values of real quantum-chemistry outputs as cclib
reads them: atoms, last coordinates (Å), last SCF energy (hartree),
vibrational frequencies (cm^-1, imaginary ones negative), IR intensities
(km/mol), basis-function and orbital counts and the highest occupied
orbitals.  The readers' tests compare with the table this writes, so they
need neither cclib nor python.

    /usr/bin/python3 tools/qmreference/cclib_table.py DIR FILE... > table.txt

DIR is the folder the FILEs are named from (the fixtures' folder).
"""
import sys
import warnings

import cclib

warnings.simplefilter("ignore")
HARTREE_EV = cclib.parser.utils.convertor(1.0, "hartree", "eV")


def row(key, values, fmt="{:.10g}"):
    print(key, " ".join(fmt.format(v) for v in values))


def main():
    folder = sys.argv[1]
    for name in sys.argv[2:]:
        try:
            d = cclib.io.ccread(folder + "/" + name)
        except Exception as e:  # cclib's own fault on a file it half knows
            sys.stderr.write("cclib fails on " + name + ": " + str(e) + "\n")
            continue
        if d is None or not hasattr(d, "atomnos"):
            sys.stderr.write("cclib reads nothing of " + name + "\n")
            continue
        print("file", name)
        row("atoms", [int(z) for z in d.atomnos], "{}")
        row("coords", d.atomcoords[-1].ravel(), "{:.8f}")
        if hasattr(d, "scfenergies") and len(d.scfenergies):
            row("energy", [d.scfenergies[-1] / HARTREE_EV], "{:.10f}")
        if hasattr(d, "vibfreqs"):
            row("freqs", d.vibfreqs, "{:.4f}")
        if hasattr(d, "vibirs"):
            row("irs", d.vibirs, "{:.6g}")
        if hasattr(d, "nbasis"):
            row("nbasis", [d.nbasis], "{}")
        if hasattr(d, "nmo"):
            row("nmo", [d.nmo], "{}")
        if hasattr(d, "homos"):
            row("homos", [int(h) for h in d.homos], "{}")
        print("end")


if __name__ == "__main__":
    main()
