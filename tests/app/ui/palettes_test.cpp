// The builder palettes in the main window: the Templates entries, the
// type-setting click in the view, and structures built by palette clicks,
// with screenshots of each.

#include "app_fixture.h"

#include "builder/ui/dlgAtomTypes.h"
#include "model/atom.h"
#include "model/elements.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTest>

#include <cmath>

namespace {

// EXPECT_TRUE marks the test as failed when the picture cannot be written but lets it run on. The
// path is relative, so the screenshots land under the directory the tests run in.
void save_shot(QWidget* w, const QString& name)
{
    QDir().mkpath("screenshots");
    EXPECT_TRUE(w->grab().save("screenshots/" + name + ".png")) << name.toStdString();
}

// The window with the view's own rendering drawn into it.
void save_window_shot(MainWindow& w, const QString& name)
{
    GLWidget* view = w.get_glwidget();
    view->repaint();
    // The view's picture is taken apart from the window's grab and painted over it. mapTo turns
    // the view's own top-left corner into window coordinates, so the picture covers exactly the
    // place where the view sits.
    const QImage img = view->render_image();
    QDir().mkpath("screenshots");
    QPixmap full = w.grab();
    QPainter painter(&full);
    painter.drawImage(view->mapTo(&w, QPoint(0, 0)), img);
    // The painter is still in scope here, so its work on the pixmap has to be ended before the
    // pixmap is saved.
    painter.end();
    EXPECT_TRUE(full.save("screenshots/" + name + ".png")) << name.toStdString();
}

// Gives page k of the tool layout as a T. The result is null both when there is no page k and when
// that page is of another class, so a check against null tests the position and the type together.
template <class T>
T* page(MainWindow& w, int k)
{
    return qobject_cast<T*>(w.get_tool_layout()->widget(k));
}

// Gives the place of atom ia in the view's own coordinates, ready for a mouse click on the view.
// Rounding takes 10.6 to 11, where the cast alone would give 10.
QPoint pixel_of(MainWindow& w, int ia)
{
    GLWidget* view = w.get_glwidget();
    view->repaint();
    const Eigen::Vector3d p = view->get_camera()->project(w.get_atom()->get_coord(ia));
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

}  // namespace

TEST_F(AppTest, TemplateEntriesShowTheirPalettes)
{
    MainWindow& w = start();
    // Tool 2 is current before any entry has been triggered, so the loop below has to leave that
    // page and come back to it.
    EXPECT_EQ(w.get_current_tool(), 2);
    EXPECT_NE(page<dlgAtomTypes>(w, 2), nullptr);
    struct Entry {
        const char* text;
        int page;
        const char* shot;
    } const entries[] = {{"Rings", 1, "palette-rings"},
                         {"Atom Types", 2, "palette-atom-types"},
                         {"Amino Acids", 3, "palette-amino-acids"},
                         {"Sugars", 4, "palette-sugars"},
                         {"Organo-Metallics", 6, "palette-organometallics"}};
    for (const Entry& e : entries) {
        QAction* a = w.find_action(e.text);
        ASSERT_NE(a, nullptr) << e.text;
        EXPECT_TRUE(a->isEnabled()) << e.text;
        a->trigger();
        EXPECT_EQ(w.get_current_tool(), e.page) << e.text;
        // The tool number and the layout's index are held apart, and both have to follow the
        // entry.
        EXPECT_EQ(w.get_tool_layout()->currentIndex(), e.page) << e.text;
        QWidget* shown = w.get_tool_layout()->currentWidget();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible()) << e.text;
        save_shot(shown, e.shot);
    }
    EXPECT_NE(page<dlgRingTypes>(w, 1), nullptr);
    EXPECT_NE(page<dlgAminoTypes>(w, 3), nullptr);
    EXPECT_NE(page<dlgSugarTypes>(w, 4), nullptr);
    EXPECT_NE(page<dlgOrgMet>(w, 6), nullptr);

