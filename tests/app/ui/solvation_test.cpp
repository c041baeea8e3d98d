// Solvent boxes through the real window: "Solvents/Solvation" opens the
// dialog, solvents are added from its list, copy counts typed into its
// table, and Accept builds the box in the window's store.

#include "app_fixture.h"

#include "builder/solvation.h"
#include "builder/ui/dlgDeleteSolvent.h"
#include "builder/ui/dlgSolvation.h"
#include "model/atom.h"
#include "perception/atomType.h"
#include "support/testmol.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The builder folder is looked at first, so a molecule kept there wins over one of the same name
// that load_mol() would find. A file that cannot be opened is no error here, it only selects the
// fallback.
testmol::Mol mol(const std::string& name)
{
    std::ifstream f(std::string(ZIN_TEST_DATA) + "/builder/" + name + ".mol");
    if (!f)
        return testmol::load_mol(name);
    std::stringstream ss;
    ss << f.rdbuf();
    return testmol::parse_mol(ss.str());
}

double dist(const Atom& a, int i, int j) { return (a.get_coord(i) - a.get_coord(j)).norm(); }

// Each test calls start() first, because the helpers reach the store, the view and the menu
// through the window pointer.
class SolventWindow : public AppTest {
protected:
    MainWindow& w() { return *window; }
    Atom& atom() { return *window->get_atom(); }
    GLWidget* view() { return window->get_glwidget(); }
    bool hasGL()
    {
        // The order of the checks matters: context() can be null while the view has not been set
        // up, so it is tested before it is dereferenced.
        GLWidget* v = view();
        return v->isValid() && v->context() && v->context()->isValid();
    }
    void put(const std::string& name)
    {
        // The molecule goes straight into the store, so no file prompt has to be queued. Steps
        // after that are done by hand: atom types first, then the bonds, then the view's
        // transform, and the repaint last.
        testmol::add_to_store(atom(), mol(name));
        atom().typer->type();
        atom().generate_bonds();
        atom().initialTransform();
        view()->update();
    }
    // Opens the dialog from the menu; the newest one.
    dlgSolvation* open()
    {
        QAction* a = w().find_action("Solvents/Solvation");
        EXPECT_NE(a, nullptr);
        if (!a)
            return nullptr;
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
        // A closed dialog can still be a child of the window, as the tests that read one after
        // Accept show. The search therefore runs from the last child backwards and skips the
        // hidden ones.
        const QList<dlgSolvation*> all = w().findChildren<dlgSolvation*>();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    // Picks the solvent in the list and presses "Add Solvent".
    void add(dlgSolvation* d, const QString& name)
    {
        // Names keep the leading blank they are read with, so "water" is looked up as " water". A
        // missing name gives -1 and fails the assertion, which leaves only this helper and not the
        // calling test. The row found in names is used as the row in the list model too.
        const int row = d->names.indexOf(QLatin1Char(' ') + name);
        ASSERT_GE(row, 0) << name.toStdString();
        d->list_solv->setCurrentIndex(d->modelSolvents->index(row));
        d->addButton->click();
    }
    // Types a count into the Copies cell of table row `row`.
    void type_count(dlgSolvation* d, int row, const QString& text)
    {
        // Column 1 holds the copies. Row 0 is the current structure when the store has atoms, so
        // the first solvent is row 1 there, but row 0 when the store is empty. Setting the item's
        // text raises the table's change signal just as a finished edit does, which is how the
        // count reaches mix_number.
        d->list_mix->setCurrentCell(row, 1);
        ASSERT_NE(d->list_mix->item(row, 1), nullptr);
        d->list_mix->item(row, 1)->setText(text);
    }
    double closest_between_molecules()
    {
        Atom& a = atom();
        // Molecule numbers are worked out afresh, since atoms may have been added after the last
        // count. The tests that read get_nmolecule() after this call depend on that renumbering.
        a.molecule_reset();
        a.find_all_molecules();
        // With fewer than two molecules this start value is returned and passes a lower-bound
        // check, so the callers also check the number of atoms.
        double best = 1e300;
        for (int i = 0; i < a.get_natom(); ++i)
            for (int j = i + 1; j < a.get_natom(); ++j)
                if (a.get_molecule(i) != a.get_molecule(j))
                    best = std::min(best, dist(a, i, j));
        return best;
    }
    std::vector<double> distances(int n)
    {
        // Pairs come in a fixed order, n(n-1)/2 of them, which is 276 for caffeine's 24 atoms. Two
        // lists can therefore be compared entry by entry, and moving or turning the whole molecule
        // does not change them.
        std::vector<double> d;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                d.push_back(dist(atom(), i, j));
        return d;
    }
    // Every atom has a TKF, MM3, MMFF94 and OPLS-AA type (OPLS-UA leaves
    // some atoms without one) and typing again changes nothing.
    void expect_typed_for_all_fields()
    {
        // The types are copied out before the typer runs again, because that run writes its
        // results into the same store.
        std::vector<testmol::Types> had;
        for (int i = 0; i < atom().get_natom(); ++i) {
            had.push_back(testmol::types(atom(), i));
            for (int f = 0; f < 4; ++f)
                EXPECT_GT(had.back()[static_cast<size_t>(f)], 0)
                    << "atom " << i + 1 << " " << testmol::to_string(had.back());
        }
        atom().typer->type();
        for (int i = 0; i < atom().get_natom(); ++i)
            EXPECT_EQ(testmol::types(atom(), i), had[static_cast<size_t>(i)]) << "atom " << i + 1;
    }
    void shoot(QWidget* wgt, const QString& name)
    {
        // The folder is made below the working directory of the test run.
        QDir().mkpath("screenshots");
        QPixmap shot = wgt->grab();
        // Only a shot of the whole window gets the molecule view painted in, at the place the view
        // has in the window. The painter lives in this block, so it has finished with the pixmap
        // before the pixmap is saved.
        if (wgt == window.get() && hasGL()) {
            view()->repaint();
            const QImage img = view()->render_image();
            QPainter painter(&shot);
            painter.drawImage(view()->mapTo(window.get(), QPoint(0, 0)), img);
        }
        EXPECT_TRUE(shot.save("screenshots/" + name));
    }
    // Stands in for the program's data folder in the test of the solvents file, and is removed
    // together with the fixture.
    QTemporaryDir dataDir;
};

}  // namespace

