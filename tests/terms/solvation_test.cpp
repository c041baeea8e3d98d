// GB/SA solvation: radii, Born radii, energy, derivatives and report.

#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "support/fields_fixture.h"
#include "support/recording_prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Tests the GB/SA solvation term on small molecules that a fixture loads and sets up with build().
// Once that succeeds, the radii can be read, and esolv(), esolv1(), esolv2() and esolv3() give the
// energy, the gradient, the Hessian rows and the printed report. Expected values are tabulated
// radii, finite differences, or the generalised-Born formula worked out here with this constant.
// Energies land in a Derivs object shared by these calls, so a test clears it before it reads a
// total.
constexpr double kElectric = 332.05382372751603;

// Zeroes the totals first so that the value returned belongs to this one call, also when a
// finite-difference check calls it over and over.
double solv_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.solvation->esolv();
    return f.deriv->esolv;
}

testmol::Mol perception(const std::string& name) { return testmol::load_mol(name); }

TEST(Solvation, RadiiByElementAndNeighbours)
{
    struct Case {
        testmol::Mol mol;
        int field;
        int z;       // element of the atom looked at
        int heavy;   // its number of heavy neighbours (to tell atoms apart)
        double r;
    };
    const Case cases[] = {
        {perception("methane"), ffid::OPLSAA, 6, 0, 1.9},
        {perception("ethylene"), ffid::OPLSAA, 6, 1, 1.875},
        {perception("acetylene"), ffid::OPLSAA, 6, 1, 1.825},
        {FieldsFixture::mol("methylammonium"), ffid::OPLSAA, 7, 1, 1.625},
        {FieldsFixture::mol("acetonitrile"), ffid::OPLSAA, 7, 1, 1.6},
        {FieldsFixture::mol("acetone"), ffid::OPLSAA, 8, 1, 1.48},
        // The same carbonyl oxygen under TKF counts its two lone pairs.
        {FieldsFixture::mol("acetone"), ffid::TKF, 8, 1, 1.535},
    };
    for (const Case& c : cases) {
        FieldsFixture f;
        f.add(c.mol);
        ASSERT_TRUE(f.build(c.field, true));
        int found = 0;
        for (int i = 0; i < f.atom->get_natom(); ++i) {
            if (f.atom->get_atomnum(i) != c.z)
                continue;
            int heavy = 0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int k = f.atom->get_iat(i, s);
                // Atomic numbers 2 to 103 count as heavy. Hydrogens, empty slots (negative index)
                // and numbers from 104 up stay out, so the acetone oxygen has one heavy neighbour
                // under both fields.
                heavy += k >= 0 && f.atom->get_atomnum(k) > 1 && f.atom->get_atomnum(k) < 104;
            }
            if (heavy != c.heavy)
                continue;
            EXPECT_DOUBLE_EQ(f.solvation->get_rsolv(i), c.r) << c.mol.title;
            ++found;
        }
        // Without this a case whose atom is never matched would pass with nothing checked.
        EXPECT_GT(found, 0) << c.mol.title;
        // Hydrogens by their neighbour; lone pairs 0.8 with no Born radius.
        for (int i = 0; i < f.atom->get_natom(); ++i) {
            const int z = f.atom->get_atomnum(i);
            // Used only for hydrogens, whose single neighbour is expected in slot 0.
            const int n = f.atom->get_iat(i, 0);
            if (z == 1) {
                EXPECT_DOUBLE_EQ(f.solvation->get_rsolv(i),
                                 f.atom->get_atomnum(n) == 8   ? 1.05
                                 : f.atom->get_atomnum(n) == 7 ? 1.15
                                                               : 1.25);
            }
            if (f.atom->get_tkf_type(i) == 20) {
                EXPECT_DOUBLE_EQ(f.solvation->get_rsolv(i), 0.8);
                EXPECT_EQ(f.solvation->get_rborn(i), 0.0);
                EXPECT_EQ(f.solvation->get_vsolv(i), 0.0);
            }
        }
    }
}

