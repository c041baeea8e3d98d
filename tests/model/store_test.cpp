#include "support/store_fixture.h"
#include "model/atom.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

TEST(Store, StateAfterConstructionAndInit)
{
    StoreFixture f;
    Atom& a = *f.atom;
    EXPECT_EQ(a.get_natom(), 0);
    EXPECT_EQ(a.get_maxatom(), 5000);
    EXPECT_EQ(a.get_struct_title(), "untitled");
    EXPECT_EQ(a.get_struct_energy(), 9999.9);
    EXPECT_EQ(a.get_struct_forcefield(), "MMFF94");
    EXPECT_EQ(a.get_clickmode(), 4);
    EXPECT_EQ(a.get_last_atom(), -1);
    EXPECT_EQ(a.get_current_type(), 1);
    EXPECT_EQ(a.get_nselatom(), 0);
    EXPECT_EQ(a.get_nmolecule(), -1);
    EXPECT_TRUE(a.get_use(0));
    EXPECT_TRUE(a.get_use(4999));
    EXPECT_EQ(a.get_iat(17, 14), -1);
    // The empty store's view box is a 7 Å cube.
    EXPECT_DOUBLE_EQ(a.get_xrange(), 7.0);
    EXPECT_DOUBLE_EQ(a.get_mol_radius(), 3.5);
    EXPECT_EQ(a.normal_vector(), Atom::Vec3(0, 0, 1));
}

TEST(Store, ForceFieldNames)
{
    StoreFixture f;
    struct Case { int id; const char* name; } cases[] = {
        {1, "TKF"}, {3, "MM3"}, {7, "MMFF94"}, {8, "United Atom"}, {9, "OPLSAA"}, {10, "MMFF94"},
    };
    for (const Case& c : cases) {
        f.atom->set_struct_forcefield(c.id);
        EXPECT_EQ(f.atom->get_struct_forcefield(), c.name) << c.id;
    }
}

static void fill(Atom& a, int n)
{
    for (int i = 0; i < n; ++i)
        a.make_atom("C", i * 0.01, 0, 0);
}

TEST(Store, GrowsWithFewerThanTenFreeSlots)
{
    StoreFixture f;
    Atom& a = *f.atom;
    fill(a, 4990);
    a.make_atom("N", 1, 2, 3);
    EXPECT_EQ(a.get_maxatom(), 5000) << "4990 atoms leave 10 free slots";

    StoreFixture g;
    Atom& b = *g.atom;
    fill(b, 4990);
    b.make_bond(0, 4989, 2);
    b.set_flags(4989, 0x4);
    b.make_atom("O", 5, 6, 7);  // 4991 atoms now
    EXPECT_EQ(b.get_maxatom(), 5000);
    b.make_atom("S", 8, 9, 10);
    EXPECT_EQ(b.get_maxatom(), 10000);
    EXPECT_EQ(b.get_natom(), 4992);
    EXPECT_EQ(b.get_atomnum(4990), 8);
    EXPECT_EQ(b.get_z(4990), 7.0);
    EXPECT_EQ(b.get_atomnum(4991), 16);
    EXPECT_EQ(b.bond_order(4989, 0), 2);
    EXPECT_EQ(b.get_flags(4989), 0x4);
    EXPECT_FALSE(b.get_use(5000));
    EXPECT_FALSE(b.get_use(9999));
    EXPECT_EQ(b.get_atomnum(9999), 0);
    EXPECT_EQ(b.get_iat(9999, 0), -1);
}

TEST(Store, AStoreMadeSmallGrowsAndKeepsItsAtoms)
{
    StoreFixture f;
    Atom a(f.params.get(), f.ff.get(), 40);
    a.init();
    EXPECT_EQ(a.get_maxatom(), 40);
    EXPECT_TRUE(a.get_use(39));
    fill(a, 100);
    a.make_bond(0, 99, 2);
    EXPECT_GE(a.get_maxatom(), 110);
    EXPECT_EQ(a.get_natom(), 100);
    EXPECT_EQ(a.get_atomnum(30), a.get_atomnum(0));
    EXPECT_EQ(a.bond_order(99, 0), 2);
    EXPECT_EQ(a.get_iat(a.get_maxatom() - 1, 0), -1);
}

