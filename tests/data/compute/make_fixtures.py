#!/usr/bin/python3
"""Regenerates the MMFF94 reference fixtures of the calculation driver's tests
with RDKit's MMFF94 (Debian's python3-rdkit), run once by hand:

    /usr/bin/python3 tests/data/compute/make_fixtures.py

Writes
  mmff_set.sdf        the molecules at a fixed geometry (ETKDG, fixed seed)
  mmff_set.ref        per molecule: MMFF94 types, partial charges, the energy
                      and its seven terms at that geometry (non-bonded
                      threshold 100 A), and whether all atoms lie within 10 A
  mmff_min.sdf        a smaller set, distorted from the RDKit MMFF94 minimum
  mmff_min.ref        per molecule: the RDKit MMFF94 minimised energy from the
                      distorted start
  mmff_protein.sdf    crambin (PDB 1CRN, tests/data/formats) with the hydrogens
                      Open Babel adds (`obabel -h`), at the crystal geometry
  mmff_protein.ref    its MMFF94 types, charges and terms, as mmff_set.ref

Reference file lines (whitespace separated):
  mol <name> <natoms> <within10>
  types <t1> ... <tn>
  charges <q1> ... <qn>
  energy <total> <bond> <angle> <strbnd> <oop> <torsion> <vdw> <ele>
  min <energy>                                  (mmff_min.ref only)
"""
import os
import random
import subprocess
import tempfile

from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))

