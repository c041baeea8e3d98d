// Row operations of the tables: update changes the first row with the key and
// never appends, each sub-table is searched alone, and a few per-table rules.

#include <gtest/gtest.h>

#include "params/angle_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/ehpara_k.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"

namespace {

TEST(TablesTest, UpdateChangesTheFirstRowOnlyAndNeverAppends)
{
    Bond_k b;
    b.make_bond_constant("001001", 4.4, 1.52);
    b.make_bond_constant("001001", 9.9, 9.99);
    b.update_bond("001001", 5.0, 1.50);
    b.update_bond("001002", 1.0, 1.00);
    EXPECT_EQ(b.get_nbnd(), 2);
    EXPECT_EQ(b.get_s(0), 5.0);
    EXPECT_EQ(b.get_s(1), 9.9);

    Angle_k a;
    a.make_angle_constant("001001001", 0.45, 109.5, 0, 0);
    a.make_angle_constant("001001001", 0.99, 99.0, 0, 0);
    a.update_angle("001001001", 0.50, 110.0, 109.0, 108.0);
    EXPECT_EQ(a.get_nang(), 2);
    EXPECT_EQ(a.get_ang(0).ic, 108.0);
    EXPECT_EQ(a.get_con(1), 0.99);

    Torsion_k t;
    t.make_torsiondel_constant("001001001001", 0.1, 1, 0.2, -1, 0.3, 1, 1);
    t.update_torsiondel("001001001001", 1.0, -1, 0, 0, 0, 0, 2);
    t.update_torsion("001001001001", 1.0, 1, 1.0, 1, 1.0, 1);
    EXPECT_EQ(t.get_torindex(0), 2);
    EXPECT_EQ(t.get_phasedel1(0), -1);
    EXPECT_EQ(t.get_ntor(), 0);

    Crossterm_k x;
    x.make_strbnd_constant("001001005", 0.1, 0.2, 0.3, 0);
    x.update_strbnd("001001005", 0.4, 0.5, 0.6, 7);
    EXPECT_EQ(x.get_stbnindex(0), 7);
    EXPECT_EQ(x.get_stbncon(0).ia, 0.4);
}

TEST(TablesTest, EachSubTableIsSearchedAlone)
{
    Bond_k b;
    b.make_dipole3_constant("001006", 0.45);
    b.update_dipole("001006", 9.0);
    EXPECT_FALSE(b.find_dipole("001006"));
    EXPECT_EQ(b.get_bmom3(0), 0.45);
    EXPECT_FALSE(b.find_bond("006001"));  // keys are never reordered

    Vdw_k v;
    v.make_vdw_mmff_constant(1, 1.05, 2.49, 3.89, 1.28, "-");
    v.make_vdw_constant(5, 1.5, 0.02, 0, 0, 3);
    EXPECT_EQ(v.get_rad(1), 0.0);
    EXPECT_EQ(v.get_lpd(1), 0);
    EXPECT_EQ(v.get_alpha(5), 0.0);
    EXPECT_EQ(v.get_da(5), "");
    EXPECT_EQ(v.get_ihtyp(5), 3);

    Charge_k c;
    c.make_charge_opls_constant(80, -0.18, "CH3");
    c.make_charge_opls_constant(80, -0.12, "CH2");
    EXPECT_TRUE(c.find_charge_opls(80));
    c.update_charge_opls_constant(80, 0.06, "ALL");
    EXPECT_EQ(c.get_chrgstring(0), "ALL");
    EXPECT_EQ(c.get_chrgopls(1), -0.12);
    EXPECT_FALSE(c.find_charge_constant(80));
}

TEST(TablesTest, PiBondFlagLastsUntilClear)
{
    Bond_k b;
    EXPECT_FALSE(b.get_use_pibond());
    b.make_pibond_constant("002002", 9.6, 1.34, 0, -4.4, -0.17);
    b.save_parameters(7);
    b.get_parameters(7);
    b.get_parameters(1);
    EXPECT_TRUE(b.get_use_pibond());
    EXPECT_EQ(b.get_npibond(), 0);
    b.clear();
    EXPECT_FALSE(b.get_use_pibond());
}

TEST(TablesTest, ElectronegativityRowsAreFoundByTheirFirstNumber)
{
    Bond_k b;
    b.make_electroi(1, 1005, 6, -0.009);
    EXPECT_TRUE(b.find_electroi(1));
    b.update_electroi(1, 1006, 7, 0.01);
    EXPECT_EQ(b.get_ibond(0), 1006);
    EXPECT_EQ(b.get_iattach(0), 7);
    EXPECT_FALSE(b.find_electroi(1005));
}

TEST(TablesTest, HeatOfFormationSnapshotsAreTkfAndMm3Only)
{
    Eheat_k e;
    e.make_bdhf_constant(5001, "H-C", -4.59, -4.59, 0.0);  // written higher type first
    e.save_parameters(1);
    e.clear();
    e.make_evhf_constant("001001001001", 1, "ISO", -1.5, -0.8);
    e.make_evhf_constant("001001001001", 1, "ISO", -1.5, -0.8);
    e.save_parameters(3);
    for (int id : {7, 8, 9})
        e.save_parameters(id);
    e.get_parameters(1);
    e.get_parameters(7);
    EXPECT_EQ(e.get_eheat_neheat(), 1);
    EXPECT_EQ(e.get_eheat_nn(0), 5001);
    e.clear();
    e.get_parameters(9);
    EXPECT_EQ(e.get_eheat_neheat(), 0);
    e.get_parameters(3);
    EXPECT_EQ(e.get_eheat_nevhf(), 2);
    EXPECT_EQ(e.get_eheat_neheat(), 0);
}

}  // namespace

