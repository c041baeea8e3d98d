/*
 * Builds two dialogs and carries out their Apply buttons. In both, a click on a radio button only
 * stores a number in a member, and Apply acts on it. Where a choice concerns selected atoms, the
 * selection is read when Apply is pressed, not when the dialog opens. Pi marking closes its dialog
 * afterwards, while metal marking leaves it open.
 */
#include "app/dlgMark.h"

#include "model/atom.h"
#include "model/marks.h"
#include "model/prompt.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "view/ui/glwidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The stretch on each side keeps the pair centred, with the first button on the left. The row has
// no owner until the caller adds it to a layout.
QHBoxLayout* buttonRow(QPushButton* a, QPushButton* b)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    row->addStretch();
    return row;
}

}  // namespace

// ---------------------------------------------------------------- pi atoms

dlgMarkPi::dlgMarkPi(QWidget* parent, Atom* atom_, GLWidget* view, Parameters* params,
                     ForceField* ff)
    : QDialog(parent), atom(atom_), glwidget(view), param(params), ffield(ff)
{
    closeButton = new QPushButton(tr("Close"), this);
    applyButton = new QPushButton(tr("Apply"), this);
    markSelectedButton = new QRadioButton(tr("Mark Selected Atoms"), this);
    markAllButton = new QRadioButton(tr("Mark All Pi Atoms"), this);
    markPiOnly = new QRadioButton(tr("Pi only no Phenyl"), this);
    resetPiButton = new QRadioButton(tr("Unmark all Pi Atoms"), this);
    // setChecked() does not emit clicked, so no slot runs here; the ticked button is right only
    // because markAction starts at 0. A new default has to change both.
    markSelectedButton->setChecked(true);

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(tr("Mark Pi Atoms for TKF and MM3"), this));
    for (QRadioButton* b : {markSelectedButton, markAllButton, markPiOnly, resetPiButton})
        top->addWidget(b);
    top->addLayout(buttonRow(applyButton, closeButton));

    connect(markSelectedButton, &QRadioButton::clicked, this, &dlgMarkPi::set_selected);
    connect(markAllButton, &QRadioButton::clicked, this, &dlgMarkPi::set_all);
    connect(resetPiButton, &QRadioButton::clicked, this, &dlgMarkPi::set_reset);
    connect(markPiOnly, &QRadioButton::clicked, this, &dlgMarkPi::set_pionly);
    connect(applyButton, &QPushButton::clicked, this, &dlgMarkPi::mark_pi);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Cases 1 and 3 share one call to bbchk(), case 0 tests the selected atoms by type, and case 2
// clears the mark from the whole structure. Each path ends with a redraw and closes the dialog,
// even when bbchk() refused.
void dlgMarkPi::mark_pi()
{
    switch (markAction) {
    case 1:
    case 3:
        if (!atom->bbchk(markAction == 3)) {
            // The automatic marking stops on large structures; the marks the
            // user set stay as they were.
            prompt::information(tr("Mark Pi"),
                                tr("Automatic pi marking works on structures of up to 1000 "
                                   "atoms. The pi atom marks were left as they were."),
                                prompt::Ok);
        }
        break;
    case 0: {
        const int field = ffield->get_type();
        for (int k = 0; k < atom->get_nselatom(); ++k) {
            const int a = atom->get_selatom(k);
            bool pi = false;
            // The lookup has to match the current force field: field 1 uses the TKF type and field
            // 3 the MM3 type. With another field pi stays false and nothing is marked.
            if (field == 1)
                pi = param->atom_k->is_tkf_piatom(atom->get_tkf_type(a));
            else if (field == 3)
                pi = param->atom_k->is_mm3_piatom(atom->get_mm3_type(a));
            // Marks are only added here: a selected atom that fails the test keeps the mark it
            // had.
            if (pi)
                atom->set_flags(a, atomflag::PI);
        }
        break;
    }
    case 2:
        for (int i = 0; i < atom->get_natom(); ++i)
            atom->clear_flags(i, atomflag::PI);
        break;
    default:
        break;
    }
    glwidget->update();
    done(1);
}

