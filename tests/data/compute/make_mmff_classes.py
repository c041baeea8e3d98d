#!/usr/bin/python3
"""Makes the MMFF94 class set with RDKit's MMFF94 (Debian's python3-rdkit),
run once by hand:

    /usr/bin/python3 tests/data/compute/make_mmff_classes.py

Small molecules of the sulfur, nitrogen and phosphorus classes whose types
hang on how a hypervalent centre is written: sulfinates and thiosulfinates,
sulfoximines (N-H, N-alkyl, N-acyl), sulfonyl imines and imides, sulfilimines,
thiourea S,S-dioxides, hydroxamate anions and thiophosphoramide anions. Each
is embedded and written twice at the same geometry exactly as the wide set is
(make_mmff_writings.py: S=O/P=O writing and charge-separated writing), with
RDKit's types, charges and energy terms of its own usual writing.

Writes mmff_classes_so.sdf, mmff_classes_sep.sdf and mmff_classes.ref (lines
as in mmff_wide.ref).
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

import make_mmff_writings as wide

HERE = os.path.dirname(os.path.abspath(__file__))

CLASSES = [
    # sulfinate anions and thiosulfinates
    ("methanesulfinate", "CS(=O)[O-]"), ("benzenesulfinate", "[O-]S(=O)c1ccccc1"),
    ("toluenesulfinate", "Cc1ccc(cc1)S(=O)[O-]"), ("sodium_methanesulfinate", "CS(=O)[O-].[Na+]"),
    ("thiosulfinate", "CS(=O)SC"), ("allicin", "C=CCS(=O)SCC=C"),
    ("phenyl_thiosulfinate", "O=S(Sc1ccccc1)c1ccccc1"),
    # sulfoximines and their N-acyl forms
    ("sulfoximine", "CS(C)(=O)=N"), ("n_methylsulfoximine", "CS(C)(=O)=NC"),
    ("phenylsulfoximine", "CS(=N)(=O)c1ccccc1"), ("n_acetylsulfoximine", "CS(C)(=O)=NC(C)=O"),
    ("n_benzoylsulfoximine", "CS(C)(=O)=NC(=O)c1ccccc1"),
    ("n_carbamoylsulfoximine", "CS(C)(=O)=NC(N)=O"),
    ("sulfonimidamide", "CS(=O)(=N)N"),
    # sulfonyl imines and imides: N=S
    ("sulfonylimine", "CC(C)=NS(C)(=O)=O"), ("tosylimine", "Cc1ccc(cc1)S(=O)(=O)N=Cc1ccccc1"),
    ("n_sulfonylsulfilimine", "CS(=O)(=O)N=S(C)C"),
    ("n_tosylsulfilimine", "Cc1ccc(cc1)S(=O)(=O)N=S(C)C"),
    ("n_acylsulfilimine", "CC(=O)N=S(C)C"),
    ("n_sulfonylsulfoximine", "CS(C)(=O)=NS(C)(=O)=O"),
    ("sulfonyl_amidine", "CN(C)C=NS(C)(=O)=O"),
    # sulfilimines
    ("sulfilimine", "CS(C)=N"), ("n_methylsulfilimine", "CS(C)=NC"),
    ("diphenylsulfilimine", "N=S(c1ccccc1)c1ccccc1"),
    # thiourea S,S-dioxides and S-oxides
    ("thiourea_dioxide", "NC(N)=S(=O)=O"), ("dimethylthiourea_dioxide", "CNC(NC)=S(=O)=O"),
    ("thiourea_oxide", "NC(N)=S=O"),
    # hydroxamate anions
    ("acetohydroxamate", "CC(=O)N[O-]"), ("n_methylhydroxamate", "CC(=O)N(C)[O-]"),
    ("benzohydroxamate", "O=C(N[O-])c1ccccc1"), ("formohydroxamate", "O=CN[O-]"),
    ("acetohydroxamic_acid", "CC(=O)NO"),
    # thiophosphoramide anions
    ("thiophosphoramide_anion", "CNP(C)(=S)[O-]"), ("thiophosphoramidate", "NP(=S)([O-])[O-]"),
    ("methyl_thiophosphoramidate", "COP(N)(=S)[O-]"),
    ("dimethylthiophosphoramidate", "CN(C)P(=S)(OC)[O-]"),
    ("thiophosphoramide", "CNP(=S)(NC)NC"),
    ("phosphoramidothioate", "NP(=O)([O-])[S-]"),
]


def main():
    so_out, sep_out, ref_out, skipped = [], [], [], []
    for name, smi in CLASSES:
        mol = wide.embed(smi)
        if mol is None or not AllChem.MMFFHasAllMoleculeParams(mol):
            skipped.append(name)
            continue
        so, sep = wide.writings(mol)
        so_out.append(wide.molblock(so, name))
        sep_out.append(wide.molblock(sep, name))
        ref_out += wide.ref_lines(name, mol, wide.reference(mol, name))
    head = "# RDKit %s MMFF94, non-bonded threshold 100 A; see make_mmff_classes.py\n" % \
        Chem.rdBase.rdkitVersion
    for fname, text in (("mmff_classes_so.sdf", "".join(so_out)),
                        ("mmff_classes_sep.sdf", "".join(sep_out)),
                        ("mmff_classes.ref", head + "\n".join(ref_out) + "\n")):
        with open(os.path.join(HERE, fname), "w") as f:
            f.write(text)
    print("%d molecules, skipped: %s" % (len(so_out), " ".join(skipped) or "none"))


if __name__ == "__main__":
    main()
