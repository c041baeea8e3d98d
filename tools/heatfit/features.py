"""The features whose increments fit_hof.py fits, per field. A feature is
(table, centre code, keys, name, what it stands for): one fitted value,
written as one row per key (a bond key is two types, a structural key four,
in the order the calculation builds them; ring rows have no key)."""

# The bond-increment scheme with iso, neo and ring corrections and the
# pi-system bond and centre terms of MM2's heats of formation: N. L. Allinger,
# J. Am. Chem. Soc. 99, 8127 (1977); J. T. Sprague, J. C. Tai, Y. Yuh and
# N. L. Allinger, J. Comput. Chem. 8, 581 (1987). MM3's: N. L. Allinger,
# Y. H. Yuh and J.-H. Lii, J. Am. Chem. Soc. 111, 8551 (1989); N. L.
# Allinger, F. Li and L. Yan, J. Comput. Chem. 11, 848 (1990); N. L.
# Allinger, F. Li, L. Yan and J. C. Tai, J. Comput. Chem. 11, 868 (1990);
# N. L. Allinger, M. Rahman and J.-H. Lii, J. Am. Chem. Soc. 112, 8293
# (1990); N. L. Allinger, K. Chen, M. Rahman and A. Pathiaseril, J. Am. Chem.
# Soc. 113, 4505 (1991).
SCHEME = {
    "tkf": {"main": "term of N. L. Allinger, J. Am. Chem. Soc. 99, 8127 (1977)",
            "pi": "term of J. T. Sprague et al., J. Comput. Chem. 8, 581 (1987)"},
    "mm3": {"main": "term of N. L. Allinger et al., J. Am. Chem. Soc. 111, 8551 (1989)",
            "alkene": "term of N. L. Allinger et al., J. Comput. Chem. 11, 848 (1990)",
            "pi": "term of N. L. Allinger et al., J. Comput. Chem. 11, 868 (1990)",
            "ether": "term of N. L. Allinger et al., J. Am. Chem. Soc. 112, 8293 (1990)",
            "carbonyl": "term of N. L. Allinger et al., J. Am. Chem. Soc. 113, 4505 (1991)"},
}
ALKENE = {"C-CSP2", "C=C", "CSP2-H", "ISO C-CSP2", "=CR2", "CH2-CSP2", "C#C", "CSP-H", "C-CSP"}
ETHER = {"C-O", "O-H", "C-O 4-RING", "C-O 3-RING", "ISO C-O", "NEO C-O", "X-C-O-C",
         "O-C-C-O", "CH3-O"}
CARBONYL = {"C-C=O", "O=C-H", "C=O"}


def scheme(field, feature):
    """The paper whose scheme has the feature's term."""
    table, name = feature[0], feature[3]
    papers = SCHEME[field]
    if table in ("BDPI", "EVPI"):
        kind = "pi"
    elif name in ALKENE:
        kind = "alkene"
    elif name in ETHER:
        kind = "ether"
    elif name in CARBONYL:
        kind = "carbonyl"
    else:
        kind = "main"
    return papers.get(kind, papers["main"])


FITTED = "least squares on the training molecules of tests/data/compute/hof/nist_hof.tsv"

ISO_KEYS = [[1, 1, 1, 5], [1, 1, 3, 5]]
NEO_KEYS = [[1, 1, 1, 1], [1, 1, 1, 2], [1, 1, 1, 3]]


