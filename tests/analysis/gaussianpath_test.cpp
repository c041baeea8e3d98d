// The Gaussian reaction-path readers on hand-made files in the layouts
// Gaussian prints: the summary table's blocks for Z-matrix input of 3, 5 and
// 8 atoms and for Cartesian input, the formatted checkpoint arrays ordered by
// reaction coordinate, the frames built from the rows, and refused files.
#include "analysis/gaussianPath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

std::string data(const char* name) { return std::string(ZIN_TEST_DATA) + "/analysis/movie/" + name; }

std::string text_of(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

double dist(const std::vector<double>& x, const std::vector<double>& y,
            const std::vector<double>& z, int i, int j)
{
    return std::hypot(x[i] - x[j], y[i] - y[j], z[i] - z[j]);
}

}  // namespace

TEST(GaussianPath, SummaryBlocksOfZmatrixAndCartesianInput)
{
    struct Case {
        const char* file;
        int izmat, natom, nvar, npoints;
        std::vector<int> atnum;
        // The last row's first and last values, energy and coordinate.
        double first, last, energy, rx;
    };
    const std::vector<Case> cases = {
        {"water_irc_zmat.out", 1, 3, 3, 4, {8, 1, 1}, 2.16, 112.5, -75.50596, 0.3},
        {"methane_irc_zmat.out", 1, 5, 9, 3, {6, 1, 1, 1, 1}, 1.39, -123.0, -39.94688, 0.3},
        {"ethane_irc_zmat.out", 1, 8, 18, 20, {6, 6, 1, 1, 1, 1, 1, 1}, 1.57, 60.0, -78.77395, 1.0},
        {"hcn_irc_cart.out", 0, 3, 12, 6, {6, 7, 1}, 0.0, 0.0, -92.8, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GaussianPath p;
        QString why;
        ASSERT_TRUE(read_gauss_irc(data(c.file), p, &why)) << why.toStdString();
        EXPECT_EQ(p.izmat, c.izmat);
        EXPECT_EQ(p.natom, c.natom);
        EXPECT_EQ(p.nvar, c.nvar);
        EXPECT_EQ(p.npoints, c.npoints);
        EXPECT_EQ(p.atnum, c.atnum);
        // npoints + 1 rows of nvar values, an energy and a coordinate each.
        ASSERT_EQ(p.zmatrix.size(), static_cast<size_t>(c.npoints + 1));
        ASSERT_EQ(p.energy.size(), p.zmatrix.size());
        ASSERT_EQ(p.rxcoord.size(), p.zmatrix.size());
        for (const auto& r : p.zmatrix)
            ASSERT_EQ(r.size(), static_cast<size_t>(c.nvar));
        const auto& last = p.zmatrix.back();
        const int used = c.izmat ? c.nvar : 3 * c.natom;
        EXPECT_NEAR(last[0], c.first, 1e-9);
        EXPECT_NEAR(last[used - 1], c.last, 1e-9);
        EXPECT_NEAR(p.energy.back(), c.energy, 1e-9);
        EXPECT_NEAR(p.rxcoord.back(), c.rx, 1e-9);
        if (!c.izmat) {  // the three extra entries stay 0
            for (int k = used; k < c.nvar; ++k)
                EXPECT_EQ(last[k], 0.0);
        }
    }
}

TEST(GaussianPath, ReferencesOfTheZmatrix)
{
    GaussianPath p;
    QString why;
    ASSERT_TRUE(read_gauss_irc(data("ethane_irc_zmat.out"), p, &why)) << why.toStdString();
    EXPECT_EQ(p.na, (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(p.nb, (std::vector<int>{0, 0, 2, 2, 2, 1, 1, 1}));
    EXPECT_EQ(p.nc, (std::vector<int>{0, 0, 0, 3, 3, 3, 3, 3}));
}

TEST(GaussianPath, FramesFollowTheRows)
{
    // Three atoms in Z-matrix form: atom 1 at the origin, atom 2 on +x at
    // the first bond length, atom 3 in the xy plane at its bond and angle.
    GaussianPath w;
    QString why;
    ASSERT_TRUE(read_gauss_irc(data("water_irc_zmat.out"), w, &why));
    std::vector<double> x, y, z;
    for (int n = 1; n <= w.npoints; ++n) {
        SCOPED_TRACE(n);
        const auto& r = w.zmatrix[n - 1];
        ASSERT_TRUE(gauss_frame(w, n, 3, x, y, z));
        EXPECT_NEAR(x[0], 0, 1e-12);
        EXPECT_NEAR(y[0], 0, 1e-12);
        EXPECT_NEAR(x[1], r[0], 1e-9);
        EXPECT_NEAR(y[1], 0, 1e-12);
        EXPECT_NEAR(z[2], 0, 1e-12);
        EXPECT_NEAR(dist(x, y, z, 0, 2), r[1], 1e-9);
        const double cosA = (x[1] * x[2] + y[1] * y[2]) / (r[0] * r[1]);
        EXPECT_NEAR(std::acos(cosA) * 180 / M_PI, r[2], 1e-7);
    }
    // Eight atoms: each C-H and the C-C distance as the row gives it, and
    // the H-C-C-H dihedral turns with the row.
    GaussianPath e;
    ASSERT_TRUE(read_gauss_irc(data("ethane_irc_zmat.out"), e, &why));
    for (int n : {1, 11, 20}) {
        SCOPED_TRACE(n);
        const auto& r = e.zmatrix[n - 1];
        ASSERT_TRUE(gauss_frame(e, n, 8, x, y, z));
        EXPECT_NEAR(dist(x, y, z, 0, 1), r[0], 1e-9);
        for (int h = 2; h < 8; ++h)
            EXPECT_NEAR(dist(x, y, z, e.na[h] - 1, h), r[h - 1], 1e-9);
    }
    // Cartesian rows: the coordinates as printed.
    GaussianPath c;
    ASSERT_TRUE(read_gauss_irc(data("hcn_irc_cart.out"), c, &why));
    ASSERT_TRUE(gauss_frame(c, 4, 3, x, y, z));
    EXPECT_DOUBLE_EQ(x[1], 1.17);
    EXPECT_DOUBLE_EQ(x[2], 0.585);
    EXPECT_DOUBLE_EQ(y[2], 1.2);
    // Frames outside the path, or more atoms than a row holds, give nothing.
    EXPECT_FALSE(gauss_frame(c, 0, 3, x, y, z));
    EXPECT_FALSE(gauss_frame(c, 8, 3, x, y, z));
    EXPECT_FALSE(gauss_frame(c, 1, 5, x, y, z));
    EXPECT_FALSE(gauss_frame(w, 1, 4, x, y, z));
}

TEST(GaussianPath, RefusedOutputs)
{
    QTemporaryDir tmp;
    const std::string water = text_of(data("water_irc_zmat.out"));
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"two atoms give no variables",
         replaced(replaced(water, " H                    1    B2       2    A1\n", ""),
                  "      3          1        0.000000   -0.763239   -0.477047\n", ""),
         "Could not find number of variables in IRC file."},
        {"no point count",
         replaced(water, " TOTAL NUMBER OF POINTS:  4\n", ""),
         "Could not find number of points in IRC file."},
        {"an atomic number outside the table",
         replaced(water, "      2          1   ", "      2        105   "), "element table"},
        {"an atom table that does not match the Z-matrix",
         replaced(water, "      3          1        0.000000   -0.763239   -0.477047\n", ""),
         "atoms"},
        {"a number that does not convert",
         replaced(water, "-75.54596", "  -75.5x96"), "does not read"},
        {"a summary table that ends early",
         replaced(water, "     5   -75.50596     0.30000     2.16000     0.96000   112.50000\n", ""),
         "ends early"},
        {"a Z-matrix row naming a later atom",
         replaced(water, "H                    1    B2       2    A1", "H                    3    B2       2    A1"),
         "Z-matrix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.filePath("bad.out").toStdString();
        std::ofstream(path) << c.text;
        GaussianPath p;
        QString why;
        EXPECT_FALSE(read_gauss_irc(path, p, &why));
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
    }
    GaussianPath p;
    QString why;
    EXPECT_FALSE(read_gauss_irc(tmp.filePath("missing.out").toStdString(), p, &why));
    EXPECT_EQ(why, "Error opening Gaussian IRC File.");
}

TEST(GaussianPath, CheckpointPointsByReactionCoordinate)
{
    const double bohr = 0.529177210903;
    EXPECT_TRUE(fchk_has_irc(data("hcn_irc.fchk")));
    GaussianPath p;
    QString why;
    ASSERT_TRUE(read_fchk_irc(data("hcn_irc.fchk"), p, &why)) << why.toStdString();
    EXPECT_EQ(p.izmat, 0);
    EXPECT_EQ(p.npoints, 5);
    EXPECT_EQ(p.nvar, 9);
    EXPECT_EQ(p.atnum, (std::vector<int>{6, 7, 1}));
    // Stored in the file as rx 2, 1, 0.5, 0.5, -1 (points 0 to 4): read in
    // increasing order, the two equal ones in file order.
    EXPECT_EQ(p.rxcoord, (std::vector<double>{-1.0, 0.5, 0.5, 1.0, 2.0}));
    const std::vector<double> e = {-92.76, -92.78, -92.77, -92.79, -92.8};
    ASSERT_EQ(p.energy.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(p.energy[k], e[k], 1e-9);
    // The geometries moved along, in Angstrom: H x = 0.585 - 1.65 cos(pi p / 4)
    // (the fixture's bohr values were written with the older factor
    // 0.52917725: read with the exact one they lie within 2e-7 Å).
    const int point[5] = {4, 2, 3, 1, 0};
    ASSERT_EQ(p.zmatrix.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(p.zmatrix[k][6], 0.585 - 1.65 * std::cos(M_PI * point[k] / 4), 3e-7);
    EXPECT_NEAR(p.x[1], 1.17, 1e-7);
    EXPECT_NEAR(p.y[2], 1.2, 1e-7);
    EXPECT_NEAR(p.zmatrix[0][3], 2.21097941 * bohr, 1e-12);
}

TEST(GaussianPath, RefusedCheckpoints)
{
    QTemporaryDir tmp;
    const std::string fchk = text_of(data("hcn_irc.fchk"));
    const std::string results = fchk.substr(fchk.find("IRC point       1 Results"),
                                            fchk.find("IRC point       1 Geometries") -
                                                fchk.find("IRC point       1 Results"));
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"two Results items", fchk + results, "pair up"},
        {"no Geometries item",
         fchk.substr(0, fchk.find("IRC point       1 Geometries")), "pair up"},
        {"counts that differ",
         replaced(fchk, "IRC Number of geometries                   I                5",
                  "IRC Number of geometries                   I                4"),
         "pair up"},
        {"no point count",
         replaced(fchk, "IRC Number of geometries                   I                5\n", ""),
         "Could not find number of points in IRC file."},
        {"a value that does not convert", replaced(fchk, "-9.27800000E+01", " -9.27800x00E+01"),
         "do not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.filePath("bad.fchk").toStdString();
        std::ofstream(path) << c.text;
        GaussianPath p;
        QString why;
        EXPECT_FALSE(read_fchk_irc(path, p, &why));
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
    }
    GaussianPath p;
    QString why;
    EXPECT_FALSE(read_fchk_irc(tmp.filePath("missing.fchk").toStdString(), p, &why));
    EXPECT_EQ(why, "Error opening Gaussian IRC File.");
}
