// The constraint dialogs of the Mark menu in the real main window: restraints
// set there move an MMFF94 minimisation toward their targets; Cancel and
// Escape leave the live lists alone; the list lines; editing and its checks.

#include "pick_fixture.h"

#include "app/dlgFixed.h"
#include "model/fix.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

#include <cmath>

namespace {

// Selects through the view's current index, which is what Edit and Delete act on here. In the
// distance, angle and torsion lists row 0 is the header, so the first restraint is row 1; the
// fixed-atom list has no header and starts at row 0.
void selectLine(QListView* list, int row) { list->setCurrentIndex(list->model()->index(row, 0)); }

}  // namespace

class ConstraintsTest : public PickTest {
protected:
    // The window's own restraint object, the one the dialogs write to on Accept. It dereferences
    // the window, so a test calls start() first.
    Fixed& fixed() { return *window->get_fixed(); }
};

TEST_F(ConstraintsTest, DistanceAndTorsionRestraintsPullAMinimisationTowardTheirTargets)
{
    start();
    openFile(fixture("butane.sdf"));
    trigger("Minimize");
    // Baseline from an unrestrained run, read before the file is opened again and the coordinates
    // change.
    const double freeBond = atom().distjm(1, 2);
    const double freeTorsion = atom().dihdrl(0, 1, 2, 3);
    // The free chain has to end nearly extended. From beyond 170 degrees the 60 degree target is
    // at least 110 away, so the final check within 30 cannot pass unless the restraint acts.
    ASSERT_GT(std::fabs(freeTorsion), 170.0);

    openFile(fixture("butane.sdf"));
    // Measured after reopening, so the target is 0.3 longer than the bond as loaded, not as
    // minimised.
    const double target = atom().distjm(1, 2) + 0.3;
    // The pick comes before the menu entry because the dialog takes the picked atoms as its first
    // new line and then clears the selection.
    pick({1, 2});
    trigger("Fix Distance");
    dlgFixDist* dist = window->get_fixdist_dialog();
    ASSERT_NE(dist, nullptr);
    ASSERT_TRUE(dist->isVisible());
    // The header plus the picked pair.
    ASSERT_EQ(dist->lines().size(), 2);
    EXPECT_EQ(atom().get_nselatom(), 0);
    selectLine(dist->list_view(), 1);
    dist->edit_button()->click();
    EXPECT_EQ(dist->atoms_label()->text(), "1 - 2");
    // Four decimals shift the target by at most 0.00005, far below the 0.1 margin used at the end.
    dist->value_field()->setText(QString::number(target, 'f', 4));
    dist->constant_field()->setText("50");
    // Update must come before Accept, which refuses to go on while an edit is pending.
    dist->update_button()->click();
    dist->accept_button()->click();
    EXPECT_FALSE(dist->isVisible());
    ASSERT_EQ(fixed().get_nfix_dist(), 1);

    pick({0, 1, 2, 3});
    trigger("Fix Torsions");
    dlgFixTor* tor = window->get_fixtor_dialog();
    ASSERT_EQ(tor->lines().size(), 2);
    selectLine(tor->list_view(), 1);
    tor->edit_button()->click();
    tor->value_field()->setText("60");
    tor->update_button()->click();
    tor->accept_button()->click();
    ASSERT_EQ(fixed().get_nfix_dihed(), 1);

    // Both restraints are live now and act in the same run.
    trigger("Minimize");
    const double bond = atom().distjm(1, 2);
    const double torsion = atom().dihdrl(0, 1, 2, 3);
    // The bond must end at least 0.1 nearer the target than the free one. With a free length of
    // 1.53 and a target of 1.83 the free gap is 0.30, so the restrained gap must be under 0.20.
    EXPECT_LT(std::fabs(bond - target), std::fabs(freeBond - target) - 0.1)
        << "free " << freeBond << " restrained " << bond << " target " << target;
    EXPECT_LT(std::fabs(torsion - 60.0), 30.0) << "free " << freeTorsion << " restrained " << torsion;
}

