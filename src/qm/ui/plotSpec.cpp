#include "qm/ui/plotSpec.h"

#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "qm/spectrum.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

int tr0(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

PlotSpectrum::PlotSpectrum(QWidget* parent, FreqData* data, int m)
    : QWidget(parent), curVib(data), mode(m)
{
    const spectrum::Grid g = spectrum::grid(mode);
    min_freq = g.min_freq;
    max_freq = g.max_freq;
    max_plot = g.max_plot;
    yoffset = g.yoffset;
    setMinimumSize(1200, 400);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    plot_xmax = width() - 1;
    plot_ymax = height() - 1;
    xrange = plot_xmax - plot_xmin;
    yrange = plot_ymax - plot_ymin;
    prepare_spectrum();
}

void PlotSpectrum::prepare_spectrum()
{
    std::vector<double> a, b;
    switch (mode) {
    case spectrum::IR:
    case spectrum::VCD:
        for (int i = 0; i < curVib->get_nvib(); ++i) {
            a.push_back(curVib->get_frequency(i));
            const bool vcd = mode == spectrum::VCD;
            const bool has =
                i < (vcd ? curVib->get_nrot_strength() : curVib->get_nintensity());
            b.push_back(has ? (vcd ? curVib->get_rot_strength(i) : curVib->get_intensity(i)) : 0.0);
        }
        plot_array = mode == spectrum::IR ? spectrum::prepare_ir_spectrum(a, b)
                                          : spectrum::prepare_vcd_spectrum(a, b);
        break;
    case spectrum::NMR:
        for (int i = 0; i < curVib->get_num_nmr(); ++i)
            a.push_back(curVib->get_nmr_shift(i));
        plot_array = spectrum::prepare_nmr_spectrum(a);
        break;
    default:
        for (int i = 0; i < curVib->get_nuvFreq(); ++i) {
            a.push_back(curVib->get_uvFreq(i));
            b.push_back(curVib->get_osc_strength(i));
        }
        plot_array = spectrum::prepare_uv_spectrum(a, b);
        break;
    }
    const spectrum::Range r = spectrum::normalise(plot_array, mode);
    min_amp = r.min_amp;
    max_amp = r.max_amp;
}

bool PlotSpectrum::write_csv_file(const std::string& filename)
{
    QString why;
    if (spectrum::write_csv_file(filename, plot_array, mode, &why))
        return true;
    prompt::information(QStringLiteral("Write CSV File"),
                        QStringLiteral("The CSV file %1 could not be written: %2")
                            .arg(QString::fromStdString(filename), why));
    return false;
}

void PlotSpectrum::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_window(&painter);
}

void PlotSpectrum::resizeEvent(QResizeEvent*)
{
    plot_xmin = plot_ymin = 0;
    plot_xmax = width() - 1;
    plot_ymax = height() - 1;
    xrange = plot_xmax - plot_xmin;
    yrange = plot_ymax - plot_ymin;
}

void PlotSpectrum::paint_on(QPainter* painter)
{
    const int oldx = plot_xmax, oldy = plot_ymax;
    const QRect view = painter->viewport();
    plot_xmax = view.width() - 1;
    plot_ymax = view.height();
    paint_window(painter);
    plot_xmax = oldx;
    plot_ymax = oldy;
}

void PlotSpectrum::paint_window(QPainter* painter)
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

    static const char* const titles[] = {"IR Spectrum: ", "VCD Spectrum: ", "NMR Spectrum: ",
                                         "UV Spectrum: "};
    painter->drawText(left, tr0(top - 0.1 * yrange),
                      QString::fromLatin1(titles[std::max(0, std::min(3, mode - 1))]));
    painter->drawText(left, tr0(top - 0.05 * yrange), QString::fromStdString(curVib->get_job_name()));
    plot_xaxis(painter, left, right, bottom, yrange, xrange);
    if (mode != spectrum::VCD)
        plot_yaxis(painter, left, bottom, top, yrange, xrange);

    if (plot_array.empty())
        return;
    const bool band = mode == spectrum::IR || mode == spectrum::VCD;
    const double dy = band ? box_ymax - yoffset : box_ymin - yoffset;
    auto y = [&](double v) { return plot_ymin + tr0(yrange * (v * dy + yoffset)); };
    const double dx = static_cast<double>(right - left) / max_plot;
    auto x = [&](int k) { return tr0(left + k * dx); };
    const int last = max_plot - 1;
    if (band) {
        QPoint prev(left, y(plot_array[last]));
        for (int k = 1; k < max_plot; ++k) {
            const QPoint p(x(k), y(plot_array[last - k]));
            painter->drawLine(prev, p);
            prev = p;
        }
    } else if (mode == spectrum::NMR) {
        for (int k = 1; k < max_plot; ++k)
            painter->drawLine(x(k), y(0.0), x(k), y(plot_array[last - k]));
    } else {
        int prev = y(plot_array[0]);
        for (int k = 1; k < max_plot; ++k) {
            const int h = y(plot_array[k]);
            painter->drawLine(x(k), prev, x(k), h);
            prev = h;
        }
    }
}