def common(ring_o, ring4, ring3, extra_bonds):
    f = [
        ("BDHF", None, [[1, 1]], "C-C", "sp3-sp3 bond"),
        ("BDHF", None, [[1, 5]], "C-H", "sp3 C-H bond"),
        ("BDHF", None, [[1, 2]], "C-CSP2", "sp3-sp2 bond"),
        ("BDHF", None, [[2, 2]], "C=C", "isolated double bond"),
        ("BDHF", None, [[2, 5]], "CSP2-H", "sp2 C-H bond"),
        ("BDHF", None, [[4, 4]], "C#C", "triple bond"),
        ("BDHF", None, [[1, 4]], "C-CSP", "sp3-sp bond"),
        ("BDHF", None, [[1, 3]], "C-C=O", "sp3 C-carbonyl C bond"),
        ("BDHF", None, [[3, 5]], "O=C-H", "aldehyde C-H bond"),
        ("BDHF", None, [[3, 7]], "C=O", "carbonyl bond"),
        ("BDHF", None, [[1, 6]], "C-O", "alcohol and ether C-O bond"),
        ("BDHF", None, [[6, 21]], "O-H", "hydroxyl bond"),
        ("BDHF", None, [[22, 22]], "C-C 3-RING", "cyclopropane C-C bond"),
        ("BDHF", None, [[5, 22]], "C-H 3-RING", "cyclopropane C-H bond"),
        ("BDHF", None, [[56, 56]], "C-C 4-RING", "cyclobutane C-C bond"),
        ("BDHF", None, [[5, 56]], "C-H 4-RING", "cyclobutane C-H bond"),
        ("BDHF", None, [ring4], "C-O 4-RING", "oxetane C-O bond"),
        ("BDHF", None, [ring3], "C-O 3-RING", "oxirane C-O bond"),
        ("BDPI", None, [[2, 2]], "C=C PI", "bond between two pi carbons"),
        ("EVHF", 1, ISO_KEYS, "ISO", "tertiary C-H centre"),
        ("EVHF", 1, NEO_KEYS, "NEO", "quaternary centre"),
        ("EVHF", 1, [[1, 1, 2, 5]], "ISO C-CSP2", "tertiary C-H centre next to an sp2 carbon"),
        ("EVHF", 1, [[1, 1, 5, 6]], "ISO C-O", "tertiary C-H centre on oxygen"),
        ("EVHF", 1, [[1, 1, 1, 6]], "NEO C-O", "quaternary centre on oxygen"),
        ("EVHF", -5, [None], "5-RING", "five-membered ring correction"),
        ("EVHF", -1, [None], "TORS", "low-barrier rotation about an open-chain bond"),
        ("EVHF", 0, [[1, 1, 1, 1]], "C-C-C-C", "torsional increment of a C-C-C-C torsion"),
        ("EVHF", 0, [[5, 1, 6, 1], [1, 1, 6, 1]], "X-C-O-C", "ether torsions (ether correction)"),
        ("EVHF", 2, [[0, 1, 1, 2]], "=CR2", "disubstituted alkene carbon"),
        ("EVHF", 0, [[6, 1, 1, 6]], "O-C-C-O", "torsional increment of an O-C-C-O torsion"),
        ("EVHF", 1, [[5, 5, 5, 6]], "CH3-O", "methyl on oxygen"),
        ("EVHF", 1, [[1, 2, 5, 5]], "CH2-CSP2", "methylene next to an sp2 carbon"),
        ("EVPI", 2, [[0, 2, 2, 5]], "PI CH", "pi carbon with two pi and one H neighbour"),
        ("EVPI", 2, [[0, 1, 2, 2]], "PI C-R", "pi carbon with two pi and one alkyl neighbour"),
        ("EVPI", 2, [[0, 2, 5, 5]], "PI CH2", "terminal pi methylene"),
        ("EVPI", 2, [[0, 1, 2, 5]], "PI CH-R", "pi carbon with one pi, one alkyl and one H neighbour"),
        ("EVPI", 2, [[0, 2, 2, 2]], "PI C", "pi carbon with three pi neighbours"),
    ]
    return f + extra_bonds


FEATURES = {
    "tkf": common([6, 56], [6, 56], [6, 22], [("BDHF", None, [[4, 5]], "CSP-H", "sp C-H bond")]),
    "mm3": common([6, 56], [6, 56], [22, 49],
                  [("BDHF", None, [[4, 124]], "CSP-H", "sp C-H bond (acetylenic hydrogen 124)")]),
}
