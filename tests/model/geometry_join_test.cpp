// Joining two molecules and the torsions of the new link.

#include "model/atom.h"
#include "model/elements.h"
#include "params/startup.h"
#include "params/field.h"
#include "perception/atomType.h"
#include "support/molfile_loader.h"
#include "support/store_fixture.h"
#include "support/tkf_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(Join, TwoMethanesMakeEthane)
{
    std::srand(1);
    StoreFixture f;
    load_tkf_rows(*f.params);
    f.ff->set_field_type(7);
    Atom& a = *f.atom;
    a.increment_molecule();
    a.make_atom("C", 0, 0, 0);
    a.increment_molecule();
    a.make_atom("C", 0.3, 4.0, 1.0);
    a.hadd();
    ASSERT_EQ(a.get_natom(), 10);
    int h1 = -1, h2 = -1;
    for (int i = 2; i < 10; ++i) {
        if (a.get_iat(i, 0) == 0 && h1 < 0)
            h1 = i;
        if (a.get_iat(i, 0) == 1 && h2 < 0)
            h2 = i;
    }
    const double ch = a.distjm(1, h2);
    a.molecule_connect(h1, h2, 0, 1, -1, 0);
    ASSERT_EQ(a.get_natom(), 8);
    int carbons = 0, hydrogens = 0;
    for (int i = 0; i < a.get_natom(); ++i) {
        carbons += a.get_atomnum(i) == 6;
        hydrogens += a.get_atomnum(i) == 1;
        EXPECT_EQ(a.get_molecule(i), 0);
    }
    EXPECT_EQ(carbons, 2);
    EXPECT_EQ(hydrogens, 6);
    EXPECT_EQ(a.is_bond(0, 1), 1);
    // The placement leaves the bond 0.5 A longer than the leaving C-H bond;
    // without an MMFF94 row the moving side slides to the sum of the
    // covalent radii.
    EXPECT_GT(0.5 + ch, 1.5);
    EXPECT_NEAR(a.distjm(0, 1), 2 * get_element_radius(6), 1e-9);
    EXPECT_EQ(a.count_attachments(0), 4);
    EXPECT_EQ(a.count_attachments(1), 4);
    EXPECT_EQ(a.molecule_formula(0), "C2H6");
}

TEST(Join, NewBondTakesTheMmffNaturalLength)
{
    std::srand(1);
    StoreFixture f;
    load_startup_parameters(f.ff.get(), f.params.get(), ".");
    Atom& a = *f.atom;
    a.increment_molecule();
    a.make_atom("C", 0, 0, 0);
    a.increment_molecule();
    a.make_atom("O", 0.3, 4.0, 1.0);
    a.hadd();
    int h1 = -1, h2 = -1;
    for (int i = 2; i < a.get_natom(); ++i) {
        if (a.get_iat(i, 0) == 0 && h1 < 0)
            h1 = i;
        if (a.get_iat(i, 0) == 1 && h2 < 0)
            h2 = i;
    }
    ASSERT_GE(h1, 0);
    ASSERT_GE(h2, 0);
    a.molecule_connect(h1, h2, 0, 1, -1, 0);
    // methanol: MMFF94 types 1 and 6, natural length 1.418 A
    EXPECT_EQ(a.molecule_formula(0), "CH4O");
    EXPECT_NEAR(a.distjm(0, 1), 1.418, 1e-6);
}

TEST(Join, PeptideTorsions)
{
    struct Case {
        int iturn, proline;
        double x, y;  // O-C-CA-N and C-CA-N-C afterwards (NaN: unchanged)
    } const cases[] = {{0, 0, 134, -62}, {1, 0, 0, 180}, {2, 0, 90, -20}, {3, 0, -90, -20},
                       {0, 1, 134, NAN}, {25, 0, NAN, NAN}};
    for (const Case& c : cases) {
        StoreFixture f;
        Atom& a = *f.atom;
        // N0 CA1 C2 O3 N4 CA5 CB6 C7 O8 ...: the link C2-N4.
        load_molfile(a, "geometry/glyalagly.mol");
        assign_simple_tkf_types(a);
        const double y0 = a.dihdrl(7, 5, 4, 2);
        const double x0 = a.dihdrl(8, 7, 5, 4);
        a.set_protein_angles(2, 4, c.iturn, c.proline);
        EXPECT_NEAR(wrap_degrees(a.dihdrl(5, 4, 2, 3)), 0.0, 0.01) << c.iturn;  // trans peptide
        EXPECT_EQ(a.get_type(4), 9);
        const double x = std::isnan(c.x) ? x0 : c.x;
        const double y = std::isnan(c.y) ? y0 : c.y;
        EXPECT_NEAR(wrap_degrees(a.dihdrl(8, 7, 5, 4) - x), 0.0, 0.01) << c.iturn;
        EXPECT_NEAR(wrap_degrees(a.dihdrl(7, 5, 4, 2) - y), 0.0, 0.01) << c.iturn;
    }
    // A nitrogen without an alpha carbon: nothing turns.
    StoreFixture f;
    load_molfile(*f.atom, "geometry/acetone.mol");
    assign_simple_tkf_types(*f.atom);
    const double before = f.atom->dihdrl(0, 1, 2, 4);
    f.atom->set_protein_angles(1, 3, 0, 0);
    EXPECT_DOUBLE_EQ(f.atom->dihdrl(0, 1, 2, 4), before);
}

TEST(Join, GlycosidicTorsions)
{
    StoreFixture f;
    Atom& a = *f.atom;
    load_molfile(a, "geometry/dimethyl_ether.mol");  // C0 O1 C2, hydrogens after
    assign_simple_tkf_types(a);
    a.set_sugar_angles(0, 1, 11, 0);
    int h1 = -1, h2 = -1, seen = 0;
    for (int s = 0; s < 15; ++s) {
        const int n = a.get_iat(0, s);
        if (n >= 0 && a.get_type(n) == 5 && h1 < 0)
            h1 = n;
    }
    for (int s = 0; s < 15 && seen < 2; ++s) {
        const int n = a.get_iat(2, s);
        if (n >= 0 && a.get_type(n) == 5) {
            ++seen;
            h2 = std::max(h2, n);
        }
    }
    EXPECT_NEAR(wrap_degrees(a.dihdrl(h1, 0, 1, 2)), 0.0, 0.01);
    EXPECT_NEAR(wrap_degrees(a.dihdrl(0, 1, 2, h2)), 0.0, 0.01);
}