// Bond charge increments and formal-charge shares answer from the first row
// of their key, each sub-table alone, through every change of the rows and
// every field made current.
TEST(TablesTest, BondIncrementsAndChargeSharesFollowTheFirstRowOfTheirKey)
{
    Charge_k c;
    c.make_bndchrg_constant(1005, 0.0);
    c.make_bndchrg_constant(1037, -0.1382);
    c.make_bndchrg_constant(1037, 9.0);  // a later row of the same key
    c.make_charge_deloc_constant(37037, 0.05);
    c.make_charge_mmff_constant(6, -0.28, 0.5, 0.1);
    c.make_charge_mmff_constant(6, 1.0, 1.0, 1.0);
    struct Case {
        int key;
        bool deloc;
        bool found;
        double w;
    };
    auto check = [&c](const std::vector<Case>& cases, const char* when) {
        for (const Case& k : cases) {
            double w = 42.0;
            EXPECT_EQ(c.bond_increment(k.key, k.deloc, w), k.found) << when << ' ' << k.key;
            EXPECT_EQ(w, k.found ? k.w : 42.0) << when << ' ' << k.key;
        }
    };
    check({{1005, false, true, 0.0},
           {1037, false, true, -0.1382},
           {1037, true, false, 0},
           {37037, true, true, 0.05},
           {37037, false, false, 0},
           {-1, false, false, 0}},
          "as added");
    EXPECT_EQ(c.get_formchrg(6), 0.5);
    EXPECT_EQ(c.get_typechrg(6), 0.1);
    EXPECT_EQ(c.get_formchrg(7), 0.0);

    c.save_parameters(7);
    c.update_bndchrg_constant(1037, 0.25);
    c.make_bndchrg_constant(5037, 0.3);
    check({{1037, false, true, 0.25}, {5037, false, true, 0.3}}, "changed");
    c.get_parameters(1);
    check({{1037, false, false, 0}, {37037, true, false, 0}}, "another field");
    c.get_parameters(7);
    check({{1037, false, true, -0.1382}, {5037, false, false, 0}}, "saved field again");
    EXPECT_EQ(c.get_formchrg(6), 0.5);
}
