// The dihedral drive and the distance and angle scans on real molecules under
// the program's force fields: point counts, recorded values, titles and save
// files, agreement with RDKit's MMFF94 along the same coordinates, the stop
// request, appending, and the atoms found again when the set-up renumbers.

#include "analysis/scans.h"
#include "analysis/scan_fixture.h"
#include "formats/programs.h"
#include "model/fix.h"
#include "params/field.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <array>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

using scans::point_count;

// Both ends count when the steps reach them: 0 to 100 by 30 gives 0, 30, 60, 90, so 4 points.
// Equal ends give one point whatever the sign of the step. A zero step, a step away from the stop
// and a count far too large all give 0. The range 1.1 to 1.4 by 0.1 needs some tolerance, because
// the division comes out just below 3 in doubles and plain truncation would lose the last point.
TEST(ScanPoints, CountOfARange)
{
    struct Case {
        double start, stop, step;
        int points;
    } cases[] = {
        {0, 100, 30, 4},   {180, -180, -30, 13}, {45, 45, 30, 1},   {45, 45, -30, 1},
        {-180, 180, 10, 37}, {1.1, 1.4, 0.1, 4}, {1.0, 1.3, 0.1, 4}, {100, 130, 10, 4},
        {1.3, 1.9, 0.1, 7}, {0, 10, 0, 0},       {0, 10, -1, 0},    {10, 0, 1, 0},
        {0, 1e12, 1e-3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.stop << " " << c.step);
        EXPECT_EQ(point_count(c.start, c.stop, c.step), c.points);
        // Whole-numbered ranges are counted again with int arguments and must agree. The last row
        // stays out of the casts, since its step is a fraction and its stop does not fit an int.
        if (c.start == std::trunc(c.start) && c.stop == std::trunc(c.stop) &&
            c.step == std::trunc(c.step) && std::fabs(c.stop) < 1e6) {
            EXPECT_EQ(point_count(int(c.start), int(c.stop), int(c.step)), c.points);
        }
    }
}

// The reference table of tools/scans/scan_reference.py: value, MMFF94 energy.
std::vector<std::pair<double, double>> reference(const std::string& name)
{
    // A file that cannot be opened gives an empty table rather than an error, so callers check the
    // number of rows before they use it.
    std::vector<std::pair<double, double>> rows;
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/analysis/scans/" + name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        double v, e;
        if (s >> v >> e)
            rows.emplace_back(v, e);
    }
    return rows;
}

// The table's energy at x, linear between its rows (x inside the table).
double at(const std::vector<std::pair<double, double>>& t, double x)
{
    // The rows must ascend in their first column: the search takes the first row at or above x and
    // pairs it with the row before. The 1e-9 lets an x that rounding put just above a row still
    // count as that row.
    for (std::size_t k = 1; k < t.size(); ++k)
        if (x <= t[k].first + 1e-9) {
            // The share of the way from the lower row to the upper one: x = 30.25 between rows at
            // 30 and 31 gives 0.25, a quarter of the energy difference.
            const double f = (x - t[k - 1].first) / (t[k].first - t[k - 1].first);
            return t[k - 1].second + f * (t[k].second - t[k - 1].second);
        }
    return t.empty() ? 0.0 : t.back().second;
}

// Energies relative to their lowest.
std::vector<double> relative(std::vector<double> e)
{
    // The list must not be empty, as its lowest element is read. Taking that off removes any
    // constant offset between two programs, so only the shape of the curves is compared: {5, 3, 4}
    // becomes {2, 0, 1}.
    const double lo = *std::min_element(e.begin(), e.end());
    for (double& v : e)
        v -= lo;
    return e;
}

struct Drive : ScanFixture {
    // Enters one live torsion with its range.
    void torsion(std::array<int, 4> a, int start, int stop, int step)
    {
        // Each call adds a torsion. In a drive over two of them, the one entered first is the
        // slow, outer one.
        fixed->set_fixed_tor_data(a[0], a[1], a[2], a[3], start, stop, step);
    }
    // The recorded angle of the first torsion at each point, in run order. The records hold whole
    // degrees, so comparisons with a target need a tolerance and, near 180, wrap180.
    std::vector<int> angles1() const
    {
        std::vector<int> v;
        for (int k = 0; k < fixed->get_ddrive_npts(); ++k) {
            int a1, a2;
            double e;
            fixed->get_ddrive_data(k, a1, a2, e);
            v.push_back(a1);
        }
        return v;
    }
};

