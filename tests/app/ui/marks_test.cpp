// The Mark menu's marking and reset dialogs in the real main window: a zinc
// site marked with its ligands and reset again (also through a saved and
// reread file), pi atoms under MM3, the hydrogen-bond mark, and the reset
// dialog's switches.

#include "pick_fixture.h"

#include "app/dlgMark.h"
#include "app/dlgReset.h"
#include "compute/compute.h"
#include "formats/files.h"
#include "model/coordbonds.h"
#include "model/fix.h"
#include "params/field.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Together 8 + 16 + 32 + 64 + 128 = 248. Masking with it keeps the pi bit (1) and the
// hydrogen-bond bit (2) out of the comparisons below.
constexpr int kMetalMasks = 8 | 16 | 32 | 64 | 128;

}  // namespace

class MarksTest : public PickTest {
protected:
    // Walks the 15 neighbour slots of each atom, skipping those with a negative index. A bond is
    // stored on both of its atoms, so it counts twice: four zinc-ligand bonds give 8.
    int orderNine() const
    {
        int n = 0;
        Atom& a = *window->get_atom();
        for (int i = 0; i < a.get_natom(); ++i)
            for (int j = 0; j < 15; ++j)
                n += a.get_iat(i, j) >= 0 && a.get_bo(i, j) == 9;
        return n;
    }
    // Index of the first atom with atomic number 30, or -1 if there is none.
    int zinc() const
    {
        Atom& a = *window->get_atom();
        for (int i = 0; i < a.get_natom(); ++i)
            if (a.get_atomnum(i) == 30)
                return i;
        return -1;
    }
    // Fills zn and ligands from the opened file. Call it before pickSite(), which relies on both.
    void openZincSite()
    {
        openFile(fixture("1ps3_zn.pdb"), "PDB (*.pdb)");
        zn = zinc();
        ASSERT_GE(zn, 0);
        ASSERT_GE(atom().get_tkf_type(zn), 300);
        ligands.clear();
        // Collects by distance, not by bond, so the list doesn't depend on how the reader stored
        // the CONECT records. The zinc is at distance 0 from itself and has to be left out by
        // index.
        for (int i = 0; i < atom().get_natom(); ++i)
            if (i != zn && atom().distjm(i, zn) < 2.5)
                ligands.push_back(i);
        // The two histidine nitrogens and the two aspartate oxygens that the
        // file's CONECT records join to the zinc.
        ASSERT_EQ(ligands.size(), 4u);
        for (int i : ligands)
            ASSERT_TRUE(atom().get_atomnum(i) == 7 || atom().get_atomnum(i) == 8);
    }
    // The zinc first, then its ligands, clicked where they are drawn.
    void pickSite()
    {
        // Indexes four ligands without a check of its own; the size assertion in openZincSite() is
        // what guarantees them.
        pick({zn, ligands[0], ligands[1], ligands[2], ligands[3]});
    }
    // Stays -1, and ligands empty, until openZincSite() has run.
    int zn = -1;
    std::vector<int> ligands;
    // Runs a fresh single-point calculation and reads its total, so each call reflects the marks
    // in place at that moment.
    double energy()
    {
        trigger("Single Point");
        return window->get_compute()->get_total_energy();
    }
};

