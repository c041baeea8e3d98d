/*
 * Drives the structure picker, the multi-structure browser and the widget prompts, and checks what
 * they leave in the hub (Finfo) and the Atom store. A modal dialog blocks the code that opens it,
 * so whenModal queues the step first and the step then runs inside the dialog's event loop. File
 * choices and item answers are likewise pushed before the command that asks for them.
 * PickerPrompts keeps those scripted but passes chooseFrom to the real Qt dialog. The two tests
 * that use it install the fixture's own prompts again once it is gone.
 */
#include "app_fixture.h"

#include "app/qtprompt.h"
#include "app/selectStr.h"
#include "formats/files.h"
#include "model/atom.h"
#include "support/long_sdf.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

namespace {
QString fixture(const char* name) { return QString(ZIN_TEST_DATA) + "/app/" + name; }

// Runs `act` on the modal dialog that is about to be shown.
template <typename Act>
void whenModal(Act act)
{
    // The zero timer fires when an event loop next runs, which is the one of the dialog the caller
    // opens afterwards. The lambda copies act because whenModal has returned by then; whatever act
    // itself captures by reference must live until the dialog closes. With no modal widget up, act
    // is silently skipped.
    QTimer::singleShot(0, [act] {
        if (QWidget* w = QApplication::activeModalWidget())
            act(w);
    });
}
// The window's prompts answered from a script, with the real structure
// picker over names found as they are needed.
struct PickerPrompts : RecordingPrompt, prompt::SourceHandler {
    QtPrompt qt;
    int chooseFrom(const QString& title, const QString& label, prompt::ItemSource& source,
                   int current) override
    {
        // The question is recorded before the dialog opens, so it is listed in asked while the
        // dialog is still up.
        asked.push_back({"choose", title, label});
        return qt.chooseFrom(title, label, source, current);
    }
};

prompt::FileChoice sdf_choice(const QString& path)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = "SDF (*.sdf *.mol)";
    return c;
}

// What the picker showed when it came up, and what it showed when the step
// was done.
struct Seen {
    // Turns true inside the modal step alone, which tells a picker that never appeared from one
    // that showed wrong values. The counts start at -1, which no real row count can be.
    bool shown = false;
    int rows = -1, reach = -1;
    QString text;
    int rowsAfter = -1, currentAfter = -1;
    QString textAfter;
    bool openAfter = false;
};

}  // namespace

TEST_F(AppTest, ThePickerRecordsTheChosenStructureInTheHub)
{
    MainWindow& w = start();
    Finfo* hub = w.get_finfo();
    const QStringList names = {"ethanol", "acetone", "benzene"};
    // The id is the zero-based row and the hub's number is one higher: row 2 gives 3, and no
    // choice gives -1 and 0. Accepting with no current row still returns Accepted but records no
    // structure.
    const struct {
        int row;
        bool accept;
        int id, selected;
        int result;
    } table[] = {{2, true, 2, 3, QDialog::Accepted},
                 {1, false, -1, 0, QDialog::Rejected},
                 {-1, true, -1, 0, QDialog::Accepted}};
    for (const auto& row : table) {
        SelectStrDialog dlg(names, hub, nullptr);
        EXPECT_EQ(dlg.windowTitle(), "Select Structure");
        dlg.set_current_row(row.row);
        whenModal([accept = row.accept](QWidget* m) {
            auto* d = static_cast<QDialog*>(m);
            accept ? d->accept() : d->reject();
        });
        EXPECT_EQ(dlg.exec(), row.result);
        EXPECT_EQ(dlg.get_id(), row.id);
        EXPECT_EQ(hub->get_selectedstr(), row.selected);
    }
}

