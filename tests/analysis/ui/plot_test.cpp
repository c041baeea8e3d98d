// The scan plot: what each type reads from the constraints store, its axis
// labels, the line plot, the contour map's pens inside the frame, the
// surface's box corners, ranges of zero, and printing to a PDF file.

#include "analysis/ui/plotWindow.h"
#include "model/fix.h"
#include "support/gui_app.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage paint(plotWindow* w, int width, int height)
{
    w->resize(width, height);
    w->plotXmin = w->plotYmin = 0;
    w->plotXmax = width - 1;
    w->plotYmax = height - 1;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    w->paint_window(&p);
    p.end();
    return img;
}

// A two-torsion grid with a round well at (i0, j0).
void well_grid(Fixed& f, int start, int stop, int step, double i0, double j0)
{
    f.set_fixed_tor_data(0, 1, 2, 3, start, stop, step);
    f.set_fixed_tor_data(1, 2, 3, 4, start, stop, step);
    const int n = (stop - start) / step + 1;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            f.set_ddrive_data(start + i * step, start + j * step,
                              (i - i0) * (i - i0) + (j - j0) * (j - j0));
}

TEST(ScanPlot, OneTorsionAxesFromMinus180To180)
{
    Fixed f;
    for (int k = 0; k < 13; ++k)
        f.set_ddrive_data(-180 + 30 * k, 0, 3.0 + std::cos(k * M_PI / 6));
    plotWindowDialog d(nullptr, &f, 0);
    plotWindow* w = d.get_plot();
    EXPECT_EQ(w->start_angle1(), -180);
    EXPECT_EQ(w->end_angle1(), 180);
    EXPECT_EQ(w->x_labels(), QStringList({"-180", "-144", "-108", "-72", "-36", "0", "36", "72",
                                          "108", "144", "180"}));
    const QImage img = paint(w, 400, 300);
    // The frame (59..339 x 44..254) and a black curve inside it.
    EXPECT_EQ(img.pixelColor(200, 44), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(59, 150), QColor(Qt::black));
    int inside = 0;
    for (int x = 61; x < 338; ++x)
        for (int y = 46; y < 253; ++y)
            if (img.pixelColor(x, y) == QColor(Qt::black))
                ++inside;
    EXPECT_GT(inside, 200);
}

TEST(ScanPlot, EnergyLabelsRunFromTheLowestToTheHighestEnergy)
{
    // The curve's bottom is the lowest energy and its top the highest; the
    // labels give both exactly, whatever the size of the range.
    struct Range {
        double low, high;
        QStringList labels;
    };
    for (const Range& r :
         {Range{2.7, 12.7, {"2.7", "3.7", "4.7", "5.7", "6.7", "7.7", "8.7", "9.7", "10.7", "11.7", "12.7"}},
          Range{-41.38, -40.88, {"-41.380", "-41.330", "-41.280", "-41.230", "-41.180", "-41.130",
                                 "-41.080", "-41.030", "-40.980", "-40.930", "-40.880"}},
          Range{100.0, 300.0, {"100", "120", "140", "160", "180", "200", "220", "240", "260", "280", "300"}}}) {
        Fixed f;
        f.set_ddrive_data(0, 0, r.low);
        f.set_ddrive_data(30, 0, r.high);
        plotWindowDialog d(nullptr, &f, 0);
        EXPECT_EQ(d.get_plot()->energy_labels(), r.labels);
    }
}

TEST(ScanPlot, ZeroRangesDrawAtMidHeight)
{
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        Fixed f;
        for (int k = 0; k < n; ++k)
            f.set_scan_dist_data(1.5, 0.0, 4.0);  // equal distances and energies
        plotWindowDialog d(nullptr, &f, 4);
        const QImage img = paint(d.get_plot(), 400, 300);
        // The frame is drawn; no pixel of the curve lies off its middle row.
        EXPECT_EQ(img.pixelColor(200, 44), QColor(Qt::black));
        for (int y = 46; y < 253; ++y)
            if (y != 149) {
                EXPECT_NE(img.pixelColor(199, y), QColor(Qt::black)) << y;
            }
        EXPECT_EQ(img.pixelColor(199, 149) == QColor(Qt::black), n > 1);
    }
}

TEST(ScanPlot, TypeChangeLoadsTheGrid)
{
    Fixed f;
    f.set_fixed_tor_data(0, 1, 2, 3, 0, 360, 30);
    f.set_fixed_tor_data(1, 2, 3, 4, 0, 180, 30);
    for (int k = 0; k < 13 * 7; ++k)
        f.set_ddrive_data(30 * (k / 7), 30 * (k % 7), k);
    plotWindowDialog d(nullptr, &f, 0);
    d.set_plot_type(1);
    plotWindow* w = d.get_plot();
    ASSERT_EQ(w->grid_x(), 13);
    ASSERT_EQ(w->grid_y(), 7);
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 7; ++j) {
            EXPECT_EQ(w->grid(i, j), i * 7 + j);
        }
}

