// Compute -> Batch Submit to QM in the real window: the chosen conformers of
// a search result written as MOPAC, Gaussian, GAMESS or TURBOMOLE inputs,
// with the Gaussian batch job recorded and saved as its control file; the
// structure on screen comes back afterwards.

#include "app_fixture.h"

#include "formats/files.h"
#include "model/atom.h"
#include "qm/batch_submit.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "qm/ui/dlg_batchsubmit.h"
#include "qm/ui/dlg_gamess.h"
#include "qm/ui/dlg_gauss.h"
#include "qm/ui/dlg_mopac.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <functional>

namespace {

// Builds one queued answer for a file prompt. The caller pushes it onto prompts.files before
// triggering the command, because the prompt comes up inside trigger(). accepted must be true for
// the path to count as a choice.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString conformers() { return QString(ZIN_TEST_DATA) + "/qm/batch/butanol_conformers.sdf"; }

// Returns an empty string when the file cannot be opened, so a missing file fails a contains() or
// count() check. A check that some text is absent would pass on a missing file, so existence has
// to be tested separately there. Latin-1 maps each byte to one character.
QString contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Answers the modal dialogs of one batch as they come up.
class Answers : public QObject {
public:
    // Label of the button pressed in the batch dialog; it has to match the button's text, since
    // button(program) looks it up.
    QString program = "Gaussian";
    bool singleFile = false;
    std::vector<int> unused;  // rows whose use is switched off
    // Optional hooks that run on the setup dialog just before its OK button is clicked. Left
    // empty, the dialog is accepted with the values it opened with.
    std::function<void(dlgGaussSetup&)> gauss;
    std::function<void(dlgMopacSetup&)> mopac;

    // A modal dialog blocks the test inside trigger() while its own event loop runs. The timer
    // keeps firing in that loop, which is how the answers get in. The object must therefore exist
    // before the command is triggered and live until it returns.
    Answers() { timer = startTimer(10); }

protected:
    void timerEvent(QTimerEvent*) override
    {
        QWidget* w = QApplication::activeModalWidget();
        // The timer fires again while the same dialog is still up, so a dialog already handled is
        // passed over.
        if (!w || w == last)
            return;
        // Recorded before any button is clicked: a click may open the next dialog and run its
        // event loop, in which this handler is entered again.
        last = w;
        if (auto* d = qobject_cast<dlgBatchSubmit*>(w)) {
            d->button(program)->click();
            d->button(singleFile ? "Single File with All Selected Conformers"
                                 : "Multiple Files each with a Single Conformer")
                ->click();
            d->ok_button()->click();
        } else if (auto* g = qobject_cast<getConformers*>(w)) {
            // The selection is cleared before each row is picked, so the change button acts on
            // that row alone. With unused = {1}, the second conformer is switched off and the
            // others keep their state.
            for (int r : unused) {
                g->get_list()->clearSelection();
                g->get_list()->item(r)->setSelected(true);
                g->change_button()->click();
            }
            g->ok_button()->click();
        } else if (auto* s = qobject_cast<dlgGaussSetup*>(w)) {
            // Calling an empty std::function throws, so the hook is tested first.
            if (gauss)
                gauss(*s);
            s->ok_button()->click();
        } else if (auto* m = qobject_cast<dlgMopacSetup*>(w)) {
            if (mopac)
                mopac(*m);
            m->ok_button()->click();
        } else if (auto* gm = qobject_cast<dlgGamessSetup*>(w)) {
            gm->ok_button()->click();
        }
    }

private:
    int timer = 0;
    // Compared with the active dialog and never dereferenced, since the dialog may be gone by the
    // next tick.
    QWidget* last = nullptr;
};

// Flattens the positions to x, y, z per atom, so water gives nine numbers. Comparing two such
// vectors with == checks the atom count and the exact values together.
std::vector<double> coordinates(const Atom& a)
{
    std::vector<double> c;
    for (int i = 0; i < a.get_natom(); ++i)
        c.insert(c.end(), {a.get_x(i), a.get_y(i), a.get_z(i)});
    return c;
}

}  // namespace

