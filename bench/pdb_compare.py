#!/usr/bin/python3
"""Reads large PDB files with the program (read_pdb_bench), gemmi and RDKit,
interleaved, and prints the best of the rounds for each: wall time and CPU
time (on a loaded machine the wall time is mostly waiting for a core).

    /usr/bin/python3 bench/pdb_compare.py build/bin/read_pdb_bench [copies | file.pdb ...]

Each size is copies of 2FVD (2,501 atoms) on a grid; a file name is read
as it is. gemmi reads the file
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
    args = [bench, "--entry", path] if copies is None else [bench, str(copies), path]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    m = re.search(r"read \w+(?: \w+)* in ([0-9.]+) s \(CPU ([0-9.]+) s\)", out)
    reader = float(re.search(r"reader and bond perception ([0-9.]+) s", out).group(1))
    return (float(m.group(1)), float(m.group(2))), reader, out.splitlines()[0]


def peer(kind, path):
    code = {
        "gemmi": (
            "import gemmi,time;t=time.perf_counter();c=time.process_time();s=gemmi.read_structure(%r);"
            "ns=gemmi.NeighborSearch(s[0],s.cell,5).populate();"
            "cs=gemmi.ContactSearch(2.0);cs.ignore=gemmi.ContactSearch.Ignore.Nothing;"
            "r=cs.find_contacts(ns);print(time.perf_counter()-t, time.process_time()-c, len(r))" % path),
        "rdkit": (
            "from rdkit import Chem;import time;t=time.perf_counter();c=time.process_time();"
            "m=Chem.MolFromPDBFile(%r,sanitize=False,proximityBonding=True);"
            "print(time.perf_counter()-t, time.process_time()-c, m.GetNumBonds())" % path),
    }[kind]
    out = subprocess.run(["/usr/bin/python3", "-c", code], capture_output=True, text=True)
    w, c = out.stdout.split()[:2]
    return float(w), float(c)


def main():
    bench = sys.argv[1]
    sizes = sys.argv[2:] or ["8", "40", "400", "1000"]
    rounds = 3
    with tempfile.TemporaryDirectory() as tmp:
        for size in sizes:
            copies = None if size.endswith(".pdb") else int(size)
            path = os.path.abspath(size) if copies is None else os.path.join(tmp, "large_%d.pdb" % copies)
            none = (1e9, 1e9)
            best = {"ours": none, "gemmi": none, "rdkit": none}
            reader_best = 1e9
            line = ""
            # Best wall and best CPU time of the rounds, each on its own.
            low = lambda a, b: (min(a[0], b[0]), min(a[1], b[1]))
            for _ in range(rounds):
                whole, reader, line = ours(bench, copies, path)
                best["ours"] = low(best["ours"], whole)
                reader_best = min(reader_best, reader)
                best["gemmi"] = low(best["gemmi"], peer("gemmi", path))
                if copies is None or copies * 2501 <= 100000:
                    best["rdkit"] = low(best["rdkit"], peer("rdkit", path))
            show = lambda t: "%.3f wall, %.3f CPU" % t if t[0] < 1e9 else "-"
            print("%s | whole read %s s | reader and bonds %.2f s | gemmi %s s | RDKit %s s"
                  % (line.split("|")[0], show(best["ours"]), reader_best, show(best["gemmi"]),
                     show(best["rdkit"])), flush=True)


if __name__ == "__main__":
    main()
