// MMFF94 single points of real molecules against an independent MMFF94
// (RDKit, fixtures made once by tests/data/compute/make_fixtures.py and
// make_mmff_writings.py): atom types, partial charges and every energy term at
// the file geometry, with every pair beyond 1-3 counted whatever its charges
// and distance (the reference's non-bonded threshold is 100 A), and the
// natural angles of the angle rows as they stand.

#include "model/atom.h"
#include "params/charge_k.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "perception/aromatic.h"
#include "perception/atomType.h"
#include "perception/rings.h"
#include "support/calc_fixture.h"
#include "support/mmff_reference.h"
#include "support/recording_prompt.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/nonbond.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <sstream>
#include <vector>

namespace {

enum Term { TOTAL, BOND, ANGLE, STRBND, OOP, TORSION, VDW, ELE };
const char* const kTerm[8] = {"total", "bond", "angle", "strbnd", "oop", "torsion", "vdw", "ele"};
constexpr double kTol = 1e-3;

// One calculation under MMFF94 with the real parameter file.
struct MmffCalc : CalcFixture {
    RecordingPrompt prompts;

    MmffCalc()
    {
        if (params->readfile("mmff94.prm") != 1)
            throw std::runtime_error("mmff94.prm not readable");
        params->save_parameters(7);
        ff->set_field(7);
    }

    // The molecule alone in the store, typed by the full typer (the driver
    // gives the same types on this set; see DriverTyping).
    void load(const testmol::Mol& m)
    {
        atom->init();
        fixed->init_fixed();
        testmol::add_to_store(*atom, m);
        atom->rings->find_small_rings();
        atom->aromatic->find_aromaticity();
        atom->typer->full_type();
        atom->typer->set_atomtypes();
    }

    // The molecule alone in the store, typed by the typing driver as every
    // reader types it.
    void load_as_read(const testmol::Mol& m)
    {
        atom->init();
        fixed->init_fixed();
        testmol::add_to_store(*atom, m);
        atom->typer->type();
    }

    bool setup()
    {
        ff->set_field_type(7);
        params->get_parameters(7);
        ff->set_field(7);
        return compute->setup_calculation();
    }

    std::array<double, 8> terms() const
    {
        const Derivs* d = compute->get_derivs();
        return {d->total, d->estr, d->ebend, d->estrbnd, d->eopb, d->etor, d->evdw + d->e14,
                d->eu};
    }
};

// Types, charges and every term of one reference molecule.
void compare_with_reference(MmffCalc& s, const mmffref::Reference& r)
{
    SCOPED_TRACE(r.name);
    s.load(r.mol);
    for (int i = 0; i < r.natoms; ++i)
        ASSERT_EQ(s.atom->get_mmff_type(i), r.types[i]) << "atom " << i + 1;
    ASSERT_TRUE(s.setup());

    // Every atom has its van der Waals row and every bond its charge
    // increment row: no parameter is missing.
    for (int i = 0; i < r.natoms; ++i)
        EXPECT_GT(s.params->vdw_k->get_a(s.atom->get_type(i)), 0.0) << "vdW row, atom " << i;
    const Bonds* b = s.compute->get_bonds();
    for (int k = 0; k < b->get_nbnd(); ++k) {
        const int ta = s.atom->get_type(b->get_i12(k).ia), tb = s.atom->get_type(b->get_i12(k).ib);
        const int key = std::min(ta, tb) * 1000 + std::max(ta, tb);
        const Charge_k* c = s.params->charge_k;
        bool found = false;
        if (b->get_index(k) == 1)
            for (int m = 0; m < c->get_nbndchrgdel() && !found; ++m)
                found = c->get_btypedel(m) == key;
        else
            for (int m = 0; m < c->get_nbndchrg() && !found; ++m)
                found = c->get_btype(m) == key;
        EXPECT_TRUE(found) << "charge increment " << key;
    }

    s.compute->energy();
    for (int i = 0; i < r.natoms; ++i)
        EXPECT_NEAR(s.atom->get_charge(i), r.charges[i], kTol) << "charge of atom " << i + 1;
    const auto e = s.terms();
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(e[k], r.energy[k], kTol) << kTerm[k];
    s.compute->end_calculation();
}

TEST(MmffReference, SinglePointsMatchTermByTerm)
{
    MmffCalc s;
    const auto refs = mmffref::load("mmff_set");
    ASSERT_GE(refs.size(), 100u);
    for (const auto& r : refs)
        compare_with_reference(s, r);
}

// A protein read from the PDB with Open Babel's hydrogens: crambin, 640 atoms,
// every residue type of the chain, three disulfide bridges.
TEST(MmffReference, ProteinMatchesTermByTerm)
{
    MmffCalc s;
    const auto refs = mmffref::load("mmff_protein");
    ASSERT_EQ(refs.size(), 1u);
    compare_with_reference(s, refs[0]);
}

TEST(MmffReference, DriverTyping)
{
    // The typing driver (the path every reader takes) gives every molecule of
    // the reference set the MMFF94 types of the reference, small aromatics
    // with one hydrogen per carbon included.
    MmffCalc s;
    std::ostringstream list;
    int differ = 0;
    for (const auto& r : mmffref::load("mmff_set")) {
        s.atom->init();
        testmol::add_to_store(*s.atom, r.mol);
        s.atom->typer->type();
        bool same = true;
        for (int i = 0; i < r.natoms; ++i)
            same = same && s.atom->get_mmff_type(i) == r.types[i];
        if (!same) {
            ++differ;
            list << " " << r.name;
        }
    }
    EXPECT_EQ(differ, 0) << "typed by the driver, these get other MMFF94 types:" << list.str();
}

}  // namespace

