// The orbital store's grid placement and evaluators on hand-made records:
// the cases each evaluator must get right, and the data it must refuse.
#include "orbitals/orbData.h"

#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr double B = ANGSTROM_TO_BOHR;

struct Evaluation : ::testing::Test, StoreFixture {
    RecordingPrompt prompts;
    OrbData orb{atom.get()};

    // One Gaussian record per entry on atom 0; coefficient 1 in orbital 0.
    void gaussian(const std::vector<std::array<int, 3>>& powers, double expon, int iatom = 0)
    {
        orb.set_nbasis(static_cast<int>(powers.size()));
        orb.set_nelec(2);
        orb.allocate_gshell(orb.get_nbasis());
        std::string types;
        orb.allocate_mo_energy();
        orb.allocate_mo_coef();
        int f = 0;
        for (const auto& p : powers) {
            (void)p;
            orb.set_coef(f, 0, 1.0);
            ++f;
        }
        // Plain records through the GAMESS route: "S" gives one, "P" three.
        for (int b = 0; b < orb.get_nbasis();) {
            const bool s = powers[b][0] + powers[b][1] + powers[b][2] == 0;
            orb.add_gshell(iatom, s ? "S" : "P", {expon}, {1.0}, {}, b);
            b += s ? 1 : 3;
        }
        orb.set_abinitio(true);
    }
    int messages() const { return static_cast<int>(prompts.asked.size()); }
};

}  // namespace

TEST_F(Evaluation, GridPlacementOverTheAtoms)
{
    struct Case {
        std::vector<std::array<double, 3>> atoms;
        double spacing;
        double ori[3];
        int count[3];
    };
    const Case cases[] = {
        {{{0, 0, 0}}, 0.5, {-2.5, -2.5, -2.5}, {10, 10, 10}},
        {{{0, 0, 0}}, 0.3, {-2.5, -2.5, -2.5}, {16, 16, 16}},
        {{{0, 0, 0}, {1, 2, 3}}, 0.5, {-2.5, -2.5, -2.5}, {12, 14, 16}},
        {{{1, -1, 0.5}, {-1, 1, -0.5}}, 0.7, {-3.5, -3.5, -3.0}, {10, 10, 8}},
    };
    for (const Case& c : cases) {
        atom->init();
        for (const auto& p : c.atoms)
            atom->make_atom("C", p[0], p[1], p[2]);
        ASSERT_TRUE(orb.set_limits(c.spacing));
        int n[3];
        orb.get_limits(&n[0], &n[1], &n[2]);
        EXPECT_NEAR(orb.get_xori(), c.ori[0], 1e-12);
        EXPECT_NEAR(orb.get_yori(), c.ori[1], 1e-12);
        EXPECT_NEAR(orb.get_zori(), c.ori[2], 1e-12);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(n[a], c.count[a]) << c.spacing << " axis " << a;
        EXPECT_EQ(orb.get_xinc(), c.spacing);
        EXPECT_EQ(orb.get_zinc(), c.spacing);
    }
}

TEST_F(Evaluation, GridPlacementRefusedWithoutAtomsOrSpacing)
{
    orb.set_limits(3, 4, 5);
    orb.set_xori(7.0);
    EXPECT_FALSE(orb.set_limits(0.5));
    EXPECT_EQ(messages(), 1);
    atom->make_atom("C", 0, 0, 0);
    EXPECT_FALSE(orb.set_limits(0.0));
    EXPECT_FALSE(orb.set_limits(-1.0));
    EXPECT_EQ(messages(), 3);
    int n[3];
    orb.get_limits(&n[0], &n[1], &n[2]);
    EXPECT_EQ(n[0], 3);
    EXPECT_EQ(n[2], 5);
    EXPECT_EQ(orb.get_xori(), 7.0);
}

