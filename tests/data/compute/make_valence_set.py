#!/usr/bin/python3
"""Regenerates valence_set.sdf and valence_set.ref, run once by hand:

    /usr/bin/python3 tests/data/compute/make_valence_set.py

Molecules of unusual valence: phosphorus and sulfur of every valence,
sulfoxides, sulfones, sulfonium and phosphonium ions, ylides, N-oxides,
nitro groups, azides, diazo compounds, isocyanides, carbanions and other
anions, cations and salts. Each record is titled with its name, embedded by
ETKDG (fixed seed) and relaxed with MMFF94 where RDKit can type it (UFF
otherwise), with Kekule bonds, formal charges and every hydrogen explicit.
valence_set.ref holds, per record, RDKit's hydrogen count of each heavy atom
in atom order (the heavy atoms come first in each record)."""
import os

from rdkit import Chem
from rdkit.Chem import AllChem, rdForceFieldHelpers

HERE = os.path.dirname(os.path.abspath(__file__))

MOLECULES = [
    # Phosphorus
    ("trimethylphosphine", "CP(C)C"),
    ("methylphosphine", "CP"),
    ("trimethylphosphine oxide", "CP(C)(C)=O"),
    ("trimethylphosphine sulfide", "CP(C)(C)=S"),
    ("trimethylphosphine selenide", "CP(C)(C)=[Se]"),
    ("trimethyl thiophosphate", "COP(=S)(OC)OC"),
    ("trimethyl phosphate", "COP(=O)(OC)OC"),
    ("trimethyl phosphite", "COP(OC)OC"),
    ("dimethylphosphinic acid", "CP(C)(=O)O"),
    ("methylphosphonic acid", "CP(=O)(O)O"),
    ("dimethyl phosphite", "COP(=O)OC"),
    ("tetramethylphosphonium", "C[P+](C)(C)C"),
    ("methylenetrimethylphosphorane", "CP(C)(C)=C"),
    ("methylenetrimethylphosphorane, charges separated", "C[P+](C)(C)[CH2-]"),
    ("phosphorus pentachloride", "ClP(Cl)(Cl)(Cl)Cl"),
    ("phosphorus trichloride", "ClP(Cl)Cl"),
    ("phosphoryl chloride", "ClP(Cl)(Cl)=O"),
    ("phosphaethene", "C=PC"),
    # Sulfur
    ("methanethiol", "CS"),
    ("dimethyl disulfide", "CSSC"),
    ("dimethyl sulfoxide", "CS(C)=O"),
    ("dimethyl sulfoxide, charges separated", "C[S+](C)[O-]"),
    ("dimethyl sulfone", "CS(C)(=O)=O"),
    ("trimethylsulfonium", "C[S+](C)C"),
    ("dimethylsulfonium methylide", "C[S+](C)[CH2-]"),
    ("trimethylsulfoxonium", "C[S+](C)(C)=O"),
    ("methanesulfonic acid", "CS(=O)(=O)O"),
    ("dimethyl sulfate", "COS(=O)(=O)OC"),
    ("methanesulfinic acid", "CS(=O)O"),
    ("methanesulfonamide", "CS(N)(=O)=O"),
    ("propanethione", "CC(C)=S"),
    ("thioacetamide", "CC(N)=S"),
    ("methyl thiocyanate", "CSC#N"),
    ("methyl isothiocyanate", "CN=C=S"),
    ("methanethiolate", "C[S-]"),
    ("sulfur dioxide", "O=S=O"),
    ("thiophene", "c1ccsc1"),
    ("dimethyl selenide", "C[Se]C"),
    # Nitrogen
    ("trimethylamine N-oxide", "C[N+](C)(C)[O-]"),
    ("pyridine N-oxide", "[O-][n+]1ccccc1"),
    ("nitromethane", "C[N+](=O)[O-]"),
    ("methyl nitrate", "CO[N+](=O)[O-]"),
    ("nitrosomethane", "CN=O"),
    ("methyl azide", "CN=[N+]=[N-]"),
    ("diazomethane", "C=[N+]=[N-]"),
    ("diazoacetone", "CC(=O)C=[N+]=[N-]"),
    ("methyl isocyanide", "C[N+]#[C-]"),
    ("acetonitrile", "CC#N"),
    ("tetramethylammonium", "C[N+](C)(C)C"),
    ("dimethyliminium", "C=[N+](C)C"),
    ("azomethane", "CN=NC"),
    ("acetaldoxime", "CC=NO"),
    ("guanidinium", "NC(N)=[NH2+]"),
    ("pyridinium", "c1cc[nH+]cc1"),
    ("imidazolide", "c1c[n-]cn1"),
    ("pyrazolide", "c1cn[n-]c1"),
    ("1,2,3-triazolide", "c1cn[n-]n1"),
    ("tetrazolide", "c1nn[n-]n1"),
    ("pyrrolide", "c1cc[n-]c1"),
    ("dimethylamide", "C[N-]C"),
    # Carbon, oxygen, boron and the rest
    ("cyclopentadienide", "[cH-]1cccc1"),
    ("tropylium", "[cH+]1cccccc1"),
    ("tert-butyl cation", "C[C+](C)C"),
    ("acetylide", "C#[C-]"),
    ("acetone enolate", "CC([O-])=C"),
    ("methoxide", "C[O-]"),
    ("phenoxide", "[O-]c1ccccc1"),
    ("hydroxide", "[OH-]"),
    ("trimethyloxonium", "C[O+](C)C"),
    ("hydronium", "[OH3+]"),
    ("boron trifluoride", "FB(F)F"),
    ("tetrafluoroborate", "F[B-](F)(F)F"),
    ("trimethyl borate", "COB(OC)OC"),
    ("tetramethylsilane", "C[Si](C)(C)C"),
    ("carbon monoxide", "[C-]#[O+]"),
    # Salts
    ("sodium methoxide", "C[O-].[Na+]"),
    ("tetramethylammonium chloride", "C[N+](C)(C)C.[Cl-]"),
    ("potassium cyclopentadienide", "[cH-]1cccc1.[K+]"),
    ("lithium tetrazolide", "c1nn[n-]n1.[Li+]"),
]


