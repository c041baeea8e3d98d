#!/usr/bin/python3
"""Makes the wide MMFF94 reference set with RDKit's MMFF94 (Debian's
python3-rdkit), run once by hand:

    /usr/bin/python3 tests/data/compute/make_mmff_writings.py

Every molecule comes from a SMILES, is embedded once (ETKDG, fixed seed) and is
written twice at the same geometry: with hypervalent double bonds (S=O, P=O,
N=O; mmff_wide_so.sdf) and with charge-separated single bonds (S2+ O-, S+ O-,
P+ O-, N+ O-, a nitro group N+(=O)O-; mmff_wide_sep.sdf). The reference values
of mmff_wide.ref come from RDKit on its own usual writing of the molecule (S=O
and P=O, N+ O-); those of the charge-separated writing (mmff_wide_sep.ref,
written by make_mmff_sep_refs.py from mmff_wide_sep.sdf) differ only where
RDKit types a molecule by how it is written: a sulfoxide's oxygen written
S+ O- is 32.

Writes
  mmff_wide_so.sdf, mmff_wide_sep.sdf   the two writings, same order and titles
  mmff_wide.ref       per molecule: MMFF94 types, partial charges, the energy
                      and its seven terms at the file geometry (non-bonded
                      threshold 100 A)
  mmff_wide_min.sdf   every molecule at RDKit's MMFF94 minimum, displaced by up
                      to 0.04 A per coordinate (S=O writing)
  mmff_wide_min.ref   as mmff_wide.ref for those starts, with the minimised
                      energy RDKit reaches from them
  mmff_causes.sdf     the molecules of CAUSES and TABLE_ONLY (S=O writing)
  mmff_causes.ref     one line per molecule: name|topic|SMILES|types|total bond
                      angle strbnd oop torsion vdw ele

Reference file lines of mmff_wide*.ref as in make_fixtures.py:
  mol <name> <natoms> <within10>
  types / charges / energy / min
"""
import os
import random

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))

# Small molecules, each showing one rule of the force field.
CAUSES = [
    # natural angles of 3- and 4-ring angle types, no added ring correction
    ("ring", "aminocyclopropane", "NC1CC1"), ("ring", "fluorocyclopropane", "FC1CC1"),
    ("ring", "chlorocyclobutane", "ClC1CCC1"), ("ring", "bicyclobutane", "C1C2CC12"),
    ("ring", "spiropentane", "C1CC11CC1"), ("ring", "cyclopropanol", "OC1CC1"),
    ("ring", "cyclobutanone", "O=C1CCC1"), ("ring", "oxetane", "C1COC1"),
    ("ring", "azetidine", "C1CNC1"), ("ring", "aziridine", "C1CN1"), ("ring", "thiirane", "C1CS1"),
    ("ring", "methylenecyclopropane", "C=C1CC1"), ("ring", "cyclobutene", "C1=CCC1"),
    ("ring", "cyclopropene", "C1=CC1"), ("ring", "beta_lactam", "O=C1CCN1"),
    ("ring", "cyclopropylbenzene", "c1ccc(cc1)C1CC1"),
    # every pair beyond 1-3 interacts, whatever the charges
    ("charge", "oxazole", "c1cocn1"), ("charge", "tosyl_chloride", "Cc1ccc(S(=O)(=O)Cl)cc1"),
    ("charge", "n_bromosuccinimide", "O=C1CCC(=O)N1Br"), ("charge", "ethanol", "CCO"),
    # linear centres
    ("linear", "cyclooctyne", "C1CCC#CCCC1"), ("linear", "benzonitrile", "N#Cc1ccccc1"),
    ("linear", "propyne", "CC#C"), ("linear", "methyl_isonitrile", "C[N+]#[C-]"),
    ("linear", "phenyl_azide", "[N-]=[N+]=Nc1ccccc1"), ("linear", "carbon_dioxide", "O=C=O"),
    # no cut-off
    ("cutoff", "triacontane", "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"),
    # torsion types
    ("torsion", "benzamidinium", "NC(=[NH2+])c1ccccc1"),
    ("torsion", "cyclobutane_lactone", "O=C1OCC2CCC12"), ("torsion", "cyclopentene", "C1=CCCC1"),
    ("torsion", "cyclopentanone", "O=C1CCCC1"), ("torsion", "methylcyclopentane", "CC1CCCC1"),
    # five-ring torsions: a delocalised bond skips the ring's wildcard rows, a
    # torsion without a ring row takes its bond torsion type's rows
    ("torsion", "indanone", "O=C1CCc2ccccc21"), ("torsion", "cyclopentenone", "O=C1CCC=C1"),
    ("torsion", "penicillanic_acid", "CC1(C)SC2CC(=O)N2C1C(=O)O"),
    # four-ring torsions without a four-ring row take their bond torsion type's
    ("torsion", "dioxetane", "C1COO1"), ("torsion", "diazetidine", "C1CNN1"),
    ("torsion", "dithietane", "C1CSS1"), ("torsion", "disilacyclobutane", "C1C[SiH2][SiH2]1"),
    # allenes and cumulenes
    ("allene", "allene", "C=C=C"), ("allene", "dimethylallene", "CC=C=CC"),
    ("allene", "ketene", "C=C=O"), ("allene", "butatriene", "C=C=C=C"),
    # formal charges shared over atoms
    ("formal", "tetrazolide", "c1nn[n-]n1"), ("formal", "triazolide", "c1cn[n-]n1"),
    ("formal", "imidazolide", "c1cnc[n-]1"), ("formal", "pyrazolide", "c1cc[n-]n1"),
    ("formal", "benzenediazonium", "N#[N+]c1ccccc1"),
    ("formal", "thiophosphate", "OP(=O)([O-])[S-]"), ("formal", "phosphate_dianion", "COP(=O)([O-])[O-]"),
    ("formal", "sulfate_monoester", "COS(=O)(=O)[O-]"), ("formal", "dithiocarbamate", "CN(C)C(=S)[S-]"),
    ("formal", "thioacetate", "CC(=O)[S-]"), ("formal", "methylphosphonate", "CP(=O)([O-])[O-]"),
    ("formal", "perchlorate", "[O-]Cl(=O)(=O)=O"),
    # delocalised bonds between aromatic rings
    ("deloc", "fluorene", "c1ccc2c(c1)Cc1ccccc12"),
    ("deloc", "benzazepine", "c1ccc2c(c1)CCNCC2"),
    ("deloc", "dibenzazepine", "C1=Cc2ccccc2Nc2ccccc12"), ("deloc", "carbazole", "c1ccc2c(c1)[nH]c1ccccc12"),
    ("deloc", "dibenzofuran", "c1ccc2c(c1)oc1ccccc12"), ("deloc", "biphenylene", "c1ccc2c(c1)-c1ccccc1-2"),
    ("deloc", "phenylpyrrole", "c1ccc(cc1)-c1ccc[nH]1"), ("deloc", "acenaphthene", "C1Cc2cccc3cccc1c23"),
    # typing without hydrogens, and the single type rules
    ("typing", "trifluoromethoxide", "[O-]C(F)(F)F"), ("typing", "oxalate", "O=C([O-])C(=O)[O-]"),
    ("typing", "carbon_tetrafluoride", "FC(F)(F)F"), ("typing", "hexafluorobenzene", "Fc1c(F)c(F)c(F)c(F)c1F"),
    ("typing", "tetrachloroethylene", "ClC(Cl)=C(Cl)Cl"), ("typing", "cyanogen", "N#CC#N"),
    ("typing", "perfluoropyridine", "Fc1nc(F)c(F)c(F)c1F"),
    ("typing", "sulfinamide", "C[S@@](=O)NC"), ("typing", "phosphinamide", "CP(C)(=O)NC"),
    ("typing", "aminopyridinium", "Nc1cccc[nH+]1"), ("typing", "aminopyrimidinium", "Nc1ccnc[nH+]1"),
    ("typing", "methanethiolate", "C[S-]"), ("typing", "triazolium", "Cn1nn[n+](C)c1C"),
    # cationic five-rings: ring atoms alpha or beta to each charged nitrogen
    ("typing", "triazolium_124", "Cn1cn[n+](C)c1"), ("typing", "triazolium_123", "Cn1cc[n+](C)n1"),
    ("typing", "pyrazolium", "Cc1cc(C)[n+](C)n1C"), ("typing", "tetrazolium", "Cn1nn[n+](C)n1"),
    ("typing", "triazolium_adjacent", "c1nc[nH+]n1C"),
    # N-N=C: an amine nitrogen unless the carbon carries only C, H or halogen
    ("typing", "acetamidrazone", "NN=C(C)N"), ("typing", "dimethylamidrazone", "CN(C)N=C(C)N"),
    ("typing", "hydrazonic_ester", "NN=C(C)OC"), ("typing", "hydrazonoyl_chloride", "NN=C(C)Cl"),
    # nitrogen on an alkyne carbon (ynamine): 40, its hydrogens 28
    ("typing", "dimethylaminopropyne", "CC#CN(C)C"), ("typing", "aminopropyne", "CC#CN"),
    ("typing", "ethynylmorpholine", "C#CN1CCOCC1"),
    ("typing", "phosphonamidate", "CN[P@@](C)(=O)[O-]"), ("typing", "triaminoguanidine", "NN=C(NN)NN"),
    ("typing", "copper1", "[Cu+]"), ("typing", "iron3", "[Fe+3]"), ("typing", "copper2", "[Cu+2]"),
    ("typing", "iron2", "[Fe+2]"), ("typing", "zinc", "[Zn+2]"), ("typing", "sodium_chloride", "[Na+].[Cl-]"),
    ("typing", "magnesium", "[Mg+2]"), ("typing", "calcium", "[Ca+2]"), ("typing", "potassium", "[K+]"),
    ("typing", "lithium", "[Li+]"), ("typing", "bromide", "[Br-]"), ("typing", "fluoride", "[F-]"),
    ("typing", "ethoxide", "CC[O-]"), ("typing", "enolate", "C=C([O-])C"), ("typing", "phenoxide", "[O-]c1ccccc1"),
    ("typing", "cyclobutenone", "O=C1CC=C1"), ("typing", "hydrazone", "CC=NN"),
    # charge-separated writings
    ("writing", "sulfuric_acid", "OS(=O)(=O)O"), ("writing", "sulfonamide", "CS(=O)(=O)NC"),
    ("writing", "dmso", "CS(C)=O"), ("writing", "sulfonate", "CS(=O)(=O)[O-]"),
    ("writing", "phosphate", "COP(=O)(OC)OC"), ("writing", "nitromethane", "C[N+](=O)[O-]"),
    ("writing", "trimethylamine_oxide", "C[N+](C)(C)[O-]"), ("writing", "pyridine_oxide", "[O-][n+]1ccccc1"),
    ("writing", "sulfamide", "NS(N)(=O)=O"), ("writing", "sulfonylurea", "CS(=O)(=O)NC(=O)N"),
    ("writing", "acyl_sulfonamide_anion", "CS(=O)(=O)[N-]C(C)=O"), ("writing", "sulfonimide", "CS(=O)(=O)[N-]S(C)(=O)=O"),
    ("writing", "triphenylphosphine_oxide", "O=P(c1ccccc1)(c1ccccc1)c1ccccc1"),
    ("writing", "nitrate", "CO[N+](=O)[O-]"), ("writing", "sulfonyl_fluoride", "CS(=O)(=O)F"),
]

