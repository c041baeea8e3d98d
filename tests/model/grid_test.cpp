// Grid cells of far, infinite and undefined coordinates: the close-contact
// search stays defined and finds exactly the pairs that are close.

#include "model/atom.h"
#include "model/cellgrid.h"
#include "model/zinta.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

TEST(GridCells, FarAndNonFiniteCoordinatesShareTheOutermostCells)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(grid_cell(1.2, 0.5), 2);
    EXPECT_EQ(grid_cell(-0.2, 0.5), -1);
    EXPECT_EQ(grid_cell(1e300, 0.5), 1000000000000LL);
    EXPECT_EQ(grid_cell(-1e300, 0.5), -1000000000000LL);
    EXPECT_EQ(grid_cell(inf, 0.5), 1000000000000LL);
    EXPECT_EQ(grid_cell(-inf, 0.5), -1000000000000LL);
    EXPECT_EQ(grid_cell(nan, 0.5), 0);
    // Keys of neighbouring cells of the outermost ones are computed too.
    EXPECT_NE(grid_key(1000000000001LL, 0, 0), grid_key(1000000000000LL, 0, 0));
}

TEST(GridCells, CloseContactsOfFarAtomsAreFound)
{
    struct Case {
        double x1, x2;
        bool close;
    };
    for (const Case c : {Case{1e11, 1e11 + 0.1, true}, Case{1e11, -1e11, false},
                         Case{-5e5, -5e5 + 0.2, true}, Case{1e300, 0.0, false}}) {
        StoreFixture s;
        s.atom->increment_molecule();
        s.atom->make_atom("C", c.x1, 0.0, 0.0);
        s.atom->make_atom("C", c.x2, 0.0, 0.0);
        s.atom->make_atom("C", 3.0, 3.0, 3.0);
        ASSERT_EQ(s.atom->get_natom(), 3);
        const auto pairs = s.atom->close_pairs();
        ASSERT_EQ(pairs.size(), c.close ? 1u : 0u) << c.x1 << " " << c.x2;
        if (c.close) {
            EXPECT_EQ(pairs[0].ia, 0);
            EXPECT_EQ(pairs[0].ib, 1);
        }
    }
}

// Every point within the cell width of a place is among those the grid gives
// for it, each once, whether the grid's table is dense (a compact cloud),
// widened (a sparser one) or of the occupied cells only (clusters far apart).
TEST(GridCells, TheCellsAroundAPointHoldEveryPointWithinTheWidth)
{
    struct Case {
        const char* layout;
        int n;
        double spread, gap;
    };
    for (const Case c : {Case{"compact", 600, 12.0, 0.0}, Case{"sparse", 400, 80.0, 0.0},
                         Case{"clusters", 300, 5.0, 1.0e6}}) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0.0, c.spread);
        std::vector<CellGrid::Point> pts;
        for (int k = 0; k < c.n; ++k) {
            const double shift = (k % 2) * c.gap;
            pts.push_back({u(rng) + shift, u(rng) - shift, u(rng)});
        }
        const double width = 1.5;
        const CellGrid grid(pts, width);
        for (int i = 0; i < c.n; ++i) {
            std::vector<int> given;
            grid.around(pts[i], [&](int k) { given.push_back(k); });
            std::sort(given.begin(), given.end());
            EXPECT_TRUE(std::adjacent_find(given.begin(), given.end()) == given.end()) << c.layout;
            for (int j = 0; j < c.n; ++j) {
                const double dx = pts[i].x - pts[j].x, dy = pts[i].y - pts[j].y,
                             dz = pts[i].z - pts[j].z;
                if (dx * dx + dy * dy + dz * dz <= width * width) {
                    ASSERT_TRUE(std::binary_search(given.begin(), given.end(), j))
                        << c.layout << ": point " << j << " missed around " << i;
                }
            }
        }
    }
}

// The close pairs of a cloud larger than the all-pairs sweep handles, in the
// sweep's order, with holes left out.
TEST(GridCells, ClosePairsOfALargeCloudComeInTheSweepsOrder)
{
    StoreFixture s;
    s.atom->increment_molecule();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 9.0);
    for (int k = 0; k < 1500; ++k)
        s.atom->make_atom("C", u(rng), u(rng), u(rng));
    s.atom->set_atomnum(17, 0);  // a hole
    Atom& a = *s.atom;
    std::vector<std::pair<int, int>> sweep;
    for (int i = 0; i < a.get_natom(); ++i)
        for (int j = i + 1; j < a.get_natom(); ++j)
            if (a.get_atomnum(i) && a.get_atomnum(j) &&
                std::fabs(a.get_x(i) - a.get_x(j)) + std::fabs(a.get_y(i) - a.get_y(j)) +
                        std::fabs(a.get_z(i) - a.get_z(j)) <
                    0.5)
                sweep.push_back({i, j});
    const auto pairs = a.close_pairs();
    ASSERT_EQ(pairs.size(), sweep.size());
    ASSERT_GT(sweep.size(), 10u);
    for (size_t k = 0; k < sweep.size(); ++k) {
        EXPECT_EQ(pairs[k].ia, sweep[k].first);
        EXPECT_EQ(pairs[k].ib, sweep[k].second);
    }
    const auto first = a.close_pairs(3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].ib, sweep[2].second);
}

