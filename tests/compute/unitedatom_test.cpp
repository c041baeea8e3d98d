// OPLS-UA calculations take the hydrogens on carbon out of the store and put
// them back when they end, with every index the user holds right again.

#include "compute/compute.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/calc_fixture.h"
#include "support/fields_fixture.h"
#include "support/recording_prompt.h"
#include "terms/derivs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct UnitedCalc : CalcFixture {
    RecordingPrompt prompts;
    UnitedCalc() { load_startup_parameters(ff.get(), params.get(), "."); }
    void add(const testmol::Mol& m)
    {
        testmol::add_to_store(*atom, m);
        atom->typer->type();
    }
    bool prepare()
    {
        ff->set_field(ffid::OPLSUA);
        params->get_parameters(ffid::OPLSUA);
        ff->set_field(ffid::OPLSUA);
        compute->check_lone_pairs(ffid::OPLSUA);
        return compute->setup_calculation();
    }
    double dist(int i, int j) const
    {
        return std::hypot(atom->get_x(i) - atom->get_x(j), atom->get_y(i) - atom->get_y(j),
                          atom->get_z(i) - atom->get_z(j));
    }
};

// Everything of an atom but its coordinates and calculation results.
struct AtomRecord {
    std::string symbol;
    int z, tkf, mm3, mmff, opls, oplsua, flags, molecule;
    std::vector<std::pair<int, int>> bonds;
    bool operator==(const AtomRecord& o) const
    {
        return symbol == o.symbol && z == o.z && tkf == o.tkf && mm3 == o.mm3 && mmff == o.mmff &&
               opls == o.opls && oplsua == o.oplsua && flags == o.flags &&
               molecule == o.molecule && bonds == o.bonds;
    }
};

std::vector<AtomRecord> records(const Atom& a)
{
    std::vector<AtomRecord> v;
    for (int i = 0; i < a.get_natom(); ++i) {
        AtomRecord r{a.get_atom_symbol(i), a.get_atomnum(i), a.get_tkf_type(i), a.get_mm3_type(i),
                     a.get_mmff_type(i), a.get_opls_type(i), a.get_oplsua_type(i),
                     a.get_flags(i), a.get_molecule(i), {}};
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (a.get_iat(i, s) >= 0)
                r.bonds.push_back({a.get_iat(i, s), a.get_bo(i, s)});
        v.push_back(r);
    }
    return v;
}

int first_of(const Atom& a, int z)
{
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) == z)
            return i;
    return -1;
}

TEST(UnitedAtoms, HydrogensLeaveForTheCalculationAndComeBackInPlace)
{
    UnitedCalc s;
    s.add(FieldsFixture::mol("nma_dimer"));
    const std::vector<AtomRecord> before = records(*s.atom);
    const int n = s.atom->get_natom();
    std::vector<double> x(n), y(n), z(n);
    for (int i = 0; i < n; ++i) {
        x[i] = s.atom->get_x(i);
        y[i] = s.atom->get_y(i);
        z[i] = s.atom->get_z(i);
    }
    s.atom->add_selatom(n - 1);
    ASSERT_TRUE(s.prepare());
    // United atoms: the methyl hydrogens are out, the amide hydrogens stay.
    int plain = 0;
    for (const AtomRecord& r : before)
        plain += r.z == 1 && r.tkf == 5;
    EXPECT_EQ(s.atom->get_natom(), n - plain);
    for (int i = 0; i < s.atom->get_natom(); ++i)
        EXPECT_FALSE(s.atom->get_atomnum(i) == 1 && s.atom->get_tkf_type(i) == 5);
    EXPECT_TRUE(std::isfinite(s.compute->energy()));
    s.compute->end_calculation();
    // Back: the same atoms in the same order, where they were.
    EXPECT_EQ(s.atom->get_natom(), n);
    EXPECT_TRUE(records(*s.atom) == before);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(s.atom->get_x(i), x[i], 1e-9);
        EXPECT_NEAR(s.atom->get_y(i), y[i], 1e-9);
        EXPECT_NEAR(s.atom->get_z(i), z[i], 1e-9);
    }
    ASSERT_EQ(s.atom->get_nselatom(), 1);
    EXPECT_EQ(s.atom->get_selatom(0), n - 1);
    EXPECT_EQ(s.atom->get_nbond(), [&] {
        int b = 0;
        for (const AtomRecord& r : before)
            b += static_cast<int>(r.bonds.size());
        return b / 2;
    }());
}

