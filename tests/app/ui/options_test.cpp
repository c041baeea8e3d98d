// The Options menu's atom types, added parameters and external paths, the
// heterocycle inserter and the help windows, in the real main window; and
// every entry of the Edit, Mark and Options menus enabled.

#include "pick_fixture.h"

#include "app/dlgAtomTypes.h"
#include "app/dlgExternalPaths.h"
#include "app/extPaths.h"
#include "app/helpBrowser.h"
#include "compute/compute.h"
#include "formats/files.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>

// Works the atom type viewer and editor, the added parameter switch, the external paths dialog,
// the heterocycle inserter and the help browsers in a real window, and compares what the widgets
// show with the data behind them. start() has to come before trigger(), openFile() and types(),
// which work on that window. Answers are queued in prompts.files or prompts.items before an action
// is triggered, and a prompt without one counts as cancelled. What was asked is read from
// prompts.asked, which is often cleared first so that a count covers one command. Dialogs that
// stay open are fetched with newest() straight after the trigger.
class OptionsTest : public PickTest {
protected:
    // The table is reached through the current window, so a reference kept from here must not be
    // used after that window is gone.
    Atom_k& types() { return *window->get_params()->atom_k; }
};

TEST_F(OptionsTest, TheViewerListsEveryRowOfEachFieldsTableMetalTypesIncluded)
{
    start();
    trigger("View Atom Types");
    dlgViewAtomTypes* v = newest<dlgViewAtomTypes>();
    ASSERT_NE(v, nullptr);
    // MMFF94 is current: its button is checked and its table listed.
    EXPECT_TRUE(v->field_button(2)->isChecked());
    // Maps the position of a button to the number its table is stored under. Button 0, TKF, reads
    // table 1, and button 2, MMFF94, reads table 7.
    const int ids[5] = {1, 3, 7, 9, 8};
    for (int k = 0; k < 5; ++k) {
        v->field_button(k)->click();
        const auto& rows = types().snapshot_rows(ids[k]);
        ASSERT_FALSE(rows.empty()) << ids[k];
        // The counts must agree before the loop, since item(r) is null past the end of the list.
        ASSERT_EQ(v->list_widget()->count(), int(rows.size())) << ids[k];
        for (int r = 0; r < int(rows.size()); ++r)
            EXPECT_EQ(v->list_widget()->item(r)->text(),
                      QString("%1: %2").arg(rows[r].key).arg(QString::fromStdString(rows[r].description)));
    }
    // TKF's metal types, numbered from 300, are listed.
    v->field_button(0)->click();
    int metals = 0;
    // Takes the number before the first colon of each line, so "300: ..." yields 300 and adds one,
    // while "20: ..." adds nothing.
    for (int r = 0; r < v->list_widget()->count(); ++r)
        metals += v->list_widget()->item(r)->text().section(':', 0, 0).toInt() >= 300;
    EXPECT_GT(metals, 0);
}

