// The Edit menu in the real main window: copy and paste of picked atoms and
// of a double-clicked molecule, cut, the messages of commands without their
// input, Erase, Epimer on a real stereocentre and Orient XY Plane.

#include "pick_fixture.h"

#include "compute/compute.h"
#include "model/fix.h"
#include "params/field.h"
#include "view/ui/glwidget.h"

#include <QAction>

#include <algorithm>
#include <map>

namespace {

// One atom's six type numbers, one per typing scheme the structure store keeps. They are compared
// as a set, so a paste that loses or recomputes a single one of them is caught.
struct Types {
    int type, tkf, mm3, mmff, opls, oplsua;
    bool operator==(const Types& o) const
    {
        return type == o.type && tkf == o.tkf && mm3 == o.mm3 && mmff == o.mmff &&
               opls == o.opls && oplsua == o.oplsua;
    }
};

// The values must stay in the declaration order of Types. All six are plain ints, so a swapped
// pair would still compile and the comparisons would then report the wrong scheme.
Types typesOf(const Atom& a, int i)
{
    return {a.get_type(i),      a.get_tkf_type(i),  a.get_mm3_type(i),
            a.get_mmff_type(i), a.get_opls_type(i), a.get_oplsua_type(i)};
}

}  // namespace

// Adds nothing of its own; it gives these tests their own suite name on top of the picking
// helpers.
class EditTest : public PickTest {};

TEST_F(EditTest, CopyOfThreeChainAtomsPastesThemBondedAboveInANewMolecule)
{
    start();
    openFile(fixture("caffeine.sdf"));
    ASSERT_EQ(atom().get_natom(), 24);
    // The methyl carbon, its ring nitrogen and the next ring carbon.
    pick({0, 1, 2});
    trigger("&Copy");
    // Copy uses up the picks, so a later command does not act on them by accident.
    EXPECT_EQ(atom().get_nselatom(), 0);
    ASSERT_EQ(window->get_paste_atoms().size(), 3u);

    // The extent in y is measured on the three copied atoms, not on the whole molecule, because
    // the paste offset depends on the copied atoms alone.
    double ymax = -1e9, ymin = 1e9;
    for (int i : {0, 1, 2}) {
        ymax = std::max(ymax, atom().get_y(i));
        ymin = std::min(ymin, atom().get_y(i));
    }
    // get_nmolecule gives the highest molecule index: 0 for one molecule, -1 for an empty store.
    // The pasted atoms therefore belong to this value plus one.
    const int molsBefore = atom().get_nmolecule();
    trigger("&Paste");
    ASSERT_EQ(atom().get_natom(), 27);
    for (int k = 0; k < 3; ++k) {
        // Pasted atoms are appended in the order they were picked, so the copy of atom k has index
        // 24 + k.
        const int copy = 24 + k;
        EXPECT_EQ(atom().get_molecule(copy), molsBefore + 1);
        EXPECT_EQ(atom().get_atom_symbol(copy), atom().get_atom_symbol(k));
        EXPECT_NEAR(atom().get_x(copy), atom().get_x(k), 1e-9);
        // The offset puts the lowest copy at 2 * ymax. With y from 1 to 3 the shift is 6 - 1 = 5
        // and the copies lie between 6 and 8, clear of the originals. x and z do not change.
        EXPECT_NEAR(atom().get_y(copy), atom().get_y(k) + 2 * ymax - ymin, 1e-9);
        EXPECT_NEAR(atom().get_z(copy), atom().get_z(k), 1e-9);
        EXPECT_TRUE(typesOf(atom(), copy) == typesOf(atom(), k)) << k;
    }
    // The chain 0-1-2 must come back as 24-25-26 with the same bond orders. The ends were not
    // bonded to each other, which bond_order reports as 0.
    EXPECT_EQ(atom().bond_order(24, 25), atom().bond_order(0, 1));
    EXPECT_EQ(atom().bond_order(25, 26), atom().bond_order(1, 2));
    EXPECT_EQ(atom().bond_order(24, 26), 0);
    // Bonds to atoms that were not copied stay behind.
    for (int copy = 24; copy < 27; ++copy)
        for (int j = 0; j < 15; ++j)
            if (atom().get_iat(copy, j) >= 0) {
                // Unused neighbour slots are negative and are skipped above. An index below 24
                // would mean that a copy is still tied to an original atom.
                EXPECT_GE(atom().get_iat(copy, j), 24);
            }
}

