// The analytical surface calculator on real molecules and proteins, against
// FreeSASA's Lee-Richards areas (run here on the same atoms and radii) and
// grid-counted volumes of the union of the atom spheres
// (tests/data/analysis/grid_volumes.txt, made by tools/surface_reference.py).

#include "geometry/connolly.h"

#include "model/atom.h"
#include "model/elements.h"
#include "support/store_fixture.h"
#include "support/surface_sites.h"
#include "support/testmol.h"


#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(ZIN_TEST_DATA) + "/analysis/";

using surface_sites::Site;

struct Result {
    double area = 0.0, volume = 0.0;
    bool complete = false;
    Connolly::Counts counts{};
};

Result surface(const std::vector<Site>& sites, int mode, double probe)
{
    StoreFixture s;
    surface_sites::add_to_store(*s.atom, sites);
    Result r;
    Connolly c(s.atom.get(), mode, probe, &r.area, &r.volume);
    r.complete = c.complete();
    r.counts = c.counts();
    return r;
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<Site> load_molecule(const std::string& name)
{
    const testmol::Mol mol = testmol::parse_mol(read_text(kData + "molecules/" + name + ".mol"));
    std::vector<Site> sites;
    for (const testmol::AtomRow& a : mol.atoms)
        sites.push_back({get_element_number(a.symbol), a.x, a.y, a.z});
    return sites;
}

std::vector<Site> load_pdb(const std::string& path) { return surface_sites::read_pdb(path); }

using surface_sites::freesasa_area;
using surface_sites::freesasa_program;
using surface_sites::rounded;

struct GridVolumes {
    double vdw, accessible;
};

std::map<std::string, GridVolumes> grid_volumes()
{
    std::map<std::string, GridVolumes> rows;
    std::istringstream in(read_text(kData + "grid_volumes.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        std::string name;
        GridVolumes g{};
        ls >> name >> g.vdw >> g.accessible;
        rows[name] = g;
    }
    return rows;
}

double rel(double a, double b) { return std::fabs(a / b - 1.0); }

// A rotation about a slanted axis and a shift; every row of atoms renumbered.
std::vector<Site> turned(const std::vector<Site>& sites)
{
    const double l = std::sqrt(14.0);
    const double ax[3] = {1 / l, 2 / l, 3 / l}, th = 1.1;
    const double c = std::cos(th), s = std::sin(th), k = 1 - c;
    const double R[3][3] = {
        {c + ax[0] * ax[0] * k, ax[0] * ax[1] * k - ax[2] * s, ax[0] * ax[2] * k + ax[1] * s},
        {ax[1] * ax[0] * k + ax[2] * s, c + ax[1] * ax[1] * k, ax[1] * ax[2] * k - ax[0] * s},
        {ax[2] * ax[0] * k - ax[1] * s, ax[2] * ax[1] * k + ax[0] * s, c + ax[2] * ax[2] * k}};
    std::vector<Site> out(sites.size());
    const std::vector<int> perm = testmol::shuffled(int(sites.size()), 7);
    for (size_t i = 0; i < sites.size(); ++i) {
        const double p[3] = {sites[i].x, sites[i].y, sites[i].z};
        Site t{sites[i].atnum, 12.5, -40.25, 3.0};
        t.x += R[0][0] * p[0] + R[0][1] * p[1] + R[0][2] * p[2];
        t.y += R[1][0] * p[0] + R[1][1] * p[1] + R[1][2] * p[2];
        t.z += R[2][0] * p[0] + R[2][1] * p[1] + R[2][2] * p[2];
        out[perm[i]] = t;
    }
    return out;
}

}  // namespace

class ConnollyMolecules : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (freesasa_program().isEmpty())
            GTEST_SKIP() << "needs freesasa (scripts/setup.sh test tools)";
        grid = grid_volumes();
        ASSERT_GE(grid.size(), 20u);
    }
    std::map<std::string, GridVolumes> grid;
};

TEST_F(ConnollyMolecules, AccessibleAreasMatchFreesasaAndVolumesTheGridCounts)
{
    for (const auto& [name, g] : grid) {
        SCOPED_TRACE(name);
        const std::vector<Site> sites = rounded(load_molecule(name));
        for (double probe : {1.4, 0.01}) {
            const Result r = surface(sites, 2, probe);
            ASSERT_TRUE(r.complete);
            const double ref = freesasa_area(sites, probe, 5000);
            ASSERT_GT(ref, 0.0);
            EXPECT_LT(rel(r.area, ref), 5e-4) << "probe " << probe << ": " << r.area << " vs " << ref;
        }
        const Result vdw = surface(sites, 1, 1.4);
        const Result zero = surface(sites, 2, 0.0);
        const Result acc = surface(sites, 2, 1.4);
        ASSERT_TRUE(vdw.complete && zero.complete && acc.complete);
        EXPECT_LT(rel(vdw.area, zero.area), 1e-12);
        EXPECT_LT(rel(vdw.volume, zero.volume), 1e-12);
        EXPECT_LT(rel(vdw.volume, g.vdw), 5e-4) << vdw.volume << " vs " << g.vdw;
        EXPECT_LT(rel(acc.volume, g.accessible), 5e-4) << acc.volume << " vs " << g.accessible;
    }
}

