#!/usr/bin/env python3
"""Writes cube_golden_orbital.cube and cube_golden_density.cube: the small
grid of cube_export_test.cpp in the Gaussian cube layout (header reals %13.5f,
values %13.5e six to a line, lengths in bohr), independently of the program.
The lone pair of the test's structure is left out."""
B = 1.8897261635610907
ORIGIN = (-5.0, 0.1, 2.0)
STEP = (0.5, 0.4, 0.3)
COUNT = (2, 3, 7)
ATOMS = [(8, 0.0, 0.0, 0.1173), (1, 0.0, 0.7572, -0.4692)]


def value(i, j, k):
    return (i + 1) * 0.0012345678 * (-1) ** j * 10.0 ** (k - 2)


def write(name, density, imo=3):
    out = " comment 1\n comment 2\n"
    out += "%5d" % (len(ATOMS) if density else -len(ATOMS))
    out += "".join("%13.5f" % (o * B) for o in ORIGIN)
    out += "" if density else "%5d" % 1
    out += "\n"
    for a in range(3):
        out += "%5d" % COUNT[a]
        out += "".join("%13.5f" % (STEP[a] * B if a == b else 0.0) for b in range(3))
        out += "\n"
    for z, x, y, zc in ATOMS:
        out += "%5d%13.5f%13.5f%13.5f%13.5f\n" % (z, float(z), x * B, y * B, zc * B)
    if not density:
        out += "%5d%5d\n" % (1, imo)
    for i in range(COUNT[0]):
        for j in range(COUNT[1]):
            row = ["%13.5e" % value(i, j, k) for k in range(COUNT[2])]
            for s in range(0, len(row), 6):
                out += "".join(row[s:s + 6]) + "\n"
    with open(name, "w") as f:
        f.write(out)


write("cube_golden_orbital.cube", False)
write("cube_golden_density.cube", True)
