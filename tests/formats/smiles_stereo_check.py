#!/usr/bin/python3
# Compares structures the program read from SMILES (an SDF file, one record
# per SMILES line, atoms written first and hydrogens after or beside them)
# with RDKit, atom by atom over the heavy atoms in written order:
#
#   smiles_stereo_check.py stereo SMI SDF
#       one line per record: "ok" when RDKit's canonical isomeric SMILES of
#       the record (stereo from its 3D coordinates) is that of the SMILES
#       line, otherwise "diff" and the stereo elements that differ, as
#       c<heavy atom> and b<heavy atom>-<heavy atom> (0-based).
#   smiles_stereo_check.py geometry SMI SDF
#       bond lengths and angles at trigonal centres of every record against
#       RDKit's ETKDG + MMFF94 geometry of the same SMILES: one line per
#       record, "<bonds> <bonds off by more than 0.05 A> <worst A>
#       <sp2 angles> <off by more than 10 degrees> <worst degrees>".
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolTransforms as T

RDLogger.DisableLog("rdApp.*")


def records(path):
    with open(path) as f:
        for block in f.read().split("$$$$\n"):
            if block.strip():
                yield block


def read_record(block):
    m = Chem.MolFromMolBlock(block, removeHs=False)
    if m is None:
        m = Chem.MolFromMolBlock(block, removeHs=False, sanitize=False)
        if m is not None:
            try:
                m.UpdatePropertyCache(strict=False)
                Chem.SanitizeMol(m, Chem.SanitizeFlags.SANITIZE_ALL
                                 ^ Chem.SanitizeFlags.SANITIZE_PROPERTIES)
            except Exception:
                return None
    return m


def heavy_map(m):
    # record atom index -> heavy index (written order)
    out, k = {}, 0
    for a in m.GetAtoms():
        if a.GetAtomicNum() > 1:
            out[a.GetIdx()] = k
            k += 1
    return out


def stereo_elements(m, index):
    Chem.AssignStereochemistry(m, cleanIt=True, force=True)
    el = {}
    for a in m.GetAtoms():
        if a.HasProp("_CIPCode") and a.GetIdx() in index:
            el["c%d" % index[a.GetIdx()]] = a.GetProp("_CIPCode")
    for b in m.GetBonds():
        st = b.GetStereo()
        if st in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            i, j = sorted((index[b.GetBeginAtomIdx()], index[b.GetEndAtomIdx()]))
            el["b%d-%d" % (i, j)] = "E" if st == Chem.BondStereo.STEREOE else "Z"
    return el


def stereo(smiles, sdf):
    for smi, block in zip(smiles, records(sdf)):
        ref = Chem.MolFromSmiles(smi)
        got = read_record(block)
        if got is None:
            print("diff unreadable")
            continue
        Chem.AssignStereochemistryFrom3D(got)
        try:
            same = Chem.MolToSmiles(Chem.RemoveHs(got)) == Chem.MolToSmiles(ref)
        except Exception:
            same = False
        if same:
            print("ok")
            continue
        want = stereo_elements(ref, {a.GetIdx(): a.GetIdx() for a in ref.GetAtoms()})
        have = stereo_elements(got, heavy_map(got))
        keys = sorted(k for k in set(want) | set(have) if want.get(k) != have.get(k))
        print("diff " + (" ".join(keys) if keys else "constitution"))


def geometry(smiles, sdf):
    for smi, block in zip(smiles, records(sdf)):
        got = read_record(block)
        ref = Chem.AddHs(Chem.MolFromSmiles(smi))
        if got is None or AllChem.EmbedMolecule(ref, randomSeed=7) != 0:
            print("0 0 0 0 0 0")
            continue
        AllChem.MMFFOptimizeMolecule(ref, maxIters=2000)
        # heavy atoms of both in written order; a hydrogen by its heavy atom
        hg = [a.GetIdx() for a in got.GetAtoms() if a.GetAtomicNum() > 1]
        hr = [a.GetIdx() for a in ref.GetAtoms() if a.GetAtomicNum() > 1]
        g2r = dict(zip(hg, hr))
        cg, cr = got.GetConformer(), ref.GetConformer()
        nb = nbad = 0
        worst = 0.0
        for b in ref.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            if ref.GetAtomWithIdx(i).GetAtomicNum() == 1:
                i, j = j, i
            r0 = T.GetBondLength(cr, i, j)
            r2g = {v: k for k, v in g2r.items()}
            if ref.GetAtomWithIdx(j).GetAtomicNum() > 1:
                gi, gj = r2g[i], r2g[j]
            else:
                # the first hydrogen of the heavy atom in the record
                gi = r2g[i]
                hs = [n.GetIdx() for n in got.GetAtomWithIdx(gi).GetNeighbors()
                      if n.GetAtomicNum() == 1]
                if not hs:
                    continue
                gj = hs[0]
            if got.GetBondBetweenAtoms(gi, gj) is None:
                continue
            d = abs(T.GetBondLength(cg, gi, gj) - r0)
            nb += 1
            nbad += d > 0.05
            worst = max(worst, d)
        na = nabad = 0
        aworst = 0.0
        r2g = {v: k for k, v in g2r.items()}
        for a in ref.GetAtoms():
            if a.GetAtomicNum() == 1 or a.GetHybridization() != Chem.HybridizationType.SP2:
                continue
            heavy = [n.GetIdx() for n in a.GetNeighbors() if n.GetAtomicNum() > 1]
            if len(a.GetNeighbors()) != 3:
                continue
            c = a.GetIdx()
            for x in range(len(heavy)):
                for y in range(x + 1, len(heavy)):
                    t0 = T.GetAngleDeg(cr, heavy[x], c, heavy[y])
                    t1 = T.GetAngleDeg(cg, r2g[heavy[x]], r2g[c], r2g[heavy[y]])
                    d = abs(t1 - t0)
                    na += 1
                    nabad += d > 10.0
                    aworst = max(aworst, d)
        print("%d %d %.3f %d %d %.1f" % (nb, nbad, worst, na, nabad, aworst))


kind, smi_path, sdf_path = sys.argv[1], sys.argv[2], sys.argv[3]
with open(smi_path) as f:
    smiles = [line.split()[0] for line in f if line.strip()]
(stereo if kind == "stereo" else geometry)(smiles, sdf_path)