TEST(Store, InitShrinksOnlyAboveFourThousandNineHundredNinetyNine)
{
    StoreFixture f;
    Atom& a = *f.atom;
    fill(a, 6000);
    EXPECT_EQ(a.get_maxatom(), 10000);
    a.init();
    EXPECT_EQ(a.get_maxatom(), 5000);
    EXPECT_EQ(a.get_natom(), 0);

    fill(a, 6000);
    for (int i = 5999; i >= 4000; --i)
        a.delete_atom(i);
    a.reseq();
    EXPECT_EQ(a.get_natom(), 4000);
    a.init();
    EXPECT_EQ(a.get_maxatom(), 10000);
    EXPECT_EQ(a.get_atomnum(0), 0);
    EXPECT_TRUE(a.get_use(9999));
}

TEST(Store, FlagsSelectionsAndUserCharges)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.make_atom("C", 0, 0, 0);
    a.set_flags(0, 0x4);
    a.clear_flags(0, 0x1);
    EXPECT_EQ(a.get_flags(0), 0x4);
    a.set_flags(0, 0x100 | 0x1);
    a.clear_flags(0, 0x4);
    EXPECT_EQ(a.get_flags(0), 0x101);
    a.zero_flags(0);
    EXPECT_EQ(a.get_flags(0), 0);

    a.add_user_charge(0, 1);
    a.add_user_charge(0, -1);
    ASSERT_EQ(a.get_nuser_charge(), 2);
    EXPECT_EQ(a.get_user_charge(1).ib, -1);

    a.add_selatom(0);
    a.add_selbnd({0, 1});
    EXPECT_EQ(a.get_nselatom(), 1);
    EXPECT_EQ(a.get_selbnd(0).ib, 1);
    a.init();
    EXPECT_EQ(a.get_nuser_charge(), 0);
    EXPECT_EQ(a.get_nselatom(), 0);
    EXPECT_EQ(a.get_nselbnd(), 0);
}

TEST(Store, ElementColours)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.set_atom_color(5, 0.5, 0.5, 0.5);
    double r = 0, g = 0, b = 0;
    a.get_atom_colorF(5, r, g, b);
    EXPECT_DOUBLE_EQ(r, 0.5);
    EXPECT_EQ(a.get_atom_rgba(5), (std::array<double, 4>{0.5, 0.5, 0.5, 1.0}));

    // A colour from the settings: kept as given, drawn as shown.
    a.restore_atom_color(0, {1.0, 1.0, 1.0, 0.5}, {1.0f, 0.25f, 1.0f});
    a.get_atom_colorF(0, r, g, b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.25);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(a.get_atom_rgba(0), (std::array<double, 4>{1.0, 1.0, 1.0, 0.5}));

    a.set_atom_color(104, 0.1, 0.2, 0.3);
    a.set_atom_color(-1, 0.1, 0.2, 0.3);
    r = g = b = -1;
    a.get_atom_colorF(104, r, g, b);
    EXPECT_EQ(r, -1);

    struct Case { int atnum, index; } cases[] = {
        {6, 3}, {1, 7}, {0, 7}, {103, 7}, {104, 7}, {17, 2}, {53, 6}, {51, 9}, {5, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.get_atom_color(c.atnum), c.index) << c.atnum;
}

// Every field of slot i as an empty slot holds it (use flags apart).
static void expect_empty_slot(const Atom& a, int i)
{
    EXPECT_EQ(a.get_atom_symbol(i), "");
    EXPECT_EQ(a.get_residue_name(i), "");
    EXPECT_EQ(a.get_residue_number(i), 0);
    EXPECT_EQ(a.get_atomnum(i), 0);
    EXPECT_EQ(a.get_x(i), 0.0);
    EXPECT_EQ(a.get_charge(i), 0.0);
    EXPECT_EQ(a.get_energy(i), 0.0);
    EXPECT_EQ(a.get_tclass(i), 0);
    EXPECT_EQ(a.get_formal_charge(i), 0);
    EXPECT_EQ(a.get_type(i), 0);
    EXPECT_EQ(a.get_mmff_type(i), 0);
    EXPECT_EQ(a.get_flags(i), 0);
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        EXPECT_EQ(a.get_iat(i, s), -1);
        EXPECT_EQ(a.get_bo(i, s), 0);
    }
}

