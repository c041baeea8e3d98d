// The scan plot dialog and its drawing widget (plotWindow.h).

#include "analysis/ui/plotWindow.h"

#include "analysis/scans.h"
#include "model/fix.h"
#include "model/matrix.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString general(double v, int digits) { return QString::number(v, 'g', digits); }

QPen black_pen()
{
    return QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
}

// Directions 1 to 4 on the grid, indexed by d - 1 (d + 1 read without wrap).
const int idirx[6] = {1, 0, -1, 0, 1, 0};
const int idiry[6] = {0, 1, 0, -1, 0, 1};
int next_dir(int d) { return d == 4 ? 1 : d + 1; }
int prev_dir(int d) { return d == 1 ? 4 : d - 1; }

}  // namespace

// ------------------------------------------------------------------ widget

plotWindow::plotWindow(plotWindowDialog* parent, Fixed* f, int type)
    : QWidget(parent), plotType(type), fixed(f)
{
    setMinimumSize(minimumSizeHint());
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    font = QFont();
    font.setPointSize(10);
    setFont(font);
    plotXmin = plotYmin = 0;
    plotXmax = width() - 1;
    plotYmax = height() - 1;
    load();
}

void plotWindow::resizeEvent(QResizeEvent*)
{
    plotXmin = plotYmin = 0;
    plotXmax = width() - 1;
    plotYmax = height() - 1;
}

void plotWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_window(&painter);
}

int plotWindow::line_points() const
{
    switch (plotType) {
    case 0: return static_cast<int>(ang1_data.size());
    case 4: return static_cast<int>(dist_data.size());
    case 6: return static_cast<int>(angle_data.size());
    default: return 0;
    }
}