TEST_F(EditTest, ADoubleClickedMoleculeIsCopiedPastedTwiceToOnePlaceAndCut)
{
    start();
    openFile(fixture("caffeine.sdf"));
    const int bonds = atom().get_nbond();
    // Atom 4 only serves to point at the molecule; the whole of molecule 0 becomes selected.
    pickMolecule(4);
    ASSERT_EQ(atom().get_selected_molecule(), 0);
    trigger("&Copy");
    ASSERT_EQ(window->get_paste_atoms().size(), 24u);
    // Unlike picked atoms, a selected molecule stays selected after Copy. The Cut at the end of
    // this test relies on that, since nothing is selected again in between.
    EXPECT_EQ(atom().get_selected_molecule(), 0);

    trigger("&Paste");
    trigger("&Paste");
    ASSERT_EQ(atom().get_natom(), 72);
    // Highest index 2 means three molecules: the original and one new molecule for each paste.
    EXPECT_EQ(atom().get_nmolecule(), 2);
    EXPECT_EQ(atom().get_nbond(), 3 * bonds);
    for (int i = 0; i < 24; ++i) {
        // Both copies at one place.
        EXPECT_NEAR(atom().get_y(24 + i), atom().get_y(48 + i), 1e-9);
        // The offset comes from the buffer and not from what is on screen, so the second paste
        // lands exactly on the first.
        EXPECT_NEAR(atom().get_x(24 + i), atom().get_x(48 + i), 1e-9);
        // The full 24 by 24 table is compared, so an extra bond inside the first copy fails as
        // well as a missing one.
        for (int j = 0; j < 24; ++j)
            EXPECT_EQ(atom().bond_order(24 + i, 24 + j), atom().bond_order(i, j));
    }

    // Molecule 0 is the first (and here was the only) molecule read: it is cut.
    trigger("Cu&t");
    EXPECT_EQ(atom().get_natom(), 48);
    // The selected molecule no longer exists after the cut, so the selection must go back to -1
    // and not point at the molecule that takes over index 0.
    EXPECT_EQ(atom().get_selected_molecule(), -1);
    EXPECT_EQ(atom().get_nbond(), 2 * bonds);
}

TEST_F(EditTest, CommandsWithoutTheirInputSayWhatIsMissingAndChangeNothing)
{
    start();
    openFile(fixture("caffeine.sdf"));
    struct Case {
        const char* action;
        // Either 0 or 2. Two picks are one short of the three that Epimer and Orient XY Plane
        // need, which tests the count and not just an empty selection.
        int picked;
        const char* title;
        const char* text;
    };
    // The order matters for Paste: the buffer is still empty there because the Copy before it had
    // nothing to take.
    const Case cases[] = {
        {"Cu&t", 0, "Edit->Cut", "No atoms selected."},
        {"&Copy", 0, "Edit->Copy", "No atoms selected."},
        {"&Paste", 0, "Edit->Paste", "No atoms in paste buffer."},
        {"Epimer", 2, "Epimer", "You must select the atom to epimerize and the two atoms to interchange!"},
        {"Orient XY Plane", 2, "OrientXY", "You must select three atoms to lie in the XY plane!"},
    };
    for (const Case& c : cases) {
        // Cut and Copy accept picked atoms or a selected molecule, so both kinds of selection must
        // be cleared before each case.
        atom().clear_selatom();
        atom().set_selected_molecule(-1);
        if (c.picked == 2)
            pick({4, 5});
        // The coordinates are compared exactly later, without a tolerance, because a refused
        // command must not touch them at all.
        std::vector<double> xs, ys, zs;
        atom().save_coordinates(xs, ys, zs);
        prompts.asked.clear();
        trigger(c.action);
        // Exactly one message is expected. Stopping here also protects the reads of the first
        // entry below.
        ASSERT_EQ(prompts.asked.size(), 1u) << c.action;
        EXPECT_EQ(prompts.asked[0].title, c.title);
        EXPECT_EQ(prompts.asked[0].text, c.text);
        EXPECT_EQ(atom().get_natom(), 24);
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(atom().get_x(i), xs[i]) << c.action;
    }

    // A Copy with nothing picked empties the buffer that an earlier Copy filled.
    pick({0});
    trigger("&Copy");
    ASSERT_EQ(window->get_paste_atoms().size(), 1u);
    // The Copy before this one dropped the pick, so this one runs with nothing selected.
    trigger("&Copy");
    EXPECT_TRUE(window->get_paste_atoms().empty());
    prompts.asked.clear();
    trigger("&Paste");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "No atoms in paste buffer.");
}

