#!/usr/bin/python3
"""Geometry of the SMILES reader's structures (before any minimisation)
against RDKit's ETKDG + MMFF94 geometry of the same SMILES (Debian's
python3-rdkit):

    /usr/bin/python3 bench/smiles_geometry.py [SMI] [build/bin/smiles_geometry_bench]
        [--classes N] [--reference OUT.sdf]

SMI defaults to bench/data/druglike_800.smi (the SMILES of
bench/data/druglike_800.sdf, one line per molecule). The bench binary reads
every line and writes its structures as SDF; each is compared with RDKit's
by atom: heavy atoms in written order, a hydrogen by the heavy atom it sits
on. Printed: the share of bonds more than 0.05 A from RDKit's length, the
share of angles at RDKit's sp2 centres (three neighbours) more than 10
degrees from RDKit's, and the median MMFF94 energy of the structures above
the MMFF94 minimum reached from each. --classes N lists the N bond and angle
classes with the most misses (element pair, order, aromatic or ring size)
with their mean signed error. --reference OUT.sdf writes RDKit's structures
of the lines (atoms in RDKit's AddHs order, an "SP2" data field listing the
0-based sp2 centres) for a committed test fixture.
"""
import math
import os
import statistics
import subprocess
import sys
import tempfile
from collections import defaultdict

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolTransforms as T
from rdkit.Chem import rdForceFieldHelpers as FF

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))


def reference(smi, seed):
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    if AllChem.EmbedMolecule(m, randomSeed=seed) != 0:
        return None
    AllChem.MMFFOptimizeMolecule(m, maxIters=5000)
    return m


def records(path):
    with open(path) as f:
        for block in f.read().split("$$$$\n"):
            if block.strip():
                yield block


def parse_block(block):
    """Elements, coordinates and bonds (0-based) of a V2000 record."""
    lines = block.split("\n")
    na, nb = int(lines[3][0:3]), int(lines[3][3:6])
    el, xyz = [], []
    for l in lines[4:4 + na]:
        xyz.append((float(l[0:10]), float(l[10:20]), float(l[20:30])))
        el.append(l[31:34].strip())
    bonds = []
    for l in lines[4 + na:4 + na + nb]:
        bonds.append((int(l[0:3]) - 1, int(l[3:6]) - 1))
    return el, xyz, bonds


def atom_map(ref, el, bonds):
    """record index of each RDKit atom, or None when the two differ."""
    heavy_g = [i for i, e in enumerate(el) if e != "H"]
    heavy_r = [a.GetIdx() for a in ref.GetAtoms() if a.GetAtomicNum() > 1]
    if len(heavy_g) != len(heavy_r) or len(el) != ref.GetNumAtoms():
        return None
    r2g = dict(zip(heavy_r, heavy_g))
    for r, g in r2g.items():
        if ref.GetAtomWithIdx(r).GetSymbol().upper() != el[g].upper():
            return None
    nbr = defaultdict(list)
    for i, j in bonds:
        nbr[i].append(j)
        nbr[j].append(i)
    for r in heavy_r:
        hs_r = [n.GetIdx() for n in ref.GetAtomWithIdx(r).GetNeighbors() if n.GetAtomicNum() == 1]
        hs_g = [j for j in nbr[r2g[r]] if el[j] == "H"]
        if len(hs_r) != len(hs_g):
            return None
        r2g.update(zip(hs_r, hs_g))
    for b in ref.GetBonds():
        i, j = r2g[b.GetBeginAtomIdx()], r2g[b.GetEndAtomIdx()]
        if j not in nbr[i]:
            return None
    return r2g


def ring_size(ref, atoms):
    ri = ref.GetRingInfo()
    sizes = [len(r) for r in ri.AtomRings() if all(a in r for a in atoms)]
    return min(sizes) if sizes else 0


def bond_class(ref, b):
    a, c = b.GetBeginAtom(), b.GetEndAtom()
    if (a.GetAtomicNum(), a.GetSymbol()) > (c.GetAtomicNum(), c.GetSymbol()):
        a, c = c, a
    order = "ar" if b.GetIsAromatic() else str(int(b.GetBondTypeAsDouble()))
    hyb = lambda x: str(x.GetHybridization()).replace("SP", "sp")
    size = ring_size(ref, [a.GetIdx(), c.GetIdx()]) if b.IsInRing() else 0
    return "%s(%s)-%s(%s) %s%s" % (a.GetSymbol(), hyb(a), c.GetSymbol(), hyb(c), order,
                                   " r%d" % size if size else "")


def angle_class(ref, i, c, k):
    ends = sorted([ref.GetAtomWithIdx(i).GetSymbol(), ref.GetAtomWithIdx(k).GetSymbol()])
    centre = ref.GetAtomWithIdx(c)
    size = ring_size(ref, [i, c, k])
    return "%s-%s%s-%s%s" % (ends[0], centre.GetSymbol(), "(ar)" if centre.GetIsAromatic() else "",
                             ends[1], " r%d" % size if size else "")


