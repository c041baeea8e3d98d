// MMFF94 buffered 14-7 van der Waals term.

#include "model/atom.h"
#include "perception/atomType.h"
#include "support/nonbond_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

double hal_energy(NonbondFixture& s)
{
    s.nb->ehal();
    return s.deriv->evdw + s.deriv->e14;
}

// Two molecules of N-methylacetamide, the second turned and moved 3.5 A away:
// 1-4 pairs, ordinary intramolecular pairs and intermolecular pairs of every
// kind of MMFF94 atom in the molecule.
void load_nma_dimer(NonbondFixture& s)
{
    const testmol::Mol m = testmol::load_mol("n_methylacetamide");
    testmol::add_to_store(*s.atom, m);
    testmol::Mol other = m;
    for (auto& a : other.atoms) {
        const double x = a.x, y = a.y;
        a.x = -y + 0.3;
        a.y = x + 3.5;
        a.z += 0.7;
    }
    testmol::add_to_store(*s.atom, other);
    s.atom->typer->type();
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_type(i, s.atom->get_mmff_type(i));
    s.add_mmff_vdw_rows();
}

TEST(NonbondHal, PairAtItsMinimumDistanceGivesMinusEpsilon)
{
    for (double v14 : {1.0, 2.0}) {
        NonbondFixture s;
        s.atom->make_atom("C", 0, 0, 0);
        s.atom->make_atom("O", 1, 0, 0);
        s.atom->set_type(0, 1);
        s.atom->set_type(1, 6);
        s.add_mmff_vdw_rows();
        s.make(7);
        s.nb->kvdw();
        const double r = s.nb->get_vrad(1, 6);
        s.atom->set_x(1, r);
        s.ff->v14scale = v14;
        s.deriv->zero_energies();
        s.nb->ehal();
        EXPECT_NEAR(s.deriv->evdw, -s.nb->get_veps(1, 6), 1e-12);
        EXPECT_EQ(s.deriv->e14, 0.0);
    }
}

TEST(NonbondHal, OneFourPairsAreScaledAndKeptApart)
{
    // Ethane: the H-C-C-H pairs are 1-4 pairs; H-C-H and H-C-C are excluded.
    for (double v14 : {1.0, 2.0}) {
        NonbondFixture s;
        testmol::add_to_store(*s.atom, testmol::load_mol("ethane"));
        s.atom->typer->type();
        for (int i = 0; i < s.atom->get_natom(); ++i)
            s.atom->set_type(i, s.atom->get_mmff_type(i));
        s.add_mmff_vdw_rows();
        s.make(7);
        s.nb->kvdw();
        s.ff->v14scale = v14;
        s.deriv->zero_energies();
        s.nb->ehal();
        EXPECT_EQ(s.deriv->evdw, 0.0);
        // Nine H...H 1-4 pairs, each with the 5-5 well depth divided by v14scale.
        double expect = 0.0;
        const double rv = s.nb->get_vrad(5, 5), eps = s.nb->get_veps(5, 5) / v14;
        for (int i = 0; i < s.atom->get_natom(); ++i)
            for (int j = i + 1; j < s.atom->get_natom(); ++j)
                if (s.atom->get_atomnum(i) == 1 && s.atom->get_atomnum(j) == 1 &&
                    !s.atom->is_angle(i, j)) {
                    const double r = (s.atom->get_coord(i) - s.atom->get_coord(j)).norm();
                    const double rho = 0.12 * std::pow(rv, 7) + std::pow(r, 7);
                    expect += eps * std::pow(1.07 * rv / (r + 0.07 * rv), 7) *
                              (1.12 * std::pow(rv, 7) / rho - 2.0);
                }
        EXPECT_NEAR(s.deriv->e14, expect, 1e-12);
    }
}

TEST(NonbondHal, GradientAndHessianMatchFiniteDifferences)
{
    NonbondFixture s;
    load_nma_dimer(s);
    s.make(7);
    s.nb->kvdw();
    const double ge = s.gradient_error([&] { return hal_energy(s); }, [&] { s.nb->ehal1(); });
    EXPECT_LT(ge, 1e-6);
    const double he = s.hessian_error([&] { s.nb->ehal1(); }, [&](int i) { s.nb->ehal2(i); });
    EXPECT_LT(he, 1e-5);
}