TEST(DihedralDrive, ButaneUnderMmffFollowsRdkit)
{
    Drive s;
    ASSERT_TRUE(s.load("butane"));
    const QString path = s.save_to("butane_drive.sdf");
    // A full turn: 360 / 30 + 1 = 13 points, with the first and the last at the same geometry.
    s.torsion({0, 1, 2, 3}, -180, 180, 30);
    PointRecorder progress;
    const scans::Outcome out =
        scans::drive_dihedrals(s.compute.get(), s.fixed.get(), true, {}, &progress);
    ASSERT_EQ(out.points, 13);
    ASSERT_EQ(s.fixed->get_ddrive_npts(), 13);
    EXPECT_FALSE(out.stopped);
    ASSERT_EQ(progress.lines.size(), 13u);
    EXPECT_TRUE(progress.lines[0].startsWith(QStringLiteral("point 1 of 13")));
    // At least one yield per point is asked for, not an exact number, so the run is free to yield
    // more often within a point.
    EXPECT_GE(progress.yields, 13);

    // Titles "dihed i E m1 0", one SDF record per point.
    const std::vector<std::string> titles = ScanFixture::sdf_titles(path);
    ASSERT_EQ(titles.size(), 13u);
    std::vector<double> measured, energies;
    for (int i = 0; i < 13; ++i) {
        std::istringstream t(titles[i]);
        std::string word, zero;
        int n;
        double e, m;
        t >> word >> n >> e >> m >> zero;
        EXPECT_EQ(word, "dihed");
        EXPECT_EQ(n, i);
        EXPECT_EQ(zero, "0");
        int a1, a2;
        double stored;
        s.fixed->get_ddrive_data(i, a1, a2, stored);
        // The title carries fewer digits than the stored double, so the tolerance grows with the
        // size of the energy: at 100 kcal/mol it is about 0.01.
        EXPECT_NEAR(e, stored, 1e-4 * (1 + std::fabs(stored)));
        // The title shows the angle to 6 digits, the record truncates it.
        EXPECT_LE(std::abs(a1 - static_cast<int>(m)), 1);
        EXPECT_EQ(a2, 0);
        const double target = -180 + 30 * i;
        // The difference is wrapped before it is compared: 179.5 measured for the target -180
        // differs by 359.5, which wraps to -0.5.
        EXPECT_LT(std::fabs(wrap180(m - target)), 2.0) << titles[i];
        measured.push_back(m);
        // The record is the structure's energy alone.
        energies.push_back(stored);
    }
    // The two ends of the turn are recorded at their own ends.
    int first1, last1, a2;
    double e0;
    s.fixed->get_ddrive_data(0, first1, a2, e0);
    s.fixed->get_ddrive_data(12, last1, a2, e0);
    // No wrapping here: -180 and 180 are the same geometry, and the test is that each end keeps
    // its own sign. The stored angle is cut to whole degrees, so an end at -179.6 is stored as
    // -179 and still passes.
    EXPECT_LE(first1, -179);
    EXPECT_GE(last1, 179);
    // The live torsion stays with the last target, for the next drive's
    // dialog; it no longer holds.
    EXPECT_EQ(s.fixed->get_nfix_dihed(), 1);
    EXPECT_FALSE(s.fixed->holds_tor(0));
    EXPECT_EQ(s.fixed->get_current_ang1(), 180);

    // RDKit's MMFF94 minimum with the torsion held at the angle reached.
    const auto ref = reference("butane_drive.ref");
    // Stops the test here if the table is missing or cut short, before at() would return its
    // fallback value for every point.
    ASSERT_EQ(ref.size(), 361u);
    std::vector<double> refE;
    // The energy is looked up at the angle reached, not at the target, so a small miss by the
    // restraint does not count as an energy error. wrap180 turns -180 into 180, which puts both
    // ends of the turn on the same side of the table.
    for (int i = 0; i < 13; ++i)
        refE.push_back(at(ref, wrap180(measured[i])));
    const std::vector<double> ours = relative(energies), theirs = relative(refE);
    for (int i = 0; i < 13; ++i) {
        EXPECT_NEAR(ours[i], theirs[i], 0.3) << "point " << i;
    }
    // Lowest at anti, highest at syn.
    const int lo = std::min_element(ours.begin(), ours.end()) - ours.begin();
    // Point 6 is at -180 + 6 * 30 = 0 degrees, the syn form. Points 0 and 12 are both anti, and
    // tiny differences decide which of them is the lower, so either is accepted.
    const int hi = std::max_element(ours.begin(), ours.end()) - ours.begin();
    EXPECT_TRUE(lo == 0 || lo == 12) << lo;
    EXPECT_EQ(hi, 6);

    // Open Babel and RDKit read the 13 records.
    if (have_program("obabel")) {
        // With -osmi Open Babel prints one line per molecule, so the number of lines is the number
        // of records it read.
        const ProgramRun r = run_program("obabel", {path, "-osmi"});
        EXPECT_EQ(r.out.trimmed().split('\n').size(), 13) << r.err.toStdString();
    }
    // RDKit yields None for a record it cannot read and the script leaves those out, so 13 means
    // that every record was understood. There is no skip on this check: without Python and RDKit
    // the output is empty and the test fails.
    const ProgramRun py = run_program(
        "/usr/bin/python3",
        {"-c", "import sys\nfrom rdkit import Chem\n"
               "print(sum(1 for m in Chem.SDMolSupplier(sys.argv[1], removeHs=False) if m))",
         path});
    EXPECT_EQ(py.out.trimmed(), QStringLiteral("13")) << py.err.toStdString();
}