namespace {

TEST(MmffReference, MinimisationReachesTheReferenceMinimum)
{
    // Starts distorted by up to 0.12 A per coordinate from the MMFF94 minimum.
    MmffCalc s;
    const auto refs = mmffref::load("mmff_min");
    ASSERT_GE(refs.size(), 10u);
    for (const auto& r : refs) {
        SCOPED_TRACE(r.name);
        s.load(r.mol);
        s.clear_log();
        s.compute->set_output_level(true);
        s.compute->do_minimize();
        // The final structure: energy and root-mean-square gradient.
        ASSERT_TRUE(s.setup());
        s.compute->gradient();
        const Derivs* d = s.compute->get_derivs();
        const double e = const_cast<Derivs*>(d)->get_total_energy();
        double g2 = 0.0;
        for (int i = 0; i < s.atom->get_natom(); ++i)
            for (int c = 0; c < 3; ++c)
                g2 += d->detotal[i][c] * d->detotal[i][c];
        const double grms = std::sqrt(g2 / s.atom->get_natom());
        s.compute->end_calculation();
        EXPECT_NEAR(e, s.compute->get_total_energy(), 1e-9);
        EXPECT_NEAR(e, r.min_energy, 0.05);
        // The truncated-Newton stage also ends when an iteration lowers the
        // energy by less than 1e-5 kcal/mol: acetate's nearly free methyl
        // rotation ends it there, above the gradient target but at the
        // minimum's energy.
        if (r.name == "acetate") {
            EXPECT_LT(grms, 0.05);
            EXPECT_NEAR(e, r.min_energy, 1e-5);
        } else {
            EXPECT_LT(grms, 1e-4);
        }
        const std::string log = s.log();
        EXPECT_NE(log.find("Initial Energy : "), std::string::npos);
        EXPECT_NE(log.find("Minimize \n"), std::string::npos);
        EXPECT_NE(log.find("Final Energy : "), std::string::npos);
    }
}

}  // namespace