// One structure is carried through the whole sequence: mark, mark again, mark with another choice,
// reset by one box, mark, reset everything, save and reread. Each step starts from the state the
// one before it left, so the order matters.
TEST_F(MarksTest, AZincSiteMarkedTwiceHasOneEntryPerLigandAndResetLeavesNothing)
{
    start();
    openZincSite();
    pickSite();
    trigger("Mark Metal Atoms");
    dlgMarkMetal* d = newest<dlgMarkMetal>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->metal_label()->text(), "Zn");
    EXPECT_TRUE(shotOver(d, "mark-metal.png"));
    d->choice_button(3)->click();  // square planar
    d->apply_button()->click();
    // Apply uses up the selection but leaves the dialog open. That is why pickSite() comes before
    // each later apply, while d can be used again.
    EXPECT_EQ(atom().get_nselatom(), 0);
    EXPECT_TRUE(d->isVisible());
    // A reference to the live bond list, so the counts read through it later follow each apply and
    // reset. After the file is reread the list is fetched again through atom().
    const CoordBonds& cb = *atom().cbonds;
    ASSERT_EQ(cb.get_ncoord(), 4);
    for (int lig : ligands) {
        EXPECT_TRUE(cb.is_coord_pair(zn, lig)) << lig;
        EXPECT_EQ(atom().bond_order(zn, lig), 9) << lig;
        EXPECT_EQ(atom().bond_order(lig, zn), 9) << lig;
    }
    // Square planar sets 8 + 16 + 32 + 128 = 184; bit 64 must stay clear.
    EXPECT_EQ(atom().get_flags(zn) & kMetalMasks, 8 | 16 | 32 | 128);
    const double once = energy();

    // The same metal and ligands again: nothing is listed twice, and the
    // coordination term counts each bond once.
    pickSite();
    // No choice is clicked here, so the dialog still stands at square planar from the first apply.
    d->apply_button()->click();
    EXPECT_EQ(cb.get_ncoord(), 4);
    // Four bonds seen from both ends; a duplicate entry in the neighbour lists would raise this
    // above 8.
    EXPECT_EQ(orderNine(), 8);
    EXPECT_NEAR(energy(), once, 1e-6);
    // Another choice replaces the earlier marks.
    pickSite();
    d->choice_button(4)->click();  // more than 18 electrons
    d->apply_button()->click();
    EXPECT_EQ(cb.get_ncoord(), 4);
    // The flags go from 184 to 40. Merely adding the new bits would leave 16 and 128 set from the
    // earlier choice, and 184 | 40 is still 184.
    EXPECT_EQ(atom().get_flags(zn) & kMetalMasks, 8 | 32);
    d->close();

    trigger("Reset");
    dlgReset* r = newest<dlgReset>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(shotOver(r, "mark-reset.png"));
    r->box(4)->click();  // Reset Metal Data
    r->accept_button()->click();
    EXPECT_EQ(cb.get_ncoord(), 0);
    EXPECT_EQ(orderNine(), 0);
    EXPECT_EQ(atom().get_flags(zn) & kMetalMasks, 0);

    // Marked anew from nothing, and reset with "Reset All".
    pickSite();
    trigger("Mark Metal Atoms");
    // A newly opened dialog applied without touching its choices, so the flags expected below, 8 +
    // 16 = 24, are those of its default choice.
    newest<dlgMarkMetal>()->apply_button()->click();
    EXPECT_EQ(cb.get_ncoord(), 4);
    EXPECT_EQ(orderNine(), 8);
    EXPECT_EQ(atom().get_flags(zn) & kMetalMasks, 8 | 16);
    trigger("Reset");
    newest<dlgReset>()->all_box()->click();
    newest<dlgReset>()->accept_button()->click();
    EXPECT_EQ(cb.get_ncoord(), 0);
    EXPECT_EQ(orderNine(), 0);
    EXPECT_EQ(atom().get_flags(zn) & kMetalMasks, 0);

    // Saved and read back, the structure still has no metal data.
    const QString path = tmp.path() + "/site.znt";
    const int n = atom().get_natom();
    // The target has to be set first, because writefile() takes no arguments and works from what
    // is stored here.
    window->get_finfo()->set_write_file("site.znt", path, 1);
    ASSERT_TRUE(window->get_finfo()->writefile());
    openFile(path, "Zintary (*.znt)");
    ASSERT_EQ(atom().get_natom(), n);
    EXPECT_EQ(atom().cbonds->get_ncoord(), 0);
    EXPECT_EQ(orderNine(), 0);
    // The zinc is looked up again, so the check doesn't assume that the reread file keeps the old
    // atom index.
    EXPECT_EQ(atom().get_flags(zinc()) & kMetalMasks, 0);
}

