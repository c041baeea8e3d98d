// Single points of 28 small molecules under TKF, MM3, OPLS-AA and OPLS-UA
// against Tinker 8 evaluating the published parameter sets (or the shipped
// rows in Tinker's format) on the same coordinates and types
// (tests/data/fields/tinker, make_fixtures.py there).
//
// Every term Tinker reports is compared within 0.01 kcal/mol. Where the
// program differs by one of its own rules, the table below states the
// difference (program minus Tinker) with the rule; a stated difference is
// checked like any other number. Molecules Tinker could not evaluate (types
// or rows missing from the set) are listed with the reason.

#include "compute/compute.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"
#include "terms/anglegeom.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/derivs.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string dir() { return std::string(ZIN_TEST_DATA) + "/fields/tinker/"; }

struct LonePair {
    int host;  // 0-based
    double x, y, z;
};

struct TinkerRuns {
    std::map<std::string, std::vector<int>> types;                 // run -> types
    std::map<std::string, std::map<int, double>> charges;          // run -> atom -> e
    std::map<std::string, std::map<std::string, double>> energies; // run -> term -> kcal
    std::set<std::string> failed;
    std::vector<LonePair> lone_pairs;
};

TinkerRuns read_runs(const std::string& name)
{
    TinkerRuns r;
    std::ifstream in(dir() + name + ".tinker");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string what, run;
        if (!(s >> what) || what[0] == '#')
            continue;
        if (what == "lp") {
            LonePair lp{};
            s >> lp.host >> lp.x >> lp.y >> lp.z;
            --lp.host;
            r.lone_pairs.push_back(lp);
            continue;
        }
        s >> run;
        if (what == "types") {
            for (int t; s >> t;)
                r.types[run].push_back(t);
        } else if (what == "charge") {
            int a = 0;
            double q = 0.0;
            s >> a >> q;
            r.charges[run][a - 1] = q;
        } else if (what == "energy") {
            std::string term;
            double e = 0.0;
            s >> term >> e;
            r.energies[run][term] = e;
        } else if (what == "failed") {
            r.failed.insert(run);
        }
    }
    return r;
}

testmol::Mol read_sdf(const std::string& name)
{
    std::ifstream in(dir() + name + ".sdf");
    std::stringstream ss;
    ss << in.rdbuf();
    return testmol::parse_mol(ss.str());
}

struct Result {
    std::map<std::string, double> terms;
    std::vector<int> types;
    std::vector<double> charges;
};

// The program's single point: the molecule typed as the readers type it,
// under TKF with Tinker's lone pairs added first.
Result single_point(const std::string& name, int field, const TinkerRuns& runs)
{
    RecordingPrompt prompts;
    CalcFixture s;
    load_startup_parameters(s.ff.get(), s.params.get(), ".");
    const int first = testmol::add_to_store(*s.atom, read_sdf(name));
    if (field == ffid::TKF) {
        for (const LonePair& lp : runs.lone_pairs) {
            const int i = s.atom->get_natom();
            s.atom->make_typed_atom(20, 1, lp.x, lp.y, lp.z, "LP");
            s.atom->set_atomtype(i, 20, 0, 0, 0, 0);
            s.atom->make_bond(first + lp.host, i, 1);
            s.atom->set_molecule(i, s.atom->get_molecule(first + lp.host));
        }
        s.atom->generate_bonds();
    }
    s.atom->typer->type();
    s.ff->set_field(field);
    s.params->get_parameters(field);
    s.ff->set_field(field);
    s.compute->check_lone_pairs(field);
    Result r;
    EXPECT_TRUE(s.compute->setup_calculation());
    s.compute->energy();
    const Derivs& d = *s.compute->get_derivs();
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        r.types.push_back(s.atom->get_type(i));
        r.charges.push_back(s.atom->get_charge(i));
    }
    r.terms = {{"bond", d.estr},
               {"angle", d.ebend},
               {"strbnd", d.estrbnd},
               {"angang", d.eangang},
               {"opbend", d.eopb},
               {"imptor", d.eimptors},
               {"torsion", d.etor},
               {"strtor", d.estrtor},
               {"vdw", d.evdw + d.e14 + d.ehbond},
               {"charge", field == ffid::MM3 ? 0.0 : d.eu},
               {"dipole", field == ffid::MM3 ? d.eu : 0.0}};
    double total = 0.0;
    for (const auto& [k, v] : r.terms)
        total += v;
    r.terms["total"] = total;
    s.compute->end_calculation();
    return r;
}

