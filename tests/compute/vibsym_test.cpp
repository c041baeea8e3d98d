// Symmetry species of normal modes from the group of the molecule and that of
// the displaced structure: constructed structures displaced along chosen
// symmetry coordinates (the group of each displaced structure found by the
// point-group finder), and the decision table row by row.

#include "geometry/ptgrp.h"
#include "compute/vibsym.h"
#include "support/calc_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Displace = std::function<void(CoordSet&)>;

struct Case {
    std::string what;
    Displace move;
    std::string vsym;     // group of the displaced structure ("Cs": a plane only)
    std::string species;
};

// Builds `mol` in the store, checks its group, displaces it by each case and
// checks the displaced group and the species.
void run(const testmol::Mol& mol, const std::string& group, const std::vector<Case>& cases)
{
    CalcFixture s;
    testmol::add_to_store(*s.atom, mol);
    double ix, iy, iz;
    std::string g;
    Ptgrp pg(s.atom.get(), &ix, &iy, &iz, g);
    ASSERT_EQ(g, group);
    const int n = s.atom->get_natom();
    CoordSet base(n);
    for (int i = 0; i < n; ++i)
        base[i] = {s.atom->get_x(i), s.atom->get_y(i), s.atom->get_z(i)};
    for (const Case& c : cases) {
        SCOPED_TRACE(group + ": " + c.what);
        CoordSet a = base;
        c.move(a);
        std::string vsym;
        int shape = 0, sigma = 0;
        bool chiral = false;
        pg.ptgrp(vsym, a, &shape, &sigma, &chiral);
        EXPECT_EQ(vsym, c.vsym);
        int nsym = -1;
        s.compute->assign_vibsym(group, vsym, &nsym, a, &pg);
        ASSERT_GE(nsym, 0);
        ASSERT_LT(nsym, 46);
        EXPECT_EQ(symname[nsym], c.species);
    }
}

double angle_of(const std::array<double, 3>& r) { return std::atan2(r[1], r[0]); }

// Moves atom i by d along its radius (in the xy plane) and by t along the
// tangent.
void radial(CoordSet& a, int i, double d, double t = 0.0)
{
    const double th = angle_of(a[i]);
    a[i][0] += d * std::cos(th) - t * std::sin(th);
    a[i][1] += d * std::sin(th) + t * std::cos(th);
}

TEST(VibSymmetry, D3hPlanarStructure)
{
    // B at the centre, F on a small triangle, Cl on a larger one turned 60°.
    testmol::Mol m;
    m.atoms.push_back({"B", 0, 0, 0});
    for (int k = 0; k < 3; ++k)
        m.atoms.push_back({"F", 1.3 * std::cos(2 * M_PI * k / 3), 1.3 * std::sin(2 * M_PI * k / 3), 0});
    for (int k = 0; k < 3; ++k)
        m.atoms.push_back({"Cl", 2.5 * std::cos(2 * M_PI * k / 3 + M_PI / 3),
                           2.5 * std::sin(2 * M_PI * k / 3 + M_PI / 3), 0});
    run(m, "D3h",
        {{"breathing", [](CoordSet& a) { for (int i = 1; i <= 3; ++i) radial(a, i, 0.2); }, "D3h",
          "A1'"},
         {"turning the small triangle",
          [](CoordSet& a) { for (int i = 1; i <= 3; ++i) radial(a, i, 0.0, 0.2); }, "C3h", "A2'"},
         {"in-plane, no axis",
          [](CoordSet& a) {
              radial(a, 1, 0.2);
              radial(a, 2, 0.0, 0.15);
          },
          "Cs", "E'"},
         {"out of plane, no axis",
          [](CoordSet& a) {
              a[1][2] += 0.3;
              a[2][2] -= 0.1;
          },
          "C1", "E''"}});
}

testmol::Mol eclipsed_ethane()
{
    testmol::Mol m;
    m.atoms.push_back({"C", 0, 0, 0.765});
    m.atoms.push_back({"C", 0, 0, -0.765});
    for (double z : {1.16, -1.16})
        for (int k = 0; k < 3; ++k)
            m.atoms.push_back({"H", 1.02 * std::cos(2 * M_PI * k / 3), 1.02 * std::sin(2 * M_PI * k / 3), z});
    return m;
}

