// The space-group settings table and the look-up of a Hall symbol by name.
#include "crystal/symops.h"
#include "crystal/unitCell.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

TEST(SettingsTable, TellingRows)
{
    struct Row {
        int index, itnum;
        const char *name, *hall;
    };
    const std::vector<Row> rows = {
        {0, 1, "P1", "P 1"}, {1, 2, "P-1", "-P 1"}, {2, 3, "P2:b", "P 2y"}, {3, 3, "P121", "P 2y"},
        {4, 3, "P2:c", "P 2"}, {5, 3, "P112", "P 2"}, {6, 3, "P2:a", "P 2x"}, {7, 3, "P211", "P 2x"},
        {14, 5, "C2:b1", "C 2y"}, {15, 5, "C121", "C 2y"}, {22, 5, "C2:c2", "B 2"},
        {23, 5, "B112", "B 2"}, {24, 5, "B2", "B 2"}, {49, 7, "Pc:c3", "P -2b"},
        {50, 7, "P11b", "P -2b"}, {51, 7, "Pb", "P -2b"}, {83, 9, "Cc:-b1", "A -2ya"},
        {84, 9, "A1a1", "A -2ya"}, {164, 14, "P21/c:b1", "-P 2ybc"}, {165, 14, "P121/c1", "-P 2ybc"},
        {218, 15, "C2/c:-a3", "-I 2xb"}, {219, 15, "I2/b11", "-I 2xb"}, {220, 16, "P222", "P 2 2"},
        {221, 17, "P2221", "P 2c 2"}, {222, 17, "P2122", "P 2a 2a"}, {223, 17, "P2212", "P 2 2b"},
        {224, 18, "P21212", "P 2 2ab"}, {225, 18, "P22121", "P 2bc 2"},
        {226, 18, "P21221", "P 2ac 2ac"}, {227, 19, "P212121", "P 2ac 2ab"},
        {228, 20, "C2221", "C 2c 2"}, {229, 20, "A2122", "A 2a 2a"}, {230, 20, "B2212", "B 2 2b"},
        {340, 48, "Pnnn:1", "P 2 2 -1n"}, {341, 48, "Pnnn:2", "-P 2ab 2bc"},
        {404, 62, "Pnma", "-P 2ac 2n"}, {434, 68, "Ccca:1", "C 2 2 -1bc"},
        {435, 68, "Ccca:2", "-C 2b 2bc"}, {436, 68, "Cccb:1", "C 2 2 -1bc"},
        {437, 68, "Cccb:2", "-C 2b 2c"}, {447, 70, "Fddd:1", "F 2 2 -1d"},
        {448, 70, "Fddd:2", "-F 2uv 2vw"}, {461, 75, "P4", "P 4"}, {542, 143, "P3", "P 3"},
        {545, 146, "R3:H", "R 3"}, {546, 146, "R3:R", "P 3*"}, {552, 151, "P3112", "P 31 2c (0 0 1)"},
        {574, 168, "P6", "P 6"}, {584, 178, "P6122", "P 61 2 (0 0 -1)"}, {601, 195, "P23", "P 2 2 3"},
        {613, 205, "Pa-3", "-P 2ac 2ab 3"}, {635, 225, "Fm-3m", "-F 4 2 3"},
        {637, 227, "Fd-3m:1", "F 4d 2 3 -1d"}, {638, 227, "Fd-3m:2", "-F 4vw 2vw 3"},
        {642, 230, "Ia-3d", "-I 4bd 2c 3"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(t6[r.index].itnum, r.itnum) << r.index;
        EXPECT_STREQ(t6[r.index].hmname, r.name) << r.index;
        EXPECT_STREQ(t6[r.index].hall_name, r.hall) << r.index;
    }
}

TEST(SettingsTable, RowsPerGroupNamesAndHallSymbols)
{
    std::map<int, int> perGroup;
    std::set<std::string> names, halls;
    int prev = 0;
    for (const Table6& row : t6) {
        EXPECT_GE(row.itnum, prev);
        prev = row.itnum;
        ++perGroup[row.itnum];
        const std::string name = row.hmname;
        EXPECT_TRUE(names.insert(name).second) << "repeated name " << name;
        EXPECT_GE(name.size(), 2u);
        EXPECT_LE(name.size(), 9u);
        EXPECT_EQ(name.find_first_of(" '\""), std::string::npos) << name;
        halls.insert(row.hall_name);
    }
    EXPECT_EQ(perGroup.size(), 230u);
    for (int g : {3, 4, 6, 10, 11})
        EXPECT_EQ(perGroup[g], 6) << g;
    for (int g : {5, 7, 8, 12, 13, 14})
        EXPECT_EQ(perGroup[g], 19) << g;
    for (int g : {9, 15})
        EXPECT_EQ(perGroup[g], 37) << g;
    const std::map<int, int> ortho = {
        {16, 1}, {17, 3}, {18, 3}, {19, 1}, {20, 3}, {21, 3}, {22, 1}, {23, 1}, {24, 1}, {25, 3},
        {26, 6}, {27, 3}, {28, 6}, {29, 6}, {30, 6}, {31, 6}, {32, 3}, {33, 6}, {34, 3}, {35, 3},
        {36, 6}, {37, 3}, {38, 6}, {39, 6}, {40, 6}, {41, 6}, {42, 3}, {43, 3}, {44, 3}, {45, 3},
        {46, 6}, {47, 1}, {48, 2}, {49, 3}, {50, 6}, {51, 6}, {52, 6}, {53, 6}, {54, 6}, {55, 3},
        {56, 3}, {57, 6}, {58, 3}, {59, 6}, {60, 6}, {61, 2}, {62, 6}, {63, 6}, {64, 6}, {65, 3},
        {66, 3}, {67, 6}, {68, 12}, {69, 1}, {70, 2}, {71, 1}, {72, 3}, {73, 2}, {74, 6}};
    for (const auto& [g, n] : ortho)
        EXPECT_EQ(perGroup[g], n) << g;
    const std::set<int> two = {85, 86, 88, 125, 126, 129, 130, 133, 134, 137, 138, 141, 142,
                               146, 148, 155, 160, 161, 166, 167, 201, 203, 222, 224, 227, 228};
    for (int g = 75; g <= 230; ++g)
        EXPECT_EQ(perGroup[g], two.count(g) ? 2 : 1) << g;

    // The same 527 Hall symbols as the catalogue.
    std::set<std::string> catalogue;
    const std::vector<std::string> symops(symops_text, symops_text + symops_size);
    for (int p = 0; p < symops_size;) {
        catalogue.insert(symops[p + 1]);
        p += 3;
        while (!symops[p].empty())
            ++p;
        ++p;
    }
    EXPECT_EQ(halls.size(), 527u);
    EXPECT_EQ(halls, catalogue);
}

TEST(SettingsTable, HallSymbolByName)
{
    struct Case {
        const char* name;
        const char* hall;  // "" when no row matches
    };
    const std::vector<Case> cases = {
        {"P212121", "P 2ac 2ab"}, {"Pnma", "-P 2ac 2n"}, {"P21/c:b1", "-P 2ybc"},
        {"P121/c1", "-P 2ybc"}, {"P21/c", ""}, {"Pc:c3", "P -2b"}, {"P11b", "P -2b"},
        {"Pb", "P -2b"}, {"B2", "B 2"}, {"C2", ""}, {"Fm-3m", "-F 4 2 3"}, {"P 1", ""},
        {"p1", ""}, {"'P1'", ""}, {"R3:H", "R 3"}, {"R3:R", "P 3*"}, {"R3", ""},
        {"Ccca:1", "C 2 2 -1bc"}, {"Cccb:1", "C 2 2 -1bc"}, {"P 21 21 21", ""},
    };
    for (const Case& c : cases) {
        UnitCell cell;
        cell.init();
        cell.setHallType("kept");
        EXPECT_EQ(cell.HM_to_Hall(c.name), c.hall) << c.name;
        EXPECT_EQ(cell.getHallName(), *c.hall ? c.hall : "kept") << c.name;
    }
}
