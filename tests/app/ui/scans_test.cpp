// Compute -> Dihedral Driver, Distance Scan and Angle Scan, and Display ->
// Dihedral Plot through the real window: runs from the dialogs with the
// prompts and file choices answered, the plots they open (with screenshots),
// bad input refused before anything changes, the torsions the driver takes
// over given back on Cancel, a stop from the output window, and the plot and
// text export of saved files.

#include "app_fixture.h"

#include "analysis/ui/dlgDdrive.h"
#include "analysis/ui/dlgScanAngle.h"
#include "analysis/ui/dlgScanDist.h"
#include "analysis/ui/plotWindow.h"
#include "compute/compute.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

#include <fstream>
#include <sstream>

namespace {

// Builds an accepted file-dialog answer. Tests push it onto prompts.files before triggering the
// action that asks, because the dialog is answered while the trigger or click is still running.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString scanData(const char* name) { return QString(ZIN_TEST_DATA) + "/analysis/scans/" + name; }

// Counts the lines that are exactly "$$$$", the terminator of an SDF record, so a last record
// without its terminator is not counted. A file that cannot be opened gives 0, the same as an
// empty one; comparing with a nonzero point count therefore also shows that the file was written.
int sdf_records(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    int n = 0;
    QTextStream in(&f);
    while (!in.atEnd())
        if (in.readLine() == QLatin1String("$$$$"))
            ++n;
    return n;
}

// Saves under the working directory of the test run. A failed save marks the test as failed but
// lets it go on.
void shoot(QWidget* w, const QString& name)
{
    QDir().mkpath("screenshots");
    EXPECT_TRUE(w->grab().save("screenshots/" + name));
}

}  // namespace

// Drives the real window through menu actions and dialog buttons. Answers are queued in prompts
// before the step that uses them, and results are read back from the window's Fixed records, the
// written file and the dialog's plot.
class ScanWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Skipping returns from SetUp at once, so start() does not run, and the test body is not
        // run either.
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/mmff94.prm"))
            GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
        start();
    }
    // Loads one of the scan data files through the menu. With atoms already on screen two
    // questions come first, so their answers are queued in the order they are asked.
    void open(const char* name)
    {
        if (window->get_atom()->get_natom() > 0) {
            prompts.items.push_back(2);  // "Delete" the structure on screen
            prompts.items.push_back(2);  // Discard, in the save question
        }
        prompts.files.push_back(chosen(scanData(name), "SDF (*.sdf *.mol)"));
        window->find_action("&Open...")->trigger();
        // A failed assertion here leaves only this helper; the calling test carries on with its
        // next line.
        ASSERT_GT(window->get_atom()->get_natom(), 0);
    }
    // Replaces the selection instead of adding to it. Indices count from 0 and their order
    // matters: {1, 0, 2} on water becomes the angle 1-0-2 with atom 0 at its vertex.
    void pick(std::initializer_list<int> atoms)
    {
        Atom* a = window->get_atom();
        a->clear_selatom();
        for (int i : atoms)
            a->add_selatom(i);
    }
    // Dialogs opened earlier in a test can still be children of the window, so the last match is
    // taken as the one just opened. Gives null when there is none; callers that don't check rely
    // on the dialog having opened.
    template <typename D>
    D* newest()
    {
        const auto all = window->findChildren<D*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Chooses the save file through the dialog's button.
    void save_as(QPushButton* button, const QString& path, int answer = -1)
    {
        // Both answers have to be queued before the click, which runs the whole file choice. Leave
        // answer at -1 when the path does not exist yet, since the overwrite question is then not
        // expected.
        prompts.files.push_back(chosen(path, "SDF (*.sdf *.mol)"));
        if (answer >= 0)
            prompts.items.push_back(answer);  // 1 Overwrite, 2 Append
        button->click();
    }
    QString file(const char* name) const { return tmp.path() + "/" + name; }
    // Reduces the prompt log to message boxes, each as "title: text". The log grows through a
    // test, so callers clear prompts.asked just before the step whose messages they count.
    std::vector<QString> messages() const
    {
        std::vector<QString> m;
        for (const auto& p : prompts.asked)
            if (p.kind == "message")
                m.push_back(p.title + ": " + p.text);
        return m;
    }
    Fixed* fixed() const { return window->get_fixed(); }
};

