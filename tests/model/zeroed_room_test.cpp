// The store's arrays grow into room that reads as zero: whatever the arrays
// held before they shrank, were copied over or made anew, the slots they grow
// into are empty, and the names they hold keep every character.
#include "support/store_fixture.h"
#include "model/atom.h"
#include "model/largearrays.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(ZeroedArray, GrowsIntoZerosAfterEveryWayOfShrinking)
{
    using largearrays::ZeroedArray;
    // Large enough for the room mapped from the system, and small.
    for (std::size_t n : {std::size_t(40), std::size_t(300000)}) {
        SCOPED_TRACE(n);
        ZeroedArray<int> v;
        v.resize(n, 7);
        for (std::size_t i : {std::size_t(0), n / 2, n - 1})
            EXPECT_EQ(v[i], 7);
        v.resize(n / 4);
        v.resize(n);
        EXPECT_EQ(v[n / 4 - 1], 7);
        EXPECT_EQ(v[n / 4], 0) << "grown back after a resize down";
        EXPECT_EQ(v[n - 1], 0);

        ZeroedArray<int> shorter;
        shorter.resize(3, 5);
        v.resize(n, 9);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = 9;
        v = shorter;
        v.resize(n);
        EXPECT_EQ(v[2], 5);
        EXPECT_EQ(v[3], 0) << "grown back after a shorter copy";
        EXPECT_EQ(v[n - 1], 0);

        for (std::size_t i = 0; i < n; ++i)
            v[i] = 4;
        const std::vector<int> few{1, 2};
        v.assign(few.begin(), few.end());
        v.resize(n);
        EXPECT_EQ(v[1], 2);
        EXPECT_EQ(v[2], 0) << "grown back after assigning fewer";

        for (std::size_t i = 0; i < n; ++i)
            v[i] = 6;
        v.remake(5, 2 * n);
        EXPECT_EQ(v.size(), 2 * n);
        EXPECT_EQ(v[4], 6);
        EXPECT_EQ(v[5], 0) << "room made anew keeps only the first elements";
        EXPECT_EQ(v[2 * n - 1], 0);

        ZeroedArray<std::array<int, 3>> slots;
        slots.resize(n, {-1, -1, -1});
        EXPECT_EQ(slots[n - 1][2], -1) << "a value other than zero is written";
        slots.resize(1);
        slots.resize(n);
        EXPECT_EQ(slots[n - 1][0], 0);
    }
}

// Arrays in slices of one shared block behave as arrays with room of their
// own: zero where nothing was written, copies independent, the block kept
// while any array holds a slice of it, room of their own once it is used up.
TEST(ZeroedArray, SlicesOfASharedBlockActAsRoomOfTheirOwn)
{
    using largearrays::SharedRoom;
    using largearrays::ZeroedArray;
    EXPECT_EQ(SharedRoom::make(100000), nullptr) << "too small to share";
    const std::size_t n = 300000;
    auto room = SharedRoom::make(SharedRoom::slice_bytes(n * sizeof(int)) +
                                 SharedRoom::slice_bytes(n * sizeof(std::array<double, 3>)));
    ASSERT_NE(room, nullptr);
    ZeroedArray<int> a;
    a.resize(10, 3);
    a.remake_in(room, 10, n);
    ZeroedArray<std::array<double, 3>> b;
    b.remake_in(room, 0, n);
    ZeroedArray<int> c;
    c.remake_in(room, 0, n);  // the block is used up: room of its own
    ASSERT_EQ(a.size(), n);
    ASSERT_EQ(b.size(), n);
    ASSERT_EQ(c.size(), n);
    EXPECT_EQ(a[9], 3);
    EXPECT_EQ(a[10], 0);
    EXPECT_EQ(a[n - 1], 0);
    EXPECT_EQ(b[n - 1][2], 0.0);
    EXPECT_NE(static_cast<const void*>(a.data() + n), static_cast<const void*>(c.data()));
    room.reset();
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = 1;
        b[i] = {2.0, 2.0, 2.0};
        c[i] = 4;
    }
    EXPECT_EQ(a[n - 1], 1) << "the slices do not overlap";
    EXPECT_EQ(b[0][0], 2.0);

    ZeroedArray<int> copy = a;
    copy[0] = 8;
    EXPECT_EQ(a[0], 1);
    a.resize(5);
    a.resize(n);
    EXPECT_EQ(a[4], 1);
    EXPECT_EQ(a[5], 0) << "grown back in its slice after a resize down";
    a.remake(3, 2 * n);
    EXPECT_EQ(a[2], 1);
    EXPECT_EQ(a[3], 0);
    EXPECT_EQ(b[n - 1][1], 2.0) << "the block stays while a slice of it is held";
    ZeroedArray<std::array<double, 3>> moved = std::move(b);
    b.clear();
    EXPECT_EQ(moved[n - 1][0], 2.0);
    EXPECT_EQ(copy[n - 1], 1);
}

