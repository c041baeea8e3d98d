#!/usr/bin/python3
"""Fits chosen XLogP coefficients by least squares on the molecules of
tests/data/analysis/xlogp_set.tsv and checks them on the other sets.

    tools/xlogpfit/fit_xlogp.py XLOGPDUMP [TERM ...]

XLOGPDUMP is the program built from xlogpdump.cpp (it runs in its own
directory, where the build copies the parameter files). A TERM is an atom
class (c60) or a correction (h hydrophobic carbon, fx and xx the 1,3-halogen
pairs, hb the intramolecular hydrogen bond, oo the ortho oxygen pair, dk the
ketone between two oxygen-bearing carbons); the
named terms are fitted, every other one keeps the value in
src/model/atom_xlogp.cpp. Prints the fitted values, the RMS of every set
and each molecule's error. The check sets (xlogp_drugs, xlogp_heldout,
xlogp_third) set no value."""

import math
import os
import re
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "tests", "data", "analysis")
SETS = ["xlogp_set", "xlogp_drugs", "xlogp_heldout", "xlogp_third"]
CORRECTIONS = {"h": "kHydrophobicCarbon", "fx": "kHalogenPairFX", "xx": "kHalogenPairXX",
               "hb": "kHydrogenBond", "oo": "kOrthoOxygens", "dk": "kDioxyKetone"}


def coefficients():
    """The class coefficients and the corrections of atom_xlogp.cpp."""
    src = open(os.path.join(ROOT, "src", "model", "atom_xlogp.cpp")).read()
    rows = src.split("rows[] = {")[1].split("};")[0]
    c = {"c%s" % k: float(v) for k, v in re.findall(r"\{(\d+), (-?[\d.]+)\}", rows)}
    for name, constant in CORRECTIONS.items():
        c[name] = float(re.search(constant + r" = (-?[\d.]+)", src).group(1))
    return c


def measured(stem):
    out = {}
    for line in open(os.path.join(DATA, stem + ".tsv"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        f = line.split("\t")
        out[f[0]] = float(f[2])
    return out


def counts(dump, stem):
    run = subprocess.run([dump, os.path.join(DATA, stem + ".sdf"), "."],
                         cwd=os.path.dirname(os.path.abspath(dump)),
                         capture_output=True, text=True, check=True)
    out = []
    for line in run.stdout.splitlines():
        if line.startswith("NOCLASS"):
            print(line)
        if not line.startswith("REC"):
            continue
        f = line.split()
        out.append((f[1], dict((k, int(v)) for k, v in (t.split("=") for t in f[3:]))))
    return out


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    dump, fit = os.path.abspath(sys.argv[1]), sys.argv[2:]
    coef = coefficients()
    sets = {stem: (measured(stem), counts(dump, stem)) for stem in SETS}
    if fit:
        logp, mols = sets["xlogp_set"]
        a = np.array([[n.get(t, 0) for t in fit] for _, n in mols], dtype=float)
        held = np.array([sum(coef.get(k, 0.0) * v for k, v in n.items() if k not in fit)
                         for _, n in mols])
        b = np.array([logp[name] for name, _ in mols]) - held
        x, *_ = np.linalg.lstsq(a, b, rcond=None)
        for t, v in zip(fit, x):
            print("%-4s %8.3f (was %.3f)" % (t, v, coef.get(t, 0.0)))
            coef[t] = float(v)
    for stem in SETS:
        logp, mols = sets[stem]
        err = [(sum(coef.get(k, 0.0) * v for k, v in n.items()) - logp[name], name)
               for name, n in mols]
        print("%-14s %3d molecules, RMS %.3f" %
              (stem, len(err), math.sqrt(sum(e * e for e, _ in err) / len(err))))
        for e, name in sorted(err, key=lambda t: -abs(t[0])):
            if abs(e) > 0.6:
                print("    %-24s %+.2f" % (name, e))


if __name__ == "__main__":
    main()