TEST(NonbondHal, PerAtomEnergiesAddUpToTwiceTheTerm)
{
    NonbondFixture s;
    load_nma_dimer(s);
    s.make(7);
    s.nb->kvdw();
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_energy(i, 0.0);
    s.deriv->zero_energies();
    s.nb->ehal();
    double sum = 0.0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        sum += s.atom->get_energy(i);
    EXPECT_NEAR(sum, 2.0 * (s.deriv->evdw + s.deriv->e14), 1e-10);
    // The gradient routine gives the same energy and touches no per-atom energy.
    const double e = s.deriv->evdw + s.deriv->e14;
    s.deriv->zero_energies();
    s.nb->ehal1();
    EXPECT_NEAR(s.deriv->evdw + s.deriv->e14, e, 1e-12);
    double sum2 = 0.0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        sum2 += s.atom->get_energy(i);
    EXPECT_EQ(sum2, sum);
}

TEST(NonbondHal, FixedPairsAddNothingAndCutOffIsStrict)
{
    NonbondFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->make_atom("C", 10.0, 0, 0);
    s.atom->make_atom("C", 0, 9.999, 0);
    for (int i = 0; i < 3; ++i)
        s.atom->set_type(i, 1);
    s.add_mmff_vdw_rows();
    s.make(7);
    // MMFF94 itself counts pairs to the charges' 100 A; the cut-off test
    // sets 10 A.
    s.nb->vdwcut = 10.0;
    s.nb->kvdw();
    s.deriv->zero_energies();
    s.nb->ehal();
    // Only the pair at 9.999 A counts (0-2); 0-1 sits at the cut-off, 1-2 beyond.
    const double e02 = s.deriv->evdw;
    EXPECT_LT(e02, 0.0);
    s.atom->set_use(0, false);
    s.atom->set_use(2, false);
    s.deriv->zero_energies();
    s.nb->ehal();
    EXPECT_EQ(s.deriv->evdw, 0.0);
    s.atom->set_use(2, true);
    s.deriv->zero_energies();
    s.nb->ehal();
    EXPECT_EQ(s.deriv->evdw, e02);
}

TEST(NonbondHal, CoordinationPartnerIsExcludedAsANeighbour)
{
    NonbondFixture s;
    testmol::Mol m;
    m.atoms = {{"O", 0, 0, 0}, {"Zn", 2.0, 0, 0}, {"O", 4.0, 0, 0}};
    m.bonds = {{0, 1, 9}, {1, 2, 9}};
    testmol::add_to_store(*s.atom, m);
    s.atom->set_type(0, 6);
    s.atom->set_type(1, 350);
    s.atom->set_type(2, 6);
    s.add_mmff_vdw_rows();
    s.make(7);
    s.nb->kvdw();
    s.deriv->zero_energies();
    s.nb->ehal();
    // Only the two ligands interact: the metal is in both their neighbour slots,
    // and two ligands of a metal are no 1-3 partners.
    NonbondFixture ref;
    ref.atom->make_atom("O", 0, 0, 0);
    ref.atom->make_atom("O", 4.0, 0, 0);
    ref.atom->set_type(0, 6);
    ref.atom->set_type(1, 6);
    ref.add_mmff_vdw_rows();
    ref.make(7);
    ref.nb->kvdw();
    ref.deriv->zero_energies();
    ref.nb->ehal();
    EXPECT_NEAR(s.deriv->evdw, ref.deriv->evdw, 1e-14);
    EXPECT_LT(ref.deriv->evdw, 0.0);
}

TEST(NonbondHal, CellGridGivesThePlainLoopSums)
{
    // A 4 x 4 x 4 lattice of NMA molecules 5 A apart, some pairs near the cut-off.
    NonbondFixture s;
    const testmol::Mol m = testmol::load_mol("n_methylacetamide");
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c) {
                testmol::Mol t = m;
                for (auto& at : t.atoms) {
                    at.x += 5.1 * a;
                    at.y += 4.7 * b;
                    at.z += 5.3 * c;
                }
                testmol::add_to_store(*s.atom, t);
            }
    s.atom->typer->type();
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_type(i, s.atom->get_mmff_type(i));
    s.add_mmff_vdw_rows();
    s.make(7);
    // A cut-off shorter than the lattice, so that the list and the grid
    // prune pairs.
    s.nb->vdwcut = 10.0;
    s.nb->kvdw();

    auto run = [&](int threshold, bool grad) {
        s.nb->set_cell_threshold(threshold);
        s.deriv->zero_energies();
        s.deriv->zero_gradient();
        if (grad)
            s.nb->ehal1();
        else
            s.nb->ehal();
        s.deriv->compute_total_gradient();
        return std::make_pair(s.deriv->evdw + s.deriv->e14, s.deriv->detotal);
    };
    const auto plain = run(1 << 30, true);
    const auto cells = run(1, true);
    EXPECT_NEAR(cells.first, plain.first, 1e-9 * std::fabs(plain.first));
    double worst = 0.0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::fabs(cells.second[i][c] - plain.second[i][c]));
    EXPECT_LT(worst, 1e-9);
    EXPECT_NEAR(run(1, false).first, plain.first, 1e-9 * std::fabs(plain.first));
}

