// Charge-bond dipole term of the MM3 bond-dipole electrostatics.

#include "model/atom.h"
#include "params/bond_k.h"
#include "params/field.h"
#include "support/fields_fixture.h"
#include "terms/bonds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kElectric = 332.05382372751603;
constexpr double kDebye = 4.8033324;

double cd_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.nb->echrg_dipole();
    return f.deriv->eu;
}

// MM3 charges are all zero after the dipole assignment; the tests give some
// atoms charges of their own.
void charge_some(FieldsFixture& f)
{
    for (int i = 0; i < f.atom->get_natom(); ++i)
        f.atom->set_charge(i, (i % 3 == 0) ? 0.3 - 0.1 * (i % 5) : 0.0);
}

TEST(ChargeDipole, GradientAndHessianRowsMatchFiniteDifferences)
{
    for (const char* name : {"methanol_dimer", "nma_dimer", "water_dimer"}) {
        SCOPED_TRACE(name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(name));
        ASSERT_TRUE(f.build(ffid::MM3));
        int dipoles = 0;
        for (int k = 0; k < f.bonds->get_nbnd(); ++k)
            dipoles += f.bonds->get_bmom(k) != 0.0;
        ASSERT_GT(dipoles, 0);
        for (int i = 0; i < f.atom->get_natom(); ++i)
            EXPECT_EQ(f.atom->get_charge(i), 0.0);
        EXPECT_EQ(cd_energy(f), 0.0);  // with MM3's own charges the term is silent
        charge_some(f);
        f.jiggle(0.05, 13);
        EXPECT_NE(cd_energy(f), 0.0);
        EXPECT_LT(f.gradient_error([&] { return cd_energy(f); }, [&] { f.nb->echrg_dipole1(); }),
                  1e-6);
        EXPECT_LT(f.hessian_error([&] { f.nb->echrg_dipole1(); },
                                  [&](int i) { f.nb->echrg_dipole2(i); }),
                  1e-5);
    }
}

// A C-O bond with its 1.17 D dipole and a loose charged atom on its axis.
struct Axis {
    FieldsFixture f;
    Axis()
    {
        f.atom->make_atom("C", 0, 0, 0);
        f.atom->make_atom("O", 1.4, 0, 0);
        f.atom->make_atom("Na", 0, 0, 0);
        f.atom->make_bond(0, 1, 1);
        f.atom->set_atomtype(0, 1, 1, 1, 1, 1);
        f.atom->set_atomtype(1, 6, 6, 6, 44, 11);
        f.atom->set_atomtype(2, 6, 6, 6, 44, 11);
        f.parameters(ffid::MM3);
        EXPECT_TRUE(f.build(ffid::MM3, false, true));
        f.ff->dielec = 1.0;
        f.atom->set_charge(2, 1.0);
    }
};

TEST(ChargeDipole, ChargeOnTheBondAxis)
{
    Axis a;
    FieldsFixture& f = a.f;
    const int k = f.bonds->find_bond(0, 1);
    ASSERT_GE(k, 0);
    const double mu = f.bonds->get_bmom(k);
    ASSERT_DOUBLE_EQ(std::fabs(mu), 1.17);
    const PAIR d = f.bonds->get_idpl(k);
    const double mid = 0.7;
    // 3 A beyond the dipole's second atom, then 3 A beyond its first.
    const double beyond_second = d.ib == 1 ? mid + 3.0 : mid - 3.0;
    f.atom->set_x(2, beyond_second);
    const double e = -kElectric / kDebye * mu / 9.0;
    EXPECT_NEAR(cd_energy(f), e, 1e-12);
    f.atom->set_x(2, 2 * mid - beyond_second);
    EXPECT_NEAR(cd_energy(f), -e, 1e-12);
    // A charge on one of the dipole's atoms sees nothing.
    f.atom->set_charge(2, 0.0);
    f.atom->set_charge(0, 1.0);
    EXPECT_EQ(cd_energy(f), 0.0);
}

TEST(ChargeDipole, PerAtomSharesAndTable)
{
    Axis a;
    FieldsFixture& f = a.f;
    f.atom->set_x(2, 4.0);
    f.atom->set_y(2, 1.0);
    for (int i = 0; i < 3; ++i)
        f.atom->set_energy(i, 0.0);
    f.clear_log();
    f.deriv->zero_energies();
    f.nb->echrg_dipole3();
    const double e = f.deriv->eu;
    EXPECT_NE(e, 0.0);
    EXPECT_NEAR(f.atom->get_energy(0) + f.atom->get_energy(1) + f.atom->get_energy(2), 3.0 * e,
                1e-12);
    const std::string log = f.log();
    EXPECT_NE(log.find("\nCharge-Dipole Interactions \n"
                       "      At1      At2     At3      q1        bmom         Rik          Eqq\n"
                       "QQ-DD: Na(  3) -- "),
              std::string::npos)
        << log;
    // The three gradient contributions of an interaction add up to zero.
    f.deriv->zero_gradient();
    f.nb->echrg_dipole1();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(f.deriv->deqq[0][c] + f.deriv->deqq[1][c] + f.deriv->deqq[2][c], 0.0, 1e-12);
}

}  // namespace
