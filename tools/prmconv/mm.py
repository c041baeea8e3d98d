"""The TKF file (from the MM2 set, MM3 for a few types MM2 lacks) and the
MM3 file (from the MM3 set)."""

import os

from . import classic, common

# Orbital exponent parameters of the TKF pi calculation (twice the Slater
# exponent of the atom's p orbital by Slater's rules); no source at hand
# gives them.
SLATER_ZOR = {5: 2.6, 6: 3.25, 7: 3.9, 8: 4.55, 9: 5.2, 15: 3.2, 16: 3.633,
              17: 4.067}

MM3_SOURCE_METALS = {59: 12, 61: 26, 63: 28, 65: 27, 125: 20, 126: 38, 127: 56,
                     128: 57, 129: 58, 130: 59, 131: 60, 132: 61, 133: 62, 134: 63,
                     135: 64, 136: 65, 137: 66, 138: 67, 139: 68, 140: 69, 141: 70,
                     142: 71, 163: 3}
# MM2 numbers its nickel and cobalt rows with each other's atomic numbers.
MM2_SOURCE_METALS = {59: 12, 61: 26, 63: 28, 65: 27}

# A second source for TKF types MM2 has no type for: MM3 type -> the
# placeholder donor the TKF type names.
EXTRA_BASE = 1000

COMMON_HEADER = {
    "ang-angunit": 0.0003046174197867333,
    "str-torunit": 1.0,
    "chg-13-scale": 0.0,
    "pos-12-scale": 1.0,
    "pos-13-scale": 1.0,
}


def add_metals(types, source_metals):
    """Metal types 300 and above, class 300, van der Waals from the source's
    row of the same element where it has one."""
    by_z = {}
    for s, z in source_metals.items():
        by_z.setdefault(z, s)
    for t, m in sorted(common.metals().items()):
        types.add(t, m["symbol"], m["z"], 0, 6, None, f"METAL {m['symbol']}", tclass=300,
                  vdw_from=by_z.get(m["z"]))


def tkf_types():
    t = classic.Types()
    extra = {}
    for r in common.table_rows("tkf_types.tsv"):
        ty, sym, z, lig, val, donor, desc = r
        d = None
        if donor.startswith("mm3:"):
            src = int(donor[4:])
            d = EXTRA_BASE + src
            extra[src] = d
        elif donor != "-":
            d = int(donor)
        t.add(int(ty), sym, int(z), int(lig), int(val), d, desc,
              weight=0.0 if int(z) == 104 else None)
    add_metals(t, MM2_SOURCE_METALS)
    t.finish()
    return t, extra


def mm3_types(src):
    t = classic.Types()
    over = {int(r[0]): r for r in common.table_rows("mm3_types.tsv")}
    for f in common.by_keyword(src, "atom"):
        ty, sym, desc, z, valence = int(f[0]), f[1], f[2], int(f[3]), int(f[5])
        if ty in over or z == 0 or ty in MM3_SOURCE_METALS:
            continue
        t.add(ty, sym.rstrip("+*"), z, valence, valence, ty, desc)
    for ty, r in over.items():
        _, sym, z, lig, donor, desc = r
        t.add(ty, sym, int(z), int(lig), int(lig), int(donor), desc)
    add_metals(t, MM3_SOURCE_METALS)
    t.finish()
    return t


def symbol_fix(t):
    """Element symbols as the element table writes them."""
    els = common.elements()
    for ty, i in t.info.items():
        if i["z"] in els:
            i["symbol"] = els[i["z"]][0]


def add_metal_bonds(conv, types):
    """The class-300 rows the metal bond rules start from."""
    common.add_metal_bond_rows(conv.table("bond"), ((i["tclass"], i["z"])
                                                    for t, i in types.info.items() if t < 300))


# The pi calculation's length form l = l0 + s'(1 - P^0.6206) in place of
# MM2's linear l = l0 + s(1 - P): s' = 1.40987 s, the least-squares factor over
# bond orders 0.3 to 1 (benzene's natural length at P = 2/3: 1.389 A, MM2's
# linear form 1.392 A; with MM2's slope unchanged it would be 1.374 A).
TSLOP_FACTOR = 1.40987

