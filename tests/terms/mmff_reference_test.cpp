// MMFF94 bonded energies of drug-like molecules at fixed geometry, term by
// term, against an independent MMFF94 implementation (RDKit), whose values
// tools/terms/mmff_reference.py wrote into tests/data/terms/mmff. The atoms
// carry RDKit's MMFF94 types, so that only the terms and their parameter
// assignment are compared.

#include <gtest/gtest.h>

#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "support/bonded_fixture.h"
#include "terms/derivs.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Reference {
    std::vector<int> types;
    std::map<std::string, double> energy;
    testmol::Mol mol;
};

Reference read_reference(const std::string& name)
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/terms/mmff/" + name + ".ref");
    Reference r;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ss(line);
        std::string word;
        ss >> word;
        if (word == "types") {
            int t;
            while (ss >> t)
                r.types.push_back(t);
        } else if (word == "molblock") {
            std::stringstream rest;
            rest << in.rdbuf();
            r.mol = testmol::parse_mol(rest.str());
        } else {
            ss >> r.energy[word];
        }
    }
    return r;
}

class MmffReference : public testing::TestWithParam<std::string> {};

TEST_P(MmffReference, BondedEnergiesAgreeTermByTerm)
{
    const std::string prm = "mmff94.prm";
    if (!QFileInfo::exists(QString::fromStdString(prm)))
        GTEST_SKIP() << "mmff94.prm is not beside the test binaries";
    const Reference ref = read_reference(GetParam());
    ASSERT_EQ(ref.types.size(), ref.mol.atoms.size());
    BondedFixture f;
    ASSERT_EQ(f.params->readfile(prm), 1);
    const int first = f.add(ref.mol);
    for (std::size_t i = 0; i < ref.types.size(); ++i)
        f.atom->set_mmff_type(first + static_cast<int>(i), ref.types[i]);
    ASSERT_TRUE(f.setup(ffid::MMFF94));

    auto run = [&](auto fn) {
        f.deriv->zero_energies();
        fn();
        return f.deriv->get_total_energy();
    };
    const std::map<std::string, double> ours = {
        {"Bond", run([&] { f.bonds->ebond(); })},
        {"Angle", run([&] { f.angles->eangle(); })},
        {"StretchBend", run([&] { f.angles->estrbnd(); })},
        {"Oop", run([&] { f.angles->eopbend_wilson(); })},
        {"Torsion", run([&] { f.torsions->etorsion(); })},
    };
    for (const auto& [term, value] : ours) {
        SCOPED_TRACE(term);
        EXPECT_NEAR(value, ref.energy.at(term), 1e-4);
    }
}

std::vector<std::string> molecules()
{
    std::vector<std::string> out;
    for (const QString& n : QDir(QString(ZIN_TEST_DATA) + "/terms/mmff").entryList({"*.ref"}))
        out.push_back(QFileInfo(n).baseName().toStdString());
    return out;
}

INSTANTIATE_TEST_SUITE_P(Molecules, MmffReference, testing::ValuesIn(molecules()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
