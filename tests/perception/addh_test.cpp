// Hydrogens and lone pairs: placement geometry on real skeletons, counts from
// the TKF ligands column, removal and re-addition.

#include "model/atom.h"
#include "params/field.h"
#include "perception/addHydrogen.h"
#include "support/molfile_loader.h"
#include "support/store_fixture.h"
#include "support/tkf_rows.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double TETRAHEDRAL = 109.4712;

struct AddH : StoreFixture {
    AddH(int field = 7)
    {
        load_tkf_rows(*params);
        ff->set_field_type(field);
        atom->increment_molecule();
    }
    int add(const char* sym, double x, double y, double z)
    {
        return atom->make_atom(sym, x, y, z) - 1;
    }
    // Heavy-atom skeleton of a real molecule: the file's atoms without its
    // hydrogens.
    void skeleton(const std::string& name)
    {
        load_molfile(*atom, "geometry/" + name + ".mol");
        assign_simple_tkf_types(*atom);
        atom->addH->hdelete(0);
        assign_simple_tkf_types(*atom);
    }
    int count(int z) const
    {
        int k = 0;
        for (int i = 0; i < atom->get_natom(); ++i)
            if (atom->get_atomnum(i) == z)
                ++k;
        return k;
    }
    std::vector<int> neighbours(int i) const
    {
        std::vector<int> v;
        for (int s = 0; s < 15; ++s)
            if (atom->get_iat(i, s) >= 0)
                v.push_back(atom->get_iat(i, s));
        return v;
    }
    // Every angle at atom c between its neighbours.
    std::vector<double> angles_at(int c) const
    {
        std::vector<double> out;
        const auto nb = neighbours(c);
        for (size_t p = 0; p < nb.size(); ++p)
            for (size_t q = p + 1; q < nb.size(); ++q)
                out.push_back(atom->angljm(nb[p], c, nb[q]));
        return out;
    }
};

}  // namespace

TEST(AddHydrogenPlacement, RulesByNeighbourCount)
{
    std::srand(11);
    AddH g;
    AddHydrogen& h = *g.atom->addH;
    const int c0 = g.add("C", 0, 0, 0);
    // An isolated atom: along +x.
    EXPECT_TRUE(h.get_bond(c0, 4, 1.1).isApprox(Atom::Vec3(1.1, 0, 0)));
    EXPECT_TRUE(h.get_bond(-1, 4, 1.1).isZero());

    // Propane skeleton C2-C1-C0: the first new atom on C0 is tetrahedral to
    // the bond and anti to C2.
    const int c1 = g.add("C", 1.53, 0, 0);
    const int c2 = g.add("C", 2.04, 1.44, 0);
    g.atom->make_bond(c0, c1, 1);
    g.atom->make_bond(c1, c2, 1);
    const Atom::Vec3 p = h.get_bond(c0, 4, 1.1);
    const int hh = g.add("H", p.x(), p.y(), p.z());
    EXPECT_NEAR(g.atom->distjm(c0, hh), 1.1, 1e-9);
    EXPECT_NEAR(g.atom->angljm(hh, c0, c1), TETRAHEDRAL, 0.01);
    EXPECT_NEAR(std::fabs(g.atom->dihdrl(hh, c0, c1, c2)), 180.0, 0.01);

    // Linear and trigonal codes with one neighbour.
    const Atom::Vec3 lin = h.get_bond(c0, 2, 1.0);
    g.atom->set_x(hh, lin.x());
    g.atom->set_y(hh, lin.y());
    g.atom->set_z(hh, lin.z());
    EXPECT_NEAR(g.atom->angljm(hh, c0, c1), 180.0, 1e-5);
    const Atom::Vec3 tri = h.get_bond(c0, 3, 1.0);
    g.atom->set_x(hh, tri.x());
    g.atom->set_y(hh, tri.y());
    g.atom->set_z(hh, tri.z());
    EXPECT_NEAR(g.atom->angljm(hh, c0, c1), 120.0, 0.01);
    EXPECT_NEAR(std::fabs(g.atom->dihdrl(hh, c0, c1, c2)), 0.0, 0.01);  // on C2's side
}

