// Hostile parameter files: out-of-range numbers are refused line by line,
// never crash or collide, and a file that cannot serve its field is told at
// start-up and its field is not offered.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "params/torsion_k.h"
#include "params_test_util.h"

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

TEST(HostilePrm, OutOfRangeNumbersAreRefusedLineByLine)
{
    struct Bad {
        const char* line;
        const char* reason;
    };
    const Bad bad[] = {
        {"torsion 1 1 1 1 0.200 1 0.270 -2147483648 0.093 3", "periodicity of -2147483648"},
        {"torsion 1 1 1 1 0.200 7", "periodicity of 7"},
        {"torsion4 1 1 1 1 0.2 1 0.3 2 0.1 2147483647", "periodicity of 2147483647"},
        {"bndchrg  3000000  1  0.5", "outside 0 to 999"},
        {"BDHF      1   3000000             C-C BOND NAME          0.5   0.5", "outside 0 to 999"},
        {"bond 1000 5 4.0 1.0", "outside 0 to 999"},
        {"bond C 1 4.4 1.5", "not a whole number"},
        {"angle 1 -1 1 0.5 109.5", "outside 0 to 999"},
        {"torsion 1 1 1 1001 0.2 1", "outside 0 to 999"},
        {"dielectric 0", "positive"},
        {"vdw-14-scale -1", "positive"},
        {"bondunit 1e300", "beyond 1e6"},
    };
    std::string text = "bondunit 71.94\ndielectric 1.5\n";
    for (const Bad& b : bad)
        text += std::string(b.line) + "\nbond 1 1 4.4 1.5\n";

    partest::TempFiles tmp;
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    ASSERT_EQ(p.readfile(tmp.write("bad.prm", text)), 1);
    EXPECT_EQ(p.bond_k->get_nbnd(), static_cast<int>(std::size(bad)));
    EXPECT_EQ(p.angle_k->get_nang(), 0);
    EXPECT_EQ(p.torsion_k->get_ntor(), 0);
    EXPECT_EQ(p.torsion_k->get_ntor4(), 0);
    EXPECT_EQ(ff.bndunit, 71.94);
    ASSERT_EQ(prompts.asked.size(), 1u);
    const std::string shown = prompts.asked[0].text.toStdString();
    for (std::size_t i = 0; i < std::size(bad) && i < 5; ++i) {
        const std::string row = "line " + std::to_string(3 + 2 * i) + ": ";
        const auto at = shown.find(row);
        ASSERT_NE(at, std::string::npos) << row << "\n" << shown;
        EXPECT_NE(shown.find(bad[i].reason, at), std::string::npos) << bad[i].line << "\n" << shown;
    }
}

// The reproducers: a fragment of an MMFF94 file with keys past the integer
// range, and a torsion line with the most negative periodicity.
TEST(HostilePrm, ReproducersReadTheirGoodRowsAndTellTheBadOnes)
{
    struct Case {
        const char* file;
        int bonds;
    };
    for (const Case c : {Case{"hostile/prm_mmff_pair_key_int_overflow_ubsan.prm", 5},
                         Case{"hostile/prm_torsion_periodicity_intmin_startup_segv.prm", 0}}) {
        RecordingPrompt prompts;
        ForceField ff;
        Parameters p(&ff);
        ASSERT_EQ(p.readfile(partest::data_path(c.file)), 1) << c.file;
        EXPECT_EQ(p.bond_k->get_nbnd(), c.bonds) << c.file;
        ASSERT_EQ(prompts.asked.size(), 1u) << c.file;
        EXPECT_EQ(prompts.asked[0].title.toStdString(), "ReadPRM");
        p.save_parameters(7);
        p.get_parameters(7);
    }
}

// The rows every field needs, for the good files of the start-up folder.
const std::string kRest = "atom     1 C         CSP3 ALKANE             6 12.011 4 4 1 1\n"
                          "bond 1 1 4.258 1.508\n"
                          "angle 1 1 1 0.670 109.50\n"
                          "torsion 1 1 1 1 0.185 1 0.170 -2 0.520 3\n"
                          "vdw 1 1.94 0.044 0 0 0\n"
                          "end\n";

TEST(HostilePrm, AFileThatCannotServeItsFieldIsToldAndTheFieldNotOffered)
{
    const std::string good = "forcefield MMFF94\nbondunit 143.9325\n" + kRest;
    // The start of an executable and of an image, NULs inside.
    static const char binary[] = "\x7f" "ELF\x02\x01\x01\0\0\0\x89PNG\r\n\x1a\n\xff\xfe";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"binary", std::string(binary, sizeof binary - 1)},
        {"cut inside a line", good.substr(0, good.size() - 9)},
        {"cut before its torsions", good.substr(0, good.find("torsion"))},
        {"header only", "forcefield MMFF94\nbondunit 143.9325\n"},
    };
    for (const Case& c : cases) {
        partest::TempFiles dir;
        dir.write("tkfconst.prm", slurp(partest::data_path("mini_tkf.prm")));
        dir.write("mm3.prm", "forcefield MM3-1996\n" + kRest);
        dir.write("mmff94.prm", c.text);
        dir.write("oplsaa.prm", "forcefield OPLSAA\n" + kRest);
        dir.write("oplsua.prm", "forcefield OPLSUA\n" + kRest);
        RecordingPrompt prompts;
        ForceField ff;
        Parameters p(&ff);
        load_startup_parameters(&ff, &p, dir.path());

        bool told = false;
        for (const auto& a : prompts.asked)
            told = told || (a.title == "ReadPRM" && a.text.contains("mmff94.prm") &&
                            a.text.contains("not offered"));
        EXPECT_TRUE(told) << c.what;
        EXPECT_FALSE(p.field_usable(7)) << c.what;
        for (int id : {1, 3, 8, 9})
            EXPECT_TRUE(p.field_usable(id)) << c.what << " field " << id;
        // Start-up goes on under the first field that can serve.
        EXPECT_EQ(ff.get_type(), 1) << c.what;
        p.get_parameters(7);
        EXPECT_EQ(p.bond_k->get_nbnd(), 0) << c.what;
    }
}

