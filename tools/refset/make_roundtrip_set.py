#!/usr/bin/python3
"""Writes tests/data/formats/roundtrip_set.sdf and roundtrip_set.smi: anions,
N-oxides, nitro and nitroso groups, nitrones, ylides, zwitterions, azides,
diazo compounds, isocyanides, sulfonates, phosphates, quaternary ammonium
ions, imines and oximes with E/Z double bonds, sulfoxides with R/S sulfur,
allenes, metal complexes and a few structures of more than 400 atoms.

Each SDF record has hydrogens and ETKDG geometry (MMFF94 minimised where
RDKit has the parameters) and is named by RDKit's canonical isomeric SMILES
of that geometry; the .smi file holds the same SMILES, one line per record.

Run with the system python that has RDKit:
    /usr/bin/python3 make_roundtrip_set.py OUT.sdf OUT.smi
"""
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")

ANIONS = [
    "CC(=O)[O-]", "CCC(=O)[O-]", "OC(=O)CC(=O)[O-]", "[O-]C(=O)c1ccc(Cl)cc1", "[O-]C(=O)c1ccncc1",
    "[O-]C(=O)C(F)(F)F", "[O-]C(=O)CCl", "CC(C)(C)C(=O)[O-]", "[O-]C(=O)C=C", "[O-]C(=O)C#CC",
    "[O-]c1ccccc1", "[O-]c1ccc(Cl)cc1", "[O-]c1ccc(cc1)[N+](=O)[O-]", "Cc1ccc([O-])cc1",
    "[O-]c1cccc2ccccc12", "[O-]c1c(Cl)cc(Cl)cc1Cl", "C[O-]", "CC[O-]", "CC(C)(C)[O-]", "[O-]CCO",
    "C[C@H]([O-])CC", "C[S-]", "CC[S-]", "[S-]c1ccccc1", "[S-]CC(=O)[O-]", "CC(C)(C)[S-]",
    "[O-]C(=O)[C@@H](O)c1ccccc1", "C[C@@H](Cl)C(=O)[O-]", "[O-]C(=O)c1ccccc1C(=O)[O-]",
    "[O-]C(=S)c1ccccc1", "CC(=O)[CH-]C(C)=O", "[O-]C(=O)C(=O)[O-]",
]
N_OXIDES = [
    "[O-][n+]1ccc(Cl)cc1", "[O-][n+]1cccc2ccccc12", "[O-][n+]1ccccc1C", "[O-][n+]1ccc(N)cc1",
    "[O-][n+]1cccnc1", "[O-][n+]1ccc([N+](=O)[O-])cc1", "C[N+](C)([O-])C", "CC[N+](CC)([O-])CC",
    "C[N+]1([O-])CCCCC1", "C[N+](C)([O-])c1ccccc1", "C[N+]1([O-])CCN(C)CC1",
    "C[N@+]1([O-])CC[C@@H](C)CC1",
]
NITRO = [
    "C[N+](=O)[O-]", "O=[N+]([O-])C(C)C", "O=[N+]([O-])c1ccc(Cl)cc1", "O=[N+]([O-])c1ccc(C=O)cc1",
    "O=[N+]([O-])c1cccc([N+](=O)[O-])c1", "Cc1ccccc1[N+](=O)[O-]", "O=[N+]([O-])c1ccc2ccccc2c1",
    "O=[N+]([O-])CCO", "O=[N+]([O-])C(F)(F)F", "O=[N+]([O-])N(C)C", "CO[N+](=O)[O-]",
    "O=[N+]([O-])[C@@H](C)c1ccccc1", "O=NC", "O=Nc1ccccc1", "CC(C)(C)N=O", "O=NN(C)C",
    "O=Nc1ccc(N(C)C)cc1", "CON=O", "O=NOCCC(C)C",
]
NITRONES = [
    "C/[N+]([O-])=C/c1ccccc1", "C/[N+]([O-])=C\\c1ccccc1", "CC(C)(C)/[N+]([O-])=C/c1ccncc1",
    "C[N+]([O-])=C(C)C", "[O-][N+]1=CCCC1", "C/[N+]([O-])=C/C", "CC[N+]([O-])=C",
]
YLIDES = [
    "C[P+](C)(C)[CH2-]", "c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)[CH2-]",
    "c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)[CH-]C(=O)OC", "CC[P+](CC)(CC)[CH-]C",
    "C[S+](C)[CH2-]", "C[S+](C)(=O)[CH2-]", "C[S+](C)[CH-]C(=O)c1ccccc1", "[CH-]([n+]1ccccc1)C(=O)c1ccccc1",
    "[CH2-][n+]1ccccc1", "[CH-]([n+]1ccccc1)C(=O)OCC", "C[N+](C)(C)[CH2-]", "C[N+](C)(C)[N-]C(=O)C",
    "[O-][P+](c1ccccc1)(c1ccccc1)c1ccccc1", "C[P+](C)(C)[O-]",
]
ZWITTERIONS = [
    "[NH3+][C@@H](CCC(=O)[O-])C(=O)[O-]", "[NH3+][C@@H](CCCC[NH3+])C(=O)[O-]",
    "C[C@@H]([NH3+])C(=O)N[C@@H](C)C(=O)[O-]", "[NH3+]CC(=O)NCC(=O)[O-]", "[NH3+][C@@H](CO)C(=O)[O-]",
    "C[C@@H](O)[C@H]([NH3+])C(=O)[O-]", "[NH3+][C@@H](Cc1cnc[nH]1)C(=O)[O-]",
    "[NH3+][C@@H](Cc1c[nH+]c[nH]1)C(=O)[O-]", "CSCC[C@H]([NH3+])C(=O)[O-]",
    "CC(C)C[C@H]([NH3+])C(=O)[O-]", "C[N+](C)(C)CC(=O)[O-]", "C[N+]1(C)CCC[C@H]1C(=O)[O-]",
    "CCCCCCCCCCCC[N+](C)(C)CC(=O)[O-]", "C[N+](C)(C)CCCS(=O)(=O)[O-]", "[NH3+]CCCS(=O)(=O)[O-]",
    "[NH3+]c1ccc(cc1)S(=O)(=O)[O-]", "[NH3+]CCP(=O)([O-])[O-]", "C[n+]1ccc(cc1)C(=O)[O-]",
    "[O-]c1cccc[n+]1C", "C[N+](C)(C)CCOP(=O)([O-])OCC",
]
AZIDES_DIAZO_ISO = [
    "CN=[N+]=[N-]", "[N-]=[N+]=Nc1ccccc1", "[N-]=[N+]=NCC(=O)O", "[N-]=[N+]=NS(=O)(=O)c1ccc(C)cc1",
    "[N-]=[N+]=N[C@@H](C)c1ccccc1", "[N-]=[N+]=NC(=O)c1ccccc1", "C=[N+]=[N-]", "CCOC(=O)C=[N+]=[N-]",
    "[N-]=[N+]=C(c1ccccc1)c1ccccc1", "CC(=O)C(=[N+]=[N-])C(=O)OC", "[C-]#[N+]C", "[C-]#[N+]c1ccccc1",
    "[C-]#[N+]C(C)(C)C", "[C-]#[N+]CC(=O)OC", "[C-]#[N+]c1c(C)cccc1C", "N#Cc1ccc(cc1)[N+]#[C-]",
]
SULFONATES_PHOSPHATES = [
    "C[N+](C)(C)C.CS(=O)(=O)[O-]", "[O-]S(=O)(=O)c1ccc(C)cc1.[NH4+]", "[O-]S(=O)(=O)CCS(=O)(=O)[O-].[Na+].[Na+]",
    "CC(C)(C)c1ccc(cc1)S(=O)(=O)[O-].[Li+]", "[O-]S(=O)(=O)c1cccc2ccccc12", "[O-]S(=O)(=O)[O-].[NH4+].[NH4+]",
    "COS(=O)(=O)[O-]", "[O-]S(=O)(=O)NC1CCCCC1", "CCOP(=O)([O-])OCC", "[O-]P(=O)([O-])c1ccccc1",
    "CP(=O)([O-])[O-]", "[O-]P(=O)([O-])OP(=O)([O-])[O-]", "COP(=O)([O-])OC", "[O-]P(=O)([O-])OC[C@H]([NH3+])C(=O)[O-]",
    "[O-]P(=O)([O-])OC[C@H]1O[C@@H](O)[C@H](O)[C@@H]1O", "C[N+](C)(C)CCOP(=O)([O-])[O-]",
    "CC(C)OP(=O)(C)F", "[O-]P([O-])(=O)F", "[O-]P(=S)([O-])[O-]", "CS(=O)(=O)O",
]
QUATS = [
    "CC[N+](CC)(CC)CC", "C[N+]1(C)CCOCC1", "C[N+](C)(C)CCCCCC[N+](C)(C)C", "C[N+](C)(C)Cc1ccccc1",
    "C[N+]12CCC(CC1)CC2", "C[n+]1ccc2ccccc2c1", "Cc1cccc[n+]1C", "CCCC[n+]1ccn(C)c1",
    "C[N+](C)(C)[C@@H](C)C(=O)OC", "C[N@@+]1(CC)CCC[C@H]1C", "O=C(C[N+](C)(C)C)c1ccccc1",
    "C[N+](C)(C)CCO.[Cl-]", "[NH4+].[NH4+].[O-]C(=O)C(=O)[O-]", "C[NH3+].[Cl-]",
    "C[S+](C)C", "C[S+](C)CCC(=O)O", "C[P+](C)(C)C", "c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)c1ccccc1",
    "c1cc[o+]c(c1)C", "C[N+](=C)C",
]
IMINES_OXIMES = [
    "[H]/N=C(\\C)CC", "[H]/N=C(/C)CC", "[H]/N=C(\\C)c1ccccc1", "[H]/N=C(/C)c1ccccc1", "[H]/N=C/c1ccccc1",
    "[H]/N=C\\c1ccccc1", "[H]/N=C(\\CC)C(C)C", "N=C(N)c1ccccc1", "N=C1CCCCC1", "[H]/N=C(/N)C",
    "C/C(=N/O)c1ccccc1", "C/C(=N\\O)c1ccccc1", "O/N=C/c1ccccc1", "O/N=C\\c1ccccc1", "C/C(=N/O)CC",
    "C/C(=N\\O)CC", "ON=C1CCCCC1", "CO/N=C/c1ccccc1", "CO/N=C\\C", "C/C(=N/OC(=O)C)c1ccncc1",
    "C/N=C/c1ccccc1", "C/N=C\\c1ccccc1", "c1ccc(cc1)/N=C/c1ccccc1", "C/C=N/N", "CN(C)/N=C/C",
    "O/N=C(\\C)C(/C)=N/O", "NC(=O)N/N=C/c1ccccc1", "C/C=C/C=N/O", "C/C(=N\\O)C(=O)O",
    "O/N=C1\\CC[C@H](C)CC1",
]
SULFOXIDES = [
    "C[S@](=O)c1ccccc1", "C[S@@](=O)c1ccccc1", "C[S@+]([O-])c1ccc(C)cc1", "C[S@@+]([O-])c1ccc(C)cc1",
    "CC[S@](=O)CC(C)C", "C[S@@](=O)CCCC", "O=[S@](c1ccccc1)c1ccc(Cl)cc1", "C[S@](=O)C[C@@H](N)C(=O)O",
    "CS(C)=O", "CS(=O)c1ccccc1", "C[S@@](=O)N1CCCC1", "CC(C)(C)[S@](=O)N",
    "C[S@](=O)CCC[C@H](C)O", "C=C[S@@](=O)c1ccccc1",
]
ALLENES = ["C=C=C", "CC=C=CC", "C=C=CC(=O)O", "CC(C)=C=C(C)C", "C=C=C=C", "O=C=C=C=O"]
METALS = [
    # ferrocene and friends in the ionic form RDKit reads
    "[CH-]1C=CC=C1.[CH-]1C=CC=C1.[Fe+2]", "C[C-]1C=CC=C1.[CH-]1C=CC=C1.[Fe+2]",
    "[CH-]1C=CC=C1.[CH-]1C=CC=C1.[Ni+2]", "[CH-]1C=CC=C1.[CH-]1C=CC=C1.[Co+2]",
    # carbonyls and amine chlorides with dative bonds
    "[O+]#[C-]->[Ni](<-[C-]#[O+])(<-[C-]#[O+])<-[C-]#[O+]",
    "[O+]#[C-]->[Co-](<-[C-]#[O+])(<-[C-]#[O+])<-[C-]#[O+]",
    "[NH3]->[Pt](<-[NH3])(Cl)Cl", "[NH3]->[Pd](<-[NH3])(Cl)Cl", "Cl[Pt](Cl)(<-NCC)<-NCC",
    "Cl[Pt]1(Cl)<-[NH2]CC[NH2]->1", "Cl[Pd](Cl)(<-n1ccccc1)<-n1ccccc1",
    "[NH3]->[Zn](<-[NH3])(<-[NH3])<-[NH3]",
    "[NH3]->[Cu](<-[NH3])(<-[NH3])<-[NH3]", "O->[Zn](<-O)(<-O)<-O",
    # crown ethers and salts
    "C1COCCOCCOCCOCCOCCO1.[K+].[Cl-]", "C1COCCOCCOCCOCCO1.[Na+].[Br-]", "C1COCCOCCOCCO1.[Li+].[I-]",
    "[Na+].[O-]c1ccccc1", "[K+].CC(C)(C)[O-]", "[Li+].C[S-]", "[Cs+].[F-]", "[Mg+2].[O-]C(=O)C.[O-]C(=O)C",
    "[Al+3].[Cl-].[Cl-].[Cl-]", "[Ag+].[O-][N+](=O)[O-]", "[Zn+2].[O-]S(=O)(=O)[O-]",
    "[Ca+2].[O-]P(=O)([O-])O", "[Co+2].[Cl-].[Cl-]", "[Ba+2].[O-]S(=O)(=O)[O-]",
]

