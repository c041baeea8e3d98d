#!/usr/bin/python3
"""Writes the MMFF94 reference energies of the bonded-term tests.

For each molecule: 3D coordinates (fixed seed, MMFF94-minimised, then every
atom moved by a fixed pseudo-random offset so that no term sits at its
minimum), RDKit's MMFF94 atom types and RDKit's bond, angle, stretch-bend,
out-of-plane and torsion energies, each computed with only that term switched
on. The tests read the files; they never run RDKit.

    /usr/bin/python3 tools/terms/mmff_reference.py
"""
import os
import random

from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem import rdForceFieldHelpers as FFH

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "terms", "mmff")

MOLECULES = {
    "butane": "CCCC",
    "cyclohexane": "C1CCCCC1",
    "acetone": "CC(C)=O",
    "methylamine": "CN",
    "ethanol": "CCO",
    "acetic_acid": "CC(=O)O",
    "n_methylacetamide": "CNC(C)=O",
    "benzene": "c1ccccc1",
    "toluene": "Cc1ccccc1",
    "pyridine": "c1ccncc1",
    "furan": "c1ccoc1",
    "imidazole": "c1c[nH]cn1",
    "cyclopropane": "C1CC1",
    "cyclobutanone": "O=C1CCC1",
    "morpholine": "C1COCCN1",
    "aspirin": "CC(=O)Oc1ccccc1C(=O)O",
    "paracetamol": "CC(=O)Nc1ccc(O)cc1",
    "caffeine": "Cn1cnc2c1c(=O)n(C)c(=O)n2C",
    "ibuprofen": "CC(C)Cc1ccc(cc1)C(C)C(=O)O",
    "nicotine": "CN1CCCC1c1cccnc1",
    "benzamide": "NC(=O)c1ccccc1",
    "styrene": "C=Cc1ccccc1",
    "butadiene": "C=CC=C",
}

TERMS = ["Bond", "Angle", "StretchBend", "Oop", "Torsion"]


def term_energy(mol, term):
    props = FFH.MMFFGetMoleculeProperties(mol)
    props.SetMMFFVariant("MMFF94")
    for t in ["Bond", "Angle", "StretchBend", "Oop", "Torsion", "VdW", "Ele"]:
        getattr(props, "SetMMFF%sTerm" % t)(t == term)
    ff = FFH.MMFFGetMoleculeForceField(mol, props)
    return ff.CalcEnergy()


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, smi in MOLECULES.items():
        mol = Chem.AddHs(Chem.MolFromSmiles(smi))
        AllChem.EmbedMolecule(mol, randomSeed=42)
        FFH.MMFFOptimizeMolecule(mol, mmffVariant="MMFF94")
        rng = random.Random(7)
        conf = mol.GetConformer()
        for i in range(mol.GetNumAtoms()):
            p = conf.GetAtomPosition(i)
            # Rounded as the MOL block writes them, so that the energies belong
            # to the coordinates the tests read.
            conf.SetAtomPosition(i, (round(p.x + rng.uniform(-0.05, 0.05), 4),
                                     round(p.y + rng.uniform(-0.05, 0.05), 4),
                                     round(p.z + rng.uniform(-0.05, 0.05), 4)))
        props = FFH.MMFFGetMoleculeProperties(mol)
        types = [props.GetMMFFAtomType(i) for i in range(mol.GetNumAtoms())]
        block = Chem.MolToMolBlock(mol, kekulize=True)
        with open(os.path.join(OUT, name + ".ref"), "w") as f:
            f.write("# %s  %s  (MMFF94 reference energies, RDKit %s)\n"
                    % (name, smi, Chem.rdBase.rdkitVersion))
            f.write("types " + " ".join(str(t) for t in types) + "\n")
            for t in TERMS:
                f.write("%s %.8f\n" % (t, term_energy(mol, t)))
            f.write("molblock\n")
            f.write(block)


if __name__ == "__main__":
    main()