# Molecules of the rule table alone (made after the wide set, which keeps its
# molecules and their displaced starts); a name of the wide set takes that
# molecule.
TABLE_ONLY = [
    # the empirical angle constant from the lengths of the molecule's own two
    # bonds, the delocalised one included (aryl-tetrazolide, aryl-azole angles)
    ("anglerule", "losartan_anion", "CCCCc1nc(Cl)c(CO)n1Cc1ccc(cc1)-c1ccccc1-c1nn[n-]n1"),
    ("anglerule", "phenyltetrazolide", "c1ccc(cc1)-c1nn[n-]n1"),
    ("anglerule", "phenylimidazolide", "c1ccc(cc1)-c1ncc[n-]1"),
    ("anglerule", "vinyltetrazolide", "C=Cc1nn[n-]n1"),
    # a torsion about a delocalised bond without a row of its torsion type
    # takes the rows of torsion type 0 (twisted aryl-tetrazolides: *-37-78-*)
    ("torsion", "tolyltetrazolide", "Cc1ccccc1-c1nn[n-]n1"),
    ("torsion", "mesityltetrazolide", "Cc1cc(C)c(c(C)c1)-c1nn[n-]n1"),
    # N-oxides drawn with N=O: MMFF94 counts the ring aromatic as in N+-O-
    ("aromatic", "quinoline_oxide", "[O-][n+]1cccc2ccccc12"),
    ("aromatic", "isoquinoline_oxide", "[O-][n+]1ccc2ccccc2c1"),
    ("aromatic", "quinoxaline_dioxide", "[O-][n+]1cc[n+]([O-])c2ccccc12"),
    ("aromatic", "phenazine_oxide", "[O-][n+]1c2ccccc2nc2ccccc21"),
    ("aromatic", "benzimidazole_oxide", "Cn1c[n+]([O-])c2ccccc21"),
    ("aromatic", "imidazole_oxide", "Cn1cc[n+]([O-])c1"),
    ("aromatic", "benzofuroxan", "[O-][n+]1onc2ccccc21"),
]

