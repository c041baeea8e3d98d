// The iso-surface builder: its strip table, the surfaces it builds on
// sphere, two-lobe and random grids, and its colours.
#include "orbitals/dispLst.h"

#include "orbitals/orbData.h"
#include "orbitals/stripTables.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <tuple>

namespace {

using Pair = std::pair<int, int>;
using Strips = std::vector<std::vector<Pair>>;

Strips strips_of_case(int c)
{
    Strips s(1);
    for (int e = striptables::cube_array[c]; e < striptables::cube_array[c + 1];) {
        if (striptables::corner[e] < 0) {
            s.emplace_back();
            ++e;
            continue;
        }
        s.back().push_back({striptables::corner[e], striptables::corner[e + 1]});
        e += 2;
    }
    return s;
}

struct Surfaces : ::testing::Test, StoreFixture {
    OrbData orb{atom.get()};
    DispLst disp{atom.get(), &orb};

    // A grid of n^3 points at the spacing, origin at -(n-1)/2 spacing, filled
    // from f(x, y, z) in Å.
    void grid(int n, double h, const std::function<double(double, double, double)>& f)
    {
        const double o = -(n - 1) / 2.0 * h;
        orb.set_xori(o);
        orb.set_yori(o);
        orb.set_zori(o);
        orb.set_xinc(h);
        orb.set_yinc(h);
        orb.set_zinc(h);
        orb.set_limits(n, n, n);
        orb.allocate_array();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k)
                    orb.set_array(i, j, k, f(o + i * h, o + j * h, o + k * h));
    }
    void build(double t)
    {
        int n[3];
        orb.get_limits(&n[0], &n[1], &n[2]);
        disp.init_dispLst(n[0], n[1], n[2]);
        disp.do_draw(t);
    }
    // Triangle edges used by other than two triangles, and directed edges
    // used twice (triangles facing inconsistently).
    std::pair<int, int> open_edges() const
    {
        auto id = [&](size_t q) {
            return std::make_tuple(std::llround(disp.px[q] * 1e6), std::llround(disp.py[q] * 1e6),
                                   std::llround(disp.pz[q] * 1e6));
        };
        using Id = decltype(id(0));
        std::map<std::pair<Id, Id>, int> undirected, directed;
        size_t k = 0;
        for (int count : disp.poly) {
            for (int t = 0; t + 2 < count; ++t) {
                size_t a = k + t, b = k + t + 1, c = k + t + 2;
                if (t % 2)
                    std::swap(a, b);
                const Id v[3] = {id(a), id(b), id(c)};
                for (int e = 0; e < 3; ++e) {
                    const Id p = v[e], q = v[(e + 1) % 3];
                    ++undirected[std::minmax(p, q)];
                    ++directed[{p, q}];
                }
            }
            k += count;
        }
        int open = 0, twice = 0;
        for (const auto& [e, n] : undirected)
            open += n != 2;
        for (const auto& [e, n] : directed)
            twice += n > 1;
        return {open, twice};
    }
};

}  // namespace

TEST(StripTable, TheGivenRowsExactly)
{
    const std::map<int, Strips> given = {
        {1, {{{0, 1}, {0, 3}, {0, 4}}}},
        {2, {{{1, 5}, {1, 2}, {1, 0}}}},
        {3, {{{0, 3}, {0, 4}, {1, 2}, {1, 5}}}},
        {15, {{{1, 5}, {2, 6}, {0, 4}, {3, 7}}}},
        {27, {{{2, 6}, {2, 3}, {1, 5}, {0, 3}, {4, 7}}, {{1, 5}, {4, 7}, {4, 5}}}},
        {129, {{{0, 1}, {0, 3}, {0, 4}}, {{6, 7}, {6, 2}, {6, 5}}}},
        {254, {{{0, 1}, {0, 4}, {0, 3}}}},
    };
    for (const auto& [c, s] : given)
        EXPECT_EQ(strips_of_case(c), s) << "case " << c;
}

TEST(StripTable, EveryVertexIsACrossingEdgeAndTheBoundsHold)
{
    EXPECT_EQ(striptables::cube_array[0], 0);
    EXPECT_EQ(striptables::cube_array[1], 0);
    EXPECT_EQ(striptables::cube_array[255], striptables::corner_count);
    std::map<size_t, int> sizes;
    for (int c = 1; c < 255; ++c) {
        for (const auto& strip : strips_of_case(c)) {
            EXPECT_GE(strip.size(), 3u) << c;
            EXPECT_LE(strip.size(), 7u) << c;
            ++sizes[strip.size()];
            for (const Pair& p : strip) {
                const bool b1 = c & striptables::kBit[p.first];
                const bool b2 = c & striptables::kBit[p.second];
                int d = 0;
                for (int a = 0; a < 3; ++a)
                    d += std::abs(striptables::kOffset[p.first][a] - striptables::kOffset[p.second][a]);
                EXPECT_EQ(d, 1) << c;
                EXPECT_NE(b1, b2) << c;
            }
        }
    }
    // The strip sizes of the format's description.
    const std::map<size_t, int> want = {{3, 168}, {4, 66}, {5, 96}, {6, 28}, {7, 24}};
    EXPECT_EQ(sizes, want);
}

