// The parameter-file reader: one line of every keyword lands in its table
// with the key and values the format gives; the mended handling of bad lines.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "params/added_par.h"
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

using partest::data_path;

// Members are built in the order they stand: ff first, since p is given its address, and prompts
// last but still before SetUp runs. So the prompts raised while the file is read are already being
// recorded. gtest makes a new fixture object for each test, so the two tests below share no state.
class AllKeywords : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body. The bodies read row 0 of many
    // tables without checking sizes, so they must not run when the file was not read.
    void SetUp() override { ASSERT_EQ(p.readfile(data_path("all_keywords.prm")), 1); }
    ForceField ff;
    Parameters p{&ff};
    RecordingPrompt prompts;
};

// One row of a table-driven check. Whole-number getters go through double as well, which holds
// 32-bit integers exactly, so counts, packed keys and flags can share one table with real values.
struct Num {
    const char* what;
    // The signature hands each getter a const Parameters, so that is what auto& q becomes in the
    // generic lambdas of the tables.
    std::function<double(const Parameters&)> get;
    double expected;
};

// Text counterpart of Num. The getter returns a std::string by value, so the comparison is by
// content and not by pointer, whatever string form the table itself hands out.
struct Text {
    const char* what;
    std::function<std::string(const Parameters&)> get;
    std::string expected;
};

// Header lines change the ForceField handed to Parameters, not the tables, so this test looks at
// ff alone.
TEST_F(AllKeywords, HeaderLinesSetTheSettings)
{
    EXPECT_EQ(ff.get_type(), 1);
    EXPECT_EQ(ff.get_field_name(), "TKF");
    // The pairs hold copies of the members, taken after SetUp has read the file. Comparison is
    // exact: the number parsed from the text must be the very double that the literal here gives.
    const std::pair<double, double> values[] = {
        {ff.bndunit, 71.94},      {ff.cbnd, -2.55},          {ff.qbnd, 3.793125},
        {ff.angunit, 0.02191418}, {ff.cang, -0.014},         {ff.qang, 0.000056},
        {ff.pang, -0.0000007},    {ff.sang, 0.000000022},    {ff.stbnunit, 2.51118},
        {ff.aaunit, -0.02191418}, {ff.storunit, -5.9975},    {ff.torsunit, 0.5},
        {ff.aterm, 184000.0},     {ff.bterm, 12.0},          {ff.cterm, 2.25},
        {ff.v14scale, 1.0},       {ff.dielec, 1.5},          {ff.chgscale, 0.5},
        {ff.chg13scale, 0.25},    {ff.pos_12scale, 0.1},     {ff.pos_13scale, 0.4},
    };
    // The pairs carry no name, so a failure prints only the two numbers; the expected one has to
    // be looked up in the list above.
    for (const auto& [got, want] : values)
        EXPECT_EQ(got, want);
    EXPECT_EQ(ff.get_vdwtype(), "BUCKINGHAM");
    EXPECT_EQ(ff.get_radiustype(), "R-MIN");
    EXPECT_EQ(ff.get_radiussize(), "RADIUS");
    EXPECT_EQ(ff.get_radiusrule(), "ARITHMETIC");
    EXPECT_EQ(ff.get_epsrule(), "GEOMETRIC");
    // The reader does not touch the switches.
    EXPECT_EQ(ff.get_use_hal(), 0);
}

