// The parameters a set-up takes by default where the shipped parameter file
// has no row, and the terms left out for want of one: listed once in the
// output page and the log for each set-up, identical defaults on one line,
// nothing for a molecule with every row.

#include "compute/compute.h"
#include "model/progress.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Heading text that both the output page and the log must show exactly. logged_defaults compares
// whole lines with it, so a change of wording in the program without one here makes the logged
// list come back empty and the comparisons fail.
const std::string kHead = "Default parameters used where the parameter file has no row:";

// Keeps each line sent to the output page, in order, so a list shown twice or a stray line makes
// the vector longer than expected.
struct Lines : Progress {
    std::vector<std::string> lines;
    void text(const QString& line) override { lines.push_back(line.toStdString()); }
};

struct DefaultsCalc : CalcFixture {
    RecordingPrompt prompts;
    Lines out;
    // The "." is taken from the working directory, so the parameter files must be there when the
    // test runs. The output window is attached before any set-up, as set-up is what writes the
    // list.
    DefaultsCalc()
    {
        load_startup_parameters(ff.get(), params.get(), ".");
        compute->set_output_window(&out);
    }
    // Takes a molecule from file to a finished set-up and returns whether set-up succeeded. Lone
    // pairs are settled before set-up because they are atoms with angles and torsions of their
    // own: under TKF the nine atoms of ethanethiol are joined by LP10 and LP11, which the expected
    // lines name.
    bool prepare(const char* mol, int field)
    {
        testmol::add_to_store(*atom, testmol::load_mol(mol));
        atom->typer->type();
        ff->set_field(field);
        params->get_parameters(field);
        // Chosen again after the parameters are fetched, so the steps below run under the field
        // asked for whatever the fetch left current.
        ff->set_field(field);
        compute->check_lone_pairs(field);
        return compute->setup_calculation();
    }
};

// Every heading of defaults in the log with the indented lines after it.
std::vector<std::string> logged_defaults(const std::string& log)
{
    std::vector<std::string> v;
    std::istringstream in(log);
    bool in_list = false;
    for (std::string line; std::getline(in, line);) {
        // The heading is itself kept, since the flag is set before the push below. A line without
        // two leading spaces ends the list, and indented lines outside a list are ignored. A
        // heading with two indented lines gives three entries; the same list logged twice gives
        // six, so a repeat can't pass unseen.
        if (line == kHead)
            in_list = true;
        else if (line.rfind("  ", 0) != 0)
            in_list = false;
        if (in_list)
            v.push_back(line);
    }
    return v;
}

}  // namespace