TEST_F(ConstraintsTest, CancelAndEscapeKeepTheLiveListsAndReopeningListsEachOnce)
{
    start();
    openFile(fixture("butane.sdf"));
    fixed().set_fixed_dist(0, 1, 1.6, 10.0);
    // One pass per way of leaving. The line check at the top of the second pass also shows that
    // the pair added in the first was dropped.
    for (bool escape : {false, true}) {
        trigger("Fix Distance");
        dlgFixDist* d = window->get_fixdist_dialog();
        ASSERT_EQ(d->lines(), QStringList({"At1  At2    Distance  Const", "0-1   1.6   10"}));
        pick({2, 3});
        d->add_button()->click();
        // Header, live restraint and the added pair, which so far exists only in the temporary
        // list.
        ASSERT_EQ(d->lines().size(), 3);
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->cancel_button()->click();
        EXPECT_FALSE(d->isVisible());
        ASSERT_EQ(fixed().get_nfix_dist(), 1);
        EXPECT_EQ(fixed().get_nfix_dist_tmp(), 0);
    }
    // The same dialog shows again, reloaded.
    dlgFixDist* first = window->get_fixdist_dialog();
    trigger("Fix Distance");
    EXPECT_EQ(window->get_fixdist_dialog(), first);
    EXPECT_EQ(first->lines().size(), 2);
    // Chosen again while it is still shown: each live restraint once.
    trigger("Fix Distance");
    EXPECT_EQ(first->lines().size(), 2);
    // Accepting an unchanged list must replace the live one, not append to it, so the count stays
    // 1.
    first->accept_button()->click();
    EXPECT_EQ(fixed().get_nfix_dist(), 1);

    // Angles and torsions: a closed window counts as Cancel too.
    fixed().set_fixed_angle(0, 1, 2, 111.0, 10.0);
    trigger("Fix Angle");
    window->get_fixangle_dialog()->close();
    trigger("Fix Angle");
    EXPECT_EQ(window->get_fixangle_dialog()->lines().size(), 2);
    QTest::keyClick(window->get_fixangle_dialog(), Qt::Key_Escape);
    EXPECT_EQ(fixed().get_nfix_angle(), 1);
}

TEST_F(ConstraintsTest, ListLinesOfEachKindAndTheTorsionTargetCutToWholeDegrees)
{
    start();
    openFile(fixture("butane.sdf"));
    fixed().set_fixed_dist(0, 1, 1.54, 10.0);
    fixed().set_fixed_angle(0, 1, 2, 109.5, 12.5);
    // Unlike the distance and angle above, a torsion is set in the temporary list first, so the
    // copy to the live list must follow before the temporary data is reset.
    fixed().set_fixed_tor_atoms(0, 1, 2, 3, -65.7);
    fixed().copy_temp_to_fixtor();
    fixed().init_fixed_tor_data();
    struct Case {
        const char* entry;
        QStringList lines;
    };
    // The torsion line has no constant column, and -65.7 is cut toward zero to -65, not rounded to
    // -66.
    const Case cases[] = {
        {"Fix Distance", {"At1  At2    Distance  Const", "0-1   1.54   10"}},
        {"Fix Angle", {"At1  At2 At3   Angle  Const", "0-1-2   109.5   12.5"}},
        {"Fix Torsions", {"At1  At2 At3 At4  Angle", "0-1-2-3   -65"}},
    };
    for (const Case& c : cases) {
        trigger(c.entry);
        dlgRestraint* d = window->findChildren<dlgRestraint*>().back();
        // Dialogs closed in earlier passes may still be children of the window, so the visible one
        // is the one just opened.
        for (dlgRestraint* r : window->findChildren<dlgRestraint*>())
            if (r->isVisible())
                d = r;
        EXPECT_EQ(d->lines(), c.lines) << c.entry;
        d->cancel_button()->click();
    }

    // -65.7 degrees accepted becomes a live target of -65.
    fixed().init_fixed_tor();
    // Picked backwards, so that the order of picking shows up in the line and in the stored atoms.
    pick({3, 2, 1, 0});
    trigger("Fix Torsions");
    dlgFixTor* t = window->get_fixtor_dialog();
    ASSERT_EQ(t->lines().size(), 2);
    selectLine(t->list_view(), 1);
    t->edit_button()->click();
    t->value_field()->setText("-65.7");
    t->update_button()->click();
    // The dialog's list still holds the fraction; the cut to whole degrees happens on the way to
    // the live list.
    EXPECT_EQ(t->lines()[1], "3-2-1-0   -65.7");
    t->accept_button()->click();
    ASSERT_EQ(fixed().get_nfix_dihed(), 1);
    int a, b, c, d;
    double ang;
    fixed().get_fixed_tor(0, a, b, c, d, ang);
    EXPECT_EQ(ang, -65.0);
    EXPECT_EQ(a, 3);
}

