// Z-matrix conversion and the choice of rows from the bonds.
#include "qm/qm_input_fixture.h"

#include "formats/records.h"
#include "geometry/zmatrix.h"

namespace {

struct Z {
    std::vector<double> bl, ang, dih;
    std::vector<int> na, nb, nc;
    std::vector<double> x, y, z;
    void convert() { z2xyz_2(static_cast<int>(bl.size()), bl, ang, dih, na, nb, nc, x, y, z); }
    Eigen::Vector3d at(int i) const { return {x[i], y[i], z[i]}; }
};

// The worked example: a four-atom chain.
Z chain(double dihedral)
{
    Z m;
    m.bl = {0, 1.5, 1.4, 1.1};
    m.ang = {0, 0, 109.5, 110.0};
    m.dih = {0, 0, 0, dihedral};
    m.na = {0, 1, 2, 3};
    m.nb = {0, 0, 1, 2};
    m.nc = {0, 0, 0, 1};
    m.convert();
    return m;
}

double angle(const Eigen::Vector3d& a, const Eigen::Vector3d& b, const Eigen::Vector3d& c)
{
    return std::acos((a - b).normalized().dot((c - b).normalized())) * 180.0 / M_PI;
}

}  // namespace

TEST(Z2xyz, WorkedExample)
{
    struct Case {
        double dihedral;
        Eigen::Vector3d last;
    };
    for (const Case& c : {Case{60.0, {1.61, 1.85, 0.90}}, Case{-60.0, {1.61, 1.85, -0.90}},
                          Case{120.0, {2.58, 1.50, 0.90}}}) {
        const Z m = chain(c.dihedral);
        ASSERT_EQ(m.x.size(), 4u);
        EXPECT_NEAR(m.at(0).norm(), 0.0, 1e-12);
        EXPECT_NEAR((m.at(1) - Eigen::Vector3d(1.5, 0, 0)).norm(), 0.0, 1e-12);
        EXPECT_NEAR((m.at(2) - Eigen::Vector3d(1.97, 1.32, 0)).cwiseAbs().maxCoeff(), 0.0, 0.005);
        EXPECT_NEAR((m.at(3) - c.last).cwiseAbs().maxCoeff(), 0.0, 0.005) << c.dihedral;
    }
}

TEST(Z2xyz, DihedralSignIsThatOfTheStore)
{
    // Measuring the converted positions with the store's own routines gives
    // the values back, sign included.
    for (double d : {60.0, -60.0, 120.0, -170.0, 5.0}) {
        const Z m = chain(d);
        StoreFixture s;
        for (int i = 0; i < 4; ++i)
            s.atom->make_atom("C", m.x[i], m.y[i], m.z[i]);
        EXPECT_NEAR(s.atom->distjm(3, 2), 1.1, 1e-9);
        // The store's degrees are 57.29578 to the radian.
        EXPECT_NEAR(s.atom->angljm(3, 2, 1), 110.0, 1e-5);
        EXPECT_NEAR(s.atom->dihdrl(3, 2, 1, 0), d, 1e-5);
    }
}

