// The program as a chemist uses it: open files through the File menu, keep or
// replace what is on screen, minimise from the Compute menu, save, and leave
// through the exit dialog.

#include "app_fixture.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/compute.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "params/field.h"
#include "model/atom.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Turns a bare file name into a path in the test data folder, which the build passes in as
// ZIN_TEST_DATA.
QString fixture(const char* name) { return QString(ZIN_TEST_DATA) + "/app/" + name; }

// Builds the answer of a file dialog that was accepted with this path and filter. The same form
// serves open and save dialogs; a cancelled dialog needs no answer at all.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

// Both the reading and the writing tests pass this text as the chosen filter.
const QString kSdf = "SDF (*.sdf *.mol)";

// A file that cannot be opened gives an empty array, the same as an empty file. Tests that need to
// tell them apart check that the file exists first.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class FilesTest : public AppTest {
protected:
    // File, Open with the given file (answers to the questions are queued first).
    void openFile(const QString& path)
    {
        // The answer has to be queued before the trigger, because the menu command runs to its end
        // inside that call. If a question is cancelled before the file dialog appears, the answer
        // stays in the queue and the test must clear it.
        prompts.files.push_back(chosen(path, kSdf));
        window->find_action("&Open...")->trigger();
    }
    // Looked up through the window on each call, so it needs start() first and follows a window
    // that is replaced by a later start().
    Atom& atom() { return *window->get_atom(); }
};

TEST_F(FilesTest, OpenReadsAStructureThroughTheFileMenu)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    ASSERT_EQ(atom().get_natom(), 24);
    EXPECT_EQ(w.get_current_tool(), 12);
    dlgProperties* p = w.get_properties();
    EXPECT_EQ(p->value_text(1), "C8H10N4O2");
    EXPECT_EQ(p->value_text(3), "24");
    // 8 carbons, 10 hydrogens, 4 nitrogens and 2 oxygens weigh about 96.09 + 10.08 + 56.03 + 32.00
    // = 194.19.
    EXPECT_NEAR(p->value_text(2).toDouble(), 194.19, 0.05);
    QAction* recent = w.get_recent_actions()[0];
    EXPECT_TRUE(recent->isVisible());
    // The ampersand makes the number a keyboard shortcut, and only the file name is shown, without
    // its folder.
    EXPECT_EQ(recent->text(), "&1  caffeine.sdf");
    // The recent entries exist from the start; those without a file are hidden.
    EXPECT_FALSE(w.get_recent_actions()[1]->isVisible());
}