TEST_F(ConstraintsTest, EditReplacesTheFieldsAndUpdateRefusesWhatIsNoRestraint)
{
    start();
    openFile(fixture("butane.sdf"));
    fixed().set_fixed_dist(0, 1, 1.54, 10.0);
    fixed().set_fixed_tor_atoms(0, 1, 2, 3, 180.0);
    fixed().copy_temp_to_fixtor();
    fixed().init_fixed_tor_data();
    trigger("Fix Distance");
    dlgFixDist* d = window->get_fixdist_dialog();

    // On the header nothing is loaded and nothing is pending.
    selectLine(d->list_view(), 0);
    d->edit_button()->click();
    EXPECT_FALSE(d->change_pending());
    EXPECT_TRUE(d->value_field()->text().isEmpty());

    // A second Edit shows the value once, not twice.
    selectLine(d->list_view(), 1);
    d->edit_button()->click();
    d->edit_button()->click();
    EXPECT_EQ(d->value_field()->text(), "1.54");
    EXPECT_EQ(d->constant_field()->text(), "10");
    ASSERT_TRUE(d->change_pending());

    struct Case {
        const char* value;
        const char* constant;
        bool applied;
    };
    // Refused are trailing text, an empty field, a distance of zero or below, and a constant that
    // is no number or negative; a constant of 0 is allowed. The accepted case must stay last,
    // since it ends the pending edit and replaces the 1.54 that the others compare with.
    const Case cases[] = {{"1.5x", "10", false}, {"", "10", false},     {"0", "10", false},
                          {"-1.2", "10", false}, {"1.7", "abc", false}, {"1.7", "-3", false},
                          {"1.7", "0", true}};
    for (const Case& c : cases) {
        prompts.asked.clear();
        d->value_field()->setText(c.value);
        d->constant_field()->setText(c.constant);
        d->update_button()->click();
        int i, j;
        double v, k;
        // Reads the dialog's working entry, which changes on Update; the live one is read after
        // Accept below.
        fixed().get_fixed_dist_data(0, i, j, v, k);
        if (c.applied) {
            EXPECT_TRUE(prompts.asked.empty());
            EXPECT_FALSE(d->change_pending());
            EXPECT_EQ(v, 1.7);
            EXPECT_EQ(k, 0.0);
        } else {
            ASSERT_EQ(prompts.asked.size(), 1u) << c.value << " " << c.constant;
            EXPECT_EQ(prompts.asked[0].title, "Fix Distance");
            EXPECT_TRUE(d->change_pending()) << c.value;
            EXPECT_EQ(v, 1.54) << c.value;
            // The pending edit still keeps Accept from going on.
            prompts.asked.clear();
            d->accept_button()->click();
            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_EQ(prompts.asked[0].text,
                      "Changes in Fixed distances have not been set yet. Select Update button to "
                      "set changes or Cancel to leave dialog");
            EXPECT_TRUE(d->isVisible());
        }
    }
    d->accept_button()->click();
    double v, k;
    int i, j;
    fixed().get_fixed_distance(0, i, j, v, k);
    EXPECT_EQ(v, 1.7);

    // A torsion takes any number, 0 included, but no text.
    trigger("Fix Torsions");
    dlgFixTor* t = window->get_fixtor_dialog();
    selectLine(t->list_view(), 1);
    t->edit_button()->click();
    EXPECT_EQ(t->value_field()->text(), "180");
    prompts.asked.clear();
    t->value_field()->setText("sixty");
    t->update_button()->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Fix Torsion");
    // The refused text left the edit pending, so a new value can be typed without pressing Edit
    // again.
    t->value_field()->setText("0");
    t->update_button()->click();
    EXPECT_FALSE(t->change_pending());
    t->accept_button()->click();
    int a, b, c, e;
    double ang;
    fixed().get_fixed_tor(0, a, b, c, e, ang);
    EXPECT_EQ(ang, 0.0);
}