// The start-up folder of the five files with the MMFF94 one given.
struct StartupFolder {
    partest::TempFiles dir;
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p{&ff};

    explicit StartupFolder(const std::string& mmff94)
    {
        dir.write("tkfconst.prm", slurp(partest::data_path("mini_tkf.prm")));
        dir.write("mm3.prm", "forcefield MM3-1996\n" + kRest);
        dir.write("mmff94.prm", mmff94);
        dir.write("oplsaa.prm", "forcefield OPLSAA\n" + kRest);
        dir.write("oplsua.prm", "forcefield OPLSUA\n" + kRest);
        load_startup_parameters(&ff, &p, dir.path());
    }
    bool told(const char* what) const
    {
        for (const auto& a : prompts.asked)
            if (a.title == "ReadPRM" && a.text.contains("mmff94.prm") && a.text.contains(what))
                return true;
        return false;
    }
};

// A file cut exactly at the end of any of its lines, every section still
// holding rows, is told at start-up and its field is not offered.
TEST(HostilePrm, AFileCutAtALineEndIsToldAndTheFieldNotOffered)
{
    const std::string good = "forcefield MMFF94\nbondunit 143.9325\n" +
                             kRest.substr(0, kRest.find("end\n")) +
                             "bond 1 5 4.766 1.093\n"
                             "angle 1 1 5 0.516 110.549\n"
                             "torsion 1 1 1 5 0.0 1 0.0 -2 0.30 3\n"
                             "vdw 5 1.49 0.036 0 0 0\n"
                             "end\n";
    {
        StartupFolder whole(good);
        EXPECT_TRUE(whole.prompts.asked.empty()) << whole.prompts.asked[0].text.toStdString();
        EXPECT_TRUE(whole.p.field_usable(7));
        EXPECT_EQ(whole.ff.get_type(), 7);
        EXPECT_EQ(whole.p.bond_k->get_nbnd(), 2);
    }
    // Every cut after the last section's first row: the tables alone could
    // serve, only the missing end line tells.
    for (std::size_t cut = good.find('\n', good.find("vdw 1 ")); cut + 1 < good.size();
         cut = good.find('\n', cut + 1)) {
        const std::string text = good.substr(0, cut + 1);
        StartupFolder f(text);
        EXPECT_TRUE(f.told("no end line")) << text;
        EXPECT_TRUE(f.told("not offered")) << text;
        EXPECT_FALSE(f.p.field_usable(7)) << text;
        EXPECT_EQ(f.ff.get_type(), 1) << text;
        for (int id : {1, 3, 8, 9})
            EXPECT_TRUE(f.p.field_usable(id)) << text << " field " << id;
        f.p.get_parameters(7);
        EXPECT_EQ(f.p.bond_k->get_nbnd(), 0) << text;
    }
}

// Rows after the end line are told and not read; comments and blank lines
// after it are passed over.
TEST(HostilePrm, RowsAfterTheEndLineAreToldAndNotRead)
{
    partest::TempFiles tmp;
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    const std::string text = "bond 1 1 4.4 1.5\n  end  \n\n# a comment\nbond 1 5 4.7 1.1\n";
    ASSERT_EQ(p.readfile(tmp.write("after.prm", text)), 1);
    EXPECT_TRUE(p.file_ended());
    EXPECT_EQ(p.bond_k->get_nbnd(), 1);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.contains("line 5: stands after the end line"))
        << prompts.asked[0].text.toStdString();
    // A word that only begins with "end" is no end line.
    ASSERT_EQ(p.readfile(tmp.write("ending.prm", "bond 1 1 4.4 1.5\nending\n")), 1);
    EXPECT_FALSE(p.file_ended());
}

// The shipped files (copied beside the program) hold their end line.
TEST(HostilePrm, TheShippedFilesEndWithTheirEndLine)
{
    for (const char* name : {"tkfconst.prm", "mm3.prm", "mmff94.prm", "oplsaa.prm", "oplsua.prm"}) {
        const std::string text = slurp(std::string("./") + name);
        ASSERT_GE(text.size(), 4u) << name;
        EXPECT_EQ(text.substr(text.size() - 4), "end\n") << name;
    }
}

TEST(HostilePrm, LinesEndingInCarriageReturnsAloneRead)
{
    std::string text = "forcefield MMFF94\nbondunit 143.9325\n" + kRest;
    for (char& ch : text)
        if (ch == '\n')
            ch = '\r';
    partest::TempFiles dir;
    dir.write("tkfconst.prm", slurp(partest::data_path("mini_tkf.prm")));
    dir.write("mm3.prm", "forcefield MM3-1996\n" + kRest);
    dir.write("mmff94.prm", text);
    dir.write("oplsaa.prm", "forcefield OPLSAA\n" + kRest);
    dir.write("oplsua.prm", "forcefield OPLSUA\n" + kRest);
    RecordingPrompt prompts;
    ForceField ff;
    Parameters p(&ff);
    load_startup_parameters(&ff, &p, dir.path());
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
    EXPECT_TRUE(p.field_usable(7));
    EXPECT_EQ(ff.get_type(), 7);
    EXPECT_EQ(p.bond_k->get_nbnd(), 1);
    EXPECT_EQ(ff.bndunit, 143.9325);
}

}  // namespace
