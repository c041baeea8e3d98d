#include "model/atom.h"
#include "perception/rings.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

constexpr int kSizeBits = atomflag::RING3 | atomflag::RING4 | atomflag::RING5 | atomflag::RING6;

int store_with(StoreFixture& s, const std::string& name)
{
    return testmol::add_to_store(*s.atom, testmol::load_mol(name));
}

// Ring copied out of the small lists through the queries, by size and index.
std::vector<int> ring_of(const Rings& r, int atomInRing, int size, int inum)
{
    std::vector<int> v(size, -1);
    r.get_rsize(atomInRing, size, inum, v.data());
    return v;
}

// Each entry bonded to the next and the last to the first; all distinct.
void expect_cycle(const Atom& a, const std::vector<int>& ring)
{
    ASSERT_FALSE(ring.empty());
    std::set<int> distinct(ring.begin(), ring.end());
    EXPECT_EQ(distinct.size(), ring.size());
    for (std::size_t k = 0; k < ring.size(); ++k)
        EXPECT_NE(a.bond_order(ring[k], ring[(k + 1) % ring.size()]), 0)
            << "ring entries " << k << " and " << (k + 1) % ring.size() << " not bonded";
}

// The large-ring list as a histogram of ring sizes.
std::map<int, int> large_sizes(const Rings& r)
{
    std::map<int, int> m;
    for (int i = 0; i < r.get_nrings(); ++i)
        ++m[r.get_ring_size(i)];
    return m;
}

struct RingCase {
    const char* mol;
    int n3, n4, n5, n6;             // small-ring lists
    std::map<int, int> large;       // large-ring list: size -> count
};

}  // namespace

class RingCounts : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingCounts, SmallAndLargeLists)
{
    const RingCase& c = GetParam();
    StoreFixture s;
    Atom& a = *s.atom;
    store_with(s, c.mol);
    Rings& r = *a.rings;
    r.find_small_rings();
    EXPECT_EQ(r.get_nring3(), c.n3);
    EXPECT_EQ(r.get_nring4(), c.n4);
    EXPECT_EQ(r.get_nring5(), c.n5);
    EXPECT_EQ(r.get_nring6(), c.n6);

    // Every ring is a cycle; size bits exactly on the atoms of the lists; the
    // any-ring bit is never set; hydrogens are never in a ring.
    for (int i = 0; i < r.get_nring5(); ++i) {
        std::vector<int> v(5);
        r.get_ring5(i, v.data());
        expect_cycle(a, v);
    }
    for (int i = 0; i < r.get_nring6(); ++i) {
        std::vector<int> v(6);
        r.get_ring6(i, v.data());
        expect_cycle(a, v);
    }
    for (int i = 0; i < a.get_natom(); ++i) {
        const int f = a.get_flags(i);
        EXPECT_FALSE(f & atomflag::SMALL_RING);
        EXPECT_EQ(bool(f & atomflag::RING3), r.get_num_ring_size(i, 3) > 0);
        EXPECT_EQ(bool(f & atomflag::RING4), r.get_num_ring_size(i, 4) > 0);
        EXPECT_EQ(bool(f & atomflag::RING5), r.get_num_ring_size(i, 5) > 0);
        EXPECT_EQ(bool(f & atomflag::RING6), r.get_num_ring_size(i, 6) > 0);
        EXPECT_EQ(r.isRing(i), (f & kSizeBits) != 0);
        if (a.get_atomnum(i) == 1) {
            EXPECT_EQ(f & kSizeBits, 0);
        }
    }

