"""Checks the built-in template records written one per file (<name>.txt) in
a folder against tests/data/builder/templates_expected.json, with RDKit.

Usage: check_templates.py <expected.json> <folder>
Prints one "FAIL <record>: <why>" line per failed check and "checked N"
at the end; exits 1 when anything failed.
"""
import json
import math
import os
import re
import sys

import numpy as np
from rdkit import Chem
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

PROGRAM = " ZINTARY  v 9.30   1.00000     0.00000"
PROGRAM_ARG = " ZINTARY  v10.0   1.00000     0.00000"
TAIL = "  0  0  0  0              1 V2000"
ATOM_RE = re.compile(r"^[- 0-9]{4}\d\.\d{4}[- 0-9]{4}\d\.\d{4}[- 0-9]{4}\d\.\d{4} ([A-Z][a-z]?) *"
                     r" 0  0  0  0  0  0 ?$")
failures = []


def fail(name, why):
    failures.append(f"FAIL {name}: {why}")


def dihedral(p, i, j, k, l):
    b0, b1, b2 = p[i] - p[j], p[k] - p[j], p[l] - p[k]
    b1n = b1 / np.linalg.norm(b1)
    v = b0 - np.dot(b0, b1n) * b1n
    w = b2 - np.dot(b2, b1n) * b1n
    return math.degrees(math.atan2(np.dot(np.cross(b1n, v), w), np.dot(v, w)))


def angle(p, i, j, k):
    a, b = p[i] - p[j], p[k] - p[j]
    return math.degrees(math.acos(np.clip(np.dot(a, b) / np.linalg.norm(a) / np.linalg.norm(b), -1, 1)))


def wrap(d):
    return (d + 180.0) % 360.0 - 180.0


def ring_up(p, ring):
    n = np.zeros(3)
    for a, b in zip(ring, ring[1:] + ring[:1]):
        n += np.cross(p[a], p[b])
    return -n / np.linalg.norm(n)


def side(p, ring, plane, atom):
    c = np.mean([p[a] for a in plane], axis=0)
    return float(np.dot(p[atom] - c, ring_up(p, ring)))


def hill(elems):
    counts = {}
    for e in elems:
        counts[e] = counts.get(e, 0) + 1
    s = ""
    if "C" in counts:
        for e in ("C", "H"):
            if e in counts:
                s += e + (str(counts[e]) if counts[e] > 1 else "")
        rest = sorted(k for k in counts if k not in ("C", "H"))
    else:
        rest = sorted(counts)
    for e in rest:
        s += e + (str(counts[e]) if counts[e] > 1 else "")
    return s


def topo_dist(n, bonds):
    d = np.full((n, n), 99, int)
    for i in range(n):
        d[i, i] = 0
    for a, b, _ in bonds:
        d[a - 1, b - 1] = d[b - 1, a - 1] = 1
    for k in range(n):
        d = np.minimum(d, d[:, [k]] + d[[k], :])
    return d


def contacts(name, elems, bonds, p, exempt=()):
    d = topo_dist(len(elems), bonds)
    for i in range(len(elems)):
        for j in range(i + 1, len(elems)):
            if i in exempt or j in exempt:
                continue
            r = np.linalg.norm(p[i] - p[j])
            # Every pair: no two atoms at one place, no two substituents of
            # one atom squeezed together.
            if r < 0.7 or (d[i, j] == 2 and r < 1.4):
                fail(name, f"atoms {i + 1} and {j + 1} {r:.3f} A apart, {d[i, j]} bonds apart")
                continue
            if d[i, j] <= 3:
                continue
            ei, ej = elems[i], elems[j]
            pair = sorted([ei, ej])
            if pair == ["H", "H"]:
                lim = 1.8
            elif "H" in pair:
                lim = 1.6 if pair[0] in ("N", "O") or pair[1] in ("N", "O") else 0.0
            else:
                lim = 2.5
            if r < lim:
                fail(name, f"atoms {i + 1} and {j + 1} {r:.3f} A apart")