// ---------------------------------------------------------------- metals

dlgMarkMetal::dlgMarkMetal(QWidget* parent, Atom* atom_, GLWidget* view)
    : QDialog(parent), atom(atom_), glwidget(view)
{
    closeButton = new QPushButton(tr("Close"), this);
    applyButton = new QPushButton(tr("Apply"), this);
    stdButton = new QRadioButton(tr("Saturated 18e"), this);
    lowSpinButton = new QRadioButton(tr("Low Spin"), this);
    highSpinButton = new QRadioButton(tr("High Spin"), this);
    sqPlanarButton = new QRadioButton(tr("Square Planar"), this);
    gt18eButton = new QRadioButton(tr("> 18 electron"), this);
    stdButton->setChecked(true);
    charge = new QLineEdit(this);
    metalSym = new QLabel(this);

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(tr("Mark Metal Atoms"), this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Metal"), this), 0, 0);
    grid->addWidget(metalSym, 0, 1);
    grid->addWidget(new QLabel(tr("Charge"), this), 1, 0);
    grid->addWidget(charge, 1, 1);
    top->addLayout(grid);
    for (QRadioButton* b : {stdButton, lowSpinButton, highSpinButton, sqPlanarButton, gt18eButton})
        top->addWidget(b);
    top->addLayout(buttonRow(applyButton, closeButton));

    connect(stdButton, &QRadioButton::clicked, this, &dlgMarkMetal::set_18e);
    connect(lowSpinButton, &QRadioButton::clicked, this, &dlgMarkMetal::set_lowspin);
    connect(highSpinButton, &QRadioButton::clicked, this, &dlgMarkMetal::set_highspin);
    connect(sqPlanarButton, &QRadioButton::clicked, this, &dlgMarkMetal::set_sqplanar);
    connect(gt18eButton, &QRadioButton::clicked, this, &dlgMarkMetal::set_gt18e);
    connect(applyButton, &QPushButton::clicked, this, &dlgMarkMetal::mark_metal);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// The array order repeats the numbers the slots store, so k is a value of markMetal. Anything
// outside 0 to 4 gives nullptr.
QRadioButton* dlgMarkMetal::choice_button(int k) const
{
    QRadioButton* all[] = {stdButton, lowSpinButton, highSpinButton, sqPlanarButton, gt18eButton};
    return k >= 0 && k < 5 ? all[k] : nullptr;
}

// Shows the symbol of the first selected atom. With an empty selection the label keeps its text.
void dlgMarkMetal::init()
{
    if (atom->get_nselatom() > 0)
        metalSym->setText(QString::fromStdString(atom->get_atom_symbol(atom->get_selatom(0))));
}

// Checks first and changes later: without a metal, or with an unreadable charge, it returns before
// marks, selection or view are touched, and the user can correct the input and press Apply again.
void dlgMarkMetal::mark_metal()
{
    std::vector<int> picked;
    for (int k = 0; k < atom->get_nselatom(); ++k)
        picked.push_back(atom->get_selatom(k));
    bool metalPicked = false;
    // One atom with a TKF type of 300 or more is enough: types 1, 6 and 305 pass, types 1 and 6 do
    // not. The list stays whole, so the other picked atoms go to marks::mark_metal() too.
    for (int a : picked)
        if (atom->get_tkf_type(a) >= 300)
            metalPicked = true;
    if (!metalPicked) {
        prompt::information(tr("Mark Metal"), tr("No Metal Atom found!"), prompt::Ok);
        return;
    }
    const QString text = charge->text().trimmed();
    int q = 0;
    // An empty field means charge 0. A sign is accepted, so "-1" gives -1, while "2.5", letters or
    // a number too large for int leave ok false and are refused.
    if (!text.isEmpty()) {
        bool ok = false;
        q = text.toInt(&ok, 10);
        if (!ok) {
            prompt::information(tr("Mark Metal"),
                                tr("The charge must be a whole number: %1").arg(text), prompt::Ok);
            return;
        }
    }
    marks::mark_metal(atom, picked, markMetal, q);
    atom->clear_selatom();
    glwidget->update();
}
