/*
 * Builds small molecules in a fresh store and checks what each edit does to atoms, bonds and the
 * lists derived from them. Atoms are appended, so a test knows each index from the order of its
 * make_atom calls, and a bond is written into a slot on both of its atoms. Deleting leaves holes
 * that stay counted until reseq() compacts the store, and the bond list is read only after
 * generate_bonds() has been called. The later tests cover the close-contact check, which may ask
 * the user through a prompt, and the rescaling of coordinates to usual bond lengths.
 */
#include "model/coordbonds.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {
// Methane at real geometry: carbon 0, hydrogens 1 to 4.
void methane(Atom& a, double dx = 0)
{
    a.increment_molecule();
    // Taken before the carbon is made, so it is the carbon's index even when the store already
    // holds atoms.
    const int c = a.get_natom();
    a.make_atom("C", dx, 0, 0);
    const double h[4][3] = {{0.629, 0.629, 0.629}, {-0.629, -0.629, 0.629},
                            {-0.629, 0.629, -0.629}, {0.629, -0.629, -0.629}};
    for (const auto& p : h) {
        a.make_atom("H", dx + p[0], p[1], p[2]);
        // The hydrogen just made is the last atom, hence the count less one.
        a.make_bond(c, a.get_natom() - 1, 1);
    }
}
}  // namespace

TEST(Editing, MakeAtomBySymbol)
{
    StoreFixture f;
    Atom& a = *f.atom;
    // The return value matches the atom count after the call, so the refused symbols below give 1
    // again instead of an error code.
    EXPECT_EQ(a.make_atom("CL", 1, 2, 3), 1);
    EXPECT_EQ(a.get_atom_symbol(0), "Cl");
    EXPECT_EQ(a.get_atomnum(0), 17);
    EXPECT_EQ(a.get_tkf_type(0), 12);
    EXPECT_EQ(a.get_mmff_type(0), 12);
    EXPECT_EQ(a.get_opls_type(0), 0);
    EXPECT_DOUBLE_EQ(a.get_radius(0), static_cast<double>(0.99f));
    EXPECT_EQ(a.make_atom("XX", 0, 0, 0), 1);
    EXPECT_EQ(a.make_atom("LP", 0, 0, 0), 1) << "a lone pair is never made by symbol";
    EXPECT_EQ(a.get_natom(), 1);
}

TEST(Editing, MakeTypedAtom)
{
    StoreFixture f;
    Atom& a = *f.atom;
    // The first number is the type and the second selects the typing: 1 sets the TKF type here,
    // while 7 further down sets the MMFF type. Unlike make_atom, this call accepts "LP".
    EXPECT_EQ(a.make_typed_atom(20, 1, 0, 0, 0, "LP"), 1);
    EXPECT_EQ(a.get_atomnum(0), 104);
    EXPECT_EQ(a.get_atomwt(0), 0.0001);
    EXPECT_EQ(a.get_radius(0), 0.3);
    EXPECT_EQ(a.get_tkf_type(0), 20);

    // A name without an element makes no atom (and no hole with types).
    EXPECT_EQ(a.make_typed_atom(5, 7, 0, 0, 0, "Qq"), 1);
    EXPECT_EQ(a.get_natom(), 1);
    EXPECT_EQ(a.get_type(1), 0);
    EXPECT_EQ(a.get_atomnum(1), 0);

    EXPECT_EQ(a.make_typed_atom(37, 7, 1, 0, 0, "C"), 2);
    EXPECT_EQ(a.get_mmff_type(1), 37);
    EXPECT_EQ(a.get_type(1), 37);
    EXPECT_EQ(a.get_atomnum(1), 6);
}

TEST(Editing, BondOrders)
{
    // Repeated calls add their orders up to 3, so {1, 2} gives 3 and {2, 2} gives 3 rather than 4.
    // Order 9, the coordinate bond, is outside that sum: it replaces a single bond, and a later 1
    // does not change it.
    struct Case { std::vector<int> calls; int order; } cases[] = {
        {{1}, 1}, {{1, 1}, 2}, {{1, 1, 1}, 3}, {{1, 1, 1, 1}, 3},
        {{2, 2}, 3},  // orders stop at triple
        {{1, 9}, 9}, {{9, 1}, 9}, {{3, 1}, 3}, {{1, 2}, 3},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        Atom& a = *f.atom;
        a.make_atom("C", 0, 0, 0);
        a.make_atom("C", 1.5, 0, 0);
        for (int o : c.calls)
            a.make_bond(0, 1, o);
        EXPECT_EQ(a.bond_order(0, 1), c.order);
        EXPECT_EQ(a.bond_order(1, 0), c.order) << "a bond is on both atoms";
    }
}

