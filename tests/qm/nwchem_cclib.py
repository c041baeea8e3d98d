#!/usr/bin/python3
"""Reads NWChem output files with cclib and prints, per file, one JSON line
with the atomic numbers, the last geometry (Angstrom), the multiplicity and
the SCF energies cclib found. Used by the quantum-chemistry tests."""
import json
import logging
import sys

import cclib

for path in sys.argv[1:]:
    row = {"file": path}
    try:
        data = cclib.io.ccread(path, loglevel=logging.ERROR)
        row["atomnos"] = [int(z) for z in data.atomnos]
        row["coords"] = [[float(v) for v in xyz] for xyz in data.atomcoords[-1]]
        row["mult"] = int(getattr(data, "mult", 0))
        row["scfenergies"] = [float(e) for e in getattr(data, "scfenergies", [])]
    except Exception as e:  # reported to the test, which fails on it
        row["error"] = str(e)
    print(json.dumps(row))