const char* kMolecules[] = {
    "aceticacid",   "acetone",       "acetonitrile",    "aladipeptide",  "benzene",
    "bromoethane",  "butane",        "chloroethane",    "cyclobutane",   "cyclohexane",
    "cyclopentane", "cyclopropane",  "diethylether",    "dimethylsulfide", "ethanethiol",
    "ethanol",      "ethylamine",    "fluoroethane",    "isobutane",     "methylacetate",
    "nmethylacetamide", "phenol",    "propanal",        "propene",       "toluene",
    "trans2butene", "trimethylamine", "waterdimer",
};

struct FieldRun {
    int field;
    const char* name;
    std::vector<std::string> runs;  // the first run Tinker completed is compared
};

const FieldRun kFields[] = {
    {ffid::TKF, "TKF", {"f1p", "f1"}},
    {ffid::MM3, "MM3", {"f3p", "f3"}},
    {ffid::OPLSAA, "OPLSAA", {"f9"}},
    {ffid::OPLSUA, "OPLSUA", {"f8", "f8own", "f8ownp"}},
};

// A term that differs from Tinker by a rule of the program: the stated
// difference, program minus Tinker, kcal/mol.
struct Known {
    const char* molecule;
    int field;
    const char* term;
    double diff;
    const char* why;
};

const char* const kElectroneg =
    "MM3 electronegativity corrections of bond lengths: the primary ones with 0.62^n "
    "damping, where Tinker adds 0.4 times the secondary ones";
const char* const kAromaticRow =
    "TKF: an aromatic ring's bonds take the aromatic row (Tinker: MM2's 2-2 row, which "
    "depends on the Kekule structure)";
const char* const kLonePairStrBnd = "TKF: no stretch-bend at lone-pair ends";
const char* const kBondDipoles = "TKF: bond dipoles as point charges (Tinker: dipole-dipole)";
const char* const kVdwPairs = "TKF: van der Waals pair rows for 1-4 pairs only among types 1-5";
const char* const kStrTor = "MM3: stretch-torsion only about bonds of the listed central types";
const char* const kElectronegStrTor =
    "MM3: electronegativity-corrected natural lengths (the stretch-torsion term measures "
    "stretches from them) and the stretch-torsion exclusions";
const char* const kCyclobutane =
    "TKF: the program types cyclobutane's carbons 56 (MM2's four-ring rows, with the ring "
    "correction of the exocyclic angles); Tinker's structure carries the plain sp3 type 1";

const char* const kLonePairRows =
    "TKF: the lone-pair angles MM2 lacks take the default angles (Tinker: no term)";

const char* const kPrintedRows =
    "OPLS-UA: the rows of Tinker's key for this run were copied from the program's printed "
    "tables, which gave no phases then (V2 taken at 180 degrees, V1 and V3 at 0: diethyl "
    "ether's C-C-O-C row, the published 10-61-62-63, has V2 at 0, the dipeptide's N-CA-C-O "
    "row V3 at 180) and lengths to three decimals "
    "(the TIP3P O-H 0.957 for 0.9572)";

const char* const kEsterOxygen =
    "OPLS-UA: the ester oxygen takes the published ether and ester type (62) and its rows "
    "(C-C-O 81.0 at 111.4, O=C-O 83.0 at 123.4 degrees); Tinker's run had the program's "
    "rows of the time, which gave it the acid hydroxyl's";