TEST(Editing, BondRefusals)
{
    StoreFixture f;
    Atom& a = *f.atom;
    // Seventeen atoms give atom 0 sixteen possible partners, one more than its fifteen slots.
    for (int i = 0; i < 17; ++i)
        a.make_atom("C", i, 0, 0);
    // A negative index, an index past the atoms and a bond from an atom to itself are all ignored
    // without using up a slot.
    a.make_bond(0, -1, 1);
    a.make_bond(0, 5000, 1);
    a.make_bond(0, 0, 1);
    EXPECT_EQ(a.count_attachments(0), 0);
    for (int i = 1; i <= 15; ++i)
        a.make_bond(0, i, 1);
    EXPECT_EQ(a.count_attachments(0), 15);
    a.make_bond(0, 16, 1);  // no slot left on atom 0: refused on both sides
    EXPECT_EQ(a.bond_order(16, 0), 0);
    EXPECT_EQ(a.count_attachments(16), 0);
}

TEST(Editing, SlotsWithHolesAnywhereInTheRow)
{
    // Bonds taken out of a full row leave holes; the filled-slot mask, the
    // look-ups and a new bond (into the lowest hole) must see every slot,
    // the last four included.
    const std::vector<std::vector<int>> holes = {
        {}, {0}, {14}, {11}, {3, 4, 7, 8}, {10, 11, 12, 13, 14}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
    for (const auto& hole : holes) {
        StoreFixture f;
        Atom& a = *f.atom;
        for (int i = 0; i < 17; ++i)
            a.make_atom("C", i, 0, 0);
        // Made in this order, the bond to atom i lands in slot i - 1. The test relies on this to
        // turn a slot number s into partner s + 1. Atom 16 stays unbonded as the partner for the
        // later bond.
        for (int i = 1; i <= 15; ++i)
            a.make_bond(0, i, 1);
        unsigned expect = all_slots;
        for (int s : hole) {
            // The bonds are single, so one call removes each of them completely and empties the
            // slot on both atoms.
            a.delete_bond(0, s + 1);
            // Bit s stands for slot s, so the hole {3, 4} would clear bits 3 and 4 and leave the
            // others set.
            expect &= ~(1u << s);
        }
        EXPECT_EQ(a.filled_slots(0), expect) << hole.size();
        EXPECT_EQ(a.count_attachments(0), MAXNEIGHBOURS - static_cast<int>(hole.size()));
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const bool filled = (expect >> s) & 1u;
            EXPECT_EQ(a.is_bond(0, s + 1), filled ? 1 : 0) << s;
            EXPECT_EQ(a.bond_order(s + 1, 0), filled ? 1 : 0) << s;
        }
        // A look-up of "no atom" finds an empty slot, as it always has.
        EXPECT_EQ(a.is_bond(0, -1), hole.empty() ? 0 : 1);
        a.make_bond(0, 16, 2);
        if (hole.empty()) {
            EXPECT_EQ(a.bond_order(0, 16), 0) << "no slot left";
        } else {
            // Reached only when there is a hole, since min_element on an empty list returns end(),
            // which must not be dereferenced.
            const int lowest = *std::min_element(hole.begin(), hole.end());
            EXPECT_EQ(a.get_iat(0, lowest), 16);
            EXPECT_EQ(a.get_bo(0, lowest), 2);
            // For the holes {3, 4, 7, 8} eleven single bonds remain, and the new double bond in
            // slot 3 brings the sum to 13.
            EXPECT_EQ(a.count_bond_order(0), MAXNEIGHBOURS - static_cast<int>(hole.size()) + 2);
        }
    }
}

