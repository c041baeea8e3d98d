// The parameter files that ship beside the executable: each reads without a
// skipped line, names every header keyword, keeps every key in the order the
// look-ups build theirs, and reads back published values; over the fixture
// molecules every typed atom finds its rows, and what the bonded look-ups
// cannot find is printed per field.
//
// The files are the ones copied beside the test binary (the working directory).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"
#include "perception/addHydrogen.h"
#include "perception/atomType.h"
#include "support/bonded_fixture.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>

namespace {

struct PrmFile {
    const char* name;
    const char* field;
    int id;
};

void PrintTo(const PrmFile& f, std::ostream* os) { *os << f.name; }

const PrmFile kFiles[] = {
    {"tkfconst.prm", "TKF", 1},
    {"mm3.prm", "MM3-1996", 3},
    {"mmff94.prm", "MMFF94", 7},
    {"oplsua.prm", "OPLSUA", 8},
    {"oplsaa.prm", "OPLSAA", 9},
};

std::vector<std::string> split(const std::string& line)
{
    std::istringstream s(line);
    std::vector<std::string> f;
    for (std::string t; s >> t;)
        f.push_back(t);
    return f;
}

std::vector<std::vector<std::string>> file_fields(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split(line);
        if (!f.empty() && f[0][0] != '#')
            rows.push_back(f);
    }
    return rows;
}

int num(const std::string& s) { return std::stoi(s); }

// Whether the type fields of one row (after the keyword) stand in the order
// the assignment builds its keys in; empty when they do, else why not.
std::string canonical(int field_id, const std::vector<std::string>& f)
{
    const std::string& kw = f[0];
    static const std::set<std::string> two = {"bond",    "bond3",   "bond4",   "bond5",
                                              "bonddel", "pibond",  "dipole",  "dipole3",
                                              "dipole4", "dipole5", "strtors", "vdwpr",
                                              "bndchrg", "bndchrgdel"};
    static const std::set<std::string> three = {
        "angle",      "angle3",     "angle4",     "angle5",     "angledel", "angledel1",
        "angledel2",  "angle3del1", "angle3del2", "angle4del1", "angle4del2",
        "piangle",    "strbnd"};
    static const std::set<std::string> four = {"torsion", "torsion4", "torsion5", "pitorsion"};
    if (two.count(kw))
        return num(f[1]) <= num(f[2]) ? "" : "ends not ascending";
    if (three.count(kw))
        return num(f[1]) <= num(f[3]) ? "" : "ends not ascending";
    if (four.count(kw) || kw == "torsiondel") {
        const std::size_t o = kw == "torsiondel" ? 2 : 1;
        const int a = num(f[o]), b = num(f[o + 1]), c = num(f[o + 2]), d = num(f[o + 3]);
        if (b < c)
            return "";
        // A row open at one end names that end first: the look-up finds it
        // under the keys of both orientations.
        if (field_id != 7 && a != 0 && d == 0)
            return "";
        // Equal middle types: ends ascending; a row open at one end serves
        // the look-up in both orientations.
        if (b == c && (a <= d || d == 0))
            return "";
        return "middle types not ascending";
    }
    if (kw == "opbend") {
        const int a = num(f[1]), c = num(f[3]), d = num(f[4]);
        if (field_id == 7)
            return (a == 0 && c == 0 && d == 0) || (a > 0 && a <= c && c <= d)
                       ? ""
                       : "outer types not ascending";
        return a == 0 && d == 0 ? "" : "not of the form 000 centre atom 000";
    }
    return "";
}

class PrmFiles : public ::testing::TestWithParam<PrmFile> {};

TEST_P(PrmFiles, ReadsWithoutASkippedLineAndNamesItsField)
{
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    ASSERT_EQ(p.readfile(GetParam().name), 1) << GetParam().name << " is not beside the binary";
    for (const auto& a : prompts.asked)
        ADD_FAILURE() << a.title.toStdString() << ": " << a.text.toStdString();
    EXPECT_EQ(ff.get_field_name(), GetParam().field);
    EXPECT_EQ(ff.get_type(), GetParam().id);
}

