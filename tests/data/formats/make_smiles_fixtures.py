#!/usr/bin/python3
# Makes the SMILES fixtures of the SMILES reader and writer tests with RDKit:
# drugs and natural products (each with its stereoisomers, up to four), as
# RDKit's canonical isomeric SMILES, as SMILES of a random atom order, and as
# 3D SDF records with hydrogens. Run by hand with the Debian python3
# (python3-rdkit); the results are committed.
import os
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

BASE = [
    ("ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"),
    ("naproxen", "COc1ccc2cc(ccc2c1)C(C)C(=O)O"),
    ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"),
    ("nicotine", "CN1CCCC1c1cccnc1"),
    ("alanine zwitterion", "[NH3+]C(C)C(=O)[O-]"),
    ("ephedrine", "CNC(C)C(O)c1ccccc1"),
    ("menthol", "CC(C)C1CCC(C)CC1O"),
    ("carvone", "CC1=CCC(CC1=O)C(C)=C"),
    ("limonene", "CC1=CCC(CC1)C(C)=C"),
    ("tamoxifen", "CCC(=C(c1ccccc1)c1ccc(OCCN(C)C)cc1)c1ccccc1"),
    ("retinol", "CC1=C(C(C)(C)CCC1)C=CC(C)=CC=CC(C)=CCO"),
    ("cinnamic acid", "OC(=O)C=Cc1ccccc1"),
    ("stilbene", "c1ccc(cc1)C=Cc1ccccc1"),
    ("resveratrol", "Oc1ccc(C=Cc2cc(O)cc(O)c2)cc1"),
    ("oleic acid", "CCCCCCCCC=CCCCCCCCC(=O)O"),
    ("serotonin", "NCCc1c[nH]c2ccc(O)cc12"),
    ("tryptophan", "NC(Cc1c[nH]c2ccccc12)C(=O)O"),
    ("histidine", "NC(Cc1cnc[nH]1)C(=O)O"),
    ("adenine", "Nc1ncnc2[nH]cnc12"),
    ("guanine", "Nc1nc2[nH]cnc2c(=O)[nH]1"),
    ("quinine", "COc1ccc2nccc(C(O)C3CC4CCN3CC4C=C)c2c1"),
    ("morphine", "CN1CCC23C4Oc5c(O)ccc(CC1C2C=CC4O)c35"),
    ("cocaine", "COC(=O)C1C(OC(=O)c2ccccc2)CC2CCC1N2C"),
    ("penicillin G", "CC1(C)SC2C(NC(=O)Cc3ccccc3)C(=O)N2C1C(=O)O"),
    ("amoxicillin", "CC1(C)SC2C(NC(=O)C(N)c3ccc(O)cc3)C(=O)N2C1C(=O)O"),
    ("glucose", "OCC1OC(O)C(O)C(O)C1O"),
    ("ascorbic acid", "OCC(O)C1OC(=O)C(O)=C1O"),
    ("testosterone", "CC12CCC3C(CCC4=CC(=O)CCC34C)C1CCC2O"),
    ("estradiol", "CC12CCC3c4ccc(O)cc4CCC3C1CCC2O"),
    ("diazepam", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc21"),
    ("chlorpromazine", "CN(C)CCCN1c2ccccc2Sc2ccc(Cl)cc21"),
    ("carbazole", "c1ccc2c(c1)[nH]c1ccccc12"),
    ("indole", "c1ccc2[nH]ccc2c1"),
    ("purine", "c1ncc2[nH]cnc2n1"),
    ("quinoline", "c1ccc2ncccc2c1"),
    ("azulene", "c1ccc2cccc2cc1"),
    ("pyrene", "c1cc2ccc3cccc4ccc(c1)c2c34"),
    ("anthracene", "c1ccc2cc3ccccc3cc2c1"),
    ("phenanthrene", "c1ccc2c(c1)ccc1ccccc12"),
    ("ticlopidine", "Clc1ccccc1CN1CCc2sccc2C1"),
    ("sildenafil", "CCCc1nn(C)c2c(=O)[nH]c(-c3cc(S(=O)(=O)N4CCN(C)CC4)ccc3OCC)nc12"),
    ("paracetamol", "CC(=O)Nc1ccc(O)cc1"),
    ("aspirin", "CC(=O)Oc1ccccc1C(=O)O"),
    ("warfarin", "CC(=O)CC(c1ccccc1)c1c(O)c2ccccc2oc1=O"),
    ("thalidomide", "O=C1CCC(N2C(=O)c3ccccc3C2=O)C(=O)N1"),
    ("adrenaline", "CNCC(O)c1ccc(O)c(O)c1"),
    ("propranolol", "CC(C)NCC(O)COc1cccc2ccccc12"),
    ("fluoxetine", "CNCCC(Oc1ccc(cc1)C(F)(F)F)c1ccccc1"),
    ("citalopram", "CN(C)CCCC1(OCc2cc(C#N)ccc21)c1ccc(F)cc1"),
    ("ketamine", "CNC1(CCCCC1=O)c1ccccc1Cl"),
    ("captopril", "CC(CS)C(=O)N1CCCC1C(=O)O"),
    ("acetylcholine", "CC(=O)OCC[N+](C)(C)C"),
    ("betaine", "C[N+](C)(C)CC(=O)[O-]"),
    ("nitrobenzene", "O=[N+]([O-])c1ccccc1"),
    ("methylpyridinium", "C[n+]1ccccc1"),
    ("citral", "CC(C)=CCCC(C)=CC=O"),
    ("geraniol", "CC(C)=CCCC(C)=CCO"),
    ("farnesol", "CC(C)=CCCC(C)=CCCC(C)=CCO"),
    ("fumaric acid", "OC(=O)C=CC(=O)O"),
    ("crotonaldehyde", "CC=CC=O"),
    ("1,2-dichloroethene", "ClC=CCl"),
    ("hexa-2,4-diene", "CC=CC=CC"),
    ("lactic acid", "CC(O)C(=O)O"),
    ("threonine", "CC(O)C(N)C(=O)O"),
    ("isoleucine", "CCC(C)C(N)C(=O)O"),
    ("proline", "OC(=O)C1CCCN1"),
    ("hydroxyproline", "OC1CNC(C1)C(=O)O"),
    ("camphor", "CC1(C)C2CCC1(C)C(=O)C2"),
    ("cis-1,4-dimethylcyclohexane", "C[C@H]1CC[C@@H](C)CC1"),
    ("trans-1,4-dimethylcyclohexane", "C[C@H]1CC[C@H](C)CC1"),
    ("cyclohexane-1,2-diol", "OC1CCCCC1O"),
    ("sertraline", "CNC1CCC(c2ccc(Cl)c(Cl)c2)c2ccccc21"),
    ("methylphenidate", "COC(=O)C(c1ccccc1)C1CCCCN1"),
    ("tramadol", "CN(C)CC1CCCCC1(O)c1cccc(OC)c1"),
    ("oseltamivir", "CCOC(=O)C1=CC(OC(CC)CC)C(NC(C)=O)C(N)C1"),
    ("glycine zwitterion", "[NH3+]CC(=O)[O-]"),
    ("imidazole", "c1c[nH]cn1"),
    ("furosemide", "NS(=O)(=O)c1cc(C(=O)O)c(NCc2ccco2)cc1Cl"),
    ("thiamine", "Cc1ncc(C[n+]2csc(CCO)c2C)c(N)n1"),
    ("benzothiophene", "c1ccc2sccc2c1"),
    ("benzofuran", "c1ccc2occc2c1"),
    ("thymidine", "Cc1cn(C2CC(O)C(CO)O2)c(=O)[nH]c1=O"),
    ("adenosine", "Nc1ncnc2c1ncn2C1OC(CO)C(O)C1O"),
    ("chloramphenicol", "OCC(NC(=O)C(Cl)Cl)C(O)c1ccc(cc1)[N+](=O)[O-]"),
    ("phenylalanine", "NC(Cc1ccccc1)C(=O)O"),
    ("cyclopentadienide", "[cH-]1cccc1"),
    ("mandelic acid", "OC(C(=O)O)c1ccccc1"),
    ("ethyl crotonate", "CCOC(=O)C=CC"),
    ("pseudoionone", "CC(C)=CCCC(C)=CC=CC(C)=O"),
    ("tranylcypromine", "NC1CC1c1ccccc1"),
    ("nicotinamide", "NC(=O)c1cccnc1"),
    ("quinoxaline", "c1ccc2nccnc2c1"),
    ("acridine", "c1ccc2nc3ccccc3cc2c1"),
    ("fluorene", "c1ccc2c(c1)Cc1ccccc12"),
    ("tetralin-1-ol", "OC1CCCc2ccccc21"),
    ("2-methylbutanoic acid", "CCC(C)C(=O)O"),
    ("carnitine", "C[N+](C)(C)CC(O)CC(=O)[O-]"),
    ("dopamine cation", "[NH3+]CCc1ccc(O)c(O)c1"),
    ("benzoate", "[O-]C(=O)c1ccccc1"),
]

def self_consistent(iso):
    h = Chem.AddHs(iso)
    if AllChem.EmbedMolecule(h, randomSeed=7) != 0:
        return False
    Chem.AssignStereochemistryFrom3D(h)
    return Chem.MolToSmiles(Chem.RemoveHs(h)) == Chem.MolToSmiles(iso)


opts = StereoEnumerationOptions(onlyUnassigned=True, maxIsomers=4, unique=True, rand=None)
mols = []
for name, smi in BASE:
    m = Chem.MolFromSmiles(smi)
    assert m is not None, name
    # Isomers that cannot exist (bridgeheads) are left out, and so are those
    # RDKit itself reads otherwise from its own 3D structure.
    isomers = [i for i in EnumerateStereoisomers(m, options=opts) if self_consistent(i)]
    for k, iso in enumerate(isomers):
        can = Chem.MolToSmiles(iso)
        label = name if len(isomers) == 1 else "%s %d" % (name, k + 1)
        mols.append((label.replace(" ", "_"), can))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "smiles_drugs.smi"), "w") as f:
    for label, can in mols:
        f.write("%s %s\n" % (can, label))
with open(os.path.join(here, "smiles_drugs_random.smi"), "w") as f:
    for k, (label, can) in enumerate(mols):
        m = Chem.MolFromSmiles(can)
        rnd = Chem.MolToRandomSmilesVect(m, 1, randomSeed=1000 + k)[0]
        f.write("%s %s\n" % (rnd, label))
w = Chem.SDWriter(os.path.join(here, "smiles_drugs.sdf"))
for label, can in mols:
    m = Chem.AddHs(Chem.MolFromSmiles(can))
    assert AllChem.EmbedMolecule(m, randomSeed=7) == 0, label
    AllChem.MMFFOptimizeMolecule(m)
    m.SetProp("_Name", label)
    w.write(m)
w.close()
print(len(mols), "molecules")
