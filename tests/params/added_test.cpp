// Added parameters: the reader of added-parameter files, and the override of
// the live tables that leaves every snapshot alone.

#include <gtest/gtest.h>

#include <sstream>

#include "params/added_par.h"
#include "params/angle_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"
#include "params_test_util.h"

namespace {

// Every row of every table that added parameters reach, as text.
std::string dump(const Parameters& p)
{
    std::ostringstream o;
    const Bond_k& b = *p.bond_k;
    for (int i = 0; i < b.get_nbnd(); ++i)
        o << "bond " << b.get_kb(i) << ' ' << b.get_s(i) << ' ' << b.get_t(i) << '\n';
    for (int i = 0; i < b.get_nbnd3(); ++i)
        o << "bond3 " << b.get_kb3(i) << ' ' << b.get_s3(i) << ' ' << b.get_t3(i) << '\n';
    for (int i = 0; i < b.get_nbnd4(); ++i)
        o << "bond4 " << b.get_kb4(i) << ' ' << b.get_s4(i) << ' ' << b.get_t4(i) << '\n';
    for (int i = 0; i < b.get_nbnd5(); ++i)
        o << "bond5 " << b.get_kb5(i) << ' ' << b.get_s5(i) << ' ' << b.get_t5(i) << '\n';
    for (int i = 0; i < b.get_ndeloc(); ++i)
        o << "bonddel " << b.get_kbdel(i) << ' ' << b.get_sdel(i) << ' ' << b.get_tdel(i) << '\n';
    for (int i = 0; i < b.get_npibond(); ++i)
        o << "pibond " << b.get_kbpi(i) << ' ' << b.get_bk(i) << ' ' << b.get_bl(i) << ' '
          << b.get_bmompi(i) << ' ' << b.get_sslop(i) << ' ' << b.get_tslop(i) << '\n';
    for (int i = 0; i < b.get_ndipole(); ++i)
        o << "dipole " << b.get_kbdip(i) << ' ' << b.get_bmom(i) << '\n';
    for (int i = 0; i < b.get_ndipole3(); ++i)
        o << "dipole3 " << b.get_kb3dip(i) << ' ' << b.get_bmom3(i) << '\n';
    for (int i = 0; i < b.get_ndipole4(); ++i)
        o << "dipole4 " << b.get_kb4dip(i) << ' ' << b.get_bmom4(i) << '\n';
    for (int i = 0; i < b.get_ndipole5(); ++i)
        o << "dipole5 " << b.get_kb5dip(i) << ' ' << b.get_bmom5(i) << '\n';
    const Angle_k& a = *p.angle_k;
    auto ang = [&o](const char* n, const std::string& k, double c, const tripleF& t) {
        o << n << ' ' << k << ' ' << c << ' ' << t.ia << ' ' << t.ib << ' ' << t.ic << '\n';
    };
    for (int i = 0; i < a.get_nang(); ++i)
        ang("angle", a.get_ktype(i), a.get_con(i), a.get_ang(i));
    for (int i = 0; i < a.get_nang3(); ++i)
        ang("angle3", a.get_ktype3(i), a.get_con3(i), a.get_ang3(i));
    for (int i = 0; i < a.get_nang4(); ++i)
        ang("angle4", a.get_ktype4(i), a.get_con4(i), a.get_ang4(i));
    for (int i = 0; i < a.get_nang5(); ++i)
        ang("angle5", a.get_ktype5(i), a.get_con5(i), a.get_ang5(i));
    for (int i = 0; i < a.get_ndel31(); ++i)
        ang("angledel31", a.get_kdel31(i), a.get_condel31(i), a.get_angledel31(i));
    for (int i = 0; i < a.get_ndel41(); ++i)
        ang("angledel41", a.get_kdel41(i), a.get_condel41(i), a.get_angledel41(i));
    for (int i = 0; i < a.get_npiang(); ++i)
        ang("piangle", a.get_kpa(i), a.get_pacon(i), a.get_panat(i));
    const Charge_k& c = *p.charge_k;
    for (int i = 0; i < c.get_ncharge(); ++i)
        o << "charge " << c.get_type(i) << ' ' << c.get_charge(i) << '\n';
    for (int i = 0; i < c.get_nmmffchrg(); ++i) {
        const int t = c.get_type_mmff(i);
        o << "mmffchrg " << t << ' ' << c.get_mmffchrg(i) << ' ' << c.get_formchrg(t) << ' '
          << c.get_typechrg(t) << '\n';
    }
    for (int i = 0; i < c.get_nbndchrg(); ++i)
        o << "bndchrg " << c.get_btype(i) << ' ' << c.get_bcharge(i) << '\n';
    for (int i = 0; i < c.get_nbndchrgdel(); ++i)
        o << "bndchrgdel " << c.get_btypedel(i) << ' ' << c.get_bchargedel(i) << '\n';
    for (int i = 0; i < c.get_nchrgopls(); ++i)
        o << "oplschrg " << c.get_typeopls(i) << ' ' << c.get_chrgopls(i) << ' '
          << c.get_chrgstring(i) << '\n';
    const Vdw_k& v = *p.vdw_k;
    for (int t : {1, 5, 6, 8, 20, 37})
        o << "vdw " << t << ' ' << v.get_rad(t) << ' ' << v.get_eps(t) << ' ' << v.get_lpd(t)
          << ' ' << v.get_ihdon(t) << ' ' << v.get_ihtyp(t) << ' ' << v.get_alpha(t) << ' '
          << v.get_n(t) << ' ' << v.get_a(t) << ' ' << v.get_g(t) << ' ' << v.get_da(t) << '\n';
    o << "nvdw " << v.get_nvdw() << ' ' << v.get_nvdw_mmff() << '\n';
    for (int i = 0; i < v.get_nvdwpr(); ++i)
        o << "vdwpr " << v.get_kv(i) << ' ' << v.get_ia1(i) << ' ' << v.get_ia2(i) << ' '
          << v.get_radius(i) << ' ' << v.get_epsilon(i) << '\n';
    const Torsion_k& t = *p.torsion_k;
    for (int i = 0; i < t.get_ntor(); ++i)
        o << "torsion " << t.get_kv(i) << ' ' << t.get_tv1(i) << ' ' << t.get_phase1(i) << ' '
          << t.get_tv2(i) << ' ' << t.get_phase2(i) << ' ' << t.get_tv3(i) << ' '
          << t.get_phase3(i) << '\n';
    for (int i = 0; i < t.get_ntor4(); ++i)
        o << "torsion4 " << t.get_kv4(i) << ' ' << t.get_tv41(i) << ' ' << t.get_phase43(i) << '\n';
    for (int i = 0; i < t.get_ntor5(); ++i)
        o << "torsion5 " << t.get_kv5(i) << ' ' << t.get_tv52(i) << ' ' << t.get_phase51(i) << '\n';
    for (int i = 0; i < t.get_ntordel(); ++i)
        o << "torsiondel " << t.get_kvdel(i) << ' ' << t.get_torindex(i) << ' '
          << t.get_tvdel1(i) << ' ' << t.get_phasedel3(i) << '\n';
    for (int i = 0; i < t.get_npitor(); ++i)
        o << "pitorsion " << t.get_kvp(i) << ' ' << t.get_tvp2(i) << ' ' << t.get_ph2(i) << '\n';
    const Crossterm_k& x = *p.crossterm_k;
    for (int i = 0; i < x.get_nangang(); ++i)
        o << "angang " << x.get_angang(i) << ' ' << x.get_aacon(i).ia << ' '
          << x.get_aacon(i).ic << '\n';
    for (int i = 0; i < x.get_nstrbnd(); ++i)
        o << "strbnd " << x.get_stbn(i) << ' ' << x.get_stbncon(i).ib << ' '
          << x.get_stbnindex(i) << '\n';
    for (int i = 0; i < x.get_nstrtor(); ++i)
        o << "strtors " << x.get_str_tor(i) << ' ' << x.get_str_torcon(i) << '\n';
    for (int i = 0; i < x.get_nopbend(); ++i)
        o << "opbend " << x.get_iopb(i) << ' ' << x.get_copb(i) << '\n';
    for (int i = 0; i < x.get_nimptor(); ++i)
        o << "imptors " << x.get_kv(i) << ' ' << x.get_v1(i) << ' ' << x.get_ph1(i) << ' '
          << x.get_v3(i) << ' ' << x.get_ph3(i) << '\n';
    return o.str();
}

// One line of every keyword of the added-parameter files.
const char* const kAllAdded =
    "bond 6 1 4.4 1.53\n"
    "bond3 1 1 5.0 1.50\n"
    "bond4 1 1 4.5 1.52\n"
    "bond5 1 1 4.3 1.53\n"
    "bonddel 2 2 5.2 1.47\n"
    "pibond 2 2 9.6 1.34 0.0 -4.4 -0.17\n"
    "dipole 1 6 0.44\n"
    "dipole3 1 6 0.45\n"
    "dipole4 1 6 0.46\n"
    "dipole5 1 6 0.47\n"
    "angle 1 1 1 0.45 109.5\n"
    "angle3 1 1 1 0.36 60.0 61.5\n"
    "angle4 1 1 1 0.52 88.5 89.0 90.0\n"
    "angle5 1 1 1 0.60 104.0\n"
    "angledel 1 1 1 0.61 105.0\n"
    "angledel31 1 1 1 0.64 60.5\n"
    "angledel41 1 1 1 0.66 89.5\n"
    "piangle 2 2 2 0.55 121.7 1.0\n"
    "charge 5 0.043\n"
    "oplschrg 80 -0.18 CH3\n"
    "mmffchrg 32 0.0 0.5 -0.5\n"
    "bndchrg 1 5 0.0\n"
    "bndchrgdel 2 37 0.03\n"
    "vdw 1 1.94 0.044\n"
    "vdw 6 1.82 0.059 2 1 3\n"
    "vdwmmff 37 1.35 2.49 3.89 1.28 A\n"
    "vdwpr 6 5 2.92 0.047\n"
    "torsion 1 1 1 1 0.2 1 0.27 -2 0.093 0\n"
    "torsion4 1 1 1 1 0.4 1 0.5 2 0.6 3\n"
    "torsion5 1 1 1 1 0.3 1 0.2 2 0.1 -3\n"
    "torsiondel 2 1 1 1 1 0.1 1 0.2 2 0.3 3\n"
    "pitorsion 2 2 2 2 -0.3 1 15.0 -2 0.0 3\n"
    "angang 1 -0.24 -0.18 -0.12\n"
    "strbnd 1 1 5 0.13 0.11 0.09 4\n"
    "strtors 1 2 0.059\n"
    "opbend 2 3 0 0 0.059\n"
    "imptors 0 3 2 7 1.0 2 0.5 -1 0.0 0\n";

const char* const kAllAddedRows =
    "bond 006001 4.4 1.53\n"
    "bond3 001001 5 1.5\n"
    "bond4 001001 4.5 1.52\n"
    "bond5 001001 4.3 1.53\n"
    "bonddel 002002 5.2 1.47\n"
    "pibond 002002 9.6 1.34 0 -4.4 -0.17\n"
    "dipole 001006 0.44\n"
    "dipole3 001006 0.45\n"
    "dipole4 001006 0.46\n"
    "dipole5 001006 0.47\n"
    "angle 001001001 0.45 109.5 0 0\n"
    "angle3 001001001 0.36 60 61.5 0\n"
    "angle4 001001001 0.52 88.5 89 90\n"
    "angle5 001001001 0.6 104 0 0\n"
    "angledel31 001001001 0.64 60.5 0 0\n"
    "angledel41 001001001 0.66 89.5 0 0\n"
    "piangle 002002002 0.55 121.7 1 0\n"
    "charge 5 0.043\n"
    "mmffchrg 32 0 0.5 -0.5\n"
    "bndchrg 1005 0\n"
    "bndchrgdel 2037 0.03\n"
    "oplschrg 80 -0.18 CH3\n"
    "vdw 1 1.94 0.044 0 0 0 0 0 0 0 \n"
    "vdw 5 0 0 0 0 0 0 0 0 0 \n"
    "vdw 6 1.82 0.059 2 1 3 0 0 0 0 \n"
    "vdw 8 0 0 0 0 0 0 0 0 0 \n"
    "vdw 20 0 0 0 0 0 0 0 0 0 \n"
    "vdw 37 0 0 0 0 0 1.35 2.49 3.89 1.28 A\n"
    "nvdw 2 1\n"
    "vdwpr 006005 6 5 2.92 0.047\n"
    // Pairs are positional; a periodicity of 0 or below gives phase -1.
    "torsion 001001001001 0.2 1 0.27 -1 0.093 -1\n"
    "torsion4 001001001001 0.4 1\n"
    "torsion5 001001001001 0.2 1\n"
    "torsiondel 001001001001 2 0.1 1\n"
    "pitorsion 002002002002 15 -1\n"
    "angang 1 -0.24 -0.12\n"
    "strbnd 001001005 0.11 4\n"
    "strtors 001002 0.059\n"
    "opbend 002003000000 0.059\n"
    "imptors 000003002007 1 1 0 -1\n";

class AddedPar : public ::testing::Test {
protected:
    std::string file(const std::string& text) { return tmp.write("added.par", text); }
    partest::TempFiles tmp;
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p{&ff};
};

TEST_F(AddedPar, EveryKeywordIsStoredAndAppendedToEmptyTables)
{
    ASSERT_TRUE(p.get_added_const(file(kAllAdded)));
    EXPECT_EQ(dump(p), dump(Parameters(&ff)));  // reading applies nothing
    p.add_par->update_parameters();
    EXPECT_EQ(dump(p), kAllAddedRows);
    EXPECT_TRUE(p.angle_k->find_angledel("001001001"));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(AddedPar, CommasAndColonsSeparateFieldsAndNumbersReadTheirLeadingPart)
{
    ASSERT_TRUE(p.get_added_const(file("bond,6,1:4.4 1.53\n"
                                       "charge 5 0.1abc\n"
                                       "charge x 7\n"
                                       "angle 1 1 1 0.45 109.5 1.5 x\n")));
    p.add_par->update_parameters();
    EXPECT_EQ(p.bond_k->get_kb(0), "006001");
    EXPECT_EQ(p.bond_k->get_t(0), 1.53);
    EXPECT_EQ(p.charge_k->get_charge(0), 0.1);
    EXPECT_EQ(p.charge_k->get_type(1), 0);
    EXPECT_EQ(p.charge_k->get_charge(1), 7.0);
    EXPECT_EQ(p.angle_k->get_ang(0).ib, 1.5);
    EXPECT_EQ(p.angle_k->get_ang(0).ic, 0.0);
}

TEST_F(AddedPar, ShortLinesAreRejectedAndReportedOnce)
{
    const std::string path = file("bond 1 1 4.4\n"
                                  "pibond 2 2 9.6 1.34 0.0 -4.4\n"
                                  "vdw 1 1.94 0.044 2\n"
                                  "torsion 1 1 1 1 0.2 1 0.27 2\n"
                                  "Bond 1 1 4.4 1.5\n"
                                  "atom 1 C\n"
                                  "# bond 1 1 4.4 1.5\n"
                                  " \r\n"
                                  "\n"
                                  "bond 1 5 4.7 1.11\n");
    ASSERT_TRUE(p.get_added_const(path));
    p.add_par->update_parameters();
    EXPECT_EQ(p.bond_k->get_nbnd(), 1);
    EXPECT_EQ(p.bond_k->get_kb(0), "001005");
    EXPECT_EQ(p.bond_k->get_npibond(), 0);
    EXPECT_EQ(p.vdw_k->get_nvdw(), 0);
    EXPECT_EQ(p.torsion_k->get_ntor(), 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title.toStdString(), "Read Added Parameter File");
    for (const char* row : {"line 1: bond", "line 2: pibond", "line 3: vdw", "line 4: torsion"})
        EXPECT_NE(prompts.asked[0].text.toStdString().find(row), std::string::npos) << row;
    EXPECT_NE(prompts.asked[0].text.toStdString().find("4 lines were skipped"), std::string::npos);
}

TEST_F(AddedPar, AnUnreadableFileIsReportedAndReturnsFalse)
{
    EXPECT_FALSE(p.get_added_const(tmp.path() + "/none.par"));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].text.toStdString().find("none.par"), std::string::npos);
    EXPECT_FALSE(p.get_added_const(tmp.path()));
    EXPECT_TRUE(p.add_par->empty());
}

