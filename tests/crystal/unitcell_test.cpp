// The unit cell: lattice names, matrices, operator parsing and the building
// of cells and supercells in the structure store.
#include "crystal/unitCell.h"

#include "model/atom.h"
#include "model/elements.h"
#include "perception/atomType.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

constexpr double kRad = 0.0174532925;

void set_cell(UnitCell& u, double a, double b, double c, double al, double be, double ga)
{
    u.setA(a);
    u.setB(b);
    u.setC(c);
    u.setAlpha(al * kRad);
    u.setBeta(be * kRad);
    u.setGamma(ga * kRad);
}

// A crystal ready to build, as the reader leaves it.
struct Crystal : StoreFixture {
    UnitCell cell;
    RecordingPrompt prompts;
    void make(double a, double b, double c, double al, double be, double ga,
              const std::vector<std::string>& ops, const std::vector<UnitCell::CIFAtom>& atoms)
    {
        cell.init();
        set_cell(cell, a, b, c, al, be, ga);
        for (const auto& at : atoms)
            cell.make_cifAtom(at.atomChar, at.x, at.y, at.z, at.occupancy);
        cell.buildCifMatrices();
        cell.buildTransformMatrices(ops);
        atom->increment_molecule();
        cell.make_unit_cell(atom.get());
    }
    std::vector<std::string> symbols() const
    {
        std::vector<std::string> s;
        for (int i = 0; i < atom->get_natom(); ++i)
            s.push_back(get_element_name(atom->get_atomnum(i)));
        return s;
    }
};

}  // namespace

TEST(UnitCell, NewAndInitialised)
{
    UnitCell u;
    EXPECT_EQ(u.getA(), 0.0);
    EXPECT_EQ(u.getSpaceGroupNum(), 1);
    EXPECT_EQ(u.getLatticeName(), "");  // no crystal, no lattice
    u.init();
    EXPECT_NEAR(u.getAlpha(), 1.5707963, 1e-7);
    EXPECT_EQ(u.getHMName(), "");
    EXPECT_EQ(u.getHallName(), "");
    EXPECT_EQ(u.getLatticeName(), "Cubic");
    u.setSpaceGroupNum(12);
    u.setSpaceGroupNum(0);
    u.setSpaceGroupNum(231);
    EXPECT_EQ(u.getSpaceGroupNum(), 12);
    std::string s = "x";
    double x = 1, y = 1, z = 1, o = 1;
    u.make_cifAtom("Cl", 0.25, -0.05, 1.0, 0.5);
    u.get_cifAtom(0, s, &x, &y, &z, &o);
    EXPECT_EQ(s, "Cl");
    EXPECT_EQ(o, 0.5);
    for (int bad : {-1, 1}) {
        u.get_cifAtom(bad, s, &x, &y, &z, &o);
        EXPECT_EQ(s, "");
        EXPECT_EQ(x + y + z + o, 0.0);
    }
}