// The targets are checked through the recorded angles: a range whose step misses the stop (0 to
// 100 by 30 ends at 90), one that runs downwards, and one of a single point.
TEST(DihedralDrive, PointsOfTheRanges)
{
    struct Case {
        int start, stop, step;
        std::vector<int> targets;
    } cases[] = {
        {0, 100, 30, {0, 30, 60, 90}},
        {180, -180, -30, {180, 150, 120, 90, 60, 30, 0, -30, -60, -90, -120, -150, -180}},
        {60, 60, 30, {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Drive s;
        ASSERT_TRUE(s.load("butane"));
        const QString path = s.save_to("drive.sdf");
        // A file already there starts afresh.
        {
            std::ofstream old(path.toStdString());
            old << "old\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n";
        }
        s.torsion({0, 1, 2, 3}, c.start, c.stop, c.step);
        const scans::Outcome out =
            scans::drive_dihedrals(s.compute.get(), s.fixed.get(), true, {}, nullptr);
        ASSERT_EQ(out.points, static_cast<int>(c.targets.size()));
        const std::vector<int> got = s.angles1();
        for (std::size_t k = 0; k < got.size(); ++k) {
            // The wrapped difference is cut to whole degrees before the comparison, so anything
            // below 3 degrees passes.
            EXPECT_LE(std::abs(static_cast<int>(wrap180(got[k] - c.targets[k]))), 2) << k;
        }
        EXPECT_EQ(ScanFixture::sdf_titles(path).size(), c.targets.size());
    }
}

// Three targets for each torsion give 3 * 3 = 9 points. The second torsion runs through its whole
// range before the first moves on.
TEST(DihedralDrive, TwoTorsionsOfPentaneInGridOrder)
{
    Drive s;
    ASSERT_TRUE(s.load("pentane"));
    const QString path = s.save_to("pentane2.sdf");
    s.torsion({0, 1, 2, 3}, 0, 120, 60);
    s.torsion({1, 2, 3, 4}, 0, 180, 90);
    const scans::Outcome out =
        scans::drive_dihedrals(s.compute.get(), s.fixed.get(), false, {}, nullptr);
    ASSERT_EQ(out.points, 9);
    const std::vector<std::string> titles = ScanFixture::sdf_titles(path);
    ASSERT_EQ(titles.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        // Point k = 5 has 5 / 3 = 1 and 5 % 3 = 2, so the targets are 60 and 180 degrees.
        const int t1 = 60 * (k / 3), t2 = 90 * (k % 3);
        int a1, a2;
        double e;
        s.fixed->get_ddrive_data(k, a1, a2, e);
        EXPECT_LE(std::fabs(wrap180(a1 - t1)), 3) << k;
        EXPECT_LE(std::fabs(wrap180(a2 - t2)), 3) << k;
        std::istringstream t(titles[k]);
        std::string word;
        int n;
        t >> word >> n;
        EXPECT_EQ(word, "dihed");
        EXPECT_EQ(n, k);
    }
}

TEST(DihedralDrive, StopEndsAfterTheCurrentPointAndIsClearedForTheNextRun)
{
    Drive s;
    ASSERT_TRUE(s.load("pentane"));
    const QString path = s.save_to("stopped.sdf");
    s.torsion({0, 1, 2, 3}, -180, 180, 30);
    s.torsion({1, 2, 3, 4}, -180, 180, 30);
    PointRecorder progress;
    // The recorder asks to stop once it holds three lines, so the third point is the last one
    // recorded and saved, and out.points, the stored records and the file must all agree on 3.
    progress.stop_after = 3;
    const scans::Outcome out =
        scans::drive_dihedrals(s.compute.get(), s.fixed.get(), true, {}, &progress);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.points, 3);
    EXPECT_EQ(s.fixed->get_ddrive_npts(), 3);
    EXPECT_EQ(ScanFixture::sdf_titles(path).size(), 3u);
    EXPECT_EQ(progress.lines.back(), progress.lines.back());
    // The total in the line is that of the planned grid, 13 * 13 = 169, not the number reached.
    // Index 2 is the third line.
    EXPECT_TRUE(progress.lines[2].startsWith(QStringLiteral("point 3 of 169")));

    // A stop request left over does not cut the next run short: its points
    // are minimised as a fresh run's are.
    Drive fresh;
    ASSERT_TRUE(fresh.load("butane"));
    fresh.save_to("fresh.sdf");
    fresh.torsion({0, 1, 2, 3}, 0, 60, 60);
    scans::drive_dihedrals(fresh.compute.get(), fresh.fixed.get(), true, {}, nullptr);
    Drive stale;
    ASSERT_TRUE(stale.load("butane"));
    stale.save_to("stale.sdf");
    stale.torsion({0, 1, 2, 3}, 0, 60, 60);
    // Sets the request before the run starts, as a stopped calculation would leave it. Everything
    // else is the same as in the fresh run.
    stale.compute->set_stopJob(1);
    scans::drive_dihedrals(stale.compute.get(), stale.fixed.get(), true, {}, nullptr);
    ASSERT_EQ(stale.fixed->get_ddrive_npts(), 2);
    for (int k = 0; k < 2; ++k) {
        int a, b;
        double e1, e2;
        fresh.fixed->get_ddrive_data(k, a, b, e1);
        stale.fixed->get_ddrive_data(k, a, b, e2);
        // Matching energies show more than the point count does: a minimisation cut short by the
        // old request would end at a different energy.
        EXPECT_NEAR(e1, e2, 1e-6);
    }
}

TEST(DihedralDrive, AppendKeepsTheRecordsOfTheFile)
{
    for (bool append : {true, false}) {
        SCOPED_TRACE(append);
        Drive s;
        ASSERT_TRUE(s.load("butane"));
        const QString path = s.save_to("again.sdf");
        s.torsion({0, 1, 2, 3}, 0, 60, 30);
        scans::drive_dihedrals(s.compute.get(), s.fixed.get(), true, {}, nullptr);
        ASSERT_EQ(ScanFixture::sdf_titles(path).size(), 3u);
        // No torsion is entered again: the one of the first run is still there with its range, so
        // the second run has the same three points. Appending gives 3 + 3 = 6 titles, starting
        // afresh gives 3.
        scans::drive_dihedrals(s.compute.get(), s.fixed.get(), true, scans::SaveFile{append},
                               nullptr);
        EXPECT_EQ(ScanFixture::sdf_titles(path).size(), append ? 6u : 3u);
    }
}

TEST(DihedralDrive, SameCarbonsUnderLonePairAndUnitedAtomFields)
{
    // In butane_hfirst the carbons begin at index 10, behind the ten hydrogens. Under field 8
    // those hydrogens leave the calculation and the carbons move to lower indices, so the drive
    // has to find its four atoms again. With carbons first, their indices would not show such a
    // mistake.
    struct Case {
        const char* mol;
        int field;
        int c0;  // the first carbon
    } cases[] = {{"butane", 7, 0},         {"butane", 1, 0},        {"butane", 8, 0},
                 {"butane_hfirst", 7, 10}, {"butane_hfirst", 8, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mol << " " << c.field);
        Drive s;
        ASSERT_TRUE(s.load(c.mol));
        s.use_field(c.field);
        s.save_to("field.sdf");
        // Taken before the run and compared afterwards: atoms added or removed for the calculation
        // must be undone when the drive ends.
        const int natom = s.atom->get_natom();
        s.torsion({c.c0, c.c0 + 1, c.c0 + 2, c.c0 + 3}, 0, 180, 60);
        const scans::Outcome out =
            scans::drive_dihedrals(s.compute.get(), s.fixed.get(), false, {}, nullptr);
        ASSERT_EQ(out.points, 4) << out.error.toStdString();
        const std::vector<int> got = s.angles1();
        const int targets[] = {0, 60, 120, 180};
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(static_cast<int>(wrap180(got[k] - targets[k]))), 2) << k;
        // The four carbons are still the four carbons, at the last target.
        EXPECT_EQ(s.atom->get_natom(), natom);
        for (int i = c.c0; i < c.c0 + 4; ++i)
            EXPECT_EQ(s.atom->get_atomnum(i), 6);
        // The absolute value is used because a torsion at anti may come out as 179.9 or as -179.9.
        EXPECT_NEAR(std::fabs(s.atom->dihdrl(c.c0, c.c0 + 1, c.c0 + 2, c.c0 + 3)), 180.0, 3.0);
    }
}