TEST(Editing, DeleteBond)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.make_atom("C", 0, 0, 0);
    a.make_atom("C", 1.3, 0, 0);
    a.make_atom("Fe", 3, 0, 0);
    a.make_bond(0, 1, 2);
    // Each call takes one off the order: the double bond becomes single and keeps its slot. The
    // second call, with the atoms swapped, empties the slot on both sides.
    a.delete_bond(0, 1);
    EXPECT_EQ(a.bond_order(0, 1), 1);
    EXPECT_EQ(a.get_iat(0, 0), 1);
    a.delete_bond(1, 0);
    EXPECT_EQ(a.bond_order(0, 1), 0);
    EXPECT_EQ(a.get_iat(0, 0), -1);
    EXPECT_EQ(a.get_iat(1, 0), -1);

    // A coordinate bond goes whole, with its list entry.
    a.cbonds->make_new_coord_bond(1, 2);
    // The list entry and the order 9 bond are made by separate calls, yet delete_bond removes
    // both. The order goes from 9 straight to 0, not down to 8.
    a.make_bond(1, 2, 9);
    a.delete_bond(1, 2);
    EXPECT_EQ(a.bond_order(1, 2), 0);
    EXPECT_EQ(a.bond_order(2, 1), 0);
    EXPECT_EQ(a.cbonds->get_ncoord(), 0);
}

TEST(Editing, DeleteAtomTakesHydrogensAndLonePairs)
{
    StoreFixture f;
    Atom& a = *f.atom;
    methane(a);
    // The hydrogens go with their carbon, so all five places are blank, but get_natom() still
    // counts them until reseq().
    a.delete_atom(0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.get_atomnum(i), 0) << i;
        EXPECT_EQ(a.count_attachments(i), 0) << i;
    }
    EXPECT_EQ(a.get_natom(), 5) << "holes stay counted until compaction";
    a.reseq();
    EXPECT_EQ(a.get_natom(), 0);

    // Water with two TKF lone pairs: deleting the oxygen leaves no orphans.
    a.init();
    a.make_atom("O", 0, 0, 0);
    a.make_atom("H", 0.96, 0, 0);
    a.make_atom("H", -0.24, 0.93, 0);
    a.make_typed_atom(20, 1, -0.3, -0.3, 0.4, "LP");
    a.make_typed_atom(20, 1, -0.3, -0.3, -0.4, "LP");
    a.make_atom("C", 5, 0, 0);
    for (int i = 1; i <= 4; ++i)
        a.make_bond(0, i, 1);
    // The carbon is a neighbour of the oxygen too, but only hydrogens and lone pairs are taken
    // along. After reseq() it moves from index 5 to index 0.
    a.make_bond(0, 5, 1);
    a.delete_atom(0);
    a.reseq();
    ASSERT_EQ(a.get_natom(), 1);
    EXPECT_EQ(a.get_atomnum(0), 6);
    EXPECT_EQ(a.count_attachments(0), 0) << "the carbon lost its bond to the oxygen";
}

TEST(Editing, AttachmentQueries)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.make_atom("Zn", 0, 0, 0);
    a.make_atom("N", 2, 0, 0);
    a.make_atom("C", 3.4, 0, 0);
    a.make_typed_atom(20, 1, 2, 0.5, 0, "LP");
    a.cbonds->make_new_coord_bond(0, 1);
    a.make_bond(0, 1, 9);
    a.make_bond(1, 2, 2);
    a.make_bond(1, 3, 1);
    // is_bond does not report a coordinate bond, although bond_order returns its 9. Code that
    // needs to see metal contacts cannot rely on is_bond alone.
    EXPECT_EQ(a.is_bond(0, 1), 0);
    EXPECT_EQ(a.bond_order(0, 1), 9);
    // Two atoms form an angle when they share a neighbour, here the nitrogen. The coordinate bond
    // counts for this, and so an atom paired with itself also passes.
    EXPECT_EQ(a.is_angle(0, 2), 1);
    EXPECT_EQ(a.is_angle(2, 2), 1);
    EXPECT_EQ(a.is_angle(2, 0), 1);
    EXPECT_EQ(a.is_bond(1, 2), 1);
    // The nitrogen has three filled slots. The plain count leaves out the zinc and keeps the
    // carbon and the lone pair; the next one drops the lone pair as well.
    EXPECT_EQ(a.count_attachments(1), 2);
    EXPECT_EQ(a.count_attachments_nolp(1), 1);
    EXPECT_EQ(a.count_heavy_attach(1), 2) << "the zinc counts, the lone pair does not";
    // Only the double bond to carbon adds to the sum; the 9 of the zinc and the 1 of the lone pair
    // are left out.
    EXPECT_EQ(a.count_bond_order(1), 2);

    a.generate_bonds();
    // The generated list does hold the coordinate bond and the lone pair's bond, which gives
    // three.
    ASSERT_EQ(a.get_nbond(), 3);
    EXPECT_EQ(a.get_bond(0).ia1, 0);
    EXPECT_EQ(a.get_bond(0).ibo, 9);
    for (int i : {-1, a.get_nbond()}) {
        const BondList b = a.get_bond(i);
        EXPECT_EQ(b.ia1, -1);
        EXPECT_EQ(b.ia2, -1);
        EXPECT_EQ(b.ibo, -1);
    }
}

