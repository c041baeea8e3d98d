// The numerical kernels of the pi-SCF: Slater overlap integrals of p orbitals
// and the threshold Jacobi diagonaliser.

#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"
#include "pisystem/pimath.h"

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One expected overlap s for the element pair za, zb at distance r. The values carry four
// decimals, which is why the test allows 5e-5, half a unit in the last place.
struct OverlapCase {
    int za, zb;
    double r;
    double s;
};

TEST(PiOverlap, ParallelPOrbitalsOfTheElementTable)
{
    // The pair 6-16 appears in both orders with the same s, so swapping the two atoms must not
    // change the integral.
    const OverlapCase cases[] = {
        {6, 6, 1.397, 0.2455},  {6, 7, 1.35, 0.2102},  {6, 8, 1.22, 0.2146},
        {6, 16, 1.75, 0.1713},  {16, 6, 1.75, 0.1713}, {16, 16, 2.05, 0.1347},
        {15, 6, 1.8, 0.1865},   {3, 8, 1.6, 0.1506},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.za) + "-" + std::to_string(c.zb));
        EXPECT_NEAR(pisys::overlap(c.za, c.zb, c.r), c.s, 5e-5);
        // Both classes must return the same number for the same pair, so a change to the overlap
        // in one of them alone fails here.
        EXPECT_NEAR(Picalc::overlap(c.za, c.zb, c.r), PicalcMM3::overlap(c.za, c.zb, c.r), 1e-15);
    }
}

TEST(PiOverlap, OutsideTheTableAndCoincidentAtomsGiveNothing)
{
    // Compared exactly, not within a tolerance: the result has to be a plain 0.0, not a small
    // remainder of the integration.
    EXPECT_EQ(pisys::overlap(34, 6, 1.9), 0.0);  // selenium: no exponent
    EXPECT_EQ(pisys::overlap(6, 6, 0.0), 0.0);
    // Just above zero distance only finiteness is required; the value itself is left open.
    EXPECT_TRUE(std::isfinite(pisys::overlap(6, 6, 1e-9)));
}

TEST(PiOverlap, AuxiliaryIntegralsMatchQuadrature)
{
    // B_k(x) = integral of s^k e^{-xs} over [-1, 1] by Simpson's rule, for the
    // three routes (zero, series with downward recursion, upward recursion).
    for (double x : {0.0, 0.3, -0.8, 1.7, 4.0}) {
        double b[12];
        // bset fills b from index 1, so B_k is read from b[k + 1]; order 6 ends at b[7].
        pisys::bset(x, 6, b, 1e-15);
        for (int k = 0; k <= 6; ++k) {
            // Simpson's rule needs an even number of intervals. With 2000 over a range of length 2
            // the step is 0.001, and the weights run 1, 4, 2, ..., 4, 1.
            const int n = 2000;
            double s = 0.0;
            for (int i = 0; i <= n; ++i) {
                const double t = -1.0 + 2.0 * i / n;
                const double wgt = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
                s += wgt * std::pow(t, k) * std::exp(-x * t);
            }
            // Step over three, with 2.0 / n as the step. For x = 0 and k = 0 the sum comes to 2,
            // the length of the interval.
            s *= 2.0 / n / 3.0;
            EXPECT_NEAR(b[k + 1], s, 1e-9) << "x " << x << " k " << k;
        }
    }
}

// ---------------------------------------------------------------- diagonaliser

using pisys::Matrix;

// Checks A v = e v component by component for each eigenpair, and that the eigenvalues ascend.
// With rows set, eigenvector j is vecs[j][...], otherwise it is column j. The sign of a vector
// does not matter, since it appears on both sides.
void expect_decomposition(const Matrix& a, const Matrix& vecs, const std::vector<double>& e,
                          bool rows)
{
    const int n = static_cast<int>(a.size());
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double av = 0.0;
            for (int k = 0; k < n; ++k)
                av += a[i][k] * (rows ? vecs[j][k] : vecs[k][j]);
            EXPECT_NEAR(av, e[j] * (rows ? vecs[j][i] : vecs[i][j]), 1e-8);
        }
        if (j > 0) {
            // Less-or-equal, so that degenerate eigenvalues pass.
            EXPECT_LE(e[j - 1], e[j]);
        }
    }
}

TEST(PiDiag, TwoByTwoGivesBondingThenAntibonding)
{
    // Equal diagonal elements d with coupling c give d - c and d + c, here -0.5 and -0.3, and both
    // atoms weigh the same in each vector.
    const Matrix a{{-0.4, 0.1}, {0.1, -0.4}};
    Matrix v;
    std::vector<double> e;
    ASSERT_TRUE(Picalc::diag(2, a, v, e));
    EXPECT_NEAR(e[0], -0.5, 1e-12);
    EXPECT_NEAR(e[1], -0.3, 1e-12);
    EXPECT_NEAR(std::fabs(v[0][0]), std::fabs(v[0][1]), 1e-12);
    expect_decomposition(a, v, e, true);
}

