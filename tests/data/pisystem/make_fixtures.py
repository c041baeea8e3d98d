#!/usr/bin/python3
"""Writes tinker_mm3.txt from Tinker 8's MM3 pi-system runs (the reference
folder given as the first argument): per molecule the planar and non-planar
pi bond orders at the starting geometry (the SDF beside this script) and the
lengths of the pi bonds at the truncated-Newton minimum. Atom numbers 1-based."""
import math, os, re, shutil, sys

ref = sys.argv[1]
mols = ["benzene", "naphthalene", "butadiene", "hexatriene", "styrene", "biphenyl", "pyridine"]
out = ["# molecule kind a b value(s); order: planar non-planar; length: A at Tinker's minimum"]
for m in mols:
    shutil.copy(os.path.join(ref, m + ".sdf"), m + ".sdf")
    text = open(os.path.join(ref, m + ".pi.txt")).read().split("\n")
    blocks, cur = [], None
    for line in text:
        if "Pisystem Bond Orders" in line:
            cur = []
            blocks.append(cur)
            continue
        if cur is not None:
            f = line.split()
            if len(f) == 3 and f[0].isdigit():
                cur.append((int(f[0]), int(f[1]), float(f[2])))
            elif cur:
                cur = None
    planar, nonplanar = blocks[0], blocks[1]
    for (a, b, p), (_, _, q) in zip(planar, nonplanar):
        out.append(f"{m} order {a} {b} {p:.4f} {q:.4f}")
    xyz = open(os.path.join(ref, m + "_newton.xyz")).read().split("\n")
    n = int(xyz[0].split()[0])
    c = {}
    for line in xyz[1:n + 1]:
        f = line.split()
        c[int(f[0])] = tuple(map(float, f[2:5]))
    for a, b, _ in planar:
        out.append(f"{m} length {a} {b} {math.dist(c[a], c[b]):.4f}")
open("tinker_mm3.txt", "w").write("\n".join(out) + "\n")
