// Per-field snapshots through the parameter store: which sub-tables each field
// keeps, drops or leaves live, for every table at once.

#include <gtest/gtest.h>

#include <functional>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/ehpara_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"
#include "params_test_util.h"

namespace {

struct SubTable {
    const char* name;
    std::function<int(const Parameters&)> count;
    // Per field 1, 3, 7, 8, 9: 'k' kept, 'd' emptied by the restore, 'u' left
    // as it was live before the restore.
    const char* rule;
};

const SubTable kSubTables[] = {
    {"atom types", [](auto& p) { return p.atom_k->get_natomtype(); }, "kkkkk"},
    {"pi atoms", [](auto& p) { return p.atom_k->get_npiatom(); }, "kkuuu"},
    {"bond", [](auto& p) { return p.bond_k->get_nbnd(); }, "kkkkk"},
    {"bond3", [](auto& p) { return p.bond_k->get_nbnd3(); }, "kkkkk"},
    {"bond4", [](auto& p) { return p.bond_k->get_nbnd4(); }, "kkkkk"},
    {"bond5", [](auto& p) { return p.bond_k->get_nbnd5(); }, "kkkkk"},
    {"bonddel", [](auto& p) { return p.bond_k->get_ndeloc(); }, "kkkkk"},
    {"pibond", [](auto& p) { return p.bond_k->get_npibond(); }, "kkddd"},
    {"electroi", [](auto& p) { return p.bond_k->get_nelecti(); }, "dkddd"},
    {"electroj", [](auto& p) { return p.bond_k->get_nelectj(); }, "dkddd"},
    {"dipole", [](auto& p) { return p.bond_k->get_ndipole(); }, "kkddd"},
    {"dipole3", [](auto& p) { return p.bond_k->get_ndipole3(); }, "kkddd"},
    {"dipole4", [](auto& p) { return p.bond_k->get_ndipole4(); }, "kkddd"},
    {"dipole5", [](auto& p) { return p.bond_k->get_ndipole5(); }, "kkddd"},
    {"angle", [](auto& p) { return p.angle_k->get_nang(); }, "kkkkk"},
    {"angle3", [](auto& p) { return p.angle_k->get_nang3(); }, "kkkkk"},
    {"angle4", [](auto& p) { return p.angle_k->get_nang4(); }, "kkkkk"},
    {"angle5", [](auto& p) { return p.angle_k->get_nang5(); }, "kkkkk"},
    {"angledel", [](auto& p) { return p.angle_k->find_angledel("001001001") ? 1 : 0; }, "ddkdd"},
    {"angledel1", [](auto& p) { return p.angle_k->get_ndel1(); }, "ddkdd"},
    {"angledel2", [](auto& p) { return p.angle_k->get_ndel2(); }, "ddkdd"},
    {"angledel31", [](auto& p) { return p.angle_k->get_ndel31(); }, "ddkdd"},
    {"angledel32", [](auto& p) { return p.angle_k->get_ndel32(); }, "ddkdd"},
    {"angledel41", [](auto& p) { return p.angle_k->get_ndel41(); }, "ddkdd"},
    {"angledel42", [](auto& p) { return p.angle_k->get_ndel42(); }, "ddkdd"},
    {"piangle", [](auto& p) { return p.angle_k->get_npiang(); }, "kkddd"},
    {"charge", [](auto& p) { return p.charge_k->get_ncharge(); }, "kkkkk"},
    {"mmffchrg", [](auto& p) { return p.charge_k->get_nmmffchrg(); }, "kkkkk"},
    {"bndchrg", [](auto& p) { return p.charge_k->get_nbndchrg(); }, "kkkkk"},
    {"bndchrgdel", [](auto& p) { return p.charge_k->get_nbndchrgdel(); }, "kkkkk"},
    {"oplschrg", [](auto& p) { return p.charge_k->get_nchrgopls(); }, "kkkkk"},
    {"vdw", [](auto& p) { return p.vdw_k->get_nvdw(); }, "kkkkk"},
    {"vdwmmff", [](auto& p) { return p.vdw_k->get_nvdw_mmff(); }, "kkkkk"},
    {"vdwpr", [](auto& p) { return p.vdw_k->get_nvdwpr(); }, "kkdkk"},
    {"torsion", [](auto& p) { return p.torsion_k->get_ntor(); }, "kkkkk"},
    {"torsion4", [](auto& p) { return p.torsion_k->get_ntor4(); }, "kkkkk"},
    {"torsion5", [](auto& p) { return p.torsion_k->get_ntor5(); }, "kkkkk"},
    {"torsiondel", [](auto& p) { return p.torsion_k->get_ntordel(); }, "kkkkk"},
    {"pitorsion", [](auto& p) { return p.torsion_k->get_npitor(); }, "kkkkk"},
    {"angang", [](auto& p) { return p.crossterm_k->get_nangang(); }, "kkkkk"},
    {"strbnd", [](auto& p) { return p.crossterm_k->get_nstrbnd(); }, "kkkkk"},
    {"strtors", [](auto& p) { return p.crossterm_k->get_nstrtor(); }, "kkkkk"},
    {"imptors", [](auto& p) { return p.crossterm_k->get_nimptor(); }, "kkkkk"},
    {"opbend", [](auto& p) { return p.crossterm_k->get_nopbend(); }, "kkkkk"},
    {"BDHF", [](auto& p) { return p.eheat_k->get_eheat_neheat(); }, "kkuuu"},
    {"BDPI", [](auto& p) { return p.eheat_k->get_eheat_npiheat(); }, "kkuuu"},
    {"EVHF", [](auto& p) { return p.eheat_k->get_eheat_nevhf(); }, "kkuuu"},
    {"EVPI", [](auto& p) { return p.eheat_k->get_eheat_nevhfpi(); }, "kkuuu"},
    {"PIHF", [](auto& p) { return p.eheat_k->get_eheat_npihf(); }, "kkuuu"},
};

const int kFields[] = {1, 3, 7, 8, 9};

// Every field saved from the file that has one row in every sub-table.
class Snapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int id : kFields) {
            ASSERT_EQ(p.readfile(partest::data_path("all_keywords.prm")), 1);
            p.save_parameters(id);
        }
    }
    ForceField ff;
    Parameters p{&ff};
};