TEST(Store, NamesOfAnyLengthKeepEveryCharacter)
{
    StoreFixture f;
    Atom& a = *f.atom;
    const std::vector<std::string> names = {
        "", "C", "Cl", "HOH", "fifteen chars..", "sixteen chars...",
        std::string("nul\0inside", 10), "a residue name well past sixteen characters",
        std::string(200, 'x')};
    for (std::size_t k = 0; k < names.size(); ++k) {
        a.make_atom("C", double(k), 0, 0);
        a.set_atom_symbol(int(k), names[k]);
        a.set_residue(int(k), names[names.size() - 1 - k], int(k));
    }
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(a.get_atom_symbol(int(k)), names[k]) << k;
            EXPECT_EQ(a.get_residue_name(int(k)), names[names.size() - 1 - k]) << k;
        }
    };
    check("as set");
    const Atom::Saved saved = a.save_store();
    const Atom::Snapshot snap = a.take_snapshot();
    for (std::size_t k = 0; k < names.size(); ++k) {
        a.set_atom_symbol(int(k), "Zz");
        a.set_residue(int(k), "other residue name, long as well", 0);
    }
    a.restore_store(saved);
    check("restored from a saved store");
    for (std::size_t k = 0; k < names.size(); ++k)
        a.set_atom_symbol(int(k), "Q");
    std::vector<int> kept;
    for (int i = 0; i < a.get_natom(); ++i)
        kept.push_back(i);
    ASSERT_TRUE(a.put_snapshot(snap, kept));
    check("put back from a copy");

    // Compaction moves an atom's names into the hole before it.
    a.delete_atom(0);
    a.reseq();
    ASSERT_EQ(a.get_natom(), int(names.size()) - 1);
    for (std::size_t k = 1; k < names.size(); ++k) {
        EXPECT_EQ(a.get_atom_symbol(int(k) - 1), names[k]) << k;
        EXPECT_EQ(a.get_residue_name(int(k) - 1), names[names.size() - 1 - k]) << k;
    }
}

// A stretch of atom numbers moved: every length about the four-lane runs,
// empty slots kept or moved, the bound met at each place, against the
// plain sum of each entry.
TEST(MovedInts, EveryEntryMovedAndTheBoundSeenAtEveryPlace)
{
    struct Case {
        bool zeroStays;
        int delta;
    };
    const Case cases[] = {{true, 7}, {false, 7}, {true, -3}, {false, 1 << 20}};
    for (const Case& c : cases)
        for (std::size_t count = 0; count <= 13; ++count) {
            std::vector<int> in(count);
            for (std::size_t k = 0; k < count; ++k)
                in[k] = k % 3 == 0 ? 0 : int(100 + 5 * k);
            const int top = count ? *std::max_element(in.begin(), in.end()) : 0;
            for (const int limit : {top + 1, top}) {
                std::vector<int> out(count, -99);
                const bool below =
                    largearrays::moved_ints(out.data(), in.data(), count, c.delta, c.zeroStays, limit);
                bool want = true;
                for (std::size_t k = 0; k < count; ++k) {
                    want = want && in[k] < limit;
                    const int moved = c.zeroStays && in[k] == 0 ? 0 : in[k] + c.delta;
                    EXPECT_EQ(out[k], moved) << count << " entries, entry " << k;
                }
                EXPECT_EQ(below, want) << count << " entries, limit " << limit;
            }
        }
}