TEST(NonbondHal, TableListsEveryCountedPair)
{
    NonbondFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->make_atom("O", 3.5, 0, 0);
    // Beyond the 100 A threshold of MMFF94's non-bonded pairs.
    s.atom->make_atom("C", 130, 0, 0);
    s.atom->set_type(0, 1);
    s.atom->set_type(1, 6);
    s.atom->set_type(2, 1);
    s.add_mmff_vdw_rows();
    s.make(7);
    s.nb->kvdw();
    s.deriv->zero_energies();
    s.nb->ehal3();
    std::ifstream in(s.finfo.get_zntOutname());
    std::stringstream text;
    text << in.rdbuf();
    char line[200];
    std::snprintf(line, sizeof line, "VDW:  C(  1) -  O(  2) : %8.3f%8.3f%8.3f = %8.3f\n", 3.5,
                  s.nb->get_vrad(1, 6), s.nb->get_veps(1, 6), s.deriv->evdw);
    EXPECT_EQ(text.str(), std::string("\nVDW Terms - MMFF Buffered 14-7 Potential \n"
                                      "       At1       At2         Rik     Radius  Eps        Evdw\n") +
                              line);
    // Without a log file the energy still counts.
    const double e = s.deriv->evdw;
    s.finfo.set_zntOutname(s.dir.filePath("no/such/folder/zinta.out").toStdString());
    s.nb->set_logname(s.finfo.get_zntOutname());
    s.deriv->zero_energies();
    s.nb->ehal3();
    EXPECT_NEAR(s.deriv->evdw, e, 1e-15);
}

// The published 14-7 pair: energy and dE/dr.
double published_pair(double r, double rv, double eps, double* de)
{
    const double rv7 = std::pow(rv, 7), r7 = std::pow(r, 7);
    const double u = 1.07 * rv / (r + 0.07 * rv), rho = r7 + 0.12 * rv7;
    const double b = 1.12 * rv7 / rho - 2.0;
    *de = eps * (-7.0 * std::pow(u, 7) / (r + 0.07 * rv) * b -
                 std::pow(u, 7) * 1.12 * rv7 * 7.0 * std::pow(r, 6) / (rho * rho));
    return eps * std::pow(u, 7) * b;
}

