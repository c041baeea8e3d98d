// The orbital store: counts, allocations, records, the value grid and the
// construction of Gaussian basis records from formatted-checkpoint shells
// and GAMESS shells.
#include "orbitals/orbData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    // Each node is a root of the Legendre polynomial of degree n, found by Newton steps from a
    // cosine estimate. Roots come out in descending order, from near +1 down to near -1.
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        // Starting estimate of root i. For n = 8 and i = 0 it is cos(0.277) = 0.962, close enough
        // to the root 0.9603 for Newton's method to settle on that root and not on its neighbour.
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5));
        double dp = 0.0;
        for (int it = 0; it < 100; ++it) {
            // Three-term recurrence: after the loop p1 holds the polynomial of degree n at z and
            // p0 the one of degree n - 1. For n = 1 the loop does not run and the starting values
            // already fit.
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            // The derivative follows from the two last polynomials. The division holds because the
            // roots lie strictly inside (-1, 1), so z * z - 1 is not zero.
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double dz = p1 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-15)
                break;
        }
        x[i] = z;
        // dp was taken just before the last step in z; once that step is below 1e-15 the
        // difference has no effect on the weight.
        w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
}

// The integral over all space of f(x, y, z) (bohr), on a spherical grid:
// log-spaced radii, Gauss-Legendre in cos(theta), uniform in phi.
double integrate(const std::function<double(double, double, double)>& f)
{
    // Eight nodes integrate polynomials in cos(theta) exactly up to degree 15, and eight equal
    // steps in phi integrate waves up to the seventh. A product of two f functions reaches only
    // degree 6, so the angular part adds no error beyond rounding.
    std::vector<double> ct, wt;
    gauss_legendre(8, ct, wt);
    const int nphi = 8, nr = 400;
    // The radii are evenly spaced in ln r, from 1e-5 to 25 bohr, which puts many points near the
    // origin. What lies beyond 25 bohr is left out, so a very diffuse function would integrate too
    // low.
    const double s0 = std::log(1e-5), s1 = std::log(25.0), ds = (s1 - s0) / nr;
    double sum = 0.0;
    for (int ir = 0; ir <= nr; ++ir) {
        const double r = std::exp(s0 + ir * ds);
        // Trapezoid rule in s = ln r, with half weight at both ends. Two factors of r belong to
        // the volume element and the third comes from dr = r ds.
        const double wr = (ir == 0 || ir == nr ? 0.5 : 1.0) * ds * r * r * r;
        for (size_t it = 0; it < ct.size(); ++it) {
            const double st = std::sqrt(1.0 - ct[it] * ct[it]);
            for (int ip = 0; ip < nphi; ++ip) {
                // The angle stops one step short of a full turn, since 2 pi is the same direction
                // as 0 and would be counted twice.
                const double phi = 2.0 * M_PI * ip / nphi;
                sum += wr * wt[it] * (2.0 * M_PI / nphi) *
                       f(r * st * std::cos(phi), r * st * std::sin(phi), r * ct[it]);
            }
        }
    }
    return sum;
}

double overlap(const OrbData::SHELL& a, const OrbData::SHELL& b)
{
    // No atom position enters, so both records are taken about one common centre whatever their
    // iatom says.
    return integrate([&](double x, double y, double z) {
        return OrbData::shell_value(a, x, y, z) * OrbData::shell_value(b, x, y, z);
    });
}

// Fills a store with shells of the given types, each with the same
// primitives (STO-3G-like contraction of three, normalised primitives).
void load_shells(OrbData& o, const std::vector<int>& types, const std::vector<double>& ex,
                 const std::vector<double>& cs, const std::vector<double>& cp)
{
    const int np = static_cast<int>(ex.size());
    // The counts go in before the allocations, which take no size of their own.
    o.set_nshell(static_cast<int>(types.size()));
    o.set_nprim(np * static_cast<int>(types.size()));
    o.allocate_tmptype();
    o.allocate_tmpatom();
    o.allocate_tmpprim();
    o.allocate_tmpexpon();
    o.allocate_tmpcoeff();
    o.allocate_tmpcoeff_p();
    int nb = 0;
    for (size_t s = 0; s < types.size(); ++s) {
        o.set_tmptype(static_cast<int>(s), types[s]);
        // Atom numbers are given from 1 here, while the finished records count from 0; the tests
        // therefore expect iatom 0.
        o.set_tmpatom(static_cast<int>(s), 1);
        o.set_tmpprim(static_cast<int>(s), np);
        for (int m = 0; m < np; ++m) {
            // Primitives of all shells lie back to back. With three per shell, shell 1 fills
            // places 3 to 5.
            const int q = static_cast<int>(s) * np + m;
            o.set_tmpexpon(q, ex[m]);
            o.set_tmpcoeff(q, cs[m]);
            // An empty cp stands for shells without a separate p contraction and is stored as
            // zeros.
            o.set_tmpcoeff_p(q, cp.empty() ? 0.0 : cp[m]);
        }
        nb += OrbData::functions_of_type(types[s]);
    }
    // The number of functions is known only after the loop: types 0, -2, 0, -3, 0 give 1 + 5 + 1 +
    // 7 + 1 = 15. The coefficient table is allocated after it is set.
    o.set_nbasis(nb);
    o.allocate_mo_coef();
}

