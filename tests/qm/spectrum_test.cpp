// Spectra on their grids: the broadened IR and VCD bands, NMR counts and UV
// bands against their closed forms, lines outside the grid, and the CSV form.

#include "qm/spectrum.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

TEST(Spectrum, SingleLinesAgainstTheirClosedForms)
{
    // One IR mode at 1000.6 cm-1: point 1000 is the peak and point 1004
    // holds 16 / 32 of it.
    std::vector<double> ir = spectrum::prepare_ir_spectrum({1000.6}, {5.0});
    ASSERT_EQ(ir.size(), 4000u);
    EXPECT_NEAR(ir[1000], spectrum::ir_scale() * 5.0 * 4 / 16, 1e-9 * ir[1000]);
    spectrum::normalise(ir, spectrum::IR);
    EXPECT_DOUBLE_EQ(ir[1000], 1.0);
    EXPECT_NEAR(ir[1004], 16.0 / 32, 1e-12);
    // Band heights follow the intensities, wherever the bands lie: a band of
    // 0.368 of the strongest intensity stands at 0.368 of its height.
    std::vector<double> two = spectrum::prepare_ir_spectrum({980.0, 3000.0}, {0.368, 1.0});
    spectrum::normalise(two, spectrum::IR);
    EXPECT_NEAR(two[980], 0.368, 1e-4);
    EXPECT_NEAR(two[3000], 1.0, 1e-9);

    // NMR: 30.2 and 30.9 share point 30; 31.5 alone gives half of it.
    std::vector<double> nmr = spectrum::prepare_nmr_spectrum({30.2, 30.9, 31.5});
    ASSERT_EQ(nmr.size(), 200u);
    spectrum::normalise(nmr, spectrum::NMR);
    EXPECT_DOUBLE_EQ(nmr[30], 1.0);
    EXPECT_DOUBLE_EQ(nmr[31], 0.5);

    // UV: one excitation at 400 nm; e^-1 where |1/l - 1/400| * 12398.4 = 1.
    std::vector<double> uv = spectrum::prepare_uv_spectrum({400.0}, {0.5});
    ASSERT_EQ(uv.size(), 500u);
    spectrum::normalise(uv, spectrum::UV);
    EXPECT_DOUBLE_EQ(uv[100], 1.0);
    // An excitation placed so that 400 nm lies exactly where
    // |1/l - 1/l(t)| * 12398.4 = 1: the band there is e^-1 of its height.
    const double lt = 1.0 / (1.0 / 400.0 - 1.0 / 12398.4);
    const std::vector<double> band = spectrum::prepare_uv_spectrum({lt}, {0.5});
    EXPECT_NEAR(band[100] / (0.5 * 12398.4 * 130629740.0), std::exp(-1.0), 1e-9);

    // VCD: +2 at 1000 and -1 at 2000 stand at about +0.5 and -0.5.
    std::vector<double> vcd = spectrum::prepare_vcd_spectrum({1000.0, 2000.0}, {2.0, -1.0});
    const spectrum::Range r = spectrum::normalise(vcd, spectrum::VCD);
    EXPECT_GT(r.max_amp, 0.0);
    EXPECT_LT(r.min_amp, 0.0);
    EXPECT_NEAR(vcd[1000], 0.5, 0.002);
    EXPECT_NEAR(vcd[2000], -0.5, 0.002);
}

// The sum over the points that hold lines is the full sum over the grid.
TEST(Spectrum, BroadeningEqualsTheFullSum)
{
    const std::vector<double> f = {512.3, 1200.9, 1201.1, 1750.0, 3050.5, 3999.9};
    const std::vector<double> a = {12.0, 3.5, 7.25, 40.0, 22.0, 1.0};
    const std::vector<double> s = spectrum::prepare_ir_spectrum(f, a);
    std::vector<double> line(4000, 0.0);
    for (std::size_t k = 0; k < f.size(); ++k)
        line[static_cast<std::size_t>(f[k])] += a[k];
    for (int i : {0, 1, 511, 512, 1201, 2000, 3050, 3999}) {
        double sum = 0.0;
        for (int j = 0; j < 4000; ++j)
            sum += line[j] * 4.0 / ((i - j) * (i - j) + 16.0);
        EXPECT_DOUBLE_EQ(s[i], spectrum::ir_scale() * sum) << i;
    }
}

TEST(Spectrum, LinesOutsideTheGridAreLeftOut)
{
    // An imaginary mode, one at 4000 and one far above.
    const std::vector<double> ir = spectrum::prepare_ir_spectrum({-1.5, -0.5, 4000.0, 9000.0}, {9, 9, 9, 9});
    // -0.5 would truncate to point 0 but is an imaginary mode all the same.
    for (double v : ir)
        EXPECT_EQ(v, 0.0);
    const std::vector<double> nmr = spectrum::prepare_nmr_spectrum({-3.0, 200.0, 250.7, 12.5});
    double total = 0.0;
    for (double v : nmr)
        total += v;
    EXPECT_EQ(total, 1.0);
    EXPECT_EQ(nmr[12], 1.0);
}

TEST(Spectrum, FlatSpectraStayAsTheyAre)
{
    std::vector<double> vcd = spectrum::prepare_vcd_spectrum({1000.0}, {0.0});
    const spectrum::Range r = spectrum::normalise(vcd, spectrum::VCD);
    EXPECT_EQ(r.max_amp, 0.0);
    EXPECT_EQ(r.min_amp, 0.0);
    for (double v : vcd)
        EXPECT_EQ(v, 0.0);
}

TEST(Spectrum, CsvFile)
{
    QTemporaryDir dir;
    std::vector<double> ir = spectrum::prepare_ir_spectrum({1000.6}, {5.0});
    spectrum::normalise(ir, spectrum::IR);
    const std::string path = (dir.path() + "/ir.csv").toStdString();
    QString why;
    ASSERT_TRUE(spectrum::write_csv_file(path, ir, spectrum::IR, &why));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4000);
    EXPECT_EQ(lines[0], "    0.0000,     0.0000");
    EXPECT_EQ(lines[1004], " 1004.0000,     0.5000");

    std::vector<double> uv = spectrum::prepare_uv_spectrum({400.0}, {0.5});
    spectrum::normalise(uv, spectrum::UV);
    ASSERT_TRUE(spectrum::write_csv_file(path, uv, spectrum::UV, &why));
    QFile g(QString::fromStdString(path));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g.readLine().startsWith("  300.0000, "));

    // A file that cannot be written is reported.
    why.clear();
    EXPECT_FALSE(spectrum::write_csv_file((dir.path() + "/no/such/dir/x.csv").toStdString(), uv,
                                          spectrum::UV, &why));
    EXPECT_FALSE(why.isEmpty());
}