# Molecules added to the wide set after it was first made: they come last, so
# that the molecules before them keep their displaced starts.
ADDED = [
    ("benzimidazole_oxide", "Cn1c[n+]([O-])c2ccccc21"),
    ("imidazole_oxide", "Cn1cc[n+]([O-])c1"),
    ("benzofuroxan", "[O-][n+]1onc2ccccc21"),
    ("pyrazine_oxide", "[O-][n+]1ccncc1"),
    ("phenanthridine_oxide", "[O-][n+]1cc2ccccc2c2ccccc21"),
    ("aminopyridine_oxide", "Nc1cccc[n+]1[O-]"),
    ("acridine_oxide", "[O-][n+]1c2ccccc2cc2ccccc21"),
    ("isoquinoline_oxide", "[O-][n+]1ccc2ccccc2c1"),
]

# Drug-like and varied molecules.
DRUGS = """
aspirin CC(=O)Oc1ccccc1C(O)=O
paracetamol CC(=O)Nc1ccc(O)cc1
ibuprofen CC(C)Cc1ccc(cc1)C(C)C(O)=O
ibuprofen_anion CC(C)Cc1ccc(cc1)C(C)C([O-])=O
naproxen COc1ccc2cc(ccc2c1)C(C)C(O)=O
caffeine Cn1cnc2c1c(=O)n(C)c(=O)n2C
nicotine CN1CCCC1c1cccnc1
nicotine_h CN1CCCC1c1ccc[nH+]c1
lidocaine CCN(CC)CC(=O)Nc1c(C)cccc1C
lidocaine_h CC[NH+](CC)CC(=O)Nc1c(C)cccc1C
procaine CCN(CC)CCOC(=O)c1ccc(N)cc1
diazepam CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc12
diphenhydramine CN(C)CCOC(c1ccccc1)c1ccccc1
propranolol CC(C)NCC(O)COc1cccc2ccccc12
atenolol CC(C)NCC(O)COc1ccc(CC(N)=O)cc1
salbutamol CC(C)(C)NCC(O)c1ccc(O)c(CO)c1
dopamine NCCc1ccc(O)c(O)c1
dopamine_h [NH3+]CCc1ccc(O)c(O)c1
serotonin NCCc1c[nH]c2ccc(O)cc12
histamine NCCc1c[nH]cn1
captopril CC(CS)C(=O)N1CCCC1C(O)=O
metformin CN(C)C(=N)NC(N)=N
sulfamethoxazole Cc1cc(NS(=O)(=O)c2ccc(N)cc2)no1
sulfadiazine Nc1ccc(cc1)S(=O)(=O)Nc1ncccn1
sulfanilamide Nc1ccc(cc1)S(N)(=O)=O
trimethoprim COc1cc(Cc2cnc(N)nc2N)cc(OC)c1OC
carbamazepine NC(=O)N1c2ccccc2C=Cc2ccccc12
phenytoin O=C1NC(=O)C(N1)(c1ccccc1)c1ccccc1
barbital CCC1(CC)C(=O)NC(=O)NC1=O
ketoprofen CC(C(O)=O)c1cccc(c1)C(=O)c1ccccc1
diclofenac OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl
diclofenac_anion [O-]C(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl
metronidazole Cc1ncc([N+]([O-])=O)n1CCO
isoniazid NNC(=O)c1ccncc1
chloramphenicol OCC(NC(=O)C(Cl)Cl)C(O)c1ccc(cc1)[N+]([O-])=O
ephedrine CNC(C)C(O)c1ccccc1
methylphenidate COC(=O)C(C1CCCCN1)c1ccccc1
cocaine COC(=O)C1C(CC2CCC1N2C)OC(=O)c1ccccc1
testosterone CC12CCC3C(CCC4=CC(=O)CCC34C)C1CCC2O
estradiol CC12CCC3c4ccc(O)cc4CCC3C1CCC2O
warfarin CC(=O)CC(c1ccccc1)c1c(O)c2ccccc2oc1=O
imipramine CN(C)CCCN1c2ccccc2CCc2ccccc12
haloperidol OC1(CCN(CCCC(=O)c2ccc(F)cc2)CC1)c1ccc(Cl)cc1
acyclovir Nc1nc2n(COCCO)cnc2c(=O)[nH]1
furosemide NS(=O)(=O)c1cc(C(O)=O)c(NCc2ccco2)cc1Cl
hydrochlorothiazide NS(=O)(=O)c1cc2c(cc1Cl)NCNS2(=O)=O
celecoxib Cc1ccc(cc1)-c1cc(nn1-c1ccc(cc1)S(N)(=O)=O)C(F)(F)F
omeprazole COc1ccc2[nH]c(nc2c1)[S@@](=O)Cc1ncc(C)c(OC)c1C
ranitidine CNC(=C[N+]([O-])=O)NCCSCc1ccc(CN(C)C)o1
cimetidine CN=C(NCCSCc1nc[nH]c1C)NC#N
fluoxetine CNCCC(Oc1ccc(cc1)C(F)(F)F)c1ccccc1
sertraline CNC1CCC(c2ccc(Cl)c(Cl)c2)c2ccccc12
tamoxifen CCC(=C(c1ccccc1)c1ccc(OCCN(C)C)cc1)c1ccccc1
clopidogrel COC(=O)C(c1ccccc1Cl)N1CCc2sccc2C1
losartan CCCCc1nc(Cl)c(CO)n1Cc1ccc(cc1)-c1ccccc1-c1nn[nH]n1
losartan_anion CCCCc1nc(Cl)c(CO)n1Cc1ccc(cc1)-c1ccccc1-c1nn[n-]n1
valsartan_like CCCCC(=O)N(Cc1ccc(cc1)-c1ccccc1-c1nn[nH]n1)C(C(C)C)C(O)=O
atorvastatin_core CC(C)c1n(CCC(O)CC(O)CC(O)=O)c(c(c1C(=O)Nc1ccccc1)-c1ccccc1)-c1ccc(F)cc1
penicillin_g CC1(C)SC2C(NC(=O)Cc3ccccc3)C(=O)N2C1C(O)=O
penicillin_anion CC1(C)SC2C(NC(=O)Cc3ccccc3)C(=O)N2C1C([O-])=O
amoxicillin_zw CC1(C)SC2C(NC(=O)C([NH3+])c3ccc(O)cc3)C(=O)N2C1C([O-])=O
cephalexin CC1=C(N2C(SC1)C(NC(=O)C(N)c1ccccc1)C2=O)C(O)=O
ciprofloxacin OC(=O)c1cn(C2CC2)c2cc(N3CCNCC3)c(F)cc2c1=O
ciprofloxacin_zw [O-]C(=O)c1cn(C2CC2)c2cc(N3CC[NH2+]CC3)c(F)cc2c1=O
levetiracetam CCC(N1CCCC1=O)C(N)=O
gabapentin_zw [NH3+]CC1(CC([O-])=O)CCCCC1
pregabalin CC(C)CC(CN)CC(O)=O
baclofen NCC(CC(O)=O)c1ccc(Cl)cc1
tramadol COc1cccc(c1)C1(O)CCCCC1CN(C)C
morphine CN1CCC23C4Oc5c3c(CC1C2C=CC4O)ccc5O
codeine COc1ccc2CC3N(C)CCC45C(Oc1c24)C(O)C=CC35
methadone CCC(=O)C(CC(C)N(C)C)(c1ccccc1)c1ccccc1
fentanyl CCC(=O)N(C1CCN(CCc2ccccc2)CC1)c1ccccc1
ketamine CNC1(CCCCC1=O)c1ccccc1Cl
midazolam Cc1ncc2n1-c1ccc(Cl)cc1C(=NC2)c1ccccc1F
zolpidem Cc1ccc(cc1)-c1nc2ccc(C)cn2c1CC(=O)N(C)C
buspirone O=C1CC2(CCCC2)CC(=O)N1CCCCN1CCN(CC1)c1ncccn1
quetiapine OCCOCCN1CCN(CC1)C1=Nc2ccccc2Sc2ccccc12
olanzapine CN1CCN(CC1)C1=Nc2ccccc2Nc2sc(C)cc12
risperidone Cc1nc2CCCCn2c(=O)c1CCN1CCC(CC1)c1noc2cc(F)ccc12
aripiprazole Clc1cccc(N2CCN(CCCCOc3ccc4CCC(=O)Nc4c3)CC2)c1Cl
donepezil COc1cc2CC(CC3CCN(Cc4ccccc4)CC3)C(=O)c2cc1OC
memantine CC12CC3CC(C)(C1)CC(N)(C3)C2
amantadine NC12CC3CC(CC(C3)C1)C2
oseltamivir CCOC(=O)C1=CC(OC(CC)CC)C(NC(C)=O)C(N)C1
zidovudine CC1=CN(C2CC(N=[N+]=[N-])C(CO)O2)C(=O)NC1=O
lamivudine NC1=NC(=O)N(C=C1)C1CSC(CO)O1
ribavirin NC(=O)c1ncn(n1)C1OC(CO)C(O)C1O
allopurinol O=c1[nH]cnc2[nH]ncc12
colchicine COc1cc2CCC(NC(C)=O)C3=CC(=O)C(OC)=CC=C3c2c(OC)c1OC
theobromine Cn1cnc2c1c(=O)[nH]c(=O)n2C
nifedipine COC(=O)C1=C(C)NC(C)=C(C1c1ccccc1[N+]([O-])=O)C(=O)OC
amlodipine CCOC(=O)C1=C(COCCN)NC(C)=C(C1c1ccccc1Cl)C(=O)OC
verapamil COc1ccc(CCN(C)CCCC(C#N)(C(C)C)c2ccc(OC)c(OC)c2)cc1OC
diltiazem COc1ccc(cc1)C1Sc2ccccc2N(CCN(C)C)C(=O)C1OC(C)=O
propafenone CCCNCC(O)COc1ccccc1C(=O)CCc1ccccc1
metoprolol COCCc1ccc(OCC(O)CNC(C)C)cc1
enalapril CCOC(=O)C(CCc1ccccc1)NC(C)C(=O)N1CCCC1C(O)=O
lisinopril_zw [NH3+]CCCCC(NC(CCc1ccccc1)C([O-])=O)C(=O)N1CCCC1C(O)=O
spironolactone CC(=O)SC1CC2=CC(=O)CCC2(C)C2CCC3(C)C(CCC33CCC(=O)O3)C12
prednisolone CC12CC(O)C3C(CCC4=CC(=O)C=CC34C)C1CCC2(O)C(=O)CO
dexamethasone CC1CC2C3CCC4=CC(=O)C=CC4(C)C3(F)C(O)CC2(C)C1(O)C(=O)CO
cholesterol CC(C)CCCC(C)C1CCC2C3CC=C4CC(O)CCC4(C)C3CCC12C
ethinylestradiol CC12CCC3c4ccc(O)cc4CCC3C1CCC2(O)C#C
levothyroxine_zw [NH3+]C(Cc1cc(I)c(Oc2cc(I)c(O)c(I)c2)c(I)c1)C([O-])=O
methotrexate CN(Cc1cnc2nc(N)nc(N)c2n1)c1ccc(cc1)C(=O)NC(CCC(O)=O)C(O)=O
fluorouracil O=c1[nH]cc(F)c(=O)[nH]1
cyclophosphamide ClCCN(CCCl)P1(=O)NCCCO1
ifosfamide ClCCNP1(=O)OCCCN1CCCl
foscarnet OC(=O)P(O)(O)=O
alendronate_like NCCCC(O)(P(O)(O)=O)P(O)(O)=O
glyphosate OC(=O)CNCP(O)(O)=O
glyphosate_zw [O-]C(=O)C[NH2+]CP(O)(O)=O
tenofovir_like CC(Cn1cnc2c(N)ncnc12)OCP(O)(O)=O
atp_fragment OCC1OC(n2cnc3c(N)ncnc23)C(O)C1OP(=O)([O-])OP(=O)([O-])[O-]
phosphocholine C[N+](C)(C)CCOP(=O)([O-])O
phosphoserine_zw [NH3+]C(COP(=O)(O)[O-])C([O-])=O
taurine_zw [NH3+]CCS(=O)(=O)[O-]
saccharin O=C1NS(=O)(=O)c2ccccc12
saccharin_anion O=C1[N-]S(=O)(=O)c2ccccc12
acesulfame_anion CC1=CC(=O)[N-]S(=O)(=O)O1
cyclamate_anion [O-]S(=O)(=O)NC1CCCCC1
dapsone Nc1ccc(cc1)S(=O)(=O)c1ccc(N)cc1
tolbutamide CCCCNC(=O)NS(=O)(=O)c1ccc(C)cc1
glibenclamide_core COc1ccc(Cl)cc1C(=O)NCCc1ccc(cc1)S(=O)(=O)NC(=O)NC1CCCCC1
probenecid CCCN(CCC)S(=O)(=O)c1ccc(cc1)C(O)=O
sumatriptan CNS(=O)(=O)Cc1ccc2[nH]cc(CCN(C)C)c2c1
sildenafil_core CCCc1nn(C)c2c1nc([nH]c2=O)-c1cc(ccc1OCC)S(=O)(=O)N1CCN(C)CC1
tamsulosin CCOc1ccccc1OCCNC(C)Cc1ccc(OC)c(c1)S(N)(=O)=O
dorzolamide_like CCNC1CC(C)S(=O)(=O)c2sc(cc12)S(N)(=O)=O
topiramate CC1(C)OC2COC3(COS(N)(=O)=O)OC(C)(C)OC3C2O1
sulfolane O=S1(=O)CCCC1
methyl_mesylate COS(C)(=O)=O
dimethyl_sulfate COS(=O)(=O)OC
divinyl_sulfone C=CS(=O)(=O)C=C
benzenesulfonic_acid OS(=O)(=O)c1ccccc1
tosylate Cc1ccc(cc1)S(=O)(=O)[O-]
thiophene_sulfonamide NS(=O)(=O)c1cccs1
sulfoxide_phenyl C[S@@](=O)c1ccccc1
sulfinic_acid CS(O)=O
thionyl_chloride ClS(Cl)=O
trimethyl_phosphate COP(=O)(OC)OC
dimethyl_phosphate COP([O-])(=O)OC
methyl_phosphonic_acid CP(O)(O)=O
triethyl_phosphite CCOP(OCC)OCC
trimethylphosphine CP(C)C
phosphonium C[P+](C)(C)C
phosphoramide CN(C)P(=O)(N(C)C)N(C)C
parathion_oxon CCOP(=O)(OCC)Oc1ccc(cc1)[N+]([O-])=O
malathion_like CCOC(=O)CC(SP(=S)(OC)OC)C(=O)OCC
thiophosphoryl CP(C)(C)=S
nitroethane CC[N+]([O-])=O
nitrobenzene [O-][N+](=O)c1ccccc1
dinitrotoluene Cc1ccc(cc1[N+]([O-])=O)[N+]([O-])=O
nitrofuran [O-][N+](=O)c1ccco1
nitroimidazole Cn1ccnc1[N+]([O-])=O
nitroglycerin [O-][N+](=O)OCC(CO[N+]([O-])=O)O[N+]([O-])=O
nitrosamine CN(C)N=O
nitrosobenzene O=Nc1ccccc1
quinoline_oxide [O-][n+]1cccc2ccccc12
nmo C[N+]1([O-])CCOCC1
azoxybenzene [O-][N+](=Nc1ccccc1)c1ccccc1
nitrone C[N+]([O-])=Cc1ccccc1
tempo_like CC1(C)CCCC(C)(C)N1O
hydroxylamine_o CON
oxime CC(C)=NO
amidoxime NC(=NO)c1ccccc1
guanidine NC(N)=N
guanidinium NC(N)=[NH2+]
arginine_zw NC(=[NH2+])NCCCC([NH3+])C([O-])=O
lysine_zw [NH3+]CCCCC([NH3+])C([O-])=O
aspartate_zw [NH3+]C(CC([O-])=O)C([O-])=O
glutamine_zw NC(=O)CCC([NH3+])C([O-])=O
histidine_zw [NH3+]C(Cc1c[nH]cn1)C([O-])=O
histidine_h [NH3+]C(Cc1c[nH]c[nH+]1)C([O-])=O
tryptophan_zw [NH3+]C(Cc1c[nH]c2ccccc12)C([O-])=O
tyrosine_zw [NH3+]C(Cc1ccc(O)cc1)C([O-])=O
cysteine_zw [NH3+]C(CS)C([O-])=O
methionine_zw CSCCC([NH3+])C([O-])=O
proline_zw [O-]C(=O)C1CCC[NH2+]1
serine_zw [NH3+]C(CO)C([O-])=O
threonine_zw CC(O)C([NH3+])C([O-])=O
asparagine NC(=O)CC(N)C(O)=O
glycylglycine_zw [NH3+]CC(=O)NCC([O-])=O
alanine_dipeptide CC(=O)NC(C)C(=O)NC
betaine C[N+](C)(C)CC([O-])=O
choline C[N+](C)(C)CCO
carnitine C[N+](C)(C)CC(O)CC([O-])=O
creatine CN(CC(O)=O)C(N)=N
urea NC(N)=O
thiourea NC(N)=S
biuret NC(=O)NC(N)=O
carbamate COC(N)=O
isocyanate CN=C=O
isothiocyanate CN=C=S
carbodiimide CN=C=NC
diazomethane C=[N+]=[N-]
azide_anion [N-]=[N+]=[N-]
methyl_azide CN=[N+]=[N-]
azobenzene c1ccc(cc1)N=Nc1ccccc1
hydrazine NN
phenylhydrazine NNc1ccccc1
semicarbazide NNC(N)=O
cyanamide NC#N
dicyandiamide NC(N)=NC#N
malononitrile N#CCC#N
acrylonitrile C=CC#N
cyanoacetate N#CCC(=O)OC
thiocyanate CSC#N
cyanate COC#N
hydrogen_cyanide C#N
pyridine c1ccncc1
pyridinium c1cc[nH+]cc1
methylpyridinium C[n+]1ccccc1
dmap CN(C)c1ccncc1
dmap_h CN(C)c1cc[nH+]cc1
aminopyridine Nc1ccccn1
pyrimidine c1cncnc1
pyrazine c1cnccn1
pyridazine c1ccnnc1
triazine c1ncncn1
pyridone O=c1cccc[nH]1
hydroxypyridine Oc1ccccn1
cytosine Nc1cc[nH]c(=O)n1
uracil O=c1cc[nH]c(=O)[nH]1
thymine Cc1c[nH]c(=O)[nH]c1=O
adenine Nc1ncnc2[nH]cnc12
guanine Nc1nc2[nH]cnc2c(=O)[nH]1
purine c1ncc2[nH]cnc2n1
pyrrole c1cc[nH]c1
methylpyrrole Cn1cccc1
furan c1ccoc1
thiophene c1ccsc1
imidazole c1c[nH]cn1
imidazolium c1c[nH]c[nH+]1
methylimidazolium Cn1cc[n+](C)c1
pyrazole c1cc[nH]n1
oxazole c1cocn1
isoxazole c1conc1
thiazole c1cscn1
isothiazole c1cnsc1
triazole_124 c1nc[nH]n1
triazole_123 c1c[nH]nn1
tetrazole c1nn[nH]n1
methyltetrazole Cn1cnnn1
oxadiazole_134 c1nnco1
oxadiazole_124 c1ncon1
thiadiazole c1nncs1
furazan c1cnon1
indole c1ccc2[nH]ccc2c1
benzimidazole c1ccc2[nH]cnc2c1
benzoxazole c1ccc2ocnc2c1
benzothiazole c1ccc2scnc2c1
benzofuran c1ccc2occc2c1
benzothiophene c1ccc2sccc2c1
indazole c1ccc2[nH]ncc2c1
benzotriazole c1ccc2[nH]nnc2c1
quinoline c1ccc2ncccc2c1
isoquinoline c1ccc2cnccc2c1
quinazoline c1ccc2ncncc2c1
quinoxaline c1ccc2nccnc2c1
acridine c1ccc2nc3ccccc3cc2c1
phenothiazine c1ccc2c(c1)Nc1ccccc1S2
phenoxazine c1ccc2c(c1)Nc1ccccc1O2
naphthalene c1ccc2ccccc2c1
anthracene c1ccc2cc3ccccc3cc2c1
phenanthrene c1ccc2c(c1)ccc1ccccc12
azulene c1ccc2cccc2cc1
indene C1C=Cc2ccccc12
indane C1Cc2ccccc2C1
tetralin C1CCc2ccccc2C1
biphenyl c1ccc(cc1)-c1ccccc1
stilbene c1ccc(cc1)C=Cc1ccccc1
styrene C=Cc1ccccc1
phenylacetylene C#Cc1ccccc1
diphenylacetylene c1ccc(cc1)C#Cc1ccccc1
toluene Cc1ccccc1
xylene Cc1ccccc1C
mesitylene Cc1cc(C)cc(C)c1
cumene CC(C)c1ccccc1
tert_butylbenzene CC(C)(C)c1ccccc1
phenol Oc1ccccc1
anisole COc1ccccc1
aniline Nc1ccccc1
anilinium [NH3+]c1ccccc1
n_methylaniline CNc1ccccc1
dimethylaniline CN(C)c1ccccc1
benzaldehyde O=Cc1ccccc1
acetophenone CC(=O)c1ccccc1
benzophenone O=C(c1ccccc1)c1ccccc1
benzoic_acid OC(=O)c1ccccc1
benzoate [O-]C(=O)c1ccccc1
benzamide NC(=O)c1ccccc1
methyl_benzoate COC(=O)c1ccccc1
benzyl_alcohol OCc1ccccc1
benzylamine NCc1ccccc1
benzylammonium [NH3+]Cc1ccccc1
chlorobenzene Clc1ccccc1
bromobenzene Brc1ccccc1
iodobenzene Ic1ccccc1
fluorobenzene Fc1ccccc1
benzotrifluoride FC(F)(F)c1ccccc1
hydroquinone Oc1ccc(O)cc1
catechol Oc1ccccc1O
benzoquinone O=C1C=CC(=O)C=C1
naphthol Oc1cccc2ccccc12
salicylic_acid OC(=O)c1ccccc1O
phthalimide O=C1NC(=O)c2ccccc12
coumarin O=c1ccc2ccccc2o1
chromone O=c1ccoc2ccccc12
flavone O=c1cc(oc2ccccc12)-c1ccccc1
xanthene c1ccc2c(c1)Cc1ccccc1O2
anthraquinone O=C1c2ccccc2C(=O)c2ccccc12
ethane CC
propane CCC
butane CCCC
isobutane CC(C)C
neopentane CC(C)(C)C
hexane CCCCCC
decane CCCCCCCCCC
hexadecane CCCCCCCCCCCCCCCC
cyclopropane C1CC1
cyclobutane C1CCC1
cyclopentane C1CCCC1
cyclohexane C1CCCCC1
cycloheptane C1CCCCCC1
cyclooctane C1CCCCCCC1
norbornane C1CC2CCC1C2
adamantane C1C2CC3CC1CC(C2)C3
decalin C1CCC2CCCCC2C1
cubane C12C3C4C1C5C2C3C45
bicyclo_222 C1CC2CCC1CC2
ethylene C=C
propene CC=C
butadiene C=CC=C
isoprene CC(=C)C=C
cyclohexene C1CCC=CC1
cyclohexadiene C1CC=CC=C1
norbornene C1CC2CC1C=C2
acetylene C#C
butyne CC#CC
vinylacetylene C=CC#C
water O
methanol CO
ethanol CCO
isopropanol CC(C)O
tert_butanol CC(C)(C)O
ethylene_glycol OCCO
glycerol OCC(O)CO
dimethyl_ether COC
diethyl_ether CCOCC
thf C1CCOC1
dioxane C1COCCO1
oxirane C1CO1
crown_ether C1COCCOCCOCCOCCO1
formaldehyde C=O
acetaldehyde CC=O
acetone CC(C)=O
cyclohexanone O=C1CCCCC1
acrolein C=CC=O
mesityl_oxide CC(C)=CC(C)=O
formic_acid OC=O
acetic_acid CC(O)=O
acetate CC([O-])=O
propanoate CCC([O-])=O
trifluoroacetate [O-]C(=O)C(F)(F)F
methyl_acetate COC(C)=O
ethyl_acetate CCOC(C)=O
acetic_anhydride CC(=O)OC(C)=O
acetyl_chloride CC(Cl)=O
gamma_butyrolactone O=C1CCCO1
delta_valerolactone O=C1CCCCO1
succinic_anhydride O=C1CCC(=O)O1
maleic_anhydride O=C1OC(=O)C=C1
acetylacetone CC(=O)CC(C)=O
malonate [O-]C(=O)CC([O-])=O
citrate [O-]C(=O)CC(O)(CC([O-])=O)C([O-])=O
lactic_acid CC(O)C(O)=O
pyruvate CC(=O)C([O-])=O
glucose OCC1OC(O)C(O)C(O)C1O
ribose OCC1OC(O)C(O)C1O
sucrose_like OCC1OC(OC2(CO)OC(CO)C(O)C2O)C(O)C(O)C1O
ascorbic_acid OCC(O)C1OC(=O)C(O)=C1O
ascorbate OCC(O)C1OC(=O)C([O-])=C1O
menthol CC(C)C1CCC(C)CC1O
camphor CC1(C)C2CCC1(C)C(=O)C2
vanillin COc1cc(C=O)ccc1O
eugenol COc1cc(CC=C)ccc1O
capsaicin COc1cc(CNC(=O)CCCCC=CC(C)C)ccc1O
limonene CC1=CCC(CC1)C(C)=C
carvone CC1=CCC(CC1=O)C(C)=C
retinal_like CC(C=CC1=C(C)CCCC1(C)C)=CC=CC(C)=CC=O
methylamine CN
dimethylamine CNC
trimethylamine CN(C)C
methylammonium C[NH3+]
dimethylammonium C[NH2+]C
trimethylammonium C[NH+](C)C
tetramethylammonium C[N+](C)(C)C
ammonium [NH4+]
ammonia N
ethylenediamine NCCN
piperidine C1CCNCC1
piperidinium C1CC[NH2+]CC1
piperazine C1CNCCN1
morpholine C1COCCN1
pyrrolidine C1CCNC1
quinuclidine C1CN2CCC1CC2
dabco C1CN2CCN1CC2
aziridinium C1C[NH2+]1
formamide NC=O
acetamide CC(N)=O
n_methylacetamide CNC(C)=O
dmf CN(C)C=O
dma CN(C)C(C)=O
acrylamide C=CC(N)=O
caprolactam O=C1CCCCCN1
pyrrolidone O=C1CCCN1
nmp CN1CCCC1=O
hydantoin O=C1CNC(=O)N1
amidine CC(N)=N
acetamidinium CC(N)=[NH2+]
imine CC=NC
enamine CN(C)C=C
chloromethane CCl
dichloromethane ClCCl
chloroform ClC(Cl)Cl
carbon_tetrachloride ClC(Cl)(Cl)Cl
fluoromethane CF
trifluoromethane FC(F)F
bromoethane CCBr
iodomethane CI
vinyl_chloride C=CCl
trifluoroethanol OCC(F)(F)F
halothane FC(F)(F)C(Cl)Br
methanethiol CS
dimethyl_sulfide CSC
dimethyl_disulfide CSSC
thiophenol Sc1ccccc1
thioanisole CSc1ccccc1
thiolane C1CCSC1
thioacetone CC(C)=S
thioacetamide CC(N)=S
thioester CSC(C)=O
dithiolane C1CSSC1
trimethylsulfonium C[S+](C)C
lipoic_acid OC(=O)CCCCC1CCSS1
boric_acid OB(O)O
silane_like C[Si](C)(C)C
chloride_salt C[NH3+].[Cl-]
sodium_acetate CC(=O)[O-].[Na+]
potassium_benzoate [O-]C(=O)c1ccccc1.[K+]
calcium_oxalate O=C([O-])C(=O)[O-].[Ca+2]
magnesium_acetate CC(=O)[O-].CC(=O)[O-].[Mg+2]
zinc_chloride [Cl-].[Cl-].[Zn+2]
copper_acetate CC(=O)[O-].[Cu+]
iron_chloride [Cl-].[Cl-].[Cl-].[Fe+3]
lithium_methoxide C[O-].[Li+]
sodium_methanesulfonate CS(=O)(=O)[O-].[Na+]
sodium_phosphate COP(=O)([O-])[O-].[Na+].[Na+]
guanidinium_chloride NC(N)=[NH2+].[Cl-]
tetramethylammonium_bromide C[N+](C)(C)C.[Br-]
water_dimer O.O
methanol_water CO.O
""".split("\n")