TEST(AddHydrogenPlacement, MendedCasesNeverGiveTheOriginOrAnOccupiedPlace)
{
    AddH g;
    AddHydrogen& h = *g.atom->addH;
    // A planar three-neighbour atom asked for code 3: the fourth position,
    // at right angles to the plane.
    const int c = g.add("C", 5, 5, 5);
    const double r = 1.4;
    for (int k = 0; k < 3; ++k) {
        const double a = k * 2.0 * M_PI / 3.0;
        const int n = g.add("C", 5 + r * std::cos(a), 5 + r * std::sin(a), 5);
        g.atom->make_bond(c, n, 1);
    }
    const Atom::Vec3 p = h.get_bond(c, 3, 1.0);
    EXPECT_NEAR((p - g.atom->get_coord(c)).norm(), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(p.z() - 5.0), 1.0, 1e-9);
    // A pyramidal one asked for code 3 or 4: opposite the sum of its bonds.
    g.atom->set_z(1, 5.5);
    g.atom->set_z(2, 5.5);
    g.atom->set_z(3, 5.5);
    for (int code : {3, 4, 0, 1, 9}) {
        const Atom::Vec3 q = h.get_bond(c, code, 1.0);
        EXPECT_NEAR(q.z(), 4.0, 1e-9) << code;
        EXPECT_NEAR(q.x(), 5.0, 1e-9) << code;
    }
    // Four neighbours of a tetrahedral atom, or six of any: no place at all.
    const int n4 = g.add("H", 5, 5, 4);
    g.atom->make_bond(c, n4, 1);
    EXPECT_TRUE(h.get_bond(c, 4, 1.0).isApprox(g.atom->get_coord(c)));
    for (int k = 0; k < 2; ++k) {
        const int n = g.add("H", 6 + k, 6, 6);
        g.atom->make_bond(c, n, 1);
    }
    for (int code : {4, 5, 6})
        EXPECT_TRUE(h.get_bond(c, code, 1.0).isApprox(g.atom->get_coord(c))) << code;
}

TEST(AddHydrogenPlacement, RandomReferenceIsRepeatableWithTheSameSeed)
{
    auto first_h = [](unsigned seed) {
        AddH g;
        const int a = g.add("C", 0, 0, 0);
        const int b = g.add("C", 1.34, 0, 0);
        g.atom->make_bond(a, b, 2);
        std::srand(seed);
        return g.atom->addH->get_bond(a, 3, 1.08);
    };
    const Atom::Vec3 p1 = first_h(5), p2 = first_h(5), p3 = first_h(6);
    EXPECT_TRUE(p1.isApprox(p2));
    EXPECT_FALSE(p1.isApprox(p3));
    // Whatever the plane, the angle to the bond is 120 degrees.
    for (const Atom::Vec3& p : {p1, p3}) {
        const double c = p.normalized().dot(Atom::Vec3(1, 0, 0));
        EXPECT_NEAR(std::acos(c) * 180.0 / M_PI, 120.0, 0.01);
    }
}