// Three passes over the same store: keys and names first, then numbers, then row counts. The last
// pass matters because a line that lands correctly in row 0 could still have added a second row.
TEST_F(AllKeywords, EveryTableLineFillsOneRowWithItsKeyAndValues)
{
    // The reader raises its prompt when it has skipped lines, so an empty list means that no line
    // of the fixture was turned down. If this fails, look here before the rows below.
    EXPECT_TRUE(prompts.asked.empty());
    // Type numbers are padded to three digits and joined, so 6 and 1 give "006001" and four types
    // give twelve digits. Index 0 is the first row of a table filled in file order. The atom and
    // vdwmmff rows are asked for with 1 instead, because those tables are indexed by atom type.
    const Text keys[] = {
        {"bond", [](auto& q) { return q.bond_k->get_kb(0); }, "006001"},
        {"bond3", [](auto& q) { return q.bond_k->get_kb3(0); }, "001001"},
        {"bond4", [](auto& q) { return q.bond_k->get_kb4(0); }, "001001"},
        {"bond5", [](auto& q) { return q.bond_k->get_kb5(0); }, "001001"},
        {"bonddel", [](auto& q) { return q.bond_k->get_kbdel(0); }, "002002"},
        {"pibond", [](auto& q) { return q.bond_k->get_kbpi(0); }, "002002"},
        {"dipole", [](auto& q) { return q.bond_k->get_kbdip(0); }, "001006"},
        {"dipole3", [](auto& q) { return q.bond_k->get_kb3dip(0); }, "001006"},
        {"dipole4", [](auto& q) { return q.bond_k->get_kb4dip(0); }, "001006"},
        {"dipole5", [](auto& q) { return q.bond_k->get_kb5dip(0); }, "001006"},
        {"angle", [](auto& q) { return q.angle_k->get_ktype(0); }, "001001001"},
        {"angle3", [](auto& q) { return q.angle_k->get_ktype3(0); }, "001001001"},
        {"angle4", [](auto& q) { return q.angle_k->get_ktype4(0); }, "001001001"},
        {"angle5", [](auto& q) { return q.angle_k->get_ktype5(0); }, "001001001"},
        {"angledel1", [](auto& q) { return q.angle_k->get_kdel1(0); }, "001001001"},
        {"angledel2", [](auto& q) { return q.angle_k->get_kdel2(0); }, "001001001"},
        {"angle3del1", [](auto& q) { return q.angle_k->get_kdel31(0); }, "001001001"},
        {"angle3del2", [](auto& q) { return q.angle_k->get_kdel32(0); }, "001001001"},
        {"angle4del1", [](auto& q) { return q.angle_k->get_kdel41(0); }, "001001001"},
        {"angle4del2", [](auto& q) { return q.angle_k->get_kdel42(0); }, "001001001"},
        {"piangle", [](auto& q) { return q.angle_k->get_kpa(0); }, "002002002"},
        {"oplschrg", [](auto& q) { return q.charge_k->get_chrgstring(0); }, "CH3"},
        {"vdwmmff", [](auto& q) { return q.vdw_k->get_da(1); }, "-"},
        {"vdwpr", [](auto& q) { return q.vdw_k->get_kv(0); }, "006005"},
        {"torsion", [](auto& q) { return q.torsion_k->get_kv(0); }, "001001001001"},
        {"torsion4", [](auto& q) { return q.torsion_k->get_kv4(0); }, "001001001001"},
        {"torsion5", [](auto& q) { return q.torsion_k->get_kv5(0); }, "001001001001"},
        {"torsiondel", [](auto& q) { return q.torsion_k->get_kvdel(0); }, "001002002001"},
        {"pitorsion", [](auto& q) { return q.torsion_k->get_kvp(0); }, "002002002002"},
        {"strbnd", [](auto& q) { return q.crossterm_k->get_stbn(0); }, "001001001"},
        {"strtors", [](auto& q) { return q.crossterm_k->get_str_tor(0); }, "001002"},
        {"opbend", [](auto& q) { return q.crossterm_k->get_iopb(0); }, "002003000000"},
        {"imptors", [](auto& q) { return q.crossterm_k->get_kv(0); }, "000003002007"},
        {"atom symbol", [](auto& q) { return q.atom_k->get_symbol(1); }, "C"},
        {"atom description", [](auto& q) { return q.atom_k->get_description(1); },
         "ALKANE C SP3 CARBON    "},
        // Fixed-width names: leading blanks go, trailing blanks stay.
        {"BDHF name", [](auto& q) { return q.eheat_k->get_eheat_name(0); },
         "C-H                "},
        {"BDPI name", [](auto& q) { return q.eheat_k->get_eheat_namepi(0); },
         "C=C                   "},
        {"EVHF key", [](auto& q) { return q.eheat_k->get_eheat_kheat(0); }, "001001001001"},
        {"EVHF name", [](auto& q) { return q.eheat_k->get_eheat_mm(0); },
         "ISO                    "},
        {"EVPI key", [](auto& q) { return q.eheat_k->get_eheat_khpi(0); }, "000002002005"},
        {"EVPI name", [](auto& q) { return q.eheat_k->get_eheat_mmpi(0); },
         "PI CENTRE             "},
        {"PIHF name", [](auto& q) { return q.eheat_k->get_eheat_ccp(0); },
         "PI C=C               "},
    };
    // EXPECT and not ASSERT, so one run reports all the wrong rows, each with its label.
    for (const Text& t : keys)
        EXPECT_EQ(t.get(p), t.expected) << t.what;

    // Some tables are indexed by type and not by row: vdw is read at 6 and mmffchrg at 32, though
    // each holds a single entry. Packed keys are the number form of the padded text, so 006001
    // becomes 6001. For torsions, a pair's periodicity picks the slot and its sign becomes the
    // phase: 0.2 with -2 gives V2 = 0.2 and s2 = -1, and 0.27 with 3 gives V3 = 0.27 and s3 = 1.
    const Num values[] = {
        {"bond s", [](auto& q) { return q.bond_k->get_s(0); }, 4.40},
        {"bond t", [](auto& q) { return q.bond_k->get_t(0); }, 1.523},
        {"bond3 t", [](auto& q) { return q.bond_k->get_t3(0); }, 1.501},
        {"bond4 s", [](auto& q) { return q.bond_k->get_s4(0); }, 4.49},
        {"bond5 t", [](auto& q) { return q.bond_k->get_t5(0); }, 1.529},
        {"bonddel s", [](auto& q) { return q.bond_k->get_sdel(0); }, 5.10},
        {"pibond bk", [](auto& q) { return q.bond_k->get_bk(0); }, 9.60},
        {"pibond bl", [](auto& q) { return q.bond_k->get_bl(0); }, 1.339},
        {"pibond sslop", [](auto& q) { return q.bond_k->get_sslop(0); }, -4.4},
        {"pibond tslop", [](auto& q) { return q.bond_k->get_tslop(0); }, -0.168},
        {"electroi bond", [](auto& q) { return q.bond_k->get_ibond(0); }, 1005},
        {"electroi attach", [](auto& q) { return q.bond_k->get_iattach(0); }, 6},
        {"electroi corr", [](auto& q) { return q.bond_k->get_icorr(0); }, -0.009},
        {"electroj attach", [](auto& q) { return q.bond_k->get_jattach(0); }, 7},
        {"electroj corr", [](auto& q) { return q.bond_k->get_jcorr(0); }, 0.012},
        {"dipole", [](auto& q) { return q.bond_k->get_bmom(0); }, 0.44},
        {"dipole5", [](auto& q) { return q.bond_k->get_bmom5(0); }, 0.47},
        {"angle con", [](auto& q) { return q.angle_k->get_con(0); }, 0.45},
        {"angle a1", [](auto& q) { return q.angle_k->get_ang(0).ia; }, 109.5},
        {"angle a2", [](auto& q) { return q.angle_k->get_ang(0).ib; }, 0.0},
        {"angle a3", [](auto& q) { return q.angle_k->get_ang(0).ic; }, 0.0},
        {"angle3 a2", [](auto& q) { return q.angle_k->get_ang3(0).ib; }, 61.5},
        {"angle3 a3", [](auto& q) { return q.angle_k->get_ang3(0).ic; }, 0.0},
        {"angle4 a3", [](auto& q) { return q.angle_k->get_ang4(0).ic; }, 90.0},
        {"angle3del2", [](auto& q) { return q.angle_k->get_condel32(0); }, 0.65},
        {"angle4del2", [](auto& q) { return q.angle_k->get_angledel42(0).ia; }, 90.5},
        {"piangle", [](auto& q) { return q.angle_k->get_panat(0).ia; }, 121.7},
        {"charge type", [](auto& q) { return q.charge_k->get_type(0); }, 5},
        {"charge", [](auto& q) { return q.charge_k->get_charge(0); }, 0.043},
        {"oplschrg", [](auto& q) { return q.charge_k->get_chrgopls(0); }, -0.18},
        {"mmffchrg share", [](auto& q) { return q.charge_k->get_formchrg(32); }, 0.5},
        {"mmffchrg formal", [](auto& q) { return q.charge_k->get_typechrg(32); }, -0.5},
        {"bndchrg key", [](auto& q) { return q.charge_k->get_btype(0); }, 6001},
        {"bndchrg", [](auto& q) { return q.charge_k->get_bcharge(0); }, 0.1},
        {"bndchrgdel key", [](auto& q) { return q.charge_k->get_btypedel(0); }, 2037},
        {"vdw rad", [](auto& q) { return q.vdw_k->get_rad(6); }, 1.82},
        {"vdw eps", [](auto& q) { return q.vdw_k->get_eps(6); }, 0.059},
        // The hydrogen-bond numbers are cut toward zero.
        {"vdw lpd", [](auto& q) { return q.vdw_k->get_lpd(6); }, 2},
        {"vdw ihdon", [](auto& q) { return q.vdw_k->get_ihdon(6); }, -1},
        {"vdw ihtyp", [](auto& q) { return q.vdw_k->get_ihtyp(6); }, 3},
        {"vdwmmff alpha", [](auto& q) { return q.vdw_k->get_alpha(1); }, 1.050},
        {"vdwmmff g", [](auto& q) { return q.vdw_k->get_g(1); }, 1.282},
        {"vdwpr ia1", [](auto& q) { return q.vdw_k->get_ia1(0); }, 6},
        {"vdwpr eps", [](auto& q) { return q.vdw_k->get_epsilon(0); }, 0.047},
        // torsion 1 1 1 1 0.2 -2 0.27 3: folded by periodicity.
        {"torsion V1", [](auto& q) { return q.torsion_k->get_tv1(0); }, 0.0},
        {"torsion V2", [](auto& q) { return q.torsion_k->get_tv2(0); }, 0.2},
        {"torsion V3", [](auto& q) { return q.torsion_k->get_tv3(0); }, 0.27},
        {"torsion s1", [](auto& q) { return q.torsion_k->get_phase1(0); }, 0},
        {"torsion s2", [](auto& q) { return q.torsion_k->get_phase2(0); }, -1},
        {"torsion s3", [](auto& q) { return q.torsion_k->get_phase3(0); }, 1},
        {"torsion4 V3", [](auto& q) { return q.torsion_k->get_tv43(0); }, 0.6},
        // (0.3, 3), (0.2, -1), (0.1, 2)
        {"torsion5 V1", [](auto& q) { return q.torsion_k->get_tv51(0); }, 0.2},
        {"torsion5 s1", [](auto& q) { return q.torsion_k->get_phase51(0); }, -1},
        {"torsion5 V2", [](auto& q) { return q.torsion_k->get_tv52(0); }, 0.1},
        {"torsion5 V3", [](auto& q) { return q.torsion_k->get_tv53(0); }, 0.3},
        {"torsiondel index", [](auto& q) { return q.torsion_k->get_torindex(0); }, 1},
        {"torsiondel V2", [](auto& q) { return q.torsion_k->get_tvdel2(0); }, 1.6},
        {"torsiondel s2", [](auto& q) { return q.torsion_k->get_phasedel2(0); }, -1},
        {"pitorsion V2", [](auto& q) { return q.torsion_k->get_tvp2(0); }, 15.0},
        {"pitorsion s1", [](auto& q) { return q.torsion_k->get_ph1(0); }, 1},
        {"angang type", [](auto& q) { return q.crossterm_k->get_angang(0); }, 1},
        {"angang ic", [](auto& q) { return q.crossterm_k->get_aacon(0).ic; }, -0.12},
        {"strbnd ib", [](auto& q) { return q.crossterm_k->get_stbncon(0).ib; }, 0.11},
        {"strbnd index", [](auto& q) { return q.crossterm_k->get_stbnindex(0); }, 4},
        {"strtors", [](auto& q) { return q.crossterm_k->get_str_torcon(0); }, 0.059},
        {"opbend", [](auto& q) { return q.crossterm_k->get_copb(0); }, 0.059},
        // imptors pairs (1.0, 2), (0.5, -1), (0.0, 0)
        {"imptors v1", [](auto& q) { return q.crossterm_k->get_v1(0); }, 0.5},
        {"imptors ph1", [](auto& q) { return q.crossterm_k->get_ph1(0); }, -1},
        {"imptors v2", [](auto& q) { return q.crossterm_k->get_v2(0); }, 1.0},
        {"imptors ph2", [](auto& q) { return q.crossterm_k->get_ph2(0); }, 1},
        {"imptors ph3", [](auto& q) { return q.crossterm_k->get_ph3(0); }, 0},
        {"atom number", [](auto& q) { return q.atom_k->get_number(1); }, 6},
        {"atom weight", [](auto& q) { return q.atom_k->get_weight(1); }, 12.011},
        {"atom ligands", [](auto& q) { return q.atom_k->get_ligands(1); }, 4},
        {"atom valency", [](auto& q) { return q.atom_k->get_valency(1); }, 4},
        {"atom class", [](auto& q) { return q.atom_k->get_tclass(1); }, 1},
        {"atom class 2", [](auto& q) { return q.atom_k->get_tclass1(1); }, 0},
        {"piatom kat", [](auto& q) { return q.atom_k->get_kat(0); }, 2},
        {"piatom qp", [](auto& q) { return q.atom_k->get_qp(0); }, 1},
        {"piatom ion", [](auto& q) { return q.atom_k->get_ion(0); }, 11.16},
        {"piatom w3", [](auto& q) { return q.atom_k->get_w3(0); }, 0.3},
        {"BDHF key", [](auto& q) { return q.eheat_k->get_eheat_nn(0); }, 1005},
        {"BDHF ee", [](auto& q) { return q.eheat_k->get_eheat_ee(0); }, -4.59},
        {"BDPI key", [](auto& q) { return q.eheat_k->get_eheat_nnpi(0); }, 2002},
        {"BDPI estr", [](auto& q) { return q.eheat_k->get_eheat_estrpi(0); }, 27.85},
        {"EVHF centre", [](auto& q) { return q.eheat_k->get_eheat_center(0); }, 1},
        {"EVHF ss", [](auto& q) { return q.eheat_k->get_eheat_ss(0); }, -1.5},
        {"EVHF ssless", [](auto& q) { return q.eheat_k->get_eheat_ssles(0); }, -0.8},
        {"EVPI ss", [](auto& q) { return q.eheat_k->get_eheat_sspi(0); }, 0.7},
        {"EVPI ssless (missing)", [](auto& q) { return q.eheat_k->get_eheat_sslespi(0); }, 0.0},
        {"PIHF key", [](auto& q) { return q.eheat_k->get_eheat_nnp(0); }, 2002},
        {"PIHF cc", [](auto& q) { return q.eheat_k->get_eheat_cc(0); }, 4.0},
    };
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place, unlike the exact
    // comparison used for the header values.
    for (const Num& v : values)
        EXPECT_DOUBLE_EQ(v.get(p), v.expected) << v.what;

    // Exactly one row per line.
    const Num counts[] = {
        {"types", [](auto& q) { return q.atom_k->get_natomtype(); }, 1},
        {"pi atoms", [](auto& q) { return q.atom_k->get_npiatom(); }, 1},
        {"bonds", [](auto& q) { return q.bond_k->get_nbnd(); }, 1},
        {"electroi", [](auto& q) { return q.bond_k->get_nelecti(); }, 1},
        {"electroj", [](auto& q) { return q.bond_k->get_nelectj(); }, 1},
        {"angles", [](auto& q) { return q.angle_k->get_nang(); }, 1},
        {"charges", [](auto& q) { return q.charge_k->get_ncharge(); }, 1},
        {"mmff charges", [](auto& q) { return q.charge_k->get_nmmffchrg(); }, 1},
        {"vdw", [](auto& q) { return q.vdw_k->get_nvdw(); }, 1},
        {"vdw pairs", [](auto& q) { return q.vdw_k->get_nvdwpr(); }, 1},
        {"torsions", [](auto& q) { return q.torsion_k->get_ntor(); }, 1},
        {"impropers", [](auto& q) { return q.crossterm_k->get_nimptor(); }, 1},
        {"BDHF", [](auto& q) { return q.eheat_k->get_eheat_neheat(); }, 1},
        {"BDPI", [](auto& q) { return q.eheat_k->get_eheat_npiheat(); }, 1},
        {"PIHF", [](auto& q) { return q.eheat_k->get_eheat_npihf(); }, 1},
    };
    // Both sides are whole numbers held in doubles, so exact comparison is sound here.
    for (const Num& c : counts)
        EXPECT_EQ(c.get(p), c.expected) << c.what;
    // A lookup by key, where the passes above went by row number: the padded key must also be
    // found by the search.
    EXPECT_TRUE(p.angle_k->find_angledel("001001001"));
    // This flag is not a value on any one row. After a file with a pibond line is read, it must be
    // set.
    EXPECT_TRUE(p.bond_k->get_use_pibond());
}