# Substituents on a few parents: every group on an sp3, an aromatic, a
# three-ring and a vinyl carbon.
GROUPS = ["F", "Cl", "Br", "I", "O", "OC", "[O-]", "N", "NC", "N(C)C", "[NH3+]", "C#N", "N=C=O",
          "C=O", "C(C)=O", "C(=O)O", "C(=O)[O-]", "C(=O)OC", "C(N)=O", "C(=O)NC", "S", "SC", "S(C)=O",
          "S(C)(=O)=O", "S(N)(=O)=O", "S(=O)(=O)[O-]", "NS(C)(=O)=O", "P(=O)(O)O", "OP(=O)(O)O",
          "[N+](=O)[O-]", "N=[N+]=[N-]", "C(F)(F)F", "C#C", "C=C", "c1ccccc1", "c1ccncc1", "C1CC1",
          "n1ccnc1", "NC(N)=O", "NC(=O)C", "OC(C)=O", "C(N)=[NH2+]", "N=O", "[N+]#[C-]", "S(=O)(=O)Cl"]
PARENTS = [("ethyl", "CC{}"), ("phenyl", "c1ccc(cc1){}"), ("cyclopropyl", "C1CC1{}"),
           ("vinyl", "C=C{}")]


def molecules():
    out = [(name, smi) for _, name, smi in CAUSES]
    for line in DRUGS:
        line = line.strip()
        if line:
            name, smi = line.split()
            out.append((name, smi))
    for pname, ptmpl in PARENTS:
        for k, g in enumerate(GROUPS):
            out.append(("%s_g%02d" % (pname, k), ptmpl.format(g if g[0] not in "cn" else "-" + g)))
    out += ADDED
    seen, unique = set(), []
    for name, smi in out:
        if name in seen:  # a rule molecule that is also in the drug list
            continue
        seen.add(name)
        unique.append((name, smi))
    return unique


