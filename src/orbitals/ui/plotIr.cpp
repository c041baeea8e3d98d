/*
 * Draws the spectrum on its side and lets a click choose a mode. init() has to run whenever the
 * stored modes change, since painting and clicking both use the range it builds. The selected
 * index ties the parts together: init() or a click sets it, the red dot shows it, and
 * changeFrequency tells listeners to read it.
 */
#include "orbitals/ui/plotIr.h"

#include "orbitals/freqData.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

plotIr::plotIr(QWidget* parent, FreqData* vib) : QWidget(parent), curVib(vib)
{
    setMinimumSize(30, 300);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont f = QWidget::font();
    f.setPointSize(10);
    setFont(f);
    plotXmax = width() - 1;
    plotYmax = height() - 1;
}

void plotIr::init()
{
    ir = build_ir_spectrum(*curVib);
    selectFreq = ir.select;
}

bool plotIr::selection_valid() const
{
    return selectFreq >= 0 && selectFreq < curVib->get_nvib();
}

void plotIr::resizeEvent(QResizeEvent*)
{
    plotXmin = 0;
    plotYmin = 0;
    plotXmax = width() - 1;
    plotYmax = height() - 1;
}

int plotIr::freq_y(double frequency, int ymin, int ymax) const
{
    // Pixels grow downwards, so the lowest wavenumber lands on ymax. With minRange 0, Range 4000,
    // ymin 20 and ymax 420, a mode at 1000 gives 420 - 400 * 0.25 = 320.
    return static_cast<int>(ymax - (ymax - ymin) * (frequency - ir.minRange) / ir.Range);
}

void plotIr::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int xmin = plotXmin + 20, xmax = plotXmax - 20;
    const int ymin = plotYmin + 20, ymax = plotYmax - 20;
    painter.setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::RoundCap,
                        Qt::BevelJoin));
    painter.drawLine(xmin, ymin, xmax, ymin);
    painter.drawLine(xmax, ymin, xmax, ymax);
    painter.drawLine(xmax, ymax, xmin, ymax);
    painter.drawLine(xmin, ymax, xmin, ymin);

    painter.drawLine(xmin, ymin, xmin, ymin - 10);
    painter.drawText(xmin - 5, ymin - 15, QStringLiteral("0"));
    painter.drawLine(xmax, ymin, xmax, ymin - 10);
    painter.drawText(xmax - 5, ymin - 15, QStringLiteral("1"));

    // One label per full 1000 from the top down; a Range of 4000 gives four. The lower end is
    // labelled separately below, and a Range under 1000 gets only that one.
    const int npts = ir.Range / 1000;
    if (npts > 0) {
        const int step = (ymax - ymin) / npts;
        for (int i = 0; i < npts; ++i) {
            const int y = ymin + step * i;
            painter.drawLine(xmin, y, xmin - 10, y);
            painter.drawText(xmin - 15, y, QString::number(ir.maxRange - 1000 * i));
        }
    }
    painter.drawLine(xmin, ymax, xmin - 10, ymax);
    painter.drawText(xmin - 15, ymax, QString::number(ir.minRange));

    painter.drawLine(xmax - 5, ymin, xmax - 5, ymax);
    const int n = curVib->get_nvib();
    for (int i = 0; i < n; ++i) {
        const int y = freq_y(curVib->get_frequency(i), ymin, ymax);
        painter.drawLine(xmax - 5, y, xmax - 15, y);
    }

    // The curve needs one sample per unit of Range, with sample k lying k units above the bottom.
    // An absorption of 0 sits 25 pixels left of the frame's right edge, and larger values reach
    // further left.
    if (ir.Range > 0 && static_cast<int>(ir.array.size()) == ir.Range) {
        const double dX = xmax - xmin;
        const double dY = static_cast<double>(ymax - ymin) / ir.Range;
        QPolygon line(ir.Range);
        for (int k = 0; k < ir.Range; ++k)
            line[k] = QPoint(static_cast<int>(xmax - ir.array[k] * dX - 25),
                             static_cast<int>(ymax - k * dY));
        painter.drawPolyline(line);
    }

    if (selection_valid()) {
        painter.setPen(Qt::red);
        painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));
        const int y = freq_y(curVib->get_frequency(selectFreq), ymin, ymax);
        painter.drawEllipse(QPoint(xmin + 5, y), 5, 5);
    }
}

void plotIr::mousePressEvent(QMouseEvent* event)
{
    const double h = height();
    // t is 0 at 30 pixels above the bottom and 1 at 30 below the top. In a widget 460 high, a
    // click at 230 gives 200 / 400 = 0.5, the middle of the range.
    const double t = (h - 30.0 - event->pos().y()) / (h - 60.0);
    const double target = ir.Range * t;
    double best = 10000.0;
    int found = -1;
    for (int i = 0; i < curVib->get_nvib(); ++i) {
        const double d = std::fabs(target - (curVib->get_frequency(i) - ir.minRange));
        if (d < best) {
            best = d;
            found = i;
        }
    }
    // Stays -1 when there are no modes or none lies within 10000 of the click; the signal is sent
    // even then, so listeners should ask selection_valid(). Of two equally near modes the first
    // one stored wins.
    selectFreq = found;
    emit changeFrequency();
    update();
}