TEST_F(Evaluation, GridOverTheMemoryBudgetIsRefusedBeforeAllocation)
{
    atom->make_atom("C", 0, 0, 0);
    atom->make_atom("C", 100, 100, 100);
    ASSERT_TRUE(orb.set_limits(0.5));
    ASSERT_TRUE(orb.allocate_array());
    int before[3];
    orb.get_limits(&before[0], &before[1], &before[2]);
    EXPECT_FALSE(orb.set_limits(0.08));  // 1312^3 points
    EXPECT_EQ(messages(), 1);
    orb.set_limits(5000, 5000, 5000);
    EXPECT_FALSE(orb.allocate_array());
    int n[3];
    orb.get_limits(&n[0], &n[1], &n[2]);
    EXPECT_EQ(n[0], before[0]);
    EXPECT_EQ(n[2], before[2]);
}

TEST_F(Evaluation, GaussianSRecordValues)
{
    atom->make_atom("C", 0, 0, 0);
    gaussian({{0, 0, 0}}, 1.0);
    // add_gshell normalises the primitive; the value at the atom is that.
    const double n0 = orb.get_shell(0).nGTO[0];
    ASSERT_TRUE(orb.set_limits(0.5));
    ASSERT_TRUE(orb.allocate_array());
    orb.set_MO(0);
    struct Point {
        double x, y, z, value;
    };
    const Point points[] = {
        {0, 0, 0, n0},
        {1, 0, 0, n0 * std::exp(-B * B)},
        {0, 0.5, 0, n0 * std::exp(-0.25 * B * B)},
        {2.5, 0, 0, 0.0},                          // beyond sqrt(20) bohr
        {0, 0, std::sqrt(19.9) / B, n0 * std::exp(-19.9)},
    };
    for (const Point& p : points)
        EXPECT_NEAR(orb.compute_gauss_value(p.x, p.y, p.z), p.value, 1e-14 + 1e-12 * p.value);
    ASSERT_TRUE(orb.calculate());
    // Point (5, 5, 5) of the grid is the atom.
    EXPECT_NEAR(orb.get_array(5, 5, 5), n0, 1e-12);
    EXPECT_NEAR(orb.get_maxval(), n0, 1e-12);
    EXPECT_NEAR(orb.get_array(7, 5, 5), n0 * std::exp(-B * B), 1e-12);
    EXPECT_EQ(orb.get_array(0, 5, 5), 0.0);
    // Twice gives the same grid.
    ASSERT_TRUE(orb.calculate());
    EXPECT_NEAR(orb.get_array(5, 5, 5), n0, 1e-12);
}