BOND_RANGES = {
    "ring": {"CC": (1.509, 1.578), "CCmono": (1.533, 1.543), "CH": (1.105, 1.120), "CH3": (1.087, 1.089),
             "CCar": (1.366, 1.460), "CHar": (1.100, 1.103), "CN": (1.396, 1.399), "HN": (0.954, 0.956)},
    "sugar": {"CC": (1.515, 1.562), "CO": (1.345, 1.456), "C=O": (1.222, 1.231), "CH": (1.093, 1.104),
              "HO": (0.970, 0.987)},
    "amino": {"CH": (1.07, 1.12), "HN": (1.00, 1.03), "HO": (0.96, 0.99), "C=O": (1.21, 1.24),
              "CS": (1.80, 1.84), "SS": (2.05, 2.07)},
}


def check_bond_lengths(name, fam, mol, p, mono):
    ri = mol.GetRingInfo()
    for b in mol.GetBonds():
        a, c = b.GetBeginAtom(), b.GetEndAtom()
        syms = "".join(sorted([a.GetSymbol(), c.GetSymbol()]))
        arom = a.GetIsAromatic() or c.GetIsAromatic()
        dbl = b.GetBondType() == Chem.BondType.DOUBLE
        key = syms
        if fam == "ring":
            if syms == "CC":
                key = "CCar" if arom else ("CCmono" if mono else "CC")
            elif syms == "CH":
                carbon = a if a.GetSymbol() == "C" else c
                key = "CHar" if arom else ("CH3" if ri.IsAtomInRingOfSize(carbon.GetIdx(), 3) else "CH")
        elif dbl and syms == "CO":
            key = "C=O"
        rng = BOND_RANGES[fam].get(key)
        if not rng:
            continue
        r = np.linalg.norm(p[a.GetIdx()] - p[c.GetIdx()])
        if not (rng[0] - 1e-4 <= r <= rng[1] + 1e-4):
            fail(name, f"bond {a.GetIdx() + 1}-{c.GetIdx() + 1} ({key}) {r:.4f} A outside {rng}")


def mdl(e, lines):
    name = e["name"]
    elems, bonds, tags = e["elems"], [tuple(b) for b in e["bonds"]], e["tags"]
    na, nb = len(elems), len(bonds)
    want = 9 + na + nb + len(tags)
    if len(lines) != want:
        fail(name, f"{len(lines)} lines, not {want}")
        return
    if lines[0] != e["title"] or lines[2] != "":
        fail(name, "title or comment line")
    if lines[1] != (PROGRAM_ARG if name == "Arg_dat" else PROGRAM):
        fail(name, "program line")
    if lines[3] != f"{na:3d}{nb:3d}" + TAIL:
        fail(name, "counts line " + repr(lines[3]))
    p = []
    for k in range(na):
        ln = lines[4 + k]
        m = ATOM_RE.match(ln)
        if not m or len(ln) not in (51, 52) or m.group(1) != elems[k]:
            fail(name, "atom line " + repr(ln))
            return
        p.append([float(ln[0:10]), float(ln[10:20]), float(ln[20:30])])
    p = np.array(p)
    for k, (a, b, o) in enumerate(bonds):
        if lines[4 + na + k] != f"{a:3d}{b:3d}{o:3d}  0":
            fail(name, "bond line " + repr(lines[4 + na + k]))
    tail = ["M  END", ">  <NAME>", e["title"], ""] + tags + ["$$$$"]
    if lines[4 + na + nb:] != tail:
        fail(name, "record tail")
    block = "\n".join(lines[:4 + na + nb + 1])
    mol = Chem.MolFromMolBlock(block, removeHs=False, sanitize=False)
    if name == "Arg_dat":
        mol.GetAtomWithIdx(8).SetFormalCharge(1)
    Chem.SanitizeMol(mol)
    f = CalcMolFormula(mol).rstrip("+")
    if f != hill(elems):
        fail(name, f"RDKit formula {f}, not {hill(elems)}")
    Chem.AssignStereochemistryFrom3D(mol)
    fam = e["family"]
    check_bond_lengths(name, fam, mol, p, e.get("mono", False))
    contacts(name, elems, bonds, p)
    if fam == "ring":
        c = (p.min(axis=0) + p.max(axis=0)) / 2
        if np.abs(c).max() > 0.0001 + 1e-9:
            fail(name, f"bounding box centre {c}")
    else:
        if np.linalg.norm(p.mean(axis=0)) > 1.0 or np.linalg.norm(p, axis=1).max() > 5.6:
            fail(name, "not around the origin")
    labels = {a.GetIdx() + 1: a.GetProp("_CIPCode") for a in mol.GetAtoms() if a.HasProp("_CIPCode")}
    if e.get("smiles"):
        ref = Chem.AddHs(Chem.MolFromSmiles(e["smiles"]))
        q = Chem.Mol(mol)
        match = ref.GetSubstructMatch(q, useChirality=False)
        if not match:
            fail(name, "does not match its compound")
        else:
            want_l = {k + 1: ref.GetAtomWithIdx(match[k]).GetProp("_CIPCode")
                      for k in range(na) if ref.GetAtomWithIdx(match[k]).HasProp("_CIPCode")}
            if want_l != labels:
                fail(name, f"CIP {labels}, the compound's {want_l}")
    for k, v in e.get("cip", {}).items():
        if labels.get(int(k)) != v:
            fail(name, f"atom {k} is {labels.get(int(k))}, not {v}")
    if fam == "ring":
        ring_form(e, p)
    if fam == "sugar":
        sugar_form(e, p, labels)