TEST_P(PrmFiles, NamesEveryHeaderKeywordOnce)
{
    const char* keywords[] = {
        "forcefield",  "bondunit",     "bond-cubic",   "bond-quartic", "angleunit",
        "angle-cubic", "angle-quartic", "angle-pentic", "angle-sextic", "str-bndunit",
        "ang-angunit", "str-torunit",   "torsionunit",  "vdwtype",      "radiustype",
        "radiussize",  "radiusrule",    "epsilonrule",  "a-expterm",    "b-expterm",
        "c-expterm",   "vdw-14-scale",  "dielectric",   "chg-14-scale", "chg-13-scale",
        "pos-12-scale", "pos-13-scale"};
    std::map<std::string, int> seen;
    for (const auto& f : file_fields(GetParam().name))
        ++seen[f[0]];
    for (const char* k : keywords)
        EXPECT_EQ(seen[k], 1) << k;
}

TEST_P(PrmFiles, EveryKeyStandsInTheOrderOfTheLookUps)
{
    int bad = 0;
    for (const auto& f : file_fields(GetParam().name)) {
        const std::string why = canonical(GetParam().id, f);
        if (!why.empty() && ++bad <= 10) {
            std::string line;
            for (const auto& t : f)
                line += t + " ";
            ADD_FAILURE() << why << ": " << line;
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST_P(PrmFiles, EveryTableRowOfTheFileIsInTheTables)
{
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    ASSERT_EQ(p.readfile(GetParam().name), 1);
    std::map<std::string, int> lines;
    std::set<int> atom_types;
    for (const auto& f : file_fields(GetParam().name)) {
        ++lines[f[0]];
        if (f[0] == "atom")
            atom_types.insert(num(f[1]));
    }
    const std::pair<const char*, int> counts[] = {
        {"bond", p.bond_k->get_nbnd()},           {"bonddel", p.bond_k->get_ndeloc()},
        {"angle", p.angle_k->get_nang()},         {"angle3", p.angle_k->get_nang3()},
        {"angle4", p.angle_k->get_nang4()},       {"angledel1", p.angle_k->get_ndel1()},
        {"angledel2", p.angle_k->get_ndel2()},    {"angle3del1", p.angle_k->get_ndel31()},
        {"angle4del1", p.angle_k->get_ndel41()},  {"strbnd", p.crossterm_k->get_nstrbnd()},
        {"opbend", p.crossterm_k->get_nopbend()}, {"torsion", p.torsion_k->get_ntor()},
        {"torsion4", p.torsion_k->get_ntor4()},   {"torsion5", p.torsion_k->get_ntor5()},
        {"torsiondel", p.torsion_k->get_ntordel()},
        {"bndchrg", p.charge_k->get_nbndchrg()},  {"bndchrgdel", p.charge_k->get_nbndchrgdel()},
        {"charge", p.charge_k->get_ncharge()},    {"oplschrg", p.charge_k->get_nchrgopls()},
        {"mmffchrg", p.charge_k->get_nmmffchrg()}, {"imptors", p.crossterm_k->get_nimptor()},
        {"vdw", p.vdw_k->get_nvdw()},             {"vdwmmff", p.vdw_k->get_nvdw_mmff()},
        {"vdwpr", p.vdw_k->get_nvdwpr()},
    };
    for (const auto& [kw, n] : counts)
        EXPECT_EQ(n, lines[kw]) << kw;
    EXPECT_EQ(p.atom_k->get_natomtype(), static_cast<int>(atom_types.size()));
}

INSTANTIATE_TEST_SUITE_P(Shipped, PrmFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

// -- MMFF94 ----------------------------------------------------------------

class Mmff94File : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.readfile("mmff94.prm"), 1);
        // The charge rows pair with their types once the field has been saved
        // and made live, as at start-up.
        p.save_parameters(7);
        p.get_parameters(7);
    }
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p{&ff};
};

TEST_F(Mmff94File, HeaderGivesMmff94sUnitsAndScales)
{
    const std::pair<double, double> values[] = {
        {ff.bndunit, 71.96625}, {ff.cbnd, -2.0},        {ff.qbnd, 2.3333333333},
        {ff.angunit, 0.0219221734}, {ff.cang, -0.006981317}, {ff.qang, 0.0},
        {ff.pang, 0.0},         {ff.sang, 0.0},         {ff.stbnunit, 2.5121},
        {ff.torsunit, 0.5},     {ff.v14scale, 1.0},     {ff.chgscale, 0.75},
        {ff.dielec, 1.0},       {ff.chg13scale, 0.0},   {ff.aterm, 184000.0},
        {ff.bterm, 12.0},       {ff.cterm, 2.25},       {ff.pos_12scale, 1.0},
        {ff.pos_13scale, 1.0},
    };
    for (const auto& [got, want] : values)
        EXPECT_DOUBLE_EQ(got, want);
}

TEST_F(Mmff94File, AtomTableHoldsEveryTypeTheTypingWrites)
{
    // The driver copies a type's class only for types below the row count.
    EXPECT_GE(p.atom_k->get_natomtype(), 118);
    const std::pair<const char*, int> generic[] = {
        {"C", 1}, {"H", 5}, {"O", 6}, {"N", 8}, {"Cl", 12}, {"S", 15}, {"B", 105}, {"Se", 114}};
    for (const auto& [sym, type] : generic)
        EXPECT_EQ(p.atom_k->get_default_mmff_type(sym), type) << sym;
    std::vector<int> types;
    for (int t = 1; t <= 82; ++t)
        types.push_back(t);
    for (int t : {87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 102, 103, 104, 105, 106,
                  107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 301, 303, 312, 315, 316})
        types.push_back(t);
    for (int t : types) {
        EXPECT_GT(p.atom_k->get_number(t), 0) << t;
        EXPECT_TRUE(p.vdw_k->find_vdw_mmff(t)) << t;
        EXPECT_GT(p.vdw_k->get_a(t), 0.0) << t;
    }
    // Metals count as class 300; the own types take their donor's classes.
    EXPECT_EQ(p.atom_k->get_tclass(312), 300);
    EXPECT_EQ(p.atom_k->get_tclass(108), 2);
    EXPECT_EQ(p.atom_k->get_tclass1(108), 1);
    EXPECT_EQ(p.atom_k->get_tclass(37), 2);
    EXPECT_EQ(p.atom_k->get_tclass1(37), 1);
    EXPECT_EQ(p.atom_k->get_ligands(1), 4);
    EXPECT_EQ(p.atom_k->get_number(107), 1);
}

int first_row(int n, const std::function<std::string(int)>& key, const std::string& k)
{
    for (int i = 0; i < n; ++i)
        if (key(i) == k)
            return i;
    return -1;
}

TEST_F(Mmff94File, PublishedValuesReadBack)
{
    const Bond_k& b = *p.bond_k;
    int i = first_row(b.get_nbnd(), [&](int j) { return b.get_kb(j); }, "001001");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(b.get_s(i), 4.258);
    EXPECT_DOUBLE_EQ(b.get_t(i), 1.508);
    i = first_row(b.get_ndeloc(), [&](int j) { return b.get_kbdel(j); }, "002002");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(b.get_sdel(i), 5.310);
    EXPECT_DOUBLE_EQ(b.get_tdel(i), 1.430);

    const Angle_k& a = *p.angle_k;
    i = first_row(a.get_nang(), [&](int j) { return a.get_ktype(j); }, "001001001");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(a.get_con(i), 0.851);
    EXPECT_DOUBLE_EQ(a.get_ang(i).ia, 109.608);

    // The 2-2-2 stretch-bend rows: equal end types, so the constant of the
    // bond to the first atom stands second.
    const Crossterm_k& x = *p.crossterm_k;
    int n1 = 0;
    for (int j = 0; j < x.get_nstrbnd(); ++j) {
        if (x.get_stbn(j) != "002002002")
            continue;
        ++n1;
        const tripleF c = x.get_stbncon(j);
        if (x.get_stbnindex(j) == 1) {
            EXPECT_DOUBLE_EQ(c.ia, 0.219);
            EXPECT_DOUBLE_EQ(c.ib, 0.250);
        } else {
            EXPECT_EQ(x.get_stbnindex(j), 2);
            EXPECT_DOUBLE_EQ(c.ia, 0.250);
            EXPECT_DOUBLE_EQ(c.ib, 0.219);
        }
    }
    EXPECT_EQ(n1, 2);
    i = first_row(x.get_nopbend(), [&](int j) { return x.get_iopb(j); }, "001002001002");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(x.get_copb(i), 0.030);

    const Torsion_k& t = *p.torsion_k;
    i = first_row(t.get_ntor(), [&](int j) { return t.get_kv(j); }, "001001001001");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(t.get_tv1(i), 0.103);
    EXPECT_DOUBLE_EQ(t.get_tv2(i), 0.681);
    EXPECT_DOUBLE_EQ(t.get_tv3(i), 0.332);
    EXPECT_EQ(t.get_phase1(i), 1);
    EXPECT_EQ(t.get_phase2(i), -1);
    EXPECT_EQ(t.get_phase3(i), 1);

    EXPECT_DOUBLE_EQ(p.vdw_k->get_alpha(1), 1.05);
    EXPECT_DOUBLE_EQ(p.vdw_k->get_n(1), 2.49);
    EXPECT_DOUBLE_EQ(p.vdw_k->get_a(1), 3.89);
    EXPECT_DOUBLE_EQ(p.vdw_k->get_g(1), 1.282);
    EXPECT_EQ(p.vdw_k->get_da(6), "A");

    // Carboxylate oxygen: sharing factor 0.5, formal charge -1/2.
    EXPECT_DOUBLE_EQ(p.charge_k->get_formchrg(32), 0.5);
    EXPECT_DOUBLE_EQ(p.charge_k->get_typechrg(32), -0.5);
    EXPECT_DOUBLE_EQ(p.charge_k->get_typechrg(34), 1.0);
}

TEST_F(Mmff94File, GeneralAngleRowsStepDownInMmff94sOrder)
{
    // Keys tried together find the first row: for each centre, rows whose ends
    // are both level-4 classes stand after the others, wildcards last.
    std::set<int> level4;
    for (int t = 1; t <= 99; ++t)
        if (p.atom_k->get_number(t) > 0)
            level4.insert(p.atom_k->get_tclass1(t));
    std::map<int, int> stage;  // centre -> 0 mixed ends, 1 level-4 ends, 2 wildcard
    const Angle_k& a = *p.angle_k;
    int bad = 0;
    for (int i = 0; i < a.get_nang(); ++i) {
        const std::string k = a.get_ktype(i);
        const int e1 = std::stoi(k.substr(0, 3)), c = std::stoi(k.substr(3, 3)),
                  e2 = std::stoi(k.substr(6, 3));
        const int s = (e1 == 0 && e2 == 0) ? 2 : (level4.count(e1) && level4.count(e2)) ? 1 : 0;
        if (s < stage[c] && ++bad <= 5)
            ADD_FAILURE() << "angle row " << k << " stands after a more general row";
        stage[c] = std::max(stage[c], s);
    }
    EXPECT_EQ(bad, 0);

    // Out-of-plane: the wildcard row of a centre after its exact rows.
    const Crossterm_k& x = *p.crossterm_k;
    std::set<std::string> wild;
    for (int i = 0; i < x.get_nopbend(); ++i) {
        const std::string k = x.get_iopb(i);
        const std::string centre = k.substr(3, 3);
        if (k.substr(0, 3) == "000")
            wild.insert(centre);
        else
            EXPECT_EQ(wild.count(centre), 0u) << k;
    }
    EXPECT_GT(wild.size(), 20u);
}

TEST_F(Mmff94File, DelocalisedTorsionKeysCarryOneIndex)
{
    // The delocalised look-up only considers the first row of a key.
    const Torsion_k& t = *p.torsion_k;
    std::map<std::string, int> index;
    for (int i = 0; i < t.get_ntordel(); ++i) {
        auto [it, fresh] = index.emplace(t.get_kvdel(i), t.get_torindex(i));
        if (!fresh) {
            EXPECT_EQ(it->second, t.get_torindex(i)) << t.get_kvdel(i);
        }
    }
    EXPECT_GT(index.size(), 100u);
}

}  // namespace

