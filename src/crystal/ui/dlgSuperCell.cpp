#include "crystal/ui/dlgSuperCell.h"

#include "crystal/unitCell.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr double kToDegrees = 57.29577957855229;

QSpinBox* repeat_spin(QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(1, 100);
    s->setSingleStep(1);
    s->setValue(1);
    return s;
}
}  // namespace

dlgSuperCell::dlgSuperCell(QWidget* parent, Atom* inA, UnitCell* inUC)
    : QWidget(parent), atom(inA), unitCell(inUC)
{
    setObjectName(QStringLiteral("Crystal"));
    auto* main = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    latticeLabel = new QLabel(this);
    spaceLabel = new QLabel(this);
    top->addWidget(new QLabel(tr("Lattice Type: "), this), 0, 0);
    top->addWidget(latticeLabel, 0, 1);
    top->addWidget(new QLabel(tr("SpaceGroup: "), this), 1, 0);
    top->addWidget(spaceLabel, 1, 1);
    main->addLayout(top);

    auto* cellBox = new QVBoxLayout;
    cellBox->addWidget(new QLabel(tr("Cell Parameters "), this));
    auto* grid = new QGridLayout;
    aLabel = new QLabel(this);
    bLabel = new QLabel(this);
    cLabel = new QLabel(this);
    alphaLabel = new QLabel(this);
    betaLabel = new QLabel(this);
    gammaLabel = new QLabel(this);
    const char* edges[3] = {"a: ", "b: ", "c: "};
    const char* angles[3] = {"Alpha: ", "Beta: ", "Gamma: "};
    QLabel* edgeValues[3] = {aLabel, bLabel, cLabel};
    QLabel* angleValues[3] = {alphaLabel, betaLabel, gammaLabel};
    // Room for the longest value shown (four significant digits).
    const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("888.88"));
    for (int r = 0; r < 3; ++r) {
        edgeValues[r]->setMinimumWidth(valueWidth);
        angleValues[r]->setMinimumWidth(valueWidth);
        grid->addWidget(new QLabel(tr(edges[r]), this), r, 0);
        grid->addWidget(edgeValues[r], r, 1);
        grid->addWidget(new QLabel(tr(angles[r]), this), r, 2);
        grid->addWidget(angleValues[r], r, 3);
    }
    cellBox->addLayout(grid);
    main->addLayout(cellBox);

    auto* atomBox = new QVBoxLayout;
    // The long caption wraps, so the panel is no wider than the dock's others.
    auto* atomCaption = new QLabel(tr("Unit Cell (fractional coordinates, occupancies)"), this);
    atomCaption->setWordWrap(true);
    atomBox->addWidget(atomCaption);
    listAtom = new QListWidget(this);
    listAtom->setMinimumWidth(0);
    atomBox->addWidget(listAtom);
    atomBox->addStretch();
    main->addLayout(atomBox);
    main->addStretch();

    auto* buildBox = new QVBoxLayout;
    buildBox->addWidget(new QLabel(tr("Build SuperCell"), this));
    auto* repeats = new QGridLayout;
    aRepeat = repeat_spin(this);
    bRepeat = repeat_spin(this);
    cRepeat = repeat_spin(this);
    repeats->addWidget(new QLabel(tr("A Repeat"), this), 0, 0);
    repeats->addWidget(aRepeat, 0, 1);
    repeats->addWidget(new QLabel(tr("B Repeat"), this), 1, 0);
    repeats->addWidget(bRepeat, 1, 1);
    repeats->addWidget(new QLabel(tr("C Repeat"), this), 2, 0);
    repeats->addWidget(cRepeat, 2, 1);
    buildBox->addLayout(repeats);
    buildButton = new QPushButton(tr("Build Cell"), this);
    buildBox->addWidget(buildButton);
    main->addLayout(buildBox);

    connect(buildButton, &QPushButton::clicked, this, &dlgSuperCell::build_cell);
}

void dlgSuperCell::updateSuperCell()
{
    spaceLabel->setText(QString::fromStdString(unitCell->getHallName()));
    latticeLabel->setText(QString::fromStdString(unitCell->getLatticeName()));
    aLabel->setText(QString::number(unitCell->getA(), 'g', 4));
    bLabel->setText(QString::number(unitCell->getB(), 'g', 4));
    cLabel->setText(QString::number(unitCell->getC(), 'g', 4));
    alphaLabel->setText(QString::number(unitCell->getAlpha() * kToDegrees, 'g', 4));
    betaLabel->setText(QString::number(unitCell->getBeta() * kToDegrees, 'g', 4));
    gammaLabel->setText(QString::number(unitCell->getGamma() * kToDegrees, 'g', 4));
    listAtom->clear();
    for (int i = 0; i < unitCell->get_number_cifatoms(); ++i) {
        std::string symbol;
        double x, y, z, occ;
        unitCell->get_cifAtom(i, symbol, &x, &y, &z, &occ);
        listAtom->addItem(QString::fromStdString(symbol) + QStringLiteral("  ") +
                          QString::number(x, 'g', 4) + QStringLiteral("   ") +
                          QString::number(y, 'g', 4) + QStringLiteral("   ") +
                          QString::number(z, 'g', 4) + QStringLiteral("     ") +
                          QString::number(occ, 'g', 3));
    }
}

void dlgSuperCell::build_cell()
{
    a_count = aRepeat->value();
    b_count = bRepeat->value();
    c_count = cRepeat->value();
    // A refused build (no crystal, too many atoms) has said why and left
    // the structure on screen as it was.
    if (unitCell->buildSuperCell(atom, a_count, b_count, c_count))
        emit updateScreen();
}

QString dlgSuperCell::lattice_text() const { return latticeLabel->text(); }
QString dlgSuperCell::space_group_text() const { return spaceLabel->text(); }
QString dlgSuperCell::cell_text(int k) const
{
    const QLabel* l[6] = {aLabel, bLabel, cLabel, alphaLabel, betaLabel, gammaLabel};
    return k >= 0 && k < 6 ? l[k]->text() : QString();
}