// A small file per case, read into a fresh store.
struct Case {
    // Goes into SCOPED_TRACE, so a failure inside a check still names its case.
    const char* what;
    std::string text;
    // Runs after a successful read and gets both objects, because header cases look at the
    // ForceField and the others at the tables. An ASSERT in here would leave only the lambda, not
    // the test.
    std::function<void(const Parameters&, const ForceField&)> check;
};

// The cases here are all accepted input: the loop at the end requires that none of them raises a
// prompt. Input that has to be reported belongs in the next test.
TEST(PrmReaderTest, LineFormsAndEdgeCases)
{
    const Case cases[] = {
        {"type fields padded as text, never reordered", "bond 06 001 4.40 1.523\nbond 2 1 1 1\n",
         [](auto& p, auto&) {
             // "06" is filled up to "006" and "001" is already three wide, so both spellings of a
             // type number lead to the same key.
             EXPECT_EQ(p.bond_k->get_kb(0), "006001");
             // The second line is stored as 002001, the order in which it was written. Looking it
             // up as 001002 finds nothing, so a caller has to ask with the types in the file's
             // order.
             EXPECT_FALSE(p.bond_k->find_bond("001002"));
             EXPECT_TRUE(p.bond_k->find_bond("002001"));
         }},
        {"keywords compare with their case; comments are skipped",
         "Bond 6 1 4.40 1.523\n# bond 6 1 4.40 1.523\n\n   \n",
         [](auto& p, auto&) { EXPECT_EQ(p.bond_k->get_nbnd(), 0); }},
        {"duplicate keys are all appended", "bond 1 1 4.4 1.5\nbond 1 1 9.9 9.9\n",
         [](auto& p, auto&) {
             // Unlike atom lines, where the first one for a type stands, repeated bond keys each
             // get a row.
             EXPECT_EQ(p.bond_k->get_nbnd(), 2);
             // Rows keep file order, so row 0 holds 4.4 from the first line and not 9.9 from the
             // second.
             EXPECT_EQ(p.bond_k->get_s(0), 4.4);
         }},
        {"a torsion line may stop after any pair", "torsion 1 1 1 1 0.5 1\ntorsion 1 1 1 1\n",
         [](auto& p, auto&) {
             // The single pair 0.5 with periodicity 1 goes to the first slot, with phase 1 for its
             // positive sign.
             EXPECT_EQ(p.torsion_k->get_tv1(0), 0.5);
             EXPECT_EQ(p.torsion_k->get_phase1(0), 1);
             // Slots that no pair on the line names stay at zero, both value and phase.
             EXPECT_EQ(p.torsion_k->get_tv2(0), 0.0);
             EXPECT_EQ(p.torsion_k->get_phase3(0), 0);
             // The second line has four types and no pair at all, yet it still counts as a row.
             EXPECT_EQ(p.torsion_k->get_ntor(), 2);
         }},
        {"pairs in any order land by periodicity",
         "torsion 1 1 1 1 0.3 3 0.1 1 0.2 2\n",
         [](auto& p, auto&) {
             // The first pair has periodicity 3, so its 0.3 ends up in V3 while the 0.1 from the
             // second pair takes V1. Position on the line does not matter.
             EXPECT_EQ(p.torsion_k->get_tv1(0), 0.1);
             EXPECT_EQ(p.torsion_k->get_tv2(0), 0.2);
             EXPECT_EQ(p.torsion_k->get_tv3(0), 0.3);
         }},
        {"strbnd without its index stores 0", "strbnd 1 1 5 0.1 0.2 0.3\n",
         [](auto& p, auto&) { EXPECT_EQ(p.crossterm_k->get_stbnindex(0), 0); }},
        {"vdwpr builds its key from the numbers", "vdwpr 06 5 2.9 0.04\n",
         [](auto& p, auto&) {
             // "06" is read as the number 6 and then written out as "006", giving the same form of
             // key as the bond table.
             EXPECT_EQ(p.vdw_k->get_kv(0), "006005");
             // The type numbers are also kept as integers beside the text key.
             EXPECT_EQ(p.vdw_k->get_ia2(0), 5);
         }},
        {"forcefield names", "forcefield MM3-1996\n",
         [](auto&, auto& f) {
             // The name sets a numeric type, 3 here, and is itself kept as written.
             EXPECT_EQ(f.get_type(), 3);
             EXPECT_EQ(f.get_field_name(), "MM3-1996");
         }},
        {"an unknown force field", "forcefield MMFF\n",
         [](auto&, auto& f) {
             // MMFF alone is not among the names the reader knows. It falls back to type 10, and
             // the word from the line is not kept.
             EXPECT_EQ(f.get_type(), 10);
             // The test pins this exact spelling, so the string in the code and the one here have
             // to change together.
             EXPECT_EQ(f.get_field_name(), "UNKOWN");
         }},
        {"the second atom line of a type changes nothing",
         "atom     1  C        FIRST                    6  12.011  4  4  1  7\n"
         "atom     1  N        SECOND                   7  14.007  3  3  8\n",
         [](auto& p, auto&) {
             // The first line wins as a whole: no second entry is counted and the symbol stays
             // "C". The second line ends after its class 8, so a 7 in the second class shows that
             // no field was overwritten.
             EXPECT_EQ(p.atom_k->get_natomtype(), 1);
             EXPECT_EQ(p.atom_k->get_symbol(1), "C");
             EXPECT_EQ(p.atom_k->get_tclass1(1), 7);
         }},
        {"Windows line ends", "bond 1 1 4.4 1.5\r\nangle 1 1 1 0.4 109.5\r\n",
         [](auto& p, auto&) {
             // 1.5 stands directly before the \r\n, so reading it correctly shows that the
             // carriage return was not taken as part of the number.
             EXPECT_EQ(p.bond_k->get_t(0), 1.5);
             EXPECT_EQ(p.angle_k->get_ang(0).ia, 109.5);
         }},
        {"old Macintosh line ends, and a mix of all three",
         "bond 1 1 4.4 1.5\rangle 1 1 1 0.4 109.5\r\rbond 2 1 4.1 1.4\r\nbond 3 1 4.2 1.3\n",
         [](auto& p, auto&) {
             // The text splits into bond, angle, an empty line from the double \r, bond, bond. A
             // lone \r, a \r\n and a \n each end one line, so \r\n must not be counted as two.
             EXPECT_EQ(p.bond_k->get_nbnd(), 3);
             // Row 2 comes from the last line, after all three kinds of line end have been passed.
             EXPECT_EQ(p.bond_k->get_t(2), 1.3);
             EXPECT_EQ(p.angle_k->get_ang(0).ia, 109.5);
         }},
        {"keywords of a known one's length, or a known one's start, are not entries",
         "bonx 1 1 4.4 1.5\nangl 1 1 1 0.4 109.5\nangle3x 1 1 1 0.4 109.5\n"
         "angledel1 1 1 1 0.4 109.5\n",
         [](auto& p, auto&) {
             // "bonx" is as long as "bond" but is another word, so matching by length or by the
             // first letters would wrongly add a row.
             EXPECT_EQ(p.bond_k->get_nbnd(), 0);
             // The sum covers both tables that the near misses could reach: "angl" is a cut-off
             // angle, and "angle3x" begins with both angle and angle3.
             EXPECT_EQ(p.angle_k->get_nang() + p.angle_k->get_nang3(), 0);
             // The counterpart: angledel1 also begins with "angle" but is a keyword of its own, so
             // it must reach its own table. The three unknown words are passed over without a
             // prompt, as the loop below checks.
             EXPECT_EQ(p.angle_k->get_ndel1(), 1);
         }},
        {"an empty file", "",
         [](auto& p, auto& f) {
             // An empty file is still a successful read. The tables are empty and bndunit keeps
             // the value that a new ForceField starts with.
             EXPECT_EQ(p.bond_k->get_nbnd(), 0);
             EXPECT_EQ(p.atom_k->get_natomtype(), 0);
             EXPECT_EQ(f.bndunit, 1.0);
         }},
    };
    // Everything is built anew for each case. Header values carry over from one read to the next,
    // so a shared ForceField would let the cases depend on their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        partest::TempFiles tmp;
        RecordingPrompt prompts;
        ForceField ff;
        Parameters p(&ff);
        // A failed read ends the whole test here, because a check on unread tables would only add
        // misleading failures.
        ASSERT_EQ(p.readfile(tmp.write("case.prm", c.text)), 1);
        c.check(p, ff);
        // Holds for all the cases, including the unknown keywords and the torsion line without
        // pairs: none of them counts as a skipped line.
        EXPECT_TRUE(prompts.asked.empty());
    }
}