TEST(NonbondHal, EveryPairScanGivesThePairByPairSums)
{
    // 27 NMA molecules on a lattice inside twice the reach of a 10 A cut-off,
    // so that every pair is scanned and some lie beyond the cut-off; some
    // atoms fixed, and one hydrogen placed on an atom of another molecule.
    NonbondFixture s;
    const testmol::Mol m = testmol::load_mol("n_methylacetamide");
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c) {
                testmol::Mol t = m;
                for (auto& at : t.atoms) {
                    at.x += 5.1 * a;
                    at.y += 4.7 * b;
                    at.z += 5.3 * c;
                }
                testmol::add_to_store(*s.atom, t);
            }
    s.atom->typer->type();
    const int n = s.atom->get_natom();
    for (int i = 0; i < n; ++i)
        s.atom->set_type(i, s.atom->get_mmff_type(i));
    const int on_spot = n - 1, host = 3;
    ASSERT_EQ(s.atom->get_atomnum(on_spot), 1);
    s.atom->set_x(on_spot, s.atom->get_x(host));
    s.atom->set_y(on_spot, s.atom->get_y(host));
    s.atom->set_z(on_spot, s.atom->get_z(host));
    for (int i : {0, 1, 2, 40, 41, 100})
        s.atom->set_use(i, false);
    s.add_mmff_vdw_rows();
    s.make(7);
    s.nb->vdwcut = 10.0;
    s.nb->kvdw();
    s.ff->v14scale = 1.5;

    double e_vdw = 0.0, e_14 = 0.0;
    std::vector<std::array<double, 3>> g(n, {0.0, 0.0, 0.0});
    std::vector<double> per_atom(n, 0.0);
    int beyond = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (!s.atom->get_use(i) && !s.atom->get_use(j))
                continue;
            bool excluded = false, is14 = false;
            for (int k = 0; k < MAXNEIGHBOURS; ++k)
                excluded = excluded || s.atom->get_iat(i, k) == j;
            for (int k = 0; k < s.nb->get_n13(i); ++k)
                excluded = excluded || s.nb->get_i13(i, k) == j;
            for (int k = 0; k < s.nb->get_n14(i); ++k)
                is14 = is14 || s.nb->get_i14(i, k) == j;
            if (excluded && !is14)
                continue;
            const Atom::Vec3 d = s.atom->get_coord(i) - s.atom->get_coord(j);
            const double r = d.norm();
            if (r >= 10.0) {
                ++beyond;
                continue;
            }
            const int ti = s.atom->get_type(i), tj = s.atom->get_type(j);
            const double eps = s.nb->get_veps(ti, tj) / (is14 ? 1.5 : 1.0);
            double de = 0.0;
            const double e = published_pair(r, s.nb->get_vrad(ti, tj), eps, &de);
            (is14 ? e_14 : e_vdw) += e;
            per_atom[i] += e;
            per_atom[j] += e;
            if (r > 0.0)
                for (int c = 0; c < 3; ++c) {
                    g[i][c] += de * d[c] / r;
                    g[j][c] -= de * d[c] / r;
                }
        }
    ASSERT_GT(beyond, 0);
    ASSERT_NE(e_14, 0.0);

    s.deriv->zero_energies();
    s.deriv->zero_gradient();
    s.nb->ehal1();
    EXPECT_NEAR(s.deriv->evdw, e_vdw, 1e-10 * std::fabs(e_vdw));
    EXPECT_NEAR(s.deriv->e14, e_14, 1e-10 * std::fabs(e_14));
    s.deriv->compute_total_gradient();
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(s.deriv->detotal[i][c], g[i][c], 1e-8) << "atom " << i << " axis " << c;

    for (int i = 0; i < n; ++i)
        s.atom->set_energy(i, 0.0);
    s.deriv->zero_energies();
    s.nb->ehal();
    EXPECT_NEAR(s.deriv->evdw + s.deriv->e14, e_vdw + e_14, 1e-10 * std::fabs(e_vdw + e_14));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(s.atom->get_energy(i), per_atom[i], 1e-9 * (1.0 + std::fabs(per_atom[i])))
            << "atom " << i;
}

}  // namespace

