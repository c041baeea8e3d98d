// The structure comparison panel.

#include "confsearch/ui/dlgCompare.h"

#include "confsearch/ctkf.h"
#include "confsearch/structcompare.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Runs a panel that compares two molecules of the atom store by heavy atoms, by picked atoms or by
// moments of inertia, and a dialog that shows or hides molecules. initDialog chooses the pair,
// imain and isub, where -1 means none; reading another structure can replace one of them. A
// calculation hands atom lists to structcompare, which moves the atoms, and then fills the result
// list. Slots that read or change the store first ask refused(), so they do nothing during a
// search. The view's label style is borrowed while the panel is up and given back on closing or
// leaving it.
QString g6(double v) { return QString::number(v, 'g', 6); }
}  // namespace

// The widgets are children of the panel, so Qt deletes them with it. The view may be null and is
// tested before each use; the atom store is used untested and must exist.
dlgCompare::dlgCompare(QWidget* parent, Atom* inA, GLWidget* inGL)
    : QWidget(parent), atom(inA), glwidget(inGL)
{
    setObjectName(QStringLiteral("dlgCompare"));
    model = new QStringListModel(this);
    compareLabel = new QLabel(tr("Compare By:"), this);
    heavyAtom = new QRadioButton(tr("Non-vol Atoms"), this);
    selectAtom = new QRadioButton(tr("Sel Atoms"), this);
    momInertia = new QRadioButton(tr("Mom of Inertia"), this);
    calcButton = new QPushButton(tr("Calculate"), this);
    nextButton = new QPushButton(tr("Next Str"), this);
    showButton = new QPushButton(tr("Show/Hide"), this);
    update1 = new QPushButton(tr("Update Sel Atoms 1"), this);
    clear1 = new QPushButton(tr("Clear Sel Atoms 1"), this);
    list1 = new QLineEdit(this);
    update2 = new QPushButton(tr("Update Sel Atoms 2"), this);
    clear2 = new QPushButton(tr("Clear Sel Atoms 2"), this);
    list2 = new QLineEdit(this);
    aveDeviation = new QLabel(tr("Ave Difference"), this);
    aveResult = new QLabel(QStringLiteral("#"), this);
    aveResult->setObjectName(QStringLiteral("aveResult"));
    rmsDeviation = new QLabel(tr("Rms Difference"), this);
    rmsResult = new QLabel(QStringLiteral("#"), this);
    rmsResult->setObjectName(QStringLiteral("rmsResult"));
    resultsList = new QListView(this);
    resultsList->setModel(model);
    resultsList->setMinimumWidth(120);
    closeButton = new QPushButton(tr("Done"), this);

    auto* box = new QVBoxLayout(this);
    box->addWidget(compareLabel);
    box->addWidget(heavyAtom);
    box->addWidget(selectAtom);
    box->addWidget(momInertia);
    auto* r1 = new QGridLayout;
    r1->addWidget(calcButton, 0, 0);
    r1->addWidget(nextButton, 0, 1);
    r1->addWidget(showButton, 1, 0);
    box->addLayout(r1);
    auto* sel = new QGroupBox(tr("Setup Selected Atoms"), this);
    auto* sl = new QVBoxLayout(sel);
    // The casts give the braced list a single element type; with mixed button and line edit
    // pointers the loop could not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(update1), static_cast<QWidget*>(clear1),
                       static_cast<QWidget*>(list1), static_cast<QWidget*>(update2),
                       static_cast<QWidget*>(clear2), static_cast<QWidget*>(list2)})
        sl->addWidget(w);
    box->addWidget(sel);
    auto* res = new QGroupBox(tr("Comparison Results"), this);
    auto* rg = new QGridLayout(res);
    rg->addWidget(aveDeviation, 0, 0);
    rg->addWidget(aveResult, 0, 1);
    rg->addWidget(rmsDeviation, 1, 0);
    rg->addWidget(rmsResult, 1, 1);
    box->addWidget(res);
    auto* r2 = new QHBoxLayout;
    r2->addStretch();
    r2->addWidget(resultsList);
    box->addLayout(r2);
    auto* r3 = new QHBoxLayout;
    r3->addStretch();
    r3->addWidget(closeButton);
    box->addLayout(r3);

    // The clicked signal comes from the user only, so the setChecked call in initDialog does not
    // set off these slots.
    connect(heavyAtom, &QRadioButton::clicked, this, &dlgCompare::compare_heavy);
    connect(selectAtom, &QRadioButton::clicked, this, &dlgCompare::compare_select);
    connect(momInertia, &QRadioButton::clicked, this, &dlgCompare::compare_inertia);
    connect(calcButton, &QPushButton::clicked, this, &dlgCompare::do_compare);
    connect(nextButton, &QPushButton::clicked, this, &dlgCompare::do_next_structure);
    connect(showButton, &QPushButton::clicked, this, &dlgCompare::do_show_structures);
    connect(update1, &QPushButton::clicked, this, &dlgCompare::update_sel1);
    connect(update2, &QPushButton::clicked, this, &dlgCompare::update_sel2);
    connect(clear1, &QPushButton::clicked, this, &dlgCompare::clear_sel1);
    connect(clear2, &QPushButton::clicked, this, &dlgCompare::clear_sel2);
    connect(closeButton, &QPushButton::clicked, this, &dlgCompare::clean_up);
}