void plotWindow::load()
{
    ang1_min = ang2_min = 1000;
    ang1_max = ang2_max = -1000;
    erange = 0.0;
    arange1 = arange2 = 0;
    emin = 10000.0;
    emax = -10000.0;
    auto energy = [this](double e) {
        if (e < emin)
            emin = e;
        if (e > emax)
            emax = e;
    };
    if (!fixed)
        return;
    switch (plotType) {
    case 0: {
        ang1_data.clear();
        for (int k = 0; k < fixed->get_ddrive_npts(); ++k) {
            int a1 = 0, a2 = 0;
            double e = 0.0;
            fixed->get_ddrive_data(k, a1, a2, e);
            ang1_data.emplace_back(a1, e);
            ang1_max = std::max(ang1_max, a1);
            ang1_min = std::min(ang1_min, a1);
            energy(e);
        }
        std::sort(ang1_data.begin(), ang1_data.end());
        if (!ang1_data.empty()) {
            st_ang1 = ang1_data.front().first;
            end_ang1 = ang1_data.back().first;
        }
        erange = emax - emin;
        arange1 = ang1_max - ang1_min;
        break;
    }
    case 1:
    case 2: {
        int i1, i2, i3, i4;
        fixed->get_fixed_tor_data(0, i1, i2, i3, i4, st_ang1, end_ang1, step_ang1);
        fixed->get_fixed_tor_data(1, i1, i2, i3, i4, st_ang2, end_ang2, step_ang2);
        // A record without a usable step gives no grid.
        nxpts = scans::point_count(st_ang1, end_ang1, step_ang1);
        nypts = scans::point_count(st_ang2, end_ang2, step_ang2);
        a.assign(static_cast<std::size_t>(nxpts), std::vector<double>(nypts, 0.0));
        for (int i = 0; i < nxpts; ++i)
            for (int j = 0; j < nypts; ++j) {
                int a1 = 0, a2 = 0;
                double e = 0.0;
                fixed->get_ddrive_data(i * nypts + j, a1, a2, e);
                a[i][j] = e;
                energy(e);
                ang1_max = std::max(ang1_max, a1);
                ang1_min = std::min(ang1_min, a1);
                ang2_max = std::max(ang2_max, a2);
                ang2_min = std::min(ang2_min, a2);
            }
        arange1 = ang1_max - ang1_min;
        arange2 = ang2_max - ang2_min;
        erange = emax - emin;
        break;
    }
    case 4:
    case 5: {
        dist1_max = -1000.0;
        dist1_min = 1000.0;
        dist_data.clear();
        for (int k = 0; k < fixed->get_scan_dist_npts(); ++k) {
            const SCAN_DIST_DATA d = fixed->get_scan_dist_data(k);
            dist_data.emplace_back(d.dist1, d.energy);
            dist1_max = std::max(dist1_max, d.dist1);
            dist1_min = std::min(dist1_min, d.dist1);
            energy(d.energy);
        }
        std::sort(dist_data.begin(), dist_data.end());
        if (!dist_data.empty()) {
            st_dist1 = dist_data.front().first;
            end_dist1 = dist_data.back().first;
        }
        erange = emax - emin;
        drange = dist1_max - dist1_min;
        if (plotType == 5) {
            // The nested scan's grid: distance 1 outer, distance 2 inner,
            // over the targets of the two scan definitions.
            nxpts = nypts = 0;
            a.clear();
            if (fixed->get_nscan_dist() < 2)
                break;
            const SCAN_DIST d1 = fixed->get_scan_dist(0), d2 = fixed->get_scan_dist(1);
            nxpts = scans::point_count(d1.start, d1.end, d1.step);
            nypts = scans::point_count(d2.start, d2.end, d2.step);
            st_dist1 = d1.start;
            end_dist1 = d1.start + (nxpts - 1) * d1.step;
            st_dist2 = d2.start;
            end_dist2 = d2.start + (nypts - 1) * d2.step;
            a.assign(static_cast<std::size_t>(nxpts), std::vector<double>(nypts, 0.0));
            const int n = fixed->get_scan_dist_npts();
            for (int i = 0; i < nxpts; ++i)
                for (int j = 0; j < nypts; ++j) {
                    const int k = i * nypts + j;
                    a[i][j] = k < n ? fixed->get_scan_dist_data(k).energy : 0.0;
                }
        }
        break;
    }
    case 6: {
        angle_min = 1000.0;
        angle_max = -1000.0;
        angle_data.clear();
        for (int k = 0; k < fixed->get_scan_angle_npts(); ++k) {
            const SCAN_ANGLE_DATA d = fixed->get_scan_angle_data(k);
            angle_data.emplace_back(d.angle1, d.energy);
            angle_max = std::max(angle_max, d.angle1);
            angle_min = std::min(angle_min, d.angle1);
            energy(d.energy);
        }
        std::sort(angle_data.begin(), angle_data.end());
        if (!angle_data.empty()) {
            st_angle = angle_data.front().first;
            end_angle = angle_data.back().first;
        }
        erange = emax - emin;
        drange = angle_max - angle_min;
        break;
    }
    default: break;
    }
}

QStringList plotWindow::x_labels() const
{
    QStringList labels;
    const bool whole = plotType == 0 || plotType == 1;
    const double start = plotType == 6 ? st_angle : st_dist1;
    const double end = plotType == 6 ? end_angle : end_dist1;
    const int s = (end_ang1 - st_ang1) / 10;
    for (int i = 0; i <= 10; ++i) {
        if (whole)
            labels << QString::number(i < 10 ? st_ang1 + i * s : end_ang1);
        else
            labels << general(i < 10 ? start + i * (end - start) / 10.0 : end, 4);
    }
    return labels;
}

QStringList plotWindow::energy_labels() const
{
    QStringList labels;
    // The curve runs from emin at the bottom to emax at the top: so do the
    // labels, with a decimal more than their step needs.
    const double step = erange / 10.0;
    const int decimals =
        step > 0.0 ? std::min(6, std::max(0, 1 - static_cast<int>(std::floor(std::log10(step))))) : 2;
    for (int i = 0; i <= 10; ++i)
        labels << QString::number(i < 10 ? emin + i * step : emax, 'f', decimals);
    return labels;
}

