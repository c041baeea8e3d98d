#include "app_fixture.h"

#include "compute/ui/minimWindow.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "params/field.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStackedLayout>
#include <QTest>
#include <QToolBar>

#include <unistd.h>

namespace {

QStringList entries(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

QMenu* menu(MainWindow& w, const QString& title)
{
    for (QAction* a : w.menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

}  // namespace

TEST_F(AppTest, StartsUntitledWithTheAtomPaletteAndMmff94)
{
    MainWindow& w = start();
    ASSERT_TRUE(w.started());
    EXPECT_EQ(w.windowTitle(), "untitled");
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.get_current_tool(), 2);
    EXPECT_EQ(w.get_tool_layout()->currentIndex(), 2);
    EXPECT_EQ(w.get_atom()->get_clickmode(), 4);
    EXPECT_EQ(w.get_ffield()->get_type(), 7);
    EXPECT_TRUE(w.find_action("MMFF94")->isChecked());
    for (const char* other : {"TKF", "MM3", "OPLSAA", "United Atom"})
        EXPECT_FALSE(w.find_action(other)->isChecked()) << other;
}

TEST_F(AppTest, MissingParameterFilesAreReportedInOrder)
{
    start();
    QStringList expected;
    for (const char* f : {"tkfconst.prm", "mm3.prm", "mmff94.prm", "oplsaa.prm", "oplsua.prm"})
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/" + f))
            expected << QString("Unable to read %1!").arg(f);
    QStringList seen;
    for (const RecordedPrompt& p : prompts.asked)
        if (p.title == "ReadPRM")
            seen << p.text;
    EXPECT_EQ(seen, expected);
}

TEST_F(AppTest, LogFileStartsEmptyInThePrivateFolderAndGoesAtExit)
{
    ASSERT_TRUE(QDir().mkpath(privateDir()));
    QFile::setPermissions(privateDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile old(privateDir() + "/zinta.out");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("left by an earlier run\n");
    }
    start();
    const QString log = privateDir() + "/zinta.out";
    ASSERT_TRUE(QFile::exists(log));
    EXPECT_EQ(QFile(log).size(), 0);

    EXPECT_FALSE(closeWith([](MydlgExit& d) { d.cancel_button()->click(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QFile::exists(log));

    EXPECT_TRUE(closeWith([](MydlgExit& d) { d.exit_button()->click(); }));
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(AppTest, TheBackupOfACrashedSessionIsKeptAndOffered)
{
    // A copy that was killed left its backup (a ring) under the names this
    // copy takes over.
    ASSERT_TRUE(QDir().mkpath(privateDir()));
    QFile::setPermissions(privateDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZIN_TEST_DATA "/app/one_ring.znt"),
                            privateDir() + "/zinta.bak"));
    QFile ring(QStringLiteral(ZIN_TEST_DATA "/app/one_ring.znt"));
    ASSERT_TRUE(ring.open(QIODevice::ReadOnly));
    const QByteArray crashed = ring.readAll();

    for (const int answer : {int(prompt::No), int(prompt::Yes)}) {
        SCOPED_TRACE(answer == prompt::Yes ? "Yes" : "No");
        if (answer == prompt::Yes) {
            // The kept file goes back under the crashed copy's name, as if
            // it had crashed again.
            const QStringList kept = QDir(privateDir()).entryList({"zinta-crashed-*.bak"});
            ASSERT_EQ(kept.size(), 1);
            ASSERT_TRUE(QFile::rename(privateDir() + "/" + kept[0], privateDir() + "/zinta.bak"));
        }
        prompts.asked.clear();
        prompts.buttons = {answer};
        MainWindow& w = start();
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].kind, "question");
        const QStringList kept = QDir(privateDir()).entryList({"zinta-crashed-*.bak"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(prompts.asked[0].text.contains(kept[0])) << prompts.asked[0].text.toStdString();
        QFile k(privateDir() + "/" + kept[0]);
        ASSERT_TRUE(k.open(QIODevice::ReadOnly));
        EXPECT_EQ(k.readAll(), crashed);
        EXPECT_EQ(w.get_atom()->get_natom() > 0, answer == prompt::Yes);
        // This copy's own backup is a new file; writing it leaves the kept one.
        w.find_action("Write Backup File...")->trigger();
        EXPECT_TRUE(QFile::exists(privateDir() + "/" + kept[0]));
        EXPECT_TRUE(closeWith([](MydlgExit& d) { d.exit_button()->click(); }));
        window.reset();
    }
    // A session that closed normally leaves nothing to offer.
    prompts.asked.clear();
    start();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(AppTest, ALogThatCannotBeMadeEndsTheStart)
{
    ASSERT_TRUE(QDir().mkpath(privateDir() + "/zinta.out"));  // a folder in the log's place
    QFile::setPermissions(privateDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window = std::make_unique<MainWindow>();
    EXPECT_FALSE(window->started());
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "Zintary");
    EXPECT_EQ(prompts.asked.back().text, "Unable to open temporary log file. Zintary will now exit");
}

TEST_F(AppTest, AnUnsafeFolderMeansNoLogButTheProgramGoesOn)
{
    ASSERT_TRUE(QDir().mkpath(privateDir()));
    QFile::setPermissions(privateDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    MainWindow& w = start();
    EXPECT_TRUE(w.started());
    EXPECT_FALSE(QFile::exists(privateDir() + "/zinta.out"));
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "Zintary");
}

TEST_F(AppTest, MenusStandInTheirOrder)
{
    MainWindow& w = start();
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "Edit", "View", "Compute", "Display", "Templates",
                                   "Molecule", "Mark", "ForceField", "Options", "Help"}));
    EXPECT_EQ(entries(menu(w, "&File")),
              QStringList({"&New", "&Open...", "&Save", "-", "&Read Backup File...",
                           "Write Backup File...", "-", "&Save Graphics File", "&Print...", "-",
                           "", "", "", "", "", "-", "E&xit"}));
    EXPECT_EQ(entries(menu(w, "View")),
              QStringList({"Labels", "-", "Draw Stick", "Draw Tubes", "Draw BallStick", "-",
                           "Draw CPK", "Vdw Surfaces", "-", "Draw Hydrogen Bonds",
                           "Draw Back Bone", "Draw Ribbon", "-", "Side by Side Stereo",
                           "Red Green Stereo", "Draw Dipole Vector", "-", "Properties"}));
    const QStringList compute = entries(menu(w, "Compute"));
    ASSERT_EQ(compute.size(), 23);
    EXPECT_EQ(compute.first(), "Minimize");
    EXPECT_EQ(compute.last(), "Test Function ");
    EXPECT_EQ(entries(menu(w, "ForceField")),
              QStringList({"MMFF94", "TKF", "MM3", "OPLSAA", "United Atom"}));
    EXPECT_EQ(entries(menu(w, "Display")).size(), 18);
    EXPECT_EQ(entries(menu(w, "Templates")).size(), 11);
    EXPECT_EQ(entries(menu(w, "Molecule")).size(), 6);
    EXPECT_EQ(entries(menu(w, "Mark")).size(), 8);
    EXPECT_EQ(entries(menu(w, "Options")).size(), 7);
    EXPECT_EQ(entries(menu(w, "Help")), QStringList({"Help"}));
    // With no recent files no recent entry is shown.
    for (QAction* a : w.get_recent_actions())
        EXPECT_FALSE(a->isVisible());
}

TEST_F(AppTest, ShortcutsAndCheckMarks)
{
    MainWindow& w = start();
    EXPECT_EQ(w.find_action("E&xit")->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(w.find_action("&Copy")->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(w.find_action("Cu&t")->shortcut(), QKeySequence(QKeySequence::Cut));
    EXPECT_EQ(w.find_action("&Open...")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_TRUE(w.find_action("Draw Stick")->isChecked());
    EXPECT_TRUE(w.find_action("Use GBSA Solvation Model")->isCheckable());
    EXPECT_FALSE(w.find_action("Use GBSA Solvation Model")->isChecked());
    EXPECT_TRUE(w.find_action("Minimize")->isEnabled());
    EXPECT_TRUE(w.find_action("Single Point")->isEnabled());
    EXPECT_TRUE(w.find_action("Full Energy Printout")->isEnabled());
    EXPECT_TRUE(w.find_action("Dynamics")->isEnabled());
    EXPECT_TRUE(w.find_action("Dock")->isEnabled());
    EXPECT_TRUE(w.find_action("Solvents/Solvation")->isEnabled());
}

TEST_F(AppTest, ForceFieldEntriesAreExclusive)
{
    MainWindow& w = start();
    const struct {
        const char* entry;
        int id;
    } table[] = {{"TKF", 1}, {"MM3", 3}, {"OPLSAA", 9}, {"United Atom", 8}, {"MMFF94", 7}};
    for (const auto& row : table) {
        w.find_action(row.entry)->trigger();
        EXPECT_EQ(w.get_ffield()->get_type(), row.id);
        int checked = 0;
        for (const char* e : {"TKF", "MM3", "OPLSAA", "United Atom", "MMFF94"})
            checked += w.find_action(e)->isChecked();
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(w.find_action(row.entry)->isChecked());
    }
    w.get_ffield()->set_field(3);
    w.updateFFMenu();
    EXPECT_TRUE(w.find_action("MM3")->isChecked());
}

TEST_F(AppTest, ToolDockHasEighteenFixedPages)
{
    MainWindow& w = start();
    EXPECT_EQ(w.get_tool_layout()->count(), 18);
    EXPECT_EQ(w.get_tool_dock()->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_EQ(w.dockWidgetArea(w.get_tool_dock()), Qt::RightDockWidgetArea);
    EXPECT_EQ(w.get_tool_layout()->widget(7), w.get_output_window());
    for (int bad : {0, -1, 18}) {
        w.set_active_tool(bad);
        EXPECT_EQ(w.get_current_tool(), 2);
        EXPECT_EQ(w.get_tool_layout()->currentIndex(), 2);
    }
    w.set_active_tool(12);
    EXPECT_EQ(w.get_tool_layout()->currentIndex(), 12);
}

TEST_F(AppTest, DrawToolBarButtonsSetTheToolModes)
{
    MainWindow& w = start();
    QToolBar* bar = w.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList texts;
    for (QAction* a : bar->actions())
        texts << a->text();
    EXPECT_EQ(texts, QStringList({"Draw", "Build", "SelA", "SelB", "AddB", "H-A/D", "Del", "MovA",
                                  "RotB", "Query", "Update", "InitialView"}));
    const struct {
        const char* button;
        int mode;
    } table[] = {{"Draw", 2}, {"SelA", 0}, {"SelB", 1}, {"AddB", 6}, {"Del", 9},
                 {"MovA", 10}, {"Query", 12}, {"Update", 4}, {"InitialView", 4}};
    for (const auto& row : table) {
        w.find_action(row.button)->trigger();
        EXPECT_EQ(w.get_atom()->get_clickmode(), row.mode) << row.button;
    }
    QAction* draw = w.find_action("Draw");
    draw->trigger();
    const int big = w.get_default_text_size() == 14 ? 18 : 14;
    EXPECT_EQ(draw->font().pointSize(), big);
    w.find_action("Del")->trigger();
    EXPECT_EQ(draw->font().pointSize(), w.get_default_text_size());
}

TEST_F(AppTest, LeavingDrawModeForQueryRescalesButForInitialViewNot)
{
    for (const char* next : {"Query", "InitialView"}) {
        MainWindow& w = start();
        Atom* a = w.get_atom();
        w.find_action("Draw")->trigger();
        // Two clicks in the view draw two bonded carbons at screen scale.
        QWidget* view = w.get_glwidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                          view->rect().center() + QPoint(view->width() / 4, 0));
        ASSERT_EQ(a->get_natom(), 2);
        ASSERT_EQ(a->bond_order(0, 1), 1);
        const double drawn = a->distjm(0, 1);
        w.find_action(next)->trigger();
        const double d = a->distjm(0, 1);
        if (std::string(next) == "Query")
            EXPECT_NEAR(d, 1.53, 1e-6);
        else
            EXPECT_NEAR(d, drawn, 1e-9);
        closeWith([](MydlgExit& dlg) { dlg.exit_button()->click(); });
        window.reset();
    }
}

TEST_F(AppTest, StyleCommandsKeepTheStylesExclusive)
{
    MainWindow& w = start();
    GLWidget* v = w.get_glwidget();
    // The checked style clicked again stays (it used to leave no style at all).
    w.find_action("Draw Stick")->trigger();
    EXPECT_TRUE(v->get_stickStyle());
    EXPECT_TRUE(w.find_action("Draw Stick")->isChecked());
    EXPECT_FALSE(v->get_tubeStyle() || v->get_bsStyle() || v->get_cpkStyle());
    w.find_action("Draw BallStick")->trigger();
    w.find_action("Draw BallStick")->trigger();
    EXPECT_TRUE(v->get_bsStyle());
    EXPECT_TRUE(w.find_action("Draw BallStick")->isChecked());
    EXPECT_FALSE(v->get_stickStyle() || w.find_action("Draw Stick")->isChecked());

    w.find_action("Draw Tubes")->trigger();
    EXPECT_TRUE(v->get_tubeStyle());
    v->set_screenScale(1.3);
    w.find_action("Draw CPK")->trigger();
    EXPECT_TRUE(v->get_cpkStyle());
    EXPECT_FALSE(v->get_tubeStyle());
    EXPECT_FALSE(w.find_action("Draw Tubes")->isChecked());
    EXPECT_NEAR(v->get_screenScale(), 0.6, 1e-6);
    w.find_action("Draw CPK")->trigger();
    EXPECT_FALSE(v->get_cpkStyle());
    EXPECT_TRUE(v->get_tubeStyle());
    EXPECT_TRUE(w.find_action("Draw Tubes")->isChecked());
    EXPECT_NEAR(v->get_screenScale(), 1.3, 1e-6);

    w.find_action("Draw CPK")->trigger();
    w.find_action("Draw Stick")->trigger();  // CPK off without the zoom coming back
    EXPECT_FALSE(v->get_cpkStyle());
    EXPECT_FALSE(w.find_action("Draw CPK")->isChecked());
    EXPECT_NEAR(v->get_screenScale(), 0.6, 1e-6);

    w.find_action("Side by Side Stereo")->trigger();
    EXPECT_EQ(v->get_ss_stereo(), 1);
    EXPECT_TRUE(w.find_action("Side by Side Stereo")->isChecked());
    w.find_action("Draw Hydrogen Bonds")->trigger();
    EXPECT_TRUE(v->get_drawHBond());
}

TEST_F(AppTest, SettingsSurviveARestart)
{
    int width = 0, height = 0;
    {
        MainWindow& w = start();
        w.setGeometry(40, 50, 1100, 900);
        // The window is never narrower than its widest tool page allows.
        width = w.width();
        height = w.height();
        EXPECT_GE(width, 1100);
        w.find_action("Draw BallStick")->trigger();
        w.get_glwidget()->set_drawRibbon(true);
        w.get_glwidget()->restore_background(QColor(10, 20, 30));
        ASSERT_TRUE(closeWith([](MydlgExit& d) { d.exit_button()->click(); }));
        window.reset();
    }
    MainWindow& w = start();
    // (the offscreen platform may add a few pixels of frame)
    EXPECT_NEAR(w.width(), width, 10);
    EXPECT_NEAR(w.height(), height, 10);
    EXPECT_TRUE(w.get_glwidget()->get_bsStyle());
    EXPECT_TRUE(w.find_action("Draw BallStick")->isChecked());
    EXPECT_FALSE(w.find_action("Draw Stick")->isChecked());
    EXPECT_FALSE(w.get_glwidget()->get_drawRibbon());  // never on at start
    EXPECT_EQ(w.get_glwidget()->get_background(), QColor(10, 20, 30));
}

TEST_F(AppTest, CancelledExitWritesNoSettings)
{
    MainWindow& w = start();
    w.find_action("Draw Tubes")->trigger();
    EXPECT_FALSE(closeWith([](MydlgExit& d) { d.cancel_button()->click(); }));
    EXPECT_FALSE(QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")).contains("tubeStyle"));
}

TEST_F(AppTest, BuildOnAnEmptyStoreGivesEthane)
{
    MainWindow& w = start();
    Atom* a = w.get_atom();
    w.find_action("Build")->trigger();
    EXPECT_EQ(a->get_clickmode(), 3);
    int carbons = 0, hydrogens = 0;
    for (int i = 0; i < a->get_natom(); ++i) {
        carbons += a->get_atomnum(i) == 6;
        hydrogens += a->get_atomnum(i) == 1;
    }
    EXPECT_EQ(carbons, 2);
    EXPECT_NEAR(a->distjm(0, 1), 1.52, 1e-9);
    // The hydrogens come from the TKF atom types of the parameter files.
    if (QFile::exists(QCoreApplication::applicationDirPath() + "/tkfconst.prm")) {
        EXPECT_EQ(hydrogens, 6);
        w.find_action("H-A/D")->trigger();  // removes them
        EXPECT_EQ(a->get_natom(), 2);
        w.find_action("H-A/D")->trigger();  // and adds them back
        EXPECT_EQ(a->get_natom(), 8);
    }
}
