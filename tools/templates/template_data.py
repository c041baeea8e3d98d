"""Atom order, bonds and tags of the built-in templates (rings, amino acids
and caps, sugars), with the chemistry each one must carry.

Bonds are written "a-b" (single) or "a=b" (double), atoms counted from 1.
The generator (make_templates.py) and the checker read these tables.
"""

# ---------------------------------------------------------------- rings
# The androstane SMILES are the stereoisomers whose embedding puts C18, C19
# and H8 on the beta face and H9, H14 (and H5 in the 5-alpha skeleton) on the
# alpha face, the beta face being the side from which C1, C2, C3 run
# counterclockwise.
# (array, title, ring-system bonds, heteroatoms {number: symbol}, options)
# Hydrogens fill every ring-system atom to its valence and follow in the order
# of their carriers; bond lines are sorted by their first and second atoms.

def _mono(n):
    return " ".join(f"{i}-{i + 1}" for i in range(1, n)) + f" 1-{n}"

_NAPH = "1-2= 1-6 2-3 3-4= 4-5 5-6= 5-7 6-8 7-10= 8-9= 9-10"

RINGS = [
    ("C5_dat", "Cyclopentane", _mono(5), {}, {}),
    ("C6_dat", "Cyclohexane", _mono(6), {}, {"ring": [1, 2, 3, 4, 5, 6],
                                             "tors": [56, -56, 56, -56, 56, -56]}),
    ("C6b_dat", "Boat cyclohexane", _mono(6), {}, {"ring": [1, 2, 3, 4, 5, 6],
                                                   "tors": [64, -31, -31, 64, -31, -31]}),
    ("C7_dat", "Cycloheptane", _mono(7), {}, {"ring": list(range(1, 8)),
                                              "tors": [39, 39, -88, 73, -55, 73, -88]}),
    ("C8_dat", "cyclooctane", _mono(8), {}, {"ring": list(range(1, 9)),
                                             "tors": [-68, 102, -43, -65, 65, 44, -102, 68]}),
    ("C9_dat", "cyclononane", _mono(9), {}, {"ring": list(range(1, 10)),
                                             "tors": [-56, 125, -56] * 3}),
    ("C10_dat", "cyclodecane", _mono(10), {}, {"ring": list(range(1, 11)),
                                               "tors": [151, -55, -66, 66, 55, -151, 55, 66, -66, -55]}),
    ("C11_dat", "cycloundecane", _mono(11), {}, {"ring": list(range(1, 12)),
                                                 "tors": [-79, 93, -163, 63, 75, -68, -57, 165, -76, -68, 126]}),
    ("C12_dat", "cyclododecane", _mono(12), {}, {"ring": list(range(1, 13)),
                                                 "tors": [-69, -68, 170, -68, -68, 149] * 2}),
    ("C13_dat", "cyclotridecane", _mono(13), {}, {"ring": list(range(1, 14)),
                                                  "tors": [66, -168, -178, -44, -59, 167, -71, -73, 169, -77, -75, 160, -99]}),
    ("C14_dat", "cyclotetradecane", _mono(14), {}, {"ring": list(range(1, 15)),
                                                    "tors": [62, 57, -176, 175, -58, -63, 171, -62, -57, 175, -176, 57, 63, -171]}),
    ("C16_dat", "cyclohexadecane", _mono(16), {}, {"ring": list(range(1, 17)),
                                                   "tors": [-57, -54, -179, -178, 57, 55, 179, 178] * 2}),
    ("Ph_dat", "Benzene", "1-2= 2-3 3-4= 4-5 5-6= 1-6", {}, {"flat": True, "arom": True}),
    ("Naph_dat", "naphthalene", _NAPH, {}, {"flat": True, "arom": True}),
    ("Anthra_dat", "anthracene", _NAPH + " 9-11 10-12 11-13= 12-14= 13-14", {},
     {"flat": True, "arom": True}),
    ("Phen_dat", "phenanthracene", _NAPH + " 8-12 9-11 11-14= 12-13= 13-14", {},
     {"flat": True, "arom": True}),
    ("Corr_dat", "corannulene",
     "1-2 2-3 3-4 4-5 1-5 1-6= 2-18= 3-15= 4-12= 5-9= 6-7 7-8= 8-9 9-10 10-11= 11-12 12-13 "
     "13-14= 14-15 15-16 16-17= 17-18 18-19 19-20= 6-20", {}, {"arom": True}),
    ("C60_dat", "C60",
     "1-2 1-7 1-8= 2-3 2-6= 3-4 3-5= 4-7 4-10= 5-11 5-12 6-19 6-20 7-9= 8-17 8-18 9-15 9-16 "
     "10-13 10-14 11-13= 11-21 12-20= 12-22 13-30 14-15= 14-29 15-28 16-17= 16-27 17-25 "
     "18-19= 18-26 19-23 20-24 21-22= 21-32 22-33 23-24= 23-36 24-34 25-26= 25-38 26-35 "
     "27-28= 27-37 28-39 29-30= 29-40 30-31 31-32= 31-50 32-41 33-34= 33-42 34-43 35-36= "
     "35-45 36-44 37-38= 37-47 38-46 39-40= 39-48 40-49 41-42= 41-52 42-53 43-44= 43-53 "
     "44-54 45-46= 45-54 46-55 47-48= 47-55 48-51 49-50= 49-51 50-52 51-57= 52-58= 53-59= "
     "54-60= 55-56= 56-57 56-60 57-58 58-59 59-60", {}, {"arom": True, "c60": True}),
    ("B210_dat", "bicyclo[2.1.0]pentane", "1-2 1-4 1-5 2-3 3-4 4-5", {}, {}),
    ("B310_dat", "bicyclo[3.1.0]hexane", "1-2 1-5 1-6 2-3 3-4 4-5 5-6", {},
     {"ring": [1, 2, 3, 4, 5], "tors": [21, -33, 33, -21, 0]}),
    ("B220_dat", "bicyclo[2.2.0]hexane", "1-2 1-4 1-5 2-3 3-4 4-6 5-6", {}, {}),
    ("B221_dat", "bicyclo[2.2.1]heptane", "1-2 1-5 1-7 2-3 3-4 4-6 4-7 5-6", {},
     {"ring": [1, 2, 3, 4, 7], "tors": [-36, 0, 36, -57, 56]}),
    ("B222_dat", "bicyclo[2.2.2]octane", "1-2 1-5 1-7 2-3 3-4 4-6 4-8 5-6 7-8", {},
     {"ring": [1, 2, 3, 4, 6, 5], "tors": [66, -11, -53, 66, -11, -53],
      "extra": [(1, 7, 8, 4, -11)]}),
    ("B320_dat", "bicyclo[3.2.0]heptane", "1-2 1-5 1-6 2-3 3-4 4-5 5-7 6-7", {},
     {"ring": [1, 2, 3, 4, 5], "tors": [35, -41, 31, -9, -16]}),
    ("B420_dat", "bicyclo[4.2.0]octane", "1-2 1-6 2-3 3-4 4-5 5-6 5-8 6-7 7-8", {},
     {"ring": [1, 2, 3, 4, 5, 6], "tors": [-64, 23, 38, -60, 19, 41]}),
    ("cDec_dat", "cis-decalin", "1-2 1-6 2-3 3-4 4-5 5-6 5-7 6-8 7-9 8-10 9-10", {},
     {"smiles": "C1CC[C@H]2CCCC[C@H]2C1", "chairs": [[1, 2, 3, 4, 5, 6], [5, 7, 9, 10, 8, 6]]}),
    ("tDec_dat", "trans-decalin", "1-2 1-6 2-3 3-4 4-5 5-6 5-10 6-7 7-8 8-9 9-10", {},
     {"smiles": "C1CC[C@@H]2CCCC[C@H]2C1", "chairs": [[1, 2, 3, 4, 5, 6], [5, 6, 7, 8, 9, 10]]}),
    ("Steroid_dat", "steroid", "1-2 1-6 2-3 3-4 4-5 5-6 5-10 6-7 6-15 7-8 7-11 8-9 8-12 9-10 "
     "11-13 12-14 12-16 13-14 14-17 14-18 16-19 17-19", {},
     {"smiles": "C[C@@]12CCC[C@H]1[C@@H]1CC[C@H]3CCCC[C@]3(C)[C@H]1CC2",
      "chairs": [[1, 2, 3, 4, 5, 6], [5, 6, 7, 8, 9, 10], [7, 8, 12, 14, 13, 11]],
      "ring": [14, 17, 19, 16, 12], "tors": [-39, 19, 10, -35, 46]}),
    ("cSteroid_dat", "cis-fused A/B steroid", "1-2 1-6 2-3 3-4 4-5 5-6 5-10 6-7 6-15 7-8 7-11 "
     "8-9 8-12 9-10 11-13 12-14 12-16 13-14 14-17 14-18 16-19 17-19", {},
     {"smiles": "C[C@@]12CCC[C@H]1[C@@H]1CC[C@@H]3CCCC[C@]3(C)[C@H]1CC2",
      "chairs": [[1, 2, 3, 4, 5, 6], [5, 6, 7, 8, 9, 10], [7, 8, 12, 14, 13, 11]],
      "ring": [14, 17, 19, 16, 12], "tors": [-39, 19, 10, -35, 46]}),
    ("Indole_dat", "indole", "1-2= 1-6 2-3 3-4= 4-5 5-6= 5-7 6-8 7-9 8-9=", {7: "N"},
     {"flat": True, "arom": True}),
    ("Adam_dat", "Adamantane", "1-2 1-6 1-7 2-3 3-4 3-8 4-5 5-6 5-9 7-10 8-10 9-10", {}, {}),
    ("Twist_dat", "Twistane", "1-2 1-5 1-7 2-3 2-9 3-4 4-6 4-8 5-6 6-10 7-8 9-10", {},
     {"ring": [1, 2, 3, 4, 6, 5], "tors": [81, -36, -36, 81, -36, -36]}),
]

