// TKF Buckingham van der Waals term.

#include "model/atom.h"
#include "params/field.h"
#include "params/vdw_k.h"
#include "support/fields_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

double buck_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.nb->ebuck();
    return f.deriv->evdw + f.deriv->e14;
}

// Two molecules of the fixtures (the second moved), typed, with lone pairs.
void load_pair(FieldsFixture& f, const std::string& name)
{
    f.add(FieldsFixture::mol(name));
    ASSERT_TRUE(f.build(ffid::TKF));
}

TEST(Buckingham, GradientAndHessianRowsMatchFiniteDifferences)
{
    // Hydrogen-bonded dimers with their lone pairs, and a zinc complex whose
    // coordinate bonds and lone pairs are excluded pairs.
    for (const char* name : {"water_dimer", "methanol_dimer", "nma_dimer", "zinc_tetraammine"}) {
        SCOPED_TRACE(name);
        FieldsFixture f;
        load_pair(f, name);
        f.jiggle(0.05, 3);
        const double eg = f.gradient_error([&] { return buck_energy(f); }, [&] { f.nb->ebuck1(); });
        EXPECT_LT(eg, 1e-6);
        const double eh = f.hessian_error([&] { f.nb->ebuck1(); }, [&](int i) { f.nb->ebuck2(i); });
        EXPECT_LT(eh, 1e-5);
    }
}

TEST(Buckingham, GradientPassGivesTheEnergyOfTheEnergyPass)
{
    // The gradient pass switches to the close-contact wall at the same
    // (R/r)^2 = 14 as the energy pass, so both passes report one energy.
    FieldsFixture f;
    f.atom->make_atom("C", 0, 0, 0);
    f.atom->make_atom("C", 0, 0, 0);
    f.parameters(ffid::TKF);
    ASSERT_TRUE(f.build(ffid::TKF, false, true));
    const double rv = f.nb->get_vrad(1, 1);
    ASSERT_GT(rv, 0.0);
    for (double p2 : {3.0, 10.0, 12.0, 13.9999, 14.0001, 16.0}) {
        SCOPED_TRACE(p2);
        f.atom->set_x(1, rv / std::sqrt(p2));
        f.deriv->zero_energies();
        f.nb->ebuck();
        const double e = f.deriv->evdw;
        f.deriv->zero_energies();
        f.deriv->zero_gradient();
        f.nb->ebuck1();
        EXPECT_DOUBLE_EQ(f.deriv->evdw, e);
        // The wall form from 14 on, the exp-6 form below.
        const double eps = f.nb->get_veps(1, 1);
        const double a = f.ff->aterm, b = f.ff->bterm, c = f.ff->cterm;
        const double merge = (a * std::exp(-b / 2.0) - 64.0 * c) / 4096.0;
        const double expect = p2 >= 14.0 ? merge * eps * std::pow(p2, 6)
                                         : eps * (a * std::exp(-b / std::sqrt(p2)) -
                                                  c * std::pow(p2, 3));
        EXPECT_NEAR(e, expect, 1e-9 * std::fabs(expect));
    }
}