// Lines that cannot be read whole add nothing; the file goes on and its
// skipped lines are reported once, with their numbers.
TEST(PrmReaderTest, BadLinesAreSkippedAndReportedOncePerFile)
{
    // A line that must be skipped, with a piece of the reason the prompt should give for it. Only
    // part of the message is matched, so its other wording can change freely.
    struct Bad {
        const char* line;
        const char* reason;
    };
    // A line is taken whole or not at all. "angle 1 1 1 0.4 109.5" would be valid alone, but 1e999
    // overflows a double and spoils the line; "one" does the same to the torsion. torsion4 needs
    // all three pairs, whereas torsion may stop early. For atom lines an element of 0 and one that
    // is not a number give the same reason.
    const Bad bad[] = {
        {"bond 1 1 4.4", "too few fields"},
        {"bond 1 1 4.4 x1.5", "not a number"},
        {"angle 1 1 1 0.4", "too few fields"},
        {"angle 1 1 1 0.4 109.5 1e999", "not a number"},
        {"charge 5.5 0.1", "not a whole number"},
        {"torsion4 1 1 1 1 0.4 1 0.5 2", "too few fields"},
        {"torsion 1 1 1 1 0.4 one", "not a whole number"},
        {"piatom 2 1.0 11.16 0.69", "too few fields"},
        {"bondunit", "no value"},
        {"angleunit lots", "not a number"},
        {"epsilonrule", "no value"},
        {"atom     1  C        SHORT", "shorter than 45"},
        {"atom     9  X        NO ELEMENT               0  12.011  4  4  1", "error in input"},
        {"atom     8  X        NOT A NUMBER             N  12.011  4  4  1", "error in input"},
        {"BDHF     1     5             C-H", "name field"},
        {"EVHF  1   001 001 001 001   ISO", "name field"},
        {"PIHF 2 2  PI C=C", "name field"},
        {"PIHF 2 2  PI C=C                 1.0 2.0", "too few fields"},
        {"vdw 6 1.82 0.059", "too few fields"},
    };
    // A good first line fixes the numbering used below and sets a value that the later "bondunit"
    // without a number must leave alone.
    std::string text = "bondunit 71.94\n";
    for (const Bad& b : bad)
        text += std::string(b.line) + "\nbond 1 1 4.4 1.5\n";

    partest::TempFiles tmp;
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    const std::string path = tmp.write("bad.prm", text);
    // Skipped lines do not make the read fail: the result is still 1, and the prompt is the only
    // sign of them.
    ASSERT_EQ(p.readfile(path), 1);

    // Every good line between the bad ones was read.
    EXPECT_EQ(p.bond_k->get_nbnd(), static_cast<int>(std::size(bad)));
    // Two bad angle lines were in the file, one too short and one with an overflowing last field.
    // Neither may leave a partly filled row.
    EXPECT_EQ(p.angle_k->get_nang(), 0);
    EXPECT_EQ(p.atom_k->get_natomtype(), 0);
    EXPECT_EQ(p.eheat_k->get_eheat_neheat(), 0);
    EXPECT_EQ(p.eheat_k->get_eheat_npihf(), 0);
    EXPECT_EQ(p.torsion_k->get_ntor(), 0);
    // Still the value from the first line: the later bondunit without a value was skipped and did
    // not clear it.
    EXPECT_EQ(ff.bndunit, 71.94);
    // No valid angleunit line was read, so this is the starting value of a new ForceField.
    // "angleunit lots" must not turn it into 0.
    EXPECT_EQ(ff.angunit, 0.0003046174197867333);

    // Fatal on purpose, since asked[0] is read next and must exist. All 19 skipped lines share one
    // prompt.
    ASSERT_EQ(prompts.asked.size(), 1u);
    const std::string title = prompts.asked[0].title.toStdString();
    const std::string shown = prompts.asked[0].text.toStdString();
    EXPECT_EQ(title, "ReadPRM");
    EXPECT_NE(shown.find(path), std::string::npos);
    // The total covers all the skipped lines, 19 here, and not just those listed. Taking it from
    // the table keeps the check right when rows are added.
    EXPECT_NE(shown.find(std::to_string(std::size(bad)) + " lines were skipped"),
              std::string::npos);
    // The first lines are listed by number with their reason.
    for (int i = 0; i < 12; ++i) {
        const std::string row = "line " + std::to_string(2 + 2 * i) + ": ";
        const auto at = shown.find(row);
        // Must be fatal, because the next search starts at this position and npos would make it
        // meaningless.
        ASSERT_NE(at, std::string::npos) << row;
        // The search starts at the row itself, so the same reason given for an earlier line does
        // not count.
        EXPECT_NE(shown.find(bad[i].reason, at), std::string::npos) << bad[i].line;
    }
    // The list is cut short for this many lines, and a closing note with the number left over
    // stands for the rest.
    EXPECT_NE(shown.find("more)"), std::string::npos);
}

