// The bond-rotation dialog.

#include "builder/ui/RotBondDialog.h"

#include "builder/rotbond.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// Turns one dihedral angle of the structure from a slider. The constructor records the four atom
// indices and their elements, then shows the measured angle. Each slider move runs rot_bond, which
// checks through atomsStillThere that the same atoms are in place before it sets the angle and
// repaints the view. The store can change while the dialog is open, so the indices alone are not
// enough.
RotBondDialog::RotBondDialog(QWidget* parent, Atom* a, GLWidget* view, int i1, int i2, int i3,
                             int i4)
    : QDialog(parent), atom(a), glWidget(view), ia1(i1), ia2(i2), ia3(i3), ia4(i4)
{
    setObjectName(QStringLiteral("RotBondDialog"));
    const int ids[4] = {ia1, ia2, ia3, ia4};
    for (int k = 0; k < 4; ++k)
        elements[k] = (ids[k] >= 0 && ids[k] < atom->get_natom()) ? atom->get_atomnum(ids[k]) : 0;
    OKButton = new QPushButton(tr("OK"));
    curAtoms = new QLabel(tr("Atoms"));
    curAngle = new QLabel(tr("Angle"));
    listAtoms = new QLineEdit;
    listAngle = new QLineEdit;
    slider = new QSlider(Qt::Horizontal);
    slider->setRange(-180, 180);
    const double current = atom->dihdrl(ia1, ia2, ia3, ia4);
    // Set before the connection below, so opening the dialog rotates nothing. The cast drops the
    // fraction: 59.7 puts the slider at 59 while the text field shows 59.7.
    slider->setValue(static_cast<int>(current));
    connect(slider, &QSlider::valueChanged, this, &RotBondDialog::rot_bond);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::close);
    listAtoms->setText(QStringLiteral("%1-%2-%3-%4").arg(ia1).arg(ia2).arg(ia3).arg(ia4));
    listAngle->setText(QString::number(current, 'g', 6));

    auto* grid = new QGridLayout;
    grid->addWidget(curAtoms, 0, 0);
    grid->addWidget(listAtoms, 0, 1);
    grid->addWidget(curAngle, 1, 0);
    grid->addWidget(listAngle, 1, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(slider);
    box->addWidget(OKButton);
    setWindowTitle(tr("RotBond"));
}

bool RotBondDialog::atomsStillThere() const
{
    // Comes first, so that atom numbers are read only for indices it has accepted.
    if (!rotbond::valid_dihedral(*atom, ia1, ia2, ia3, ia4))
        return false;
    const int ids[4] = {ia1, ia2, ia3, ia4};
    for (int k = 0; k < 4; ++k)
        if (atom->get_atomnum(ids[k]) != elements[k])
            return false;
    return true;
}

void RotBondDialog::rot_bond(int angle)
{
    if (!atomsStillThere()) {
        prompt::information(tr("RotBond"),
                            tr("The atoms of this dihedral angle are no longer in the structure. "
                               "The dialog closes."));
        // Further slider movement then emits no valueChanged, so the message is not raised again.
        slider->blockSignals(true);
        close();
        return;
    }
    listAngle->setText(QString::number(angle));
    rotbond::set_dihedral(*atom, ia1, ia2, ia3, ia4, angle);
    if (glWidget)
        glWidget->update();
}
