// Building through the real window: the nucleic-acid page, the Molecule
// menu, bond rotation and the mirror image, with atoms picked by clicks at
// the pixels the camera projects them to.

#include "app_fixture.h"

#include "builder/ui/RotBondDialog.h"
#include "builder/ui/dlgDeleteSolvent.h"
#include "builder/ui/dlgEnantiomer.h"
#include "builder/ui/dlgNucleosides.h"
#include "builder/ui/dlgPolymer.h"
#include "model/atom.h"
#include "perception/atomType.h"
#include "support/testmol.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedLayout>
#include <QStringListModel>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

// Looks in the builder's own data folder first and falls back to the shared test molecules, so a
// file of the same name in the builder folder takes precedence.
testmol::Mol mol(const std::string& name)
{
    std::ifstream f(std::string(ZIN_TEST_DATA) + "/builder/" + name + ".mol");
    if (!f)
        return testmol::load_mol(name);
    std::stringstream ss;
    ss << f.rdbuf();
    return testmol::parse_mol(ss.str());
}

// Counts the atoms with atomic number z; the comparison adds 0 or 1 per atom. The tests use it as
// a check on formulas, for example 15 for phosphorus and 6 for carbon.
int count_element(const Atom& at, int z)
{
    int n = 0;
    for (int i = 0; i < at.get_natom(); ++i)
        n += at.get_atomnum(i) == z;
    return n;
}

// The accessors go through window on each call, so start() must come first. The usual path is
// put() to fill the store, pick() to select atoms by mouse, then trigger() for the command under
// test.
class BuildWindow : public AppTest {
protected:
    MainWindow& w() { return *window; }
    Atom& atom() { return *window->get_atom(); }
    GLWidget* view() { return window->get_glwidget(); }
    // The context pointer is tested before it is used. Tests that pick atoms skip when this is
    // false, because picking depends on the drawn view.
    bool hasGL()
    {
        GLWidget* v = view();
        return v->isValid() && v->context() && v->context()->isValid();
    }
    // An ASSERT in a helper leaves only the helper. A missing or disabled action is reported as a
    // failure, but the calling test goes on to its next line.
    void trigger(const char* text)
    {
        QAction* a = w().find_action(text);
        ASSERT_NE(a, nullptr) << text;
        ASSERT_TRUE(a->isEnabled()) << text;
        a->trigger();
    }
    // Molecules into the window's store, typed, centred and drawn.
    void put(const std::vector<std::string>& names)
    {
        // Moves each further molecule 5 units along x so that those added in one call do not lie
        // on top of each other: three waters start at 0, 5 and 10. They are added to whatever the
        // store already holds.
        double shift = 0;
        for (const std::string& n : names) {
            testmol::Mol m = mol(n);
            for (auto& a : m.atoms)
                a.x += shift;
            shift += 5.0;
            testmol::add_to_store(atom(), m);
        }
        atom().typer->type();
        atom().generate_bonds();
        atom().initialTransform();
        view()->repaint();
    }
    // Picks atoms with the SelA tool by clicking where they are drawn.
    void pick(const std::vector<int>& atoms)
    {
        // The tool is switched on first and the old selection then dropped, so that afterwards
        // just the atoms clicked here are selected, in the order given.
        trigger("SelA");
        atom().clear_selatom();
        for (int ia : atoms) {
            // Redrawn before each projection so that the pixel fits the picture as it stands now,
            // including any change made by the click before.
            view()->repaint();
            const Eigen::Vector3d p = view()->get_camera()->project(atom().get_coord(ia));
            QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(int(std::lround(p.x())), int(std::lround(p.y()))));
        }
    }
    // Saves a picture of a widget. For the main window the molecule view is rendered separately
    // and painted over the grabbed image at its own position; dialogs are saved as grabbed.
    void shoot(QWidget* wgt, const QString& name)
    {
        QDir().mkpath("screenshots");
        QPixmap shot = wgt->grab();
        if (wgt == window.get() && hasGL()) {
            view()->repaint();
            const QImage img = view()->render_image();
            // The painter lives in this inner block so that it has finished with the pixmap before
            // the pixmap is saved.
            QPainter painter(&shot);
            painter.drawImage(view()->mapTo(window.get(), QPoint(0, 0)), img);
        }
        EXPECT_TRUE(shot.save("screenshots/" + name));
    }
    dlgNucleosides* panel() { return w().get_nucleosides_panel(); }
};

}  // namespace