const std::vector<Known> kKnown = {
    {"aceticacid", ffid::TKF, "charge", 15.3718, kBondDipoles},
    {"aceticacid", ffid::TKF, "dipole", -1.5070, kBondDipoles},
    {"aceticacid", ffid::TKF, "strbnd", -0.0230, kLonePairStrBnd},
    {"aceticacid", ffid::TKF, "vdw", 3.0425, kVdwPairs},
    {"aladipeptide", ffid::TKF, "charge", -9.6594, kBondDipoles},
    {"aladipeptide", ffid::TKF, "dipole", 14.5856, kBondDipoles},
    {"aladipeptide", ffid::TKF, "vdw", 0.9081, kVdwPairs},
    {"nmethylacetamide", ffid::TKF, "charge", -14.6405, kBondDipoles},
    {"nmethylacetamide", ffid::TKF, "dipole", 7.7264, kBondDipoles},
    {"nmethylacetamide", ffid::TKF, "vdw", 0.4437, kVdwPairs},
    {"benzene", ffid::TKF, "bond", -12.2784, kAromaticRow},
    {"cyclobutane", ffid::TKF, "angle", -5.7897, kCyclobutane},
    {"cyclobutane", ffid::TKF, "strbnd", -0.0506, kCyclobutane},
    {"cyclobutane", ffid::TKF, "torsion", 3.6122, kCyclobutane},
    {"cyclobutane", ffid::TKF, "vdw", 0.4472, kCyclobutane},
    {"diethylether", ffid::TKF, "strbnd", -0.0571, kLonePairStrBnd},
    {"dimethylsulfide", ffid::TKF, "angle", 0.5818, kLonePairRows},
    {"ethanol", ffid::TKF, "strbnd", -0.0421, kLonePairStrBnd},
    {"methylacetate", ffid::TKF, "charge", 19.1756, kBondDipoles},
    {"methylacetate", ffid::TKF, "dipole", -2.5309, kBondDipoles},
    {"methylacetate", ffid::TKF, "strbnd", -0.0546, kLonePairStrBnd},
    {"phenol", ffid::TKF, "bond", -12.0048, kAromaticRow},
    {"phenol", ffid::TKF, "strbnd", 0.1199, kAromaticRow},
    {"phenol", ffid::TKF, "vdw", 1.5020, kVdwPairs},
    {"toluene", ffid::TKF, "bond", -12.9709, kAromaticRow},
    {"toluene", ffid::TKF, "strbnd", 0.0437, kAromaticRow},
    {"trans2butene", ffid::TKF, "charge", 0.1005, kBondDipoles},
    {"trans2butene", ffid::TKF, "dipole", -0.0774, kBondDipoles},
    {"trimethylamine", ffid::TKF, "strbnd", 0.0121, kLonePairStrBnd},
    {"waterdimer", ffid::TKF, "charge", -6.2151, kBondDipoles},
    {"waterdimer", ffid::TKF, "dipole", 5.4843, kBondDipoles},
    {"waterdimer", ffid::TKF, "vdw", -3.1152, kVdwPairs},
    {"aceticacid", ffid::MM3, "bond", -0.2475, kElectroneg},
    {"aceticacid", ffid::MM3, "strbnd", -0.0264, kElectroneg},
    {"aceticacid", ffid::MM3, "strtor", 0.0540, kElectronegStrTor},
    {"acetone", ffid::MM3, "bond", -0.4104, kElectroneg},
    {"acetone", ffid::MM3, "strbnd", 0.0173, kElectroneg},
    {"acetone", ffid::MM3, "strtor", 0.0774, kElectronegStrTor},
    {"acetonitrile", ffid::MM3, "bond", 0.0488, kElectroneg},
    {"acetonitrile", ffid::MM3, "strbnd", -0.0063, kElectroneg},
    {"aladipeptide", ffid::MM3, "bond", -0.5442, kElectroneg},
    {"aladipeptide", ffid::MM3, "strtor", 0.1407, kElectronegStrTor},
    {"nmethylacetamide", ffid::MM3, "bond", -0.2056, kElectroneg},
    {"nmethylacetamide", ffid::MM3, "strbnd", 0.0058, kElectroneg},
    {"nmethylacetamide", ffid::MM3, "strtor", 0.0514, kElectronegStrTor},
    {"chloroethane", ffid::MM3, "bond", 0.1512, kElectroneg},
    {"chloroethane", ffid::MM3, "strbnd", -0.0085, kElectroneg},
    {"diethylether", ffid::MM3, "bond", 0.0888, kElectroneg},
    {"ethanol", ffid::MM3, "bond", 0.0447, kElectroneg},
    {"ethylamine", ffid::MM3, "bond", 0.0140, kElectroneg},
    {"fluoroethane", ffid::MM3, "bond", 0.4638, kElectroneg},
    {"methylacetate", ffid::MM3, "bond", -0.2879, kElectroneg},
    {"methylacetate", ffid::MM3, "strtor", 0.0540, kElectronegStrTor},
    {"phenol", ffid::MM3, "bond", 0.0453, kElectroneg},
    {"propanal", ffid::MM3, "bond", -0.1096, kElectroneg},
    {"propanal", ffid::MM3, "strbnd", 0.0059, kElectroneg},
    {"propanal", ffid::MM3, "strtor", 0.0203, kElectronegStrTor},
    {"propene", ffid::MM3, "strtor", -0.0543, kStrTor},
    {"toluene", ffid::MM3, "strtor", 0.0074, kStrTor},
    {"trans2butene", ffid::MM3, "strtor", -0.0930, kStrTor},
    {"aladipeptide", ffid::OPLSUA, "torsion", -0.0154, kPrintedRows},
    {"diethylether", ffid::OPLSUA, "torsion", 0.0122, kPrintedRows},
    {"methylacetate", ffid::OPLSUA, "angle", -0.4256, kEsterOxygen},
    {"waterdimer", ffid::OPLSUA, "bond", -0.0164, kPrintedRows},
};

