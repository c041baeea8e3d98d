#!/usr/bin/python3
"""Writes tests/data/formats/charge_set.sdf: drug-like and charged molecules
(zwitterions, N-oxides, nitro groups, sulfonates, phosphates, metal salts,
quaternary ammonium ions) with hydrogens and ETKDG + MMFF94 geometry, each
record named by RDKit's canonical isomeric SMILES of its geometry.

Run with the system python that has RDKit: /usr/bin/python3 make_charge_set.py OUT.sdf
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

DRUGS = [
    "CC(=O)Oc1ccccc1C(=O)O", "CC(=O)Nc1ccc(O)cc1", "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O",
    "Cn1cnc2c1c(=O)n(C)c(=O)n2C", "CN1CC[C@]23c4c5ccc(O)c4O[C@H]2[C@@H](O)C=C[C@H]3[C@H]1C5",
    "COc1ccc2nccc([C@@H](O)[C@@H]3C[C@@H]4CCN3C[C@@H]4C=C)c2c1",
    "C[C@H](N)C(=O)O", "N[C@@H](Cc1ccccc1)C(=O)O", "CC(C)[C@H](N)C(=O)O",
    "O=C(O)C[C@H](N)C(=O)O", "NCCCC[C@H](N)C(=O)O", "N=C(N)NCCC[C@H](N)C(=O)O",
    "CSCC[C@H](N)C(=O)O", "O=C(O)[C@@H]1CCCN1", "N[C@@H](Cc1c[nH]c2ccccc12)C(=O)O",
    "N[C@@H](Cc1ccc(O)cc1)C(=O)O", "N[C@@H](CO)C(=O)O", "C[C@@H](O)[C@H](N)C(=O)O",
    "N[C@@H](Cc1cnc[nH]1)C(=O)O", "NC(=O)CC[C@H](N)C(=O)O",
    "CC(=O)N[C@@H](CS)C(=O)O", "C/C=C/C(=O)O", "C/C=C\\C(=O)O", "F/C=C/F", "Cl/C=C\\Cl",
    "CCOC(=O)/C=C/c1ccccc1", "OC(=O)/C=C\\C(=O)O", "OC(=O)/C=C/C(=O)O",
    "CC1=C(C(=O)OC)[C@@H](c2cccc([N+](=O)[O-])c2)C(C(=O)OC)=C1C",
    "CN(C)CCCN1c2ccccc2CCc2ccccc21", "CN1CCN(CC1)c1ccc2c(c1)N=C(c1ccccc1)c1ccccc1O2",
    "O=C(O)c1ccccc1O", "CC(C)NC[C@H](O)COc1cccc2ccccc12", "CC(C)NC[C@@H](O)c1ccc(O)c(O)c1",
    "CNC[C@H](O)c1ccc(O)c(O)c1", "NCCc1ccc(O)c(O)c1", "NCCc1c[nH]c2ccc(O)cc12",
    "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc21", "Clc1ccc2c(c1)C(c1ccccc1)=NCC(=O)N2",
    "CC(=O)OCC(=O)[C@@]12OC(C)(C)O[C@@H]1C[C@H]1[C@@H]3CCC4=CC(=O)C=C[C@]4(C)[C@H]3[C@@H](O)C[C@@]12C",
    "C[C@]12CC[C@H]3[C@@H](CC=C4C[C@@H](O)CC[C@@]43C)[C@@H]1CC[C@@H]2[C@H](C)CCCC(C)C",
    "C[C@]12CC[C@@H]3c4ccc(O)cc4CC[C@H]3[C@@H]1CC[C@@H]2O",
    "CC12CCC3C(CCC4=CC(=O)CCC34C)C1CCC2O", "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
    "OC[C@H]1OC(O)[C@H](O)[C@@H](O)[C@@H]1O", "OC[C@@H](O)[C@@H](O)[C@H](O)[C@H](O)CO",
    "CC(C)(C)NC[C@H](O)c1ccc(O)c(CO)c1", "COc1ccc(C[C@@H](C)NC[C@H](O)c2ccc(O)c(NC=O)c2)cc1",
    "CC1(C)S[C@@H]2[C@H](NC(=O)Cc3ccccc3)C(=O)N2[C@H]1C(=O)O",
    "CC1(C)S[C@@H]2[C@H](NC(=O)[C@H](N)c3ccccc3)C(=O)N2[C@H]1C(=O)O",
    "Nc1ccc(cc1)S(N)(=O)=O", "Cc1onc(NS(=O)(=O)c2ccc(N)cc2)c1", "CC(=O)Nc1nnc(S(N)(=O)=O)s1",
    "NS(=O)(=O)c1cc2c(cc1Cl)NCNS2(=O)=O", "CCCCc1oc2ccccc2c1C(=O)c1cc(I)c(OCCN(CC)CC)c(I)c1",
    "CCN(CC)CC(=O)Nc1c(C)cccc1C", "CCCCN1CCCC[C@H]1C(=O)Nc1c(C)cccc1C", "CCOC(=O)c1ccc(N)cc1",
    "CN1[C@H]2CC[C@@H]1[C@H](C(=O)OC)[C@H](OC(=O)c1ccccc1)C2", "CN1CCC[C@H]1c1cccnc1",
    "O=C1N=C(O)C(c2ccccc2)(CC)C(=O)N1", "CCC1(c2ccccc2)C(=O)NC(=O)NC1=O", "O=C1NC(=O)C(c2ccccc2)(c2ccccc2)N1",
    "NC(=O)N1c2ccccc2C=Cc2ccccc21", "CCCC(CCC)C(=O)O", "OC(=O)CC(O)(CC(=O)O)C(=O)O",
    "CN(C)C(=N)N=C(N)N", "NC(=N)c1ccc(cc1)C(=O)O", "Oc1ccc(cc1)[C@@H]1CC(=O)c2c(O)cc(O)cc2O1",
    "O=c1cc(-c2ccc(O)c(O)c2)oc2cc(O)cc(O)c12", "COc1cc(C=O)ccc1O", "COc1cc(/C=C/C(=O)O)ccc1O",
    "C=CC(=O)N", "CC(=C)C(=O)OC", "OCCN1CCN(CC1)CCCN1c2ccccc2Sc2ccc(Cl)cc21",
    "CN(C)CCCN1c2ccccc2Sc2ccc(Cl)cc21", "Fc1ccc(cc1)C(=O)CCCN1CCC(O)(CC1)c1ccc(Cl)cc1",
    "CC(C)(C)c1ccc(cc1)C(O)CCCN1CCC(CC1)C(O)(c1ccccc1)c1ccccc1",
    "O=C(O)c1cn(C2CC2)c2cc(N3CCNCC3)c(F)cc2c1=O", "CC[C@H](C)[C@H](NC(=O)[C@@H](N)CC(C)C)C(=O)O",
    "Cc1ncc([N+](=O)[O-])n1CCO", "O=[N+]([O-])c1ccc(cc1)C(=O)O", "O=[N+]([O-])c1ccccc1",
    "Cc1c(cc(cc1[N+](=O)[O-])[N+](=O)[O-])[N+](=O)[O-]", "O=[N+]([O-])OCC(CO[N+](=O)[O-])O[N+](=O)[O-]",
    "C[N+](C)(C)CCO", "C[N+](C)(C)CC(=O)[O-]", "C[N+](C)(C)C[C@H](O)CC(=O)[O-]",
    "CC(=O)OCC[N+](C)(C)C", "C[N+]1(C)CCCC1", "CCCCCCCCCCCCCCCC[N+](C)(C)C",
    "C[N+](C)(C)c1ccccc1", "c1ccc(cc1)C[N+](C)(C)CCCCCCCCCCCC", "[O-][n+]1ccccc1", "C[N+](C)([O-])CCCCCCCCCCCC",
    "[O-][n+]1ccc(cc1)C(=O)O", "Cc1cc[n+]([O-])cc1", "[O-][n+]1c(C)cccc1C", "C[N+]1([O-])CCOCC1",
    "CS(=O)(=O)[O-].[Na+]", "Cc1ccc(cc1)S(=O)(=O)[O-].[Na+]", "CCCCCCCCCCCCOS(=O)(=O)[O-].[Na+]",
    "OCCS(=O)(=O)[O-].[K+]", "NCCS(=O)(=O)O", "[NH3+]CCS(=O)(=O)[O-]", "O=S(=O)([O-])c1ccc(N)cc1",
    "C[C@H]([NH3+])C(=O)[O-]", "[NH3+]CC(=O)[O-]", "CC(C)[C@H]([NH3+])C(=O)[O-]",
    "[NH3+][C@@H](Cc1ccccc1)C(=O)[O-]", "[O-]C(=O)[C@@H]1CCC[NH2+]1", "[NH3+]CCCC[C@H]([NH3+])C(=O)[O-]",
    "NC(=[NH2+])NCCC[C@H]([NH3+])C(=O)[O-]", "[O-]C(=O)C[C@H]([NH3+])C(=O)[O-]", "[O-]C(=O)CC[C@H]([NH3+])C(=O)O",
    "[NH3+][C@@H](Cc1c[nH]c2ccccc12)C(=O)[O-]", "[NH3+][C@@H](CS)C(=O)[O-]", "[NH3+]CCCC(=O)[O-]",
    "OP(=O)(O)O", "COP(=O)([O-])[O-]", "OC[C@H]1O[C@@H](n2cnc3c(N)ncnc32)[C@H](O)[C@@H]1O",
    "Nc1ncnc2c1ncn2[C@@H]1O[C@H](COP(=O)([O-])[O-])[C@@H](O)[C@H]1O",
    "Nc1ncnc2c1ncn2[C@@H]1O[C@H](COP(=O)([O-])OP(=O)([O-])OP(=O)([O-])[O-])[C@@H](O)[C@H]1O",
    "OC[C@H]1O[C@H](OP(=O)([O-])[O-])[C@H](O)[C@@H](O)[C@@H]1O", "C[N+](C)(C)CCOP(=O)([O-])OC",
    "CCOP(=O)(OCC)Oc1ccc([N+](=O)[O-])cc1", "COP(=S)(OC)Oc1ccc([N+](=O)[O-])cc1",
    "O=P([O-])([O-])OC[C@@H](O)CO", "[O-]P(=O)([O-])[O-].[Na+].[Na+].[Na+]", "OP(=O)([O-])[O-].[K+].[K+]",
    "CC(=O)[O-].[Na+]", "CC(=O)[O-].CC(=O)[O-].[Ca+2]", "CC(=O)[O-].CC(=O)[O-].[Mg+2]", "[Na+].[Cl-]",
    "[K+].[Br-]", "[Li+].CC(C)(C)C(=O)[O-]", "O=C([O-])c1ccccc1.[Na+]", "O=C([O-])C(O)C(O)C(=O)[O-].[K+].[Na+]",
    "[Cl-].C[N+](C)(C)C", "[Br-].CCCC[N+](CCCC)(CCCC)CCCC", "[I-].C[N+](C)(C)C", "[Cl-].[NH4+]",
    "[Cl-].CC[NH3+]", "[Cl-].C[NH2+]C", "[Cl-].C[NH+](C)CCCN1c2ccccc2Sc2ccc(Cl)cc21",
    "OC(=O)CC(O)(CC(=O)[O-])C(=O)[O-].[Na+].[Na+]", "[O-]C(=O)CCCCC(=O)[O-].[Zn+2]",
    "[Cu+2].[O-]S(=O)(=O)[O-]", "[Fe+2].[Cl-].[Cl-]", "[Ca+2].[O-]C(=O)C(=O)[O-]",
    "c1cc[n+](cc1)C", "C[n+]1ccccc1.[I-]", "Cn1cc[n+](C)c1.[Cl-]", "CCn1cc[n+](C)c1.F[B-](F)(F)F",
    "C[S+](C)C.[I-]", "c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)C.[Br-]", "[O-][N+](=O)C", "[O-][N+](=O)CC",
    "C1=CC=[N+]([O-])C=C1", "O=[N+]([O-])c1ccc(O)cc1", "Nc1ccc([N+](=O)[O-])cc1", "[O-][N+](=O)c1cccc2ccccc12",
    "CC(C)(C)[N+]([O-])=Cc1ccccc1", "C=[N+]([O-])C", "[O-]C(=O)c1ccccc1O", "[O-]C(=O)/C=C/C(=O)[O-]",
    "C[C@@H](C(=O)[O-])c1ccc(CC(C)C)cc1", "[NH3+]C[C@H]1CC[C@H](CC1)C(=O)[O-]",
    "C[NH+]1CCC[C@H]1c1cccnc1", "C[NH+](C)CCC=C1c2ccccc2CCc2ccccc12", "[NH3+]CCc1ccc(O)c(O)c1",
    "Oc1ccc(cc1)C[C@H]([NH3+])C(=O)[O-]", "CC(C)(C)OC(=O)N[C@@H](C)C(=O)O", "C[C@@H](O)C(=O)[O-]",
    "C[C@H](O)C(=O)[O-]", "[O-]C(=O)[C@H](O)[C@@H](O)C(=O)[O-]", "[O-]S(=O)(=O)c1ccccc1", "[O-]S(=O)(=O)C(F)(F)F",
    "CC(C)c1ccc(cc1)S(=O)(=O)[O-]", "[O-]S(=O)(=O)OCC", "CN1C=NC2=C1C(=O)N(C)C(=O)N2C",
]

# Charged groups and the scaffolds that carry them, for the combinations.
GROUPS = ["C(=O)[O-]", "[NH3+]", "[N+](C)(C)C", "[N+](=O)[O-]", "S(=O)(=O)[O-]",
          "OP(=O)([O-])[O-]", "[NH+](C)C", "OS(=O)(=O)[O-]"]
SCAFFOLDS = ["c1ccc({})cc1", "Cc1ccc({})cc1", "Oc1ccc({})cc1", "C[C@H]({})CC", "C[C@@H]({})c1ccccc1",
             "O[C@@H]1CC[C@H]({})CC1", "C/C=C/C{}", "C/C=C\\C{}", "c1ccc2cc({})ccc2c1", "FC(F)(F)c1cc({})ccc1",
             "c1ccncc1{}", "CC(C)(C)C{}", "N#Cc1ccc({})cc1", "COc1ccc(C{})cc1", "O=C1CC[C@H]({})N1",
             "c1csc({})c1", "C1CCN(CC1)CC{}", "OC[C@H](O)[C@H]({})C", "Clc1ccc(cc1Cl)C{}",
             "c1ccc(cc1)C(=O)N[C@@H](C){}", "c1ccc2[nH]ccc2c1C{}", "NC(=O)c1ccc({})cc1",
             "CC(=O)c1ccc({})s1", "Brc1cccc({})c1", "C[C@@H]1CC[C@H](CC1){}"]
COUNTER = {"C(=O)[O-]": ".[Na+]", "S(=O)(=O)[O-]": ".[K+]", "[N+](C)(C)C": ".[Cl-]",
           "OP(=O)([O-])[O-]": ".[Mg+2]", "[NH3+]": ".[Br-]"}


def combinations():
    out = []
    for s in SCAFFOLDS:
        for g in GROUPS:
            out.append(s.format(g))
            if g in COUNTER and SCAFFOLDS.index(s) % 4 == 0:
                out.append(s.format(g) + COUNTER[g])
    return out


def main(path):
    seen = set()
    writer = Chem.SDWriter(path)
    writer.SetKekulize(True)
    kept = 0
    for smi in DRUGS + combinations():
        mol = Chem.MolFromSmiles(smi)
        if mol is None:
            print("unreadable:", smi, file=sys.stderr)
            continue
        can = Chem.MolToSmiles(mol)
        if can in seen:
            continue
        seen.add(can)
        molh = Chem.AddHs(mol)
        params = AllChem.ETKDGv3()
        params.randomSeed = 0xC0FFEE
        if AllChem.EmbedMolecule(molh, params) != 0:
            print("no geometry:", smi, file=sys.stderr)
            continue
        if AllChem.MMFFHasAllMoleculeParams(molh):
            AllChem.MMFFOptimizeMolecule(molh, maxIters=500)
        Chem.AssignStereochemistryFrom3D(molh)
        # The name: the molecule as the geometry has it, centres the SMILES
        # left open included.
        heavy = Chem.RemoveHs(molh)
        Chem.AssignStereochemistryFrom3D(heavy)
        molh.SetProp("_Name", Chem.MolToSmiles(heavy))
        writer.write(molh)
        kept += 1
    writer.close()
    print(kept, "molecules", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "charge_set.sdf")
