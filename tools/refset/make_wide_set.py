#!/usr/bin/python3
"""Writes a wide SDF set of charged and unusual molecules to check the
program's readers and writers on (not a test fixture: the molecules of it
that showed a fault went into make_roundtrip_set.py): anions, cations,
zwitterions, N-oxides, nitro compounds, nitrones, azides, diazo compounds,
isocyanides, ylides, sulfoxides, sulfones, sulfonamides, hypervalent
phosphorus and sulfur, metal salts and complexes, stereocentres and E/Z
double bonds (oximes, hydrazones, imines with =NH).

Records as make_roundtrip_set.py writes them (hydrogens, ETKDG geometry,
MMFF94 minimised where RDKit has the parameters, named by RDKit's canonical
isomeric SMILES of that geometry). Molecules already in the given SDF files
(the fixtures) are left out, so that the set is new.

    /usr/bin/python3 make_wide_set.py OUT.sdf [FIXTURE.sdf ...]
"""
import sys

from rdkit import Chem, RDLogger

from make_roundtrip_set import record

RDLogger.DisableLog("rdApp.*")

ANIONS = [
    # carboxylates
    "CCCC(=O)[O-]", "CCCCCCCC(=O)[O-]", "[O-]C(=O)c1ccccc1O", "[O-]C(=O)c1ccc(N)cc1",
    "[O-]C(=O)c1ccc(cc1)[N+](=O)[O-]", "[O-]C(=O)C[C@H](O)C(=O)[O-]", "[O-]C(=O)/C=C/C(=O)[O-]",
    "[O-]C(=O)/C=C\\C(=O)[O-]", "[O-]C(=O)c1ccco1", "[O-]C(=O)c1cccs1", "[O-]C(=O)c1ccc[nH]1",
    "C[C@H](O)C(=O)[O-]", "C[C@@H](O)C(=O)[O-]", "[O-]C(=O)CC(O)(CC(=O)[O-])C(=O)[O-]",
    "[O-]C(=O)C1CC1", "[O-]C(=O)/C=C/c1ccccc1", "[O-]C(=O)CN(CC(=O)[O-])CC(=O)[O-]",
    # phenolates
    "[O-]c1ccc(O)cc1", "[O-]c1ccc(C=O)cc1", "[O-]c1ccccc1C(=O)OC", "[O-]c1cc([N+](=O)[O-])cc([N+](=O)[O-])c1",
    "Cc1cc(C)c([O-])c(C)c1", "[O-]c1ccc2ccccc2c1", "[O-]c1ccc(F)cc1",
    # alkoxides
    "CCC[O-]", "CC(C)[O-]", "[O-]C[C@@H](C)CC", "[O-]Cc1ccccc1", "FC(F)(F)C[O-]", "C1CC[C@H]([O-])C1",
    # sulfonates and sulfates
    "[O-]S(=O)(=O)C(F)(F)F", "CCS(=O)(=O)[O-]", "[O-]S(=O)(=O)c1ccccc1", "[O-]S(=O)(=O)c1ccc(N)cc1",
    "CCCCCCCCCCCCOS(=O)(=O)[O-]", "[O-]S(=O)(=O)CCN1CCOCC1", "[O-]S(=O)(=O)c1ccc2ccccc2c1",
    # phosphates and phosphonates
    "CCOP(=O)([O-])[O-]", "COP(=O)([O-])[O-]", "[O-]P(=O)(OC)OC", "[O-]P(=O)(Oc1ccccc1)Oc1ccccc1",
    "CC(=O)OP(=O)([O-])[O-]", "[O-]P(=O)([O-])CP(=O)([O-])[O-]", "OC[C@H]1O[C@@H](OP(=O)([O-])[O-])[C@H](O)[C@@H](O)[C@@H]1O",
    "[O-]P([O-])(=O)OCC(O)CO",
    # enolates
    "C=C([O-])C", "CC([O-])=CC(=O)C", "C/C=C(\\[O-])C", "[O-]C1=CCCCC1", "CC(=O)/C=C(/[O-])c1ccccc1",
    "CCOC(=O)[CH-]C(=O)OCC", "N#C[CH-]C#N", "[O-]/C(=C\\C(=O)OC)C",
    # thiolates
    "CCC[S-]", "[S-]c1ccc(C)cc1", "[S-]CC[S-]", "[S-]C[C@H](N)C(=O)O", "CC(=O)[S-]", "[S-]c1ncccc1",
    # other anions
    "C[N-]S(=O)(=O)c1ccccc1", "[N-]1C=CC=C1", "[n-]1cccc1", "[n-]1ccnc1", "c1ccc2[n-]ccc2c1",
    "[O-][N+](=O)[O-]", "CC(=O)N[O-]", "[O-]C#N", "[S-]C#N", "[N-]=[N+]=[N-]",
]
CATIONS = [
    # ammonium
    "CC[NH3+]", "CC[NH2+]CC", "CC[NH+](CC)CC", "C1CC[NH2+]CC1", "c1ccc(cc1)[NH3+]", "C[N+](C)(C)c1ccccc1",
    "C[N+]1(C)CCCC1", "C[N@+]1(CC)CCC[C@@H]1C", "[NH3+]CC[NH3+]", "C[C@@H]([NH3+])c1ccccc1",
    "C[C@H]([NH3+])c1ccccc1", "CC[N+]12CCC(CC1)CC2",
    # iminium
    "C[N+](C)=CC", "CC(C)=[N+](C)C", "C1CC[N+](=C1)C", "C[N+](C)=Cc1ccccc1", "C/C=[NH+]/C",
    "C/C(=[NH+]\\C)c1ccccc1", "C[N+]1=CCCC1",
    # pyridinium and other aromatic cations
    "c1cc[nH+]cc1", "C[n+]1ccccc1", "CC[n+]1ccc(C)cc1", "C[n+]1cccc2ccccc21", "Cn1cc[n+](C)c1",
    "CCn1cc[n+](C)c1", "C[n+]1ccccc1C(=O)N", "c1ccc(cc1)[n+]1ccccc1", "C[n+]1cccc(c1)C(N)=O",
    "C[n+]1ccc2ccccc2c1", "c1ccc2c(c1)cc[nH+]2",
    # guanidinium and amidinium
    "NC(N)=[NH2+]", "CNC(=[NH2+])N", "NC(=[NH2+])c1ccccc1", "CN(C)C(=[N+](C)C)N(C)C",
    "NC(=[NH2+])NCCC[C@H](N)C(=O)O", "CC(N)=[NH2+]",
    # sulfonium, oxonium, phosphonium
    "CC[S+](CC)CC", "C[S+](C)Cc1ccccc1", "C[S+]1CCCC1", "c1ccc(cc1)[S+](c1ccccc1)c1ccccc1",
    "C[S@+](CC)c1ccccc1", "CC[P+](CC)(CC)CC", "C[P+](c1ccccc1)(c1ccccc1)c1ccccc1",
    "OC[P+](CO)(CO)CO", "CCCC[P+](CCCC)(CCCC)CCCC", "C[O+](C)C", "c1ccc(cc1)[N+]#N",
    "C[P@+](CC)(c1ccccc1)Cc1ccccc1",
]
ZWITTERIONS = [
    "[NH3+]CCC(=O)[O-]", "[NH3+]CCCC(=O)[O-]", "C[C@H]([NH3+])C(=O)[O-]", "CC(C)[C@H]([NH3+])C(=O)[O-]",
    "[NH3+][C@@H](Cc1ccccc1)C(=O)[O-]", "[NH3+][C@@H](Cc1ccc(O)cc1)C(=O)[O-]",
    "[NH3+][C@@H](Cc1c[nH]c2ccccc12)C(=O)[O-]", "[NH3+][C@@H](CS)C(=O)[O-]",
    "NC(=[NH2+])NCCC[C@H]([NH3+])C(=O)[O-]", "[O-]C(=O)[C@@H]1CCC[NH2+]1", "NC(=O)C[C@H]([NH3+])C(=O)[O-]",
    "C[N+](C)(C)C[C@H](O)CC(=O)[O-]", "[NH3+]CCOP(=O)([O-])O", "[O-]C(=O)c1cccc[n+]1C",
    "[O-]S(=O)(=O)CC[NH3+]", "C[N+](C)(C)CC[S-]", "[O-]c1ccc(cc1)C[C@H]([NH3+])C(=O)O",
    "CC(C)C[C@H]([NH3+])C(=O)N[C@@H](Cc1ccccc1)C(=O)[O-]", "[NH3+]CC(=O)N[C@@H](C)C(=O)NCC(=O)[O-]",
    "[O-]C(=O)C[n+]1ccccc1",
]
N_OXIDES_NITRO_NITRONES = [
    "[O-][n+]1ccccc1", "[O-][n+]1ccccc1C(=O)O", "[O-][n+]1ccc(C)cc1", "[O-][n+]1ccccc1Cl",
    "[O-][n+]1ccc2ccccc2c1", "[O-][N+]1(C)CCOCC1", "C[N+](C)([O-])CCCCCCCCCCCC",
    "C[N+](C)([O-])CC=C", "[O-][n+]1ccnc2ccccc21",
    "O=[N+]([O-])CCC", "O=[N+]([O-])c1ccccc1", "O=[N+]([O-])c1ccc(N)cc1", "O=[N+]([O-])c1ccc(O)cc1",
    "O=[N+]([O-])c1ccccc1C(=O)O", "Cc1c(cc(cc1[N+](=O)[O-])[N+](=O)[O-])[N+](=O)[O-]",
    "O=[N+]([O-])C[C@H](C)c1ccccc1", "O=[N+]([O-])/C=C/c1ccccc1", "O=[N+]([O-])c1ccco1",
    "O=[N+]([O-])c1cn(C)cn1", "O=[N+]([O-])OCC(CO[N+](=O)[O-])O[N+](=O)[O-]",
    "CC/[N+]([O-])=C/C", "C/[N+]([O-])=C/C(C)C", "CC(C)(C)/[N+]([O-])=C\\c1ccccc1",
    "[O-][N+]1=CC(C)(C)CC1", "C/[N+]([O-])=C/c1ccco1",
]
AZIDES_DIAZO_ISO = [
    "[N-]=[N+]=NCCC", "[N-]=[N+]=NCCO", "[N-]=[N+]=Nc1ccc(C)cc1", "[N-]=[N+]=Nc1ccc(cc1)C(=O)O",
    "[N-]=[N+]=NC[C@@H](O)CO", "[N-]=[N+]=NCc1ccccc1", "[N-]=[N+]=NP(=O)(c1ccccc1)c1ccccc1",
    "[N-]=[N+]=CC(=O)c1ccccc1", "[N-]=[N+]=CC(=O)OC", "[N-]=[N+]=C1C(=O)CCCC1=O", "CC(=[N+]=[N-])c1ccccc1",
    "[N-]=[N+]=C[Si](C)(C)C",
    "[C-]#[N+]CC", "[C-]#[N+]C1CCCCC1", "[C-]#[N+]c1ccc(Cl)cc1", "[C-]#[N+]CS(=O)(=O)c1ccc(C)cc1",
    "[C-]#[N+]C[C@@H](C)O", "[C-]#[N+]CC#N",
]
YLIDES = [
    "CC[P+](c1ccccc1)(c1ccccc1)[CH-]C", "C[P+](c1ccccc1)(c1ccccc1)[CH-]C(=O)C",
    "c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)[CH-]C#N", "C[S+](C)(=O)[CH-]C(=O)C", "C[S+](C)[CH-]C(=O)OC",
    "C[N+](C)(C)[CH-]C(=O)OC", "C[N+](C)(C)[N-]S(=O)(=O)c1ccccc1", "[O-]C(=O)[CH-][n+]1ccccc1",
    "CC(C)(C)[S+](C)[CH2-]", "c1ccc(cc1)[As+](c1ccccc1)(c1ccccc1)[CH2-]",
    "C[P+](C)(C)[N-]c1ccccc1", "c1ccc(cc1)[P+](c1ccccc1)(c1ccccc1)[N-]S(=O)(=O)C",
]
SULFUR_PHOSPHORUS = [
    # sulfoxides, sulfones, sulfonamides, sulfoximines
    "CC[S@@](=O)c1ccccc1", "CC[S@](=O)c1ccccc1", "C[S@](=O)c1ccc(cc1)C(=O)O", "O=S1CCCC1",
    "C[S@@](=O)C[C@@H](C)O", "CC(C)[S@@](=O)c1ccccc1", "C=CC[S@](=O)C", "O=S(CC)CC",
    "CS(C)(=O)=O", "CS(=O)(=O)c1ccccc1", "O=S1(=O)CCCC1", "O=S(=O)(c1ccccc1)c1ccccc1", "CC(=O)CS(=O)(=O)C",
    "NS(=O)(=O)c1ccccc1", "CS(=O)(=O)NC", "CN(C)S(=O)(=O)c1ccc(C)cc1", "NS(=O)(=O)c1ccc(N)cc1",
    "O=S(=O)(Nc1ccccc1)c1ccccc1", "Cc1ccc(cc1)S(=O)(=O)N1CCCC1", "NS(=O)(=O)N",
    "C[S@@](=N)(=O)c1ccccc1", "CS(=O)(=O)Cl", "CS(=O)(=O)F", "FS(F)(F)(F)(F)F", "ClS(Cl)(=O)=O",
    "CS(C)=S", "COS(=O)(=O)OC", "CC[S@@](=O)OC", "O=S(=O)(O)O", "O=S(O)c1ccccc1",
    # hypervalent phosphorus
    "O=P(c1ccccc1)(c1ccccc1)c1ccccc1", "CP(C)(C)=O", "COP(=O)(OC)OC", "CCOP(=O)(OCC)C#N",
    "S=P(c1ccccc1)(c1ccccc1)c1ccccc1", "COP(=S)(OC)Oc1ccc(cc1)[N+](=O)[O-]", "ClP(Cl)(Cl)=O",
    "FP(F)(F)(F)F", "ClP(Cl)(Cl)(Cl)Cl", "F[P-](F)(F)(F)(F)F", "CCOP(=O)(CC)OCC",
    "C[P@](=O)(OC)c1ccccc1", "NP(N)(N)=O", "CN(C)P(=O)(N(C)C)N(C)C", "OP(=O)(O)O", "O=P(O)(O)CCN",
    "C=P(c1ccccc1)(c1ccccc1)c1ccccc1",
]
METALS = [
    # simple salts
    "[Na+].[Cl-]", "[K+].[Br-]", "[Li+].[F-]", "[Li+].[Cl-]", "[Mg+2].[Cl-].[Cl-]", "[Ca+2].[Cl-].[Cl-]",
    "[Ca+2].[F-].[F-]", "[Mg+2].[Br-].[Br-]", "[K+].[I-]", "[Na+].[I-]",
    # organic salts
    "CC(=O)[O-].[Na+]", "[K+].[O-]C(=O)c1ccccc1", "[Li+].CC(C)[O-]", "[Na+].C[O-]",
    "[Ca+2].CC(=O)[O-].CC(=O)[O-]", "[Mg+2].[O-]S(=O)(=O)[O-]", "[Na+].[Na+].[O-]C(=O)C(=O)[O-]",
    "[K+].CC[S-]", "[Na+].[O-]S(=O)(=O)c1ccc(C)cc1", "[Li+].[O-]C(=O)[C@@H](N)CC(=O)O",
    "[Na+].[Na+].[O-]P(=O)([O-])OC", "[Na+].[O-][N+](=O)c1ccccc1", "[K+].[O-]C(=O)/C=C/C(=O)O",
    "[Ca+2].[O-]C(=O)[C@@H](O)[C@H](O)C(=O)[O-]",
    # sandwich and half-sandwich in the ionic form
    "C[C-]1C=CC=C1.C[C-]1C=CC=C1.[Fe+2]", "[CH-]1C=CC=C1.[CH-]1C=CC=C1.[Ru+2]",
    "CC(=O)[C-]1C=CC=C1.[CH-]1C=CC=C1.[Fe+2]", "[CH-]1C=CC=C1.[Mn+].[O+]#[C-].[O+]#[C-].[O+]#[C-]",
    # carbonyls and ammine complexes with dative bonds
    "[O+]#[C-]->[Fe](<-[C-]#[O+])(<-[C-]#[O+])(<-[C-]#[O+])<-[C-]#[O+]",
    "[O+]#[C-]->[Cr](<-[C-]#[O+])(<-[C-]#[O+])(<-[C-]#[O+])(<-[C-]#[O+])<-[C-]#[O+]",
    "[O+]#[C-]->[Mo](<-[C-]#[O+])(<-[C-]#[O+])(<-[C-]#[O+])(<-[C-]#[O+])<-[C-]#[O+]",
    "[NH3]->[Co](<-[NH3])(<-[NH3])(<-[NH3])(<-[NH3])<-[NH3]", "[NH3]->[Ni](<-[NH3])(<-[NH3])<-[NH3]",
    "Cl[Zn](Cl)(<-n1ccccc1)<-n1ccccc1", "Cl[Cu](Cl)(<-[NH3])<-[NH3]", "Cl[Ni](Cl)(<-P(C)(C)C)<-P(C)(C)C",
    "Cl[Pd](Cl)(<-P(c1ccccc1)(c1ccccc1)c1ccccc1)<-P(c1ccccc1)(c1ccccc1)c1ccccc1",
    "Br[Pt](Br)(<-[NH3])<-[NH3]", "Cl[Pt]1(Cl)<-n2ccccc2-c2cccc[n]->12",
    # organometallics with covalent bonds
    "C[Mg]Br", "CC[Zn]CC", "C[Li]", "CCCC[Li]", "C[Hg]C", "C[Sn](C)(C)Cl", "CC[Pb](CC)(CC)CC", "C[Si](C)(C)Cl",
    "C[Al](C)C", "c1ccc(cc1)[Mg]Br", "C[B](C)C", "[Na+].[B-](F)(F)(F)F", "[Li+].[Al-]",
]
STEREO = [
    "C[C@H](N)CC", "C[C@@H](N)CC", "C[C@H](Cl)C(=O)O", "C[C@@H](O)C[C@@H](C)O", "C[C@@H](O)C[C@H](C)O",
    "O[C@@H]1CCCC[C@H]1O", "O[C@@H]1CCCC[C@@H]1O", "C[C@H]1CC[C@@H](C)CC1", "C[C@@]1(O)CCCC[C@@H]1C",
    "N[C@@H]1C[C@H]1C(=O)O", "C[C@H](F)[C@@H](C)Cl", "OC[C@H]1O[C@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
    "C[C@]12CC[C@H]3[C@@H](CC=C4C[C@@H](O)CC[C@@]43C)[C@@H]1CC[C@@H]2O", "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O",
    "F[C@](Cl)(Br)I", "C[Si@](Cl)(c1ccccc1)CC", "C[P@@](CC)c1ccccc1", "C/C=C/C", "C/C=C\\C",
    "C/C=C/Cl", "C/C=C\\Br", "CC/C=C/CC", "CC/C=C\\CC", "C/C(Cl)=C(/C)Cl", "C/C(Cl)=C(\\C)Cl",
    "OC(=O)/C(C)=C/C", "OC(=O)/C(C)=C\\C", "C/C=C/C=C/C", "C/C=C\\C=C/C", "N#C/C=C/C#N",
    "C/C=C/[C@H](C)O", "C/C=C\\[C@@H](C)O", "F/C(Cl)=C(/F)Cl", "C1=C\\CCCCCC/1",
    # oximes, hydrazones, imines with =NH and azo compounds
    "C/C(=N/O)C(C)C", "C/C(=N\\O)C(C)C", "O/N=C/C", "O/N=C\\C", "O/N=C/c1ccncc1", "O/N=C\\c1ccncc1",
    "C/C(=N/O)c1ccc(Cl)cc1", "CO/N=C(\\C)c1ccccc1", "N/N=C/c1ccccc1", "CN/N=C\\C",
    "[H]/N=C/C", "[H]/N=C\\C", "[H]/N=C(/CC)c1ccccc1", "[H]/N=C(\\CC)c1ccccc1", "[H]/N=C(/C)C(C)(C)C",
    "[H]/N=C1/CCC[C@@H]1C", "C/N=C/C", "C/N=C(/C)c1ccccc1", "c1ccc(cc1)/N=N/c1ccccc1",
    "c1ccc(cc1)/N=N\\c1ccccc1", "C/N=N/C", "O=C(O)/C=N/O",
]


