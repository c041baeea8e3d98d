#include "qm/ui/dlgGaussControl.h"

#include "model/prompt.h"
#include "qm/conformer_spectra.h"
#include "qm/gControl.h"
#include "qm/spectrum.h"
#include "qm/ui/dlgPlotGauss.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

dlgGaussControl::dlgGaussControl(QWidget* parent, gControl* store)
    : QWidget(parent), gaussControl(store)
{
    jobLabel = new QLabel;
    natomLabel = new QLabel;
    nconfLabel = new QLabel;
    auto* info = new QGridLayout;
    info->addWidget(new QLabel(tr("Job Name:")), 0, 0);
    info->addWidget(jobLabel, 0, 1);
    info->addWidget(new QLabel(tr("Number of Atoms:")), 1, 0);
    info->addWidget(natomLabel, 1, 1);
    info->addWidget(new QLabel(tr("Number of Conformers:")), 2, 0);
    info->addWidget(nconfLabel, 2, 1);

    listConformers = new QListWidget;
    plotAllButton = new QRadioButton(tr("All"));
    plotLowestButton = new QRadioButton(tr("Lowest Energy"));
    plotToggleButton = new QRadioButton(tr("Toggle List"));
    plotAllButton->setChecked(true);
    auto* choose = new QHBoxLayout;
    choose->addWidget(plotAllButton);
    choose->addWidget(plotLowestButton);
    choose->addWidget(plotToggleButton);

    chgStructureButton = new QPushButton(tr("Change Conformer Displayed"));
    auto* display = new QHBoxLayout;
    display->addWidget(chgStructureButton);
    display->addStretch();

    plotIR_Button = new QCheckBox(tr("Plot IR"));
    plotVCD_Button = new QCheckBox(tr("Plot VCD"));
    makePRN_Button = new QPushButton(tr("Write PRN Files"));
    auto* bands = new QHBoxLayout;
    bands->addWidget(plotIR_Button);
    bands->addWidget(plotVCD_Button);
    bands->addWidget(makePRN_Button);

    plotNMR_C_Button = new QCheckBox(tr("Plot C NMR"));
    plotNMR_H_Button = new QCheckBox(tr("Plot H NMR"));
    auto* nmr = new QHBoxLayout;
    nmr->addWidget(plotNMR_C_Button);
    nmr->addWidget(plotNMR_H_Button);

    // The page scrolls sideways when the dock is narrower than its rows, so
    // that it never widens the dock beyond the other pages.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    for (QBoxLayout* row : {choose, bands, nmr})
        row->setSpacing(2);
    layout->addLayout(info);
    // Long texts wrap, so that the page is no wider than the dock's others.
    jobLabel->setWordWrap(true);
    auto* header = new QLabel(tr("Conformers (plot,MM Energy, QM Energy)"));
    header->setWordWrap(true);
    layout->addWidget(header);
    layout->addWidget(listConformers);
    layout->addWidget(new QLabel(tr("Plot Control")));
    layout->addLayout(choose);
    layout->addLayout(display);
    layout->addStretch();
    layout->addLayout(bands);
    layout->addLayout(nmr);
    layout->addStretch();

    connect(plotAllButton, &QRadioButton::clicked, this, &dlgGaussControl::select_all);
    connect(plotLowestButton, &QRadioButton::clicked, this, &dlgGaussControl::select_low);
    connect(plotToggleButton, &QRadioButton::clicked, this, &dlgGaussControl::select_toggle);
    connect(listConformers, &QListWidget::currentRowChanged, this, &dlgGaussControl::toggle_row);
    connect(plotIR_Button, &QCheckBox::clicked, this, &dlgGaussControl::plotIR);
    connect(plotVCD_Button, &QCheckBox::clicked, this, &dlgGaussControl::plotVCD);
    connect(makePRN_Button, &QPushButton::clicked, this, &dlgGaussControl::makePRN);
    connect(plotNMR_C_Button, &QCheckBox::clicked, this, &dlgGaussControl::plotNMR_C);
    connect(plotNMR_H_Button, &QCheckBox::clicked, this, &dlgGaussControl::plotNMR_H);
    connect(chgStructureButton, &QPushButton::clicked, this, &dlgGaussControl::changeDisplay);
}

dlgGaussControl::~dlgGaussControl() = default;

bool dlgGaussControl::dialog_open(int kind) const
{
    switch (kind) {
    case conformer_spectra::IR: return plot_ir_spectrum;
    case conformer_spectra::VCD: return plot_vcd_spectrum;
    case conformer_spectra::CarbonNMR: return plot_nmr_c_spectrum;
    default: return plot_nmr_h_spectrum;
    }
}

