#!/usr/bin/python3
"""Whether the SMILES this program writes of an SDF reference set are the
molecules of the set to RDKit: every record is saved by sdfsave (the
program's own SDF reader and SMILES writer), each line is read by RDKit and
its canonical isomeric SMILES compared with the record's title (RDKit's
canonical isomeric SMILES of the record). One line per record that differs,
then a summary line.

Run with the system python that has RDKit, from a build tree:
    /usr/bin/python3 check_smiles_writer.py build/bin/sdfsave SET.sdf [...]
"""
import os
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def canon(smiles):
    m = Chem.MolFromSmiles(smiles)
    return Chem.MolToSmiles(m) if m is not None else "?"


def check(sdfsave, sdf_path):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "set.smi")
        subprocess.run([sdfsave, sdf_path, out], check=True, capture_output=True)
        with open(out) as f:
            lines = [line.split(" ", 1) for line in f.read().splitlines()]
    wrong = 0
    for k, (ours, title) in enumerate(lines):
        want = canon(title.strip())
        got = canon(ours)
        if got != want:
            wrong += 1
            print(k + 1, ours, "->", got, "  (want", want + ")")
    print(len(lines), "records,", wrong, "differ")


if __name__ == "__main__":
    for path in sys.argv[2:]:
        check(sys.argv[1], path)