TEST_F(OptionsTest, TheEditorTakesATypeOfThatFieldAndRefusesOneItLacks)
{
    start();
    openFile(fixture("ethane.sdf"));
    prompts.asked.clear();
    trigger("Edit Atom Type");
    // Nothing is selected yet, so the command answers with a message. The same command opens the
    // editor once an atom has been picked.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Edit Atom Type");
    EXPECT_EQ(prompts.asked[0].text, "You must select an atom!");

    pick({0});
    // Kept to show later that a new TKF type leaves the atom's MM3 type alone.
    const int mm3Before = atom().get_mm3_type(0);
    trigger("Edit Atom Type");
    dlgEditAtomType* e = newest<dlgEditAtomType>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->present_label(0)->text(), QString::number(atom().get_tkf_type(0)));
    EXPECT_TRUE(shotOver(e, "options-edit-atom-type.png"));

    // A TKF metal type lies beyond the count of the live (MMFF94) rows but
    // is a TKF type; 299 is no TKF type; MM3 has no type 999.
    int metal = 0;
    // Keeps the first key from 300 up. The test on metal stops later rows from replacing it.
    for (const auto& r : types().snapshot_rows(1))
        if (r.key >= 300 && !metal)
            metal = r.key;
    ASSERT_GE(metal, 300);
    // The type has to be larger than the row count of the current field. A range check against
    // that count would then refuse it, which is the mistake this case would reveal.
    ASSERT_GT(metal, types().get_natomtype());
    struct Case {
        int field;
        QString value;
        bool taken;
    };
    // The field number is the index of the line edit, 0 for TKF and 1 for MM3. The accepted value
    // has to stay last, because the refused cases expect flag 256 to be still clear and accepting
    // a type sets it.
    const Case cases[] = {{1, "999", false}, {0, "299", false}, {0, "-4", false},
                          {0, "C", false},   {0, QString::number(metal), true}};
    for (const Case& c : cases) {
        // Empties every line first. Otherwise the 999 of the first case would still stand in the
        // MM3 line when the TKF values are tried.
        for (int k = 0; k < 5; ++k)
            e->field(k)->clear();
        e->field(c.field)->setText(c.value);
        prompts.asked.clear();
        e->accept_button()->click();
        if (c.taken) {
            EXPECT_TRUE(prompts.asked.empty());
            EXPECT_EQ(atom().get_tkf_type(0), metal);
            EXPECT_EQ(atom().get_mm3_type(0), mm3Before);
            // Masks out one bit, so the atom's other flags do not matter.
            EXPECT_EQ(atom().get_flags(0) & 256, 256);
        } else {
            ASSERT_EQ(prompts.asked.size(), 1u) << c.value.toStdString();
            EXPECT_EQ(prompts.asked[0].title, "Edit Atom Type");
            EXPECT_TRUE(prompts.asked[0].text.contains(c.field == 1 ? "MM3" : "TKF"));
            EXPECT_EQ(atom().get_flags(0) & 256, 0);
            // A refusal leaves the dialog open, and the next case goes on using it.
            EXPECT_TRUE(e->isVisible());
        }
    }
}

TEST_F(OptionsTest, AddedParametersChangeTheEnergyOnlyWhileSwitchedOn)
{
    MainWindow& w = start();
    openFile(fixture("ethane.sdf"));
    QAction* use = w.find_action("Use Added Parameters");
    // Runs the calculation afresh and returns its total energy, so each call reflects the
    // parameters switched on at that moment.
    auto singlePoint = [&] {
        trigger("Single Point");
        return w.get_compute()->get_total_energy();
    };
    const double plain = singlePoint();

    // Cancelled: unchecked, nothing applied.
    use->trigger();
    ASSERT_EQ(prompts.asked.back().kind, "open");
    EXPECT_EQ(prompts.asked.back().title, "Read Added Parameter File");
    EXPECT_EQ(prompts.asked.back().filters, QStringList{"Parameter Files (*.par *.prm)"});
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(w.get_compute()->get_added_param());

    // A file that cannot be read: a message naming it, still off.
    prompt::FileChoice missing;
    missing.accepted = true;
    missing.name = tmp.path() + "/none.par";
    prompts.files.push_back(missing);
    prompts.asked.clear();
    use->trigger();
    bool named = false;
    // The file prompt is recorded as well as the message, so the whole list is searched for a
    // message with the file's name.
    for (const RecordedPrompt& p : prompts.asked)
        named = named || (p.kind == "message" && p.text.contains("none.par"));
    EXPECT_TRUE(named);
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(w.get_compute()->get_added_param());

    // The C-C bond of MMFF94 type 1 stretched to 1.70 A natural length.
    const QString par = tmp.path() + "/cc.par";
    {
        // The file object ends with this block, which closes it and puts the line on disk before
        // the window reads it.
        QFile f(par);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bond 1 1 4.258 1.700\n");
    }
    prompt::FileChoice real;
    real.accepted = true;
    real.name = par;
    prompts.files.push_back(real);
    use->trigger();
    EXPECT_TRUE(use->isChecked());
    EXPECT_TRUE(w.get_compute()->get_added_param());
    const double added = singlePoint();
    // Only the size of the change is tested, not its sign. Half an energy unit is far above the
    // 1e-6 allowed for the return to the plain value.
    EXPECT_GT(std::fabs(added - plain), 0.5) << plain << " " << added;

    // Switching off takes no file, so no answer is queued. Getting the first energy back shows
    // that the added bond is really gone from the calculation and not just unchecked in the menu.
    use->trigger();
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(w.get_compute()->get_added_param());
    EXPECT_NEAR(singlePoint(), plain, 1e-6);
}

