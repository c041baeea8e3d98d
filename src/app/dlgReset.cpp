/*
 * Collects the user's ticks in one flag per box and acts on them only when Accept is pressed. Each
 * box's slot flips its flag instead of reading the box, so the two agree only while both start
 * unticked and change together. Accept hands the constraints to Fixed and the metal data to marks,
 * clears the pi and hydrogen-bond flags atom by atom, and closes the dialog. Cancel closes it
 * without touching the structure.
 */
#include "app/dlgReset.h"

#include "model/atom.h"
#include "model/fix.h"
#include "model/marks.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

dlgReset::dlgReset(QWidget* parent, Atom* atom_, Fixed* fixed_)
    : QDialog(parent), atom(atom_), fixed(fixed_)
{
    acceptButton = new QPushButton(tr("Accept"), this);
    closeButton = new QPushButton(tr("Cancel"), this);
    resetAll = new QCheckBox(tr("Reset All"), this);
    fixAtoms = new QCheckBox(tr("Reset Fixed Atoms"), this);
    fixDist = new QCheckBox(tr("Reset Fixed Distances"), this);
    fixAng = new QCheckBox(tr("Reset Fixed Angles"), this);
    fixTor = new QCheckBox(tr("Reset Fixed Torsions"), this);
    markMetal = new QCheckBox(tr("Reset Metal Data"), this);
    markPi = new QCheckBox(tr("Reset Pi Atoms"), this);
    markHbond = new QCheckBox(tr("Reset HBonding for TKF"), this);

    auto* top = new QVBoxLayout(this);
    top->addWidget(resetAll);
    // box() reads the members, so the seven boxes must exist before this loop.
    for (int k = 0; k < 7; ++k)
        top->addWidget(box(k));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(acceptButton);
    row->addWidget(closeButton);
    row->addStretch();
    top->addLayout(row);

    connect(resetAll, &QCheckBox::clicked, this, &dlgReset::set_all);
    connect(fixAtoms, &QCheckBox::clicked, this, &dlgReset::set_fixatoms);
    connect(fixDist, &QCheckBox::clicked, this, &dlgReset::set_fixdist);
    connect(fixAng, &QCheckBox::clicked, this, &dlgReset::set_fixang);
    connect(fixTor, &QCheckBox::clicked, this, &dlgReset::set_fixtor);
    connect(markMetal, &QCheckBox::clicked, this, &dlgReset::set_metal);
    connect(markPi, &QCheckBox::clicked, this, &dlgReset::set_pi);
    connect(markHbond, &QCheckBox::clicked, this, &dlgReset::set_hbond);
    connect(acceptButton, &QPushButton::clicked, this, &dlgReset::reset_data);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Gives nullptr outside 0 to 6, so the loops that use the result untested must stay within that
// range.
QCheckBox* dlgReset::box(int k) const
{
    QCheckBox* boxes[] = {fixAtoms, fixDist, fixAng, fixTor, markMetal, markPi, markHbond};
    return k >= 0 && k < 7 ? boxes[k] : nullptr;
}

// Assigns one value to all flags rather than flipping each: with pi already ticked, a first click
// gives v = true and pi stays true. setChecked() does not emit clicked, so the slots of the boxes
// do not run and flip the flags back.
void dlgReset::set_all()
{
    const bool v = !all;
    all = atoms = dist = ang = tor = metal = pi = hbond = v;
    for (int k = 0; k < 7; ++k)
        box(k)->setChecked(v);
}

void dlgReset::reset_data()
{
    if (all || atoms)
        fixed->init_fixed_atoms();
    if (all || dist)
        fixed->init_fixed_dist();
    if (all || ang)
        fixed->init_fixed_angle();
    if (all || tor)
        fixed->init_fixed_tor();
    if (all || metal)
        marks::reset_metal_data(atom);
    if (pi)
        for (int i = 0; i < atom->get_natom(); ++i)
            atom->clear_flags(i, atomflag::PI);
    if (hbond)
        for (int i = 0; i < atom->get_natom(); ++i)
            atom->clear_flags(i, atomflag::HBOND);
    done(1);
}
