// What a chemist meets in the first hour with the program, through the real
// window: atoms on top of each other, formats by file name, drawing beside a
// read molecule, a second running copy, logP from two formats, panels that
// follow the structure, a window that answers during a job, the questions of
// New, Open and Exit, the drawing styles, the dock's width and a quiet
// standard output.

#include "app_fixture.h"

#include "analysis/ui/dlgProperties.h"
#include "app/qtprompt.h"
#include "compute/compute.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

QString appData(const char* name) { return QString(ZIN_TEST_DATA) + "/app/" + name; }
QString formatsData(const char* name) { return QString(ZIN_TEST_DATA) + "/formats/" + name; }

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

const QString kZnt = "Zintary (*.znt)";
const QString kSdf = "SDF (*.sdf *.mol)";

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}


}  // namespace

class FirstHour : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        haveMmff = QFile::exists(QCoreApplication::applicationDirPath() + "/mmff94.prm");
    }
    // File, Open with the given file under the given filter.
    void open(const QString& path, const QString& filter = kSdf)
    {
        prompts.files.push_back(chosen(path, filter));
        window->find_action("&Open...")->trigger();
    }
    Atom& atom() { return *window->get_atom(); }
    std::vector<RecordedPrompt> titled(const QString& title) const
    {
        std::vector<RecordedPrompt> v;
        for (const auto& p : prompts.asked)
            if (p.title == title)
                v.push_back(p);
        return v;
    }
    bool haveMmff = false;
};

// ---- atoms closer than 0.5 A

TEST_F(FirstHour, AtomsOnTopOfEachOtherAreToldOnceAndRefuseACalculation)
{
    if (!haveMmff)
        GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
    MainWindow& w = start();
    // Water with its oxygen given twice, 0.1 A apart.
    const QString path = tmp.filePath("twice.xyz");
    write(path, "4\nwater twice\nO 0.0 0.0 0.0\nO 0.1 0.0 0.0\nH 0.0 0.757 0.586\nH 0.0 -0.757 0.586\n");
    open(path, "XYZ (*.xyz)");
    ASSERT_EQ(atom().get_natom(), 4);
    ASSERT_EQ(titled("Atoms too Close").size(), 1u);
    EXPECT_TRUE(titled("Atoms too Close")[0].text.contains("0.5"));

    w.find_action("Single Point")->trigger();
    ASSERT_EQ(titled("Atoms too Close").size(), 2u);
    EXPECT_TRUE(titled("Atoms too Close")[1].text.contains("O1 and O2"))
        << titled("Atoms too Close")[1].text.toStdString();
    // No energy was computed or shown.
    EXPECT_EQ(w.get_output_window()->value_text(0), "0.0");
    w.find_action("Minimize")->trigger();
    EXPECT_EQ(titled("Atoms too Close").size(), 3u);
    EXPECT_NEAR(atom().get_x(1), 0.1, 1e-12);  // nothing moved
}

// ---- formats by file name