// Molecules Tinker could not evaluate under a field with the types the
// program gives them.
struct NoReference {
    const char* molecule;
    int field;
    const char* why;
};

const std::vector<NoReference> kNoReference = {
    {"cyclopropane", ffid::TKF, "MM2 has no angle row for 22-22-22 in Tinker's look-up"},
    {"ethanethiol", ffid::TKF, "MM2 has no 15-21 bond row"},
    {"acetonitrile", ffid::OPLSUA, "the sp carbon and nitrogen were untyped"},
};

// Atoms whose charges differ from those of Tinker's key, and why.
struct OtherCharges {
    const char* molecule;
    int field;
    const char* why;
};

const std::vector<OtherCharges> kOtherCharges = {};

// Molecules whose program types differ from those of Tinker's structure.
const std::vector<OtherCharges> kOtherTypes = {
    {"cyclobutane", ffid::TKF, kCyclobutane},
};

bool listed(const std::vector<OtherCharges>& v, const std::string& molecule, int field)
{
    for (const OtherCharges& c : v)
        if (molecule == c.molecule && field == c.field)
            return true;
    return false;
}

double known_diff(const std::string& molecule, int field, const std::string& term)
{
    double d = 0.0;
    for (const Known& k : kKnown)
        if (molecule == k.molecule && field == k.field && term == k.term)
            d += k.diff;
    return d;
}

std::string why_of(const std::string& molecule, int field, const std::string& term)
{
    std::string w;
    for (const Known& k : kKnown)
        if (molecule == k.molecule && field == k.field && term == k.term)
            w += std::string(w.empty() ? "" : "; ") + k.why;
    return w;
}