plotWindow::Frame plotWindow::frame() const
{
    const int w = plotXmax - plotXmin;
    const int h = plotYmax - plotYmin;
    const double m = plotType == 2 ? 0.2 : 0.15;
    return {static_cast<int>(plotXmin + m * w), static_cast<int>(plotXmax - 0.15 * w),
            static_cast<int>(plotYmin + 0.15 * h), static_cast<int>(plotYmax - 0.15 * h)};
}

void plotWindow::paint_window(QPainter* painter)
{
    if ((plotType == 0 || plotType == 4 || plotType == 6) && line_points() == 0)
        return;
    const Frame f = frame();
    switch (plotType) {
    case 0:
    case 4:
    case 6:
    case 1:
    case 5: {
        if ((plotType == 1 || plotType == 5) && (nxpts == 0 || nypts == 0))
            return;
        painter->setPen(black_pen());
        painter->drawLine(f.xmin, f.ymin, f.xmax, f.ymin);
        painter->drawLine(f.xmax, f.ymin, f.xmax, f.ymax);
        painter->drawLine(f.xmax, f.ymax, f.xmin, f.ymax);
        painter->drawLine(f.xmin, f.ymax, f.xmin, f.ymin);
        plot_xaxis(painter, f.xmin, f.xmax, f.ymax, f.ymin);
        if (plotType == 1 || plotType == 5) {
            plot_yaxis2(painter, f.xmin, f.ymax, f.ymin);
            pltContour(painter, f.xmin, f.xmax, f.ymin, f.ymax);
        } else {
            plot_yaxis1(painter, f.xmin, f.ymax, f.ymin);
            plot_line(painter, f);
        }
        break;
    }
    case 2:
        if (nxpts > 0 && nypts > 0)
            paint_surface(painter, f);
        break;
    default: break;
    }
}

void plotWindow::plot_xaxis(QPainter* painter, int xmin, int xmax, int ybottom, int ytop)
{
    const int dx = (xmax - xmin) / 10;
    const QStringList labels = x_labels();
    for (int i = 0; i <= 10; ++i) {
        const int x = i < 10 ? xmin + i * dx : xmax;
        painter->drawLine(x, ybottom + 3, x, ybottom);
        painter->drawText(x - 5, ybottom + 15, labels[i]);
    }
    QString xlabel, title;
    switch (plotType) {
    case 0: xlabel = QStringLiteral("Angle 1"); title = QStringLiteral("One Angle Plot"); break;
    case 1: title = QStringLiteral("Contour Plot"); break;
    case 4:
        xlabel = QStringLiteral("Distance 1");
        title = QStringLiteral("Scan Distance Plot");
        break;
    case 5:
        xlabel = QStringLiteral("Distance 1");
        title = QStringLiteral("Contour Plot");
        break;
    case 6: xlabel = QStringLiteral("Angle"); title = QStringLiteral("One Angle Plot"); break;
    default: break;
    }
    if (!xlabel.isEmpty())
        painter->drawText(5 * dx, ybottom + 30, xlabel);
    painter->drawText(5 * dx, ytop - 20, title);
}

void plotWindow::plot_yaxis1(QPainter* painter, int xmin, int ybottom, int ytop)
{
    const int dy = (ybottom - ytop) / 10;
    const QStringList labels = energy_labels();
    for (int i = 0; i <= 10; ++i) {
        const int y = i < 10 ? ybottom - i * dy : ytop;
        painter->drawLine(xmin - 5, y, xmin, y);
        painter->drawText(xmin - 25, y + 5, labels[i]);
    }
    painter->save();
    painter->translate(xmin - 30, ybottom - 4 * dy);
    painter->rotate(270);
    painter->drawText(0, 0, QStringLiteral("Energy"));
    painter->restore();
}