// The first read is there to fill the store, so that the failed one has something to leave behind
// or to clear.
TEST(PrmReaderTest, AFileThatCannotBeOpenedReadsNothing)
{
    partest::TempFiles tmp;
    ForceField ff;
    Parameters p(&ff);
    ASSERT_EQ(p.readfile(tmp.write("one.prm", "bond 1 1 4.4 1.5\n")), 1);
    EXPECT_EQ(p.readfile(tmp.path() + "/missing.prm"), 0);
    // A failed read still empties the tables: the bond from one.prm is gone. Code that needs the
    // old parameters has to save them before it calls readfile.
    EXPECT_EQ(p.bond_k->get_nbnd(), 0);
    // On some systems a folder can be opened like a file and fails only when it is read, so a
    // check of the open alone would not be enough.
    EXPECT_EQ(p.readfile(tmp.path()), 0);  // a folder
}

// A reader does not reset header settings between files. The first file sets both bondunit and
// dielectric, the second only dielectric, so the set saved under 7 mixes values from both.
TEST(PrmReaderTest, HeaderValuesCarryOverFromTheFileBefore)
{
    partest::TempFiles tmp;
    ForceField ff;
    Parameters p(&ff);
    p.readfile(tmp.write("a.prm", "forcefield MM3-1996\nbondunit 71.94\ndielectric 1.5\n"));
    p.save_parameters(3);
    p.readfile(tmp.write("b.prm", "forcefield MMFF94\ndielectric 1.0\n"));
    p.save_parameters(7);
    // b.prm has no bondunit line, so the 71.94 from a.prm is still in force after the second read.
    EXPECT_EQ(ff.bndunit, 71.94);
    // Spoils the live value first, so the 71.94 checked next can only have come from the saved
    // set.
    ff.set_field_bondunit(0.0);
    p.get_parameters(7);
    EXPECT_EQ(ff.bndunit, 71.94);
    EXPECT_EQ(ff.dielec, 1.0);
    p.get_parameters(3);
    // The set under 3 kept its own 1.5, although the dielectric was 1.0 when the set under 7 was
    // saved.
    EXPECT_EQ(ff.dielec, 1.5);
}

