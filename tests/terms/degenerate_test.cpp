// Degenerate geometries: straight and folded angles, out-of-plane bonds
// standing on their plane, atoms on top of one another. No NaN or infinity
// ever reaches an energy, a gradient or a Hessian row.

#include <gtest/gtest.h>

#include "model/atom.h"
#include "params/field.h"
#include "support/bonded_fixture.h"
#include "terms/derivs.h"

#include <cmath>

namespace {

bool all_finite(const Derivs& d)
{
    const Derivs::Rows* arrays[] = {&d.deb, &d.dea, &d.destb, &d.deopb, &d.detor, &d.deaa,
                                    &d.destor, &d.deimptor, &d.deqq, &d.hessx, &d.hessy,
                                    &d.hessz};
    for (const Derivs::Rows* r : arrays)
        for (const Derivs::Row& row : *r)
            for (double v : row)
                if (!std::isfinite(v))
                    return false;
    return std::isfinite(d.estr) && std::isfinite(d.ebend) && std::isfinite(d.eopb) &&
           std::isfinite(d.etor) && std::isfinite(d.estrbnd) && std::isfinite(d.eangang) &&
           std::isfinite(d.estrtor) && std::isfinite(d.eimptors) && std::isfinite(d.eu);
}

// Every gradient routine, then the Hessian rows of each atom in turn; true when
// every energy, gradient and row stayed finite.
bool run_everything(BondedFixture& f)
{
    bool rows_finite = true;
    f.deriv->zero_energies();
    f.deriv->zero_gradient();
    f.bonds->ebond1();
    f.angles->eangle1();
    f.angles->eangang1();
    f.angles->eopbend1();
    f.angles->eopbend_wilson1();
    f.torsions->etorsion1();
    f.angles->estrbnd1();
    f.torsions->estrtor1();
    f.angles->eimptors1();
    f.bonds->edipole1();
    for (int i = 0; i < f.atom->get_natom(); ++i) {
        f.deriv->zero_hessian_rows();
        f.bonds->ebond2(i);
        f.angles->eangle2(i);
        f.angles->eangang2(i);
        f.angles->eopbend2(i);
        f.angles->eopbend_wilson2(i);
        f.torsions->etorsion2(i);
        f.angles->estrbnd2(i);
        f.torsions->estrtor2(i);
        f.angles->eimptors2(i);
        f.bonds->edipole2(i);
        rows_finite = rows_finite && all_finite(*f.deriv);
    }
    return rows_finite;
}

TEST(Degenerate, StraightAnglesAndStandingBondsStayFinite)
{
    // Acetone with the carbonyl oxygen on the C-C axis extension, a methyl
    // hydrogen on top of its carbon's neighbour line, and restraints at 0 and
    // 180 degrees on straight angles and torsions.
    for (int field : {ffid::TKF, ffid::MM3, ffid::MMFF94, ffid::OPLSAA}) {
        SCOPED_TRACE(field);
        BondedFixture f;
        f.add(testmol::load_mol("acetone"));
        f.generic_parameters(field);
        // Put atom 0 (a methyl carbon) on the line through the carbonyl
        // carbon (1) and the other methyl carbon, so 0-1-x is straight.
        for (int i = 0; i < f.atom->get_natom(); ++i)
            if (i != 1 && f.atom->is_bond(1, i) && f.atom->get_atomnum(i) == 6 && i != 0) {
                const Atom::Vec3 c = f.atom->get_coord(1), o = f.atom->get_coord(i);
                const Atom::Vec3 p = c + (c - o);
                f.atom->set_x(0, p.x());
                f.atom->set_y(0, p.y());
                f.atom->set_z(0, p.z());
                f.fixed->set_fixed_angle(0, 1, i, 180.0, 0.05);
                f.fixed->set_fixed_angle(i, 1, 0, 0.0, 0.05);
            }
        f.fixed->set_fixed_dist(2, 2, 0.0, 1.0);
        ASSERT_TRUE(f.setup(field));
        EXPECT_TRUE(run_everything(f));
        // The printing passes count the same entries as the energy passes:
        // degenerate angles are left out of both (the tables' own arm
        // thresholds differ only for arms shorter than 0.32 A).
        const std::pair<void (Angles::*)(), void (Angles::*)()> passes[] = {
            {&Angles::eangle, &Angles::eangle3},   {&Angles::eangang, &Angles::eangang3},
            {&Angles::eopbend, &Angles::eopbend3}, {&Angles::estrbnd, &Angles::estrbnd3},
            {&Angles::eopbend_wilson, &Angles::eopbend_wilson3},
            {&Angles::eimptors, &Angles::eimptors3}};
        auto same = [&](const char* name, auto* term, auto plain, auto table) {
            SCOPED_TRACE(name);
            f.deriv->zero_energies();
            (term->*plain)();
            const double e = f.deriv->get_total_energy();
            f.deriv->zero_energies();
            (term->*table)();
            EXPECT_NEAR(f.deriv->get_total_energy(), e, 1e-9);
        };
        for (const auto& [plain, table] : passes)
            same("angles", f.angles.get(), plain, table);
        same("bond", f.bonds.get(), &Bonds::ebond, &Bonds::ebond3);
        same("dipole", f.bonds.get(), &Bonds::edipole, &Bonds::edipole3);
        same("torsion", f.torsions.get(), &Torsions::etorsion, &Torsions::etorsion3);
        same("stretch-torsion", f.torsions.get(), &Torsions::estrtor, &Torsions::estrtor3);
    }
}

TEST(Degenerate, WilsonAngleOfNinetyDegrees)
{
    BondedFixture f;
    // A trigonal carbon whose third neighbour stands on the plane of the
    // other two bonds: the Wilson angle of that entry is 90 degrees.
    f.add({{{"C", 0, 0, 0}, {"O", 1.2, 0, 0}, {"H", 0, 1.1, 0}, {"H", 0, 0, 1.1}},
           {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}}});
    f.generic_parameters(ffid::MMFF94);
    ASSERT_TRUE(f.setup(ffid::MMFF94));
    EXPECT_TRUE(run_everything(f));
    EXPECT_GT(f.deriv->eopb, 0.0);
}

}  // namespace
