// Point groups, symmetry numbers, chirality, shape codes and principal
// moments of real molecules (RDKit MMFF94 minima, tests/data/analysis/
// make_symmetry_set.py) and of constructed structures, each in several
// random orientations and positions.

#include "geometry/ptgrp.h"
#include "model/atom.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace {

std::map<std::string, testmol::Mol> symmetry_set()
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/analysis/symmetry_set.sdf");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::map<std::string, testmol::Mol> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("$$$$", start);
        if (end == std::string::npos)
            break;
        const std::string rec = text.substr(start, end - start);
        const std::string name = rec.substr(0, rec.find('\n'));
        out[name] = testmol::parse_mol(rec);
        start = text.find('\n', end);
        if (start == std::string::npos)
            break;
        ++start;
    }
    return out;
}

testmol::Mol turned(testmol::Mol m, unsigned seed)
{
    if (seed == 0)
        return m;
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const Eigen::Quaterniond q = Eigen::Quaterniond(u(gen), u(gen), u(gen), u(gen)).normalized();
    const Eigen::Vector3d shift(5 * u(gen), 5 * u(gen), 5 * u(gen));
    for (auto& a : m.atoms) {
        const Eigen::Vector3d r = q * Eigen::Vector3d(a.x, a.y, a.z) + shift;
        a.x = r.x();
        a.y = r.y();
        a.z = r.z();
    }
    return m;
}

testmol::Mol atoms(std::initializer_list<testmol::AtomRow> rows)
{
    testmol::Mol m;
    m.atoms = rows;
    return m;
}

// Two methyl groups on a C-C axis along z; `twist` turns the lower one.
testmol::Mol ethane(double twist_deg)
{
    testmol::Mol m;
    const double cz = 0.765, hz = 1.16, hr = 1.02;
    m.atoms.push_back({"C", 0, 0, cz});
    m.atoms.push_back({"C", 0, 0, -cz});
    for (int k = 0; k < 3; ++k) {
        const double t = k * 2.0 * M_PI / 3.0;
        m.atoms.push_back({"H", hr * std::cos(t), hr * std::sin(t), hz});
    }
    for (int k = 0; k < 3; ++k) {
        const double t = k * 2.0 * M_PI / 3.0 + twist_deg * M_PI / 180.0;
        m.atoms.push_back({"H", hr * std::cos(t), hr * std::sin(t), -hz});
    }
    return m;
}

testmol::Mol ring(int n, double r, const char* el)
{
    testmol::Mol m;
    for (int k = 0; k < n; ++k)
        m.atoms.push_back({el, r * std::cos(2 * M_PI * k / n), r * std::sin(2 * M_PI * k / n), 0});
    return m;
}

struct Case {
    std::string name;
    std::string group;
    int numsym;
    bool chiral;
    int shape;  // 0: not checked
};

void check(const testmol::Mol& mol, const Case& c)
{
    for (unsigned seed : {0u, 11u, 23u, 37u}) {
        SCOPED_TRACE(c.name + " orientation " + std::to_string(seed));
        StoreFixture s;
        testmol::add_to_store(*s.atom, turned(mol, seed));
        double ix = 0, iy = 0, iz = 0;
        std::string group;
        Ptgrp pg(s.atom.get(), &ix, &iy, &iz, group);
        EXPECT_EQ(group, c.group);
        EXPECT_LE(ix, iy);
        EXPECT_LE(iy, iz);
        // The store is centred (unweighted centroid at the origin).
        double cx = 0, cy = 0, cz = 0;
        const int n = s.atom->get_natom();
        for (int i = 0; i < n; ++i) {
            cx += s.atom->get_x(i);
            cy += s.atom->get_y(i);
            cz += s.atom->get_z(i);
        }
        EXPECT_NEAR(cx / n, 0.0, 1e-9);
        EXPECT_NEAR(cy / n, 0.0, 1e-9);
        EXPECT_NEAR(cz / n, 0.0, 1e-9);

        CoordSet a(n);
        for (int i = 0; i < n; ++i)
            a[i] = {s.atom->get_x(i), s.atom->get_y(i), s.atom->get_z(i)};
        const CoordSet before = a;
        std::string g2;
        int shape = 0, numsym = 0;
        bool chiral = false;
        pg.ptgrp(g2, a, &shape, &numsym, &chiral);
        EXPECT_EQ(a, before);
        EXPECT_EQ(g2, c.group);
        EXPECT_EQ(numsym, c.numsym);
        EXPECT_EQ(chiral, c.chiral);
        if (c.shape) {
            EXPECT_EQ(shape, c.shape);
        }
        EXPECT_EQ(pg.get_numsym(), c.numsym);
        pg.findh(a, CoordSet(n), 3);
        pg.findi(a, CoordSet(n));
        EXPECT_EQ(a, before);
    }
}

