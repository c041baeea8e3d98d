// MMFF94 buffered charge-charge term.

#include "model/atom.h"
#include "model/coordbonds.h"
#include "perception/atomType.h"
#include "support/nonbond_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr double kCC = 332.0716;

double qq_energy(NonbondFixture& s)
{
    s.nb->ebufcharge();
    return s.deriv->eu;
}

// A chain A-B-C-D at 1.0 A steps along x, charges on the ends only.
void chain(NonbondFixture& s, double qa, double qd)
{
    testmol::Mol m;
    m.atoms = {{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", 1.5, 1.5, 0}, {"C", 1.0, 0.7, 0.7}};
    m.bonds = {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}};
    testmol::add_to_store(*s.atom, m);
    for (int i = 0; i < 4; ++i)
        s.atom->set_type(i, 1);
    s.make(7);
    s.atom->set_charge(0, qa);
    s.atom->set_charge(3, qd);
}

TEST(NonbondBufcharge, TwoUnitChargesAtOneAngstrom)
{
    NonbondFixture s;
    s.atom->make_atom("Na", 0, 0, 0);
    s.atom->make_atom("Na", 1.0, 0, 0);
    s.make(7);
    s.atom->set_charge(0, 1.0);
    s.atom->set_charge(1, 1.0);
    s.ff->dielec = 1.0;
    s.deriv->zero_energies();
    s.nb->ebufcharge();
    EXPECT_NEAR(s.deriv->eu, kCC / 1.05, 1e-10);
    s.ff->dielec = 4.0;
    s.deriv->zero_energies();
    s.nb->ebufcharge();
    EXPECT_NEAR(s.deriv->eu, kCC / 1.05 / 4.0, 1e-10);
}

TEST(NonbondBufcharge, OneFourPairIsMultipliedByTheChargeScale)
{
    NonbondFixture s;
    chain(s, 1.0, -0.5);
    s.ff->chgscale = 0.75;
    s.deriv->zero_energies();
    s.nb->ebufcharge();
    const double r = (s.atom->get_coord(0) - s.atom->get_coord(3)).norm();
    EXPECT_NEAR(s.deriv->eu, 0.75 * kCC * -0.5 / (r + 0.05), 1e-10);
}

TEST(NonbondBufcharge, SmallChargesTakePartAndZeroAddsNothing)
{
    for (double q : {0.01, -0.01, 0.001, 0.0}) {
        NonbondFixture s;
        s.atom->make_atom("C", 0, 0, 0);
        s.atom->make_atom("C", 3, 0, 0);
        s.make(7);
        s.atom->set_charge(0, 1.0);
        s.atom->set_charge(1, q);
        s.deriv->zero_energies();
        s.deriv->zero_gradient();
        s.nb->ebufcharge();
        EXPECT_NEAR(s.deriv->eu, kCC * q / 3.05, 1e-12);
        s.deriv->zero_energies();
        s.nb->ebufcharge1();
        EXPECT_NEAR(s.deriv->eu, kCC * q / 3.05, 1e-12);
        // dE/dx of atom 0 (at the origin, the partner at +x): +q kCC / r_b^2.
        EXPECT_NEAR(s.deriv->deqq[0][0], kCC * q / (3.05 * 3.05), 1e-12);
        s.deriv->zero_hessian_rows();
        s.nb->ebufcharge2(0);
        EXPECT_NEAR(s.deriv->hessx[0][0], q == 0.0 ? 0.0 : 2.0 * kCC * q / (3.05 * 3.05 * 3.05),
                    1e-12);
    }
}

TEST(NonbondBufcharge, ExclusionsOfBondsAndCoordinationBonds)
{
    // L1 - M - L2 with listed coordinate bonds: neither ligand sees the metal,
    // the two ligands see each other. A ligand joined by an order-9 bond that
    // the coordination list does not hold is not excluded.
    NonbondFixture s;
    testmol::Mol m;
    m.atoms = {{"N", 0, 0, 0}, {"Zn", 2, 0, 0}, {"N", 4, 0, 0}};
    m.bonds = {{0, 1, 9}, {1, 2, 9}};
    testmol::add_to_store(*s.atom, m);
    s.atom->make_atom("O", 2, 2, 0);
    s.atom->make_bond(1, 3, 9);  // not in the coordination list
    s.atom->set_type(0, 8);
    s.atom->set_type(1, 350);
    s.atom->set_type(2, 8);
    s.atom->set_type(3, 6);
    s.make(7);
    const double q[4] = {-0.5, 2.0, -0.4, -0.3};
    for (int i = 0; i < 4; ++i)
        s.atom->set_charge(i, q[i]);
    s.deriv->zero_energies();
    s.nb->ebufcharge();
    auto e = [&](int a, int b) {
        const double r = (s.atom->get_coord(a) - s.atom->get_coord(b)).norm();
        return kCC * q[a] * q[b] / (r + 0.05);
    };
    // Pairs: 0-2 and 0-3, 2-3 (ligands), 1-3 (order 9, not listed).
    EXPECT_NEAR(s.deriv->eu, e(0, 2) + e(0, 3) + e(2, 3) + e(1, 3), 1e-10);
}

TEST(NonbondBufcharge, GradientAndHessianMatchFiniteDifferences)
{
    NonbondFixture s;
    const testmol::Mol m = testmol::load_mol("n_methylacetamide");
    testmol::add_to_store(*s.atom, m);
    testmol::Mol other = m;
    for (auto& a : other.atoms) {
        a.y += 3.2;
        a.z += 1.1;
    }
    testmol::add_to_store(*s.atom, other);
    s.atom->typer->type();
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_type(i, s.atom->get_mmff_type(i));
    s.make(7);
    s.ff->chgscale = 0.75;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_charge(i, 0.05 * ((i * 7) % 11) - 0.25);
    const double ge = s.gradient_error([&] { return qq_energy(s); }, [&] { s.nb->ebufcharge1(); });
    EXPECT_LT(ge, 1e-5);
    const double he =
        s.hessian_error([&] { s.nb->ebufcharge1(); }, [&](int i) { s.nb->ebufcharge2(i); });
    EXPECT_LT(he, 1e-4);

    // Per-atom energies: twice the term.
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_energy(i, 0.0);
    s.deriv->zero_energies();
    s.nb->ebufcharge();
    double sum = 0.0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        sum += s.atom->get_energy(i);
    EXPECT_NEAR(sum, 2.0 * s.deriv->eu, 1e-9);
}

TEST(NonbondBufcharge, TableFormat)
{
    NonbondFixture s;
    s.atom->make_atom("N", 0, 0, 0);
    s.atom->make_atom("O", 2.5, 0, 0);
    s.make(7);
    s.atom->set_charge(0, 0.5);
    s.atom->set_charge(1, -0.25);
    s.deriv->zero_energies();
    s.nb->ebufcharge3();
    std::ifstream in(s.finfo.get_zntOutname());
    std::stringstream text;
    text << in.rdbuf();
    char line[200];
    std::snprintf(line, sizeof line, "QQ:  N(  1) -  O(  2) : %8.3f%8.3f%8.3f = %8.3f\n", 0.5,
                  -0.25, 2.5, s.deriv->eu);
    EXPECT_EQ(text.str(), std::string("\nBuffered Charge-Charge Interactions\n"
                                      "     At1       At2           q1      q2     Rik       Eqq\n") +
                              line);
    EXPECT_NEAR(s.deriv->eu, kCC * 0.5 * -0.25 / 2.55, 1e-10);
}

}  // namespace

