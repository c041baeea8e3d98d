// Restraints, the dialogs' temporary lists, and the drive and scan records.

#include "model/fix.h"

#include <gtest/gtest.h>

namespace {

// What a restraint dialog does when it opens: copy every live entry into its
// temporary list.
void open_distance_dialog(Fixed& f)
{
    for (int n = 0; n < f.get_nfix_dist(); ++n) {
        int i, j;
        double d, k;
        f.get_fixed_distance(n, i, j, d, k);
        // The _atoms setter fills the temporary list; set_fixed_dist is the one that changes the
        // live restraints.
        f.set_fixed_dist_atoms(i, j, d, k);
    }
}

// Copies only the four atoms and the target angle. The start, end and step of a drive do not pass
// through here, which is why they are lost when the dialog is confirmed.
void open_torsion_dialog(Fixed& f)
{
    for (int n = 0; n < f.get_nfix_dihed(); ++n) {
        int i, j, k, l;
        double a;
        f.get_fixed_tor(n, i, j, k, l, a);
        f.set_fixed_tor_atoms(i, j, k, l, a);
    }
}

}  // namespace

TEST(Fixed, FixedAtomsAreKeptOnce)
{
    Fixed f;
    f.set_fixed_atoms(3);
    f.set_fixed_atoms(3);
    f.set_fixed_atoms(7);
    EXPECT_EQ(f.get_nfix_atoms(), 2);
    EXPECT_EQ(f.get_fixed_atoms(0), 3);
    EXPECT_EQ(f.get_fixed_atoms(1), 7);
    EXPECT_EQ(f.get_fixed_atoms(2), -1);
    EXPECT_EQ(f.get_fixed_atoms(-1), -1);
    f.init_fixed_atoms();
    EXPECT_EQ(f.get_nfix_atoms(), 0);
}

TEST(Fixed, LiveDistanceIsSetOnceForEitherOrder)
{
    Fixed f;
    f.set_fixed_dist(4, 9, 1.5, 2.0);
    // The reversed pair is recognised as the same restraint: distance and constant are
    // overwritten, while the stored atom order stays 4, 9.
    f.set_fixed_dist(9, 4, 1.7, 5.0);
    ASSERT_EQ(f.get_nfix_dist(), 1);
    int i, j;
    double d, k;
    f.get_fixed_distance(0, i, j, d, k);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 9);
    EXPECT_DOUBLE_EQ(d, 1.7);
    EXPECT_DOUBLE_EQ(k, 5.0);
    EXPECT_EQ(f.find_fixed_bond(9, 4), 0);
    EXPECT_EQ(f.find_fixed_bond(4, 5), -1);
    f.get_fixed_distance(1, i, j, d, k);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(j, -1);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(k, 0.0);
}

TEST(Fixed, LiveAngleMatchesOnlyWithTheSameApex)
{
    Fixed f;
    f.set_fixed_angle(1, 2, 3, 109.5, 0.5);
    f.set_fixed_angle(5, 6, 7, 120.0, 0.5);
    // 7-6-5 is 5-6-7 read backwards, so it updates that entry.
    f.set_fixed_angle(7, 6, 5, 100.0, 0.7);
    ASSERT_EQ(f.get_nfix_angle(), 2);
    int i, j, k;
    double a, c;
    f.get_fixed_angle(1, i, j, k, a, c);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(k, 7);
    EXPECT_DOUBLE_EQ(a, 100.0);
    EXPECT_DOUBLE_EQ(c, 0.7);
    // The same three atoms with 3 in the middle are a different angle, so a third entry is added.
    f.set_fixed_angle(1, 3, 2, 90.0, 0.5);
    EXPECT_EQ(f.get_nfix_angle(), 3);
    f.get_fixed_angle(3, i, j, k, a, c);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(j, -1);
    EXPECT_EQ(k, -1);
    EXPECT_EQ(a, 0.0);
}

