#!/usr/bin/python3
"""Writes the CIF fixtures of the crystal tests: textbook structures (cell
and sites from the structure-type descriptions of standard texts), with the
operator loops written out by gemmi where a file lists operators. Run with
the Debian python3 (python3-gemmi) in this folder."""
import gemmi

def ops_of(hall, tag='_symmetry_equiv_pos_as_xyz', numbered=False, quote=False):
    lines = ['loop_']
    if numbered:
        lines.append('_space_group_symop_id')
    lines.append(tag)
    for k, op in enumerate(gemmi.symops_from_hall(hall)):
        t = op.triplet()
        if quote:
            t = "'" + t.replace(',', ', ') + "'"
        lines.append(('%d ' % (k + 1) if numbered else '') + t)
    return '\n'.join(lines) + '\n'

def cell(a, b, c, al, be, ga):
    return ('_cell_length_a %s\n_cell_length_b %s\n_cell_length_c %s\n'
            '_cell_angle_alpha %s\n_cell_angle_beta %s\n_cell_angle_gamma %s\n'
            % (a, b, c, al, be, ga))

def atoms(rows, occ=False):
    head = 'loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n' \
           '_atom_site_fract_y\n_atom_site_fract_z\n'
    if occ:
        head += '_atom_site_occupancy\n'
    return head + ''.join(' '.join(str(v) for v in r) + '\n' for r in rows)

def block(name, hm, hall, cellv, rows, with_ops=True, occ=False, **kw):
    s = 'data_%s\n' % name + cell(*cellv)
    if hm:
        s += "_symmetry_space_group_name_H-M '%s'\n" % hm
    if hall:
        s += "_symmetry_space_group_name_Hall '%s'\n" % hall
    if with_ops:
        s += ops_of(hall, **kw)
    return s + atoms(rows, occ)

nacl = ('NaCl', 'F m -3 m', '-F 4 2 3', (5.6402, 5.6402, 5.6402, 90, 90, 90),
        [('Na1', 'Na', 0, 0, 0), ('Cl1', 'Cl', 0.5, 0.5, 0.5)])
diamond1 = ('diamond', 'F d -3 m:1', 'F 4d 2 3 -1d', (3.5668, 3.5668, 3.5668, 90, 90, 90),
            [('C1', 'C', 0, 0, 0)])
diamond2 = ('diamond_origin2', 'F d -3 m:2', '-F 4vw 2vw 3', (3.5668, 3.5668, 3.5668, 90, 90, 90),
            [('C1', 'C', 0.125, 0.125, 0.125)])
files = {
    'nacl.cif': block(*nacl),
    'diamond_origin1.cif': block(*diamond1),
    'diamond_origin2.cif': block(*diamond2),
    'quartz.cif': block('alpha_quartz', 'P 32 2 1', 'P 32 2"', (4.9134, 4.9134, 5.4052, 90, 90, 120),
                        [('Si1', 'Si', 0.4697, 0, 0.6667), ('O1', 'O', 0.4135, 0.2669, 0.7858)]),
    'calcite.cif': block('calcite', 'R -3 c', '-R 3 2"c', (4.9896, 4.9896, 17.0610, 90, 90, 120),
                         [('Ca1', 'Ca', 0, 0, 0), ('C1', 'C', 0, 0, 0.25),
                          ('O1', 'O', 0.2578, 0, 0.25)]),
    'rutile.cif': block('rutile', 'P 42/m n m', '-P 4n 2n', (4.5937, 4.5937, 2.9587, 90, 90, 90),
                        [('Ti1', 'Ti', 0, 0, 0), ('O1', 'O', 0.3048, 0.3048, 0)]),
    'graphite.cif': block('graphite', 'P 63/m m c', '-P 6c 2c', (2.464, 2.464, 6.711, 90, 90, 120),
                          [('C1', 'C', 0, 0, 0.25), ('C2', 'C', 0.3333, 0.6667, 0.25)]),
    # A constructed molecular crystal: one formic-acid-like molecule in a
    # general position of P 21/c, operators numbered and quoted.
    'molecular_p21c.cif': block('p21c_molecule', 'P 1 21/c 1', '-P 2ybc',
                                (5.10, 6.20, 7.30, 90, 105.0, 90),
                                [('C1', 'C', 0.2105, 0.1402, 0.2230),
                                 ('O1', 'O', 0.3350, 0.2900, 0.3005),
                                 ('O2', 'O', 0.2640, -0.0220, 0.1660),
                                 ('H1', 'H', 0.0420, 0.1620, 0.2030)],
                                tag='_space_group_symop_operation_xyz', numbered=True, quote=True),
    'nacl_hm_only.cif': block('NaCl_HM', 'F m -3 m', None, nacl[3], nacl[4], with_ops=False),
    # Rock salt with one mixed anion site: Cl 0.6, Br 0.4.
    'disorder.cif': block('NaClBr', 'F m -3 m', '-F 4 2 3', (5.75, 5.75, 5.75, 90, 90, 90),
                          [('Na1', 'Na', 0, 0, 0, 1.0), ('Cl1', 'Cl', 0.5, 0.5, 0.5, 0.6),
                           ('Br1', 'Br', 0.5, 0.5, 0.5, 0.4)], occ=True),
    'two_blocks.cif': 'data_global\n_publ_section_title\n;\nTwo rock-salt type crystals\n;\n\n'
                      + block(*nacl) + '\n' + block(*diamond1),
    'truncated_loop.cif': block(*nacl).rstrip('\n').rsplit(' ', 1)[0] + '\n',
    'impossible_cell.cif': block('impossible', 'P 1', 'P 1', (4.0, 4.0, 4.0, 120, 120, 130),
                                 [('C1', 'C', 0.1, 0.2, 0.3)]),
    'unknown_group.cif': 'data_unknown\n' + cell(4, 4, 4, 90, 90, 90)
                         + "_symmetry_space_group_name_H-M 'Q 7 7'\n"
                         + atoms([('C1', 'C', 0.1, 0.2, 0.3)]),
    'text_field.cif': 'data_textfield\n_publ_section_comment\n;\ndata_not_a_block\nloop_\n'
                      '_atom_site_label\nX1 0 0 0\n;\n' + block(*nacl).split('\n', 1)[1],
}

