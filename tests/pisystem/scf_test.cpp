// The two pi SCFs as the driver runs them: their log reports, the bond-order
// feedback, the TKF pi charges, repeated calculations, and inputs on which an
// SCF cannot converge.

#include "model/atom.h"
#include "model/progress.h"
#include "params/field.h"
#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"
#include "support/pi_fixture.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/torsions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace {

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

TEST(PiFeedback, BondAlterationFormulas)
{
    pisys::PiBond b;
    b.bk = 9.6;
    b.bl = 1.337;
    b.pk = 4.6;
    b.pl = 0.234;
    struct Case {
        double P, k, l;
    };
    // TKF: k = bk + pk (P - 1), l = bl + pl (1 - P^0.6206); below 1.0 both
    // become 1.2; a negative order enters the length as 0.1.
    const Case tkf[] = {
        {1.0, 9.6, 1.337},
        {2.0 / 3.0, 9.6 - 4.6 / 3.0, 1.337 + 0.234 * (1.0 - std::pow(2.0 / 3.0, 0.6206))},
        {-0.5, 9.6 - 4.6 * 1.5, 1.337 + 0.234 * (1.0 - std::pow(0.1, 0.6206))},
    };
    for (const auto& c : tkf) {
        double k = 0, l = 0;
        Picalc::altered_bond(b, c.P, &k, &l);
        EXPECT_NEAR(k, c.k, 1e-12);
        EXPECT_NEAR(l, c.l, 1e-12);
    }
    // A constant that would come out at 0.9 is stored as 1.2.
    pisys::PiBond soft = b;
    soft.bk = 1.4;
    soft.pk = 1.0;
    double k = 0, l = 0;
    Picalc::altered_bond(soft, 0.5, &k, &l);
    EXPECT_DOUBLE_EQ(k, 1.2);
    // MM3: linear in P, no floors.
    PicalcMM3::altered_bond(b, 1.0, &k, &l);
    EXPECT_DOUBLE_EQ(k, 9.6);
    EXPECT_DOUBLE_EQ(l, 1.337);
    PicalcMM3::altered_bond(b, 0.25, &k, &l);
    EXPECT_NEAR(k, 9.6 - 0.75 * 4.6, 1e-12);
    EXPECT_NEAR(l, 1.337 + 0.75 * 0.234, 1e-12);
}

