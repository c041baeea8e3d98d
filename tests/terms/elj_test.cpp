// OPLS Lennard-Jones van der Waals term, and the OPLS-AA nonbonded energy of
// a water dimer against the sums of the published parameter rows.

#include "model/atom.h"
#include "params/field.h"
#include "params/vdw_k.h"
#include "support/fields_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double lj_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.nb->elj();
    return f.deriv->evdw + f.deriv->e14;
}

TEST(LennardJones, GradientAndHessianRowsMatchFiniteDifferences)
{
    for (int field : {ffid::OPLSAA, ffid::OPLSUA})
        for (const char* name : {"water_dimer", "nma_dimer", "ethanol", "acetate"}) {
            SCOPED_TRACE(std::string(name) + (field == ffid::OPLSAA ? " AA" : " UA"));
            FieldsFixture f;
            f.add(FieldsFixture::mol(name));
            ASSERT_TRUE(f.build(field));
            f.jiggle(0.05, 7);
            EXPECT_LT(f.gradient_error([&] { return lj_energy(f); }, [&] { f.nb->elj1(); }), 1e-6);
            EXPECT_LT(f.hessian_error([&] { f.nb->elj1(); }, [&](int i) { f.nb->elj2(i); }), 1e-5);
        }
}

TEST(LennardJones, MinimumDistanceOneFourScaleAndCutOff)
{
    FieldsFixture f;
    f.atom->make_atom("C", 0, 0, 0);
    f.atom->make_atom("O", 3, 0, 0);
    f.atom->set_atomtype(0, 1, 1, 1, 1, 1);
    f.atom->set_atomtype(1, 6, 6, 6, 44, 11);
    ASSERT_TRUE(f.build(ffid::OPLSAA));
    // Sigma 3.50 and 3.12 A, the R-min form combined geometrically.
    const double R = 2.0 * std::sqrt(3.50 * 1.122462048 / 2.0) * std::sqrt(3.12 * 1.122462048 / 2.0);
    const double eps = std::sqrt(0.066 * 0.17);
    EXPECT_NEAR(f.nb->get_vrad(1, 44), R, 1e-12);
    EXPECT_NEAR(f.nb->get_veps(1, 44), eps, 1e-15);
    f.atom->set_x(1, R);
    EXPECT_NEAR(lj_energy(f), -eps, 1e-15);
    f.atom->set_x(1, 10.0);
    EXPECT_EQ(lj_energy(f), 0.0);
    f.atom->set_x(1, 10.0 - 1e-9);
    EXPECT_LT(lj_energy(f), 0.0);
}

TEST(LennardJones, OneFourPairsHaveTheirWellDepthDivided)
{
    // Ethanol's 1-4 pairs (H-C-C-H, H-C-C-O, C-C-O-H) have their well
    // depths divided by vdw-14-scale, 2 in the OPLS-AA file.
    FieldsFixture f;
    f.add(FieldsFixture::mol("ethanol"));
    ASSERT_TRUE(f.build(ffid::OPLSAA));
    const double e14 = [&] {
        f.deriv->zero_energies();
        f.nb->elj();
        return f.deriv->e14;
    }();
    f.ff->v14scale = 1.0;
    f.deriv->zero_energies();
    f.nb->elj();
    EXPECT_NEAR(f.deriv->e14, 2.0 * e14, 1e-12);
    EXPECT_NE(e14, 0.0);
}

// The water dimer under OPLS-AA: only the nine intermolecular pairs
// interact; their Lennard-Jones (sigma form, geometric rules) and Coulomb
// sums from the published TIP3P rows give the term energies, and the
// hydrogen bond comes out at the usual -5 to -7 kcal/mol.
TEST(LennardJones, WaterDimerAgainstThePublishedRows)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("water_dimer"));
    ASSERT_TRUE(f.build(ffid::OPLSAA));
    struct Row {
        double sigma, eps, q;
    };
    auto row = [&](int i) {
        return f.atom->get_atomnum(i) == 8 ? Row{3.15061, 0.1521, -0.834} : Row{0.0, 0.0, 0.417};
    };
    double lj = 0.0, coul = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 3; j < 6; ++j) {
            const Row a = row(i), b = row(j);
            const double r = std::hypot(f.atom->get_x(i) - f.atom->get_x(j),
                                        f.atom->get_y(i) - f.atom->get_y(j),
                                        f.atom->get_z(i) - f.atom->get_z(j));
            const double s = std::sqrt(a.sigma * b.sigma), e = std::sqrt(a.eps * b.eps);
            if (s > 0.0)
                lj += 4.0 * e * (std::pow(s / r, 12) - std::pow(s / r, 6));
            coul += 332.05382372751603 * a.q * b.q / r;
        }
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(f.atom->get_charge(i), row(i).q);
    f.deriv->zero_energies();
    f.nb->elj();
    f.nb->echarge();
    // 1.122462048 stands for 2^(1/6) to ten digits.
    EXPECT_NEAR(f.deriv->evdw, lj, 1e-8);
    EXPECT_EQ(f.deriv->e14, 0.0);
    EXPECT_NEAR(f.deriv->eu, coul, 1e-10);
    const double e = f.deriv->evdw + f.deriv->eu;
    EXPECT_GT(e, -7.0);
    EXPECT_LT(e, -5.0);
}

TEST(LennardJones, TableListsEveryPair)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("water_dimer"));
    ASSERT_TRUE(f.build(ffid::OPLSAA));
    f.clear_log();
    f.deriv->zero_energies();
    f.nb->elj3();
    const std::string log = f.log();
    EXPECT_NE(log.find("\nVDW Terms - Lennard-Jones Potential\n"
                       "     At1   At2    Rik    Radius     Eps       Evdw\n"),
              std::string::npos);
    int lines = 0;
    for (std::size_t p = log.find("VDW: "); p != std::string::npos; p = log.find("VDW: ", p + 1))
        ++lines;
    EXPECT_EQ(lines, 9);  // every intermolecular pair, the zero well depths of HW too
    EXPECT_NE(log.find("VDW:  O(  1) -  O(  4) : "), std::string::npos);
}

}  // namespace
