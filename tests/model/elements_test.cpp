#include "model/elements.h"

#include <gtest/gtest.h>

TEST(Elements, LookUpBySymbol)
{
    struct Case { const char* sym; int found; int atnum; int type; } cases[] = {
        {"C+", 1, 6, 1}, {"O-", 1, 8, 6}, {"CL", 1, 17, 12}, {"cl", 0, 0, 0}, {"c", 0, 0, 0},
        {"Na+", 0, 0, 0}, {"LP", 0, 0, 0}, {"Lw", 1, 103, 383}, {"LW", 1, 103, 383},
        {"H", 1, 1, 5}, {"Fe", 1, 26, 312}, {"Sn", 1, 50, 32}, {"He", 1, 2, 0},
    };
    for (const Case& c : cases) {
        int atnum = 0, type = 0;
        double wt = 0.0;
        std::string sym = c.sym;
        EXPECT_EQ(get_element_data(sym, atnum, wt, type), c.found) << c.sym;
        EXPECT_EQ(sym, c.sym) << "caller's symbol must stay as it was";
        EXPECT_EQ(atnum, c.atnum) << c.sym;
        EXPECT_EQ(type, c.type) << c.sym;
    }
}

TEST(Elements, WeightsAreSinglePrecisionConstants)
{
    EXPECT_EQ(get_element_weight(6), 12.01099967956543);
    EXPECT_EQ(get_element_weight(6), static_cast<double>(12.011f));
    EXPECT_EQ(get_element_radius(19), static_cast<double>(0.3f));
    EXPECT_EQ(get_element_vdwradius(1), 1.5);
    EXPECT_EQ(Elements[0].electronegativity, 2.2);
    EXPECT_EQ(Elements[1].electronegativity, static_cast<double>(0.001f));
}

TEST(Elements, ByNumberAndName)
{
    EXPECT_EQ(get_element_number("LP"), 104);
    EXPECT_EQ(get_element_name(104), "LP");
    EXPECT_EQ(get_element_number("Lp"), -1);
    EXPECT_EQ(get_element_number("Cl"), 17);
    EXPECT_EQ(get_element_name(0), "");
    EXPECT_EQ(get_element_name(105), "");
    EXPECT_EQ(get_element_radius(0), 0.0);
    EXPECT_EQ(get_element_weight(105), 0.0);
    for (int z = 1; z <= NELEMENTS; ++z)
        EXPECT_EQ(Elements[z - 1].atnum, z);
}

TEST(Elements, ByMass)
{
    struct Case { double mass; const char* sym; } cases[] = {
        {210.0, "Po"}, {12.1, "C"}, {12.2, ""}, {0.05, "LP"}, {253.0, "Fm"}, {1.0, "H"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_element_name_from_mass(c.mass), c.sym) << c.mass;
}

TEST(Elements, ByDefaultType)
{
    int atnum = -7;
    double wt = -7.0;
    std::string sym = "unchanged";
    EXPECT_EQ(get_metal_data(312, atnum, wt, sym), 1);
    EXPECT_EQ(atnum, 26);
    EXPECT_EQ(sym, "Fe");
    EXPECT_DOUBLE_EQ(wt, static_cast<double>(55.84f));
    atnum = -7;
    EXPECT_EQ(get_metal_data(333, atnum, wt, sym), 0);
    EXPECT_EQ(atnum, -7);
    EXPECT_EQ(get_metal_data(0, atnum, wt, sym), 1);
    EXPECT_EQ(sym, "He");
}