// A structure without a hydrogen on carbon loses no atom, but is retyped for
// the calculation all the same, and keeps what the calculation did to it.
TEST(UnitedAtoms, NothingToTakeOutIsRetypedAndKeepsItsMinimum)
{
    UnitedCalc s;
    s.add(FieldsFixture::mol("water"));
    const int o = first_of(*s.atom, 8);
    ASSERT_GE(o, 0);
    const int h = s.atom->get_iat(o, 0);
    s.atom->set_x(h, s.atom->get_x(h) + 0.15);  // one O-H bond off its length
    const std::vector<AtomRecord> before = records(*s.atom);
    const int n = s.atom->get_natom();
    ASSERT_TRUE(s.prepare());
    EXPECT_EQ(s.atom->get_natom(), n);
    std::string d = s.params->atom_k->get_description(s.atom->get_type(o));
    EXPECT_EQ(d.erase(d.find_last_not_of(' ') + 1), "WATER OXYGEN");
    s.compute->end_calculation();
    EXPECT_TRUE(records(*s.atom) == before);

    // The minimum is kept: the O-H bond at the TIP3P length of the water row.
    EXPECT_GT(std::fabs(s.dist(o, h) - 0.9572), 0.05);
    s.ff->set_field(ffid::OPLSUA);
    s.compute->do_minimize();
    EXPECT_TRUE(records(*s.atom) == before);
    EXPECT_NEAR(s.dist(o, h), 0.9572, 0.005);
}

TEST(UnitedAtoms, RestraintsAndFixedAtomsFollowTheirAtoms)
{
    UnitedCalc s;
    s.add(FieldsFixture::mol("ethanol"));
    const int o = first_of(*s.atom, 8);
    const int c = s.atom->get_iat(o, 0);
    int ch3 = -1;
    for (int k = 0; k < MAXNEIGHBOURS; ++k) {
        const int j = s.atom->get_iat(c, k);
        if (j >= 0 && s.atom->get_atomnum(j) == 6)
            ch3 = j;
    }
    int h = -1;  // a methyl hydrogen, which leaves
    for (int k = 0; k < MAXNEIGHBOURS; ++k) {
        const int j = s.atom->get_iat(ch3, k);
        if (j >= 0 && s.atom->get_atomnum(j) == 1)
            h = j;
    }
    ASSERT_GE(h, 0);
    s.fixed->set_fixed_atoms(o);
    s.fixed->set_fixed_dist(ch3, o, 2.0, 500.0);  // pulls the C-C-O angle shut
    s.fixed->set_fixed_dist(h, o, 2.4, 50.0);    // names an atom that leaves
    const double ox = s.atom->get_x(o), oy = s.atom->get_y(o), oz = s.atom->get_z(o);
    const double before = s.dist(ch3, o);
    const double ch = s.dist(h, ch3);

    ASSERT_TRUE(s.prepare());
    // During the calculation the fixed atom is inactive under its new number.
    int inactive = 0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        if (!s.atom->get_use(i)) {
            ++inactive;
            EXPECT_EQ(s.atom->get_atomnum(i), 8);
        }
    EXPECT_EQ(inactive, 1);
    s.compute->end_calculation();

    s.ff->set_field(ffid::OPLSUA);
    s.compute->do_minimize();
    EXPECT_EQ(s.atom->get_x(o), ox);
    EXPECT_EQ(s.atom->get_y(o), oy);
    EXPECT_EQ(s.atom->get_z(o), oz);
    EXPECT_LT(std::fabs(s.dist(ch3, o) - 2.0), std::fabs(before - 2.0) / 2.0);
    // The user's restraints are as they were, and the hydrogens sit on their
    // carbons again.
    EXPECT_EQ(s.fixed->get_nfix_atoms(), 1);
    EXPECT_EQ(s.fixed->get_fixed_atoms(0), o);
    ASSERT_EQ(s.fixed->get_nfix_dist(), 2);
    int i = 0, j = 0;
    double d = 0.0, k = 0.0;
    s.fixed->get_fixed_distance(1, i, j, d, k);
    EXPECT_EQ(i, h);
    EXPECT_EQ(j, o);
    EXPECT_EQ(s.atom->get_iat(h, 0), ch3);
    EXPECT_NEAR(s.dist(h, ch3), ch, 0.05);
}