TEST_F(SolventWindow, WaterBoxAroundCaffeine)
{
    start();
    // The view gets its GL context only once the window is on screen, and the second screenshot
    // needs it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    put("caffeine");
    const int n0 = atom().get_natom();
    // Taken before the box is built, as the reference for the structure's shape after solvation
    // and again after the waters are deleted.
    const std::vector<double> caffeine = distances(n0);
    dlgSolvation* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_GE(d->names.size(), 14);
    // The table opens with five rows although only the first is filled.
    EXPECT_EQ(d->list_mix->rowCount(), 5);
    EXPECT_EQ(d->list_mix->columnCount(), 2);
    EXPECT_EQ(d->list_mix->item(0, 0)->text(), "current structure");
    EXPECT_EQ(d->list_mix->item(0, 1)->text(), "1");
    add(d, "water");
    EXPECT_EQ(d->nmix, 2);
    EXPECT_EQ(d->list_mix->item(1, 0)->text(), " water");
    type_count(d, 1, "12");
    EXPECT_EQ(d->mix_number[1], 12);
    shoot(d, "solvation-dialog.png");
    d->applyButton->click();
    EXPECT_FALSE(d->isVisible());
    // Twelve waters of three atoms each add 36 atoms.
    ASSERT_EQ(atom().get_natom(), n0 + 36);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(d->last_outcome().path, solvation::Path::Embedded);
    // The structure must still be the first n0 atoms of the store, in the old order, since the
    // distances are compared by index. Its position may change, its shape may not.
    const std::vector<double> after = distances(n0);
    double worst = 0;
    for (size_t k = 0; k < after.size(); ++k)
        worst = std::max(worst, std::fabs(after[k] - caffeine[k]));
    EXPECT_LT(worst, 1e-6);
    EXPECT_GE(closest_between_molecules(), 2.0);
    // Caffeine and twelve waters are 13 molecules, and the value expected is one less than that.
    // The mixture test follows the same count, with 7 for 8 molecules.
    EXPECT_EQ(atom().get_nmolecule(), 12);
    expect_typed_for_all_fields();
    shoot(window.get(), "solvent-box.png");

    // The waters grouped and deleted again from the Molecule menu.
    w().find_action("Group Molecule Numbers")->trigger();
    w().find_action("Delete Molecule")->trigger();
    dlgDeleteSolvent* del = nullptr;
    for (dlgDeleteSolvent* c : w().findChildren<dlgDeleteSolvent*>())
        if (c->isVisible())
            del = c;
    ASSERT_NE(del, nullptr);
    // One line for each kind of molecule, the structure first. The weight is a whole number:
    // C8H10N4O2 gives 96 + 10 + 56 + 32 = 194.
    EXPECT_EQ(del->model->stringList(),
              (QStringList{"C8H10N4O2 MW: 194 Copies: 1", "H2O MW: 18 Copies: 12"}));
    del->deleteButton->click();  // no row chosen: nothing, the dialog stays
    EXPECT_TRUE(del->isVisible());
    EXPECT_EQ(atom().get_natom(), n0 + 36);
    // Row 1 is the water line of the list checked above.
    del->listSolvents->setCurrentIndex(del->model->index(1));
    del->deleteButton->click();
    EXPECT_FALSE(del->isVisible());
    ASSERT_EQ(atom().get_natom(), n0);
    // Deleting the waters must leave the caffeine atoms in their old order, because these
    // distances are matched by index with the ones taken at the start.
    const std::vector<double> left = distances(n0);
    worst = 0;
    for (size_t k = 0; k < left.size(); ++k)
        worst = std::max(worst, std::fabs(left[k] - caffeine[k]));
    EXPECT_LT(worst, 1e-6);
}