namespace {

TEST(MmffReference, DipoleMomentsFromMmffCharges)
{
    // At the MMFF94 minimum: the charge dipole of an independent MMFF94
    // (RDKit's charges and geometry), the measured gas-phase dipole, and the
    // axis the dipole runs along, from its negative towards its positive end:
    // water from O to the hydrogens' midpoint, acetone from O to the carbonyl
    // carbon, chloroform from the carbon to its hydrogen. MMFF94 charges are
    // made for condensed phases and give larger dipoles than the gas phase.
    struct Case {
        const char* name;
        double mmff, measured;
        int from_z, to_z;
    };
    const Case cases[] = {{"water", 2.46498, 1.85, 8, 1},
                          {"acetone", 3.83032, 2.88, 8, 6},
                          {"chloroform", 2.32918, 1.04, 6, 1}};
    MmffCalc s;
    const auto refs = mmffref::load("mmff_min");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(refs.begin(), refs.end(),
                                     [&](const mmffref::Reference& r) { return r.name == c.name; });
        ASSERT_NE(it, refs.end());
        s.load(it->mol);
        s.compute->set_output_level(false);
        s.compute->do_minimize();
        ASSERT_TRUE(s.setup());
        s.compute->energy();
        const double mu = s.compute->compute_dipolemoment();
        const Eigen::Vector3d dir(s.compute->get_xdipole(), s.compute->get_ydipole(),
                                  s.compute->get_zdipole());
        s.compute->end_calculation();
        EXPECT_NEAR(mu, c.mmff, 1e-3);
        EXPECT_GT(mu, c.measured);
        EXPECT_LT(mu, 2.5 * c.measured);
        EXPECT_NEAR(s.compute->get_dipoleMoment(), mu, 1e-12);

        // The axis: from the first atom of from_z to the mean of the atoms of
        // to_z bonded to it.
        int from = -1;
        for (int i = 0; i < s.atom->get_natom() && from < 0; ++i)
            if (s.atom->get_atomnum(i) == c.from_z)
                from = i;
        Eigen::Vector3d to = Eigen::Vector3d::Zero();
        int nto = 0;
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            const int j = s.atom->get_iat(from, k);
            if (j >= 0 && s.atom->get_atomnum(j) == c.to_z) {
                to += s.atom->get_coord(j);
                ++nto;
            }
        }
        ASSERT_GT(nto, 0);
        const Eigen::Vector3d axis = to / nto - s.atom->get_coord(from);
        EXPECT_GT(axis.normalized().dot(dir.normalized()), 0.999);
    }
}

}  // namespace

namespace {

// The wide set: several hundred molecules from SMILES (every MMFF94 rule the
// small-molecule table shows, drug-like molecules, ions, zwitterions, salts),
// each written twice at one geometry: with S=O, P=O and N=O double bonds and
// with charge-separated single bonds (S2+ O-, S+ O-, P+ O-, N+ O-). Each
// writing must give RDKit's MMFF94 types, charges and energy for that writing
// (mmff_wide.ref for the first, mmff_wide_sep.ref from make_mmff_sep_refs.py
// for the second: they differ only in the sulfoxides, whose oxygen written
// S+ O- is 32).

// Molecules that still differ, with the reason.
const std::string kWrittenCharge =
    "a cationic five-ring whose two charged nitrogens (81) are not joined through a carbon: the "
    "reference leaves the whole +1 on the nitrogen the SMILES writes as N+, so its charges "
    "depend on the writing (the two nitrogens of the symmetric 1,3-dimethyl-1,2,3-triazolium "
    "and 1,2-dimethylpyrazolium get -0.903 and +0.097); the program shares the +1 equally "
    "between them as in imidazolium (types and every other term agree)";
const std::map<std::string, std::string> kWideExceptions = {
    {"triazolium_123", kWrittenCharge},
    {"pyrazolium", kWrittenCharge},
    {"tetrazolium", kWrittenCharge},
    {"triazolium_adjacent", kWrittenCharge},
    {"thioacetate", "the reference types the oxygen 7 and still gives the sulfur -1/2, so its "
                    "charges sum to -1/2; the program's sum to -1 (the energies agree: "
                    "the sulfur's only non-bonded partners are methyl hydrogens, of charge 0)"},
    {"sulfonyl_fluoride", "S(VI)-F has no tabulated bond row: the converter's rule row "
                          "(1.597 A, 5.764) against the reference's empirical rule (1.594 A, "
                          "5.827): the source set gives fluorine the electronegativity 4.10, "
                          "the reference takes 4.12"},
    {"colchicine", "the reference counts the bonds of the tropolone ring as aromatic (its own "
                   "aromaticity model), so they have bond type 0 there; MMFF94's aromatic "
                   "rings have five or six atoms and the program gives the ring's single "
                   "bonds bond type 1"},
    {"azide_anion", "the reference types the end nitrogens of N3- as 8 (amine) with empirical "
                    "bond constants; the program gives 47"},
};

// Molecules of the wide set whose minimisation ends elsewhere than the
// reference's, with the reason.
const std::map<std::string, std::string> kMinimisedExceptions = {
    {"zinc_chloride",
     "the start lies near the line Cl- ... Cl- - Zn2+, where the forces across the line vanish: "
     "the program's minimiser ends on the line at -280.29 kcal/mol, the reference's leaves it "
     "for Cl- - Zn2+ - Cl- at -433.61 (the program reaches that minimum as well once a "
     "chloride starts 0.5 A off the line)"},
};

struct WideCount {
    int molecules = 0, types = 0, charges = 0, energies = 0;
};

// Types, charges to 1e-4 e and the total energy to 1e-3 kcal/mol; what differs
// goes into `why`.
bool agrees_with_reference(MmffCalc& s, const mmffref::Reference& r, WideCount& n,
                           std::string& why)
{
    s.load_as_read(r.mol);
    ++n.molecules;
    std::ostringstream w;
    bool types = static_cast<int>(s.atom->get_natom()) == r.natoms;
    for (int i = 0; types && i < r.natoms; ++i)
        if (s.atom->get_mmff_type(i) != r.types[i]) {
            types = false;
            w << " type of atom " << i + 1 << " " << s.atom->get_mmff_type(i) << " (reference "
              << r.types[i] << ")";
        }
    n.types += types;
    if (!s.setup()) {
        s.compute->end_calculation();
        why = w.str() + " set-up failed";
        return false;
    }
    s.compute->energy();
    bool charges = true;
    for (int i = 0; i < r.natoms; ++i)
        if (std::fabs(s.atom->get_charge(i) - r.charges[i]) > 1e-4) {
            if (charges)
                w << " charge of atom " << i + 1 << " " << s.atom->get_charge(i) << " (reference "
                  << r.charges[i] << ")";
            charges = false;
        }
    n.charges += charges;
    const auto e = s.terms();
    const bool energy = std::fabs(e[TOTAL] - r.energy[TOTAL]) <= 1e-3;
    n.energies += energy;
    if (!energy)
        for (int k = 0; k < 8; ++k)
            if (std::fabs(e[k] - r.energy[k]) > 1e-4)
                w << " " << kTerm[k] << " " << std::showpos << e[k] - r.energy[k]
                  << std::noshowpos;
    s.compute->end_calculation();
    why = w.str();
    return types && charges && energy;
}

class MmffWideSet : public testing::TestWithParam<const char*> {};

TEST_P(MmffWideSet, EveryMoleculeMatchesTheReference)
{
    MmffCalc s;
    const std::string writing = GetParam();
    const auto refs = mmffref::load(writing == "mmff_wide_sep" ? writing : "mmff_wide", writing);
    ASSERT_GE(refs.size(), 400u);
    WideCount n;
    std::ostringstream still;
    for (const auto& r : refs) {
        std::string why;
        const bool same = agrees_with_reference(s, r, n, why);
        const auto known = kWideExceptions.find(r.name);
        if (known == kWideExceptions.end())
            EXPECT_TRUE(same) << r.name << ":" << why;
        else if (!same)
            still << "  " << r.name << ": " << known->second << " (" << why << " )\n";
    }
    std::cout << GetParam() << ": " << n.molecules << " molecules, MMFF94 types " << n.types
              << ", charges " << n.charges << ", energies " << n.energies
              << " as the reference\n"
              << still.str();
}

INSTANTIATE_TEST_SUITE_P(Writings, MmffWideSet,
                         testing::Values("mmff_wide_so", "mmff_wide_sep"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param).substr(10);
                         });

