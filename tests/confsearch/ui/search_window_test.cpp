// The searches from the real window: the menu entries, a set-up through every
// dialog, job files, Run Search with Stop Job and Process Job, the grid search
// from its dialog, Run 2nd Cycle on an SDF file, and the comparison panel.

#include "app/ui/app_fixture.h"

#include "confsearch/ctkf.h"
#include "confsearch/ui/dlgCompare.h"
#include "confsearch/ui/dlgGridSearch.h"
#include "confsearch/ui/dlg_ctkf.h"
#include "formats/files.h"
#include "model/atom.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QTest>

#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

#include <cmath>
#include <fstream>

namespace {

const QString kSdf = QStringLiteral("SDF (*.sdf *.mol)");
const QString kCtkf = QStringLiteral("Conf Search Input Files (*.ctkf)");

std::string data(const std::string& name)
{
    return std::string(ZIN_TEST_DATA) + "/confsearch/" + name;
}

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    return {true, path, filter};
}

// Saves a picture of a widget under screenshots/ of the working folder.
void screenshot(QWidget* w, const char* name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(w->grab().save(QStringLiteral("screenshots/") + QLatin1String(name)));
}

// Runs `act` on the next modal dialog that opens.
template <typename F>
void on_modal(F act)
{
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w)
            act(w);
    });
}

QPushButton* button(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

class SearchWindow : public AppTest {
protected:
    void load(const std::string& path)
    {
        Finfo* hub = window->get_finfo();
        const QString q = QString::fromStdString(path);
        hub->set_read_file(QFileInfo(q).fileName(), q, 2);
        hub->check_numstr();
        ASSERT_TRUE(hub->readfile(1));
    }
    Ctkf* engine() { return window->findChild<dlgCtkfAbort*>()->ctkf; }
    // Clicks each atom where the camera shows it.
    void pick(MainWindow& w, std::initializer_list<int> atoms)
    {
        GLWidget* view = w.get_glwidget();
        view->repaint();
        for (int a : atoms) {
            const Eigen::Vector3d p = view->get_camera()->project(w.get_atom()->get_coord(a));
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                              QPoint(int(std::lround(p.x())), int(std::lround(p.y()))));
        }
    }
    QString out(const QString& name) const { return tmp.filePath(name); }
};