TEST_F(EditTest, CutOfPickedAtomsTakesTheirHydrogensAndLeavesTheBufferAlone)
{
    start();
    openFile(fixture("caffeine.sdf"));
    pick({4});
    // Atom 4 is now in the buffer by itself. The cut below renumbers the store, and the buffer has
    // to survive that.
    trigger("&Copy");
    // The methyl carbon goes with its three hydrogens.
    pick({0});
    trigger("Cu&t");
    // 24 atoms less the carbon and its three hydrogens. The hydrogens were never picked.
    EXPECT_EQ(atom().get_natom(), 20);
    EXPECT_EQ(atom().get_nselatom(), 0);
    trigger("&Paste");
    // One atom comes back and not four, which shows that the cut atoms did not replace the copied
    // one.
    EXPECT_EQ(atom().get_natom(), 21);
    EXPECT_EQ(atom().get_atom_symbol(20), "C");
}

TEST_F(EditTest, RestraintsFollowTheirAtomsThroughACutAndGoWithTheAtomsCut)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    Fixed& f = *w.get_fixed();
    // Atom 5 survives the cut. Only atom 0 lies below it among those removed, so it must be found
    // as atom 4 afterwards.
    f.set_fixed_atoms(5);
    f.set_fixed_atoms(15);  // a hydrogen of the methyl group cut below
    // Both ends of this distance survive and move down by one, from 4-5 to 3-4. The next one loses
    // its end at atom 0, so it must go as a whole even though atom 1 stays.
    f.set_fixed_dist(4, 5, 1.4, 10.0);
    f.set_fixed_dist(0, 1, 1.5, 10.0);
    // The methyl carbon and its three hydrogens (atoms 0, 14, 15, 16) go.
    pick({0});
    trigger("Cu&t");
    ASSERT_EQ(atom().get_natom(), 20);
    ASSERT_EQ(f.get_nfix_atoms(), 1);
    EXPECT_EQ(f.get_fixed_atoms(0), 4);
    ASSERT_EQ(f.get_nfix_dist(), 1);
    int a, b;
    double d, k;
    f.get_fixed_distance(0, a, b, d, k);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    // The target length belongs to the restraint and is not measured again when the indices
    // change.
    EXPECT_EQ(d, 1.4);
}

TEST_F(EditTest, EraseClearsTheStructureTheRestraintsTheViewAndThreeEntries)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    w.get_fixed()->set_fixed_atoms(3);
    w.get_fixed()->set_fixed_dist(0, 1, 1.6, 10.0);
    // Everything set from here to the tool change differs from the value expected after Erase, so
    // each later check proves a reset and not an untouched default.
    w.get_compute()->set_added_param(true);
    for (const char* entry : {"Use Added Parameters", "Draw Back Bone", "Draw Ribbon"}) {
        QAction* a = w.find_action(entry);
        ASSERT_NE(a, nullptr);
        // setChecked changes the mark without emitting triggered, so the entry is ticked without
        // being chosen from the menu.
        a->setChecked(true);
    }
    view()->set_labelStyle(3);
    view()->set_drawOrbitals(true);
    w.set_active_tool(12);

    // Erase asks as New does; Cancel (the answer Escape gives) keeps it all.
    trigger("Erase");
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "Erase");
    EXPECT_EQ(prompts.asked.back().text,
              "The structure on screen will be cleared. Do you want to save it first?");
    EXPECT_EQ(atom().get_natom(), 24);
    EXPECT_EQ(w.get_fixed()->get_nfix_dist(), 1);
    prompts.items.push_back(2);  // Discard
    trigger("Erase");
    EXPECT_EQ(atom().get_natom(), 0);
    EXPECT_EQ(w.get_fixed()->get_nfix_atoms(), 0);
    EXPECT_EQ(w.get_fixed()->get_nfix_dist(), 0);
    EXPECT_FALSE(w.get_compute()->get_added_param());
    for (const char* entry : {"Use Added Parameters", "Draw Back Bone", "Draw Ribbon"})
        EXPECT_FALSE(w.find_action(entry)->isChecked()) << entry;
    EXPECT_EQ(view()->get_labelStyle(), 0);
    EXPECT_FALSE(view()->get_drawOrbitals());
    EXPECT_EQ(w.get_current_tool(), 2);
    // -1 is the value for an empty store; 0 would still mean one molecule.
    EXPECT_EQ(atom().get_nmolecule(), -1);
}