void plotWindow::plot_line(QPainter* painter, const Frame& f)
{
    std::vector<std::pair<double, double>> pts;
    double lo = 0.0, range = 0.0;
    switch (plotType) {
    case 0:
        for (const auto& p : ang1_data)
            pts.emplace_back(p.first, p.second);
        lo = ang1_min;
        range = arange1;
        break;
    case 4:
        pts = dist_data;
        lo = dist1_min;
        range = drange;
        break;
    case 6:
        pts = angle_data;
        lo = angle_min;
        range = drange;
        break;
    default: return;
    }
    painter->setPen(black_pen());
    bool have = false;
    QPoint last;
    for (const auto& p : pts) {
        // A zero range puts the curve at the middle of that axis.
        const double u = range != 0.0 ? (p.first - lo) / range : 0.5;
        const double v = erange != 0.0 ? (p.second - emin) / erange : 0.5;
        const QPoint q(static_cast<int>(f.xmin + u * (f.xmax - f.xmin)),
                       static_cast<int>(f.ymax - v * (f.ymax - f.ymin)));
        if (have)
            painter->drawLine(last, q);
        last = q;
        have = true;
    }
}

// ------------------------------------------------------------ contour map

void plotWindow::plot_yaxis2(QPainter* painter, int xmin, int ybottom, int ytop)
{
    const int dy = (ybottom - ytop) / 10;
    const int s = (end_ang2 - st_ang2) / 10;
    for (int i = 0; i <= 10; ++i) {
        const int y = i < 10 ? ybottom - i * dy : ytop;
        painter->drawLine(xmin - 5, y, xmin, y);
        QString label;
        if (plotType == 5)
            label = general(i < 10 ? st_dist2 + i * (end_dist2 - st_dist2) / 10.0 : end_dist2, 4);
        else
            label = general(i < 10 ? st_ang2 + i * s : end_ang2, 6);
        painter->drawText(xmin - 25, y + 5, label);
    }
    painter->save();
    painter->translate(xmin - 30, ybottom - 4 * dy);
    painter->rotate(270);
    painter->drawText(0, 0, plotType == 5 ? QStringLiteral("Distance 2") : QStringLiteral("Angle 2"));
    painter->restore();
}