TEST(Fixed, DistanceDialogOkCommitsAndCancelDiscards)
{
    Fixed f;
    f.set_fixed_dist(0, 1, 1.5, 2.0);
    f.set_fixed_dist(2, 3, 2.5, 3.0);

    // Edit, then cancel: the live values stay.
    open_distance_dialog(f);
    f.update_fixed_dist_data(1, 0, 1.9, 4.0);
    // Drops the temporary list only. Reopening then copies the live 1.5 and 2.0 again, which shows
    // that the edit never reached them.
    f.erase_fixdist_data();
    EXPECT_EQ(f.get_nfix_dist_tmp(), 0);
    open_distance_dialog(f);
    int i, j;
    double d, k;
    f.get_fixed_dist_data(0, i, j, d, k);
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_DOUBLE_EQ(k, 2.0);

    // Edit, add, delete, then OK.
    f.update_fixed_dist_data(1, 0, 1.9, 4.0);
    f.set_fixed_dist_atoms(5, 6, 3.0, 1.0);
    // Removes 2-3 by its index, and the added 5-6 moves down from index 2 to 1. Indices held from
    // before a deletion are therefore stale.
    f.delete_fixed_dist(1);
    f.delete_fixed_dist(7);  // out of range: nothing
    f.get_fixed_dist_atoms(1, i, j);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(j, 6);
    // The live list is replaced, not merged: 2-3 is gone and 5-6 is new. This call also empties
    // the temporary list, unlike its angle counterpart in the next test.
    f.copy_temp_to_fixdist();
    EXPECT_EQ(f.get_nfix_dist_tmp(), 0);
    ASSERT_EQ(f.get_nfix_dist(), 2);
    f.get_fixed_distance(0, i, j, d, k);
    EXPECT_EQ(i, 0);
    EXPECT_DOUBLE_EQ(d, 1.9);
    EXPECT_DOUBLE_EQ(k, 4.0);
    f.get_fixed_distance(1, i, j, d, k);
    EXPECT_EQ(i, 5);
    EXPECT_DOUBLE_EQ(d, 3.0);
    f.get_fixed_dist_atoms(4, i, j);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(j, -1);
}

TEST(Fixed, AngleDialogCycle)
{
    Fixed f;
    f.set_fixed_angle(0, 1, 2, 110.0, 0.4);
    f.set_fixed_angle_atoms(0, 1, 2, 110.0, 0.4);
    f.set_fixed_angle_atoms(3, 4, 5, 95.0, 0.3);
    // Finds 3-4-5 from its reversed atoms; the edit is matched by atoms, not by index.
    f.update_fixed_angle_data(5, 4, 3, 99.0, 0.6);
    f.update_fixed_angle_data(4, 5, 3, 1.0, 1.0);  // other apex: no match
    int i, j, k;
    double a, c;
    f.get_fixed_angle_data(1, i, j, k, a, c);
    EXPECT_EQ(j, 4);
    EXPECT_DOUBLE_EQ(a, 99.0);
    EXPECT_DOUBLE_EQ(c, 0.6);
    f.copy_temp_to_fixangle();
    // Two and not three, since the commit replaces the live 0-1-2 instead of adding to it.
    EXPECT_EQ(f.get_nfix_angle(), 2);
    EXPECT_EQ(f.get_nfix_angle_tmp(), 2);  // the dialog empties them itself
    f.init_fixed_angle_data();
    EXPECT_EQ(f.get_nfix_angle_tmp(), 0);
    f.get_fixed_angle_atoms(0, i, j, k);
    EXPECT_EQ(i, -1);
    f.delete_fixed_angle(0);  // nothing to delete
    f.init_fixed_angle();
    EXPECT_EQ(f.get_nfix_angle(), 0);
}

TEST(Fixed, TorsionDialogOkTruncatesTargetsAndZeroesRanges)
{
    Fixed f;
    f.set_fixed_tor_data(0, 1, 2, 3, -180, 180, 30);
    f.set_fixed_tor_data(4, 5, 6, 7, 0, 60, 30);
    open_torsion_dialog(f);
    f.copy_temp_to_fixtor();
    f.init_fixed_tor_data();
    ASSERT_EQ(f.get_nfix_dihed(), 2);
    int i, j, k, l, s, e, st;
    double a;
    f.get_fixed_tor(0, i, j, k, l, a);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(l, 3);
    // The target survives because set_fixed_tor_data had set it to the start of the range, and the
    // dialog copied it.
    EXPECT_DOUBLE_EQ(a, -180.0);
    f.get_fixed_tor_data(1, i, j, k, l, s, e, st);
    EXPECT_EQ(i, 4);
    // The range was 0 to 60 in steps of 30. Confirming the dialog, even without an edit, leaves
    // zeros, so a drive must have its range set again afterwards.
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(st, 0);

    struct {
        double in;
        double live;
    } const cases[] = {{59.9, 59}, {-60.7, -60}, {-0.5, 0}, {89.5, 89}};
    // The commit cuts the fraction off toward zero, so -60.7 becomes -60 where rounding down would
    // give -61.
    for (const auto& c : cases) {
        Fixed g;
        g.set_fixed_tor_atoms(0, 1, 2, 3, c.in);
        g.copy_temp_to_fixtor();
        g.get_fixed_tor(0, i, j, k, l, a);
        EXPECT_DOUBLE_EQ(a, c.live) << c.in;
    }
}