TEST(AddHydrogen, SmallMoleculesGetSoundGeometry)
{
    struct Case {
        const char* name;
        int nh;
    };
    const Case cases[] = {{"methane", 4}, {"ethylene", 4}, {"acetylene", 2}, {"water", 2},
                          {"ammonia", 3}};
    for (const Case& cs : cases) {
        std::srand(3);
        AddH g;
        const std::string n = cs.name;
        if (n == "methane") {
            g.add("C", 0, 0, 0);
        } else if (n == "ethylene" || n == "acetylene") {
            g.add("C", 0, 0, 0);
            g.add("C", n == "ethylene" ? 1.337 : 1.212, 0, 0);
            g.atom->make_bond(0, 1, n == "ethylene" ? 2 : 3);
        } else {
            g.add(n == "water" ? "O" : "N", 0, 0, 0);
        }
        assign_simple_tkf_types(*g.atom);
        const int heavy = g.atom->get_natom();
        g.atom->addH->nhadd();
        EXPECT_EQ(g.count(1), cs.nh) << n;
        EXPECT_EQ(g.count(104), 0) << n;  // no lone pairs outside TKF
        for (int i = heavy; i < g.atom->get_natom(); ++i) {
            const int c = g.atom->get_iat(i, 0);
            const double expect = g.atom->get_radius(c) + 0.3;
            EXPECT_NEAR(g.atom->distjm(i, c), expect, 1e-6) << n;
            // C-H about 1.1 A, O-H and N-H about 1 A.
            EXPECT_NEAR(g.atom->distjm(i, c), g.atom->get_atomnum(c) == 6 ? 1.1 : 1.0, 0.05) << n;
        }
        if (n == "methane" || n == "water" || n == "ammonia") {
            for (double a : g.angles_at(0))
                EXPECT_NEAR(a, TETRAHEDRAL, 0.05) << n;
        }
        if (n == "ammonia") {
            // Pyramidal: the nitrogen lies off the plane of its hydrogens.
            const Atom::Vec3 h1 = g.atom->get_coord(1), h2 = g.atom->get_coord(2),
                             h3 = g.atom->get_coord(3);
            const Atom::Vec3 nrm = (h2 - h1).cross(h3 - h1).normalized();
            EXPECT_GT(std::fabs(nrm.dot(g.atom->get_coord(0) - h1)), 0.3);
        }
        if (n == "ethylene") {
            for (int c : {0, 1})
                for (double a : g.angles_at(c))
                    EXPECT_NEAR(a, 120.0, 0.05);
            // All six atoms in one plane.
            const Atom::Vec3 c0 = g.atom->get_coord(0);
            const Atom::Vec3 nrm =
                (g.atom->get_coord(1) - c0).cross(g.atom->get_coord(2) - c0).normalized();
            for (int i = 3; i < 6; ++i)
                EXPECT_NEAR(nrm.dot(g.atom->get_coord(i) - c0), 0.0, 1e-6) << i;
        }
        if (n == "acetylene") {
            for (int c : {0, 1})
                for (double a : g.angles_at(c))
                    EXPECT_NEAR(a, 180.0, 1e-5);
        }
    }
}

TEST(AddHydrogen, RealSkeletonsGetBackTheirHydrogens)
{
    const char* names[] = {"butane", "ethanol", "propene", "acetone", "acetic_acid",
                           "cyclohexane", "glyalagly", "acetonitrile"};
    for (const char* name : names) {
        std::srand(1);
        AddH full;
        load_molfile(*full.atom, std::string("geometry/") + name + ".mol");
        const int nh = full.count(1);
        AddH g;
        g.skeleton(name);
        g.atom->addH->nhadd();
        EXPECT_EQ(g.count(1), nh) << name;
        // The new hydrogens of sp3 carbons are tetrahedral to each other and
        // to the heavy atoms (whose own angles come from the real molecule).
        for (int i = 0; i < g.atom->get_natom(); ++i) {
            if (g.atom->get_atomnum(i) != 6 || g.atom->get_tkf_type(i) != 1)
                continue;
            const auto nb = g.neighbours(i);
            for (size_t p = 0; p < nb.size(); ++p)
                for (size_t q = p + 1; q < nb.size(); ++q) {
                    if (g.atom->get_atomnum(nb[p]) != 1 && g.atom->get_atomnum(nb[q]) != 1)
                        continue;
                    EXPECT_NEAR(g.atom->angljm(nb[p], i, nb[q]), TETRAHEDRAL, 5.0)
                        << name << " " << i;
                }
        }
        // Removing and adding again restores the count.
        assign_simple_tkf_types(*g.atom);
        g.atom->addH->hdelete(0);
        g.atom->addH->nhadd();
        EXPECT_EQ(g.count(1), nh) << name;
        // No two atoms land on top of each other.
        EXPECT_TRUE(g.atom->bump_check()) << name;
    }
}