def sp2_angles(ref):
    for a in ref.GetAtoms():
        if a.GetHybridization() != Chem.HybridizationType.SP2 or a.GetDegree() != 3:
            continue
        n = [x.GetIdx() for x in a.GetNeighbors()]
        for x in range(3):
            for y in range(x + 1, 3):
                yield n[x], a.GetIdx(), n[y]


def energy_above_minimum(ref, xyz, r2g):
    m = Chem.Mol(ref)
    conf = m.GetConformer()
    for r, g in r2g.items():
        conf.SetAtomPosition(r, xyz[g])
    props = FF.MMFFGetMoleculeProperties(m)
    ff = FF.MMFFGetMoleculeForceField(m, props)
    e0 = ff.CalcEnergy()
    ff.Minimize(maxIts=20000)
    return e0 - ff.CalcEnergy()


def main():
    args = [a for a in sys.argv[1:]]
    classes = 0
    ref_out = None
    if "--classes" in args:
        k = args.index("--classes")
        classes = int(args[k + 1])
        del args[k:k + 2]
    if "--reference" in args:
        k = args.index("--reference")
        ref_out = args[k + 1]
        del args[k:k + 2]
    smi_path = args[0] if args else os.path.join(HERE, "data", "druglike_800.smi")
    bench = args[1] if len(args) > 1 else os.path.join(HERE, "..", "build", "bin",
                                                       "smiles_geometry_bench")
    with open(smi_path) as f:
        lines = [l.rstrip("\n") for l in f]
    smiles = [l.split()[0] for l in lines]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "built.sdf")
        run = subprocess.run([bench, smi_path, out], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("smiles_geometry_bench failed: " + run.stderr)
        print(run.stdout.strip())
        blocks = list(records(out))
    if len(blocks) != len(smiles):
        sys.exit("%d records for %d lines" % (len(blocks), len(smiles)))

    writer = Chem.SDWriter(ref_out) if ref_out else None
    nb = nbad = na = nabad = 0
    skipped = 0
    energies = []
    bclass = defaultdict(lambda: [0, 0, 0.0])  # count, misses, sum of signed misses
    aclass = defaultdict(lambda: [0, 0, 0.0])
    for k, (smi, block) in enumerate(zip(smiles, blocks)):
        ref = reference(smi, k + 1)
        if ref is None:
            skipped += 1
            continue
        if writer:
            ref.SetProp("_Name", lines[k].split(None, 1)[1] if " " in lines[k] else smi)
            ref.SetProp("SP2", " ".join(str(a.GetIdx()) for a in ref.GetAtoms()
                                        if a.GetHybridization() == Chem.HybridizationType.SP2
                                        and a.GetDegree() == 3))
            writer.write(ref)
        el, xyz, bonds = parse_block(block)
        r2g = atom_map(ref, el, bonds) if el else None
        if r2g is None:
            skipped += 1
            continue
        cr = ref.GetConformer()

        def dist(g1, g2):
            return sum((xyz[g1][c] - xyz[g2][c]) ** 2 for c in range(3)) ** 0.5

        def angle(g1, g2, g3):
            u = [xyz[g1][c] - xyz[g2][c] for c in range(3)]
            v = [xyz[g3][c] - xyz[g2][c] for c in range(3)]
            d = sum(u[c] * v[c] for c in range(3))
            nu = sum(x * x for x in u) ** 0.5
            nv = sum(x * x for x in v) ** 0.5
            return math.degrees(math.acos(max(-1.0, min(1.0, d / (nu * nv)))))

        for b in ref.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            d = dist(r2g[i], r2g[j]) - T.GetBondLength(cr, i, j)
            nb += 1
            c = bclass[bond_class(ref, b)]
            c[0] += 1
            if abs(d) > 0.05:
                nbad += 1
                c[1] += 1
                c[2] += d
        for i, c0, j in sp2_angles(ref):
            d = angle(r2g[i], r2g[c0], r2g[j]) - T.GetAngleDeg(cr, i, c0, j)
            na += 1
            c = aclass[angle_class(ref, i, c0, j)]
            c[0] += 1
            if abs(d) > 10.0:
                nabad += 1
                c[1] += 1
                c[2] += d
        energies.append(energy_above_minimum(ref, xyz, r2g))
    if writer:
        writer.close()
    print("%d molecules compared (%d skipped: RDKit could not embed, or another constitution)"
          % (len(energies), skipped))
    print("bonds beyond 0.05 A: %d of %d (%.2f %%)" % (nbad, nb, 100.0 * nbad / max(nb, 1)))
    print("sp2 angles beyond 10 deg: %d of %d (%.2f %%)" % (nabad, na, 100.0 * nabad / max(na, 1)))
    if energies:
        print("MMFF94 energy above the minimum reached from the structure: median %.1f kcal/mol"
              % statistics.median(energies))
    for title, table in (("bond", bclass), ("angle", aclass)):
        rows = sorted(table.items(), key=lambda kv: -kv[1][1])[:classes]
        for name, (count, miss, s) in rows:
            if miss:
                print("%s %-32s %5d of %6d missed, mean miss %+.3f" % (title, name, miss, count,
                                                                      s / miss))


if __name__ == "__main__":
    main()
