// Dipole moment from charges, charge second moments, molecular weight and
// formula.

#include "model/atom.h"
#include "params/field.h"
#include "support/calc_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Properties, TwoChargesGiveHalfTheUnitDipole)
{
    // +0.5 and -0.5 e, 1 A apart: 2.4016662 D from the negative towards the
    // positive atom, whatever the masses.
    for (const char* heavy : {"H", "Cl"}) {
        CalcFixture s;
        s.atom->make_atom(heavy, 1.0, 2.0, 3.0);
        s.atom->make_atom("O", 1.0, 2.0, 4.0);
        s.atom->set_charge(0, -0.5);
        s.atom->set_charge(1, 0.5);
        s.ff->set_field(7);
        EXPECT_NEAR(s.compute->compute_dipolemoment(), 4.8033324 / 2, 1e-12);
        EXPECT_NEAR(s.compute->get_zdipole(), 4.8033324 / 2, 1e-12);
        EXPECT_NEAR(s.compute->get_xdipole(), 0.0, 1e-12);
        EXPECT_NEAR(s.compute->get_dipoleMoment(), 4.8033324 / 2, 1e-12);
    }
}

TEST(Properties, FieldWithoutChargeTermsHasNoDipole)
{
    CalcFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->make_atom("O", 1, 0, 0);
    s.atom->set_charge(0, 0.3);
    s.atom->set_charge(1, -0.3);
    s.ff->set_field(5);  // no such field: every switch off
    EXPECT_EQ(s.compute->compute_dipolemoment(), 0.0);
    CalcFixture empty;
    empty.ff->set_field(7);
    EXPECT_EQ(empty.compute->compute_dipolemoment(), 0.0);
    EXPECT_EQ(empty.compute->molecular_weight(), 0.0);
    EXPECT_EQ(empty.compute->molecular_formula(), "");
}

TEST(Properties, ChargeSecondMomentsAreSymmetric)
{
    CalcFixture s;
    s.atom->make_atom("O", 0, 0, 0);
    s.atom->make_atom("H", 0.76, 0.59, 0);
    s.atom->make_atom("H", -0.76, 0.59, 0.1);
    const double q[3] = {-0.86, 0.43, 0.43};
    for (int i = 0; i < 3; ++i)
        s.atom->set_charge(i, q[i]);
    std::vector<std::array<double, 3>> c = {{0, 0, 0.2}, {0.76, 0.59, 0.2}, {-0.76, 0.59, 0.3}};
    s.compute->vibcharge_dipole(c);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_DOUBLE_EQ(s.compute->get_quadmom(a, b), s.compute->get_quadmom(b, a));
    EXPECT_GT(s.compute->get_quadmom(0, 0), 0.0);
    EXPECT_EQ(s.compute->get_dipoleMoment(), 0.0);  // the variant leaves the magnitude
    EXPECT_GT(s.compute->get_ydipole(), 0.0);      // towards the hydrogens
}

struct FormulaCase {
    std::vector<std::pair<const char*, int>> atoms;
    const char* formula;
};

TEST(Properties, FormulaAndWeight)
{
    const FormulaCase cases[] = {
        {{{"C", 1}, {"H", 4}}, "C1H4"},
        {{{"C", 1}, {"H", 1}, {"Cl", 3}}, "C1H1Cl3"},
        {{{"C", 1}, {"Cl", 4}}, "C1Cl4"},
        {{{"C", 2}, {"H", 6}, {"O", 1}}, "C2H6O"},
        {{{"C", 2}, {"H", 5}, {"N", 1}, {"O", 2}}, "C2H5NO2"},
        {{{"H", 2}, {"O", 1}}, "H2O"},
        {{{"Na", 1}, {"Cl", 1}}, "ClNa"},
        {{{"H", 2}, {"S", 1}, {"O", 4}}, "H2O4S"},
        {{{"Cu", 1}, {"Co", 1}, {"Cl", 2}}, "Cl2CoCu"},
        {{{"Br", 1}, {"Be", 1}, {"B", 1}, {"H", 1}}, "BBeBrH"},
    };
    for (const auto& c : cases) {
        CalcFixture s;
        double w = 0.0;
        for (const auto& [sym, n] : c.atoms)
            for (int k = 0; k < n; ++k) {
                const int i = -1 + s.atom->make_atom(sym, k, 0, 0);
                w += s.atom->get_atomwt(i);
            }
        EXPECT_EQ(s.compute->molecular_formula(), c.formula);
        EXPECT_DOUBLE_EQ(s.compute->molecular_weight(), w);
    }
}

TEST(Properties, LonePairsAreNotInTheFormula)
{
    CalcFixture s;
    s.atom->make_atom("O", 0, 0, 0);
    s.atom->make_atom("H", 1, 0, 0);
    s.atom->make_atom("H", 0, 1, 0);
    const int lp = -1 + s.atom->make_typed_atom(20, 1, 0, 0, 1, "LP");
    ASSERT_EQ(s.atom->get_atomnum(lp), 104);
    EXPECT_EQ(s.compute->molecular_formula(), "H2O");
}

}  // namespace
