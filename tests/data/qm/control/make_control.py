# A Gaussian control file of four conformers of (R)-2-butanol for the tests
# of the conformer panel, its spectrum windows and the PRN export.
#
# Conformers: RDKit's ETKDG embedding (seed 11), each minimised with MMFF94,
# whose energy is the conformer's MM energy. Each conformer is then
# optimised with MOPAC PM7 and its force constants computed (FORCE), which
# gives the "QM" energy (the heat of formation converted to hartree), the
# optimised coordinates, the 39 vibrational frequencies and, as the IR
# intensity, the squared transition dipole (VIB._T_DIP, proportional to the
# intensity). MOPAC gives no rotational strengths or NMR shieldings: the
# rotational strengths are made up (alternating signs, sizes from the
# intensity) and the shieldings are typical values for 2-butanol (about
# 186 - shift for carbon, 31.9 - shift for hydrogen, 300 for oxygen) with a
# small change from conformer to conformer. The thermochemistry lines carry
# the PM7 zero-point energy and values derived from it.
#
# Run: /usr/bin/python3 make_control.py   (writes butanol4.gctrl here;
# needs RDKit and the mopac executable)
import os
import subprocess
import sys
import tempfile

from rdkit import Chem
from rdkit.Chem import AllChem

KCAL_HARTREE = 627.5095
here = os.path.dirname(os.path.abspath(__file__))

mol = Chem.AddHs(Chem.MolFromSmiles("C[C@@H](O)CC"))
ids = list(AllChem.EmbedMultipleConfs(mol, numConfs=40, randomSeed=11))
res = AllChem.MMFFOptimizeMoleculeConfs(mol, maxIters=2000)
props = AllChem.MMFFGetMoleculeProperties(mol)


def aux_block(text, key):
    """The numbers of the AUX entry whose name starts with key (last one)."""
    lines = text.splitlines()
    start = None
    for i, l in enumerate(lines):
        if l.strip().startswith(key):
            start = i
    vals = []
    for l in lines[start + 1:]:
        s = l.strip()
        if not s or s[0].isalpha() or "=" in s:
            break
        vals += [float(v.replace("D", "E")) for v in s.split()]
    return vals


def aux_value(text, key):
    v = None
    for l in text.splitlines():
        s = l.strip()
        if s.startswith(key):
            v = float(s.split("=")[1].replace("D", "E"))
    return v


def mopac(symbols, xyz):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "c.mop")
        with open(path, "w") as f:
            f.write("PM7 PRECISE AUX\nopt\n\n")
            for s, (x, y, z) in zip(symbols, xyz):
                f.write("%s %.6f 1 %.6f 1 %.6f 1\n" % (s, x, y, z))
            f.write("\nPM7 FORCE OLDGEO AUX\nforce\n\n")
        subprocess.run(["mopac", path], cwd=d, check=True, capture_output=True)
        with open(os.path.join(d, "c.aux")) as f:
            return f.read()


symbols = [a.GetSymbol() for a in mol.GetAtoms()]
n = len(symbols)
# typical shifts of (R)-2-butanol by atom (heavy atoms C1, C2, O, C3, C4)
c_shift = {0: 23.0, 1: 69.0, 3: 32.0, 4: 10.0}
h_shift = {0: 1.2, 1: 3.7, 2: 2.0, 3: 1.5, 4: 0.9}

confs = []
seen = []
for cid, (conv, e) in zip(ids, res):
    if any(abs(e - s) < 0.05 for s in seen):
        continue
    seen.append(e)
    pos = mol.GetConformer(cid).GetPositions()
    aux = mopac(symbols, pos)
    xyz = aux_block(aux, "ATOM_X_OPT")
    freq = aux_block(aux, "VIB._FREQ")
    tdip = aux_block(aux, "VIB._T_DIP")
    modes = sorted(range(len(freq)), key=lambda j: abs(freq[j]))[6:]
    modes.sort(key=lambda j: freq[j])
    # The PM7 heat of formation, in hartree: only the differences between
    # conformers count for the Boltzmann weights.
    energy = aux_value(aux, "HEAT_OF_FORMATION") / KCAL_HARTREE
    confs.append(dict(mm=e, qm=energy, xyz=[xyz[3 * i:3 * i + 3] for i in range(n)],
                      freq=[freq[j] for j in modes], inten=[100.0 * tdip[j] ** 2 for j in modes]))
    if len(confs) == 4:
        break