// Live TKF tables from the small fixture, then added rows over them.
class Override : public AddedPar {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.readfile(partest::data_path("mini_tkf.prm")), 1);
        p.save_parameters(1);
        p.readfile(tmp.write("oplsaa.prm", "forcefield OPLSAA\nbond 1 5 3.40 1.090\n"
                                           "bond 1 5 3.00 1.000\n"));
        p.save_parameters(9);
        p.get_parameters(1);
        ff.set_field(1);
        before = dump(p);
    }
    int row_of(const std::string& key)
    {
        for (int i = 0; i < p.bond_k->get_nbnd(); ++i)
            if (p.bond_k->get_kb(i) == key)
                return i;
        return -1;
    }
    std::string before;
};

TEST_F(Override, PresentKeysOverwriteTheFirstRowAbsentKeysAppendOne)
{
    const int n = p.bond_k->get_nbnd();
    const int ch = row_of("001005");
    ASSERT_GE(ch, 0);
    ASSERT_TRUE(p.get_added_const(file("bond 1 5 4.9 1.09\n"
                                       "bond 1 5 5.0 1.10\n"   // the later row wins
                                       "bond 5 1 1.0 1.00\n"   // keys are never reordered
                                       "bond 1 9 5.1 1.27\n")));
    p.add_par->update_parameters();
    EXPECT_EQ(p.bond_k->get_nbnd(), n + 2);
    EXPECT_EQ(row_of("001005"), ch);
    EXPECT_EQ(p.bond_k->get_s(ch), 5.0);
    EXPECT_EQ(p.bond_k->get_t(ch), 1.10);
    EXPECT_EQ(p.bond_k->get_kb(n), "005001");
    EXPECT_EQ(p.bond_k->get_kb(n + 1), "001009");
}