TEST(PointGroup, RealMolecules)
{
    const auto set = symmetry_set();
    const std::vector<Case> cases = {
        {"water", "C2v", 2, false, 6},
        {"ammonia", "C3v", 3, false, 0},
        {"methane", "Td", 12, false, 5},
        {"benzene", "D6h", 12, false, 6},
        {"ethylene", "D2h", 4, false, 6},
        {"trans_dichloroethene", "C2h", 2, false, 6},
        {"hydrogen_peroxide", "C2", 2, true, 0},
        {"cyclohexane", "D3d", 6, false, 0},
        {"allene", "D2d", 4, false, 0},
        {"ethane", "D3d", 6, false, 0},
        {"carbon_dioxide", "D*h", 2, false, 1},
        {"hydrogen_cyanide", "C*v", 1, false, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set.count(c.name)) << c.name;
        check(set.at(c.name), c);
    }
}

// The records of tests/data/geometry/pointgroup_set.sdf by title.
std::map<std::string, testmol::Mol> pointgroup_set()
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/geometry/pointgroup_set.sdf");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::map<std::string, testmol::Mol> out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("$$$$", start);
        if (end == std::string::npos)
            break;
        const std::string rec = text.substr(start, end - start);
        out[rec.substr(0, rec.find('\n'))] = testmol::parse_mol(rec);
        start = text.find('\n', end) + 1;
    }
    return out;
}

// Every coordinate moved by up to d (uniform, fixed seed).
testmol::Mol noisy(testmol::Mol m, double d, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-d, d);
    for (auto& a : m.atoms) {
        a.x += u(gen);
        a.y += u(gen);
        a.z += u(gen);
    }
    return m;
}

// Ferrocene: iron between two cyclopentadienyl rings, the lower one turned by
// `twist` degrees (0 eclipsed, 36 staggered).
testmol::Mol ferrocene(double twist)
{
    testmol::Mol m;
    m.atoms.push_back({"Fe", 0, 0, 0});
    for (int ring = 0; ring < 2; ++ring) {
        const double z = ring == 0 ? 1.66 : -1.66;
        for (int k = 0; k < 5; ++k) {
            const double t = (72.0 * k + (ring == 0 ? 0.0 : twist)) * M_PI / 180.0;
            m.atoms.push_back({"C", 1.21 * std::cos(t), 1.21 * std::sin(t), z});
            m.atoms.push_back({"H", 2.28 * std::cos(t), 2.28 * std::sin(t), z * 1.04});
        }
    }
    return m;
}