MOLECULES = [
    # alkanes, alkenes, alkynes, aromatics
    ("ethane", "CC"), ("propane", "CCC"), ("butane", "CCCC"), ("isobutane", "CC(C)C"),
    ("neopentane", "CC(C)(C)C"), ("cyclopropane", "C1CC1"), ("cyclobutane", "C1CCC1"),
    ("cyclopentane", "C1CCCC1"), ("cyclohexane", "C1CCCCC1"), ("ethylene", "C=C"),
    ("propene", "CC=C"), ("butadiene", "C=CC=C"), ("acetylene", "C#C"), ("propyne", "CC#C"),
    ("benzene", "c1ccccc1"), ("toluene", "Cc1ccccc1"), ("naphthalene", "c1ccc2ccccc2c1"),
    ("styrene", "C=Cc1ccccc1"), ("biphenyl", "c1ccc(cc1)-c1ccccc1"),
    # oxygen
    ("water", "O"), ("methanol", "CO"), ("ethanol", "CCO"), ("dimethyl_ether", "COC"),
    ("phenol", "Oc1ccccc1"), ("formaldehyde", "C=O"), ("acetaldehyde", "CC=O"),
    ("acetone", "CC(C)=O"), ("formic_acid", "OC=O"), ("acetic_acid", "CC(O)=O"),
    ("methyl_acetate", "COC(C)=O"), ("acetate", "CC([O-])=O"), ("benzoic_acid", "OC(=O)c1ccccc1"),
    ("benzoate", "[O-]C(=O)c1ccccc1"), ("furan", "c1ccoc1"), ("tetrahydrofuran", "C1CCOC1"),
    ("dioxane", "C1COCCO1"), ("oxirane", "C1CO1"), ("acetylacetone", "CC(=O)CC(C)=O"),
    ("vanillin", "COc1cc(C=O)ccc1O"), ("menthol", "CC(C)C1CCC(C)CC1O"),
    ("camphor", "CC1(C)C2CCC1(C)C(=O)C2"), ("glucose", "OCC1OC(O)C(O)C(O)C1O"),
    ("ascorbic_acid", "OCC(O)C1OC(=O)C(O)=C1O"),
    # nitrogen
    ("methylamine", "CN"), ("dimethylamine", "CNC"), ("trimethylamine", "CN(C)C"),
    ("methylammonium", "C[NH3+]"), ("dimethylammonium", "C[NH2+]C"),
    ("tetramethylammonium", "C[N+](C)(C)C"), ("aniline", "Nc1ccccc1"),
    ("acetonitrile", "CC#N"), ("nitromethane", "C[N+](=O)[O-]"),
    ("nitrobenzene", "[O-][N+](=O)c1ccccc1"), ("formamide", "NC=O"), ("acetamide", "CC(N)=O"),
    ("n_methylacetamide", "CNC(C)=O"), ("dmf", "CN(C)C=O"), ("urea", "NC(N)=O"),
    ("guanidinium", "NC(N)=[NH2+]"), ("pyridine", "c1ccncc1"), ("pyridinium", "c1cc[nH+]cc1"),
    ("pyrrole", "c1cc[nH]c1"), ("imidazole", "c1c[nH]cn1"), ("imidazolium", "c1c[nH]c[nH+]1"),
    ("pyrimidine", "c1cncnc1"), ("pyrazine", "c1cnccn1"), ("indole", "c1ccc2[nH]ccc2c1"),
    ("quinoline", "c1ccc2ncccc2c1"), ("oxazole", "c1cocn1"), ("hydrazine", "NN"),
    ("hydroxylamine", "NO"), ("glycine", "NCC(O)=O"), ("glycine_zwitterion", "[NH3+]CC([O-])=O"),
    ("alanine_zwitterion", "C[C@H]([NH3+])C([O-])=O"), ("piperidine", "C1CCNCC1"),
    ("morpholine", "C1COCCN1"), ("piperazine", "C1CNCCN1"),
    # halogens, sulfur, phosphorus
    ("chloromethane", "CCl"), ("dichloromethane", "ClCCl"), ("chloroform", "ClC(Cl)Cl"),
    ("carbon_tetrachloride", "ClC(Cl)(Cl)Cl"), ("fluoromethane", "CF"),
    ("fluorobenzene", "Fc1ccccc1"), ("bromobenzene", "Brc1ccccc1"), ("iodomethane", "CI"),
    ("trifluoroethanol", "OCC(F)(F)F"), ("methanethiol", "CS"), ("dimethyl_sulfide", "CSC"),
    ("dimethyl_disulfide", "CSSC"), ("thiophene", "c1ccsc1"), ("thiazole", "c1cscn1"),
    ("dmso", "CS(C)=O"), ("dimethyl_sulfone", "CS(C)(=O)=O"),
    ("methanesulfonamide", "CS(N)(=O)=O"), ("trimethyl_phosphate", "COP(=O)(OC)OC"),
    ("dimethyl_phosphate", "COP([O-])(=O)OC"),
    # nucleobases
    ("uracil", "O=c1cc[nH]c(=O)[nH]1"), ("thymine", "Cc1c[nH]c(=O)[nH]c1=O"),
    ("cytosine", "Nc1cc[nH]c(=O)n1"), ("adenine", "Nc1ncnc2[nH]cnc12"),
    ("fluorouracil", "O=c1[nH]cc(F)c(=O)[nH]1"),
    # drug-like
    ("aspirin", "CC(=O)Oc1ccccc1C(O)=O"), ("paracetamol", "CC(=O)Nc1ccc(O)cc1"),
    ("ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(O)=O"), ("naproxen", "COc1ccc2cc(ccc2c1)C(C)C(O)=O"),
    ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"), ("theophylline", "Cn1c2nc[nH]c2c(=O)n(C)c1=O"),
    ("nicotine", "CN1CCCC1c1cccnc1"), ("lidocaine", "CCN(CC)CC(=O)Nc1c(C)cccc1C"),
    ("benzocaine", "CCOC(=O)c1ccc(N)cc1"), ("procaine", "CCN(CC)CCOC(=O)c1ccc(N)cc1"),
    ("diazepam", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc12"),
    ("diphenhydramine", "CN(C)CCOC(c1ccccc1)c1ccccc1"),
    ("propranolol", "CC(C)NCC(O)COc1cccc2ccccc12"), ("atenolol", "CC(C)NCC(O)COc1ccc(CC(N)=O)cc1"),
    ("salbutamol", "CC(C)(C)NCC(O)c1ccc(O)c(CO)c1"), ("dopamine", "NCCc1ccc(O)c(O)c1"),
    ("serotonin", "NCCc1c[nH]c2ccc(O)cc12"), ("histamine", "NCCc1c[nH]cn1"),
    ("phenylalanine", "NC(Cc1ccccc1)C(O)=O"), ("captopril", "CC(CS)C(=O)N1CCCC1C(O)=O"),
    ("metformin", "CN(C)C(=N)NC(N)=N"), ("sulfamethoxazole", "Cc1cc(NS(=O)(=O)c2ccc(N)cc2)no1"),
    ("trimethoprim", "COc1cc(Cc2cnc(N)nc2N)cc(OC)c1OC"),
    ("carbamazepine", "NC(=O)N1c2ccccc2C=Cc2ccccc12"), ("phenytoin", "O=C1NC(=O)C(N1)(c1ccccc1)c1ccccc1"),
    ("barbital", "CCC1(CC)C(=O)NC(=O)NC1=O"), ("ketoprofen", "CC(C(O)=O)c1cccc(c1)C(=O)c1ccccc1"),
    ("diclofenac", "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl"),
    ("metronidazole", "Cc1ncc([N+]([O-])=O)n1CCO"), ("isoniazid", "NNC(=O)c1ccncc1"),
    ("pyrazinamide", "NC(=O)c1cnccn1"), ("chloramphenicol", "OCC(NC(=O)C(Cl)Cl)C(O)c1ccc(cc1)[N+]([O-])=O"),
    ("ephedrine", "CNC(C)C(O)c1ccccc1"), ("amphetamine", "CC(N)Cc1ccccc1"),
    ("methylphenidate", "COC(=O)C(C1CCCCN1)c1ccccc1"), ("cocaine", "COC(=O)C1C(CC2CCC1N2C)OC(=O)c1ccccc1"),
    ("testosterone", "CC12CCC3C(CCC4=CC(=O)CCC34C)C1CCC2O"),
    ("estradiol", "CC12CCC3c4ccc(O)cc4CCC3C1CCC2O"),
    ("warfarin", "CC(=O)CC(c1ccccc1)c1c(O)c2ccccc2oc1=O"),
    ("imipramine", "CN(C)CCCN1c2ccccc2CCc2ccccc12"), ("haloperidol", "OC1(CCN(CCCC(=O)c2ccc(F)cc2)CC1)c1ccc(Cl)cc1"),
    ("acyclovir", "Nc1nc2n(COCCO)cnc2c(=O)[nH]1"), ("capsaicin", "COc1cc(CNC(=O)CCCCC=CC(C)C)ccc1O"),
    # a ring aromatic only through the rings beside it, found in a third pass
    ("coronene", "c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61"),
]

# Rigid or small molecules for the minimisation checks: from a distorted
# start both minimisers fall into the same basin.
MINIMISE = ["ethane", "butane", "methanol", "acetic_acid", "benzene", "n_methylacetamide",
            "pyridine", "methylammonium", "cyclohexane", "acetone", "water", "acetate",
            "imidazole", "caffeine", "aspirin", "paracetamol", "dmso", "chloroform"]

TERMS = ["Bond", "Angle", "StretchBend", "Oop", "Torsion", "VdW", "Ele"]


def term_energies(mol, conf_id=-1):
    out = []
    for t in [None] + TERMS:
        props = AllChem.MMFFGetMoleculeProperties(mol)
        if t is not None:
            for u in TERMS:
                getattr(props, "SetMMFF%sTerm" % u)(u == t)
        ff = AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=100.0,
                                               confId=conf_id)
        out.append(ff.CalcEnergy())
    return out