TEST(Buckingham, HydrogensActFromTheirReducedCentres)
{
    // Two C-H fragments 4 A apart: every pair is evaluated between the
    // centres, a hydrogen's centre at 0.915 of its bond from its carbon.
    FieldsFixture f;
    f.atom->make_atom("C", 0, 0, 0);
    f.atom->make_atom("H", 1.1, 0, 0);
    f.atom->make_atom("C", 5.1, 0.4, 0);
    f.atom->make_atom("H", 4.0, 0.4, 0.2);
    f.atom->make_bond(0, 1, 1);
    f.atom->make_bond(2, 3, 1);
    for (int i = 0; i < 4; ++i)
        f.atom->set_atomtype(i, i % 2 ? 5 : 1, 0, 0, 0, 0);
    f.parameters(ffid::TKF);
    f.setup(ffid::TKF);
    f.nb = std::make_unique<Nonbond>(f.atom.get(), f.params.get(), f.ff.get(), f.deriv.get(),
                                     f.bonds.get(), f.angles.get(), f.finfo.get_zntOutname());
    f.nb->get_attached();
    f.nb->kvdw();
    const Vdw_k& v = *f.params->vdw_k;
    auto centre = [&](int i) {
        double p[3] = {f.atom->get_x(i), f.atom->get_y(i), f.atom->get_z(i)};
        if (i % 2) {
            const int h = i - 1;
            const double q[3] = {f.atom->get_x(h), f.atom->get_y(h), f.atom->get_z(h)};
            for (int k = 0; k < 3; ++k)
                p[k] = q[k] + 0.915 * (p[k] - q[k]);
        }
        return std::array<double, 3>{p[0], p[1], p[2]};
    };
    const double a = f.ff->aterm, b = f.ff->bterm, c = f.ff->cterm;
    double expect = 0.0;
    for (int i : {0, 1})
        for (int j : {2, 3}) {
            const int ti = i % 2 ? 5 : 1, tj = j % 2 ? 5 : 1;
            double rv = v.get_rad(ti) + v.get_rad(tj);
            double eps = std::sqrt(v.get_eps(ti) * v.get_eps(tj));
            if (ti != tj) {  // the special pair row of types 1 and 5
                rv = 3.34;
                eps = 0.046;
            }
            const auto pi = centre(i), pj = centre(j);
            const double r = std::hypot(pi[0] - pj[0], pi[1] - pj[1], pi[2] - pj[2]);
            expect += eps * (a * std::exp(-b * r / rv) - c * std::pow(rv / r, 6));
        }
    f.deriv->zero_energies();
    f.nb->ebuck();
    EXPECT_NEAR(f.deriv->evdw, expect, 1e-12);
    EXPECT_EQ(f.deriv->e14, 0.0);
}

TEST(Buckingham, HydrogenBondPairsAreLeftToTheHydrogenBondTerm)
{
    FieldsFixture f;
    load_pair(f, "water_dimer");
    // Every donor hydrogen with every lone pair not on its own oxygen.
    int pairs = 0;
    for (int i = 0; i < f.atom->get_natom(); ++i)
        for (int j = 0; j < f.atom->get_natom(); ++j)
            if (i != j && f.nb->ishbond(i, j)) {
                ++pairs;
                EXPECT_NE(f.atom->get_iat(i, 0), f.atom->get_iat(j, 0));
            }
    EXPECT_EQ(pairs, 2 * (4 * 2));  // 4 hydrogens x 2 foreign lone pairs, both orders
    // Their distance-dependent energy would dominate the table; no such pair
    // is listed.
    f.clear_log();
    f.deriv->zero_energies();
    f.nb->ebuck3();
    const std::string log = f.log();
    EXPECT_NE(log.find("VDW Terms - Buckingham Potential\n"
                       "      At1       At2         Rik     Radius  Eps        Evdw\n"),
              std::string::npos);
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VDW: ", 0) != 0)
            continue;
        const bool h = line.find(" H(") != std::string::npos;
        const bool lp = line.find("Lp(") != std::string::npos || line.find("LP(") != std::string::npos;
        EXPECT_FALSE(h && lp) << line;
    }
}

TEST(Buckingham, TableWithoutALogStillCountsTheEnergy)
{
    FieldsFixture f;
    load_pair(f, "methanol_dimer");
    const double e = f.vdw_after([&] { f.nb->ebuck(); });
    f.finfo.set_zntOutname(f.dir.filePath("no/such/folder/zinta.out").toStdString());
    f.nb->set_logname(f.finfo.get_zntOutname());
    EXPECT_DOUBLE_EQ(f.vdw_after([&] { f.nb->ebuck3(); }), e);
}

}  // namespace