TEST_F(ScanWindow, ButaneDriveFromTheMenuPlotsItsCurve)
{
    open("butane.mol");
    pick({0, 1, 2, 3});
    window->find_action("Dihedral Driver")->trigger();
    dlgDdrive* d = newest<dlgDdrive>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Dihedral Driver Setup"));
    EXPECT_EQ(d->atom_lbl1->text(), QStringLiteral("0-1-2-3"));
    // The start field holds the current angle in whole degrees.
    const double now = window->get_atom()->dihdrl(0, 1, 2, 3);
    // The field must be rounded to the nearest degree, not cut: an angle of 59.7 has to show as
    // 60.
    EXPECT_EQ(d->start1->text().toInt(), static_cast<int>(std::lround(now)));
    // Both ends are computed: from -180 to 180 by 30 is 360 / 30 + 1 = 13 points.
    d->start1->setText("-180");
    d->stop1->setText("180");
    d->step1->setText("30");
    const QString path = file("butane_drive.sdf");
    save_as(d->setJobfile, path);
    EXPECT_EQ(d->fileTxt->text(), path);
    window->get_compute()->set_output_level(false);
    // The click returns when the run is over, so the point count, the file and the plot can be
    // checked right after it.
    d->calcButton->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(fixed()->get_ddrive_npts(), 13);
    EXPECT_EQ(sdf_records(path), 13);
    // Progress lines reached the output page with the output level off.
    EXPECT_TRUE(window->get_output_window()->line_text(window->get_output_window()->filled_lines())
                    .startsWith(QStringLiteral("point 13 of 13")));
    plotWindowDialog* plot = d->get_plot();
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isVisible());
    // It opens large enough for its labels.
    EXPECT_GE(plot->get_plot()->width(), 420);
    EXPECT_GE(plot->get_plot()->height(), 320);
    EXPECT_EQ(plot->get_plot()->get_type(), 0);
    // The measured angles, truncated to whole degrees, run from -180 to 180.
    EXPECT_LE(std::abs(plot->get_plot()->x_labels().front().toInt() + 180), 1);
    // One degree of slack covers the truncation: a measured 179.9 is labelled 179.
    EXPECT_LE(std::abs(plot->get_plot()->x_labels().back().toInt() - 180), 1);
    plot->resize(520, 420);
    // Lets the resize reach the plot widget before it is grabbed and measured; otherwise image and
    // frame limits could belong to the old layout.
    QCoreApplication::processEvents();
    const QImage img = plot->get_plot()->grab().toImage();
    const plotWindow* w = plot->get_plot();
    // The plot frame leaves a margin of 15 percent on each side. For a widget 500 wide, 0.15 * 499
    // gives 74 and 0.85 * 499 gives 424. These widget coordinates index the grabbed image
    // directly, which holds at a device pixel ratio of 1.
    const int xmin = static_cast<int>(0.15 * (w->width() - 1)),
              ymin = static_cast<int>(0.15 * (w->height() - 1));
    const int xmax = static_cast<int>((w->width() - 1) * 0.85),
              ymax = static_cast<int>((w->height() - 1) * 0.85);
    // Counts black pixels strictly inside the frame, so that the frame lines themselves don't pass
    // for a curve. With limits 74 and 424 the columns run from 76 to 422.
    int curve = 0;
    for (int x = xmin + 2; x < xmax - 1; ++x)
        for (int y = ymin + 2; y < ymax - 1; ++y)
            if (img.pixelColor(x, y) == QColor(Qt::black))
                ++curve;
    EXPECT_GT(curve, 100);
    shoot(plot, "dihedral-drive-butane-line-plot.png");
}