TEST(TinkerAgreement, EveryTermWithinAHundredthOfTinker)
{
    for (const FieldRun& f : kFields) {
        for (const char* name : kMolecules) {
            SCOPED_TRACE(std::string(f.name) + " " + name);
            const TinkerRuns runs = read_runs(name);
            std::string run;
            for (const std::string& c : f.runs)
                if (runs.energies.count(c)) {
                    run = c;
                    break;
                }
            bool none = false;
            for (const NoReference& n : kNoReference)
                none = none || (n.field == f.field && std::string(name) == n.molecule);
            const Result r = single_point(name, f.field, runs);
            std::cout << f.name << " " << name << " [" << (run.empty() ? "-" : run) << "]";
            if (none) {
                // Listed only while Tinker indeed has no completed run.
                EXPECT_TRUE(run.empty()) << "a reference exists";
                std::cout << " no reference\n";
                continue;
            }
            if (run.empty()) {
                ADD_FAILURE() << "Tinker completed no run";
                std::cout << "\n";
                continue;
            }
            // The TKF and MM3 runs carry the program's types; the OPLS runs
            // the first Tinker type listed for each.
            if (f.field != ffid::OPLSAA && f.field != ffid::OPLSUA &&
                !listed(kOtherTypes, name, f.field)) {
                EXPECT_EQ(runs.types.at(run), r.types);
            }
            if (runs.charges.count(run) && !listed(kOtherCharges, name, f.field)) {
                for (const auto& [atom, q] : runs.charges.at(run))
                    EXPECT_NEAR(r.charges.at(atom), q, 1e-6) << "charge of atom " << atom + 1;
            }
            // Every term of either side; a term Tinker does not report is 0.
            const auto& tinker = runs.energies.at(run);
            double stated = 0.0;
            for (const auto& [term, ours] : r.terms) {
                if (term == "total")
                    continue;
                const double e = tinker.count(term) ? tinker.at(term) : 0.0;
                const double d = known_diff(name, f.field, term);
                stated += d;
                if (std::fabs(ours - e) > 0.005)
                    std::cout << " " << term << " " << std::fixed << std::setprecision(4)
                              << ours - e << std::defaultfloat;
                EXPECT_NEAR(ours - e, d, 0.01)
                    << term << ": " << (d == 0.0 ? "no difference stated" : why_of(name, f.field, term));
            }
            std::cout << "\n";
            EXPECT_NEAR(r.terms.at("total") - tinker.at("total"), stated, 0.01);
        }
    }
}

// Lone pairs the program adds under TKF stand at the natural length of their
// bond rows: carbonyl and ether oxygens, nitrile and amine nitrogens, sulfide
// and thiol sulfur start without stretching strain.
TEST(TinkerAgreement, TkfLonePairsStartAtTheirRowsLength)
{
    for (const char* name : {"acetone", "acetonitrile", "dimethylsulfide", "ethanethiol",
                             "diethylether", "trimethylamine", "methylacetate"}) {
        SCOPED_TRACE(name);
        RecordingPrompt prompts;
        CalcFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        testmol::add_to_store(*s.atom, read_sdf(name));
        s.atom->typer->type();
        s.ff->set_field(ffid::TKF);
        s.params->get_parameters(ffid::TKF);
        s.ff->set_field(ffid::TKF);
        s.compute->check_lone_pairs(ffid::TKF);
        ASSERT_TRUE(s.compute->setup_calculation());
        const Bonds& b = *s.compute->get_bonds();
        int lone_pairs = 0;
        for (int k = 0; k < b.get_nbnd(); ++k) {
            const PAIR p = b.get_i12(k);
            if (s.atom->get_tkf_type(p.ia) != 20 && s.atom->get_tkf_type(p.ib) != 20)
                continue;
            ++lone_pairs;
            EXPECT_GT(b.get_bk(k), 0.0);
            EXPECT_NEAR(s.atom->distjm(p.ia, p.ib), b.get_bl(k), 1e-4);
        }
        EXPECT_GT(lone_pairs, 0);
        s.compute->end_calculation();
    }
}