TEST(VibSymmetry, D3hEclipsedEthane)
{
    run(eclipsed_ethane(), "D3h",
        {{"twist",
          [](CoordSet& a) {
              for (int i = 2; i < 5; ++i)
                  radial(a, i, 0.0, 0.15);
              for (int i = 5; i < 8; ++i)
                  radial(a, i, 0.0, -0.15);
          },
          "D3", "A1''"},
         {"carbons up, hydrogens down",
          [](CoordSet& a) {
              a[0][2] += 0.2;
              a[1][2] += 0.2;
              for (int i = 2; i < 8; ++i)
                  a[i][2] -= 0.1;
          },
          "C3v", "A2''"},
         {"C-C stretch", [](CoordSet& a) {
              a[0][2] += 0.1;
              a[1][2] -= 0.1;
          },
          "D3h", "A1'"}});
}

TEST(VibSymmetry, D2TwistedEthylene)
{
    // H2C=CH2 with the two CH2 planes turned 30° against each other.
    testmol::Mol m;
    m.atoms.push_back({"C", 0.67, 0, 0});
    m.atoms.push_back({"C", -0.67, 0, 0});
    for (int end = 0; end < 2; ++end) {
        const double x = end == 0 ? 1.23 : -1.23;
        const double tw = (end == 0 ? 15.0 : -15.0) * M_PI / 180.0;
        for (int sgn : {1, -1}) {
            const double y = sgn * 0.92;
            m.atoms.push_back({"H", x, y * std::cos(tw), y * std::sin(tw)});
        }
    }
    run(m, "D2",
        {{"one end's hydrogens along the axis",
          [](CoordSet& a) {
              a[2][0] += 0.2;
              a[3][0] += 0.2;
          },
          "C2", "B1"},
         {"one hydrogen", [](CoordSet& a) { a[2][1] += 0.2; }, "C1", "A"},
         {"C=C stretch",
          [](CoordSet& a) {
              a[0][0] += 0.1;
              a[1][0] -= 0.1;
          },
          "D2", "A"}});
}

TEST(VibSymmetry, C2vMirrorTestUsesTheStoresFrame)
{
    // Water in the xy plane: the in-plane antisymmetric stretch keeps the
    // plane z = 0 and is B1; in the yz plane the same motion is B2.
    const double oy = 0.0656, hy = -0.5205, hx = 0.7572;
    testmol::Mol xy;
    xy.atoms = {{"O", 0, oy, 0}, {"H", hx, hy, 0}, {"H", -hx, hy, 0}};
    testmol::Mol yz;
    yz.atoms = {{"O", 0, 0, oy}, {"H", 0, hx, hy}, {"H", 0, -hx, hy}};
    const Displace bend = [](CoordSet& a) {
        a[1][0] += 0.1;
        a[2][0] -= 0.1;
    };
    run(xy, "C2v",
        {{"antisymmetric stretch",
          [](CoordSet& a) {
              a[1][0] += 0.2;
              a[2][0] += 0.2;
          },
          "Cs", "B1"},
         {"bend", bend, "C2v", "A1"}});
    run(yz, "C2v",
        {{"antisymmetric stretch",
          [](CoordSet& a) {
              a[1][1] += 0.2;
              a[2][1] += 0.2;
          },
          "Cs", "B2"}});
}

TEST(VibSymmetry, AllAForC1LinearAndOh)
{
    testmol::Mol c1;
    c1.atoms = {{"C", 0, 0, 0}, {"H", 0.6, 0.6, 0.6}, {"F", -0.8, 0.8, -0.8}, {"Cl", 1.0, -1.0, -1.0},
                {"Br", -1.1, -1.1, 1.1}};
    testmol::Mol co2;
    co2.atoms = {{"O", -1.16, 0, 0}, {"C", 0, 0, 0}, {"O", 1.16, 0, 0}};
    testmol::Mol sf6;
    sf6.atoms = {{"S", 0, 0, 0}, {"F", 1.56, 0, 0}, {"F", -1.56, 0, 0}, {"F", 0, 1.56, 0},
                 {"F", 0, -1.56, 0}, {"F", 0, 0, 1.56}, {"F", 0, 0, -1.56}};
    run(c1, "C1", {{"any", [](CoordSet& a) { a[1][0] += 0.2; }, "C1", "A"}});
    run(co2, "D*h",
        {{"bend", [](CoordSet& a) { a[1][1] += 0.2; }, "C2v", "A"},
         {"antisymmetric stretch", [](CoordSet& a) { a[1][0] += 0.2; }, "C*v", "A"}});
    run(sf6, "Oh",
        {{"one bond", [](CoordSet& a) { a[1][0] += 0.2; }, "C4v", "A"},
         {"breathing", [](CoordSet& a) {
              for (int i = 1; i < 7; ++i)
                  for (int c = 0; c < 3; ++c)
                      a[i][c] *= 1.1;
          },
          "Oh", "A"}});
}