base = [list(p) for p in mol.GetConformer(ids[0]).GetPositions()]


def fx(v, w, d):
    s = "%.*f" % (d, v)
    return s + " " * max(1, w - len(s)) if len(s) >= w else s + " " * (w - len(s))


out = []
out.append("Job_Name: (R)-2-butanol PM7")
out.append("Gauss_Job: butanol.gjf")
out.append("Number_Atoms: %d" % n)
out.append("Atom_Data: atom_symbol type, atomic_number coords")
for i, a in enumerate(mol.GetAtoms()):
    x, y, z = base[i]
    out.append("%3s%4d%4d%10.4f%10.4f%10.4f" % (a.GetSymbol(), props.GetMMFFAtomType(i),
                                                 a.GetAtomicNum(), x, y, z))
bonds = sorted((min(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) + 1,
                max(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) + 1) for b in mol.GetBonds())
out.append("Number_Bonds: %d" % len(bonds))
out.append("Bond_Data: first_atom  second_atom  bond_order")
for a, b in bonds:
    out.append("%5d%5d%5d" % (a, b, 1))
out.append("Number_Conformers: %d" % len(confs))
out.append("Gaussian_Method: PM7")
out.append("Gaussian_BasisSet: none")
labels = ["Zero Point Correction: ", "Thermal Correction to Energy: ",
          "Thermal Correction to Enthalpy: ", "Thermal Correction to Gibbs Free Energy: ",
          "Sum of Electronic and Zero-Point Energies: ", "Sum of Electronic and Thermal Energies: ",
          "Sum of Electronic and Thermal Enthalpies: ", "Sum of Electronic and Thermal Free Energies: "]
for k, c in enumerate(confs):
    out.append("Conformer_Number: %d" % (k + 1))
    out.append("CheckPt: butanol_c%d.chk" % k)
    out.append("MM_energy: %.8f" % c["mm"])
    out.append("QM_energy: %.8f" % c["qm"])
    zpc = 0.5 * sum(c["freq"]) / 219474.63
    thermo = [zpc, zpc + 0.0052, zpc + 0.0061, zpc - 0.0310]
    thermo += [c["qm"] + t for t in thermo]
    for lab, v in zip(labels, thermo):
        out.append(lab.ljust(65) + fx(v, 12, 6))
    out.append("Conformer_Coordinates")
    for x, y, z in c["xyz"]:
        out.append(fx(x, 10, 4) + fx(y, 10, 4) + fx(z, 10, 4))
    out.append("Gaussian IR and VCD Data: (8 per line)")
    m = 3 * n - 6
    rot = [(1 if (j + k) % 3 else -1) * (5.0 + 40.0 * c["inten"][j] / 100.0) for j in range(m)]
    for g in range(0, m, 8):
        cnt = min(8, m - g)
        out.append("Freq:     " + "".join(fx(v, 10, 4) for v in c["freq"][g:g + cnt]))
        out.append("Ir_inten: " + "".join(fx(v, 10, 4) for v in c["inten"][g:g + cnt]))
        out.append(("Rot_str: " if 5 <= cnt <= 7 else "Rot_str:  ") +
                   "".join(fx(v, 10, 4) for v in rot[g:g + cnt]))
    out.append("NMR Data:")
    for i, a in enumerate(mol.GetAtoms()):
        if a.GetSymbol() == "C":
            v = 186.0 - c_shift[i] + 0.3 * k
        elif a.GetSymbol() == "O":
            v = 300.0 + k
        else:
            heavy = a.GetNeighbors()[0].GetIdx()
            v = 31.9 - h_shift[heavy] + 0.05 * k
        out.append(fx(v, 10, 4))

with open(os.path.join(here, "butanol4.gctrl"), "w") as f:
    f.write("\n".join(out) + "\n")
print("wrote %d conformers" % len(confs), file=sys.stderr)
