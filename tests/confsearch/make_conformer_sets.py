#!/usr/bin/python3
"""Makes the reference conformer sets of the search tests with RDKit (Debian's
python3-rdkit): many ETKDG embeddings, MMFF94 minimisation, clustering within
0.1 kcal/mol and by symmetry-aware heavy-atom RMSD (GetBestRMS) <= 0.25 A,
with mirror images merged for molecules without stereocentres. Writes, for
each molecule, <name>_start.sdf (the structure the searches start from: the
first embedding, unminimised) and <name>_ref.sdf (the set, lowest first, with
its MMFF94 energy in an <energy> item).

    /usr/bin/python3 tests/confsearch/make_conformer_sets.py
"""
import os

import rdkit
from rdkit import Chem
from rdkit.Chem import AllChem, rdMolAlign

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "confsearch")
MOLS = [("butane", "CCCC", 60), ("pentane", "CCCCC", 200), ("cyclohexane", "C1CCCCC1", 200),
        ("cycloheptane", "C1CCCCCC1", 300),
        # Chiral: three stereocentres and three rotors; one stereocentre and
        # two rotors.
        ("menthol", "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O", 600),
        ("butanol", "CC[C@H](C)O", 300)]


def mirror(m, cid):
    c = Chem.Mol(m)
    conf = c.GetConformer(cid)
    for i in range(c.GetNumAtoms()):
        p = conf.GetAtomPosition(i)
        conf.SetAtomPosition(i, (p.x, p.y, -p.z))
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    print("RDKit", rdkit.__version__)
    for name, smi, n in MOLS:
        m = Chem.AddHs(Chem.MolFromSmiles(smi))
        ps = AllChem.ETKDGv3()
        ps.randomSeed = 0xF00D
        cids = list(AllChem.EmbedMultipleConfs(m, n, ps))
        start = Chem.Mol(m, confId=cids[0])
        start.SetProp("_Name", name)
        w = Chem.SDWriter(os.path.join(OUT, name + "_start.sdf"))
        w.write(start, confId=cids[0])
        w.close()
        res = AllChem.MMFFOptimizeMoleculeConfs(m, maxIters=20000)
        heavy = Chem.RemoveHs(m)
        chiral = bool(Chem.FindMolChiralCenters(m, includeUnassigned=True))
        kept = []
        for cid, (conv, e) in sorted(zip(cids, res), key=lambda t: t[1][1]):
            same = False
            for k, ek in kept:
                if abs(e - ek) > 0.1:
                    continue
                probe = Chem.Mol(heavy)
                rms = rdMolAlign.GetBestRMS(probe, heavy, prbId=cid, refId=k)
                if not chiral:
                    mm = mirror(heavy, cid)
                    rms = min(rms, rdMolAlign.GetBestRMS(mm, heavy, prbId=cid, refId=k))
                if rms <= 0.25:
                    same = True
                    break
            if not same:
                kept.append((cid, e))
        w = Chem.SDWriter(os.path.join(OUT, name + "_ref.sdf"))
        e0 = kept[0][1]
        for cid, e in kept:
            c = Chem.Mol(m)
            c.SetProp("_Name", "%s %.4f" % (name, e - e0))
            c.SetProp("energy", "%.4f" % e)
            w.write(c, confId=cid)
        w.close()
        print(name, ["%.2f" % (e - e0) for _, e in kept])


if __name__ == "__main__":
    main()


def finders():
    """Molecules of the bond and ring finder tests, one embedding each."""
    w = Chem.SDWriter(os.path.join(OUT, "finders.sdf"))
    for name, smi in [("butane", "CCCC"), ("toluene", "Cc1ccccc1"), ("biphenyl", "c1ccc(cc1)c1ccccc1"),
                      ("cyclohexane", "C1CCCCC1"), ("benzene", "c1ccccc1"), ("cyclopentane", "C1CCCC1"),
                      ("decalin", "C1CCC2CCCCC2C1"), ("perhydroanthracene", "C1CCC2CC3CCCCC3CC2C1"),
                      ("cyclooctane", "C1CCCCCCC1"), ("cyclononane", "C1CCCCCCCC1"),
                      ("butene", "CC=CCC=C"), ("methylacetamide", "CNC(C)=O")]:
        m = Chem.AddHs(Chem.MolFromSmiles(smi))
        AllChem.EmbedMolecule(m, randomSeed=7)
        AllChem.MMFFOptimizeMolecule(m)
        m.SetProp("_Name", name)
        Chem.Kekulize(m, clearAromaticFlags=True)
        w.write(m)
    w.close()


finders()