# TKF pi atoms MM2's rows do not name, with the row they take:
# (electrons, ionisation eV, repulsion eV, orbital exponent parameter).
TKF_EXTRA_PIATOMS = {
    15: (2.0, -15.80, 11.92, 1.817),   # sulfide/thiophene S: MM2's thiophene row 42;
                                       # the SCF takes its exponent unhalved
    29: (1.0, -11.16, 11.134, 3.25),   # carbon radical: carbon's row
    30: (1.0, -11.16, 11.134, 3.25),   # carbocation: carbon's row (the SCF takes one electron away)
    48: (1.0, -11.16, 11.134, 3.25),   # carbanion: carbon's row (the SCF adds one)
    42: (1.0, -17.21, 14.52, 4.55),    # oxide oxygen: carbonyl oxygen's row
    66: (1.0, -17.21, 14.52, 4.55),    # charge-sharing oxygen: carbonyl oxygen's row
}

# TKF pi bonds whose MM2 rows are keyed by MM2's own pyrrole N, furan O and
# thiophene S types (40, 41, 42): program pair -> MM2 pair (bond and pi-bond
# rows).
TKF_MAPPED_PIBONDS = {(2, 9): (2, 40), (2, 6): (2, 41), (2, 15): (2, 42), (9, 37): (37, 40)}


def add_tkf_pi_rows(conv, mm2):
    piatoms = conv.table("piatom")
    for t, (q, ion, emz, zor) in sorted(TKF_EXTRA_PIATOMS.items()):
        if t not in piatoms.rows and t in conv.t.info:
            piatoms.add(t, (q, ion, emz, zor, q, 0.0, 0.0, 0.0, 0))
    src_bond = {classic.canon2(int(f[0]), int(f[1])): (float(f[2]), float(f[3]))
                for f in common.by_keyword(mm2, "bond")}
    src_pi = {classic.canon2(int(f[0]), int(f[1])): (float(f[2]), float(f[3]))
              for f in common.by_keyword(mm2, "pibond")}
    pibonds = conv.table("pibond")
    dipoles = dict(conv.table("dipole").items())
    for key, src in sorted(TKF_MAPPED_PIBONDS.items()):
        if key in pibonds.rows or src not in src_bond or src not in src_pi:
            continue
        kb, r0 = src_bond[src]
        ks, ls = src_pi[src]
        pibonds.add(key, (kb, r0, dipoles.get(key, 0.0), ks, ls))
    for key in list(pibonds.rows):
        kb, r0, mu, ks, ls = pibonds.rows[key]
        pibonds.rows[key] = (kb, r0, mu, ks, round(ls * TSLOP_FACTOR, 4))
    # Torsions about pi bonds: MM2's torsion rows whose middle types are both
    # pi types, as pitorsion rows, so that the pi calculation scales the
    # row's own V2 and not the delocalised-bond override.
    pitypes = set(piatoms.rows)
    tors = conv.table("torsion")
    pitor = conv.table("pitorsion")
    for key, vals in tors.items():
        if key[1] in pitypes and key[2] in pitypes:
            pitor.add(key, vals)