    r.find_large_rings();
    EXPECT_EQ(large_sizes(r), c.large);
    for (int i = 0; i < r.get_nrings(); ++i) {
        std::vector<int> v;
        for (int j = 0; j < r.get_ring_size(i); ++j)
            v.push_back(r.get_ring_atoms(i, j));
        expect_cycle(a, v);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Molecules, RingCounts,
    ::testing::Values(
        RingCase{"ethane", 0, 0, 0, 0, {}},
        RingCase{"cyclopropane", 1, 0, 0, 0, {{3, 1}}},
        RingCase{"cyclohexane", 0, 0, 0, 1, {{6, 1}}},
        RingCase{"benzene", 0, 0, 0, 1, {{6, 1}}},
        RingCase{"cyclooctane", 0, 0, 0, 0, {{8, 1}}},
        // The perimeter of two fused three-rings is a small ring of four, but
        // holds a listed three-ring and so stays out of the large list.
        RingCase{"bicyclobutane", 2, 1, 0, 0, {{3, 2}}},
        RingCase{"bicyclohexane", 0, 2, 0, 1, {{4, 2}}},
        RingCase{"pentalane", 0, 0, 2, 0, {{5, 2}}},
        RingCase{"naphthalene", 0, 0, 0, 2, {{6, 2}}},
        RingCase{"decalin", 0, 0, 0, 2, {{6, 2}}},
        RingCase{"norbornane", 0, 0, 2, 1, {{5, 2}, {6, 1}}},
        RingCase{"adamantane", 0, 0, 0, 4, {{6, 4}}},
        RingCase{"cubane", 0, 6, 0, 16, {{4, 6}, {6, 4}}},
        RingCase{"gonane", 0, 0, 1, 3, {{5, 1}, {6, 3}}}),
    [](const auto& info) { return std::string(info.param.mol); });

TEST(SmallRings, EmptyStoreAndRepeatedCalls)
{
    StoreFixture s;
    Rings& r = *s.atom->rings;
    EXPECT_FALSE(r.isRing(0)) << "before any call";
    r.find_small_rings();
    EXPECT_EQ(r.get_nring3() + r.get_nring4() + r.get_nring5() + r.get_nring6(), 0);

    const int c0 = store_with(s, "cyclohexane");
    Atom& a = *s.atom;
    r.find_small_rings();
    ASSERT_EQ(r.get_nring6(), 1);
    // The ring starts at the lowest carbon and leaves it through its lower
    // ring-neighbour slot.
    std::vector<int> ring(6);
    r.get_ring6(0, ring.data());
    int lowest = a.get_natom();
    for (int k : ring)
        lowest = std::min(lowest, k);
    EXPECT_EQ(ring[0], lowest);
    int firstRingSlot = -1;
    for (int slot = 0; slot < MAXNEIGHBOURS && firstRingSlot < 0; ++slot) {
        const int n = a.get_iat(lowest, slot);
        if (n >= 0 && a.get_atomnum(n) == 6)
            firstRingSlot = n;
    }
    EXPECT_EQ(ring[1], firstRingSlot);
    EXPECT_EQ(c0, 0);

    // Same again; then open the ring: its atoms lose their bit.
    r.find_small_rings();
    std::vector<int> again(6);
    r.get_ring6(0, again.data());
    EXPECT_EQ(again, ring);
    a.delete_bond(ring[0], ring[1]);
    r.find_small_rings();
    EXPECT_EQ(r.get_nring6(), 0);
    for (int k : ring)
        EXPECT_EQ(a.get_flags(k) & atomflag::RING6, 0);
}

// The step budget grows with the atoms, so a large structure has every ring
// listed: 3,000 gonane molecules (135,000 atoms; three six-rings over 14
// carbons and a five-ring over 5 each).
TEST(SmallRings, EveryRingOfALargeStructure)
{
    StoreFixture s;
    const testmol::Mol gonane = testmol::load_mol("gonane");
    constexpr int copies = 3000;
    testmol::Mol many;
    for (int c = 0; c < copies; ++c) {
        const int first = static_cast<int>(many.atoms.size());
        for (testmol::AtomRow row : gonane.atoms) {
            row.x += 20.0 * (c % 60);
            row.y += 20.0 * (c / 60);
            many.atoms.push_back(row);
        }
        for (testmol::BondRow b : gonane.bonds)
            many.bonds.push_back({b.a + first, b.b + first, b.order});
    }
    testmol::add_to_store(*s.atom, many);
    Rings& r = *s.atom->rings;
    r.find_small_rings();
    EXPECT_EQ(r.limited(), "");
    EXPECT_EQ(r.get_nring5(), copies);
    EXPECT_EQ(r.get_nring6(), 3 * copies);
    int in6 = 0, in5 = 0;
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        in6 += (s.atom->get_flags(i) & atomflag::RING6) != 0;
        in5 += (s.atom->get_flags(i) & atomflag::RING5) != 0;
    }
    EXPECT_EQ(in6, 14 * copies);
    EXPECT_EQ(in5, 5 * copies);
}