// The two lone pairs the program adds to a divalent sulfur are mirror images
// in the plane bisecting its X-S-Y angle, spread for the least strain of the
// lone-pair angles. MM2 has no rows for them, so they take the term set-up's
// default (0.2 at 109.5 degrees), which no placement meets in full at an
// X-S-Y angle near 100 degrees: 0.07 to 0.12 kcal/mol remains at best, where the
// placement beside one neighbour left 0.58 in dimethyl sulfide (0.79 in
// ethanethiol).
TEST(TinkerAgreement, TkfSulfurLonePairsStartSymmetricAndLeastStrained)
{
    const std::string compute_data = std::string(ZIN_TEST_DATA) + "/compute/";
    for (const std::string& path : {dir() + "dimethylsulfide.sdf", dir() + "ethanethiol.sdf",
                                   compute_data + "diethylsulfide.sdf"}) {
        SCOPED_TRACE(path);
        RecordingPrompt prompts;
        CalcFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        testmol::add_to_store(*s.atom, testmol::parse_mol(ss.str()));
        s.atom->typer->type();
        s.ff->set_field(ffid::TKF);
        s.params->get_parameters(ffid::TKF);
        s.ff->set_field(ffid::TKF);
        s.compute->check_lone_pairs(ffid::TKF);
        ASSERT_TRUE(s.compute->setup_calculation());

        const Atom& a = *s.atom;
        auto angle = [&a](int i, int j, int k) {
            const Eigen::Vector3d u = a.get_coord(i) - a.get_coord(j);
            const Eigen::Vector3d v = a.get_coord(k) - a.get_coord(j);
            return std::acos(u.dot(v) / (u.norm() * v.norm())) * 57.29577951308232;
        };
        const Angles& an = *s.compute->get_angles();
        double strain = 0.0;
        int lone_pair_angles = 0;
        std::map<int, std::vector<double>> to_neighbour;  // X-S-Lp angles by X
        for (int k = 0; k < an.get_nang(); ++k) {
            const QUAD q = an.get_i13(k);
            if (a.get_atomnum(q.ib) != 16)
                continue;
            const bool lp_a = a.get_tkf_type(q.ia) == 20;
            const bool lp_c = a.get_tkf_type(q.ic) == 20;
            if (!lp_a && !lp_c)
                continue;
            ++lone_pair_angles;
            const double theta = angle(q.ia, q.ib, q.ic);
            strain += terms::bend_energy(s.ff.get(), an.get_acon(k), theta - an.get_anat(k));
            if (lp_a != lp_c)
                to_neighbour[lp_a ? q.ic : q.ia].push_back(theta);
        }
        EXPECT_EQ(lone_pair_angles, 5);
        ASSERT_EQ(to_neighbour.size(), 2u);
        for (const auto& [x, th] : to_neighbour) {
            ASSERT_EQ(th.size(), 2u);
            EXPECT_NEAR(th[0], th[1], 1e-6) << "neighbour " << x;
        }
        EXPECT_LT(strain, 0.15);
        std::cout << path << " lone-pair angle strain " << strain << " kcal/mol\n";
        s.compute->end_calculation();
    }
}

