#!/usr/bin/python3
"""Fits the heat-of-formation increments of TKF or MM3 by least squares and
writes them into tools/prmconv/tables/hof_<field>.tsv.

    tools/heatfit/fit_hof.py FIELD HOFDUMP [--write]

FIELD is tkf or mm3, HOFDUMP the program built from hofdump.cpp. The
molecules are those of tests/data/compute/hof/nist_hof.tsv, their starting
conformers tests/data/compute/hof/hof_set.sdf. Every conformer is minimised
under the field by the program (pi atoms marked as Mark > Mark Pi Atoms >
Mark All does), the lowest one of each molecule is kept, and the increments
of the features of features.py are fitted to

    dHf(exp) - (steric energy + electronic energy + 2.4)

over the training molecules. The program counts the features itself: the
parameter files get one zero-valued row per feature, and the dump reports
every entry the heat-of-formation calculation made. Prints the fitted
values, the residual of every molecule (training and check) and the RMS per
set and class; --write also writes the table (the converter then writes the
rows into the parameter file: tools/prmconvert.py tkf mm3)."""

import math
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))

from prmconv import heat  # noqa: E402

DATA = os.path.join(ROOT, "tests", "data", "compute", "hof")
PARAMS = os.path.join(ROOT, "data", "params")
KJ = 4.184
PFC = 2.4

from features import FEATURES, FITTED, scheme  # noqa: E402


