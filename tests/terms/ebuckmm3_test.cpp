// MM3 Buckingham van der Waals term with its hydrogen-bond pairs.

#include "model/atom.h"
#include "params/field.h"
#include "params/vdw_k.h"
#include "support/fields_fixture.h"
#include "terms/bonds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double mm3_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.nb->ebuckmm3();
    return f.deriv->evdw + f.deriv->e14;
}

TEST(BuckinghamMm3, GradientAndHessianRowsMatchFiniteDifferences)
{
    // The dimers hold hydrogen-bond type pairs, whose directional factor
    // enters the gradient and the Hessian rows.
    for (const char* name : {"water_dimer", "methanol_dimer", "nma_dimer", "zinc_tetraammine"}) {
        SCOPED_TRACE(name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(name));
        ASSERT_TRUE(f.build(ffid::MM3));
        f.jiggle(0.05, 5);
        EXPECT_LT(f.gradient_error([&] { return mm3_energy(f); }, [&] { f.nb->ebuckmm31(); }), 1e-6);
        EXPECT_LT(f.hessian_error([&] { f.nb->ebuckmm31(); }, [&](int i) { f.nb->ebuckmm32(i); }),
                  1e-5);
    }
}

// O(6)-H(21) with a second oxygen Y at distance `d` from the hydrogen's
// oxygen, at `angle` degrees from the O-H bond; the O-H bond at its natural
// length.
struct Triad {
    FieldsFixture f;
    double l0 = 0.0;
    Triad(double d, double angle)
    {
        f.atom->make_atom("O", 0, 0, 0);
        f.atom->make_atom("H", 1.0, 0, 0);
        f.atom->make_atom("O", 3.0, 0, 0);
        f.atom->make_bond(0, 1, 1);
        f.atom->set_atomtype(0, 6, 6, 6, 44, 11);
        f.atom->set_atomtype(1, 21, 21, 21, 36, 21);
        f.atom->set_atomtype(2, 6, 6, 6, 44, 11);
        f.parameters(ffid::MM3);
        EXPECT_TRUE(f.build(ffid::MM3, false, true));
        l0 = f.bonds->get_bondlength(1, 0);
        f.atom->set_x(1, l0);
        const double t = angle / 57.29577951308232;
        f.atom->set_x(2, d * std::cos(t));
        f.atom->set_y(2, d * std::sin(t));
    }
};

TEST(BuckinghamMm3, AcceptorOnTheBondAxisHasTheFullDispersion)
{
    Triad s(2.9, 0.0);
    FieldsFixture& f = s.f;
    ASSERT_EQ(f.nb->is_hbondmm3(1, 2), 1);
    ASSERT_EQ(f.nb->is_hbondmm3(0, 2), 0);
    const double R = f.nb->get_vrad(21, 6);
    const double eps = f.nb->get_veps(21, 6) / f.ff->dielec;
    EXPECT_DOUBLE_EQ(R, 2.11);
    EXPECT_DOUBLE_EQ(f.nb->get_veps(21, 6), 3.0);  // a hydrogen pair: kept undivided
    const double r = 2.9 - 0.923 * s.l0;           // from the hydrogen's centre
    const double a = f.ff->aterm, b = f.ff->bterm, c = f.ff->cterm;
    const double expect = eps * (a * std::exp(-b * r / R) - c * std::pow(R / r, 6));
    // The O...O pair (not a hydrogen-bond pair) adds the plain Buckingham term.
    const double roo = 2.9, Roo = 2 * 1.82, eoo = 0.059;
    const double plain = eoo * (a * std::exp(-b * roo / Roo) - c * std::pow(Roo / roo, 6));
    EXPECT_NEAR(mm3_energy(f), expect + plain, 1e-12);
}

TEST(BuckinghamMm3, DirectionalFactorFollowsTheAngleAtTheDonor)
{
    // F = (|X-H| / l0) cos(angle): at 90 degrees only the repulsion is left,
    // beyond it the dispersion turns repulsive.
    const double d = 3.0;
    auto hb_part = [&](double angle, double* F) {
        Triad s(d, angle);
        FieldsFixture& f = s.f;
        const double R = f.nb->get_vrad(21, 6);
        const double eps = f.nb->get_veps(21, 6) / f.ff->dielec;
        const double hy[3] = {0.923 * s.l0, 0.0, 0.0};
        const double y[3] = {f.atom->get_x(2), f.atom->get_y(2), 0.0};
        const double r = std::hypot(y[0] - hy[0], y[1] - hy[1]);
        const double a = f.ff->aterm, b = f.ff->bterm, c = f.ff->cterm;
        *F = std::cos(angle / 57.29577951308232);
        const double expect = eps * (a * std::exp(-b * r / R) - c * *F * std::pow(R / r, 6));
        const double Roo = 2 * 1.82, eoo = 0.059;
        const double plain = eoo * (a * std::exp(-b * d / Roo) - c * std::pow(Roo / d, 6));
        return std::make_pair(mm3_energy(f) - plain, expect);
    };
    for (double angle : {0.0, 30.0, 90.0, 120.0}) {
        SCOPED_TRACE(angle);
        double F = 0.0;
        const auto [got, expect] = hb_part(angle, &F);
        EXPECT_NEAR(got, expect, 1e-9);
    }
    double F = 0.0;
    EXPECT_GT(hb_part(120.0, &F).first, hb_part(90.0, &F).first);
}

TEST(BuckinghamMm3, TableLabelsHydrogenBondPairs)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("water_dimer"));
    ASSERT_TRUE(f.build(ffid::MM3));
    f.clear_log();
    f.deriv->zero_energies();
    f.nb->ebuckmm33();
    const std::string log = f.log();
    EXPECT_NE(log.find("VDW Terms - MM3 Buckingham Potential\n"
                       "          At1        At2         Rik    Radius     Eps     Evdw\n"),
              std::string::npos);
    EXPECT_NE(log.find("VDW_MM3_HB:  O(  1) -  H(  5) : "), std::string::npos) << log;
    // Four decimals for the energy.
    const auto p = log.find("VDW_MM3_HB: ");
    const std::string line = log.substr(p, log.find('\n', p) - p);
    EXPECT_EQ(line.size() - line.rfind(" = ") - 3, 8u) << line;
    EXPECT_EQ(line[line.size() - 5], '.') << line;
}

}  // namespace