// The sulfur, nitrogen and phosphorus classes whose types hang on how a
// hypervalent centre is written (sulfinates, thiosulfinates, sulfoximines,
// sulfonyl imines, sulfilimines, thiourea dioxides, hydroxamate and
// thiophosphoramide anions; make_mmff_classes.py), in both writings: every
// molecule gives the reference's types, charges and energy for that writing
// (mmff_classes_sep.ref, make_mmff_sep_refs.py, for the charge-separated
// one).
class MmffClassSet : public testing::TestWithParam<const char*> {};

// Sulfilimines, whose torsions about S=N differ: the parameter file's rule
// row * 17 62 * (V2 1.423) is the empirical rule of a single S-N bond, the
// reference applies the rule to the double bond (V2 3.795). Their types,
// charges and every other term agree.
const char* const kSulfilimines[] = {"sulfilimine", "n_methylsulfilimine", "n_acylsulfilimine",
                                     "diphenylsulfilimine"};

// A sulfine C=S=O written C=S+ O-: the reference types its sulfur as a
// divalent sulfur (15) and its oxygen 32 there; the program keeps the
// sulfine's types (74 and 7) and the double-bond writing's charges and
// energy, which this molecule is held to in both writings.
const char* const kSulfines[] = {"thiourea_oxide"};

