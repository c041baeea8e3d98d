// The thermodynamic functions of the vibrational analysis against their
// closed forms: the translational row of a mass of 100, the mixing term of
// a chiral molecule, the fundamentals of bent and linear triatomics, a single
// atom, the symmetry-number term, imaginary and zero modes.

#include "compute/vibthermo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

VibThermoInput triatomic(int shape)
{
    VibThermoInput in;
    // Decreasing eigenvalues: three (or four) vibrations, then near-zero modes.
    in.freq = shape == 1 ? std::vector<double>{2400, 1350, 670, 670, 0.3, 0.2, 0.1, 0.05, 0.01}
                         : std::vector<double>{3800, 3700, 1600, 0.4, 0.3, 0.2, 0.1, 0.05, 0.01};
    in.ishape = shape;
    in.numsym = 2;
    in.momX = 1.0;
    in.momY = 2.0;
    in.momZ = 3.0;
    in.mass = 44.0;
    return in;
}

TEST(VibThermo, TranslationOfMassHundred)
{
    VibThermoInput in;
    in.freq.assign(3, 0.0);
    in.mass = 100.0;
    in.ishape = 1;
    const VibThermo t = vib_thermo(in);
    EXPECT_NEAR(t.trans.e, 0.88864, 5e-6);
    EXPECT_NEAR(t.trans.h, 1.4811, 5e-5);
    EXPECT_NEAR(t.trans.s, 39.7000, 5e-5);
    EXPECT_NEAR(t.trans.cp, 4.9675, 1e-12);
    std::ostringstream out;
    write_vib_report(out, in, t, "D*h");
    EXPECT_NE(out.str().find("Translational:              0.88864         1.4811        39.7000"),
              std::string::npos)
        << out.str();
}

TEST(VibThermo, ChiralMixing)
{
    VibThermoInput in = triatomic(2);
    in.chiral = true;
    const VibThermo t = vib_thermo(in);
    EXPECT_NEAR(t.mix.s, 1.3768, 5e-5);
    EXPECT_NEAR(t.mix.g, -0.4105, 5e-5);
    in.chiral = false;
    const VibThermo a = vib_thermo(in);
    EXPECT_EQ(a.mix.s, 0.0);
    EXPECT_EQ(a.mix.g, 0.0);
}

TEST(VibThermo, FundamentalsOfTriatomics)
{
    const VibThermo bent = vib_thermo(triatomic(2));
    EXPECT_EQ(bent.listed, (std::vector<int>{0, 1, 2}));
    const VibThermo linear = vib_thermo(triatomic(1));
    EXPECT_EQ(linear.listed, (std::vector<int>{0, 1, 2, 3}));
    // Zero-point energy over the listed modes.
    EXPECT_NEAR(bent.ezpe, 0.5 * 0.0028591 * (3800 + 3700 + 1600), 1e-12);
    EXPECT_NEAR(linear.ezpe, 0.5 * 0.0028591 * (2400 + 1350 + 670 + 670), 1e-12);
    // The vibrational functions of one harmonic oscillator, summed.
    double e = 0, s = 0, cp = 0;
    for (double nu : {3800.0, 3700.0, 1600.0}) {
        const double u = 1.43893 * nu / 298.15;
        const double x = std::exp(-u);
        e += 0.0028591 * nu * (0.5 + x / (1 - x));
        s += 1.987 * (1.438903 * nu / 298.15 * x / (1 - x) - std::log(1 - x));
        cp += 1.987 * u * u * x / ((1 - x) * (1 - x)) * (4.111 / (1.987 * 1.43893 * 1.43893));
    }
    EXPECT_NEAR(bent.vib.e, e, 1e-9);
    EXPECT_NEAR(bent.vib.s, s, 1e-9);
    EXPECT_NEAR(bent.vib.cp, cp, 1e-9);
    EXPECT_NEAR(bent.vib.g, bent.vib.h - 298.15 * bent.vib.s * 0.001, 1e-12);
}

