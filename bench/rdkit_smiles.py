#!/usr/bin/python3
"""Times RDKit (Debian's python3-rdkit) on the inputs of smiles_bench and, in
the same run, the program's smiles_bench, and prints both:

    /usr/bin/python3 bench/rdkit_smiles.py [build/bin/smiles_bench]

Writing: MolToSmiles of the protein 2FVD as RDKit reads its PDB file.
Reading: MolFromSmiles, AddHs, EmbedMolecule (ETKDG) and MMFF94 optimisation
of each drug-sized molecule, of every line of the SMILES reader's stereo set
(tests/data/formats/smiles_stereo_set.smi) and of every line of its drug set
(tests/data/formats/smiles_drugs.smi: drugs and natural products, each with
its stereoisomers), which the program reads too. The drug set is timed line
by line on both sides; the ratios of the totals, of the medians and the
median of the per-line ratios are printed.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
PDB = os.path.join(HERE, "..", "tests", "data", "formats", "2FVD.pdb")
SET = os.path.join(HERE, "..", "tests", "data", "formats", "smiles_stereo_set.smi")
DRUG_SET = os.path.join(HERE, "..", "tests", "data", "formats", "smiles_drugs.smi")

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
def rdkit_lines(path):
    """Each line's seconds and the atoms of all lines."""
    with open(path) as f:
        lines = [line.split()[0] for line in f if line.strip()]
    times = []
    natoms = 0
    for k, smi in enumerate(lines):
        t0 = time.perf_counter()
        m = Chem.AddHs(Chem.MolFromSmiles(smi))
        AllChem.EmbedMolecule(m, randomSeed=k + 1)
        AllChem.MMFFOptimizeMolecule(m)
        times.append(time.perf_counter() - t0)
        natoms += m.GetNumAtoms()
    return times, natoms


times, natoms = rdkit_lines(SET)
total = sum(times)
print("RDKit: the same for %d lines of smiles_stereo_set.smi (%d atoms): %.3f s in all, %.4f s per line"
      % (len(times), natoms, total, total / len(times)))
drug_times, drug_atoms = rdkit_lines(DRUG_SET)
print("RDKit: the same for %d lines of smiles_drugs.smi (%d atoms): %.3f s in all, median %.4f s"
      % (len(drug_times), drug_atoms, sum(drug_times), statistics.median(drug_times)))

bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin", "smiles_bench")
if os.path.exists(bench):
    with tempfile.TemporaryDirectory() as tmp:
        kept = os.path.join(tmp, "protein.smi")
        sys.stdout.write(subprocess.run([bench, "20", "20", kept, SET],
                                        capture_output=True, text=True).stdout)
        each = os.path.join(tmp, "times.txt")
        sys.stdout.write(subprocess.run([bench, "0", "0", kept, DRUG_SET, each],
                                        capture_output=True, text=True).stdout)
        with open(each) as f:
            ours = [float(v) for v in f if v.strip()]
    if len(ours) == len(drug_times):
        ratios = [a / b for a, b in zip(ours, drug_times) if b > 0]
        worst = sorted(range(len(ratios)), key=lambda i: -ratios[i])[:5]
        with open(DRUG_SET) as f:
            names = [line.split()[-1] for line in f if line.strip()]
        print("smiles_drugs.smi, program / RDKit: totals %.2f, medians %.2f, median of the "
              "per-line ratios %.2f; highest: %s"
              % (sum(ours) / sum(drug_times), statistics.median(ours) / statistics.median(drug_times),
                 statistics.median(ratios),
                 ", ".join("%s %.2f" % (names[i], ratios[i]) for i in worst)))