TEST(Z2xyz, FirstRowsAndEdgeCases)
{
    Z one;
    one.bl = {7};
    one.ang = one.dih = {0};
    one.na = one.nb = one.nc = {0};
    one.x = {5, 5, 5};
    one.convert();
    ASSERT_EQ(one.x.size(), 1u);
    EXPECT_EQ(one.at(0), Eigen::Vector3d(0, 0, 0));

    Z two = one;
    two.bl = {0, 1.2};
    two.ang = two.dih = {0, 0};
    two.na = {0, 3};  // not read
    two.nb = two.nc = {0, 0};
    two.convert();
    EXPECT_EQ(two.at(1), Eigen::Vector3d(1.2, 0, 0));

    // Atom 3 measured from atom 1 or from atom 2.
    for (int na2 : {1, 2}) {
        Z m;
        m.bl = {0, 2.0, 1.0};
        m.ang = {0, 0, 60.0};
        m.dih = {0, 0, 0};
        m.na = {0, 1, na2};
        m.nb = m.nc = {0, 0, 0};
        m.convert();
        const double x = na2 == 1 ? 0.5 : 1.5;
        EXPECT_NEAR(m.x[2], x, 1e-12) << na2;
        EXPECT_NEAR(m.y[2], std::sqrt(3.0) / 2, 1e-12);
        EXPECT_EQ(m.z[2], 0.0);
    }

    // An angle of 180 degrees puts the row on the line through its bond and
    // angle atoms, whatever its dihedral.
    for (double d : {0.0, 77.0}) {
        Z m = chain(0);
        m.ang[3] = 180.0;
        m.dih[3] = d;
        m.convert();
        const Eigen::Vector3d axis = (m.at(2) - m.at(1)).normalized();
        EXPECT_NEAR((m.at(3) - m.at(2) - 1.1 * axis).norm(), 0.0, 1e-9) << d;
    }

    // Bond and angle atoms stacked along z: the turned frame still gives the
    // asked length, angle and dihedral.
    {
        Z m;
        m.bl = {0, 1.0, 1.5, 1.2, 1.1};
        m.ang = {0, 0, 90.0, 90.0, 100.0};
        m.dih = {0, 0, 0, 90.0, 50.0};
        m.na = {0, 1, 1, 1, 4};
        m.nb = {0, 0, 2, 2, 1};
        m.nc = {0, 0, 0, 3, 2};
        m.convert();
        // Row 4 stands on z above row 1, so row 5's bond-angle axis is z.
        StoreFixture s;
        for (size_t i = 0; i < m.x.size(); ++i)
            s.atom->make_atom("C", m.x[i], m.y[i], m.z[i]);
        EXPECT_NEAR(s.atom->distjm(3, 0), 1.2, 1e-9);
        EXPECT_NEAR(s.atom->angljm(3, 0, 1), 90.0, 1e-5);
        EXPECT_NEAR(s.atom->dihdrl(3, 0, 1, 2), 90.0, 1e-5);
        EXPECT_NEAR(s.atom->distjm(4, 3), 1.1, 1e-9);
        EXPECT_NEAR(s.atom->angljm(4, 3, 0), 100.0, 1e-5);
        EXPECT_NEAR(s.atom->dihdrl(4, 3, 0, 1), 50.0, 1e-5);
        EXPECT_LE(std::hypot(m.x[3] - m.x[0], m.y[3] - m.y[0]), 0.1) << "the stacked case is reached";
    }

    // A dihedral atom on the bond axis still gives a finite position at the
    // asked distance and angle.
    {
        Z m;
        m.bl = {0, 1.0, 1.0, 1.0};
        m.ang = {0, 0, 180.0, 109.5};
        m.dih = {0, 0, 0, 60.0};
        m.na = {0, 1, 2, 1};
        m.nb = {0, 0, 1, 2};
        m.nc = {0, 0, 0, 3};
        m.convert();
        EXPECT_TRUE(std::isfinite(m.x[3]) && std::isfinite(m.y[3]) && std::isfinite(m.z[3]));
        EXPECT_NEAR(m.at(3).norm(), 1.0, 1e-9);
        EXPECT_NEAR(angle(m.at(3), m.at(0), m.at(1)), 109.5, 1e-7);
    }

    // No rows: the results keep what they held.
    Z none;
    none.x = {1, 2};
    z2xyz_2(0, {}, {}, {}, {}, {}, {}, none.x, none.y, none.z);
    EXPECT_EQ(none.x.size(), 2u);
}

TEST(ZmatrixCheck, ReferencesNameEarlierDistinctRows)
{
    struct Case {
        std::vector<int> na, nb, nc;
        int bad;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 0, 1, 2}, {0, 0, 0, 1}, -1},
        {{0, 1, 3, 3}, {0, 0, 1, 2}, {0, 0, 0, 1}, 2},   // row 3 bonded to row 3
        {{0, 1, 2, 4}, {0, 0, 1, 2}, {0, 0, 0, 1}, 3},   // a later row
        {{0, 1, 2, 3}, {0, 0, 1, 3}, {0, 0, 0, 1}, 3},   // bond and angle the same row
        {{0, 1, 2, 3}, {0, 0, 1, 2}, {0, 0, 0, 0}, 3},   // no dihedral row
        {{0, 1, 2, 3, 1}, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 1}, 4},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(zmatrix::first_bad_row(static_cast<int>(c.na.size()), c.na, c.nb, c.nc, &why), c.bad);
        EXPECT_EQ(why.isEmpty(), c.bad < 0);
    }
}

namespace {

std::vector<std::array<int, 4>> rows_of(const Atom& a, bool coordinate, bool* ok = nullptr)
{
    const records::Numbering n = records::number_atoms(a, false);
    std::vector<zmatrix::Row> rows;
    QString why;
    const bool built = zmatrix::build(a, n.atoms, n.number, coordinate, rows, &why);
    if (ok)
        *ok = built;
    std::vector<std::array<int, 4>> out;
    for (const auto& r : rows)
        out.push_back({r.atom, r.bond, r.angle, r.dihedral});
    return out;
}

}  // namespace