TEST_F(ScanWindow, PentaneTwoTorsionContourAndSurface)
{
    open("pentane.mol");
    pick({0, 1, 2, 3});
    window->find_action("Dihedral Driver")->trigger();
    dlgDdrive* d = newest<dlgDdrive>();
    // The second torsion is read from the current selection, so the new pick has to come before
    // get_second_angle().
    pick({1, 2, 3, 4});
    d->get_second_angle();
    d->start1->setText("-180");
    d->stop1->setText("180");
    d->step1->setText("60");
    d->start2->setText("-180");
    d->stop2->setText("180");
    d->step2->setText("60");
    save_as(d->setJobfile, file("pentane2.sdf"));
    d->calcButton->click();
    // Each torsion takes 360 / 60 + 1 = 7 values and the two form a full grid, 7 * 7 = 49 points.
    ASSERT_EQ(fixed()->get_ddrive_npts(), 49);
    plotWindowDialog* plot = d->get_plot();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->get_plot()->get_type(), 1);
    plot->resize(560, 560);
    QCoreApplication::processEvents();
    const QImage img = plot->get_plot()->grab().toImage();
    const plotWindow* w = plot->get_plot();
    const int xmin = static_cast<int>(0.15 * (w->width() - 1)),
              ymin = static_cast<int>(0.15 * (w->height() - 1));
    const int xmax = static_cast<int>((w->width() - 1) * 0.85),
              ymax = static_cast<int>((w->height() - 1) * 0.85);
    // Each contour colour must show up inside the frame and nowhere outside it, which catches both
    // a missing level and drawing that is not clipped to the plot area.
    for (const QColor& c : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green),
                           QColor(Qt::yellow)}) {
        // The conditional expression below picks one of these two counters itself, not a copy, so
        // the increment lands in the counter for the pixel's side of the frame.
        int in = 0, out = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y) == c)
                    (x >= xmin && x <= xmax && y >= ymin && y <= ymax ? in : out)++;
        EXPECT_GT(in, 0) << c.name().toStdString();
        EXPECT_EQ(out, 0) << c.name().toStdString();
    }
    shoot(plot, "dihedral-drive-pentane-contour.png");
    // Type 2 is the surface view; it is drawn from the same 49 points without another run.
    plot->set_plot_type(2);
    QCoreApplication::processEvents();
    shoot(plot, "dihedral-drive-pentane-surface.png");
}

// Asks for a 13 by 13 grid, 169 points, and presses stop early in the run. The points finished by
// then must be kept, saved and plotted, and the stop must not carry over to a later run.
TEST_F(ScanWindow, StopFromTheOutputWindowEndsAfterTheCurrentPoint)
{
    open("pentane.mol");
    pick({0, 1, 2, 3});
    window->find_action("Dihedral Driver")->trigger();
    dlgDdrive* d = newest<dlgDdrive>();
    pick({1, 2, 3, 4});
    d->get_second_angle();
    for (QLineEdit* e : {d->start1, d->start2})
        e->setText("-180");
    for (QLineEdit* e : {d->stop1, d->stop2})
        e->setText("180");
    for (QLineEdit* e : {d->step1, d->step2})
        e->setText("30");
    const QString path = file("stopped.sdf");
    save_as(d->setJobfile, path);
    window->get_compute()->set_output_level(false);
    // The stop button is pressed while the third point's report lets the
    // event loop run.
    minimWindow* out = window->get_output_window();
    // Nonzero once stop has been pressed, so the button is clicked a single time however often the
    // timer fires.
    int seen = 0;
    QObject guard;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &guard, [&] {
        if (out->filled_lines() >= 3 && seen == 0) {
            seen = out->filled_lines();
            out->stop_button()->click();
        }
    });
    // A zero-interval timer fires whenever the event loop gets to run. It has to be started before
    // the click on calcButton, because that call does not return until the run ends.
    poll.start(0);
    d->calcButton->click();
    poll.stop();
    const int n = fixed()->get_ddrive_npts();
    // The lower bound follows from waiting for three filled output lines. The upper bound is loose
    // on purpose of timing: a few more points may finish, but far fewer than 169.
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 10);
    // The file and the records must agree on where the run stopped.
    EXPECT_EQ(sdf_records(path), n);
    ASSERT_NE(d->get_plot(), nullptr);
    // The grid keeps the width that was asked for, 360 / 30 + 1 = 13 columns, although the run did
    // not even fill one row of it.
    EXPECT_EQ(d->get_plot()->get_plot()->grid_x(), 13);

    // The next run is not cut short.
    open("butane.mol");
    pick({0, 1, 2, 3});
    window->find_action("Dihedral Driver")->trigger();
    dlgDdrive* again = newest<dlgDdrive>();
    again->stop1->setText("60");
    again->start1->setText("0");
    again->step1->setText("60");
    save_as(again->setJobfile, file("after.sdf"));
    again->calcButton->click();
    // From 0 to 60 by 60 is two points; fewer would mean the earlier stop request was still in
    // force.
    EXPECT_EQ(fixed()->get_ddrive_npts(), 2);
}

