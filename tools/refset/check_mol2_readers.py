#!/usr/bin/python3
"""Whether RDKit and Open Babel read the Mol2 files this program writes as the
molecules of an SDF reference set: every record is saved by sdfsave (the
program's own SDF reader and Mol2 writer), then read by RDKit and by Open
Babel, and compared with RDKit's reading of the SDF record (canonical
isomeric SMILES with the formal charges, stereochemistry from the 3D
coordinates). One line per record that differs, then a summary line:

    <record> <reader> <what the reader made>   (want <reference>)
    <n> records, rdkit <k> differ, obabel <m> differ

Run with the system python that has RDKit, from a build tree:
    /usr/bin/python3 check_mol2_readers.py build/bin/sdfsave SET.sdf [...]
"""
import os
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def canon(m):
    if m is None:
        return "?"
    try:
        Chem.AssignStereochemistryFrom3D(m)
        return Chem.MolToSmiles(Chem.RemoveHs(m, sanitize=False))
    except Exception:
        return "?"


def mol2_blocks(path):
    with open(path) as f:
        text = f.read()
    parts = text.split("@<TRIPOS>MOLECULE")
    return ["@<TRIPOS>MOLECULE" + p for p in parts[1:]]


def obabel_sdf(mol2_path):
    r = subprocess.run(["obabel", "-imol2", mol2_path, "-osdf"], capture_output=True, text=True)
    return [b for b in r.stdout.split("$$$$\n") if b.strip()]


def check(sdfsave, sdf_path):
    with tempfile.TemporaryDirectory() as tmp:
        mol2 = os.path.join(tmp, "set.mol2")
        subprocess.run([sdfsave, sdf_path, mol2], check=True, capture_output=True)
        blocks = mol2_blocks(mol2)
        babel = obabel_sdf(mol2)
    refs = [canon(m) for m in Chem.SDMolSupplier(sdf_path, removeHs=False)]
    wrong = {"rdkit": 0, "obabel": 0}
    for k, want in enumerate(refs):
        got = {"rdkit": canon(Chem.MolFromMol2Block(blocks[k], removeHs=False)) if k < len(blocks) else "?",
               "obabel": canon(Chem.MolFromMolBlock(babel[k], removeHs=False)) if k < len(babel) else "?"}
        for reader, smiles in got.items():
            if smiles != want:
                wrong[reader] += 1
                print(k + 1, reader, smiles, "  (want", want + ")")
    print(len(refs), "records, rdkit", wrong["rdkit"], "differ, obabel", wrong["obabel"], "differ")


if __name__ == "__main__":
    for path in sys.argv[2:]:
        check(sys.argv[1], path)
