// A single point of structures read from an SDF file through the file hub,
// under MMFF94: the energy summary block with its labels, a total that is the
// sum of its terms, and the energy of an independent MMFF94.

#include "formats/files.h"
#include "model/atom.h"
#include "params/param.h"
#include "support/calc_fixture.h"
#include "support/mmff_reference.h"
#include "support/recording_prompt.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

TEST(SdfSinglePoint, SummaryBlockOfStructuresReadThroughTheHub)
{
    RecordingPrompt prompts;
    CalcFixture s;
    ASSERT_EQ(s.params->readfile("mmff94.prm"), 1);
    s.params->save_parameters(7);
    s.ff->set_field(7);

    const std::string path = std::string(ZIN_TEST_DATA) + "/compute/mmff_set.sdf";
    const QString qpath = QString::fromStdString(path);
    s.finfo->set_read_file(QFileInfo(qpath).fileName(), qpath, 2);
    s.finfo->check_numstr();
    const auto refs = mmffref::load("mmff_set");
    ASSERT_EQ(s.finfo->get_numstr(), static_cast<int>(refs.size()));

    // Molecules the typing driver types fully (no aromatic rings): their
    // energies are MMFF94's.
    for (const char* name : {"butane", "n_methylacetamide", "methylammonium",
                             "glycine_zwitterion", "dimethyl_phosphate", "cyclohexane"}) {
        SCOPED_TRACE(name);
        int n = 0;
        while (refs[n].name != name)
            ++n;
        s.atom->init();
        ASSERT_TRUE(s.finfo->readfile(n + 1));
        ASSERT_EQ(s.atom->get_natom(), refs[n].natoms);
        s.clear_log();
        s.compute->do_singlepoint();
        const std::string log = s.log();
        const std::regex block(
            "\nInitial Energy : (\\S+)\n"
            "Str: (\\S+) Bnd: (\\S+) Tor: (\\S+)\n"
            "StrBnd: (\\S+) VDW: (\\S+) QQ: (\\S+)\n"
            "OOP: (\\S+) AA: (\\S+) Strtor: (\\S+)\n"
            "Dielectric Const: 1\n\n$");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, block)) << log;
        double sum = 0.0;
        for (int k = 2; k <= 10; ++k)
            sum += std::stod(m[k]);
        const double total = std::stod(m[1]);
        // Six significant digits per number.
        EXPECT_NEAR(total, sum, 1e-4 * (1.0 + std::fabs(total)));
        EXPECT_NEAR(s.compute->get_total_energy(), refs[n].energy[0], 1e-3);
        EXPECT_EQ(s.atom->get_struct_energy(), s.compute->get_total_energy());
        EXPECT_EQ(s.atom->get_struct_forcefield_id(), 7);
    }
}

}  // namespace
