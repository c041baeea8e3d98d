#!/usr/bin/python3
"""Regenerates edge_set.sdf and edge_set.ref, run once by hand:

    /usr/bin/python3 tests/data/compute/make_edge_set.py

Molecules at the edges of the force fields' typing: salts and ions,
molecules without hydrogens, nitro compounds and nitrites, ethers, small
inorganic hydrides, elements some field has no type for, sulfoximines and
thiosulfinate anions in both writings. Each record is
titled with its name, embedded by ETKDG (fixed seed) and relaxed with MMFF94
where RDKit can type it (UFF otherwise), with Kekule bonds and formal
charges. edge_set.ref holds, per record RDKit types, RDKit's MMFF94 atom types
in atom order and its MMFF94 energy at the written geometry, fragments of a salt
interacting ("-" where RDKit
has no MMFF94 types for the molecule)."""
import os

from rdkit import Chem
from rdkit.Chem import AllChem, rdForceFieldHelpers

HERE = os.path.dirname(os.path.abspath(__file__))

MOLECULES = [
    ("sodium acetate", "CC(=O)[O-].[Na+]"),
    ("lithium chloride", "[Li+].[Cl-]"),
    ("potassium bromide", "[K+].[Br-]"),
    ("sodium iodide", "[Na+].[I-]"),
    ("magnesium chloride", "[Mg+2].[Cl-].[Cl-]"),
    ("calcium acetate", "CC(=O)[O-].CC(=O)[O-].[Ca+2]"),
    ("methylammonium chloride", "C[NH3+].[Cl-]"),
    ("sodium methanesulfonate", "CS(=O)(=O)[O-].[Na+]"),
    ("glycine zwitterion", "[NH3+]CC(=O)[O-]"),
    ("carbon tetrachloride", "ClC(Cl)(Cl)Cl"),
    ("carbon tetrafluoride", "FC(F)(F)F"),
    ("hexafluorobenzene", "Fc1c(F)c(F)c(F)c(F)c1F"),
    ("carbon tetrabromide", "BrC(Br)(Br)Br"),
    ("carbon dioxide", "O=C=O"),
    ("carbon disulfide", "S=C=S"),
    ("tetrachloroethene", "ClC(Cl)=C(Cl)Cl"),
    ("phosgene", "ClC(Cl)=O"),
    ("hexachlorobenzene", "Clc1c(Cl)c(Cl)c(Cl)c(Cl)c1Cl"),
    ("bromoethane", "CCBr"),
    ("fluoromethane", "CF"),
    ("nitromethane", "C[N+](=O)[O-]"),
    ("nitrobenzene", "c1ccccc1[N+](=O)[O-]"),
    ("methyl nitrite", "CON=O"),
    ("trimethylamine N-oxide", "C[N+](C)(C)[O-]"),
    ("dimethyl ether", "COC"),
    ("tetrahydrofuran", "C1CCOC1"),
    ("1,4-dioxane", "C1COCCO1"),
    ("12-crown-4", "C1COCCOCCOCCO1"),
    ("urea", "NC(N)=O"),
    ("hydrazine", "NN"),
    ("ammonia", "N"),
    ("water", "O"),
    ("hydrogen sulfide", "S"),
    ("oxalic acid", "OC(=O)C(=O)O"),
    ("dimethyl telluride", "C[Te]C"),
    ("tetramethyllead", "C[Pb](C)(C)C"),
    # Sulfoximines and thiosulfinate anions, each in both writings.
    ("dimethyl sulfoximine", "CS(C)(=O)=N"),
    ("dimethyl sulfoximine, charges separated", "C[S+2]([O-])(C)[NH-]"),
    ("N-methyl dimethyl sulfoximine", "CS(C)(=O)=NC"),
    ("N-methyl dimethyl sulfoximine, charges separated", "C[S+2]([O-])(C)[N-]C"),
    ("methanethiosulfinate", "CS(=O)[S-]"),
    ("methanethiosulfinate, charges separated", "C[S+]([O-])[S-]"),
]


def main():
    w = Chem.SDWriter(os.path.join(HERE, "edge_set.sdf"))
    w.SetKekulize(True)
    ref = open(os.path.join(HERE, "edge_set.ref"), "w", encoding="utf-8")
    ref.write("# name<TAB>RDKit MMFF94 types in atom order<TAB>RDKit MMFF94 energy (kcal/mol)\n")
    for name, smiles in MOLECULES:
        m = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 69
        if m.GetNumAtoms() > 1:
            assert AllChem.EmbedMolecule(m, params) == 0, name
        else:
            m.AddConformer(Chem.Conformer(1), assignId=True)
        props = rdForceFieldHelpers.MMFFGetMoleculeProperties(m)
        if props is not None:
            ff = rdForceFieldHelpers.MMFFGetMoleculeForceField(m, props)
            ff.Minimize(maxIts=2000)
        elif m.GetNumAtoms() > 1:
            AllChem.UFFOptimizeMolecule(m, maxIters=2000)
        # Fragments of a salt apart from each other, so that no pair of
        # atoms of two fragments starts closer than 3 A.
        frags = Chem.GetMolFrags(m)
        conf = m.GetConformer()
        for k, frag in enumerate(frags[1:], start=1):
            for i in frag:
                p = conf.GetAtomPosition(i)
                conf.SetAtomPosition(i, (p.x + 4.0 * k, p.y + 1.0, p.z))
        Chem.Kekulize(m, clearAromaticFlags=True)
        m.SetProp("_Name", name)
        w.write(m)
    w.close()
    # The reference at the geometry as written, read back from the file.
    for name, m in zip((n for n, _ in MOLECULES),
                       Chem.SDMolSupplier(os.path.join(HERE, "edge_set.sdf"), removeHs=False)):
        props = rdForceFieldHelpers.MMFFGetMoleculeProperties(m)
        if props is not None:
            ff = rdForceFieldHelpers.MMFFGetMoleculeForceField(
                m, props, ignoreInterfragInteractions=False)
            types = ",".join(str(props.GetMMFFAtomType(i)) for i in range(m.GetNumAtoms()))
            energy = "%.6f" % ff.CalcEnergy()
        else:
            types, energy = "-", "-"
        ref.write(f"{name}\t{types}\t{energy}\n")
    ref.close()


if __name__ == "__main__":
    main()