#include "terms/angles.h"
#include "terms/bonds.h"

namespace {

TEST(NonbondBufcharge, MetalTriplesExcludeTheirLigandPairs)
{
    // Zn bonded to four nitrogens by ordinary bonds: the ligand pairs form
    // metal triples, which the charge term leaves out (the 14-7 term keeps
    // them: it takes no metal step).
    NonbondFixture s;
    testmol::Mol m;
    m.atoms = {{"Zn", 0, 0, 0},      {"N", 1.2, 1.2, 1.2},  {"N", -1.2, -1.2, 1.2},
               {"N", -1.2, 1.2, -1.2}, {"N", 1.2, -1.2, -1.2}};
    for (int k = 1; k <= 4; ++k)
        m.bonds.push_back({0, k, 1});
    testmol::add_to_store(*s.atom, m);
    s.atom->set_type(0, 350);
    for (int k = 1; k <= 4; ++k)
        s.atom->set_type(k, 8);
    s.ff->set_field(7);
    s.deriv = std::make_unique<Derivs>(5);
    Bonds bonds(s.atom.get(), s.params.get(), s.ff.get(), s.deriv.get(), nullptr, std::string());
    bonds.get_bonds();
    Angles angles(s.atom.get(), s.params.get(), s.ff.get(), s.deriv.get(), &bonds, nullptr,
                  std::string());
    angles.get_angles();
    ASSERT_EQ(angles.get_nmetal_ang(), 6);
    s.nb = std::make_unique<Nonbond>(s.atom.get(), s.params.get(), s.ff.get(), s.deriv.get(),
                                     &bonds, &angles, s.finfo.get_zntOutname());
    s.nb->get_attached();
    s.atom->set_charge(0, 2.0);
    for (int k = 1; k <= 4; ++k)
        s.atom->set_charge(k, -0.5);
    s.deriv->zero_energies();
    s.deriv->zero_gradient();
    s.nb->ebufcharge();
    s.nb->ebufcharge1();
    EXPECT_EQ(s.deriv->eu, 0.0);
    EXPECT_EQ(s.deriv->deqq[1][0], 0.0);
    s.deriv->zero_hessian_rows();
    s.nb->ebufcharge2(1);
    EXPECT_EQ(s.deriv->hessx[2][0], 0.0);
}

TEST(NonbondBufcharge, FixedAtomsTakeTheScalarPathToTheSameSums)
{
    // With one atom fixed every pair still counts (one atom of each pair
    // moves), so the loop for structures with fixed atoms and the row kernel
    // for fully active ones must agree.
    NonbondFixture s;
    const testmol::Mol m = testmol::load_mol("n_methylacetamide");
    testmol::add_to_store(*s.atom, m);
    testmol::Mol other = m;
    for (auto& a : other.atoms)
        a.x += 4.0;
    testmol::add_to_store(*s.atom, other);
    s.atom->typer->type();
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_type(i, s.atom->get_mmff_type(i));
    s.make(7);
    s.ff->chgscale = 0.75;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_charge(i, 0.04 * ((i * 5) % 13) - 0.24);
    auto run = [&] {
        s.deriv->zero_energies();
        s.deriv->zero_gradient();
        s.nb->ebufcharge1();
        return std::make_pair(s.deriv->eu, s.deriv->deqq);
    };
    const auto fast = run();
    s.atom->set_use(3, false);
    const auto slow = run();
    EXPECT_NEAR(fast.first, slow.first, 1e-10);
    for (int i = 0; i < s.atom->get_natom(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(fast.second[i][c], slow.second[i][c], 1e-10);
}

}  // namespace

namespace {

// Above 4,096 charged atoms the scan over every pair is split into parts of
// a fixed partition: any thread count gives the same bits, and one pass on
// one thread the same sums within rounding.
TEST(NonbondBufcharge, ThreadsGiveTheSameBitsAndTheOnePassSumsWithinRounding)
{
    NonbondFixture s;
    s.load_nma_grid(8);
    s.make(7);
    s.ff->chgscale = 0.75;
    // Every thirteenth atom uncharged: it takes no part.
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_charge(i, 0.04 * ((i * 5) % 13) - 0.24);
    struct Result {
        double e = 0.0;
        std::vector<double> g, per_atom;
    };
    auto run = [&](int threads) {
        Result r;
        s.nb->threads = threads;
        s.deriv->zero_energies();
        s.deriv->zero_gradient();
        s.nb->ebufcharge1();
        r.e = s.deriv->eu;
        for (int i = 0; i < s.atom->get_natom(); ++i)
            for (int k = 0; k < 3; ++k)
                r.g.push_back(s.deriv->deqq[i][k]);
        for (int i = 0; i < s.atom->get_natom(); ++i)
            s.atom->set_energy(i, 0.0);
        s.deriv->zero_energies();
        s.nb->ebufcharge();
        EXPECT_EQ(s.deriv->eu, r.e) << threads;
        for (int i = 0; i < s.atom->get_natom(); ++i)
            r.per_atom.push_back(s.atom->get_energy(i));
        return r;
    };
    const Result one = run(1);
    const Result many = run(0);
    for (int threads : {2, 3, 16}) {
        const Result r = run(threads);
        EXPECT_EQ(r.e, many.e) << threads;
        EXPECT_EQ(r.g, many.g) << threads;
        EXPECT_EQ(r.per_atom, many.per_atom) << threads;
    }
    EXPECT_NEAR(many.e, one.e, 1e-9 * std::fabs(one.e));
    double gmax = 0.0, dmax = 0.0;
    for (std::size_t k = 0; k < one.g.size(); ++k) {
        gmax = std::max(gmax, std::fabs(one.g[k]));
        dmax = std::max(dmax, std::fabs(many.g[k] - one.g[k]));
    }
    EXPECT_LE(dmax, 1e-9 * gmax);
    for (std::size_t i = 0; i < one.per_atom.size(); ++i)
        EXPECT_NEAR(many.per_atom[i], one.per_atom[i], 1e-9 * (1.0 + std::fabs(one.per_atom[i])));
}

}  // namespace