TEST(SmallRings, ChelateThroughCoordinateBonds)
{
    // Na bound by coordinate bonds to both oxygens of a glycol-like O-C-C-O:
    // one five-ring through the metal, listed once; a ring made only of
    // coordinate bonds would not be listed.
    StoreFixture s;
    testmol::Mol m{{{"Na", 0, 0, 0},
                    {"O", 1.5, 1, 0},
                    {"C", 2.5, 0.5, 0},
                    {"C", 2.5, -0.5, 0},
                    {"O", 1.5, -1, 0}},
                   {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {0, 1, 9}, {0, 4, 9}}};
    testmol::add_to_store(*s.atom, m);
    Rings& r = *s.atom->rings;
    r.find_small_rings();
    EXPECT_EQ(r.get_nring5(), 1);
    EXPECT_TRUE(r.is_ring51(0));
}

TEST(RingQueries, PentalaneFusionAtoms)
{
    StoreFixture s;
    Atom& a = *s.atom;
    store_with(s, "pentalane");
    Rings& r = *a.rings;
    r.find_small_rings();
    ASSERT_EQ(r.get_nring5(), 2);
    std::vector<int> first(5), second(5);
    r.get_ring5(0, first.data());
    r.get_ring5(1, second.data());
    std::vector<int> fusion;
    for (int k : first)
        if (std::find(second.begin(), second.end(), k) != second.end())
            fusion.push_back(k);
    ASSERT_EQ(fusion.size(), 2u);
    const int f = fusion[0];
    EXPECT_EQ(r.get_num_ring_size(f, 5), 2);
    EXPECT_EQ(ring_of(r, f, 5, 0), first);
    EXPECT_EQ(ring_of(r, f, 5, 1), second);
    EXPECT_EQ(ring_of(r, f, 5, 2), std::vector<int>(5, -1)) << "no third ring: untouched";
    EXPECT_EQ(r.get_num_ring_size2(fusion[0], fusion[1], 5), 2);
    EXPECT_EQ(r.get_num_ring_size2(fusion[0], fusion[1], 6), 0) << "six is not counted for pairs";
    EXPECT_EQ(r.get_num_ring_size(f, 7), -1);
    EXPECT_TRUE(r.is_ring52(fusion[0], fusion[1]));
    EXPECT_TRUE(r.is_ring54(first[0], first[2], first[3], first[4])) << "not consecutive";
    EXPECT_FALSE(r.is_ring61(f));

    // An atom only in the second ring gets the second ring from get_ring51.
    int onlySecond = -1;
    for (int k : second)
        if (std::find(first.begin(), first.end(), k) == first.end())
            onlySecond = k;
    std::vector<int> copy(5, -1);
    r.get_ring51(onlySecond, copy.data());
    EXPECT_EQ(copy, second);

    // Nothing for an atom in no ring: copies leave the array alone.
    int hydrogen = -1;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) == 1)
            hydrogen = i;
    std::vector<int> untouched(6, -7);
    r.get_ring61(hydrogen, untouched.data());
    r.get_rsize(hydrogen, 9, 0, untouched.data());
    EXPECT_EQ(untouched, std::vector<int>(6, -7));
}

