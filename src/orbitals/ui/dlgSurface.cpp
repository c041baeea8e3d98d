/*
 * Collects the settings for a van der Waals surface and builds it on request. The colour,
 * resolution and iso-value take effect only when "Calculate" runs: the store samples the atoms on
 * a grid, cuts it into strips and colours the vertices, and updateScreen asks for the repaint.
 * Mesh or solid is a flag of the store and shows at once, without a new calculation.
 */
#include "orbitals/ui/dlgSurface.h"

#include "model/atom.h"
#include "model/prompt.h"
#include "view/ui/narrowPage.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

dlgSurface::dlgSurface(QWidget* parent, Atom* a, VdwSurface* store)
    : QWidget(parent), atom(a), surf(store)
{
    setObjectName(QStringLiteral("Van der Waals Surface"));
    colorBox = new QComboBox(this);
    colorBox->addItems({tr("Nothing"), tr("Atom"), tr("Charge")});
    resolutionBox = new QComboBox(this);
    resolutionBox->addItems({tr("Very Low (2.0A)"), tr("Low (1.0A)"), tr("Medium (0.5A)"),
                             tr("High (0.35A)"), tr("Very High (0.18A)")});
    isoLine = new QLineEdit(this);
    meshButton = new QRadioButton(tr("Mesh"), this);
    surfButton = new QRadioButton(tr("Solid Surface"), this);
    calcButton = new QPushButton(tr("Calculate"), this);

    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("ColorBy:"), this), 0, 0);
    grid->addWidget(colorBox, 0, 1);
    grid->addWidget(new QLabel(tr("Resolution"), this), 1, 0);
    grid->addWidget(resolutionBox, 1, 1);
    grid->addWidget(new QLabel(tr("Isovalue:"), this), 2, 0);
    grid->addWidget(isoLine, 2, 1);
    auto* radios = new QHBoxLayout;
    radios->addWidget(meshButton);
    radios->addWidget(surfButton);
    grid->addLayout(radios, 3, 0);
    box->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(calcButton);
    row->addStretch();
    box->addLayout(row);
    box->addStretch();

    let_lists_narrow(this);

    connect(colorBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &dlgSurface::set_ColorBy);
    connect(resolutionBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &dlgSurface::set_Resolution);
    connect(meshButton, &QRadioButton::clicked, this, &dlgSurface::set_mesh);
    connect(surfButton, &QRadioButton::clicked, this, &dlgSurface::set_surf);
    connect(calcButton, &QPushButton::clicked, this, &dlgSurface::calcSurface);
    init();
}

void dlgSurface::init()
{
    // The fields are set beside the widgets because setCurrentIndex() sends no signal when the
    // index stays the same, so the slots cannot be relied on to reset them. No updateScreen is
    // sent; a caller that resets a visible surface has to repaint it.
    isoValue = 0.0;
    isoLine->setText(QString::number(0.0, 'g', 3));
    colorBox->setCurrentIndex(0);
    icolorBy = 0;
    surf->set_solid(false);
    meshButton->setChecked(true);
    resolutionBox->setCurrentIndex(2);
    resolution = 0.5;
    surf->clear();
}

void dlgSurface::set_mesh()
{
    surf->set_solid(false);
    emit updateScreen();
}

void dlgSurface::set_surf()
{
    surf->set_solid(true);
    emit updateScreen();
}

void dlgSurface::set_Resolution(int index)
{
    // Same order as the entries of the Resolution box, so entry 3, "High (0.35A)", gives 0.35.
    static const double spacing[5] = {2.0, 1.0, 0.5, 0.35, 0.18};
    if (index >= 0 && index < 5)
        resolution = spacing[index];
}

void dlgSurface::set_ColorBy(int index) { icolorBy = index; }

void dlgSurface::calcSurface()
{
    bool ok = false;
    const double v = isoLine->text().toDouble(&ok);
    // A value that is no number, or one outside (-1, 10), leaves the last one.
    if (ok && v > -1.0 && v < 10.0)
        isoValue = v;
    setCursor(Qt::WaitCursor);
    // The work below blocks the event loop, so pending events are handled first to let the wait
    // cursor appear.
    QApplication::processEvents();
    // An iso-value of 0.5 cuts at 0.25, and so does -0.5. The grid and the cut must get the same
    // level, because compute_grid() sizes its box and caps its values by it.
    const double level = isoValue * isoValue;
    QString why;
    const bool built = surf->compute_grid(*atom, resolution, level, &why);
    if (built)
        surf->generate(level);
    setCursor(Qt::ArrowCursor);
    if (!built) {
        // compute_grid() leaves the old lists alone when it fails, so they are emptied here and
        // the view is refreshed before the message opens.
        surf->clear();
        emit updateScreen();
        prompt::information(tr("Van der Waals Surface"), why);
        return;
    }
    switch (icolorBy) {
    case 1: surf->map_atom_colors(*atom); break;
    case 2: surf->map_charge_colors(*atom); break;
    default: surf->map_nothing_colors(); break;
    }
    emit updateScreen();
}
