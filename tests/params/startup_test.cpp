// Start-up reading of the five parameter files, and the small TKF fixture
// that other tests load.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "params_test_util.h"

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

TEST(StartupTest, ReadsTheFilesInOrderSavesEachFieldAndEndsWithMmff94Live)
{
    partest::TempFiles dir;
    dir.write("tkfconst.prm", slurp(partest::data_path("mini_tkf.prm")));
    // The rows every field needs besides the bonds: an atom type, an angle,
    // a torsion and van der Waals parameters.
    const std::string rest = "atom     1 C         CSP3 ALKANE             6 12.011 4 4 1 1\n"
                             "angle 1 1 1 0.670 109.50\n"
                             "torsion 1 1 1 1 0.185 1 0.170 -2 0.520 3\n"
                             "vdw 1 1.94 0.044 0 0 0\n"
                             "end\n";
    dir.write("mm3.prm", "forcefield MM3-1996\nbondunit 71.94\nbond 1 5 4.74 1.112\n"
                         "electroi 1 1005 6 -0.009\n" + rest);
    dir.write("mmff94.prm", "forcefield MMFF94\nbondunit 143.9325\nbond 1 5 4.766 1.093\n"
                            "bond 1 1 4.258 1.508\n" + rest);
    dir.write("oplsua.prm", "forcefield OPLSUA\nbond 1 1 2.6 1.526\n" + rest);
    // oplsaa.prm is missing.

    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    load_startup_parameters(&ff, &p, dir.path());

    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title.toStdString(), "ReadPRM");
    EXPECT_EQ(prompts.asked[0].text.toStdString(), "Unable to read oplsaa.prm!");

    EXPECT_EQ(ff.get_type(), 7);
    EXPECT_EQ(ff.get_use_hal(), 1);
    EXPECT_EQ(ff.bndunit, 143.9325);
    EXPECT_EQ(p.bond_k->get_nbnd(), 2);
    EXPECT_EQ(p.bond_k->get_t(0), 1.093);

    // Each field got its own file's rows; the missing file left OPLSAA empty
    // with the constants of the file read before it.
    p.get_parameters(9);
    EXPECT_EQ(p.bond_k->get_nbnd(), 0);
    EXPECT_EQ(ff.bndunit, 143.9325);
    p.get_parameters(8);
    EXPECT_EQ(p.bond_k->get_kb(0), "001001");
    p.get_parameters(3);
    EXPECT_EQ(p.bond_k->get_nelecti(), 1);
    EXPECT_EQ(ff.bndunit, 71.94);
    p.get_parameters(1);
    EXPECT_EQ(p.bond_k->get_nbnd(), 14);
    EXPECT_EQ(p.atom_k->get_def_tkf_ligands(1), 4);
}

TEST(StartupTest, WithNoFilesEveryFieldIsReportedAndStartUpGoesOn)
{
    partest::TempFiles dir;
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    load_startup_parameters(&ff, &p, dir.path());
    ASSERT_EQ(prompts.asked.size(), 5u);
    const char* names[] = {"tkfconst.prm", "mm3.prm", "mmff94.prm", "oplsaa.prm", "oplsua.prm"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(prompts.asked[i].text.toStdString(), std::string("Unable to read ") + names[i] + "!");
    EXPECT_EQ(ff.get_type(), 7);
    EXPECT_EQ(p.atom_k->get_default_mmff_type("C"), 1);
    EXPECT_EQ(p.atom_k->get_default_oplsua_type("C"), 0);
}

// What the typing and hydrogen-adding tests rely on in mini_tkf.prm.
TEST(MiniTkfFixtureTest, AnswersTheTkfTypeLookUps)
{
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    ASSERT_EQ(p.readfile(partest::data_path("mini_tkf.prm")), 1);
    p.save_parameters(1);
    EXPECT_TRUE(prompts.asked.empty());
    const Atom_k& k = *p.atom_k;

    struct Type {
        int type;
        const char* element;
        int ligands, valency;
    };
    const Type types[] = {
        {1, "C", 4, 4},  {2, "C", 3, 3},  {3, "C", 3, 3},   {4, "C", 2, 2},  {5, "H", 1, 1},
        {6, "O", 2, 4},  {7, "O", 1, 3},  {8, "N", 3, 4},   {9, "N", 3, 3},  {10, "N", 1, 2},
        {11, "F", 1, 4}, {12, "Cl", 1, 4}, {15, "S", 2, 4}, {20, "LP", 1, 1}, {21, "H", 1, 1},
        {23, "H", 1, 1}, {40, "C", 3, 3},
    };
    EXPECT_EQ(k.tkf_get_natomtype(), static_cast<int>(std::size(types)));
    for (const Type& t : types) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(k.get_typename(t.type, 1), t.element);
        EXPECT_EQ(k.get_def_tkf_symbol(t.type), t.element);
        EXPECT_EQ(k.get_def_tkf_ligands(t.type), t.ligands);
        EXPECT_EQ(k.get_def_tkf_valency(t.type), t.valency);
    }
    EXPECT_EQ(k.get_tclass(40), 2);
    EXPECT_EQ(k.get_def_tkf_number(20), 104);
    for (const auto& [sym, type] : std::initializer_list<std::pair<const char*, int>>{
             {"C", 1}, {"H", 5}, {"O", 6}, {"N", 8}, {"LP", 20}, {"Cl", 12}, {"Br", 1}})
        EXPECT_EQ(k.get_default_tkf_type(sym), type) << sym;

    // Bond and angle rows, keyed smaller type first.
    const Bond_k& b = *p.bond_k;
    ASSERT_GT(b.get_nbnd(), 0);
    for (int i = 0; i < b.get_nbnd(); ++i) {
        const std::string key = b.get_kb(i);
        EXPECT_LE(std::stoi(key.substr(0, 3)), std::stoi(key.substr(3, 3))) << key;
        EXPECT_GT(b.get_t(i), 0.5);
        EXPECT_LT(b.get_t(i), 1.6);
    }
    const Angle_k& a = *p.angle_k;
    bool hasMethane = false;
    for (int i = 0; i < a.get_nang(); ++i) {
        const std::string key = a.get_ktype(i);
        EXPECT_LE(std::stoi(key.substr(0, 3)), std::stoi(key.substr(6, 3))) << key;
        hasMethane = hasMethane || key == "005001005";
    }
    EXPECT_TRUE(hasMethane);
}

}  // namespace