TEST_F(FilesTest, AStructureOnScreenIsKeptReplacedOrLeftAlone)
{
    start();
    openFile(fixture("ethane.sdf"));
    ASSERT_EQ(atom().get_natom(), 8);
    // Opening the first file has already left entries in the record, so later checks count from
    // here.
    const size_t asked = prompts.asked.size();

    // Answers are button positions. In this question 0 is Cancel, 1 is Keep and 2 is Delete.
    prompts.items.push_back(0);  // Cancel: no file dialog follows
    openFile(fixture("caffeine.sdf"));
    // The cancelled question left the file answer unused. It would otherwise be taken by the next
    // file dialog.
    prompts.files.clear();
    EXPECT_EQ(atom().get_natom(), 8);
    ASSERT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(prompts.asked.back().text,
              "A structure is present. Do you want to keep the current structure?");

    prompts.items.push_back(1);  // Keep: the new molecule joins the old one
    openFile(fixture("caffeine.sdf"));
    // 8 atoms of ethane and 24 of caffeine. The highest molecule index is then 1, for two
    // molecules.
    EXPECT_EQ(atom().get_natom(), 32);
    EXPECT_EQ(atom().get_nmolecule(), 1);

    // Delete, then Cancel in the file dialog: nothing is lost, and the save
    // question came first.
    prompts.items.push_back(2);  // Delete
    // Answers are used in the order they were queued: the first goes to the keep question, this
    // one to the save question that Delete leads to.
    prompts.items.push_back(2);  // Discard (not saved)
    // No file answer is queued, which the prompts treat as a cancelled file dialog.
    window->find_action("&Open...")->trigger();
    EXPECT_EQ(atom().get_natom(), 32);
    EXPECT_EQ(prompts.asked[prompts.asked.size() - 2].text,
              "The structure on screen will be cleared. Do you want to save it first?");
    EXPECT_EQ(prompts.asked.back().kind, "open");

    // Delete with a file that cannot be read: the structure stays.
    const QString bad = tmp.filePath("broken.sdf");
    {
        // The inner block closes the file, so its text is on disk before the program reads it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a molfile\n");
    }
    prompts.items.push_back(2);
    prompts.items.push_back(2);
    openFile(bad);
    // The old structure may be cleared only after the new one has been read; clearing it first
    // would leave an empty screen here.
    EXPECT_EQ(atom().get_natom(), 32);
    EXPECT_EQ(prompts.asked.back().title, "Read Error");

    // Cancel in the save question leaves everything before a file is asked.
    prompts.items.push_back(2);  // Delete
    prompts.items.push_back(0);  // Cancel
    // Dialogs are recorded along with questions. A difference of exactly two therefore means the
    // keep and save questions were shown and the file dialog was not.
    const size_t before = prompts.asked.size();
    openFile(fixture("ethane.sdf"));
    prompts.files.clear();
    EXPECT_EQ(atom().get_natom(), 32);
    EXPECT_EQ(prompts.asked.size(), before + 2);

    prompts.items.push_back(2);  // Delete: only the new one remains
    prompts.items.push_back(2);
    openFile(fixture("ethane.sdf"));
    // 8 and not 40: this time the old atoms were really removed before the new ones were added.
    EXPECT_EQ(atom().get_natom(), 8);
}

TEST_F(FilesTest, AFileOfSeveralStructuresAsksWhichOne)
{
    MainWindow& w = start();
    // The position in the list of structures counts from 0, so 1 is the second.
    prompts.items.push_back(1);  // the second structure
    openFile(fixture("three.sdf"));
    EXPECT_EQ(atom().get_natom(), 10);  // acetone
    EXPECT_EQ(prompts.asked.back().title, "Select Structure");

    // Reopening the recent entry with the pick cancelled changes nothing.
    prompts.items.push_back(1);   // Delete (the recent-file question: Keep, Delete, Cancel)
    prompts.items.push_back(2);   // Discard
    // -1 stands for a list closed without a choice, since 0 is already the first structure.
    prompts.items.push_back(-1);  // no structure
    w.get_recent_actions()[0]->trigger();
    EXPECT_EQ(atom().get_natom(), 10);  // the structure goes only once another is read
    prompts.items.push_back(1);  // Delete
    prompts.items.push_back(2);  // Discard
    prompts.items.push_back(0);  // the first structure
    w.get_recent_actions()[0]->trigger();
    // Ethanol has 9 atoms and acetone 10, so the count alone tells which structure was read.
    EXPECT_EQ(atom().get_natom(), 9);  // ethanol
}

TEST_F(FilesTest, NewAsksAndThenClearsEverything)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    // Cancel (the answer Escape gives) keeps the structure.
    size_t asked = prompts.asked.size();
    w.find_action("&New")->trigger();
    ASSERT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(prompts.asked.back().title, "New");
    EXPECT_EQ(atom().get_natom(), 24);
    // Discard clears it.
    prompts.items.push_back(2);
    w.find_action("&New")->trigger();
    EXPECT_EQ(atom().get_natom(), 0);
    EXPECT_EQ(w.get_current_tool(), 2);
    // New also resets the way the molecule is drawn, not just the atoms.
    EXPECT_TRUE(w.get_glwidget()->get_stickStyle());
    // An empty screen is cleared without a question.
    asked = prompts.asked.size();
    w.find_action("&New")->trigger();
    EXPECT_EQ(prompts.asked.size(), asked);
}

