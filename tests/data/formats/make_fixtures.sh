#!/bin/sh
# Makes the structure fixtures of the format tests from SMILES with RDKit and
# Open Babel, and the XYZ file with NWChem. Run by hand; the results are
# committed. Needs python3-rdkit, openbabel and nwchem.
set -e
cd "$(dirname "$0")"

/usr/bin/python3 - <<'PY'
from rdkit import Chem
from rdkit.Chem import AllChem

mols = [
    ("ethanol", "CCO"),
    ("acetic acid", "CC(=O)O"),
    ("benzene", "c1ccccc1"),
    ("pyridine", "c1ccncc1"),
    ("pyrrole", "c1cc[nH]c1"),
    ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"),
    ("naphthalene", "c1ccc2ccccc2c1"),
    ("acetate", "CC(=O)[O-]"),
    ("glycine zwitterion", "[NH3+]CC(=O)[O-]"),
    ("chloroform", "ClC(Cl)Cl"),
]

def embed(smi):
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=42)
    AllChem.MMFFOptimizeMolecule(m)
    return m

# Kekule records, as RDKit writes them by default.
w = Chem.SDWriter("rdkit_molecules.sdf")
for name, smi in mols:
    m = embed(smi)
    m.SetProp("_Name", name)
    w.write(m)
w.close()

# Aromatic bonds written as bond type 4.
with open("rdkit_aromatic.sdf", "w") as f:
    for name, smi in mols:
        m = embed(smi)
        m.SetProp("_Name", name)
        f.write(Chem.MolToMolBlock(m, kekulize=False))
        f.write("$$$$\n")
PY

for s in "c1ccccc1 benzene" "Cc1ccccc1 toluene" "c1ccncc1 pyridine" "CC(=O)[O-] acetate" "Cn1cnc2c1c(=O)n(C)c(=O)n2C caffeine"; do
    set -- $s
    obabel -:"$1" --gen3d -h -omol2 --title "$2" 2>/dev/null
done > obabel_molecules.mol2
obabel -:"CC(=O)Nc1ccc(O)cc1 paracetamol" --gen3d -h -osdf 2>/dev/null > obabel_paracetamol.sdf
obabel -:"CC(=O)Nc1ccc(O)cc1 paracetamol" --gen3d -h -ocml 2>/dev/null > obabel_paracetamol.cml
obabel -:"CC(=O)Nc1ccc(O)cc1 paracetamol" --gen3d -h -oxyz 2>/dev/null > obabel_paracetamol.xyz

# NWChem: a geometry optimisation of water writes one XYZ file per step.
tmp=$(mktemp -d)
cat > "$tmp/water.nw" <<'NW'
start water
geometry units angstrom
  O  0.000  0.000  0.000
  H  0.000  0.757  0.586
  H  0.000 -0.757  0.586
end
basis
  * library sto-3g
end
driver
  xyz water
  maxiter 3
end
task scf optimize
NW
(cd "$tmp" && nwchem water.nw > water.out 2>&1) || true
cp "$tmp/water-000.xyz" nwchem_water.xyz
rm -rf "$tmp"

# Quantum-chemistry inputs written by Open Babel from the caffeine record of
# the RDKit file, for the readers of the quantum-chemistry tests.
for f in gzmat com mopin mopcrt gamin nw; do
    obabel -isdf rdkit_molecules.sdf -f 6 -l 6 -o$f -O ../qm/obabel_caffeine.$f 2>/dev/null
done

# Tinker XYZ files as Open Babel writes them (one block, and two blocks).
obabel -:"Cn1cnc2c1c(=O)n(C)c(=O)n2C caffeine" --gen3d -h -otxyz -O obabel_caffeine.txyz
(obabel -:"CCO ethanol" --gen3d -h -otxyz; obabel -:"O water" --gen3d -h -otxyz) > obabel_ethanol_water.txyz

# A drug-like molecule of the bench set (an indole and a naphthalene) as Open
# Babel writes it: PDB with its bond orders as repeated CONECT pairs, and SDF;
# with its hydrogens and without them.
for f in pdb sdf; do
    obabel ../../../bench/data/druglike_800.sdf -f 57 -l 57 -o$f -O obabel_indolyl_naphthyl_ketone.$f 2>/dev/null
    obabel ../../../bench/data/druglike_800.sdf -f 57 -l 57 -d -o$f -O obabel_indolyl_naphthyl_ketone_noh.$f 2>/dev/null
done
