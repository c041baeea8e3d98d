#!/usr/bin/env python3
"""Slater exponents of the MNDO, AM1 and PM3 methods as the installed MOPAC
reports them: one single-atom run per method and element
("<method> 1SCF UHF AUX GEO-OK"), read from AO_ZETA of the aux file.

Writes lines "method Z zeta_s zeta_p" (zeta_p 0 for an s-only atom), or
"method Z absent" when MOPAC has no parameters for the element, to standard
output. Run:  python3 tools/orbitals/mopac_zeta.py > tests/data/orbitals/mopac_zeta.txt
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

SYMBOLS = ("X H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn "
           "Fe Co Ni Cu Zn Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd "
           "In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu "
           "Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi").split()

# The elements each method's table covers.
ELEMENTS = {
    "MNDO": [1, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 24, 30, 32, 35, 50, 53, 80, 82],
    "AM1": [1, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 30, 32, 35, 53, 80],
    "PM3": [1, 4, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 30, 31, 32, 33, 34, 35,
            48, 49, 50, 51, 52, 53, 80, 81, 82, 83],
}


def zeta(method, z, folder):
    mop = Path(folder) / "a.mop"
    mop.write_text(f"{method} 1SCF UHF AUX GEO-OK\natom\n\n{SYMBOLS[z]} 0 0 0\n")
    subprocess.run(["mopac", str(mop)], cwd=folder, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=False)
    aux = Path(folder) / "a.aux"
    if not aux.exists():
        return None
    text = aux.read_text(errors="replace")
    aux.unlink()
    m = re.search(r"AO_ZETA\[(\d+)\]=\s*((?:[-\d.]+\s+){1,})", text)
    if not m:
        return None
    values = [float(v) for v in m.group(2).split()[: int(m.group(1))]]
    return values[0], (values[1] if len(values) > 1 else 0.0)


def main():
    with tempfile.TemporaryDirectory() as folder:
        for method, elements in ELEMENTS.items():
            for z in elements:
                r = zeta(method, z, folder)
                if r is None:
                    print(f"{method} {z} absent")
                else:
                    print(f"{method} {z} {r[0]:.4f} {r[1]:.4f}")
                sys.stdout.flush()


if __name__ == "__main__":
    main()