TEST_F(FilesTest, SaveWritesTheChosenFormatAndNothingWhenTheSetupIsCancelled)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    const QString out = tmp.filePath("saved.sdf");
    prompts.files.push_back(chosen(out, kSdf));
    w.find_action("&Save")->trigger();
    ASSERT_TRUE(QFile::exists(out));
    // The counts line of the file: 24 atoms and 25 bonds, in columns three characters wide.
    EXPECT_TRUE(contents(out).contains(" 24 25 "));

    // A quantum-chemistry input is written only through its setup dialog.
    const QString gjf = tmp.filePath("job.gjf");
    prompts.files.push_back(chosen(gjf, "Gaussian Input (*.gjf *.com)"));
    bool setupShown = false;
    // Must be set before the trigger, since Save does not return while the setup dialog is open.
    // The timer fires in the dialog's own event loop and closes it from there.
    QTimer::singleShot(0, [&setupShown] {
        // If no dialog is open the flag stays false, and the check after the save fails with a
        // clear cause.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            setupShown = d->windowTitle() == "Gaussian Setup";
            d->reject();
        }
    });
    w.find_action("&Save")->trigger();
    EXPECT_TRUE(setupShown);
    // The file name had already been accepted in the file dialog, so this shows that the file is
    // not created before the setup is confirmed.
    EXPECT_FALSE(QFile::exists(gjf));
}

TEST_F(FilesTest, SavingALammpsFileAsksForTheForceField)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    // The field and every atom type are noted first, because writing for another force field needs
    // other types and must put the old ones back.
    const int field = w.get_ffield()->get_type();
    std::vector<int> types;
    for (int i = 0; i < atom().get_natom(); ++i)
        types.push_back(atom().get_type(i));
    const QString lammps = "Lammps Input File (*.lammp)";

    // Cancel writes nothing.
    const QString cancelled = tmp.filePath("cancelled.lammp");
    prompts.files.push_back(chosen(cancelled, lammps));
    // Position 0 cancels the force field question, although the file dialog before it was
    // accepted.
    prompts.items.push_back(0);
    w.find_action("&Save")->trigger();
    EXPECT_EQ(prompts.asked.back().text, "What Lammps Force Field do you want to use?");
    EXPECT_EQ(prompts.asked.back().title, "Lammps Force Field");
    EXPECT_FALSE(QFile::exists(cancelled));

    // United Atom: the OPLS-UA layout, with the methyl groups as single atoms.
    const QString united = tmp.filePath("united.lammp");
    prompts.files.push_back(chosen(united, lammps));
    prompts.items.push_back(3);
    w.find_action("&Save")->trigger();
    ASSERT_TRUE(QFile::exists(united));
    const QByteArray text = contents(united);
    EXPECT_TRUE(text.startsWith("     Lammps Descriptionn \n"));
    EXPECT_TRUE(text.contains(" Bond Coeffs "));
    // Caffeine has three methyl groups. Folding their nine hydrogens into the carbons leaves fewer
    // than 24 sites, so an unchanged count would mean the all-atom layout was written.
    EXPECT_FALSE(text.contains("     24 atoms "));
    // The store, the field and the types are as they were.
    EXPECT_EQ(atom().get_natom(), 24);
    EXPECT_EQ(w.get_ffield()->get_type(), field);
    for (int i = 0; i < atom().get_natom(); ++i)
        EXPECT_EQ(atom().get_type(i), types[i]) << i;
}