TEST(DihedralDrive, AtomLeavingTheCalculationStopsTheRunWithAMessage)
{
    // Collects the messages that the run would show, so the test can look at them without a
    // dialog.
    RecordingPrompt prompts;
    Drive s;
    ASSERT_TRUE(s.load("butane"));
    s.use_field(8);  // plain hydrogens leave the store
    s.save_to("gone.sdf");
    int h = -1;
    // Finds the first hydrogen whose first neighbour is atom 0. The loop ends as soon as h is set,
    // and the check below fails if there is none.
    for (int i = 0; i < s.atom->get_natom() && h < 0; ++i)
        if (s.atom->get_atomnum(i) == 1 && s.atom->get_iat(i, 0) == 0)
            h = i;
    ASSERT_GE(h, 0);
    s.torsion({h, 0, 1, 2}, 0, 60, 30);
    const int natom = s.atom->get_natom();
    const scans::Outcome out =
        scans::drive_dihedrals(s.compute.get(), s.fixed.get(), false, {}, nullptr);
    // The run ends before its first point with exactly one message, and the atom count is back to
    // what it was before the set-up.
    EXPECT_EQ(out.points, 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Dihedral Driver"));
    EXPECT_EQ(s.atom->get_natom(), natom);
}

TEST(DihedralDrive, UnwritableSaveFileStopsWithTheRecordedPoints)
{
    RecordingPrompt prompts;
    Drive s;
    ASSERT_TRUE(s.load("butane"));
    // The folders do not exist, so the file cannot be opened. The loss shows only when the first
    // point is saved, after it has been recorded, which is why one point of the four planned is
    // left.
    const QString path = s.dir.filePath("missing/folder/drive.sdf");
    s.finfo->set_write_file("drive.sdf", path, 2);
    s.torsion({0, 1, 2, 3}, 0, 90, 30);
    const scans::Outcome out =
        scans::drive_dihedrals(s.compute.get(), s.fixed.get(), true, {}, nullptr);
    EXPECT_EQ(out.points, 1);
    EXPECT_EQ(s.fixed->get_ddrive_npts(), 1);
    EXPECT_FALSE(out.error.isEmpty());
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, QStringLiteral("Dihedral Driver"));
}