// Molecules beyond the breakdowns above (make_extra.py): a term against the
// figure Tinker gives it with the published set on the same structure and
// types, and the molecule's charges against its formal charge.
TEST(TinkerAgreement, OplsFurtherMolecules)
{
    struct Case {
        const char* molecule;
        int field;
        const char* term;
        double tinker;  // kcal/mol
    };
    const Case cases[] = {
        // Impropers of the amide C and N: three cyclic orders at V/3 each.
        {"acetamide", ffid::OPLSAA, "imptor", 0.3920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.molecule) + " " + c.term);
        const Result r = single_point(c.molecule, c.field, TinkerRuns{});
        EXPECT_NEAR(r.terms.at(c.term), c.tinker, 0.01);
    }

    // Alkynes, a sulfoxide and a sulfone under OPLS-AA with the published
    // alkyne, sulfoxide and sulfone types and charges: every term against
    // Tinker's functional forms evaluated by hand on the published rows
    // (k(r - r0)^2, k(theta - theta0)^2, 0.5 V_n (1 +- cos n phi), 4 eps
    // ((s/r)^12 - (s/r)^6) and 332.06 qq/r with geometric means, 1-4 pairs
    // halved) at these structures. The sums, kcal/mol:
    // - propyne, types 80 757 755 760 756, charges CH3 -0.18, C 0.01,
    //   CH -0.21, H 0.06, 0.20: bond 0.221608 + angle 0.175745 + torsion 0
    //   + vdw -0.071436 + charge -0.734916 = -0.408999;
    // - 2-butyne, types 80 769 760, charges -0.18, 0.00, 0.06: bond
    //   0.164233 + angle 0.351568 + torsion 0 + vdw -0.254422 + charge
    //   -1.237192 = -0.975813;
    // - dimethyl sulfoxide, types 439 437 438 85, charges C -0.035, S 0.13,
    //   O -0.42, H 0.06: bond 0.891517 + angle 0.236801 + vdw -0.228622
    //   + charge -5.545639 = -4.645944; the published set has no torsion row
    //   about the C-S bond of a sulfoxide (Tinker stops there), the program
    //   takes its zero default;
    // - dimethyl sulfone, types 80 434 435 85, charges C -0.18, S 1.374,
    //   O -0.687, H 0.06: bond 0.162555 + angle 0.696198 + torsion 0.107938
    //   + vdw -0.452898 + charge -27.267575 = -26.753782.
    struct Published {
        const char* molecule;
        std::map<std::string, double> terms;
        std::vector<double> heavy_charges;  // in the file's order
    };
    const Published published[] = {
        {"propyne",
         {{"bond", 0.221608}, {"angle", 0.175745}, {"torsion", 0.0}, {"vdw", -0.071436},
          {"charge", -0.734916}, {"total", -0.408999}},
         {-0.18, 0.01, -0.21}},
        {"butyne2",
         {{"bond", 0.164233}, {"angle", 0.351568}, {"torsion", 0.0}, {"vdw", -0.254422},
          {"charge", -1.237192}, {"total", -0.975813}},
         {-0.18, 0.0, 0.0, -0.18}},
        {"dimethylsulfoxide",
         {{"bond", 0.891517}, {"angle", 0.236801}, {"torsion", 0.0}, {"vdw", -0.228622},
          {"charge", -5.545639}, {"total", -4.645944}},
         {-0.035, 0.13, -0.035, -0.42}},
        {"dimethylsulfone",
         {{"bond", 0.162555}, {"angle", 0.696198}, {"torsion", 0.107938}, {"vdw", -0.452898},
          {"charge", -27.267575}, {"total", -26.753782}},
         {-0.18, 1.374, -0.18, -0.687, -0.687}},
    };
    for (const Published& p : published) {
        SCOPED_TRACE(p.molecule);
        const Result r = single_point(p.molecule, ffid::OPLSAA, TinkerRuns{});
        for (const auto& [term, value] : p.terms)
            EXPECT_NEAR(r.terms.at(term), value, 0.01) << term;
        for (std::size_t i = 0; i < p.heavy_charges.size(); ++i)
            EXPECT_NEAR(r.charges.at(i), p.heavy_charges[i], 1e-4) << "atom " << i + 1;
    }
    // Neutral molecules sum to their formal charge, also where their
    // environment charges alone do not (ethylamine +0.020 e), not to the
    // nearest whole charge.
    for (const char* name :
         {"acetamide", "propyne", "dimethylsulfoxide", "dimethylsulfone", "ethylamine"}) {
        SCOPED_TRACE(name);
        const Result r = single_point(name, ffid::OPLSAA, TinkerRuns{});
        double total = 0.0;
        for (double q : r.charges)
            total += q;
        EXPECT_NEAR(total, 0.0, 1e-9);
    }
}