void plotWindow::pltContour(QPainter* painter, int xmin, int xmax, int ymin, int ymax)
{
    if (nxpts < 2 || nypts < 2)
        return;
    const double zincrement = (emax - emin) / 10.0;
    const Qt::GlobalColor colours[4] = {Qt::red, Qt::blue, Qt::green, Qt::yellow};
    for (int k = 0; k < 10; ++k) {
        const double level = emin + 0.5 * zincrement + k * zincrement;
        painter->setPen(QPen(colours[k % 4], 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        cntour(painter, xmin, xmax, ymin, ymax, level);
    }
}

void plotWindow::cntour(QPainter* painter, int xmin, int xmax, int ymin, int ymax, double value)
{
    const int nx = nxpts, ny = nypts;
    std::vector<bool> b(static_cast<std::size_t>(nx) * ny, false);
    std::vector<std::vector<bool>> c(static_cast<std::size_t>(std::max(nx - 1, 1)),
                                     std::vector<bool>(2, false));
    for (auto& row : a)
        for (double& v : row)
            v -= value;
    auto neg = [this](int i, int j) { return a[i][j] < 0.0; };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j)
            b[static_cast<std::size_t>(nx) * j + i] = neg(i, j) != neg(i, j + 1);
    for (int r = 0; r + 1 < nx; ++r) {
        c[r][0] = neg(r, 0) != neg(r + 1, 0);
        c[r][1] = neg(r, ny - 1) != neg(r + 1, ny - 1);
    }
    for (int r = 0; r + 1 < nx; ++r) {
        if (c[r][0])
            cndraw(painter, xmin, xmax, ymin, ymax, r, 0, 1, b, c);
        if (c[r][1])
            cndraw(painter, xmin, xmax, ymin, ymax, r + 1, ny - 1, 3, b, c);
    }
    for (int j = 0; j + 1 < ny; ++j) {
        if (b[static_cast<std::size_t>(nx) * j])
            cndraw(painter, xmin, xmax, ymin, ymax, 0, j + 1, 4, b, c);
        if (b[static_cast<std::size_t>(nx) * j + nx - 1])
            cndraw(painter, xmin, xmax, ymin, ymax, nx - 1, j, 2, b, c);
    }
    for (int r = 1; r + 1 < nx; ++r)
        for (int j = 0; j + 1 < ny; ++j)
            if (b[static_cast<std::size_t>(nx) * j + r])
                cndraw(painter, xmin, xmax, ymin, ymax, r, j, 2, b, c);
    for (auto& row : a)
        for (double& v : row)
            v += value;
}

void plotWindow::cndraw(QPainter* painter, int xmin, int xmax, int ymin, int ymax, int iz,
                        int jz, int jdir, std::vector<bool>& b, std::vector<std::vector<bool>>& c)
{
    const int nx = nxpts, ny = nypts;
    int i = iz, j = jz, d = jdir, ipen = 1;
    auto f = [this](int x, int y) { return a[x][y]; };
    auto neg = [&f](int x, int y) { return f(x, y) < 0.0; };
    // Every step clears a flag or ends the trace; the bound only guards
    // against a grid that changes under the tracer.
    const long guard = 8L * nx * ny + 16;
    for (long step = 0; step < guard; ++step) {
        const int dx = idirx[d - 1], dy = idiry[d - 1];
        const int qi = i + dx, qj = j + dy;
        const double t = f(i, j) / (f(i, j) - f(qi, qj));
        const double u = (i + dx * t) / (nx - 1);
        const double v = (j + dy * t) / (ny - 1);
        cneuler(painter, xmin, xmax, ymin, ymax, 1.0 - v, 1.0 - u, ipen);
        if (d == 2 || d == 4) {
            const std::size_t e = static_cast<std::size_t>(nx) * (d == 2 ? j : j - 1) + i;
            if (!b[e])
                return;
            b[e] = false;
            if ((d == 2 && i == 0) || (d == 4 && i == nx - 1))
                return;
        } else {
            if (d == 3 && j == 0) {
                c[i - 1][0] = false;
                return;
            }
            if (d == 1 && j == ny - 1) {
                c[i][1] = false;
                return;
            }
        }
        ipen = 2;
        const int d1 = next_dir(d);
        const int ri = i + idirx[d1 - 1], rj = j + idiry[d1 - 1];
        const int si = ri + dx, sj = rj + dy;
        enum { PR, RS, QS } exit;
        if (neg(ri, rj) == neg(si, sj)) {
            exit = neg(i, j) == neg(ri, rj) ? QS : PR;
        } else if (neg(ri, rj) == neg(i, j)) {
            exit = RS;
        } else {
            const double g = f(i, j) * f(si, sj) - f(qi, qj) * f(ri, rj);
            exit = g < 0.0 ? PR : (g > 0.0 ? QS : RS);
        }
        switch (exit) {
        case PR: d = d1; break;
        case RS: i = ri; j = rj; break;
        case QS: i = si; j = sj; d = prev_dir(d); break;
        }
    }
}

void plotWindow::cneuler(QPainter* painter, int xmin, int xmax, int ymin, int ymax, double px,
                         double py, int ipen)
{
    const int x = static_cast<int>(xmin + (1.0 - py) * (xmax - xmin));
    const int y = static_cast<int>(ymax - (1.0 - px) * (ymax - ymin));
    if (ipen == 2)
        painter->drawLine(ixnew, iynew, x, y);
    ixnew = x;
    iynew = y;
}

// ---------------------------------------------------------------- surface

void plotWindow::make_xform(double xform[4][4]) const
{
    Matrix<double> r1(4, 4, 0.0), r2(4, 4, 0.0), r3(4, 4, 0.0), view(4, 4, 0.0);
    const double xrot = 115.0, yrot = -15.0, zrot = 0.0;
    matrotat(r1, 1, xrot);
    matrotat(r2, 2, yrot);
    matriply(r1, r2, r3);
    matrotat(r1, 3, zrot);
    matriply(r1, r3, view);
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l)
            xform[k][l] = view[k][l];
}

