// OPLS-AA charges of proteins with the shipped parameter file: crambin and a
// charged peptide, both as at pH 7 (tests/data/compute/make_peptides.py), read
// through the file hub. Every residue carries its formal charge, and the
// backbone atoms have the published OPLS-AA (2008) protein charges.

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

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Residue name, number and atom name of every atom, from the file's "atoms"
// data item.
struct Label {
    std::string res;
    int num = 0;
    std::string name;
};

std::vector<Label> read_labels(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line) && line.find("<atoms>") == std::string::npos) {
    }
    std::vector<Label> out;
    while (std::getline(in, line) && !line.empty()) {
        std::istringstream s(line);
        Label l;
        s >> l.res >> l.num >> l.name;
        out.push_back(l);
    }
    return out;
}

struct Protein {
    RecordingPrompt prompts;
    CalcFixture s;
    std::vector<Label> label;
    std::vector<double> q;

    explicit Protein(const std::string& file)
    {
        const std::string path = std::string(ZIN_TEST_DATA) + "/compute/" + file;
        label = read_labels(path);
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        const QString qpath = QString::fromStdString(path);
        s.finfo->set_read_file(QFileInfo(qpath).fileName(), qpath, 2);
        s.finfo->check_numstr();
        EXPECT_TRUE(s.finfo->readfile(1));
        s.ff->set_field_type(ffid::OPLSAA);
        s.params->get_parameters(ffid::OPLSAA);
        s.ff->set_field(ffid::OPLSAA);
        s.compute->check_lone_pairs(ffid::OPLSAA);
        EXPECT_TRUE(s.compute->setup_calculation());
        for (int i = 0; i < s.atom->get_natom(); ++i)
            q.push_back(s.atom->get_charge(i));
        s.compute->end_calculation();
    }
    int natom() const { return s.atom->get_natom(); }
    // The hydrogen on atom a (-1 when it has none).
    int hydrogen_on(int a) const
    {
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            const int j = s.atom->get_iat(a, k);
            if (j >= 0 && s.atom->get_atomnum(j) == 1)
                return j;
        }
        return -1;
    }
};

struct Case {
    const char* file;
    int first, last;                 // residue numbers of the termini
    std::map<int, int> charged;      // residue number -> formal charge
};

const Case kCases[] = {
    // N-terminal Thr (NH3+), Arg 10 and 17, Glu 23, Asp 43, C-terminal Asn.
    {"crambin_ph7.sdf", 1, 46, {{1, 1}, {10, 1}, {17, 1}, {23, -1}, {43, -1}, {46, -1}}},
    // KWHMQDPEHRCGHF: N-terminal Lys (+2), His 3 protonated, Asp 6, Glu 8,
    // Arg 10, C-terminal Phe (COO-); His 9 and 13 neutral (H on ND1, NE2).
    {"peptide_ph7.sdf", 1, 14, {{1, 2}, {3, 1}, {6, -1}, {8, -1}, {10, 1}, {14, -1}}},
};

TEST(OplsProtein, EveryResidueCarriesItsFormalCharge)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const Protein p(c.file);
        ASSERT_EQ(p.natom(), static_cast<int>(p.label.size()));
        std::map<int, double> sum;
        for (int i = 0; i < p.natom(); ++i)
            sum[p.label[i].num] += p.q[i];
        ASSERT_EQ(static_cast<int>(sum.size()), c.last - c.first + 1);
        for (const auto& [num, total] : sum) {
            const auto it = c.charged.find(num);
            EXPECT_NEAR(total, it == c.charged.end() ? 0 : it->second, 1e-6)
                << "residue " << num;
        }
    }
}

TEST(OplsProtein, BackboneAtomsHaveThePublishedCharges)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const Protein p(c.file);
        ASSERT_EQ(p.natom(), static_cast<int>(p.label.size()));
        for (int i = 0; i < p.natom(); ++i) {
            const Label& l = p.label[i];
            SCOPED_TRACE(l.res + " " + std::to_string(l.num) + " " + l.name);
            const bool nterm = l.num == c.first, cterm = l.num == c.last;
            if (l.name == "CA") {
                EXPECT_NEAR(p.q[p.hydrogen_on(i)], 0.06, 1e-9);
                if (!nterm && !cterm && l.res != "PRO") {
                    EXPECT_NEAR(p.q[i], l.res == "GLY" ? 0.08 : 0.14, 1e-9);
                }
            } else if (l.name == "C" && !cterm) {
                EXPECT_NEAR(p.q[i], 0.5, 1e-9);
            } else if (l.name == "O" && !cterm) {
                EXPECT_NEAR(p.q[i], -0.5, 1e-9);
            } else if (l.name == "N" && !nterm && l.res != "PRO") {
                EXPECT_NEAR(p.q[i], -0.5, 1e-9);
                EXPECT_NEAR(p.q[p.hydrogen_on(i)], 0.3, 1e-9);
            }
        }
    }
}

}  // namespace