TEST_F(Surfaces, SphereVerticesLieOnTheRadiusWithRadialNormals)
{
    const double R = 2.0;
    grid(21, 0.5, [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); });
    disp.init_dispLst(21, 21, 21);
    disp.set_color(2);
    disp.marching_cube(R, 3, false);
    ASSERT_GT(disp.px.size(), 100u);
    double worst_r = 0, worst_angle = 0;
    for (size_t q = 0; q < disp.px.size(); ++q) {
        const double r = std::sqrt(disp.px[q] * disp.px[q] + disp.py[q] * disp.py[q] +
                                   disp.pz[q] * disp.pz[q]);
        worst_r = std::max(worst_r, std::fabs(r - R));
        const double len = std::sqrt(disp.ax[q] * disp.ax[q] + disp.ay[q] * disp.ay[q] +
                                     disp.az[q] * disp.az[q]);
        EXPECT_NEAR(len, 1.0, 1e-12);
        // Down the gradient: towards the centre.
        const double c =
            -(disp.ax[q] * disp.px[q] + disp.ay[q] * disp.py[q] + disp.az[q] * disp.pz[q]) / r;
        worst_angle = std::max(worst_angle, std::acos(std::min(1.0, c)) * 180.0 / M_PI);
    }
    EXPECT_LT(worst_r, 0.02);
    EXPECT_LT(worst_angle, 2.0);
    // The normals do not depend on where the grid lies.
    std::vector<double> nx = disp.ax;
    orb.set_xori(orb.get_xori() + 10.0);
    disp.init_dispLst(21, 21, 21);
    disp.marching_cube(R, 3, false);
    ASSERT_EQ(disp.ax.size(), nx.size());
    for (size_t q = 0; q < nx.size(); ++q)
        EXPECT_NEAR(disp.ax[q], nx[q], 1e-12);
}

TEST_F(Surfaces, ClosedSurfacesOnSphereTwoLobeAndRandomGrids)
{
    struct Case {
        const char* name;
        std::function<void(Surfaces&)> fill;
        double t;
    };
    const Case cases[] = {
        {"sphere",
         [](Surfaces& s) {
             s.grid(16, 0.4, [](double x, double y, double z) {
                 return std::exp(-(x * x + y * y + z * z));
             });
         },
         0.3},
        {"two lobes",
         [](Surfaces& s) {
             s.grid(20, 0.35, [](double x, double y, double z) {
                 return x * std::exp(-(x * x + y * y + z * z) / 1.5);
             });
         },
         0.05},
        {"random",
         [](Surfaces& s) {
             std::mt19937 rng(7);
             std::uniform_real_distribution<double> u(-1.0, 1.0);
             s.grid(16, 0.5, [&](double, double, double) { return u(rng); });
             // A border of zeros closes every surface inside the grid.
             for (int i = 0; i < 16; ++i)
                 for (int j = 0; j < 16; ++j)
                     for (int k = 0; k < 16; ++k)
                         if (i % 15 == 0 || j % 15 == 0 || k % 15 == 0)
                             s.orb.set_array(i, j, k, 0.0);
         },
         0.25},
    };
    for (const Case& c : cases) {
        c.fill(*this);
        build(c.t);
        ASSERT_GT(disp.px.size(), 0u) << c.name;
        const auto [open, twice] = open_edges();
        EXPECT_EQ(open, 0) << c.name;
        EXPECT_EQ(twice, 0) << c.name;
    }
}