TEST_F(FilesTest, SmilesLinesOpenAsStructuresAndSaveAndAppendAsLines)
{
    MainWindow& w = start();
    const QString in = tmp.filePath("three.smi");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each line is a SMILES string, a space and a name. The last name contains a space itself
        // and must be kept whole in the list.
        f.write("CCO ethanol\nc1ccccc1O phenol\nCC(=O)O acetic acid\n");
    }
    prompts.items.push_back(1);  // the second line
    prompts.files.push_back(chosen(in, "Smiles (*.smi)"));
    w.find_action("&Open...")->trigger();
    // Checked first because taking the last entry of an empty record is not allowed.
    ASSERT_FALSE(prompts.lists.empty());
    EXPECT_EQ(prompts.lists.back(), (QStringList{"ethanol", "phenol", "acetic acid"}));
    // Phenol is C6H6O, 13 atoms, of which the line itself names only the 7 heavy ones. The
    // hydrogens have to be added on reading.
    ASSERT_EQ(atom().get_natom(), 13) << "phenol with its hydrogens";
    EXPECT_EQ(atom().get_struct_title(), "phenol");
    // Typed for the current field and with 3D coordinates.
    for (int i = 0; i < 13; ++i)
        EXPECT_GT(atom().get_type(i), 0) << i;
    // The largest distance in x plus y from atom 0 to the other six heavy atoms. It would be 0 if
    // every atom were left at the origin, while a benzene ring is more than 2 angstroms across.
    double spread = 0;
    for (int i = 1; i < 7; ++i)
        spread = std::max(spread, std::fabs(atom().get_x(i) - atom().get_x(0)) +
                                      std::fabs(atom().get_y(i) - atom().get_y(0)));
    EXPECT_GT(spread, 1.0);
    w.get_glwidget()->repaint();

    const QString out = tmp.filePath("saved.smi");
    prompts.files.push_back(chosen(out, "Smiles (*.smi)"));
    w.find_action("&Save")->trigger();
    ASSERT_TRUE(QFile::exists(out));
    // The line is written from the structure and not copied from the input: it starts at the
    // oxygen and shows alternating double bonds where the input had aromatic lower-case letters.
    EXPECT_EQ(contents(out), "OC1=CC=CC=C1 phenol\n");
    prompts.files.push_back(chosen(out, "Smiles (*.smi)"));
    // The file exists now, so saving asks what to do with it. The first save had no such question
    // to answer.
    prompts.items.push_back(2);  // Append
    w.find_action("&Save")->trigger();
    EXPECT_EQ(contents(out), "OC1=CC=CC=C1 phenol\nOC1=CC=CC=C1 phenol\n");
}

TEST_F(FilesTest, BackupWrittenAndReadBack)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    w.find_action("Write Backup File...")->trigger();
    // The backup has a fixed name in the program's private folder, so no file dialog is answered
    // in this test.
    ASSERT_TRUE(QFile::exists(privateDir() + "/zinta.bak"));
    prompts.items.push_back(2);  // Delete
    w.find_action("&Read Backup File...")->trigger();
    // A backup that joined the structure on screen would give 48 atoms.
    EXPECT_EQ(atom().get_natom(), 24);
}

// The tests that need a real calculation. They share the file helpers but are skipped as a group
// where the force field parameters are not installed.
class ComputeMenuTest : public FilesTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the fixture is complete even when the test is then
        // skipped. A skip in SetUp keeps the test body from running.
        FilesTest::SetUp();
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/mmff94.prm"))
            GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
    }
};

TEST_F(ComputeMenuTest, MinimizeRunsTheDriverAndFillsTheOutputAndProperties)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    // A distorted start: one methyl pulled out.
    atom().set_x(0, atom().get_x(0) + 0.4);
    // The starting energy is taken after the atom was moved, so the comparison below measures what
    // the minimiser gained on the distorted structure.
    w.find_action("Single Point")->trigger();
    const double start = w.get_compute()->get_total_energy();
    // Must be attached before the run, because signals sent earlier are not counted.
    QSignalSpy repaints(w.get_compute(), &Compute::updateScreen);
    // The call returns when the run has ended, so the energy can be read straight after it.
    w.find_action("Minimize")->trigger();
    const double final = w.get_compute()->get_total_energy();
    EXPECT_LT(final, start);
    EXPECT_GT(repaints.count(), 0);  // the view followed the run
    EXPECT_EQ(w.get_current_tool(), 7);
    EXPECT_FALSE(w.get_output_window()->line_text(1).isEmpty());
    EXPECT_EQ(w.get_output_window()->value_text(7), "MMFF94");
    EXPECT_FALSE(w.job_running());
    EXPECT_TRUE(w.find_action("Minimize")->isEnabled());

    w.find_action("Properties")->trigger();
    dlgProperties* p = w.get_properties();
    // The dialog must show the same energy as the calculation, formatted with six significant
    // digits.
    EXPECT_EQ(p->value_text(5), QString::number(final, 'g', 6));
    EXPECT_GT(p->value_text(8).toDouble(), 1.0);  // caffeine's dipole, several debye
    EXPECT_EQ(p->value_text(1), "C8H10N4O2");
    EXPECT_FALSE(p->value_text(10).isEmpty());
}