// The queries answer by the rings of each atom; a scan of the whole lists
// must give the same for every atom and pair, and the same after the rings
// are found again.
TEST(RingQueries, ByAtomAnswersAreThoseOfAScan)
{
    for (const char* mol : {"cubane", "norbornane", "gonane", "bicyclobutane", "ethane"}) {
        StoreFixture s;
        Atom& a = *s.atom;
        store_with(s, mol);
        Rings& r = *a.rings;
        for (int again = 0; again < 2; ++again) {
            r.find_small_rings();
            std::map<int, std::vector<std::vector<int>>> lists;
            for (int size = 3; size <= 6; ++size)
                for (int i = 0; i < a.get_natom(); ++i)
                    for (int k = 0;; ++k) {
                        std::vector<int> ring = ring_of(r, i, size, k);
                        if (ring[0] < 0)
                            break;
                        if (std::find(lists[size].begin(), lists[size].end(), ring) ==
                            lists[size].end())
                            lists[size].push_back(ring);
                    }
            EXPECT_EQ(lists[3].size(), static_cast<std::size_t>(r.get_nring3())) << mol;
            EXPECT_EQ(lists[4].size(), static_cast<std::size_t>(r.get_nring4())) << mol;
            EXPECT_EQ(lists[5].size(), static_cast<std::size_t>(r.get_nring5())) << mol;
            EXPECT_EQ(lists[6].size(), static_cast<std::size_t>(r.get_nring6())) << mol;
            auto holds = [](const std::vector<int>& ring, int x) {
                return std::find(ring.begin(), ring.end(), x) != ring.end();
            };
            for (int i = 0; i < a.get_natom(); ++i) {
                for (int size = 3; size <= 6; ++size) {
                    int n = 0;
                    for (const auto& ring : lists[size])
                        n += holds(ring, i);
                    EXPECT_EQ(r.get_num_ring_size(i, size), n) << mol << " atom " << i;
                }
                EXPECT_EQ(r.is_ring31(i), r.get_num_ring_size(i, 3) > 0);
                EXPECT_EQ(r.is_ring41(i), r.get_num_ring_size(i, 4) > 0);
                EXPECT_EQ(r.is_ring51(i), r.get_num_ring_size(i, 5) > 0);
                EXPECT_EQ(r.is_ring61(i), r.get_num_ring_size(i, 6) > 0);
                for (int j = 0; j < a.get_natom(); ++j)
                    for (int size = 3; size <= 5; ++size) {
                        int n = 0;
                        for (const auto& ring : lists[size])
                            n += holds(ring, i) && holds(ring, j);
                        EXPECT_EQ(r.get_num_ring_size2(i, j, size), n)
                            << mol << " atoms " << i << ", " << j;
                    }
            }
        }
        EXPECT_EQ(r.get_num_ring_size(a.get_natom() + 5, 6), 0);
        EXPECT_FALSE(r.is_ring62(-1, 0));
    }
}

TEST(RingQueries, BicyclobutanePerimeter)
{
    StoreFixture s;
    Atom& a = *s.atom;
    store_with(s, "bicyclobutane");
    Rings& r = *a.rings;
    r.find_small_rings();
    std::vector<int> carbons;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) == 6) {
            carbons.push_back(i);
            EXPECT_TRUE(a.get_flags(i) & atomflag::RING3);
            EXPECT_TRUE(a.get_flags(i) & atomflag::RING4);
        }
    ASSERT_EQ(carbons.size(), 4u);
    // Any three of the four carbons lie in the four-atom perimeter.
    EXPECT_TRUE(r.is_ring43(carbons[0], carbons[1], carbons[2]));
    EXPECT_TRUE(r.is_ring43(carbons[1], carbons[2], carbons[3]));
    EXPECT_TRUE(r.is_ring43(carbons[0], carbons[2], carbons[3]));
}

TEST(RingQueries, Icompare)
{
    EXPECT_TRUE(Rings::icompare({3, 1, 2}, {2, 3, 1}));
    EXPECT_FALSE(Rings::icompare({3, 1, 2}, {3, 1, 2, 4}));
    EXPECT_FALSE(Rings::icompare({3, 1, 2}, {3, 1, 5}));
}

namespace {

// The small-ring lists of the store against a straightforward enumeration of
// the walks from every start (closing through an ordinary bond, each atom set
// kept once as the first walk that closed it).
void expect_lists_of_full_enumeration(Atom& a, const std::string& label)
{
    Rings& r = *a.rings;
    r.find_small_rings();
    for (int n = 3; n <= 6; ++n) {
        // Straightforward enumeration of the walks.
        std::vector<std::vector<int>> expected;
        std::vector<int> walk;
        std::function<void()> extend = [&] {
            if (static_cast<int>(walk.size()) == n) {
                if (!a.is_bond(walk.back(), walk.front()))
                    return;
                for (const auto& e : expected)
                    if (Rings::icompare(e, walk))
                        return;
                expected.push_back(walk);
                return;
            }
            for (int slot = 0; slot < MAXNEIGHBOURS; ++slot) {
                const int nb = a.get_iat(walk.back(), slot);
                if (nb < 0 || std::find(walk.begin(), walk.end(), nb) != walk.end())
                    continue;
                walk.push_back(nb);
                extend();
                walk.pop_back();
            }
        };
        for (int a1 = 0; a1 < a.get_natom(); ++a1) {
            walk.assign(1, a1);
            extend();
        }
        ASSERT_EQ(r.get_num_ring_size(0, n) >= 0, true);
        // Compare list by list through the copies that exist for the size,
        // and per atom through get_rsize for every size.
        if (n == 5 || n == 6) {
            ASSERT_EQ(n == 5 ? r.get_nring5() : r.get_nring6(),
                      static_cast<int>(expected.size()));
            for (std::size_t i = 0; i < expected.size(); ++i) {
                std::vector<int> v(n);
                if (n == 5)
                    r.get_ring5(static_cast<int>(i), v.data());
                else
                    r.get_ring6(static_cast<int>(i), v.data());
                EXPECT_EQ(v, expected[i]) << label << " ring " << i;
            }
        }
        for (int ia = 0; ia < a.get_natom(); ++ia) {
            int k = 0;
            for (const auto& e : expected)
                if (std::find(e.begin(), e.end(), ia) != e.end()) {
                    EXPECT_EQ(ring_of(r, ia, n, k++), e) << label << " size " << n;
                }
            EXPECT_EQ(r.get_num_ring_size(ia, n), k);
        }
    }
}

}  // namespace