// STO-3G oxygen 2sp and a single-primitive shell for the d and f cases.
const std::vector<double> kEx = {5.0331513, 1.1695961, 0.3803890};
const std::vector<double> kCs = {-0.09996723, 0.39951283, 0.70011547};
const std::vector<double> kCp = {0.15591627, 0.60768372, 0.39195739};

}  // namespace

TEST(OrbData, CountsFollowTheirRules)
{
    OrbData o;
    // Setting the orbital count alone is expected to set the basis count too, so that the table
    // allocated next reaches element (11, 11).
    o.set_norb(12);
    EXPECT_EQ(o.get_nbasis(), 12);
    o.allocate_mo_coef();
    o.set_coef(11, 11, 2.0);
    EXPECT_EQ(o.get_coef(11, 11), 2.0);

    o.set_nbasis(10);
    // The count of independent functions sets the number of orbitals only when a basis count is
    // already there: 10 then 9 gives 9, while the fresh store below stays at 0.
    o.set_nindependent(9);
    EXPECT_EQ(o.get_norb(), 9);
    OrbData fresh;
    fresh.set_nindependent(9);
    EXPECT_EQ(fresh.get_norb(), 0);
    OrbData same;
    same.set_nbasis(10);
    same.set_nindependent(10);
    EXPECT_EQ(same.get_norb(), 10);
}