TERMS = ["Bond", "Angle", "StretchBend", "Oop", "Torsion", "VdW", "Ele"]


def term_energies(mol):
    out = []
    for t in [None] + TERMS:
        props = AllChem.MMFFGetMoleculeProperties(mol)
        if t is not None:
            for u in TERMS:
                getattr(props, "SetMMFF%sTerm" % u)(u == t)
        ff = AllChem.MMFFGetMoleculeForceField(mol, props, nonBondedThresh=100.0,
                                               ignoreInterfragInteractions=False)
        out.append(ff.CalcEnergy())
    return out


def within(mol, limit=10.0):
    pos = mol.GetConformer().GetPositions()
    for i in range(len(pos)):
        for j in range(i + 1, len(pos)):
            if sum((pos[i][k] - pos[j][k]) ** 2 for k in range(3)) >= limit * limit:
                return 0
    return 1


def round_coordinates(mol):
    conf = mol.GetConformer()
    for i in range(mol.GetNumAtoms()):
        p = conf.GetAtomPosition(i)
        conf.SetAtomPosition(i, (round(p.x, 4), round(p.y, 4), round(p.z, 4)))


def reference(mol, name):
    props = AllChem.MMFFGetMoleculeProperties(mol)
    n = mol.GetNumAtoms()
    types = [props.GetMMFFAtomType(i) for i in range(n)]
    charges = [props.GetMMFFPartialCharge(i) for i in range(n)]
    return types, charges, term_energies(mol)


