// The 4 x 4 transforms and their application to the store.

#include "model/matrix.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

namespace {

Atom::Vec3 apply(const Matrix<double>& m, double x, double y, double z)
{
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],
            m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
            m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]};
}

}  // namespace

TEST(Matrix, ConstructionAndShape)
{
    Matrix<double> m(3, 2, 1.5);
    EXPECT_EQ(m.nrows(), 3);
    EXPECT_EQ(m.ncols(), 2);
    EXPECT_EQ(m[2][1], 1.5);
    Matrix<double> none(0, 4, 0.0);
    EXPECT_EQ(none.nrows(), 0);
    Matrix<double> id(4, 4, 7.0);
    matident(id);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(id[i][j], i == j ? 1.0 : 0.0);
}

TEST(Matrix, RotationsTranslationsAndProducts)
{
    Matrix<double> m(4, 4, 0.0);
    struct {
        int axis;
        double p[3];
        double q[3];
    } const quarter[] = {
        {3, {1, 0, 0}, {0, 1, 0}},
        {1, {0, 1, 0}, {0, 0, 1}},
        {2, {0, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : quarter) {
        matrotsc(m, c.axis, 1.0, 0.0);
        const Atom::Vec3 r = apply(m, c.p[0], c.p[1], c.p[2]);
        EXPECT_TRUE(r.isApprox(Atom::Vec3(c.q[0], c.q[1], c.q[2]))) << c.axis;
    }
    matrotat(m, 3, 90.0);
    EXPECT_NEAR(apply(m, 1, 0, 0).y(), -1.0, 1e-8);
    EXPECT_NEAR(apply(m, 1, 0, 0).x(), 0.0, 1e-4);  // the factor is 0.017453
    matrotsc(m, 4, 1.0, 0.0);
    Matrix<double> id(4, 4, 0.0);
    matident(id);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m[i][j], id[i][j]);

    Matrix<double> t(4, 4, 0.0), r(4, 4, 0.0), p(4, 4, 0.0);
    mattrans(t, 1, 0, 0);
    matrotsc(r, 3, 1, 0);
    matriply(t, r, p);  // translate first, then turn
    EXPECT_TRUE(apply(p, 0, 0, 0).isApprox(Atom::Vec3(0, 1, 0)));
}

TEST(Matrix, ApplyToMoleculeOrFlaggedAtoms)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.increment_molecule();
    a.make_atom("C", 0, 0, 0);
    a.increment_molecule();
    a.make_atom("C", 1, 0, 0);
    Matrix<double> t(4, 4, 0.0);
    mattrans(t, 0, 0, 2);
    matxform(t, 1, &a);
    EXPECT_EQ(a.get_z(0), 0.0);
    EXPECT_EQ(a.get_z(1), 2.0);
    matxform(t, -1, &a);
    EXPECT_EQ(a.get_z(0), 2.0);
    EXPECT_EQ(a.get_z(1), 4.0);
    matxbondrot(t, 26, &a);  // nobody carries the bit
    EXPECT_EQ(a.get_z(0), 2.0);
    a.set_flags(0, 0x4000000);
    matxbondrot(t, 26, &a);
    EXPECT_EQ(a.get_z(0), 4.0);
    EXPECT_EQ(a.get_z(1), 4.0);
}
