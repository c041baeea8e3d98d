// Compute -> Batch Optimization and Compute -> Use GBSA Solvation Model
// through the real window: the two dialogs with their first values and edge
// cases, a batch end to end through the prompt seam, a stop pressed from a
// timer while a long batch runs, the heat of formation in the output window
// and the properties panel, and screenshots of both dialogs.

#include "app_fixture.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/compute.h"
#include "compute/ui/dlgBatchOptions.h"
#include "compute/ui/dlgGbsa.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/ehpara_k.h"
#include "params/field.h"
#include "params/param.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Builds an accepted answer for a file prompt. The unnamed namespace gives it internal linkage, so
// a helper of the same name in another test file does not clash at link time.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

// Reads the whole file into a string. A file that cannot be opened gives an empty string, so
// counts taken from it come out as 0.
std::string slurp(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Moves on by one character after a hit, so overlapping matches count: "aa" occurs twice in "aaa".
// The search ends when find() returns npos.
int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The folder is relative to the working directory of the test run. The widget is brought to its
// preferred size before the grab, and a picture that cannot be saved fails the test.
void shoot(QWidget* w, const QString& name)
{
    QDir().mkpath("screenshots");
    w->adjustSize();
    EXPECT_TRUE(w->grab().save("screenshots/" + name));
}

// Runs `answer` on the next modal dialog of type D once the event loop turns.
template <typename D>
void onModal(std::function<void(D&)> answer, bool* seen)
{
    // Must be called before the command that opens the dialog: trigger() blocks, and the shot
    // fires inside the dialog's event loop. It fires once. If no dialog of type D is active then,
    // nothing happens and *seen keeps its value. seen has to outlive the shot, while answer is
    // copied.
    QTimer::singleShot(0, [answer, seen] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            *seen = true;
            answer(*d);
        }
    });
}

// Holds four structures, the number the end-to-end test expects in its output. The stop test uses
// just the first.
const QString kSet = QString(ZIN_TEST_DATA) + "/compute/batch_set.sdf";

}  // namespace

class BatchWindow : public AppTest {
protected:
    // The base fixture is set up first. A skip raised in SetUp() keeps the test body from running,
    // so a build without the parameter files beside the program reports a skip and not a failure.
    void SetUp() override
    {
        AppTest::SetUp();
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/mmff94.prm"))
            GTEST_SKIP() << "needs the parameter files beside the program";
    }
    // Uses the fixture's window, so start() must have been called before.
    void open(const QString& path)
    {
        prompts.files.push_back(chosen(path, "SDF (*.sdf *.mol)"));
        window->find_action("&Open...")->trigger();
    }
    // Reads the output file afresh on each call, so the text is as it stands at that moment.
    std::string log() const
    {
        return slurp(QString::fromStdString(window->get_finfo()->get_zntOutname()));
    }
};

// The menu entry is a switch with a dialog on one side only: turning solvation on asks for the two
// constants, turning it off asks nothing.
TEST_F(BatchWindow, GbsaDialogSwitchesSolvationOnAndTheEntrySwitchesItOff)
{
    MainWindow& w = start();
    QAction* act = w.find_action("Use GBSA Solvation Model");
    ASSERT_TRUE(act);
    EXPECT_TRUE(act->isEnabled());
    EXPECT_FALSE(act->isChecked());
    Parameters* params = w.get_compute()->params;

    // First use: 78.3 and 1; a bad value changes nothing and keeps it open.
    bool seen = false;
    onModal<dlgGbsa>(
        [&](dlgGbsa& d) {
            EXPECT_EQ(d.solvent_field()->text(), "78.3");
            EXPECT_EQ(d.internal_field()->text(), "1");
            shoot(&d, "gbsa-dialog.png");
            // Text, zero, a negative number and an empty field must each be refused. The dialog
            // stays open, so the whole loop runs in one visit.
            for (const char* bad : {"water", "0", "-2", ""}) {
                d.internal_field()->setText(bad);
                // Taken before the click, so exactly one new message is required for each bad
                // value.
                const std::size_t before = prompts.asked.size();
                d.accept_button()->click();
                EXPECT_TRUE(d.isVisible()) << bad;
                ASSERT_EQ(prompts.asked.size(), before + 1) << bad;
                EXPECT_TRUE(prompts.asked.back().text.contains("Internal Dielectric")) << bad;
            }
            d.solvent_field()->setText("4");
            d.internal_field()->setText("2");
            d.accept_button()->click();
        },
        &seen);
    act->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.get_ffield()->get_use_gbsa(), 1);
    EXPECT_TRUE(act->isChecked());
    // Read from the parameters and not from the dialog, to show that the accepted values arrived
    // there. 4 and 2 are exact in binary, so plain equality works.
    EXPECT_EQ(params->get_eps_solv(), 4.0);
    EXPECT_EQ(params->get_eps_in(), 2.0);

    // A single point now carries the solvation line.
    open(QString(ZIN_TEST_DATA) + "/compute/dynam/ethanol.sdf");
    ASSERT_GT(w.get_atom()->get_natom(), 0);
    w.find_action("Single Point")->trigger();
    EXPECT_NE(log().find("Solvation: "), std::string::npos) << log();

    // Again: off, without a dialog.
    seen = false;
    // Queued only to catch a dialog that should not appear. If one did, this would close it and
    // set seen.
    onModal<dlgGbsa>([](dlgGbsa& d) { d.close_button()->click(); }, &seen);
    act->trigger();
    // No dialog opened, so no event loop has run and the queued shot is still waiting. It is used
    // up here; otherwise it could fire in the next dialog and close that one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen);
    EXPECT_EQ(w.get_ffield()->get_use_gbsa(), 0);
    EXPECT_FALSE(act->isChecked());

    // Reopened: the stored values, 78.39 is kept whole and shown as 78.4;
    // Cancel leaves solvation off.
    seen = false;
    onModal<dlgGbsa>(
        [&](dlgGbsa& d) {
            EXPECT_EQ(d.solvent_field()->text(), "4");
            EXPECT_EQ(d.internal_field()->text(), "2");
            // Shows that display and storage differ: the field shows three significant digits,
            // 78.4, while the stored value stays 78.39.
            d.solvent_field()->setText("78.39");
            d.accept_button()->click();
        },
        &seen);
    act->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(params->get_eps_solv(), 78.39);
    act->trigger();  // off
    seen = false;
    onModal<dlgGbsa>(
        [&](dlgGbsa& d) {
            EXPECT_EQ(d.solvent_field()->text(), "78.4");
            // Closing without accepting must not read the rounded 78.4 back in; the last check
            // below still finds 78.39.
            d.close_button()->click();
        },
        &seen);
    act->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.get_ffield()->get_use_gbsa(), 0);
    EXPECT_FALSE(act->isChecked());
    EXPECT_EQ(params->get_eps_solv(), 78.39);
}