TEST_F(ConnollyMolecules, MolecularVolumesLieBetweenTheOtherTwo)
{
    int lens = 0, checked = 0;
    for (const auto& [name, g] : grid) {
        SCOPED_TRACE(name);
        const std::vector<Site> sites = load_molecule(name);
        const Result vdw = surface(sites, 1, 1.4);
        const Result acc = surface(sites, 2, 1.4);
        const Result ms = surface(sites, 3, 1.4);
        ASSERT_TRUE(ms.complete);
        EXPECT_GT(ms.volume, vdw.volume);
        EXPECT_LT(ms.volume, acc.volume);
        EXPECT_GT(ms.area, 0.0);
        EXPECT_LT(ms.area, vdw.area);
        lens += ms.counts.lens_pairs;
        checked += ms.counts.numerical_faces;
    }
    // The set has crevices where probe spheres overlap: both the analytic lens
    // and the count on points of the probe sphere are exercised.
    EXPECT_GT(lens, 0);
    EXPECT_GT(checked, 0);
}

// Molecular volumes within 0.2 % of a grid count of the space no accessible
// probe sphere reaches (tests/data/analysis/ses_volumes.txt, tools/ses_grid.py):
// drugs, proteins, three atoms round a hole through which the probe spheres
// on either side reach into each other, and four atoms on a square, where
// each probe on the axis touches all four atoms at once.
TEST(ConnollyExcluded, MolecularVolumesMatchTheGridCount)
{
    std::istringstream in(read_text(kData + "ses_volumes.txt"));
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        std::string name, file, spacings;
        double volume = 0.0, error = 0.0;
        ls >> name >> file >> spacings >> volume >> error;
        SCOPED_TRACE(name);
        ++rows;
        const std::string path = std::string(ZIN_TEST_DATA) + "/" + file;
        const std::vector<Site> sites = rounded(
            file.size() > 4 && file.substr(file.size() - 4) == ".pdb"
                ? load_pdb(path)
                : load_molecule(file.substr(file.find('/') + 1, file.size() - file.find('/') - 5)));
        const Result ms = surface(sites, 3, 1.4);
        ASSERT_TRUE(ms.complete);
        EXPECT_LT(rel(ms.volume, volume), 2e-3) << ms.volume << " vs " << volume << " +- " << error;
    }
    EXPECT_GT(rows, 0);
}

TEST_F(ConnollyMolecules, TurningMovingOrRenumberingChangesNothing)
{
    for (const auto& [name, g] : grid) {
        SCOPED_TRACE(name);
        const std::vector<Site> sites = load_molecule(name);
        const std::vector<Site> other = turned(sites);
        const struct {
            int mode;
            double tol;
        } modes[] = {{1, 1e-8}, {2, 1e-8}, {3, 1e-3}};
        for (const auto& m : modes) {
            const Result r1 = surface(sites, m.mode, 1.4);
            const Result r2 = surface(other, m.mode, 1.4);
            ASSERT_TRUE(r1.complete && r2.complete) << m.mode;
            EXPECT_LT(rel(r1.area, r2.area), m.tol) << m.mode;
            EXPECT_LT(rel(r1.volume, r2.volume), m.tol) << m.mode;
        }
    }
}

TEST(ConnollyLarge, ProteinsAndNucleicAcidGiveCompleteSurfaces)
{
    int replaced = 0;
    for (const char* name : {"1CRN", "2FVD", "4TNA"}) {
        SCOPED_TRACE(name);
        const std::vector<Site> sites = load_pdb(std::string(ZIN_TEST_DATA) + "/formats/" + name + ".pdb");
        ASSERT_GT(sites.size(), 300u);
        for (int mode : {1, 2, 3}) {
            const Result r = surface(sites, mode, 1.4);
            ASSERT_TRUE(r.complete) << mode;
            if (mode == 3)
                replaced += r.counts.numerical_used;
            EXPECT_TRUE(std::isfinite(r.area) && r.area > 0.0) << mode;
            EXPECT_TRUE(std::isfinite(r.volume) && r.volume > 0.0) << mode;
        }
    }
    // Crevices where the count on points replaces the analytic lens.
    EXPECT_GT(replaced, 0);
}

TEST(ConnollyLarge, AccessibleAreaOfAKinaseMatchesFreesasa)
{
    if (freesasa_program().isEmpty())
        GTEST_SKIP() << "needs freesasa (scripts/setup.sh test tools)";
    const std::vector<Site> sites = load_pdb(std::string(ZIN_TEST_DATA) + "/formats/2FVD.pdb");
    const Result r = surface(sites, 2, 1.4);
    ASSERT_TRUE(r.complete);
    const double ref = freesasa_area(sites, 1.4, 5000);
    ASSERT_GT(ref, 0.0);
    EXPECT_LT(rel(r.area, ref), 5e-4) << r.area << " vs " << ref;
}

TEST(ConnollyLarge, TwoWatersFarApartAreTwiceOne)
{
    const std::vector<Site> one = load_molecule("water");
    std::vector<Site> two = one;
    for (Site s : one) {
        s.x += 300.0;
        s.y -= 12.0;
        two.push_back(s);
    }
    for (int mode : {1, 2, 3}) {
        const Result r1 = surface(one, mode, 1.4);
        const Result r2 = surface(two, mode, 1.4);
        ASSERT_TRUE(r1.complete && r2.complete);
        EXPECT_LT(rel(r2.area, 2 * r1.area), 1e-10) << mode;
        EXPECT_LT(rel(r2.volume, 2 * r1.volume), 1e-10) << mode;
    }
}