TEST(ZmatrixBuild, IndexOrder)
{
    // A hydrogen at index 3 whose only neighbour is atom 0 refers to rows 1,
    // 2 and 3; atom 2 bonded to atom 0 is bonded to row 1, angle towards row 2.
    StoreFixture s;
    Atom& a = *s.atom;
    a.make_atom("C", 0, 0, 0);
    a.make_atom("O", 1.4, 0, 0);
    a.make_atom("C", -0.5, 1.4, 0);
    a.make_atom("H", -0.4, -0.5, 0.9);
    a.make_bond(0, 1, 1);
    a.make_bond(0, 2, 1);
    a.make_bond(0, 3, 1);
    const auto rows = rows_of(a, false);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::array<int, 4>{0, -1, -1, -1}));
    EXPECT_EQ(rows[1], (std::array<int, 4>{1, 0, -1, -1}));
    EXPECT_EQ(rows[2], (std::array<int, 4>{2, 0, 1, -1}));
    EXPECT_EQ(rows[3], (std::array<int, 4>{3, 0, 1, 2}));

    // One and two atoms give one and two rows.
    StoreFixture one;
    one.atom->make_atom("He", 0, 0, 0);
    EXPECT_EQ(rows_of(*one.atom, false).size(), 1u);
    one.atom->make_atom("He", 3, 0, 0);
    EXPECT_EQ(rows_of(*one.atom, false).size(), 2u);
}

TEST(ZmatrixBuild, UndefinedDihedralTakesAnAtomOffTheLine)
{
    // Atom 4 is bonded to atom 3, which hangs on atom 0; atom 0 has no other
    // neighbour below 4 than 3, so no rule names the dihedral atom.
    StoreFixture s;
    Atom& a = *s.atom;
    a.make_atom("C", 0, 0, 0);     // 0
    a.make_atom("C", 5, 0, 0);     // 1 (not bonded)
    a.make_atom("C", 5, 5, 0);     // 2 (not bonded)
    a.make_atom("C", -1.5, 0, 0);  // 3 bonded to 0
    a.make_atom("C", -2, 1.4, 0);  // 4 bonded to 3
    a.make_bond(0, 3, 1);
    a.make_bond(3, 4, 1);
    const auto rows = rows_of(a, false);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4][1], 3);
    EXPECT_EQ(rows[4][2], 0);
    // Atom 1 lies on the 3-0 line; atom 2 does not.
    EXPECT_EQ(rows[4][3], 2);
}

TEST(ZmatrixBuild, WalkFromPickedAtoms)
{
    Hub h;
    load_rdkit(h, 1);  // ethanol: C C O and six hydrogens
    Atom& a = *h.atom;
    ASSERT_EQ(a.get_natom(), 9);
    // Pick O, C, C (atoms 2, 1, 0).
    a.add_selatom(2);
    a.add_selatom(1);
    a.add_selatom(0);
    bool ok = false;
    const auto rows = rows_of(a, false, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0][0], 2);
    EXPECT_EQ(rows[1][0], 1);
    EXPECT_EQ(rows[2][0], 0);
    // Heavy atoms before hydrogens, every reference an earlier row.
    std::vector<int> row(9, 0);
    bool hydrogen = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        row[rows[r][0]] = static_cast<int>(r) + 1;
        const bool h1 = a.get_atomnum(rows[r][0]) == 1;
        EXPECT_FALSE(hydrogen && !h1) << "a heavy atom after a hydrogen";
        hydrogen = hydrogen || h1;
        for (int k = 1; k <= std::min<int>(3, static_cast<int>(r)); ++k) {
            ASSERT_GE(rows[r][k], 0);
            EXPECT_GT(row[rows[r][k]], 0);
            EXPECT_LT(row[rows[r][k]], static_cast<int>(r) + 1);
        }
    }

    // Three picked hydrogens are never expanded: no z-matrix.
    a.clear_selatom();
    for (int i = 3; i < 6; ++i)
        a.add_selatom(i);
    rows_of(a, false, &ok);
    EXPECT_FALSE(ok);

    // Atoms not connected to the picked atoms: no z-matrix.
    a.clear_selatom();
    a.add_selatom(2);
    a.add_selatom(1);
    a.add_selatom(0);
    a.make_atom("He", 10, 10, 10);
    rows_of(a, false, &ok);
    EXPECT_FALSE(ok);
}