TEST(ContourPlot, FourPensInsideTheFrameAndNoneOutside)
{
    Fixed f;
    well_grid(f, 0, 180, 15, 5.3, 6.7);
    plotWindowDialog d(nullptr, &f, 1);
    const QImage img = paint(d.get_plot(), 600, 600);
    const QColor pens[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow};
    // Frame 89..509 x 89..509.
    for (const QColor& c : pens) {
        int inside = 0, outside = 0;
        for (int x = 0; x < 600; ++x)
            for (int y = 0; y < 600; ++y) {
                if (img.pixelColor(x, y) != c)
                    continue;
                if (x >= 89 && x <= 509 && y >= 89 && y <= 509)
                    ++inside;
                else
                    ++outside;
            }
        EXPECT_GT(inside, 20) << c.name().toStdString();
        EXPECT_EQ(outside, 0) << c.name().toStdString();
    }
}

TEST(ContourPlot, FlatAndTinyGridsDrawNoContours)
{
    struct Case {
        int stop1, stop2;
        bool flat;
    } cases[] = {{0, 90, false}, {180, 180, true}};
    for (const Case& c : cases) {
        Fixed f;
        f.set_fixed_tor_data(0, 1, 2, 3, 0, c.stop1, 90);
        f.set_fixed_tor_data(1, 2, 3, 4, 0, c.stop2, 90);
        for (int k = 0; k < 9; ++k)
            f.set_ddrive_data(0, 0, c.flat ? 5.0 : k);
        plotWindowDialog d(nullptr, &f, 1);
        const QImage img = paint(d.get_plot(), 300, 300);
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 300; ++y) {
                const QColor p = img.pixelColor(x, y);
                for (const QColor& pen : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green),
                                          QColor(Qt::yellow)})
                    ASSERT_NE(p, pen) << x << " " << y;
            }
    }
}

TEST(ContourPlot, LongGridBeyondAThousandPoints)
{
    Fixed f;
    f.set_fixed_tor_data(0, 1, 2, 3, 0, 1100, 1);
    f.set_fixed_tor_data(1, 2, 3, 4, 0, 1, 1);
    for (int i = 0; i <= 1100; ++i)
        for (int j = 0; j < 2; ++j)
            f.set_ddrive_data(i, j, std::sin(i * 0.05) + j);
    plotWindowDialog d(nullptr, &f, 1);
    EXPECT_EQ(d.get_plot()->grid_x(), 1101);
    paint(d.get_plot(), 400, 300);  // no write past the boundary flags
}

TEST(SurfacePlot, BoxCornersOfAThousandPixelWidget)
{
    Fixed f;
    well_grid(f, 0, 180, 30, 3, 3);
    plotWindowDialog d(nullptr, &f, 2);
    plotWindow* w = d.get_plot();
    paint(w, 1000, 1000);
    const struct {
        double x, y, z;
        QPoint at;
    } corners[] = {{0, 0, 0, {297, 662}}, {1, 0, 0, {802, 662}}, {1, 0, 1, {745, 6}},
                   {0, 0, 1, {240, 6}},   {0, 1, 0, {175, 967}}, {0, 1, 1, {118, 312}}};
    for (const auto& c : corners) {
        EXPECT_EQ(w->surface_point(c.x, c.y, c.z), c.at) << c.x << c.y << c.z;
    }
}

TEST(SurfacePlot, NegativeStepMeshLiesInTheBox)
{
    Fixed f;
    well_grid(f, 180, -180, -60, 3, 3);
    plotWindowDialog d(nullptr, &f, 2);
    plotWindow* w = d.get_plot();
    ASSERT_EQ(w->grid_x(), 7);
    // From the start angle at 0 to the stop angle at 1, like the labels.
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(w->mesh_point(i, 0).x(), i / 6.0, 1e-9);
        EXPECT_NEAR(w->mesh_point(0, i).y(), i / 6.0, 1e-9);
    }
    paint(w, 500, 500);
}

TEST(ScanPlot, PrintsToPdfAndLeavesTheScreenPlot)
{
    Fixed f;
    for (int k = 0; k < 5; ++k)
        f.set_scan_angle_data(100 + 10 * k, (k - 2) * (k - 2));
    plotWindowDialog d(nullptr, &f, 6);
    plotWindow* w = d.get_plot();
    const QImage before = paint(w, 400, 300);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("plot.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    d.print_to(&printer);
    EXPECT_EQ(w->plotXmax, 399);
    EXPECT_EQ(w->plotYmax, 299);
    QImage after(400, 300, QImage::Format_RGB32);
    after.fill(Qt::white);
    QPainter p(&after);
    w->paint_window(&p);
    p.end();
    EXPECT_EQ(before, after);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 1000);
}

}  // namespace
