#!/usr/bin/python3
"""Writes the starting structures of search_bench (one ETKDG embedding each,
Debian's python3-rdkit) to bench/data/search_<name>.sdf:

    /usr/bin/python3 bench/make_search_structures.py
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
MOLS = {
    "ibuprofen": "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O",
    "diltiazem": "CC(=O)O[C@H]1[C@H](Sc2ccccc2N(C1=O)CCN(C)C)c1ccc(OC)cc1",
    "dotriacontane": "C" * 32,
    # drug-sized, 6 to 9 rotatable bonds: the default stop rules
    "ethambutol": "CC[C@@H](CO)NCCN[C@@H](CC)CO",
    "metoprolol": "COCCc1ccc(OC[C@@H](O)CNC(C)C)cc1",
    "propranolol": "CC(C)NC[C@@H](O)COc1cccc2ccccc12",
}

for name, smi in MOLS.items():
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=11)
    m.SetProp("_Name", name)
    Chem.Kekulize(m, clearAromaticFlags=True)
    w = Chem.SDWriter(os.path.join(HERE, "data", "search_%s.sdf" % name))
    w.write(m)
    w.close()
