#!/usr/bin/python3
"""Regenerates the perception fixtures: one MOL file per molecule, with all
hydrogens, 3D coordinates (fixed random seed) and Kekule bonds.

    /usr/bin/python3 tests/data/perception/make_fixtures.py

RDKit's embedding is seeded; Open Babel's builder (used for the cages RDKit
cannot place) is not, so keep the committed files of molecules you did not
mean to change.
"""
import os
import subprocess

from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = {
    # aromatic rings
    "benzene": "c1ccccc1",
    "pyridine": "c1ccncc1",
    "pyrimidine": "c1cncnc1",
    "furan": "c1ccoc1",
    "thiophene": "c1ccsc1",
    "pyrrole": "c1cc[nH]c1",
    "imidazole": "c1c[nH]cn1",
    "imidazolium": "c1c[nH]c[nH+]1",
    "thiazole": "c1cscn1",
    "oxazole": "c1cocn1",
    "phenol": "Oc1ccccc1",
    "aniline": "Nc1ccccc1",
    "pyridinium": "c1cc[nH+]cc1",
    "pyridine_n_oxide": "[O-][n+]1ccccc1",
    "naphthalene": "c1ccc2ccccc2c1",
    "fluoranthene": "c1ccc2c(c1)-c1cccc3cccc-2c13",
    "p_benzoquinone": "O=C1C=CC(=O)C=C1",
    "pyridone": "O=C1C=CC=CN1",
    "cyclopentadiene": "C1=CCC=C1",
    # small rings
    "cyclopropane": "C1CC1",
    "cyclopropanone": "O=C1CC1",
    "cyclopropene": "C1=CC1",
    "cyclobutane": "C1CCC1",
    "cyclobutanone": "O=C1CCC1",
    "methylenecyclobutane": "C=C1CCC1",
    "oxirane": "C1CO1",
    # ring systems
    "cyclohexane": "C1CCCCC1",
    "cyclooctane": "C1CCCCCCC1",
    "bicyclobutane": "C1C2C1C2",
    "bicyclohexane": "C1CC2C1CC2",
    "pentalane": "C1CC2CCCC2C1",
    "decalin": "C1CCC2CCCCC2C1",
    "norbornane": "C1CC2CCC1C2",
    "cubane": "C12C3C4C1C5C2C3C45",
    "adamantane": "C1C2CC3CC1CC(C2)C3",
    "gonane": "C1CCC2C(C1)CCC3C2CCC4CCCC34",
    # carbon, nitrogen, oxygen chemistry
    "methane": "C",
    "ethane": "CC",
    "propane": "CCC",
    "n_butane": "CCCC",
    "neopentane": "CC(C)(C)C",
    "n_hexane": "CCCCCC",
    "ethylene": "C=C",
    "propene": "C=CC",
    "allene": "C=C=C",
    "acetylene": "C#C",
    "propyne": "CC#C",
    "acetonitrile": "CC#N",
    "methyl_isocyanide": "C[N+]#[C-]",
    "acetone": "CC(C)=O",
    "acetaldehyde": "CC=O",
    "methyl_vinyl_ketone": "CC(=O)C=C",
    "acetic_acid": "CC(=O)O",
    "acetate": "CC(=O)[O-]",
    "methyl_acetate": "CC(=O)OC",
    "acetamide": "CC(N)=O",
    "n_methylacetamide": "CNC(C)=O",
    "acetamidine": "CC(=N)N",
    "acetamidinium": "CC(=[NH2+])N",
    "guanidinium": "NC(N)=[NH2+]",
    "dimethoxymethane": "COCOC",
    "methanol": "CO",
    "dimethyl_ether": "COC",
    "water": "O",
    "methylamine": "CN",
    "methylammonium": "C[NH3+]",
    "trimethylamine": "CN(C)C",
    "tetramethylammonium": "C[N+](C)(C)C",
    "trimethylamine_oxide": "C[N+](C)(C)[O-]",
    "nitromethane": "C[N+](=O)[O-]",
    "methyl_nitrate": "CO[N+](=O)[O-]",
    "methyl_azide": "CN=[N+]=[N-]",
    "acetone_oxime": "CC(C)=NO",
    "acetone_imine": "CC(C)=N",
    # sulfur, phosphorus, boron, halogens
    "methanethiol": "CS",
    "dimethyl_sulfide": "CSC",
    "dimethyl_sulfoxide": "CS(C)=O",
    "dimethyl_sulfone": "CS(C)(=O)=O",
    "methanesulfonamide": "CS(N)(=O)=O",
    "thioacetone": "CC(C)=S",
    "thioacetate": "CC(=S)[S-]",
    "trimethylphosphine": "CP(C)C",
    "trimethyl_phosphate": "COP(=O)(OC)OC",
    "dimethyl_phosphate": "COP(=O)([O-])OC",
    "trimethylborane": "CB(C)C",
    "tetramethylborate": "C[B-](C)(C)C",
    "chloromethane": "CCl",
    "bromomethane": "CBr",
    "iodomethane": "CI",
    "fluoromethane": "CF",
    # stereocentres
    "isopropanol": "CC(C)O",
    "l_alanine": "C[C@@H](C(=O)O)N",
    "r_2_butanol": "CC[C@@H](C)O",
    "s_2_butanol": "CC[C@H](C)O",
    "d_glucose_open": "O=C[C@H](O)[C@@H](O)[C@H](O)[C@H](O)CO",
    "r_bromochlorofluoromethane": "F[C@H](Cl)Br",
}


def from_obabel(smiles):
    """Open Babel's 3D builder, for the cages the distance-geometry embedding
    cannot place."""
    block = subprocess.run(["obabel", "-:" + smiles, "-h", "--gen3d", "-omol"],
                           capture_output=True, text=True, check=True).stdout
    return Chem.MolFromMolBlock(block, removeHs=False)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, smiles in MOLECULES.items():
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 17
        if AllChem.EmbedMolecule(mol, params) != 0:
            params.useRandomCoords = True  # strained cages
            if AllChem.EmbedMolecule(mol, params) != 0:
                mol = from_obabel(smiles)
        if mol.GetNumConformers() == 0:
            raise SystemExit("no coordinates for " + name)
        AllChem.MMFFOptimizeMolecule(mol)
        Chem.AssignStereochemistryFrom3D(mol)
        Chem.Kekulize(mol, clearAromaticFlags=True)
        mol.SetProp("_Name", name)
        with open(os.path.join(here, name + ".mol"), "w") as f:
            f.write(Chem.MolToMolBlock(mol, kekulize=True))


if __name__ == "__main__":
    main()