// The cells ahead of each point (its own and the 13 after it) meet every
// pair of points within the width once over all the points, whichever table
// the grid keeps: the pairs met equal those of a sweep over all pairs.
TEST(GridCells, TheCellsAheadMeetEveryPairWithinTheWidthOnce)
{
    struct Case {
        const char* layout;
        int n;
        double spread, gap;
    };
    const std::vector<Case> cases = {Case{"compact", 700, 10.0, 0.0}, Case{"sparse", 1500, 90.0, 0.0},
                                     Case{"clusters", 400, 6.0, 1.0e6}, Case{"one cell", 40, 0.5, 0.0}};
    // Each grid on its own room, then the grids one after another in one
    // kept room (each table kind after each other, the larger before and
    // after the smaller).
    std::vector<std::pair<Case, bool>> runs;
    for (const Case& c : cases)
        runs.push_back({c, false});
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < cases.size(); ++k)
            runs.push_back({cases[pass ? cases.size() - 1 - k : k], true});
    CellGrid::Room room;
    for (const auto& [c, kept] : runs) {
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-c.spread / 2, c.spread / 2);
        std::vector<CellGrid::Point> pts;
        for (int k = 0; k < c.n; ++k) {
            const double shift = (k % 3) * c.gap;
            pts.push_back({u(rng) - shift, u(rng) + shift, u(rng) + shift});
        }
        const double width = 1.7;
        const CellGrid grid(pts, width, kept ? &room : nullptr);
        std::vector<std::pair<int, int>> met, sweep;
        for (int i = 0; i < c.n; ++i)
            grid.ahead(pts[i], [&](int k, bool sameCell) {
                if (sameCell && k <= i)
                    return;
                const double dx = pts[i].x - pts[k].x, dy = pts[i].y - pts[k].y,
                             dz = pts[i].z - pts[k].z;
                if (dx * dx + dy * dy + dz * dz <= width * width)
                    met.push_back({std::min(i, k), std::max(i, k)});
            });
        for (int i = 0; i < c.n; ++i)
            for (int j = i + 1; j < c.n; ++j) {
                const double dx = pts[i].x - pts[j].x, dy = pts[i].y - pts[j].y,
                             dz = pts[i].z - pts[j].z;
                if (dx * dx + dy * dy + dz * dz <= width * width)
                    sweep.push_back({i, j});
            }
        std::sort(met.begin(), met.end());
        EXPECT_GT(sweep.size(), 5u) << c.layout;
        EXPECT_EQ(met, sweep) << c.layout << (kept ? " (kept room)" : "");  // each once: a pair met twice would be listed twice
    }
}

// The close pairs of clouds of every kind of grid table, and of a pile of
// atoms at one place (more pairs than any count asked for), are those of
// the sweep over all pairs in its order, cut at the count asked for.
TEST(GridCells, ClosePairsOfEveryLayoutAndCountAreTheSweepsFirst)
{
    struct Case {
        const char* layout;
        int n;
        double spread, gap;
    };
    for (const Case c : {Case{"compact", 1200, 8.0, 0.0}, Case{"sparse", 6000, 60.0, 0.0},
                         Case{"clusters", 800, 4.0, 1.0e6}, Case{"pile", 700, 0.3, 0.0}}) {
        StoreFixture s;
        s.atom->increment_molecule();
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0.0, c.spread);
        for (int k = 0; k < c.n; ++k) {
            const double shift = (k % 2) * c.gap;
            s.atom->make_atom("O", u(rng) + shift, u(rng), u(rng) - shift);
        }
        s.atom->set_atomnum(5, 0);  // a hole
        const Atom& a = *s.atom;
        std::vector<std::pair<int, int>> sweep;
        for (int i = 0; i < a.get_natom(); ++i)
            for (int j = i + 1; j < a.get_natom(); ++j)
                if (a.get_atomnum(i) && a.get_atomnum(j) &&
                    std::fabs(a.get_x(i) - a.get_x(j)) + std::fabs(a.get_y(i) - a.get_y(j)) +
                            std::fabs(a.get_z(i) - a.get_z(j)) <
                        0.5)
                    sweep.push_back({i, j});
        ASSERT_GT(sweep.size(), 3u) << c.layout;
        for (int asked : {0, 1, 3, 11, 1001}) {
            const auto pairs = a.close_pairs(asked);
            const size_t want = asked > 0 ? std::min<size_t>(sweep.size(), asked) : sweep.size();
            ASSERT_EQ(pairs.size(), want) << c.layout << " " << asked;
            for (size_t k = 0; k < want; ++k) {
                EXPECT_EQ(pairs[k].ia, sweep[k].first) << c.layout << " " << asked << " " << k;
                EXPECT_EQ(pairs[k].ib, sweep[k].second) << c.layout << " " << asked << " " << k;
            }
        }
    }
}
