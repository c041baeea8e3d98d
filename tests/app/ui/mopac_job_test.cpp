// Compute -> Mopac 2012 in the real window: the input written through the
// setup dialog, MOPAC run, and its AUX file read back; every way the run can
// end without a result leaves the structure on screen as it was.

#include "app_fixture.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "qm/ui/dlg_mopac.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <vector>

namespace {

// An accepted answer for a file dialog. Tests push it onto prompts.files before triggering the
// command that asks for a file.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

// Empty when no mopac is on the search path; tests that need the real program skip themselves
// then.
QString mopac() { return QStandardPaths::findExecutable(QStringLiteral("mopac")); }

// Flattens the atoms to x, y, z in index order. The vectors are compared exactly, so "unchanged"
// below means identical to the last bit.
std::vector<double> coordinates(const Atom& a)
{
    std::vector<double> c;
    for (int i = 0; i < a.get_natom(); ++i)
        c.insert(c.end(), {a.get_x(i), a.get_y(i), a.get_z(i)});
    return c;
}

// The heat of formation MOPAC printed in its output file.
double final_heat(const QString& out)
{
    QFile f(out);
    // 1e9 stands for "no value", here and when the line isn't found. It is far from a real heat,
    // so the comparison fails instead of passing by accident.
    if (!f.open(QIODevice::ReadOnly))
        return 1e9;
    const QString text = QString::fromLatin1(f.readAll());
    // Takes the first match, with any spaces after the equals sign: "FINAL HEAT OF FORMATION =
    // -12.5" gives -12.5.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("FINAL HEAT OF FORMATION =\\s*(-?[0-9.]+)")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 1e9;
}

}  // namespace