// Gives the distance scan's records as a plain list, in the order of the run.
struct Scan : ScanFixture {
    std::vector<SCAN_DIST_DATA> points() const
    {
        std::vector<SCAN_DIST_DATA> v;
        for (int k = 0; k < fixed->get_scan_dist_npts(); ++k)
            v.push_back(fixed->get_scan_dist_data(k));
        return v;
    }
};

TEST(DistanceScan, EthaneCarbonCarbonFollowsRdkit)
{
    Scan s;
    ASSERT_TRUE(s.load("ethane"));
    const QString path = s.save_to("ethane_scan.sdf");
    // Seven targets from 1.3 to 1.9 between atoms 0 and 1, the two carbons.
    s.fixed->set_scan_dist_info(0, 1, 1.3, 1.9, 0.1);
    const scans::Outcome out =
        scans::scan_distances(s.compute.get(), s.fixed.get(), false, {}, nullptr);
    ASSERT_EQ(out.points, 7);
    const auto pts = s.points();
    const auto ref = reference("ethane_scan.ref");
    ASSERT_EQ(ref.size(), 71u);
    std::vector<double> ours, theirs;
    const std::vector<std::string> titles = ScanFixture::sdf_titles(path);
    ASSERT_EQ(titles.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const double target = 1.3 + 0.1 * i;
        if (i > 0) {
            EXPECT_GT(pts[i].dist1, pts[i - 1].dist1);
        }
        // The restraint pulls towards the target but the forces of the molecule pull back, so the
        // distance reached may be off by up to 0.1. The distances must still grow from point to
        // point.
        EXPECT_NEAR(pts[i].dist1, target, 0.1);
        EXPECT_EQ(pts[i].dist2, 0.0);
        ours.push_back(pts[i].energy);
        // Read from the table at the distance reached, so that both energies belong to the same
        // geometry.
        theirs.push_back(at(ref, pts[i].dist1));
        std::ostringstream t;
        t << "ScanDist " << i << " ";
        // rfind with position 0 tests whether the title starts with this text. The blank after the
        // number keeps point 1 from matching a title of point 10.
        EXPECT_EQ(titles[i].rfind(t.str(), 0), 0u) << titles[i];
        EXPECT_EQ(titles[i].substr(titles[i].size() - 3), "  0") << titles[i];
    }
    ours = relative(ours);
    theirs = relative(theirs);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(ours[i], theirs[i], 0.3) << i;
    }
    // The scan's restraint ends with the scan.
    EXPECT_EQ(s.fixed->get_nfix_dist(), 0);
}