namespace {

// MMFF94-typed copies of N-methylacetamide above 4,000 atoms, so that the
// scan over every pair is split into parts.
void load_nma_grid(NonbondFixture& s, int side)
{
    s.load_nma_grid(side);
    s.add_mmff_vdw_rows();
}

TEST(NonbondHal, ThreadsGiveTheSameBitsAndTheOnePassSumsWithinRounding)
{
    NonbondFixture s;
    load_nma_grid(s, 7);
    ASSERT_GT(s.atom->get_natom(), 4096);
    // Some atoms held fixed: their rows weigh only the moving partners.
    for (int i = 0; i < s.atom->get_natom(); i += 37)
        s.atom->set_use(i, false);
    s.make(7);
    s.nb->kvdw();
    struct Result {
        double e = 0.0, e14 = 0.0;
        std::vector<double> g;
        std::vector<double> per_atom;
    };
    auto run = [&](int threads) {
        Result r;
        s.nb->threads = threads;
        s.deriv->zero_energies();
        s.deriv->zero_gradient();
        s.nb->ehal1();
        r.e = s.deriv->evdw;
        r.e14 = s.deriv->e14;
        for (int i = 0; i < s.atom->get_natom(); ++i)
            for (int k = 0; k < 3; ++k) {
                r.g.push_back(s.deriv->devdw[i][k]);
                r.g.push_back(s.deriv->de14[i][k]);
            }
        for (int i = 0; i < s.atom->get_natom(); ++i)
            s.atom->set_energy(i, 0.0);
        s.deriv->zero_energies();
        s.nb->ehal();
        for (int i = 0; i < s.atom->get_natom(); ++i)
            r.per_atom.push_back(s.atom->get_energy(i));
        return r;
    };
    const Result one = run(1);
    const Result many = run(0);
    for (int threads : {0, 2, 3, 16}) {
        const Result r = run(threads);
        EXPECT_EQ(r.e, many.e) << threads;
        EXPECT_EQ(r.e14, many.e14) << threads;
        EXPECT_EQ(r.g, many.g) << threads;
        EXPECT_EQ(r.per_atom, many.per_atom) << threads;
    }
    EXPECT_NEAR(many.e, one.e, 1e-9 * std::fabs(one.e));
    EXPECT_NEAR(many.e14, one.e14, 1e-9 * std::fabs(one.e14));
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

namespace {

// The 14-7 and buffered charge terms of one structure, each by its own scan
// or both by the joint one: energies, gradients, virial and per-atom energies.
struct TwoTerms {
    double evdw = 0.0, e14 = 0.0, eu = 0.0;
    std::vector<double> g, vir, per_atom;
};

TwoTerms two_terms(NonbondFixture& s, bool joint)
{
    TwoTerms r;
    const int n = s.atom->get_natom();
    s.deriv->zero_energies();
    s.deriv->zero_gradient();
    s.deriv->virx = s.deriv->viry = s.deriv->virz = 0.0;
    if (joint) {
        s.nb->ehal_bufcharge1();
    } else {
        s.nb->ehal1();
        s.nb->ebufcharge1();
    }
    r.evdw = s.deriv->evdw;
    r.e14 = s.deriv->e14;
    r.eu = s.deriv->eu;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            r.g.push_back(s.deriv->devdw[i][k]);
            r.g.push_back(s.deriv->de14[i][k]);
            r.g.push_back(s.deriv->deqq[i][k]);
        }
    r.vir = {s.deriv->virx, s.deriv->viry, s.deriv->virz};
    for (int i = 0; i < n; ++i)
        s.atom->set_energy(i, 0.0);
    s.deriv->zero_energies();
    if (joint) {
        s.nb->ehal_bufcharge();
    } else {
        s.nb->ehal();
        s.nb->ebufcharge();
    }
    EXPECT_EQ(s.deriv->evdw + s.deriv->e14 + s.deriv->eu, r.evdw + r.e14 + r.eu);
    for (int i = 0; i < n; ++i)
        r.per_atom.push_back(s.atom->get_energy(i));
    return r;
}

void expect_near(const std::vector<double>& a, const std::vector<double>& b, double rel,
                 const char* what)
{
    ASSERT_EQ(a.size(), b.size());
    double amax = 0.0, dmax = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        amax = std::max(amax, std::fabs(a[k]));
        dmax = std::max(dmax, std::fabs(a[k] - b[k]));
    }
    EXPECT_LE(dmax, rel * (1.0 + amax)) << what;
}

TEST(NonbondHal, JointScanWithTheChargesGivesEachTermsOwnSums)
{
    struct Case {
        const char* name;
        int grid;         // side of the N-methylacetamide grid, 0 for the dimer
        bool fixed;       // one atom held fixed: the terms' own scans are taken
        bool same_spot;   // an extra atom on top of an atom of the other molecule
    };
    const Case cases[] = {
        {"dimer", 0, false, false},
        {"dimer, two atoms on one spot", 0, false, true},
        {"dimer, one atom fixed", 0, true, false},
        {"grid in parts", 7, false, false},
    };
    for (const Case& c : cases) {
        NonbondFixture s;
        if (c.grid > 0)
            load_nma_grid(s, c.grid);
        else
            load_nma_dimer(s);
        if (c.same_spot) {
            const int k = s.atom->get_natom() / 2 + 3;
            s.atom->make_atom("C", s.atom->get_x(k), s.atom->get_y(k), s.atom->get_z(k));
            s.atom->set_type(s.atom->get_natom() - 1, 1);
        }
        const int n = s.atom->get_natom();
        s.make(7);
        s.nb->kvdw();
        s.ff->v14scale = 2.0;
        s.ff->chgscale = 0.75;
        for (int i = 0; i < n; ++i)
            s.atom->set_charge(i, 0.04 * ((i * 5) % 13) - 0.24);
        if (c.fixed)
            s.atom->set_use(5, false);
        const TwoTerms apart = two_terms(s, false);
        const TwoTerms joint = two_terms(s, true);
        SCOPED_TRACE(c.name);
        ASSERT_NE(apart.e14, 0.0);
        if (c.fixed) {
            EXPECT_EQ(joint.evdw, apart.evdw);
            EXPECT_EQ(joint.eu, apart.eu);
            EXPECT_EQ(joint.g, apart.g);
        }
        EXPECT_NEAR(joint.evdw, apart.evdw, 1e-11 * (1.0 + std::fabs(apart.evdw)));
        EXPECT_NEAR(joint.e14, apart.e14, 1e-11 * (1.0 + std::fabs(apart.e14)));
        EXPECT_NEAR(joint.eu, apart.eu, 1e-11 * (1.0 + std::fabs(apart.eu)));
        expect_near(joint.g, apart.g, 1e-11, "gradients");
        expect_near(joint.vir, apart.vir, 1e-11, "virial");
        expect_near(joint.per_atom, apart.per_atom, 1e-11, "per-atom energies");
    }
}

// A small structure's joint gradient comes from a plan of its pairs made
// once; it gives the tables' bits, also after a charge changes (the plan is
// made again) and with two atoms on one spot.
TEST(NonbondHal, JointScanFromThePlanGivesTheTablesBits)
{
    for (bool same_spot : {false, true}) {
        NonbondFixture s;
        load_nma_dimer(s);
        if (same_spot) {
            const int k = s.atom->get_natom() / 2 + 3;
            s.atom->make_atom("C", s.atom->get_x(k), s.atom->get_y(k), s.atom->get_z(k));
            s.atom->set_type(s.atom->get_natom() - 1, 1);
        }
        const int n = s.atom->get_natom();
        s.make(7);
        s.nb->kvdw();
        s.ff->chgscale = 0.75;
        // Some atoms without charge, so that rows have both kinds of partner.
        for (int i = 0; i < n; ++i)
            s.atom->set_charge(i, i % 3 == 0 ? 0.0 : 0.04 * ((i * 5) % 13) - 0.22);
        for (int step = 0; step < 2; ++step) {
            if (step == 1)
                s.atom->set_charge(4, 0.31);
            SCOPED_TRACE(testing::Message() << "same spot " << same_spot << ", step " << step);
            s.nb->plan_max_atoms = 256;
            const TwoTerms planned = two_terms(s, true);
            const TwoTerms again = two_terms(s, true);
            s.nb->plan_max_atoms = 0;
            const TwoTerms tables = two_terms(s, true);
            ASSERT_NE(tables.e14, 0.0);
            for (const TwoTerms* r : {&planned, &again}) {
                EXPECT_EQ(r->evdw, tables.evdw);
                EXPECT_EQ(r->e14, tables.e14);
                EXPECT_EQ(r->eu, tables.eu);
                EXPECT_EQ(r->g, tables.g);
                EXPECT_EQ(r->vir, tables.vir);
            }
        }
    }
}

TEST(NonbondHal, JointScanThreadsGiveTheSameBits)
{
    NonbondFixture s;
    load_nma_grid(s, 7);
    ASSERT_GT(s.atom->get_natom(), 4096);
    s.make(7);
    s.nb->kvdw();
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_charge(i, 0.04 * ((i * 5) % 13) - 0.24);
    s.nb->threads = 0;
    const TwoTerms many = two_terms(s, true);
    for (int threads : {2, 3, 16}) {
        s.nb->threads = threads;
        const TwoTerms r = two_terms(s, true);
        EXPECT_EQ(r.evdw, many.evdw) << threads;
        EXPECT_EQ(r.e14, many.e14) << threads;
        EXPECT_EQ(r.eu, many.eu) << threads;
        EXPECT_EQ(r.g, many.g) << threads;
        EXPECT_EQ(r.vir, many.vir) << threads;
        EXPECT_EQ(r.per_atom, many.per_atom) << threads;
    }
    s.nb->threads = 1;
    const TwoTerms one = two_terms(s, true);
    EXPECT_NEAR(one.eu, many.eu, 1e-11 * std::fabs(many.eu));
    expect_near(one.g, many.g, 1e-11, "gradients");
}

}  // namespace