// Tests the folding step by itself, without a file. The torsion and imptors rows above depend on
// the same rule.
TEST(TorphaseTest, FoldsPairsByPeriodicity)
{
    // In v and s the index is the place of a pair on the line. In the wanted arrays, index k
    // stands for periodicity k + 1, and the wanted s holds only a sign or 0.
    struct Row {
        double v[3];
        int s[3];
        double want_v[3];
        int want_s[3];
    };
    // In the first row, 0.5 with -2 moves to slot 2 with sign -1, and 1.2 with 1 to slot 1. A
    // periodicity of 0, or one beyond 3 such as 4 and -4, drops its pair. When two pairs share a
    // periodicity the later one wins: 0.4 and 0.9, both with 2, give 0.9 and not their sum, and
    // the sign comes from the later pair too.
    const Row rows[] = {
        {{0.5, 1.2, 0.0}, {-2, 1, 0}, {1.2, 0.5, 0.0}, {1, -1, 0}},
        {{0.3, 0.7, 0.0}, {0, 1, 0}, {0.7, 0.0, 0.0}, {1, 0, 0}},
        {{0.3, 0.7, 0.0}, {2, -2, 0}, {0.0, 0.7, 0.0}, {0, -1, 0}},
        {{0.4, 0.9, 0.0}, {2, 2, 0}, {0.0, 0.9, 0.0}, {0, 1, 0}},
        {{1.0, 1.0, 0.5}, {4, -4, -3}, {0.0, 0.0, 0.5}, {0, 0, -1}},
        {{0.3, 0.5, 1.2}, {3, 1, -2}, {0.5, 1.2, 0.3}, {1, -1, 1}},
    };
    for (const Row& r : rows) {
        // torphase writes its result over its input, and the row is const, so it works on copies.
        double v[3] = {r.v[0], r.v[1], r.v[2]};
        int s[3] = {r.s[0], r.s[1], r.s[2]};
        Parameters::torphase(3, v, s);
        for (int k = 0; k < 3; ++k) {
            // Values are moved and not computed with, so exact comparison is right even for
            // doubles.
            EXPECT_EQ(v[k], r.want_v[k]) << k;
            EXPECT_EQ(s[k], r.want_s[k]) << k;
        }
    }
}

}  // namespace