TEST_F(AppTest, TheBrowserReplacesTheStructureAtEachRow)
{
    MainWindow& w = start();
    Finfo* hub = w.get_finfo();
    // The browser gets the hub and no path of its own, so the file has to be set there before the
    // browser is built.
    hub->set_read_file("three.sdf", fixture("three.sdf"), 2);
    dlgMultiStr browser(&w, w.get_atom(), hub, w.get_glwidget());
    ASSERT_EQ(browser.get_list()->count(), 3);
    EXPECT_EQ(browser.get_list()->item(1)->text(), "acetone");
    EXPECT_EQ(w.get_atom()->get_natom(), 0);  // filling reads nothing
    browser.get_list()->setCurrentRow(0);
    // Setting the current row is enough to read the structure; nothing is pressed. Ethanol, C2H6O,
    // has 2 + 6 + 1 = 9 atoms.
    EXPECT_EQ(w.get_atom()->get_natom(), 9);
    browser.get_list()->setCurrentRow(1);
    // Acetone, C3H6O, has 10 atoms. Had it been added to the ethanol, the count would be 19.
    EXPECT_EQ(w.get_atom()->get_natom(), 10);  // only the second structure
}

TEST_F(AppTest, TheBrowserListsEveryStructureOfAFileThatNamesNone)
{
    MainWindow& w = start();
    Finfo* hub = w.get_finfo();
    const QString path = tmp.path() + "/three.lammpstrj";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three timestep headers without any atoms are enough here, because filling the list needs the
    // count of structures and not their contents.
    f.write("ITEM: TIMESTEP\n0\nITEM: TIMESTEP\n10\nITEM: TIMESTEP\n20\n");
    f.close();
    hub->set_read_file("three.lammpstrj", path, ftype::LAMMPS_DUMP);
    dlgMultiStr browser(&w, w.get_atom(), hub, w.get_glwidget());
    ASSERT_EQ(browser.get_list()->count(), 3);
    // The made-up names count from zero, so the third row is Struct_2.
    EXPECT_EQ(browser.get_list()->item(2)->text(), "Struct_2");
}

TEST_F(AppTest, TheMultiStructureCommandNeedsTwoStructures)
{
    MainWindow& w = start();
    prompt::FileChoice c;
    c.accepted = true;
    c.name = fixture("ethane.sdf");
    c.filter = "SDF (*.sdf *.mol)";
    // The queue takes a copy, so c can be given another path and pushed again below.
    prompts.files.push_back(c);
    w.find_action("MultiStr File")->trigger();
    // back() on an empty list is undefined, so the test has to stop here when nothing was asked.
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "Multi Structure Setup");
    EXPECT_EQ(prompts.asked.back().text, "There appears to be only one structure in this file.");
    c.name = fixture("three.sdf");
    prompts.files.push_back(c);
    w.find_action("MultiStr File")->trigger();
    EXPECT_NE(w.findChild<dlgMultiStr*>(), nullptr);
}