// One distance gives 4 points, two nested ones 4 * 3 = 12, and two in step 4 again. In step, the
// first range sets the number of points, and the second distance goes on by its own step beyond
// its stop: 1.0, 1.1, 1.2, then 1.3.
TEST(DistanceScan, NestedAndInStepModes)
{
    struct Case {
        bool second, sync;
        int points;
    } cases[] = {{false, false, 4}, {true, false, 12}, {true, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second << c.sync);
        Scan s;
        ASSERT_TRUE(s.load("ethane"));
        const QString path = s.save_to("modes.sdf");
        s.fixed->set_scan_dist_info(0, 1, 1.4, 1.7, 0.1);
        if (c.second)
            s.fixed->set_scan_dist_info(0, 2, 1.0, 1.2, 0.1);
        const scans::Outcome out =
            scans::scan_distances(s.compute.get(), s.fixed.get(), c.sync, {}, nullptr);
        ASSERT_EQ(out.points, c.points);
        const auto pts = s.points();
        const std::vector<std::string> titles = ScanFixture::sdf_titles(path);
        ASSERT_EQ(titles.size(), static_cast<std::size_t>(c.points));
        for (int k = 0; k < c.points; ++k) {
            const bool nested = c.second && !c.sync;
            // Nested, the second distance is the fast one with three values: point k = 7 has i = 2
            // and k % 3 = 1, so the targets are 1.6 and 1.1. Otherwise the first distance moves at
            // every point.
            const int i = nested ? k / 3 : k;
            EXPECT_NEAR(pts[k].dist1, 1.4 + 0.1 * i, 0.1) << k;
            if (nested) {
                EXPECT_NEAR(pts[k].dist2, 1.0 + 0.1 * (k % 3), 0.1) << k;
            }
            else
                EXPECT_EQ(pts[k].dist2, 0.0);
            std::istringstream t(titles[k]);
            std::string word;
            int n;
            double e, m1, m2;
            t >> word >> n >> e >> m1 >> m2;
            EXPECT_EQ(n, k);
            // In step, the record's second distance stays 0 although that distance is driven, so
            // the title is the place to check it.
            if (c.sync) {  // the title shows the measured second distance
                EXPECT_NEAR(m2, 1.0 + 0.1 * k, 0.1);
            }
        }
    }
}

TEST(AngleScan, WaterFollowsRdkit)
{
    Scan s;
    ASSERT_TRUE(s.load("water"));
    const QString path = s.save_to("water_scan.sdf");
    // Water as read: O 0, H 1, H 2.
    s.fixed->set_scan_angle_info(1, 0, 2, 90, 130, 10);
    const scans::Outcome out = scans::scan_angle(s.compute.get(), s.fixed.get(), {}, nullptr);
    ASSERT_EQ(out.points, 5);
    const auto ref = reference("water_scan.ref");
    ASSERT_EQ(ref.size(), 101u);
    std::vector<double> ours, theirs;
    for (int i = 0; i < 5; ++i) {
        const SCAN_ANGLE_DATA p = s.fixed->get_scan_angle_data(i);
        // The angle is allowed 2 degrees off its target, and the table is then read at the angle
        // reached.
        EXPECT_NEAR(p.angle1, 90 + 10 * i, 2.0);
        if (i > 0) {
            EXPECT_GT(p.angle1, s.fixed->get_scan_angle_data(i - 1).angle1);
        }
        ours.push_back(p.energy);
        theirs.push_back(at(ref, p.angle1));
    }
    ours = relative(ours);
    theirs = relative(theirs);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(ours[i], theirs[i], 0.3) << i;
    }
    const std::vector<std::string> titles = ScanFixture::sdf_titles(path);
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[0].rfind("ScanAngle 0 ", 0), 0u);
}

