// The close-contact check of built structures.

#include "model/contacts.h"

#include "model/atom.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

namespace {

// Two waters, the second's first hydrogen at (x, 0, 0) pointing at the
// first's oxygen at the origin, and the second's oxygen `donor` further out
// along x.
testmol::Mol water_pair(double x, double donor)
{
    return {{{"O", 0, 0, 0},
             {"H", -0.96, 0, 0},
             {"H", 0.24, 0.93, 0},
             {"O", x + donor, 0, 0},
             {"H", x, 0, 0},
             {"H", x + donor + 0.24, 0.93, 0}},
            {{0, 1, 1}, {0, 2, 1}, {3, 4, 1}, {3, 5, 1}}};
}

}  // namespace

TEST(Contacts, BoundsHydrogenBondsAndNearNeighbours)
{
    struct Case {
        const char* what;
        testmol::Mol mol;
        int pairs;
    } const cases[] = {
        // Bonded and 1-3 pairs are never close pairs.
        {"water", {{{"O", 0, 0, 0}, {"H", 0.96, 0, 0}, {"H", -0.24, 0.93, 0}},
                   {{0, 1, 1}, {0, 2, 1}}}, 0},
        // O-H...O at 1.8 A with the oxygens 2.76 A apart: a hydrogen bond.
        {"hydrogen bond", water_pair(1.8, 0.96), 0},
        // The same hydrogen 1.04 A from the oxygen, the oxygens 2.0 A apart:
        // no hydrogen bond but a clash, and one with the first water's other
        // hydrogen 1.23 A away.
        {"pressed waters", water_pair(1.04, 0.96), 2},
        // Two hydrogens of different methanes just inside and outside 1.7 A.
        {"H...H 1.69", {{{"H", 0, 0, 0}, {"H", 1.69, 0, 0}}, {}}, 1},
        {"H...H 1.71", {{{"H", 0, 0, 0}, {"H", 1.71, 0, 0}}, {}}, 0},
        // Heavy atoms: 2.0 A is the bound.
        {"C...C 1.99", {{{"C", 0, 0, 0}, {"C", 1.99, 0, 0}}, {}}, 1},
        {"C...C 2.01", {{{"C", 0, 0, 0}, {"C", 2.01, 0, 0}}, {}}, 0},
        {"C...H 1.65", {{{"C", 0, 0, 0}, {"H", 1.65, 0, 0}}, {}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture s;
        testmol::add_to_store(*s.atom, c.mol);
        const std::vector<contacts::Contact> found = contacts::find(*s.atom, 0, s.atom->get_natom());
        EXPECT_EQ(static_cast<int>(found.size()), c.pairs);
        for (size_t k = 1; k < found.size(); ++k)
            EXPECT_LE(found[k - 1].r, found[k].r);
    }
}

TEST(Contacts, TheRangeAndTheMessage)
{
    StoreFixture s;
    testmol::add_to_store(*s.atom, {{{"C", 0, 0, 0}, {"H", 1.5, 0, 0}, {"O", 10, 0, 0}}, {}});
    EXPECT_TRUE(contacts::find(*s.atom, 1, 3).empty());
    const std::vector<contacts::Contact> found = contacts::find(*s.atom, 0, 3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].i, 0);
    EXPECT_EQ(found[0].j, 1);
    EXPECT_EQ(contacts::describe(*s.atom, found,
                                 [](int i) { return i == 0 ? QStringLiteral("residue 2") : QString(); })
                  .toStdString(),
              "C1 of residue 2 and H2 stand 1.50 Å apart");
    EXPECT_TRUE(contacts::describe(*s.atom, {}).isEmpty());
}