TEST(Store, InitEmptiesEverySlotAFilledStoreUsed)
{
    StoreFixture f;
    Atom& a = *f.atom;
    for (int i = 0; i < 40; ++i)
        a.make_atom(i % 2 ? "C" : "Cl", i, 0.5 * i, -i);
    a.make_bond(0, 1, 2);
    for (int i = 0; i < 40; ++i) {
        a.set_charge(i, 0.1);
        a.set_energy(i, 1.0);
        a.set_use(i, false);
        a.set_type(i, 7);
        a.set_mmff_type(i, 7);
        a.set_flags(i, 1);
    }
    a.set_x(4999, 3.0);
    a.init();
    EXPECT_EQ(a.get_natom(), 0);
    for (int i : {0, 1, 2, 39, 40, 4999}) {
        SCOPED_TRACE(i);
        expect_empty_slot(a, i);
        EXPECT_TRUE(a.get_use(i));
    }
}

TEST(Store, ShrunkStoreGrowsBackIntoEmptySlots)
{
    StoreFixture f;
    Atom& a = *f.atom;
    const int n = 6000;
    for (int i = 0; i < n; ++i) {
        a.make_atom(i % 2 ? "C" : "O", i * 0.5, 1.0, -1.0);
        a.set_residue(i, "A residue name longer than fifteen", 12);
        a.set_charge(i, 0.25);
        a.set_energy(i, 3.0);
        a.set_tclass(i, 4);
        a.set_formal_charge(i, -1);
        a.set_mmff_type(i, 7);
        a.set_flags(i, 1);
    }
    for (int i = 0; i + 1 < n; i += 2)
        a.make_bond(i, i + 1, 2);
    a.init();  // more than 4999 atoms: the store shrinks back to 5000 slots
    ASSERT_EQ(a.get_maxatom(), 5000);
    a.allocate_molecule(3 * n);
    ASSERT_EQ(a.get_maxatom(), 3 * n);
    for (int i : {0, 1, 4999, 5000, 5999, 6000, 3 * n - 1}) {
        SCOPED_TRACE(i);
        expect_empty_slot(a, i);
    }
    // Atoms made into the grown store start from empty slots too.
    ASSERT_EQ(a.make_atom("N", 1, 2, 3), 1);
    EXPECT_EQ(a.get_residue_name(0), "");
    EXPECT_EQ(a.get_iat(0, 0), -1);
    EXPECT_EQ(a.get_charge(0), 0.0);
    // Grown again past the size whose arrays share one block: the atom is
    // kept, every other slot is empty.
    a.allocate_molecule(6 * n);
    ASSERT_EQ(a.get_maxatom(), 6 * n);
    EXPECT_EQ(a.get_atomnum(0), 7);
    EXPECT_EQ(a.get_z(0), 3.0);
    for (int i : {1, 3 * n - 1, 3 * n, 6 * n - 1}) {
        SCOPED_TRACE(i);
        expect_empty_slot(a, i);
    }
}