TEST_F(SolventWindow, MixtureOfTwoSolventsBesideTheStructure)
{
    start();
    put("caffeine");
    const int n0 = atom().get_natom();
    dlgSolvation* d = open();
    ASSERT_NE(d, nullptr);
    add(d, "methanol");
    add(d, "acetonitrile");
    type_count(d, 1, "3");
    type_count(d, 2, "4");
    d->applyButton->click();
    // This small mixture is expected to take the other path than the twelve waters did, Placed and
    // not Embedded.
    EXPECT_EQ(d->last_outcome().path, solvation::Path::Placed);
    // Methanol and acetonitrile have six atoms each, so 18 + 24 = 42 atoms are added.
    EXPECT_EQ(atom().get_natom(), n0 + 3 * 6 + 4 * 6);
    EXPECT_GE(closest_between_molecules(), 2.0);
    EXPECT_EQ(atom().get_nmolecule(), 7);
    expect_typed_for_all_fields();
    shoot(window.get(), "solvent-mixture.png");
}

TEST_F(SolventWindow, TenComponentsAtMostEachWithItsRow)
{
    start();
    dlgSolvation* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nmix, 0);  // an empty store: no current structure
    // The same solvent may be added repeatedly; each time it becomes a component of its own and is
    // not merged with the one before.
    for (int k = 0; k < 10; ++k)
        add(d, "water");
    EXPECT_EQ(d->nmix, 10);
    EXPECT_TRUE(prompts.asked.empty());
    // The eleventh component is refused with a single message, and the ten already there stay.
    add(d, "water");
    EXPECT_EQ(d->nmix, 10);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked.back().title, "Add Solvent");
    // Every component has its row; the ninth takes 3 copies.
    for (int k = 0; k < 10; ++k)
        ASSERT_NE(d->list_mix->item(k, 1), nullptr) << k;
    type_count(d, 8, "3");
    EXPECT_EQ(d->mix_number[8], 3);
    d->applyButton->click();
    // A component starts with one copy. Nine waters with one copy and one with three make 12
    // molecules, or 36 atoms.
    EXPECT_EQ(atom().get_natom(), 3 * 12);
    EXPECT_GE(closest_between_molecules(), 2.0);
}

