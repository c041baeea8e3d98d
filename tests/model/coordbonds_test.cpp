/*
 * Takes the coordinate-bond list from empty through filling to init(), with a read outside the
 * list giving -1 for both atoms.
 */
#include "model/coordbonds.h"

#include <gtest/gtest.h>

TEST(CoordBonds, ListBehaviour)
{
    CoordBonds c(nullptr);
    int a = 0, b = 0;
    EXPECT_EQ(c.get_ncoord(), 0);
    c.get_coord_bond(0, a, b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_FALSE(c.has_coord_bond(0));

    c.make_new_coord_bond(3, 7);
    c.make_new_coord_bond(3, 8);
    // A repeated pair is stored again, so the count reaches 3.
    c.make_new_coord_bond(3, 8);
    EXPECT_EQ(c.get_ncoord(), 3);
    for (int atom : {3, 7, 8})
        EXPECT_TRUE(c.has_coord_bond(atom));
    EXPECT_FALSE(c.has_coord_bond(4));
    c.get_coord_bond(1, a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 8);
    for (int k : {3, -1}) {
        c.get_coord_bond(k, a, b);
        EXPECT_EQ(a, -1) << k;
        EXPECT_EQ(b, -1) << k;
    }
    c.init();
    EXPECT_EQ(c.get_ncoord(), 0);
}
