// OPLS-AA and MM3 single points of small molecules against reference
// energies computed term by term from the published formulas of the two
// force fields with the rows of the shipped parameter files
// (tools/fields/field_reference.py, files in tests/data/fields/reference).
//
// Where the program's own rules differ from the plain published forms, the
// terms are left out of the comparison, as listed:
// - MM3 bond stretching: the program corrects natural bond lengths for the
//   electronegativity of neighbours (MM3's own rule), the reference does not;
// - MM3 angle bending at trigonal centres: the program bends the in-plane
//   projection there, the reference the plain angle;
// - MM3 bond dipoles: within 2e-3 kcal/mol (the reference's dipole sites and
//   pair set are the textbook ones);
// - bonded rows the reference finds no exact row for (it reports them as
//   "missing"): the program's class, wildcard and default rules take over.

#include "compute/compute.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"
#include "terms/derivs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Reference {
    std::map<std::string, std::vector<int>> types;                // field -> types
    std::map<std::pair<std::string, std::string>, double> energy;  // (field, term)
    std::map<std::string, std::set<std::string>> missing;         // field -> terms
};

std::string dir() { return std::string(ZIN_TEST_DATA) + "/fields/reference/"; }

Reference read_reference(const std::string& name)
{
    Reference r;
    std::ifstream in(dir() + name + ".ref");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string field, what;
        if (!(s >> field >> what) || field[0] == '#')
            continue;
        if (what == "types") {
            for (int t; s >> t;)
                r.types[field].push_back(t);
        } else if (what == "missing") {
            std::string term;
            s >> term;
            r.missing[field].insert(term);
        } else {
            double e = 0.0;
            s >> e;
            r.energy[{field, what}] = e;
        }
    }
    return r;
}

testmol::Mol read_mol(const std::string& name)
{
    std::ifstream in(dir() + name + ".mol");
    std::stringstream ss;
    ss << in.rdbuf();
    return testmol::parse_mol(ss.str());
}

struct Terms {
    double bond, angle, torsion, vdw, vdw14, qq;
};

Terms single_point(const std::string& name, int field, std::vector<int>* types)
{
    RecordingPrompt prompts;
    CalcFixture s;
    load_startup_parameters(s.ff.get(), s.params.get(), ".");
    testmol::add_to_store(*s.atom, read_mol(name));
    s.atom->typer->type();
    s.ff->set_field(field);
    s.params->get_parameters(field);
    s.ff->set_field(field);
    s.compute->check_lone_pairs(field);
    EXPECT_TRUE(s.compute->setup_calculation());
    s.compute->energy();
    const Derivs& d = *s.compute->get_derivs();
    for (int i = 0; i < s.atom->get_natom(); ++i)
        types->push_back(s.atom->get_type(i));
    const Terms t{d.estr, d.ebend, d.etor, d.evdw, d.e14, d.eu};
    s.compute->end_calculation();
    return t;
}

const char* kMolecules[] = {"ethane",  "butane",       "ethanol",     "dimethyl_ether",
                            "methylamine", "acetone",  "acetic_acid", "n_methylacetamide",
                            "propene", "water",        "isopropanol"};

TEST(FieldReference, OplsAaTermByTerm)
{
    for (const char* name : kMolecules) {
        SCOPED_TRACE(name);
        const Reference r = read_reference(name);
        std::vector<int> types;
        const Terms t = single_point(name, ffid::OPLSAA, &types);
        ASSERT_EQ(types, r.types.at("OPLSAA"));
        auto ref = [&](const char* term) { return r.energy.at({"OPLSAA", term}); };
        const auto& missing = r.missing.count("OPLSAA") ? r.missing.at("OPLSAA")
                                                          : std::set<std::string>{};
        // Lennard-Jones and charges, 1-4 pairs halved: everywhere.
        EXPECT_NEAR(t.vdw, ref("vdw"), 1e-6);
        EXPECT_NEAR(t.vdw14, ref("vdw14"), 1e-6);
        EXPECT_NEAR(t.qq, ref("qq"), 1e-6);
        EXPECT_NEAR(t.bond, ref("bond"), 1e-6);
        if (!missing.count("angle")) {
            EXPECT_NEAR(t.angle, ref("angle"), 1e-6);
        }
        if (!missing.count("torsion")) {
            EXPECT_NEAR(t.torsion, ref("torsion"), 1e-6);
        }
    }
}

double dihedral(const testmol::Mol& m, int a, int b, int c, int d)
{
    auto v = [&](int i, int j) {
        return std::array<double, 3>{m.atoms[j].x - m.atoms[i].x, m.atoms[j].y - m.atoms[i].y,
                                     m.atoms[j].z - m.atoms[i].z};
    };
    auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
                                     p[0] * q[1] - p[1] * q[0]};
    };
    auto dot = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
    };
    const auto n1 = cross(v(a, b), v(b, c));
    const auto n2 = cross(v(b, c), v(c, d));
    return std::acos(dot(n1, n2) / std::sqrt(dot(n1, n1) * dot(n2, n2)));
}

// The methyl rotors of dimethyl ether: no row names all four classes of
// H-C-O-C, and two rows open at opposite ends meet it (X-CT-OS-CT and
// HC-CT-OS-X). Tinker's look-up on the published OPLS-AA set takes
// X-CT-OS-CT, the first of the two in the file (V1 -0.521, V2 -2.018,
// V3 1.996); the shipped file keeps that order.
TEST(FieldReference, OplsAaMethylRotorOfAnEtherTakesThePublishedRow)
{
    std::vector<int> types;
    const Terms t = single_point("dimethyl_ether", ffid::OPLSAA, &types);
    const testmol::Mol m = read_mol("dimethyl_ether");
    auto row = [](double phi) {
        return 0.5 * (-0.521 * (1.0 + std::cos(phi)) - 2.018 * (1.0 - std::cos(2.0 * phi)) +
                      1.996 * (1.0 + std::cos(3.0 * phi)));
    };
    double expected = 0.0;
    for (int h : {3, 4, 5})
        expected += row(dihedral(m, h, 0, 1, 2));
    for (int h : {6, 7, 8})
        expected += row(dihedral(m, h, 2, 1, 0));
    EXPECT_NEAR(t.torsion, expected, 1e-4);
}

TEST(FieldReference, Mm3TermByTerm)
{
    const std::set<std::string> tetrahedral{"ethane",      "butane", "ethanol", "dimethyl_ether",
                                            "methylamine", "water",  "isopropanol"};
    for (const char* name : kMolecules) {
        SCOPED_TRACE(name);
        const Reference r = read_reference(name);
        std::vector<int> types;
        const Terms t = single_point(name, ffid::MM3, &types);
        ASSERT_EQ(types, r.types.at("MM3"));
        auto ref = [&](const char* term) { return r.energy.at({"MM3", term}); };
        const auto& missing =
            r.missing.count("MM3") ? r.missing.at("MM3") : std::set<std::string>{};
        // Buckingham van der Waals with the reduced hydrogens and the
        // hydrogen-bond pairs: everywhere.
        EXPECT_NEAR(t.vdw, ref("vdw"), 1e-6);
        EXPECT_NEAR(t.vdw14, ref("vdw14"), 1e-6);
        EXPECT_NEAR(t.qq, ref("qq"), 2e-3);
        if (!missing.count("torsion")) {
            EXPECT_NEAR(t.torsion, ref("torsion"), 1e-6);
        }
        if (tetrahedral.count(name)) {
            EXPECT_NEAR(t.angle, ref("angle"), 1e-6);
        }
    }
}

}  // namespace