TEST_F(SearchWindow, EntriesEnabledAndAFullSetUpThroughTheDialogs)
{
    MainWindow& w = start();
    for (const char* e : {"Conformational Search", "Grid Search", "Compare"})
        EXPECT_TRUE(w.find_action(e) && w.find_action(e)->isEnabled()) << e;
    load(data("butane_start.sdf"));
    Atom* atom = w.get_atom();

    w.find_action("Conformational Search")->trigger();
    auto* setup = w.findChild<dlgCtkfSetup*>();
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(w.get_current_tool(), 8);
    EXPECT_EQ(setup->windowTitle(), "Conformational Search Setup");
    EXPECT_EQ(setup->eWindow1_txt->text(), "3.5");
    EXPECT_EQ(setup->eWindow2_txt->text(), "3");

    // Run Search before naming the job.
    button(setup, "Run Search")->click();
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().text,
              "You must set the job name and files before starting a conformational search!");

    // Set Job Files: a name without an extension.
    prompts.files.push_back(chosen(out("butjob"), kCtkf));
    button(setup, "Set Job Files")->click();
    Ctkf* c = engine();
    EXPECT_EQ(c->jobfile, out("butjob.ctkf").toStdString());
    EXPECT_EQ(setup->jobName_txt->text(), "butjob");
    EXPECT_EQ(c->foname2, out("butjob2.sdf").toStdString());

    // Bonds: Select All, Ok.
    on_modal([](QWidget* d) {
        button(d, "Select All")->click();
        button(d, "Ok")->click();
    });
    button(setup, "Setup Bonds")->click();
    EXPECT_EQ(c->bond_data.size(), 1u);
    EXPECT_EQ(setup->numBonds->text(), "1");

    // Options: the stop limit of the lowest conformer, then Close.
    on_modal([](QWidget* d) {
        auto* e = d->findChild<QLineEdit*>("Emin found x Times");
        e->setText("8");
        button(d, "Close")->click();
    });
    button(setup, "Options")->click();
    EXPECT_EQ(c->kstop, 8);

    // Comparison options: selected atoms picked as in the view.
    button(setup, "Compare")->click();
    auto* cmp = setup->findChild<dlgCtkfCompareOpt*>();
    ASSERT_TRUE(cmp);
    // Picked with the SelA tool by clicks on the carbons in the view.
    w.find_action("SelA")->trigger();
    pick(w, {0, 1, 2, 3});
    // A click takes the atom in front at that pixel: a carbon or one of its
    // hydrogens.
    ASSERT_EQ(atom->get_nselatom(), 4);
    QString picked;
    for (int k = 0; k < 4; ++k)
        picked += QString::number(atom->get_selatom(k)) + QLatin1Char(' ');
    button(cmp, "Update Atoms")->click();
    EXPECT_EQ(cmp->atom_txt->text(), picked);
    cmp->selectedAtoms->click();
    EXPECT_EQ(c->comp, 5);
    EXPECT_EQ(c->ncompatoms, 4);
    cmp->close();

    // Queries: a dihedral from four picks.
    button(setup, "Setup Queries")->click();
    auto* q = setup->findChild<dlgCtkfQueries*>();
    ASSERT_TRUE(q);
    button(q, "Dihedrals")->click();
    auto* dl = q->findChild<dlgQueryList*>("dlgQueryDihed");
    ASSERT_TRUE(dl);
    pick(w, {0, 1, 2, 3});
    button(dl, "Update Dihedral")->click();
    EXPECT_EQ(q->numDihed->text(), "1");
    EXPECT_TRUE(c->qdihed);
    EXPECT_EQ(atom->get_nselatom(), 0);
    dl->close();
    q->close();

    // The window, then Write Job File and Read Job File.
    setup->eWindow1_txt->setText("4");
    prompts.files.push_back(chosen(out("butjob.ctkf"), kCtkf));
    button(setup, "Write Job File")->click();
    EXPECT_EQ(c->ewindow, 4.0);
    EXPECT_EQ(c->ewindow2, 3.5);
    ASSERT_TRUE(QFileInfo::exists(out("butjob.ctkf")));
    screenshot(setup, "search_setup.png");
    prompts.files.push_back(chosen(out("butjob.ctkf"), kCtkf));
    button(setup, "Read Job File")->click();
    EXPECT_EQ(atom->get_natom(), 14);
    EXPECT_EQ(c->comp, 5);
    EXPECT_EQ(c->bond_data.size(), 1u);
    EXPECT_EQ(c->dihed_atoms.size(), 1u);
    EXPECT_EQ(setup->numBonds->text(), "1");

    // Run Search: the results, the report and the lowest conformer.
    prompts.asked.clear();
    button(setup, "Run Search")->click();
    EXPECT_FALSE(w.job_running());
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_TRUE(prompts.asked.back().text.startsWith("Ctkf job is done.")) 
        << prompts.asked.back().text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out("butjob2.sdf")));
    auto* panel = w.findChild<dlgCtkfAbort*>();
    EXPECT_EQ(panel->jobname->text(), out("butjob"));
    EXPECT_NE(panel->neminim->text(), "Num Minim");
    screenshot(panel, "search_panel.png");
}

TEST_F(SearchWindow, StopJobProcessJobAndTheRefusedMenu)
{
    MainWindow& w = start();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        w.get_atom()->init();
        load(data("pentane_start.sdf"));
        w.find_action("Conformational Search")->trigger();
        auto* setup = w.findChild<dlgCtkfSetup*>();
        const QString stem = pass == 0 ? "stopped" : "processed";
        prompts.files.push_back(chosen(out(stem), kCtkf));
        button(setup, "Set Job Files")->click();
        on_modal([](QWidget* d) {
            button(d, "Select All")->click();
            button(d, "Ok")->click();
        });
        button(setup, "Setup Bonds")->click();
        auto* panel = w.findChild<dlgCtkfAbort*>();
        bool refused_menu = false, refused_compare = false;
        QTimer::singleShot(0, [&, pass] {
            // While the search runs: the Compute entries are locked, the
            // comparison panel refuses.
            refused_menu = !w.find_action("Conformational Search")->isEnabled();
            const std::size_t before = prompts.asked.size();
            w.find_action("Compare")->trigger();
            refused_compare = prompts.asked.size() == before + 1 &&
                              prompts.asked.back().text.contains("A search is running");
            button(panel, pass == 0 ? "Stop Job" : "Process Job")->click();
        });
        prompts.asked.clear();
        setup->start_job();
        EXPECT_TRUE(refused_menu);
        EXPECT_TRUE(refused_compare);
        EXPECT_TRUE(w.find_action("Conformational Search")->isEnabled());
        // The panel says what ended the run.
        auto* rule = panel->findChild<QLabel*>("Stop Rule");
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->text(), pass == 0 ? "Stopped by Stop Job." : "Ended by Process Job.");
        const std::string results = out(stem + "2.sdf").toStdString();
        if (pass == 0) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(results)));
            EXPECT_EQ(prompts.asked.size(), 1u);  // the refusal only
        } else {
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(results)));
        }
    }
}