TEST_F(ScanWindow, DriverRefusesBadInputAndChangesNothing)
{
    open("butane.mol");
    // This restraint is a marker: its count must still be 1 after each refusal, which shows that
    // the driver did not clear the list before checking its input.
    fixed()->set_fixed_dist(0, 3, 4.0, 5.0);
    // One fault per row, with the exact text expected for it. With save false no job file is
    // chosen. An empty field and an unreadable one differ: "" is reported as required, "abc" as
    // not a whole number.
    struct Case {
        QString start, stop, step;
        bool save;
        QString message;
    } cases[] = {
        {"0", "90", "30", false, "The output filename must be set"},
        {"", "90", "30", true, "A start angle is required"},
        {"0", "", "30", true, "A final angle is required"},
        {"0", "90", "", true, "A step size is required"},
        {"0", "90", "0", true, "The step size of the first torsion must not be zero"},
        {"45.5", "90", "30", true,
         "The start angle of the first torsion must be a whole number of degrees"},
        {"0", "abc", "30", true,
         "The stop angle of the first torsion must be a whole number of degrees"},
        {"0", "90", "-30", true,
         "The stop angle is greater than the start angle but the step size is less than zero"},
        {"90", "0", "30", true,
         "The stop angle is less than the start angle but the step size is greater than zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        pick({0, 1, 2, 3});
        window->find_action("Dihedral Driver")->trigger();
        dlgDdrive* d = newest<dlgDdrive>();
        d->start1->setText(c.start);
        d->stop1->setText(c.stop);
        d->step1->setText(c.step);
        if (c.save)
            save_as(d->setJobfile, file("bad.sdf"));
        // Drops what was asked while opening the dialog and choosing the file, so the count below
        // covers the calculation click alone.
        prompts.asked.clear();
        d->calcButton->click();
        // Has to be a hard assertion, since the next line indexes the first message.
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], "Dihedral Driver: " + c.message);
        // A refused dialog stays open so the input can be corrected, whereas a run that starts
        // closes it.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(fixed()->get_nfix_dihed(), 0);
        EXPECT_EQ(fixed()->get_nfix_dist(), 1);
        EXPECT_EQ(fixed()->get_ddrive_npts(), 0);
        d->close();
    }
    // Fewer than four atoms picked.
    pick({0, 1});
    window->find_action("Dihedral Driver")->trigger();
    prompts.asked.clear();
    newest<dlgDdrive>()->getFirst->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Dihedral Driver: Select Four Atoms using SelAtom");
    // Other torsion restraints present: refused before the list changes.
    newest<dlgDdrive>()->close();
    // The arguments are four atoms, then start, stop and step. These three restraints, such as
    // 4-0-1-2 with a zero range, are still in the list after the driver opens, and their count of
    // 3 must survive the refused run.
    fixed()->set_fixed_tor_data(4, 0, 1, 2, 0, 0, 0);
    fixed()->set_fixed_tor_data(5, 0, 1, 2, 0, 0, 0);
    fixed()->set_fixed_tor_data(6, 0, 1, 2, 0, 0, 0);
    pick({0, 1, 2, 3});
    window->find_action("Dihedral Driver")->trigger();
    dlgDdrive* d = newest<dlgDdrive>();
    d->stop1->setText("90");
    d->step1->setText("30");
    d->start1->setText("0");
    save_as(d->setJobfile, file("bad.sdf"));
    prompts.asked.clear();
    d->calcButton->click();
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(fixed()->get_nfix_dihed(), 3);
}

