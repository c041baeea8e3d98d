#!/usr/bin/python3
"""Writes tests/data/builder/templates_expected.json: what every template
record must hold (atoms, bonds, tags, formula, line count and the chemistry
to check), from the transcribed tables of template_data.py and make_orgmet.py."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_orgmet as O  # noqa: E402
import make_templates as M  # noqa: E402
import template_data as D  # noqa: E402


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = []
    for name, title, spec, hetero, opt in D.RINGS:
        elems, bonds = M.ring_conn(spec, hetero)
        out.append({"name": name, "family": "ring", "title": title, "elems": elems,
                    "bonds": bonds, "tags": [], "opt": {k: v for k, v in opt.items() if k != "smiles"},
                    "smiles": opt.get("smiles"),
                    "mono": name[1:-4].isdigit() or name == "C6b_dat"})
    for name, title, text, smiles in D.AMINO:
        elems, bonds, tags = M.parse_conn(text)
        tl = [f"{t} {tags[t]}" for t in D.AMINO_TAG_ORDER if t in tags]
        out.append({"name": name, "family": "amino", "title": title, "elems": elems, "bonds": bonds,
                    "tags": tl, "cip": D.AMINO_CIP.get(name, {}), "smiles": smiles})
    for name, title, group, parent, epimers, form, anomer, P, tagged in D.SUGARS:
        elems, bonds, _ = M.parse_conn(D.SUGAR_GROUPS[group])
        out.append({"name": name, "family": "sugar", "title": title, "elems": elems, "bonds": bonds,
                    "tags": D.SUGAR_TAGS if tagged else [], "group": group, "form": form,
                    "anomer": anomer, "phase": P})
    for rec, title, atext, btext, trailing in O.RECORDS:
        if rec == "f10_dat":
            atoms, bonds = O.crown(), O.parse_bonds(O.CROWN_BONDS)
        else:
            atoms, bonds = O.expand_atoms(atext), O.parse_bonds(btext)
        out.append({"name": rec, "family": "orgmet", "title": title, "atoms": atoms, "bonds": bonds,
                    "trailing": trailing})
    path = os.path.join(root, "tests", "data", "builder", "templates_expected.json")
    with open(path, "w") as f:
        json.dump(out, f, indent=0)


if __name__ == "__main__":
    main()
