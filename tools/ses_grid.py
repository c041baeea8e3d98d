#!/usr/bin/python3
"""Molecular (solvent-excluded) volume by counting points of a fine grid.

A point lies outside the molecular volume exactly when some probe sphere at a
probe-accessible position (a centre outside every atom sphere grown by the
probe radius) contains it. Inside the grown spheres and outside the atom
spheres, the accessible centre nearest to a point is one of: the point's
radial projection onto a grown sphere, its nearest point on the circle where
two grown spheres meet, or a vertex where three meet, whichever is itself
accessible (the distance to a circle's points has one minimum, so a buried
nearest point means the nearest accessible one on that arc is a vertex). The
test on those candidates is exact; the only error is the point count.

The count is made on cell centres of grids of spacing h at a few offsets, and
extrapolated to h = 0 from a fit V(h) = V0 + c h^2 over the spacings given; the
spread over the offsets and the change of V0 when the coarsest spacing is left
out give the error estimate.

    /usr/bin/python3 tools/ses_grid.py FILE.pdb|FILE.mol [--probe 1.4] [--spacings 0.2 0.15 0.1]

For proteins the same count runs in C++: build tools/sesgrid/sesgrid.cpp
(c++ -O2 -std=c++17 -o sesgrid sesgrid.cpp) and pass it as --sesgrid PATH.

The radii are the program's van der Waals radii (src/model/elements_data.cpp);
atoms are read as the tests read them (PDB element columns; MOL atom block),
coordinates rounded to 0.001 A.
"""
import argparse
import subprocess
import sys

import numpy as np

from surface_reference import program_radii


def read_sites(path):
    z_of = {"H": 1, "C": 6, "N": 7, "O": 8, "F": 9, "P": 15, "S": 16, "Cl": 17, "Br": 35, "I": 53,
            "Se": 34, "Zn": 30, "Mg": 12, "Ca": 20, "Na": 11, "K": 19, "Fe": 26}
    sites = []
    lines = open(path).read().splitlines()
    if path.lower().endswith(".pdb"):
        for line in lines:
            if len(line) < 54 or not (line.startswith("ATOM  ") or line.startswith("HETATM")):
                continue
            el = (line[76:78] if len(line) >= 78 else line[12:14]).strip()
            el = el[0] + el[1:].lower()
            sites.append((z_of[el], float(line[30:38]), float(line[38:46]), float(line[46:54])))
    else:
        natoms = int(lines[3][:3])
        for line in lines[4:4 + natoms]:
            w = line.split()
            sites.append((z_of[w[3]], float(w[0]), float(w[1]), float(w[2])))
    xyz = np.round(np.array([s[1:] for s in sites]) * 1000.0) / 1000.0
    return np.array([s[0] for s in sites]), xyz


class Molecule:
    def __init__(self, xyz, rad, probe):
        self.a, self.r, self.p = xyz, rad, probe
        self.R = rad + probe
        n = len(rad)
        d = np.linalg.norm(xyz[:, None, :] - xyz[None, :, :], axis=2)
        self.nbr = [np.nonzero((d[i] < self.R[i] + self.R) & (np.arange(n) != i))[0] for i in range(n)]
        self.vertices = self._vertices()

    def accessible(self, pts, skip):
        """Whether each point lies outside every grown sphere but those in skip."""
        ok = np.ones(len(pts), dtype=bool)
        cand = set()
        for i in skip:
            cand.update(self.nbr[i].tolist())
        for k in cand - set(skip):
            ok &= np.sum((pts - self.a[k]) ** 2, axis=1) >= self.R[k] ** 2
        return ok

    def circle(self, i, j):
        d = self.a[j] - self.a[i]
        dij = np.linalg.norm(d)
        u = d / dij
        x = (dij ** 2 + self.R[i] ** 2 - self.R[j] ** 2) / (2 * dij)
        rt2 = self.R[i] ** 2 - x ** 2
        return self.a[i] + x * u, np.sqrt(max(rt2, 0.0)), u

    def _vertices(self):
        out = []
        for i in range(len(self.r)):
            for j in self.nbr[i]:
                if j <= i:
                    continue
                t, rt, u = self.circle(i, j)
                for k in np.intersect1d(self.nbr[i], self.nbr[j]):
                    if k <= j:
                        continue
                    # the circle of i,j against sphere k: points t + rt (cos e1 + sin e2)
                    e1 = np.cross(u, [1.0, 0.0, 0.0])
                    if np.linalg.norm(e1) < 0.1:
                        e1 = np.cross(u, [0.0, 1.0, 0.0])
                    e1 /= np.linalg.norm(e1)
                    e2 = np.cross(u, e1)
                    w = self.a[k] - t
                    A, B = 2 * rt * np.dot(w, e1), 2 * rt * np.dot(w, e2)
                    C = self.R[k] ** 2 - np.dot(w, w) - rt ** 2
                    # |t + rt(c e1 + s e2) - a_k|^2 = R_k^2  ->  A c + B s = -C
                    m = np.hypot(A, B)
                    if m == 0 or abs(C) > m:
                        continue
                    phi0, dphi = np.arctan2(B, A), np.arccos(np.clip(-C / m, -1, 1))
                    for phi in (phi0 + dphi, phi0 - dphi):
                        q = t + rt * (np.cos(phi) * e1 + np.sin(phi) * e2)
                        if self.accessible(q[None, :], (i, j, k))[0]:
                            out.append(q)
        return np.array(out).reshape(-1, 3)