TEST_F(BuildWindow, NucleosidesPageCases)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    trigger("Nucleosides");
    EXPECT_EQ(w().get_current_tool(), 5);
    EXPECT_EQ(w().get_tool_layout()->currentWidget(), panel());
    dlgNucleosides* p = panel();

    // What one click should change, given as differences from the state before it. A null message
    // means that no prompt may appear.
    struct Step {
        const char* what;
        std::function<void()> act;
        int addedP;         // phosphorus atoms added by the step
        int addedMolecules; // new molecule numbers
        const char* message;
    };
    // Wraps a button in a function without arguments, so the clicks can stand in the table and run
    // later, one after the other.
    auto click = [](QAbstractButton* b) { return [b] { b->click(); }; };
    // The rows depend on each other, as each starts from the letters and switches the earlier ones
    // left. With connect off, A builds at once; with it on, letters only collect and one letter is
    // too few to build. A, T and G then give three residues, so three phosphorus atoms and one
    // molecule. The letters survive a build, which is why it can be repeated.
    const Step steps[] = {
        {"single A (DNA)", click(p->nucA_Button), 1, 1, nullptr},
        {"connect on", click(p->nucConnectButton), 0, 0, nullptr},
        {"A", click(p->nucA_Button), 0, 0, nullptr},
        {"one letter: Build Single", click(p->buildSingleButton), 0, 0, nullptr},
        {"one letter: Build Double", click(p->buildDoubleButton), 0, 0, nullptr},
        {"T", click(p->nucT_Button), 0, 0, nullptr},
        {"G", click(p->nucG_Button), 0, 0, nullptr},
        {"Build Single", click(p->buildSingleButton), 3, 1, nullptr},
        {"Build Single again", click(p->buildSingleButton), 3, 1, nullptr},
        {"RNA", click(p->nucRnaButton), 0, 0, nullptr},
        {"Build Double (RNA with a T)", click(p->buildDoubleButton), 0, 0,
         "The letter T has no Watson-Crick partner in RNA: no double strand was built."},
        {"Build Single (RNA, T with ribose)", click(p->buildSingleButton), 3, 1, nullptr},
    };
    for (const Step& s : steps) {
        const int p0 = count_element(atom(), 15), m0 = atom().get_nmolecule();
        const size_t asked = prompts.asked.size();
        s.act();
        EXPECT_EQ(count_element(atom(), 15) - p0, s.addedP) << s.what;
        EXPECT_EQ(atom().get_nmolecule() - m0, s.addedMolecules) << s.what;
        if (s.message) {
            // Asserted before back() is read, so the text compared is the one this step produced.
            ASSERT_EQ(prompts.asked.size(), asked + 1) << s.what;
            EXPECT_EQ(prompts.asked.back().title, "Nucleosides");
            EXPECT_EQ(prompts.asked.back().text, s.message);
        } else {
            EXPECT_EQ(prompts.asked.size(), asked) << s.what;
        }
    }
    // Switching to RNA disables the T button but leaves the T already typed, which is how the
    // refusal of the double strand could be reached.
    EXPECT_EQ(p->nucString->text(), "ATG");
    EXPECT_FALSE(p->nucT_Button->isEnabled());
    EXPECT_TRUE(p->nucU_Button->isEnabled());
    // The ribose strand: one 2'-oxygen more per residue than the DNA one.
    int lastMol = atom().get_nmolecule(), dnaMol = lastMol - 1;
    int oRna = 0, oDna = 0;
    for (int i = 0; i < atom().get_natom(); ++i)
        if (atom().get_atomnum(i) == 8) {
            oRna += atom().get_molecule(i) == lastMol;
            oDna += atom().get_molecule(i) == dnaMol;
        }
    EXPECT_EQ(oRna - oDna, 3);

    // Showing the page again resets it.
    trigger("Nucleosides");
    // The page object is the same one as before, so the letters, the switches and the enabled
    // buttons must be put back when it is shown again.
    EXPECT_TRUE(p->nucString->text().isEmpty());
    EXPECT_FALSE(p->nucConnectButton->isChecked());
    EXPECT_TRUE(p->nucDnaButton->isChecked());
    EXPECT_TRUE(p->nucBetaButton->isChecked());
    EXPECT_TRUE(p->nucT_Button->isEnabled());
    EXPECT_FALSE(p->nucU_Button->isEnabled());
    EXPECT_EQ(p->nucConnect, 0);
}

