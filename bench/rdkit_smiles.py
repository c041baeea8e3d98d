#!/usr/bin/python3
"""Times RDKit (Debian's python3-rdkit) on the inputs of smiles_bench and, in
the same run, the program's smiles_bench, and prints both:

    /usr/bin/python3 bench/rdkit_smiles.py [build/bin/smiles_bench]

Writing: MolToSmiles of the protein 2FVD as RDKit reads its PDB file.
Reading: MolFromSmiles, AddHs, EmbedMolecule (ETKDG) and MMFF94 optimisation
of each drug-sized molecule, and of every line of the SMILES reader's stereo
set (tests/data/formats/smiles_stereo_set.smi), which the program reads too.
"""
import os
import subprocess
import sys
import tempfile
import time

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
PDB = os.path.join(HERE, "..", "tests", "data", "formats", "2FVD.pdb")
SET = os.path.join(HERE, "..", "tests", "data", "formats", "smiles_stereo_set.smi")

DRUGS = [
    ("sildenafil", "CCCc1nn(C)c2c(=O)[nH]c(-c3cc(S(=O)(=O)N4CCN(C)CC4)ccc3OCC)nc12"),
    ("atorvastatin",
     "CC(C)c1c(C(=O)Nc2ccccc2)c(-c2ccccc2)c(-c2ccc(F)cc2)n1CC[C@@H](O)C[C@@H](O)CC(=O)O"),
    ("morphine", "CN1CC[C@]23c4c5ccc(O)c4O[C@H]2[C@@H](O)C=C[C@H]3[C@H]1C5"),
    ("quinine", "COc1ccc2nccc([C@@H](O)[C@@H]3C[C@@H]4CCN3C[C@@H]4C=C)c2c1"),
    ("cholesterol",
     "CC(C)CCC[C@@H](C)[C@H]1CC[C@H]2[C@@H]3CC=C4C[C@@H](O)CC[C@]4(C)[C@H]3CC[C@]12C"),
]

runs = 20
protein = Chem.MolFromPDBFile(PDB)
t0 = time.perf_counter()
for _ in range(runs):
    Chem.MolToSmiles(protein)
print("RDKit: MolToSmiles of 2FVD (%d heavy atoms): %.4f s per write"
      % (protein.GetNumHeavyAtoms(), (time.perf_counter() - t0) / runs))
for name, smi in DRUGS:
    t0 = time.perf_counter()
    for k in range(runs):
        m = Chem.AddHs(Chem.MolFromSmiles(smi))
        AllChem.EmbedMolecule(m, randomSeed=k + 1)
        AllChem.MMFFOptimizeMolecule(m)
    print("RDKit: MolFromSmiles, AddHs, EmbedMolecule and MMFF94 of %s (%d atoms): %.4f s per read"
          % (name, m.GetNumAtoms(), (time.perf_counter() - t0) / runs))
with open(SET) as f:
    lines = [line.split()[0] for line in f if line.strip()]
t0 = time.perf_counter()
natoms = 0
for k, smi in enumerate(lines):
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=k + 1)
    AllChem.MMFFOptimizeMolecule(m)
    natoms += m.GetNumAtoms()
total = time.perf_counter() - t0
print("RDKit: the same for %d lines of smiles_stereo_set.smi (%d atoms): %.3f s in all, %.4f s per line"
      % (len(lines), natoms, total, total / len(lines)))

bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin", "smiles_bench")
if os.path.exists(bench):
    with tempfile.TemporaryDirectory() as tmp:
        kept = os.path.join(tmp, "protein.smi")
        sys.stdout.write(subprocess.run([bench, "20", "20", kept, SET],
                                        capture_output=True, text=True).stdout)
