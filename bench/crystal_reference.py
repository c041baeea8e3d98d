#!/usr/bin/python3
"""Reference side of crystal_bench: gemmi expands the same textbook crystals
(tests/data/crystal) into the same supercells, and Open Babel perceives the
bonds of the result (read as XYZ, written as SDF). Run with the Debian
python3 (python3-gemmi) from the repository's top folder:
    /usr/bin/python3 bench/crystal_reference.py [--numpy | --contacts | --network N [name]]
(--numpy: only the expansion by gemmi's sites tiled with numpy;
--network N [name]: that expansion of the network crystals of crystal_bench
--network (or of the one CIF of that name), N x N x N cells;
--contacts: that expansion and then gemmi's contact search for the bonds
of the tiled atoms, the search timed apart from making gemmi's model)"""
import os, subprocess, sys, tempfile, time
import gemmi
import numpy as np

def supercell(path, n):
    st = gemmi.read_small_structure(path)
    t0 = time.perf_counter()
    sites = st.get_all_unit_cell_sites()
    atoms = []
    for i in range(n):
        for j in range(n):
            for k in range(n):
                for s in sites:
                    p = st.cell.orthogonalize(gemmi.Fractional(s.fract.x + i, s.fract.y + j, s.fract.z + k))
                    atoms.append((s.element.name, p.x, p.y, p.z))
    return atoms, time.perf_counter() - t0

def supercell_numpy(path, n):
    """gemmi's unit-cell sites, tiled and orthogonalised with numpy: the
    fastest expansion in Python (best of three; wall and CPU time)."""
    st = gemmi.read_small_structure(path)
    best = (1e9, 1e9)
    for _ in range(3):
        t0, c0 = time.perf_counter(), time.process_time()
        sites = st.get_all_unit_cell_sites()
        frac = np.array([[s.fract.x, s.fract.y, s.fract.z] for s in sites])
        shifts = np.stack(np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij'),
                          -1).reshape(-1, 3)
        xyz = (shifts[:, None, :] + frac[None, :, :]).reshape(-1, 3) @ np.array(st.cell.orth.mat.tolist()).T
        best = (min(best[0], time.perf_counter() - t0), min(best[1], time.process_time() - c0))
    return len(xyz), best

def tiled_model(path, n):
    """The numpy-tiled supercell as a gemmi model (made in Python, untimed)."""
    st = gemmi.read_small_structure(path)
    sites = st.get_all_unit_cell_sites()
    frac = np.array([[s.fract.x, s.fract.y, s.fract.z] for s in sites])
    shifts = np.stack(np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij'),
                      -1).reshape(-1, 3)
    xyz = (shifts[:, None, :] + frac[None, :, :]).reshape(-1, 3) @ np.array(st.cell.orth.mat.tolist()).T
    elements = [s.element for s in sites] * len(shifts)
    model = gemmi.Model('1')
    chain = model.add_chain(gemmi.Chain('A'))
    residue = gemmi.Residue()
    residue.name = 'UNL'
    for k, (p, el) in enumerate(zip(xyz, elements)):
        a = gemmi.Atom()
        a.name = el.name
        a.element = el
        a.pos = gemmi.Position(*p)
        residue.add_atom(a)
    chain.add_residue(residue)
    return model

def contacts(model):
    """Bonds as gemmi finds contacts: a cell list over the supercell (no
    periodic images) and every pair within the sum of the covalent radii
    plus 0.09 A (best of three; wall and CPU time)."""
    best = (1e9, 1e9)
    for _ in range(3):
        t0, c0 = time.perf_counter(), time.process_time()
        ns = gemmi.NeighborSearch(model, gemmi.UnitCell(), 5).populate()
        cs = gemmi.ContactSearch(4.0)
        cs.ignore = gemmi.ContactSearch.Ignore.Nothing
        cs.setup_atomic_radii(1.0, 0.09)
        found = cs.find_contacts(ns)
        best = (min(best[0], time.perf_counter() - t0), min(best[1], time.process_time() - c0))
    return len(found), best

if '--network' in sys.argv:
    at = sys.argv.index('--network')
    n = int(sys.argv[at + 1])
    names = sys.argv[at + 2:] or ['sic_zincblende', 'diamond_origin2', 'quartz', 'sodalite',
                                  'fen4_model', 'cssncl3_split']
    for name in names:
        count, (wall, cpu) = supercell_numpy('tests/data/crystal/%s.cif' % name, n)
        print('%-16s %d x %d x %d: %d sites; gemmi sites + numpy tiling %.4f s wall, %.4f s CPU'
              % (name, n, n, n, count, wall, cpu), flush=True)
    sys.exit(0)

for name, n in (('nacl', 20), ('calcite', 10), ('nacl', 31), ('calcite', 20)):
    path = 'tests/data/crystal/%s.cif' % name
    count, (wall, cpu) = supercell_numpy(path, n)
    line = ('%-8s %d x %d x %d: %d atoms; gemmi sites + numpy tiling %.4f s wall, %.4f s CPU'
            % (name, n, n, n, count, wall, cpu))
    if '--contacts' in sys.argv:
        pairs, (cwall, ccpu) = contacts(tiled_model(path, n))
        line += ('; contact search %d pairs %.4f s wall, %.4f s CPU; sum %.4f s wall, %.4f s CPU'
                 % (pairs, cwall, ccpu, wall + cwall, cpu + ccpu))
    print(line, flush=True)
if '--numpy' in sys.argv or '--contacts' in sys.argv:
    sys.exit(0)

for name, n in (('nacl', 20), ('calcite', 10)):
    atoms, t = supercell('tests/data/crystal/%s.cif' % name, n)
    with tempfile.TemporaryDirectory() as d:
        xyz = os.path.join(d, 'cell.xyz')
        with open(xyz, 'w') as f:
            f.write('%d\n%s\n' % (len(atoms), name))
            for a in atoms:
                f.write('%s %.5f %.5f %.5f\n' % a)
        t0 = time.perf_counter()
        subprocess.run(['obabel', xyz, '-osdf', '-O', os.path.join(d, 'cell.sdf')],
                       check=True, capture_output=True)
        ob = time.perf_counter() - t0
    print('%-8s %d x %d x %d: %d atoms; gemmi expansion %.3f s, Open Babel bonds (xyz to sdf) %.3f s'
          % (name, n, n, n, len(atoms), t, ob))