# ---------------------------------------------------------------- amino acids
# (array, title, atoms-and-bonds line, tags, isomeric SMILES of the compound)
AMINO = [
    ("Ala_dat", "ALA ALANINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 H 8 O[CT] 9 H 10 H 11 H 12 H 13 H; bonds 1-2 2-3 2-7 3-4 3-6 3-10 4=5 4-8 6-11 6-12 6-13 8-9",
     "C[C@H](N)C(=O)O"),
    ("Arg_dat", "ARG ARGININE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 N 10 C 11 N 12 N 13 H 14 H 15 H 16 H 17 H 18 O[CT] 19 H 20 H 21 H 22 H 23 H 24 H 25 H 26 H 27 H; bonds 1-2 2-3 2-17 3-4 3-6 3-20 4=5 4-18 6-7 6-21 6-22 7-8 7-23 7-24 8-9 8-25 8-26 9=10 9-13 10-11 10-12 11-16 11-27 12-14 12-15 18-19",
     "N[C@@H](CCC[NH+]=C(N)N)C(=O)O"),
    ("Asn_dat", "ASN ASPARAGINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 O 9 N 10 H 11 H 12 H 13 O[CT] 14 H 15 H 16 H 17 H; bonds 1-2 2-3 2-12 3-4 3-6 3-15 4=5 4-13 6-7 6-16 6-17 7=8 7-9 9-10 9-11 13-14",
     "N[C@@H](CC(N)=O)C(=O)O"),
    ("Asp_dat", "ASP ASPARTIC ACID",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 O 9 H 10 O[CT] 11 H 12 O 13 H 14 H 15 H 16 H; bonds 1-2 2-3 2-9 3-4 3-6 3-14 4=5 4-10 6-7 6-15 6-16 7=8 7-12 10-11 12-13",
     "N[C@@H](CC(=O)O)C(=O)O"),
    ("Cysh_dat", "CYSH CYSTEINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 S 8 H 9 O[CT] 10 H 11 H 12 H 13 H 14 H; bonds 1-2 2-3 2-8 3-4 3-6 3-12 4=5 4-9 6-7 6-13 6-14 7-11 9-10",
     "N[C@@H](CS)C(=O)O"),
    ("Cys_dat", "CYSSCY CYSTINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 S 8 H 9 N 10 C 11 C 12 O 13 C 14 S 15 H 16 H 17 O[CT] 18 H 19 O 20 H 21 H 22 H 23 H 24 H 25 H 26 H; bonds 1-2 2-3 2-15 3-4 3-6 3-21 4=5 4-17 6-7 6-22 6-23 7-14 8-9 9-10 9-16 10-13 10-11 10-24 11=12 11-19 13-14 13-25 13-26 17-18 19-20",
     "N[C@@H](CSSC[C@H](N)C(=O)O)C(=O)O"),
    ("Gln_dat", "GLN GLUTAMINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 O 10 N 11 H 12 H 13 H 14 O[CT] 15 H 16 H 17 H 18 H 19 H 20 H; bonds 1-2 2-3 2-13 3-4 3-6 3-16 4=5 4-14 6-7 6-17 6-18 7-8 7-19 7-20 8=9 8-10 10-11 10-12 14-15",
     "N[C@@H](CCC(N)=O)C(=O)O"),
    ("Glu_dat", "GLU GLUTAMIC ACID",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 O 10 H 11 O[CT] 12 H 13 O 14 H 15 H 16 H 17 H 18 H 19 H; bonds 1-2 2-3 2-10 3-4 3-6 3-15 4=5 4-11 6-7 6-16 6-17 7-8 7-18 7-19 8=9 8-13 11-12 13-14",
     "N[C@@H](CCC(=O)O)C(=O)O"),
    ("Gly_dat", "GLY GLYCINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 H 7 O[CT] 8 H 9 H 10 H; bonds 1-2 2-3 2-6 3-4 3-9 3-10 4=5 4-7 7-8",
     "NCC(=O)O"),
    ("His_dat", "HIS HISTIDINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 N 10 C 11 N 12 H 13 H 14 O[CT] 15 H 16 H 17 H 18 H 19 H 20 H; bonds 1-2 2-3 2-13 3-4 3-6 3-16 4=5 4-14 6-7 6-17 6-18 7=8 7-9 8-11 8-19 9-10 9-12 10=11 10-20 14-15",
     "N[C@@H](Cc1cnc[nH]1)C(=O)O"),
    ("Ile_dat", "ILE ISOLEUCINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 C 10 H 11 O[CT] 12 H 13 H 14 H 15 H 16 H 17 H 18 H 19 H 20 H 21 H 22 H; bonds 1-2 2-3 2-10 3-4 3-6 3-13 4=5 4-11 6-7 6-9 6-14 7-8 7-15 7-16 8-17 8-18 8-19 9-20 9-21 9-22 11-12",
     "CC[C@H](C)[C@H](N)C(=O)O"),
    ("Leu_dat", "LEU LEUCINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 C 10 H 11 O[CT] 12 H 13 H 14 H 15 H 16 H 17 H 18 H 19 H 20 H 21 H 22 H; bonds 1-2 2-3 2-10 3-4 3-6 3-13 4=5 4-11 6-7 6-14 6-15 7-8 7-9 7-16 8-17 8-18 8-19 9-20 9-21 9-22 11-12",
     "CC(C)C[C@H](N)C(=O)O"),
    ("Lys_dat", "LYS LYSINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 C 10 N 11 H 12 O[CT] 13 H 14 H 15 H 16 H 17 H 18 H 19 H 20 H 21 H 22 H 23 H 24 H; bonds 1-2 2-3 2-11 3-4 3-6 3-16 4=5 4-12 6-7 6-17 6-18 7-8 7-19 7-20 8-9 8-21 8-22 9-10 9-23 9-24 10-14 10-15 12-13",
     "NCCCC[C@H](N)C(=O)O"),
    ("Met_dat", "MET METHIONINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 S 9 C 10 H 11 O[CT] 12 H 13 H 14 H 15 H 16 H 17 H 18 H 19 H 20 H; bonds 1-2 2-3 2-10 3-4 3-6 3-13 4=5 4-11 6-7 6-14 6-15 7-8 7-16 7-17 8-9 9-18 9-19 9-20 11-12",
     "CSCC[C@H](N)C(=O)O"),
    ("Phe_dat", "PHE PHENYLALANINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 C 10 C 11 C 12 C 13 H 14 O[CT] 15 H 16 H 17 H 18 H 19 H 20 H 21 H 22 H 23 H; bonds 1-2 2-3 2-13 3-4 3-6 3-16 4=5 4-14 6-7 6-17 6-18 7=8 7-11 8-12 8-19 9=12 9-10 9-20 10=11 10-21 11-22 12-23 14-15",
     "N[C@@H](Cc1ccccc1)C(=O)O"),
    ("Pro_dat", "PRO PROLINE",
     "1 C 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 H[NT] 9 O[CT] 10 H 11 H 12 H 13 H 14 H 15 H 16 H 17 H; bonds 1-2 1-7 1-11 1-12 2-3 2-8 3-4 3-6 3-13 4=5 4-9 6-7 6-14 6-15 7-16 7-17 9-10",
     "OC(=O)[C@@H]1CCCN1"),
    ("Ser_dat", "SER SERINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 O 8 H 9 H 10 O[CT] 11 H 12 H 13 H 14 H; bonds 1-2 2-3 2-9 3-4 3-6 3-12 4=5 4-10 6-7 6-13 6-14 7-8 10-11",
     "N[C@@H](CO)C(=O)O"),
    ("Thr_dat", "THR THREONINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 O 8 C 9 H 10 H 11 O[CT] 12 H 13 H 14 H 15 H 16 H 17 H; bonds 1-2 2-3 2-10 3-4 3-6 3-13 4=5 4-11 6-7 6-8 6-14 7-9 8-15 8-16 8-17 11-12",
     "C[C@@H](O)[C@H](N)C(=O)O"),
    ("Trp_dat", "TRP TRYPTOPHAN",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 C 10 N 11 C 12 C 13 C 14 C 15 C 16 H 17 H 18 O[CT] 19 H 20 H 21 H 22 H 23 H 24 H 25 H 26 H 27 H; bonds 1-2 2-3 2-17 3-4 3-6 3-20 4=5 4-18 6-7 6-21 6-22 7=11 7-8 8=12 8-9 9=15 9-10 10-11 10-16 11-23 12-13 12-24 13=14 13-25 14-15 14-26 15-27 18-19",
     "N[C@@H](Cc1c[nH]c2ccccc12)C(=O)O"),
    ("Tyr_dat", "TYR TYROSINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 C 10 C 11 C 12 C 13 O 14 H 15 H 16 O[CT] 17 H 18 H 19 H 20 H 21 H 22 H 23 H 24 H; bonds 1-2 2-3 2-15 3-4 3-6 3-18 4=5 4-16 6-7 6-19 6-20 7=12 7-8 8=9 8-21 9-10 9-22 10=11 10-13 11-12 11-23 12-24 13-14 16-17",
     "N[C@@H](Cc1ccc(O)cc1)C(=O)O"),
    ("Val_dat", "VAL VALINE",
     "1 H[NT] 2 N[NA] 3 C[CA] 4 C[CC] 5 O[OC] 6 C 7 C 8 C 9 H 10 O[CT] 11 H 12 H 13 H 14 H 15 H 16 H 17 H 18 H 19 H; bonds 1-2 2-3 2-9 3-4 3-6 3-12 4=5 4-10 6-7 6-8 6-13 7-14 7-15 7-16 8-17 8-18 8-19 10-11",
     "CC(C)[C@H](N)C(=O)O"),
    ("bAla_dat", "B-ALA BETA-ALANINE",
     "1 C[CA] 2 C[CC] 3 O[OC] 4 C 5 O[CT] 6 H 7 N[NA] 8 H[NT] 9 H 10 H 11 H 12 H 13 H; bonds 1-2 1-4 1-10 1-11 2=3 2-5 4-7 4-12 4-13 5-6 7-8 7-9",
     "NCCC(=O)O"),
    ("Gaba_dat", "GABA GAMMA-AMINOBUTYRIC ACID",
     "1 C[CA] 2 C[CC] 3 O[OC] 4 C 5 C 6 N[NA] 7 O[CT] 8 H 9 H[NT] 10 H 11 H 12 H 13 H 14 H 15 H 16 H; bonds 1-2 1-4 1-11 1-12 2=3 2-7 4-5 4-13 4-14 5-6 5-15 5-16 6-9 6-10 7-8",
     "NCCCC(=O)O"),
    ("Hpro_dat", "S-HYPRO S-HYDROXYPROLINE",
     "1 C 2 N 3 C 4 C 5 O 6 C 7 C 8 H[NT] 9 O[CT] 10 H 11 O 12 H 13 H 14 H 15 H 16 H 17 H 18 H; bonds 1-2 1-7 1-13 1-14 2-3 2-8 3-4 3-6 3-15 4=5 4-9 6-7 6-16 6-17 7-11 7-18 9-10 11-12",
     "O[C@H]1C[C@@H](C(=O)O)NC1"),
    ("Acet_dat", "Acetyl", "1 C 2 C 3 O 4 H 5 H 6 H 7 H[FG]; bonds 1-2 1-4 1-5 1-6 2=3 2-7", "CC=O"),
    ("Form_dat", "Formyl", "1 C 2 O 3 H[FG] 4 H; bonds 1=2 1-3 1-4", "C=O"),
    ("Nme_dat", "NME", "1 N 2 C 3 H[FG] 4 H 5 H 6 H 7 H; bonds 1-2 1-3 1-4 2-5 2-6 2-7", "CN"),
    ("Nh2_dat", "amide", "1 N 2 H 3 H 4 H[FG]; bonds 1-2 1-3 1-4", "N"),
]
# Torsions the amino-acid records hold (record atom numbers from 1). The
# prolines' ring is puckered so that C-delta-N-C-alpha-C is 118 degrees: the
# carbonyl carbon a join puts on the nitrogen then gives phi -62, the
# alpha-helix's and the commonest proline phi.
AMINO_TORSIONS = {
    "Pro_dat": [(1, 2, 3, 4, 118.0)],
    "Hpro_dat": [(1, 2, 3, 4, 118.0)],
}
# Tag lines are written in this order.
AMINO_TAG_ORDER = ["NT", "CT", "NA", "CA", "CC", "OC", "FG"]
# CIP labels the coordinates must carry (atom numbers from 1).
AMINO_CIP = {
    "Ala_dat": {3: "S"}, "Arg_dat": {3: "S"}, "Asn_dat": {3: "S"}, "Asp_dat": {3: "S"},
    "Cysh_dat": {3: "R"}, "Cys_dat": {3: "R", 10: "R"}, "Gln_dat": {3: "S"}, "Glu_dat": {3: "S"},
    "His_dat": {3: "S"}, "Ile_dat": {3: "S", 6: "S"}, "Leu_dat": {3: "S"}, "Lys_dat": {3: "S"},
    "Met_dat": {3: "S"}, "Phe_dat": {3: "S"}, "Pro_dat": {3: "S"}, "Ser_dat": {3: "S"},
    "Thr_dat": {3: "S", 6: "R"}, "Trp_dat": {3: "S"}, "Tyr_dat": {3: "S"}, "Val_dat": {3: "S"},
    "Hpro_dat": {3: "S", 7: "S"},
}

