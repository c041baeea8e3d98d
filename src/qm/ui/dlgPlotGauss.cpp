#include "qm/ui/dlgPlotGauss.h"

#include "qm/conformer_spectra.h"
#include "qm/gControl.h"
#include "qm/spectrum.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

int tr0(double v) { return static_cast<int>(std::trunc(v)); }

const char* const kTitles[] = {"Boltzmann Weighted IR Sprectrum", "Boltzmann Weighted VCD Sprectrum",
                               "Boltzmann Weighted C NMR Sprectrum",
                               "Boltzmann Weighted H NMR Sprectrum"};

}  // namespace

PlotWindow::PlotWindow(std::deque<bool>& flags, QDialog* parent, gControl* job, int type)
    : QWidget(parent), use(flags), gaussJob(job), job_type(type)
{
    const conformer_spectra::Axis a = conformer_spectra::axis(job_type);
    min_freq = a.min_freq;
    max_freq = a.max_freq;
    max_plot = a.max_plot;
    yoffset = a.yoffset;
    setMinimumSize(600, 200);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    plot_xmax = width() - 1;
    plot_ymax = height() - 1;
    xrange = plot_xmax - plot_xmin;
    yrange = plot_ymax - plot_ymin;
    prepare_spectrum(use);
}

void PlotWindow::prepare_spectrum(std::deque<bool> flags)
{
    plot_array = conformer_spectra::averaged(*gaussJob, flags, job_type);
    plot_array.resize(static_cast<std::size_t>(max_plot), 0.0);
    const spectrum::Range r = spectrum::normalise(
        plot_array, job_type == conformer_spectra::VCD ? spectrum::VCD : spectrum::IR);
    min_amp = r.min_amp;
    max_amp = r.max_amp;
    job_name = gaussJob->get_job_name();
}

void PlotWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_window(&painter);
}

void PlotWindow::resizeEvent(QResizeEvent*)
{
    plot_xmin = plot_ymin = 0;
    plot_xmax = width() - 1;
    plot_ymax = height() - 1;
    xrange = plot_xmax - plot_xmin;
    yrange = plot_ymax - plot_ymin;
}

void PlotWindow::paint_window(QPainter* painter)
{
    xrange = plot_xmax - plot_xmin;
    yrange = plot_ymax - plot_ymin;
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    const int left = plot_xmin + tr0(xrange * box_xmin);
    const int right = plot_xmin + tr0(xrange * box_xmax);
    const int top = plot_ymin + tr0(yrange * box_ymin);
    const int bottom = plot_ymin + tr0(yrange * box_ymax);
    painter->drawLine(left, top, right, top);
    painter->drawLine(right, top, right, bottom);
    painter->drawLine(right, bottom, left, bottom);
    painter->drawLine(left, bottom, left, top);

    painter->drawText(left, tr0(top - 0.1 * yrange),
                      QString::fromLatin1(kTitles[std::max(0, std::min(3, job_type - 1))]));
    painter->drawText(left, tr0(top - 0.05 * yrange), QString::fromStdString(job_name));

    const int xl = plot_xmin + tr0(xrange * (box_xmin + 0.05));
    const int xr = plot_xmin + tr0(xrange * (box_xmax - 0.05));
    const int ya = tr0(plot_ymin + tr0(yrange * yoffset) - 0.01 * yrange);
    plot_xaxis(painter, xl, xr, ya, yrange, xrange);

    if (plot_array.empty() || max_plot <= 0)
        return;
    const bool band = job_type == conformer_spectra::IR || job_type == conformer_spectra::VCD;
    const double dy = band ? box_ymax - yoffset : box_ymin - yoffset;
    auto y = [&](double v) { return plot_ymin + tr0(yrange * (v * dy + yoffset)); };
    const double dx = static_cast<double>(xr - xl) / max_plot;
    auto x = [&](int k) { return tr0(xl + k * dx); };
    const int last = max_plot - 1;
    if (band) {
        QPoint prev(xl, y(plot_array[static_cast<std::size_t>(last)]));
        for (int k = 1; k < max_plot; ++k) {
            const QPoint p(x(k), y(plot_array[static_cast<std::size_t>(last - k)]));
            painter->drawLine(prev, p);
            prev = p;
        }
    } else {
        for (int k = 1; k < max_plot; ++k)
            painter->drawLine(x(k), y(0.0), x(k), y(plot_array[static_cast<std::size_t>(last - k)]));
    }
}

