/*
 * Turns the choices made in the panel into calls on the orbital data and the surface builder. A
 * choice that changes the numbers (orbital, display or resolution) has the data recalculated, then
 * the range labels and the iso-value refreshed, then the surfaces rebuilt, and updateScreen asks
 * for the repaint. A new iso-value skips the calculation and cuts the grid already held. The list
 * text counts orbitals from 1, while its rows and the orbital data count from 0.
 */
#include "orbitals/ui/dlgOrbControl.h"

#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/dispLst.h"
#include "orbitals/orbData.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace {

// Wait cursor for the lifetime of the object.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs its restore; the destructor covers
    // the early returns of the slots below.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Grid spacing per entry of the Resolution box, in the same order: entry 2, "High", gives 0.15.
// Halving the spacing makes about eight times as many points.
const double kSpacing[4] = {0.5, 0.3, 0.15, 0.08};

}  // namespace

// The atoms and the orbital data are read right away for the labels, so both must exist before the
// panel. The widgets have the panel as parent, which deletes them.
dlgOrbControl::dlgOrbControl(QWidget* parent, Atom* a, OrbData* o, DispLst* d)
    : QWidget(parent), atom(a), curOrb(o), dispLst(d)
{
    setObjectName(QStringLiteral("dlgOrbControl"));
    auto* top = new QVBoxLayout(this);
    auto* counts = new QGridLayout;
    fileName = new QLabel(QString(), this);
    atomNum = new QLabel(QString::number(atom->get_natom()), this);
    orbNum = new QLabel(QString::number(curOrb->get_norb()), this);
    elecNum = new QLabel(QString::number(curOrb->get_nelec()), this);
    const QString captions[4] = {tr("File: "), tr("Number of Atoms: "), tr("Number of Orbitals: "),
                                 tr("Number of Electrons: ")};
    QLabel* values[4] = {fileName, atomNum, orbNum, elecNum};
    for (int r = 0; r < 4; ++r) {
        counts->addWidget(new QLabel(captions[r], this), r, 0);
        counts->addWidget(values[r], r, 1);
    }
    top->addLayout(counts);

    top->addWidget(new QLabel(tr("Display"), this));
    displayOption = new QComboBox(this);
    displayOption->addItems({tr("Orbital"), tr("Density"), tr("Density + Orbital"),
                             tr("Density + Charge")});
    top->addWidget(displayOption);

    auto* sel = new QHBoxLayout;
    sel->addWidget(new QLabel(tr("Orbital Selected:"), this));
    selectedOrb = new QLabel(tr("HOMO"), this);
    sel->addWidget(selectedOrb);
    top->addLayout(sel);

    orbList = new QListWidget(this);
    top->addWidget(orbList);

    top->addWidget(new QLabel(tr("Resolution"), this));
    resolution = new QComboBox(this);
    resolution->addItems({tr("Low"), tr("Medium"), tr("High"), tr("Very High")});
    top->addWidget(resolution);

    auto* mode = new QHBoxLayout;
    contourButton = new QRadioButton(tr("Contours"), this);
    solidButton = new QRadioButton(tr("Surface"), this);
    mode->addWidget(contourButton);
    mode->addWidget(solidButton);
    top->addLayout(mode);

    auto* range = new QHBoxLayout;
    cubeMin = new QLabel(this);
    cubeMax = new QLabel(this);
    range->addWidget(new QLabel(tr("CubeMin"), this));
    range->addWidget(cubeMin);
    range->addWidget(new QLabel(tr("CubeMax"), this));
    range->addWidget(cubeMax);
    top->addLayout(range);

    auto* iso = new QHBoxLayout;
    iso->addWidget(new QLabel(tr("IsoValue"), this));
    threshBox = new QLineEdit(this);
    iso->addWidget(threshBox);
    top->addLayout(iso);

    renderButton = new QPushButton(tr("Render"), this);
    top->addWidget(renderButton);
    top->addStretch();

    const std::pair<QWidget*, const char*> names[] = {
        {displayOption, "displayOption"}, {orbList, "orbList"},       {resolution, "resolution"},
        {contourButton, "contourButton"}, {solidButton, "solidButton"}, {threshBox, "threshBox"},
        {renderButton, "renderButton"},   {cubeMin, "cubeMin"},       {cubeMax, "cubeMax"},
        {selectedOrb, "selectedOrb"},     {fileName, "fileName"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QString::fromLatin1(name));

    // Connected only after the boxes are filled: the first item added to an empty combo box moves
    // its index from -1 to 0, which would start a calculation during construction. The radio
    // buttons use clicked, which setChecked() does not send, so update_orbControl() can set them
    // without running the slots.
    connect(contourButton, &QRadioButton::clicked, this, &dlgOrbControl::set_contours);
    connect(solidButton, &QRadioButton::clicked, this, &dlgOrbControl::set_surface);
    connect(displayOption, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &dlgOrbControl::setDisplayOpt);
    connect(resolution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &dlgOrbControl::setResolution);
    connect(orbList, &QListWidget::currentRowChanged, this, &dlgOrbControl::getOrbital);
    connect(renderButton, &QPushButton::clicked, this, &dlgOrbControl::changeThresh);
}

dlgOrbControl::~dlgOrbControl() = default;

// homo() counts from 0, the result from 1 like the list text, so the LUMO is this number plus one.
int dlgOrbControl::homo_number() const { return curOrb->homo() + 1; }

void dlgOrbControl::update_orbControl()
{
    fileName->setText(finfo ? finfo->get_input_file() : QString());
    atomNum->setText(QString::number(atom->get_natom()));
    orbNum->setText(QString::number(curOrb->get_norb()));
    elecNum->setText(QString::number(curOrb->get_nelec()));
    // An index that differs from the current one runs setDisplayOpt() or setResolution() at once,
    // with calculation and drawing; an unchanged index sends nothing. The new orbital data must
    // therefore be in place before this method is called.
    displayOption->setCurrentIndex(0);
    resolution->setCurrentIndex(0);
    {
        // Refilling reports no row changes: the selection stays the caller's.
        const QSignalBlocker block(orbList);
        orbList->clear();
        const int homo = homo_number();
        for (int i = 1; i <= curOrb->get_norb(); ++i) {
            QString text = QString::number(i) + QStringLiteral(": ") +
                           QString::number(curOrb->get_energy(i - 1), 'g', 4);
            if (i == homo)
                text += QStringLiteral(" HOMO ");
            else if (i == homo + 1)
                text += QStringLiteral(" LUMO ");
            orbList->addItem(text);
        }
    }
    cubeMin->setText(QString::number(curOrb->get_minval(), 'g', 6));
    cubeMax->setText(QString::number(curOrb->get_maxval(), 'g', 6));
    threshBox->setText(QString::number(0.05, 'g', 6));
    // The buttons show the builder's mode.
    contourButton->setChecked(!dispLst->get_surface_display());
    // Exclusive radio buttons ignore an attempt to uncheck the checked one, so when the mode
    // changes to surface it is this call that clears "Contours".
    solidButton->setChecked(dispLst->get_surface_display());
}

void dlgOrbControl::set_contours()
{
    dispLst->set_contour_display(true);
    dispLst->set_surface_display(false);
}

void dlgOrbControl::set_surface()
{
    dispLst->set_contour_display(false);
    dispLst->set_surface_display(true);
}

void dlgOrbControl::getOrbital(int row)
{
    // The list reports row -1 when it has no current row. The row is used directly as the
    // orbital's index, without the 1 added in the list text.
    if (row < 0 || row >= curOrb->get_norb()) {
        prompt::information(tr("Processing Orbital Data"),
                            tr("No orbital is selected in the list."));
        return;
    }
    curOrb->set_MO(row);
    update_selOrb(row);
    setDisplayOpt(currentDisplay);
}

void dlgOrbControl::update_selOrb(int row)
{
    // With a HOMO number of 5, row 4 shows "HOMO", row 5 "LUMO" and row 6 the plain number 7.
    const int homo = homo_number();
    if (row + 1 == homo)
        selectedOrb->setText(tr("HOMO"));
    else if (row + 1 == homo + 1)
        selectedOrb->setText(tr("LUMO"));
    else
        selectedOrb->setText(QString::number(row + 1));
}

void dlgOrbControl::draw(double t)
{
    int i, j, k;
    // The builder is given the grid size on each draw, because a change of resolution alters it.
    // The colour maps come last, as they colour the surfaces do_draw() has just built.
    curOrb->get_limits(&i, &j, &k);
    dispLst->init_dispLst(i, j, k);
    dispLst->do_draw(t);
    if (displayOption->currentIndex() == 2)
        dispLst->map_orbital_colors();
    else if (displayOption->currentIndex() == 3)
        dispLst->map_charge_colors();
}

void dlgOrbControl::setDisplayOpt(int index)
{
    if (index < 0 || index > 3)
        return;
    WaitCursor wait;
    currentDisplay = index;
    const bool density = index > 0;
    if (density && !curOrb->get_completeMO()) {
        prompt::information(tr("Compute Density"),
                            tr("The inpute file did not contain a complete set of MOs. Repeat "
                               "the calculation and generate a full set of molecular orbitals"));
        return;
    }
    const bool was = curOrb->get_Density();
    // The flag is set before calculate(), which works by it. On failure the former flag returns,
    // and the labels, the iso-value and the surfaces stay untouched.
    curOrb->set_Density(density);
    if (!curOrb->calculate()) {
        curOrb->set_Density(was);
        return;
    }
    const double t = index == 1 ? 0.05 : 0.1;
    cubeMin->setText(QString::number(curOrb->get_minval(), 'g', 4));
    cubeMax->setText(QString::number(curOrb->get_maxval(), 'g', 4));
    threshBox->setText(QString::number(t, 'g', 4));
    int i, j, k;
    curOrb->get_limits(&i, &j, &k);
    dispLst->init_dispLst(i, j, k);
    dispLst->do_draw(t);
    if (index == 2)
        dispLst->map_orbital_colors();
    else if (index == 3)
        dispLst->map_charge_colors();
    emit updateScreen();
}

void dlgOrbControl::setResolution(int index)
{
    const double spacing = index >= 0 && index < 4 ? kSpacing[index] : 0.08;
    // Nothing changes unless the data can be evaluated on the new grid.
    const QString problem = curOrb->check_evaluation(false);
    auto refuse = [this] {
        // The box goes back to the resolution of the grid held.
        const QSignalBlocker block(resolution);
        resolution->setCurrentIndex(lastResolution);
    };
    if (!problem.isEmpty()) {
        prompt::information(tr("Processing Orbital Data"), problem);
        refuse();
        return;
    }
    WaitCursor wait;
    // The order matters: the limits size the grid, the array is allocated for that size, and
    // calculate() fills it. The first step that fails keeps the later ones from running.
    if (!curOrb->set_limits(spacing) || !curOrb->allocate_array() || !curOrb->calculate()) {
        refuse();
        return;
    }
    // Recorded only after success, so that refuse() can return to the last entry that worked.
    lastResolution = resolution->currentIndex();
    cubeMin->setText(QString::number(curOrb->get_minval(), 'g', 4));
    cubeMax->setText(QString::number(curOrb->get_maxval(), 'g', 4));
    threshBox->setText(QStringLiteral("0.05"));
    draw(0.05);
    emit updateScreen();
}

void dlgOrbControl::changeThresh()
{
    bool ok = false;
    const double t = threshBox->text().trimmed().toDouble(&ok);
    if (!ok) {
        prompt::information(tr("IsoValue"),
                            tr("The iso-value \"%1\" is not a number.").arg(threshBox->text()));
        return;
    }
    draw(t);
    emit updateScreen();
}
