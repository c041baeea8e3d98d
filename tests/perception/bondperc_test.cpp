// Bonds and bond orders perceived from coordinates alone, on real structures.

#include "model/atom.h"
#include "perception/nearpairs.h"
#include "support/molfile_loader.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using BondMap = std::map<std::pair<int, int>, int>;

BondMap bonds_of(const Atom& a)
{
    BondMap m;
    for (int i = 0; i < a.get_natom(); ++i)
        for (int s = 0; s < 15; ++s) {
            const int j = a.get_iat(i, s);
            if (j > i)
                m[{i, j}] = a.get_bo(i, s);
        }
    return m;
}

void strip_bonds(Atom& a)
{
    for (int i = 0; i < a.get_natom(); ++i)
        for (int s = 0; s < 15; ++s) {
            a.set_iat(i, s, -1);
            a.set_bo(i, s, 0);
        }
}

void delete_hydrogens(Atom& a)
{
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) == 1)
            a.delete_atom(i);
    a.reseq();
    a.generate_bonds();
}

std::string quiet_mopaco(Atom& a, int from, int to)
{
    testing::internal::CaptureStdout();
    a.mopaco(from, to);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(BondPerception, RecoversBondsAndOrdersOfRealMolecules)
{
    const char* names[] = {"acetone", "acetic_acid", "glyalagly", "ala20", "acetonitrile",
                           "formaldehyde", "ethanol", "propene", "butane", "cyclohexane",
                           "trans2butene", "decalin", "cyclo_gly3"};
    for (const char* name : names) {
        StoreFixture f;
        load_molfile(*f.atom, std::string("geometry/") + name + ".mol");
        const BondMap expect = bonds_of(*f.atom);
        strip_bonds(*f.atom);
        quiet_mopaco(*f.atom, 0, f.atom->get_natom());
        EXPECT_EQ(bonds_of(*f.atom), expect) << name;
        // Each atom's partners sit in ascending order, as the all-pairs sweep
        // leaves them.
        for (int i = 0; i < f.atom->get_natom(); ++i)
            for (int s = 1; s < 15 && f.atom->get_iat(i, s) >= 0; ++s)
                EXPECT_LT(f.atom->get_iat(i, s - 1), f.atom->get_iat(i, s)) << name;
    }
}

TEST(BondPerception, BenzeneGetsAlternatingDoubleBonds)
{
    StoreFixture f;
    load_molfile(*f.atom, "geometry/benzene.mol");
    strip_bonds(*f.atom);
    quiet_mopaco(*f.atom, 0, f.atom->get_natom());
    int doubles = 0;
    for (int c = 0; c < 6; ++c) {
        int d = 0;
        for (int s = 0; s < 15; ++s)
            if (f.atom->get_iat(c, s) >= 0 && f.atom->get_bo(c, s) == 2)
                ++d;
        EXPECT_EQ(d, 1) << c;
        doubles += d;
    }
    EXPECT_EQ(doubles, 6);
    EXPECT_EQ(f.atom->bond_order(0, 1), 2);  // the first two ring positions
    EXPECT_EQ(f.atom->count_attachments(0), 3);
}

// Aromatic rings, five-membered ones with their heteroatom above all, get a
// whole Kekule structure from their coordinates however the atoms are
// numbered: every atom ends with the bond-order sum it has in the Kekule
// file. (Numbered from a beta carbon, furan's greedy ring pass raised the
// beta-beta bond first and left both alpha carbons one bond short.)
TEST(BondPerception, AromaticRingsGetWholeKekuleStructuresInAnyNumbering)
{
    for (const char* name : {"furan", "thiophene", "pyrrole", "imidazole", "oxazole", "thiazole",
                             "pyridine", "pyrimidine", "naphthalene", "fluoranthene"}) {
        const testmol::Mol mol = testmol::load_mol(name);
        const int n = static_cast<int>(mol.atoms.size());
        std::vector<int> expect(n, 0);
        for (const testmol::BondRow& b : mol.bonds) {
            expect[b.a] += b.order;
            expect[b.b] += b.order;
        }
        for (unsigned seed = 0; seed < 12; ++seed) {
            std::vector<int> perm(n);
            for (int i = 0; i < n; ++i)
                perm[i] = i;
            if (seed > 0)
                perm = testmol::shuffled(n, seed);
            StoreFixture f;
            testmol::add_to_store(*f.atom, testmol::renumbered(mol, perm));
            strip_bonds(*f.atom);
            quiet_mopaco(*f.atom, 0, f.atom->get_natom());
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(f.atom->count_bond_order(perm[i]), expect[i])
                    << name << ", numbering " << seed << ", atom " << i;
        }
    }
}

TEST(BondPerception, HydrogenFreeStructures)
{
    struct Case {
        const char* name;
        int a, b, order;
    } const cases[] = {
        {"formaldehyde", 0, 1, 2},
        {"acetone", 1, 3, 2},
        {"acetonitrile", 1, 2, 3},
        {"acetonitrile", 0, 1, 1},
        {"acetic_acid", 1, 2, 2},
        {"acetic_acid", 1, 3, 1},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        load_molfile(*f.atom, std::string("geometry/") + c.name + ".mol");
        delete_hydrogens(*f.atom);
        strip_bonds(*f.atom);
        quiet_mopaco(*f.atom, 0, f.atom->get_natom());
        EXPECT_EQ(f.atom->bond_order(c.a, c.b), c.order) << c.name << " " << c.a << "-" << c.b;
    }
}

TEST(BondPerception, MetalComplex)
{
    // cis-diamminedichloroplatinum(II), square planar.
    StoreFixture f;
    Atom& a = *f.atom;
    a.increment_molecule();
    a.make_atom("Pt", 0, 0, 0);
    a.make_atom("N", 2.05, 0, 0);
    a.make_atom("N", 0, 2.05, 0);
    a.make_atom("Cl", -2.32, 0, 0);
    a.make_atom("Cl", 0, -2.32, 0);
    const double hx[3][3] = {{2.39, 0.95, 0.0}, {2.39, -0.48, 0.82}, {2.39, -0.48, -0.82}};
    for (int n = 0; n < 2; ++n)
        for (const auto& h : hx) {
            if (n == 0)
                a.make_atom("H", h[0], h[1], h[2]);
            else
                a.make_atom("H", -h[1], h[0], h[2]);
        }
    quiet_mopaco(a, 0, a.get_natom());
    EXPECT_EQ(a.count_attachments(0), 4);
    for (int l = 1; l <= 4; ++l)
        EXPECT_EQ(a.bond_order(0, l), 1) << l;
    EXPECT_EQ(a.count_attachments(1), 4);
    EXPECT_EQ(a.count_attachments(2), 4);
    EXPECT_EQ(a.count_attachments(3), 1);
    EXPECT_EQ(a.is_bond(3, 4), 0);
}

TEST(BondPerception, MetalToleranceGoesByTheLowerAtom)
{
    // Li (1.51) and C (0.77) at 2.34 A: within 0.09, beyond 0.05.
    for (bool li_first : {true, false}) {
        StoreFixture f;
        Atom& a = *f.atom;
        a.increment_molecule();
        if (li_first) {
            a.make_atom("Li", 0, 0, 0);
            a.make_atom("C", 2.34, 0, 0);
        } else {
            a.make_atom("C", 2.34, 0, 0);
            a.make_atom("Li", 0, 0, 0);
        }
        a.mopaco(0, 2);
        EXPECT_EQ(a.is_bond(0, 1), li_first ? 0 : 1) << li_first;
    }
}

TEST(BondPerception, CloseAtomsKeepSingleBondsAndBadRangesChangeNothing)
{
    StoreFixture f;
    Atom& a = *f.atom;
    load_molfile(a, "geometry/formaldehyde.mol");
    a.make_atom("H", 5.0, 5.0, 5.0);
    a.make_atom("H", 5.1, 5.1, 5.1);  // 0.3 A apart in the sum of differences
    strip_bonds(a);
    const std::string out = quiet_mopaco(a, 0, a.get_natom());
    EXPECT_EQ(out, "");
    EXPECT_EQ(a.bond_order(0, 1), 1);

    load_molfile(a, "geometry/butane.mol");
    const BondMap before = bonds_of(a);
    a.mopaco(7, 7);
    a.mopaco(9, 3);
    EXPECT_EQ(bonds_of(a), before);
    StoreFixture e;
    e.atom->mopaco(0, 10);  // empty store
    EXPECT_EQ(e.atom->get_natom(), 0);
}

TEST(BondPerception, OnlyTheGivenRangeIsRebuilt)
{
    StoreFixture f;
    Atom& a = *f.atom;
    load_molfile(a, "geometry/butane.mol");
    const int n = a.get_natom();
    const BondMap first = bonds_of(a);
    load_molfile(a, "geometry/acetone.mol");
    for (int i = n; i < a.get_natom(); ++i)
        a.set_x(i, a.get_x(i) + 20.0);
    const BondMap all = bonds_of(a);
    for (int i = n; i < a.get_natom(); ++i)
        for (int s = 0; s < 15; ++s) {
            a.set_iat(i, s, -1);
            a.set_bo(i, s, 0);
        }
    quiet_mopaco(a, n, a.get_natom());
    EXPECT_EQ(bonds_of(a), all);
}

// The near pairs of a range come as a sweep over all its pairs gives them,
// i ascending and then j: a dense cloud (the grid's dense table), and a
// looser one with far atoms side by side and atoms without a place (the
// table of occupied cells).
TEST(BondPerception, NearPairsAreTheSweepsInItsOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double side : {9.0, 40.0}) {
        StoreFixture f;
        Atom& a = *f.atom;
        a.increment_molecule();
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(0.0, side);
        for (int k = 0; k < 1500; ++k)
            a.make_atom("C", u(rng), u(rng), u(rng));
        const double odd[][3] = {{1e13, 0, 0}, {1e13 + 1.0, 0, 0}, {nan, 1, 1}, {nan, 1, 1},
                                 {inf, 0, 0},  {-1e14, 5, 5},       {-1e14, 5, 6}};
        if (side > 10.0)  // the far ones make the grid's table sparse
            for (const auto& p : odd)
                a.make_atom("C", p[0], p[1], p[2]);
        const int from = 3, to = a.get_natom();
        const double cutoff = 2.0;
        std::vector<std::pair<int, int>> sweep, met;
        for (int i = from; i < to; ++i)
            for (int j = i + 1; j < to; ++j) {
                const double dx = a.get_x(i) - a.get_x(j), dy = a.get_y(i) - a.get_y(j),
                             dz = a.get_z(i) - a.get_z(j);
                if (dx * dx + dy * dy + dz * dz <= cutoff * cutoff)
                    sweep.push_back({i, j});
            }
        perception::for_near_pairs(a, from, to, cutoff, [&](int i, int j) { met.push_back({i, j}); });
        EXPECT_GT(sweep.size(), 2u) << side;
        EXPECT_EQ(met, sweep) << side;
    }
}
