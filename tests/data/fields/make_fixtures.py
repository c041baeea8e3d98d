#!/usr/bin/python3
"""Regenerates the structures of the nonbonded, hydrogen-bond, metal and
solvation term tests: one MOL file each, with all hydrogens.

    /usr/bin/python3 tests/data/fields/make_fixtures.py

Monomers are embedded by RDKit (fixed seed) and relaxed with its MMFF94.
A dimer places the second monomer so that its chosen donor hydrogen points
at the first monomer's acceptor at 2.0 A, then relaxes the pair with MMFF94
(its electrostatics keep the hydrogen bond). The metal complexes are built
from ideal geometry; their metal-ligand bonds are coordinate bonds (order 9).
"""
import math
import os

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))


def embed(smiles):
    m = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(m, randomSeed=7)
    AllChem.MMFFOptimizeMolecule(m)
    return m


def dimer(smiles, acceptor, donor_h):
    """Two copies of smiles; in the second, atom donor_h (a hydrogen) points
    at atom acceptor of the first at 2.0 A."""
    a = embed(smiles)
    b = Chem.Mol(a)
    pa = a.GetConformer().GetPositions()
    pb = b.GetConformer().GetPositions()
    h = donor_h
    d = b.GetAtomWithIdx(h).GetNeighbors()[0].GetIdx()
    # Direction of the donor bond in b, and of a free side of the acceptor in a.
    u = pb[h] - pb[d]
    u /= np.linalg.norm(u)
    acc = pa[acceptor]
    nb = [n.GetIdx() for n in a.GetAtomWithIdx(acceptor).GetNeighbors()]
    away = acc - np.mean(pa[nb], axis=0)
    away /= np.linalg.norm(away)
    # Rotate b so that u becomes -away, then move the hydrogen to acc + 2 away.
    v = -away
    axis = np.cross(u, v)
    s = np.linalg.norm(axis)
    c = float(np.dot(u, v))
    if s < 1e-8:
        rot = np.eye(3) if c > 0 else -np.eye(3)
    else:
        axis /= s
        k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
        rot = np.eye(3) + s * k + (1 - c) * k @ k
    pb = (rot @ (pb - pb[d]).T).T
    pb += acc + 2.0 * away - pb[h]
    combo = Chem.CombineMols(a, b)
    conf = combo.GetConformer()
    n = a.GetNumAtoms()
    for i in range(b.GetNumAtoms()):
        conf.SetAtomPosition(n + i, pb[i].tolist())
    Chem.SanitizeMol(combo)
    props = AllChem.MMFFGetMoleculeProperties(combo)
    ff = AllChem.MMFFGetMoleculeForceField(combo, props, nonBondedThresh=100.0)
    ff.Minimize(maxIts=2000)
    return combo


def write(name, mol, title=None):
    mol.SetProp("_Name", title or name)
    Chem.MolToMolFile(mol, os.path.join(HERE, name + ".mol"), kekulize=True)


def write_raw(name, atoms, bonds):
    """A V2000 record from (symbol, x, y, z, charge) rows and (a, b, order)
    bonds counted from 1; order 9 is a coordinate bond."""
    lines = [name, "     hand-built      3D", ""]
    lines.append("%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(atoms), len(bonds)))
    chg = {0: 0, 3: 1, 2: 2, 1: 3, -1: 5, -2: 6, -3: 7}
    for s, x, y, z, q in atoms:
        lines.append("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0" %
                     (x, y, z, s, chg.get(q, 0)))
    for a, b, o in bonds:
        lines.append("%3d%3d%3d  0" % (a, b, o))
    charged = [(i + 1, q) for i, (_, _, _, _, q) in enumerate(atoms) if q]
    if charged:
        lines.append("M  CHG%3d" % len(charged) + "".join("%4d%4d" % c for c in charged))
    lines.append("M  END")
    with open(os.path.join(HERE, name + ".mol"), "w") as f:
        f.write("\n".join(lines) + "\n")


def zinc_tetraammine():
    """[Zn(NH3)4]2+: Zn-N 2.05 A, tetrahedral, each N-H 1.01 A pointing away."""
    atoms = [("Zn", 0.0, 0.0, 0.0, 2)]
    bonds = []
    dirs = [(1, 1, 1), (1, -1, -1), (-1, 1, -1), (-1, -1, 1)]
    for d in dirs:
        u = np.array(d, float) / math.sqrt(3.0)
        n = 2.05 * u
        atoms.append(("N", *n, 0))
        ni = len(atoms)
        bonds.append((1, ni, 9))
        # Three hydrogens on a cone about u (tetrahedral at N).
        p = np.cross(u, [0.0, 0.0, 1.0])
        if np.linalg.norm(p) < 1e-6:
            p = np.cross(u, [0.0, 1.0, 0.0])
        p /= np.linalg.norm(p)
        q = np.cross(u, p)
        for k in range(3):
            t = 2 * math.pi * k / 3
            w = math.cos(math.radians(180 - 109.47)) * u + \
                math.sin(math.radians(180 - 109.47)) * (math.cos(t) * p + math.sin(t) * q)
            atoms.append(("H", *(n + 1.01 * w), 0))
            bonds.append((ni, len(atoms), 1))
    write_raw("zinc_tetraammine", atoms, bonds)


def ferrocene():
    """Fe(2+) between two cyclopentadienide rings, eclipsed: rings 1.66 A
    above and below Fe, C-C 1.42 A, C-H 1.08 A; every Fe-C a coordinate bond."""
    atoms = [("Fe", 0.0, 0.0, 0.0, 2)]
    bonds = []
    rc = 1.42 / (2 * math.sin(math.pi / 5))
    for z in (1.66, -1.66):
        first = len(atoms) + 1
        for k in range(5):
            t = 2 * math.pi * k / 5
            atoms.append(("C", rc * math.cos(t), rc * math.sin(t), z, -1 if k == 4 else 0))
        for k in range(5):
            a = first + k
            b = first + (k + 1) % 5
            bonds.append((a, b, 2 if k in (0, 2) else 1))
            bonds.append((1, a, 9))
        for k in range(5):
            t = 2 * math.pi * k / 5
            atoms.append(("H", (rc + 1.08) * math.cos(t), (rc + 1.08) * math.sin(t), z, 0))
            bonds.append((first + k, len(atoms), 1))
    write_raw("ferrocene", atoms, bonds)


def main():
    write("water_dimer", dimer("O", 0, 1))
    write("methanol_dimer", dimer("CO", 1, 5))
    write("nma_dimer", dimer("CNC(C)=O", 4, 5))
    for name, smi in {"ethanol": "CCO", "methylammonium": "C[NH3+]", "acetate": "CC(=O)[O-]",
                      "acetone": "CC(C)=O", "methanol": "CO", "hydrogen_cyanide": "C#N",
                      "acetonitrile": "CC#N", "benzene": "c1ccccc1", "water": "O",
                      "sodium": "[Na+]", "chloride": "[Cl-]"}.items():
        write(name, embed(smi))
    zinc_tetraammine()
    ferrocene()


if __name__ == "__main__":
    main()