TEST(Editing, HeteroAndPolarHydrogenLists)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.make_atom("O", 0, 0, 0);   // 0
    a.make_atom("H", 0.96, 0, 0);  // 1 polar
    a.make_atom("C", -1.4, 0, 0);  // 2
    a.make_atom("H", -1.8, 1, 0);  // 3 on carbon
    a.make_atom("H", 9, 9, 9);     // 4 alone
    a.make_atom("S", 5, 0, 0);     // 5
    a.make_bond(0, 1, 1);
    a.make_bond(0, 2, 1);
    a.make_bond(2, 3, 1);
    a.generate_bonds();
    // Carbon is not listed here, only the oxygen and the sulfur. A hydrogen is listed when it sits
    // on such an atom, so 3 on carbon and the unbonded 4 are absent.
    ASSERT_EQ(a.get_nheavy(), 2);
    EXPECT_EQ(a.get_heavyAtom(0), 0);
    EXPECT_EQ(a.get_heavyAtom(1), 5);
    ASSERT_EQ(a.get_nhbond(), 1);
    EXPECT_EQ(a.get_hydrogenAtom(0), 1);
}

TEST(Editing, SetTypesAndDataInPlace)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.make_atom("C", 0, 0, 0);
    a.make_atom("H", 1.1, 0, 0);
    a.make_bond(0, 1, 1);
    f.ff->set_field_type(7);
    // All the types are stored in one call, and the field in force decides which becomes the
    // current one: the 2 under field 7, the 3 under field 9.
    a.set_atomtype(0, 2, 2, 2, 3, 4);
    EXPECT_EQ(a.get_type(0), 2);
    f.ff->set_field_type(9);
    a.set_atomtype(0, 2, 2, 2, 3, 4);
    EXPECT_EQ(a.get_type(0), 3);
    f.ff->set_field_type(8);
    a.set_atomtype(0, 1, 1, 1, 1, 9);
    EXPECT_EQ(a.get_type(0), 3) << "under OPLSUA the current type stays";
    EXPECT_EQ(a.get_oplsua_type(0), 9);

    a.set_flags(1, 0x100);
    // Turning the atom into another element sets one type, clears the MMFF type and drops the
    // flags set just before.
    a.set_atomdata(1, 11, 9, 18.998, "F");
    EXPECT_EQ(a.get_atomnum(1), 9);
    EXPECT_EQ(a.get_tkf_type(1), 11);
    EXPECT_EQ(a.get_mmff_type(1), 0);
    EXPECT_EQ(a.get_flags(1), 0);
    EXPECT_EQ(a.bond_order(0, 1), 1) << "bonds stay";
}