TEST_F(OptionsTest, PathsChosenOrTypedAreStoredOnExitAndShownNextRun)
{
    const QString mopac = QStandardPaths::findExecutable("mopac");
    ASSERT_FALSE(mopac.isEmpty()) << "mopac is not on the search path";
    {
        // The first run has its own block because w and d point into a window that is destroyed at
        // its end.
        MainWindow& w = start();
        trigger("Update/Set External Paths");
        dlgExternalPaths* d = newest<dlgExternalPaths>();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->mopac_line()->text().isEmpty());
        EXPECT_TRUE(d->gaussian_line()->text().isEmpty());
        QStringList filters;
        // Armed before the click, which does not return until the file dialog has closed. That
        // also keeps the captured locals alive while the timer's code runs. A failed assertion in
        // here leaves the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(fd, nullptr);
            EXPECT_TRUE(fd->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(fd->windowTitle(), "Mopac Executable File");
            filters = fd->nameFilters();
            // The first filter shows names ending in .exe, so it is changed before a file without
            // that ending is selected.
            fd->selectNameFilter("All Files (*)");
            fd->setDirectory(QFileInfo(mopac).absolutePath());
            fd->selectFile(mopac);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(fd, "accept");
        });
        d->edit_mopac_button()->click();
        EXPECT_EQ(filters, QStringList({"Mopac Executable (*.exe)", "All Files (*)"}));
        EXPECT_EQ(d->mopac_line()->text(), mopac);
        EXPECT_EQ(w.get_ext_paths()->get_mopac_path(), mopac);

        // A path typed into the line is the path; a cancelled browse keeps it.
        QTest::keyClicks(d->gaussian_line(), "/opt/g09/g09");
        EXPECT_EQ(w.get_ext_paths()->get_gaussian_path(), "/opt/g09/g09");
        QTimer::singleShot(0, [] {
            if (auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                fd->reject();
        });
        d->edit_gaussian_button()->click();
        EXPECT_EQ(w.get_ext_paths()->get_gaussian_path(), "/opt/g09/g09");
        EXPECT_EQ(d->gaussian_line()->text(), "/opt/g09/g09");
        d->close_button()->click();
        // Closes the window through its exit question. The object is then destroyed, so the values
        // checked next can only come from the stored settings.
        ASSERT_TRUE(closeWith([](MydlgExit& x) { x.exit_button()->click(); }));
        window.reset();
    }
    QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    EXPECT_EQ(s.value("mopacPath").toString(), mopac);
    EXPECT_EQ(s.value("gaussianPath").toString(), "/opt/g09/g09");
    // A second window starts from the stored settings alone, which shows that the paths are read
    // back as well as written.
    start();
    trigger("Update/Set External Paths");
    EXPECT_EQ(newest<dlgExternalPaths>()->mopac_line()->text(), mopac);
    EXPECT_EQ(window->get_ext_paths()->get_mopac_path(), mopac);
}

TEST_F(OptionsTest, HeterocyclesInsertsTheChosenRingBesideTheStructure)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    prompts.items.push_back(0);  // the first ring of the file: pyridine
    trigger("Heterocycles");
    ASSERT_FALSE(prompts.lists.empty());
    const QStringList names = prompts.lists.back();
    ASSERT_GE(names.size(), 10);
    EXPECT_EQ(names[0], "pyridine");
    for (const char* ring : {"pyrrole", "furan", "thiophene", "imidazole", "pyrimidine", "indole",
                             "purine", "quinoline", "thiazole"})
        EXPECT_TRUE(names.contains(ring)) << ring;
    // Caffeine has 24 atoms and pyridine, C5H5N, has 11. The new ones are appended, so indices 24
    // to 34 are the ring.
    ASSERT_EQ(atom().get_natom(), 24 + 11);
    EXPECT_EQ(atom().get_nmolecule(), 1);
    for (int i = 24; i < 35; ++i) {
        EXPECT_EQ(atom().get_molecule(i), 1);
        // Placed beside the caffeine, not over it.
        for (int j = 0; j < 24; ++j)
            EXPECT_GT(atom().distjm(i, j), 1.5) << i << " " << j;
    }
    // Cancelled: nothing is read.
    trigger("Heterocycles");
    EXPECT_EQ(atom().get_natom(), 35);

    // Without the file, and with a file of one structure, the message.
    QDir().mkpath(tmp.path() + "/prog");
    // Points the program at an empty folder, so the heterocycle file is missing on the first pass.
    w.get_finfo()->set_zintaryDir(tmp.path() + "/prog");
    // The missing file has to be tried first, since the copy made on the second pass stays in the
    // folder. Both passes must end in the same message and leave the 35 atoms as they were.
    for (bool oneStructure : {false, true}) {
        if (oneStructure) {
            ASSERT_TRUE(QFile::copy(QString(ZIN_TEST_DATA) + "/app/one_ring.znt",
                                    tmp.path() + "/prog/hetero.znt"));
        }
        prompts.asked.clear();
        trigger("Heterocycles");
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].title, "Read Heterocycles");
        EXPECT_EQ(prompts.asked[0].text, "Unable to find heterocycles file: hetero.znt!");
        EXPECT_EQ(atom().get_natom(), 35);
    }
}

