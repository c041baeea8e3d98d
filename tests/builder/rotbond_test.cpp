// Turning a bond and mirroring the structure.

#include "builder/rotbond.h"
#include "build_fixtures.h"

#include "model/atom.h"
#include "perception/atomType.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<double> all_distances(const Atom& at)
{
    std::vector<double> d;
    for (int i = 0; i < at.get_natom(); ++i)
        for (int j = i + 1; j < at.get_natom(); ++j)
            d.push_back(at.distjm(i, j));
    return d;
}

std::vector<int> carbons(const Atom& at)
{
    std::vector<int> c;
    for (int i = 0; i < at.get_natom(); ++i)
        if (at.get_atomnum(i) == 6)
            c.push_back(i);
    return c;
}

}  // namespace

TEST(RotBond, SetsButaneDihedralKeepingBondLengths)
{
    for (double want : {60.0, -60.0, 180.0, 0.0, 123.0, -179.0}) {
        StoreFixture s;
        testmol::add_to_store(*s.atom, build_mol("butane"));
        Atom& at = *s.atom;
        const std::vector<int> c = carbons(at);
        ASSERT_EQ(c.size(), 4u);
        std::vector<std::pair<int, int>> bonds;
        std::vector<double> lengths;
        for (int i = 0; i < at.get_natom(); ++i)
            for (int j = 0; j < MAXNEIGHBOURS; ++j)
                if (at.get_iat(i, j) > i) {
                    bonds.push_back({i, at.get_iat(i, j)});
                    lengths.push_back(at.distjm(i, at.get_iat(i, j)));
                }
        ASSERT_TRUE(rotbond::set_dihedral(at, c[0], c[1], c[2], c[3], want));
        EXPECT_NEAR(at.dihdrl(c[0], c[1], c[2], c[3]), want, 0.01);
        for (size_t k = 0; k < bonds.size(); ++k)
            EXPECT_NEAR(at.distjm(bonds[k].first, bonds[k].second), lengths[k], 1e-9);
    }
}

TEST(RotBond, RefusesRingBondsAndBadAtoms)
{
    StoreFixture s;
    testmol::add_to_store(*s.atom, build_mol("cyclohexane"));
    testmol::add_to_store(*s.atom, build_mol("butane"));
    Atom& at = *s.atom;
    std::vector<int> ring, chain;
    for (int i : carbons(at))
        (at.get_molecule(i) == 0 ? ring : chain).push_back(i);
    ASSERT_EQ(ring.size(), 6u);
    // Ring neighbours in order around the ring.
    int a = ring[0], b = -1;
    for (int j = 0; j < MAXNEIGHBOURS; ++j)
        if (at.get_iat(a, j) >= 0 && at.get_atomnum(at.get_iat(a, j)) == 6)
            b = at.get_iat(a, j);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(rotbond::bond_in_ring(at, a, b));
    EXPECT_FALSE(rotbond::bond_in_ring(at, chain[1], chain[2]));
    const std::vector<double> before = all_distances(at);
    int x = -1, y = -1;
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int n = at.get_iat(a, j);
        if (n >= 0 && n != b && at.get_atomnum(n) == 6)
            x = n;
        const int m = at.get_iat(b, j);
        if (m >= 0 && m != a && at.get_atomnum(m) == 6)
            y = m;
    }
    EXPECT_FALSE(rotbond::set_dihedral(at, x, a, b, y, 100.0));
    EXPECT_FALSE(rotbond::set_dihedral(at, chain[0], chain[1], chain[3], chain[2], 10.0));
    EXPECT_FALSE(rotbond::set_dihedral(at, chain[0], chain[1], chain[2], at.get_natom(), 10.0));
    EXPECT_FALSE(rotbond::set_dihedral(at, chain[0], chain[1], chain[2], chain[0], 10.0));
    EXPECT_EQ(all_distances(at), before);
}

namespace {

// RDKit's CIP labels (atom index and R or S) of the stereocentres of a MOL
// block, assigned from the 3D coordinates; empty when RDKit is missing.
QString cip_labels(const Atom& at)
{
    return run_rdkit(QStringLiteral("import sys\nfrom rdkit import Chem\n"
                                    "m = Chem.MolFromMolBlock(sys.stdin.read(), removeHs=False)\n"
                                    "Chem.AssignStereochemistryFrom3D(m)\n"
                                    "print(' '.join('%d%s' % c for c in "
                                    "Chem.FindMolChiralCenters(m, includeUnassigned=True)))\n"),
                     store_molblock(at));
}

}  // namespace

TEST(Mirror, TwiceRestoresAndZFlipsEveryStereocentre)
{
    StoreFixture s;
    testmol::add_to_store(*s.atom, build_mol("menthol"));
    Atom& at = *s.atom;
    std::vector<double> x0, y0, z0;
    at.save_coordinates(x0, y0, z0);
    const std::vector<double> d0 = all_distances(at);
    for (int axis : {0, 1, 2}) {
        rotbond::mirror(at, axis);
        rotbond::mirror(at, axis);
        for (int i = 0; i < at.get_natom(); ++i) {
            EXPECT_EQ(at.get_x(i), x0[static_cast<size_t>(i)]);
            EXPECT_EQ(at.get_y(i), y0[static_cast<size_t>(i)]);
            EXPECT_EQ(at.get_z(i), z0[static_cast<size_t>(i)]);
        }
    }
    const QString before = cip_labels(at);
    rotbond::mirror(at, 2);
    const std::vector<double> d1 = all_distances(at);
    for (size_t k = 0; k < d0.size(); ++k)
        EXPECT_NEAR(d1[k], d0[k], 1e-12);
    const QString after = cip_labels(at);
    if (before.isEmpty())
        GTEST_SKIP() << "RDKit is not available";
    // Menthol's three stereocentres, each label swapped.
    const QStringList b = before.split(' '), a = after.split(' ');
    ASSERT_EQ(b.size(), 3);
    ASSERT_EQ(a.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b[k].chopped(1), a[k].chopped(1));
        EXPECT_NE(b[k].right(1), a[k].right(1)) << b[k].toStdString();
        EXPECT_TRUE(b[k].endsWith('R') || b[k].endsWith('S'));
    }
}