# ---------------------------------------------------------------- sugars
SUGAR_GROUPS = {
    "A": ("1 C 2 C 3 C 4 O 5 O 6 O 7 H 8 H 9 H 10 H 11 H 12 H; bonds "
          "1=4 1-2 1-9 2-3 2-5 2-10 3-6 3-11 3-12 5-7 6-8"),
    "B": ("1 C 2 C 3 C 4 C 5 O 6 O 7 O 8 O 9 H 10 H 11 H 12 H 13 H 14 H 15 H 16 H; bonds "
          "1=5 1-2 1-12 2-3 2-6 2-13 3-4 3-7 3-14 4-8 4-15 4-16 6-9 7-10 8-11"),
    "C": ("1 C 2 C 3 C 4 C 5 O 6 O 7 O 8 O 9 H 10 H 11 H 12 O 13 O 14 H 15 H 16 H; bonds "
          "1=5 1-2 1-12 2-3 2-6 2-15 3-4 3-7 3-16 4=13 4-8 6-9 7-10 8-11 12-14"),
    "D": ("1 C 2 C 3 C 4 C 5 O 6 O 7 O 8 C 9 O 10 H 11 H 12 H 13 O 14 H 15 H 16 H 17 H 18 H "
          "19 H 20 H; bonds 1-2 1-5 1-13 1-15 2-3 2-6 2-16 3-4 3-7 3-17 4-5 4-8 4-18 6-10 7-11 "
          "8-9 8-19 8-20 9-12 13-14"),
    "E": ("1 C 2 C 3 C 4 C 5 C 6 O 7 O 8 O 9 O 10 C 11 O 12 H 13 H 14 H 15 H 16 O 17 H 18 H "
          "19 H 20 H 21 H 22 H 23 H 24 H; bonds 1-2 1-6 1-16 1-18 2-3 2-7 2-19 3-4 3-8 3-20 4-5 "
          "4-9 4-21 5-6 5-10 5-22 7-12 8-13 9-15 10-11 10-23 10-24 11-14 16-17"),
    "F": ("1 C 2 C 3 C 4 C 5 C 6 O 7 O 8 O 9 O 10 C 11 O 12 H 13 H 14 H 15 H 16 O 17 H 18 H "
          "19 H 20 H 21 H 22 H 23 H 24 H; bonds 1-2 1-6 1-10 1-16 2-3 2-7 2-18 3-4 3-8 3-19 4-5 "
          "4-9 4-20 5-6 5-21 5-22 7-13 8-14 9-15 10-11 10-23 10-24 11-12 16-17"),
    "G": ("1 C 2 C 3 C 4 C 5 O 6 O 7 O 8 C 9 O 10 C 11 O 12 H 13 H 14 H 15 H 16 O 17 H 18 H "
          "19 H 20 H 21 H 22 H 23 H 24 H; bonds 1-2 1-5 1-10 1-16 2-3 2-6 2-18 3-4 3-7 3-19 4-5 "
          "4-8 4-20 6-13 7-14 8-9 8-21 8-22 9-15 10-11 10-23 10-24 11-12 16-17"),
    "H": ("1 C 2 C 3 C 4 C 5 O 6 O 7 O 8 C 9 O 10 C 11 O 12 H 13 H 14 H 15 H 16 O 17 H 18 H "
          "19 H 20 H 21 H 22 H 23 H 24 H; bonds 1-2 1-5 1-16 1-18 2-3 2-6 2-19 3-4 3-7 3-20 4-5 "
          "4-8 4-21 6-12 7-13 8-9 8-10 8-22 9-14 10-11 10-23 10-24 11-15 16-17"),
}
SUGAR_TAGS = ["OT 14", "CT 15", "OTWO 11", "OTHR 12", "OSIX 13"]