// Opening the driver moves the existing torsions out of the restraint list and into the dialog's
// fields. Closing without a run has to put back both the list and the current angle.
TEST_F(ScanWindow, DriverGivesTakenTorsionsBackOnCancel)
{
    open("pentane.mol");
    fixed()->set_fixed_tor_data(0, 1, 2, 3, -180, 180, 30);
    fixed()->set_fixed_tor_data(1, 2, 3, 4, 0, 120, 60);
    fixed()->set_current_ang1(40);
    // With nothing selected, the labels checked below can come only from the stored torsions.
    window->get_atom()->clear_selatom();
    window->find_action("Dihedral Driver")->trigger();
    dlgDdrive* d = newest<dlgDdrive>();
    // The list is already empty while the dialog is open; the dialog holds the two torsions until
    // it is closed.
    EXPECT_EQ(fixed()->get_nfix_dihed(), 0);
    EXPECT_EQ(d->atom_lbl1->text(), QStringLiteral("0-1-2-3"));
    EXPECT_EQ(d->atom_lbl2->text(), QStringLiteral("1-2-3-4"));
    EXPECT_EQ(d->step2->text(), QStringLiteral("60"));
    d->closeButton->click();
    ASSERT_EQ(fixed()->get_nfix_dihed(), 2);
    // Filled by reference in the order of set_fixed_tor_data: four atoms, start, stop, step. The
    // fourth atom is e because d already names the dialog.
    int a, b, c, e, s, f, t;
    fixed()->get_fixed_tor_data(1, a, b, c, e, s, f, t);
    EXPECT_EQ(std::vector<int>({a, b, c, e, s, f, t}), std::vector<int>({1, 2, 3, 4, 0, 120, 60}));
    EXPECT_EQ(fixed()->get_current_ang1(), 40);
}