TEST_F(FirstHour, TheFileNameDecidesTheFormatOfOpenAndSave)
{
    MainWindow& w = start();
    // The native filter is the one preselected at first; an SDF file opened
    // under it is read as SDF.
    open(appData("aspirin.sdf"), kZnt);
    EXPECT_EQ(atom().get_natom(), 21);
    EXPECT_TRUE(titled("Read Error").empty());
    for (const auto& p : prompts.asked)
        EXPECT_FALSE(p.text.contains("closing")) << p.text.toStdString();
    // The Open dialog's first filter offers every readable format.
    const RecordedPrompt& dialog = prompts.asked.front();
    ASSERT_EQ(dialog.kind, "open");
    ASSERT_FALSE(dialog.filters.isEmpty());
    for (const char* pattern : {"*.znt", "*.sdf", "*.mol", "*.mol2", "*.xyz", "*.pdb", "*.cml", "*.mm3",
                                "*.gjf", "*.out", "*.fchk", "*.cif", "*.cdx"})
        EXPECT_TRUE(dialog.filters.front().contains(pattern)) << pattern;
    // The same file under that filter.
    prompts.items.push_back(2);  // Delete what is on screen
    prompts.items.push_back(2);  // Discard, in the save question
    open(appData("caffeine.sdf"), dialog.filters.front());
    EXPECT_EQ(atom().get_natom(), 24);

    // Saving x.sdf under the native filter writes SDF, the format of the
    // name, without a question; y.pdb likewise writes PDB.
    const QString out = tmp.filePath("x.sdf");
    prompts.files.push_back(chosen(out, kZnt));
    size_t before = prompts.asked.size();
    w.find_action("&Save")->trigger();
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_TRUE(contents(out).contains("V2000"));
    EXPECT_EQ(prompts.asked.size(), before + 1);  // the save dialog only
    const QString other = tmp.filePath("y.pdb");
    prompts.files.push_back(chosen(other, kZnt));
    w.find_action("&Save")->trigger();
    EXPECT_TRUE(contents(other).startsWith("HEADER"));
    // A name that agrees with the filter is not questioned.
    const size_t asked = prompts.asked.size();
    const QString pdb = tmp.filePath("z.pdb");
    prompts.files.push_back(chosen(pdb, "PDB (*.pdb)"));
    w.find_action("&Save")->trigger();
    EXPECT_TRUE(contents(pdb).startsWith("HEADER"));
    EXPECT_EQ(prompts.asked.size(), asked + 1);  // the save dialog only
}

// ---- Draw mode beside a molecule read from a file

TEST_F(FirstHour, LeavingDrawModeRescalesOnlyWhatWasDrawn)
{
    MainWindow& w = start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    open(appData("aspirin.sdf"));
    ASSERT_EQ(atom().get_natom(), 21);
    std::vector<Eigen::Vector3d> before;
    for (int i = 0; i < 21; ++i)
        before.push_back(atom().get_coord(i));
    w.find_action("Draw")->trigger();
    QWidget* view = w.get_glwidget();
    // Two carbons in a corner of the view, away from the molecule.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 90));
    ASSERT_EQ(atom().get_natom(), 23);
    ASSERT_EQ(atom().bond_order(21, 22), 1);
    w.find_action("Query")->trigger();
    for (int i = 0; i < 21; ++i)
        EXPECT_LT((atom().get_coord(i) - before[i]).norm(), 1e-9) << i;
    EXPECT_NEAR(atom().distjm(21, 22), 1.53, 1e-6);
    // The aromatic ring keeps its 1.39 A bonds.
    int ringBonds = 0;
    for (int i = 0; i < 21; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom().get_iat(i, s);
            if (j > i && j < 21 && atom().get_atomnum(i) == 6 && atom().get_atomnum(j) == 6 &&
                atom().distjm(i, j) < 1.42) {
                EXPECT_NEAR(atom().distjm(i, j), 1.39, 0.02);
                ++ringBonds;
            }
        }
    EXPECT_EQ(ringBonds, 6);
}

// ---- two running copies

