#!/usr/bin/python3
# Makes pdb_orders.ref: how RDKit and Open Babel read the bond orders of the
# real PDB entries of the format tests (files without hydrogens), and how many
# hydrogens Open Babel adds to them. Run by hand with python3-rdkit and
# openbabel installed; the result is committed.
#
# Lines:
#   bond <entry> <atom> <atom> <rdkit order> <openbabel order>
#       every bond of a standard residue that either program makes multiple;
#       an atom is chain:number:insertion:residue:name ('_' for a blank)
#   aromatic <entry> <atom> <atom>
#       the bonds Open Babel calls aromatic outside the standard residues
#   hydrogens <entry> <count>
#       hydrogens Open Babel adds (obabel -h)
import subprocess
from rdkit import Chem

ENTRIES = ["1CRN", "2FVD", "4TNA"]
STANDARD = set("ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER THR TRP TYR VAL "
               "A C G U DA DC DG DT HOH".split())


def key(a):
    r = a.GetPDBResidueInfo()
    f = lambda s: s.strip() or "_"
    return "%s:%d:%s:%s:%s" % (f(r.GetChainId()), r.GetResidueNumber(), f(r.GetInsertionCode()),
                               r.GetResidueName().strip(), r.GetName().strip())


def babel(path, fmt, *extra):
    return subprocess.run(["obabel", "-ipdb", path, "-o" + fmt, *extra], capture_output=True,
                          text=True).stdout


out = []
for e in ENTRIES:
    path = e + ".pdb"
    m = Chem.MolFromPDBFile(path, removeHs=False, sanitize=False)
    keys = [key(a) for a in m.GetAtoms()]
    std = [a.GetPDBResidueInfo().GetResidueName().strip() in STANDARD for a in m.GetAtoms()]
    rd = {}
    for b in m.GetBonds():
        i, j = sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))
        rd[(i, j)] = int(b.GetBondTypeAsDouble())
    ob_mol = Chem.MolFromMolBlock(babel(path, "sdf").split("$$$$")[0], sanitize=False, removeHs=False)
    assert ob_mol.GetNumAtoms() == m.GetNumAtoms()
    ob = {}
    for b in ob_mol.GetBonds():
        i, j = sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))
        ob[(i, j)] = int(b.GetBondTypeAsDouble())
    for (i, j) in sorted(set(rd) | set(ob)):
        if std[i] and std[j] and max(rd.get((i, j), 0), ob.get((i, j), 0)) > 1:
            out.append("bond %s %s %s %d %d" % (e, keys[i], keys[j], rd.get((i, j), 0), ob.get((i, j), 0)))
    # Aromatic bonds from Open Babel's Mol2 (atoms in file order).
    sec = None
    for line in babel(path, "mol2").splitlines():
        if line.startswith("@<TRIPOS>"):
            sec = line[9:]
            continue
        f = line.split()
        if sec == "BOND" and len(f) >= 4 and f[3] == "ar":
            i, j = sorted((int(f[1]) - 1, int(f[2]) - 1))
            if not std[i] and not std[j]:
                out.append("aromatic %s %s %s" % (e, keys[i], keys[j]))
    xyz = babel(path, "xyz", "-h").splitlines()
    out.append("hydrogens %s %d" % (e, sum(1 for l in xyz[2:] if l.split()[:1] == ["H"])))

with open("pdb_orders.ref", "w") as f:
    f.write("\n".join(out) + "\n")