TEST_F(BatchWindow, BatchOptionsAndARunEndToEnd)
{
    MainWindow& w = start();
    QAction* act = w.find_action("Batch Optimization");
    ASSERT_TRUE(act);
    EXPECT_TRUE(act->isEnabled());
    const QString out = tmp.path() + "/out.mol2";
    const QString sum = tmp.path() + "/run.sum";

    // First use: only "Write Summary File"; Cancel keeps the clicks.
    prompts.files.push_back(chosen(kSet, "SDF (*.sdf *.mol)"));
    // These two answers serve the cancelled round. The second round queues its own set, so an
    // answer left over here would shift every later one.
    prompts.files.push_back(chosen(out, "Mol2 (*.mol2)"));
    bool seen = false;
    onModal<dlgBatchOptions>(
        [&](dlgBatchOptions& d) {
            EXPECT_FALSE(d.min_box()->isChecked());
            EXPECT_FALSE(d.had_box()->isChecked());
            EXPECT_FALSE(d.surf_box()->isChecked());
            EXPECT_FALSE(d.format_box()->isChecked());
            EXPECT_TRUE(d.file_box()->isChecked());
            shoot(&d, "batch-options-dialog.png");
            // Two clicks bring the box back to unticked and the single click below leaves the
            // format box ticked. After Cancel the stored options must be exactly these: no
            // minimisation, but conversion on.
            d.min_box()->click();
            d.min_box()->click();
            d.format_box()->click();
            d.cancel_button()->click();
        },
        &seen);
    act->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(w.get_compute()->get_batch_min());
    EXPECT_TRUE(w.get_compute()->get_batch_format());

    // Minimise and convert, with a summary.
    prompts.files.push_back(chosen(kSet, "SDF (*.sdf *.mol)"));
    prompts.files.push_back(chosen(out, "Mol2 (*.mol2)"));
    // The summary box is ticked in this round and the batch goes ahead, so a third file name is
    // needed after the input and output names.
    prompts.files.push_back(chosen(sum, "Summary File (*.sum)"));
    seen = false;
    onModal<dlgBatchOptions>(
        [&](dlgBatchOptions& d) {
            EXPECT_TRUE(d.format_box()->isChecked());
            // One click is enough, as minimisation was left off. The format box is still on from
            // the cancelled round and is not touched.
            d.min_box()->click();
            d.accept_button()->click();
        },
        &seen);
    // Emptied so that the message count below covers this run alone.
    prompts.asked.clear();
    act->trigger();
    EXPECT_TRUE(seen);
    // The batch has finished by the time trigger() returns, so the files can be read straight
    // away.
    EXPECT_FALSE(w.job_running());
    EXPECT_EQ(w.get_current_tool(), 7);
    EXPECT_EQ(count_of(slurp(out), "@<TRIPOS>MOLECULE"), 4);
    // Counts line ends, so a last line without one would not be included.
    EXPECT_EQ(count_of(slurp(sum), "\n"), 6);
    int boxes = 0;
    for (const auto& p : prompts.asked)
        if (p.kind == "message")
            ++boxes;
    // One message for the whole batch, not one per structure.
    EXPECT_EQ(boxes, 1);
    EXPECT_NE(log().find("Structure 4: "), std::string::npos);
    EXPECT_TRUE(w.get_output_window()->isVisible());
}

