// The van der Waals surface of the surface panel: the grid and its surface
// against the geometry of spheres, closedness, the cell list against the
// all-atom loop, colours, and areas 1.4 A outside the spheres against
// FreeSASA's solvent-accessible areas with a 1.4 A probe.
#include "orbitals/vdwSurface.h"

#include "model/elements.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace {

testmol::Mol caffeine()
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/app/caffeine.sdf");
    std::stringstream ss;
    ss << in.rdbuf();
    return testmol::parse_mol(ss.str());
}

// FreeSASA's total solvent-accessible area with the program's own radii
// (given as occupancies) and a 1.4 A probe; < 0 when it cannot run.
double freesasa_area(const Atom& atom, const QString& dir)
{
    const QString pdb = dir + "/mol.pdb";
    {
        std::ofstream out(pdb.toStdString());
        for (int i = 0; i < atom.get_natom(); ++i) {
            const std::string el = get_element_name(atom.get_atomnum(i));
            char line[100];
            std::snprintf(line, sizeof line,
                          "HETATM%5d %-4s MOL A   1    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s\n",
                          i + 1, (el + std::to_string(i + 1)).substr(0, 4).c_str(),
                          atom.get_x(i), atom.get_y(i), atom.get_z(i),
                          get_element_vdwradius(atom.get_atomnum(i)), 0.0, el.c_str());
            out << line;
        }
        out << "END\n";
    }
    QProcess p;
    p.start(QStringLiteral("freesasa"),
            {"--radius-from-occupancy", "--hetatm", "--hydrogen", "--probe-radius=1.4",
             "--shrake-rupley", "--resolution=20000", pdb});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1.0;
    std::istringstream out(p.readAllStandardOutput().toStdString());
    std::string line;
    while (std::getline(out, line))
        if (line.rfind("Total", 0) == 0) {
            const auto colon = line.find(':');
            return std::stod(line.substr(colon + 1));
        }
    return -1.0;
}

// Triangle edges of the strips (vertex positions rounded to 1e-6 A) with the
// number of triangles using each.
std::map<std::tuple<long, long, long, long, long, long>, int> edge_use(const VdwSurface& s)
{
    auto key = [&](size_t v) {
        return std::make_tuple(std::lround(s.px[v] * 1e6), std::lround(s.py[v] * 1e6),
                               std::lround(s.pz[v] * 1e6));
    };
    std::map<std::tuple<long, long, long, long, long, long>, int> use;
    size_t start = 0;
    for (int n : s.poly) {
        for (int t = 0; t + 2 < n; ++t) {
            const size_t v[3] = {start + t, start + t + 1, start + t + 2};
            const auto a = key(v[0]), b = key(v[1]), c = key(v[2]);
            if (a == b || b == c || a == c)
                continue;  // a degenerate triangle of a strip
            for (auto [p, q] : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(a, c)}) {
                if (q < p)
                    std::swap(p, q);
                ++use[std::tuple_cat(p, q)];
            }
        }
        start += n;
    }
    return use;
}

}  // namespace

struct VdwSurfaceTest : ::testing::Test, StoreFixture {
    VdwSurface surf;
    bool build(double spacing, double iso)
    {
        QString why;
        if (!surf.compute_grid(*atom, spacing, iso * iso, &why))
            return false;
        surf.generate(iso * iso);
        return true;
    }
};

TEST_F(VdwSurfaceTest, OneAtomAtZeroIsItsSphere)
{
    atom->make_atom("C", 0.3, -0.2, 0.1);
    const double r = get_element_vdwradius(6);
    ASSERT_TRUE(build(0.5, 0.0));
    ASSERT_GT(surf.px.size(), 100u);
    for (size_t v = 0; v < surf.px.size(); ++v) {
        const double d = std::hypot(surf.px[v] - 0.3, surf.py[v] + 0.2, surf.pz[v] - 0.1);
        ASSERT_NEAR(d, r, 0.02) << v;
        // Normals point out of the sphere.
        const double dot = (surf.ax[v] * (surf.px[v] - 0.3) + surf.ay[v] * (surf.py[v] + 0.2) +
                            surf.az[v] * (surf.pz[v] - 0.1)) / d;
        ASSERT_GT(dot, 0.95) << v;
    }
    // A sphere's area, within the grid's error.
    EXPECT_NEAR(surf.area(), 4.0 * M_PI * r * r, 0.03 * 4.0 * M_PI * r * r);
}

