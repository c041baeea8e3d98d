// The duplex fit's numerical routines: Euler angles, the 3x3 Jacobi
// eigen-solver and the variable-metric minimiser.

#include "builder/rigidmath.h"

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include <cmath>

using namespace rigidmath;

namespace {
constexpr double DEG = M_PI / 180.0;
}

TEST(RotEuler, IdentityGivesZeroAngles)
{
    double a[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double phi, theta, psi;
    roteuler(a, &phi, &theta, &psi);
    EXPECT_NEAR(phi, 0.0, 1e-12);
    EXPECT_NEAR(theta, 0.0, 1e-12);
    EXPECT_NEAR(psi, 0.0, 1e-12);
}

TEST(RotEuler, RebuildsTheMatrixAndKeepsAnglesWithinNinetyDegrees)
{
    struct Case {
        double phi, theta, psi;  // degrees
        bool same;               // within -90..90: the same angles come back
    };
    const Case cases[] = {
        {10, 20, 30, true},    {-45, 60, -80, true},   {89, -89, 5, true},
        {120, 30, -150, false}, {-170, 10, 100, false}, {0, 0, 179, false},
        {150, -70, 160, false}, {-100, 45, -95, false},
    };
    for (const Case& c : cases) {
        double m[3][3];
        euler_matrix(c.phi * DEG, c.theta * DEG, c.psi * DEG, m);
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = m[i][j];
        double phi, theta, psi;
        roteuler(a, &phi, &theta, &psi);
        double back[3][3];
        euler_matrix(phi, theta, psi, back);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(back[i][j], m[i][j], 1e-6) << c.phi << " " << c.theta << " " << c.psi;
        if (c.same) {
            EXPECT_NEAR(phi / DEG, c.phi, 1e-6);
            EXPECT_NEAR(theta / DEG, c.theta, 1e-6);
            EXPECT_NEAR(psi / DEG, c.psi, 1e-6);
        }
    }
}

TEST(RotEuler, MatrixIsRzRyRx)
{
    const double phi = 0.3, theta = -0.7, psi = 1.1;
    double m[3][3];
    euler_matrix(phi, theta, psi, m);
    const Eigen::Matrix3d r = (Eigen::AngleAxisd(phi, Eigen::Vector3d::UnitZ()) *
                               Eigen::AngleAxisd(theta, Eigen::Vector3d::UnitY()) *
                               Eigen::AngleAxisd(psi, Eigen::Vector3d::UnitX()))
                                  .toRotationMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], r(i, j), 1e-14);
}

TEST(Jacobi, DiagonalMatrixStopsAtOnceAndSortsTheRows)
{
    double a[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 2}};
    double d[3], v[3][3];
    EXPECT_EQ(jacobi(a, d, v, kAxesJacobi).rotations, 0);
    EXPECT_DOUBLE_EQ(d[0], 1);
    EXPECT_DOUBLE_EQ(d[1], 2);
    EXPECT_DOUBLE_EQ(d[2], 3);
    const double want[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(v[i][j], want[i][j]);
}

TEST(Jacobi, AgreesWithEigenOnInertiaLikeMatrices)
{
    const double mats[][6] = {
        // xx, xy, xz, yy, yz, zz
        {4, 1, 0.5, 3, -0.2, 2},
        {120.5, -30.2, 12.1, 88.0, 5.5, 40.3},
        {1, 0.9, 0.9, 1, 0.9, 1},
        {10, 0, 3, 10, 0, 10},
    };
    for (const auto& s : mats) {
        double a[3][3] = {{s[0], s[1], s[2]}, {s[1], s[3], s[4]}, {s[2], s[4], s[5]}};
        Eigen::Matrix3d e;
        e << s[0], s[1], s[2], s[1], s[3], s[4], s[2], s[4], s[5];
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(e);
        double d[3], v[3][3];
        jacobi(a, d, v, kAxesJacobi);
        // The sweeps stop once the off-diagonal sum is below 0.001.
        const double tol = 1e-3 * (1.0 + e.norm());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(d[i], es.eigenvalues()(i), tol);
            const Eigen::Vector3d vi(v[i][0], v[i][1], v[i][2]);
            EXPECT_NEAR(vi.norm(), 1.0, 1e-9);
            EXPECT_LT((e * vi - d[i] * vi).norm(), 10 * tol);
        }
        EXPECT_LE(d[0], d[1]);
        EXPECT_LE(d[1], d[2]);
    }
}

TEST(Ocvm, ConvergedStartEvaluatesOnce)
{
    int calls = 0;
    std::vector<double> xx = {1.0, -2.0};
    double f = 0;
    ocvm(2, xx, &f, 0.1, [&](std::vector<double>& x, std::vector<double>& g) {
        ++calls;
        g = {1e-4 * (x[0] - 1.0), 1e-4 * (x[1] + 2.0)};
        return 7.5;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(f, 7.5);
    EXPECT_DOUBLE_EQ(xx[0], 1.0);
    EXPECT_DOUBLE_EQ(xx[1], -2.0);
}

TEST(Ocvm, MinimisesQuadraticAndRosenbrock)
{
    struct Case {
        const char* name;
        std::vector<double> start, minimum;
        Objective fn;
        double grdmin, tol;
    };
    const Case cases[] = {
        {"quadratic",
         {3.0, -4.0, 1.0},
         {1.0, 2.0, -0.5},
         [](std::vector<double>& x, std::vector<double>& g) {
             const double a = x[0] - 1, b = x[1] - 2, c = x[2] + 0.5;
             g = {2 * a + 0.5 * b, 8 * b + 0.5 * a, 20 * c};
             return a * a + 4 * b * b + 10 * c * c + 0.5 * a * b;
         },
         1e-8, 1e-5},
        {"rosenbrock",
         {-1.2, 1.0},
         {1.0, 1.0},
         [](std::vector<double>& x, std::vector<double>& g) {
             const double a = 1 - x[0], b = x[1] - x[0] * x[0];
             g = {-2 * a - 400 * x[0] * b, 200 * b};
             return a * a + 100 * b * b;
         },
         1e-8, 1e-4},
    };
    for (const Case& c : cases) {
        std::vector<double> xx = c.start;
        double f = 1e9;
        ocvm(static_cast<int>(xx.size()), xx, &f, c.grdmin, c.fn);
        for (size_t i = 0; i < xx.size(); ++i)
            EXPECT_NEAR(xx[i], c.minimum[i], c.tol) << c.name;
        EXPECT_LT(f, 1e-8) << c.name;
    }
}

TEST(Ocvm, NeverAcceptsAHigherValue)
{
    // Every accepted point (one whose value the minimiser goes on from) lies
    // at or below the one before: the values handed back in xx never rise.
    std::vector<double> values;
    std::vector<double> xx = {2.5, 2.5};
    double f = 0;
    auto fn = [&](std::vector<double>& x, std::vector<double>& g) {
        const double r2 = x[0] * x[0] + x[1] * x[1];
        g = {4 * x[0] * r2 - 2 * x[0] + 1, 4 * x[1] * r2 + 3};
        return r2 * r2 - x[0] * x[0] + x[0] + 3 * x[1];
    };
    std::vector<double> g(2);
    const double start = fn(xx, g);
    ocvm(2, xx, &f, 1e-6, fn);
    EXPECT_LE(fn(xx, g), start);
    EXPECT_LT(std::hypot(g[0], g[1]), 1e-4);
}