// Answering true also shows the message, so a slot should ask once and then just return. Without a
// search object nothing can be running, and the answer is false.
bool dlgCompare::refused()
{
    if (!ctkf || !ctkf->is_running())
        return false;
    prompt::information(QStringLiteral("Compare"),
                        QStringLiteral("A search is running. Stop it or let it finish first."));
    return true;
}

void dlgCompare::initDialog()
{
    if (refused())
        return;
    // The structures are coloured apart only when there are two to tell
    // apart, and only while the page is up (the view's own colours come
    // back when it is left or closed).
    if (glwidget && atom->get_nmolecule() > 0 && !recoloured) {
        // The recoloured flag keeps a second call from saving style 12 as the old one, which would
        // lose the user's own setting.
        old_label = glwidget->get_labelStyle();
        glwidget->set_labelStyle(12);
        recoloured = true;
    }
    (compare_by == 1 ? heavyAtom : compare_by == 2 ? selectAtom : momInertia)->setChecked(true);
    // This is used as the highest molecule number, not as a count. A value of 2 pairs molecule 0
    // with molecule 2; 0 leaves only a main structure, so do_compare has nothing to do until
    // another is read.
    const int h = atom->get_nmolecule();
    if (h < 0) {
        imain = isub = -1;
    } else if (h == 0) {
        imain = atom->get_current_molecule();
        isub = -1;
    } else {
        imain = 0;
        isub = h;
    }
}

// Copies the picked atoms into one comparison list. Their order matters, because the fit pairs the
// first atom of one list with the first of the other. The store's selection is emptied on success
// and on a wrong pick alike, ready for the next list.
void dlgCompare::update_sel(std::vector<int>& sel, int mol, QLineEdit* line, bool main)
{
    if (refused())
        return;
    sel.clear();
    QString text;
    for (int k = 0; k < atom->get_nselatom(); ++k) {
        const int a = atom->get_selatom(k);
        if (atom->get_molecule(a) != mol) {
            prompt::information(
                QStringLiteral("Compare"),
                (main ? QStringLiteral("This atom does not belong to the main structure. \nAtom "
                                       "Number: %1\nHas Molecule Number: %2")
                      : QStringLiteral("This atom does not belong to the comparison structure. "
                                       "\nAtom Number: %1\nHas Molecule Number: %2"))
                    .arg(a)
                    .arg(atom->get_molecule(a)));
            // One atom of another molecule rejects the whole pick, so a partly filled list is
            // never kept.
            sel.clear();
            atom->clear_selatom();
            return;
        }
        sel.push_back(a);
        text += QString::number(a) + QLatin1Char(' ');
    }
    line->setText(text);
    atom->clear_selatom();
}

// do_compare works from selMain and the line only displays it, so both are emptied together.
// Comparing by selected atoms then does nothing until the list is filled again.
void dlgCompare::clear_sel1()
{
    selMain.clear();
    list1->clear();
}

void dlgCompare::clear_sel2()
{
    selSub.clear();
    list2->clear();
}