TEST_F(Override, ApplyingTwiceEqualsApplyingOnceAndTheSnapshotsStayUntouched)
{
    ASSERT_TRUE(p.get_added_const(file(kAllAdded)));
    p.add_par->update_parameters();
    const std::string once = dump(p);
    EXPECT_NE(once, before);
    p.add_par->update_parameters();
    EXPECT_EQ(dump(p), once);

    // The next calculation starts from the snapshot again.
    p.get_parameters(1);
    EXPECT_EQ(dump(p), before);

    // After a switch of field the same rows go into that field's tables only.
    p.get_parameters(9);
    ff.set_field(9);
    const std::string opls = dump(p);
    p.add_par->update_parameters();
    EXPECT_EQ(p.bond_k->get_nbnd(), 3);  // OPLSAA's two rows, then 006001
    EXPECT_EQ(p.bond_k->get_kb(2), "006001");
    EXPECT_EQ(p.bond_k->get_s(1), 3.00);
    p.get_parameters(9);
    EXPECT_EQ(dump(p), opls);
    p.get_parameters(1);
    EXPECT_EQ(dump(p), before);
}

TEST_F(Override, EmptyStoreChangesNothing)
{
    p.add_par->update_parameters();
    EXPECT_EQ(dump(p), before);
}

}  // namespace
