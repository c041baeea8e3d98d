// Grid cells of far, infinite and undefined coordinates: the close-contact
// search stays defined and finds exactly the pairs that are close.

#include "model/atom.h"
#include "model/zinta.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