def ref_lines(name, mol, ref):
    types, charges, energy = ref
    return ["mol %s %d %d" % (name, mol.GetNumAtoms(), within(mol)),
            "types " + " ".join(str(t) for t in types),
            "charges " + " ".join("%.6f" % q for q in charges),
            "energy " + " ".join("%.8f" % e for e in energy)]


def hyper_centre(atom):
    """An atom whose bond to a terminal O or S may be written either way."""
    return atom.GetSymbol() in ("S", "P", "Cl", "Se") or (
        atom.GetSymbol() == "N" and atom.GetDegree() + atom.GetTotalNumHs() >= 3)


def writings(mol):
    """The molecule (Kekule form, explicit hydrogens) written with double
    bonds from S, P and N to terminal O or S, and written charge-separated."""
    so = Chem.RWMol(mol)
    Chem.Kekulize(so, clearAromaticFlags=True)
    # X+ - O-  ->  X=O  (N-oxides, nitro groups)
    for b in so.GetBonds():
        if b.GetBondType() != Chem.BondType.SINGLE:
            continue
        for x, o in ((b.GetBeginAtom(), b.GetEndAtom()), (b.GetEndAtom(), b.GetBeginAtom())):
            if (o.GetSymbol() in ("O", "S") and o.GetDegree() == 1 and o.GetFormalCharge() == -1
                    and x.GetFormalCharge() >= 1 and hyper_centre(x)):
                b.SetBondType(Chem.BondType.DOUBLE)
                o.SetFormalCharge(0)
                x.SetFormalCharge(x.GetFormalCharge() - 1)
                break
    # X=O  ->  X+ - O-; a nitrogen keeps one double bond (nitro N+(=O)O-)
    sep = Chem.RWMol(so)
    for b in sep.GetBonds():
        if b.GetBondType() != Chem.BondType.DOUBLE:
            continue
        for x, o in ((b.GetBeginAtom(), b.GetEndAtom()), (b.GetEndAtom(), b.GetBeginAtom())):
            if o.GetSymbol() in ("O", "S") and o.GetDegree() == 1 and hyper_centre(x) and (
                    x.GetSymbol() != "N" or (x.GetDegree() >= 3 and x.GetFormalCharge() == 0)):
                b.SetBondType(Chem.BondType.SINGLE)
                o.SetFormalCharge(-1)
                x.SetFormalCharge(x.GetFormalCharge() + 1)
                break
    for m in (so, sep):
        for a in m.GetAtoms():
            a.SetNoImplicit(True)
        m.UpdatePropertyCache(strict=False)
    return so.GetMol(), sep.GetMol()


