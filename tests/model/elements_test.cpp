/*
 * Checks the element table and the look-ups over it: by symbol, atomic number, mass and default
 * type. The two symbol look-ups follow different rules, since get_element_data folds case and
 * drops a charge sign while get_element_number wants an exact match. The last test compares both
 * with plain scans of the table.
 */
#include "model/elements.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

TEST(Elements, LookUpBySymbol)
{
    // Only the second character is adjusted: it is lowercased, or dropped if it is a sign. So "CL"
    // finds chlorine, "cl" fails on its first letter, "LP" becomes "Lp" and fails, and the three
    // characters of "Na+" are left as they are.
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
    // The table holds the float 12.011f widened to double, so an exact comparison with 12.011
    // would fail.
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
    // No case folding here: "LP" is found only as written.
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
    // The -7 is a marker that shows whether a failed look-up wrote to its outputs.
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
    // Type 0 is a valid key and finds helium.
    EXPECT_EQ(get_metal_data(0, atnum, wt, sym), 1);
    EXPECT_EQ(sym, "He");
}

// The symbol look-up goes through an index; it must answer every string of
// up to two characters (any bytes, signs and case) as a scan of the table
// would.
TEST(Elements, IndexedLookUpMatchesATableScan)
{
    auto scan_data = [](std::string s, int& atnum) {
        if (s.size() == 2) {
            // The cast matters, because tolower is undefined for negative char values.
            s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
            if (s[1] == '+' || s[1] == '-')
                s.resize(1);
        }
        for (const ElementType& e : Elements)
            if (e.symbol == s) {
                atnum = e.atnum;
                return 1;
            }
        return 0;
    };
    auto scan_number = [](const std::string& s) {
        for (const ElementType& e : Elements)
            if (e.symbol == s)
                return e.atnum;
        return -1;
    };
    std::vector<std::string> words = {"", "CLX", "Cl ", "LPX"};
    for (int a = 0; a < 256; ++a) {
        words.push_back(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b)
            words.push_back(std::string{static_cast<char>(a), static_cast<char>(b)});
    }
    int mismatches = 0;
    for (const std::string& w : words) {
        int want = 0, got = 0, type = 0;
        double wt = 0.0;
        const int found = get_element_data(w, got, wt, type);
        const int expected = scan_data(w, want);
        // The number is compared only when something was found. Counting the mismatches gives one
        // result for some 65,800 strings instead of a failure message for each.
        if (found != expected || (found && got != want) || get_element_number(w) != scan_number(w))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}
