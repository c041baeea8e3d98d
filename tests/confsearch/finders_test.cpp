// The bond and ring finders on real molecules, and the start values of a
// ring slot.

#include "confsearch/ctkf_select.h"
#include "search_fixture.h"

namespace {

struct Finders : SearchFixture {
    // Reads the named molecule of finders.sdf.
    void molecule(const std::string& name)
    {
        // Each record is found by its title first, and only its number is handed to load, since
        // the loader is given a position in the file and not a name.
        const std::string path = data("finders.sdf");
        std::ifstream in(path);
        std::string line;
        // Records count from 1 and k grows at each "$$$$" line, so a title found after two such
        // lines gives k = 3.
        int k = 1;
        bool start = true;
        while (std::getline(in, line)) {
            // A title counts only as the first line of a record; the same text further down must
            // not match.
            if (start && line == name)
                break;
            start = line == "$$$$";
            if (start)
                ++k;
        }
        load(path, k);
        ASSERT_EQ(atom->get_struct_title(), name);
    }
};

TEST(CtkfFinders, RotatableBonds)
{
    struct Case {
        const char* name;
        // Expected counts for three calls: both flags off, the second argument on, the third on.
        // For butene the third alone raises the count, from 2 to 4.
        int plain, amides, alkenes;
    };
    for (Case c : {Case{"butane", 1, 1, 1}, Case{"toluene", 0, 0, 0}, Case{"biphenyl", 1, 1, 1},
                   Case{"cyclohexane", 0, 0, 0}, Case{"butene", 2, 2, 4},
                   Case{"methylacetamide", 0, 1, 0}}) {
        SCOPED_TRACE(c.name);
        Finders s;
        s.molecule(c.name);
        const auto b = ctkfselect::find_bonds(s.atom.get(), false, false);
        EXPECT_EQ(static_cast<int>(b.size()), c.plain);
        EXPECT_EQ(static_cast<int>(ctkfselect::find_bonds(s.atom.get(), true, false).size()),
                  c.amides);
        EXPECT_EQ(static_cast<int>(ctkfselect::find_bonds(s.atom.get(), false, true).size()),
                  c.alkenes);
        for (const TRIPLE& t : b) {
            EXPECT_LT(t.ia, t.ib);
            EXPECT_EQ(t.ic, 60);
        }
    }
    // Butane's candidate is the central bond: two carbons with a carbon on
    // each side.
    Finders s;
    s.molecule("butane");
    // at(0) throws on an empty list, where [0] would be undefined.
    const TRIPLE t = ctkfselect::find_bonds(s.atom.get(), false, false).at(0);
    EXPECT_EQ(s.atom->get_atomnum(t.ia), 6);
    EXPECT_EQ(s.atom->count_heavy_attach(t.ia), 2);
    EXPECT_EQ(s.atom->count_heavy_attach(t.ib), 2);
}

TEST(CtkfFinders, SearchableRings)
{
    struct Case {
        const char* name;
        std::vector<int> sizes;
    };
    for (const Case& c : {Case{"cyclohexane", {6}}, Case{"benzene", {}}, Case{"cyclopentane", {}},
                          Case{"toluene", {}}, Case{"decalin", {6, 6}},
                          Case{"perhydroanthracene", {6, 6}}, Case{"cyclooctane", {8}}}) {
        SCOPED_TRACE(c.name);
        Finders s;
        s.molecule(c.name);
        const auto rings = ctkfselect::find_searchable_rings(s.atom.get());
        std::vector<int> sizes;
        for (const auto& r : rings)
            sizes.push_back(static_cast<int>(r.size()));
        // Comparing the vectors checks the number of rings, their sizes and their order at once.
        EXPECT_EQ(sizes, c.sizes);
        // Neighbours in the list must be bonded, and the modulo closes the ring: with six atoms, j
        // = 5 pairs r[5] with r[0].
        for (const auto& r : rings)
            for (std::size_t j = 0; j < r.size(); ++j)
                EXPECT_NE(s.atom->bond_order(r[j], r[(j + 1) % r.size()]), 0);
    }
    // Perhydroanthracene: the middle ring (four branch atoms) is not offered.
    Finders s;
    s.molecule("perhydroanthracene");
    for (const auto& r : ctkfselect::find_searchable_rings(s.atom.get())) {
        // An outer ring shares two atoms with the middle ring, and these have three heavy
        // neighbours, so its count is 2.
        int branched = 0;
        for (int a : r)
            branched += s.atom->count_heavy_attach(a) == 3;
        EXPECT_EQ(branched, 2);
    }
}

TEST(CtkfFinders, RingSlotValuesAndTorsions)
{
    EXPECT_EQ(ctkfselect::closure_distance(8), 1.5);
    EXPECT_EQ(ctkfselect::closure_distance(12), 2.0);
    EXPECT_EQ(ctkfselect::closure_distance(44), 10.0);
    EXPECT_EQ(ctkfselect::closure_distance(60), 10.0);
    EXPECT_EQ(ctkfselect::ring_resolution(9), 60);
    EXPECT_EQ(ctkfselect::ring_resolution(8), 30);
    EXPECT_EQ(ctkfselect::ring_torsions({0, 1, 2, 3, 4, 5, 6, 7}).size(), 6u);
    const auto t = ctkfselect::ring_torsions({10, 11, 12, 13, 14, 15});
    ASSERT_EQ(t.size(), 4u);
    // Six atoms give four torsions, two fewer than the ring size. The first starts at the ring's
    // last atom, 15, and the last one ends on it.
    EXPECT_EQ(t[0].ia, 15);
    EXPECT_EQ(t[3].id, 15);
}

}  // namespace