TEST(VibSymmetry, DecisionTableRows)
{
    // Rows that need no inversion or mirror test: the species follows from
    // the two names alone.
    struct Row {
        const char* ngrp;
        const char* vsym;
        const char* species;
    };
    const std::vector<Row> rows = {
        {"C1", "C1", "A"},      {"Cs", "Cs", "A'"},     {"Cs", "C1", "A''"},
        {"Ci", "Ci", "Ag"},     {"Ci", "C1", "Au"},     {"C2", "C2", "A"},
        {"C2", "C1", "B"},      {"C3", "C1", "E"},      {"C4", "C2", "B"},
        {"C5", "C1", "E1"},     {"C6", "C3", "B"},      {"C3v", "C3", "A2"},
        {"C3v", "Cs", "E"},     {"C4v", "C2v", "B1"},   {"C5v", "Cs", "E1"},
        {"C6v", "C3v", "B1"},   {"C2h", "C2", "Au"},    {"C2h", "Ci", "Bg"},
        {"C2h", "Cs", "Bu"},    {"C3h", "C3", "A''"},   {"C3h", "Cs", "E'"},
        {"C3h", "C1", "E''"},   {"C4h", "S4", "Bu"},    {"C4h", "C2h", "Bg"},
        {"C5h", "Cs", "E1'"},   {"C5h", "C1", "E1''"},  {"C6h", "C3h", "Bu"},
        {"D3", "C3", "A2"},     {"D3", "C2", "E"},      {"D4", "C1", "E"},
        {"D4", "D2", "B1"},     {"D4", "C2", "B2"},     {"D5", "C5", "A2"},
        {"D6", "C2", "E2"},     {"D6", "C1", "E1"},     {"D3h", "D3h", "A1'"},
        {"D3h", "C3h", "A2'"},  {"D3h", "D3", "A1''"},  {"D3h", "C3v", "A2''"},
        {"D3h", "C2v", "E''"},  {"D5h", "C5v", "A2''"}, {"D5h", "Cs", "E1''"},
        {"D6h", "D6h", "A1g"},  {"D6h", "D3d", "B1g"},  {"D6h", "C6v", "A2u"},
        {"D6h", "D3h", "B1u"},  {"D2d", "S4", "A2"},    {"D2d", "C2v", "B2"},
        {"D2d", "Cs", "E"},     {"D4d", "S8", "A2"},    {"D6d", "C6v", "B2"},
        {"S4", "C2", "B"},      {"S4", "C1", "E"},      {"S8", "C4", "B"},
        {"T", "C3", "A"},       {"T", "D2", "E"},       {"T", "C1", "T"},
        {"Th", "T", "Au"},      {"Td", "Td", "A1"},     {"Td", "T", "A2"},
        {"Td", "D2d", "E"},     {"Td", "C3v", "T"},     {"O", "T", "A2"},
        {"O", "D2", "E"},       {"O", "C4", "T"},       {"Oh", "D4h", "A"},
        {"D*h", "C*v", "A"},    {"C*v", "Cs", "A"},     {"Ih", "C1", "A"},
        {"C7v", "C1", "A"},
    };
    CalcFixture s;
    testmol::Mol m;
    m.atoms = {{"C", 0, 0, 0}, {"N", 1.1, 0.2, 0.3}};
    testmol::add_to_store(*s.atom, m);
    double ix, iy, iz;
    std::string g;
    Ptgrp pg(s.atom.get(), &ix, &iy, &iz, g);
    const CoordSet a = {{0, 0, 0}, {1.1, 0.2, 0.3}};
    for (const Row& r : rows) {
        int nsym = -1;
        s.compute->assign_vibsym(r.ngrp, r.vsym, &nsym, a, &pg);
        EXPECT_EQ(symname[nsym], std::string(r.species)) << r.ngrp << " / " << r.vsym;
    }
    // The table's name list.
    EXPECT_EQ(symname.size(), 46u);
    EXPECT_STREQ(symname[18], "B3");
    EXPECT_STREQ(symname[38], "E2''");
    EXPECT_STREQ(symname[45], "Tu");
}

}  // namespace