TEST_F(FirstHour, ASecondCopyKeepsItsOwnLogAndBackup)
{
    // Another copy runs: it holds the first names and has logged a line.
    ASSERT_TRUE(QDir().mkpath(privateDir()));
    QFile::setPermissions(privateDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QLockFile other(privateDir() + "/zinta.lock");
    ASSERT_TRUE(other.tryLock(0));
    write(privateDir() + "/zinta.out", "the other copy's log\n");
    write(privateDir() + "/zinta.bak", "the other copy's backup\n");

    MainWindow& w = start();
    const QString log = QString::fromStdString(w.get_finfo()->get_zntOutname());
    const QString bak = QString::fromStdString(w.get_finfo()->get_zntBakname());
    EXPECT_NE(log, privateDir() + "/zinta.out");
    EXPECT_NE(bak, privateDir() + "/zinta.bak");
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_EQ(contents(privateDir() + "/zinta.out"), "the other copy's log\n");
    open(appData("caffeine.sdf"));
    w.find_action("Write Backup File...")->trigger();
    EXPECT_TRUE(QFile::exists(bak));
    EXPECT_EQ(contents(privateDir() + "/zinta.bak"), "the other copy's backup\n");

    ASSERT_TRUE(closeWith([](MydlgExit& d) { d.exit_button()->click(); }));
    window.reset();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(QFile::exists(bak));
    EXPECT_EQ(contents(privateDir() + "/zinta.out"), "the other copy's log\n");
    EXPECT_EQ(contents(privateDir() + "/zinta.bak"), "the other copy's backup\n");
}

// ---- logP from SDF and from the native file written from it

// The native file keeps the MMFF94 types it was saved with; logP reads the
// TKF types, which must be the structure's own, not element defaults.
TEST_F(FirstHour, LogPOfAStructureDoesNotDependOnItsFileFormat)
{
    MainWindow& w = start();
    open(appData("caffeine.sdf"));
    ASSERT_EQ(atom().get_natom(), 24);
    const QString fromSdf = w.get_properties()->value_text(10);
    const QString znt = tmp.filePath("caffeine.znt");
    prompts.files.push_back(chosen(znt, kZnt));
    w.find_action("&Save")->trigger();
    ASSERT_TRUE(QFile::exists(znt));
    prompts.items.push_back(2);  // Delete what is on screen
    prompts.items.push_back(2);  // Discard, in the save question
    open(znt, kZnt);
    ASSERT_EQ(atom().get_natom(), 24);
    EXPECT_EQ(w.get_properties()->value_text(10), fromSdf);
}

// ---- panels follow the structure

TEST_F(FirstHour, ThePropertiesPanelFollowsHydrogensAndDrawing)
{
    MainWindow& w = start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    dlgProperties* p = w.get_properties();
    w.find_action("Draw")->trigger();
    QWidget* view = w.get_glwidget();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center() + QPoint(60, 0));
    ASSERT_EQ(atom().get_natom(), 2);
    EXPECT_EQ(p->value_text(3), "2");
    EXPECT_EQ(p->value_text(1), "C2");
    w.find_action("H-A/D")->trigger();
    EXPECT_EQ(atom().get_natom(), 8);
    EXPECT_EQ(p->value_text(3), "8");
    EXPECT_EQ(p->value_text(1), "C2H6");
}

TEST_F(FirstHour, EachJobStartsWithAClearOutputPage)
{
    if (!haveMmff)
        GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
    MainWindow& w = start();
    open(appData("caffeine.sdf"));
    for (int i = 0; i < atom().get_natom(); ++i)
        atom().set_y(i, atom().get_y(i) * 1.1);
    w.find_action("Minimize")->trigger();
    ASSERT_GT(w.get_output_window()->filled_lines(), 0);
    w.find_action("Single Point")->trigger();
    EXPECT_EQ(w.get_output_window()->filled_lines(), 0);
    EXPECT_TRUE(w.get_output_window()->line_text(1).isEmpty());
}

// ---- the window answers during a job

TEST_F(FirstHour, TheEventLoopRunsAtEveryStepOfAMinimisation)
{
    if (!haveMmff)
        GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
    MainWindow& w = start();
    open(appData("caffeine.sdf"));
    for (int i = 0; i < atom().get_natom(); ++i)
        atom().set_y(i, atom().get_y(i) * 1.15);
    // A timer of no interval fires whenever the event loop runs.
    int loops = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++loops; });
    tick.start(0);
    QSignalSpy reports(w.get_compute(), &Compute::updateScreen);
    w.find_action("Minimize")->trigger();
    tick.stop();
    // The progress reports come every ten iterations; the loop ran at
    // every energy evaluation in between.
    ASSERT_GT(reports.count(), 1);
    EXPECT_GE(loops, 10 * (reports.count() - 1)) << loops << " loops, " << reports.count() << " reports";
}

// ---- questions and buttons

