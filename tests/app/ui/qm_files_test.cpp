// Quantum-chemistry results opened through the File menu reach the
// properties panel.

#include "app_fixture.h"

#include "analysis/ui/dlgProperties.h"
#include "app/selectStr.h"
#include "model/atom.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

}  // namespace

class QmFilesTest : public AppTest {
protected:
    void openFile(const QString& path, const QString& filter)
    {
        // The choice has to be queued before the trigger, because the command asks for it while it
        // runs.
        prompts.files.push_back(chosen(path, filter));
        window->find_action("&Open...")->trigger();
    }
};

TEST_F(QmFilesTest, MopacForceJobFillsThePanel)
{
    MainWindow& w = start();
    // The AUX file of an optimisation followed by a FORCE job (MOPAC 22):
    // the second job is chosen.
    prompts.items.push_back(1);
    openFile(QString(ZIN_TEST_DATA) + "/qm/mopac/hcho.aux", "Mopac Aux (*.aux)");
    // Formaldehyde has 4 atoms. Without them the panel's values would mean nothing, so the test
    // stops here.
    ASSERT_EQ(w.get_atom()->get_natom(), 4);
    dlgProperties* p = w.get_properties();
    EXPECT_NEAR(p->value_text(7).toDouble(), -25.5434, 1e-3);  // heat of formation
    EXPECT_GT(p->value_text(8).toDouble(), 1.0);                // dipole (debye)
    EXPECT_TRUE(p->box(0)->isChecked());                        // MO Data
    EXPECT_TRUE(p->box(1)->isChecked());                        // IR Data
    EXPECT_FALSE(p->box(5)->isChecked());
}

TEST_F(QmFilesTest, CubeTicksTheCubeMark)
{
    MainWindow& w = start();
    const QString path = tmp.path() + "/small.cube";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header declares one atom, an oxygen at the origin, and 2 points along each of three
    // axes. That calls for 2 x 2 x 2 = 8 values, which the loop supplies as 4 lines of 2.
    QByteArray text = " cube\n comment\n    1  0.0 0.0 0.0\n    2  0.5 0.0 0.0\n"
                      "    2  0.0 0.5 0.0\n    2  0.0 0.0 0.5\n    8  8.0  0.0 0.0 0.0\n";
    for (int r = 0; r < 4; ++r)
        text += " 0.1 0.2\n";
    f.write(text);
    // Closing writes out the buffered text, which must be on disk before the program opens the
    // file.
    f.close();
    openFile(path, "Gaussian Cube (*.cube *.cub)");
    ASSERT_EQ(w.get_atom()->get_natom(), 1);
    EXPECT_TRUE(w.get_properties()->box(5)->isChecked());
    EXPECT_FALSE(w.get_properties()->box(0)->isChecked());
}

TEST_F(QmFilesTest, BrowsingAMultiStructureFileClearsTheResultsOfAnEarlierFile)
{
    MainWindow& w = start();
    prompts.items.push_back(1);
    openFile(QString(ZIN_TEST_DATA) + "/qm/mopac/hcho.aux", "Mopac Aux (*.aux)");
    dlgProperties* p = w.get_properties();
    // The marks must be set first, or finding them cleared at the end would prove nothing.
    ASSERT_TRUE(p->box(0)->isChecked());
    prompts.files.push_back(chosen(QString(ZIN_TEST_DATA) + "/app/three.sdf", "SDF (*.sdf *.mol)"));
    w.find_action("MultiStr File")->trigger();
    auto* browser = w.findChild<dlgMultiStr*>();
    ASSERT_NE(browser, nullptr);
    // Changing the row reads acetone, a structure with no results of its own, so any value still
    // in the panel would come from the MOPAC file.
    browser->get_list()->setCurrentRow(1);
    EXPECT_EQ(w.get_atom()->get_natom(), 10);
    EXPECT_EQ(p->value_text(7).toDouble(), 0.0);  // heat of formation
    EXPECT_FALSE(p->box(0)->isChecked());         // MO Data
    EXPECT_FALSE(p->box(1)->isChecked());         // IR Data
}