# Open-chain D sugars: aldehydo-D-glucose, aldehydo-D-ribose, keto-D-fructose;
# the others are their epimers (the carbon numbers whose configuration turns).
D_GLUCOSE = "O=C[C@H](O)[C@@H](O)[C@H](O)[C@H](O)CO"
D_RIBOSE = "O=C[C@H](O)[C@H](O)[C@H](O)CO"
D_FRUCTOSE = "OCC(=O)[C@@H](O)[C@H](O)[C@H](O)CO"

# (array, title, group, parent, epimer carbons, form, anomer, pucker P or None, tagged)
# form: "open", "pyr" (aldopyranose), "fur" (aldofuranose), "kpyr", "kfur"
SUGARS = [
    ("sGly_dat", "D-Glyceraldehyde", "A", "O=C[C@H](O)CO", [], "open", None, None, False),
    ("sEry_dat", "D-Erythrose", "B", "O=C[C@H](O)[C@H](O)CO", [], "open", None, None, False),
    ("sThr_dat", "D-Threose", "B", "O=C[C@@H](O)[C@H](O)CO", [], "open", None, None, False),
    ("sTar_dat", "D-Tartaric Acid", "C", "OC(=O)[C@@H](O)[C@H](O)C(=O)O", [], "open", None, None, False),
    ("sAra_dat", "b-D-Arabinofuranose", "D", D_RIBOSE, [2], "fur", "b", 207, False),
    ("sLyx_dat", "b-D-Lyxofuranose", "D", D_RIBOSE, [2, 3], "fur", "b", 330, False),
    ("sRib_dat", "b-D-Ribofuranose", "D", D_RIBOSE, [], "fur", "b", 2, False),
    ("sXyl_dat", "b-D-Xylofuranose", "D", D_RIBOSE, [3], "fur", "b", 8, False),
]
for _name, _ep in [("Alo", [3]), ("Alt", [2, 3]), ("Glu", []), ("Man", [2]),
                   ("Gul", [3, 4]), ("Ido", [2, 3, 4]), ("Gal", [4]), ("Tal", [2, 4])]:
    _title = {"Alo": "Allopyranose", "Alt": "Altropyranose", "Glu": "Glucopyranose",
              "Man": "Mannopyranose", "Gul": "Gulopyranose", "Ido": "Idopyranose",
              "Gal": "Galactopyranose", "Tal": "Talopyranose"}[_name]
    SUGARS.append((f"bd{_name}_dat", f"b-D-{_title}", "E", D_GLUCOSE, _ep, "pyr", "b", None, True))
    SUGARS.append((f"ad{_name}_dat", f"a-D-{_title}", "E", D_GLUCOSE, _ep, "pyr", "a", None, True))
