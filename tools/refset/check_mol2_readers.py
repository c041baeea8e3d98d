#!/usr/bin/python3
"""Whether RDKit and Open Babel read the Mol2 files this program writes as the
molecules of an SDF reference set: every record is saved by sdfsave (the
program's own SDF reader and Mol2 writer), then read by RDKit and by Open
Babel, and compared with RDKit's reading of the SDF record (canonical
isomeric SMILES with the formal charges, stereochemistry from the 3D
coordinates). RDKit's Mol2 reader keeps no UNITY_ATOM_ATTR charges (it
guesses a few from the atom types): its molecule is compared with the
charges the file gives put on its atoms. Open Babel's reading goes through
the SMILES it writes and is compared with its reading of the SDF record
(its SMILES keep no configuration of an =NH imine or a ring double bond,
whatever it reads). One line per record that differs, then a summary line:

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


def obabel_smiles(path, kind):
    """RDKit's canonical SMILES of each SMILES Open Babel writes of a file."""
    r = subprocess.run(["obabel", "-i" + kind, path, "-osmi"], capture_output=True, text=True)
    out = []
    for line in r.stdout.splitlines():
        m = Chem.MolFromSmiles(line.split("\t")[0].strip())
        out.append(Chem.MolToSmiles(m) if m is not None else "?")
    return out


def unity_charges(block):
    """The formal charges of a Mol2 record's UNITY_ATOM_ATTR section, by atom number."""
    out = {}
    if "@<TRIPOS>UNITY_ATOM_ATTR" not in block:
        return out
    lines = block.split("@<TRIPOS>UNITY_ATOM_ATTR")[1].split("@<TRIPOS>")[0].strip().splitlines()
    k = 0
    while k < len(lines):
        atom, n = (int(w) for w in lines[k].split()[:2])
        for line in lines[k + 1:k + 1 + n]:
            w = line.split()
            if len(w) == 2 and w[0] == "charge":
                out[atom] = int(w[1])
        k += 1 + n
    return out


def rdkit_mol2(block):
    """RDKit's molecule of a Mol2 record with the file's formal charges."""
    m = Chem.MolFromMol2Block(block, sanitize=False, removeHs=False, cleanupSubstructures=False)
    if m is None:
        return None
    charges = unity_charges(block)
    for a in m.GetAtoms():
        a.SetFormalCharge(charges.get(a.GetIdx() + 1, 0))
        a.SetNoImplicit(True)
    try:
        Chem.SanitizeMol(m)
    except Exception:
        return None
    return m


def check(sdfsave, sdf_path):
    with tempfile.TemporaryDirectory() as tmp:
        mol2 = os.path.join(tmp, "set.mol2")
        subprocess.run([sdfsave, sdf_path, mol2], check=True, capture_output=True)
        blocks = mol2_blocks(mol2)
        babel = obabel_smiles(mol2, "mol2")
    babelRefs = obabel_smiles(sdf_path, "sdf")
    refs = [canon(m) for m in Chem.SDMolSupplier(sdf_path, removeHs=False)]
    wrong = {"rdkit": 0, "obabel": 0}
    for k, ref in enumerate(refs):
        got = {"rdkit": canon(rdkit_mol2(blocks[k])) if k < len(blocks) else "?",
               "obabel": babel[k] if k < len(babel) else "?"}
        for reader, smiles in got.items():
            want = ref if reader == "rdkit" else babelRefs[k] if k < len(babelRefs) else "?"
            if smiles != want:
                wrong[reader] += 1
                print(k + 1, reader, smiles, "  (want", want + ")")
    print(len(refs), "records, rdkit", wrong["rdkit"], "differ, obabel", wrong["obabel"], "differ")


if __name__ == "__main__":
    for path in sys.argv[2:]:
        check(sys.argv[1], path)