TEST(UnitCell, LatticeNames)
{
    struct Case {
        double a, b, c, al, be, ga;
        const char* name;
    };
    const std::vector<Case> cases = {
        {3, 3, 5, 90, 90, 120, "Hexagonal"},     {3, 3, 5, 90, 90, 120.02, "Monoclinic"},
        {4, 4, 6, 90, 90, 90, "Tetragonal"},     {6, 4, 4, 90, 90, 90, "Tetragonal"},
        {5, 5, 5, 80, 80, 80, "Rhombohedral"},   {5, 5, 5, 90.09, 90, 90, "Cubic"},
        {5, 5, 5, 90.11, 90, 90, "Monoclinic"},  {5, 5, 5, 90, 70, 80, "Rhombohedral"},
        {4, 5, 6, 90, 90, 90, "Orthorhombic"},   {4, 5, 6, 80, 85, 95, "Triclinic"},
        {4, 5, 6, 90, 100, 90, "Monoclinic"},    {0, 0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        UnitCell u;
        set_cell(u, c.a, c.b, c.c, c.al, c.be, c.ga);
        EXPECT_EQ(u.getLatticeName(), c.name) << c.a << " " << c.al << " " << c.ga;
    }
}

TEST(UnitCell, FractionalToCartesian)
{
    UnitCell u;
    set_cell(u, 5, 5, 5, 90, 90, 90);
    u.buildCifMatrices();
    double x = 0.5, y = 0.5, z = 0.5;
    u.f2c(&x, &y, &z);
    EXPECT_NEAR(x, 2.5, 1e-5);
    EXPECT_NEAR(y, 2.5, 1e-5);
    EXPECT_NEAR(z, 2.5, 1e-5);
    set_cell(u, 5, 6, 7, 90, 100, 90);
    u.buildCifMatrices();
    EXPECT_NEAR(u.get_f2c()(0, 2), 7 * std::cos(100 * kRad), 1e-5);
    EXPECT_NEAR(u.get_f2c()(1, 2), 0.0, 1e-5);
    EXPECT_NEAR(u.get_f2c()(2, 2), 7 * std::sin(100 * kRad), 1e-5);
}

TEST(UnitCell, ImpossibleCells)
{
    struct Case {
        double a, b, c, al, be, ga;
        bool possible;
    };
    for (const Case& c : std::vector<Case>{{4, 4, 4, 90, 90, 90, true},
                                           {0, 4, 4, 90, 90, 90, false},
                                           {4, 4, 4, 120, 120, 130, false},
                                           {4, 4, 4, 0, 90, 90, false},
                                           {4, 4, 4, 180, 90, 90, false},
                                           {4, 5, 6, 60, 60, 60, true}}) {
        UnitCell u;
        set_cell(u, c.a, c.b, c.c, c.al, c.be, c.ga);
        QString why;
        EXPECT_EQ(u.cellIsPossible(&why), c.possible) << c.a << " " << c.al;
        EXPECT_EQ(why.isEmpty(), c.possible);
    }
}

TEST(UnitCell, OperatorStrings)
{
    struct Case {
        const char* op;
        std::vector<float> r;  // 9 entries
        std::vector<float> t;
    };
    const std::vector<Case> cases = {
        {"-x+1/2,y,-z", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0.5f, 0, 0}},
        {"1/2-x,y,-z", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0.5f, 0, 0}},
        {"x-1/4,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.75f, 0, 0}},
        {"x+5/4,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.25f, 0, 0}},
        {"X,Y,Z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}},
        {"-X+1/2,Y+1/2,-Z", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0.5f, 0.5f, 0}},
        {"x+0.5,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5f, 0, 0}},
        {"0.5+x,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5f, 0, 0}},
        {"'x, y, z'", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}},
        {"y+1/4,-x+3/4,z+1/4", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0.25f, 0.75f, 0.25f}},
        {"-y,x-y,z+2/3", {0, -1, 0, 1, -1, 0, 0, 0, 1}, {0, 0, 2.0f / 3}},
        {"x+7/8,y,z", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.875f, 0, 0}},
    };
    for (const Case& c : cases) {
        const Eigen::Matrix4f m = UnitCell::parse_operator(c.op);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                EXPECT_FLOAT_EQ(m(i, j), c.r[i * 3 + j]) << c.op;
            EXPECT_NEAR(m(i, 3), c.t[i], 1e-6) << c.op;
            EXPECT_EQ(m(3, i), 0.0f);
        }
        EXPECT_EQ(m(3, 3), 0.0f);
    }
    UnitCell u;
    u.buildTransformMatrices({"x,y,z", "-x,-y,-z"});
    u.buildTransformMatrices({});
    EXPECT_EQ(u.get_number_operators(), 2);
}

TEST(UnitCell, Wrapping)
{
    double x = 1.0, y = -0.25, z = -1.0;
    UnitCell::checkFractionalCoordinates(&x, &y, &z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.75);
    EXPECT_EQ(z, 0.0);
}

TEST(SuperCell, P1CornersInLoopOrder)
{
    Crystal t;
    t.make(4, 4, 4, 90, 90, 90, {"x,y,z"}, {{"C", 0, 0, 0, 1.0}});
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 2, 2, 2));
    ASSERT_EQ(t.atom->get_natom(), 8);
    const int order[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1},
                             {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(t.atom->get_x(k) - t.atom->get_x(0), 4.0 * order[k][0], 1e-4) << k;
        EXPECT_NEAR(t.atom->get_y(k) - t.atom->get_y(0), 4.0 * order[k][1], 1e-4) << k;
        EXPECT_NEAR(t.atom->get_z(k) - t.atom->get_z(0), 4.0 * order[k][2], 1e-4) << k;
    }
}