// A run goes through startWithWater(), which stores the settings and loads the molecule, then
// runOn(), which answers the dialogs, then messages(), which shows what the user was told.
class MopacJobTest : public AppTest {
protected:
    // The window with water on screen and the given MOPAC path.
    MainWindow& startWithWater(const QString& program)
    {
        // Stored and synced before start(), so the new window finds this program path and method.
        QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
        s.setValue(QStringLiteral("mopacPath"), program);
        s.setValue(QStringLiteral("Mopac/Method"), 6);  // PM7
        s.sync();
        MainWindow& w = start();
        prompts.files.push_back(
            chosen(QString(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf", "SDF (*.sdf *.mol)"));
        w.find_action("&Open...")->trigger();
        EXPECT_EQ(w.get_atom()->get_natom(), 3);
        return w;
    }

    // Runs the command on `input`; the setup dialog is answered by `answer`
    // (OK when none is given).
    void runOn(MainWindow& w, const QString& input,
               std::function<void(dlgMopacSetup&)> answer = nullptr)
    {
        // Both answers must be in place before the trigger: the file choice is queued, and the
        // setup dialog is answered by the timer.
        prompts.files.push_back(chosen(input, "Mopac/Ampac Input (*.mop *.inp *.dat)"));
        // The dialog is modal, so trigger() doesn't return while it is open. The zero timer fires
        // inside the dialog's own event loop, where it can be found as the active modal widget. If
        // no setup dialog is up, the cast gives null and nothing is clicked.
        QTimer::singleShot(0, [answer] {
            if (auto* d = qobject_cast<dlgMopacSetup*>(QApplication::activeModalWidget())) {
                if (answer)
                    answer(*d);
                else
                    d->ok_button()->click();
            }
        });
        w.find_action("Mopac 2012")->trigger();
    }

    // The messages shown, as title and text.
    std::vector<RecordedPrompt> messages() const
    {
        // prompts.asked records file dialogs too, so only messages and questions are kept;
        // otherwise the chosen input file would be counted.
        std::vector<RecordedPrompt> m;
        for (const RecordedPrompt& p : prompts.asked)
            if (p.kind == "message" || p.kind == "question")
                m.push_back(p);
        return m;
    }
};

TEST_F(MopacJobTest, WaterIsOptimisedAndReadBack)
{
    if (mopac().isEmpty())
        GTEST_SKIP() << "mopac is not installed";
    MainWindow& w = startWithWater(mopac());
    const std::vector<double> before = coordinates(*w.get_atom());
    // Queued ahead because the question comes at the end of the run, while runOn() is still
    // waiting.
    prompts.buttons.push_back(prompt::Yes);  // read the Aux file
    const QString input = tmp.path() + "/water.mop";
    runOn(w, input);
    // A .mop ending is replaced: water.mop gives water.aux.
    ASSERT_TRUE(QFileInfo::exists(tmp.path() + "/water.aux"));
    const auto asked = messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Mopac Job");
    EXPECT_EQ(asked[0].text, "Mopac Job is finished. Do you want to read the Aux file?");
    ASSERT_EQ(w.get_atom()->get_natom(), 3);
    EXPECT_NE(coordinates(*w.get_atom()), before);  // the optimised geometry
    EXPECT_EQ(w.get_finfo()->get_full_read_name(), tmp.path() + "/water.aux");
    EXPECT_EQ(w.get_finfo()->get_input_file_type(), 13);
    // Two separate MOPAC files are compared: the window's value comes from the AUX file, the
    // expected one from the printed output.
    EXPECT_NEAR(w.get_properties()->value_text(7).toDouble(), final_heat(tmp.path() + "/water.out"),
                0.01);
    EXPECT_FALSE(w.job_running());
}

TEST_F(MopacJobTest, NoLeavesTheWrittenStructure)
{
    if (mopac().isEmpty())
        GTEST_SKIP() << "mopac is not installed";
    MainWindow& w = startWithWater(mopac());
    const std::vector<double> before = coordinates(*w.get_atom());
    const QString readBefore = w.get_finfo()->get_full_read_name();
    prompts.buttons.push_back(prompt::No);
    runOn(w, tmp.path() + "/water.inp");
    // The .inp ending is kept and .aux added after it, unlike with .mop.
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/water.inp.aux"));
    EXPECT_EQ(coordinates(*w.get_atom()), before);
    EXPECT_EQ(w.get_finfo()->get_full_read_name(), readBefore);
}

TEST_F(MopacJobTest, RunsWithoutAResultLeaveTheStructure)
{
    if (mopac().isEmpty())
        GTEST_SKIP() << "mopac is not installed";
    struct Case {
        const char* what;
        bool program;  // the real MOPAC, else a file that is no program
        // Puts an AUX file where the result would appear, to show that a leftover isn't taken for
        // the output of a failed run.
        bool staleAux;
        const char* keywords;  // typed into the Keywords field; null keeps the composed line
        const char* expected;  // in the message
    };
    // A run that starts and fails must point the user to job.out; a program that can't start has
    // no output file to name, so the message says that instead.
    const Case cases[] = {
        {"rejected keyword", true, false, "PM7 AUX NOSUCHWORD", "job.out"},
        {"stale aux file", true, true, "PM7 AUX NOSUCHWORD", "job.out"},
        {"not a program", false, false, nullptr, "could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString input = tmp.path() + "/job.mop";
        // All cases share the name job, so the AUX file of one must not reach the next.
        QFile::remove(tmp.path() + "/job.aux");
        if (c.staleAux) {
            QFile f(tmp.path() + "/job.aux");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("stale\n");
        }
        // For the case without a program the path is an existing data file, so the failure comes
        // from starting it and not from a missing file.
        MainWindow& w = startWithWater(c.program ? mopac() : QString(ZIN_TEST_DATA) +
                                                                 "/compute/vibrate/water.sdf");
        const std::vector<double> before = coordinates(*w.get_atom());
        prompts.asked.clear();
        // An existing input is overwritten.
        if (QFileInfo::exists(input))
            QFile::remove(input);
        const char* keys = c.keywords;
        // A custom answer replaces the default click, so it has to press OK itself.
        runOn(w, input, [keys](dlgMopacSetup& d) {
            if (keys)
                d.key1_field()->setText(QString::fromLatin1(keys));
            d.ok_button()->click();
        });
        const auto asked = messages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Run Mopac");
        EXPECT_TRUE(asked[0].text.contains(c.expected)) << asked[0].text.toStdString();
        EXPECT_EQ(coordinates(*w.get_atom()), before);
        EXPECT_FALSE(w.job_running());
        // Destroys the window, and w with it, so the next pass starts a new one that reads the
        // path stored for its case.
        window.reset();
    }
}

TEST_F(MopacJobTest, UnsetPathAndCancelledDialog)
{
    MainWindow& w = startWithWater(QString());
    prompts.asked.clear();
    // Triggered directly, not through runOn(), because no dialog is expected and a queued file
    // choice would be left over.
    w.find_action("Mopac 2012")->trigger();
    // Counts prompts.asked itself, not messages(), so that a file dialog would show up here.
    ASSERT_EQ(prompts.asked.size(), 1u);  // no save dialog
    EXPECT_EQ(prompts.asked[0].title, "Run Mopac");
    EXPECT_EQ(prompts.asked[0].text, "Path to Mopac is not set. Use Options Menu to set the path "
                                     "to the Mopac executable.");
    window.reset();

    // A cancelled setup writes and starts nothing.
    MainWindow& w2 = startWithWater(QString(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf");
    const QString input = tmp.path() + "/never.mop";
    runOn(w2, input, [](dlgMopacSetup& d) { d.cancel_button()->click(); });
    EXPECT_FALSE(QFileInfo::exists(input));
}

TEST_F(MopacJobTest, SaveAsMopacInputGoesThroughTheDialog)
{
    MainWindow& w = startWithWater(QString());
    const QString path = tmp.path() + "/saved.mop";
    prompts.files.push_back(chosen(path, "Mopac/Ampac Input (*.mop *.inp *.dat)"));
    // Set before the trigger for the same reason as in runOn(): saving opens the same modal setup
    // dialog.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<dlgMopacSetup*>(QApplication::activeModalWidget())) {
            d->box(5)->click();  // Cartesian File
            d->charge_field()->setText("-1");
            d->ok_button()->click();
        }
    });
    w.find_action("&Save")->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString first = QString::fromLatin1(f.readLine()).trimmed();
    // PM7 comes from the stored method 6 and the charge from the field. The exact match also shows
    // that the Cartesian box adds no keyword to this line.
    EXPECT_EQ(first, "PM7 AUX CHARGE= -1");
    (void)w;
}

TEST_F(MopacJobTest, StopEndsTheRunAndReadsNothing)
{
    // A program that runs far longer than the test, stopped from the output page.
    const QString slow = tmp.path() + "/slow-mopac";
    {
        // The inner block closes the file, so the script is fully written before it is started.
        QFile f(slow);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // exec replaces the shell with sleep, so stopping the started process ends the sleep
        // itself and leaves no child behind.
        f.write("#!/bin/sh\nexec sleep 60\n");
    }
    // Without the execute bit the script couldn't be started, and the test would end in the wrong
    // message.
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MainWindow& w = startWithWater(slow);
    const std::vector<double> before = coordinates(*w.get_atom());
    prompts.asked.clear();
    QTimer stopper;
    bool sawRunning = false;
    // Polls every 100 ms because the job isn't running yet while the dialogs are being answered.
    // The click has to come from a timer, since runOn() returns only when the run is over.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (w.job_running()) {
            sawRunning = true;
            w.get_output_window()->stop_button()->click();
        }
    });
    stopper.start(100);
    runOn(w, tmp.path() + "/stopped.mop");
    stopper.stop();
    EXPECT_TRUE(sawRunning);  // the window answered while the program ran
    const auto asked = messages();
    // One "Run Mopac" message and no question about reading the Aux file: a stopped run offers no
    // result.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Run Mopac");
    EXPECT_TRUE(asked[0].text.contains("stopped"));
    EXPECT_EQ(coordinates(*w.get_atom()), before);
    EXPECT_FALSE(w.job_running());
}
