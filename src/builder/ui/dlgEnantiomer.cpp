// The mirror-image dialog.

#include "builder/ui/dlgEnantiomer.h"

#include "builder/rotbond.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Mirrors the structure along an axis chosen with three radio buttons. A click on one only stores
// its number in Axis; the store is changed in do_enant when Accept is pressed, so Cancel leaves it
// untouched.
dlgEnantiomer::dlgEnantiomer(QWidget* parent, Atom* a) : QDialog(parent), atom(a)
{
    setObjectName(QStringLiteral("dlgEnantiomer"));
    closeButton = new QPushButton(tr("Cancel"));
    acceptButton = new QPushButton(tr("Accept"));
    xAxis = new QRadioButton(tr("X Axis"));
    yAxis = new QRadioButton(tr("Y Axis"));
    zAxis = new QRadioButton(tr("Z Axis"));
    // setChecked emits no clicked signal, so setX does not run here and Axis must already start at
    // 0 to agree with this button.
    xAxis->setChecked(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(acceptButton, &QPushButton::clicked, this, &dlgEnantiomer::do_enant);
    connect(xAxis, &QRadioButton::clicked, this, &dlgEnantiomer::setX);
    connect(yAxis, &QRadioButton::clicked, this, &dlgEnantiomer::setY);
    connect(zAxis, &QRadioButton::clicked, this, &dlgEnantiomer::setZ);
    auto* box = new QVBoxLayout(this);
    box->addWidget(xAxis);
    box->addWidget(yAxis);
    box->addWidget(zAxis);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(acceptButton);
    buttons->addWidget(closeButton);
    box->addLayout(buttons);
    setWindowTitle(tr("Enantiomer"));
}

void dlgEnantiomer::setX() { Axis = 0; }
void dlgEnantiomer::setY() { Axis = 1; }
void dlgEnantiomer::setZ() { Axis = 2; }

void dlgEnantiomer::do_enant()
{
    rotbond::mirror(*atom, Axis);
    // Comes after the mirroring, so the structure is already changed when the dialog reports
    // acceptance.
    accept();
}