// The search gives the lists that comparing each walk with every stored ring
// gives, in the same order.
TEST(SmallRings, SameListsAsPairwiseComparison)
{
    for (const char* name : {"cubane", "gonane", "adamantane", "norbornane", "bicyclohexane"}) {
        StoreFixture s;
        store_with(s, name);
        expect_lists_of_full_enumeration(*s.atom, name);
    }
}

// Ring systems joined by chains with side branches: the chains' bonds lie on
// no cycle until one more bond closes the whole string into a loop of some
// sixty atoms. Either way the lists are those of the full enumeration.
TEST(SmallRings, SameListsAcrossChainsOpenAndClosed)
{
    testmol::Mol joined;
    std::vector<int> firsts;
    for (const char* name : {"cubane", "norbornane", "gonane", "bicyclohexane", "adamantane"}) {
        const testmol::Mol m = testmol::load_mol(name);
        const int first = static_cast<int>(joined.atoms.size());
        if (!firsts.empty()) {
            // previous system -> C -> C(-C-C) -> C -> this system
            const int c1 = first, c2 = first + 1, c3 = first + 2, b1 = first + 3, b2 = first + 4;
            for (int k = 0; k < 5; ++k)
                joined.atoms.push_back({"C"});
            joined.bonds.push_back({firsts.back(), c1, 1});
            joined.bonds.push_back({c1, c2, 1});
            joined.bonds.push_back({c2, c3, 1});
            joined.bonds.push_back({c2, b1, 1});
            joined.bonds.push_back({b1, b2, 1});
            joined.bonds.push_back({c3, first + 5, 1});
        }
        const int at = static_cast<int>(joined.atoms.size());
        for (const testmol::AtomRow& row : m.atoms)
            joined.atoms.push_back(row);
        for (const testmol::BondRow& b : m.bonds)
            joined.bonds.push_back({b.a + at, b.b + at, b.order});
        firsts.push_back(at);
    }
    for (const bool closed : {false, true}) {
        testmol::Mol mol = joined;
        if (closed)
            mol.bonds.push_back({firsts.front() + 1, firsts.back() + 1, 1});
        StoreFixture s;
        testmol::add_to_store(*s.atom, mol);
        expect_lists_of_full_enumeration(*s.atom, closed ? "closed" : "open");
        EXPECT_EQ(s.atom->rings->limited(), "");
    }
}