TEST_F(EditTest, ATkfStructureWithLonePairsCopiesAndPastesWhole)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    trigger("TKF");
    ASSERT_EQ(w.get_ffield()->get_type(), 1);
    // A calculation under TKF gives the structure its lone pairs.
    trigger("Single Point");
    // Counted after the calculation, so n includes the lone pairs and the pasted atoms start at
    // index n.
    const int n = atom().get_natom();
    int lonePairs = 0;
    std::vector<Types> before;
    for (int i = 0; i < n; ++i) {
        // The comparison adds 1 for each atom of TKF type 20, the type that the pasted lone pairs
        // are checked against below.
        lonePairs += atom().get_tkf_type(i) == 20;
        before.push_back(typesOf(atom(), i));
    }
    // Without any lone pair the checks below would pass without testing anything.
    ASSERT_GT(lonePairs, 0);

    atom().set_selected_molecule(-1);
    pickMolecule(4);
    ASSERT_EQ(atom().get_selected_molecule(), 0);
    trigger("&Copy");
    trigger("&Paste");
    ASSERT_EQ(atom().get_natom(), 2 * n);
    int pastedPairs = 0;
    for (int i = n; i < 2 * n; ++i) {
        if (atom().get_tkf_type(i) == 20) {
            ++pastedPairs;
            EXPECT_EQ(atom().get_atom_symbol(i), "LP");
            EXPECT_EQ(atom().get_atomnum(i), 104);
        }
        EXPECT_TRUE(typesOf(atom(), i) == before[i - n]) << i;
        // Each pasted atom has the bonds of its original.
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(atom().bond_order(i, n + j), atom().bond_order(i - n, j));
    }
    EXPECT_EQ(pastedPairs, lonePairs);
    // Pasting must not retype the atoms that were already there.
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(typesOf(atom(), i) == before[i]) << i;
}

TEST_F(EditTest, EpimerInvertsTheStereocentreOfAlanineAndKeepsEveryBond)
{
    start();
    openFile(fixture("alanine.sdf"));
    ASSERT_EQ(atom().get_natom(), 13);
    // RDKit labels the alpha carbon (atom 1) of L-alanine S.
    EXPECT_EQ(atom().find_chirality(1), -1);
    // Lengths are stored by bond index, so the comparison also relies on Epimer keeping the order
    // of the bond list.
    std::vector<double> lengths;
    for (int b = 0; b < atom().get_nbond(); ++b)
        lengths.push_back(atom().distjm(atom().get_bond(b).ia1, atom().get_bond(b).ia2));

    // The centre, then the methyl and carboxyl carbons to interchange.
    pick({1, 0, 2});
    trigger("Epimer");
    // The sign changes from -1 to +1: the centre is inverted, while the bond lengths checked next
    // show that nothing was stretched to do it.
    EXPECT_EQ(atom().find_chirality(1), +1);
    for (int b = 0; b < atom().get_nbond(); ++b)
        EXPECT_NEAR(atom().distjm(atom().get_bond(b).ia1, atom().get_bond(b).ia2), lengths[b], 1e-6)
            << b;
}

TEST_F(EditTest, OrientXYPutsThreePickedAtomsAtTheOriginOnXAndInThePlane)
{
    start();
    openFile(fixture("caffeine.sdf"));
    // All 276 pairs (24 * 23 / 2) are stored in loop order. The check at the end walks the same
    // loops with a running index, so the two must stay alike.
    std::vector<double> d;
    for (int i = 0; i < 24; ++i)
        for (int j = i + 1; j < 24; ++j)
            d.push_back(atom().distjm(i, j));
    // A fourth picked atom is not used.
    pick({7, 11, 13, 2});
    trigger("Orient XY Plane");
    EXPECT_NEAR(atom().get_x(7), 0.0, 1e-6);
    EXPECT_NEAR(atom().get_y(7), 0.0, 1e-6);
    EXPECT_NEAR(atom().get_z(7), 0.0, 1e-6);
    // The second atom must lie on the positive side of the x axis; how far out depends on the
    // molecule. The third is only held to z = 0, so its x and y are free.
    EXPECT_GT(atom().get_x(11), 0.0);
    EXPECT_NEAR(atom().get_y(11), 0.0, 1e-6);
    EXPECT_NEAR(atom().get_z(11), 0.0, 1e-6);
    EXPECT_NEAR(atom().get_z(13), 0.0, 1e-6);
    // A rigid move: every distance stays.
    int k = 0;
    for (int i = 0; i < 24; ++i)
        for (int j = i + 1; j < 24; ++j)
            EXPECT_NEAR(atom().distjm(i, j), d[k++], 1e-6);
}

TEST_F(EditTest, SelectAllPicksEveryAtomInIndexOrder)
{
    start();
    openFile(fixture("caffeine.sdf"));
    // An earlier pick must neither stay at the head of the list nor be counted twice, so the count
    // has to be 24 and entry i has to be atom i.
    pick({5});
    trigger("Select All");
    ASSERT_EQ(atom().get_nselatom(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(atom().get_selatom(i), i);
}