// Three refusals in turn: nothing selected, a selection without a metal, and a charge that can't
// be used. The last is then corrected in the same dialog.
TEST_F(MarksTest, MetalMarkingWithoutAMetalOrWithABadChargeSaysSo)
{
    start();
    openZincSite();
    prompts.asked.clear();
    trigger("Mark Metal Atoms");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Mark Metal");
    EXPECT_EQ(prompts.asked[0].text,
              "Please select the Metal atom and any pi atoms that you want to coordinate");

    // One selected atom is enough to open the dialog, even a nitrogen. Whether it is a metal is
    // decided at apply, which refuses and keeps the selection.
    pick({ligands[0]});
    trigger("Mark Metal Atoms");
    dlgMarkMetal* d = newest<dlgMarkMetal>();
    EXPECT_EQ(d->metal_label()->text(), "N");
    prompts.asked.clear();
    d->apply_button()->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "No Metal Atom found!");
    EXPECT_EQ(atom().get_nselatom(), 1);

    // The refused apply left the nitrogen selected, and pickSite() must start from an empty
    // selection.
    atom().clear_selatom();
    pickSite();
    // Taken before the bad charge is applied, to show that the refusal comes before anything is
    // changed, not halfway through the marking.
    const int listed = atom().cbonds->get_ncoord();
    const int flags = atom().get_flags(zn);
    d->charge_field()->setText("1.5");
    prompts.asked.clear();
    d->apply_button()->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Mark Metal");
    EXPECT_EQ(atom().cbonds->get_ncoord(), listed);
    EXPECT_EQ(atom().get_flags(zn), flags);
    EXPECT_EQ(atom().get_nuser_charge(), 0);
    // No new picking is needed: the refused apply kept the site selected.
    d->charge_field()->setText("2");
    d->apply_button()->click();
    ASSERT_EQ(atom().get_nuser_charge(), 1);
    // The entry holds the atom index in ia and the charge in ib.
    EXPECT_EQ(atom().get_user_charge(0).ia, zn);
    EXPECT_EQ(atom().get_user_charge(0).ib, 2);
}

TEST_F(MarksTest, PiMarkingIsForTkfAndMm3AndMarksExactlyThePickedSp2Carbons)
{
    start();
    openFile(fixture("butadiene.sdf"));
    prompts.asked.clear();
    trigger("Mark Pi Atoms");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Mark Pi");
    EXPECT_EQ(prompts.asked[0].text,
              "Pi Atom marking only makes sense for TKF and MM3. Please choose one of these "
              "forcefields");
    EXPECT_EQ(newest<dlgMarkPi>(), nullptr);

    trigger("MM3");
    // Two sp2 carbons and a hydrogen, which is no pi atom.
    pick({1, 2, 5});
    trigger("Mark Pi Atoms");
    dlgMarkPi* d = newest<dlgMarkPi>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->selected_button()->isChecked());
    EXPECT_TRUE(shotOver(d, "mark-pi.png"));
    d->apply_button()->click();
    // Bit 1 is the pi mark. Checking each atom shows that hydrogen 5 is skipped and that the
    // unpicked carbons 0 and 3 are left alone.
    for (int i = 0; i < atom().get_natom(); ++i)
        EXPECT_EQ((atom().get_flags(i) & 1) != 0, i == 1 || i == 2) << i;

    // The automatic marking takes the whole conjugated chain; unmarking clears it.
    trigger("Mark Pi Atoms");
    d = newest<dlgMarkPi>();
    d->all_button()->click();
    d->apply_button()->click();
    // The four carbons are atoms 0 to 3 and the hydrogens follow, hence i < 4.
    for (int i = 0; i < atom().get_natom(); ++i)
        EXPECT_EQ((atom().get_flags(i) & 1) != 0, i < 4) << i;
    trigger("Mark Pi Atoms");
    d = newest<dlgMarkPi>();
    d->reset_button()->click();
    d->apply_button()->click();
    for (int i = 0; i < atom().get_natom(); ++i)
        EXPECT_EQ(atom().get_flags(i) & 1, 0) << i;
}

TEST_F(MarksTest, AutomaticPiMarkingOfAVeryLargeStructureKeepsTheUsersMarks)
{
    start();
    trigger("MM3");
    openFile(fixture("butadiene.sdf"));
    // 100 copies: 1000 atoms.
    atom().set_selected_molecule(0);
    trigger("&Copy");
    for (int k = 0; k < 99; ++k)
        trigger("&Paste");
    ASSERT_EQ(atom().get_natom(), 1000);
    // One more copy of ten atoms takes the structure from 1000 to 1010.
    trigger("&Paste");
    // Marks set directly, as if by the user. Atom 3 stays unmarked although it belongs to the same
    // chain, so a marking run that went ahead would show up there.
    atom().set_flags(1, 1);
    atom().set_flags(2, 1);
    trigger("Mark Pi Atoms");
    dlgMarkPi* d = newest<dlgMarkPi>();
    d->all_button()->click();
    prompts.asked.clear();
    d->apply_button()->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Mark Pi");
    EXPECT_EQ(atom().get_flags(1) & 1, 1);
    EXPECT_EQ(atom().get_flags(2) & 1, 1);
    EXPECT_EQ(atom().get_flags(3) & 1, 0);
}

