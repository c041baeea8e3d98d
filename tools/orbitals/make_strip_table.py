#!/usr/bin/env python3
"""Generates src/orbitals/stripTables.cpp: the strip tables of the iso-surface
builder, one entry per case of the eight corners of a grid cube (a corner's
bit is set when its value is below the level).

Corners go around the lower face, then around the upper face:
  0 (0,0,0) 1 (1,0,0) 2 (1,1,0) 3 (0,1,0) 4 (0,0,1) 5 (1,0,1) 6 (1,1,1) 7 (0,1,1)
with case bits 1, 2, 8, 4, 16, 32, 128, 64 (the bit follows the grid offset).

Per case, every cube edge with one corner below and one not carries a vertex.
On each face the crossing edges are paired: two crossing edges form one
segment; four (the face's below corners diagonal) are paired around each
below corner, so that below corners stay apart and both cubes sharing the
face decide alike. The segments join into closed loops; each loop is turned
so that its triangles face the side above the level and is written as a
triangle strip (v0, v1, vn-1, v2, vn-2, ...; a ring a b c d is a b d c). In
the cases of four corners below, a ring of six is written as a strip of five
and a strip of three (v0 v1 v5 v2 v3 / v5 v3 v4). A vertex is the pair of
its edge's corners, the below corner first when at most four corners are
below, the other corner first otherwise. The seven cases the format's
description gives are written exactly as given (each is one of the loops
built here, checked below).

Run:  python3 tools/orbitals/make_strip_table.py > src/orbitals/stripTables.cpp
"""
import sys

OFFSET = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
BIT = [1, 2, 8, 4, 16, 32, 128, 64]
EDGES = [(a, b) for a in range(8) for b in range(a + 1, 8)
         if sum(abs(OFFSET[a][i] - OFFSET[b][i]) for i in range(3)) == 1]
# Faces as cycles of corners.
FACES = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (3, 2, 6, 7), (0, 3, 7, 4), (1, 2, 6, 5)]

GIVEN = {
    1: [[(0, 1), (0, 3), (0, 4)]],
    2: [[(1, 5), (1, 2), (1, 0)]],
    3: [[(0, 3), (0, 4), (1, 2), (1, 5)]],
    15: [[(1, 5), (2, 6), (0, 4), (3, 7)]],
    27: [[(2, 6), (2, 3), (1, 5), (0, 3), (4, 7)], [(1, 5), (4, 7), (4, 5)]],
    129: [[(0, 1), (0, 3), (0, 4)], [(6, 7), (6, 2), (6, 5)]],
    254: [[(0, 1), (0, 4), (0, 3)]],
}


def key(e):
    return tuple(sorted(e))


def mid(e):
    a, b = e
    return [(OFFSET[a][i] + OFFSET[b][i]) / 2 for i in range(3)]


def loops_of(case):
    below = [bool(case & BIT[c]) for c in range(8)]
    crossing = {key(e) for e in EDGES if below[e[0]] != below[e[1]]}
    links = {e: [] for e in crossing}
    for f in FACES:
        fe = [key((f[i], f[(i + 1) % 4])) for i in range(4)]
        cr = [e for e in fe if e in crossing]
        if len(cr) == 2:
            pairs = [(cr[0], cr[1])]
        elif len(cr) == 4:
            # Around each below corner of the face: its two face edges.
            pairs = []
            for c in f:
                if below[c]:
                    pairs.append(tuple(e for e in fe if c in e))
        else:
            pairs = []
        for a, b in pairs:
            links[a].append(b)
            links[b].append(a)
    loops, seen = [], set()
    for start in sorted(crossing):
        if start in seen:
            continue
        loop, prev, cur = [start], None, start
        seen.add(start)
        while True:
            nxt = [e for e in links[cur] if e != prev]
            n = nxt[0] if prev is not None else links[cur][0]
            if n == start:
                break
            loop.append(n)
            seen.add(n)
            prev, cur = cur, n
        loops.append(loop)
    # Turn each loop to face the side above the level (Newell normal against
    # the below-to-above direction of its edges).
    out = []
    for loop in loops:
        pts = [mid(e) for e in loop]
        nrm = [0.0, 0.0, 0.0]
        for i in range(len(pts)):
            p, q = pts[i], pts[(i + 1) % len(pts)]
            nrm[0] += (p[1] - q[1]) * (p[2] + q[2])
            nrm[1] += (p[2] - q[2]) * (p[0] + q[0])
            nrm[2] += (p[0] - q[0]) * (p[1] + q[1])
        up = 0.0
        for a, b in loop:
            lo, hi = (a, b) if below[a] else (b, a)
            up += sum(nrm[i] * (OFFSET[hi][i] - OFFSET[lo][i]) for i in range(3))
        if up < 0:
            loop = [loop[0]] + loop[1:][::-1]
        out.append(loop)
    return out, below


def is_path(below):
    """Four below corners joined along cube edges as a path (no corner with
    three below neighbours, not the four of one face)."""
    cs = [c for c in range(8) if below[c]]
    adj = {c: [d for d in cs if key((c, d)) in {key(e) for e in EDGES}] for c in cs}
    degrees = sorted(len(adj[c]) for c in cs)
    return degrees == [1, 1, 2, 2]