def molblock(mol, name):
    mol.SetProp("_Name", name)
    return Chem.MolToMolBlock(mol, kekulize=False) + "$$$$\n"


def embed(smi):
    mol = Chem.AddHs(Chem.MolFromSmiles(smi))
    if mol.GetNumAtoms() == 1:
        mol.AddConformer(Chem.Conformer(1))
    elif AllChem.EmbedMolecule(mol, randomSeed=0xC0FFEE) != 0:
        return None
    spread_coincident_fragments(mol)
    round_coordinates(mol)
    return mol


def spread_coincident_fragments(mol, gap=3.0):
    """Fragments embed on top of each other (lone ions at the origin): when
    atoms of two fragments lie within 1.5 A, each fragment after the first
    moves along x to start 3 A past the largest x of those before it."""
    frags = Chem.GetMolFrags(mol)
    if len(frags) < 2:
        return
    conf = mol.GetConformer()
    pos = conf.GetPositions()
    owner = {i: f for f, atoms in enumerate(frags) for i in atoms}
    close = any(owner[i] != owner[j] and sum((pos[i][k] - pos[j][k]) ** 2 for k in range(3)) < 2.25
                for i in range(len(pos)) for j in range(i + 1, len(pos)))
    if not close:
        return
    right = max(pos[i][0] for i in frags[0])
    for atoms in frags[1:]:
        shift = right + gap - min(pos[i][0] for i in atoms)
        for i in atoms:
            p = conf.GetAtomPosition(i)
            conf.SetAtomPosition(i, (p.x + shift, p.y, p.z))
        right = max(pos[i][0] for i in atoms) + shift

