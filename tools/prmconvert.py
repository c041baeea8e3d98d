#!/usr/bin/python3
"""Writes the program's parameter files from the published parameter sets.

    tools/prmconvert.py [--sources DIR] [--openbabel DIR] [--out DIR] [FIELD ...]

FIELD is one of mmff94, tkf, mm3, oplsaa, oplsua (all when none is given).
The sources are the Tinker-format files mmff94.prm, mm2.prm, mm3.prm,
oplsaa.prm, oplsaal.prm and oplsua.prm; the MMFF94 values are cross-checked
against Open Babel's copy of the original MMFF94 tables (mmff*.par) and every
difference is reported. Nothing is written for a field whose conversion
fails."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from prmconv import mmff94  # noqa: E402
from prmconv import obcheck  # noqa: E402
from prmconv import mm  # noqa: E402
from prmconv import opls  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_SOURCES = os.path.join(os.path.dirname(ROOT), "shared", "forcefield-sources")
DEFAULT_OPENBABEL = "/usr/share/openbabel/3.1.1"


def convert_mmff94(args):
    src_path = os.path.join(args.sources, "mmff94.prm")
    src = mmff94.Source(src_path)
    report = obcheck.cross_check(src, args.openbabel)
    for line in report.lines:
        print("mmff94 cross-check: " + line)
    build = mmff94.Build(src)
    out = os.path.join(args.out, "mmff94.prm")
    prov = mmff94_provenance(report)
    counts = mmff94.Writer(build, prov).write(out)
    print(f"mmff94: wrote {out}")
    for k in sorted(build.counts):
        print(f"mmff94:   {build.counts[k]:7d} {k}")
    for k in sorted(counts):
        print(f"mmff94:   {counts[k]:7d} {k} lines")
    return report.ok


def mmff94_provenance(report):
    return [
        "mmff94.prm: the MMFF94 parameters of the MMFF94 force field.",
        "",
        "Written by tools/prmconvert.py; do not edit by hand. Regenerate and compare",
        "with tools/prmregen.py (data/params/README.md tells what each part holds).",
        "",
        "Source: the MMFF94 parameter set in Tinker format (mmff94.prm of the Tinker",
        "distribution, its adaptation of the MMFF94 release of Merck & Co.), from",
        "T. A. Halgren, J. Comput. Chem. 17, 490-519, 520-552, 553-586, 616-641",
        "(1996) and T. A. Halgren and R. B. Nachbar, ibid. 587-615.",
        "Cross-checked against the original MMFF94 tables as Open Babel 3.1.1 ships",
        "them (mmff*.par): " + report.summary,
        "",
        "Besides the tabulated rows the file holds rows computed ahead of time by",
        "MMFF94's empirical rules (bond stretching, the natural angles of angle",
        "bending, torsions, charge increments from partial bond charge increments;",
        "angle rows of the rule carry the constant 0, MMFF94's mark for a constant",
        "that set-up computes from the molecule's bonds), rows that resolve MMFF94's",
        "out-of-plane step-down at levels 3 and 4, and rows cloned for the program's",
        "own types above 99 and for the coordinated metals (300 and above).",
    ]


def convert_classic(name, fn):
    def run(args):
        conv, counts, path = fn(args.sources, args.out)
        print(f"{name}: wrote {path}")
        for k in sorted(conv.counts):
            print(f"{name}:   {conv.counts[k]:7d} {k}")
        for n in getattr(conv, "notes", []):
            print(f"{name}: note: {n}")
        for k in sorted(counts):
            print(f"{name}:   {counts[k]:7d} {k} lines")
        return True
    return run


FIELDS = {"tkf": convert_classic("tkf", mm.convert_tkf),
          "mm3": convert_classic("mm3", mm.convert_mm3),
          "mmff94": convert_mmff94,
          "oplsaa": convert_classic("oplsaa", opls.convert_oplsaa),
          "oplsua": convert_classic("oplsua", opls.convert_oplsua)}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sources", default=DEFAULT_SOURCES)
    ap.add_argument("--openbabel", default=DEFAULT_OPENBABEL)
    ap.add_argument("--out", default=os.path.join(ROOT, "data", "params"))
    ap.add_argument("fields", nargs="*")
    args = ap.parse_args(argv)
    fields = args.fields or list(FIELDS)
    os.makedirs(args.out, exist_ok=True)
    ok = True
    for f in fields:
        if f not in FIELDS:
            print(f"unknown field {f}", file=sys.stderr)
            ok = False
            continue
        ok = FIELDS[f](args) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