TEST_P(MmffClassSet, EveryMoleculeMatchesTheReference)
{
    MmffCalc s;
    const std::string writing = GetParam();
    auto refs = mmffref::load(writing == "mmff_classes_sep" ? writing : "mmff_classes", writing);
    ASSERT_FALSE(refs.empty());
    const auto double_bond_refs = mmffref::load("mmff_classes", writing);
    ASSERT_EQ(double_bond_refs.size(), refs.size());
    int sulfines = 0;
    for (std::size_t k = 0; k < refs.size(); ++k)
        if (std::find(std::begin(kSulfines), std::end(kSulfines), refs[k].name) !=
            std::end(kSulfines)) {
            refs[k] = double_bond_refs[k];
            ++sulfines;
        }
    EXPECT_EQ(sulfines, 1);
    WideCount n;
    int sulfilimines = 0;
    for (const auto& r : refs) {
        SCOPED_TRACE(r.name);
        if (std::find(std::begin(kSulfilimines), std::end(kSulfilimines), r.name) ==
            std::end(kSulfilimines)) {
            std::string why;
            EXPECT_TRUE(agrees_with_reference(s, r, n, why)) << why;
            continue;
        }
        ++sulfilimines;
        s.load_as_read(r.mol);
        for (int i = 0; i < r.natoms; ++i)
            EXPECT_EQ(s.atom->get_mmff_type(i), r.types[i]) << "atom " << i + 1;
        ASSERT_TRUE(s.setup());
        s.compute->energy();
        for (int i = 0; i < r.natoms; ++i)
            EXPECT_NEAR(s.atom->get_charge(i), r.charges[i], 1e-4) << "atom " << i + 1;
        const auto e = s.terms();
        for (int k = BOND; k <= ELE; ++k) {
            if (k == TORSION)
                continue;
            EXPECT_NEAR(e[k], r.energy[k], kTol) << kTerm[k];
        }
        s.compute->end_calculation();
    }
    EXPECT_EQ(sulfilimines, 4);
}

INSTANTIATE_TEST_SUITE_P(Writings, MmffClassSet,
                         testing::Values("mmff_classes_so", "mmff_classes_sep"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param).substr(13);
                         });

// Cationic five-rings whose charged nitrogens are not joined through a
// carbon: the types and every term but the electrostatic one are the
// reference's, the charges add up to the ion's +1 and the two nitrogens
// share it (in the symmetric rings they carry the same charge).
TEST(MmffWideSet, ChargedFiveRingsShareTheirCharge)
{
    struct Case {
        const char* name;
        bool symmetric;
    };
    const Case cases[] = {{"triazolium_123", true},
                          {"pyrazolium", true},
                          {"tetrazolium", false},
                          {"triazolium_adjacent", false}};
    MmffCalc s;
    const auto refs = mmffref::load("mmff_wide", "mmff_wide_so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = std::find_if(refs.begin(), refs.end(),
                                     [&](const mmffref::Reference& r) { return r.name == c.name; });
        ASSERT_NE(it, refs.end());
        s.load_as_read(it->mol);
        std::vector<int> charged;
        for (int i = 0; i < it->natoms; ++i) {
            ASSERT_EQ(s.atom->get_mmff_type(i), it->types[i]) << "atom " << i + 1;
            if (it->types[i] == 81)
                charged.push_back(i);
        }
        ASSERT_EQ(charged.size(), 2u);
        ASSERT_TRUE(s.setup());
        s.compute->energy();
        double total = 0.0, reference_total = 0.0;
        for (int i = 0; i < it->natoms; ++i) {
            total += s.atom->get_charge(i);
            reference_total += it->charges[i];
        }
        EXPECT_NEAR(total, 1.0, 1e-6);
        EXPECT_NEAR(reference_total, 1.0, 1e-3);
        if (c.symmetric) {
            EXPECT_NEAR(s.atom->get_charge(charged[0]), s.atom->get_charge(charged[1]), 1e-9);
        }
        const auto e = s.terms();
        for (int k = BOND; k < ELE; ++k)
            EXPECT_NEAR(e[k], it->energy[k], kTol) << kTerm[k];
        s.compute->end_calculation();
    }
}

