#!/usr/bin/python3
"""Reference side of crystal_bench: gemmi expands the same textbook crystals
(tests/data/crystal) into the same supercells, and Open Babel perceives the
bonds of the result (read as XYZ, written as SDF). Run with the Debian
python3 (python3-gemmi) from the repository's top folder:
    /usr/bin/python3 bench/crystal_reference.py"""
import os, subprocess, tempfile, time
import gemmi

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