// Coordinate bonds never close a walk, so a chelate ring whose lowest atom is
// the metal is met only from a later start. A metal bound by coordinate bonds
// to two glycol-like O-C-C-O chelates and a carboxylate (a four-ring through
// the metal), a cyclopentane and a benzene with a CH2 bridge to the first
// chelate, and three metals joined only by coordinate bonds (a ring the lists
// never hold), with the rows shuffled so that the metals come first, last and
// in between.
TEST(SmallRings, CoordinateBondsAnywhereInTheRowOrder)
{
    testmol::Mol m{{{"Fe", 0, 0, 0},                                        // 0
                    {"O", 1.5, 1, 0},    {"C", 2.5, 0.5, 0},  {"C", 2.5, -0.5, 0},
                    {"O", 1.5, -1, 0},                                      // 1-4
                    {"O", -1.5, 1, 0},   {"C", -2.5, 0.5, 0}, {"C", -2.5, -0.5, 0},
                    {"O", -1.5, -1, 0},                                     // 5-8
                    {"O", 0, 1.5, 1},    {"C", 0, 2.2, 1.8},  {"O", 0.6, 1.6, 2},  // 9-11
                    {"C", 3.8, 0.5, 0},                                     // 12 bridge
                    {"C", 5, 0, 0},      {"C", 6, 1, 0},      {"C", 7, 0, 0},
                    {"C", 7, -1, 0},     {"C", 6, -2, 0},     {"C", 5, -1, 0},  // 13-18
                    {"C", -4, 0, 0},     {"C", -5, 1, 0},     {"C", -6, 0, 0},
                    {"C", -5.5, -1, 0},  {"C", -4.5, -1, 0},                   // 19-23
                    {"Na", 0, -3, 0},    {"Na", 1, -4, 0},    {"Na", -1, -4, 0}},  // 24-26
                   {{1, 2, 1},   {2, 3, 1},   {3, 4, 1},   {0, 1, 9},   {0, 4, 9},
                    {5, 6, 1},   {6, 7, 1},   {7, 8, 1},   {0, 5, 9},   {0, 8, 9},
                    {9, 10, 1},  {10, 11, 2}, {0, 9, 9},   {0, 11, 9},  {2, 12, 1},
                    {12, 13, 1}, {13, 14, 2}, {14, 15, 1}, {15, 16, 2}, {16, 17, 1},
                    {17, 18, 2}, {18, 13, 1}, {7, 19, 1},  {19, 20, 1}, {20, 21, 1},
                    {21, 22, 1}, {22, 23, 1}, {23, 19, 1}, {24, 25, 9}, {25, 26, 9},
                    {26, 24, 9}, {0, 24, 9}}};
    const int n = static_cast<int>(m.atoms.size());
    std::vector<int> identity(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        identity[static_cast<std::size_t>(i)] = i;
    std::vector<std::vector<int>> orders{identity};
    std::vector<int> reversed(identity.rbegin(), identity.rend());
    orders.push_back(reversed);
    for (unsigned seed = 1; seed <= 24; ++seed)
        orders.push_back(testmol::shuffled(n, seed));
    for (std::size_t k = 0; k < orders.size(); ++k) {
        StoreFixture s;
        testmol::add_to_store(*s.atom, testmol::renumbered(m, orders[k]));
        Rings& r = *s.atom->rings;
        r.find_small_rings();
        // Two five-ring chelates, the five-ring of carbons, the benzene, the
        // carboxylate's four-ring; the metals' three-ring is not a ring here.
        EXPECT_EQ(r.get_nring3(), 0) << "order " << k;
        EXPECT_EQ(r.get_nring4(), 1) << "order " << k;
        EXPECT_EQ(r.get_nring5(), 3) << "order " << k;
        EXPECT_EQ(r.get_nring6(), 1) << "order " << k;
        expect_lists_of_full_enumeration(*s.atom, "order " + std::to_string(k));
    }
}

// A ring system whose breadth-first search holds far more than 100 waiting
// atoms: a binary tree of depth 7 whose 128 leaves are joined in one cycle,
// with a spacer atom between neighbouring leaves. The search from the root
// closes the ring through the outermost leaves (7 + 1 + 7 + 1 atoms).
TEST(LargeRings, QueueGrowsBeyondItsFirstBlock)
{
    StoreFixture s;
    Atom& a = *s.atom;
    a.increment_molecule();
    const int depth = 7;
    const int nodes = (1 << (depth + 1)) - 1;  // heap order: children of k are 2k+1, 2k+2
    for (int k = 0; k < nodes; ++k)
        a.make_atom("C", k * 0.1, 0, 0);
    for (int k = 1; k < nodes; ++k)
        a.make_bond((k - 1) / 2, k, 1);
    const int firstLeaf = (1 << depth) - 1;
    const int leaves = 1 << depth;
    for (int l = 0; l < leaves; ++l) {
        const int spacer = a.make_atom("C", l * 0.1, 5, 0) - 1;
        a.make_bond(firstLeaf + l, spacer, 1);
        a.make_bond(spacer, firstLeaf + (l + 1) % leaves, 1);
    }
    Rings& r = *a.rings;
    testing::internal::CaptureStdout();
    r.find_large_rings();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Error in Queue"), std::string::npos);

    bool rootRing = false;
    for (int i = 0; i < r.get_nrings(); ++i) {
        std::vector<int> v;
        for (int j = 0; j < r.get_ring_size(i); ++j)
            v.push_back(r.get_ring_atoms(i, j));
        expect_cycle(a, v);
        if (v.front() == 0) {
            rootRing = true;
            EXPECT_EQ(v.size(), 16u);
        }
    }
    EXPECT_TRUE(rootRing);
}

TEST(LargeRings, TwoAtomsOrAcyclic)
{
    StoreFixture s;
    Atom& a = *s.atom;
    a.increment_molecule();
    a.make_atom("C", 0, 0, 0);
    a.make_atom("C", 1.5, 0, 0);
    a.make_bond(0, 1, 1);
    a.rings->find_large_rings();
    EXPECT_EQ(a.rings->get_nrings(), 0);
    store_with(s, "methyl_acetate");
    a.rings->find_large_rings();
    EXPECT_EQ(a.rings->get_nrings(), 0);
}

// A search that runs out of steps stops where the search size by size stops:
// the smaller sizes listed whole, the size it ran out in partly. Face-centred
// cubic atoms, each bonded to its twelve nearest neighbours (7 x 7 x 7
// conventional cells of 2.2 A), hold too many six-rings to walk; the three-
// and four-ring sets are counted here by brute force over the bonds.
TEST(SmallRings, StepLimitStopsSizeBySize)
{
    testmol::Mol fcc;
    constexpr int cells = 7;
    constexpr double a = 2.2;
    const double basis[4][3] = {{0, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j)
            for (int k = 0; k < cells; ++k)
                for (const auto& b : basis)
                    fcc.atoms.push_back({"C", a * (i + b[0]), a * (j + b[1]), a * (k + b[2])});
    const int n = static_cast<int>(fcc.atoms.size());
    std::vector<std::vector<char>> bonded(static_cast<size_t>(n), std::vector<char>(static_cast<size_t>(n), 0));
    const double nearest = a / std::sqrt(2.0);
    for (int p = 0; p < n; ++p)
        for (int q = p + 1; q < n; ++q) {
            const auto& u = fcc.atoms[static_cast<size_t>(p)];
            const auto& v = fcc.atoms[static_cast<size_t>(q)];
            const double d = std::hypot(u.x - v.x, u.y - v.y, u.z - v.z);
            if (std::fabs(d - nearest) < 1e-6) {
                fcc.bonds.push_back({p, q, 1});
                bonded[static_cast<size_t>(p)][static_cast<size_t>(q)] = 1;
                bonded[static_cast<size_t>(q)][static_cast<size_t>(p)] = 1;
            }
        }
    auto bond = [&bonded](int p, int q) {
        return bonded[static_cast<size_t>(p)][static_cast<size_t>(q)] != 0;
    };
    // Triangles, and four-atom sets that some cycle p-q-r-s-p closes.
    std::vector<std::vector<int>> partners(static_cast<size_t>(n));
    for (const auto& b : fcc.bonds) {
        partners[static_cast<size_t>(b.a)].push_back(b.b);
        partners[static_cast<size_t>(b.b)].push_back(b.a);
    }
    int triangles = 0;
    std::set<std::array<int, 4>> fours;
    for (int p = 0; p < n; ++p)
        for (const int q : partners[static_cast<size_t>(p)])
            for (const int r : partners[static_cast<size_t>(q)]) {
                if (r == p)
                    continue;
                if (p < q && q < r && bond(r, p))
                    ++triangles;
                for (const int t : partners[static_cast<size_t>(r)])
                    if (t != p && t != q && bond(t, p)) {
                        std::array<int, 4> key{p, q, r, t};
                        std::sort(key.begin(), key.end());
                        fours.insert(key);
                    }
            }
    StoreFixture s;
    testmol::add_to_store(*s.atom, fcc);
    Rings& r = *s.atom->rings;
    r.find_small_rings();
    EXPECT_NE(r.limited(), "");
    EXPECT_EQ(r.get_nring3(), triangles);
    EXPECT_EQ(r.get_nring4(), static_cast<int>(fours.size()));
    EXPECT_GT(r.get_nring5(), 0);
    EXPECT_GT(r.get_nring6(), 0);
}
