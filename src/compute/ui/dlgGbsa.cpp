#include "compute/ui/dlgGbsa.h"

#include "model/prompt.h"
#include "params/param.h"

#include <QtGlobal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

dlgGbsa::dlgGbsa(QWidget* parent, Parameters* p) : QDialog(parent), param(p)
{
    epsSolvTxt = new QLineEdit(QString::number(param->get_eps_solv(), 'g', 3), this);
    epsIntTxt = new QLineEdit(QString::number(param->get_eps_in(), 'g', 3), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Solvent Dielectric"), this), 0, 0);
    grid->addWidget(epsSolvTxt, 0, 1);
    grid->addWidget(new QLabel(tr("Internal Dielectric"), this), 1, 0);
    grid->addWidget(epsIntTxt, 1, 1);

    acceptButton = new QPushButton(tr("Accept"), this);
    closeButton = new QPushButton(tr("Cancel"), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(acceptButton, &QPushButton::clicked, this, &dlgGbsa::read_data);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(acceptButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
}

void dlgGbsa::read_data()
{
    bool okSolv = false, okInt = false;
    const double solv = epsSolvTxt->text().trimmed().toDouble(&okSolv);
    const double in = epsIntTxt->text().trimmed().toDouble(&okInt);
    // Both checked before either is stored.
    const QString bad = !(okSolv && solv > 0.0 && qIsFinite(solv)) ? tr("Solvent Dielectric")
                        : !(okInt && in > 0.0 && qIsFinite(in))  ? tr("Internal Dielectric")
                                                : QString();
    if (!bad.isEmpty()) {
        prompt::warning(tr("GBSA Solvation"),
                        tr("%1 must be a number above 0.").arg(bad));
        return;
    }
    param->set_eps_solv(solv);
    param->set_eps_in(in);
    done(1);
}
