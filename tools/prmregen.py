#!/usr/bin/python3
"""Regenerates the parameter files into a scratch folder and compares them
with the committed ones in data/params (run by hand; the tests never do).

    tools/prmregen.py [--sources DIR] [--openbabel DIR] [FIELD ...]

Prints the converter's cross-check and, per file, whether the regenerated
file equals the committed one (with the first differing lines when not).
To update the committed files, run tools/prmconvert.py."""

import argparse
import difflib
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import prmconvert  # noqa: E402

FILES = {"mmff94": "mmff94.prm", "tkf": "tkfconst.prm", "mm3": "mm3.prm",
         "oplsaa": "oplsaa.prm", "oplsua": "oplsua.prm"}


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sources", default=prmconvert.DEFAULT_SOURCES)
    ap.add_argument("--openbabel", default=prmconvert.DEFAULT_OPENBABEL)
    ap.add_argument("fields", nargs="*")
    args = ap.parse_args()
    fields = args.fields or list(prmconvert.FIELDS)
    committed = os.path.join(os.path.dirname(HERE), "data", "params")
    same = True
    with tempfile.TemporaryDirectory() as tmp:
        rc = prmconvert.main(["--sources", args.sources, "--openbabel", args.openbabel,
                              "--out", tmp] + fields)
        if rc != 0:
            print("conversion failed")
            return rc
        for f in fields:
            name = FILES[f]
            new_path, old_path = os.path.join(tmp, name), os.path.join(committed, name)
            if not os.path.exists(old_path):
                print(f"{name}: not committed yet")
                same = False
                continue
            new = open(new_path, encoding="utf-8").read().splitlines()
            old = open(old_path, encoding="utf-8").read().splitlines()
            if new == old:
                print(f"{name}: regenerated file equals the committed one ({len(new)} lines)")
                continue
            same = False
            diff = list(difflib.unified_diff(old, new, "committed", "regenerated", n=0, lineterm=""))
            print(f"{name}: differs from the committed file ({len(diff)} diff lines); first ones:")
            for line in diff[:40]:
                print("   " + line)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
