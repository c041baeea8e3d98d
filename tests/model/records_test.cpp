#include "model/zinta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Records, SignTakesTheSignOfTheSecond)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double a, b, want; } cases[] = {
        {2.5, -0.0, 2.5}, {-2.5, 3.0, 2.5}, {2.5, -1.0, -2.5}, {-2.5, nan, 2.5}, {0.0, -1.0, -0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SIGN(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(Records, MaxMinTiesAndNaNGiveTheFirst)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(MAX(1.0, nan), 1.0);
    EXPECT_TRUE(std::isnan(MAX(nan, 1.0)));
    EXPECT_EQ(MIN(1.0, nan), 1.0);
    EXPECT_EQ(MAX(2.0, 3.0), 3.0);
    EXPECT_EQ(MIN(2.0, 3.0), 2.0);
    const int a = 4, b = 4;
    EXPECT_EQ(&MAX(a, b), &a);
    EXPECT_EQ(&MIN(a, b), &a);
    EXPECT_EQ(MAX(3, 7), 7);
    EXPECT_EQ(MIN(3, 7), 3);
}
