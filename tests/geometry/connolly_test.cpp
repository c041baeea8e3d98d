// The analytical surface calculator against exact results: its geometry
// routines, one sphere, the union of two spheres, and the surface a probe
// sweeps around two atoms (integrated numerically here as a surface of
// revolution).

#include "geometry/connolly.h"

#include "model/elements.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Placed {
    const char* symbol;
    double x, y, z;
};

struct Result {
    double area = -1.0, volume = -1.0;
    bool complete = false;
};

Result surface(Atom& atom, int mode, double probe)
{
    Result r;
    auto* c = new Connolly(&atom, mode, probe, &r.area, &r.volume);
    r.complete = c->complete();
    delete c;
    return r;
}

Result surface(const std::vector<Placed>& atoms, int mode, double probe)
{
    StoreFixture s;
    for (const Placed& p : atoms)
        s.atom->make_atom(p.symbol, p.x, p.y, p.z);
    return surface(*s.atom, mode, probe);
}

double radius(const char* symbol) { return get_element_vdwradius(get_element_number(symbol)); }

// The union of two balls of radii r1, r2 at distance d (overlapping).
void two_ball_union(double r1, double r2, double d, double* area, double* volume)
{
    const double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);  // contact plane from ball 1
    const double h1 = r1 + x, h2 = r2 + (d - x);             // heights of the parts kept
    *area = 2 * kPi * r1 * h1 + 2 * kPi * r2 * h2;
    *volume = kPi * h1 * h1 * (3 * r1 - h1) / 3 + kPi * h2 * h2 * (3 * r2 - h2) / 3;
}

// Gauss-Legendre integration of f over [lo, hi] in `pieces` panels of 20 points.
template <typename F>
double integrate(F f, double lo, double hi, int pieces = 200)
{
    static const double x[10] = {0.0765265211334973, 0.2277858511416451, 0.3737060887154195,
                                 0.5108670019508271, 0.6360536807265150, 0.7463319064601508,
                                 0.8391169718222188, 0.9122344282513259, 0.9639719272779138,
                                 0.9931285991850949};
    static const double w[10] = {0.1527533871307258, 0.1491729864726037, 0.1420961093183820,
                                 0.1316886384491766, 0.1181945319615184, 0.1019301198172404,
                                 0.0832767415767048, 0.0626720483341091, 0.0406014298003869,
                                 0.0176140071391521};
    double sum = 0.0;
    const double h = (hi - lo) / pieces;
    for (int k = 0; k < pieces; ++k) {
        const double m = lo + (k + 0.5) * h, half = 0.5 * h;
        for (int q = 0; q < 10; ++q)
            sum += w[q] * half * (f(m - half * x[q]) + f(m + half * x[q]));
    }
    return sum;
}

// The molecular surface of two atoms on the x axis (at 0 and d) under a probe
// of radius p, as a surface of revolution: the profile runs over atom 1's
// circle from its far pole to the probe, along the probe circle (only where it
// stays off the axis) and over atom 2's circle to its far pole.
void rolled_two_atoms(double r1, double r2, double d, double p, double* area, double* volume)
{
    const double R1 = r1 + p, R2 = r2 + p;
    const double xt = 0.5 * d * (1 + (R1 * R1 - R2 * R2) / (d * d));  // probe circle centre
    const double R = std::sqrt(R1 * R1 - xt * xt);                     // its distance from the axis
    const double b1 = std::atan2(R, xt);          // tangent point on atom 1, from its centre
    const double b2 = std::atan2(R, d - xt);      // on atom 2, from its centre
    double A = 0, V = 0;
    // Atom arcs: rho = r sin(beta), ds = r dbeta, |dx| = r sin(beta) dbeta.
    for (const auto& [r, b] : {std::pair{r1, b1}, std::pair{r2, b2}}) {
        A += integrate([&](double t) { return 2 * kPi * r * std::sin(t) * r; }, b, kPi);
        V += integrate([&](double t) { return kPi * std::pow(r * std::sin(t), 3); }, b, kPi);
    }
    // Probe arc: Q = (xt + p cos g, R + p sin g), g from towards atom 1 to
    // towards atom 2 through -pi/2; rho = R + p sin g, dx = -p sin g dg.
    const double g1 = std::atan2(-R, -xt), g2 = std::atan2(-R, d - xt);
    auto arc = [&](double lo, double hi) {
        A += integrate([&](double g) { return 2 * kPi * (R + p * std::sin(g)) * p; }, lo, hi);
        V += integrate(
            [&](double g) { return kPi * std::pow(R + p * std::sin(g), 2) * (-p * std::sin(g)); },
            lo, hi);
    };
    if (R < p) {
        const double q = std::acos(R / p);  // rho = 0 at g = -pi/2 -+ q
        arc(g1, -kPi / 2 - q);
        arc(-kPi / 2 + q, g2);
    } else {
        arc(g1, g2);
    }
    *area = A;
    *volume = V;
}