TEST(VibThermo, SingleAtom)
{
    VibThermoInput in;
    in.freq.assign(3, 0.0);
    in.ishape = 1;
    in.numsym = 2;
    in.mass = 39.948;
    const VibThermo t = vib_thermo(in);
    EXPECT_TRUE(t.listed.empty());
    EXPECT_EQ(t.vib.e, 0.0);
    EXPECT_EQ(t.vib.h, 0.0);
    EXPECT_EQ(t.vib.s, 0.0);
    EXPECT_EQ(t.vib.g, 0.0);
    EXPECT_EQ(t.vib.cp, 0.0);
    // Zero moments: the rotational entropy is clamped to 0 before the
    // symmetry term.
    EXPECT_NEAR(t.rot.s, -4.5736 * std::log10(2.0), 1e-12);
    std::ostringstream out;
    // The dipole lines before the report leave four decimals in force.
    out << std::fixed << std::setprecision(4);
    write_vib_report(out, in, t, "D*h");
    EXPECT_EQ(out.str().find("nan"), std::string::npos);
    EXPECT_EQ(out.str().find("inf"), std::string::npos);
    // No listed mode: the moments print with the four decimals in force.
    EXPECT_NE(out.str().find(" IX = 0.0000   IY = 0.0000  IZ = 0.0000\n"), std::string::npos)
        << out.str();
}

TEST(VibThermo, SymmetryNumberLowersTheRotationalEntropy)
{
    VibThermoInput in = triatomic(2);
    in.numsym = 1;
    const double s1 = vib_thermo(in).rot.s;
    in.numsym = 2;
    EXPECT_NEAR(s1 - vib_thermo(in).rot.s, 1.3768, 5e-5);
    // A symmetry number that was never found is taken as 1, with a note.
    in.numsym = 0;
    const VibThermo t = vib_thermo(in);
    EXPECT_TRUE(t.sigma_replaced);
    EXPECT_NEAR(t.rot.s, s1, 1e-12);
    std::ostringstream out;
    write_vib_report(out, in, t, "Cs");
    EXPECT_NE(out.str().find("Symmetry number not found"), std::string::npos);
}

TEST(VibThermo, ImaginaryAndZeroModesStayOutOfTheSums)
{
    VibThermoInput in = triatomic(2);
    // Modes in decreasing eigenvalue: one zero mode among the listed ones,
    // one imaginary mode last.
    in.freq = {3800, 1600, 0.0, 0.4, 0.3, 0.2, 0.1, 0.05, -900};
    in.eigen = {1224, 217, 0.0, 1e-5, 8e-6, 3e-6, 8e-7, 2e-7, -68.7};
    const VibThermo t = vib_thermo(in);
    // The six modes nearest zero are dropped: the imaginary one is listed.
    EXPECT_EQ(t.listed, (std::vector<int>{0, 1, 8}));
    EXPECT_EQ(t.imaginary, (std::vector<int>{8}));
    in.freq = {3800, 1600, 700, 0.0, 0.3, 0.2, 0.1, 0.05, 0.0};
    in.eigen = {1224, 217, 41, 0.0, 8e-6, 3e-6, 8e-7, 2e-7, 0.0};
    in.ishape = 2;
    VibThermoInput f = in;
    // Seven zero modes (fixed atoms): one of them stays listed.
    f.freq = {3800, 1600, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    f.eigen = {1224, 217, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    f.ishape = 2;
    const VibThermo z = vib_thermo(f);
    ASSERT_EQ(z.listed.size(), 3u);
    EXPECT_EQ(z.zero.size(), 1u);
    EXPECT_NEAR(z.ezpe, 0.5 * 0.0028591 * (3800 + 1600), 1e-12);
    EXPECT_TRUE(std::isfinite(z.vib.s) && std::isfinite(z.vib.cp));
    std::ostringstream out;
    write_vib_report(out, f, z, "C2v");
    EXPECT_NE(out.str().find("of zero frequency left out"), std::string::npos);
}

}  // namespace