# Magnesite (MgCO3, calcite type) in rhombohedral axes, named only by its
# short symbol: hexagonal a 4.6328, c 15.0129, O x 0.2778, turned to the
# primitive rhombohedral cell (obverse setting).
def rhombohedral(a, c):
    import math
    ar = math.sqrt(3 * a * a + c * c) / 3
    alpha = 2 * math.degrees(math.asin(3 * a / (2 * math.sqrt(3 * a * a + c * c))))
    return round(ar, 5), round(alpha, 4)

def hex_to_rh(f):
    # hexagonal fractions = M . rhombohedral fractions, columns the axes
    # (2/3,1/3,1/3), (-1/3,1/3,1/3), (-1/3,-2/3,1/3)
    x, y, z = f
    return (round(x + z, 5), round(-x + y + z, 5), round(-y + z, 5))

ar, alpha = rhombohedral(4.6328, 15.0129)
files['magnesite_rhombohedral.cif'] = (
    'data_magnesite_R\n' + cell(ar, ar, ar, alpha, alpha, alpha)
    + "_symmetry_space_group_name_H-M 'R -3 c'\n"
    + atoms([('Mg1', 'Mg') + hex_to_rh((0, 0, 0)), ('C1', 'C') + hex_to_rh((0, 0, 0.25)),
     ('O1', 'O') + hex_to_rh((0.2778, 0, 0.25))]))
# Wurtzite ZnO with its special positions 1/3, 2/3 written to three decimals.
files['wurtzite_3decimals.cif'] = block(
    'ZnO', 'P 63 m c', 'P 6c -2c', (3.2496, 3.2496, 5.2042, 90, 90, 120),
    [('Zn1', 'Zn', 0.333, 0.667, 0.0), ('O1', 'O', 0.333, 0.667, 0.382)])
# Labels that carry letters of their own beside the element, and no type
# symbols: a made-up hydrated salt in P -1.
files['labels_only.cif'] = (
    'data_labels\n' + cell(6.1, 7.2, 8.3, 91, 102, 95)
    + "_space_group_name_H-M_alt 'P -1'\n"
    + 'loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n'
    + 'Ca1 0 0 0\nOb1 0.21 0.05 0.11\nOW1 0.30 0.40 0.12\nHW1 0.33 0.48 0.19\n'
      'N1 0.62 0.18 0.33\nHN1 0.70 0.12 0.38\nCl1 0.5 0.5 0.5\n')
# Rock salt named only by its Hall symbol, in the newer tag.
files['nacl_hall_only.cif'] = ('data_NaCl_Hall\n' + cell(*nacl[3])
                               + "_space_group_name_Hall '-F 4 2 3'\n" + atoms(nacl[4]))
