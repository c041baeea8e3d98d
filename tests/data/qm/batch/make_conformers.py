# Four conformers of (R)-2-butanol from RDKit's ETKDG embedding, each
# minimised with MMFF94; the title of each names its MMFF94 energy as a
# conformer search writes it ("conformer N Energy: E").
# Run: /usr/bin/python3 make_conformers.py > butanol_conformers.sdf
import sys
from rdkit import Chem
from rdkit.Chem import AllChem

mol = Chem.AddHs(Chem.MolFromSmiles("C[C@@H](O)CC"))
ids = AllChem.EmbedMultipleConfs(mol, numConfs=30, randomSeed=7)
res = AllChem.MMFFOptimizeMoleculeConfs(mol, maxIters=2000)
seen = []
out = Chem.SDWriter(sys.stdout)
for cid, (conv, e) in zip(ids, res):
    if any(abs(e - s) < 0.05 for s in seen):
        continue
    seen.append(e)
    m = Chem.Mol(mol, confId=cid)
    c = Chem.Mol(mol)
    c.RemoveAllConformers()
    c.AddConformer(mol.GetConformer(cid), assignId=True)
    c.SetProp("_Name", "conformer %d Energy: %.4f" % (len(seen), e))
    out.write(c)
    if len(seen) == 4:
        break
out.close()