TEST_F(AppTest, WidgetPromptsAnswerWithTheButtonPressed)
{
    // Called directly and not through the installed prompts, so real widgets come up and each call
    // blocks until its queued step closes them.
    QtPrompt qt;
    // The program's own buttons: index of the one pressed, the reject index on Escape.
    whenModal([](QWidget* m) {
        for (QAbstractButton* b : static_cast<QMessageBox*>(m)->buttons())
            if (b->text() == "Keep")
                b->click();
    });
    // The result is an index into the list of captions, where Keep is 1.
    EXPECT_EQ(qt.choice(QString(), "A structure is present.", {"Cancel", "Keep", "Delete"}, 0), 1);
    whenModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
    // Escape gives the last argument, here 0.
    EXPECT_EQ(qt.choice(QString(), "A structure is present.", {"Cancel", "Keep", "Delete"}, 0), 0);
    whenModal([](QWidget* m) {
        static_cast<QMessageBox*>(m)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(qt.message(prompt::Icon::Information, "ReadPRM", "Unable to read mm3.prm!", prompt::Yes,
                         prompt::NoButton),
              prompt::Yes);
    whenModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    // Rejecting gives -1 even though row 1 was preselected; accepting untouched, as below, gives
    // that row.
    EXPECT_EQ(qt.chooseItem("Select Structure", "", {"a", "b"}, 1), -1);
    whenModal([](QWidget* m) { static_cast<QDialog*>(m)->accept(); });
    EXPECT_EQ(qt.chooseItem("Select Structure", "", {"a", "b"}, 1), 1);
}

TEST_F(AppTest, SavingTheStructureOfAnEmptyStoreAsksNothingAndExitEndsTheProgram)
{
    MainWindow& w = start();
    QSignalSpy ended(&w, &MainWindow::windowClosed);
    // The count is noted before the window closes, so anything asked earlier does not disturb the
    // comparison.
    const size_t asked = prompts.asked.size();
    ASSERT_TRUE(closeWith([](MydlgExit& d) {
        d.save_structure_button()->click();
        d.exit_button()->click();
    }));
    EXPECT_EQ(prompts.asked.size(), asked);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(AppTest, ThePickerListsALongFileOnlyAsFarAsItShowsAndGoes)
{
    MainWindow& w = start();
    Finfo* hub = w.get_finfo();
    const int n = 3000;
    const QString path = tmp.path() + "/long.sdf";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string text = long_sdf(n);
        ASSERT_FALSE(text.empty());
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    {
        PickerPrompts p;
        struct Step {
            const char* what;
            std::function<void(SelectStrDialog&)> act;
            // The title number is one-based: structure 151 is row 150 and has the title "mol151".
            int title, atoms;
            // The rows listed after the step: the view may list a batch
            // more when the row gone to is the last one listed.
            int rowsAfter, rowsAfterAtMost;
        };
        const auto type = [](SelectStrDialog& d, const char* number) {
            // The field is cleared first so that the typed digits are not added to a number
            // already in it.
            d.number_edit()->setFocus();
            d.number_edit()->clear();
            QTest::keyClicks(d.number_edit(), number);
        };
        const Step steps[] = {
            {"structure 1 as shown", [](SelectStrDialog&) {}, 1, 9, 100, 100},
            {"scrolled to the end of the rows listed",
             [](SelectStrDialog& d) {
                 // Row 150 lies beyond the 100 rows listed at first, so another batch must be
                 // listed before it can be current; that makes 200.
                 QApplication::processEvents();
                 d.list_view()->scrollToBottom();
                 d.set_current_row(150);
             },
             151, 9, 200, 200},
            {"a number typed beyond the rows listed",
             [&](SelectStrDialog& d) {
                 type(d, "2500");
                 QTest::keyClick(d.number_edit(), Qt::Key_Return);
             },
             2500, 9, 2500, 2500 + SourceListModel::kBatch},
            {"a number beyond the file, then the last",
             [&](SelectStrDialog& d) {
                 // The file has 3000 structures, so 5000 cannot be reached and the current row
                 // stays 0. The last button then goes to row 2999, which takes listing the whole
                 // file. That structure has 12 atoms where the other steps expect 9, so a wrong
                 // read shows.
                 type(d, "5000");
                 d.go_button()->click();
                 EXPECT_EQ(d.list_view()->currentIndex().row(), 0) << "the row is kept";
                 d.last_button()->click();
             },
             n, 12, n, n},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // The first step finds an empty store and is asked neither question. Answers pushed
            // then would stay queued and be taken by a later prompt.
            if (w.get_atom()->get_natom() > 0) {
                p.items.push_back(2);  // Delete what is on screen
                p.items.push_back(2);  // Discard, in the save question
            }
            p.files.push_back(sdf_choice(path));
            Seen seen;
            // Capturing by reference is sound because the trigger below does not return until the
            // picker has closed, while seen and step are still alive.
            whenModal([&](QWidget* m) {
                // Should another dialog come up in place of the picker, the step leaves seen.shown
                // false and the assertion after the trigger ends the test.
                auto* d = qobject_cast<SelectStrDialog*>(m);
                if (!d)
                    return;
                seen.shown = true;
                seen.rows = d->rows_listed();
                seen.text = d->count_text();
                // Read before the step acts, so it holds what the earlier pickers noted in the hub
                // and not what this one is about to add.
                seen.reach = hub->record_starts_reach(path);
                step.act(*d);
                seen.rowsAfter = d->rows_listed();
                seen.currentAfter = d->list_view()->currentIndex().row();
                seen.textAfter = d->count_text();
                seen.openAfter = d->isVisible();
                d->accept();
            });
            w.find_action("&Open...")->trigger();
            ASSERT_TRUE(seen.shown);
            // Every picker starts again at 100 rows, even when an earlier one went through far
            // more of the same file.
            EXPECT_EQ(seen.rows, 100);
            EXPECT_EQ(seen.text, "Structures 1-100 of more");
            EXPECT_LE(seen.reach, 2500 + SourceListModel::kBatch + 1)
                << "noted only as far as earlier pickers listed";
            EXPECT_TRUE(seen.openAfter) << "the picker stays until the choice is taken";
            EXPECT_GE(seen.rowsAfter, step.rowsAfter);
            EXPECT_LE(seen.rowsAfter, step.rowsAfterAtMost);
            EXPECT_EQ(seen.currentAfter, step.title - 1);
            EXPECT_EQ(seen.textAfter, seen.rowsAfter == n
                                          ? QString("3000 structures")
                                          : QString("Structures 1-%1 of more").arg(seen.rowsAfter));
            EXPECT_EQ(w.get_atom()->get_struct_title(), "mol" + std::to_string(step.title));
            EXPECT_EQ(w.get_atom()->get_natom(), step.atoms);
            EXPECT_EQ(hub->get_selectedstr(), step.title);
            // The names' pass notes where the structures start as far as
            // it listed them (to the start after the last row listed), and
            // the read of the chosen one goes there without a pass of its own.
            EXPECT_EQ(hub->record_starts_reach(path), std::max(seen.rowsAfter + 1, seen.reach));
            // After 100 rows the reach is 101 and after 200 it is 201, neither of which shows
            // where the file ends. The last step lists all 3000 rows and so must note the end.
            EXPECT_EQ(hub->record_starts_complete(path), seen.rowsAfter == n)
                << "the file's end is noted only when the names reached it";
        }
    }
    prompt::install(&prompts);
}

TEST_F(AppTest, ThePickerListsEveryNameOfASmallFileAndCancelReadsNothing)
{
    MainWindow& w = start();
    {
        PickerPrompts p;
        // Row -1 stands for Cancel. It comes first, so the store is still empty afterwards: the
        // count of 0 shows that nothing was read, and the second opening needs no answer about a
        // structure on screen.
        for (int row : {-1, 1}) {
            SCOPED_TRACE(row);
            p.files.push_back(sdf_choice(fixture("three.sdf")));
            QStringList names;
            QString text;
            whenModal([&](QWidget* m) {
                auto* d = qobject_cast<SelectStrDialog*>(m);
                if (!d)
                    return;
                QAbstractItemModel* model = d->list_view()->model();
                for (int i = 0; i < model->rowCount(); ++i)
                    names << model->index(i, 0).data().toString();
                text = d->count_text();
                // The names and the count are taken before the dialog is closed, so both rounds
                // check the full list.
                if (row < 0) {
                    d->reject();
                    return;
                }
                d->set_current_row(row);
                d->accept();
            });
            w.find_action("&Open...")->trigger();
            EXPECT_EQ(names, QStringList({"ethanol", "acetone", "benzene"}));
            EXPECT_EQ(text, "3 structures");
            EXPECT_EQ(w.get_atom()->get_natom(), row < 0 ? 0 : 10);
            // Cancel gives -1 + 1 = 0, no structure; row 1 gives 2, the one-based number of
            // acetone.
            EXPECT_EQ(w.get_finfo()->get_selectedstr(), row + 1);
        }
    }
    prompt::install(&prompts);
}