TEST(PiLog, TkfReportsTheIterationsAndTheAlteredParameters)
{
    PiFixture f;
    ASSERT_TRUE(f.read("butadiene"));
    f.clear_log();
    ASSERT_TRUE(f.setup(ffid::TKF));
    const std::string log = f.log();
    // The first line of each SCF: iteration 0, the difference being E itself.
    const std::regex first("Pi Iteration 0 V0 (\\S+)  Diff = (\\S+)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, first)) << log;
    EXPECT_EQ(m[1].str(), m[2].str());
    EXPECT_EQ(count(log, "Pi Iteration 0 V0 "), 2);  // non-planar and planar pass
    EXPECT_EQ(count(log, " SCF-MO for Non-Planar System \n"), 1);
    EXPECT_EQ(count(log, " SCF-MO for Planar System \n"), 1);
    EXPECT_EQ(count(log, "\nSystem converged "), 2);
    EXPECT_NE(log.find("Number of Orbitals 4\n"), std::string::npos);
    EXPECT_NE(log.find("\nAltered 2-Fold Torsional Parameters \n"
                       "Atom Numbers      Initial      Final   Bond Order\n"),
              std::string::npos);
    EXPECT_NE(log.find("\nAltered Bond Stretching Parameters \n"
                       " Atom Numbers         Initial          Final \n"),
              std::string::npos);
    EXPECT_EQ(count(log, "Bond  "), 3);
    // A converged SCF writes k + 1 iteration lines for convergence at k.
    const std::size_t conv = log.find("System converged");
    const std::size_t last = log.rfind("Pi Iteration ", conv);
    const int k = std::stoi(log.substr(last + 13));
    EXPECT_EQ(count(log.substr(0, conv), "Pi Iteration "), k + 1);
    f.compute->end_calculation();
}

TEST(PiLog, Mm3ReportsBothPassesAndTheBondOrders)
{
    PiFixture f;
    ASSERT_TRUE(f.read("butadiene"));
    f.clear_log();
    ASSERT_TRUE(f.setup(ffid::MM3));
    const std::string log = f.log();
    const std::regex first("SCF 1 (\\S+)  (\\S+)\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, first)) << log;
    EXPECT_NEAR(std::fabs(std::stod(m[1])), std::stod(m[2]), 1e-4 * std::fabs(std::stod(m[2])));
    // The second pass writes in the fixed notation the first report left.
    EXPECT_TRUE(std::regex_search(log, std::regex("SCF 1 -?[0-9]+\\.[0-9]{4}  [0-9]+\\.[0-9]{4}\n")));
    EXPECT_EQ(count(log, "Pisystem Bond Orders \n"), 2);
    EXPECT_EQ(count(log, "PISCF failed to converge"), 0);
    EXPECT_NE(log.find("\nAltered Bond Stretching Parameters \n"), std::string::npos);
    EXPECT_NE(log.find("\nAltered 2-Fold Torsional Parameters \n"
                       "Atom Numbers      Initial      Final \n"),
              std::string::npos);
    f.compute->end_calculation();
}

// Records the lines the driver hands to the output window.
struct Lines : Progress {
    std::vector<std::string> lines;
    void text(const QString& l) override { lines.push_back(l.toStdString()); }
};

TEST(PiLog, NonConvergenceIsReported)
{
    // Square cyclobutadiene stretched to 2.86 A bonds: two electrons for a
    // degenerate pair of orbitals with almost no resonance between the
    // atoms; the TKF SCF swings between the two and never settles.
    for (const int field : {ffid::TKF, ffid::MM3}) {
        SCOPED_TRACE(field);
        PiFixture f;
        Lines window;
        f.compute->set_output_window(&window);
        ASSERT_TRUE(f.read("cyclobutadiene"));
        for (int i = 0; i < f.atom->get_natom(); ++i) {
            f.atom->set_x(i, 2.0 * f.atom->get_x(i));
            f.atom->set_y(i, 2.0 * f.atom->get_y(i));
            f.atom->set_z(i, 2.0 * f.atom->get_z(i));
        }
        f.clear_log();
        ASSERT_TRUE(f.setup(field));
        const std::string log = f.log();
        if (field == ffid::TKF) {
            EXPECT_FALSE(f.compute->get_picalc()->get_converged(0));
            const std::size_t p = log.find("System did not converge ");
            ASSERT_NE(p, std::string::npos);
            const std::size_t start = log.rfind("Pi Iteration 0 ", p);
            EXPECT_EQ(count(log.substr(start, p - start), "Pi Iteration "), 50);
            bool said = false;
            for (const auto& l : window.lines)
                said = said || l.find("did not converge") != std::string::npos;
            EXPECT_TRUE(said);
            EXPECT_TRUE(std::isfinite(f.compute->get_picalc()->get_tepi(0)));
        } else {
            EXPECT_TRUE(std::isfinite(f.compute->get_picalcMM3()->get_tepi(0)));
        }
        // Nothing that is not a number reaches the energy or the constants.
        EXPECT_TRUE(std::isfinite(f.compute->energy()));
        const Bonds* b = f.compute->get_bonds();
        for (int i = 0; i < b->get_nbnd(); ++i)
            EXPECT_TRUE(std::isfinite(b->get_bk(i)) && std::isfinite(b->get_bl(i)));
        f.compute->end_calculation();
    }
}

TEST(PiLog, OddElectronCountIsReported)
{
    // Butadiene with one end carbon marked as a cation (TKF type 30, one
    // electron fewer) has three pi electrons and no radical type.
    PiFixture f;
    Lines window;
    f.compute->set_output_window(&window);
    ASSERT_TRUE(f.read("butadiene"));
    f.atom->set_tkf_type(0, 30);
    f.clear_log();
    ASSERT_TRUE(f.setup(ffid::TKF));
    EXPECT_NE(f.log().find("odd number of pi electrons (3): one electron dropped"), std::string::npos);
    bool said = false;
    for (const auto& l : window.lines)
        said = said || l.find("odd number of pi electrons") != std::string::npos;
    EXPECT_TRUE(said);
    f.compute->end_calculation();
}

TEST(PiCharges, PyridineUnderTkf)
{
    PiFixture f;
    ASSERT_TRUE(f.read("pyridine"));
    ASSERT_TRUE(f.setup(ffid::TKF));
    const Picalc* p = f.compute->get_picalc();
    ASSERT_EQ(p->get_nfrag(), 1);
    double sum = 0.0;
    int n = -1;
    for (const auto& pa : p->get_fraglist()[0].atlist) {
        sum += pa.q - p->get_eedd(pa.ia);
        if (f.atom->get_atomnum(pa.ia) == 7)
            n = pa.ia;
    }
    ASSERT_GE(n, 0);
    EXPECT_NEAR(sum, 0.0, 1e-6);  // a neutral fragment
    EXPECT_LT(p->get_eedd(n), 2.0);
    EXPECT_GT(p->get_eedd(n), 1.0);  // the nitrogen draws pi density
    // The charge term sees sigma plus pi charge: the nitrogen is negative.
    EXPECT_LT(f.atom->get_charge(n), 0.0);
    f.compute->end_calculation();
}

TEST(PiRepeat, ASecondCalculationGivesTheSameParameters)
{
    for (const int field : {ffid::TKF, ffid::MM3}) {
        SCOPED_TRACE(field);
        PiFixture f;
        ASSERT_TRUE(f.read("styrene"));
        ASSERT_TRUE(f.setup(field));
        const Bonds* b = f.compute->get_bonds();
        const Torsions* t = f.compute->get_torsions();
        std::vector<double> k1, l1, v1;
        for (int i = 0; i < b->get_nbnd(); ++i) {
            k1.push_back(b->get_bk(i));
            l1.push_back(b->get_bl(i));
        }
        for (int i = 0; i < t->get_ntor(); ++i)
            v1.push_back(t->get_v2(i));
        std::vector<double> q1;
        for (int i = 0; i < f.atom->get_natom(); ++i)
            q1.push_back(f.atom->get_charge(i));
        if (field == ffid::TKF)
            f.compute->get_picalc()->piseq();
        else
            f.compute->get_picalcMM3()->piseq();
        for (int i = 0; i < b->get_nbnd(); ++i) {
            EXPECT_NEAR(b->get_bk(i), k1[i], 1e-9);
            EXPECT_NEAR(b->get_bl(i), l1[i], 1e-9);
        }
        for (int i = 0; i < t->get_ntor(); ++i)
            EXPECT_NEAR(t->get_v2(i), v1[i], 1e-9);
        for (int i = 0; i < f.atom->get_natom(); ++i)
            EXPECT_NEAR(f.atom->get_charge(i), q1[i], 1e-9);
        f.compute->end_calculation();
    }
}

}  // namespace

namespace {

TEST(PiCharges, CarboxylateConjugatedWithARingIsNeutralInItsPiCount)
{
    // Benzoate under TKF: six ring electrons, one of the carboxyl carbon and
    // one of each charge-sharing oxygen (type 66), plus the electron of the
    // shared charge: ten, closed shell, nothing dropped; the pi charges of
    // the fragment add up to the ion's charge.
    PiFixture f;
    Lines window;
    f.compute->set_output_window(&window);
    ASSERT_TRUE(f.read("benzoate"));
    f.clear_log();
    ASSERT_TRUE(f.setup(ffid::TKF));
    const Picalc* p = f.compute->get_picalc();
    ASSERT_EQ(p->get_nfrag(), 1);
    ASSERT_EQ(p->get_fraglist()[0].atlist.size(), 9u);
    EXPECT_EQ(f.log().find("odd number of pi electrons"), std::string::npos);
    for (const auto& l : window.lines)
        EXPECT_EQ(l.find("odd number"), std::string::npos);
    double pi = 0.0;
    for (const auto& pa : p->get_fraglist()[0].atlist)
        pi += p->get_eedd(pa.ia);
    EXPECT_NEAR(pi, 10.0, 1e-6);
    f.compute->end_calculation();
}

}  // namespace

namespace {

TEST(PiOrbitals, PlanarPairsAreParallelTwistedOnesTilted)
{
    // Benzene: every pair of ring orbitals parallel and perpendicular to its
    // axis (axial product 0, perpendicular product 1).
    PiFixture f;
    ASSERT_TRUE(f.read("benzene"));
    ASSERT_TRUE(f.setup(ffid::TKF));
    const auto& dc = f.compute->get_picalc()->get_dc();
    ASSERT_EQ(dc.size(), 6u);
    for (int i = 0; i < 6; ++i)
        for (int k = i + 1; k < 6; ++k) {
            EXPECT_NEAR(dc[i][k], 0.0, 0.01);
            EXPECT_NEAR(std::fabs(dc[k][i]), 1.0, 0.01);
        }
    f.compute->end_calculation();
}

TEST(PiOrbitals, NonBondedResonancePairsEachOverlapWithItsProduct)
{
    // Side by side (axial 0, perpendicular 1) the pi overlap counts; end on
    // (axial 1, perpendicular 0) the sigma overlap with its factor 0.773.
    const double w = -0.41, spi = 0.02, ssg = 0.05;
    EXPECT_DOUBLE_EQ(Picalc::nonbonded_beta(w, w, 0.0, 1.0, spi, ssg), 0.255 * 2 * w * spi);
    EXPECT_DOUBLE_EQ(Picalc::nonbonded_beta(w, w, 1.0, 0.0, spi, ssg),
                     0.255 * 2 * w * 0.773 * ssg);
    // Tilted by 60 degrees from the side-by-side position in the plane of
    // the axis: both parts, weighted by cos^2 and sin^2.
    const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3);
    EXPECT_NEAR(Picalc::nonbonded_beta(w, w, s * s, c * c, spi, ssg),
                0.255 * 2 * w * (c * c * spi + 0.773 * s * s * ssg), 1e-15);
}

}  // namespace
