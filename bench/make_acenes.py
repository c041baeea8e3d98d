#!/usr/bin/python3
"""Linear acenes (naphthalene to n rings) as planar SDF files with Kekule bond
orders: regular hexagons of 1.40 A bonds, C-H 1.08 A. Writes
data/acene_<rings>.sdf for the pi-system benchmark."""
import math
import os
import sys

def acene(rings):
    a = 1.40
    h = a * math.sqrt(3) / 2
    atoms, index = [], {}
    def add(x, y, sym="C"):
        key = (round(x, 3), round(y, 3), sym)
        if key not in index:
            index[key] = len(atoms)
            atoms.append([sym, x, y])
        return index[key]
    bonds = set()
    for r in range(rings):
        cx = 2 * h * r
        pts = [add(cx + [h, 0, -h, -h, 0, h][k], [a / 2, a, a / 2, -a / 2, -a, -a / 2][k])
               for k in range(6)]
        for k in range(6):
            i, j = pts[k], pts[(k + 1) % 6]
            bonds.add((min(i, j), max(i, j)))
    nb = {i: [] for i in range(len(atoms))}
    for i, j in bonds:
        nb[i].append(j)
        nb[j].append(i)
    # Kekule structure by a perfect matching (augmenting paths).
    match = {}
    def augment(u, seen):
        for v in nb[u]:
            if v in seen:
                continue
            seen.add(v)
            if v not in match or augment(match[v], seen):
                match[u], match[v] = v, u
                return True
        return False
    for u in range(len(atoms)):
        if u not in match:
            augment(u, set())
    order = {b: (2 if match.get(b[0]) == b[1] else 1) for b in bonds}
    nc = len(atoms)
    for i in range(nc):
        if len(nb[i]) == 2:
            x, y = atoms[i][1], atoms[i][2]
            mx = sum(atoms[j][1] for j in nb[i]) / 2
            my = sum(atoms[j][2] for j in nb[i]) / 2
            d = math.hypot(x - mx, y - my)
            k = len(atoms)
            atoms.append(["H", x + (x - mx) / d * 1.08, y + (y - my) / d * 1.08])
            order[(i, k)] = 1
    lines = [f"acene_{rings}", "  make_acenes.py", "",
             f"{len(atoms):3d}{len(order):3d}  0  0  0  0  0  0  0  0999 V2000"]
    for s, x, y in atoms:
        lines.append(f"{x:10.4f}{y:10.4f}{0.0:10.4f} {s:<3} 0  0  0  0  0  0  0  0  0  0  0  0")
    for (i, j), o in sorted(order.items()):
        lines.append(f"{i + 1:3d}{j + 1:3d}{o:3d}  0")
    lines += ["M  END", "$$$$"]
    return "\n".join(lines) + "\n"

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
for r in (2, 12, 24):
    open(os.path.join(out, f"acene_{r}.sdf"), "w").write(acene(r))