TEST_F(Snapshots, EachFieldKeepsDropsOrLeavesItsSubTables)
{
    for (int f = 0; f < 5; ++f) {
        const int id = kFields[f];
        SCOPED_TRACE("field " + std::to_string(id));
        // Restored over empty tables, and over the MM3 rows, which fill
        // every sub-table that any field drops.
        for (bool fromFull : {false, true}) {
            if (fromFull)
                p.get_parameters(3);
            else
                p.zero_data();
            p.get_parameters(id);
            for (const SubTable& s : kSubTables) {
                const char r = s.rule[f];
                const int want = r == 'k' ? 1 : r == 'd' ? 0 : (fromFull ? 1 : 0);
                EXPECT_EQ(s.count(p), want) << s.name << (fromFull ? " over MM3" : " over empty");
            }
        }
    }
}

TEST_F(Snapshots, OtherIdsChangeNothing)
{
    p.get_parameters(1);
    for (int id : {0, 2, 4, 5, 10, 11}) {
        p.get_parameters(id);
        p.save_parameters(id);
    }
    for (const SubTable& s : kSubTables)
        EXPECT_EQ(s.count(p), s.rule[0] == 'k' ? 1 : 0) << s.name;
    p.zero_data();
    p.save_parameters(2);  // saves nothing, so TKF's snapshot is still whole
    p.get_parameters(1);
    EXPECT_EQ(p.bond_k->get_nbnd(), 1);
}

TEST_F(Snapshots, RestoreGivesBackTheSavedRowsAndLaterLiveChangesStayOut)
{
    p.get_parameters(9);
    p.bond_k->update_bond("006001", 1.0, 2.0);
    p.bond_k->make_bond_constant("001001", 3.0, 4.0);
    p.vdw_k->update_vdw(6, 9.0, 9.0, 0, 0, 0);
    ff.set_field_dielectric(80.0);
    p.get_parameters(9);
    EXPECT_EQ(p.bond_k->get_nbnd(), 1);
    EXPECT_EQ(p.bond_k->get_s(0), 4.40);
    EXPECT_EQ(p.bond_k->get_t(0), 1.523);
    EXPECT_EQ(p.vdw_k->get_rad(6), 1.82);
    EXPECT_EQ(p.vdw_k->get_lpd(6), 2);
    EXPECT_EQ(p.torsion_k->get_torindex(0), 1);
    EXPECT_EQ(p.torsion_k->get_phasedel2(0), -1);
    EXPECT_EQ(p.charge_k->get_formchrg(32), 0.5);
    EXPECT_EQ(ff.dielec, 1.5);
}

// MMFF94 charge rows stay paired with their types through save and restore.
TEST(ChargeSnapshotTest, MmffChargeRowsAreFoundByTypeAfterARestore)
{
    partest::TempFiles tmp;
    ForceField ff;
    Parameters p(&ff);
    p.readfile(tmp.write("mmff.prm", "mmffchrg 32 0.0 0.5 -0.5\nmmffchrg 1 0.0 0.0 0.0\n"
                                     "mmffchrg 72 0.0 0.5 -1.0\n"));
    p.save_parameters(7);
    p.readfile(tmp.write("tkf.prm", "charge 5 0.04\nmmffchrg 40 1.0 1.0 1.0\n"));
    p.save_parameters(1);
    p.get_parameters(1);
    p.get_parameters(7);
    EXPECT_EQ(p.charge_k->get_ncharge(), 0);
    EXPECT_EQ(p.charge_k->get_nmmffchrg(), 3);
    EXPECT_EQ(p.charge_k->get_typechrg(72), -1.0);
    EXPECT_EQ(p.charge_k->get_formchrg(72), 0.5);
    EXPECT_EQ(p.charge_k->get_typechrg(40), 0.0);
    EXPECT_FALSE(p.charge_k->find_charge_mmff(40));
    p.get_parameters(1);
    EXPECT_EQ(p.charge_k->get_charge(0), 0.04);
    EXPECT_EQ(p.charge_k->get_typechrg(40), 1.0);
}

}  // namespace