// -- TKF and MM3 -------------------------------------------------------------

namespace {

struct Loaded {
    explicit Loaded(const char* name)
    {
        EXPECT_EQ(p.readfile(name), 1) << name;
        p.save_parameters(ff.get_type());
        p.get_parameters(ff.get_type());
    }
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p{&ff};
};

struct BondValue {
    const char* file;
    const char* key;
    double kb, r0;
};

TEST(ClassicFiles, PublishedBondsReadBack)
{
    const BondValue rows[] = {
        {"mm3.prm", "001001", 4.49, 1.5247},      // MM3 C-C
        {"mm3.prm", "001005", 4.74, 1.112},       // MM3 C-H
        {"tkfconst.prm", "001005", 4.6, 1.113},   // MM2 C-H
        {"tkfconst.prm", "001001", 4.4, 1.523},   // MM2 C-C
        {"tkfconst.prm", "006020", 4.6, 0.6},     // oxygen lone pair
    };
    for (const auto& r : rows) {
        Loaded f(r.file);
        const Bond_k& b = *f.p.bond_k;
        const int i = first_row(b.get_nbnd(), [&](int j) { return b.get_kb(j); }, r.key);
        ASSERT_GE(i, 0) << r.file << " " << r.key;
        EXPECT_DOUBLE_EQ(b.get_s(i), r.kb) << r.file << " " << r.key;
        EXPECT_DOUBLE_EQ(b.get_t(i), r.r0) << r.file << " " << r.key;
    }
}

TEST(ClassicFiles, Mm3AngleKeepsItsNaturalAnglesByHydrogenCount)
{
    Loaded f("mm3.prm");
    const Angle_k& a = *f.p.angle_k;
    const int i = first_row(a.get_nang(), [&](int j) { return a.get_ktype(j); }, "001001001");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(a.get_con(i), 0.670);
    EXPECT_DOUBLE_EQ(a.get_ang(i).ia, 109.5);
    EXPECT_DOUBLE_EQ(a.get_ang(i).ib, 110.2);
    EXPECT_DOUBLE_EQ(a.get_ang(i).ic, 111.0);
    // The torsion of butane and MM3's stretch-bend of an X-C-H angle (one
    // constant for both bonds, the C-H stretch kept).
    const Torsion_k& t = *f.p.torsion_k;
    const int k = first_row(t.get_ntor(), [&](int j) { return t.get_kv(j); }, "001001001001");
    ASSERT_GE(k, 0);
    EXPECT_DOUBLE_EQ(t.get_tv1(k), 0.185);
    EXPECT_DOUBLE_EQ(t.get_tv2(k), 0.170);
    EXPECT_EQ(t.get_phase2(k), -1);
    EXPECT_DOUBLE_EQ(t.get_tv3(k), 0.520);
    const Crossterm_k& x = *f.p.crossterm_k;
    const int s = first_row(x.get_nstrbnd(), [&](int j) { return x.get_stbn(j); }, "001001005");
    ASSERT_GE(s, 0);
    EXPECT_DOUBLE_EQ(x.get_stbncon(s).ib, 0.08);
    EXPECT_DOUBLE_EQ(x.get_stbncon(s).ic, 0.0);
}

TEST(ClassicFiles, TkfTypesGiveHydrogenAddingItsCounts)
{
    Loaded f("tkfconst.prm");
    const Atom_k& a = *f.p.atom_k;
    struct Row {
        int type, number, ligands, valency;
    };
    const Row rows[] = {
        {1, 6, 4, 4},  {2, 6, 3, 3},  {3, 6, 3, 3},  {4, 6, 2, 2},   {5, 1, 1, 1},
        {6, 8, 2, 4},  {7, 8, 1, 3},  {8, 7, 3, 4},  {9, 7, 3, 3},   {10, 7, 1, 2},
        {11, 9, 1, 4}, {15, 16, 2, 4}, {17, 16, 4, 4}, {18, 16, 6, 4}, {20, 104, 1, 1},
        {25, 15, 3, 4}, {37, 7, 2, 3}, {40, 6, 3, 3}, {41, 7, 4, 4},  {42, 8, 1, 4},
        {47, 15, 5, 5}, {66, 8, 1, 3}, {81, 9, 0, 0}, {312, 26, 0, 6},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(a.get_def_tkf_number(r.type), r.number) << r.type;
        EXPECT_EQ(a.get_def_tkf_ligands(r.type), r.ligands) << r.type;
        EXPECT_EQ(a.get_def_tkf_valency(r.type), r.valency) << r.type;
    }
    EXPECT_EQ(a.get_default_tkf_type("C"), 1);
    EXPECT_EQ(a.get_default_tkf_type("LP"), 20);
    EXPECT_EQ(a.get_tclass(312), 300);
    // Bond dipoles: positive toward the higher type (C+ -> O-, O- <- H+).
    const Bond_k& b = *f.p.bond_k;
    const int co = first_row(b.get_ndipole(), [&](int j) { return b.get_kbdip(j); }, "001006");
    ASSERT_GE(co, 0);
    EXPECT_DOUBLE_EQ(b.get_bmom(co), 0.44);
    const int oh = first_row(b.get_ndipole(), [&](int j) { return b.get_kbdip(j); }, "006021");
    ASSERT_GE(oh, 0);
    EXPECT_DOUBLE_EQ(b.get_bmom(oh), -1.115);
}

TEST(OplsFiles, PublishedValuesReadBack)
{
    // OPLS-AA benzene carbon (OPLS type 90) and its hydrogen (91).
    Loaded aa("oplsaa.prm");
    EXPECT_DOUBLE_EQ(aa.p.vdw_k->get_rad(7), 3.55);
    EXPECT_DOUBLE_EQ(aa.p.vdw_k->get_eps(7), 0.07);
    EXPECT_DOUBLE_EQ(aa.p.vdw_k->get_rad(32), 2.42);
    const Bond_k& b = *aa.p.bond_k;
    int i = first_row(b.get_nbnd(), [&](int j) { return b.get_kb(j); }, "007007");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(b.get_s(i), 469.0);
    EXPECT_DOUBLE_EQ(b.get_t(i), 1.4);
    const Charge_k& c = *aa.p.charge_k;
    i = -1;
    for (int j = 0; j < c.get_nchrgopls(); ++j)
        if (c.get_typeopls(j) == 7 && c.get_chrgstring(j) == "C[CCCCC]")
            i = j;
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(c.get_chrgopls(i), -0.115);
    // The aromatic improper torsion: 5.0 kcal/mol at 180 degrees.
    const Crossterm_k& x = *aa.p.crossterm_k;
    i = first_row(x.get_nimptor(), [&](int j) { return x.get_kv(j); }, "001007007007");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(x.get_v2(i), 5.0);
    EXPECT_EQ(x.get_ph2(i), -1);

    // OPLS-UA: the CH2 group (OPLS-UA type 9) of program type 2.
    Loaded ua("oplsua.prm");
    EXPECT_DOUBLE_EQ(ua.p.vdw_k->get_rad(2), 3.905);
    EXPECT_DOUBLE_EQ(ua.p.vdw_k->get_eps(2), 0.118);
    const Bond_k& u = *ua.p.bond_k;
    i = first_row(u.get_nbnd(), [&](int j) { return u.get_kb(j); }, "001002");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(u.get_s(i), 260.0);
    EXPECT_DOUBLE_EQ(u.get_t(i), 1.526);
}

}  // namespace

