// Differentiation numbers that keep one atom's three Hessian rows give exactly
// the rows of the full numbers; the numbers of the printed tables.

#include "terms/anglegeom.h"
#include "terms/dihedral.h"
#include "terms/termutil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <functional>
#include <type_traits>

namespace {

using terms::AD;
using terms::V3;

// Four points of a skewed, slightly pyramidal entry (A).
constexpr double kPoints[4][3] = {
    {1.21, 0.33, -0.12}, {0.02, -0.05, 0.07}, {-0.61, 1.08, 0.25}, {0.15, -0.42, 1.31}};

template <class T>
std::array<V3<T>, 4> points(int pos)
{
    std::array<V3<T>, 4> p;
    for (int k = 0; k < 4; ++k) {
        p[k] = {T::variable(kPoints[k][0], 3 * k), T::variable(kPoints[k][1], 3 * k + 1),
                T::variable(kPoints[k][2], 3 * k + 2)};
        if constexpr (std::is_same_v<T, AD<12, true, 3>>)
            p[k].x.r0 = p[k].y.r0 = p[k].z.r0 = 3 * pos;
    }
    return p;
}

// Expressions of the kinds the Hessian passes differentiate.
template <class T>
T torsion(const std::array<V3<T>, 4>& p)
{
    const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
    return terms::fourier(1.0, 0.8, 1, -1.3, -1, 0.45, 1, terms::dihedral_cos(g));
}

template <class T>
T wilson_like(const std::array<V3<T>, 4>& p)
{
    using std::asin;
    using std::sqrt;
    const V3<T> a = p[0] - p[1], c = p[2] - p[1], d = p[3] - p[1];
    const T cosine = terms::clamp1(dot(a, c) / (sqrt(dot(a, a)) * sqrt(dot(c, c))));
    const T s = dot(cross(a, c), d) /
                (sqrt(dot(a, a)) * sqrt(dot(c, c)) * sqrt(dot(d, d)) * sqrt(1.0 - cosine * cosine));
    const T chi = 57.29577951308 * asin(terms::clamp1(s));
    return 0.043844 * chi * chi;
}

template <class T>
T bend_stretch(const std::array<V3<T>, 4>& p)
{
    const T theta = terms::angle_between(p[0] - p[1], p[2] - p[1]);
    const V3<T> u = p[0] - p[1];
    using std::sqrt;
    return (theta - 109.5) * (sqrt(dot(u, u)) - 1.1) + 2.0 / (1.0 + dot(u, p[3] - p[2]));
}

TEST(TermUtil, ThreeRowNumbersGiveTheFullNumbersRows)
{
    using Full = AD<12, true>;
    using Rows = AD<12, true, 3>;
    const std::array<std::function<void(int)>, 3> cases = {
        [](int pos) {
            const Full f = torsion(points<Full>(0));
            const Rows r = torsion(points<Rows>(pos));
            EXPECT_EQ(r.v, f.v);
            for (int a = 0; a < 3; ++a)
                for (int j = 0; j < 12; ++j)
                    EXPECT_EQ(r.h[a * 12 + j], f.h[(3 * pos + a) * 12 + j]) << pos << " " << a;
        },
        [](int pos) {
            const Full f = wilson_like(points<Full>(0));
            const Rows r = wilson_like(points<Rows>(pos));
            EXPECT_EQ(r.v, f.v);
            for (int a = 0; a < 3; ++a)
                for (int j = 0; j < 12; ++j)
                    EXPECT_EQ(r.h[a * 12 + j], f.h[(3 * pos + a) * 12 + j]) << pos << " " << a;
        },
        [](int pos) {
            const Full f = bend_stretch(points<Full>(0));
            const Rows r = bend_stretch(points<Rows>(pos));
            EXPECT_EQ(r.v, f.v);
            for (int j = 0; j < 12; ++j)
                EXPECT_EQ(r.g[j], f.g[j]);
            for (int a = 0; a < 3; ++a)
                for (int j = 0; j < 12; ++j) {
                    EXPECT_EQ(r.h[a * 12 + j], f.h[(3 * pos + a) * 12 + j]) << pos << " " << a;
                    EXPECT_EQ(r.hess(3 * pos + a, j), f.hess(3 * pos + a, j));
                }
        },
    };
    for (const auto& c : cases)
        for (int pos = 0; pos < 4; ++pos)
            c(pos);
    // The rows are not trivially zero.
    const Full f = wilson_like(points<Full>(0));
    EXPECT_NE(f.h[0], 0.0);
}

// The numbers of the points of `pts` as variables (atom k's coordinates are
// variables 3k .. 3k + 2), with the Hessian rows of the atom at `pos` for the
// three-row form; `full` marks every variable as depending on every block, so
// that each operation makes all of its second derivatives.
template <class T>
std::array<V3<T>, 4> points_of(const double (*pts)[3], int pos, bool full)
{
    std::array<V3<T>, 4> p;
    for (int k = 0; k < 4; ++k) {
        p[k] = {T::variable(pts[k][0], 3 * k), T::variable(pts[k][1], 3 * k + 1),
                T::variable(pts[k][2], 3 * k + 2)};
        for (T* c : {&p[k].x, &p[k].y, &p[k].z}) {
            if constexpr (std::is_same_v<T, AD<12, true, 3>>)
                c->r0 = 3 * pos;
            if (full)
                c->nz = T::ALL;
        }
    }
    return p;
}

// The same number, or NaN for both (a zero of either sign is zero).
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The torsion energy of the Hessian blocks, a function of the two normals
// t and u as six variables.
template <class T>
T torsion_of_normals(const double (*pts)[3], bool full)
{
    const V3<double> p0{pts[0][0], pts[0][1], pts[0][2]}, p1{pts[1][0], pts[1][1], pts[1][2]},
        p2{pts[2][0], pts[2][1], pts[2][2]}, p3{pts[3][0], pts[3][1], pts[3][2]};
    const V3<double> tv = cross(p1 - p0, p2 - p1), uv = cross(p2 - p1, p3 - p2);
    V3<T> t{T::variable(tv.x, 0), T::variable(tv.y, 1), T::variable(tv.z, 2)};
    V3<T> u{T::variable(uv.x, 3), T::variable(uv.y, 4), T::variable(uv.z, 5)};
    if (full)
        for (T* c : {&t.x, &t.y, &t.z, &u.x, &u.y, &u.z})
            c->nz = T::ALL;
    using std::sqrt;
    return terms::fourier(1.0, 0.8, 1, -1.3, -1, 0.45, 1, dot(t, u) / sqrt(dot(t, t) * dot(u, u)));
}

// Numbers that make only the second derivatives of the blocks they depend on
// give the numbers of the full form: the value and first derivatives to the
// bit, every second derivative the same number (a zero of either sign), for
// ordinary entries, entries with zero coordinates and straight or folded
// arms, and coordinates whose squares overflow to infinity.
TEST(TermUtil, BlockNumbersGiveTheFullFormsNumbers)
{
    const double geoms[][4][3] = {
        {{1.21, 0.33, -0.12}, {0.02, -0.05, 0.07}, {-0.61, 1.08, 0.25}, {0.15, -0.42, 1.31}},
        {{1.5, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 1.4, 0.0}, {0.0, 0.0, 1.1}},
        {{1.5, 0.0, 0.0}, {0.0, 0.0, 0.0}, {-1.5, 0.0, 0.0}, {0.0, 0.3, 1.1}},
        {{1.2, 0.3, 0.0}, {0.0, 0.0, 0.0}, {1.2, 0.3, 0.0}, {0.4, -0.2, 0.9}},
        {{1e200, 0.3, -0.1}, {0.0, 0.1, 0.0}, {-0.6, 1e200, 0.2}, {0.1, -0.4, 1.3}},
    };
    using Full = AD<12, true>;
    using Rows = AD<12, true, 3>;
    auto check = [](const auto& b, const auto& f, int nh, const char* what, int geom) {
        EXPECT_TRUE(same(b.v, f.v)) << what << " " << geom;
        EXPECT_EQ(std::memcmp(b.g.data(), f.g.data(), sizeof b.g), 0) << what << " " << geom;
        for (int k = 0; k < nh; ++k)
            EXPECT_TRUE(same(b.h[k], f.h[k])) << what << " " << geom << " " << k;
    };
    int nonzero = 0;
    for (int gi = 0; gi < int(std::size(geoms)); ++gi) {
        const auto& pts = geoms[gi];
        {
            const Full b = torsion(points_of<Full>(pts, 0, false));
            const Full f = torsion(points_of<Full>(pts, 0, true));
            check(b, f, 144, "torsion", gi);
        }
        {
            const Full b = wilson_like(points_of<Full>(pts, 0, false));
            const Full f = wilson_like(points_of<Full>(pts, 0, true));
            check(b, f, 144, "wilson", gi);
            nonzero += b.h[0] != 0.0;
        }
        {
            const Full b = bend_stretch(points_of<Full>(pts, 0, false));
            const Full f = bend_stretch(points_of<Full>(pts, 0, true));
            check(b, f, 144, "bend-stretch", gi);
        }
        for (int pos = 0; pos < 4; ++pos) {
            const Rows b = wilson_like(points_of<Rows>(pts, pos, false));
            const Rows f = wilson_like(points_of<Rows>(pts, pos, true));
            check(b, f, 36, "wilson rows", gi);
            const Rows bb = bend_stretch(points_of<Rows>(pts, pos, false));
            const Rows fb = bend_stretch(points_of<Rows>(pts, pos, true));
            check(bb, fb, 36, "bend-stretch rows", gi);
        }
        {
            using D = AD<6, true>;
            const D b = torsion_of_normals<D>(pts, false);
            const D f = torsion_of_normals<D>(pts, true);
            check(b, f, 36, "normals", gi);
        }
    }
    // The second derivatives compared are not all trivially zero.
    EXPECT_GT(nonzero, 0);
}

// A table number keeps a blank before it in its eight characters whatever
// its size, giving up decimals first and then writing an exponent.
TEST(TermUtil, TableNumbersNeverFillTheirColumn)
{
    const struct {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {5.0, 3, "   5.000"},       {999.9994, 3, " 999.999"}, {1000.0, 3, " 1000.00"},
        {12345.678, 3, " 12345.7"}, {1234567.0, 3, " 1234567"}, {-100.0, 3, " -100.00"},
        {12345678.0, 3, " 1.2e+07"}, {1.8e8, 3, " 1.8e+08"},   {-1.8e8, 3, "  -2e+08"},
        {1.25, 4, "  1.2500"},      {-12.5, 4, " -12.500"},    {-99.9996, 4, " -100.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terms::num8(c.v, c.decimals), c.text) << c.v;
}

}  // namespace