TEST(Fixed, TemporaryTorsionsEditByAtomsInEitherDirection)
{
    Fixed f;
    f.set_fixed_tor_atoms(0, 1, 2, 3, 10.0);
    f.set_fixed_tor_atoms(4, 5, 6, 7, 20.0);
    f.update_fixed_tor_data(7, 6, 5, 4, 25.0);
    // Swapping the two middle atoms changes the central bond's direction but not the ends, so it
    // is neither the stored order nor its reverse.
    f.update_fixed_tor_data(0, 2, 1, 3, 99.0);  // not the same torsion
    int i, j, k, l;
    double a;
    f.get_fixed_tor_tmp_data(1, i, j, k, l, a);
    EXPECT_DOUBLE_EQ(a, 25.0);
    f.get_fixed_tor_tmp_data(0, i, j, k, l, a);
    EXPECT_DOUBLE_EQ(a, 10.0);
    // The second torsion moves to index 0, and index 1 is then past the end.
    f.delete_fixed_tor(0);
    EXPECT_EQ(f.get_nfix_dihed_tmp(), 1);
    f.get_fixed_tor_atoms(0, i, j, k, l);
    EXPECT_EQ(i, 4);
    f.get_fixed_tor_atoms(1, i, j, k, l);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(l, -1);
    // This getter reads the live list, which stayed empty throughout, so it gives -1 for the atoms
    // and 0 for the angle.
    f.get_fixed_tor(5, i, j, k, l, a);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(j, -1);
    EXPECT_EQ(k, -1);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(a, 0.0);
}

TEST(Fixed, InitFixedKeepsTemporaryAnglesDrivePointsAndScans)
{
    Fixed f;
    f.set_fixed_atoms(1);
    f.set_fixed_dist(0, 1, 1.0, 1.0);
    f.set_fixed_dist_atoms(0, 1, 1.0, 1.0);
    f.set_fixed_angle(0, 1, 2, 1.0, 1.0);
    f.set_fixed_angle_atoms(0, 1, 2, 1.0, 1.0);
    f.set_fixed_tor_data(0, 1, 2, 3, 0, 90, 10);
    f.set_fixed_tor_atoms(0, 1, 2, 3, 1.0);
    f.set_ddrive_data(10, 0, -5.0);
    f.set_scan_dist_info(0, 1, 1.0, 2.0, 0.1);
    f.set_scan_dist_data(1.0, 0.0, 3.0);
    f.set_scan_angle_info(0, 1, 2, 90.0, 120.0, 5.0);
    f.set_scan_angle_data(90.0, 2.0);

    // Clears the fixed atoms, the live restraints and the temporary distances. Temporary angles
    // and torsions, drive points and scan records stay, so a caller wanting a blank state must
    // clear those separately.
    f.init_fixed();
    EXPECT_EQ(f.get_nfix_atoms(), 0);
    EXPECT_EQ(f.get_nfix_dist(), 0);
    EXPECT_EQ(f.get_nfix_dist_tmp(), 0);
    EXPECT_EQ(f.get_nfix_angle(), 0);
    EXPECT_EQ(f.get_nfix_dihed(), 0);
    int i, j, k, l, s, e, st;
    f.get_fixed_tor_data(0, i, j, k, l, s, e, st);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(f.get_nfix_angle_tmp(), 1);
    EXPECT_EQ(f.get_nfix_dihed_tmp(), 1);
    EXPECT_EQ(f.get_ddrive_npts(), 1);
    EXPECT_EQ(f.get_nscan_dist(), 1);
    EXPECT_EQ(f.get_scan_dist_npts(), 1);
    EXPECT_EQ(f.get_nscan_angle(), 1);
    EXPECT_EQ(f.get_scan_angle_npts(), 1);
}

TEST(Fixed, DriveTorsionCarriesRangeAndTarget)
{
    Fixed f;
    EXPECT_EQ(f.get_current_ang1(), 0);
    f.set_current_ang1(30);  // no torsion: nothing
    f.set_fixed_tor_data(0, 1, 2, 3, -180, 180, 30);
    int i, j, k, l, s, e, st;
    double a;
    // Before the drive moves, the target equals the start of the range.
    f.get_fixed_tor(0, i, j, k, l, a);
    EXPECT_DOUBLE_EQ(a, -180.0);
    f.get_fixed_tor_data(0, i, j, k, l, s, e, st);
    EXPECT_EQ(s, -180);
    EXPECT_EQ(e, 180);
    EXPECT_EQ(st, 30);
    // Writes the target of torsion 0 and leaves its range alone. set_current_ang2 does the same
    // for torsion 1 and has no effect until that torsion exists.
    f.set_current_ang1(-150);
    EXPECT_EQ(f.get_current_ang1(), -150);
    f.set_current_ang2(10);  // one torsion: nothing
    f.get_fixed_tor(0, i, j, k, l, a);
    EXPECT_DOUBLE_EQ(a, -150.0);
    f.set_fixed_tor_data(3, 4, 5, 6, 0, 60, 30);
    f.set_current_ang2(10);
    f.get_fixed_tor(1, i, j, k, l, a);
    EXPECT_DOUBLE_EQ(a, 10.0);
    f.get_fixed_tor_data(2, i, j, k, l, s, e, st);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(st, 0);
}