TEST_F(FirstHour, ReturnInOpensQuestionCancels)
{
    MainWindow& w = start();
    open(appData("ethane.sdf"));
    ASSERT_EQ(atom().get_natom(), 8);
    const size_t asked = prompts.asked.size();
    QtPrompt real;
    prompt::install(&real);
    // Return in the question; any later dialog (the file dialog) is noted and
    // dismissed.
    QString shown;
    bool laterDialog = false;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && shown.isEmpty()) {
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        } else if (auto* dlg = qobject_cast<QDialog*>(modal)) {
            laterDialog = true;
            dlg->reject();
        }
    });
    keys.start(20);
    w.find_action("&Open...")->trigger();
    keys.stop();
    prompt::install(&prompts);
    EXPECT_TRUE(shown.contains("keep the current structure")) << shown.toStdString();
    EXPECT_FALSE(laterDialog);  // no file dialog followed
    EXPECT_EQ(prompts.asked.size(), asked);
    EXPECT_EQ(atom().get_natom(), 8);
    EXPECT_EQ(atom().get_nmolecule(), 0);  // nothing merged in
}

TEST_F(FirstHour, TheExitDialogAsksItsQuestion)
{
    start();
    QString question;
    bool closed = closeWith([&](MydlgExit& d) {
        question = d.question_label()->text();
        d.cancel_button()->click();
    });
    EXPECT_FALSE(closed);
    EXPECT_TRUE(question.contains("exit", Qt::CaseInsensitive)) << question.toStdString();
    EXPECT_TRUE(question.endsWith("?") || question.contains("?"));
}

TEST_F(FirstHour, TheWindowDoesNotWidenWithTheToolPages)
{
    MainWindow& w = start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    const int width = w.width();
    const int dock = w.get_tool_dock()->width();
    for (int page : {12, 7, 1, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 17, 2}) {
        QMetaObject::invokeMethod(&w, [&w, page] { w.set_active_tool(page); });
        QApplication::processEvents();
    }
    QApplication::processEvents();
    EXPECT_LE(w.width(), width);
    EXPECT_LE(w.get_tool_dock()->width(), dock + 1);
}

TEST_F(FirstHour, NoDebugLinesOnStandardOutput)
{
    MainWindow& w = start();
    testing::internal::CaptureStdout();
    open(appData("ethane.sdf"));
    prompts.items.push_back(2);  // Delete, in Open's question (Cancel, Keep, Delete)
    prompts.items.push_back(2);  // Discard, in the save question
    open(appData("caffeine.sdf"));
    prompts.items.push_back(0);  // Keep, in the recent-file question (Keep, Delete, Cancel)
    w.get_recent_actions()[1]->trigger();
    EXPECT_EQ(atom().get_natom(), 24 + 8);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "") << out;
}

// ---- hydrogens on a protein read without them

TEST_F(FirstHour, HydrogensOnRealEntriesAsOpenBabelAddsThem)
{
    if (!haveMmff)
        GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
    MainWindow& w = start();
    // Open Babel's counts (obabel -h), from pdb_orders.ref.
    std::map<std::string, int> expected;
    std::ifstream ref((formatsData("pdb_orders.ref")).toStdString());
    std::string line;
    while (std::getline(ref, line)) {
        std::istringstream in(line);
        std::string what, entry;
        int n = 0;
        if (in >> what >> entry >> n && what == "hydrogens")
            expected[entry] = n;
    }
    ASSERT_EQ(expected.size(), 3u);
    for (const auto& [entry, count] : expected) {
        prompts.items.push_back(2);  // Delete what is on screen
        prompts.items.push_back(2);  // Discard, in the save question
        open(formatsData((entry + ".pdb").c_str()), "PDB (*.pdb)");
        const int heavy = atom().get_natom();
        ASSERT_GT(heavy, 300) << entry;
        w.find_action("H-A/D")->trigger();
        int added = 0;
        for (int i = 0; i < atom().get_natom(); ++i)
            added += atom().get_atomnum(i) == 1 ? 1 : 0;
        EXPECT_NEAR(added, count, 0.02 * count) << entry << ": " << added << " hydrogens";
    }
}

// ---- a protein in ball-and-stick