void dlgGaussControl::release_windows()
{
    qDeleteAll(findChildren<plotGaussDialog*>(QString(), Qt::FindDirectChildrenOnly));
    dialogIR = nullptr;
    dialogVCD = nullptr;
    dialogNMR_C = nullptr;
    dialogNMR_H = nullptr;
    plot_ir_spectrum = plot_vcd_spectrum = plot_nmr_c_spectrum = plot_nmr_h_spectrum = false;
    for (QCheckBox* b : {plotIR_Button, plotVCD_Button, plotNMR_C_Button, plotNMR_H_Button})
        b->setChecked(false);
}

void dlgGaussControl::updateGaussControl()
{
    // Windows of the previous job stay open with their spectra but are no
    // longer the panel's: their end must not clear the flag of a newer one.
    if (plot_ir_spectrum)
        disconnect(dialogIR, nullptr, this, nullptr);
    if (plot_vcd_spectrum)
        disconnect(dialogVCD, nullptr, this, nullptr);
    if (plot_nmr_c_spectrum)
        disconnect(dialogNMR_C, nullptr, this, nullptr);
    if (plot_nmr_h_spectrum)
        disconnect(dialogNMR_H, nullptr, this, nullptr);
    toggle_list = false;
    plot_ir_spectrum = plot_vcd_spectrum = plot_nmr_c_spectrum = plot_nmr_h_spectrum = false;
    jobLabel->setText(QString::fromStdString(gaussControl->get_job_name()));
    natomLabel->setText(QString::number(gaussControl->get_natom()));
    nconfLabel->setText(QString::number(gaussControl->get_nconformer()));
    use.assign(static_cast<std::size_t>(std::max(gaussControl->get_nconformer(), 0)), true);
    rebuild_list();
    plotAllButton->setChecked(true);
}

void dlgGaussControl::rebuild_list()
{
    listConformers->clear();
    const int nc = gaussControl->get_nconformer();
    use.resize(static_cast<std::size_t>(std::max(nc, 0)), false);
    for (int i = 0; i < nc; ++i) {
        const QString mark = use[static_cast<std::size_t>(i)] ? QStringLiteral("x  Str")
                                                              : QStringLiteral("   Str");
        listConformers->addItem(mark + QString::number(i + 1) + QStringLiteral("  ") +
                                QString::number(gaussControl->get_conformer_mm_energy(i), 'g', 4) +
                                QStringLiteral("  ") +
                                QString::number(gaussControl->get_conformer_qm_energy(i), 'g', 4));
    }
}

void dlgGaussControl::update_dialogs()
{
    if (plot_ir_spectrum)
        dialogIR->update_dialog(use);
    if (plot_vcd_spectrum)
        dialogVCD->update_dialog(use);
    if (plot_nmr_c_spectrum)
        dialogNMR_C->update_dialog(use);
    if (plot_nmr_h_spectrum)
        dialogNMR_H->update_dialog(use);
}

void dlgGaussControl::select_all()
{
    toggle_list = false;
    use.assign(static_cast<std::size_t>(std::max(gaussControl->get_nconformer(), 0)), true);
    rebuild_list();
    update_dialogs();
}

void dlgGaussControl::select_low()
{
    toggle_list = false;
    use.assign(static_cast<std::size_t>(std::max(gaussControl->get_nconformer(), 0)), false);
    // The conformer of lowest QM energy; none in an empty job.
    const int low = conformer_spectra::lowest_energy(*gaussControl);
    if (low >= 0)
        use[static_cast<std::size_t>(low)] = true;
    rebuild_list();
    update_dialogs();
}

void dlgGaussControl::select_toggle() { toggle_list = !toggle_list; }

void dlgGaussControl::toggle_row(int row)
{
    if (!toggle_list || row < 0 || static_cast<std::size_t>(row) >= use.size())
        return;
    use[static_cast<std::size_t>(row)] = !use[static_cast<std::size_t>(row)];
    rebuild_list();
    update_dialogs();
}