void dlgCompare::do_compare()
{
    // The search test stands first, so its message appears even when there is no pair to compare.
    if (refused() || imain == -1 || isub == -1)
        return;
    // Atoms come out in store order, and that order alone decides the pairs. The heavy-atom
    // comparison therefore means something only if both molecules list their atoms in the same
    // sequence.
    auto of = [this](int mol, bool heavy) {
        std::vector<int> l;
        for (int i = 0; i < atom->get_natom(); ++i)
            if (atom->get_molecule(i) == mol && (!heavy || atom->get_atomnum(i) > 1))
                l.push_back(i);
        return l;
    };
    if (compare_by == 1) {
        const auto all1 = of(imain, false), all2 = of(isub, false);
        if (all1.size() != all2.size()) {
            prompt::information(QStringLiteral("Compare"),
                                QStringLiteral("The two molecules to compare do not have tne same "
                                               "number of atoms.\nUse Select atoms to compare "
                                               "these structures. \nMain: %1 \nSub: %2")
                                    .arg(all1.size())
                                    .arg(all2.size()));
            return;
        }
        // Equal totals do not ensure equal heavy atoms: C2H6 and C4H4 both have eight atoms, but
        // two heavy ones against four.
        const auto a = of(imain, true), b = of(isub, true);
        if (a.size() != b.size()) {
            prompt::information(QStringLiteral("Compare"),
                                QStringLiteral("Two structures have different number of "
                                               "comparison atoms"));
            return;
        }
        update_results_compare(a, b, structcompare::fit(atom, isub, a, b));
    } else if (compare_by == 2) {
        // fit would cut unequal lists to the shorter length, so they are turned away here before
        // any atom moves.
        if (selMain.empty() || selSub.empty() || selMain.size() != selSub.size())
            return;
        update_results_compare(selMain, selSub, structcompare::fit(atom, isub, selMain, selSub));
    } else {
        // moments also moves the atoms, so both molecules end up centred on the origin, each in
        // its own principal-axis frame.
        double i1, i2, i3, j1, j2, j3;
        structcompare::moments(atom, of(imain, false), &i1, &i2, &i3);
        structcompare::moments(atom, of(isub, false), &j1, &j2, &j3);
        update_results_inertia(i1, i2, i3, j1, j2, j3);
    }
    if (glwidget)
        glwidget->update();
}

// Entry d[i] belongs to the pair a[i] and b[i], so neither list may be shorter than d. Distances
// of 3 and 4 give an average of 3.5 and an rms of 3.53553.
void dlgCompare::update_results_compare(const std::vector<int>& a, const std::vector<int>& b,
                                        const std::vector<double>& d)
{
    QStringList rows{QStringLiteral("Compare Heavy Atoms")};
    double sum = 0.0, sq = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        rows << QStringLiteral("%1 - %2    %3").arg(a[i]).arg(b[i]).arg(g6(d[i]));
        sum += d[i];
        sq += d[i] * d[i];
    }
    model->setStringList(rows);
    // With no pairs the divisor becomes 1, so both results read 0 instead of dividing zero by
    // zero.
    const double n = d.empty() ? 1.0 : static_cast<double>(d.size());
    aveResult->setText(g6(sum / n));
    rmsResult->setText(g6(std::sqrt(sq / n)));
}

// The moments arrive in ascending order for both molecules, so each row sets the smallest, middle
// or largest of one against its counterpart.
void dlgCompare::update_results_inertia(double xi, double yi, double zi, double xj, double yj,
                                        double zj)
{
    model->setStringList({QStringLiteral("Moments of Inertia"), QStringLiteral("   Main         Sub"),
                          QStringLiteral("Ix %1     %2").arg(g6(xi), g6(xj)),
                          QStringLiteral("Iy %1     %2").arg(g6(yi), g6(yj)),
                          QStringLiteral("Iz %1     %2").arg(g6(zi), g6(zj))});
}

void dlgCompare::do_next_structure()
{
    if (refused() || !finfo)
        return;
    // Molecule 0 keeps its visibility; the others are hidden before the next structure is read.
    // The second test keeps the number inside the visibility table, which is bounded separately.
    for (int m = 1; m <= atom->get_nmolecule(); ++m)
        if (m < atom->get_nvisible())
            atom->set_molecule_visible(m, 0);
    // The name is read only if the step to a single file succeeds. After a good read the highest
    // molecule number becomes the main structure if there was none, otherwise the comparison one;
    // after a failure the pair stays as it was.
    if (finfo->get_readfile_single() && finfo->get_readfile_name(1)) {
        if (imain == -1)
            imain = atom->get_nmolecule();
        else
            isub = atom->get_nmolecule();
    }
    if (glwidget)
        glwidget->update();
}