void plotWindow::local_rot(double* ia, double* ib, double* ic, const double xform[4][4])
{
    const double x = *ia - 0.5, y = *ib - 0.5, z = *ic - 0.5;
    double r[3];
    for (int k = 0; k < 3; ++k)
        r[k] = xform[k][0] * x + xform[k][1] * y + xform[k][2] * z + xform[k][3] + 0.5;
    *ia = r[0];
    *ib = r[1];
    *ic = r[2];
}

QPoint plotWindow::project(double x, double y, double z, const Frame& f, double drangex,
                           double drangey, const double xform[4][4]) const
{
    local_rot(&x, &y, &z, xform);
    return QPoint(static_cast<int>(f.xmin + x / drangex * (f.xmax - f.xmin)),
                  static_cast<int>(f.ymax - (f.ymax - f.ymin) * (y / drangey)));
}

QPoint plotWindow::surface_point(double x, double y, double z) const
{
    double xf[4][4];
    make_xform(xf);
    double x0 = 0, y0 = 0, z0 = 0, x1 = 1, y1 = 1, z1 = 1;
    local_rot(&x0, &y0, &z0, xf);
    local_rot(&x1, &y1, &z1, xf);
    return project(x, y, z, frame(), 2.0 * (x1 - x0), 2.0 * (y1 - y0), xf);
}

double plotWindow::box_x(int i) const
{
    if (nxpts < 2)
        return 0.5;
    if (arange1 == 0)
        return static_cast<double>(i) / (nxpts - 1);
    // A negative step runs from the start at the left like the labels.
    return static_cast<double>(std::abs(step_ang1 * i)) / arange1;
}

double plotWindow::box_y(int j) const
{
    if (nypts < 2)
        return 0.5;
    if (arange2 == 0)
        return static_cast<double>(j) / (nypts - 1);
    return static_cast<double>(std::abs(step_ang2 * j)) / arange2;
}

double plotWindow::box_z(double e) const { return erange != 0.0 ? (e - emin) / erange : 0.5; }

void plotWindow::paint_surface(QPainter* painter, const Frame& f)
{
    double xf[4][4];
    make_xform(xf);
    painter->setPen(black_pen());
    double x0 = 0, y0 = 0, z0 = 0, x1 = 1, y1 = 1, z1 = 1;
    local_rot(&x0, &y0, &z0, xf);
    local_rot(&x1, &y1, &z1, xf);
    const double drangex = 2.0 * (x1 - x0), drangey = 2.0 * (y1 - y0);
    auto p = [&](double x, double y, double z) { return project(x, y, z, f, drangex, drangey, xf); };
    const double edges[7][6] = {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 1}, {1, 0, 1, 0, 0, 1},
                                {0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 1},
                                {0, 0, 1, 0, 1, 1}};
    for (const auto& e : edges)
        painter->drawLine(p(e[0], e[1], e[2]), p(e[3], e[4], e[5]));
    plot_xaxis_surf(painter, f, drangex, drangey, xf);
    plot_yaxis_surf(painter, f, drangex, drangey, xf);
    plot_surface(painter, f, drangex, drangey, xf);
}