void PlotSpectrum::plot_xaxis(QPainter* painter, int xmin, int xmax, int yaxis, int yr, int)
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

void PlotSpectrum::plot_yaxis(QPainter* painter, int xmin, int ybottom, int ytop, int, int xr)
{
    const int d = (ybottom - ytop) / 10;
    const int tickLeft = tr0(xmin - 0.005 * xr);
    for (int i = 0; i < 10; ++i) {
        const int yi = ybottom - i * d;
        painter->drawLine(tickLeft, yi, xmin, yi);
        painter->drawText(tr0(xmin - 0.025 * xr), yi + 5, QString::number(10 * i));
    }
    painter->drawLine(tickLeft, ytop, xmin, ytop);
    painter->drawText(tr0(xmin - 0.028 * xr), ytop + 5, QStringLiteral("100"));
    painter->save();
    painter->translate(xmin - 0.03 * xr, ybottom - 4 * d);
    painter->rotate(270);
    painter->drawText(0, 0, QStringLiteral("Relative Absorbance"));
    painter->restore();
}

// ---------------------------------------------------------------- window

plotSpec_dialog::plotSpec_dialog(QWidget* parent, FreqData* data, int m)
    : QDialog(parent), mode(m), curVib(data)
{
    plotSpec = new PlotSpectrum(this, data, mode);
    OKButton = new QPushButton(tr("Close"));
    PrintButton = new QPushButton(tr("Print"));
    ImageButton = new QPushButton(tr("Save PNG image"));
    WriteCSVButton = new QPushButton(tr("Write CSV File"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImageButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(WriteCSVButton);
    buttons->addWidget(OKButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plotSpec);
    layout->addLayout(buttons);
    connect(ImageButton, &QPushButton::clicked, this, &plotSpec_dialog::imageSpec);
    connect(PrintButton, &QPushButton::clicked, this, &plotSpec_dialog::printSpec);
    connect(WriteCSVButton, &QPushButton::clicked, this, &plotSpec_dialog::writeCSV);
    connect(OKButton, &QPushButton::clicked, this, &plotSpec_dialog::finish);
}

void plotSpec_dialog::update_dialog()
{
    plotSpec->prepare_spectrum();
    plotSpec->update();
}

bool plotSpec_dialog::save_image(const QString& path)
{
    QImage image(plotSpec->extent_x(), plotSpec->extent_y(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont f = font();
        f.setPointSize(10);
        painter.setFont(f);
        plotSpec->paint_on(&painter);
    }
    if (image.isNull() || !image.save(path)) {
        prompt::information(QStringLiteral("Save as PNG Image"),
                            QStringLiteral("The image %1 could not be written.").arg(path));
        return false;
    }
    return true;
}

void plotSpec_dialog::imageSpec()
{
    const QString png = QStringLiteral("PNG file (*.png)");
    const prompt::FileChoice c = prompt::saveFile(QStringLiteral("Save as PNG Image"), QString(),
                                                  {png}, png);
    if (!c.accepted || c.name.isEmpty())
        return;
    save_image(c.name);
}

void plotSpec_dialog::printSpec()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    QFont f = font();
    f.setPointSize(10);
    painter.setFont(f);
    plotSpec->paint_on(&painter);
}

void plotSpec_dialog::writeCSV()
{
    const QString csv = QStringLiteral("CSV file (*.csv)");
    const prompt::FileChoice c = prompt::saveFile(QStringLiteral("Write CSV File"), QString(), {csv}, csv);
    if (!c.accepted || c.name.isEmpty())
        return;
    plotSpec->write_csv_file(c.name.toStdString());
}

void plotSpec_dialog::finish() { done(1); }

void plotSpec_dialog::closeEvent(QCloseEvent* event)
{
    done(1);
    event->accept();
}
