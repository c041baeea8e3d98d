#include "analysis/ui/dlgProperties.h"

#include "compute/compute.h"
#include "model/atom.h"
#include "model/xlogp.h"
#include "params/field.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

dlgProperties::dlgProperties(QWidget* parent, Atom* a, Compute* c)
    : QWidget(parent), atom(a), compute(c)
{
    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& caption, QLabel*& value) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        value = new QLabel(this);
        grid->addWidget(value, row, 1);
        ++row;
    };
    add(tr("Name"), name);
    add(tr("Mol Formula"), molForm);
    add(tr("Mol Wt"), molWt);
    add(tr("Number Atoms"), numAtom);
    add(tr("QM Energy"), qmEnergy);
    add(tr("MM Energy"), mmEnergy);
    add(tr("MM Field"), mmField);
    add(tr("Heat Formation"), hF);
    add(tr("Dipole Moment"), dipMom);
    add(tr("Dipole Vector"), dipVect);
    add(tr("XLogP"), xLogp);

    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    hasMO = new QCheckBox(tr("MO Data"), this);
    hasIR = new QCheckBox(tr("IR Data"), this);
    hasVCD = new QCheckBox(tr("VCD Data"), this);
    hasNMR = new QCheckBox(tr("NMR Data"), this);
    hasUV = new QCheckBox(tr("UV Data"), this);
    hasCUBE = new QCheckBox(tr("Cube Data"), this);
    for (QCheckBox* b : {hasMO, hasIR, hasVCD, hasNMR, hasUV, hasCUBE})
        box->addWidget(b);
    box->addStretch();
}

void dlgProperties::init()
{
    heatF = mm_Energy = qm_Energy = dipole_moment = dip_x = dip_y = dip_z = 0.0;
    ir_avail = mo_avail = nmr_avail = vcd_avail = uv_avail = cube_avail = false;
}

void dlgProperties::update()
{
    auto g = [](double v, int p) { return QString::number(v, 'g', p); };
    name->setText(QString::fromStdString(atom->get_struct_title()));
    molWt->setText(g(compute->molecular_weight(), 6));
    molForm->setText(QString::fromStdString(compute->molecular_formula()));
    numAtom->setText(QString::number(atom->get_natom()));
    qmEnergy->setText(g(qm_Energy, 6));
    mmEnergy->setText(g(mm_Energy, 6));
    switch (compute->ffield->get_type()) {
    case 1: mmField->setText(QStringLiteral("TKF")); break;
    case 3: mmField->setText(QStringLiteral("MM3")); break;
    case 7: mmField->setText(QStringLiteral("MMFF94")); break;
    case 9: mmField->setText(QStringLiteral("OPLSAA")); break;
    case 8: mmField->setText(QStringLiteral("OPLSUA")); break;
    default: break;
    }
    hF->setText(std::isfinite(heatF) ? g(heatF, 6) : tr("Not Supported"));
    dipMom->setText(g(dipole_moment, 6));
    dipVect->setText(QStringLiteral("X: ") + g(dip_x, 3) + QStringLiteral(" Y: ") + g(dip_y, 3) +
                     QStringLiteral(" Z: ") + g(dip_z, 3));
    // A structure with an atom that no logP class takes shows why.
    const std::string logpProblem = xlogp_problem(*atom);
    xLogp->setText(logpProblem.empty() ? g(atom->xlogp(), 4) : QString::fromStdString(logpProblem));
    hasIR->setChecked(ir_avail);
    hasMO->setChecked(mo_avail);
    hasVCD->setChecked(vcd_avail);
    hasNMR->setChecked(nmr_avail);
    hasUV->setChecked(uv_avail);
    hasCUBE->setChecked(cube_avail);
}

QString dlgProperties::value_text(int row) const
{
    const QLabel* labels[] = {name, molForm, molWt, numAtom, qmEnergy, mmEnergy,
                              mmField, hF, dipMom, dipVect, xLogp};
    return (row >= 0 && row < 11) ? labels[row]->text() : QString();
}

QCheckBox* dlgProperties::box(int k) const
{
    QCheckBox* boxes[] = {hasMO, hasIR, hasVCD, hasNMR, hasUV, hasCUBE};
    return (k >= 0 && k < 6) ? boxes[k] : nullptr;
}