TEST(SuperCell, ImagesOnAndOffSpecialPositions)
{
    struct Case {
        double x;
        int cellAtoms;
    };
    for (const Case& c : std::vector<Case>{{0.5, 1}, {0.25, 2}, {1.0, 1}}) {
        Crystal t;
        t.make(4, 4, 4, 90, 90, 90, {"x,y,z", "-x,-y,-z"}, {{"C", c.x, 0, 0, 1.0}});
        EXPECT_NEAR(t.atom->get_x(0), 4.0 * c.x, 1e-5);  // placed where the file says
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 1, 1, 1));
        EXPECT_EQ(t.cell.get_number_cellatoms(), c.cellAtoms) << c.x;
        EXPECT_EQ(t.atom->get_natom(), c.cellAtoms);
        for (int k = 0; k < t.cell.get_number_cellatoms(); ++k)
            EXPECT_LT(t.cell.get_cellAtom(k).x, 1.0);
    }
}

// A position just below 1 and its image at 0 are one atom: on hexagonal axes
// the R-3m orbit of (0.8333, 0.1667, 0.1667) has 9 members.
TEST(SuperCell, DuplicatesComparedAcrossTheCellEdge)
{
    const std::vector<std::string> ops = {
        "x,y,z", "-y,x-y,z", "y-x,-x,z", "y,x,-z", "x-y,-y,-z", "-x,y-x,-z",
        "-x,-y,-z", "y,y-x,-z", "x-y,x,-z", "-y,-x,z", "y-x,y,z", "x,x-y,z"};
    const char* centring[3][3] = {{"", "", ""}, {"2/3+", "1/3+", "1/3+"}, {"1/3+", "2/3+", "2/3+"}};
    std::vector<std::string> all;
    for (const auto& c : centring)
        for (const std::string& op : ops) {
            const size_t c1 = op.find(','), c2 = op.find(',', c1 + 1);
            all.push_back(c[0] + op.substr(0, c1) + "," + c[1] + op.substr(c1 + 1, c2 - c1 - 1) +
                          "," + c[2] + op.substr(c2 + 1));
        }
    Crystal t;
    t.make(4, 4, 12, 90, 90, 120, all, {{"O", 0.8333, 0.1667, 0.1667, 1.0}});
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 1, 1, 1));
    EXPECT_EQ(t.cell.get_number_cellatoms(), 9);
}

// Atoms of the cell that come within 0.02 Å of an image of another are
// tiled one by one, an atom falling within 0.01 Å of one made already left
// out; farther apart, every copy is made.
TEST(SuperCell, TiledAtomsFallingOnOnesMadeAreMadeOnce)
{
    struct Case {
        double x;  // the second atom, fractional; the first lies at 0
        int atoms;  // in 2 x 1 x 1 cells of 4 Å
    };
    for (const Case& c : std::vector<Case>{{0.998, 3}, {0.996, 4}, {0.99, 4}, {0.5, 4}}) {
        SCOPED_TRACE(c.x);
        Crystal t;
        t.make(4, 4, 4, 90, 90, 90, {"x,y,z"}, {{"C", 0, 0, 0, 1.0}, {"C", c.x, 0, 0, 1.0}});
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 2, 1, 1));
        EXPECT_EQ(t.atom->get_natom(), c.atoms);
    }
}

TEST(SuperCell, RepeatsMultiplyTheCell)
{
    Crystal t;
    t.make(4, 4, 4, 90, 90, 90, {"x,y,z", "-x,-y,-z"}, {{"C", 0.25, 0.1, 0.2, 1.0}});
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 1, 1, 1));
    const int one = t.atom->get_natom();
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 2, 2, 2));
    EXPECT_EQ(t.atom->get_natom(), 8 * one);
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 3, 1, 0));  // no shifted copy
    EXPECT_EQ(t.atom->get_natom(), one);
}

TEST(SuperCell, HydroxideOxygenEverywhere)
{
    for (double occ : {1.0, 0.5}) {
        Crystal t;
        t.make(6, 6, 6, 90, 90, 90, {"x,y,z"}, {{"OH", 0.1, 0.1, 0.1, occ}, {"OH", 0.6, 0.6, 0.6, 1.0}});
        for (int i = 0; i < t.atom->get_natom(); ++i) {
            EXPECT_EQ(t.atom->get_atomnum(i), 8);
            EXPECT_EQ(t.atom->get_tkf_type(i), 42);
        }
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 1, 1, 1));
        ASSERT_GE(t.atom->get_natom(), 1);
        for (int i = 0; i < t.atom->get_natom(); ++i)
            EXPECT_EQ(t.atom->get_atomnum(i), 8) << occ;
    }
}

