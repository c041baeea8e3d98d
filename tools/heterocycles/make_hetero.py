#!/usr/bin/python3
"""Writes the heterocycles of the Templates menu as one SDF file: 3D
coordinates embedded by RDKit and minimised with MMFF94, each record titled
with the ring's name. sdfsave (tools/refset) then turns the file into
data/hetero.znt with the program's own native writer. With a second name it also writes the
reference the heterocycle test checks the native file against: per ring its
name, formula, aromatic atoms and every bond with its length.

    /usr/bin/python3 tools/heterocycles/make_hetero.py /tmp/hetero.sdf \
        tests/data/app/hetero_reference.txt
    build/bin/sdfsave /tmp/hetero.sdf data/hetero.znt
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem, rdMolDescriptors

RINGS = [
    ("pyridine", "c1ccncc1"),
    ("pyrrole", "c1cc[nH]c1"),
    ("furan", "c1ccoc1"),
    ("thiophene", "c1ccsc1"),
    ("imidazole", "c1c[nH]cn1"),
    ("pyrazole", "c1cc[nH]n1"),
    ("oxazole", "c1cocn1"),
    ("thiazole", "c1cscn1"),
    ("pyrimidine", "c1cncnc1"),
    ("pyrazine", "c1cnccn1"),
    ("pyridazine", "c1ccnnc1"),
    ("indole", "c1ccc2[nH]ccc2c1"),
    ("benzofuran", "c1ccc2occc2c1"),
    ("quinoline", "c1ccc2ncccc2c1"),
    ("isoquinoline", "c1ccc2cnccc2c1"),
    ("purine", "c1ncc2[nH]cnc2n1"),
]


def reference_lines(name, mol, aromatic):
    conf = mol.GetConformer()
    lines = [f"ring {name}", f"formula {rdMolDescriptors.CalcMolFormula(mol)}",
             "aromatic " + " ".join(sorted(aromatic))]
    for b in mol.GetBonds():
        a, c = b.GetBeginAtom(), b.GetEndAtom()
        pair = "-".join(sorted([a.GetSymbol(), c.GetSymbol()]))
        d = (conf.GetAtomPosition(a.GetIdx()) - conf.GetAtomPosition(c.GetIdx())).Length()
        lines.append(f"bond {pair} {d:.4f}")
    return lines


def main(out_path, ref_path=None):
    writer = Chem.SDWriter(out_path)
    ref = []
    for name, smiles in RINGS:
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        if AllChem.EmbedMolecule(mol, randomSeed=20240611) != 0:
            raise SystemExit(f"no coordinates for {name}")
        if AllChem.MMFFOptimizeMolecule(mol, mmffVariant="MMFF94", maxIters=2000) != 0:
            raise SystemExit(f"MMFF94 did not converge for {name}")
        mol.SetProp("_Name", name)
        # Aromatic atoms as element and count, e.g. "C5 N1".
        counts = {}
        for a in mol.GetAtoms():
            if a.GetIsAromatic():
                counts[a.GetSymbol()] = counts.get(a.GetSymbol(), 0) + 1
        aromatic = [f"{sym}{n}" for sym, n in counts.items()]
        ref += reference_lines(name, mol, aromatic)
        Chem.Kekulize(mol, clearAromaticFlags=True)
        writer.write(mol, confId=-1)
    writer.close()
    if ref_path:
        with open(ref_path, "w") as f:
            f.write("\n".join(ref) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "hetero.sdf",
         sys.argv[2] if len(sys.argv) > 2 else None)
