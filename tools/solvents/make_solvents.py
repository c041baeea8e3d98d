#!/usr/bin/python3
"""Writes the solvents of the solvent-box dialog as one SDF file: 3D
coordinates embedded by RDKit and minimised with MMFF94, each record titled
with the solvent's name. sdf2solv then minimises each with the program's own
MMFF94 and writes data/solvents.znt with the program's native writer and TKF
types. With a second name it also writes the reference the solvent test
checks the file against: per solvent its name, formula and every bond (atom
numbers from 1 in SDF order, bond order, length in RDKit's MMFF94 geometry).

    /usr/bin/python3 tools/solvents/make_solvents.py /tmp/solvents.sdf \
        tests/data/builder/solvents_reference.txt
    build/bin/sdf2solv /tmp/solvents.sdf data/solvents.znt
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem, rdMolDescriptors

SOLVENTS = [
    ("water", "O"),
    ("methanol", "CO"),
    ("ethanol", "CCO"),
    ("acetonitrile", "CC#N"),
    ("acetone", "CC(C)=O"),
    ("chloroform", "ClC(Cl)Cl"),
    ("dichloromethane", "ClCCl"),
    ("DMSO", "CS(C)=O"),
    ("DMF", "CN(C)C=O"),
    ("THF", "C1CCOC1"),
    ("benzene", "c1ccccc1"),
    ("toluene", "Cc1ccccc1"),
    ("n-hexane", "CCCCCC"),
    ("cyclohexane", "C1CCCCC1"),
    ("diethyl ether", "CCOCC"),
    ("pyridine", "c1ccncc1"),
    ("ethyl acetate", "CCOC(C)=O"),
]


def reference_lines(name, smiles, mol):
    conf = mol.GetConformer()
    lines = [f"solvent {name}", f"smiles {smiles}",
             f"formula {rdMolDescriptors.CalcMolFormula(mol)}"]
    for b in mol.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        d = (conf.GetAtomPosition(i) - conf.GetAtomPosition(j)).Length()
        order = int(round(b.GetBondTypeAsDouble()))
        lines.append(f"bond {min(i, j) + 1} {max(i, j) + 1} {order} {d:.4f}")
    return lines


def main(out_path, ref_path=None):
    writer = Chem.SDWriter(out_path)
    ref = []
    for name, smiles in SOLVENTS:
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        if AllChem.EmbedMolecule(mol, randomSeed=20241215) != 0:
            raise SystemExit(f"no coordinates for {name}")
        if AllChem.MMFFOptimizeMolecule(mol, mmffVariant="MMFF94", maxIters=5000) != 0:
            raise SystemExit(f"MMFF94 did not converge for {name}")
        mol.SetProp("_Name", name)
        Chem.Kekulize(mol, clearAromaticFlags=True)
        ref += reference_lines(name, smiles, mol)
        writer.write(mol, confId=-1)
    writer.close()
    if ref_path:
        with open(ref_path, "w") as f:
            f.write("\n".join(ref) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "solvents.sdf",
         sys.argv[2] if len(sys.argv) > 2 else None)