// -- Coverage over real molecules --------------------------------------------

namespace {

// The molecules of the typing and bonded-term fixtures.
std::vector<std::pair<std::string, testmol::Mol>> coverage_molecules()
{
    std::vector<std::pair<std::string, testmol::Mol>> out;
    const QString data = QStringLiteral(ZIN_TEST_DATA);
    for (const QFileInfo& fi : QDir(data + "/perception").entryInfoList({"*.mol"}, QDir::Files,
                                                                        QDir::Name))
        out.emplace_back(fi.baseName().toStdString(),
                         testmol::load_mol(fi.baseName().toStdString()));
    for (const QFileInfo& fi :
         QDir(data + "/terms/mmff").entryInfoList({"*.ref"}, QDir::Files, QDir::Name)) {
        std::ifstream in(fi.filePath().toStdString());
        std::string line;
        while (std::getline(in, line) && line.rfind("molblock", 0) != 0) {
        }
        std::stringstream rest;
        rest << in.rdbuf();
        out.emplace_back(fi.baseName().toStdString(), testmol::parse_mol(rest.str()));
    }
    return out;
}

// A copy of a shipped file whose bond, angle and torsion rows carry marker
// constants (keys unchanged), so that an assigned term shows whether a row
// or a fallback gave it: bonds 777, angles 7.77, torsion amplitudes 7.77.
std::string marked_copy(const std::string& name, const std::string& dir)
{
    static const std::set<std::string> bonds = {"bond", "bond3", "bond4", "bond5", "bonddel"};
    static const std::set<std::string> angles = {
        "angle",      "angle3",     "angle4",     "angle5",     "angledel1", "angledel2",
        "angle3del1", "angle3del2", "angle4del1", "angle4del2", "piangle"};
    static const std::set<std::string> torsions = {"torsion", "torsion4", "torsion5",
                                                   "pitorsion"};
    std::ifstream in(name);
    const std::string path = dir + "/" + name;
    std::ofstream out(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line);
        if (f.empty() || f[0][0] == '#' || f[0] == "atom") {
            out << line << "\n";
            continue;
        }
        if (bonds.count(f[0]) && f.size() > 3)
            f[3] = "777.0";
        if (angles.count(f[0]) && f.size() > 4)
            f[4] = "7.77";
        const std::size_t o = f[0] == "torsiondel" ? 6 : (torsions.count(f[0]) ? 5 : 0);
        for (std::size_t k = o; o && k < f.size(); k += 2)
            f[k] = "7.77";
        for (std::size_t k = 0; k < f.size(); ++k)
            out << (k ? " " : "") << f[k];
        out << "\n";
    }
    return path;
}