def convert_tkf(sources, out):
    mm2 = common.read_tinker(os.path.join(sources, "mm2.prm"))
    mm3 = common.read_tinker(os.path.join(sources, "mm3.prm"))
    types, extra = tkf_types()
    symbol_fix(types)
    conv = classic.Converter(1, types, mm2, extra_src=mm3, extra_donors=extra)
    conv.run(SLATER_ZOR)
    add_tkf_pi_rows(conv, mm2)
    # The program puts lone pairs on every oxygen, on nitrogen but the amide
    # type, on sulfur and phosphorus and on the carbanion carbon (48); MM2
    # has them only on ether oxygens and amine and pyridine nitrogens. The
    # other oxygens take the ether oxygen's lone-pair bond, the rest the
    # amine nitrogen's, so that the set-up of such a molecule finds a row.
    bonds = conv.table("bond")
    for t, i in sorted(types.info.items()):
        z = i["z"]
        if not (z in (8, 16, 15) or (z == 7 and t != 9) or t == 48):
            continue
        key = (min(t, 20), max(t, 20))
        donor = (6, 20) if z == 8 else (8, 20)
        if key not in bonds.rows and donor in bonds.rows:
            bonds.add(key, bonds.rows[donor])
    add_metal_bonds(conv, types)
    h = lambda k, d=None: common.header_value(mm2, k, d)
    header = dict(COMMON_HEADER)
    header.update({
        "forcefield": "TKF",
        "bondunit": float(h("bondunit")), "bond-cubic": float(h("bond-cubic")),
        "bond-quartic": float(h("bond-quartic")),
        "angleunit": float(h("angleunit")), "angle-cubic": 0.0, "angle-quartic": 0.0,
        "angle-pentic": 0.0, "angle-sextic": float(h("angle-sextic")),
        "str-bndunit": float(h("strbndunit")), "torsionunit": float(h("torsionunit")),
        "vdwtype": h("vdwtype"), "radiustype": h("radiustype"), "radiussize": h("radiussize"),
        "radiusrule": h("radiusrule"), "epsilonrule": h("epsilonrule"),
        "a-expterm": float(h("a-expterm")), "b-expterm": float(h("b-expterm")),
        "c-expterm": float(h("c-expterm")), "vdw-14-scale": float(h("vdw-14-scale")),
        "chg-14-scale": float(h("chg-14-scale")), "dielectric": float(h("dielectric")),
    })
    prov = [
        "tkfconst.prm: the parameters of the TKF force field.",
        "",
        "Written by tools/prmconvert.py; do not edit by hand (tools/prmregen.py",
        "regenerates and compares; data/params/README.md tells what each part holds).",
        "",
        "Source: the MM2 (1991) parameter set in Tinker format (mm2.prm of the Tinker",
        "distribution, \"MM2 (1991) Parameter Set\" of N. L. Allinger); N. L. Allinger,",
        "J. Am. Chem. Soc. 99, 8127 (1977). TKF types 1 to 30 are MM2's numbers; the",
        "others take the parameters of the nearest MM2 type, the thione sulfur those",
        "of MM3's (mm3.prm of the Tinker distribution, MM3 (2000)).",
    ]
    path = os.path.join(out, "tkfconst.prm")
    counts = classic.write(conv, header, prov, path, heat_table="hof_tkf.tsv")
    return conv, counts, path


def convert_mm3(sources, out):
    mm3 = common.read_tinker(os.path.join(sources, "mm3.prm"))
    types = mm3_types(mm3)
    symbol_fix(types)
    conv = classic.Converter(3, types, mm3)
    conv.run({})
    add_metal_bonds(conv, types)
    h = lambda k, d=None: common.header_value(mm3, k, d)
    header = dict(COMMON_HEADER)
    header.update({
        "forcefield": "MM3-1996",
        "bondunit": float(h("bondunit")), "bond-cubic": float(h("bond-cubic")),
        "bond-quartic": float(h("bond-quartic")),
        "angleunit": float(h("angleunit")), "angle-cubic": float(h("angle-cubic")),
        "angle-quartic": float(h("angle-quartic")), "angle-pentic": float(h("angle-pentic")),
        "angle-sextic": float(h("angle-sextic")),
        "str-bndunit": float(h("strbndunit")), "ang-angunit": float(h("angangunit")),
        "str-torunit": float(h("strtorunit")), "torsionunit": float(h("torsionunit")),
        "vdwtype": h("vdwtype"), "radiustype": h("radiustype"), "radiussize": h("radiussize"),
        "radiusrule": h("radiusrule"), "epsilonrule": h("epsilonrule"),
        "a-expterm": float(h("a-expterm")), "b-expterm": float(h("b-expterm")),
        "c-expterm": float(h("c-expterm")), "vdw-14-scale": float(h("vdw-14-scale")),
        "chg-14-scale": float(h("chg-14-scale")), "dielectric": float(h("dielectric")),
    })
    prov = [
        "mm3.prm: the parameters of the MM3 force field.",
        "",
        "Written by tools/prmconvert.py; do not edit by hand (tools/prmregen.py",
        "regenerates and compares; data/params/README.md tells what each part holds).",
        "",
        "Source: the MM3 (2000) parameter set in Tinker format (mm3.prm of the Tinker",
        "distribution, \"MM3 PARAMETERS (2000)\" of N. L. Allinger); N. L. Allinger,",
        "Y. H. Yuh and J.-H. Lii, J. Am. Chem. Soc. 111, 8551 (1989) and the papers",
        "the source cites. The field is named MM3-1996, the name that gives the",
        "program's MM3 field.",
    ]
    path = os.path.join(out, "mm3.prm")
    counts = classic.write(conv, header, prov, path, heat_table="hof_mm3.tsv")
    return conv, counts, path
