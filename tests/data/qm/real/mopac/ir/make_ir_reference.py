#!/usr/bin/python3
"""Makes the MOPAC 22 frequency runs of this folder and ir_reference.txt, the
IR intensities taken from MOPAC's own dipoles, for the intensity check of
tests/qm/real_outputs_test.cpp.

Per molecule: a PM7 PRECISE optimisation (RDKit's MMFF94 geometry to
start), then a PM7 FORCE job on the optimised geometry (`<name>.out`,
`<name>.aux`, kept). Each vibration's intensity is 42.2561 |d mu / dQ|^2
km/mol with Q the mass-weighted normal coordinate of the AUX file's
NORMAL_MODES (ISOTOPIC_MASSES), the derivative by a four-point central
difference (steps 0.01 and 0.02 amu^1/2 Å) of the dipole (DIP_VEC, D) of PM7
1SCF PRECISE runs at the displaced geometries."""

import os
import re
import subprocess
import tempfile

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
MOLECULES = [("water", "O"), ("formaldehyde", "C=O"), ("ammonia", "N"),
             ("methanol", "CO"), ("acetonitrile", "CC#N")]


def block(text, name):
    m = re.search(r"^\s*" + re.escape(name) + r"[^\n=]*\[(\d+)\]=", text, re.M)
    n = int(m.group(1))
    vals = []
    for t in re.sub(r"#[^\n]*", "", text[m.end():]).split():
        try:
            vals.append(float(t.replace("D", "E")))
        except ValueError:
            break
        if len(vals) == n:
            break
    return np.array(vals)


def run(folder, stem, keywords, symbols, xyz):
    path = os.path.join(folder, stem + ".mop")
    with open(path, "w") as f:
        f.write(keywords + "\n" + stem + "\n\n")
        for s, (x, y, z) in zip(symbols, xyz):
            f.write(f"{s:2s} {x:15.9f} 1 {y:15.9f} 1 {z:15.9f} 1\n")
    subprocess.run(["mopac", path], cwd=folder, capture_output=True, check=True)
    return open(os.path.join(folder, stem + ".aux")).read()


def main():
    lines = ["# molecule  mode(1-based)  frequency(cm-1)  intensity(km/mol) from MOPAC's dipoles"]
    for name, smiles in MOLECULES:
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        AllChem.EmbedMolecule(mol, randomSeed=11)
        AllChem.MMFFOptimizeMolecule(mol)
        symbols = [a.GetSymbol() for a in mol.GetAtoms()]
        xyz = mol.GetConformer().GetPositions()
        with tempfile.TemporaryDirectory() as tmp:
            aux = run(tmp, "opt", "PM7 PRECISE GNORM=0.01 AUX(PRECISION=9)", symbols, xyz)
            xyz = block(aux, "ATOM_X_OPT:ANGSTROMS").reshape(-1, 3)
        aux = run(HERE, name, "PM7 PRECISE FORCE AUX LARGE", symbols, xyz)
        os.remove(os.path.join(HERE, name + ".mop"))
        for extra in (".arc",):
            if os.path.exists(os.path.join(HERE, name + extra)):
                os.remove(os.path.join(HERE, name + extra))
        n = len(symbols)
        x0 = block(aux, "ATOM_X_FORCE:ANGSTROMS").reshape(n, 3) if "ATOM_X_FORCE" in aux else xyz
        mass = block(aux, "ISOTOPIC_MASSES")
        freq = block(aux, "VIB._FREQ:CM(-1)")
        modes = block(aux, "NORMAL_MODES").reshape(len(freq), 3 * n)
        linear = n == 2
        nvib = 3 * n - (5 if linear else 6)
        with tempfile.TemporaryDirectory() as tmp:
            def dipole(x):
                a = run(tmp, "d", "PM7 1SCF PRECISE AUX(PRECISION=9)", symbols, x)
                return block(a, "DIP_VEC:DEBYE")
            for k in range(nvib):
                d = modes[k].reshape(n, 3) / np.sqrt(mass)[:, None] / np.linalg.norm(modes[k])
                h = 0.01
                dmu = (8 * (dipole(x0 + h * d) - dipole(x0 - h * d))
                       - (dipole(x0 + 2 * h * d) - dipole(x0 - 2 * h * d))) / (12 * h)
                lines.append(f"{name} {k + 1} {freq[k]:.2f} {42.2561 * float(dmu @ dmu):.4f}")
    with open(os.path.join(HERE, "ir_reference.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