TEST_F(ComputeMenuTest, TheStopButtonStopsTheRunAndNothingMayChangeTheStructureMeanwhile)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    // Stretching the molecule by 15 percent along y strains many bonds at once, so the minimiser
    // has work left when the stop arrives.
    for (int i = 0; i < atom().get_natom(); ++i)
        atom().set_y(i, atom().get_y(i) * 1.15);
    bool lockedDuringRun = false;
    int reports = 0;
    // The handler runs in the middle of the minimisation, each time it asks for the screen to be
    // updated. This is the only point at which the test can look at the locked window.
    QObject::connect(w.get_compute(), &Compute::updateScreen, [&] {
        ++reports;
        // Opening a file, changing the force field and editing in the view must all be off
        // together. The value is set again at each report, so the last report decides.
        lockedDuringRun = !w.find_action("&Open...")->isEnabled() &&
                          !w.find_action("TKF")->isEnabled() &&
                          !w.get_glwidget()->get_editing_enabled();
        if (reports == 1)
            w.get_output_window()->stop_button()->click();
    });
    w.find_action("Minimize")->trigger();
    EXPECT_TRUE(lockedDuringRun);
    // The run need not stop at the very step in which the button is pressed, so a few more reports
    // are allowed, but not a full minimisation.
    EXPECT_LE(reports, 3);
    // The locks must be released after a stopped run too, not just after one that finished.
    EXPECT_TRUE(w.find_action("&Open...")->isEnabled());
    EXPECT_TRUE(w.get_glwidget()->get_editing_enabled());
}

TEST_F(ComputeMenuTest, ClosingDuringARunFirstStopsIt)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    for (int i = 0; i < atom().get_natom(); ++i)
        atom().set_y(i, atom().get_y(i) * 1.15);
    int reports = 0;
    // Answers the question whether to stop the calculation and close. It is queued now because the
    // question comes up inside the run.
    prompts.buttons.push_back(prompt::Yes);
    QObject::connect(w.get_compute(), &Compute::updateScreen, [&] {
        if (++reports == 1) {
            // The close is refused at this moment even though the answer was Yes: the calculation
            // is still on the call stack and uses the window's objects.
            EXPECT_FALSE(w.close());
        }
    });
    w.find_action("Minimize")->trigger();
    EXPECT_LE(reports, 3);
    // The run has returned, but the postponed close has not been handled yet because no events
    // were processed since.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompts.asked.back().text, "A calculation is running. Stop it and close Zintary?");
    // The close asked for comes once the run has returned: answer its exit dialog.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<MydlgExit*>(QApplication::activeModalWidget()))
            d->exit_button()->click();
    });
    // Runs the event loop, in which the postponed close opens the exit dialog and the timer
    // presses its button.
    QTest::qWait(50);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ComputeMenuTest, TheExitDialogSavesTheLogOverOrAfterAnExistingFile)
{
    MainWindow& w = start();
    openFile(fixture("ethane.sdf"));
    w.find_action("Single Point")->trigger();
    // Read before closing, because leaving the program removes this file, as the last check of the
    // test shows.
    const QByteArray log = contents(privateDir() + "/zinta.out");
    ASSERT_FALSE(log.isEmpty());

    const QString saved = tmp.filePath("run.out");
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier run\n");
    }
    // The three file answers are used in the order of the button presses below: the existing log,
    // a new log, then the structure. Only the first file exists already, so only that save uses
    // the Append answer.
    prompts.files.push_back(chosen(saved, "Log File (*.out)"));
    prompts.items.push_back(2);  // Append
    prompts.files.push_back(chosen(tmp.filePath("only.out"), "Log File (*.out)"));
    const QString structure = tmp.filePath("last.sdf");
    prompts.files.push_back(chosen(structure, kSdf));
    ASSERT_TRUE(closeWith([](MydlgExit& d) {
        d.save_log_button()->click();
        d.save_log_button()->click();
        d.save_structure_button()->click();
        d.exit_button()->click();
    }));
    EXPECT_EQ(contents(saved), "earlier run\n" + log);
    EXPECT_EQ(contents(tmp.filePath("only.out")), log);
    // The counts line of ethane: 8 atoms and 7 bonds.
    EXPECT_TRUE(contents(structure).contains("  8  7  "));
    EXPECT_FALSE(QFile::exists(privateDir() + "/zinta.out"));
}