TEST_F(FirstHour, CrambinInBallAndStick)
{
    MainWindow& w = start();
    open(formatsData("1CRN.pdb"), "PDB (*.pdb)");
    ASSERT_EQ(atom().get_natom(), 327);
    GLWidget* view = w.get_glwidget();
    if (!(view->isValid() && view->context() && view->context()->isValid()))
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    w.find_action("Draw BallStick")->trigger();
    ASSERT_TRUE(view->get_bsStyle());
    view->repaint();
    const QImage img = view->render_image();
    ASSERT_FALSE(img.isNull());
    QDir().mkpath("screenshots");
    QPixmap shot = w.grab();
    QPainter painter(&shot);
    painter.drawImage(view->mapTo(&w, QPoint(0, 0)), img);
    painter.end();
    EXPECT_TRUE(shot.save("screenshots/crambin-ballstick.png"));
    // Something of the protein is drawn.
    int lit = 0;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            lit += img.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_GT(lit, 100);
}

// ---- conjugated molecules under TKF and MM3

// A native file whose conjugated atoms carry the pi mark, minimised under
// TKF and under MM3: the log holds the pi SCF and the altered parameters,
// and the output window follows the run.
TEST_F(FirstHour, MinimisingAMarkedConjugatedMoleculeRunsThePiScf)
{
    MainWindow& w = start();
    const QString sdf = QString(ZIN_TEST_DATA) + "/pisystem/styrene.sdf";
    open(sdf);
    ASSERT_EQ(atom().get_natom(), 16);
    w.find_action("TKF")->trigger();
    ASSERT_TRUE(atom().bbchk(false));
    const QString znt = tmp.filePath("styrene.znt");
    prompts.files.push_back(chosen(znt, kZnt));
    w.find_action("&Save")->trigger();
    ASSERT_TRUE(QFile::exists(znt));
    for (const char* field : {"TKF", "MM3"}) {
        SCOPED_TRACE(field);
        prompts.items.push_back(2);  // Delete what is on screen
        prompts.items.push_back(2);  // Discard, in the save question
        open(znt, kZnt);
        int pi = 0;
        for (int i = 0; i < atom().get_natom(); ++i)
            pi += (atom().get_flags(i) & 1) ? 1 : 0;
        ASSERT_EQ(pi, 8);
        w.find_action(field)->trigger();
        const QString log = QString::fromStdString(w.get_finfo()->get_zntOutname());
        const qint64 before = contents(log).size();
        w.find_action("Minimize")->trigger();
        const QByteArray text = contents(log).mid(before);
        EXPECT_TRUE(text.contains("Altered Bond Stretching Parameters "));
        EXPECT_TRUE(text.contains("Altered 2-Fold Torsional Parameters "));
        EXPECT_TRUE(text.contains(std::string(field) == "TKF" ? "Pi Iteration 0 V0 " : "SCF 1 "));
        EXPECT_FALSE(text.contains("Term not available, skipped: pi-SCF"));
        EXPECT_TRUE(text.contains("Final Energy : "));
        EXPECT_GT(w.get_output_window()->filled_lines(), 0);
    }
}

TEST_F(FirstHour, StopCalculationEndsAMinimisationWithPiRounds)
{
    MainWindow& w = start();
    open(QString(ZIN_TEST_DATA) + "/pisystem/biphenyl.sdf");
    w.find_action("MM3")->trigger();
    ASSERT_TRUE(atom().bbchk(false));
    for (int i = 0; i < atom().get_natom(); ++i)
        atom().set_y(i, atom().get_y(i) * 1.1);
    int reports = 0;
    QObject::connect(w.get_compute(), &Compute::updateScreen, [&] {
        if (++reports == 1)
            w.get_output_window()->stop_button()->click();
    });
    w.find_action("Minimize")->trigger();
    // Unstopped the run reports 12 times. One report, then at most one more pi round of one iteration and the
    // final report of each stage.
    EXPECT_LE(reports, 5);
    EXPECT_TRUE(w.find_action("&Open...")->isEnabled());
}