// -- minima ---------------------------------------------------------------

// The heavy atoms of each molecule at its RDKit MMFF94 minimum
// (make_minima.py): molecule -> atom (0-based) -> position.
std::map<std::string, std::map<int, Eigen::Vector3d>> read_minima()
{
    std::map<std::string, std::map<int, Eigen::Vector3d>> out;
    std::ifstream in(dir() + "minima.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name;
        int a = 0;
        double x = 0, y = 0, z = 0;
        if (line.empty() || line[0] == '#' || !(s >> name >> a >> x >> y >> z))
            continue;
        out[name][a - 1] = {x, y, z};
    }
    return out;
}

// The largest distance between matched points after the best rigid fit of
// `moved` onto `ref` (Kabsch).
double largest_deviation(const std::vector<Eigen::Vector3d>& moved,
                         const std::vector<Eigen::Vector3d>& ref)
{
    const std::size_t n = moved.size();
    Eigen::Vector3d cm = Eigen::Vector3d::Zero(), cr = Eigen::Vector3d::Zero();
    for (std::size_t i = 0; i < n; ++i) {
        cm += moved[i];
        cr += ref[i];
    }
    cm /= double(n);
    cr /= double(n);
    Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
    for (std::size_t i = 0; i < n; ++i)
        h += (moved[i] - cm) * (ref[i] - cr).transpose();
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1.0 : 1.0;
    const Eigen::Matrix3d rot = svd.matrixV() * d * svd.matrixU().transpose();
    double worst = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max(worst, (rot * (moved[i] - cm) + cr - ref[i]).norm());
    return worst;
}

// Minimising each molecule under each field reaches the minimisers' gradient
// target and keeps every heavy atom within 0.3 Angstrom of where MMFF94 puts
// it: no lone pair collapses onto its atom, no ring breaks open. The
// dipeptide is left out of the distance check: under every field its
// backbone relaxes into another conformer (1.3-1.5 A from MMFF94's).
TEST(FieldMinima, CloseToTheMmff94Minimum)
{
    const auto minima = read_minima();
    for (const FieldRun& f : kFields) {
        for (const char* name : kMolecules) {
            SCOPED_TRACE(std::string(f.name) + " " + name);
            RecordingPrompt prompts;
            CalcFixture s;
            load_startup_parameters(s.ff.get(), s.params.get(), ".");
            const int first = testmol::add_to_store(*s.atom, read_sdf(name));
            s.atom->typer->type();
            s.ff->set_field(f.field);
            s.params->get_parameters(f.field);
            s.ff->set_field(f.field);
            s.compute->do_minimize();
            ASSERT_TRUE(s.compute->setup_calculation());
            s.compute->gradient();
            double g = 0.0;
            int na = 0;
            for (int i = 0; i < s.atom->get_natom(); ++i, ++na)
                for (int c = 0; c < 3; ++c)
                    g += std::pow(s.compute->get_derivs()->detotal[i][c], 2);
            s.compute->end_calculation();
            const double grms = std::sqrt(g / na);
            EXPECT_LT(grms, 1e-3);
            std::vector<Eigen::Vector3d> moved, ref;
            for (const auto& [a, p] : minima.at(name)) {
                const int i = first + a;
                moved.emplace_back(s.atom->get_x(i), s.atom->get_y(i), s.atom->get_z(i));
                ref.push_back(p);
            }
            const double worst = largest_deviation(moved, ref);
            std::cout << f.name << " " << name << ": g_rms " << grms << ", largest heavy-atom "
                      << "shift from the MMFF94 minimum " << worst << " A\n";
            if (std::string(name) != "aladipeptide") {
                EXPECT_LT(worst, 0.3);
            }
        }
    }
}

}  // namespace