TEST(Store, ClosePairsAreEveryPairUnderHalfAnAngstromInOrder)
{
    // Small and large stores (the large through the cell grid), atoms on a
    // lattice with some moved next to another; holes of deleted atoms count
    // as no atoms.
    for (int n : {30, 600}) {
        SCOPED_TRACE(n);
        StoreFixture f;
        Atom& a = *f.atom;
        for (int i = 0; i < n; ++i)
            a.make_atom("C", 1.1 * (i % 9), 1.3 * ((i / 9) % 9), 1.2 * (i / 81));
        for (int i = 5; i < n; i += 7) {
            const int host = (i * 13) % n;
            if (host == i)
                continue;
            a.set_x(i, a.get_x(host) + 0.1 * (i % 3));
            a.set_y(i, a.get_y(host) - 0.12);
            a.set_z(i, a.get_z(host) + 0.2);
        }
        a.set_atomnum(3, 0);
        std::vector<PAIR> expect;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                if (a.get_atomnum(i) == 0 || a.get_atomnum(j) == 0)
                    continue;
                const double d = std::fabs(a.get_x(i) - a.get_x(j)) +
                                 std::fabs(a.get_y(i) - a.get_y(j)) +
                                 std::fabs(a.get_z(i) - a.get_z(j));
                if (d < 0.5)
                    expect.push_back({i, j});
            }
        ASSERT_GE(expect.size(), 2u);
        const std::vector<PAIR> got = a.close_pairs();
        ASSERT_EQ(got.size(), expect.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].ia, expect[k].ia);
            EXPECT_EQ(got[k].ib, expect[k].ib);
        }
        const std::vector<PAIR> first = a.close_pairs(1);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].ia, expect[0].ia);
        EXPECT_EQ(first[0].ib, expect[0].ib);
    }
}

namespace {

// Everything a slot holds, as text.
std::string slot_text(const Atom& a, int i)
{
    std::string s = a.get_atom_symbol(i) + ' ' + std::to_string(a.get_atomnum(i)) + ' ' +
                    std::to_string(a.get_molecule(i)) + ' ' + std::to_string(a.get_flags(i)) +
                    ' ' + std::to_string(a.get_type(i)) + ' ' + std::to_string(a.get_tkf_type(i)) +
                    ' ' + std::to_string(a.get_mm3_type(i)) + ' ' +
                    std::to_string(a.get_mmff_type(i)) + ' ' + std::to_string(a.get_opls_type(i)) +
                    ' ' + std::to_string(a.get_oplsua_type(i)) + ' ' +
                    std::to_string(a.get_tclass(i)) + ' ' + std::to_string(a.get_use(i));
    for (double v : {a.get_x(i), a.get_y(i), a.get_z(i), a.get_atomwt(i), a.get_energy(i),
                     a.get_charge(i), a.get_radius(i)})
        s += ' ' + std::to_string(v);
    for (int k = 0; k < MAXNEIGHBOURS; ++k)
        s += ' ' + std::to_string(a.get_iat(i, k)) + ':' + std::to_string(a.get_bo(i, k));
    return s;
}

// The first slot, of all the store holds, that differs from the same slot of
// a store that was only made and emptied; -1 when none does.
int first_unlike_new(const Atom& a)
{
    StoreFixture fresh;
    if (a.get_maxatom() != fresh.atom->get_maxatom())
        return -2;
    for (int i = 0; i < a.get_maxatom(); ++i)
        if (slot_text(a, i) != slot_text(*fresh.atom, i))
            return i;
    return -1;
}

void make_chain(Atom& a, int n)
{
    const int from = a.get_natom();
    for (int i = 0; i < n; ++i) {
        a.make_atom(i % 3 ? "C" : "N", 1.5 * i, 0.1 * i, 0.0);
        if (i > 0)
            a.make_bond(from + i - 1, from + i, 1 + i % 2);
    }
}

}  // namespace