// Only the hydrogens on carbon are folded into their atoms. A hydrogen on
// phosphorus, which the field has no type for, stays: the set-up refuses the
// structure, naming the hydrogens by the user's numbers, and leaves it whole.
// Hydrogens on nitrogen and oxygen stay and are typed.
TEST(UnitedAtoms, HydrogensOffCarbonStayAndAreTypedOrRefused)
{
    struct Case {
        const char* title;  // a record of valence_set.sdf (RDKit's atom order)
        const char* refused;  // the atoms the refusal names, "" when typed
        int kept;             // the atoms of the calculation when typed
    };
    const Case cases[] = {
        {"methylphosphine", "H6, H7", 0},
        {"dimethyl phosphite", "H10", 0},
        {"trimethylphosphine", "", 4},
        {"dimethylphosphinic acid", "", 6},  // C P C O O and the O-H
        {"methanethiol", "", 3},             // C S and the S-H
    };
    const std::string set = std::string(ZIN_TEST_DATA) + "/compute/valence_set.sdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        UnitedCalc s;
        int record = 0;
        do {
            ASSERT_TRUE(s.read_record(set, ++record)) << "no such record";
        } while (s.atom->get_struct_title() != c.title);
        const std::vector<AtomRecord> before = records(*s.atom);
        const int n = s.atom->get_natom();
        const std::size_t asked = s.prompts.asked.size();
        const bool ok = s.prepare();
        if (*c.refused) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(s.prompts.asked.size(), asked + 1);
            EXPECT_EQ(s.prompts.asked.back().title, QStringLiteral("Atoms not Typed"));
            const QString text = s.prompts.asked.back().text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("The United Atom force field has no atom type")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(": %1.").arg(QLatin1String(c.refused))))
                << text.toStdString();
            // Nothing is lost: every atom is back, and so is every bond.
            EXPECT_EQ(s.atom->get_natom(), n);
            EXPECT_TRUE(records(*s.atom) == before);
        } else {
            ASSERT_TRUE(ok);
            EXPECT_EQ(s.prompts.asked.size(), asked);
            EXPECT_EQ(s.atom->get_natom(), c.kept);
            for (int i = 0; i < s.atom->get_natom(); ++i)
                EXPECT_GT(s.atom->get_type(i), 0) << "atom " << i + 1;
            EXPECT_TRUE(std::isfinite(s.compute->energy()));
            s.compute->end_calculation();
            EXPECT_TRUE(records(*s.atom) == before);
        }
    }
}

TEST(UnitedAtoms, UserChargeOfAMetalIsNotDoubled)
{
    UnitedCalc s;
    s.add(FieldsFixture::mol("methylammonium"));
    s.add(FieldsFixture::moved("sodium", 6.0, 0.0, 0.0));
    const int na = first_of(*s.atom, 11);
    s.atom->set_tkf_type(na, 303);
    s.atom->add_user_charge(na, 1);
    ASSERT_TRUE(s.prepare());
    int at = -1;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        if (s.atom->get_atomnum(i) == 11)
            at = i;
    ASSERT_GE(at, 0);
    EXPECT_LT(at, na);  // renumbered, the methyl hydrogens before it left
    EXPECT_DOUBLE_EQ(s.atom->get_charge(at), 1.0);
    s.compute->end_calculation();
    ASSERT_EQ(s.atom->get_nuser_charge(), 1);
    EXPECT_EQ(s.atom->get_user_charge(0).ia, na);
}

}  // namespace