TEST(Fixed, TwoTorsionDriveRecordsPointsRowByRow)
{
    // The driver's loop as the drive run makes it.
    Fixed f;
    f.set_fixed_tor_data(0, 1, 2, 3, -180, 180, 30);
    f.set_fixed_tor_data(1, 2, 3, 4, 0, 60, 30);
    f.clear_ddrive_data();
    // The ranges give 12 and 2 steps. Both loops include their end point, so 13 rows of 3 make 39
    // points.
    const int n1 = (180 - -180) / 30;
    const int n2 = (60 - 0) / 30;
    for (int a = 0; a <= n1; ++a) {
        f.set_current_ang1(-180 + a * 30);
        for (int b = 0; b <= n2; ++b) {
            f.set_current_ang2(b * 30);
            f.set_ddrive_data(-180 + a * 30, b * 30, a * 10.0 + b);
        }
    }
    ASSERT_EQ(f.get_ddrive_npts(), 39);
    int a1, a2;
    double e;
    // Points are stored in the order they were set, with the second angle running fastest. Index 5
    // is row 1, column 2: -150 and 60, with energy 1 * 10 + 2 = 12.
    f.get_ddrive_data(5, a1, a2, e);
    EXPECT_EQ(a1, -150);
    EXPECT_EQ(a2, 60);
    EXPECT_DOUBLE_EQ(e, 12.0);
    // Index 39 is one past the last point and reads as zeros, which look like a real point at 0,
    // 0. Callers have to check the count first.
    f.get_ddrive_data(39, a1, a2, e);
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(a2, 0);
    EXPECT_EQ(e, 0.0);
    f.clear_ddrive_data();
    EXPECT_EQ(f.get_ddrive_npts(), 0);
    f.get_ddrive_data(0, a1, a2, e);
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(e, 0.0);
}

TEST(Fixed, ScanRecords)
{
    Fixed f;
    f.set_scan_angle_info(0, 1, 2, 90.0, 120.0, 5.0);
    f.set_scan_angle_data(90.0, 1.0);
    // A second scan starts afresh and finds only its own definition.
    f.scan_angle_init();
    f.set_scan_angle_info(3, 4, 5, 100.0, 130.0, 10.0);
    f.clear_scan_angle_data();
    // 10.0 adds up exactly in a double, so 130 is reached and there are four points. A step such
    // as 0.1 could miss its end.
    for (double a = 100.0; a <= 130.0; a += 10.0)
        f.set_scan_angle_data(a, a / 10.0);
    ASSERT_EQ(f.get_nscan_angle(), 1);
    EXPECT_EQ(f.get_scan_angle(0).at2, 4);
    EXPECT_EQ(f.get_scan_angle_npts(), 4);
    EXPECT_DOUBLE_EQ(f.get_scan_angle_data(3).angle1, 130.0);
    // An index past the end gives a record with -1 for the atoms and zeros for the range.
    const SCAN_ANGLE none = f.get_scan_angle(3);
    EXPECT_EQ(none.at1, -1);
    EXPECT_EQ(none.at2, -1);
    EXPECT_EQ(none.at3, -1);
    EXPECT_EQ(none.start, 0.0);
    EXPECT_EQ(none.step, 0.0);
    EXPECT_EQ(f.get_scan_angle_data(9).energy, 0.0);

    f.scan_dist_init();
    f.set_scan_dist_info(0, 1, 1.0, 2.0, 0.5);
    f.set_scan_dist_info(2, 3, 1.5, 2.5, 0.5);
    f.set_scan_dist_data(1.0, 1.5, -3.0);
    EXPECT_EQ(f.get_nscan_dist(), 2);
    EXPECT_EQ(f.get_scan_dist(1).at1, 2);
    EXPECT_DOUBLE_EQ(f.get_scan_dist(1).end, 2.5);
    EXPECT_DOUBLE_EQ(f.get_scan_dist_data(0).dist2, 1.5);
    EXPECT_EQ(f.get_scan_dist(2).at2, -1);
    EXPECT_EQ(f.get_scan_dist_data(1).dist1, 0.0);
    // Removes the recorded points but keeps both scan definitions, so the same scan can be run
    // again.
    f.clear_scan_dist_data();
    EXPECT_EQ(f.get_scan_dist_npts(), 0);
    EXPECT_EQ(f.get_nscan_dist(), 2);
}