class BatchSubmitTest : public AppTest {
protected:
    // Puts a three-atom molecule on screen before the batch. Butanol has 15 atoms, so a conformer
    // left behind after the batch shows up in the atom count alone.
    MainWindow& startWithWater()
    {
        MainWindow& w = start();
        prompts.files.push_back(
            chosen(QString(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf", "SDF (*.sdf *.mol)"));
        w.find_action("&Open...")->trigger();
        EXPECT_EQ(w.get_atom()->get_natom(), 3);
        return w;
    }
    // Queues the two file answers in the order the command needs them, the conformer file to read
    // and then the name to save under. trigger() returns after the dialogs have been answered, so
    // an Answers object must already be alive in the caller.
    void submit(MainWindow& w, const QString& save, const QString& filter)
    {
        prompts.files.push_back(chosen(conformers(), "SDF (*.sdf *.mol)"));
        prompts.files.push_back(chosen(save, filter));
        w.find_action("Batch Submit to QM")->trigger();
    }
};

// Checks the naming functions without a window. The conformer number goes in front of the
// extension, and a dot in a directory name must not be taken for the start of one.
TEST(BatchNaming, InputAndCheckpointNames)
{
    using batch_submit::checkpoint_naming;
    using batch_submit::conformer_name;
    using batch_submit::input_naming;
    const auto n = input_naming("/w.d/job", ".gjf");
    EXPECT_EQ(n.path, "/w.d/job.gjf");
    EXPECT_EQ(n.ext, ".gjf");
    EXPECT_EQ(conformer_name(n.path, n.ext, 3), "/w.d/job_c3.gjf");
    // With two dots in the file name the number goes before the first of them, so job.opt.gjf
    // becomes job_c0.opt.gjf and not job.opt_c0.gjf.
    const auto m = input_naming("/w/job.opt.gjf", ".gjf");
    EXPECT_EQ(conformer_name(m.path, m.ext, 0), "/w/job_c0.opt.gjf");
    EXPECT_EQ(conformer_name(input_naming("/w/run.inp", "").path, ".inp", 4), "/w/run_c4.inp");

    // One row holds the text of the checkpoint field, the input file name, whether the option is
    // ticked, and the name expected for conformer 0.
    struct Case {
        const char* text;
        const char* job;
        bool ticked;
        const char* first;  // the checkpoint of conformer 0
    };
    // An empty field falls back to the input's base name, ticked or not. A leading %Chk= is kept
    // in the result, a name without an extension gets .chk, and the dot in /w.d must not split the
    // path.
    const Case cases[] = {
        {"", "job.gjf", false, "job_c0.chk"},
        {"%Chk=/w/confs.chk", "job.gjf", true, "%Chk=/w/confs_c0.chk"},
        {"run.chk", "job.gjf", true, "run_c0.chk"},
        {"run", "job.gjf", true, "run_c0.chk"},
        {"/w.d/run.chk", "job.gjf", true, "/w.d/run_c0.chk"},
        {"", "job.gjf", true, "job_c0.chk"},
        {"", "job.com", false, "job_c0.chk"},
    };
    for (const Case& c : cases) {
        const auto k = checkpoint_naming(c.text, c.job, c.ticked);
        EXPECT_EQ(conformer_name(k.base, k.ext, 0), QString(c.first)) << c.text;
    }
    // The missing extension is already added in base, before a conformer number is put in.
    EXPECT_EQ(checkpoint_naming("run", "job.gjf", true).base, "run.chk");
    // The number is taken only after the exact text "Energy:". A lower-case word without the
    // colon, or a value that is not a number, gives 0.0.
    EXPECT_DOUBLE_EQ(batch_submit::title_energy("conformer 3 Energy: -12.5"), -12.5);
    EXPECT_DOUBLE_EQ(batch_submit::title_energy("conformer 3 energy -12.5"), 0.0);
    EXPECT_DOUBLE_EQ(batch_submit::title_energy("Energy: x"), 0.0);
}

// Runs the default mode of one file per conformer, reads the control file back through the reader
// the program uses, and finally opens that file in a new window.
TEST_F(BatchSubmitTest, GaussianFilePerConformerWithItsControlFile)
{
    MainWindow& w = startWithWater();
    // Copied before the batch starts, so the exact comparison afterwards shows that the screen
    // structure was restored and not merely replaced by another water.
    const std::vector<double> screen = coordinates(*w.get_atom());
    // The directory name contains a dot and the save name has no extension. Taking the dot for an
    // extension would break the names expected below, such as w.d/job_c0.gjf.
    const QString dir = tmp.path() + "/w.d";
    ASSERT_TRUE(QDir().mkpath(dir));
    Answers answers;
    // Four conformers with row 1 off leave the files numbered 0, 2 and 3: the numbers stay those
    // of the rows and are not closed up.
    answers.unused = {1};
    submit(w, dir + "/job", "Gaussian Input (*.gjf *.com)");
    for (int i : {0, 2, 3})
        EXPECT_TRUE(QFileInfo::exists(dir + QString("/job_c%1.gjf").arg(i))) << i;
    EXPECT_FALSE(QFileInfo::exists(dir + "/job_c1.gjf"));
    // Asserted because the control file is read further down, and nothing after that makes sense
    // without it.
    ASSERT_TRUE(QFileInfo::exists(dir + "/job.gctrl"));
    // The structure on screen is back, and later writers replace files.
    EXPECT_EQ(coordinates(*w.get_atom()), screen);
    EXPECT_FALSE(w.get_finfo()->get_append());

    gControl job(w.get_atom());
    Finfo& hub = *w.get_finfo();
    ASSERT_TRUE(qmfiles::read_gaussjob(hub, (dir + "/job.gctrl").toStdString(), &job));
    EXPECT_EQ(job.get_nconformer(), 3);
    // The control file stores the input name without its directory.
    EXPECT_EQ(job.get_gauss_job_file(), "job.gjf");
    EXPECT_EQ(job.get_natom(), 15);  // C4H10O
    EXPECT_EQ(job.get_conformer_checkpoint(0), "job_c0.chk");
    // Entries in the job are packed while file numbers are not: entry 1 is the second conformer
    // used, which has number 2.
    EXPECT_EQ(job.get_conformer_checkpoint(1), "job_c2.chk");
    EXPECT_NEAR(job.get_mm_energy(0), 1.0121, 1e-6);
    EXPECT_NEAR(job.get_mm_energy(1), 1.1178, 1e-6);
    EXPECT_EQ(job.get_qm_method(), "HF");
    EXPECT_EQ(job.get_qm_basis(), "3-21G");
    // No checkpoint lines without the option.
    EXPECT_FALSE(contents(dir + "/job_c0.gjf").contains("%Chk"));

    // Opened through the File menu, the control file puts the first
    // conformer on screen.
    window.reset();
    // w and hub refer into the window that was just destroyed, so from here on the new window has
    // to be reached through fresh.
    MainWindow& fresh = start();
    prompts.files.push_back(chosen(dir + "/job.gctrl", "Batch Submit Gaussian Control (*.gctrl)"));
    fresh.find_action("&Open...")->trigger();
    EXPECT_EQ(fresh.get_atom()->get_natom(), 15);
    EXPECT_EQ(fresh.get_current_tool(), 16);
}

// Runs two batches in one window. The second relies on the checkpoint setting that the first one
// stored, so their order matters.
TEST_F(BatchSubmitTest, GaussianCheckpointsAndOneFile)
{
    MainWindow& w = startWithWater();
    {
        // The block ends this Answers object, and its timer with it, before the next one is made,
        // so two sets of answers never compete for a dialog.
        Answers answers;
        // click() toggles the box, so this relies on it being unticked when the dialog opens. The
        // second batch leaves it alone, as another click would switch it off.
        answers.gauss = [](dlgGaussSetup& d) { d.check("Checkpoint File")->click(); };
        submit(w, tmp.path() + "/ck.gjf", "Gaussian Input (*.gjf *.com)");
    }
    // The option names the checkpoints after the conformer file.
    const QString base = QFileInfo(conformers()).absolutePath() + "/butanol_conformers";
    // The expected path lies beside the conformer file that was read, not in the temporary
    // directory where the inputs are written.
    EXPECT_TRUE(contents(tmp.path() + "/ck_c2.gjf").startsWith("%Chk=" + base + "_c2.chk\n"));

    // One file: every job a linked job with its own Link 0 lines and route
    // (the checkpoint option comes back from the settings).
    {
        Answers answers;
        answers.singleFile = true;
        submit(w, tmp.path() + "/all.gjf", "Gaussian Input (*.gjf *.com)");
    }
    const QString all = contents(tmp.path() + "/all.gjf");
    // Four jobs need three separators between them, while the route line and the %Chk line occur
    // once per job, hence 3, 4 and 4.
    EXPECT_EQ(all.count("--Link1--"), 3);
    EXPECT_EQ(all.count("# HF/3-21G"), 4);
    EXPECT_EQ(all.count("%Chk="), 4);
    EXPECT_TRUE(all.contains("conformer 4 Energy: 1.5976"));
    EXPECT_FALSE(w.get_finfo()->get_append());
}

TEST_F(BatchSubmitTest, TkfLonePairsStayOutOfTheBatchJob)
{
    MainWindow& w = startWithWater();
    // Chosen before the batch, so the conformers are handled while this field is active, the case
    // in which LP atoms could get into the job.
    w.find_action("TKF")->trigger();
    Answers answers;
    submit(w, tmp.path() + "/tkf.gjf", "Gaussian Input (*.gjf *.com)");
    gControl job(w.get_atom());
    ASSERT_TRUE(
        qmfiles::read_gaussjob(*w.get_finfo(), (tmp.path() + "/tkf.gctrl").toStdString(), &job));
    // C4H10O has 15 atoms, so an added lone pair would raise the count. The loop then checks the
    // names as well.
    EXPECT_EQ(job.get_natom(), 15);
    for (int i = 0; i < job.get_natom(); ++i)
        EXPECT_NE(job.get_atom_name(i), "LP");
}

// Asks for a single file with both programs and still expects one file per conformer, so the
// single-file choice must not take effect for either.
TEST_F(BatchSubmitTest, GamessAndTurbomoleOneFilePerConformer)
{
    MainWindow& w = startWithWater();
    {
        Answers answers;
        answers.program = "Gamess";
        answers.singleFile = true;
        submit(w, tmp.path() + "/g.inp", "Gamess Input (*.inp)");
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(contents(tmp.path() + QString("/g_c%1.inp").arg(i)).contains("$CONTRL")) << i;
    {
        Answers answers;
        answers.program = "TurboMole";
        answers.singleFile = true;
        // The save name has no extension, and the files must still come out as t_c0.xyz to
        // t_c3.xyz.
        submit(w, tmp.path() + "/t", "XYZ (*.xyz)");
    }
    // An XYZ file starts with its atom count, 15 for butanol. trimmed() removes any blanks in
    // front of the number.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(contents(tmp.path() + QString("/t_c%1.xyz").arg(i)).trimmed().startsWith("15\n"))
            << i;
    EXPECT_EQ(w.get_atom()->get_natom(), 3);
}

TEST_F(BatchSubmitTest, MopacOneFileRunsAsThreeJobs)
{
    // findExecutable searches PATH and returns an empty string when there is no such program, in
    // which case the test is skipped.
    const QString mopac = QStandardPaths::findExecutable(QStringLiteral("mopac"));
    if (mopac.isEmpty())
        GTEST_SKIP() << "mopac is not installed";
    // Written and synced before the window is started, so that the program finds the path when it
    // reads its own settings.
    QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    s.setValue(QStringLiteral("mopacPath"), mopac);
    s.setValue(QStringLiteral("Mopac/Method"), 6);
    s.sync();
    MainWindow& w = startWithWater();
    Answers answers;
    answers.program = "Mopac2012";
    answers.singleFile = true;
    // One of the four conformers is switched off, which leaves the three jobs counted below.
    answers.unused = {2};
    // Replaces the whole keyword line. 1SCF keeps each job to a single energy calculation, and AUX
    // makes MOPAC write the .aux file the test reads.
    answers.mopac = [](dlgMopacSetup& d) { d.key1_field()->setText("PM7 AUX 1SCF"); };
    prompts.buttons.push_back(prompt::Yes);  // run it now
    submit(w, tmp.path() + "/three.mop", "Mopac/Ampac Input (*.mop *.inp *.dat)");
    const QString aux = contents(tmp.path() + "/three.aux");
    // MOPAC writes this marker once per job, so three of them show that it went past the first job
    // in the file.
    EXPECT_EQ(aux.count("START OF MOPAC FILE"), 3);
    EXPECT_EQ(w.get_atom()->get_natom(), 3);
}

TEST_F(BatchSubmitTest, MopacOneFileWithForceRunsEveryConformer)
{
    // Each conformer's job is followed by its FORCE job in the same file;
    // MOPAC must run all of them, so every conformer's frequencies come back.
    const QString mopac = QStandardPaths::findExecutable(QStringLiteral("mopac"));
    if (mopac.isEmpty())
        GTEST_SKIP() << "mopac is not installed";
    QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    s.setValue(QStringLiteral("mopacPath"), mopac);
    s.setValue(QStringLiteral("Mopac/Method"), 6);
    s.sync();
    MainWindow& w = startWithWater();
    Answers answers;
    answers.program = "Mopac2012";
    answers.singleFile = true;
    answers.mopac = [](dlgMopacSetup& d) {
        d.box(2)->click();  // Force
        // Optimised first: frequencies need a stationary point.
        d.key1_field()->setText("PM7 AUX");
        // The test sets only the first keyword line; this second one is what the dialog made for
        // the frequency job. oldgeo makes that job take its geometry from the job before it. The
        // double space is part of the expected text.
        EXPECT_EQ(d.key2_field()->text(), "PM7 oldgeo FORCE  AUX");
    };
    prompts.buttons.push_back(prompt::Yes);  // run it now
    submit(w, tmp.path() + "/forces.mop", "Mopac/Ampac Input (*.mop *.inp *.dat)");
    const QString aux = contents(tmp.path() + "/forces.aux");
    // One frequency block for each of the four conformers. The output file below counts eight
    // finished calculations, an optimisation and a FORCE job for each.
    EXPECT_EQ(aux.count("VIB._FREQ"), 4);
    EXPECT_EQ(contents(tmp.path() + "/forces.out").count("CALCULATION DONE"), 8);
    for (const RecordedPrompt& p : prompts.asked)
        EXPECT_NE(p.title, "Run Mopac") << p.text.toStdString();
    EXPECT_EQ(w.get_atom()->get_natom(), 3);
}

// Checks only the written inputs, so unlike the two tests above it needs no installed mopac.
TEST_F(BatchSubmitTest, MopacForceWithCartesianFilesWritesTheFrequencyJobs)
{
    MainWindow& w = startWithWater();
    Answers answers;
    answers.program = "Mopac2012";
    answers.mopac = [](dlgMopacSetup& d) {
        d.box(2)->click();  // Force
        d.box(5)->click();  // Cartesian File
    };
    submit(w, tmp.path() + "/cart.mop", "Mopac/Ampac Input (*.mop *.inp *.dat)");
    for (const RecordedPrompt& p : prompts.asked)
        EXPECT_FALSE(p.text.contains("no Force")) << p.text.toStdString();
    // Each input holds its optimisation and then the frequency job.
    const QString first = contents(tmp.path() + "/cart_c0.mop");
    // Asserted first, since contents() also gives an empty string for a file that was not written.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.contains("FORCE")) << first.toStdString();
}
