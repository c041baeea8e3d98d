#include "app_fixture.h"

#include "app/qtprompt.h"
#include "app/selectStr.h"
#include "formats/files.h"
#include "model/atom.h"

#include <QAbstractButton>
#include <QAction>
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
    QTimer::singleShot(0, [act] {
        if (QWidget* w = QApplication::activeModalWidget())
            act(w);
    });
}
}  // namespace

TEST_F(AppTest, ThePickerRecordsTheChosenStructureInTheHub)
{
    MainWindow& w = start();
    Finfo* hub = w.get_finfo();
    const QStringList names = {"ethanol", "acetone", "benzene"};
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
    hub->set_read_file("three.sdf", fixture("three.sdf"), 2);
    dlgMultiStr browser(&w, w.get_atom(), hub, w.get_glwidget());
    ASSERT_EQ(browser.get_list()->count(), 3);
    EXPECT_EQ(browser.get_list()->item(1)->text(), "acetone");
    EXPECT_EQ(w.get_atom()->get_natom(), 0);  // filling reads nothing
    browser.get_list()->setCurrentRow(0);
    EXPECT_EQ(w.get_atom()->get_natom(), 9);
    browser.get_list()->setCurrentRow(1);
    EXPECT_EQ(w.get_atom()->get_natom(), 10);  // only the second structure
}

TEST_F(AppTest, TheMultiStructureCommandNeedsTwoStructures)
{
    MainWindow& w = start();
    prompt::FileChoice c;
    c.accepted = true;
    c.name = fixture("ethane.sdf");
    c.filter = "SDF (*.sdf *.mol)";
    prompts.files.push_back(c);
    w.find_action("MultiStr File")->trigger();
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
    QtPrompt qt;
    // The program's own buttons: index of the one pressed, the reject index on Escape.
    whenModal([](QWidget* m) {
        for (QAbstractButton* b : static_cast<QMessageBox*>(m)->buttons())
            if (b->text() == "Keep")
                b->click();
    });
    EXPECT_EQ(qt.choice(QString(), "A structure is present.", {"Cancel", "Keep", "Delete"}, 0), 1);
    whenModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
    EXPECT_EQ(qt.choice(QString(), "A structure is present.", {"Cancel", "Keep", "Delete"}, 0), 0);
    whenModal([](QWidget* m) {
        static_cast<QMessageBox*>(m)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(qt.message(prompt::Icon::Information, "ReadPRM", "Unable to read mm3.prm!", prompt::Yes,
                         prompt::NoButton),
              prompt::Yes);
    whenModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    EXPECT_EQ(qt.chooseItem("Select Structure", "", {"a", "b"}, 1), -1);
    whenModal([](QWidget* m) { static_cast<QDialog*>(m)->accept(); });
    EXPECT_EQ(qt.chooseItem("Select Structure", "", {"a", "b"}, 1), 1);
}

TEST_F(AppTest, SavingTheStructureOfAnEmptyStoreAsksNothingAndExitEndsTheProgram)
{
    MainWindow& w = start();
    QSignalSpy ended(&w, &MainWindow::windowClosed);
    const size_t asked = prompts.asked.size();
    ASSERT_TRUE(closeWith([](MydlgExit& d) {
        d.save_structure_button()->click();
        d.exit_button()->click();
    }));
    EXPECT_EQ(prompts.asked.size(), asked);
    EXPECT_EQ(ended.count(), 1);
}