struct Missing {
    std::map<std::string, std::set<std::string>> rows;  // term -> type keys
    void add(const std::string& term, std::vector<int> t)
    {
        std::string k;
        for (int x : t)
            k += (k.empty() ? "" : "-") + std::to_string(x);
        rows[term].insert(k);
    }
};

struct CoverageCase {
    const char* file;
    int id;
};

void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.file; }

struct CoverageReport {
    std::set<std::string> untyped;  // "molecule (symbol)"
    Missing missing;
};

// Types each molecule on its own, as the file readers type it, sets up the
// bonded terms of all of them under the field with the marked copy of its
// file, and collects the atoms without a type and the terms that fell back
// to the estimates and defaults of their look-ups. Every typed atom must find
// its atom and van der Waals rows and every bond a row.
CoverageReport cover(const CoverageCase& c,
                     const std::vector<std::pair<std::string, testmol::Mol>>& molecules,
                     std::ostream& out)
{
    const int id = c.id;
    CoverageReport report;
    QTemporaryDir dir;
    const std::string marked = marked_copy(c.file, dir.path().toStdString());
    RecordingPrompt prompts;
    BondedFixture f;
    if (f.params->readfile(marked) != 1) {
        ADD_FAILURE() << "cannot read " << marked;
        return report;
    }
    f.params->save_parameters(id);
    f.params->get_parameters(id);
    // Each molecule typed on its own, as the file readers type it; then all
    // in one store, 100 Angstrom apart.
    std::map<int, std::string> names;  // molecule number -> fixture
    double x = 0.0;
    for (auto [name, mol] : molecules) {
        StoreFixture one;
        const int o = testmol::add_to_store(*one.atom, mol);
        one.atom->typer->type();
        for (auto& r : mol.atoms)
            r.x += x;
        x += 100.0;
        const int start = f.add(mol, false);
        names[f.atom->get_molecule(start)] = name;
        for (int i = 0; i < static_cast<int>(mol.atoms.size()); ++i) {
            const testmol::Types t = testmol::types(*one.atom, o + i);
            f.atom->set_atomtype(start + i, t[0], t[1], t[2], t[3], t[4]);
        }
    }
    if (id == ffid::TKF) {
        // The TKF set-up: lone pairs on the heteroatoms, whose bonds need rows.
        f.ff->set_field(ffid::TKF);
        f.atom->hadd();
    }
    if (id == ffid::OPLSUA) {
        // The united-atom set-up: hydrogens on carbon removed, quick typing.
        f.atom->addH->hdelete(0);
        f.atom->typer->quick_type();
    }
    f.set_types(id);
    const Atom& a = *f.atom;
    const Atom_k& ak = *f.params->atom_k;
    const Vdw_k& vk = *f.params->vdw_k;
    for (int i = 0; i < a.get_natom(); ++i) {
        const int t = a.get_type(i);
        const std::string where = names[a.get_molecule(i)] + " (" + a.get_atom_symbol(i) + ")";
        if (t <= 0) {
            report.untyped.insert(where);
            continue;
        }
        const bool vdw = id == ffid::MMFF94 ? vk.find_vdw_mmff(t) : vk.find_vdw(t);
        EXPECT_TRUE(ak.get_number(t) > 0 && vdw)
            << where << ": type " << t << (ak.get_number(t) > 0 ? "" : ", no atom row")
            << (vdw ? "" : ", no van der Waals row");
    }
    if (!f.setup(id)) {
        ADD_FAILURE() << "the set-up of the bonded terms failed";
        return report;
    }
    Missing& missing = report.missing;
    auto ty = [&](int i) { return a.get_type(i); };
    for (int k = 0; k < f.bonds->get_nbnd(); ++k) {
        const PAIR p = f.bonds->get_i12(k);
        if (f.bonds->get_bk(k) < 700.0)
            missing.add("bond", {ty(p.ia), ty(p.ib)});
    }
    for (int k = 0; k < f.angles->get_nang(); ++k) {
        const QUAD q = f.angles->get_i13(k);
        if (f.angles->get_acon(k) < 7.0)
            missing.add("angle", {ty(q.ia), ty(q.ib), ty(q.ic)});
    }
    for (int k = 0; k < f.torsions->get_ntor(); ++k) {
        const QUAD q = f.torsions->get_i14(k);
        if (f.torsions->get_v1(k) == 0.0 && f.torsions->get_v2(k) == 0.0 &&
            f.torsions->get_v3(k) == 0.0)
            missing.add("torsion", {ty(q.ia), ty(q.ib), ty(q.ic), ty(q.id)});
    }
    out << c.file << ": " << names.size() << " molecules, " << f.bonds->get_nbnd() << " bonds, "
        << f.angles->get_nang() << " angles, " << f.torsions->get_ntor() << " torsions\n";
    if (!report.untyped.empty()) {
        out << "  atoms without a type of the field (" << report.untyped.size() << "):";
        for (const auto& u : report.untyped)
            out << " " << u;
        out << "\n";
    }
    for (const auto& [term, keys] : missing.rows) {
        out << "  " << term << " without a row (" << keys.size() << " type sets):";
        for (const auto& k : keys)
            out << " " << k;
        out << "\n";
    }
    return report;
}

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