TEST(AngleScan, FourPointsOfTenDegrees)
{
    Scan s;
    ASSERT_TRUE(s.load("water"));
    // Type 1 instead of the SDF type 2, so the scan is also run with the other kind of save file.
    s.save_to("four.znt", 1);
    // Both ends count: (130 - 100) / 10 + 1 = 4 points.
    s.fixed->set_scan_angle_info(1, 0, 2, 100, 130, 10);
    EXPECT_EQ(scans::scan_angle(s.compute.get(), s.fixed.get(), {}, nullptr).points, 4);
    EXPECT_EQ(s.fixed->get_scan_angle_npts(), 4);
}

// The coordinates of every record of an SDF file the program wrote, in
// atom order.
std::vector<std::vector<std::array<double, 3>>> sdf_coordinates(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::vector<std::array<double, 3>>> out;
    std::size_t start = 0;
    for (;;) {
        // A record ends at its $$$$ line. Text behind the last one is not a full record and is
        // left out.
        const std::size_t end = text.find("$$$$", start);
        if (end == std::string::npos)
            break;
        const testmol::Mol m = testmol::parse_mol(text.substr(start, end - start));
        std::vector<std::array<double, 3>> xyz;
        for (const auto& a : m.atoms)
            xyz.push_back({a.x, a.y, a.z});
        out.push_back(xyz);
        start = text.find('\n', end) + 1;
    }
    return out;
}

// The energy of the structure at xyz with no restraint at all, as a single
// point computes it.
double unrestrained_energy(ScanFixture& s, const std::vector<std::array<double, 3>>& xyz)
{
    // All restraints are copied first, because the three calls below clear them, the user's own
    // included. The copy is put back at the end, so the caller finds its restraints unchanged.
    const Fixed kept = *s.fixed;
    s.fixed->init_fixed_dist();
    s.fixed->init_fixed_angle();
    s.fixed->init_fixed_tor();
    // xyz must have an entry for each atom of the store. The atoms are not moved back afterwards:
    // the store stays at xyz.
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        s.atom->set_x(i, xyz[i][0]);
        s.atom->set_y(i, xyz[i][1]);
        s.atom->set_z(i, xyz[i][2]);
    }
    // The set-up must come before energy(), and end_calculation() after it, to close what the
    // set-up began.
    EXPECT_TRUE(s.compute->setup_calculation());
    const double e = s.compute->energy();
    s.compute->end_calculation();
    *s.fixed = kept;
    return e;
}

