// The ribbon strands of a protein: guide points beside each C-alpha pair in
// the plane of its peptide link, resampled to 199 points.

#include "support/molfile_loader.h"
#include "support/store_fixture.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = Eigen::Vector3d;

V strand(const Atom& a, int s, int i)
{
    switch (s) {
    case 1: return {a.get_strand1_x(i), a.get_strand1_y(i), a.get_strand1_z(i)};
    case 2: return {a.get_strand2_x(i), a.get_strand2_y(i), a.get_strand2_z(i)};
    case 3: return {a.get_strand3_x(i), a.get_strand3_y(i), a.get_strand3_z(i)};
    default: return {a.get_strand4_x(i), a.get_strand4_y(i), a.get_strand4_z(i)};
    }
}

// The guide offsets of link i must stand across the C-alpha to C-alpha
// direction, in the plane of the amide N, carbonyl C and O.
void expectInPeptidePlane(const Atom& a, int i, const V& offset)
{
    const V ca = a.get_coord(a.get_calpha(i)), cb = a.get_coord(a.get_calpha(i + 1));
    const V n = a.get_coord(a.get_namide(i)), c = a.get_coord(a.get_ccarb(i)), o = a.get_coord(a.get_ocarb(i));
    const V normal = (n - c).cross(o - c).normalized();
    EXPECT_NEAR(offset.dot(normal), 0.0, 1e-9);
    EXPECT_NEAR(offset.dot((cb - ca).normalized()), 0.0, 1e-9);
    EXPECT_GT(offset.norm(), 0.05);  // |a x c|, at most the sine of the N-C-O angle
    EXPECT_LT(offset.norm(), 1.0);
}

}  // namespace

class RibbonTest : public ::testing::Test {
protected:
    StoreFixture s;
    Atom& atom() { return *s.atom; }
    void load(const char* name)
    {
        ASSERT_GE(load_molfile(atom(), std::string("view/") + name), 0);
        atom().find_calpha();
    }
};

TEST_F(RibbonTest, ThreeResiduesSampleTheFirstLink)
{
    load("gly3.mol");
    ASSERT_EQ(atom().get_ncalpha(), 3);
    atom().make_strands();
    for (int st = 1; st <= 4; ++st) {
        ASSERT_EQ(st == 1   ? atom().get_strand1_size()
                  : st == 2 ? atom().get_strand2_size()
                  : st == 3 ? atom().get_strand3_size()
                            : atom().get_strand4_size(),
                  199);
    }
    // two guide points g0 (sample 0) and g1 (reached at k = 200): sample k
    // lies at k / 200 of the way
    for (int st = 1; st <= 4; ++st) {
        const V g0 = strand(atom(), st, 0);
        const V step = strand(atom(), st, 1) - g0;
        const V g1 = g0 + 200.0 * step;
        for (int k : {0, 50, 100, 198})
            EXPECT_TRUE((strand(atom(), st, k) - (g0 + k / 200.0 * (g1 - g0))).norm() < 1e-9) << st << " " << k;
    }
    // the first guide point: strands 1, 2 on one side, 3, 4 on the other
    const V m = (atom().get_coord(atom().get_calpha(0)) + atom().get_coord(atom().get_calpha(1))) / 2;
    const V b = strand(atom(), 2, 0) - m;
    expectInPeptidePlane(atom(), 0, b);
    EXPECT_TRUE((strand(atom(), 1, 0) - (m + b / 2)).norm() < 1e-9);
    EXPECT_TRUE((strand(atom(), 3, 0) - (m - b / 2)).norm() < 1e-9);
    EXPECT_TRUE((strand(atom(), 4, 0) - (m - b)).norm() < 1e-9);
}

TEST_F(RibbonTest, TwoResiduesRepeatTheirOneGuidePoint)
{
    load("gly2.mol");
    ASSERT_EQ(atom().get_ncalpha(), 2);
    atom().make_strands();
    ASSERT_EQ(atom().get_strand4_size(), 199);
    const V m = (atom().get_coord(atom().get_calpha(0)) + atom().get_coord(atom().get_calpha(1))) / 2;
    for (int st = 1; st <= 4; ++st)
        for (int k = 0; k < 199; ++k)
            EXPECT_EQ(strand(atom(), st, k), strand(atom(), st, 0));
    expectInPeptidePlane(atom(), 0, strand(atom(), 4, 0) - m);
}

TEST_F(RibbonTest, MissingLinkAtomsGiveNoGuidePoint)
{
    // no C-alpha: nothing is built and the strands stay
    atom().make_strands();
    EXPECT_EQ(atom().get_strand1_size(), 0);
    load("gly3.mol");
    atom().make_strands();
    ASSERT_EQ(atom().get_strand1_size(), 199);
    // the carbonyl oxygen of the first link removed: whatever links are left
    // give finite points, 199 of them or none
    const int o = atom().get_ocarb(0);
    ASSERT_GE(o, 0);
    atom().delete_atom(o);
    atom().reseq();
    atom().generate_bonds();
    atom().find_calpha();
    atom().make_strands();
    for (int k = 0; k < atom().get_strand2_size(); ++k)
        ASSERT_TRUE(strand(atom(), 2, k).allFinite());
    EXPECT_TRUE(atom().get_strand2_size() == 0 || atom().get_strand2_size() == 199);
}
