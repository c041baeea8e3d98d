// Plain charge-charge term.

#include "model/atom.h"
#include "params/field.h"
#include "support/fields_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kElectric = 332.05382372751603;

double charge_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.nb->echarge();
    return f.deriv->eu;
}

TEST(ChargeCharge, GradientAndHessianRowsMatchFiniteDifferences)
{
    // OPLS-AA charges of neutral dimers and of an ion pair; TKF charges from
    // bond dipoles with lone pairs.
    struct Case {
        const char* name;
        int field;
    };
    for (const Case c : {Case{"water_dimer", ffid::OPLSAA}, Case{"nma_dimer", ffid::OPLSAA},
                         Case{"methylammonium", ffid::OPLSAA}, Case{"methanol_dimer", ffid::TKF},
                         Case{"nma_dimer", ffid::TKF}}) {
        SCOPED_TRACE(c.name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(c.name));
        ASSERT_TRUE(f.build(c.field));
        f.jiggle(0.05, 11);
        EXPECT_LT(f.gradient_error([&] { return charge_energy(f); }, [&] { f.nb->echarge1(); }),
                  1e-6);
        EXPECT_LT(f.hessian_error([&] { f.nb->echarge1(); }, [&](int i) { f.nb->echarge2(i); }),
                  1e-5);
    }
}

// Two loose atoms with charges +1 and -1 (or given ones) r apart.
struct Pair {
    FieldsFixture f;
    Pair(double r, double qa, double qb)
    {
        f.atom->make_atom("Na", 0, 0, 0);
        f.atom->make_atom("Cl", r, 0, 0);
        f.make(ffid::OPLSAA);
        f.atom->set_charge(0, qa);
        f.atom->set_charge(1, qb);
    }
};

TEST(ChargeCharge, CoulombEnergyWithDielectricAndCutOff)
{
    Pair p(3.0, 1.0, -1.0);
    p.f.ff->dielec = 1.0;
    EXPECT_DOUBLE_EQ(charge_energy(p.f), -kElectric / 3.0);
    p.f.ff->dielec = 4.0;
    EXPECT_DOUBLE_EQ(charge_energy(p.f), -kElectric / 12.0);
    p.f.atom->set_x(1, 100.0);
    EXPECT_EQ(charge_energy(p.f), 0.0);
    p.f.atom->set_x(1, 99.999);
    EXPECT_LT(charge_energy(p.f), 0.0);
    // A charge of exactly 0 takes no part; a tiny one does.
    p.f.atom->set_charge(1, 0.0);
    EXPECT_EQ(charge_energy(p.f), 0.0);
    p.f.atom->set_charge(1, 0.005);
    EXPECT_GT(charge_energy(p.f), 0.0);
}

TEST(ChargeCharge, CloseAndTinyChargesCountInEveryRoutine)
{
    // A pair 0.3 A apart and an atom with 0.005 e: the gradient pass counts
    // the same pairs as the energy pass, and the Hessian rows of the small
    // charge exist, so all three agree.
    Pair p(0.3, 0.005, -0.4);
    const double e = charge_energy(p.f);
    p.f.deriv->zero_energies();
    p.f.deriv->zero_gradient();
    p.f.nb->echarge1();
    EXPECT_DOUBLE_EQ(p.f.deriv->eu, e);
    EXPECT_LT(p.f.gradient_error([&] { return charge_energy(p.f); }, [&] { p.f.nb->echarge1(); }),
              1e-5);
    EXPECT_LT(p.f.hessian_error([&] { p.f.nb->echarge1(); }, [&](int i) { p.f.nb->echarge2(i); }),
              1e-3);
    p.f.deriv->zero_hessian_rows();
    p.f.nb->echarge2(0);
    EXPECT_NE(p.f.deriv->hessx[0][0], 0.0);
}

TEST(ChargeCharge, OneFourPairsAreDivided)
{
    // Ethanol under OPLS-AA: chg-14-scale 2 halves every 1-4 pair; the
    // excluded 1-2 and 1-3 pairs never count.
    FieldsFixture f;
    f.add(FieldsFixture::mol("ethanol"));
    ASSERT_TRUE(f.build(ffid::OPLSAA));
    const double scaled = charge_energy(f);
    double full = 0.0, half = 0.0;
    for (int i = 0; i < f.atom->get_natom(); ++i)
        for (int j = i + 1; j < f.atom->get_natom(); ++j) {
            bool excluded = f.atom->is_bond(i, j) != 0;
            for (int k = 0; k < f.nb->get_n13(i); ++k)
                excluded = excluded || f.nb->get_i13(i, k) == j;
            if (excluded)
                continue;
            bool is14 = false;
            for (int k = 0; k < f.nb->get_n14(i); ++k)
                is14 = is14 || f.nb->get_i14(i, k) == j;
            const double r = std::hypot(f.atom->get_x(i) - f.atom->get_x(j),
                                        f.atom->get_y(i) - f.atom->get_y(j),
                                        f.atom->get_z(i) - f.atom->get_z(j));
            const double e = kElectric * f.atom->get_charge(i) * f.atom->get_charge(j) / r;
            (is14 ? half : full) += e;
        }
    EXPECT_NEAR(scaled, full + half / 2.0, 1e-10);
    EXPECT_NE(half, 0.0);
}

TEST(ChargeCharge, TableTitleCarriesTheDielectric)
{
    for (auto [dielec, text] : {std::pair<double, const char*>{4.0, "= 4\n"}, {2.5, "= 2.5\n"},
                                {1.0, "= 1\n"}}) {
        Pair p(3.0, 0.5, -0.5);
        p.f.ff->dielec = dielec;
        p.f.clear_log();
        p.f.deriv->zero_energies();
        p.f.nb->echarge3();
        const std::string log = p.f.log();
        EXPECT_NE(log.find(std::string("\nCharge-Charge Interactions : Diele  ") + text +
                           "      At1      At2         q1      q2      Rik        Eqq\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("QQ: Na(  1) - Cl(  2) :    0.500  -0.500   3.000 = "),
                  std::string::npos)
            << log;
        EXPECT_DOUBLE_EQ(p.f.deriv->eu, -0.25 * kElectric / 3.0 / dielec);
    }
}

}  // namespace
