// The symmetric eigen solvers against Eigen's SelfAdjointEigenSolver, and
// their stated special cases: diagonal input, already-reduced rows, equal
// eigenvalues, the 2 x 2 case and non-finite input.

#include "geometry/hqrii.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Rows = std::vector<std::vector<double>>;

Rows random_symmetric(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    Rows a(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            a[i][j] = a[j][i] = u(gen);
    return a;
}

Eigen::MatrixXd to_eigen(const Rows& a)
{
    const int n = static_cast<int>(a.size());
    Eigen::MatrixXd m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m(i, j) = a[i][j];
    return m;
}

TEST(EigenSolvers, Tred2TqliAgreeWithEigen)
{
    for (int n : {1, 2, 3, 5, 12, 40, 90}) {
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " seed=" << seed);
            Rows a = random_symmetric(n, seed + 100 * n);
            const Eigen::MatrixXd m = to_eigen(a);
            Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ref(m);
            std::vector<double> d(n), e(n);
            ASSERT_TRUE(tred2(a, n, d, e));
            ASSERT_TRUE(tqli(d, e, n, a));
            const double scale = ref.eigenvalues().cwiseAbs().maxCoeff();
            for (int k = 0; k < n; ++k) {
                // Decreasing order here, increasing in Eigen.
                const double want = ref.eigenvalues()(n - 1 - k);
                EXPECT_NEAR(d[k], want, 1e-10 * scale);
                if (k > 0) {
                    EXPECT_GE(d[k - 1], d[k]);
                }
                Eigen::VectorXd v(n);
                for (int s = 0; s < n; ++s)
                    v(s) = a[s][k];
                EXPECT_NEAR(v.norm(), 1.0, 1e-10);
                const Eigen::VectorXd w = ref.eigenvectors().col(n - 1 - k);
                EXPECT_NEAR(std::fabs(v.dot(w)), 1.0, 1e-8);
                EXPECT_LT((m * v - d[k] * v).norm(), 1e-9 * scale);
            }
        }
    }
}

TEST(EigenSolvers, HqriiAgreesWithEigenOnInertiaTensors)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (int trial = 0; trial < 50; ++trial) {
        // An inertia tensor of a few random point masses.
        Eigen::Matrix3d t = Eigen::Matrix3d::Zero();
        for (int p = 0; p < 6; ++p) {
            const Eigen::Vector3d r(u(gen), u(gen), u(gen));
            const double m = 1.0 + std::fabs(u(gen));
            t += m * (r.squaredNorm() * Eigen::Matrix3d::Identity() - r * r.transpose());
        }
        double packed[6] = {t(0, 0), t(1, 0), t(1, 1), t(2, 0), t(2, 1), t(2, 2)};
        double e[3];
        std::array<double, 3> v[3];
        ASSERT_TRUE(hqrii(packed, 3, 3, e, v));
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> ref(t);
        const double scale = ref.eigenvalues().cwiseAbs().maxCoeff();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(e[k], ref.eigenvalues()(k), 1e-10 * scale);
            const Eigen::Vector3d x(v[k][0], v[k][1], v[k][2]);
            EXPECT_NEAR(x.norm(), 1.0, 1e-10);
            EXPECT_NEAR(std::fabs(x.dot(ref.eigenvectors().col(k))), 1.0, 1e-8);
            EXPECT_LT((t * x - e[k] * x).norm(), 1e-8 * scale);
        }
        EXPECT_LE(e[0], e[1]);
        EXPECT_LE(e[1], e[2]);
    }
}

TEST(EigenSolvers, HqriiSeparatesEqualMoments)
{
    // A symmetric top turned off the axes: two equal eigenvalues.
    const Eigen::Matrix3d r = Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, 3).normalized())
                                  .toRotationMatrix();
    const Eigen::Matrix3d t = r * Eigen::Vector3d(4.0, 4.0, 9.0).asDiagonal() * r.transpose();
    double packed[6] = {t(0, 0), t(1, 0), t(1, 1), t(2, 0), t(2, 1), t(2, 2)};
    double e[3];
    std::array<double, 3> v[3];
    ASSERT_TRUE(hqrii(packed, 3, 3, e, v));
    EXPECT_NEAR(e[0], 4.0, 1e-9);
    EXPECT_NEAR(e[1], 4.0, 1e-9);
    EXPECT_NEAR(e[2], 9.0, 1e-9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double dot = v[i][0] * v[j][0] + v[i][1] * v[j][1] + v[i][2] * v[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-8);
        }
}

TEST(EigenSolvers, HqriiOrderTwoReadsThreeElements)
{
    double packed[3] = {2.0, 1.0, 2.0};
    double e[2];
    std::array<double, 3> v[2];
    ASSERT_TRUE(hqrii(packed, 2, 2, e, v));
    EXPECT_NEAR(e[0], 1.0, 1e-12);
    EXPECT_NEAR(e[1], 3.0, 1e-12);
    EXPECT_NEAR(std::fabs(v[1][0]), std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(v[1][0], v[1][1], 1e-7);
}

TEST(EigenSolvers, Tred2OnADiagonalMatrixKeepsTheIdentity)
{
    Rows a = {{3, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 7, 0}, {0, 0, 0, 2}};
    std::vector<double> d(4), e(4);
    ASSERT_TRUE(tred2(a, 4, d, e));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(a[i][j], i == j ? 1.0 : 0.0);
    ASSERT_TRUE(tqli(d, e, 4, a));
    EXPECT_EQ(d, (std::vector<double>{7, 3, 2, -1}));
    // The columns follow their eigenvalues: 7 came from row 2.
    EXPECT_EQ(a[2][0], 1.0);
    EXPECT_EQ(a[0][1], 1.0);
    EXPECT_EQ(a[3][2], 1.0);
    EXPECT_EQ(a[1][3], 1.0);
}

TEST(EigenSolvers, Tred2TakesASmallRowAsReduced)
{
    // Row 2's elements left of the diagonal sum to 0.0006 < 0.001.
    Rows a = {{4, 1, 0.0004}, {1, 3, 0.0002}, {0.0004, 0.0002, 1}};
    std::vector<double> d(3), e(3);
    ASSERT_TRUE(tred2(a, 3, d, e));
    EXPECT_EQ(e[2], 0.0002);
    EXPECT_EQ(a[2][2], 1.0);
    EXPECT_EQ(a[2][0], 0.0);
    EXPECT_EQ(a[2][1], 0.0);
}

TEST(EigenSolvers, NonFiniteInputIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double packed[6] = {1.0, nan, 2.0, 0.0, 0.0, 3.0};
    double e[3];
    std::array<double, 3> v[3];
    EXPECT_FALSE(hqrii(packed, 3, 3, e, v));

    Rows a = {{1, 2}, {2, nan}};
    std::vector<double> d(2), ee(2);
    EXPECT_FALSE(tred2(a, 2, d, ee));
    std::vector<double> dd = {1.0, std::numeric_limits<double>::infinity()}, e2 = {0.0, 1.0};
    Rows z = {{1, 0}, {0, 1}};
    EXPECT_FALSE(tqli(dd, e2, 2, z));
}

TEST(EigenSolvers, JacobiOnAThreeByThree)
{
    double a[3][3] = {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}};
    double d[3], v[3][3];
    ASSERT_TRUE(jacobi(a, d, v).converged);
    EXPECT_NEAR(d[0], 2.0 - std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(d[1], 2.0, 1e-3);
    EXPECT_NEAR(d[2], 2.0 + std::sqrt(2.0), 1e-3);
}

}  // namespace