# Acetic acid in P -1 (positions from a model with C-C 1.50, C=O 1.22, C-O
# 1.28, O-H 0.97 and C-H 1.08 A, placed with gemmi's fractionalize
# so that the C-C bond crosses the a edge of the cell).
files['triclinic_acetic_acid.cif'] = (
    'data_p1bar_acetic\n' + cell(5.5, 7.4, 8.1, 95, 103, 88)
    + "_symmetry_space_group_name_Hall '-P 1'\n"
    + 'loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n'
    + atoms([('C1', 'C', 0.7948, 0.2678, 0.2484), ('C2', 'C', 0.0675, 0.2678, 0.2484),
     ('O3', 'O', 0.1754, 0.4098, 0.2484), ('O4', 'O', 0.1858, 0.1155, 0.2548),
     ('H5', 'H', 0.3596, 0.1331, 0.2548), ('H6', 'H', 0.7192, 0.4057, 0.2484),
     ('H7', 'H', 0.7655, 0.2099, 0.3603), ('H8', 'H', 0.6923, 0.1904, 0.1365)]))
# A carbonyl with a hydrogen 0.3 A from its carbon, in P 1.
files['too_close_carbonyl.cif'] = (
    'data_too_close\n' + cell(5, 5, 5, 90, 90, 90)
    + "_symmetry_space_group_name_Hall 'P 1'\n"
    + 'loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n'
    + atoms([('C1', 'C', 0.5, 0.5, 0.5), ('O1', 'O', 0.74, 0.5, 0.5), ('H1', 'H', 0.5, 0.56, 0.5)]))
# Molecules with rings in P -1, from RDKit's ETKDG with MMFF94 (seed 7),
# placed with gemmi's fractionalize: naphthalene across the a edge of the
# cell and pyridine N-oxide (an N-oxide whose ring MMFF94 alone counts
# aromatic); furan numbered from a beta carbon across the a edge and
# 3-methylfuran.
files['triclinic_aromatics.cif'] = block(
    'p1bar_aromatics', None, '-P 1', (12.0, 13.0, 14.0, 95, 100, 88),
    [('C1', 'C', 0.2057, 0.3351, 0.2465), ('C2', 'C', 0.2321, 0.2314, 0.2585), ('C3', 'C', 0.1466, 0.1629, 0.2633),
     ('C4', 'C', 0.0334, 0.1973, 0.2561), ('C5', 'C', 0.9464, 0.1294, 0.2607), ('C6', 'C', 0.8343, 0.1649, 0.2535),
     ('C7', 'C', 0.8079, 0.2686, 0.2415), ('C8', 'C', 0.8934, 0.3371, 0.2367), ('C9', 'C', 0.0066, 0.3027, 0.2439),
     ('C10', 'C', 0.0936, 0.3706, 0.2393), ('H11', 'H', 0.2722, 0.3885, 0.2428), ('H12', 'H', 0.3193, 0.2036, 0.2642),
     ('H13', 'H', 0.1689, 0.0821, 0.2726), ('H14', 'H', 0.9654, 0.0482, 0.27), ('H15', 'H', 0.7678, 0.1115, 0.2572),
     ('H16', 'H', 0.7207, 0.2964, 0.2358), ('H17', 'H', 0.8711, 0.4179, 0.2274), ('H18', 'H', 0.0746, 0.4518, 0.23),
     ('O19', 'O', 0.7091, 0.6805, 0.2982), ('N20', 'N', 0.6087, 0.7139, 0.2991), ('C21', 'C', 0.522, 0.6465, 0.2993),
     ('C22', 'C', 0.4112, 0.682, 0.3003), ('C23', 'C', 0.387, 0.7875, 0.301), ('C24', 'C', 0.4732, 0.8564, 0.3007),
     ('C25', 'C', 0.5832, 0.8186, 0.2998), ('H26', 'H', 0.5494, 0.5665, 0.2987), ('H27', 'H', 0.3446, 0.6276, 0.3005),
     ('H28', 'H', 0.3008, 0.8162, 0.3017), ('H29', 'H', 0.4553, 0.9389, 0.3013), ('H30', 'H', 0.6557, 0.8653, 0.2995)])