def ring_form(e, p):
    name, opt = e["name"], e["opt"]
    if "ring" in opt:
        r = [a - 1 for a in opt["ring"]]
        n = len(r)
        for k, v in enumerate(opt["tors"]):
            t = dihedral(p, r[(k - 1) % n], r[k], r[(k + 1) % n], r[(k + 2) % n])
            if abs(wrap(t - v)) > 5:
                fail(name, f"ring torsion {k + 1}: {t:.1f}, not {v}")
    for a, b, c, d, v in opt.get("extra", []):
        t = dihedral(p, a - 1, b - 1, c - 1, d - 1)
        if abs(wrap(t - v)) > 5:
            fail(name, f"torsion {a}-{b}-{c}-{d}: {t:.1f}, not {v}")
    for ch in opt.get("chairs", []):
        r = [a - 1 for a in ch]
        t = [dihedral(p, r[k - 1], r[k], r[(k + 1) % 6], r[(k + 2) % 6]) for k in range(6)]
        if min(abs(x) for x in t) < 40 or any(t[k] * t[(k + 1) % 6] > 0 for k in range(6)):
            fail(name, f"ring {ch} not a chair: {[round(x) for x in t]}")
    if opt.get("flat") and np.abs(p[:, 2]).max() > 0.01:
        fail(name, "not in the plane z = 0")
    bonds = [tuple(b) for b in e["bonds"]]

    def h_on(c):
        return [b - 1 if a == c else a - 1 for a, b, _ in bonds
                if c in (a, b) and e["elems"][(b if a == c else a) - 1] == "H"][0]

    def near(a, b, c, d, v, tol, what):
        t = dihedral(p, a, b, c, d)
        if abs(wrap(t - v)) > tol and abs(wrap(t + v)) > tol:
            fail(name, f"{what} {t:.1f}, not {v}")

    if name == "cDec_dat":
        near(h_on(5), 4, 5, h_on(6), 53, 5, "H-C5-C6-H")
    if name == "tDec_dat":
        near(h_on(5), 4, 5, h_on(6), 180, 5, "H-C5-C6-H")
    if name in ("Steroid_dat", "cSteroid_dat"):
        # steroid numbering: C5 atom 5, C10 6, C9 7, C8 8, C14 12, C13 14, C18 18, C19 15
        if name == "Steroid_dat":
            near(h_on(5), 4, 5, 14, 180, 20, "H5-C5-C10-C19")
        else:
            near(h_on(5), 4, 5, 14, 49, 5, "H5-C5-C10-C19")
        near(h_on(8), 7, 6, h_on(7), 180, 20, "H8-C8-C9-H9")
        near(h_on(12), 11, 13, 17, 180, 20, "H14-C14-C13-C18")
    if name == "C60_dat":
        ri = Chem.MolFromSmiles("C")  # placeholder to keep RDKit imported alike
        rings5 = []
        adj = {i: set() for i in range(60)}
        for a, b, _ in bonds:
            adj[a - 1].add(b - 1)
            adj[b - 1].add(a - 1)
        for a, b, _ in bonds:
            i, j = a - 1, b - 1
            # a bond of a five-membered ring: its atoms close a 5-cycle
            in5 = False
            for k in adj[j] - {i}:
                for l in adj[k] - {i, j}:
                    for m in adj[l] - {i, j, k}:
                        if i in adj[m]:
                            in5 = True
            r = np.linalg.norm(p[i] - p[j])
            lo, hi = (1.450, 1.451) if in5 else (1.396, 1.397)
            if not lo - 1e-4 <= r <= hi + 1e-4:
                fail(name, f"bond {a}-{b} {r:.4f} outside {lo}-{hi}")
        del ri, rings5