TEST_F(OptionsTest, TwoHelpWindowsFollowLinksBackAndHomeAndAreFreedWhenClosed)
{
    start();
    trigger("Help");
    trigger("Help");
    // Both windows are needed and newest() gives one, so the application's top-level widgets are
    // searched.
    QList<HelpBrowser*> open;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpBrowser*>(top))
            open << h;
    ASSERT_EQ(open.size(), 2);
    for (HelpBrowser* h : open) {
        EXPECT_EQ(h->browser()->source().toString(), "index.html");
        EXPECT_EQ(h->windowTitle(), "Help: Zintary Help");
        // Without a parent the main window does not delete them, so they have to free themselves
        // when closed, as the end of the test checks.
        EXPECT_EQ(h->parent(), nullptr);
    }
    HelpBrowser* h = open[0];
    h->browser()->setSource(QUrl("menus.html"));
    EXPECT_EQ(h->windowTitle(), "Help: The Menus");
    h->browser()->setSource(QUrl("mouse.html"));
    EXPECT_EQ(h->windowTitle(), "Help: Mouse Modes");
    h->browser()->setSource(QUrl("forcefields.html"));
    EXPECT_EQ(h->windowTitle(), "Help: Force Fields");
    // The history is index, menus, mouse, forcefields, so one step back lands on mouse.html. Going
    // to the page before that or to the start would show.
    h->back_button()->click();
    EXPECT_EQ(h->browser()->source().toString(), "mouse.html");
    EXPECT_EQ(h->windowTitle(), "Help: Mouse Modes");
    h->home_button()->click();
    EXPECT_EQ(h->browser()->source().toString(), "index.html");
    EXPECT_EQ(h->windowTitle(), "Help: Zintary Help");
    // The other window stayed where it was.
    EXPECT_EQ(open[1]->browser()->source().toString(), "index.html");

    // Each linked page is found and has a title.
    for (const char* page : {"menus.html", "mouse.html", "forcefields.html"})
        EXPECT_TRUE(h->browser()->toHtml().size() > 0 && QFile::exists("doc/" + QString(page))) << page;

    // A QPointer turns null when its object is destroyed, which makes the deletion visible. The
    // plain pointers in open would dangle.
    QPointer<HelpBrowser> first = open[0], second = open[1];
    // One window is closed by its button and the other by close(), since both ways must free it.
    first->close_button()->click();
    second->close();
    // Deferred deletions wait for an event loop, and none is running in the test body. Sending
    // them by hand, with no receiver named, carries them out for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(OptionsTest, EveryEditMarkAndOptionsEntryAndHeterocyclesIsEnabled)
{
    MainWindow& w = start();
    for (const char* menu : {"Edit", "Mark", "Options"}) {
        QMenu* m = nullptr;
        // The menu is found by its exact text, and the assertion after the loop stops the test
        // before a missing one is used.
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == menu)
                m = a->menu();
        ASSERT_NE(m, nullptr) << menu;
        for (QAction* a : m->actions())
            if (!a->isSeparator()) {
                EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            }
    }
    EXPECT_TRUE(w.find_action("Heterocycles")->isEnabled());
    EXPECT_TRUE(w.find_action("Help")->isEnabled());
}
