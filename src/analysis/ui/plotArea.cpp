#include "analysis/ui/plotArea.h"

#include <QPainter>

#include <algorithm>

PlotArea::PlotArea(QWidget* parent) : QWidget(parent)
{
    // As tall as the panels need; narrow enough for the tool dock beside
    // the view.
    setMinimumSize(200, 300);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    plotXmax = width() - 1;
    plotYmax = height() - 1;
}

void PlotArea::set_data(int n, const std::vector<double>& e, const std::vector<double>& r)
{
    ener = e;
    rxc = r;
    npt = std::max(0, std::min({n, static_cast<int>(e.size()), static_cast<int>(r.size())}));
    emin = emax = amin = amax = 0.0;
    if (!ener.empty()) {
        emin = *std::min_element(ener.begin(), ener.end());
        emax = *std::max_element(ener.begin(), ener.end());
    }
    if (!rxc.empty()) {
        amin = *std::min_element(rxc.begin(), rxc.end());
        amax = *std::max_element(rxc.begin(), rxc.end());
    }
    erange = emax - emin;
    arange = amax - amin;
    ipoint = 1;
}

void PlotArea::resizeEvent(QResizeEvent*)
{
    plotXmin = plotYmin = 0;
    plotXmax = width() - 1;
    plotYmax = height() - 1;
}

void PlotArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_window(&painter);
}

QPoint PlotArea::map(int k, int X0, int X1, int Y0, int Y1) const
{
    // A range of zero has no scale: such a profile lies at mid-width or
    // mid-height.
    const double fa = arange > 0.0 ? (rxc[k] - amin) / arange : 0.5;
    const double fe = erange > 0.0 ? (ener[k] - emin) / erange : 0.5;
    return QPoint(static_cast<int>(X0 + fa * (X1 - X0)), static_cast<int>(Y0 + (1.0 - fe) * (Y1 - Y0)));
}

QPoint PlotArea::mapped(int k) const
{
    const int W = plotXmax - plotXmin, H = plotYmax - plotYmin;
    return map(k, static_cast<int>(plotXmin + 0.15 * W), static_cast<int>(plotXmax - 0.15 * W),
               static_cast<int>(plotYmin + 0.15 * H), static_cast<int>(plotYmax - 0.15 * H));
}

void PlotArea::paint_window(QPainter* painter)
{
    const int W = plotXmax - plotXmin, H = plotYmax - plotYmin;
    const int X0 = static_cast<int>(plotXmin + 0.15 * W), X1 = static_cast<int>(plotXmax - 0.15 * W);
    const int Y0 = static_cast<int>(plotYmin + 0.15 * H), Y1 = static_cast<int>(plotYmax - 0.15 * H);
    painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::RoundCap,
                         Qt::BevelJoin));
    painter->drawLine(X0, Y0, X1, Y0);
    painter->drawLine(X1, Y0, X1, Y1);
    painter->drawLine(X1, Y1, X0, Y1);
    painter->drawLine(X0, Y1, X0, Y0);
    plot_xaxis(painter, X0, X1, Y0, Y1);
    plot_yaxis(painter, X0, X1, Y0, Y1);
    for (int k = 0; k + 1 < npt; ++k)
        painter->drawLine(map(k, X0, X1, Y0, Y1), map(k + 1, X0, X1, Y0, Y1));
    if (ipoint >= 1 && ipoint <= npt)
        painter->drawText(map(ipoint - 1, X0, X1, Y0, Y1), QStringLiteral("x"));
}

void PlotArea::plot_xaxis(QPainter* painter, int xmin, int xmax, int, int ymax)
{
    const int dx = (xmax - xmin) / 5;
    const double step = (amax - amin) / 5.0;
    double v = amin;
    for (int i = 0; i < 5; ++i) {
        const int x = xmin + i * dx;
        painter->drawLine(x, ymax + 3, x, ymax);
        painter->drawText(x - 5, ymax + 15, QString::number(v, 'g', 2));
        v += step;
    }
    painter->drawLine(xmax, ymax + 3, xmax, ymax);
    painter->drawText(xmax - 5, ymax + 15, QString::number(amax, 'g', 2));
}

void PlotArea::plot_yaxis(QPainter* painter, int xmin, int, int ymin, int ymax)
{
    const int dy = (ymax - ymin) / 5;
    const double step = (emax - emin) / 5.0;
    double v = emin;
    for (int i = 0; i < 5; ++i) {
        const int y = ymax - i * dy;
        painter->drawLine(xmin - 5, y, xmin, y);
        painter->drawText(xmin - 55, y + 5, QString::number(v, 'g', 6));
        v += step;
    }
    painter->drawLine(xmin - 5, ymin, xmin, ymin);
    painter->drawText(xmin - 55, ymin + 5, QString::number(emax, 'g', 6));
    painter->save();
    painter->translate(xmin - 60, ymax - 2 * dy);
    painter->rotate(270);
    painter->drawText(0, 0, QStringLiteral("Energy"));
    painter->restore();
}

void PlotArea::paint_on(QPainter* painter)
{
    const int oldX = plotXmax, oldY = plotYmax;
    plotXmax = painter->viewport().width() - 1;
    plotYmax = painter->viewport().height();
    paint_window(painter);
    plotXmax = oldX;
    plotYmax = oldY;
}