def sugar_form(e, p, labels):
    name, form, anomer = e["name"], e["form"], e["anomer"]
    if form == "open":
        return
    ring = [0, 1, 2, 3, 4, 5] if form in ("pyr", "kpyr") else [0, 1, 2, 3, 4]
    exo = {"pyr": 9, "kpyr": 8, "fur": 7, "kfur": 7}[form]
    ano = 12 if e["group"] == "D" else 15
    ex = side(p, ring, ring, exo)
    if form == "kpyr":
        if ex > 0:
            fail(name, "O5 not below: not D")
    elif ex < 0:
        fail(name, "exocyclic carbon not above: not D")
    ao = side(p, ring, ring, ano)
    if (ao > 0) != (anomer == "b"):
        fail(name, "anomeric oxygen on the wrong face")
    if form in ("pyr", "kpyr"):
        plane = [1, 2, 4, 5]
        if not (side(p, ring, plane, 3) > 0 and side(p, ring, plane, 0) < 0):
            fail(name, "not the chair named")
    else:
        o, c1, c2, c3, c4 = 4, 0, 1, 2, 3
        nu = [dihedral(p, c4, o, c1, c2), dihedral(p, o, c1, c2, c3), dihedral(p, c1, c2, c3, c4),
              dihedral(p, c2, c3, c4, o), dihedral(p, c3, c4, o, c1)]
        s = math.sin(math.radians(36)) + math.sin(math.radians(72))
        P = math.degrees(math.atan2((nu[4] + nu[1]) - (nu[3] + nu[0]), 2 * nu[2] * s)) % 360
        if abs(wrap(P - e["phase"])) > 9:
            fail(name, f"pseudorotation phase {P:.0f}, not {e['phase']}")
    known = {"bdGlu_dat": {1: "R", 2: "R", 3: "S", 4: "S", 5: "R"},
             "adGlu_dat": {1: "S", 2: "R", 3: "S", 4: "S", 5: "R"},
             "bdGal_dat": {1: "R", 2: "R", 3: "S", 4: "R", 5: "R"},
             "bdMan_dat": {1: "R", 2: "S", 3: "S", 4: "S", 5: "R"}}
    for k, v in known.get(name, {}).items():
        if labels.get(k) != v:
            fail(name, f"atom {k} is {labels.get(k)}, not {v}")