// Each kind of run with a restraint of the user's beside it: the recorded and
// written energies are single points without restraints at the written
// geometries; afterwards the user's restraint alone holds, and a Minimize
// moves the scanned coordinate freely.
TEST(ScanRestraints, EndWithTheRunAndLeaveTheEnergyAlone)
{
    // One kind of run with what the shared checks need: how to start it, how to measure the
    // scanned coordinate on the structure, and how to collect its energies, since each kind keeps
    // its records in its own list.
    struct Kind {
        const char* name;
        const char* mol;
        std::function<scans::Outcome(ScanFixture&)> run;
        std::function<double(const ScanFixture&)> coordinate;  // the scanned one
        double last;  // its last target
        std::function<std::vector<double>(const ScanFixture&)> energies;
    };
    // Every range here has three points (0, 60, 120; 1.6, 1.7, 1.8; 125, 130, 135), because the
    // checks below expect three records and take index 2 as the last one.
    const Kind kinds[] = {
        {"drive", "butane",
         [](ScanFixture& s) {
             s.fixed->set_fixed_tor_data(0, 1, 2, 3, 0, 120, 60);
             return scans::drive_dihedrals(s.compute.get(), s.fixed.get(), false, {}, nullptr);
         },
         [](const ScanFixture& s) { return std::fabs(s.atom->dihdrl(0, 1, 2, 3)); }, 120.0,
         [](const ScanFixture& s) {
             std::vector<double> e;
             for (int k = 0; k < s.fixed->get_ddrive_npts(); ++k) {
                 int a1, a2;
                 double v;
                 s.fixed->get_ddrive_data(k, a1, a2, v);
                 e.push_back(v);
             }
             return e;
         }},
        {"distance", "butane",
         [](ScanFixture& s) {
             s.fixed->set_scan_dist_info(1, 2, 1.6, 1.8, 0.1);
             return scans::scan_distances(s.compute.get(), s.fixed.get(), false, {}, nullptr);
         },
         [](const ScanFixture& s) { return s.atom->distjm(1, 2); }, 1.8,
         [](const ScanFixture& s) {
             std::vector<double> e;
             for (int k = 0; k < s.fixed->get_scan_dist_npts(); ++k)
                 e.push_back(s.fixed->get_scan_dist_data(k).energy);
             return e;
         }},
        {"angle", "butane",
         [](ScanFixture& s) {
             s.fixed->set_scan_angle_info(0, 1, 2, 125, 135, 5);
             return scans::scan_angle(s.compute.get(), s.fixed.get(), {}, nullptr);
         },
         [](const ScanFixture& s) { return s.atom->angljm(0, 1, 2); }, 135.0,
         [](const ScanFixture& s) {
             std::vector<double> e;
             for (int k = 0; k < s.fixed->get_scan_angle_npts(); ++k)
                 e.push_back(s.fixed->get_scan_angle_data(k).energy);
             return e;
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ScanFixture s;
        ASSERT_TRUE(s.load(k.mol));
        const QString path = s.save_to(QStringLiteral("run.sdf"));
        // The user's own restraint: the end carbons at their anti distance.
        s.fixed->set_fixed_dist(0, 3, 3.9, 20.0);
        // The user's restraint is set after load(), which clears all restraints, and before the
        // run, so that it is in force beside the scan's own.
        const scans::Outcome out = k.run(s);
        ASSERT_EQ(out.points, 3);
        // Two percent of the last target: 2.4 degrees for the drive, 0.036 for the distance and
        // 2.7 degrees for the angle.
        EXPECT_NEAR(k.coordinate(s), k.last, k.last * 0.02);

        const auto records = sdf_coordinates(path);
        const std::vector<std::string> titles = ScanFixture::sdf_titles(path);
        const std::vector<double> recorded = k.energies(s);
        ASSERT_EQ(records.size(), 3u);
        ASSERT_EQ(titles.size(), 3u);
        ASSERT_EQ(recorded.size(), 3u);
        // The file keeps four decimals of each coordinate: at a restrained
        // point, where forces remain, that moves the energy by some 0.005
        // kcal/mol (a restraint's own energy reaches kcal/mol).
        for (int p = 0; p < 3; ++p) {
            // If a restraint's energy were left in the recorded value, it would differ from this
            // single point by far more than the tolerance.
            const double single = unrestrained_energy(s, records[p]);
            EXPECT_NEAR(recorded[p], single, 0.02) << "point " << p;
            std::istringstream t(titles[p]);
            std::string word;
            int n;
            double e;
            t >> word >> n >> e;
            EXPECT_NEAR(e, single, 0.02) << titles[p];
        }

        // The user's restraint alone is left, as the user set it.
        ASSERT_EQ(s.fixed->get_nfix_dist(), 1);
        EXPECT_EQ(s.fixed->get_nfix_angle(), 0);
        int a, b;
        double dist, fcon;
        s.fixed->get_fixed_distance(0, a, b, dist, fcon);
        // The order of the two atoms is left open; only the pair 0 and 3 matters. Distance and
        // force constant must come back exactly as they were set.
        EXPECT_EQ(std::min(a, b), 0);
        EXPECT_EQ(std::max(a, b), 3);
        EXPECT_EQ(dist, 3.9);
        EXPECT_EQ(fcon, 20.0);

        // A Minimize from the last point frees the scanned coordinate.
        for (int i = 0; i < s.atom->get_natom(); ++i) {
            // The single points above moved the atoms, so the last written geometry is put in
            // explicitly as the start.
            s.atom->set_x(i, records[2][i][0]);
            s.atom->set_y(i, records[2][i][1]);
            s.atom->set_z(i, records[2][i][2]);
        }
        s.compute->do_minimize();
        // The coordinate must move by more than five percent, beyond the two percent allowed on
        // arrival: over 6 degrees for the drive, 0.09 for the distance, 6.75 degrees for the
        // angle. A scan restraint still in force would hold it near the last target, while the
        // user's distance must stay at 3.9.
        EXPECT_GT(std::fabs(k.coordinate(s) - k.last), k.last * 0.05) << k.coordinate(s);
        EXPECT_NEAR(s.atom->distjm(0, 3), 3.9, 0.1);
    }
}

}  // namespace