TEST_F(BatchWindow, StopFromATimerEndsALongConversion)
{
    MainWindow& w = start();
    const QString big = tmp.path() + "/big.sdf";
    {
        // Copies the first record up to and including its $$$$ line, the end mark of an SDF
        // record, so that repeating the text gives a valid file of many records.
        std::ifstream in(kSet.toStdString());
        std::string l, first;
        while (std::getline(in, l)) {
            first += l + "\n";
            if (l == "$$$$")
                break;
        }
        // The stream is closed at the end of this block, which writes out its buffer before the
        // program opens the file.
        std::ofstream o(big.toStdString());
        for (int i = 0; i < 10000; ++i)
            o << first;
    }
    const QString out = tmp.path() + "/big.mol2";
    prompts.files.push_back(chosen(big, "SDF (*.sdf *.mol)"));
    prompts.files.push_back(chosen(out, "Mol2 (*.mol2)"));
    // Set directly on the compute object before the dialog opens. With the summary off no third
    // name is needed, which fits the two answers queued above.
    w.get_compute()->set_batch_file(false);
    w.get_compute()->set_batch_format(true);
    bool seen = false, fired = false;
    onModal<dlgBatchOptions>(
        [&](dlgBatchOptions& d) {
            // Set before the run: it can only fire while the batch lets the
            // event loop run.
            QTimer::singleShot(0, [&] {
                // Shows that the shot really ran. Without this flag, a batch that never let events
                // through would leave the check inside the shot unexecuted and unnoticed.
                fired = true;
                EXPECT_TRUE(w.job_running());
                w.get_output_window()->stop_button()->click();
            });
            d.accept_button()->click();
        },
        &seen);
    prompts.asked.clear();
    w.find_action("Batch Optimization")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(w.get_compute()->get_batch_stopped());
    const int done = w.get_compute()->get_batch_done();
    // At least one structure was finished and fewer than the 10000 in the file, so the stop took
    // effect in the middle of the run.
    EXPECT_GE(done, 1);
    EXPECT_LT(done, 10000);
    // The output must agree with the counter: a structure counted as done is in the file, and
    // nothing beyond that has been started there.
    EXPECT_EQ(count_of(slurp(out), "@<TRIPOS>MOLECULE"), done);
    for (const auto& p : prompts.asked)
        EXPECT_NE(p.kind, "message") << p.text.toStdString();
}

TEST_F(BatchWindow, MinimizeShowsTheHeatOfFormationOnlyWhereTheFieldHasOne)
{
    MainWindow& w = start();
    open(QString(ZIN_TEST_DATA) + "/compute/dynam/ethanol.sdf");
    ASSERT_GT(w.get_atom()->get_natom(), 0);
    // Increments for every bond of ethanol under MM3 (C-C, C-H, C-O, O-H).
    Parameters* p = w.get_compute()->params;
    w.find_action("MM3")->trigger();
    ASSERT_EQ(w.get_ffield()->get_type(), 3);
    // The table is loaded, the increments are added and the result is saved under the same field
    // number, in that order, so that the job below works with them.
    p->get_parameters(3);
    for (int key : {1001, 1005, 1006, 6021, 6073, 5006})
        p->eheat_k->make_bdhf_constant(key, "bond", -2.0, -2.0, 0);
    p->save_parameters(3);
    w.find_action("Minimize")->trigger();
    const std::string text = log();
    ASSERT_NE(text.find("Heat of Formation (SE + BE + EE + PFC) =  "), std::string::npos)
        << text;
    const double hof = w.get_compute()->get_hfo();
    // Checked before the value is turned into text, since a NaN would also format to equal strings
    // on both sides.
    ASSERT_TRUE(std::isfinite(hof)) << text;
    // The same number appears in two places with different precision, four digits in the output
    // window and six in the properties panel: -56.78912 would read -56.79 here and -56.7891 there.
    EXPECT_EQ(w.get_output_window()->value_text(1), QString::number(hof, 'g', 4));
    // The panel is refreshed by hand before its text is read.
    w.get_properties()->update();
    EXPECT_EQ(w.get_properties()->value_text(7), QString::number(hof, 'g', 6));

    // MMFF94 has none: no stale figure from the MM3 job.
    w.find_action("MMFF94")->trigger();
    w.find_action("Minimize")->trigger();
    // Both displays held a number from the job before, so this text also shows that the old value
    // was cleared.
    EXPECT_EQ(w.get_output_window()->value_text(1), "Not Supported");
    w.get_properties()->update();
    EXPECT_EQ(w.get_properties()->value_text(7), "Not Supported");
}