def orgmet(e, lines):
    name, atoms, bonds = e["name"], e["atoms"], [tuple(b) for b in e["bonds"]]
    n = len(atoms)
    if len(lines) != n + 4:
        fail(name, f"{len(lines)} lines, not {n + 4}")
        return
    if lines[0] != e["title"] or lines[1] != f"NA {n}" or lines[3] != "ATOMTYPES 1":
        fail(name, "header lines")
    if lines[2] != "FL EINT4 UV1 PIPL1" + (" " if e["trailing"] else ""):
        fail(name, "FL line")
    p = []
    seen = set()
    for k in range(n):
        w = lines[4 + k].split()
        if w[0] != "AT" or w[1] != str(k + 1) or w[2] != str(atoms[k]):
            fail(name, "atom line " + lines[4 + k])
            return
        if any(len(x.split(".")[-1]) != 3 for x in w[3:6]):
            fail(name, "three decimals " + lines[4 + k])
        p.append([float(x) for x in w[3:6]])
        i = w.index("B") + 1
        while i + 1 < len(w) and w[i].isdigit():
            a, b = sorted((k + 1, int(w[i])))
            seen.add((a, b, int(w[i + 1])))
            i += 2
    if seen != set((min(a, b), max(a, b), o) for a, b, o in bonds):
        fail(name, "bonds differ")
    p = np.array(p)
    sym = {i: (a if isinstance(a, str) else {1: "C", 2: "C", 3: "C", 4: "C", 5: "H", 6: "O", 7: "O",
                                               12: "Cl", 20: "LP", 22: "C", 24: "H", 26: "B", 40: "C",
                                               41: "N", 46: "O"}[a]) for i, a in enumerate(atoms)}
    metals = [i for i in range(n) if sym[i] in ("Ni", "Fe", "Co", "K")]
    lps = [i for i in range(n) if sym[i] == "LP"]
    elems = [sym[i] if sym[i] != "LP" else "X" for i in range(n)]
    contacts(name, elems, bonds, p, exempt=set(lps) | set(metals))

    def dist(i, j):
        return float(np.linalg.norm(p[i - 1] - p[j - 1]))

    def ligands(m):
        return sorted(b if a == m else a for a, b, o in bonds if m in (a, b) and sym[(b if a == m else a) - 1] != "LP")

    def expect(lo, hi, v, what):
        if not (lo <= v <= hi):
            fail(name, f"{what} {v:.3f} outside {lo}-{hi}")

    table = {"f1_dat": 2.31, "f2_dat": 2.19, "f3_dat": 2.33, "f4_dat": 2.40, "f11_dat": 1.84,
             "f12_dat": 1.83, "f14_dat": 1.89}
    if name in table:
        for j in ligands(2):
            expect(table[name] - 0.02, table[name] + 0.02, dist(2, j), f"Ni-{j}")
    if name == "f13_dat":
        for j in ligands(2):
            expect(1.86 - 0.02, 1.88 + 0.02, dist(2, j), f"Ni-{j}")
    angles = {"f1_dat": [109.47], "f12_dat": [109.47], "f2_dat": [90, 180], "f11_dat": [90, 180],
              "f4_dat": [90, 180], "f14_dat": [90, 180], "f3_dat": [90, 120, 180], "f13_dat": [90, 120, 180]}
    if name in angles:
        lig = ligands(2)
        for x in range(len(lig)):
            for y in range(x + 1, len(lig)):
                a = angle(p, lig[x] - 1, 1, lig[y] - 1)
                if min(abs(a - t) for t in angles[name]) > 4:
                    fail(name, f"angle {lig[x]}-Ni-{lig[y]} {a:.1f}")
    if name == "f5_dat":
        for j in ligands(2):
            expect(1.83, 1.87, dist(2, j), "Fe-C")
    if name == "f7_dat":
        for j in range(2, 12):
            expect(2.05, 2.09, dist(1, j), "Fe-C")
    if name == "f8_dat":
        expect(2.22, 2.26, dist(1, 13), "Fe-Fe")
    if name == "f9_dat":
        expect(2.91, 2.95, dist(3, 4), "Co-Co")
    if name == "f10_dat":
        for o in (1, 4, 7, 10, 13, 16):
            expect(2.59, 2.71, dist(19, o), "K-O")
    if name == "f6_dat":
        for c in (8, 9, 10, 11):
            expect(2.08, 2.41, dist(1, c), "Fe-C(butadiene)")
    if name == "f15_dat":
        for nn in (3, 4):
            expect(1.86, 1.90, dist(2, nn), "Fe-N")
        for o in (1, 5, 6, 7):
            expect(1.82, 1.87, dist(2, o), "Fe-O")
    def torsion_near(quad, v, tol, what):
        t = dihedral(p, *[q - 1 for q in quad])
        if abs(wrap(t - v)) > tol:
            fail(name, f"{what} {t:.1f}, not {v}")

    if name == "f5_dat":
        for c, o in ((1, 11), (3, 7), (4, 9), (5, 8), (6, 10)):
            expect(1.13, 1.17, dist(c, o), "C-O")
    if name == "f6_dat":
        torsion_near((8, 11, 10, 9), 0.0, 2.0, "C=C-C=C")
    if name == "f7_dat":
        for ring in ((2, 3, 4, 5, 6), (7, 8, 9, 10, 11)):
            centre = np.mean([p[c - 1] for c in ring], axis=0)
            expect(1.67, 1.71, float(np.linalg.norm(centre - p[0])), "Fe to ring centre")
        # the rings' offset: the turn between the nearest carbons of the two rings
        c1 = np.mean(p[1:6], axis=0)
        c2 = np.mean(p[6:11], axis=0)
        axis = (c1 - c2) / np.linalg.norm(c1 - c2)
        def az(v):
            v = v - np.dot(v, axis) * axis
            return v / np.linalg.norm(v)
        best = min(math.degrees(math.acos(np.clip(np.dot(az(p[a] - c1), az(p[b] - c2)), -1, 1)))
                   for a in range(1, 6) for b in range(6, 11))
        if abs(best - 31.0) > 5.0:
            fail(name, f"ring offset {best:.1f}")
    if name == "f10_dat":
        for k in range(6):
            o, c1, c2 = 3 * k + 1, 3 * k + 2, 3 * k + 3
            o2 = 3 * k + 4 if k < 5 else 1
            torsion_near((o, c1, c2, o2), 50.0 if k % 2 == 0 else -49.0, 5.0, "O-C-C-O")
    if name == "f16_dat":
        for ring in ((1, 2, 3, 4, 5, 6), (1, 2, 9, 8, 7, 6)):
            r = [a - 1 for a in ring]
            t = [dihedral(p, r[k - 1], r[k], r[(k + 1) % 6], r[(k + 2) % 6]) for k in range(6)]
            if min(abs(x) for x in t) < 40 or any(t[k] * t[(k + 1) % 6] > 0 for k in range(6)):
                fail(name, f"ring {ring} not a chair")

    for i in lps:
        o = [b if a == i + 1 else a for a, b, _ in bonds if i + 1 in (a, b)][0]
        d = dist(i + 1, o)
        want = 0.40 if atoms[o - 1] == 46 else 0.60
        expect(want - 0.02, want + 0.02, d, f"lone pair {i + 1}")


def main():
    expected = json.load(open(sys.argv[1]))
    folder = sys.argv[2]
    for e in expected:
        path = os.path.join(folder, e["name"] + ".txt")
        if not os.path.exists(path):
            fail(e["name"], "not written")
            continue
        with open(path) as f:
            lines = f.read().split("\n")
        try:
            (orgmet if e["family"] == "orgmet" else mdl)(e, lines)
        except Exception as ex:  # a record that cannot be read at all
            fail(e["name"], f"unreadable: {ex}")
    for f in failures:
        print(f)
    print(f"checked {len(expected)}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