TEST(Editing, BumpCheck)
{
    {
        StoreFixture f;
        RecordingPrompt p;
        f.atom->make_atom("C", 0, 0, 0);
        // The distance is the sum of the three axis differences, and below 0.5 is too close. Here
        // 0.49 fails the check, but a single pair raises no question.
        f.atom->make_atom("C", 0.49, 0, 0);
        f.atom->make_atom("C", 3, 0, 0);
        EXPECT_FALSE(f.atom->bump_check());
        EXPECT_TRUE(p.asked.empty());
    }
    {
        StoreFixture f;
        RecordingPrompt p;
        for (int i = 0; i < 11; ++i) {
            f.atom->make_atom("C", i * 5.0, 0, 0);
            // Each pair is 0.2 + 0.1 + 0.1 = 0.4 apart and 5 away from the next. Eleven pairs pass
            // the limit of ten, so one question is asked, naming the first three.
            f.atom->make_atom("C", i * 5.0 + 0.2, 0.1, 0.1);
        }
        EXPECT_FALSE(f.atom->bump_check());
        ASSERT_EQ(p.asked.size(), 1u);
        EXPECT_EQ(p.asked[0].title, "Atoms too Close");
        EXPECT_EQ(p.asked[0].text,
                  "More than 10 atoms are too close for this structure to be processed! See "
                  "Atoms: 0 : 1\n Atoms: 2 : 3\n Atoms: 4 : 5\n");
    }
    {
        StoreFixture f;
        methane(*f.atom);
        EXPECT_TRUE(f.atom->bump_check());
    }
}

TEST(Editing, AverageBondLengths)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.make_atom("C", 0, 0, 0);
    a.make_atom("C", 100, 0, 0);
    a.make_atom("H", 100, 50, 0);
    a.make_bond(0, 1, 1);
    a.make_bond(1, 2, 1);
    a.average_bondlengths();
    // The scale comes from the C-C bond alone: 100 becomes 1.53, a factor of 0.0153, which takes
    // the hydrogen's y from 50 to 0.765. Averaging in the C-H bond would give other numbers.
    EXPECT_NEAR(a.get_x(1), 1.53, 1e-12);
    EXPECT_NEAR(a.get_y(2), 0.765, 1e-12);

    a.init();
    a.make_atom("H", 1, 2, 3);
    a.make_atom("H", 1, 2, 4);
    a.make_bond(0, 1, 1);
    a.average_bondlengths();
    // Without a C-C bond, a length of 1 is scaled to 1.2. The factor applies to coordinates from
    // the origin, so z goes from 4 to 4.8, not to 3 + 1.2.
    EXPECT_DOUBLE_EQ(a.get_z(1), 4.8);

    a.init();
    a.make_atom("C", 2, 0, 0);
    a.average_bondlengths();
    EXPECT_EQ(a.get_x(0), 2.0) << "one atom is left alone";
}

// The close-contact check finds exactly the pairs an all-pairs sweep finds, in
// the same order, whatever the cell boundaries.
TEST(Editing, BumpCheckMatchesAllPairs)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> box(-6.0, 6.0), near(-0.3, 0.3);
    for (int trial = 0; trial < 40; ++trial) {
        StoreFixture f;
        RecordingPrompt p;
        Atom& a = *f.atom;
        const int n = 60 + trial * 5;
        for (int i = 0; i < n; ++i) {
            // About one atom in six is put next to an earlier one, up to 0.3 off on each axis, so
            // that trials contain pairs on both sides of the 0.5 limit.
            if (i > 0 && rng() % 6 == 0) {
                const int k = static_cast<int>(rng() % static_cast<unsigned>(a.get_natom()));
                a.make_atom("C", a.get_x(k) + near(rng), a.get_y(k) + near(rng), a.get_z(k) + near(rng));
            } else {
                a.make_atom("C", box(rng), box(rng), box(rng));
            }
        }
        std::vector<QString> want;
        // Eleven pairs are enough to know that the limit of ten is passed, so both loops stop
        // there.
        for (int i = 0; i < n && want.size() < 11; ++i)
            for (int j = i + 1; j < n && want.size() < 11; ++j) {
                const double d = std::fabs(a.get_x(i) - a.get_x(j)) + std::fabs(a.get_y(i) - a.get_y(j)) +
                                 std::fabs(a.get_z(i) - a.get_z(j));
                if (d < 0.5)
                    want.push_back(QStringLiteral("Atoms: %1 : %2").arg(i).arg(j));
            }
        // With one to ten pairs the check fails without asking; the question comes only beyond
        // ten.
        EXPECT_EQ(a.bump_check(), want.empty()) << trial;
        if (want.size() > 10) {
            ASSERT_EQ(p.asked.size(), 1u);
            EXPECT_TRUE(p.asked[0].text.contains(want[0] + "\n " + want[1] + "\n " + want[2]));
        } else {
            EXPECT_TRUE(p.asked.empty());
        }
    }
}