// Bit 2 is the hydrogen-bond mark. Unlike the metal and pi marks it needs no dialog: the command
// acts at once on the selection, or shows a message if there is none.
TEST_F(MarksTest, HydrogenBondingMarksThePickedAtomsAndItsResetClearsThem)
{
    start();
    openFile(fixture("alanine.sdf"));
    prompts.asked.clear();
    trigger("Hydrogen Bonding");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Hydrogen Bonding");
    pick({4, 5});
    trigger("Hydrogen Bonding");
    for (int i = 0; i < atom().get_natom(); ++i)
        EXPECT_EQ((atom().get_flags(i) & 2) != 0, i == 4 || i == 5) << i;
    EXPECT_EQ(atom().get_nselatom(), 0);
    trigger("Reset");
    dlgReset* r = newest<dlgReset>();
    r->box(6)->click();
    r->accept_button()->click();
    for (int i = 0; i < atom().get_natom(); ++i)
        EXPECT_EQ(atom().get_flags(i) & 2, 0) << i;
}

TEST_F(MarksTest, TheResetSwitchesDoWhatTheirBoxesSay)
{
    start();
    openFile(fixture("butane.sdf"));
    Fixed& f = *window->get_fixed();
    // Boxes clicked in order (-1 is "Reset All"), and what stays afterwards.
    struct Case {
        const char* name;
        std::vector<int> clicks;
        // True means the data is still there after the reset, false that it was cleared.
        bool atoms, dist, angle, tor, pi;
    };
    // For example, {2, 5} ticks two boxes, so angle and pi are false while atoms, dist and tor
    // remain true. {-1, -1} ticks everything and unticks it again, so nothing is cleared.
    const Case cases[] = {
        {"nothing ticked", {}, true, true, true, true, true},
        {"all", {-1}, false, false, false, false, false},
        {"all twice", {-1, -1}, true, true, true, true, true},
        {"all, then fixed atoms off", {-1, 0}, false, false, false, false, false},
        {"all, then pi off", {-1, 5}, false, false, false, false, true},
        {"distances", {1}, true, false, true, true, true},
        {"angles and pi", {2, 5}, true, true, false, true, false},
        {"torsions", {3}, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        // Each case begins with exactly one entry of each kind. Without clearing first, entries
        // kept by the case before, such as "nothing ticked", could add up and break the == 1
        // checks. Torsions have their own init call.
        f.init_fixed();
        f.init_fixed_tor();
        f.set_fixed_atoms(0);
        f.set_fixed_dist(0, 1, 1.6, 10.0);
        f.set_fixed_angle(0, 1, 2, 110.0, 10.0);
        f.set_fixed_tor_data(0, 1, 2, 3, -180, 180, 30);
        atom().set_flags(1, 1);
        trigger("Reset");
        dlgReset* r = newest<dlgReset>();
        for (int k : c.clicks)
            (k < 0 ? r->all_box() : r->box(k))->click();
        // "Reset All" drives the seven single boxes: one click ticks them, a second unticks them.
        if (c.clicks.size() == 1 && c.clicks[0] == -1) {
            for (int k = 0; k < 7; ++k)
                EXPECT_TRUE(r->box(k)->isChecked()) << k;
        }
        if (c.clicks.size() == 2 && c.clicks[1] == -1) {
            for (int k = 0; k < 7; ++k)
                EXPECT_FALSE(r->box(k)->isChecked()) << k;
        }
        r->accept_button()->click();
        EXPECT_FALSE(r->isVisible()) << c.name;
        EXPECT_EQ(f.get_nfix_atoms() == 1, c.atoms) << c.name;
        EXPECT_EQ(f.get_nfix_dist() == 1, c.dist) << c.name;
        EXPECT_EQ(f.get_nfix_angle() == 1, c.angle) << c.name;
        EXPECT_EQ(f.get_nfix_dihed() == 1, c.tor) << c.name;
        EXPECT_EQ((atom().get_flags(1) & 1) == 1, c.pi) << c.name;
        if (!c.tor) {
            // The drive's ranges go with its torsions.
            int i, j, k, l, s, e, st;
            // Slot 0 is read although its torsion is gone; -1 as the first atom shows the slot
            // itself was wiped, not just the count.
            f.get_fixed_tor_data(0, i, j, k, l, s, e, st);
            EXPECT_EQ(i, -1);
        }
    }
}