# Molecules of a wider set (make_wide_set.py) that showed faults of the
# readers and writers, kept after the others so that their records stay as
# they were: an azolide anion read from SMILES, a chelate whose coordinate
# bond precedes its ring bonds in the store, a sulfoximine (no E/Z at its
# S=N), organometallic single bonds to a metal, a bare aluminide ion.
FAULTS = [
    "[n-]1cccc1", "c1ccc2[n-]ccc2c1", "Cl[Pt]1(Cl)<-n2ccccc2-c2ccccn->12", "C[S@@](=N)(=O)c1ccccc1",
    "C[Mg]Br", "CC[Zn]CC", "[Li+].[Al-]",
]


def peptide(residues):
    """A linear peptide, N-terminus first, from one-letter codes."""
    side = {"G": "", "A": "C", "S": "CO", "V": "C(C)C", "L": "CC(C)C", "F": "Cc1ccccc1",
            "K": "CCCC[NH3+]", "E": "CCC(=O)[O-]", "D": "CC(=O)[O-]", "T": "[C@@H](C)O",
            "N": "CC(N)=O", "Q": "CCC(N)=O", "Y": "Cc1ccc(O)cc1", "I": "[C@@H](C)CC"}
    parts = []
    for k, r in enumerate(residues):
        head = "[NH3+]" if k == 0 else "N"
        if r == "G":
            parts.append(head + "CC(=O)")
        else:
            parts.append(head + "[C@@H](" + side[r] + ")C(=O)")
    return "".join(parts) + "[O-]"