TEST(AddHydrogen, LonePairsUnderTkf)
{
    struct Case {
        const char* name;
        int atom;  // the heteroatom looked at
        int lp;
    };
    // An alcohol oxygen, a carbonyl oxygen, an amine and an amide nitrogen.
    const Case cases[] = {
        {"ethanol", 2, 2},
        {"acetone", 3, 2},
        {"glyalagly", 0, 1},   // amine nitrogen
        {"glyalagly", 4, 0},   // amide nitrogen
        {"glyalagly", 3, 2},   // carbonyl oxygen
    };
    for (const Case& cs : cases) {
        std::srand(2);
        AddH g(1);
        g.skeleton(cs.name);
        g.atom->addH->nhadd();
        int lp = 0;
        for (int n : g.neighbours(cs.atom))
            if (g.atom->get_tkf_type(n) == 20) {
                ++lp;
                EXPECT_EQ(g.atom->get_atomnum(n), 104);
                EXPECT_EQ(g.atom->get_atom_symbol(n), "LP");
                // MM2's lone-pair length (no TKF bond rows at hand here).
                EXPECT_NEAR(g.atom->distjm(n, cs.atom), 0.6, 1e-6);
            }
        EXPECT_EQ(lp, cs.lp) << cs.name << " " << cs.atom;
        // Stripping them (as the writers do) and adding back gives the same.
        const int all = g.atom->get_natom();
        const int nlp = g.count(104);
        g.atom->addH->hdelete(1);
        EXPECT_EQ(g.count(104), 0);
        EXPECT_EQ(g.atom->get_natom(), all - nlp);
        g.atom->addH->nhadd();
        EXPECT_EQ(g.count(104), nlp);
        EXPECT_EQ(g.atom->get_natom(), all);
    }
}

TEST(AddHydrogen, DeleteKeepsPolarAndMetalHydrogens)
{
    AddH g;
    load_molfile(*g.atom, "geometry/ethanol.mol");
    assign_simple_tkf_types(*g.atom);
    const int li = g.add("Li", 9, 9, 9);
    const int hl = g.add("H", 9, 9, 10.6);
    g.atom->make_bond(li, hl, 1);
    g.atom->set_tkf_type(li, 301);
    g.atom->set_tkf_type(hl, 5);
    const int h36 = g.add("H", -9, 9, 9);
    g.atom->set_tkf_type(h36, 36);
    const int lone = g.add("H", 20, 20, 20);  // no neighbour: deleted
    g.atom->set_tkf_type(lone, 5);
    g.atom->set_flags(0, 0x100);
    g.atom->addH->hdelete(0);
    EXPECT_EQ(g.count(1), 3);  // the hydroxyl, the metal's and the type-36 hydrogen
    g.atom->addH->nhadd();
    EXPECT_EQ(g.atom->get_flags(0) & 0x100, 0);
    EXPECT_EQ(g.count(1), 3 + 5);
}

TEST(AddHydrogen, StoreHaddTypesAddsAndRetypes)
{
    struct Case {
        int field;
        int h, lp;
    } const cases[] = {{7, 6, 0}, {1, 6, 2}, {8, 0, 0}};
    for (const Case& c : cases) {
        std::srand(4);
        AddH g(c.field);
        g.skeleton("ethanol");
        g.atom->addH->hdelete(0);  // the hydroxyl hydrogen too: a bare skeleton
        for (int i = 0; i < g.atom->get_natom(); ++i)
            if (g.atom->get_atomnum(i) == 1)
                g.atom->delete_atom(i);
        g.atom->reseq();
        ASSERT_EQ(g.atom->get_natom(), 3);
        g.atom->hadd();
        EXPECT_EQ(g.count(1), c.h) << c.field;
        EXPECT_EQ(g.count(104), c.lp) << c.field;
        if (c.field == 8) {
            EXPECT_EQ(g.atom->get_natom(), 3);
        }
    }
}

TEST(AddHydrogen, WorksFromTheTkfParameterFile)
{
    // The same counts when the ligands and valency columns come from a
    // parameter file read as at start-up.
    std::srand(8);
    StoreFixture g;
    g.ff->set_field_type(1);
    ASSERT_EQ(g.params->readfile(std::string(ZIN_TEST_DATA) + "/params/mini_tkf.prm"), 1);
    g.params->save_parameters(1);
    g.atom->increment_molecule();
    g.atom->make_atom("C", 0, 0, 0);
    g.atom->make_atom("C", 1.52, 0, 0);
    g.atom->make_atom("O", 2.0, 1.35, 0);
    g.atom->make_bond(0, 1, 1);
    g.atom->make_bond(1, 2, 1);
    g.atom->hadd();
    int h = 0, lp = 0;
    for (int i = 0; i < g.atom->get_natom(); ++i) {
        h += g.atom->get_atomnum(i) == 1;
        lp += g.atom->get_atomnum(i) == 104;
    }
    EXPECT_EQ(h, 6);
    EXPECT_EQ(lp, 2);
}