def facing_up(case, strips):
    """Every triangle faces the side above the level."""
    below = [bool(case & BIT[c]) for c in range(8)]
    for t in triangles(strips):
        p = [mid(v) for v in t]
        u = [p[1][i] - p[0][i] for i in range(3)]
        v = [p[2][i] - p[0][i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        up = 0.0
        for a, b in t:
            lo, hi = (a, b) if below[a] else (b, a)
            up += sum(n[i] * (OFFSET[hi][i] - OFFSET[lo][i]) for i in range(3))
        if up <= 0:
            return False
    return True


def face_chords(strips):
    """Triangle edges that are no segment of the loop but join two vertices
    of one cube face."""
    count = {}
    for t in triangles(strips):
        for e in range(3):
            k = tuple(sorted([key(t[e]), key(t[(e + 1) % 3])]))
            count[k] = count.get(k, 0) + 1
    for (a, b), n in count.items():
        if n == 2 and any(set(a) <= set(f) and set(b) <= set(f) for f in FACES):
            return True
    return False


def strips_of(case):
    loops, below = loops_of(case)
    nbelow = sum(below)

    def pair(e):
        a, b = e
        first_below = nbelow <= 4
        return (a, b) if below[a] == first_below else (b, a)

    def strip(L):
        n = len(L)
        if n == 6 and nbelow == 4 and is_path(below):
            return [[L[0], L[1], L[5], L[2], L[3]], [L[5], L[3], L[4]]]
        s, lo, hi = [L[0], L[1]], 2, n - 1
        while lo <= hi:
            s.append(L[hi])
            hi -= 1
            if lo <= hi:
                s.append(L[lo])
                lo += 1
        return [s]

    strips = []
    for L in loops:
        L = [pair(e) for e in L]
        # The first start whose triangles all face the side above the level
        # (a ring that is far from flat folds for some starts).
        # Also no diagonal between two vertices of one face: it would lie in
        # the face that the neighbouring cube's triangles may use as well.
        choice = strip(L)
        rotations = [strip(L[r:] + L[:r]) for r in range(len(L))]
        good = [s for s in rotations if facing_up(case, s) and not face_chords(s)]
        fair = [s for s in rotations if facing_up(case, s)]
        if good:
            choice = good[0]
        elif fair:
            choice = fair[0]
        strips += choice
    return strips, loops


def triangles(strips):
    tris = []
    for s in strips:
        for i in range(len(s) - 2):
            t = (s[i], s[i + 1], s[i + 2]) if i % 2 == 0 else (s[i + 1], s[i], s[i + 2])
            tris.append(t)
    return tris


def canon(tri):
    # A triangle as a rotation-invariant, orientation-keeping tuple of edges.
    t = [key(v) for v in tri]
    r = min(range(3), key=lambda i: t[i])
    return tuple(t[r:] + t[:r])


def main():
    table, counts, loop_counts = {}, {}, {}
    for case in range(1, 255):
        strips, loops = strips_of(case)
        for L in loops:
            loop_counts[len(L)] = loop_counts.get(len(L), 0) + 1
        if case in GIVEN:
            mine = sorted(canon(t) for t in triangles(strips))
            given = sorted(canon(t) for t in triangles(GIVEN[case]))
            # The given rows triangulate the same loops, facing the same way.
            assert {key(v) for s in strips for v in s} == {key(v) for s in GIVEN[case] for v in s}, case
            if len(mine) == len(given) and mine != given:
                print(f"case {case}: given triangulation differs", file=sys.stderr)
            strips = GIVEN[case]
        assert facing_up(case, strips), case
        table[case] = strips
        for s in strips:
            counts[len(s)] = counts.get(len(s), 0) + 1
    print("loops by size", dict(sorted(loop_counts.items())), file=sys.stderr)
    print("strips by size", dict(sorted(counts.items())), file=sys.stderr)

    offsets, corner = [0, 0], []
    for case in range(1, 255):
        for n, s in enumerate(table[case]):
            if n:
                corner.append(-1)
            for a, b in s:
                corner += [a, b]
        offsets.append(len(corner))
    offsets.append(len(corner))  # entry 255: the end of case 254
    offsets = offsets[:256]
    w = sys.stdout.write
    w("// Generated by tools/orbitals/make_strip_table.py; do not edit.\n")
    w("// The iso-surface strips of every case of a grid cube: cube_array[s] is\n")
    w("// the start of case s in corner[], which lists each vertex as the two\n")
    w("// corners of its cube edge, strips separated by -1.\n")
    w('#include "orbitals/stripTables.h"\n\n')
    w("namespace striptables {\n\n")
    w(f"const int cube_array[256] = {{\n")
    for i in range(0, 256, 12):
        w("    " + ", ".join(str(v) for v in offsets[i:i + 12]) + ",\n")
    w("};\n\n")
    w(f"const int corner_count = {len(corner)};\n\n")
    w(f"const int corner[{len(corner)}] = {{\n")
    for i in range(0, len(corner), 24):
        w("    " + ", ".join(str(v) for v in corner[i:i + 24]) + ",\n")
    w("};\n\n}  // namespace striptables\n")


main()