TEST(PiDiag, RowsUnderTkfColumnsUnderMm3)
{
    // A Hueckel-like ring of six with a perturbed diagonal, against Eigen.
    Matrix a = pisys::zeros(6);
    for (int i = 0; i < 6; ++i) {
        // The diagonal runs from -0.40 to -0.35. A uniform ring has two degenerate pairs, whose
        // vectors may be mixed freely; the ramp splits them, so the two solvers can be compared
        // vector by vector below.
        a[i][i] = -0.4 + 0.01 * i;
        // The modulo closes the ring: i = 5 couples atoms 5 and 0. Both triangles are written to
        // keep the matrix symmetric.
        a[i][(i + 1) % 6] = a[(i + 1) % 6][i] = -0.09;
    }
    Eigen::MatrixXd m(6, 6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            m(i, j) = a[i][j];
    // Eigen returns the eigenvalues of a self-adjoint matrix in ascending order, so index j
    // matches without sorting.
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(m);
    Matrix vr, vc;
    std::vector<double> er, ec;
    ASSERT_TRUE(Picalc::diag(6, a, vr, er));
    ASSERT_TRUE(PicalcMM3::diag(6, a, vc, ec));
    for (int j = 0; j < 6; ++j) {
        EXPECT_NEAR(er[j], es.eigenvalues()(j), 1e-9);
        EXPECT_NEAR(ec[j], es.eigenvalues()(j), 1e-9);
        // The indices are swapped because one result holds vectors as rows and the other as
        // columns; absolute values, because the sign of an eigenvector is arbitrary.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(std::fabs(vr[j][i]), std::fabs(vc[i][j]), 1e-7);
    }
    expect_decomposition(a, vr, er, true);
    expect_decomposition(a, vc, ec, false);
}

TEST(PiDiag, DiagonalInputsAndEqualEigenvalues)
{
    struct Case {
        Matrix a;
        std::vector<double> e;
        std::vector<int> unit;  // position of the 1 in each eigenvector
    };
    // In the third case 0.5 occurs twice and unit is {2, 0, 1}: equal eigenvalues must keep their
    // input order when sorted. In the last, the 1e-12 coupling shifts the eigenvalues by far less
    // than the tolerance.
    const Case cases[] = {
        {{{-0.3}}, {-0.3}, {0}},                                         // order 1
        {{{0.2, 0.0}, {0.0, -0.1}}, {-0.1, 0.2}, {1, 0}},                 // off-diagonal all zero
        {{{0.5, 0.0, 0.0}, {0.0, 0.5, 0.0}, {0.0, 0.0, -1.0}}, {-1.0, 0.5, 0.5}, {2, 0, 1}},
        {{{-1.0, 1e-12}, {1e-12, 2.0}}, {-1.0, 2.0}, {0, 1}},             // nearly diagonal, ascending
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.a.size());
        Matrix v;
        std::vector<double> e;
        ASSERT_TRUE(Picalc::diag(n, c.a, v, e));
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(e[j], c.e[j], 1e-12);
            EXPECT_NEAR(std::fabs(v[j][c.unit[j]]), 1.0, 1e-9);
        }
    }
}

TEST(PiDiag, StartingFromNearbyOrbitalsGivesTheSameEigenpairs)
{
    // An SCF diagonalises each Fock matrix in the basis of the previous
    // orbitals: eigenvectors of a perturbed matrix as the guess.
    Matrix a = pisys::zeros(8), b = pisys::zeros(8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j <= i; ++j) {
            // For i = 2, j = 1 this gives -0.09 / 2 + 0.002 = -0.043.
            a[i][j] = a[j][i] = (i == j) ? -0.4 + 0.03 * i : -0.09 / (1 + std::abs(i - j)) + 0.001 * i * j;
            // sin(i + 2j) is not symmetric in i and j, but each value is computed once for j <= i
            // and mirrored, so b stays symmetric and within 0.002 of a.
            b[i][j] = b[j][i] = a[i][j] + 0.002 * std::sin(i + 2.0 * j);
        }
    for (const bool rows : {true, false}) {
        Matrix guess, v, v0;
        std::vector<double> eg, e, e0;
        // The guess must be in the same row or column layout that diag_from is told to use, hence
        // the same flag in all three calls.
        ASSERT_TRUE(pisys::diag(8, b, guess, eg, 1e8, rows));
        ASSERT_TRUE(pisys::diag_from(8, a, guess, v, e, 1e8, rows));
        ASSERT_TRUE(pisys::diag(8, a, v0, e0, 1e8, rows));
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(e[j], e0[j], 1e-10);
        expect_decomposition(a, v, e, rows);
    }
    // A guess of the wrong size is ignored.
    Matrix v;
    std::vector<double> e;
    ASSERT_TRUE(pisys::diag_from(8, a, pisys::zeros(3), v, e, 1e8, true));
    expect_decomposition(a, v, e, true);
}

TEST(PiDiag, NonFiniteInputIsReportedNotIterated)
{
    // The NaN stands in the upper triangle only, its mirror element being 0.0, so a check limited
    // to the lower triangle would miss it.
    Matrix a{{1.0, std::numeric_limits<double>::quiet_NaN()}, {0.0, 2.0}};
    Matrix v;
    std::vector<double> e;
    EXPECT_FALSE(Picalc::diag(2, a, v, e));
    // Even on failure the eigenvalues must be filled in and finite; the size is asserted first
    // because the next line indexes both.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(std::isfinite(e[0]) && std::isfinite(e[1]));
}

}  // namespace