def count(mol, h, offset):
    a, r, R, p = mol.a, mol.r, mol.R, mol.p
    lo = (a - R[:, None]).min(axis=0) - 2 * h + offset * h
    hi = (a + R[:, None]).max(axis=0) + 2 * h
    n = np.ceil((hi - lo) / h).astype(int)
    inside_vdw = np.zeros(n, dtype=bool)
    inside_sas = np.zeros(n, dtype=bool)
    excluded = np.zeros(n, dtype=bool)

    def box(centre, radius):
        i0 = np.maximum(np.floor((centre - radius - lo) / h).astype(int), 0)
        i1 = np.minimum(np.ceil((centre + radius - lo) / h).astype(int) + 1, n)
        axes = [lo[m] + (np.arange(i0[m], i1[m]) + 0.5) * h for m in range(3)]
        g = np.stack(np.meshgrid(*axes, indexing="ij"), axis=-1)
        return (slice(i0[0], i1[0]), slice(i0[1], i1[1]), slice(i0[2], i1[2])), g

    for i in range(len(r)):
        sl, g = box(a[i], R[i])
        d2 = np.sum((g - a[i]) ** 2, axis=-1)
        inside_vdw[sl] |= d2 < r[i] ** 2
        inside_sas[sl] |= d2 < R[i] ** 2
        shell = (d2 < R[i] ** 2) & (d2 >= r[i] ** 2)
        pts = g[shell]
        if len(pts) == 0:
            continue
        u = pts - a[i]
        u /= np.linalg.norm(u, axis=1)[:, None]
        ok = mol.accessible(a[i] + R[i] * u, (i,))
        sub = excluded[sl]
        sub[shell] |= ok
    for i in range(len(r)):
        for j in mol.nbr[i]:
            if j <= i:
                continue
            t, rt, u = mol.circle(i, j)
            sl, g = box(t, rt + p)
            w = g - t
            along = w @ u
            perp = w - along[..., None] * u
            pn = np.linalg.norm(perp, axis=-1)
            near = (pn > 1e-12)
            q = t + rt * perp / np.where(near, pn, 1.0)[..., None]
            close = near & (np.sum((g - q) ** 2, axis=-1) < p * p)
            if not close.any():
                continue
            ok = mol.accessible(q[close], (i, j))
            sub = excluded[sl]
            sub[close] |= ok
    for q in mol.vertices:
        sl, g = box(q, p)
        sub = excluded[sl]
        sub |= np.sum((g - q) ** 2, axis=-1) < p * p
    ses = inside_vdw | (inside_sas & ~excluded)
    return int(ses.sum()) * h ** 3


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("path")
    ap.add_argument("--probe", type=float, default=1.4)
    ap.add_argument("--spacings", type=float, nargs="+", default=[0.2, 0.15, 0.1])
    ap.add_argument("--offsets", type=int, default=3)
    ap.add_argument("--sesgrid", help="count with this build of tools/sesgrid/sesgrid.cpp")
    ap.add_argument("--dump", action="store_true",
                    help="write the sites as 'x y z radius' lines for tools/sesgrid and stop")
    args = ap.parse_args()
    radii = program_radii()
    z, xyz = read_sites(args.path)
    if args.dump:
        for k, p in zip(z, xyz):
            print("%.3f %.3f %.3f %.9f" % (p[0], p[1], p[2], radii[k]))
        return
    mol = None if args.sesgrid else Molecule(xyz, np.array([radii[k] for k in z]), args.probe)
    rng = np.random.default_rng(7)
    offsets = rng.uniform(0.0, 1.0, size=(args.offsets, 3))
    counted = {}
    if args.sesgrid:
        sites = "".join("%.3f %.3f %.3f %.9f\n" % (p[0], p[1], p[2], radii[k]) for k, p in zip(z, xyz))
        for n, o in enumerate(offsets):
            out = subprocess.run([args.sesgrid, str(args.probe)] + ["%.6f" % x for x in o] +
                                 [str(h) for h in args.spacings], input=sites, text=True,
                                 capture_output=True, check=True).stdout
            for line in out.split("\n"):
                if line.strip():
                    h, v = map(float, line.split())
                    counted[(round(h, 6), n)] = v
    hs, means, spreads = [], [], []
    for h in args.spacings:
        if args.sesgrid:
            vs = [counted[(round(h, 6), n)] for n in range(len(offsets))]
        else:
            vs = [count(mol, h, o) for o in offsets]
        hs.append(h)
        means.append(np.mean(vs))
        spreads.append(np.std(vs) / np.sqrt(len(vs)))
        print(f"h {h:.4f}  V {means[-1]:.4f}  +- {spreads[-1]:.4f}", file=sys.stderr)
    h2 = np.array(hs) ** 2
    fit = np.polyfit(h2, means, 1)
    v0 = fit[1]
    err = max(spreads)
    if len(hs) >= 3:
        err = max(err, abs(np.polyfit(h2[1:], means[1:], 1)[1] - v0))
    print(f"{v0:.4f} {err:.4f}")


if __name__ == "__main__":
    main()
