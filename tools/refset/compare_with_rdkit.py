#!/usr/bin/python3
"""Compares the molecules of a file written by the program with the reference
set, record by record: RDKit's canonical isomeric SMILES (formal charges and
stereo included) of each written molecule against that of the input.

    compare_with_rdkit.py REFERENCE.sdf KIND WRITTEN
KIND: sdf, mol2, cml (through Open Babel), smi, obmol2 (Mol2 read by Open
Babel). Prints the count of matches and one line per molecule that differs.
"""
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def canon(mol):
    if mol is None:
        return None
    try:
        mol = Chem.RemoveHs(mol)
        if mol.GetNumConformers() and mol.GetConformer().Is3D():
            Chem.AssignStereochemistryFrom3D(mol)
        return Chem.MolToSmiles(mol)
    except Exception as e:  # noqa: BLE001
        return "error: %s" % e


def reference(path):
    return [canon(m) for m in Chem.SDMolSupplier(path, removeHs=False)]


def mol2_blocks(path):
    text = open(path).read()
    parts = text.split("@<TRIPOS>MOLECULE")
    return ["@<TRIPOS>MOLECULE" + p for p in parts[1:]]


def written(kind, path):
    if kind == "sdf":
        return [canon(m) for m in Chem.SDMolSupplier(path, removeHs=False)]
    if kind == "mol2":
        return [canon(Chem.MolFromMol2Block(b, removeHs=False)) for b in mol2_blocks(path)]
    if kind in ("cml", "obmol2"):
        fmt = "cml" if kind == "cml" else "mol2"
        with tempfile.NamedTemporaryFile(suffix=".sdf") as tmp:
            subprocess.run(["obabel", "-i" + fmt, path, "-osdf", "-O", tmp.name],
                           capture_output=True, check=False)
            return [canon(m) for m in Chem.SDMolSupplier(tmp.name, removeHs=False)]
    if kind == "smi":
        out = []
        for line in open(path):
            w = line.split()
            out.append(canon(Chem.MolFromSmiles(w[0])) if w else None)
        return out
    raise SystemExit("unknown kind " + kind)


def main(ref, kind, path):
    want = reference(ref)
    got = written(kind, path)
    same = 0
    for k, w in enumerate(want):
        g = got[k] if k < len(got) else None
        if g == w:
            same += 1
        else:
            print("%d\t%s\t%s" % (k + 1, w, g))
    print("%s: %d of %d the same" % (kind, same, len(want)))


if __name__ == "__main__":
    main(*sys.argv[1:4])