// Each case is compared three times: after the first set-up, after energy and gradient passes that
// must stay silent, and after a second set-up on the same objects.
TEST(DefaultParameters, ListedOncePerSetUpInOutputAndLog)
{
    struct Case {
        const char* mol;
        int field;
        std::vector<std::string> expected;  // after the heading; none: no heading
    };
    // The degree sign takes two bytes in UTF-8, the encoding toStdString gives, so the literal
    // must be compiled as UTF-8 for the angle lines to match.
    const std::string deg = "\u00b0";
    // Entries share a line only when their types are printed in the same order with the same
    // default. Under TKF, C3-S4 (2 15) and S4-C5 (15 2) have equal values, 4.229 and 1.688, yet
    // stay apart, while the out-of-plane bends S4-C3 and S4-C5, both 15 2, are joined. The order
    // of the lines counts too.
    const std::vector<Case> cases = {
        {"thiophene", ffid::OPLSAA,
         {"  Torsion C1-C5-S4-C3, C2-C3-S4-C5 (types 22 14 69 14): default V1 0, V2 0, V3 0",
          "  Torsion C3-C2-C1-C5 (types 14 22 22 14): default V1 0, V2 0, V3 0",
          "  Torsion C3-C2-C1-H6, C5-C1-C2-H7 (types 14 22 22 34): default V1 0, V2 0, V3 0",
          "  Torsion C3-S4-C5-H9, C5-S4-C3-H8 (types 14 69 14 34): default V1 0, V2 0, V3 0"}},
        {"ethanethiol", ffid::TKF,
         {"  Bond S3-H9 (types 15 21): estimated k 3.848, length 1.372",
          "  Angle C2-S3-H9 (types 1 15 21): default k 0.200, 109.5" + deg,
          "  Angle C2-S3-LP10, C2-S3-LP11 (types 1 15 20): default k 0.200, 109.5" + deg,
          "  Angle H9-S3-LP10, H9-S3-LP11 (types 21 15 20): default k 0.200, 109.5" + deg,
          "  Angle LP10-S3-LP11 (types 20 15 20): default k 0.200, 109.5" + deg,
          "  Torsion C1-C2-S3-H9 (types 1 1 15 21): default V1 0, V2 0, V3 0",
          "  Torsion C1-C2-S3-LP10, C1-C2-S3-LP11 (types 1 1 15 20): default V1 0, V2 0, V3 0",
          "  Torsion H7-C2-S3-H9, H8-C2-S3-H9 (types 5 1 15 21): default V1 0, V2 0, V3 0",
          "  Torsion H7-C2-S3-LP10, H7-C2-S3-LP11, H8-C2-S3-LP10, H8-C2-S3-LP11 (types 5 1 15 "
          "20): default V1 0, V2 0, V3 0"}},
        {"thiophene", ffid::TKF,
         {"  Bond C3-S4 (types 2 15): estimated k 4.229, length 1.688",
          "  Bond S4-C5 (types 15 2): estimated k 4.229, length 1.688",
          "  Angle C2-C3-S4 (types 2 2 15): default k 0.200, 120.0" + deg,
          "  Angle S4-C3-H8, S4-C5-H9 (types 15 2 5): default k 0.200, 120.0" + deg,
          "  Angle C3-S4-C5 (types 2 15 2): default k 0.200, 109.5" + deg,
          "  Angle C3-S4-LP10, C3-S4-LP11, C5-S4-LP10, C5-S4-LP11 (types 2 15 20): default k "
          "0.200, 109.5" + deg,
          "  Angle LP10-S4-LP11 (types 20 15 20): default k 0.200, 109.5" + deg,
          "  Angle S4-C5-C1 (types 15 2 2): default k 0.200, 120.0" + deg,
          "  Out-of-plane bend S4-C3, S4-C5 (types 15 2): none, term left out",
          "  Torsion C1-C2-C3-S4, C2-C1-C5-S4 (types 2 2 2 15): default V1 0, V2 0, V3 0",
          "  Torsion C1-C5-S4-C3, C2-C3-S4-C5 (types 2 2 15 2): default V1 0, V2 0, V3 0",
          "  Torsion C1-C5-S4-LP10, C1-C5-S4-LP11, C2-C3-S4-LP10, C2-C3-S4-LP11 (types 2 2 15 "
          "20): default V1 0, V2 0, V3 0",
          "  Torsion C3-S4-C5-H9, C5-S4-C3-H8 (types 2 15 2 5): default V1 0, V2 0, V3 0",
          "  Torsion S4-C3-C2-H7, S4-C5-C1-H6 (types 15 2 2 5): default V1 0, V2 0, V3 0",
          "  Torsion H8-C3-S4-LP10, H8-C3-S4-LP11, H9-C5-S4-LP10, H9-C5-S4-LP11 (types 5 2 15 "
          "20): default V1 0, V2 0, V3 0"}},
        {"methyl_acetate", ffid::MM3,
         {"  Angle C1-C2-O3 (types 1 3 78): default k 0.200, 120.0" + deg,
          "  Angle O4-C5-H9, O4-C5-H10, O4-C5-H11 (types 75 1 5): default k 0.200, 109.5" + deg,
          // MM3 has no out-of-plane row for the ester's carbonyl oxygen.
          "  Out-of-plane bend O3-C2 (types 78 3): none, term left out"}},
        {"ethane", ffid::MMFF94, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mol) + " field " + std::to_string(c.field));
        // A new fixture for each case keeps atoms, parameters and captured lines of one molecule
        // out of the next.
        DefaultsCalc s;
        ASSERT_TRUE(s.prepare(c.mol, c.field));
        std::vector<std::string> expected;
        // With no defaults even the heading must be missing, so ethane expects an empty vector
        // rather than a lone heading.
        if (!c.expected.empty()) {
            expected.push_back(kHead);
            expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        }
        EXPECT_EQ(s.out.lines, expected);
        EXPECT_EQ(logged_defaults(s.log()), expected);

        // Energies and gradients of the same set-up add nothing; a new
        // set-up lists its defaults again, once.
        s.out.lines.clear();
        s.compute->energy();
        s.compute->gradient();
        EXPECT_TRUE(s.out.lines.empty());
        // Without this the log would still hold the first list, and logged_defaults would return
        // both.
        s.clear_log();
        ASSERT_TRUE(s.compute->setup_calculation());
        EXPECT_EQ(s.out.lines, expected);
        EXPECT_EQ(logged_defaults(s.log()), expected);
    }
}