def main():
    w = Chem.SDWriter(os.path.join(HERE, "valence_set.sdf"))
    w.SetKekulize(True)
    ref = open(os.path.join(HERE, "valence_set.ref"), "w", encoding="utf-8")
    ref.write("# name<TAB>SMILES<TAB>RDKit hydrogen count of each heavy atom in atom order\n")
    for name, smiles in MOLECULES:
        m0 = Chem.MolFromSmiles(smiles)
        counts = ",".join(str(a.GetTotalNumHs()) for a in m0.GetAtoms())
        m = Chem.AddHs(m0)
        params = AllChem.ETKDGv3()
        params.randomSeed = 69
        if m.GetNumAtoms() > 1:
            if AllChem.EmbedMolecule(m, params) != 0:
                params.useRandomCoords = True  # octahedral centres
                assert AllChem.EmbedMolecule(m, params) == 0, name
        else:
            m.AddConformer(Chem.Conformer(1), assignId=True)
        props = rdForceFieldHelpers.MMFFGetMoleculeProperties(m)
        if props is not None:
            ff = rdForceFieldHelpers.MMFFGetMoleculeForceField(m, props)
            ff.Minimize(maxIts=2000)
        elif m.GetNumAtoms() > 1:
            AllChem.UFFOptimizeMolecule(m, maxIters=2000)
        # Fragments of a salt apart from each other.
        conf = m.GetConformer()
        for k, frag in enumerate(Chem.GetMolFrags(m)[1:], start=1):
            for i in frag:
                p = conf.GetAtomPosition(i)
                conf.SetAtomPosition(i, (p.x + 4.0 * k, p.y + 1.0, p.z))
        Chem.Kekulize(m, clearAromaticFlags=True)
        m.SetProp("_Name", name)
        w.write(m)
        ref.write(f"{name}\t{smiles}\t{counts}\n")
    w.close()
    ref.close()


if __name__ == "__main__":
    main()
