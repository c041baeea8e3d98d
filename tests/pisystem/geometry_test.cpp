// Minimised geometries of conjugated molecules under TKF and MM3 with their
// pi-SCF, against experiment: benzene's six equal ring bonds (1.397 A),
// butadiene's alternation (electron diffraction r_g: C=C 1.345, C-C 1.467 A),
// naphthalene's bond-order pattern and biphenyl's twist (gas phase 44 deg).

#include "model/atom.h"
#include "params/field.h"
#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"
#include "support/pi_fixture.h"
#include "terms/torsions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Pi bond orders (non-planar pass) by atom pair, 0-based.
std::map<std::pair<int, int>, double> orders(PiFixture& f, int field)
{
    std::map<std::pair<int, int>, double> r;
    if (field == ffid::TKF) {
        const Picalc* p = f.compute->get_picalc();
        for (std::size_t k = 0; k < p->get_bondlist().size(); ++k)
            r[{p->get_bondlist()[k].ia, p->get_bondlist()[k].ib}] = p->get_bond_orders()[k];
    } else {
        const PicalcMM3* p = f.compute->get_picalcMM3();
        for (std::size_t k = 0; k < p->get_bondlist().size(); ++k)
            r[{p->get_bondlist()[k].ia, p->get_bondlist()[k].ib}] = p->get_bond_orders()[k];
    }
    return r;
}

class BothFields : public ::testing::TestWithParam<int> {};

TEST_P(BothFields, BenzeneRingBondsAreEqual)
{
    PiFixture f;
    ASSERT_TRUE(f.read("benzene"));
    f.compute->set_output_level(false);
    ASSERT_TRUE(f.setup(GetParam()));
    const auto p = orders(f, GetParam());
    ASSERT_EQ(p.size(), 6u);
    for (const auto& [key, order] : p)
        EXPECT_NEAR(order, 2.0 / 3.0, 1e-3);
    // Every torsion of one kind about a ring bond gets the same V2.
    std::map<std::string, std::vector<double>> v2;
    const Torsions* t = f.compute->get_torsions();
    for (int k = 0; k < t->get_ntor(); ++k) {
        const QUAD q = t->get_i14(k);
        const std::string kind = std::to_string(f.atom->get_atomnum(q.ia)) + "-" +
                                 std::to_string(f.atom->get_atomnum(q.id));
        v2[kind].push_back(t->get_v2(k));
    }
    for (const auto& [kind, vals] : v2) {
        SCOPED_TRACE(kind);
        const auto [lo, hi] = std::minmax_element(vals.begin(), vals.end());
        // The starting geometry is near D6h, not exactly: within 0.01 kcal/mol
        // (a Kekule single bond under the delocalised-bond rule would differ by
        // several kcal/mol).
        EXPECT_NEAR(*lo, *hi, 0.01);
    }
    f.compute->minimize();
    double lmin = 10, lmax = 0;
    for (const auto& [key, order] : p) {
        const double l = f.dist(key.first, key.second);
        lmin = std::min(lmin, l);
        lmax = std::max(lmax, l);
    }
    EXPECT_LT(lmax - lmin, 0.0005);
    EXPECT_NEAR(0.5 * (lmin + lmax), 1.397, 0.01);
    f.compute->end_calculation();
}

TEST_P(BothFields, ButadieneAlternatesMoreThanHueckel)
{
    PiFixture f;
    ASSERT_TRUE(f.read("butadiene"));
    f.compute->set_output_level(false);
    ASSERT_TRUE(f.setup(GetParam()));
    const auto p = orders(f, GetParam());
    ASSERT_EQ(p.size(), 3u);
    EXPECT_GT(p.at({0, 1}), 0.894);
    EXPECT_GT(p.at({2, 3}), 0.894);
    EXPECT_LT(p.at({1, 2}), 0.447);
    f.compute->minimize();
    EXPECT_NEAR(f.dist(0, 1), 1.345, 0.01);
    EXPECT_NEAR(f.dist(2, 3), 1.345, 0.01);
    EXPECT_NEAR(f.dist(1, 2), 1.467, 0.01);
    EXPECT_NEAR(std::fabs(f.dihedral(0, 1, 2, 3)), 180.0, 1.0);
    f.compute->end_calculation();
}