TEST_F(Evaluation, GaussianPRecordChangesSignAcrossItsPlane)
{
    atom->make_atom("C", 0.2, 0, 0);
    gaussian({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.8);
    orb.set_coef(1, 0, 0.0);
    orb.set_coef(2, 0, 0.0);
    orb.set_MO(0);
    EXPECT_EQ(orb.compute_gauss_value(0.2, 0.3, -0.4), 0.0);
    EXPECT_GT(orb.compute_gauss_value(0.7, 0.1, 0.0), 0.0);
    EXPECT_LT(orb.compute_gauss_value(-0.3, 0.1, 0.0), 0.0);
    EXPECT_NEAR(orb.compute_gauss_value(0.7, 0.1, 0.0), -orb.compute_gauss_value(-0.3, 0.1, 0.0),
                1e-15);
}

TEST_F(Evaluation, BadAtomNumberOfARecordClearsTheStore)
{
    atom->make_atom("C", 0, 0, 0);
    gaussian({{0, 0, 0}}, 1.0, 1);  // atom 1 of 1
    orb.set_MO(0);
    EXPECT_EQ(orb.compute_gauss_value(0, 0, 0), 0.0);
    ASSERT_EQ(messages(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Processing Orbital Data"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Bad Atom number in compute  gauss."));
    EXPECT_EQ(orb.get_norb(), 0);
    EXPECT_FALSE(orb.get_abinitio());
}

TEST_F(Evaluation, DensityCountsEveryOccupiedSpinOrbital)
{
    atom->make_atom("C", 0, 0, 0);
    // Two s functions of different exponents; orbital 0 is the first, 1 the
    // second.
    orb.set_nbasis(2);
    orb.allocate_gshell(2);
    orb.add_gshell(0, "S", {1.0}, {1.0}, {}, 0);
    orb.add_gshell(0, "S", {0.3}, {1.0}, {}, 1);
    orb.allocate_mo_energy();
    orb.allocate_mo_coef();
    orb.set_coef(0, 0, 1.0);
    orb.set_coef(1, 1, 1.0);
    orb.set_abinitio(true);
    ASSERT_TRUE(orb.set_limits(0.5));
    ASSERT_TRUE(orb.allocate_array());
    auto psi = [&](int mo, double x) {
        orb.set_MO(mo);
        return orb.compute_gauss_value(x, 0, 0);
    };
    struct Case {
        int nelec, na, nb;
        double w0, w1;  // occupation of orbitals 0 and 1
    };
    const Case cases[] = {
        {2, 0, 0, 2, 0}, {3, 0, 0, 2, 1}, {4, 0, 0, 2, 2}, {1, 0, 0, 0, 1},
        {3, 2, 1, 2, 1},  // alpha 2, beta 1 in one set: the beta set is the alpha one
    };
    for (const Case& c : cases) {
        orb.set_nelec(c.nelec);
        orb.set_naelec(c.na);
        orb.set_nbelec(c.nb);
        orb.set_Density(true);
        ASSERT_TRUE(orb.calculate());
        // The singly occupied orbital of an odd count without spin counts is
        // orbital nelec/2.
        const double w1 = c.nelec == 1 ? 0.0 : c.w1;
        const double w0 = c.nelec == 1 ? 1.0 : c.w0;
        for (int i : {5, 6, 8}) {
            const double x = orb.get_xori() + i * orb.get_xinc();
            const double want = w0 * psi(0, x) * psi(0, x) + w1 * psi(1, x) * psi(1, x);
            EXPECT_NEAR(orb.get_array(i, 5, 5), want, 1e-12) << c.nelec << " at " << i;
        }
        EXPECT_GE(orb.get_minval(), 0.0);
    }
    // No switch at all: zeros; coef untouched by every mode.
    orb.set_core(false);
    ASSERT_TRUE(orb.calculate());
    EXPECT_EQ(orb.get_maxval(), 0.0);
    EXPECT_EQ(orb.get_minval(), 0.0);
    EXPECT_EQ(orb.get_coef(0, 0), 1.0);
    EXPECT_EQ(orb.get_coef(1, 1), 1.0);
}

TEST_F(Evaluation, SlaterFunctionsAreNormalised)
{
    atom->make_atom("C", 0, 0, 0);
    // type, extra power of r, zeta
    struct Case {
        int type, d;
        double zeta;
    };
    const Case cases[] = {{0, 0, 1.2}, {0, 1, 1.7}, {0, 2, 2.0}, {0, 4, 2.2}, {1, 0, 1.5},
                          {2, 1, 1.1}, {3, 3, 1.9}, {4, 0, 1.3}, {5, 0, 1.3}, {6, 0, 1.3},
                          {7, 1, 1.6}, {8, 0, 1.4}};
    for (const Case& c : cases) {
        orb.clear();
        orb.set_nbasis(1);
        orb.allocate_slater(1);
        orb.addSlater(0, c.d, c.type, c.zeta, 0);
        orb.allocate_mo_coef();
        orb.set_coef(0, 0, 1.0);
        orb.set_MO(0);
        // Integral of the square on a spherical grid (bohr).
        const int nr = 600, nt = 24, np = 24;
        double sum = 0;
        const double rmax = 40.0 / c.zeta;
        for (int ir = 0; ir < nr; ++ir) {
            const double r = (ir + 0.5) * rmax / nr;
            for (int it = 0; it < nt; ++it) {
                const double th = (it + 0.5) * M_PI / nt;
                for (int ip = 0; ip < np; ++ip) {
                    const double ph = (ip + 0.5) * 2 * M_PI / np;
                    const double v = orb.compute_slater_value(
                        r * std::sin(th) * std::cos(ph) / B, r * std::sin(th) * std::sin(ph) / B,
                        r * std::cos(th) / B);
                    sum += v * v * r * r * std::sin(th) * (rmax / nr) * (M_PI / nt) *
                           (2 * M_PI / np);
                }
            }
        }
        EXPECT_NEAR(sum, 1.0, 5e-3) << "type " << c.type << " d " << c.d;
    }
}

TEST_F(Evaluation, SlaterRecordCases)
{
    atom->make_atom("C", 0, 0, 0);
    orb.set_nbasis(2);
    orb.allocate_slater(2);
    orb.addSlater(0, 0, 0, 1.0, 0);  // 1s
    orb.addSlater(0, 0, 1, 1.0, 1);  // 2px
    orb.allocate_mo_coef();
    orb.set_coef(0, 0, 1.0);
    orb.set_coef(1, 1, 1.0);
    orb.set_nelec(2);
    orb.set_MO(0);
    const double ns = 2.0 * 0.28209479177387814;  // (2 zeta)^1.5 / sqrt(2) Y00
    EXPECT_NEAR(orb.compute_slater_value(0, 0, 0), ns, 1e-12);
    // Cut off where zeta r reaches 20.
    EXPECT_EQ(orb.compute_slater_value(20.0 / B, 0, 0), 0.0);
    EXPECT_GT(orb.compute_slater_value(19.99 / B, 0, 0), 0.0);
    orb.set_MO(1);
    EXPECT_EQ(orb.compute_slater_value(0, 0, 0), 0.0);
    EXPECT_GT(orb.compute_slater_value(0.5, 0, 0), 0.0);
    EXPECT_LT(orb.compute_slater_value(-0.5, 0, 0), 0.0);
    // The grid holds what the point routine gives.
    ASSERT_TRUE(orb.set_limits(0.4));
    ASSERT_TRUE(orb.allocate_array());
    ASSERT_TRUE(orb.calculate());
    const double x = orb.get_xori() + 8 * 0.4, y = orb.get_yori() + 5 * 0.4,
                 z = orb.get_zori() + 6 * 0.4;
    EXPECT_NEAR(orb.get_array(8, 5, 6), orb.compute_slater_value(x, y, z), 1e-14);
}

TEST_F(Evaluation, SemiEmpiricalBasisRows)
{
    EXPECT_NEAR(OrbData::gexp(-19.0), std::exp(-19.0), 1e-20);
    EXPECT_EQ(OrbData::gexp(-19.0000001), 0.0);
    EXPECT_EQ(OrbData::gexp(0.0), 1.0);
    struct Case {
        std::vector<const char*> elements;
        int row;             // the basis function that carries coefficient 1
        int atom_of_row;     // whose function it is
        int functions;       // in all
    };
    const Case cases[] = {
        {{"H", "H"}, 1, 1, 2},
        {{"C", "H"}, 4, 1, 5},
        {{"BR", "H"}, 4, 1, 5},  // bromine adds nothing but keeps its four rows
        {{"H", "C"}, 1, 1, 5},
    };
    for (const Case& c : cases) {
        atom->init();
        orb.clear();
        double x = 0;
        for (const char* e : c.elements) {
            atom->make_atom(e, x, 0, 0);
            x += 3.0;
        }
        orb.set_abinitio(false);
        orb.set_nbasis(c.functions);
        orb.set_nelec(2);
        orb.allocate_mopac_data(atom->get_natom());
        for (int a = 0; a < atom->get_natom(); ++a) {
            double zs, zp;
            OrbData::get_mndodata(3, atom->get_atomnum(a), &zs, &zp);
            orb.set_zeta_s(a, zs);
            orb.set_zeta_p(a, zp);
        }
        orb.set_coef(c.row, 0, 1.0);
        orb.set_MO(0);
        const double at = 3.0 * c.atom_of_row;
        EXPECT_GT(orb.mosemi_value(at, 0, 0), 0.1) << c.elements[0];
        if (std::string(c.elements[0]) == "BR") {
            orb.set_coef(c.row, 0, 0.0);
            orb.set_coef(0, 0, 1.0);
            EXPECT_EQ(orb.mosemi_value(0, 0, 0), 0.0);
            EXPECT_EQ(orb.mosemi_value(0.5, 0.2, 0), 0.0);
            orb.set_coef(0, 0, 0.0);
            orb.set_coef(c.row, 0, 1.0);
        }
        ASSERT_TRUE(orb.set_limits(0.5));
        ASSERT_TRUE(orb.allocate_array());
        ASSERT_TRUE(orb.calculate());
        const double px = orb.get_xori() + 7 * 0.5, py = orb.get_yori() + 4 * 0.5,
                     pz = orb.get_zori() + 6 * 0.5;
        EXPECT_NEAR(orb.get_array(7, 4, 6), orb.mosemi_value(px, py, pz), 1e-12);
    }
}

TEST_F(Evaluation, SemiEmpiricalCarbonPzHasItsNodalPlane)
{
    atom->make_atom("C", 0, 0, 0.3);
    atom->make_atom("H", 1.0, 0, 0.3);
    orb.set_abinitio(false);
    orb.set_nbasis(5);
    orb.set_nelec(2);
    orb.allocate_mopac_data(2);
    orb.set_zeta_s(0, 1.565085);
    orb.set_zeta_p(0, 1.842345);
    orb.set_zeta_s(1, 0.967807);
    orb.set_coef(3, 0, 1.0);
    orb.set_MO(0);
    EXPECT_EQ(orb.mosemi_value(0.4, -0.2, 0.3), 0.0);
    EXPECT_GT(orb.mosemi_value(0.1, 0.1, 0.8), 0.0);
    EXPECT_LT(orb.mosemi_value(0.1, 0.1, -0.2), 0.0);
}

TEST_F(Evaluation, NothingEvaluatesWithoutItsData)
{
    struct Case {
        const char* what;
        std::function<void(Evaluation&)> setup;
    };
    auto good = [](Evaluation& t) {
        t.atom->make_atom("C", 0, 0, 0);
        t.gaussian({{0, 0, 0}}, 1.0);
        t.orb.set_limits(0.5);
        t.orb.allocate_array();
        t.orb.set_MO(0);
    };
    const Case cases[] = {
        {"empty store",
         [&](Evaluation& t) {
             good(t);
             t.atom->init();
         }},
        {"no orbital data",
         [&](Evaluation& t) {
             good(t);
             t.orb.clear();
         }},
        {"cube grid without basis",
         [&](Evaluation& t) {
             good(t);
             t.orb.clear();
             t.orb.set_Density(true);
         }},
        {"zero electrons",
         [&](Evaluation& t) {
             good(t);
             t.orb.set_nelec(0);
             t.orb.set_MO(t.orb.homo());
         }},
        {"orbital -1",
         [&](Evaluation& t) {
             good(t);
             t.orb.set_MO(-1);
         }},
        {"orbital norb",
         [&](Evaluation& t) {
             good(t);
             t.orb.set_MO(1);
         }},
        {"atoms no longer those of the data",
         [&](Evaluation& t) {
             good(t);
             t.atom->init();
             t.atom->make_atom("C", 0, 0, 0);
             t.gaussian({{0, 0, 0}}, 1.0, 3);
         }},
        {"semi-empirical data of another structure",
         [&](Evaluation& t) {
             good(t);
             t.orb.clear();
             t.orb.set_abinitio(false);
             t.orb.set_nbasis(1);
             t.orb.set_nelec(2);
             t.orb.allocate_mopac_data(1);
             t.orb.set_zeta_s(0, 1.5);
         }},
        {"semi-empirical data of a method without exponents",
         [&](Evaluation& t) {
             good(t);
             t.orb.clear();
             t.orb.set_abinitio(false);
             t.orb.set_nbasis(4);
             t.orb.set_nelec(4);
             t.orb.allocate_mopac_data(1);
             t.orb.set_zeta_s(0, 0.0);
             t.orb.set_zeta_p(0, 0.0);
         }},
    };
    for (const Case& c : cases) {
        atom->init();
        orb.clear();
        prompts.asked.clear();
        c.setup(*this);
        // A recognisable grid value that a refused evaluation must keep.
        int n[3];
        orb.get_limits(&n[0], &n[1], &n[2]);
        if (n[0] > 1 && n[1] > 1 && n[2] > 1)
            orb.set_array(1, 1, 1, 42.0);
        EXPECT_FALSE(orb.calculate()) << c.what;
        EXPECT_EQ(messages(), 1) << c.what;
        EXPECT_FALSE(orb.check_evaluation().isEmpty()) << c.what;
        if (n[0] > 1 && n[1] > 1 && n[2] > 1) {
            EXPECT_EQ(orb.get_array(1, 1, 1), 42.0) << c.what;
        }
    }
}