TEST_F(FilesTest, TheViewShowsTheOpenedMoleculeInItsElementColours)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    GLWidget* view = w.get_glwidget();
    // Without a working OpenGL context there is no picture to measure, so the test is skipped and
    // not failed.
    if (!(view->isValid() && view->context() && view->context()->isValid()))
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    // The path is relative, so the pictures go below the folder the tests are run from.
    QDir().mkpath("screenshots");
    const struct {
        const char* name;
        const char* action;
    } styles[] = {{"stick", "Draw Stick"}, {"tubes", "Draw Tubes"},
                  {"ballstick", "Draw BallStick"}, {"cpk", "Draw CPK"}};
    for (const auto& s : styles) {
        // The style that is already active is left alone; triggering its checkable entry again is
        // not needed to show it.
        if (!w.find_action(s.action)->isChecked())
            w.find_action(s.action)->trigger();
        view->repaint();
        const QImage img = view->render_image();
        ASSERT_FALSE(img.isNull());
        // The window as the user sees it: a widget grab leaves the GL view
        // empty, so the view's own picture goes into its place.
        QPixmap shot = w.grab();
        QPainter painter(&shot);
        painter.drawImage(view->mapTo(&w, QPoint(0, 0)), img);
        // The painter must let go of the pixmap before the picture is saved.
        painter.end();
        shot.save(QString("screenshots/caffeine-window-%1.png").arg(s.name));
        img.save(QString("screenshots/caffeine-%1.png").arg(s.name));
        // The other styles are drawn and saved to be looked at, but only this one has its pixels
        // checked.
        if (std::string(s.name) != "ballstick")
            continue;
        // Atoms that nothing nearer covers show their element's colour.
        int checked = 0;
        for (int i = 0; i < atom().get_natom(); ++i) {
            const Eigen::Vector3d p = atom().get_coord(i);
            bool covered = false;
            // An atom counts as covered when another with a larger z lies less than 0.8 from it in
            // the xy plane. An offset of (0.5, 0.5) is 0.71 and covers it; (0.6, 0.6) is 0.85 and
            // does not.
            for (int j = 0; j < atom().get_natom() && !covered; ++j)
                covered = j != i && atom().get_z(j) > p.z() &&
                          (atom().get_coord(j) - p).head<2>().norm() < 0.8;
            if (covered)
                continue;
            // The projection gives window coordinates that are used directly as pixel positions,
            // so the picture must have the same size and the same origin as the view.
            const Eigen::Vector3d win = view->get_camera()->project(p);
            const QRgb c = img.pixel(int(std::lround(win.x())), int(std::lround(win.y())));
            // The limits are wide because shading changes the brightness: oxygen must be mostly
            // red, nitrogen mostly blue and hydrogen light. Carbon must be a grey with three equal
            // channels, darker than hydrogen.
            switch (atom().get_atomnum(i)) {
            case 8: EXPECT_TRUE(qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60) << i; break;
            case 7: EXPECT_TRUE(qBlue(c) > 150 && qRed(c) < 60 && qGreen(c) < 60) << i; break;
            case 1: EXPECT_TRUE(qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) > 150) << i; break;
            case 6: EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 150) << i; break;
            default: break;
            }
            ++checked;
        }
        // Makes sure that the covering rule did not skip so many atoms that the colours were
        // hardly tested.
        EXPECT_GT(checked, 8);
        // A pixel near the corner lies outside the molecule and shows the black background.
        EXPECT_EQ(img.pixel(3, 3), qRgb(0, 0, 0));
    }
}