TEST_F(Surfaces, OrbitalDensityAndLevelCases)
{
    // Two lobes: red at +t first, then blue at -t.
    grid(12, 0.4, [](double x, double y, double z) { return x * std::exp(-(x * x + y * y + z * z)); });
    orb.set_Density(false);
    build(0.05);
    ASSERT_FALSE(disp.px.empty());
    EXPECT_EQ(disp.pr.front(), 1.0);
    EXPECT_EQ(disp.pb.front(), 0.0);
    EXPECT_EQ(disp.pb.back(), 1.0);
    EXPECT_EQ(disp.pr.back(), 0.0);
    for (size_t q = 0; q < disp.px.size(); ++q)
        EXPECT_EQ(disp.pr[q] > 0, disp.px[q] > 0) << q;
    // Twice without init: twice the surfaces.
    const size_t once = disp.px.size();
    disp.do_draw(0.05);
    EXPECT_EQ(disp.px.size(), 2 * once);
    // A density is drawn green at t^2.
    grid(12, 0.4, [](double x, double y, double z) { return std::exp(-(x * x + y * y + z * z)); });
    orb.set_Density(true);
    build(0.5);
    ASSERT_FALSE(disp.px.empty());
    for (size_t q = 0; q < disp.px.size(); ++q) {
        EXPECT_EQ(disp.pg[q], 1.0);
        const double r2 = disp.px[q] * disp.px[q] + disp.py[q] * disp.py[q] + disp.pz[q] * disp.pz[q];
        EXPECT_NEAR(r2, -std::log(0.25), 0.12);
    }
    // Fewer than two points along an axis: nothing.
    orb.set_limits(1, 12, 12);
    build(0.5);
    EXPECT_TRUE(disp.px.empty());
    EXPECT_TRUE(disp.poly.empty());
}

TEST_F(Surfaces, CubeCasesAndCornerValues)
{
    struct Case {
        std::vector<int> below;  // corners below the level (value 0, others 1)
        std::vector<int> groups;
    };
    const Case cases[] = {{{}, {}}, {{0, 1, 2, 3, 4, 5, 6, 7}, {}}, {{0, 6}, {3, 3}}, {{0}, {3}},
                          {{0, 1, 2, 4}, {5, 3}}};
    for (const Case& c : cases) {
        grid(2, 1.0, [](double, double, double) { return 1.0; });
        for (int q : c.below)
            orb.set_array(striptables::kOffset[q][0], striptables::kOffset[q][1],
                          striptables::kOffset[q][2], 0.0);
        disp.init_dispLst(2, 2, 2);
        disp.set_color(4);
        disp.marching_cube(0.5, 3, false);
        EXPECT_EQ(disp.poly, c.groups);
    }
    // A value equal to the level is not below it; the vertex then lies on the
    // corner.
    grid(2, 1.0, [](double, double, double) { return 1.0; });
    orb.set_array(0, 0, 0, 0.0);
    disp.init_dispLst(2, 2, 2);
    disp.marching_cube(1.0, 3, false);
    ASSERT_EQ(disp.poly, std::vector<int>{3});
    for (size_t q = 0; q < 3; ++q) {
        const double d = std::fabs(disp.px[q] - orb.get_xori()) + std::fabs(disp.py[q] - orb.get_yori()) +
                         std::fabs(disp.pz[q] - orb.get_zori());
        EXPECT_NEAR(d, 1.0, 1e-12);  // on the far corners of the three edges
        EXPECT_TRUE(std::isfinite(disp.ax[q]) && std::isfinite(disp.ay[q]) && std::isfinite(disp.az[q]));
    }
}

TEST_F(Surfaces, ColourMapsKeepColoursOnFlatValues)
{
    atom->make_atom("C", 0, 0, 0);
    atom->make_atom("O", 1.2, 0, 0);
    grid(12, 0.4, [](double x, double y, double z) { return std::exp(-(x * x + y * y + z * z)); });
    orb.set_Density(true);
    build(0.5);
    ASSERT_FALSE(disp.px.empty());
    // All charges zero: the potential is 0 everywhere and the colours stay.
    atom->set_charge(0, 0.0);
    atom->set_charge(1, 0.0);
    disp.map_charge_colors();
    ASSERT_EQ(disp.pep.size(), disp.px.size());
    for (size_t q = 0; q < disp.px.size(); ++q)
        EXPECT_EQ(disp.pg[q], 1.0);
    // Charges +0.5 and -0.5: the ramp runs from red to blue.
    atom->set_charge(0, 0.5);
    atom->set_charge(1, -0.5);
    disp.map_charge_colors();
    size_t lo = 0, hi = 0;
    for (size_t q = 0; q < disp.pep.size(); ++q) {
        if (disp.pep[q] < disp.pep[lo])
            lo = q;
        if (disp.pep[q] > disp.pep[hi])
            hi = q;
    }
    EXPECT_EQ(disp.pr[lo], 1.0);
    EXPECT_EQ(disp.pg[lo], 0.0);
    EXPECT_EQ(disp.pb[hi], 1.0);
    EXPECT_EQ(disp.pg[hi], 0.0);
    // A vertex list whose orbital values are all equal keeps its colours.
    orb.set_nbasis(0);
    build(0.5);
    disp.map_orbital_colors();
    for (size_t q = 0; q < disp.px.size(); ++q)
        EXPECT_EQ(disp.pg[q], 1.0);
}
