#!/usr/bin/python3
"""Reads large PDB files with the program (read_pdb_bench), gemmi and RDKit,
interleaved, and prints the best of the rounds for each.

    /usr/bin/python3 bench/pdb_compare.py build/bin/read_pdb_bench [copies ...]

Each size is copies of 2FVD (2,501 atoms) on a grid. gemmi reads the file
(read_structure) and finds its bonds by distance (NeighborSearch with
ContactSearch, as a bond perception does); RDKit reads it with
MolFromPDBFile and proximity bonding (only up to 100,000 atoms: beyond that
it takes minutes and gigabytes).
"""
import os
import re
import subprocess
import sys
import tempfile
import time


def ours(bench, copies, path):
    out = subprocess.run([bench, str(copies), path], capture_output=True, text=True).stdout
    whole = float(re.search(r"read \w+(?: \w+)* in ([0-9.]+) s", out).group(1))
    reader = float(re.search(r"reader and bond perception ([0-9.]+) s", out).group(1))
    return whole, reader, out.splitlines()[0]


def peer(kind, path):
    code = {
        "gemmi": (
            "import gemmi,time;t=time.perf_counter();s=gemmi.read_structure(%r);"
            "ns=gemmi.NeighborSearch(s[0],s.cell,5).populate();"
            "cs=gemmi.ContactSearch(2.0);cs.ignore=gemmi.ContactSearch.Ignore.Nothing;"
            "r=cs.find_contacts(ns);print(time.perf_counter()-t, len(r))" % path),
        "rdkit": (
            "from rdkit import Chem;import time;t=time.perf_counter();"
            "m=Chem.MolFromPDBFile(%r,sanitize=False,proximityBonding=True);"
            "print(time.perf_counter()-t, m.GetNumBonds())" % path),
    }[kind]
    out = subprocess.run(["/usr/bin/python3", "-c", code], capture_output=True, text=True)
    return float(out.stdout.split()[0])


def main():
    bench = sys.argv[1]
    sizes = [int(a) for a in sys.argv[2:]] or [8, 40, 400, 1000]
    rounds = 3
    with tempfile.TemporaryDirectory() as tmp:
        for copies in sizes:
            path = os.path.join(tmp, "large_%d.pdb" % copies)
            best = {"ours": 1e9, "reader": 1e9, "gemmi": 1e9, "rdkit": 1e9}
            line = ""
            for _ in range(rounds):
                whole, reader, line = ours(bench, copies, path)
                best["ours"] = min(best["ours"], whole)
                best["reader"] = min(best["reader"], reader)
                best["gemmi"] = min(best["gemmi"], peer("gemmi", path))
                if copies * 2501 <= 100000:
                    best["rdkit"] = min(best["rdkit"], peer("rdkit", path))
            rd = "%.2f" % best["rdkit"] if best["rdkit"] < 1e9 else "-"
            print("%s | whole read %.2f s | reader and bonds %.2f s | gemmi %.2f s | RDKit %s s"
                  % (line, best["ours"], best["reader"], best["gemmi"], rd), flush=True)


if __name__ == "__main__":
    main()
