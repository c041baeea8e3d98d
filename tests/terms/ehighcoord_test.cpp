// Ligand-ligand repulsion at metal centres.

#include "model/atom.h"
#include "params/field.h"
#include "support/fields_fixture.h"
#include "terms/angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tetraammine zinc complex with ordinary Zn-N bonds: six metal triples.
// The typing gives zinc no OPLS types; it is given the metal type 316 there.
void add_bonded_zinc(FieldsFixture& f)
{
    testmol::Mol m = FieldsFixture::mol("zinc_tetraammine");
    for (auto& b : m.bonds)
        if (b.order == 9)
            b.order = 1;
    f.add(m);
    f.atom->set_opls_type(0, 316);
    f.atom->set_oplsua_type(0, 316);
}

double pos_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.nb->ehigh_coord();
    return f.deriv->evdw;
}

TEST(MetalLigands, GradientAndHessianRowsMatchFiniteDifferences)
{
    for (int field : {ffid::TKF, ffid::MM3, ffid::OPLSAA}) {
        SCOPED_TRACE(field);
        FieldsFixture f;
        add_bonded_zinc(f);
        ASSERT_TRUE(f.build(field));
        ASSERT_EQ(f.angles->get_nmetal_ang(), 6);
        ASSERT_TRUE(f.ff->get_use_highcoord());
        f.jiggle(0.08, 17);
        EXPECT_NE(pos_energy(f), 0.0);
        EXPECT_LT(f.gradient_error([&] { return pos_energy(f); }, [&] { f.nb->ehigh_coord1(); }),
                  1e-6);
        EXPECT_LT(f.hessian_error([&] { f.nb->ehigh_coord1(); },
                                  [&](int i) { f.nb->ehigh_coord2(i); }),
                  1e-5);
    }
}

TEST(MetalLigands, EveryTripleIsABuckinghamPairOfItsLigands)
{
    for (int field : {ffid::TKF, ffid::OPLSAA}) {
        SCOPED_TRACE(field);
        FieldsFixture f;
        add_bonded_zinc(f);
        ASSERT_TRUE(f.build(field));
        f.ff->pos_13scale = 0.5;
        const double a = f.ff->aterm, b = f.ff->bterm, c = f.ff->cterm;
        double expect = 0.0;
        for (int k = 0; k < f.angles->get_nmetal_ang(); ++k) {
            const QUAD q = f.angles->get_imetal13(k);
            const int ta = f.atom->get_type(q.ia), tc = f.atom->get_type(q.ic);
            const double R = f.nb->get_vrad(ta, tc), eps = f.nb->get_veps(ta, tc);
            const double pif = f.nb->get_ipif(ta, tc);
            const double r = std::hypot(f.atom->get_x(q.ia) - f.atom->get_x(q.ic),
                                        f.atom->get_y(q.ia) - f.atom->get_y(q.ic),
                                        f.atom->get_z(q.ia) - f.atom->get_z(q.ic));
            expect += 0.5 * eps * (a * std::exp(-b * r / R) - c * pif * std::pow(R / r, 6));
        }
        // Under OPLS no pair has dispersion: the term only repels.
        if (field == ffid::OPLSAA) {
            EXPECT_GT(expect, 0.0);
        }
        EXPECT_NEAR(pos_energy(f), expect, 1e-12);
    }
}

TEST(MetalLigands, FixedLigandsCountInTheEnergyButNotTheGradient)
{
    FieldsFixture f;
    add_bonded_zinc(f);
    ASSERT_TRUE(f.build(ffid::TKF));
    for (int i = 0; i < f.atom->get_natom(); ++i)
        f.atom->set_use(i, false);
    const double e = pos_energy(f);
    EXPECT_NE(e, 0.0);
    f.deriv->zero_energies();
    f.deriv->zero_gradient();
    f.nb->ehigh_coord1();
    EXPECT_EQ(f.deriv->evdw, 0.0);
    // With the ligands active again the gradient pass adds the per-atom
    // energies too, each ligand pair's whole energy to both ligands.
    for (int i = 0; i < f.atom->get_natom(); ++i) {
        f.atom->set_use(i, true);
        f.atom->set_energy(i, 0.0);
    }
    f.deriv->zero_energies();
    f.nb->ehigh_coord1();
    double sum = 0.0;
    for (int i = 0; i < f.atom->get_natom(); ++i)
        sum += f.atom->get_energy(i);
    EXPECT_NEAR(sum, 2.0 * f.deriv->evdw, 1e-12);
    EXPECT_EQ(f.deriv->virx, 0.0);
}

TEST(MetalLigands, TableShowsTheLigandsOfEachTriple)
{
    FieldsFixture f;
    add_bonded_zinc(f);
    ASSERT_TRUE(f.build(ffid::OPLSAA));
    f.clear_log();
    f.deriv->zero_energies();
    f.nb->ehigh_coord3();
    const std::string log = f.log();
    EXPECT_NE(log.find("\nPOS Metal Atom Angles (At1 - Metal - At2\n"
                       "                 At1        At2    Rik    Radius     Eps   Posterm       "
                       "Evdw\n"),
              std::string::npos);
    EXPECT_NE(log.find("High Coord 1,3:  N(  2) -  N(  6) : "), std::string::npos) << log;
}

}  // namespace