SUGARS += [
    ("adFru_dat", "a-D-Fructopyranose", "F", D_FRUCTOSE, [], "kpyr", "a", None, True),
    ("adPsi_dat", "a-D-Psicopyranose", "F", D_FRUCTOSE, [3], "kpyr", "a", None, False),
    ("adSor_dat", "a-D-Sorbopyranose", "F", D_FRUCTOSE, [3, 4], "kpyr", "a", None, False),
    ("adTag_dat", "a-D-Tagatopyranose", "F", D_FRUCTOSE, [4], "kpyr", "a", None, False),
    ("adFruF_dat", "a-D-Fructofuranose", "G", D_FRUCTOSE, [], "kfur", "a", 168, False),
    ("adPsiF_dat", "a-D-Psicofuranose", "G", D_FRUCTOSE, [3], "kfur", "a", 154, False),
    ("adSorF_dat", "a-D-Sorbofuranose", "G", D_FRUCTOSE, [3, 4], "kfur", "a", 2, False),
    ("adTagF_dat", "a-D-Tagatofuranose", "G", D_FRUCTOSE, [4], "kfur", "a", 142, False),
    ("bdGlcF_dat", "b-D-Glucofuranose", "H", D_GLUCOSE, [], "fur", "b", 356, False),
]
# The table order of the header (button order, the beta record before the alpha one).