std::string captured(const std::function<void()>& f)
{
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    f();
    std::cout.rdbuf(old);
    return out.str();
}

}  // namespace

// ---------------------------------------------------------------- geometry

TEST(ConnollyGeometry, GendotMakesLatitudeRings)
{
    std::vector<std::array<double, 3>> pts(1000);
    auto* d = reinterpret_cast<double(*)[3]>(pts.data());
    int n = 1000;
    Connolly::gendot(&n, d, 2.0, 1.0, -1.0, 0.5);
    EXPECT_EQ(n, 984);
    const int rings[] = {1,  6,  12, 18, 24, 29, 34, 39, 43, 47, 50, 52, 54, 55, 56,
                         55, 54, 52, 50, 47, 43, 39, 34, 29, 24, 18, 12, 6,  1};
    int k = 0;
    for (int ring = 0; ring < 29; ++ring) {
        const double z = 0.5 + 2.0 * std::cos(kPi * ring / 28);
        for (int j = 0; j < rings[ring]; ++j, ++k) {
            ASSERT_NEAR(pts[k][2], z, 1e-6) << ring;
            const double rr = std::hypot(pts[k][0] - 1.0, pts[k][1] + 1.0);
            EXPECT_NEAR(rr * rr + (pts[k][2] - 0.5) * (pts[k][2] - 0.5), 4.0, 1e-6);
        }
    }
    EXPECT_EQ(k, 984);

    n = 1;
    Connolly::gendot(&n, d, 2.0, 1.0, -1.0, 0.5);
    EXPECT_EQ(n, 1);
    EXPECT_DOUBLE_EQ(pts[0][0], 1.0);
    EXPECT_DOUBLE_EQ(pts[0][1], -1.0);
    EXPECT_DOUBLE_EQ(pts[0][2], 2.5);

    // 10 asked: rings of 1, 5 and 1 points (nequat 5, nvert 2).
    n = 10;
    Connolly::gendot(&n, d, 1.0, 0, 0, 0);
    EXPECT_EQ(n, 7);
    EXPECT_NEAR(pts[1][0], 1.0, 1e-8);
    EXPECT_NEAR(pts[6][2], -1.0, 1e-8);
}