TEST_F(ScanWindow, DistanceScansOfEthane)
{
    open("ethane.mol");
    // The first distance takes (1.9 - 1.3) / 0.1 + 1 = 7 values and the second (1.2 - 1.0) / 0.2 +
    // 1 = 2. Scanned independently they give 7 * 2 = 14 points and plot type 5; moved in step they
    // give 7 points and the one-distance plot, type 4.
    struct Case {
        bool second, sync;
        int points, plotType;
    } cases[] = {{false, false, 7, 4}, {true, false, 14, 5}, {true, true, 7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        pick({0, 1});
        window->find_action("Distance Scan")->trigger();
        dlgScanDist* d = newest<dlgScanDist>();
        EXPECT_EQ(d->at1_label->text(), QStringLiteral("0-1"));
        // In doubles 1.9 - 1.3 falls just short of 0.6, so a step count that simply truncated the
        // quotient would lose the last point. The expected 7 guards against that.
        d->start1->setText("1.3");
        d->stop1->setText("1.9");
        d->step1->setText("0.1");
        if (c.second) {
            pick({0, 2});
            d->getSecond->click();
            d->start2->setText("1.0");
            d->stop2->setText("1.2");
            d->step2->setText("0.2");
        }
        if (c.sync)
            d->moveSync->click();
        const QString path = file("ethane.sdf");
        // The three cases share one file. It is absent for the first, so no question is expected;
        // later cases answer Overwrite, and the record count must then equal the new run's points
        // alone.
        save_as(d->setJobfile, path, QFile::exists(path) ? 1 : -1);
        d->calcButton->click();
        EXPECT_EQ(fixed()->get_scan_dist_npts(), c.points);
        EXPECT_EQ(sdf_records(path), c.points);
        ASSERT_NE(d->get_plot(), nullptr);
        EXPECT_EQ(d->get_plot()->get_plot()->get_type(), c.plotType);
        // The rising order of the first distance is checked just for the single-distance case;
        // with a second distance the loop condition is false from the start.
        for (int k = 1; k < c.points && !c.second; ++k) {
            EXPECT_GT(fixed()->get_scan_dist_data(k).dist1, fixed()->get_scan_dist_data(k - 1).dist1);
        }
        if (c.plotType == 5) {
            EXPECT_EQ(d->get_plot()->get_plot()->grid_x(), 7);
        }
    }
}

TEST_F(ScanWindow, ScansRefuseBadInputAndKeepTheirRecords)
{
    open("water.mol");
    // Seeds one distance scan and one angle scan with one point each. The counts of 1 checked
    // after each refusal show that bad input did not reset earlier results.
    fixed()->set_scan_dist_info(0, 1, 0.9, 1.0, 0.1);
    fixed()->set_scan_dist_data(0.9, 0, 1.0);
    fixed()->set_scan_angle_info(1, 0, 2, 100, 110, 10);
    fixed()->set_scan_angle_data(100, 2.0);
    // One declaration makes both tables, dist and angle. The part of each message before the colon
    // is the box title, which messages() puts in front of the text.
    struct Case {
        QString start, stop, step;
        QString message;
    } dist[] = {
        {"1.0", "1.2", "0", "ScanDistance: The step size of the first distance must not be zero"},
        {"abc", "1.2", "0.1", "ScanDistance: The start distance of the first distance must be a number"},
        {"1.2", "1.0", "0.1", "ScanDistance: The stop distance is less than the start distance but "
                              "the step size is greater than zero"},
        {"1.0", "", "0.1", "ScanDistance: A final distance is required"},
    },
      angle[] = {
        {"90", "130", "0", "ScanAngle: The step size must not be zero"},
        {"90", "x", "10", "ScanAngle: The end angle must be a number"},
        {"130", "90", "10", "ScanAngle: The end angle is less than the start angle but the step "
                            "size is greater than zero"},
    };
    for (const Case& c : dist) {
        SCOPED_TRACE(c.message.toStdString());
        pick({0, 1});
        window->find_action("Distance Scan")->trigger();
        dlgScanDist* d = newest<dlgScanDist>();
        d->start1->setText(c.start);
        d->stop1->setText(c.stop);
        d->step1->setText(c.step);
        save_as(d->setJobfile, file("bad.sdf"));
        prompts.asked.clear();
        d->calcButton->click();
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], c.message);
        EXPECT_EQ(fixed()->get_nscan_dist(), 1);
        EXPECT_EQ(fixed()->get_scan_dist_npts(), 1);
        d->close();
    }
    for (const Case& c : angle) {
        SCOPED_TRACE(c.message.toStdString());
        pick({1, 0, 2});
        window->find_action("Angle Scan")->trigger();
        dlgScanAngle* d = newest<dlgScanAngle>();
        d->start1->setText(c.start);
        d->stop1->setText(c.stop);
        d->step1->setText(c.step);
        save_as(d->setJobfile, file("bad.sdf"));
        prompts.asked.clear();
        d->calcButton->click();
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], c.message);
        EXPECT_EQ(fixed()->get_nscan_angle(), 1);
        EXPECT_EQ(fixed()->get_scan_angle_npts(), 1);
        d->close();
    }
    // The number of picked atoms must fit: four are refused for a distance just as two are for an
    // angle, so a surplus is not silently cut down.
    pick({0, 1, 2, 3});
    window->find_action("Distance Scan")->trigger();
    prompts.asked.clear();
    newest<dlgScanDist>()->getFirst->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "ScanDistance: Select Two Atoms using SelAtom");
    pick({0, 1});
    window->find_action("Angle Scan")->trigger();
    prompts.asked.clear();
    newest<dlgScanAngle>()->getFirst->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "ScanAngle: Select Three Atoms using SelAtom");
    // No save file.
    pick({1, 0, 2});
    window->find_action("Angle Scan")->trigger();
    dlgScanAngle* d = newest<dlgScanAngle>();
    d->start1->setText("90");
    d->stop1->setText("100");
    d->step1->setText("10");
    prompts.asked.clear();
    d->calcButton->click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "ScanAngle: The output filename must be set");
}