TEST_P(BothFields, NaphthaleneFollowsTheHueckelPattern)
{
    // Atom numbers of the fixture: C1-C2 is 2-3 (and 5-6, 7-8, 10-1), C2-C3
    // is 3-4... found from the ring fusion atoms (three carbon neighbours).
    PiFixture f;
    ASSERT_TRUE(f.read("naphthalene"));
    f.compute->set_output_level(false);
    ASSERT_TRUE(f.setup(GetParam()));
    const auto p = orders(f, GetParam());
    ASSERT_EQ(p.size(), 11u);
    auto carbons = [&](int i) {
        int n = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = f.atom->get_iat(i, s);
            if (j >= 0 && f.atom->get_atomnum(j) == 6)
                ++n;
        }
        return n;
    };
    // Classify each ring bond: fusion (both atoms fused), C1-C9 (one fused),
    // C1-C2 (one atom next to a fused atom), C2-C3 (neither).
    auto next_to_fusion = [&](int i) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = f.atom->get_iat(i, s);
            if (j >= 0 && carbons(j) == 3)
                return true;
        }
        return false;
    };
    std::map<std::string, std::vector<std::pair<double, double>>> kind;  // order, length
    f.compute->minimize();
    for (const auto& [key, order] : p) {
        const auto [a, b] = key;
        std::string k;
        const int fa = carbons(a) == 3, fb = carbons(b) == 3;
        if (fa && fb)
            k = "C9-C10";
        else if (fa || fb)
            k = "C1-C9";
        else if (next_to_fusion(a) != next_to_fusion(b))
            k = "C1-C2";
        else
            k = "C2-C3";
        kind[k].push_back({order, f.dist(a, b)});
    }
    ASSERT_EQ(kind["C1-C2"].size(), 4u);
    ASSERT_EQ(kind["C2-C3"].size(), 2u);
    ASSERT_EQ(kind["C1-C9"].size(), 4u);
    ASSERT_EQ(kind["C9-C10"].size(), 1u);
    const double p12 = kind["C1-C2"][0].first, p23 = kind["C2-C3"][0].first;
    EXPECT_GT(p12, p23);
    EXPECT_GT(p23, kind["C1-C9"][0].first);
    // The self-consistent orders bring the ring-fusion bond level with C2-C3
    // (Tinker's MM3 SCF: 0.5689 against 0.5668), where Hueckel's are 0.518
    // and 0.603.
    EXPECT_GT(p23 + 0.005, kind["C9-C10"][0].first);
    for (const auto& [k, v] : kind) {
        for (const auto& [order, len] : v) {
            SCOPED_TRACE(k);
            if (k == "C1-C2")
                EXPECT_NEAR(len, 1.37, 0.01);
            else {
                // Electron diffraction: C2-C3 1.412, C1-C9 1.422, C9-C10
                // 1.420 A; TKF puts the fusion bond at 1.407 A.
                EXPECT_GE(len, 1.405);
                EXPECT_LE(len, 1.43);
            }
        }
    }
    f.compute->end_calculation();
}

INSTANTIATE_TEST_SUITE_P(Fields, BothFields, ::testing::Values(ffid::TKF, ffid::MM3),
                         [](const auto& info) { return info.param == ffid::TKF ? "TKF" : "MM3"; });

TEST(PiGeometry, BiphenylTwistsUnderMm3)
{
    PiFixture f;
    ASSERT_TRUE(f.read("biphenyl"));
    f.compute->set_output_level(false);
    ASSERT_TRUE(f.setup(ffid::MM3));
    f.compute->minimize();
    // The inter-ring bond joins the two carbons with three carbon neighbours
    // each that are not in one ring: atoms 4 and 7 of the fixture.
    const int a = 3, b = 6;
    int na = -1, nb = -1;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = f.atom->get_iat(a, s), k = f.atom->get_iat(b, s);
        if (na < 0 && j >= 0 && j != b && f.atom->get_atomnum(j) == 6)
            na = j;
        if (nb < 0 && k >= 0 && k != a && f.atom->get_atomnum(k) == 6)
            nb = k;
    }
    ASSERT_GE(na, 0);
    ASSERT_GE(nb, 0);
    double twist = std::fabs(f.dihedral(na, a, b, nb));
    if (twist > 90.0)
        twist = 180.0 - twist;
    EXPECT_GE(twist, 35.0);
    EXPECT_LE(twist, 50.0);
    f.compute->end_calculation();
}

}  // namespace