TEST_F(BuildWindow, DuplexThroughThePanel)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    trigger("Nucleosides");
    dlgNucleosides* p = panel();
    p->nucConnectButton->click();
    for (QPushButton* b : {p->nucA_Button, p->nucT_Button, p->nucG_Button, p->nucC_Button})
        b->click();
    p->buildDoubleButton->click();
    EXPECT_EQ(atom().get_nmolecule(), 1);
    // Four letters on two strands make eight residues with one phosphorus each. Both strands
    // together count as one molecule.
    EXPECT_EQ(count_element(atom(), 15), 8);
    // No prompt is expected; any that came up is reported with its title and text.
    for (const RecordedPrompt& r : prompts.asked)
        ADD_FAILURE() << r.kind.toStdString() << " [" << r.title.toStdString() << "] " << r.text.toStdString();
    shoot(window.get(), "duplex-atgc-b.png");
}

TEST_F(BuildWindow, MoleculeMenuThroughClicks)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Checked before a molecule is loaded, so the entries must be enabled even on an empty screen.
    for (const char* e : {"Select Molecule", "Clear Selected Molecule", "Connect Molecules",
                          "Find All Molecules", "Delete Molecule", "Group Molecule Numbers"})
        EXPECT_TRUE(w().find_action(e)->isEnabled()) << e;
    put({"methane", "methane"});
    if (!hasGL())
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    // A hydrogen of each methane, picked in the view.
    int h0 = -1, h1 = -1;
    // Takes the first hydrogen of each methane; the two molecules carry the numbers 0 and 1.
    for (int i = 0; i < atom().get_natom(); ++i)
        if (atom().get_atomnum(i) == 1) {
            if (atom().get_molecule(i) == 0 && h0 < 0)
                h0 = i;
            if (atom().get_molecule(i) == 1 && h1 < 0)
                h1 = i;
        }
    // The hydrogens that lie farthest out towards each other are easiest
    // to hit; any hydrogen of each will do.
    pick({h1});
    ASSERT_EQ(atom().get_nselatom(), 1);
    trigger("Select Molecule");
    // The selected molecule is the one the picked atom belongs to. After clearing, -1 stands for
    // none.
    EXPECT_EQ(atom().get_selected_molecule(), 1);
    trigger("Clear Selected Molecule");
    EXPECT_EQ(atom().get_selected_molecule(), -1);
    pick({h0, h1});
    ASSERT_EQ(atom().get_nselatom(), 2);
    trigger("Connect Molecules");
    // Joining replaces the two picked hydrogens by a bond: two CH4 have 2 C and 8 H, and 2 C and 6
    // H remain, which is ethane.
    EXPECT_EQ(count_element(atom(), 6), 2);
    EXPECT_EQ(count_element(atom(), 1), 6);
    trigger("Find All Molecules");
    EXPECT_EQ(atom().get_nmolecule(), 0);
    // Delete Molecule and grouping on ethane with three waters.
    put({"water", "water", "water"});
    trigger("Group Molecule Numbers");
    // Grouping puts equal molecules together: one ethane and three waters make two groups.
    EXPECT_EQ(atom().get_nmol_group(), 2);
    trigger("Delete Molecule");
    auto* del = w().findChild<dlgDeleteSolvent*>();
    ASSERT_NE(del, nullptr);
    // One row per kind of molecule, with formula, weight and number of copies. Row 1, the water,
    // is the one deleted below.
    EXPECT_EQ(del->model->stringList(),
              (QStringList{"C2H6 MW: 30 Copies: 1", "H2O MW: 18 Copies: 3"}));
    shoot(del, "delete-molecule-dialog.png");
    del->listSolvents->setCurrentIndex(del->model->index(1));
    del->deleteButton->click();
    // 17 atoms less the nine of the three waters leaves the eight of ethane, so all copies in the
    // row go at once.
    EXPECT_EQ(atom().get_natom(), 8);
    // One molecule left: the refusal.
    const size_t asked = prompts.asked.size();
    trigger("Delete Molecule");
    ASSERT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(prompts.asked.back().title, "Reduce Molecule");
}

