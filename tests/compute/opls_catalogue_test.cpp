// OPLS-AA charges of the molecules of the charge catalogue
// (tools/prmconv/tables/oplsaa_charge_molecules.tsv) with the shipped
// parameter file, read through the file hub: each sums to its formal charge.
// The catalogue's own molecules, small ones and capped residues, are in
// tests/data/compute/opls_catalogue.sdf (make_opls_catalogue.py); the
// fixtures of other folders that are catalogue molecules come in other atom
// orders and geometries.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Molecules that may miss their formal charge, with the net charge they get:
// none since each molecule's total is brought to a whole charge (imidazole,
// whose ring strings are all the histidines', took +0.03 before).
struct Exception {
    const char* name;
    double net;
    const char* why;
};

const std::vector<Exception> kExceptions = {};

// Fixtures of other folders of tests/data that are catalogue molecules.
struct Fixtures {
    const char* folder;
    std::vector<std::string> names;
};

const Fixtures kFixtures[] = {
    {"perception", {"acetaldehyde",   "acetamide",         "acetate",          "acetic_acid",
                    "acetone",        "acetonitrile",      "acetylene",        "aniline",
                    "benzene",        "dimethyl_ether",    "dimethyl_sulfide", "ethane",
                    "furan",          "imidazole",         "isopropanol",      "methane",
                    "methanethiol",   "methanol",          "methyl_acetate",   "methylamine",
                    "methylammonium", "n_methylacetamide", "phenol",           "propene",
                    "pyridine",       "pyrimidine",        "pyrrole",          "trimethylamine",
                    "water"}},
    {"fields",
     {"acetate", "acetone", "acetonitrile", "benzene", "ethanol", "methanol", "methylammonium",
      "water"}},
    {"fields/reference",
     {"acetic_acid", "acetone", "dimethyl_ether", "ethane", "ethanol", "isopropanol", "methylamine",
      "n_methylacetamide", "propene", "water"}},
};

// "N-methylacetamide", "n_methylacetamide" -> "n_methylacetamide".
std::string key(std::string name)
{
    for (char& c : name)
        c = c == ' ' || c == '-' ? '_' : static_cast<char>(std::tolower(c));
    return name;
}

// The records of an SDF file.
std::vector<std::string> records(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out(1);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "$$$$")
            out.emplace_back();
        else
            out.back() += line + "\n";
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const std::string& r) {
                                 return r.find_first_not_of(" \n") == std::string::npos;
                             }),
              out.end());
    return out;
}

struct Catalogue : ::testing::Test {
    RecordingPrompt prompts;
    CalcFixture s;

    void SetUp() override { load_startup_parameters(s.ff.get(), s.params.get(), "."); }

    // Reads structure n of the file and returns the sum of its OPLS-AA charges.
    double net_charge(const std::string& path, int n)
    {
        const QString qpath = QString::fromStdString(path);
        s.finfo->set_read_file(QFileInfo(qpath).fileName(), qpath, 2);
        s.finfo->check_numstr();
        s.atom->init();
        EXPECT_TRUE(s.finfo->readfile(n));
        s.ff->set_field_type(ffid::OPLSAA);
        s.params->get_parameters(ffid::OPLSAA);
        s.ff->set_field(ffid::OPLSAA);
        s.compute->check_lone_pairs(ffid::OPLSAA);
        EXPECT_TRUE(s.compute->setup_calculation());
        double total = 0.0;
        for (int i = 0; i < s.atom->get_natom(); ++i)
            total += s.atom->get_charge(i);
        s.compute->end_calculation();
        return total;
    }

    // The molecule's record (its first), named `name`, sums to its formal
    // charge, or to the net charge of its exception.
    void check(const std::string& path, int n, const std::string& record, const std::string& name)
    {
        SCOPED_TRACE(name + " (" + path + ")");
        int formal = 0;
        for (const testmol::AtomRow& a : testmol::parse_mol(record).atoms)
            formal += a.charge;
        double expected = formal;
        std::string why = "no exception";
        for (const Exception& e : kExceptions)
            if (key(name) == e.name) {
                expected += e.net;
                why = e.why;
            }
        EXPECT_NEAR(net_charge(path, n), expected, 1e-6) << why;
    }
};

TEST_F(Catalogue, EveryMoleculeOfTheCatalogueSumsToItsFormalCharge)
{
    const std::string path = std::string(ZIN_TEST_DATA) + "/compute/opls_catalogue.sdf";
    const std::vector<std::string> recs = records(path);
    ASSERT_FALSE(recs.empty());
    for (size_t k = 0; k < recs.size(); ++k)
        check(path, static_cast<int>(k) + 1, recs[k], recs[k].substr(0, recs[k].find('\n')));
}

TEST_F(Catalogue, CatalogueMoleculesInOtherFixturesSumToTheirFormalCharge)
{
    for (const Fixtures& f : kFixtures)
        for (const std::string& name : f.names) {
            const std::string path =
                std::string(ZIN_TEST_DATA) + "/" + f.folder + "/" + name + ".mol";
            const std::vector<std::string> recs = records(path);
            ASSERT_FALSE(recs.empty()) << path;
            check(path, 1, recs[0], name);
        }
}

} // namespace