TEST(OrbData, SetCoefOutsideTheTableChangesNothing)
{
    OrbData o;
    o.set_nbasis(3);
    o.allocate_mo_coef();
    // Index 3 is the first one past a 3 by 3 table. The whole table is read back because a column
    // overrun in a flat array would land in a neighbouring row instead of failing.
    o.set_coef(3, 0, 5.0);
    o.set_coef(0, 3, 5.0);
    o.set_coef(-1, 0, 5.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(o.get_coef(i, j), 0.0);
}

TEST(OrbData, GridAccessAndScan)
{
    OrbData o;
    // Without a grid the scan leaves its starting values, a low maximum and a high minimum, which
    // the next two lines expect.
    o.evaluate_array();
    EXPECT_EQ(o.get_maxval(), -100.0);
    EXPECT_EQ(o.get_minval(), 100.0);
    o.set_limits(2, 3, 4);
    o.allocate_array();
    EXPECT_EQ(o.get_array(-1, 0, 0), 0.0);
    EXPECT_EQ(o.get_array(2, 0, 0), 0.0);
    o.evaluate_array();
    EXPECT_EQ(o.get_maxval(), 0.0);
    EXPECT_EQ(o.get_minval(), 0.0);
    // (1, 2, 3) is the last point of the 2 by 3 by 4 grid, so a wrong stride or bound would show
    // here.
    o.set_array(1, 2, 3, 4.5);
    o.set_array(2, 0, 0, 9.0);  // outside: reported, dropped
    EXPECT_EQ(o.get_array(1, 2, 3), 4.5);
    o.evaluate_array();
    EXPECT_EQ(o.get_maxval(), 4.5);

    // clear keeps the grid and its counts.
    o.clear();
    int i, j, k;
    o.get_limits(&i, &j, &k);
    // Packs the three counts into one number, 2 * 100 + 3 * 10 + 4 = 234, so swapped counts fail
    // as well.
    EXPECT_EQ(i * 100 + j * 10 + k, 234);
    EXPECT_EQ(o.get_array(1, 2, 3), 4.5);
}

TEST(OrbData, ClearRestoresSwitchesAndForgetsSlaterRecords)
{
    OrbData o;
    o.allocate_slater(2);
    o.addSlater(0, 0, 4, 1.5, 0);
    o.addSlater(0, 0, 6, 1.5, 1);
    EXPECT_EQ(o.get_slater(0).a, 0);
    EXPECT_EQ(o.get_slater(0).b, -2);
    EXPECT_EQ(o.get_slater(0).c, 0);
    EXPECT_EQ(o.get_slater(1).a, -2);
    EXPECT_EQ(o.get_slater(1).b, 0);
    // These switches are set to the opposite of what is expected after clear, so a switch that
    // clear skipped would be noticed.
    o.set_completeMO(false);
    o.set_abinitio(true);
    o.set_Density(true);
    o.set_nbasis(4);
    o.clear();
    EXPECT_EQ(o.get_nslater(), 0);
    EXPECT_TRUE(o.get_completeMO());
    EXPECT_FALSE(o.get_abinitio());
    EXPECT_FALSE(o.get_Density());
    EXPECT_EQ(o.get_nbasis(), 0);
    EXPECT_TRUE(o.get_core());
}

TEST(GaussianBasis, OneSShellOfTwoPrimitives)
{
    OrbData o;
    o.set_nshell(1);
    o.set_nprim(2);
    o.allocate_tmptype();
    o.allocate_tmpatom();
    o.allocate_tmpprim();
    o.allocate_tmpexpon();
    o.allocate_tmpcoeff();
    o.set_tmptype(0, 0);
    o.set_tmpatom(0, 1);
    o.set_tmpprim(0, 2);
    o.set_tmpexpon(0, 1.0);
    o.set_tmpexpon(1, 2.0);
    o.set_tmpcoeff(0, 0.5);
    o.set_tmpcoeff(1, 0.5);
    o.set_nbasis(1);
    o.allocate_mo_coef();
    o.process_gaussian_data();
    ASSERT_EQ(o.get_nshell_records(), 1);
    const auto& r = o.get_shell(0);
    EXPECT_EQ(r.iatom, 0);
    EXPECT_EQ(r.mocoeff, 0);
    // The factor 0.71270547 is (2 / pi)^(3/4), the norm of an s Gaussian of exponent 1. Exponent 2
    // in the next line adds a factor 2^(3/4), about 1.68.
    EXPECT_NEAR(r.nGTO[0], 0.5 * 0.71270547, 1e-12);
    EXPECT_NEAR(r.nGTO[1], 0.5 * 0.71270547 * std::pow(2.0, 0.75), 1e-12);
}

TEST(GaussianBasis, SpShellUsesSAndPCoefficients)
{
    OrbData o;
    load_shells(o, {-1}, kEx, kCs, kCp);
    o.process_gaussian_data();
    ASSERT_EQ(o.get_nshell_records(), 4);
    EXPECT_NEAR(o.get_shell(0).nGTO[0], kCs[0] * 0.71270547 * std::pow(kEx[0], 0.75), 1e-9);
    for (int k = 1; k < 4; ++k) {
        // A p Gaussian's norm grows as the exponent to the power 5/4, and its factor is twice that
        // of s. Reading kCp[1] = 0.6077 rather than kCs[1] = 0.3995 shows which contraction was
        // used.
        EXPECT_NEAR(o.get_shell(k).nGTO[1], kCp[1] * 1.425410941 * std::pow(kEx[1], 1.25), 1e-9);
        EXPECT_EQ(o.get_shell(k).ix + o.get_shell(k).iy + o.get_shell(k).iz, 1);
    }
    // A normalised contraction: every function integrates to 1.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(overlap(o.get_shell(k), o.get_shell(k)), 1.0, 2e-4) << "record " << k;
}

TEST(GaussianBasis, SphericalShellsKeepLaterFunctionsOnTheirRows)
{
    // s, spherical d, s, spherical f, s.
    OrbData o;
    load_shells(o, {0, -2, 0, -3, 0}, {0.8}, {1.0}, {});
    o.process_gaussian_data();
    ASSERT_EQ(o.get_nshell_records(), 1 + 5 + 1 + 7 + 1);
    // One record per function, in table order. Counting a spherical d as six functions instead of
    // five would move every later shell one row down.
    for (int p = 0; p < o.get_nshell_records(); ++p) {
        EXPECT_EQ(o.get_shell(p).mocoeff, p);
        EXPECT_EQ(o.get_shell(p).iatom, 0);
    }
    EXPECT_EQ(o.get_shell(6).nterm, 1);  // the s after the d shell
    EXPECT_EQ(o.get_shell(6).ix + o.get_shell(6).iy + o.get_shell(6).iz, 0);
    EXPECT_EQ(o.get_shell(14).ix + o.get_shell(14).iy + o.get_shell(14).iz, 0);
}

TEST(GaussianBasis, SphericalDRecordsAreTheRealSolidHarmonics)
{
    const double a = 0.8;
    OrbData o;
    load_shells(o, {-2}, {a}, {1.0}, {});
    o.process_gaussian_data();
    ASSERT_EQ(o.get_nshell_records(), 5);
    // d0, d+1, d-1, d+2, d-2 up to their normalisation.
    const std::function<double(double, double, double)> want[5] = {
        [](double x, double y, double z) { return 2 * z * z - x * x - y * y; },
        [](double x, double, double z) { return x * z; },
        [](double, double y, double z) { return y * z; },
        [](double x, double y, double) { return x * x - y * y; },
        [](double x, double y, double) { return x * y; }};
    // None of the five functions is zero at any of these points, so the division v / g below is
    // always defined.
    const double pts[3][3] = {{0.3, -0.7, 0.4}, {1.1, 0.2, -0.5}, {-0.6, 0.9, 0.8}};
    for (int k = 0; k < 5; ++k) {
        // Zero means not yet set: the first point fixes the ratio and the other two must repeat
        // it. This tests the shape only; the overlaps below test the size and the mutual
        // orthogonality.
        double ratio = 0.0;
        for (const auto& p : pts) {
            const double g = want[k](p[0], p[1], p[2]) *
                             std::exp(-a * (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
            const double v = OrbData::shell_value(o.get_shell(k), p[0], p[1], p[2]);
            if (ratio == 0.0)
                ratio = v / g;
            else
                EXPECT_NEAR(v / g, ratio, 1e-9 * std::fabs(ratio)) << "record " << k;
        }
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(overlap(o.get_shell(k), o.get_shell(j)), k == j ? 1.0 : 0.0, 1e-6)
                << k << " " << j;
    }
    // d+2 carries the normalisation of x^2 - y^2: (128 a^7 / pi^3)^(1/4).
    EXPECT_NEAR(o.get_shell(3).nGTO[0], std::pow(128 * std::pow(a, 7) / 31.00627657401031, 0.25),
                1e-6);
}

TEST(GaussianBasis, SphericalAndCartesianFRecordsAreNormalised)
{
    OrbData o;
    load_shells(o, {-3, 3, 2}, {0.9}, {1.0}, {});
    o.process_gaussian_data();
    ASSERT_EQ(o.get_nshell_records(), 7 + 10 + 6);
    for (int k = 0; k < 7; ++k)
        for (int j = 0; j < 7; ++j)
            EXPECT_NEAR(overlap(o.get_shell(k), o.get_shell(j)), k == j ? 1.0 : 0.0, 1e-6)
                << k << " " << j;
    // Cartesian functions are tested against themselves only, since they are not all orthogonal:
    // normalised x^2 and y^2 functions of one exponent overlap by 1/3.
    for (int k = 7; k < 23; ++k)
        EXPECT_NEAR(overlap(o.get_shell(k), o.get_shell(k)), 1.0, 1e-6) << "record " << k;
}

TEST(GaussianBasis, UnknownTypesAreRecognised)
{
    EXPECT_FALSE(OrbData::known_shell_type(4));
    EXPECT_FALSE(OrbData::known_shell_type(-4));
    EXPECT_EQ(OrbData::functions_of_type(-2), 5);
    EXPECT_EQ(OrbData::functions_of_type(-3), 7);
}

TEST(GaussianBasis, BetaDataCopyAlphaIntoTheAlphaTable)
{
    OrbData o;
    load_shells(o, {0, 0}, {1.0}, {1.0}, {});
    // The value goes into the general table and must turn up in the alpha table after processing,
    // with the alpha switch on, because beta data are marked as present.
    o.set_coef(0, 1, 0.25);
    o.allocate_mo_acoef();
    o.allocate_mo_bcoef();
    o.set_BspinData(true);
    o.process_gaussian_data();
    EXPECT_TRUE(o.get_aspin());
    EXPECT_EQ(o.get_acoef(0, 1), 0.25);
}

TEST(GaussianBasis, GamessShells)
{
    OrbData o;
    o.allocate_gshell(5);
    // An L shell fills four records, one s and three p, starting at orbital row 1. The atom index
    // is kept as given, unlike the numbers from 1 in the checkpoint arrays.
    o.add_gshell(2, "L", kEx, kCs, kCp, 1);
    ASSERT_EQ(o.get_nshell_records(), 5);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(o.get_shell(k).mocoeff, 1 + k);
        EXPECT_EQ(o.get_shell(k).iatom, 2);
    }
    EXPECT_EQ(o.get_shell(0).ix + o.get_shell(0).iy + o.get_shell(0).iz, 0);
    // The fifth record is allocated but unfilled, which iatom -1 marks.
    EXPECT_EQ(o.get_shell(4).iatom, -1);
    // An unknown letter adds nothing; the fill position stays.
    o.add_gshell(0, "G", {1.0}, {1.0}, {}, 5);
    EXPECT_EQ(o.get_shell(4).iatom, -1);
    o.add_gshell(0, "S", {1.0}, {1.0}, {}, 5);
    EXPECT_EQ(o.get_shell(4).iatom, 0);
    EXPECT_EQ(o.get_shell(4).mocoeff, 5);
    // No room left: nothing written past the records.
    o.add_gshell(0, "S", {1.0}, {1.0}, {}, 6);
    EXPECT_EQ(o.get_nshell_records(), 5);
}