TEST_F(BuildWindow, RotBThroughClicksAndMirror)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    put({"butane"});
    if (!hasGL())
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    // The carbons are collected in store order and used as the dihedral C1-C2-C3-C4, which relies
    // on the butane file listing them along the chain.
    std::vector<int> c;
    for (int i = 0; i < atom().get_natom(); ++i)
        if (atom().get_atomnum(i) == 6)
            c.push_back(i);
    ASSERT_EQ(c.size(), 4u);
    // Fewer than four atoms: the message.
    pick({c[0], c[1]});
    trigger("RotB");
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "RotBond");
    EXPECT_EQ(prompts.asked.back().text, "You must select four atoms making up the dihedral angle!");
    EXPECT_EQ(w().findChild<RotBondDialog*>(), nullptr);

    pick(c);
    ASSERT_EQ(atom().get_nselatom(), 4);
    // Kept to show that opening the dialog alone moves nothing; the comparison below is exact.
    std::vector<double> x0, y0, z0;
    atom().save_coordinates(x0, y0, z0);
    trigger("RotB");
    EXPECT_EQ(atom().get_clickmode(), 11);
    auto* dlg = w().findChild<RotBondDialog*>();
    ASSERT_NE(dlg, nullptr);
    std::vector<double> x1, y1, z1;
    atom().save_coordinates(x1, y1, z1);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(y0, y1);
    EXPECT_EQ(z0, z1);
    // The slider holds whole degrees, and the cast cuts off the fraction toward zero, so -179.6
    // gives -179 and not -180.
    EXPECT_EQ(dlg->slider->value(), int(atom().dihdrl(c[0], c[1], c[2], c[3])));
    const double d01 = atom().distjm(c[0], c[1]), d12 = atom().distjm(c[1], c[2]);
    // Setting the slider turns the bond at once. The lengths measured before must stay the same,
    // since the atoms beyond the bond move as a rigid group.
    dlg->slider->setValue(60);
    EXPECT_NEAR(atom().dihdrl(c[0], c[1], c[2], c[3]), 60.0, 0.01);
    EXPECT_EQ(dlg->listAngle->text(), "60");
    EXPECT_NEAR(atom().distjm(c[0], c[1]), d01, 1e-9);
    EXPECT_NEAR(atom().distjm(c[1], c[2]), d12, 1e-9);
    shoot(dlg, "rotbond-dialog.png");

    // A dihedral of -179.6 degrees opens at -179.
    atom().rotb(c[0], c[1], c[2], c[3], -179.6);
    pick(c);
    trigger("RotB");
    // The first dialog still exists as a child of the window, so the new one is found as the one
    // that differs from it.
    QList<RotBondDialog*> dlgs = w().findChildren<RotBondDialog*>();
    RotBondDialog* second = nullptr;
    for (RotBondDialog* d : dlgs)
        if (d != dlg)
            second = d;
    ASSERT_NE(second, nullptr);
    const double opened = atom().dihdrl(c[0], c[1], c[2], c[3]);
    EXPECT_NEAR(opened, -179.6, 0.01);
    EXPECT_EQ(second->slider->value(), -179);
    // The label shows the real angle with six significant digits, while the slider can only hold
    // its whole part.
    EXPECT_EQ(second->listAngle->text(), QString::number(opened, 'g', 6));
    EXPECT_TRUE(second->listAngle->text().startsWith("-179.")) << second->listAngle->text().toStdString();

    // Mirror through z = 0, twice, through the real dialog.
    std::vector<double> xa, ya, za;
    atom().save_coordinates(xa, ya, za);
    // The first mirror must change the sign of z, and the second must bring the old values back
    // exactly, as a change of sign loses no digits.
    for (int round = 0; round < 2; ++round) {
        // Queued before the command because the dialog is modal and trigger() does not return
        // until it closes. round is copied into the shot.
        QTimer::singleShot(0, [this, round] {
            auto* d = qobject_cast<dlgEnantiomer*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (round == 0)
                shoot(d, "enantiomer-dialog.png");
            d->zAxis->click();
            d->acceptButton->click();
        });
        trigger("Enantiomer");
        if (round == 0) {
            for (int i = 0; i < atom().get_natom(); ++i)
                EXPECT_EQ(atom().get_z(i), -za[static_cast<size_t>(i)]);
        }
    }
    std::vector<double> xb, yb, zb;
    atom().save_coordinates(xb, yb, zb);
    EXPECT_EQ(za, zb);
    // Cancel leaves everything.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<dlgEnantiomer*>(QApplication::activeModalWidget());
        if (d)
            d->closeButton->click();
    });
    trigger("Enantiomer");
    atom().save_coordinates(xb, yb, zb);
    EXPECT_EQ(za, zb);

    // Deleting the atoms while the dialog is open: the next turn closes it.
    atom().delete_atom(c[3]);
    atom().reseq();
    atom().generate_bonds();
    const size_t asked = prompts.asked.size();
    // Moving the slider is what makes the dialog look at the atoms again; with one of its four
    // gone it must give one message and close.
    second->slider->setValue(10);
    EXPECT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(prompts.asked.back().title, "RotBond");
    EXPECT_FALSE(second->isVisible());
}

