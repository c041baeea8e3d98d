#!/usr/bin/python3
"""Writes tinker_orders.txyz and tinker_orders.ref: molecules embedded by
RDKit (ETKDG, seed 7), every coordinate stretched by 15 % so that no bond
length tells its order, written as Tinker XYZ by Open Babel (connectivity
only), one block each. The reference gives, per block, the counts of
single, double and triple bonds of RDKit's Kekule structure and the formal
charges by element ("N+1 O-1"; "-" for none). Run with the Debian python3."""
import subprocess

from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = [
    ("benzene", "c1ccccc1"), ("pyridine", "c1ccncc1"), ("acetonitrile", "CC#N"),
    ("propyne", "CC#C"), ("allene", "C=C=C"), ("carbon dioxide", "O=C=O"),
    ("acetone", "CC(C)=O"), ("acetate", "CC(=O)[O-]"), ("nitromethane", "C[N+](=O)[O-]"),
    ("dimethyl sulfoxide", "CS(C)=O"), ("dimethyl sulfone", "CS(C)(=O)=O"),
    ("trimethyl phosphate", "COP(=O)(OC)OC"), ("pyridine N-oxide", "[O-][n+]1ccccc1"),
    ("methylammonium", "C[NH3+]"), ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"),
    ("imidazole", "c1cnc[nH]1"), ("naphthalene", "c1ccc2ccccc2c1"),
    ("methyl isothiocyanate", "CN=C=S"), ("acrylonitrile", "C=CC#N"),
    ("guanidinium", "NC(N)=[NH2+]"), ("acetamidinium", "CC(N)=[NH2+]"),
    ("imidazolium", "c1c[nH+]c[nH]1"),
]

blocks, refs = [], []
for name, smi in MOLECULES:
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=7)
    conf = m.GetConformer()
    for i in range(m.GetNumAtoms()):
        p = conf.GetAtomPosition(i)
        conf.SetAtomPosition(i, (p.x * 1.15, p.y * 1.15, p.z * 1.15))
    m.SetProp("_Name", name)
    txyz = subprocess.run(["obabel", "-isdf", "-otxyz"], input=Chem.MolToMolBlock(m),
                          capture_output=True, text=True, check=True).stdout
    lines = txyz.splitlines()
    lines[0] = "%6d  %s" % (m.GetNumAtoms(), name)
    blocks.append("\n".join(lines) + "\n")
    Chem.Kekulize(m, clearAromaticFlags=True)
    count = {1: 0, 2: 0, 3: 0}
    for b in m.GetBonds():
        count[int(b.GetBondTypeAsDouble())] += 1
    charges = sorted("%s%+d" % (a.GetSymbol(), a.GetFormalCharge())
                     for a in m.GetAtoms() if a.GetFormalCharge())
    refs.append("%s|%d %d %d|%s" % (name, count[1], count[2], count[3],
                                    " ".join(charges) if charges else "-"))

with open("tinker_orders.txyz", "w") as f:
    f.write("".join(blocks))
with open("tinker_orders.ref", "w") as f:
    f.write("\n".join(refs) + "\n")
