#!/usr/bin/python3
"""The SMILES reader's structures against their SMILES (Debian's
python3-rdkit):

    build/bin/minimise_bench start bench/data/druglike_500.smi 500 starts.sdf
    /usr/bin/python3 bench/smiles_start_terms.py bench/data/druglike_500.smi starts.sdf [OUT.json]

For each record: the tetrahedral centres and double bonds the SMILES
specifies, read back from the coordinates by RDKit (CIP labels, E/Z) and
compared with the SMILES's own; and the MMFF94 energy of the structure
above the minimum RDKit's MMFF94 reaches from it, in total and by term
(median and mean over the records). OUT.json keeps each record's figures.
"""
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smiles_geometry import records, parse_block, atom_map
from rdkit import Chem, RDLogger
from rdkit.Chem import rdForceFieldHelpers as FF
RDLogger.DisableLog("rdApp.*")
TERMS = ["Bond", "Angle", "StretchBend", "Oop", "Torsion", "VdW", "Ele"]

def term_energies(m):
    out = {}
    for t in TERMS:
        p = FF.MMFFGetMoleculeProperties(m)
        for u in TERMS:
            getattr(p, "SetMMFF%sTerm" % u)(u == t)
        out[t] = FF.MMFFGetMoleculeForceField(m, p).CalcEnergy()
    return out

smi_path, sdf = sys.argv[1], sys.argv[2]
lines = [l.split()[0] for l in open(smi_path) if l.strip()]
blocks = list(records(sdf))
rows = []
bad = []
nspec = [0, 0]
for k, (smi, block) in enumerate(zip(lines, blocks)):
    mol0 = Chem.MolFromSmiles(smi)
    ref = Chem.AddHs(mol0)
    el, xyz, bonds = parse_block(block)
    r2g = atom_map(ref, el, bonds)
    if r2g is None:
        bad.append((k, "map")); continue
    conf = Chem.Conformer(ref.GetNumAtoms())
    for r, g in r2g.items():
        conf.SetAtomPosition(r, xyz[g])
    ref.AddConformer(conf, assignId=True)
    # stereo written in the SMILES, read back from the coordinates
    c = Chem.Mol(ref)
    Chem.AssignStereochemistryFrom3D(c)
    Chem.AssignStereochemistry(mol0, cleanIt=True, force=True)
    for a in mol0.GetAtoms():
        if a.HasProp("_CIPCode"):
            b = c.GetAtomWithIdx(a.GetIdx())
            if not b.HasProp("_CIPCode") or b.GetProp("_CIPCode") != a.GetProp("_CIPCode"):
                bad.append((k, "centre %d" % a.GetIdx()))
    for bd in mol0.GetBonds():
        st = bd.GetStereo()
        if st in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            b2 = c.GetBondBetweenAtoms(bd.GetBeginAtomIdx(), bd.GetEndAtomIdx())
            if b2.GetStereo() != st:
                bad.append((k, "bond %d" % bd.GetIdx()))
    nspec[0] += sum(a.HasProp("_CIPCode") for a in mol0.GetAtoms())
    nspec[1] += sum(bd.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ) for bd in mol0.GetBonds())
    e0 = term_energies(ref)
    p = FF.MMFFGetMoleculeProperties(ref)
    ff = FF.MMFFGetMoleculeForceField(ref, p)
    tot0 = ff.CalcEnergy()
    ff.Minimize(maxIts=20000)
    tot1 = ff.CalcEnergy()
    pos = ff.Positions()
    mm = Chem.Mol(ref)
    cf = mm.GetConformer()
    for i in range(mm.GetNumAtoms()):
        cf.SetAtomPosition(i, (pos[3*i], pos[3*i+1], pos[3*i+2]))
    e1 = term_energies(mm)
    rows.append((k, tot0 - tot1, {t: e0[t] - e1[t] for t in TERMS}))
print("compared %d, centres %d, double bonds %d, problems %s" % (len(rows), nspec[0], nspec[1], bad))
tot = [r[1] for r in rows]
print("total above min: median %.2f mean %.2f" % (statistics.median(tot), statistics.mean(tot)))
for t in TERMS:
    v = [r[2][t] for r in rows]
    print("  %-12s median %6.2f mean %6.2f" % (t, statistics.median(v), statistics.mean(v)))
if len(sys.argv) > 3:
    json.dump(rows, open(sys.argv[3], "w"))
