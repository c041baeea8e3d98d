// The crystal panel on its own and in the real main window: File, Open of a
// CIF file, the panel's values, "Build Cell" and the Crystallography entry.
#include "app/ui/app_fixture.h"

#include "crystal/ui/dlgSuperCell.h"
#include "crystal/unitCell.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/elements.h"
#include "support/store_fixture.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

QString crystal(const char* name) { return QString(ZIN_TEST_DATA) + "/crystal/" + name; }

prompt::FileChoice chosen(const QString& path)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = QStringLiteral("CIF (*.cif)");
    return c;
}

}  // namespace

TEST(CrystalPanel, ShowsTheCellInItsFormats)
{
    StoreFixture s;
    RecordingPrompt prompts;
    UnitCell cell;
    cell.init();
    cell.setA(7.0);
    cell.setB(7.0);
    cell.setC(5.43125);
    cell.setGamma(120 * 0.0174532925);
    cell.setHallType("'-P 6c 2c'");
    cell.make_cifAtom("Cl", 0.25, -0.05, 1.0, 0.5);
    dlgSuperCell panel(nullptr, s.atom.get(), &cell);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(panel.repeat_box(axis)->minimum(), 1);
        EXPECT_EQ(panel.repeat_box(axis)->maximum(), 100);
        EXPECT_EQ(panel.repeat_box(axis)->value(), 1);
    }
    panel.updateSuperCell();
    EXPECT_EQ(panel.cell_text(0), "7");
    EXPECT_EQ(panel.cell_text(2), "5.431");
    EXPECT_EQ(panel.cell_text(3), "90");
    EXPECT_EQ(panel.cell_text(5), "120");
    EXPECT_EQ(panel.space_group_text(), "'-P 6c 2c'");
    EXPECT_EQ(panel.lattice_text(), "Hexagonal");
    ASSERT_EQ(panel.atom_list()->count(), 1);
    EXPECT_EQ(panel.atom_list()->item(0)->text(), "Cl  0.25   -0.05   1     0.5");

    // No crystal: the store stays and the panel says nothing to repaint.
    s.atom->increment_molecule();
    s.atom->make_atom("C", 0, 0, 0);
    QSignalSpy repaint(&panel, &dlgSuperCell::updateScreen);
    panel.build_button()->click();
    EXPECT_EQ(s.atom->get_natom(), 1);
    EXPECT_EQ(repaint.count(), 0);
    ASSERT_FALSE(prompts.asked.empty());
}

class CrystalWindowTest : public AppTest {
protected:
    void shoot(MainWindow& w, const QString& name)
    {
        GLWidget* view = w.get_glwidget();
        if (!(view->isValid() && view->context() && view->context()->isValid()))
            return;
        // Ions have no bonds to draw: balls show them.
        if (QAction* balls = w.find_action("Draw BallStick"); balls && !balls->isChecked())
            balls->trigger();
        view->repaint();
        const QImage img = view->render_image();
        QPixmap shot = w.grab();
        QPainter painter(&shot);
        painter.drawImage(view->mapTo(&w, QPoint(0, 0)), img);
        painter.end();
        QDir().mkpath("screenshots");
        shot.save("screenshots/" + name);
    }
};

TEST_F(CrystalWindowTest, OpenChooseBlockBuildCell)
{
    MainWindow& w = start();
    prompts.files.push_back(chosen(crystal("two_blocks.cif")));
    prompts.items.push_back(0);  // the NaCl block
    w.find_action("&Open...")->trigger();
    ASSERT_FALSE(prompts.lists.empty());
    EXPECT_EQ(prompts.lists.back(), (QStringList{"data_NaCl", "data_diamond"}));
    EXPECT_EQ(w.get_current_tool(), 15);
    dlgSuperCell* panel = w.get_crystal_panel();
    EXPECT_EQ(panel->lattice_text(), "Cubic");
    EXPECT_EQ(panel->space_group_text(), "-F 4 2 3");
    EXPECT_EQ(panel->cell_text(0), "5.64");
    EXPECT_EQ(panel->cell_text(3), "90");
    ASSERT_EQ(panel->atom_list()->count(), 2);
    EXPECT_EQ(panel->atom_list()->item(0)->text(), "Na  0   0   0     1");
    EXPECT_EQ(panel->atom_list()->item(1)->text(), "Cl  0.5   0.5   0.5     1");
    Atom& atom = *w.get_atom();
    EXPECT_EQ(atom.get_natom(), 2);

    for (int axis = 0; axis < 3; ++axis)
        panel->repeat_box(axis)->setValue(2);
    panel->build_button()->click();
    ASSERT_EQ(atom.get_natom(), 64);
    int na = 0;
    for (int i = 0; i < atom.get_natom(); ++i) {
        EXPECT_GT(atom.get_tkf_type(i), 0);
        na += atom.get_atomnum(i) == 11;
    }
    EXPECT_EQ(na, 32);
    shoot(w, "crystal-nacl-2x2x2.png");

    // The entry of the Templates menu shows and refreshes the page.
    w.set_active_tool(12);
    w.get_unitcell()->setA(6.0);
    w.find_action("Crystallography")->trigger();
    EXPECT_EQ(w.get_current_tool(), 15);
    EXPECT_EQ(panel->cell_text(0), "6");
}

TEST_F(CrystalWindowTest, CalciteCellOnScreen)
{
    MainWindow& w = start();
    prompts.files.push_back(chosen(crystal("calcite.cif")));
    w.find_action("&Open...")->trigger();
    dlgSuperCell* panel = w.get_crystal_panel();
    EXPECT_EQ(panel->lattice_text(), "Hexagonal");
    EXPECT_EQ(panel->space_group_text(), "-R 3 2\"c");
    panel->build_button()->click();
    EXPECT_EQ(w.get_atom()->get_natom(), 30);
    shoot(w, "crystal-calcite-cell.png");
}

TEST_F(CrystalWindowTest, BuildCellWithoutACrystalKeepsTheStructure)
{
    MainWindow& w = start();
    Atom& atom = *w.get_atom();
    atom.increment_molecule();
    atom.make_atom("C", 0, 0, 0);
    atom.make_atom("O", 1.2, 0, 0);
    w.find_action("Crystallography")->trigger();
    EXPECT_EQ(w.get_current_tool(), 15);
    EXPECT_EQ(w.get_crystal_panel()->lattice_text(), "");
    w.get_crystal_panel()->build_button()->click();
    EXPECT_EQ(atom.get_natom(), 2);
}