// Buckminsterfullerene: the even permutations of (0, +-1, +-3f),
// (+-1, +-(2 + f), +-2f) and (+-f, +-2, +-(2f + 1)), f the golden ratio,
// scaled to bonds of about 1.42 A.
testmol::Mol c60()
{
    const double f = (1.0 + std::sqrt(5.0)) / 2.0, k = 0.71;
    const double base[3][3] = {{0, 1, 3 * f}, {1, 2 + f, 2 * f}, {f, 2, 2 * f + 1}};
    testmol::Mol m;
    for (const auto& b : base)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                for (int sz : {-1, 1}) {
                    const double v[3] = {sx * b[0], sy * b[1], sz * b[2]};
                    if ((v[0] == 0.0 && sx < 0))
                        continue;  // +0 and -0 are one point
                    for (int r = 0; r < 3; ++r)  // the three cyclic (even) permutations
                        m.atoms.push_back({"C", k * v[r], k * v[(r + 1) % 3], k * v[(r + 2) % 3]});
                }
    return m;
}

// Real molecules (RDKit's MMFF94 minima) and constructed ones, as built and
// with 0.01 A of noise on every coordinate: their groups, symmetry numbers
// and chirality, in several orientations.
TEST(PointGroup, WellKnownGroupsAsBuiltAndWithNoise)
{
    const auto set = pointgroup_set();
    const std::vector<Case> cases = {
        {"water", "C2v", 2, false, 0},
        {"ammonia", "C3v", 3, false, 0},
        {"methane", "Td", 12, false, 5},
        {"chloromethane", "C3v", 3, false, 0},
        {"dichloromethane", "C2v", 2, false, 0},
        {"tetrachloromethane", "Td", 12, false, 5},
        {"neopentane", "Td", 12, false, 5},
        {"formaldehyde", "C2v", 2, false, 6},
        {"methanol", "Cs", 1, false, 0},
        {"ethylene", "D2h", 4, false, 6},
        {"ethane", "D3d", 6, false, 0},
        {"allene", "D2d", 4, false, 0},
        {"trans_diazene", "C2h", 2, false, 6},
        {"cis_diazene", "C2v", 2, false, 6},
        {"trans_dichloroethene", "C2h", 2, false, 6},
        {"hydrogen_peroxide", "C2", 2, true, 0},
        {"bromochlorofluoromethane", "C1", 1, true, 0},
        {"cyclopropane", "D3h", 6, false, 0},
        {"cyclohexane", "D3d", 6, false, 0},
        {"benzene", "D6h", 12, false, 6},
        {"naphthalene", "D2h", 4, false, 6},
        {"spiropentane", "D2d", 4, false, 0},
        {"adamantane", "Td", 12, false, 5},
        {"urotropine", "Td", 12, false, 5},
        {"cubane", "Oh", 24, false, 5},
        {"carbon_dioxide", "D*h", 2, false, 1},
        {"hydrogen_cyanide", "C*v", 1, false, 1},
        {"acetylene", "D*h", 2, false, 1},
    };
    const double sf = 1.56;
    const std::vector<std::pair<testmol::Mol, Case>> built = {
        {atoms({{"S", 0, 0, 0}, {"F", sf, 0, 0}, {"F", -sf, 0, 0}, {"F", 0, sf, 0},
                {"F", 0, -sf, 0}, {"F", 0, 0, sf}, {"F", 0, 0, -sf}}),
         {"SF6", "Oh", 24, false, 5}},
        {ferrocene(0.0), {"eclipsed ferrocene", "D5h", 10, false, 0}},
        {ferrocene(36.0), {"staggered ferrocene", "D5d", 10, false, 0}},
        {c60(), {"C60", "Ih", 60, false, 5}},
    };
    ASSERT_EQ(c60().atoms.size(), 60u);
    for (const Case& c : cases) {
        ASSERT_TRUE(set.count(c.name)) << c.name;
        check(set.at(c.name), c);
        Case n = c;
        n.name += " with noise";
        n.shape = c.shape == 1 ? 1 : 0;  // noise may tip a top's shape code
        check(noisy(set.at(c.name), 0.01, 7), n);
    }
    for (const auto& [mol, c] : built) {
        check(mol, c);
        Case n = c;
        n.name += " with noise";
        n.shape = 0;
        check(noisy(mol, 0.01, 7), n);
    }
}

