// The heat-of-formation rows of the shipped TKF and MM3 files: each key
// stands once in its table (a second row of one centre code and key would be
// recorded twice), every row is named, and the other fields have none.

#include "params/ehpara_k.h"
#include "params/field.h"
#include "params/param.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

TEST(ShippedHeatRows, EveryKeyStandsOnceAndEveryRowIsNamed)
{
    for (const char* file : {"tkfconst.prm", "mm3.prm"}) {
        SCOPED_TRACE(file);
        ForceField ff;
        Parameters p(&ff);
        ASSERT_EQ(p.readfile(file), 1);
        const Eheat_k& e = *p.eheat_k;
        EXPECT_GT(e.get_eheat_neheat(), 0);
        EXPECT_GT(e.get_eheat_npiheat(), 0);
        EXPECT_GT(e.get_eheat_nevhf(), 0);
        EXPECT_GT(e.get_eheat_nevhfpi(), 0);
        std::set<int> bonds, pibonds;
        std::set<std::pair<int, std::string>> centres, picentres;
        for (int i = 0; i < e.get_eheat_neheat(); ++i) {
            EXPECT_TRUE(bonds.insert(e.get_eheat_nn(i)).second) << e.get_eheat_nn(i);
            EXPECT_FALSE(e.get_eheat_name(i).empty()) << e.get_eheat_nn(i);
        }
        for (int i = 0; i < e.get_eheat_npiheat(); ++i) {
            EXPECT_TRUE(pibonds.insert(e.get_eheat_nnpi(i)).second) << e.get_eheat_nnpi(i);
            EXPECT_FALSE(e.get_eheat_namepi(i).empty()) << e.get_eheat_nnpi(i);
        }
        for (int i = 0; i < e.get_eheat_nevhf(); ++i) {
            // Ring rows are matched by their centre code alone.
            const int c = e.get_eheat_center(i);
            const std::string key = c <= -3 ? std::string() : e.get_eheat_kheat(i);
            EXPECT_EQ(key.size() % 12, 0u);
            EXPECT_TRUE(centres.insert({c, key}).second) << c << " " << key;
            EXPECT_FALSE(e.get_eheat_mm(i).empty()) << c << " " << key;
        }
        for (int i = 0; i < e.get_eheat_nevhfpi(); ++i) {
            const std::pair<int, std::string> k{e.get_eheat_centerpi(i), e.get_eheat_khpi(i)};
            EXPECT_EQ(k.second.size(), 12u);
            EXPECT_TRUE(picentres.insert(k).second) << k.first << " " << k.second;
            EXPECT_FALSE(e.get_eheat_mmpi(i).empty()) << k.first << " " << k.second;
            // A pi centre has three attachments: its key starts with 000.
            EXPECT_EQ(k.second.substr(0, 3), "000");
        }
    }
    for (const char* file : {"mmff94.prm", "oplsaa.prm", "oplsua.prm"}) {
        SCOPED_TRACE(file);
        ForceField ff;
        Parameters p(&ff);
        ASSERT_EQ(p.readfile(file), 1);
        EXPECT_EQ(p.eheat_k->get_eheat_neheat() + p.eheat_k->get_eheat_npiheat() +
                      p.eheat_k->get_eheat_nevhf() + p.eheat_k->get_eheat_nevhfpi(),
                  0);
    }
}

}  // namespace