TEST_F(VdwSurfaceTest, NegativeIsoValueGivesTheSurfaceOfItsSize)
{
    testmol::add_to_store(*atom, testmol::load_mol("water"));
    ASSERT_TRUE(build(0.5, 0.5));
    const std::vector<double> plus = surf.px;
    ASSERT_TRUE(build(0.5, -0.5));
    EXPECT_EQ(surf.px, plus);
}

TEST_F(VdwSurfaceTest, SurfacesAreClosedAndTheCellListMatchesEveryAtom)
{
    const std::vector<std::pair<const char*, testmol::Mol>> mols = {
        {"water", testmol::load_mol("water")},
        {"benzene", testmol::load_mol("benzene")},
        {"caffeine", caffeine()}};
    for (const auto& [name, m] : mols)
        for (double iso : {0.0, 1.0, std::sqrt(1.4)}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(iso));
            atom->init();
            testmol::add_to_store(*atom, m);
            ASSERT_TRUE(build(0.35, iso));
            ASSERT_FALSE(surf.poly.empty());
            for (const auto& [edge, n] : edge_use(surf))
                ASSERT_NE(n, 1) << "an open edge";
            VdwSurface all;
            QString why;
            ASSERT_TRUE(all.compute_grid(*atom, 0.35, iso * iso, &why, true));
            all.generate(iso * iso);
            EXPECT_EQ(all.poly, surf.poly);
            EXPECT_EQ(all.px, surf.px);
            EXPECT_EQ(all.ay, surf.ay);
        }
}

TEST_F(VdwSurfaceTest, AreaOutsideTheSpheresMatchesFreesasa)
{
    if (QStandardPaths::findExecutable("freesasa").isEmpty())
        GTEST_SKIP() << "freesasa is not installed";
    QTemporaryDir dir;
    const std::vector<std::pair<const char*, testmol::Mol>> mols = {
        {"water", testmol::load_mol("water")},
        {"benzene", testmol::load_mol("benzene")},
        {"caffeine", caffeine()}};
    for (const auto& [name, m] : mols) {
        SCOPED_TRACE(name);
        atom->init();
        testmol::add_to_store(*atom, m);
        const double ref = freesasa_area(*atom, dir.path());
        ASSERT_GT(ref, 0.0);
        ASSERT_TRUE(build(0.35, std::sqrt(1.4)));
        EXPECT_NEAR(surf.area(), ref, 0.02 * ref);
    }
}

TEST_F(VdwSurfaceTest, ColoursByNothingAtomAndCharge)
{
    testmol::add_to_store(*atom, caffeine());
    ASSERT_TRUE(build(0.5, 0.0));
    surf.map_atom_colors(*atom);
    for (size_t v = 0; v < surf.px.size(); v += 7) {
        int best = 0;
        double bd = 1e300;
        for (int a = 0; a < atom->get_natom(); ++a) {
            const double d = std::hypot(surf.px[v] - atom->get_x(a), surf.py[v] - atom->get_y(a),
                                        surf.pz[v] - atom->get_z(a));
            if (d < bd) {
                bd = d;
                best = a;
            }
        }
        double r, g, b;
        atom->get_atom_colorF(atom->get_atomnum(best) - 1, r, g, b);
        ASSERT_EQ(surf.pr[v], r);
        ASSERT_EQ(surf.pg[v], g);
        ASSERT_EQ(surf.pb[v], b);
    }
    // Without charges the potential is flat: the surface stays blue.
    for (int a = 0; a < atom->get_natom(); ++a)
        atom->set_charge(a, 0.0);
    surf.map_nothing_colors();
    surf.map_charge_colors(*atom);
    for (size_t v = 0; v < surf.px.size(); ++v)
        ASSERT_TRUE(surf.pr[v] == 0.0 && surf.pg[v] == 0.0 && surf.pb[v] == 1.0);
}

TEST_F(VdwSurfaceTest, EmptyStoreAndOversizedGrid)
{
    QString why;
    ASSERT_TRUE(surf.compute_grid(*atom, 0.5, 0.0, &why));
    surf.generate(0.0);
    EXPECT_TRUE(surf.poly.empty());
    atom->make_atom("C", 0.0, 0.0, 0.0);
    atom->make_atom("C", 500.0, 500.0, 500.0);
    EXPECT_FALSE(surf.compute_grid(*atom, 0.18, 0.0, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(surf.compute_grid(*atom, 0.0, 0.0, &why));
}