    QAction* metals = w.find_action("Metals");
    ASSERT_NE(metals, nullptr);
    // The metal dialog does not exist until its command is first triggered. Closing it hides it
    // without destroying it, which is why the second trigger must give back the same pointer.
    EXPECT_EQ(w.get_metal_dialog(), nullptr);
    metals->trigger();
    dlgMetalTypes* d = w.get_metal_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // The palette fits a 1280 x 800 screen with every symbol readable.
    EXPECT_LE(d->width(), 1280);
    EXPECT_LE(d->height(), 800);
    // The caption is trimmed before it is measured, so blanks that pad it do not count towards the
    // width needed.
    for (QPushButton* b : d->findChildren<QPushButton*>())
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().trimmed()))
            << b->text().toStdString();
    save_shot(d, "palette-metals");
    d->closeButton->click();
    EXPECT_FALSE(d->isVisible());
    metals->trigger();
    EXPECT_EQ(w.get_metal_dialog(), d);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(AppTest, AtomTypeAndMetalButtonsRetypeTheClickedAtom)
{
    MainWindow& w = start();
    Atom& a = *w.get_atom();
    w.find_action("Rings")->trigger();
    page<dlgRingTypes>(w, 1)->rtypeButton[12]->click();  // benzene
    // Benzene is C6H6, so 6 + 6 = 12 atoms. The later clicks need atoms 0 and 1, hence the stop
    // here.
    ASSERT_EQ(a.get_natom(), 12);
    // Atom 0 must start with another type, or finding type 1 after the click would prove nothing.
    ASSERT_NE(a.get_tkf_type(0), 1);

    // The drawing tool shows Draw large; a palette click gives it back its look.
    QAction* draw = w.find_action("Draw");
    ASSERT_NE(draw, nullptr);
    draw->trigger();
    EXPECT_NE(draw->font().pointSize(), w.get_default_text_size());
    dlgAtomTypes* types = page<dlgAtomTypes>(w, 2);
    w.find_action("Atom Types")->trigger();
    // The caption carries a trailing blank, and the comparison is exact, so "C" would not match.
    QPushButton* c = nullptr;
    for (QPushButton* b : types->atypeButton)
        if (b->text() == "C ")
            c = b;
    ASSERT_NE(c, nullptr);
    c->click();
    EXPECT_EQ(draw->font().pointSize(), w.get_default_text_size());
    EXPECT_EQ(draw->text(), "Draw");
    // The palette click changes no atom. It leaves a click mode and a current type in the Atom
    // store, and the click in the view below applies them.
    EXPECT_EQ(a.get_clickmode(), 13);
    EXPECT_EQ(a.get_current_type(), 1);

    GLWidget* view = w.get_glwidget();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pixel_of(w, 0));
    EXPECT_EQ(a.get_tkf_type(0), 1);
    EXPECT_EQ(a.get_atomnum(0), 6);

    w.find_action("Metals")->trigger();
    dlgMetalTypes* m = w.get_metal_dialog();
    ASSERT_NE(m, nullptr);
    // Returns null for a caption that no button has. The callers use the result unchecked, so they
    // must pass captions that exist.
    auto metal = [m](const char* caption) -> QPushButton* {
        for (QPushButton* b : m->mtypeButton)
            if (b->text() == caption)
                return b;
        return nullptr;
    };
    metal("Fe")->click();
    EXPECT_EQ(a.get_current_type(), 312);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pixel_of(w, 1));
    EXPECT_EQ(a.get_tkf_type(1), 312);
    EXPECT_EQ(a.get_atomnum(1), 26);
    int n = 0, lr = 0;
    double wt = 0;
    // The type expected for Lr is looked up through element 103 and comes back in lr, so the check
    // does not depend on a number written here.
    ASSERT_EQ(get_element_data(get_element_name(103), n, wt, lr), 1);
    metal("Lr")->click();
    EXPECT_EQ(a.get_current_type(), lr);
    for (const char* x : {"Rf", "Db", "Sg", "Bh", "Hs", "Mt"})
        EXPECT_FALSE(metal(x)->isEnabled()) << x;
}

TEST_F(AppTest, PaletteClicksBuildAlanylGlycine)
{
    MainWindow& w = start();
    w.find_action("Amino Acids")->trigger();
    dlgAminoTypes* p = page<dlgAminoTypes>(w, 3);
    // Connect is pressed before any residue, so that the two residues form one molecule.
    p->connectButton->click();
    EXPECT_TRUE(p->ahelix->isChecked());
    p->aminoButton[0]->click();  // Ala
    p->aminoButton[8]->click();  // Gly
    Atom& a = *w.get_atom();
    // Alanine C3H7NO2 has 13 atoms and glycine C2H5NO2 has 10. The peptide bond gives off one
    // water, so 13 + 10 - 3 = 20 remain, which is C5H10N2O3.
    EXPECT_EQ(a.get_natom(), 20);
    EXPECT_EQ(a.molecule_formula(a.get_molecule(0)), "C5H10N2O3");
    save_window_shot(w, "peptide-ala-gly");
}

TEST_F(AppTest, PaletteClicksBuildCellobiose)
{
    MainWindow& w = start();
    w.find_action("Sugars")->trigger();
    dlgSugarTypes* p = page<dlgSugarTypes>(w, 4);
    p->connectButton->click();
    // The anomer and the linkage are set before the sugars are added.
    p->beta->click();
    p->t14->click();
    p->sugarButton[10]->click();  // Glc
    p->sugarButton[10]->click();
    Atom& a = *w.get_atom();
    // Glucose C6H12O6 has 24 atoms. Two of them joined with the loss of one water give 48 - 3 =
    // 45, which is C12H22O11.
    EXPECT_EQ(a.get_natom(), 45);
    EXPECT_EQ(a.molecule_formula(a.get_molecule(0)), "C12H22O11");
    save_window_shot(w, "disaccharide-cellobiose");
}