// However the store was used since it was last emptied, emptying it again
// leaves every slot as a new store's, also those a caller wrote above the
// atoms, those a taken-back change filled and those of a grown store.
TEST(Store, InitLeavesEverySlotAsANewStoresAfterAnyUse)
{
    struct Case {
        const char* what;
        void (*use)(Atom&);
    };
    const Case cases[] = {
        {"a structure, then a smaller one", [](Atom& a) {
             make_chain(a, 60);
             for (int i = 0; i < 60; ++i) {
                 a.set_charge(i, -0.2);
                 a.set_energy(i, 3.0);
                 a.set_tclass(i, 4);
                 a.set_use(i, false);
                 a.set_atomtype(i, 1, 2, 3, 4, 5);
             }
             a.init();
             make_chain(a, 12);
         }},
        {"a bond to a slot above the atoms", [](Atom& a) {
             make_chain(a, 5);
             a.make_bond(2, 731, 2);
         }},
        {"values written above the atoms", [](Atom& a) {
             make_chain(a, 5);
             a.set_charge(900, 0.5);
             a.set_use(1200, false);
             a.set_iat(1300, 3, 7);
             a.set_atomdata(1400, 6, 6, 12.0, "C");
             a.set_atom_symbol(1500, "Xx");
         }},
        {"a change taken back", [](Atom& a) {
             make_chain(a, 8);
             const Atom::Saved before = a.save_store();
             make_chain(a, 300);
             a.set_flags(2000, 0x4);
             a.restore_store(before);
         }},
        {"a change that emptied the store, taken back", [](Atom& a) {
             make_chain(a, 40);
             const Atom::Saved before = a.save_store();
             a.init();
             make_chain(a, 900);
             a.restore_store(before);
         }},
        {"a copy of the atoms put back", [](Atom& a) {
             make_chain(a, 30);
             const Atom::Snapshot s = a.take_snapshot();
             for (int i = 29; i >= 20; --i)
                 a.delete_atom(i);
             a.reseq();
             std::vector<int> kept(static_cast<std::size_t>(a.get_natom()));
             for (std::size_t j = 0; j < kept.size(); ++j)
                 kept[j] = static_cast<int>(j);
             ASSERT_TRUE(a.put_snapshot(s, kept));
         }},
        {"atoms deleted and the holes closed", [](Atom& a) {
             make_chain(a, 50);
             for (int i = 10; i < 20; ++i)
                 a.delete_atom(i);
             a.reseq();
         }},
        {"a store grown past its first block, then under 5,000 atoms", [](Atom& a) {
             make_chain(a, 5200);
             for (int i = 5199; i >= 4000; --i)
                 a.delete_atom(i);
             a.reseq();
         }},
        {"a store grown past 4,999 atoms", [](Atom& a) { make_chain(a, 5200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        Atom& a = *f.atom;
        c.use(a);
        a.init();
        if (a.get_maxatom() > 5000) {
            // A store kept at its grown size: its slots are all emptied.
            for (int i = 0; i < a.get_maxatom(); ++i)
                ASSERT_EQ(slot_text(a, i), slot_text(a, a.get_maxatom() - 1)) << i;
            EXPECT_TRUE(a.get_use(a.get_maxatom() - 1));
            EXPECT_EQ(a.get_iat(a.get_maxatom() - 1, 0), -1);
        } else {
            EXPECT_EQ(first_unlike_new(a), -1);
        }
        // And once more after a second structure.
        make_chain(a, 25);
        a.make_bond(3, 1600, 1);
        a.init();
        if (a.get_maxatom() == 5000)
            EXPECT_EQ(first_unlike_new(a), -1);
        else
            EXPECT_EQ(slot_text(a, 1600), slot_text(a, a.get_maxatom() - 1));
    }
}

// Bond orders are held a byte each: the orders the program uses (a broken
// bond's -1 of the movie, single to triple, 9 for a coordination bond) come
// back as given, a bond made with a larger order is triple, and a number
// set beyond a byte stays beyond the others instead of wrapping round to
// another order.
TEST(Store, BondOrdersKeepTheirValues)
{
    StoreFixture f;
    Atom& a = *f.atom;
    for (int i = 0; i < 4; ++i)
        a.make_atom("C", 1.5 * i, 0.0, 0.0);
    a.make_bond(0, 1, 9);
    a.make_bond(1, 2, 3);
    a.make_bond(2, 3, 300);
    EXPECT_EQ(a.bond_order(0, 1), 9);
    EXPECT_EQ(a.bond_order(1, 2), 3);
    EXPECT_EQ(a.bond_order(3, 2), 3);
    const struct {
        int given, held;
    } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {9, 9}, {127, 127}, {128, 127},
                 {256, 127}, {-129, -128}, {-100000, -128}};
    for (const auto& c : cases) {
        a.set_bo(0, 0, c.given);
        EXPECT_EQ(a.get_bo(0, 0), c.held) << c.given;
    }
}
