// Partial charges of salts, ion pairs, zwitterions and small molecules read
// from an SDF file (tests/data/terms/make_salts.py) under MMFF94, OPLS-UA,
// OPLS-AA and TKF: the atoms joined by bonds add up to their ion's or
// molecule's charge, whatever molecule numbers the store gives them. TKF and
// MM3 have no van der Waals rows for the alkali ions and refuse their salts.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The charge sums of the bonded pieces of the store, in ascending order.
std::vector<double> piece_charges(const Atom& a)
{
    const int n = a.get_natom();
    std::vector<int> seen(static_cast<std::size_t>(n), 0);
    std::vector<double> sums;
    for (int first = 0; first < n; ++first) {
        if (seen[first] || a.get_atomnum(first) == 0)
            continue;
        std::vector<int> todo{first};
        seen[first] = 1;
        double sum = 0.0;
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            sum += a.get_charge(i);
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = a.get_iat(i, s);
                if (j >= 0 && !seen[j]) {
                    seen[j] = 1;
                    todo.push_back(j);
                }
            }
        }
        sums.push_back(sum);
    }
    std::sort(sums.begin(), sums.end());
    return sums;
}

struct Case {
    const char* name;           // the record's title
    std::vector<int> pieces;    // charge of each ion or molecule, ascending
    const char* no_vdw = "";    // the ion TKF and MM3 have no row for
};

const Case kCases[] = {
    {"sodium acetate", {-1, 1}, "Na5"},
    {"ammonium nitrate", {-1, 1}},
    {"methylammonium chloride", {-1, 1}},
    {"imidazolium chloride", {-1, 1}},
    {"glycine zwitterion", {0}},
    {"diammonium oxalate", {-2, 1, 1}},
    {"ammonium perchlorate", {-1, 1}},
    {"potassium methanesulfonate", {-1, 1}, "K6"},
    {"methylammonium acetate", {-1, 1}},
    {"tetramethylammonium bromide", {-1, 1}},
    {"ethanol water", {0, 0}},
    {"N,O-dimethoxyamine", {0}},
    {"acetic acid", {0}},
};

TEST(MoleculeCharges, EveryIonAndMoleculeOfARecordCarriesItsOwnCharge)
{
    RecordingPrompt prompts;
    CalcFixture s;
    load_startup_parameters(s.ff.get(), s.params.get(), ".");
    const std::string path = std::string(ZIN_TEST_DATA) + "/terms/salts.sdf";
    const QString qpath = QString::fromStdString(path);
    s.finfo->set_read_file(QFileInfo(qpath).fileName(), qpath, 2);
    s.finfo->check_numstr();
    ASSERT_EQ(s.finfo->get_numstr(), static_cast<int>(std::size(kCases)));
    // MM3 assigns no charges (its bond dipoles stand for them).
    for (int field : {ffid::MMFF94, ffid::OPLSUA, ffid::OPLSAA, ffid::TKF, ffid::MM3}) {
        for (int r = 0; r < static_cast<int>(std::size(kCases)); ++r) {
            const Case& c = kCases[r];
            SCOPED_TRACE(std::string(c.name) + ", field " + std::to_string(field));
            s.atom->init();
            ASSERT_TRUE(s.finfo->readfile(r + 1));
            ASSERT_EQ(s.atom->get_struct_title(), c.name);
            s.ff->set_field_type(field);
            s.params->get_parameters(field);
            s.ff->set_field(field);
            s.compute->check_lone_pairs(field);
            const std::size_t before = prompts.asked.size();
            const bool ok = s.compute->setup_calculation();
            const bool alkali = *c.no_vdw && (field == ffid::TKF || field == ffid::MM3);
            if (alkali) {
                EXPECT_FALSE(ok);
                ASSERT_EQ(prompts.asked.size(), before + 1);
                EXPECT_EQ(prompts.asked.back().title, QStringLiteral("Atoms not Typed"));
                EXPECT_TRUE(prompts.asked.back().text.contains(
                    QStringLiteral("van der Waals parameters for this atom: %1.").arg(c.no_vdw)))
                    << prompts.asked.back().text.toStdString();
                continue;
            }
            ASSERT_TRUE(ok);
            EXPECT_EQ(prompts.asked.size(), before);
            if (field == ffid::MM3) {
                s.compute->end_calculation();
                continue;
            }
            const std::vector<double> got = piece_charges(*s.atom);
            s.compute->end_calculation();
            ASSERT_EQ(got.size(), c.pieces.size());
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], c.pieces[k], 1e-6) << "piece " << k;
        }
    }
}

}  // namespace