TEST(ConnollyGeometry, VecangAnormAndTurningAngles)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, mx[3] = {-1, 0, 0},
                 zero[3] = {0, 0, 0};
    const struct {
        const double *a, *b;
        double hand, want;
    } cases[] = {
        {x, x, 1.0, 0.0},
        {x, mx, 1.0, std::acos(-1.0)},
        {x, mx, -1.0, std::acos(-1.0)},
        {x, y, 1.0, kPi / 2},
        {x, y, -1.0, 6.2831853 - kPi / 2},
        {zero, y, 1.0, std::acos(0.0)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Connolly::vecang(c.a, c.b, z, c.hand), c.want, 1e-12);
    EXPECT_EQ(Connolly::anorm(zero), 0.0);
    EXPECT_DOUBLE_EQ(Connolly::anorm(y), 1.0);

    // A unit square in the xy plane, counter-clockwise about +z.
    double sq[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    double epu[4][3];
    Connolly::epuclc(sq, 4, epu);
    EXPECT_NEAR(Connolly::rotang(epu, 4, z), -6.2831853, 1e-7);
    const double mz[3] = {0, 0, -1};
    EXPECT_NEAR(Connolly::rotang(epu, 4, mz), 6.2831853, 1e-7);

    // The first two points at one place: the first edge takes the last's direction.
    double tri[4][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Connolly::epuclc(tri, 4, epu);
    for (int m = 0; m < 3; ++m)
        EXPECT_DOUBLE_EQ(epu[0][m], epu[3][m]);
    EXPECT_DOUBLE_EQ(epu[3][1], -1.0);
}

TEST(ConnollyGeometry, CircleMeetsPlane)
{
    const double cen[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    const struct {
        double plane[3], normal[3];
        int cinsp, cintp;
        double x1[3], x2[3];
    } cases[] = {
        // normal parallel to the axis: no crossing, side still set
        {{0, 0, 1}, {0, 0, 1}, 1, 0, {9, 9, 9}, {9, 9, 9}},
        {{0, 0, -1}, {0, 0, 1}, 0, 0, {9, 9, 9}, {9, 9, 9}},
        // the plane x = 0.5 cuts the circle of radius 1
        {{0.5, 0, 0}, {1, 0, 0}, 1, 1, {0.5, std::sqrt(0.75), 0}, {0.5, -std::sqrt(0.75), 0}},
        // the plane x = 1 touches it: both points at (1, 0, 0)
        {{1, 0, 0}, {1, 0, 0}, 1, 1, {1, 0, 0}, {1, 0, 0}},
        // the plane x = 1.5 misses it
        {{1.5, 0, 0}, {1, 0, 0}, 1, 0, {9, 9, 9}, {9, 9, 9}},
    };
    for (const auto& c : cases) {
        int cinsp = -1, cintp = -1;
        double x1[3] = {9, 9, 9}, x2[3] = {9, 9, 9};
        Connolly::cirpln(cen, 1.0, axis, c.plane, c.normal, &cinsp, &cintp, x1, x2);
        EXPECT_EQ(cinsp, c.cinsp);
        EXPECT_EQ(cintp, c.cintp);
        for (int m = 0; m < 3; ++m) {
            EXPECT_NEAR(x1[m], c.x1[m], 1e-12);
            EXPECT_NEAR(x2[m], c.x2[m], 1e-12);
        }
    }
}

// ---------------------------------------------------------------- exact cases

TEST(Connolly, OneAtomIsOneSphereInEveryMode)
{
    const double r = radius("N");
    const struct {
        int mode;
        double probe, rad;
    } cases[] = {{1, 1.4, r}, {1, 0.0, r}, {2, 1.4, r + 1.4}, {2, 0.5, r + 0.5}, {3, 1.4, r}};
    for (const auto& c : cases) {
        const Result res = surface({{"N", 3.0, -2.0, 7.0}}, c.mode, c.probe);
        EXPECT_TRUE(res.complete);
        EXPECT_NEAR(res.area / (4 * kPi * c.rad * c.rad), 1.0, 1e-7) << c.mode;
        EXPECT_NEAR(res.volume / (4 * kPi * std::pow(c.rad, 3) / 3), 1.0, 1e-7) << c.mode;
    }
}

TEST(Connolly, EmptyStoreAndOtherModesLeaveTheResults)
{
    StoreFixture empty;
    double area = 11.0, volume = 22.0;
    const std::string out = captured([&] {
        Connolly c(empty.atom.get(), 1, 1.4, &area, &volume);
        EXPECT_FALSE(c.complete());
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(area, 11.0);
    EXPECT_EQ(volume, 22.0);

    StoreFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    for (int mode : {0, 4, -1}) {
        Connolly c(s.atom.get(), mode, 1.4, &area, &volume);
        EXPECT_FALSE(c.complete());
        EXPECT_EQ(area, 11.0);
        EXPECT_EQ(volume, 22.0);
    }
}

TEST(Connolly, TwoOverlappingAtomsAreTheUnionOfTwoBalls)
{
    const struct {
        const char *s1, *s2;
        double d;
        int mode;
        double probe;
    } cases[] = {
        {"C", "C", 1.54, 1, 1.4},  {"C", "O", 1.43, 1, 1.4}, {"H", "O", 0.96, 1, 0.0},
        {"C", "N", 3.5, 1, 1.4},   {"C", "C", 1.54, 2, 1.4}, {"C", "O", 1.43, 2, 1.4},
        {"H", "N", 4.0, 2, 1.0},   {"C", "O", 3.0, 2, 0.3},
    };
    for (const auto& c : cases) {
        const double extra = c.mode == 2 ? c.probe : 0.0;
        double area, volume;
        two_ball_union(radius(c.s1) + extra, radius(c.s2) + extra, c.d, &area, &volume);
        // along a slanted line, so that no axis is special
        const double u[3] = {0.48, -0.6, 0.64};
        const Result res =
            surface({{c.s1, 1.0, 2.0, 3.0},
                     {c.s2, 1.0 + c.d * u[0], 2.0 + c.d * u[1], 3.0 + c.d * u[2]}},
                    c.mode, c.probe);
        EXPECT_TRUE(res.complete);
        EXPECT_NEAR(res.area / area, 1.0, 1e-7) << c.s1 << c.s2 << " " << c.d << " " << c.mode;
        EXPECT_NEAR(res.volume / volume, 1.0, 1e-7) << c.s1 << c.s2 << " " << c.d << " " << c.mode;
    }
}

TEST(Connolly, TouchingNestedAndCoincidentAtoms)
{
    const double rc = radius("C"), ro = radius("O"), rh = radius("H");
    auto ball_area = [](double r) { return 4 * kPi * r * r; };
    auto ball_volume = [](double r) { return 4 * kPi * r * r * r / 3; };
    const struct {
        const char* what;
        std::vector<Placed> atoms;
        double area, volume;
    } cases[] = {
        // exactly at the neighbour distance: neighbours, a torus of radius 0
        {"touching", {{"C", 0, 0, 0}, {"O", rc + ro, 0, 0}},
         ball_area(rc) + ball_area(ro), ball_volume(rc) + ball_volume(ro)},
        // a hydrogen wholly inside a carbon takes no part, before or after it
        {"inside", {{"H", 0.1, 0.2, 0}, {"C", 0, 0, 0}}, ball_area(rc), ball_volume(rc)},
        {"inside later", {{"C", 0, 0, 0}, {"H", 0.1, 0.2, 0}}, ball_area(rc), ball_volume(rc)},
        // two atoms at one position count once
        {"same place", {{"O", 1, 1, 1}, {"O", 1, 1, 1}}, ball_area(ro), ball_volume(ro)},
        // far apart: two spheres
        {"apart", {{"H", 0, 0, 0}, {"H", 0, 0, 50}}, 2 * ball_area(rh), 2 * ball_volume(rh)},
    };
    for (const auto& c : cases) {
        const Result res = surface(c.atoms, 1, 1.4);
        EXPECT_TRUE(res.complete) << c.what;
        EXPECT_NEAR(res.area / c.area, 1.0, 1e-7) << c.what;
        EXPECT_NEAR(res.volume / c.volume, 1.0, 1e-7) << c.what;
    }
}

TEST(Connolly, TwoAtomsUnderARollingProbeMatchTheSurfaceOfRevolution)
{
    const struct {
        const char *s1, *s2;
        double d, probe;
        bool cusp;
    } cases[] = {
        {"C", "O", 3.0, 1.4, false}, {"C", "C", 4.0, 1.4, false}, {"N", "H", 2.0, 0.8, false},
        {"C", "O", 6.0, 1.4, true},  {"C", "C", 6.4, 1.4, true},  {"O", "H", 5.4, 1.2, true},
    };
    for (const auto& c : cases) {
        const double r1 = radius(c.s1), r2 = radius(c.s2);
        double area, volume;
        rolled_two_atoms(r1, r2, c.d, c.probe, &area, &volume);
        const double R1 = r1 + c.probe, R2 = r2 + c.probe;
        const double xt = 0.5 * c.d * (1 + (R1 * R1 - R2 * R2) / (c.d * c.d));
        ASSERT_EQ(std::sqrt(R1 * R1 - xt * xt) < c.probe, c.cusp) << c.s1 << c.s2 << c.d;
        const double u[3] = {0.0, 0.6, -0.8};
        const Result res = surface(
            {{c.s1, -2.0, 0.5, 1.0}, {c.s2, -2.0 + c.d * u[0], 0.5 + c.d * u[1], 1.0 + c.d * u[2]}},
            3, c.probe);
        EXPECT_TRUE(res.complete);
        EXPECT_NEAR(res.area / area, 1.0, 1e-6) << c.s1 << c.s2 << " " << c.d;
        EXPECT_NEAR(res.volume / volume, 1.0, 1e-6) << c.s1 << c.s2 << " " << c.d;
    }
}

TEST(Connolly, TheTestHookMakesTheSurfaceIncomplete)
{
    Connolly::set_force_incomplete(true);
    const Result res = surface({{"C", 0, 0, 0}}, 1, 1.4);
    Connolly::set_force_incomplete(false);
    EXPECT_FALSE(res.complete);
    EXPECT_EQ(res.area, 0.0);
    EXPECT_EQ(res.volume, 0.0);
}