TEST(PointGroup, ConstructedStructures)
{
    const double sf = 1.56;
    const testmol::Mol sf6 = atoms({{"S", 0, 0, 0},
                                    {"F", sf, 0, 0},
                                    {"F", -sf, 0, 0},
                                    {"F", 0, sf, 0},
                                    {"F", 0, -sf, 0},
                                    {"F", 0, 0, sf},
                                    {"F", 0, 0, -sf}});
    // Pairs of unlike atoms through a centre, nothing else.
    const testmol::Mol ci = atoms({{"C", 1.1, 0.3, 0.2},
                                   {"C", -1.1, -0.3, -0.2},
                                   {"N", 0.4, 1.3, -0.5},
                                   {"N", -0.4, -1.3, 0.5},
                                   {"O", -0.2, 0.6, 1.7},
                                   {"O", 0.2, -0.6, -1.7}});
    // Four unlike atoms in one plane.
    const testmol::Mol plane = atoms({{"C", 0, 0, 0},
                                      {"N", 1.3, 0.2, 0},
                                      {"O", -0.4, 1.1, 0},
                                      {"F", 0.7, -1.5, 0}});
    const std::vector<std::pair<testmol::Mol, Case>> cases = {
        {sf6, {"SF6", "Oh", 24, false, 5}},
        {ci, {"inversion centre only", "Ci", 1, false, 0}},
        {plane, {"plane only", "Cs", 1, false, 6}},
        {ethane(60.0), {"staggered ethane", "D3d", 6, false, 3}},
        {ethane(0.0), {"eclipsed ethane", "D3h", 6, false, 3}},
        // An eight-fold axis is named by its four-fold part.
        {ring(8, 1.8, "C"), {"eight-membered ring", "D4h", 8, false, 6}},
        {atoms({{"Ar", 0, 0, 0}}), {"single atom", "D*h", 2, false, 1}},
    };
    for (const auto& [mol, c] : cases)
        check(mol, c);
}

TEST(PointGroup, TwoFoldAxisFoundAlongAnyCoordinateAxis)
{
    // Water already in its principal frame, its moments in every order along
    // x, y and z.
    const double oy = 0.0656, hy = -0.5205, hx = 0.7572;
    for (int perm = 0; perm < 6; ++perm) {
        static const int p[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        auto place = [&](double x, double y, double z) {
            const double v[3] = {x, y, z};
            return testmol::AtomRow{"", v[p[perm][0]], v[p[perm][1]], v[p[perm][2]]};
        };
        testmol::Mol m;
        m.atoms = {place(0, oy, 0), place(hx, hy, 0), place(-hx, hy, 0)};
        m.atoms[0].symbol = "O";
        m.atoms[1].symbol = m.atoms[2].symbol = "H";
        check(m, {"water frame " + std::to_string(perm), "C2v", 2, false, 6});
    }
}

TEST(PointGroup, NothingToWeigh)
{
    StoreFixture s;
    double ix = 1, iy = 1, iz = 1;
    std::string group;
    Ptgrp empty(s.atom.get(), &ix, &iy, &iz, group);
    EXPECT_EQ(group, "D*h");
    EXPECT_EQ(ix, 0.0);
    EXPECT_EQ(iz, 0.0);

    testmol::add_to_store(*s.atom, atoms({{"C", 0, 0, 0}, {"C", 1.5, 0.2, 0.1}}));
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_atomwt(i, 0.0);
    Ptgrp massless(s.atom.get(), &ix, &iy, &iz, group);
    EXPECT_TRUE(std::isfinite(ix) && std::isfinite(iy) && std::isfinite(iz));
    // No mass: no moments, so a linear name (about the uncentred origin).
    EXPECT_EQ(ix, 0.0);
    EXPECT_TRUE(group == "D*h" || group == "C*v") << group;
}

}  // namespace
