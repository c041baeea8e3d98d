// Distances, angles, signed dihedrals, bond sides, bond rotation, the ring
// corner flip and vicinal couplings, measured on real molecules.

#include "model/atom.h"
#include "support/molfile_loader.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

struct Geometry : StoreFixture {
    int load(const std::string& name) { return load_molfile(*atom, "geometry/" + name + ".mol"); }
    void put(int ia, double x, double y, double z)
    {
        atom->set_x(ia, x);
        atom->set_y(ia, y);
        atom->set_z(ia, z);
    }
};

}  // namespace

TEST(Geometry, MeasurementsMatchAnIndependentToolkit)
{
    const auto refs = load_reference("geometry/reference.txt");
    ASSERT_GT(refs.size(), 600u);
    std::map<std::string, std::unique_ptr<Geometry>> mols;
    int checked = 0;
    for (const RefMeasure& r : refs) {
        auto& g = mols[r.mol];
        if (!g) {
            g = std::make_unique<Geometry>();
            ASSERT_EQ(g->load(r.mol), 0) << r.mol;
        }
        const Atom& a = *g->atom;
        const auto& i = r.atoms;
        if (r.kind == "dist") {
            EXPECT_NEAR(a.distjm(i[0], i[1]), r.value, 1e-5) << r.mol;
        } else if (r.kind == "angle") {
            EXPECT_NEAR(a.angljm(i[0], i[1], i[2]), r.value, 1e-3) << r.mol;
        } else {
            EXPECT_NEAR(wrap_degrees(a.dihdrl(i[0], i[1], i[2], i[3]) - r.value), 0.0, 1e-3)
                << r.mol << " " << i[0] << " " << i[1] << " " << i[2] << " " << i[3];
        }
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(refs.size()));
}

TEST(Geometry, DihedralSignConventionAndDegenerateCases)
{
    struct {
        double last[3];
        double first[3];
        double expected;
    } const cases[] = {
        {{0, 1, 1}, {1, 0, 0}, 90.0},
        {{0, -1, 1}, {1, 0, 0}, -90.0},
        {{1, 0, 1}, {1, 0, 0}, 0.0},
        {{-1, 0, 1}, {1, 0, 0}, 180.0},
        {{-1, 1, 1}, {1, 0, 0}, 135.0},
        {{0, 1, 1}, {0, 0, -1}, 90.0},  // first three on one line: the planes are undefined
    };
    for (const auto& c : cases) {
        Geometry g;
        g.atom->increment_molecule();
        for (int k = 0; k < 4; ++k)
            g.atom->make_atom("C", 0, 0, 0);
        g.put(0, c.first[0], c.first[1], c.first[2]);
        g.put(2, 0, 0, 1);
        g.put(3, c.last[0], c.last[1], c.last[2]);
        EXPECT_NEAR(std::fabs(g.atom->dihdrl(0, 1, 2, 3)), std::fabs(c.expected), 1e-4);
        if (c.first[2] == 0.0) {
            EXPECT_NEAR(g.atom->dihdrl(0, 1, 2, 3), c.expected, 1e-4);
        }
        // Out-of-range and negative atoms.
        EXPECT_EQ(g.atom->dihdrl(0, 1, 2, 4), 0.0);
        EXPECT_EQ(g.atom->dihdrl(-1, 1, 2, 3), 0.0);
    }
}

