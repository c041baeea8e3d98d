/*
 * Checks that the atom store stays consistent when deletions leave holes and when it is resized.
 * Tests build a fresh fixture, make atoms and bonds, delete some, and call reseq(), which closes
 * the gaps so that later atoms move to lower indices. Neighbour slots, bond orders and the
 * coordinate-bond list must all follow that renumbering. The last test repeats this on a large
 * random store, mirroring edits in maps keyed by identities that survive the index changes.
 */
#include "model/coordbonds.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

TEST(Compaction, ClosesHolesAndRenumbers)
{
    StoreFixture f;
    Atom& a = *f.atom;
    for (int i = 0; i < 4; ++i)
        a.make_atom("C", i * 1.5, 0, 0);
    a.make_bond(0, 1, 1);
    a.make_bond(2, 3, 2);
    a.make_bond(0, 3, 1);
    // Atoms 2 and 3 become 1 and 2, so the double bond 2-3 is read back as 1-2 and the single bond
    // 0-3 as 0-2. Atom 0 loses its first neighbour, and the remaining one must move into slot 0.
    a.delete_atom(1);
    a.reseq();
    ASSERT_EQ(a.get_natom(), 3);
    EXPECT_EQ(a.get_x(1), 3.0);
    EXPECT_EQ(a.bond_order(1, 2), 2);
    EXPECT_EQ(a.bond_order(0, 2), 1);
    EXPECT_EQ(a.get_iat(0, 0), 2) << "slots are packed";
    EXPECT_EQ(a.get_atomnum(3), 0);
    EXPECT_FALSE(a.get_use(3));

    a.delete_atom(2);  // the last atom: nothing to move
    a.reseq();
    EXPECT_EQ(a.get_natom(), 2);
    EXPECT_EQ(a.count_attachments(0), 0);
}

TEST(Compaction, PacksSlotsInOrder)
{
    StoreFixture f;
    Atom& a = *f.atom;
    for (int i = 0; i < 11; ++i)
        a.make_atom("C", i, 0, 0);
    for (int i = 1; i <= 10; ++i)
        a.make_bond(0, i, 1);
    for (int i : {2, 3, 4, 6, 7, 8, 9})
        a.delete_bond(0, i);
    // bonds left in slots 0, 4 and 9
    a.reseq();
    EXPECT_EQ(a.get_iat(0, 0), 1);
    EXPECT_EQ(a.get_iat(0, 1), 5);
    EXPECT_EQ(a.get_iat(0, 2), 10);
    EXPECT_EQ(a.get_iat(0, 3), -1);
}

// The zinc at 8 is bound to the nitrogen at 7. Deleting atom 3 shifts the pair to 7 and 6 in both
// the coordinate list and the bond table; deleting the ligand must remove the list entry.
TEST(Compaction, RenumbersCoordinateBonds)
{
    for (bool deleteLigand : {false, true}) {
        StoreFixture f;
        Atom& a = *f.atom;
        for (int i = 0; i < 9; ++i)
            a.make_atom(i == 8 ? "Zn" : "N", i * 2.0, 0, 0);
        a.cbonds->make_new_coord_bond(8, 7);
        a.make_bond(8, 7, 9);
        a.delete_atom(deleteLigand ? 7 : 3);
        a.reseq();
        if (deleteLigand) {
            EXPECT_EQ(a.cbonds->get_ncoord(), 0);
        } else {
            ASSERT_EQ(a.cbonds->get_ncoord(), 1);
            int m, l;
            a.cbonds->get_coord_bond(0, m, l);
            EXPECT_EQ(m, 7);
            EXPECT_EQ(l, 6);
            EXPECT_EQ(a.bond_order(7, 6), 9);
        }
    }
}

TEST(Compaction, AllocateKeepsAtoms)
{
    StoreFixture f;
    Atom& a = *f.atom;
    for (int i = 0; i < 4991; ++i)
        a.make_atom("C", i, 0, 0);
    // Joins the two ends of the store, so a resize that lost either the first or the last atom's
    // data would show up.
    a.make_bond(4990, 0, 1);
    a.set_flags(4990, 0x2);
    a.allocate_molecule(12000);
    EXPECT_EQ(a.get_natom(), 4991);
    EXPECT_EQ(a.bond_order(0, 4990), 1);
    EXPECT_EQ(a.get_flags(4990), 0x2);
    EXPECT_EQ(a.get_x(4990), 4990.0);
    EXPECT_FALSE(a.get_use(11999));
}