TEST_F(BuildWindow, RotBRefusesARingBond)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    put({"cyclohexane"});
    if (!hasGL())
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    // Four consecutive ring carbons.
    std::vector<int> ring;
    // Takes the first carbon as the start; the loop stops as soon as one is found.
    int a = -1;
    for (int i = 0; i < atom().get_natom() && a < 0; ++i)
        if (atom().get_atomnum(i) == 6)
            a = i;
    ring.push_back(a);
    // Walks along the ring by taking a carbon neighbour that is not yet in the list. A negative
    // neighbour entry is an empty slot. In a ring of six, four atoms are reached without running
    // into a dead end.
    while (ring.size() < 4) {
        const int cur = ring.back();
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = atom().get_iat(cur, j);
            if (n >= 0 && atom().get_atomnum(n) == 6 &&
                std::find(ring.begin(), ring.end(), n) == ring.end()) {
                ring.push_back(n);
                break;
            }
        }
    }
    pick(ring);
    ASSERT_EQ(atom().get_nselatom(), 4);
    std::vector<double> x0, y0, z0;
    atom().save_coordinates(x0, y0, z0);
    trigger("RotB");
    // Turning a bond inside a ring would tear the ring open, so the command must give a message,
    // open no dialog and leave the atoms where they are.
    EXPECT_EQ(w().findChild<RotBondDialog*>(), nullptr);
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "RotBond");
    std::vector<double> x1, y1, z1;
    atom().save_coordinates(x1, y1, z1);
    EXPECT_EQ(x0, x1);
}

