#!/usr/bin/python3
# Makes smiles_stereo_set.smi with RDKit: RDKit's canonical isomeric SMILES
# of about three hundred drug-like molecules with every stereo element given
# (centres and double bonds), for the SMILES reader's stereo and geometry
# tests. The drugs and natural products of smiles_drugs.smi come first, then
# stereoisomers of molecules of bench/data/druglike_800.sdf that have stereo
# elements, then hetero five-ring systems without NH and organic salts and
# hydrates. Run by hand with the Debian python3 (python3-rdkit); the result is
# committed.
import os
import random

from rdkit import Chem, RDLogger
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")

EXTRA = [
    ("benzothiadiazole", "c1ccc2nsnc2c1"),
    ("methylbenzothiadiazole", "Cc1ccc2nsnc2c1"),
    ("benzofurazan", "c1ccc2nonc2c1"),
    ("dimethylfurazan", "Cc1nonc1C"),
    ("2-methyl-2H-1,2,3-triazole", "Cn1nccn1"),
    ("2-phenyl-2H-1,2,3-triazole", "c1ccc(-n2nccn2)cc1"),
    ("2-methyl-2H-tetrazole", "Cn1ncnn1"),
    ("1-methyltetrazole", "Cn1cnnn1"),
    ("tetrazolopyridine", "c1ccc2nnnn2c1"),
    ("2H-indazole", "Cn1cc2ccccc2n1"),
    ("1,2,4-oxadiazole", "Cc1noc(C)n1"),
    ("1,3,4-thiadiazole", "Cc1nncs1"),
    ("isothiazole", "Cc1ccsn1"),
    ("isoxazole", "Cc1ccon1"),
    ("sodium acetate", "CC(=O)[O-].[Na+]"),
    ("potassium benzoate", "O=C([O-])c1ccccc1.[K+]"),
    ("methylamine hydrochloride", "C[NH3+].[Cl-]"),
    ("caffeine hydrate", "Cn1cnc2c1c(=O)n(C)c(=O)n2C.O"),
    ("calcium acetate", "CC(=O)[O-].CC(=O)[O-].[Ca+2]"),
    ("choline chloride", "C[N+](C)(C)CCO.[Cl-]"),
]


def fully_specified(m):
    opts = StereoEnumerationOptions(onlyUnassigned=True, maxIsomers=1, unique=True,
                                    rand=random.Random(11))
    isomers = list(EnumerateStereoisomers(m, options=opts))
    return isomers[0] if isomers else m


def has_stereo(m):
    si = Chem.FindPotentialStereo(m)
    return len(si) > 0


lines = []
seen = set()
with open(os.path.join(HERE, "smiles_drugs.smi")) as f:
    for line in f:
        smi, name = line.split()[:2]
        can = Chem.MolToSmiles(Chem.MolFromSmiles(smi))
        if can not in seen:
            seen.add(can)
            lines.append((can, name))

rng = random.Random(5)
supplier = Chem.SDMolSupplier(os.path.join(ROOT, "bench", "data", "druglike_800.sdf"))
picked = 0
for k, m in enumerate(supplier):
    if m is None or picked >= 80:
        continue
    m = Chem.RemoveHs(m)
    for a in m.GetAtoms():
        a.SetChiralTag(Chem.ChiralType.CHI_UNSPECIFIED)
    for b in m.GetBonds():
        b.SetStereo(Chem.BondStereo.STEREONONE)
    m = Chem.MolFromSmiles(Chem.MolToSmiles(m))
    if m is None or not has_stereo(m):
        continue
    can = Chem.MolToSmiles(fully_specified(m))
    if can in seen:
        continue
    seen.add(can)
    lines.append((can, "druglike_%d" % (k + 1)))
    picked += 1

for name, smi in EXTRA:
    can = Chem.MolToSmiles(Chem.MolFromSmiles(smi))
    if can not in seen:
        seen.add(can)
        lines.append((can, name.replace(" ", "_")))

with open(os.path.join(HERE, "smiles_stereo_set.smi"), "w") as f:
    for can, name in lines:
        f.write("%s %s\n" % (can, name))
print(len(lines), "molecules")
