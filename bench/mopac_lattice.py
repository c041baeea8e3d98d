#!/usr/bin/python3
"""Writes a cubic lattice of N^3 waters (3.1 A apart, 3 N^3 atoms) as a MOPAC
input, AM1 1SCF VECTORS, runs MOPAC on it (the Debian package's `mopac`)
and then, when given the benchmark, times the reading of its output.

    bench/mopac_lattice.py N [build/bin/mopac_out_bench]
"""
import math
import os
import subprocess
import sys


def main():
    n = int(sys.argv[1])
    name = "water_lattice_%d" % n
    lines = ["AM1 1SCF VECTORS", "water lattice %d^3, 3.1 A apart" % n, ""]
    a = math.radians(104.52)
    for i in range(n):
        for j in range(n):
            for k in range(n):
                x, y, z = 3.1 * i, 3.1 * j, 3.1 * k
                lines.append("O %.4f 1 %.4f 1 %.4f 1" % (x, y, z))
                lines.append("H %.4f 1 %.4f 1 %.4f 1" % (x + 0.9572, y, z))
                lines.append("H %.4f 1 %.4f 1 %.4f 1" %
                             (x + 0.9572 * math.cos(a), y + 0.9572 * math.sin(a), z))
    with open(name + ".mop", "w") as f:
        f.write("\n".join(lines) + "\n")
    if not os.path.exists(name + ".out"):
        subprocess.run(["mopac", name + ".mop"], check=True)
    if len(sys.argv) > 2:
        subprocess.run([sys.argv[2], name + ".out"], check=True)


if __name__ == "__main__":
    main()