// Every atom of the fixture molecules finds its atom and van der Waals rows;
// every bond finds a row; the bonds, angles and torsions that fall back to
// the estimates and defaults of their look-ups are reported per field.
TEST_P(Coverage, FixtureMoleculesFindTheirRows)
{
    cover(GetParam(), coverage_molecules(), std::cout);
}

const CoverageCase kCoverage[] = {
    {"tkfconst.prm", ffid::TKF},     {"mm3.prm", ffid::MM3},       {"mmff94.prm", ffid::MMFF94},
    {"oplsaa.prm", ffid::OPLSAA},    {"oplsua.prm", ffid::OPLSUA},
};

INSTANTIATE_TEST_SUITE_P(Shipped, Coverage, ::testing::ValuesIn(kCoverage),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

// The 28 small molecules of the Tinker comparison (tests/data/fields/tinker)
// and the drug-like molecules of tests/data/fields/druglike.sdf (RDKit,
// make_druglike.py beside it).
std::vector<std::pair<std::string, testmol::Mol>> common_molecules()
{
    std::vector<std::pair<std::string, testmol::Mol>> out;
    const QString data = QStringLiteral(ZIN_TEST_DATA) + "/fields";
    auto text_of = [](const QString& path) {
        std::ifstream in(path.toStdString());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    for (const QFileInfo& fi :
         QDir(data + "/tinker").entryInfoList({"*.sdf"}, QDir::Files, QDir::Name))
        out.emplace_back(fi.baseName().toStdString(), testmol::parse_mol(text_of(fi.filePath())));
    const std::string all = text_of(data + "/druglike.sdf");
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t end = all.find("$$$$", at);
        const std::string record = all.substr(at, end == std::string::npos ? end : end - at);
        if (record.find("M  END") == std::string::npos)
            break;
        const testmol::Mol m = testmol::parse_mol(record);
        out.emplace_back(record.substr(0, record.find('\n')), m);
        if (end == std::string::npos)
            break;
        at = all.find('\n', end) + 1;
    }
    return out;
}

struct CommonCase {
    CoverageCase field;
};

void PrintTo(const CommonCase& c, std::ostream* os) { *os << c.field.file; }

class CommonMolecules : public ::testing::TestWithParam<CommonCase> {};

// Every atom of these molecules gets a type of each field with its atom and
// van der Waals rows, and every bond a row; the bonds, angles and torsions
// that fall back to the look-ups' class, wildcard and default rules are
// listed per field (the drug-like molecules still meet many under TKF, MM3,
// OPLS-AA and OPLS-UA).
TEST_P(CommonMolecules, EveryAtomTypedFallbacksListed)
{
    const auto molecules = common_molecules();
    ASSERT_GE(molecules.size(), 128u);
    std::ostringstream log;
    const CoverageReport r = cover(GetParam().field, molecules, log);
    std::cout << log.str();
    EXPECT_TRUE(r.untyped.empty()) << log.str();
}

const CommonCase kCommon[] = {
    {{"tkfconst.prm", ffid::TKF}},
    {{"mm3.prm", ffid::MM3}},
    {{"mmff94.prm", ffid::MMFF94}},
    {{"oplsaa.prm", ffid::OPLSAA}},
    {{"oplsua.prm", ffid::OPLSUA}},
};

INSTANTIATE_TEST_SUITE_P(Shipped, CommonMolecules, ::testing::ValuesIn(kCommon),
                         [](const auto& info) {
                             std::string n = info.param.field.file;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