def within(mol, limit=10.0):
    pos = mol.GetConformer().GetPositions()
    n = len(pos)
    for i in range(n):
        for j in range(i + 1, n):
            d = sum((pos[i][k] - pos[j][k]) ** 2 for k in range(3)) ** 0.5
            if d >= limit:
                return 0
    return 1


def round_coordinates(mol):
    """The SDF file holds 4 decimals: the reference is computed on those."""
    conf = mol.GetConformer()
    for i in range(mol.GetNumAtoms()):
        p = conf.GetAtomPosition(i)
        conf.SetAtomPosition(i, (round(p.x, 4), round(p.y, 4), round(p.z, 4)))


def record(mol, name):
    props = AllChem.MMFFGetMoleculeProperties(mol)
    n = mol.GetNumAtoms()
    lines = ["mol %s %d %d" % (name, n, within(mol)),
             "types " + " ".join(str(props.GetMMFFAtomType(i)) for i in range(n)),
             "charges " + " ".join("%.6f" % props.GetMMFFPartialCharge(i) for i in range(n)),
             "energy " + " ".join("%.8f" % e for e in term_energies(mol))]
    return lines


def main():
    made = {}
    set_sdf = Chem.SDWriter(os.path.join(HERE, "mmff_set.sdf"))
    set_ref = []
    for name, smi in MOLECULES:
        mol = Chem.AddHs(Chem.MolFromSmiles(smi))
        if AllChem.EmbedMolecule(mol, randomSeed=0xC0FFEE) != 0:
            raise SystemExit("no embedding for " + name)
        if not AllChem.MMFFHasAllMoleculeParams(mol):
            raise SystemExit("no MMFF94 parameters for " + name)
        mol.SetProp("_Name", name)
        round_coordinates(mol)
        set_sdf.write(mol)
        set_ref += record(mol, name)
        made[name] = mol
    set_sdf.close()
    with open(os.path.join(HERE, "mmff_set.ref"), "w") as f:
        f.write("# RDKit %s MMFF94, non-bonded threshold 100 A; see make_fixtures.py\n"
                % Chem.rdBase.rdkitVersion)
        f.write("\n".join(set_ref) + "\n")

    rnd = random.Random(20261215)
    min_sdf = Chem.SDWriter(os.path.join(HERE, "mmff_min.sdf"))
    min_ref = []
    for name in MINIMISE:
        mol = Chem.Mol(made[name])
        AllChem.MMFFOptimizeMolecule(mol, maxIters=20000, nonBondedThresh=100.0)
        conf = mol.GetConformer()
        for i in range(mol.GetNumAtoms()):
            p = conf.GetAtomPosition(i)
            conf.SetAtomPosition(i, (p.x + rnd.uniform(-0.12, 0.12), p.y + rnd.uniform(-0.12, 0.12),
                                     p.z + rnd.uniform(-0.12, 0.12)))
        round_coordinates(mol)
        min_sdf.write(mol)
        lines = record(mol, name)
        opt = Chem.Mol(mol)
        props = AllChem.MMFFGetMoleculeProperties(opt)
        ff = AllChem.MMFFGetMoleculeForceField(opt, props, nonBondedThresh=100.0)
        ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-12)
        lines.append("min %.8f" % ff.CalcEnergy())
        min_ref += lines
    min_sdf.close()
    with open(os.path.join(HERE, "mmff_min.ref"), "w") as f:
        f.write("# RDKit %s MMFF94 minimised energies from the distorted starts of mmff_min.sdf\n"
                % Chem.rdBase.rdkitVersion)
        f.write("\n".join(min_ref) + "\n")


def protein():
    pdb = os.path.join(HERE, "..", "formats", "1CRN.pdb")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "crambin.sdf")
        subprocess.run(["obabel", pdb, "-h", "-O", out], check=True, capture_output=True)
        mol = Chem.MolFromMolFile(out, removeHs=False)
    if mol is None or not AllChem.MMFFHasAllMoleculeParams(mol):
        raise SystemExit("crambin: no MMFF94 parameters")
    mol.SetProp("_Name", "crambin")
    w = Chem.SDWriter(os.path.join(HERE, "mmff_protein.sdf"))
    w.write(mol)
    w.close()
    with open(os.path.join(HERE, "mmff_protein.ref"), "w") as f:
        f.write("# RDKit %s MMFF94, non-bonded threshold 100 A; crambin with Open Babel's "
                "hydrogens; see make_fixtures.py\n" % Chem.rdBase.rdkitVersion)
        f.write("\n".join(record(mol, "crambin")) + "\n")


if __name__ == "__main__":
    main()
    protein()