TEST(SuperCell, DisorderedSiteResolvedTheSameWayEveryTime)
{
    Crystal t;
    t.make(5, 5, 5, 90, 90, 90, {"x,y,z"},
           {{"Na", 0, 0, 0, 1.0}, {"Cl", 0.5, 0.5, 0.5, 0.6}, {"Br", 0.505, 0.5, 0.5, 0.4}});
    ASSERT_EQ(t.cell.get_sites().size(), 1u);
    EXPECT_NEAR(t.cell.get_siteOcc()[0], 1.0, 1e-12);
    EXPECT_NEAR(t.cell.get_siteWt()[0][0], 0.6, 1e-12);
    EXPECT_EQ(t.atom->get_natom(), 2);  // Na and the first member only
    EXPECT_EQ(t.symbols(), (std::vector<std::string>{"Na", "Cl"}));
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 10, 10, 10));
    const auto first = t.symbols();
    ASSERT_EQ(first.size(), 2000u);
    const int cl = static_cast<int>(std::count(first.begin(), first.end(), "Cl"));
    EXPECT_GE(cl, 540);
    EXPECT_LE(cl, 660);
    EXPECT_EQ(std::count(first.begin(), first.end(), "Br"), 1000 - cl);
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 10, 10, 10));
    EXPECT_EQ(t.symbols(), first);
}

TEST(SuperCell, LonePartialAtomAndHalfSite)
{
    Crystal t;
    t.make(5, 5, 5, 90, 90, 90, {"x,y,z"}, {{"Na", 0, 0, 0, 1.0}, {"O", 0.5, 0.5, 0.5, 0.5}});
    EXPECT_TRUE(t.cell.get_sites().empty());
    EXPECT_FALSE(t.cell.get_fullOccupancy());
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 4, 4, 4));
    const auto once = t.symbols();
    const auto o = std::count(once.begin(), once.end(), "O");
    EXPECT_GT(o, 0);
    EXPECT_LT(o, 64);
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 4, 4, 4));
    EXPECT_EQ(t.symbols(), once);

    Crystal h;  // a site of total occupancy 0.5: each copy one member or nothing
    h.make(5, 5, 5, 90, 90, 90, {"x,y,z"},
           {{"Na", 0, 0, 0, 1.0}, {"Cl", 0.5, 0.5, 0.5, 0.3}, {"Br", 0.5, 0.5, 0.5, 0.2}});
    ASSERT_TRUE(h.cell.buildSuperCell(h.atom.get(), 4, 4, 4));
    const auto s = h.symbols();
    EXPECT_EQ(std::count(s.begin(), s.end(), "Na"), 64);
    EXPECT_LT(s.size(), 128u);
    EXPECT_GT(s.size(), 64u);
}

TEST(SuperCell, FullOccupancyThreshold)
{
    Crystal t;
    t.make(5, 5, 5, 90, 90, 90, {"x,y,z"}, {{"Na", 0, 0, 0, 0.99}});
    EXPECT_TRUE(t.cell.get_fullOccupancy());
}

TEST(SuperCell, NoCrystalKeepsTheStore)
{
    StoreFixture s;
    RecordingPrompt prompts;
    s.atom->increment_molecule();
    s.atom->make_atom("C", 0, 0, 0);
    UnitCell never;
    EXPECT_FALSE(never.buildSuperCell(s.atom.get(), 2, 2, 2));
    EXPECT_EQ(s.atom->get_natom(), 1);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.contains("no crystal"));
}

TEST(SuperCell, TooLargeARequestIsRefusedBeforeClearing)
{
    Crystal t;
    t.make(5.64, 5.64, 5.64, 90, 90, 90, {"x,y,z"},
           {{"Na", 0, 0, 0, 1.0}, {"Cl", 0.5, 0.5, 0.5, 1.0}});
    EXPECT_FALSE(t.cell.buildSuperCell(t.atom.get(), 100, 100, 100));
    EXPECT_EQ(t.atom->get_natom(), 2);
    ASSERT_FALSE(t.prompts.asked.empty());
    EXPECT_TRUE(t.prompts.asked.back().text.contains("2000000"));
}