// Minimised from RDKit's MMFF94 minimum displaced by up to 0.04 A per
// coordinate: the final energy within 0.01 kcal/mol of RDKit's from the same
// start. Every fourth molecule of the wide set (calc_bench --minimize
// --reference runs them all).
TEST(MmffWideSet, MinimisedEnergiesMatchTheReference)
{
    MmffCalc s;
    const auto refs = mmffref::load("mmff_wide_min");
    ASSERT_GE(refs.size(), 400u);
    int n = 0, same = 0;
    for (std::size_t k = 0; k < refs.size(); k += 4) {
        const mmffref::Reference& r = refs[k];
        if (kWideExceptions.count(r.name) || kMinimisedExceptions.count(r.name))
            continue;
        SCOPED_TRACE(r.name);
        s.load_as_read(r.mol);
        s.compute->set_output_level(false);
        s.compute->do_minimize();
        ASSERT_TRUE(s.setup());
        const double e = s.compute->energy();
        s.compute->end_calculation();
        ++n;
        same += std::fabs(e - r.min_energy) <= 0.01;
        EXPECT_NEAR(e, r.min_energy, 0.01);
    }
    std::cout << n << " minimisations, " << same << " within 0.01 kcal/mol of the reference\n";
}

// Each rule of the force field on the small molecules that show it: the
// MMFF94 types and every energy term.
TEST(MmffRules, SmallMoleculesMatchTermByTerm)
{
    MmffCalc s;
    const auto rows = mmffref::read_rule_table("mmff_causes");
    const auto mols = mmffref::read_sdf("mmff_causes");
    ASSERT_EQ(rows.size(), mols.size());
    ASSERT_GE(rows.size(), 50u);
    for (std::size_t m = 0; m < rows.size(); ++m) {
        const mmffref::RuleRow& row = rows[m];
        SCOPED_TRACE(row.name + " (" + row.topic + ") " + row.smiles);
        ASSERT_EQ(mols[m].title, row.name);
        if (kWideExceptions.count(row.name)) {
            std::cout << "  " << row.name << ": " << kWideExceptions.at(row.name) << "\n";
            continue;
        }
        s.load_as_read(mols[m]);
        ASSERT_EQ(static_cast<std::size_t>(s.atom->get_natom()), row.types.size());
        for (int i = 0; i < s.atom->get_natom(); ++i)
            EXPECT_EQ(s.atom->get_mmff_type(i), row.types[i]) << "atom " << i + 1;
        ASSERT_TRUE(s.setup());
        s.compute->energy();
        const auto e = s.terms();
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(e[k], row.energy[k], kTol) << kTerm[k];
        s.compute->end_calculation();
    }
}

}  // namespace

namespace {

// The angle parameters set-up gives: RDKit's MMFF94 angle type, force
// constant and natural angle for every angle of molecules whose angles take
// the empirical rule (tests/data/compute/make_mmff_angle_params.py): an angle
// with one delocalised bond takes the lengths of the molecule's own two bonds
// (the aryl-tetrazolide 37-37-78 of losartan, 0.921), small-ring angles their
// ring's factor, and both writings of an N-oxide the same parameters.
TEST(MmffRules, EmpiricalAngleConstantsComeFromTheMoleculesBonds)
{
    struct Row {
        int a, b, c, type;
        double ka, theta0;
    };
    std::map<std::string, std::vector<Row>> refs;
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/compute/mmff_angle_params.ref");
    ASSERT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ss(line);
        std::string name;
        Row r{};
        ss >> name >> r.a >> r.b >> r.c >> r.type >> r.ka >> r.theta0;
        ASSERT_FALSE(ss.fail()) << line;
        refs[name].push_back(r);
    }
    ASSERT_GE(refs.size(), 10u);
    std::map<std::string, testmol::Mol> mols;
    for (const auto& m : mmffref::read_sdf("mmff_causes"))
        mols[m.title] = m;
    MmffCalc s;
    for (const auto& [name, rows] : refs) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(mols.count(name));
        s.load_as_read(mols[name]);
        ASSERT_TRUE(s.setup());
        const Angles* an = s.compute->get_angles();
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.a) + "-" + std::to_string(r.b) + "-" +
                         std::to_string(r.c));
            int k = -1;
            for (int i = 0; i < an->get_nang() && k < 0; ++i) {
                const QUAD q = an->get_i13(i);
                if (q.ib == r.b - 1 && ((q.ia == r.a - 1 && q.ic == r.c - 1) ||
                                         (q.ia == r.c - 1 && q.ic == r.a - 1)))
                    k = i;
            }
            ASSERT_GE(k, 0);
            EXPECT_EQ(an->get_index(k), r.type);
            EXPECT_NEAR(an->get_acon(k), r.ka, 1e-4);
            EXPECT_NEAR(an->get_anat(k), r.theta0, 1e-3);
        }
        s.compute->end_calculation();
    }
}

}  // namespace