def amylose(n):
    """An alpha-1,4 linked glucose chain of n residues, reducing end first."""
    smi = "O{}"
    for k in range(n):
        ring = "%{}".format(10 + k)
        smi = smi.format("[C@H]" + ring + "O[C@H](CO)[C@@H](O{})[C@H](O)[C@H]" + ring + "O")
    return smi.format("")


LARGE = [
    peptide("AKLEGSVFDTNQYIKAEGLSVFKTDNQYAE"),
    peptide("GSKEALVFTDNAKEYQLIGSKEALVF"),
    amylose(20),
    "C" * 140,
]


def record(mol, smi, can):
    """The record of a molecule read from smi (canonical SMILES can): its
    hydrogens, an ETKDG geometry, MMFF94 minimised where RDKit has the
    parameters, named by the canonical isomeric SMILES of that geometry
    (its _Name set). (record, name), or None with the reason on stderr."""
    molh = Chem.AddHs(mol)
    params = AllChem.ETKDGv3()
    params.randomSeed = 0xC0FFEE
    if molh.GetNumAtoms() > 300:
        params.maxIterations = 2000
    if AllChem.EmbedMolecule(molh, params) != 0:
        params.useRandomCoords = True
        if AllChem.EmbedMolecule(molh, params) != 0:
            print("no geometry:", smi, file=sys.stderr)
            return None
    if AllChem.MMFFHasAllMoleculeParams(molh):
        AllChem.MMFFOptimizeMolecule(molh, maxIters=500)
    Chem.AssignStereochemistryFrom3D(molh)
    heavy = Chem.RemoveHs(molh)
    Chem.AssignStereochemistryFrom3D(heavy)
    name = Chem.MolToSmiles(heavy)
    if name != can:
        print("geometry changed", can, "->", name, file=sys.stderr)
    molh.SetProp("_Name", name)
    return molh, name


def main(sdf_path, smi_path):
    seen = set()
    writer = Chem.SDWriter(sdf_path)
    writer.SetKekulize(True)
    names = []
    sets = (ANIONS + N_OXIDES + NITRO + NITRONES + YLIDES + ZWITTERIONS + AZIDES_DIAZO_ISO
            + SULFONATES_PHOSPHATES + QUATS + IMINES_OXIMES + SULFOXIDES + ALLENES + METALS + LARGE
            + FAULTS)
    for smi in sets:
        mol = Chem.MolFromSmiles(smi)
        if mol is None:
            print("unreadable:", smi, file=sys.stderr)
            continue
        can = Chem.MolToSmiles(mol)
        if can in seen:
            print("twice:", smi, file=sys.stderr)
            continue
        seen.add(can)
        made = record(mol, smi, can)
        if made is None:
            continue
        molh, name = made
        writer.write(molh)
        names.append(name)
    writer.close()
    with open(smi_path, "w") as f:
        for n in names:
            f.write(n + "\n")
    print(len(names), "molecules", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "roundtrip_set.sdf",
         sys.argv[2] if len(sys.argv) > 2 else "roundtrip_set.smi")