namespace {

// Every prefix of every line of the keyword fixture, one per line: whatever a
// cut leaves is read or skipped without reading past the end of its line.
TEST(PrmReaderTest, EveryTruncatedLineIsReadOrSkipped)
{
    // Opened here as plain text, apart from the reader, to get at the raw lines of the fixture.
    std::ifstream in(data_path("all_keywords.prm"));
    std::string line, text;
    int cuts = 0;
    while (std::getline(in, line)) {
        // k stops before the full length, so whole lines are left out. A line of ten characters
        // gives ten cuts, from the empty string up to nine characters.
        for (std::size_t k = 0; k < line.size(); ++k, ++cuts)
            text += line.substr(0, k) + "\n";
    }
    // Guards against an empty run: if the fixture could not be opened, no cuts would be made and
    // the rest would prove little.
    ASSERT_GT(cuts, 1000);
    partest::TempFiles tmp;
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    ASSERT_EQ(p.readfile(tmp.write("cut.prm", text)), 1);
    // However many of the cuts are skipped, the user is asked once for the file.
    ASSERT_EQ(prompts.asked.size(), 1u);
    // A cut that keeps every field of a torsion line but the last pair still
    // reads; one that cuts into a number's digits reads the shorter number.
    EXPECT_GT(p.torsion_k->get_ntor(), 0);
    // A lower bound only, since the exact number of usable cuts changes with any edit to the
    // fixture's lines.
    EXPECT_GT(p.bond_k->get_nbnd(), 0);
}

}  // namespace