def molecules():
    out = {}
    for line in open(os.path.join(DATA, "nist_hof.tsv"), encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        name, smiles, kj, which, cls, source = line.rstrip("\n").split("\t")
        out[name] = {"smiles": smiles, "exp": float(kj) / KJ, "set": which, "class": cls}
    return out


def row_key(table, centre, types):
    """The key under which the dump reports the entry of one row."""
    if table in ("BDHF", "BDPI"):
        i, j = types
        return (table, min(i, j) * 1000 + max(i, j))
    if types is None:
        return ("S", centre, "-")
    return ("S", centre, "".join(f"{t:03d}" for t in types))


def rows_of(f):
    """(table, centre, types) of every row of feature f."""
    return [(f[0], f[1], t) for t in f[2]]


def candidate_dir(field, feats, tmp):
    name = {"tkf": "tkfconst.prm", "mm3": "mm3.prm"}[field]
    for f in os.listdir(PARAMS):
        if f.endswith(".prm"):
            shutil.copy(os.path.join(PARAMS, f), tmp)
    path = os.path.join(tmp, name)
    kept = [l for l in open(path, encoding="utf-8").read().splitlines()
            if l.split()[:1] not in (["BDHF"], ["BDPI"], ["EVHF"], ["EVPI"])]
    # The reader stops at the closing "end" line (and the comment before
    # it): the feature rows go in front of them.
    tail = []
    if kept and kept[-1].strip() == "end":
        tail = [kept.pop()]
        while kept and kept[-1].startswith("#"):
            tail.insert(0, kept.pop())
    for k, f in enumerate(feats):
        for kw, centre, types in rows_of(f):
            label = f"f{k}"
            if kw in ("BDHF", "BDPI"):
                kept.append(heat.bond_line(kw, types[0], types[1], label, 0.0, 0.0))
            else:
                kept.append(heat.centre_line(kw, centre, types or [0, 0, 0, 0], label, 0.0, 0.0))
    open(path, "w", encoding="utf-8").write("\n".join(kept + tail) + "\n")


def dump(field, hofdump, tmp):
    fid = {"tkf": "1", "mm3": "3"}[field]
    out = subprocess.run([hofdump, fid, os.path.join(DATA, "hof_set.sdf"), tmp, "markpi"],
                         check=True, capture_output=True, text=True).stdout
    recs = []
    for line in out.splitlines():
        f = line.split()
        if not f:
            continue
        if f[0] == "REC":
            recs.append({"title": f[2], "se": float(f[3]), "ee": float(f[4]), "counts": {}})
        elif f[0] == "B":
            recs[-1]["counts"][("BDHF", int(f[1]))] = int(f[2])
        elif f[0] == "P":
            recs[-1]["counts"][("BDPI", int(f[1]))] = int(f[2])
        elif f[0] == "S":
            recs[-1]["counts"][("S", int(f[1]), f[2])] = int(f[3])
        elif f[0] == "FAIL":
            raise SystemExit(f"record {f[1]} could not be read")
    best = {}
    for r in recs:
        e = r["se"] + r["ee"]
        if r["title"] not in best or e < best[r["title"]]["se"] + best[r["title"]]["ee"]:
            best[r["title"]] = r
    return best


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in FEATURES:
        print(__doc__)
        return 2
    field, hofdump = sys.argv[1], os.path.abspath(sys.argv[2])
    write = "--write" in sys.argv[3:]
    feats = FEATURES[field]
    keys = [[row_key(*r) for r in rows_of(f)] for f in feats]
    known = {k for ks in keys for k in ks}
    mols = molecules()
    with tempfile.TemporaryDirectory() as tmp:
        candidate_dir(field, feats, tmp)
        best = dump(field, hofdump, tmp)
    train = [n for n in mols if mols[n]["set"] == "train"]
    unknown = set()
    for n, r in best.items():
        for k in r["counts"]:
            if k not in known and k[0] != "S":
                unknown.add((n, k))
    for n, k in sorted(unknown):
        print(f"no feature for bond kind {k} of {n}")
    def column(r, ks):
        return sum(r["counts"].get(k, 0) for k in ks)
    a = np.array([[column(best[n], ks) for ks in keys] for n in train], dtype=float)
    y = np.array([mols[n]["exp"] - best[n]["se"] - best[n]["ee"] - PFC for n in train])
    used = a.any(axis=0)
    x = np.zeros(len(keys))
    sol, *_ = np.linalg.lstsq(a[:, used], y, rcond=None)
    x[used] = sol
    rank = np.linalg.matrix_rank(a[:, used])
    print(f"{field}: {len(train)} training molecules, {int(used.sum())} features, rank {rank}")
    for f, v, u in zip(feats, x, used):
        print(f"  {f[0]} {f[1]} {f[3]:<14s} {v:9.3f}{'' if u else '  (unused)'}  {f[2]}")
    res = {}
    for n, r in best.items():
        calc = r["se"] + r["ee"] + PFC + sum(column(r, ks) * v for ks, v in zip(keys, x))
        res[n] = calc - mols[n]["exp"]
    for which in ("train", "check", "none"):
        for cls in ("hc", "ox", "pi"):
            names = [n for n in mols if mols[n]["set"] == which and mols[n]["class"] == cls]
            if not names:
                continue
            rms = math.sqrt(sum(res[n] ** 2 for n in names) / len(names))
            worst = max(names, key=lambda n: abs(res[n]))
            print(f"{which} {cls}: {len(names)} molecules, RMS {rms:.2f}, "
                  f"largest {worst} {res[worst]:+.2f}")
    for n in mols:
        r = best[n]
        print(f"  {mols[n]['set']:5s} {n:24s} exp {mols[n]['exp']:8.2f} calc "
              f"{mols[n]['exp'] + res[n]:8.2f} res {res[n]:+6.2f}  SE {r['se']:8.3f} EE {r['ee']:8.3f}")
    if write:
        path = os.path.join(os.path.dirname(HERE), "prmconv", "tables", f"hof_{field}.tsv")
        with open(path, "w", encoding="utf-8") as out:
            out.write(f"# Heat-of-formation increments of {field.upper()}, written by "
                      "tools/heatfit/fit_hof.py (data/params/README.md).\n")
            out.write("# table\tcentre\ttype 1\ttype 2\ttype 3\ttype 4\tname\tincrement\t"
                      "strainless\tsource\n")
            for f, v, u in zip(feats, x, used):
                if not u:
                    continue
                v = round(float(v), 3)
                for table, centre, types in rows_of(f):
                    types = list(types or []) + [0] * (4 - len(types or []))
                    code = "-" if table in ("BDHF", "BDPI") else str(centre)
                    out.write("\t".join([table, code, *map(str, types), f[3], f"{v:.3f}",
                                         f"{v:.3f}", f"{f[4]}, {scheme(field, f)}; value: {FITTED}"])
                              + "\n")
        print(f"wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