files['triclinic_furans.cif'] = block(
    'p1bar_furans', None, '-P 1', (9.0, 9.5, 10.0, 92, 97, 91),
    [('C1', 'C', 0.1095, 0.3797, 0.3046), ('C2', 'C', 0.1519, 0.2415, 0.3119), ('O3', 'O', 0.0296, 0.1544, 0.3039),
     ('C4', 'C', 0.9078, 0.2375, 0.2914), ('C5', 'C', 0.951, 0.3771, 0.2912), ('H6', 'H', 0.1837, 0.4708, 0.3084),
     ('H7', 'H', 0.2588, 0.1903, 0.3223), ('H8', 'H', 0.8006, 0.1827, 0.2838), ('H9', 'H', 0.8772, 0.4658, 0.2826),
     ('C10', 'C', 0.3552, 0.7305, 0.6972), ('C11', 'C', 0.5187, 0.7546, 0.7009), ('C12', 'C', 0.6295, 0.6518, 0.6873),
     ('C13', 'C', 0.7645, 0.7236, 0.6968), ('O14', 'O', 0.7448, 0.8638, 0.7153), ('C15', 'C', 0.5959, 0.8821, 0.7175),
     ('H16', 'H', 0.2993, 0.7408, 0.5947), ('H17', 'H', 0.3303, 0.6249, 0.7301), ('H18', 'H', 0.3076, 0.8069, 0.7637),
     ('H19', 'H', 0.6128, 0.5391, 0.6723), ('H20', 'H', 0.8788, 0.692, 0.6927), ('H21', 'H', 0.5626, 0.9899, 0.7315)])
for name, text in files.items():
    with open(name, 'w', newline='\n') as f:
        f.write(text)
with open('rutile_crlf.cif', 'w', newline='\r\n') as f:
    f.write(files['rutile.cif'])
# Groups named by their bare two-origin short names, which stand for origin
# choice 1 as gemmi and the International Tables' first listing take them;
# a block that gives only the International Tables number.
extra = {
    'diamond_bare_name.cif': block('diamond_bare', 'F d -3 m', None, diamond1[3], diamond1[4],
                                   with_ops=False),
    'p4n_bare_name.cif': block('p4n_bare', 'P 4/n', None, (6.0, 6.0, 4.0, 90, 90, 90),
                               [('N1', 'N', 0.1, 0.2, 0.3), ('Cl1', 'Cl', 0.25, 0.25, 0.1)],
                               with_ops=False),
    'rutile_number_only.cif': 'data_rutile_number\n' + cell(4.5937, 4.5937, 2.9587, 90, 90, 90) +
                              '_space_group_IT_number 136\n' +
                              atoms([('Ti1', 'Ti', 0, 0, 0), ('O1', 'O', 0.3048, 0.3048, 0)]),
}
# Covalent and ionic networks for the supercells: zincblende SiC; sodalite
# Na8(AlSiO4)6Cl2 (P -4 3 n, Si on 6d, Al on 6c); cubic CsSnCl3 with its Cl
# split off the Sn-Cl-Sn line over four sites of a quarter each; and a
# constructed FeN4 (P -1): Fe among six N at 1.89 A, N-N 1.31 and 1.32 A in
# N4 units, the cell and sites fitted to those lengths.
extra.update({
    'sic_zincblende.cif': block('SiC_3C', 'F -4 3 m', 'F -4 2 3', (4.3596, 4.3596, 4.3596, 90, 90, 90),
                                [('Si1', 'Si', 0, 0, 0), ('C1', 'C', 0.25, 0.25, 0.25)]),
    'sodalite.cif': block('sodalite', 'P -4 3 n', 'P -4n 2 3', (8.87, 8.87, 8.87, 90, 90, 90),
                          [('Si1', 'Si', 0.25, 0.5, 0), ('Al1', 'Al', 0.25, 0, 0.5),
                           ('O1', 'O', 0.139, 0.149, 0.438), ('Na1', 'Na', 0.178, 0.178, 0.178),
                           ('Cl1', 'Cl', 0, 0, 0)]),
    'cssncl3_split.cif': block('CsSnCl3_cubic', 'P m -3 m', '-P 4 2 3', (5.56, 5.56, 5.56, 90, 90, 90),
                               [('Sn1', 'Sn', 0, 0, 0, 1.0), ('Cs1', 'Cs', 0.5, 0.5, 0.5, 1.0),
                                ('Cl1', 'Cl', 0.5, 0.06, 0, 0.25)], occ=True),
    'fen4_model.cif': block('FeN4_model', 'P -1', '-P 1', (2.6748, 3.8854, 3.5221, 81.0814, 79.8271, 95.4369),
                            [('Fe1', 'Fe', 0, 0, 0), ('N1', 'N', 0.4253, 0.3424, 0.6047),
                             ('N2', 'N', 0.5591, 0.3498, 0.9479)]),
})
for name, text in extra.items():
    with open(name, 'w', newline='\n') as f:
        f.write(text)