namespace {

// One pattern for the four kinds: a click closes the window the panel holds,
// or opens a new one on the current flags.
// The box then shows whether the panel holds an open window, also after a
// new job left a window of the old one open with the box checked.
template <typename Dialog, typename Done, typename Finish>
void open_or_close(dlgGaussControl* panel, QCheckBox* box, bool& open, Dialog*& dialog,
                   std::deque<bool>& use, gControl* store, Done done, Finish finish)
{
    if (open) {
        delete dialog;
        dialog = nullptr;
        open = false;
        box->setChecked(false);
        return;
    }
    open = true;
    dialog = new Dialog(use, panel, store);
    dialog->show();
    QObject::connect(dialog, done, panel, finish);
    box->setChecked(true);
}

}  // namespace

void dlgGaussControl::plotIR()
{
    open_or_close(this, plotIR_Button, plot_ir_spectrum, dialogIR, use, gaussControl, &plotIR_Dialog::dialogIR_done,
                  &dlgGaussControl::finishIR_Dialog);
}

void dlgGaussControl::plotVCD()
{
    open_or_close(this, plotVCD_Button, plot_vcd_spectrum, dialogVCD, use, gaussControl,
                  &plotVCD_Dialog::dialogVCD_done, &dlgGaussControl::finishVCD_Dialog);
}

void dlgGaussControl::plotNMR_C()
{
    open_or_close(this, plotNMR_C_Button, plot_nmr_c_spectrum, dialogNMR_C, use, gaussControl,
                  &plotNMR_C_Dialog::dialogNMR_C_done, &dlgGaussControl::finishNMR_C_Dialog);
}

void dlgGaussControl::plotNMR_H()
{
    open_or_close(this, plotNMR_H_Button, plot_nmr_h_spectrum, dialogNMR_H, use, gaussControl,
                  &plotNMR_H_Dialog::dialogNMR_H_done, &dlgGaussControl::finishNMR_H_Dialog);
}

void dlgGaussControl::finishIR_Dialog()
{
    plot_ir_spectrum = false;
    plotIR_Button->setChecked(false);
}

void dlgGaussControl::finishVCD_Dialog()
{
    plot_vcd_spectrum = false;
    plotVCD_Button->setChecked(false);
}

void dlgGaussControl::finishNMR_C_Dialog()
{
    plot_nmr_c_spectrum = false;
    plotNMR_C_Button->setChecked(false);
}

void dlgGaussControl::finishNMR_H_Dialog()
{
    plot_nmr_h_spectrum = false;
    plotNMR_H_Button->setChecked(false);
}

void dlgGaussControl::changeDisplay()
{
    const int row = listConformers->currentRow();
    if (row < 0)
        return;
    gaussControl->read_structure(row);
    emit updateScreen();
}

namespace {

bool normalised(const gControl& g, int c, int kind, std::vector<double>& grid)
{
    std::vector<double> s = conformer_spectra::weighted(g, c, kind);
    if (s.empty())
        return false;
    s.resize(grid.size(), 0.0);
    spectrum::normalise(s, kind == conformer_spectra::VCD ? spectrum::VCD : spectrum::IR);
    grid = std::move(s);
    return true;
}

}  // namespace

bool dlgGaussControl::prepare_ir_spectrum(int conformer, std::vector<double>& grid)
{
    return normalised(*gaussControl, conformer, conformer_spectra::IR, grid);
}

bool dlgGaussControl::prepare_vcd_spectrum(int conformer, std::vector<double>& grid)
{
    return normalised(*gaussControl, conformer, conformer_spectra::VCD, grid);
}

bool dlgGaussControl::write_prn(const QString& chosen)
{
    const conformer_spectra::PrnOutcome out =
        conformer_spectra::write_prn_files(*gaussControl, chosen.toStdString());
    if (out.failed.empty())
        return true;
    QStringList failed;
    for (const std::string& f : out.failed)
        failed << QString::fromStdString(f);
    prompt::information(tr("Write PRN Files"),
                        tr("These PRN files could not be written:\n%1").arg(failed.join('\n')));
    return false;
}

void dlgGaussControl::makePRN()
{
    if (gaussControl->get_nconformer() > 0 &&
        (gaussControl->get_nir_intensity(0) == 0 || gaussControl->get_nvcd_intensity(0) == 0)) {
        prompt::information(tr("Write PRN Files"),
                            tr("The conformers' results hold no IR and VCD intensities to write."));
        return;
    }
    const QString dir = QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"))
                            .value(QStringLiteral("Save Molecule Path"))
                            .toString();
    const QString filter = QStringLiteral("VCD PRN File (*.prn)");
    const prompt::FileChoice c = prompt::saveFile(tr("Save PRN files"), dir, {filter}, filter);
    if (!c.accepted || c.name.isEmpty())
        return;
    write_prn(c.name);
}