void PlotWindow::plot_xaxis(QPainter* painter, int xmin, int xmax, int yaxis, int yr, int)
{
    painter->drawLine(xmin, yaxis, xmax, yaxis);
    const int tickTop = tr0(yaxis - 0.02 * yr);
    const int textY = tr0(yaxis - 0.04 * yr);
    auto label = [](double v) { return QString::number(v, 'g', 6); };
    painter->drawLine(xmin, yaxis, xmin, tickTop);
    painter->drawText(xmin, textY, label(min_freq));
    painter->drawLine(xmax, yaxis, xmax, tickTop);
    painter->drawText(xmax, textY, label(max_freq));
    const int step = (xmax - xmin) / 4;
    for (int i = 1; i <= 3; ++i) {
        const int xi = tr0(xmin + i * step);
        painter->drawLine(xi, yaxis, xi, tickTop);
        painter->drawText(xi, textY, label(min_freq - i * (min_freq - max_freq) / 4));
    }
}

// ---------------------------------------------------------------- windows

plotGaussDialog::plotGaussDialog(std::deque<bool>& flags, QWidget* parent, gControl* job,
                                 int job_type)
    : QDialog(parent), gaussJob(job), use(flags)
{
    plotWindow = new PlotWindow(use, this, gaussJob, job_type);
    OKButton = new QPushButton(tr("Close"));
    PrintButton = new QPushButton(tr("Print"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PrintButton);
    buttons->addWidget(OKButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plotWindow);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &plotGaussDialog::finish);
    // Every kind prints, the NMR windows too.
    connect(PrintButton, &QPushButton::clicked, this, &plotGaussDialog::print_plot);
}

void plotGaussDialog::update_dialog(std::deque<bool>& flags)
{
    use = flags;
    plotWindow->prepare_spectrum(use);
    plotWindow->update();
}

void plotGaussDialog::finish()
{
    emit_done();
    done(1);
}

void plotGaussDialog::closeEvent(QCloseEvent* event)
{
    emit_done();
    done(1);
    event->accept();
}

void plotGaussDialog::print_plot()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    print_to(&printer);
}

void plotGaussDialog::print_to(QPrinter* printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    QFont f = font();
    f.setPointSize(10);
    painter.setFont(f);
    const QRect view = painter.viewport();
    const int oldx = plotWindow->get_plot_xmax(), oldy = plotWindow->get_plot_ymax();
    plotWindow->set_plot_xmax(view.width() - 1);
    plotWindow->set_plot_ymax(view.height());
    plotWindow->paint_window(&painter);
    plotWindow->set_plot_xmax(oldx);
    plotWindow->set_plot_ymax(oldy);
    painter.end();
}

plotIR_Dialog::plotIR_Dialog(std::deque<bool>& flags, QWidget* parent, gControl* job)
    : plotGaussDialog(flags, parent, job, conformer_spectra::IR)
{
}

plotVCD_Dialog::plotVCD_Dialog(std::deque<bool>& flags, QWidget* parent, gControl* job)
    : plotGaussDialog(flags, parent, job, conformer_spectra::VCD)
{
}

plotNMR_C_Dialog::plotNMR_C_Dialog(std::deque<bool>& flags, QWidget* parent, gControl* job)
    : plotGaussDialog(flags, parent, job, conformer_spectra::CarbonNMR)
{
}

plotNMR_H_Dialog::plotNMR_H_Dialog(std::deque<bool>& flags, QWidget* parent, gControl* job)
    : plotGaussDialog(flags, parent, job, conformer_spectra::ProtonNMR)
{
}