def main():
    so_out, sep_out, ref_out, min_sdf, min_ref = [], [], [], [], []
    skipped, rd_differ = [], []
    rnd = random.Random(20261215)
    made = {}
    for name, smi in molecules():
        mol = embed(smi)
        if mol is None or not AllChem.MMFFHasAllMoleculeParams(mol):
            skipped.append(name)
            continue
        ref = reference(mol, name)
        so, sep = writings(mol)
        # RDKit on the charge-separated writing, for the record
        try:
            s2 = Chem.Mol(sep)
            Chem.SanitizeMol(s2)
            if reference(s2, name)[0] != ref[0]:
                rd_differ.append(name)
        except Exception:
            rd_differ.append(name)
        so_out.append(molblock(so, name))
        sep_out.append(molblock(sep, name))
        ref_out += ref_lines(name, mol, ref)
        made[name] = mol

        opt = Chem.Mol(mol)
        props = AllChem.MMFFGetMoleculeProperties(opt)
        ff = AllChem.MMFFGetMoleculeForceField(opt, props, nonBondedThresh=100.0,
                                               ignoreInterfragInteractions=False)
        ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-12)
        conf = opt.GetConformer()
        if opt.GetNumAtoms() > 1:
            for i in range(opt.GetNumAtoms()):
                p = conf.GetAtomPosition(i)
                conf.SetAtomPosition(i, (p.x + rnd.uniform(-0.04, 0.04),
                                         p.y + rnd.uniform(-0.04, 0.04),
                                         p.z + rnd.uniform(-0.04, 0.04)))
        round_coordinates(opt)
        start = Chem.Mol(opt)
        props = AllChem.MMFFGetMoleculeProperties(opt)
        ff = AllChem.MMFFGetMoleculeForceField(opt, props, nonBondedThresh=100.0,
                                               ignoreInterfragInteractions=False)
        ff.Minimize(maxIts=20000, forceTol=1e-8, energyTol=1e-12)
        min_sdf.append(molblock(writings(start)[0], name))
        min_ref += ref_lines(name, start, reference(start, name)) + ["min %.8f" % ff.CalcEnergy()]

    head = "# RDKit %s MMFF94, non-bonded threshold 100 A; see make_mmff_writings.py\n" % \
        Chem.rdBase.rdkitVersion
    for fname, text in (("mmff_wide_so.sdf", "".join(so_out)), ("mmff_wide_sep.sdf", "".join(sep_out)),
                        ("mmff_wide.ref", head + "\n".join(ref_out) + "\n"),
                        ("mmff_wide_min.sdf", "".join(min_sdf)),
                        ("mmff_wide_min.ref", head + "\n".join(min_ref) + "\n")):
        with open(os.path.join(HERE, fname), "w") as f:
            f.write(text)

    causes_sdf, causes_ref = [], [head.rstrip()]
    for topic, name, smi in CAUSES + TABLE_ONLY:
        mol = made.get(name)
        if mol is None and (topic, name, smi) in TABLE_ONLY:
            mol = embed(smi)
            if mol is None or not AllChem.MMFFHasAllMoleculeParams(mol):
                skipped.append(name)
                continue
        if mol is None:
            continue
        types, _, energy = reference(mol, name)
        causes_sdf.append(molblock(writings(mol)[0], name))
        causes_ref.append("%s|%s|%s|%s|%s" % (name, topic, smi, " ".join(map(str, types)),
                                               " ".join("%.6f" % e for e in energy)))
    with open(os.path.join(HERE, "mmff_causes.sdf"), "w") as f:
        f.write("".join(causes_sdf))
    with open(os.path.join(HERE, "mmff_causes.ref"), "w") as f:
        f.write("\n".join(causes_ref) + "\n")
    print("%d molecules, skipped (no embedding or no MMFF94 parameters): %s" %
          (len(made), " ".join(skipped) or "none"))
    print("RDKit types differ on the charge-separated writing: %s" % (" ".join(rd_differ) or "none"))


if __name__ == "__main__":
    main()
