"""Compares the hydrogens of a molfile with RDKit's placement of hydrogens on
the same heavy atoms (RemoveHs, then AddHs with coordinates). Hydrogens on
oxygen and on methyl carbons turn freely and are left out. Prints
'<largest deviation> <hydrogens compared> <heavy atom of the largest>'."""
import itertools
import sys

import numpy as np
from rdkit import Chem

m = Chem.MolFromMolFile(sys.argv[1], removeHs=False, sanitize=False)
m.UpdatePropertyCache(strict=False)
Chem.SanitizeMol(m, Chem.SanitizeFlags.SANITIZE_ALL ^ Chem.SanitizeFlags.SANITIZE_PROPERTIES,
                 catchErrors=True)
pos = m.GetConformer().GetPositions()
heavy_index = {}
for a in m.GetAtoms():
    if a.GetAtomicNum() != 1:
        heavy_index[a.GetIdx()] = len(heavy_index)
ours = {}
for a in m.GetAtoms():
    if a.GetAtomicNum() == 1 and a.GetDegree() == 1:
        ours.setdefault(heavy_index[a.GetNeighbors()[0].GetIdx()], []).append(pos[a.GetIdx()])
bare = Chem.RemoveHs(m, sanitize=False)
bare.UpdatePropertyCache(strict=False)
placed = Chem.AddHs(bare, addCoords=True)
ppos = placed.GetConformer().GetPositions()
worst, count, where = 0.0, 0, -1
for h, mine in ours.items():
    atom = placed.GetAtomWithIdx(h)
    if atom.GetAtomicNum() == 8 or (atom.GetAtomicNum() == 6 and len(mine) == 3):
        continue
    theirs = [ppos[n.GetIdx()] for n in atom.GetNeighbors() if n.GetAtomicNum() == 1]
    if len(theirs) != len(mine):
        print(f"99 0 {h + 1}")
        sys.exit(0)
    best = min(max(np.linalg.norm(np.array(mine[k]) - theirs[p[k]]) for k in range(len(mine)))
               for p in itertools.permutations(range(len(theirs))))
    count += len(mine)
    if best > worst:
        worst, where = best, h + 1
print(f"{worst:.4f} {count} {where}")