TEST_F(SearchWindow, GridSearchFromItsDialog)
{
    MainWindow& w = start();
    load(data("butane_start.sdf"));
    w.find_action("Grid Search")->trigger();
    auto* g = w.findChild<dlgGridSearch*>();
    ASSERT_TRUE(g);
    button(g, "All Rotatable Bonds")->click();
    EXPECT_EQ(g->bondData.size(), 1u);
    EXPECT_EQ(g->numConformer->text(), "6");
    prompts.files.push_back(chosen(out("gridrun.sdf"), kSdf));
    button(g, "Set Job File")->click();
    EXPECT_EQ(g->jobName->text(), "gridrun");
    g->eWindow->setText("abc");
    button(g, "Run Grid Search")->click();
    EXPECT_TRUE(prompts.asked.back().text.contains("above 0"));
    g->eWindow->setText("3.5");
    prompts.asked.clear();
    button(g, "Run Grid Search")->click();
    Ctkf* c = engine();
    EXPECT_EQ(c->neminim, 7);
    EXPECT_TRUE(QFileInfo::exists(out("gridrun1.sdf")));
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "Grid Search");
}

TEST_F(SearchWindow, SecondCycleOnAnSdfFile)
{
    MainWindow& w = start();
    // A copy of the reference conformers beside the test's other files.
    const QString file = out("pent.sdf");
    QFile::copy(QString::fromStdString(data("pentane_ref.sdf")), file);
    w.find_action("Conformational Search")->trigger();
    auto* setup = w.findChild<dlgCtkfSetup*>();
    setup->eWindow1_txt->setText("5");
    prompts.files.push_back(chosen(file, kSdf));
    button(setup, "Run 2nd Cycle")->click();
    Ctkf* c = engine();
    EXPECT_EQ(c->neminim, 4);
    EXPECT_EQ(c->jobfile, out("pent.inp").toStdString());
    EXPECT_TRUE(QFileInfo::exists(out("pent2.sdf")));
    EXPECT_TRUE(prompts.asked.back().text.startsWith("Ctkf job is done."));
}

TEST_F(SearchWindow, CompareATurnedShiftedCopy)
{
    MainWindow& w = start();
    load(data("butane_start.sdf"));
    load(data("butane_start.sdf"));
    Atom* a = w.get_atom();
    ASSERT_EQ(a->get_nmolecule(), 1);
    // Turn the second copy 50 degrees about z and shift it.
    const double t = 50.0 / 57.29578;
    for (int i = 0; i < a->get_natom(); ++i) {
        if (a->get_molecule(i) != 1)
            continue;
        const double x = a->get_x(i), y = a->get_y(i);
        a->set_x(i, x * std::cos(t) - y * std::sin(t) + 4.0);
        a->set_y(i, x * std::sin(t) + y * std::cos(t) - 2.0);
        a->set_z(i, a->get_z(i) + 1.5);
    }
    w.find_action("Compare")->trigger();
    EXPECT_EQ(w.get_current_tool(), 9);
    auto* cmp = w.findChild<dlgCompare*>();
    ASSERT_TRUE(cmp);
    EXPECT_EQ(cmp->imain, 0);
    EXPECT_EQ(cmp->isub, 1);
    EXPECT_EQ(w.get_glwidget()->get_labelStyle(), 12);
    button(cmp, "Calculate")->click();
    EXPECT_LT(cmp->rmsResult->text().toDouble(), 0.01) << cmp->rmsResult->text().toStdString();
    EXPECT_LT(cmp->aveResult->text().toDouble(), 0.01);
    // Superimposed in the store: each carbon on its partner.
    for (int k = 0; k < 4; ++k)
        EXPECT_LT(a->distjm(k, 14 + k), 0.02);
    const QStringList rows = qobject_cast<QStringListModel*>(cmp->resultsList->model())->stringList();
    EXPECT_EQ(rows.front(), "Compare Heavy Atoms");
    EXPECT_EQ(rows.size(), 5);
    screenshot(cmp, "compare_panel.png");
    button(cmp, "Done")->click();
    EXPECT_EQ(a->get_natom(), 14);
}

}  // namespace