void dlgCompare::do_show_structures()
{
    if (refused())
        return;
    dlgCompareShow d(this, atom, glwidget);
    d.exec();
}

void dlgCompare::clean_up()
{
    if (refused())
        return;
    restore_colours();
    // Going downwards, a removal cannot shift the number of a molecule still to be deleted.
    // Molecule 0 is kept.
    for (int m = atom->get_nmolecule(); m >= 1; --m)
        atom->delete_molecule(m);
    if (glwidget)
        glwidget->update();
}

// Clearing the flag makes a repeated call harmless: when the panel is hidden after clean_up, a
// style chosen in between is not overwritten.
void dlgCompare::restore_colours()
{
    if (glwidget && recoloured) {
        glwidget->set_labelStyle(old_label);
        glwidget->update();
    }
    recoloured = false;
}

void dlgCompare::hideEvent(QHideEvent* e)
{
    // Another tool page replaced this one (a minimised window hides it
    // only for a while).
    if (!e->spontaneous())
        restore_colours();
    QWidget::hideEvent(e);
}

// The list must be filled once here, since otherwise only the three buttons on the right refill
// it.
dlgCompareShow::dlgCompareShow(QWidget* parent, Atom* inA, GLWidget* inGL)
    : QDialog(parent), atom(inA), glwidget(inGL)
{
    setWindowTitle(tr("Compare Show/Hide Structures"));
    closeButton = new QPushButton(tr("Close"), this);
    showButton = new QPushButton(tr("Show All"), this);
    toggleButton = new QPushButton(tr("Toggle"), this);
    defButton = new QPushButton(tr("Default"), this);
    list = new QListView(this);
    model = new QStringListModel(this);
    list->setModel(model);
    auto* box = new QVBoxLayout(this);
    auto* r = new QHBoxLayout;
    r->addWidget(list);
    auto* c = new QVBoxLayout;
    c->addWidget(showButton);
    c->addWidget(toggleButton);
    c->addWidget(defButton);
    r->addLayout(c);
    box->addLayout(r);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(closeButton);
    b->addStretch();
    box->addLayout(b);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(showButton, &QPushButton::clicked, this, &dlgCompareShow::show_all);
    connect(toggleButton, &QPushButton::clicked, this, &dlgCompareShow::toggle);
    connect(defButton, &QPushButton::clicked, this, &dlgCompareShow::set_default);
    update_list();
}

// Row 0 is a heading, so molecule m stands in row m + 1. Replacing the strings resets the model
// and drops the current row, so a row has to be picked again before the next toggle.
void dlgCompareShow::update_list()
{
    QStringList rows{QStringLiteral("Structure Visibility")};
    for (int i = 0; i < atom->get_nvisible(); ++i)
        rows << QString::number(i) +
                    (atom->get_molecule_visible(i) ? QStringLiteral("  V ") : QStringLiteral("  I "));
    model->setStringList(rows);
    if (glwidget)
        glwidget->update();
}

void dlgCompareShow::show_all()
{
    // The highest molecule number is included but the table size is not: with 2 as the highest
    // number and a table of 2, only molecules 0 and 1 are set.
    for (int m = 0; m <= atom->get_nmolecule() && m < atom->get_nvisible(); ++m)
        atom->set_molecule_visible(m, 1);
    update_list();
}

void dlgCompareShow::toggle()
{
    const QModelIndex i = list->currentIndex();
    // Row 3 stands for molecule 2. With no row picked or with the heading picked, nothing changes.
    if (i.isValid() && i.row() >= 1 && i.row() - 1 < atom->get_nvisible())
        atom->set_molecule_visible(i.row() - 1, atom->get_molecule_visible(i.row() - 1) ? 0 : 1);
    update_list();
}

// Hides everything, then shows the first and the highest molecule, the same two that initDialog
// pairs. With 3 as the highest number, 0 and 3 are shown and 1 and 2 hidden; with 0, the same
// molecule is simply set twice.
void dlgCompareShow::set_default()
{
    const int h = atom->get_nmolecule();
    for (int m = 0; m <= h && m < atom->get_nvisible(); ++m)
        atom->set_molecule_visible(m, 0);
    if (atom->get_nvisible() > 0)
        atom->set_molecule_visible(0, 1);
    if (h >= 0 && h < atom->get_nvisible())
        atom->set_molecule_visible(h, 1);
    update_list();
}