TEST_F(ScanWindow, AngleScanOfWaterAndAppendAnswer)
{
    open("water.mol");
    const QString path = file("water.sdf");
    // The order matters, since each pass works on the file left by the one before: -1 needs it
    // absent, 2 adds to it, and 1 replaces the ten records.
    for (int answer : {-1, 2, 1}) {
        SCOPED_TRACE(answer);
        pick({1, 0, 2});
        window->find_action("Angle Scan")->trigger();
        dlgScanAngle* d = newest<dlgScanAngle>();
        EXPECT_EQ(d->at1_label->text(), QStringLiteral("1-0-2"));
        d->start1->setText("90");
        d->stop1->setText("130");
        d->step1->setText("10");
        save_as(d->setJobfile, path, answer);
        d->calcButton->click();
        // From 90 to 130 by 10 is 5 points. The count stays 5 on the appending pass too: the
        // records cover the latest run, while the file then holds 10 structures.
        EXPECT_EQ(fixed()->get_scan_angle_npts(), 5);
        ASSERT_NE(d->get_plot(), nullptr);
        EXPECT_EQ(d->get_plot()->get_plot()->get_type(), 6);
        // Fresh, then appended to (5 + 5), then overwritten.
        EXPECT_EQ(sdf_records(path), answer == 2 ? 10 : 5);
    }
}