def main(out, fixtures):
    have = set()
    for path in fixtures:
        for m in Chem.SDMolSupplier(path, removeHs=False, sanitize=False):
            if m is not None and m.HasProp("_Name"):
                have.add(m.GetProp("_Name"))
    seen = set()
    writer = Chem.SDWriter(out)
    writer.SetKekulize(True)
    count = {}
    sets = {"anions": ANIONS, "cations": CATIONS, "zwitterions": ZWITTERIONS,
            "n-oxides, nitro, nitrones": N_OXIDES_NITRO_NITRONES, "azides, diazo, isocyanides": AZIDES_DIAZO_ISO,
            "ylides": YLIDES, "sulfur and phosphorus": SULFUR_PHOSPHORUS, "metals": METALS, "stereo": STEREO}
    for family, smiles in sets.items():
        for smi in smiles:
            mol = Chem.MolFromSmiles(smi)
            if mol is None:
                print("unreadable:", smi, file=sys.stderr)
                continue
            can = Chem.MolToSmiles(mol)
            if can in seen or can in have:
                print("twice:", smi, file=sys.stderr)
                continue
            seen.add(can)
            made = record(mol, smi, can)
            if made is None or made[1] in have:
                continue
            writer.write(made[0])
            count[family] = count.get(family, 0) + 1
    writer.close()
    for family, n in count.items():
        print(family, n, file=sys.stderr)
    print(sum(count.values()), "molecules", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