TEST_F(FilesTest, RecentFilesAndAtomColoursSurviveARestart)
{
    {
        // This reference lives in an inner block because the window it names is destroyed at the
        // end of it. The second window gets a reference of its own.
        MainWindow& w = start();
        openFile(fixture("ethane.sdf"));
        prompts.items.push_back(2);  // Delete
        prompts.items.push_back(2);  // Discard
        openFile(fixture("caffeine.sdf"));
        w.get_atom()->set_atom_color(7, 0.2, 0.4, 0.6);  // nitrogen
        ASSERT_TRUE(closeWith([](MydlgExit& d) { d.exit_button()->click(); }));
        // With the first window gone, whatever the next one shows must have come from stored
        // settings.
        window.reset();
    }
    MainWindow& w = start();
    // The list is copied once, but the actions in it are reused. Their texts change in place when
    // the order changes, which is why the same list can be read again at the end.
    const auto recent = w.get_recent_actions();
    EXPECT_EQ(recent[0]->text(), "&1  caffeine.sdf");
    EXPECT_EQ(recent[1]->text(), "&2  ethane.sdf");
    EXPECT_FALSE(recent[2]->isVisible());
    double r, g, b;
    w.get_atom()->get_atom_colorF(7, r, g, b);
    // The tolerance is one step of an 8-bit colour channel, so a colour stored in whole steps from
    // 0 to 255 passes.
    EXPECT_NEAR(g, 0.4, 1.0 / 255);
    // Reopening the newest entry reads it again.
    recent[0]->trigger();
    EXPECT_EQ(w.get_atom()->get_natom(), 24);
    // A file read again moves to the head of the list.
    prompts.items.push_back(0);  // Keep
    recent[1]->trigger();
    EXPECT_EQ(w.get_atom()->get_natom(), 32);
    EXPECT_EQ(recent[0]->text(), "&1  ethane.sdf");
    EXPECT_EQ(recent[1]->text(), "&2  caffeine.sdf");
}

TEST_F(FilesTest, EscapeInTheExitDialogKeepsTheWindow)
{
    start();
    // closeWith reports whether the window really closed, so Escape has to give false.
    EXPECT_FALSE(closeWith([](MydlgExit& d) { QTest::keyClick(&d, Qt::Key_Escape); }));
    EXPECT_TRUE(window->isVisible());
    // The log is removed only on a real exit; after a cancelled one the session still needs it.
    EXPECT_TRUE(QFile::exists(privateDir() + "/zinta.out"));
}

TEST_F(FilesTest, OpenStartsOnEveryStructureFileAndSaveBesideTheFileOnScreen)
{
    MainWindow& w = start();
    // A first open under the SDF filter does not narrow the next one.
    openFile(fixture("caffeine.sdf"));
    prompts.items.push_back(0);  // Cancel in the keep question
    // Ends at the question, before any file dialog. The next trigger goes one step further and
    // reaches the dialog.
    w.find_action("&Open...")->trigger();
    prompts.items.push_back(1);  // Keep
    w.find_action("&Open...")->trigger();  // the file dialog is cancelled
    ASSERT_EQ(prompts.asked.back().kind, "open");
    // Checks the filter that the dialog offers at first, which must cover every readable format
    // although the last file was opened as SDF.
    EXPECT_EQ(prompts.asked.back().selected, Finfo::all_readable_filter());
    // The save dialog starts in the opened file's folder, not the last save's.
    QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"))
        .setValue(QStringLiteral("Save Molecule Path"), tmp.path());
    // The stored folder was just pointed at the temporary directory, so a dialog that used it
    // would start in the wrong place.
    w.find_action("&Save")->trigger();  // cancelled
    ASSERT_EQ(prompts.asked.back().kind, "save");
    // For a file dialog the recorded text is the folder it starts in.
    EXPECT_EQ(prompts.asked.back().text, QFileInfo(fixture("caffeine.sdf")).absolutePath());
    EXPECT_EQ(atom().get_natom(), 24);
}