TEST_F(ScanWindow, DihedralPlotOfSavedFiles)
{
    // A one-torsion file and a two-torsion file from runs, then read back.
    open("butane.mol");
    pick({0, 1, 2, 3});
    window->find_action("Dihedral Driver")->trigger();
    dlgDdrive* d = newest<dlgDdrive>();
    d->start1->setText("0");
    d->stop1->setText("120");
    d->step1->setText("60");
    const QString one = file("one.sdf");
    save_as(d->setJobfile, one);
    d->calcButton->click();
    open("pentane.mol");
    pick({0, 1, 2, 3});
    window->find_action("Dihedral Driver")->trigger();
    d = newest<dlgDdrive>();
    pick({1, 2, 3, 4});
    d->get_second_angle();
    // The first torsion takes 240 / 60 + 1 = 5 values and the second 120 / 60 + 1 = 3, so the file
    // holds 15 points. Unequal sizes make a swap of the two axes visible in the text export below.
    d->start1->setText("0");
    d->stop1->setText("240");
    d->step1->setText("60");
    d->start2->setText("0");
    d->stop2->setText("120");
    d->step2->setText("60");
    const QString two = file("two.znt");
    // Queued by hand because save_as() offers the SDF filter, and this file is to be saved as
    // .znt.
    prompts.files.push_back(chosen(two, "Zintary (*.znt)"));
    d->setJobfile->click();
    d->calcButton->click();
    ASSERT_EQ(fixed()->get_ddrive_npts(), 15);

    // Runs Dihedral Plot on a file and returns the type of the plot it opens, or -1 when no plot
    // window came up. item is the index to choose in the list of plot kinds; a negative one means
    // that no list is expected.
    auto dihedral_plot = [this](const QString& path, const char* filter, int item) {
        prompts.files.push_back(chosen(path, filter));
        if (item >= 0)
            prompts.items.push_back(item);
        int shown = -1;
        // The plot is modal, so trigger() does not return until it is closed. The timer is set
        // beforehand and fires inside the dialog's own event loop, where it reads the type and
        // presses Close.
        QTimer::singleShot(0, [&shown] {
            if (auto* p = qobject_cast<plotWindowDialog*>(QApplication::activeModalWidget())) {
                shown = p->get_plot()->get_type();
                p->close_button()->click();
            }
        });
        window->find_action("Dihedral Plot")->trigger();
        return shown;
    };
    // One torsion: "Cancel", "One Angle Plot", "File for Excel or Gnuplot".
    prompts.lists.clear();
    EXPECT_EQ(dihedral_plot(one, "SDF (*.sdf *.mol)", 1), 0);
    ASSERT_FALSE(prompts.lists.empty());
    EXPECT_EQ(prompts.lists.back(), QStringList({"Cancel", "One Angle Plot",
                                                 "File for Excel or Gnuplot"}));
    // Close empties the drive and scan records.
    EXPECT_EQ(fixed()->get_ddrive_npts(), 0);
    EXPECT_EQ(fixed()->get_nfix_dihed(), 0);
    // A drive record whose step is 0 gives the box, and no plot.
    {
        QFile in(one);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
        QString text = QString::fromUtf8(in.readAll());
        // Without this check a changed wording in the file would leave the replacement with
        // nothing to do, and the step would stay 60.
        ASSERT_TRUE(text.contains(" BY 60"));
        text.replace(" BY 60", " BY 0");
        // The inner block ends the life of this QFile, which flushes and closes it before the plot
        // command reads the file.
        QFile out(file("step0.sdf"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
        out.write(text.toUtf8());
    }
    prompts.asked.clear();
    EXPECT_EQ(dihedral_plot(file("step0.sdf"), "SDF (*.sdf *.mol)", -1), -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Dihedral Map: Unable to read dihedral driver information.");
    // Two torsions: the contour map, the surface, the text export.
    EXPECT_EQ(dihedral_plot(two, "Zintary (*.znt)", 1), 1);
    EXPECT_EQ(prompts.lists.back(), QStringList({"Cancel", "Contours", "Surface",
                                                 "File for Excel or Gnuplot"}));
    EXPECT_EQ(dihedral_plot(two, "Zintary (*.znt)", 2), 2);
    const QString txt = file("two.txt");
    // The answers are queued in the order of the questions: the file to read, entry 3 of the list
    // for the text export, then the name of the text file. No plot opens here, so the
    // dihedral_plot helper is not used.
    prompts.files.push_back(chosen(two, "Zintary (*.znt)"));
    prompts.items.push_back(3);
    prompts.files.push_back(chosen(txt, "Dihedral Text Files (*.txt)"));
    window->find_action("Dihedral Plot")->trigger();
    std::ifstream in(txt.toStdString());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 15u);
    for (int k = 0; k < 15; ++k) {
        // Requires a gap of at least two blanks somewhere in the line; reading with >> alone would
        // accept any spacing.
        const std::size_t two_blanks = lines[k].find("  ");
        ASSERT_NE(two_blanks, std::string::npos) << lines[k];
        std::istringstream s(lines[k]);
        int a1, a2;
        double e;
        ASSERT_TRUE(s >> a1 >> a2 >> e) << lines[k];
        EXPECT_LE(std::abs(static_cast<int>(std::remainder(a1 - 60 * (k / 3), 360.0))), 3);
        EXPECT_LE(std::abs(static_cast<int>(std::remainder(a2 - 60 * (k % 3), 360.0))), 3);
    }

    // A distance scan file opens type 4 even with drive points; an angle-scan
    // file type 6; a one-structure file gives the box.
    open("ethane.mol");
    pick({0, 1});
    window->find_action("Distance Scan")->trigger();
    dlgScanDist* ds = newest<dlgScanDist>();
    ds->start1->setText("1.4");
    ds->stop1->setText("1.6");
    ds->step1->setText("0.1");
    const QString dist = file("dist.sdf");
    save_as(ds->setJobfile, dist);
    // Leaves a drive point in the records before the distance scan runs, so the file is written
    // with both kinds of data around.
    fixed()->set_ddrive_data(10, 0, 1.0);
    ds->calcButton->click();
    EXPECT_EQ(dihedral_plot(dist, "SDF (*.sdf *.mol)", -1), 4);
    open("water.mol");
    pick({1, 0, 2});
    window->find_action("Angle Scan")->trigger();
    dlgScanAngle* as = newest<dlgScanAngle>();
    as->start1->setText("100");
    as->stop1->setText("120");
    as->step1->setText("10");
    const QString ang = file("angle.sdf");
    save_as(as->setJobfile, ang);
    as->calcButton->click();
    EXPECT_EQ(dihedral_plot(ang, "SDF (*.sdf *.mol)", -1), 6);
    prompts.asked.clear();
    // The input file itself serves as the one-structure case: it is refused with a message before
    // any list or plot appears, hence -1 both as item and as result.
    EXPECT_EQ(dihedral_plot(scanData("water.mol"), "SDF (*.sdf *.mol)", -1), -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "Dihedral Map: There appears to be only one structure in this file.");
}
