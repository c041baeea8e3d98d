// Force-field settings: the switch table of set_field, the switches that
// survive it, the defaults and the per-field snapshots of the constants.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "params/field.h"

namespace {

// The switches set_field decides, in this order.
struct Switches {
    int bond, angle, strbnd, angang, opbend, opbend_wilson, imptor, tors, strtor, lj, buck, hal,
        charge, bufcharge, dipole, picalc, hbond, coordb;
};

Switches read(const ForceField& f)
{
    return {f.get_use_bond(),    f.get_use_angle(),         f.get_use_strbnd(),
            f.get_use_angang(),  f.get_use_opbend(),        f.get_use_opbend_wilson(),
            f.get_use_imptor(),  f.get_use_tors(),          f.get_use_strtor(),
            f.get_use_lj(),      f.get_use_buck(),          f.get_use_hal(),
            f.get_use_charge(),  f.get_use_bufcharge(),     f.get_use_dipole(),
            f.get_use_picalc(),  f.get_use_hbond(),         f.get_use_coordb()};
}

bool operator==(const Switches& a, const Switches& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct FieldRow {
    int id;
    Switches on;
};

//                 bnd ang sb aa op wil imp tor st lj bk hal chg bch dip pi hb cb
const FieldRow kFieldTable[] = {
    {1, {1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}},
    {3, {1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
    {7, {1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}},
    {8, {1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
    {9, {1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
    {0, {}},
    {2, {}},
    {10, {}},
    {-1, {}},
};

TEST(ForceFieldTest, SetFieldSwitchesFollowTheTableAndClearTheSetupSwitches)
{
    for (const FieldRow& row : kFieldTable) {
        SCOPED_TRACE(row.id);
        ForceField f;
        // Switches the calculation setup turns on are cleared again; the
        // high-coordination, Gasteiger and GB/SA switches survive.
        f.set_use_picalc(1);
        f.set_use_hbond(1);
        f.set_use_coord_bond(1);
        f.set_use_highcoord(1);
        f.set_use_gast(1);
        f.set_use_gbsa(1);
        f.set_field(row.id);
        EXPECT_EQ(f.get_type(), row.id);
        EXPECT_TRUE(read(f) == row.on);
        EXPECT_EQ(f.get_use_highcoord(), 1);
        EXPECT_EQ(f.get_use_gast(), 1);
        EXPECT_EQ(f.get_use_gbsa(), 1);
    }
}

TEST(ForceFieldTest, ConstructionGivesTkfWithTheDefaultConstants)
{
    ForceField f;
    EXPECT_EQ(f.get_type(), 1);
    EXPECT_TRUE(read(f) == kFieldTable[0].on);
    EXPECT_EQ(f.get_use_highcoord(), 0);
    EXPECT_EQ(f.get_use_gast(), 0);
    EXPECT_EQ(f.get_use_gbsa(), 0);
    EXPECT_EQ(f.angunit, 0.0003046174197867333);
    EXPECT_EQ(f.aaunit, 0.0003046174197867333);
    EXPECT_NEAR(f.angunit, (M_PI / 180.0) * (M_PI / 180.0), 1e-16);
    for (double zero : {f.cbnd, f.qbnd, f.cang, f.qang, f.pang, f.sang, f.aterm, f.bterm, f.cterm})
        EXPECT_EQ(zero, 0.0);
    for (double one : {f.bndunit, f.stbnunit, f.torsunit, f.storunit, f.v14scale, f.dielec,
                       f.chgscale, f.chg13scale, f.pos_12scale, f.pos_13scale})
        EXPECT_EQ(one, 1.0);
    EXPECT_EQ(f.get_field_name(), "");
    EXPECT_EQ(f.get_epsrule(), "");
}

TEST(ForceFieldTest, SetFieldTypeKeepsTheSwitchesOfTheLastSetField)
{
    ForceField f;
    f.set_field(7);
    f.set_field_type(3);
    EXPECT_EQ(f.get_type(), 3);
    EXPECT_EQ(f.get_use_angang(), 0);
    EXPECT_EQ(f.get_use_hal(), 1);
}

TEST(ForceFieldTest, SetFieldLeavesConstantsAndRuleNames)
{
    ForceField f;
    f.set_field_bondunit(71.94);
    f.set_field_epsrule("GEOMETRIC");
    f.set_field(9);
    EXPECT_EQ(f.bndunit, 71.94);
    EXPECT_EQ(f.get_epsrule(), "GEOMETRIC");
}

// Each field's snapshot holds its own constants; OPLSUA (8) and OPLSAA (9)
// are kept apart although their snapshot members stand in the other order.
TEST(ForceFieldTest, UnitSnapshotsArePerField)
{
    ForceField f;
    const std::array<int, 5> ids{1, 3, 7, 8, 9};
    for (int id : ids) {
        f.set_field_bondunit(100.0 + id);
        f.set_field_dielectric(id);
        f.set_field_radiusrule("RULE" + std::to_string(id));
        f.save_field_units(id);
    }
    f.set_field_bondunit(-1.0);
    f.get_field_units(2);  // no such snapshot: nothing changes
    EXPECT_EQ(f.bndunit, -1.0);
    for (int id : {9, 1, 8, 3, 7}) {
        f.get_field_units(id);
        EXPECT_EQ(f.bndunit, 100.0 + id);
        EXPECT_EQ(f.dielec, id);
        EXPECT_EQ(f.get_radiusrule(), "RULE" + std::to_string(id));
    }
    // The snapshot keeps neither id, name nor switches.
    f.set_field(7);
    f.set_field_name("MMFF94");
    f.get_field_units(1);
    EXPECT_EQ(f.get_type(), 7);
    EXPECT_EQ(f.get_field_name(), "MMFF94");
    EXPECT_EQ(f.get_use_hal(), 1);
}

TEST(ForceFieldTest, SaveWithAnUnknownIdChangesNoSnapshot)
{
    ForceField f;
    f.save_field_units(1);
    f.set_field_bondunit(5.0);
    f.save_field_units(10);
    f.get_field_units(1);
    EXPECT_EQ(f.bndunit, 1.0);
}

}  // namespace