TEST_F(SolventWindow, ZeroCopiesCancelAndAddWithoutAChoice)
{
    start();
    put("caffeine");
    // Every case is compared with this one snapshot, so a change left by an earlier case would
    // also show up in the later ones.
    const Atom::Snapshot before = atom().take_snapshot();
    struct Case {
        const char* what;
        const char* count;  // typed into the water's Copies cell
        bool cancel;
    };
    const Case cases[] = {
        {"0 copies", "0", false},
        {"an emptied cell", "", false},
        {"not a number", "many", false},
        {"a negative count", "-4", false},
        {"Cancel", "5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlgSolvation* d = open();
        ASSERT_NE(d, nullptr);
        d->addButton->click();  // no solvent chosen: nothing
        // The one component is the current structure.
        EXPECT_EQ(d->nmix, 1);
        add(d, "water");
        type_count(d, 1, c.count);
        (c.cancel ? d->closeButton : d->applyButton)->click();
        EXPECT_FALSE(d->isVisible());
        const Atom::Snapshot now = atom().take_snapshot();
        // Coordinates are compared for exact equality: with no solvent to place, the structure
        // must not even be shifted.
        EXPECT_EQ(now.natom, before.natom);
        EXPECT_EQ(now.x, before.x);
        EXPECT_EQ(now.z, before.z);
    }
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(SolventWindow, AMissingOrDamagedSolventsFileChangesNothing)
{
    start();
    put("caffeine");
    const Atom::Snapshot before = atom().take_snapshot();
    ASSERT_TRUE(dataDir.isValid());
    // No file: the message when the dialog opens, an empty list, and the
    // structure alone on Accept.
    auto* d = new dlgSolvation(window.get(), &atom(), view(), dataDir.path(), w().get_params());
    // The dialog frees itself when Accept closes it, so d is given a new dialog further down
    // without a delete.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked.back().title, "Read Solvents");
    EXPECT_EQ(prompts.asked.back().text, "Unable to read solvents file - solvents.znt .");
    EXPECT_EQ(d->modelSolvents->rowCount(), 0);
    d->addButton->click();
    EXPECT_EQ(d->nmix, 1);
    d->applyButton->click();
    EXPECT_EQ(atom().take_snapshot().x, before.x);
    // A metal atom in the file: one message for three copies, nothing added.
    QFile f(dataDir.path() + "/solvents.znt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The record is named water, but its second atom is iron, so the name passes the list and the
    // fault is met only when the box is built.
    f.write("{ZNT water\nNA 2\nATOMTYPES 1\nAT 1 6 0 0 0 B 2 1\nAT 2 Fe 0 1.9 0 B 1 9\n}\n");
    f.close();
    d = new dlgSolvation(window.get(), &atom(), view(), dataDir.path(), w().get_params());
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    ASSERT_EQ(d->names, QStringList{" water"});
    add(d, "water");
    type_count(d, 1, "3");
    // Earlier messages are still in the list, so the check is for exactly one more.
    const size_t asked = prompts.asked.size();
    d->applyButton->click();
    ASSERT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(prompts.asked.back().text,
              "Error !! Found a metal atom in the solvents file - solvents.znt .");
    const Atom::Snapshot now = atom().take_snapshot();
    EXPECT_EQ(now.natom, before.natom);
    EXPECT_EQ(now.x, before.x);
}
