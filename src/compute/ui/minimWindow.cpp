#include "compute/ui/minimWindow.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString general(double v, int digits) { return QString::number(v, 'g', digits); }
QString fixed4(double v) { return QString::number(v, 'f', 4); }

QString fieldName(int id)
{
    switch (id) {
    case 1: return QStringLiteral("TKF");
    case 3: return QStringLiteral("MM3");
    case 7: return QStringLiteral("MMFF94");
    case 8: return QStringLiteral("United Atom");
    case 9: return QStringLiteral("OPLSAA");
    default: return QString();
    }
}

}  // namespace

minimWindow::minimWindow(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout;
    int row = 0;
    auto pair = [&](QLabel*& caption, QLabel*& value, const QString& text) {
        caption = new QLabel(text, this);
        value = new QLabel(this);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    pair(l_EnergyText, l_EnergyResult, tr("Steric Energy"));
    pair(l_HfText, l_HfResult, tr("Heat Formation"));
    pair(l_DipoleText, l_DipoleResult, tr("Dipole Moment"));
    pair(l_XlogpText, l_XlogpResult, tr("Xlogp"));
    pair(l_MwText, l_MwResult, tr("Mol Wt"));
    pair(l_FormText, l_FormResult, tr("Mol Formula"));
    pair(l_sepText, l_sepResult, QStringLiteral("   "));
    l_sepResult->setText(QStringLiteral("   "));
    pair(l_FFText, l_FFResult, tr("Force Field"));
    pair(l_EstrText, l_EstrResult, tr("Stretch"));
    pair(l_EangText, l_EangResult, tr("Bend"));
    pair(l_EoopText, l_EoopResult, tr("OOP Bend"));
    pair(l_EstbText, l_EstbResult, tr("Str Bend"));
    pair(l_EtorText, l_EtorResult, tr("Torsion"));
    pair(l_EvdwText, l_EvdwResult, tr("VDW"));
    pair(l_EqqText, l_EqqResult, tr("QQ"));
    pair(l_EangangText, l_EangangResult, tr("AngAng"));
    pair(l_EstrtorText, l_EstrtorResult, tr("StrTor"));
    pair(l_EsolvText, l_EsolvResult, tr("Solv"));

    auto* list = new QVBoxLayout;
    l_iterText = new QLabel(tr("Iter   Grad      Energy"), this);
    list->addWidget(l_iterText);
    for (QLabel** l : {&l_line1Text, &l_line2Text, &l_line3Text, &l_line4Text, &l_line5Text,
                       &l_line6Text, &l_line7Text, &l_line8Text, &l_line9Text, &l_line0Text}) {
        *l = new QLabel(this);
        list->addWidget(*l);
    }

    auto* buttons = new QHBoxLayout;
    l_Stopjob = new QPushButton(tr("Stop Calculation"), this);
    buttons->addStretch();
    buttons->addWidget(l_Stopjob);

    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(list);
    box->addLayout(buttons);

    connect(l_Stopjob, &QPushButton::clicked, this, &minimWindow::stopJob);
    setWindowTitle(tr("Minimization Output"));
    clearMinimWindow();
}

std::array<QLabel*, minimWindow::kRows> minimWindow::valueLabels() const
{
    return {l_EnergyResult, l_HfResult,    l_DipoleResult, l_XlogpResult,  l_MwResult,
            l_FormResult,   l_sepResult,   l_FFResult,     l_EstrResult,   l_EangResult,
            l_EoopResult,   l_EstbResult,  l_EtorResult,   l_EvdwResult,   l_EqqResult,
            l_EangangResult, l_EstrtorResult, l_EsolvResult};
}

std::array<QLabel*, 10> minimWindow::lineLabels() const
{
    return {l_line1Text, l_line2Text, l_line3Text, l_line4Text, l_line5Text,
            l_line6Text, l_line7Text, l_line8Text, l_line9Text, l_line0Text};
}

void minimWindow::stopJob()
{
    stopFlag = true;
    emit stopRequested();
}

void minimWindow::clearMinimWindow()
{
    const auto v = valueLabels();
    for (int r : {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        v[r]->setText(QStringLiteral("0.0"));
    l_FormResult->setText(QString());
    l_FFResult->setText(fieldName(fieldId));
    for (QLabel* l : lineLabels())
        l->clear();
    iline = 0;
}

void minimWindow::show_field(int id)
{
    fieldId = id;
    l_FFResult->setText(fieldName(id));
}

void minimWindow::writeEnergy(const EnergyReport& r)
{
    l_EnergyResult->setText(general(r.total, 6));
    // TKF and MM3 withhold a sum that lacks increments.
    l_HfResult->setText(r.has_hof                        ? general(r.hof, 4)
                        : (r.field == 1 || r.field == 3) ? tr("Parameters Unavailable")
                                                         : tr("Not Supported"));
    l_DipoleResult->setText(general(r.dipole, 4));
    // A structure with an atom that no logP class takes shows why.
    l_XlogpResult->setText(r.xlogp_problem.isEmpty() ? general(r.xlogp, 4) : r.xlogp_problem);
    l_MwResult->setText(general(r.weight, 6));  // as on the properties page
    l_FormResult->setText(r.formula);
    const QString ff = fieldName(r.field);
    if (!ff.isEmpty())
        l_FFResult->setText(ff);
    l_EstrResult->setText(fixed4(r.estr));
    l_EangResult->setText(fixed4(r.ebend));
    l_EoopResult->setText(fixed4(r.eopb));
    l_EstbResult->setText(fixed4(r.estrbnd));
    l_EtorResult->setText(fixed4(r.etor));
    l_EvdwResult->setText(fixed4(r.evdw));
    l_EqqResult->setText(fixed4(r.eu));
    l_EangangResult->setText(fixed4(r.eangang));
    l_EstrtorResult->setText(fixed4(r.estrtor));
    l_EsolvResult->setText(fixed4(r.esolv));
}

void minimWindow::outminstat(int iter, double value, double energy)
{
    // The energy panel follows every progress line, as the view does.
    EnergyReport report;
    if (energySource && energySource(report))
        writeEnergy(report);
    if (iter == 5 || iline == 10) {
        iline = 0;
        for (QLabel* l : lineLabels())
            l->clear();
    }
    if (value > 99.0)
        value = 99.0;
    ++iline;
    lineLabels()[iline - 1]->setText(QString::number(iter) + QStringLiteral("   ") +
                                     general(value, 6) + QStringLiteral("   ") +
                                     general(energy, 6));
    yield();
}

void minimWindow::step(int iteration, double energy, double gradient)
{
    outminstat(iteration, gradient, energy);
}

void minimWindow::text(const QString& line)
{
    if (iline == 10) {
        iline = 0;
        for (QLabel* l : lineLabels())
            l->clear();
    }
    ++iline;
    lineLabels()[iline - 1]->setText(line);
}

void minimWindow::yield() { QCoreApplication::processEvents(); }

QString minimWindow::value_text(int row) const
{
    if (row < 0 || row >= kRows)
        return QString();
    return valueLabels()[row]->text();
}

QString minimWindow::line_text(int line) const
{
    if (line < 1 || line > 10)
        return QString();
    return lineLabels()[line - 1]->text();
}