void plotWindow::plot_xaxis_surf(QPainter* painter, const Frame& f, double drangex,
                                 double drangey, const double xform[4][4])
{
    const int s = (end_ang1 - st_ang1) / 10;
    for (int i = 0; i <= 10; ++i) {
        const QPoint q = project(i < 10 ? 0.1 * i : 1.0, 1, 0, f, drangex, drangey, xform);
        painter->drawLine(q, q);
        painter->drawText(q.x() - 5, q.y() + 15,
                          QString::number(i < 10 ? st_ang1 + i * s : end_ang1));
    }
    painter->drawText(static_cast<int>(0.5 * (f.xmax - f.xmin)), f.ymin + 5,
                      QStringLiteral("Surface Plot"));
    painter->drawLine(project(0, 1, 0, f, drangex, drangey, xform),
                      project(1, 1, 0, f, drangex, drangey, xform));
}

void plotWindow::plot_yaxis_surf(QPainter* painter, const Frame& f, double drangex,
                                 double drangey, const double xform[4][4])
{
    const int s = (end_ang2 - st_ang2) / 10;
    const QPoint origin = project(1, 0, 0, f, drangex, drangey, xform);
    const QPoint first = project(1, 0.01, 0, f, drangex, drangey, xform);
    painter->drawLine(origin.x() - 5, origin.y(), first.x(), first.y());
    painter->drawText(first.x() + 5, first.y() + 5, general(st_ang2, 6));
    for (int i = 1; i <= 10; ++i) {
        const QPoint q = project(1, i < 10 ? 0.1 * i : 1.0, 0, f, drangex, drangey, xform);
        painter->drawLine(q.x() - 5, q.y(), q.x(), q.y());
        painter->drawText(q.x() + 5, q.y() + 5, general(i < 10 ? st_ang2 + i * s : end_ang2, 6));
    }
    const QPoint top = project(1, 1, 0, f, drangex, drangey, xform);
    painter->drawLine(origin.x() - 5, origin.y(), top.x(), top.y());
    const int dy = (f.ymax - f.ymin) / 10;
    painter->save();
    painter->translate(f.xmin - 30, f.ymax - 4 * dy);
    painter->rotate(270);
    painter->drawText(0, 0, QStringLiteral("Angle 2"));
    painter->restore();
}

void plotWindow::plot_surface(QPainter* painter, const Frame& f, double drangex, double drangey,
                              const double xform[4][4])
{
    auto p = [&](int i, int j) {
        return project(box_x(i), box_y(j), box_z(a[i][j]), f, drangex, drangey, xform);
    };
    for (int i = 0; i < nxpts; ++i)
        for (int j = 0; j + 1 < nypts; ++j)
            painter->drawLine(p(i, j), p(i, j + 1));
    for (int j = 0; j < nypts; ++j)
        for (int i = 0; i + 1 < nxpts; ++i)
            painter->drawLine(p(i, j), p(i + 1, j));
}

// ------------------------------------------------------------------ dialog

plotWindowDialog::plotWindowDialog(QWidget* parent, Fixed* f, int plotType)
    : QDialog(parent), plotTypeNew(plotType), fixed(f)
{
    plot = new plotWindow(this, fixed, plotType);
    OKButton = new QPushButton(QStringLiteral("Close"), this);
    PrintButton = new QPushButton(QStringLiteral("Print"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PrintButton);
    buttons->addWidget(OKButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plot);
    layout->addLayout(buttons);
    connect(PrintButton, &QPushButton::clicked, this, &plotWindowDialog::printWindow);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void plotWindowDialog::set_plot_type(int ia)
{
    plotTypeNew = ia;
    plot->set_type(ia);
    plot->load();
    plot->update();
}

void plotWindowDialog::printWindow()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    print_to(&printer);
}

void plotWindowDialog::print_to(QPrinter* printer)
{
    QPainter painter(printer);
    const int keepX = plot->plotXmax, keepY = plot->plotYmax;
    plot->plotXmax = painter.viewport().width() - 1;
    plot->plotYmax = painter.viewport().height();
    plot->paint_window(&painter);
    plot->plotXmax = keepX;
    plot->plotYmax = keepY;
}