// Random edits on a 10,000-atom store checked against a plain model of the
// bonds keyed by each atom's identity (kept in its charge).
TEST(Compaction, RandomEditsKeepBondsConsistent)
{
    StoreFixture f;
    Atom& a = *f.atom;
    std::mt19937 rng(12345);
    using Key = std::pair<int, int>;
    std::map<Key, int> bonds;  // identity pair (low, high) -> order
    std::set<Key> coord;
    int nextId = 0;
    // Indices change at reseq(), but the charge travels with its atom, so it serves as a lasting
    // identity.
    auto id = [&](int i) { return static_cast<int>(a.get_charge(i)); };
    auto key = [](int p, int q) { return p < q ? Key{p, q} : Key{q, p}; };
    auto addAtoms = [&](int n) {
        for (int k = 0; k < n; ++k) {
            const bool metal = rng() % 50 == 0;
            a.make_atom(metal ? "Fe" : "C", rng() % 1000, rng() % 1000, rng() % 1000);
            // Relies on make_atom appending at the end. Identities are never reused, so a deleted
            // atom's key can't match a newer atom.
            a.set_charge(a.get_natom() - 1, nextId++);
        }
    };
    auto degree = [&](int i) { return a.count_attachments(i) + 0; };
    // Counts occupied slots rather than summing orders; holes may lie between them, so the whole
    // row is scanned.
    auto full = [&](int i) {
        int n = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            n += a.get_iat(i, s) != -1;
        return n;
    };

    addAtoms(10000);
    for (int round = 0; round < 4; ++round) {
        const int n = a.get_natom();
        std::uniform_int_distribution<int> pick(0, n - 1);
        for (int k = 0; k < 8000; ++k) {
            const int i = pick(rng), j = pick(rng);
            if (i == j || a.get_atomnum(i) == 0 || a.get_atomnum(j) == 0)
                continue;
            // Keeps every atom at six neighbours or fewer, so that a bond is never refused for
            // want of a slot and the model stays in step.
            if (full(i) >= 6 || full(j) >= 6)
                continue;
            const Key kk = key(id(i), id(j));
            const bool isMetal = a.get_atomnum(i) == 26 || a.get_atomnum(j) == 26;
            // A metal pair starts as a coordinate bond of order 9. Picked again, it goes through
            // make_bond below, which must leave the 9 unchanged.
            if (isMetal && !bonds.count(kk)) {
                a.cbonds->make_new_coord_bond(i, j);
                a.make_bond(i, j, 9);
                bonds[kk] = 9;
                coord.insert(kk);
                continue;
            }
            const int order = 1 + static_cast<int>(rng() % 2);
            a.make_bond(i, j, order);
            auto it = bonds.find(kk);
            // Bonding a pair again adds the orders up to a triple bond: 1 + 1 gives 2, 2 + 2 gives
            // 3, and 3 stays 3.
            if (it == bonds.end())
                bonds[kk] = order;
            else if (it->second <= 2)
                it->second = std::min(3, it->second + order);
        }
        (void)degree;
        // Delete bonds, then atoms.
        for (int k = 0; k < 1500; ++k) {
            const int i = pick(rng);
            const int s = static_cast<int>(rng() % MAXNEIGHBOURS);
            const int j = a.get_iat(i, s);
            if (j < 0)
                continue;
            const Key kk = key(id(i), id(j));
            a.delete_bond(i, j);
            auto it = bonds.find(kk);
            // delete_bond takes off one order: 3 becomes 2 and 2 becomes 1, while a single or
            // coordinate bond disappears entirely.
            if (it->second == 9 || it->second == 1) {
                coord.erase(kk);
                bonds.erase(it);
            } else {
                --it->second;
            }
        }
        std::set<int> gone;
        for (int k = 0; k < 1500; ++k) {
            const int i = pick(rng);
            // Deleted atoms remain as holes with atomic number 0 until reseq(), so the same index
            // can be drawn twice.
            if (a.get_atomnum(i) == 0)
                continue;
            // The identity must be read before the atom is deleted.
            gone.insert(id(i));
            a.delete_atom(i);
        }
        for (auto it = bonds.begin(); it != bonds.end();) {
            if (gone.count(it->first.first) || gone.count(it->first.second)) {
                // Erased from coord first, because the key belongs to the map node that the next
                // line frees.
                coord.erase(it->first);
                it = bonds.erase(it);
            } else {
                ++it;
            }
        }
        a.reseq();
        // Done after reseq() so that the list read through get_bond holds the new indices.
        a.generate_bonds();

        // Every atom real, slots packed and symmetric; bonds equal the model.
        std::map<Key, int> seen;
        for (int i = 0; i < a.get_natom(); ++i) {
            ASSERT_NE(a.get_atomnum(i), 0);
            bool hole = false;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = a.get_iat(i, s);
                if (j < 0) {
                    hole = true;
                    continue;
                }
                // Once an empty slot has been seen, no later slot of that atom may be occupied.
                ASSERT_FALSE(hole) << "slots packed";
                ASSERT_LT(j, a.get_natom());
                ASSERT_EQ(a.bond_order(j, i), a.get_bo(i, s));
            }
        }
        for (int b = 0; b < a.get_nbond(); ++b) {
            const BondList bl = a.get_bond(b);
            ASSERT_LT(bl.ia1, bl.ia2);
            seen[key(id(bl.ia1), id(bl.ia2))] = bl.ibo;
        }
        // Comparing whole maps catches missing bonds, extra bonds and wrong orders alike.
        ASSERT_EQ(seen, bonds) << "round " << round;
        std::set<Key> listed;
        for (int k = 0; k < a.cbonds->get_ncoord(); ++k) {
            int p, q;
            a.cbonds->get_coord_bond(k, p, q);
            ASSERT_EQ(a.bond_order(p, q), 9);
            listed.insert(key(id(p), id(q)));
        }
        ASSERT_EQ(listed, coord) << "round " << round;
        // The next round then mixes new atoms with renumbered ones.
        addAtoms(1500);
    }
}