TEST_F(BuildWindow, PolymerPageTagsSavesAndGrowsAChain)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    trigger("Polymer Builder");
    EXPECT_EQ(w().get_current_tool(), 17);
    dlgPolymer* p = w().get_polymer_panel();
    ASSERT_EQ(w().get_tool_layout()->currentWidget(), p);
    // No file chosen yet.
    p->addStr1->click();
    // The page must refuse to build before a monomer file is chosen, and below it refuses to save
    // one before the tags are set.
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "Polymer Builder");
    EXPECT_EQ(prompts.asked.back().text, "Filename for monomer 1 is not set");
    // Save Monomer with nothing tagged.
    p->setMonomerFile->click();
    EXPECT_EQ(prompts.asked.back().title, "Monomer Setup");
    EXPECT_EQ(prompts.asked.back().text, "One of the monomer tags is not set");

    put({"ethane"});
    if (!hasGL())
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    // Tags by clicks: S = C1, E = C2, SA = C2, EA = C1, SR and ER hydrogens
    // anti to each other.
    Atom& at = atom();
    // Of the anti pairs, the one whose atoms stand clearest of the others on
    // the screen.
    view()->repaint();
    // Distance on the screen from an atom to its nearest neighbour there. Depth is left out on
    // purpose, as atoms one behind the other compete for the same click.
    auto clearance = [&](int a) {
        const Eigen::Vector3d pa = view()->get_camera()->project(at.get_coord(a));
        double best = 1e9;
        for (int i = 0; i < at.get_natom(); ++i)
            if (i != a) {
                const Eigen::Vector3d pi = view()->get_camera()->project(at.get_coord(i));
                best = std::min(best, std::hypot(pa.x() - pi.x(), pa.y() - pi.y()));
            }
        return best;
    };
    // Tries each hydrogen on the first carbon with each on the second. In staggered ethane the
    // anti pairs lie near 180 degrees and the others near 60, so the limit of 170 separates them.
    // A pair is rated by its more crowded atom, and the best-rated pair is kept.
    int sr = -1, er = -1;
    double bestClear = -1;
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int h = at.get_iat(0, j);
        if (h < 0 || at.get_atomnum(h) != 1)
            continue;
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            const int h2 = at.get_iat(1, k);
            if (h2 >= 0 && at.get_atomnum(h2) == 1 && std::fabs(at.dihdrl(h, 0, 1, h2)) > 170 &&
                std::min(clearance(h), clearance(h2)) > bestClear) {
                bestClear = std::min(clearance(h), clearance(h2));
                sr = h;
                er = h2;
            }
        }
    }
    ASSERT_GE(sr, 0);
    // Less room than this on the screen and a click could select the wrong hydrogen, so the test
    // stops here with a clear message.
    ASSERT_GT(bestClear, 6.0) << "the hydrogens overlap on the screen";
    // Atoms 0 and 1 are the two carbons. Each carbon is used twice, once as an end of the monomer
    // and once as the neighbour of the other end.
    const std::pair<int, QPushButton*> tags[] = {{0, p->s1Button},  {1, p->e1Button},
                                                 {1, p->s1aButton}, {0, p->e1aButton},
                                                 {sr, p->s1rButton}, {er, p->e1rButton}};
    for (const auto& t : tags) {
        // A tag button takes the atom selected at that moment, so the pick is repeated for each
        // tag and checked before the button is pressed.
        pick({t.first});
        ASSERT_EQ(at.get_nselatom(), 1);
        ASSERT_EQ(at.get_selatom(0), t.first);
        t.second->click();
    }
    // The page numbers atoms from 1, while the store counts from 0.
    EXPECT_EQ(p->s1Txt->text(), "1");
    EXPECT_EQ(p->e1Txt->text(), "2");
    const QString file = tmp.filePath("ethane.mono");
    prompt::FileChoice save;
    save.accepted = true;
    save.name = file;
    save.filter = "Monomer Files (*.mono)";
    prompts.files.push_back(save);
    p->setMonomerFile->click();
    ASSERT_TRUE(QFile::exists(file));
    // The same answer is queued a second time, now for the prompt that chooses the file for
    // monomer 1, so the file just written is read back.
    prompts.files.push_back(save);
    ASSERT_TRUE(p->get_polymer_file1());
    EXPECT_EQ(p->mono1Txt->text(), file);
    // Extend the tagged ethane on screen by four copies: n-decane.
    p->setNumCopies->setText("4");
    p->getAngle1->setText("180");
    const size_t asked = prompts.asked.size();
    p->addStr1->click();
    // Four copies added to the ethane on screen make five units of C2H6. Each of the four joins
    // removes two hydrogens, so 10 carbons and 30 - 8 = 22 hydrogens remain.
    EXPECT_EQ(prompts.asked.size(), asked);
    EXPECT_EQ(count_element(at, 6), 10);
    EXPECT_EQ(count_element(at, 1), 22);
    shoot(window.get(), "polymer-decane.png");
    // Monomer 2 is not chosen; on a tagged chain with a copy count of
    // letters the count stays 4.
    p->setNumCopies->setText("abc");
    // Letters are not a number, so the last valid count is kept.
    EXPECT_EQ(p->read_numcopies(), 4);
    p->addStr2->click();
    EXPECT_EQ(prompts.asked.back().text, "Filename for monomer 2 is not set");
    // Showing the page again resets it.
    trigger("Polymer Builder");
    // -1 marks a tag without an atom. The page starts again with no tags, no file and one copy, so
    // nothing from the last chain is carried over.
    EXPECT_EQ(p->s1, -1);
    EXPECT_TRUE(p->file1.empty());
    EXPECT_EQ(p->setNumCopies->text(), "1");
}