TEST(Solvation, AnElementWithoutRadiusStopsTheSetUp)
{
    for (const char* name : {"trimethylborane"}) {
        RecordingPrompt rec;
        FieldsFixture f;
        f.add(perception(name));
        testing::internal::CaptureStdout();
        // The set-up must fail with the prompt as its only message: nothing on standard output and
        // one recorded question. rec exists before build() so that it can take that question.
        EXPECT_FALSE(f.build(ffid::OPLSAA, true));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        ASSERT_EQ(rec.asked.size(), 1u);
        EXPECT_TRUE(rec.asked[0].text.startsWith("Error - Atom not available for GB/SA"));
    }
    // A zinc complex: no radius for the metal either.
    RecordingPrompt rec;
    FieldsFixture f;
    f.add(FieldsFixture::mol("zinc_tetraammine"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(f.build(ffid::MM3, true));
    // The text is not checked here, but the capture has to be ended.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rec.asked.size(), 1u);
}

TEST(Solvation, GradientAndHessianRowsMatchFiniteDifferences)
{
    struct Case {
        const char* name;
        int field;
    };
    for (const Case c : {Case{"ethanol", ffid::OPLSAA}, Case{"methylammonium", ffid::OPLSAA},
                         Case{"acetate", ffid::OPLSAA}, Case{"methanol", ffid::TKF},
                         Case{"water_dimer", ffid::OPLSAA}}) {
        SCOPED_TRACE(c.name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(c.name));
        ASSERT_TRUE(f.build(c.field, true));
        f.jiggle(0.05, 29);
        // The gradient is checked against energy differences and the Hessian rows against
        // differences of that same gradient, so the second result means little if the first fails.
        EXPECT_LT(f.gradient_error([&] { return solv_energy(f); }, [&] { f.solvation->esolv1(); }),
                  1e-6);
        EXPECT_LT(f.hessian_error([&] { f.solvation->esolv1(); },
                                  [&](int i) { f.solvation->esolv2(i); }),
                  1e-5);
    }
}

// The minimiser's rows: the second derivatives of the polarisation pairs
// with every Born radius held where the last pass left it, against the
// finite differences of that pair gradient written out here from the
// generalised-Born form f qi qk / sqrt(r^2 + P exp(-r^2 / 4P)), P = ai ak.
TEST(Solvation, MinimiserRowsArePairDerivativesAtFixedBornRadii)
{
    for (const char* name : {"methylammonium", "acetate", "water_dimer"}) {
        SCOPED_TRACE(name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(name));
        ASSERT_TRUE(f.build(ffid::OPLSAA, true));
        f.jiggle(0.05, 31);
        // The radii are computed once, after jiggle(), and copied. pair_gradient reads the copy,
        // so they stay fixed while the coordinates are moved for a difference.
        f.solvation->born();
        const int n = f.atom->get_natom();
        std::vector<double> alpha(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            alpha[i] = f.solvation->get_rborn(i);
        const double fac = -kElectric * (1.0 / f.solvation->get_eps_in() - 1.0 / f.solvation->get_eps_solv());
        auto pair_gradient = [&] {
            // Pairs are enough: with fixed radii neither a self term nor the surface term changes
            // with the coordinates, so they add nothing to these rows.
            for (int i = 0; i < n; ++i)
                for (int k = i + 1; k < n; ++k) {
                    const double qq = f.atom->get_charge(i) * f.atom->get_charge(k);
                    // A Born radius of zero, as lone pairs have, would make p zero, and the
                    // exponent below divides by p.
                    if (qq == 0.0 || alpha[i] == 0.0 || alpha[k] == 0.0)
                        continue;
                    const double d[3] = {f.atom->get_x(i) - f.atom->get_x(k),
                                         f.atom->get_y(i) - f.atom->get_y(k),
                                         f.atom->get_z(i) - f.atom->get_z(k)};
                    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                    const double p = alpha[i] * alpha[k];
                    const double m = std::exp(-0.25 * r2 / p);
                    // At zero distance u equals p; far apart the exponential dies out and u tends
                    // to r2, which leaves a plain Coulomb form.
                    const double u = r2 + p * m;
                    // dE/dx_i = -F/2 u^-3/2 du/dx_i, du/dx_i = (2 - m/2) d
                    const double g = -0.5 * fac * qq * std::pow(u, -1.5) * (2.0 - 0.5 * m);
                    for (int c = 0; c < 3; ++c) {
                        f.deriv->desolv[i][c] += g * d[c];
                        f.deriv->desolv[k][c] -= g * d[c];
                    }
                }
        };
        // Makes esolv2() give the fixed-radius rows. The finite-difference test above leaves the
        // flag alone and gets rows that also follow the change of the radii.
        f.solvation->exact_hessian = false;
        EXPECT_LT(f.hessian_error(pair_gradient, [&](int i) { f.solvation->esolv2(i); }), 1e-5);
    }
}

TEST(Solvation, EnergiesHaveTheRightSignAndSize)
{
    // Water's dielectric against vacuum: neutral polar molecules a few
    // kcal/mol, ions tens of kcal/mol, all favourable.
    struct Case {
        const char* name;
        double lo, hi;
    };
    // The windows check sign and scale only. For comparison, the sodium test below has a polar
    // part of about -83 kcal/mol for a unit charge.
    for (const Case c : {Case{"ethanol", -12.0, -1.0}, Case{"water", -12.0, -2.0},
                         Case{"acetone", -12.0, -0.5}, Case{"methylammonium", -110.0, -40.0},
                         Case{"acetate", -120.0, -40.0}}) {
        SCOPED_TRACE(c.name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(c.name));
        ASSERT_TRUE(f.build(ffid::OPLSAA, true));
        const double e = solv_energy(f);
        EXPECT_GT(e, c.lo);
        EXPECT_LT(e, c.hi);
    }
}

TEST(Solvation, SingleIonBornEnergy)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("sodium"));
    ASSERT_TRUE(f.build(ffid::OPLSAA, true));
    // Set after build(), so the expected energy does not hang on the charge the field assigns.
    f.atom->set_charge(0, 1.0);
    const double R = 1.992;
    const double alpha = R - 0.09 + 0.073;  // the self term alone
    const double fac = -kElectric * (1.0 - 1.0 / 78.3);
    // With alpha = 1.975 the polar part is -327.81 / 3.95 = -82.99 and the surface part 0.0049 *
    // 144.58 * 1.0528 = 0.746, together about -82.24.
    const double surface = 0.0049 * 12.5663706 * (R + 1.4) * (R + 1.4) * std::pow(R / alpha, 6);
    EXPECT_NEAR(solv_energy(f), fac / (2.0 * alpha) + surface, 1e-9);
    EXPECT_NEAR(f.solvation->get_rborn(0), alpha, 1e-12);
    // A fixed ion keeps its surface term only.
    f.atom->set_use(0, false);
    EXPECT_NEAR(solv_energy(f), surface, 1e-12);
    // Equal dielectrics inside and out: no polarisation at all.
    f.atom->set_use(0, true);
    f.params->set_eps_in(78.3);
    // A second object is set up after eps_in changes, so it works with the new value. The charge
    // is still 1: the polar part vanishes through 1/78.3 - 1/78.3 alone.
    Solvation same(f.atom.get(), f.bonds.get(), f.angles.get(), f.nb.get(), f.params.get(),
                   f.deriv.get(), f.finfo.get_zntOutname());
    ASSERT_TRUE(same.ksolv());
    f.deriv->zero_energies();
    same.esolv();
    EXPECT_NEAR(f.deriv->esolv, surface, 1e-12);
}

TEST(Solvation, ReportListsBornRadiiSurfaceAndPolarTerms)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("ethanol"));
    ASSERT_TRUE(f.build(ffid::OPLSAA, true));
    const double e = solv_energy(f);
    f.clear_log();
    // solv_energy() left e in the total. Clearing it makes the next comparison test what esolv3()
    // itself computes.
    f.deriv->zero_energies();
    f.solvation->esolv3();
    EXPECT_NEAR(f.deriv->esolv, e, 1e-10);
    const std::string log = f.log();
    // Position 0, not mere presence: the report must open with this heading, which is why the log
    // is emptied beforehand.
    EXPECT_EQ(log.find("\nSolvation Energy\n\n Born Radii of Atoms\n0 "), 0u) << log;
    EXPECT_NE(log.find("\nSolvation Surface Term\nAtom 0  "), std::string::npos);
    EXPECT_NE(log.find("\nSolvation Polar Term  and Total Energy\nAtom  0  "), std::string::npos);
    // Nine atoms: one line of five radii and one of four.
    std::istringstream in(log.substr(log.find(" Born Radii of Atoms\n")));
    std::string head, l1, l2;
    std::getline(in, head);
    std::getline(in, l1);
    std::getline(in, l2);
    // rfind() with position 0 is a starts-with test. The first line runs from atom 0 to 4, the
    // second from 5 to 8.
    EXPECT_EQ(l1.rfind("0 ", 0), 0u);
    EXPECT_NE(l1.find("  4  "), std::string::npos);
    EXPECT_EQ(l2.rfind("5 ", 0), 0u);
    EXPECT_NE(l2.find("  8  "), std::string::npos);
    // The running total of the polar lines ends at the whole energy.
    const auto last = log.rfind("Atom  ");
    std::istringstream row(log.substr(last + 6));
    double idx = 0, part = 0, total = 0;
    row >> idx >> part >> total;
    // The tolerance is relative and loose because the total is read back from printed, rounded
    // text.
    EXPECT_NEAR(total, e, 1e-4 * std::fabs(e));
}

}  // namespace
