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

    /usr/bin/python3 bench/pdb_compare.py build/bin/read_pdb_bench --loop \
        [--rounds R] [--reads N] [--before OLD/read_pdb_bench] file.pdb ...

("copies:N" for N copies of 2FVD side by side) reads each entry N times in one process (warm reads: the median of the
reads after the first) with the program (`read_pdb_bench --loop`, the File
Open pipeline after the structure on screen is discarded), RDKit
(`Chem.MolFromPDBFile` with its defaults) and gemmi (`read_structure` and
`setup_entities`), CPU ms, the programs in turn in each of R rounds; prints
the median of the rounds' medians per entry and the ratios.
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


LOOP_PEERS = r"""
import sys, time
from rdkit import Chem, RDLogger
import gemmi
RDLogger.DisableLog("rdApp.*")
reads = int(sys.argv[1])
def warm(f):
    t = []
    for _ in range(reads):
        c = time.process_time()
        f()
        t.append(time.process_time() - c)
    t = sorted(t[1:])
    return t[len(t) // 2] * 1e3
for path in sys.argv[2:]:
    def rd():
        global mol
        mol = Chem.MolFromPDBFile(path)
    def gm():
        s = gemmi.read_structure(path)
        s.setup_entities()
    r = warm(rd)
    g = warm(gm)
    print("%s %.4f %.4f %s" % (path, r, g, "sanitized" if mol is not None else "refused"))
"""


def loop_ours(bench, reads, paths):
    out = subprocess.run([bench, "--loop", str(reads)] + paths, capture_output=True, text=True).stdout
    got = {}
    for line in out.splitlines():
        m = re.match(r"loop: (.*?) \| (\d+) atoms, (\d+) bonds.*warm median ([0-9.]+) ms", line)
        if m:
            got[m.group(1)] = (float(m.group(4)), int(m.group(2)), int(m.group(3)))
    return got


def loop_peers(reads, paths):
    out = subprocess.run(["/usr/bin/python3", "-c", LOOP_PEERS, str(reads)] + paths,
                         capture_output=True, text=True).stdout
    got = {}
    for line in out.splitlines():
        path, r, g, state = line.rsplit(" ", 3)
        got[path] = (float(r), float(g), state)
    return got


def loop_main(args):
    bench = args[0]
    rounds, reads, before, paths = 5, 21, None, []
    k = 1
    while k < len(args):
        if args[k] == "--rounds":
            rounds = int(args[k + 1]); k += 2
        elif args[k] == "--reads":
            reads = int(args[k + 1]); k += 2
        elif args[k] == "--before":
            before = args[k + 1]; k += 2
        else:
            paths.append(args[k]); k += 1
    # "copies:N": N copies of 2FVD side by side, written by the bench.
    tmp = tempfile.TemporaryDirectory()
    for i, p in enumerate(paths):
        if p.startswith("copies:"):
            n = int(p.split(":")[1])
            path = os.path.join(tmp.name, "2FVD_x%d.pdb" % n)
            subprocess.run([bench, str(n), path], capture_output=True)
            paths[i] = path
    med = lambda v: sorted(v)[len(v) // 2]
    ours = {p: [] for p in paths}
    old = {p: [] for p in paths}
    rdkit = {p: [] for p in paths}
    gem = {p: [] for p in paths}
    size, state = {}, {}
    for _ in range(rounds):
        for p, (ms, atoms, bonds) in loop_ours(bench, reads, paths).items():
            ours[p].append(ms)
            size[p] = (atoms, bonds)
        if before:
            for p, (ms, _, _) in loop_ours(before, reads, paths).items():
                old[p].append(ms)
        for p, (r, g, st) in loop_peers(reads, paths).items():
            rdkit[p].append(r)
            gem[p].append(g)
            state[p] = st
    print("| entry | atoms | program, ms | before, ms | RDKit, ms | gemmi, ms | program / RDKit | "
          "before / RDKit | program / gemmi |")
    print("|---|---|---|---|---|---|---|---|---|")
    for p in paths:
        if not ours[p] or not rdkit[p]:
            print("| %s | not read |" % os.path.basename(p))
            continue
        o, r, g = med(ours[p]), med(rdkit[p]), med(gem[p])
        b = med(old[p]) if old[p] else None
        print("| %s | %d | %.2f | %s | %.2f%s | %.2f | %.2f | %s | %.1f |"
              % (os.path.basename(p), size[p][0], o, "%.2f" % b if b else "-", r,
                 "" if state[p] == "sanitized" else " (refused)", g, o / r,
                 "%.2f" % (b / r) if b else "-", o / g), flush=True)


def main():
    if len(sys.argv) > 2 and sys.argv[2] == "--loop":
        loop_main([sys.argv[1]] + sys.argv[3:])
        return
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