TEST_F(ConstraintsTest, FixAtomsListsLiveAndPickedAtomsAndFixesEachOnce)
{
    start();
    openFile(fixture("butane.sdf"));
    // Atom 1 is both live and picked, to show that opening the dialog lists it twice.
    fixed().set_fixed_atoms(1);
    pick({1, 3});
    trigger("Fix Atoms");
    dlgFixAtoms* d = window->get_fixatoms_dialog();
    EXPECT_EQ(d->lines(), QStringList({"FixedAtom: 1", "FixedAtom: 1", "FixedAtom: 3"}));
    EXPECT_EQ(atom().get_nselatom(), 0);
    // Add skips atoms already listed.
    pick({3, 0});
    d->add_button()->click();
    // Atom 3 is already listed, so only atom 0 is added: 3 + 1 = 4 lines.
    EXPECT_EQ(d->lines().size(), 4);
    // Removes one of the two entries for atom 1, leaving 1, 3, 0, the order the live list must
    // then have.
    selectLine(d->list_view(), 0);
    d->delete_button()->click();
    d->accept_button()->click();
    ASSERT_EQ(fixed().get_nfix_atoms(), 3);
    EXPECT_EQ(fixed().get_fixed_atoms(0), 1);
    EXPECT_EQ(fixed().get_fixed_atoms(1), 3);
    EXPECT_EQ(fixed().get_fixed_atoms(2), 0);

    trigger("Fix Atoms");
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(fixed().get_nfix_atoms(), 3);
}

TEST_F(ConstraintsTest, ScreenshotsOfTheFourDialogsOverAStructure)
{
    start();
    window->resize(1000, 700);
    openFile(fixture("butane.sdf"));
    pick({0, 1});
    trigger("Fix Distance");
    EXPECT_TRUE(shotOver(window->get_fixdist_dialog(), "mark-fix-distance.png"));
    // Accept closes each dialog before the next opens, so that it does not cover the following
    // screenshot.
    window->get_fixdist_dialog()->accept_button()->click();
    pick({0, 1, 2});
    trigger("Fix Angle");
    EXPECT_TRUE(shotOver(window->get_fixangle_dialog(), "mark-fix-angle.png"));
    window->get_fixangle_dialog()->accept_button()->click();
    pick({0, 1, 2, 3});
    trigger("Fix Torsions");
    EXPECT_TRUE(shotOver(window->get_fixtor_dialog(), "mark-fix-torsions.png"));
    window->get_fixtor_dialog()->accept_button()->click();
    pick({0, 3});
    trigger("Fix Atoms");
    EXPECT_TRUE(shotOver(window->get_fixatoms_dialog(), "mark-fix-atoms.png"));
    window->get_fixatoms_dialog()->accept_button()->click();
}