TEST(Geometry, BadAtomsGiveZeroAndAMessage)
{
    Geometry g;
    EXPECT_EQ(g.atom->distjm(0, 1), 0.0);  // empty store
    EXPECT_EQ(g.atom->angljm(0, 1, 2), 0.0);
    EXPECT_EQ(g.atom->couple(0, 1, 2, 3), -999.9);
    g.atom->rotb(0, 1, 2, 3, 60.0);
    g.atom->chain(5, 6, 26);
    g.atom->increment_molecule();
    g.atom->make_atom("C", 1, 1, 1);
    g.atom->make_atom("C", 1, 1, 1);
    g.atom->make_atom("C", 2, 1, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(g.atom->angljm(0, 1, 2), 0.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");  // nothing on the terminal
}

TEST(Geometry, ChainMarksOneSideOfABond)
{
    Geometry g;
    g.load("butane");
    g.atom->chain(1, 2, 26);
    // C1, C2 and their five hydrogens (atoms 4 to 8 in the file).
    const std::set<int> side = {0, 1, 4, 5, 6, 7, 8};
    for (int i = 0; i < g.atom->get_natom(); ++i)
        EXPECT_EQ((g.atom->get_flags(i) & 0x4000000) != 0, side.count(i) == 1) << i;

    Geometry ring;
    ring.load("cyclohexane");
    ring.atom->chain(0, 1, 11);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((ring.atom->get_flags(i) & 0x800) != 0, i != 1) << i;
    // The hydrogens on the stop atom stay unmarked, those on the others marked.
    for (int i = 6; i < ring.atom->get_natom(); ++i) {
        const int c = ring.atom->get_iat(i, 0);
        EXPECT_EQ((ring.atom->get_flags(i) & 0x800) != 0, c != 1) << i;
    }
}

TEST(Geometry, RotbSetsTheDihedralAndMovesOnlyOneSide)
{
    for (double target : {60.0, -60.0, 180.0, 0.0, 120.0, -179.0, 35.5}) {
        Geometry g;
        g.load("butane");
        const int n = g.atom->get_natom();
        std::vector<Atom::Vec3> before;
        for (int i = 0; i < n; ++i)
            before.push_back(g.atom->get_coord(i));
        g.atom->rotb(0, 1, 2, 3, target);
        EXPECT_NEAR(wrap_degrees(g.atom->dihdrl(0, 1, 2, 3) - target), 0.0, 0.01) << target;
        g.atom->chain(1, 2, 26);
        for (int i = 0; i < n; ++i) {
            if (!(g.atom->get_flags(i) & 0x4000000)) {
                EXPECT_LT((g.atom->get_coord(i) - before[i]).norm(), 1e-12) << i;
            }
        }
        // Bond lengths are kept.
        for (int i = 0; i < n; ++i)
            for (int s = 0; s < 15; ++s) {
                const int j = g.atom->get_iat(i, s);
                if (j > i) {
                    EXPECT_NEAR((g.atom->get_coord(i) - g.atom->get_coord(j)).norm(),
                                (before[i] - before[j]).norm(), 1e-9);
                }
            }
    }
}

TEST(Geometry, CornerFlapTurnsTheCornerAboutAnXParallelLine)
{
    Geometry g;
    g.load("cyclohexane");
    // Ring 0-1-2-3-4-5; flip the corner at 0 between 5 and 1.
    g.atom->orientxy(1, 5, 3);
    const int n = g.atom->get_natom();
    std::vector<Atom::Vec3> before;
    for (int i = 0; i < n; ++i)
        before.push_back(g.atom->get_coord(i));
    const Atom::Vec3 a3 = g.atom->get_coord(0);
    g.atom->corner_flap(before[2], before[1], a3, before[5], 1, 0, 5, 30.0);
    for (int i = 0; i < n; ++i) {
        const bool moving = (g.atom->get_flags(i) & 0x4000000) != 0;
        const bool expect = i == 0 || (i >= 6 && g.atom->get_iat(i, 0) == 0);
        EXPECT_EQ(moving, expect) << i;
        if (!moving) {
            EXPECT_LT((g.atom->get_coord(i) - before[i]).norm(), 1e-12);
            continue;
        }
        // x kept, distance from the pivot line kept.
        const Atom::Vec3 p = g.atom->get_coord(i);
        EXPECT_NEAR(p.x(), before[i].x(), 1e-9);
        const double r0 = std::hypot(before[i].y() - a3.y(), before[i].z() - a3.z());
        const double r1 = std::hypot(p.y() - a3.y(), p.z() - a3.z());
        EXPECT_NEAR(r0, r1, 1e-9);
    }
}

namespace {

// TKF types for the coupling: 1 sp3 carbon, 2 sp2 carbon, 5 hydrogen, 6 oxygen.
void tkf_types(Atom& a)
{
    for (int i = 0; i < a.get_natom(); ++i) {
        switch (a.get_atomnum(i)) {
        case 1:
            a.set_tkf_type(i, 5);
            break;
        case 6:
            a.set_tkf_type(i, a.count_bond_order(i) > a.count_attachments(i) ? 2 : 1);
            break;
        case 8:
            a.set_tkf_type(i, 6);
            break;
        default:
            break;
        }
    }
}

// First hydrogen on atom c, other than `not_this`.
int hydrogen_on(const Atom& a, int c, int not_this = -1)
{
    for (int s = 0; s < 15; ++s) {
        const int n = a.get_iat(c, s);
        if (n >= 0 && a.get_atomnum(n) == 1 && n != not_this)
            return n;
    }
    return -1;
}

}  // namespace

TEST(Geometry, CouplingSp3Sp2FollowsTheTwoValueRule)
{
    Geometry g;
    g.load("propene");  // C0 methyl, C1=C2
    tkf_types(*g.atom);
    const int h0 = hydrogen_on(*g.atom, 0);
    const int h1 = hydrogen_on(*g.atom, 1);
    ASSERT_GE(h0, 0);
    ASSERT_GE(h1, 0);
    g.atom->rotb(h0, 0, 1, h1, 0.0);
    EXPECT_NEAR(g.atom->couple(h0, 0, 1, h1), 6.6, 1e-3);
    g.atom->rotb(h0, 0, 1, h1, 180.0);
    EXPECT_NEAR(g.atom->couple(h0, 0, 1, h1), 11.6, 1e-3);
    g.atom->rotb(h0, 0, 1, h1, 90.0);
    EXPECT_NEAR(g.atom->couple(h0, 0, 1, h1), 2.6, 1e-3);
    // Two sp2 middle atoms are not handled.
    const int h2 = hydrogen_on(*g.atom, 2);
    EXPECT_DOUBLE_EQ(g.atom->couple(h1, 1, 2, h2), -999.9);
}

TEST(Geometry, CouplingGeneralisedKarplus)
{
    {
        Geometry g;
        g.load("ethane");
        tkf_types(*g.atom);
        EXPECT_DOUBLE_EQ(g.atom->couple(hydrogen_on(*g.atom, 0), 0, 1, hydrogen_on(*g.atom, 1)),
                         -999.99);
    }
    {
        Geometry g;
        g.load("ethanol");  // C0 methyl, C1 with the oxygen
        tkf_types(*g.atom);
        EXPECT_DOUBLE_EQ(g.atom->couple(hydrogen_on(*g.atom, 0), 0, 1, hydrogen_on(*g.atom, 1)),
                         7.0);
    }
    // Butane H-C2-C3-H: anti about 11 Hz, gauche a few Hz, as measured on
    // alkanes.
    Geometry g;
    g.load("butane");
    tkf_types(*g.atom);
    const int ha = hydrogen_on(*g.atom, 1);
    const int hb = hydrogen_on(*g.atom, 2);
    g.atom->rotb(ha, 1, 2, hb, 180.0);
    const double anti = g.atom->couple(ha, 1, 2, hb);
    g.atom->rotb(ha, 1, 2, hb, 60.0);
    const double gauche = g.atom->couple(ha, 1, 2, hb);
    EXPECT_GT(anti, 9.5);
    EXPECT_LT(anti, 13.0);
    EXPECT_GT(gauche, 1.0);
    EXPECT_LT(gauche, 5.0);
    // A substituent type without electronegativity.
    g.atom->set_tkf_type(0, 20);
    EXPECT_DOUBLE_EQ(g.atom->couple(ha, 1, 2, hb), -999.0);
}
