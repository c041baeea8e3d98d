// Parameter assignment of the bonded terms: which table row, default or rule
// each cascade chooses, with its messages.

#include <gtest/gtest.h>

#include "terms/derivs.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/angle_k.h"
#include "params/bond_k.h"
#include "params/crossterm_k.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "perception/rings.h"
#include "support/bonded_fixture.h"
#include "support/recording_prompt.h"

#include <cmath>
#include <set>

namespace {

int bond_of(const BondedFixture& f, int a, int b) { return f.bonds->find_bond(a, b); }

TEST(BondAssignment, EstimateFromCovalentRadii)
{
    // Ethane: both carbons with four attachments; benzene: three.
    struct Case {
        const char* mol;
        int a, b;
        double length, k;
    } cases[] = {
        {"ethane", 0, 1, 0.776 + 0.776, 10.0 / std::pow(1.72 * (1.552 - 0.744), 3)},
        {"benzene", 0, 1, 2 * 0.776 * 0.8916, 10.0 / std::pow(1.72 * (2 * 0.776 * 0.8916 - 0.744), 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mol);
        BondedFixture f;
        f.add(testmol::load_mol(c.mol));
        ASSERT_TRUE(f.setup(ffid::OPLSAA));
        const int k = bond_of(f, c.a, c.b);
        ASSERT_GE(k, 0);
        EXPECT_NEAR(f.bonds->get_bl(k), c.length, 1e-12);
        EXPECT_NEAR(f.bonds->get_bk(k), c.k, 1e-12);
    }
    EXPECT_NEAR(10.0 / std::pow(1.72 * (1.552 - 0.744), 3), 3.73, 0.01);
}

TEST(BondAssignment, MissingParametersAreReportedAndStopTheSetup)
{
    RecordingPrompt rec;
    BondedFixture f;
    // H-Se-H: selenium has no estimate row, the types no table row.
    f.add_typed({{{"Se", 0, 0, 0}, {"H", 1.46, 0, 0}, {"H", 0, 1.46, 0}}, {{0, 1, 1}, {0, 2, 1}}},
                {97, 98, 98});
    f.clear_log();
    EXPECT_FALSE(f.setup(ffid::OPLSAA));
    ASSERT_EQ(rec.asked.size(), 1u);
    EXPECT_EQ(rec.asked[0].title, "Missing Bond Parameters");
    EXPECT_EQ(rec.asked[0].text, "Missing bond parameters for atoms: 0 - 1 \nAtom Types: 97 - 98");
    EXPECT_EQ(f.log(), "Kbond missing constants. Atom 0 1 Atom types: 97 98\n");
}

TEST(BondAssignment, TablesInTheirOrder)
{
    // Cyclopentane: the five-ring row comes before the general row.
    BondedFixture f;
    f.add(BondedFixture::load("cyclopentane"));
    f.set_types(ffid::OPLSAA);
    const int tc = f.atom->get_opls_type(0), th = f.atom->get_opls_type(5);
    const std::string cc = tc < 10 ? "00" + std::to_string(tc) : "0" + std::to_string(tc);
    (void)th;
    f.params->bond_k->make_bond_constant(cc + cc, 4.0, 1.55);
    f.params->bond_k->make_bond5_constant(cc + cc, 4.5, 1.52);
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    EXPECT_DOUBLE_EQ(f.bonds->get_bl(bond_of(f, 0, 1)), 1.52);
    EXPECT_EQ(f.bonds->get_index(bond_of(f, 0, 1)), 0);
}

TEST(BondAssignment, DelocalisedSingleBondOfButadiene)
{
    BondedFixture f;
    f.add_typed({{{"C", 0, 0, 0}, {"C", 1.34, 0, 0}, {"C", 2.1, 1.2, 0}, {"C", 3.44, 1.2, 0},
                  {"H", -0.5, 0.9, 0}, {"H", -0.5, -0.9, 0}, {"H", 1.8, -0.9, 0},
                  {"H", 1.6, 2.1, 0}, {"H", 3.9, 0.3, 0}, {"H", 3.9, 2.1, 0}},
                 {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {0, 4, 1}, {0, 5, 1}, {1, 6, 1}, {2, 7, 1},
                  {3, 8, 1}, {3, 9, 1}}},
                {2, 2, 2, 2, 5, 5, 5, 5, 5, 5});
    f.params->bond_k->make_bond_constant("002002", 9.6, 1.34);
    f.params->bond_k->make_bonddel_constant("002002", 5.0, 1.46);
    f.params->bond_k->make_bond_constant("002005", 4.6, 1.08);
    ASSERT_TRUE(f.setup(ffid::MMFF94));
    EXPECT_EQ(f.bonds->is_delocalbond(1, 2), 1);
    EXPECT_EQ(f.bonds->is_delocalbond(0, 1), 0);
    EXPECT_EQ(f.bonds->get_index(bond_of(f, 1, 2)), 1);
    EXPECT_DOUBLE_EQ(f.bonds->get_bl(bond_of(f, 1, 2)), 1.46);
    EXPECT_DOUBLE_EQ(f.bonds->get_bl(bond_of(f, 0, 1)), 1.34);
    EXPECT_EQ(f.bonds->get_index(bond_of(f, 0, 1)), 0);
}

TEST(BondAssignment, ClassKeyRowServesQuietly)
{
    BondedFixture f;
    f.add_typed({{{"O", 0, 0, 0}, {"H", 0.96, 0, 0}, {"H", 0, 0.96, 0}}, {{0, 1, 1}, {0, 2, 1}}},
                {6, 21, 21});
    f.params->atom_k->make_atom_constant(6, "O", "oxygen", 8, 15.999, 2, 6, 2, 6);
    f.params->atom_k->make_atom_constant(21, "H", "hydroxyl h", 1, 1.008, 1, 5, 1, 5);
    f.params->bond_k->make_bond_constant("005006", 7.0, 0.97);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("gen bond"), std::string::npos) << out;  // no debug lines
    EXPECT_DOUBLE_EQ(f.bonds->get_bl(0), 0.97);
}

TEST(BondAssignment, MetalBondsFromRadiiAndMarks)
{
    struct Case {
        int flags;
        double shift;  // of the Pt-Cl length against the unmarked metal
    } cases[] = {{0, 0.0}, {16 | 32 | 128, -0.2}, {32, 0.15}};
    double plain = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        BondedFixture f;
        f.add(BondedFixture::load("cisplatin"));
        f.atom->set_flags(0, c.flags);
        ASSERT_TRUE(f.setup(ffid::TKF));
        ASSERT_GE(f.atom->get_type(0), 300);
        const int k = bond_of(f, 0, 3);
        EXPECT_DOUBLE_EQ(f.bonds->get_bk(k), 2.0);
        if (c.flags == 0) {
            plain = f.bonds->get_bl(k);
            EXPECT_NEAR(plain, get_element_radius(78) - 1.26, 1e-12);
        }
        EXPECT_NEAR(f.bonds->get_bl(k), plain + c.shift, 1e-12);
    }
}

// The ligand rules of the metal bond, on a metal (Pt, type 378) with empty
// tables: the length starts from the metal's covalent radius less 1.26 and
// the force constant is 2.0, unless the ligand's own rule sets them.
TEST(BondAssignment, MetalBondLigandRules)
{
    const double base = get_element_radius(78) - 1.26;
    struct Case {
        const char* what;
        int field;
        std::vector<testmol::AtomRow> atoms;  // the metal first, its ligand second
        std::vector<int> types;
        std::vector<testmol::BondRow> more;   // bonds beyond metal-ligand
        int flags;
        double length, k;
    } cases[] = {
        {"nitrile N on its sp carbon", ffid::TKF, {{"Pt"}, {"N", 2}, {"C", 3.2}}, {378, 10, 4},
         {{1, 2, 3}}, 0, 1.91, 2.0},
        {"carbonyl O on its carbon", ffid::TKF, {{"Pt"}, {"O", 2}, {"C", 3.2}}, {378, 7, 3},
         {{1, 2, 2}}, 0, 1.70, 2.0},
        {"type 41: a later type-37 slot overwrites a type-7 one", ffid::TKF,
         {{"Pt"}, {"N", 2}, {"O", 3.2}, {"N", 2, 1.2}}, {378, 41, 7, 37},
         {{1, 2, 1}, {1, 3, 1}}, 0, 1.73, 2.0},
        {"type 41: a later type-7 slot overwrites a type-37 one", ffid::TKF,
         {{"Pt"}, {"N", 2}, {"N", 2, 1.2}, {"O", 3.2}}, {378, 41, 37, 7},
         {{1, 2, 1}, {1, 3, 1}}, 0, 1.67, 2.0},
        {"low-spin metal, type-2 ligand", ffid::TKF, {{"Pt"}, {"C", 2}}, {378, 2}, {},
         16 | 32 | 64, base - 0.15, 2.0},
        {"square-planar metal, type-6 ligand", ffid::TKF, {{"Pt"}, {"O", 2}}, {378, 6}, {},
         16 | 32 | 128, base - 0.1, 2.0},
        {"saturated mark alone changes nothing", ffid::TKF, {{"Pt"}, {"O", 2}}, {378, 6}, {}, 16,
         base, 2.0},
        {"two metals: only the table, which has no row", ffid::TKF, {{"Pt"}, {"Pt", 2.6}},
         {378, 378}, {}, 0, 0.0, 0.0},
        {"MMFF94: the sum of both radii, then the metal rules", ffid::MMFF94,
         {{"Pt"}, {"Cl", 2.3}}, {378, 12}, {}, 0,
         get_element_radius(78) + get_element_radius(17) + base, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BondedFixture f;
        testmol::Mol m{c.atoms, {{0, 1, 1}}};
        for (const testmol::BondRow& b : c.more)
            m.bonds.push_back(b);
        f.add_typed(m, c.types);
        f.atom->set_flags(0, c.flags);
        ASSERT_TRUE(f.setup(c.field));
        const int k = bond_of(f, 0, 1);
        ASSERT_GE(k, 0);
        EXPECT_NEAR(f.bonds->get_bl(k), c.length, 1e-12);
        EXPECT_DOUBLE_EQ(f.bonds->get_bk(k), c.k);
    }
    // Under MMFF94 a metal by its TKF type only (an MMFF94 type below 300)
    // keeps the sum of the two radii.
    BondedFixture f;
    f.add_typed({{{"Pt"}, {"Cl", 2.3}}, {{0, 1, 1}}}, {378, 12});
    f.atom->set_mmff_type(0, 99);
    ASSERT_TRUE(f.setup(ffid::MMFF94));
    EXPECT_NEAR(f.bonds->get_bl(0), get_element_radius(78) + get_element_radius(17), 1e-12);
    EXPECT_DOUBLE_EQ(f.bonds->get_bk(0), 2.0);
}

TEST(BondAssignment, Mm3ElectronegativityCorrection)
{
    BondedFixture f;
    // H-C(H2)-O-H: the C-O bond corrected by one attached H on each side.
    f.add_typed({{{"C", 0, 0, 0}, {"O", 1.43, 0, 0}, {"H", -0.4, 1.0, 0}, {"H", -0.4, -0.5, 0.9},
                  {"H", -0.4, -0.5, -0.9}, {"H", 1.75, 0.9, 0}},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {1, 5, 1}}},
                {1, 6, 5, 5, 5, 21});
    f.params->bond_k->make_bond_constant("001006", 5.7, 1.413);
    f.params->bond_k->make_bond_constant("001005", 4.7, 1.112);
    f.params->bond_k->make_bond_constant("006021", 7.6, 0.947);
    // Classes are the types themselves (no atom rows): bond number 1006.
    f.params->bond_k->make_electroi(1, 1006, 5, -0.005);
    f.params->bond_k->make_electroj(6, 1006, 21, -0.003);
    f.clear_log();
    ASSERT_TRUE(f.setup(ffid::MM3));
    const double delta = 3 * 0.0 + (-0.005) * (1 + 0.62 + 0.62 * 0.62) + (-0.003) * std::pow(0.62, 3);
    const int k = bond_of(f, 0, 1);
    EXPECT_NEAR(f.bonds->get_bl(k), 1.413 + delta, 1e-12);
    EXPECT_DOUBLE_EQ(f.bonds->get_bk(k), 5.7);  // bond 1006 keeps its constant
    const std::string log = f.log();
    EXPECT_NE(log.find("Electronegativity Correction:: atoms 1 2 Correction: "), std::string::npos);
    int lines = 0;
    for (char ch : log)
        lines += ch == '\n';
    EXPECT_EQ(lines, f.bonds->get_nbnd());
}

TEST(AngleAssignment, DefaultsByCoordination)
{
    struct Case {
        const char* mol;
        int a, b, c;
        double natural;
    } cases[] = {{"water", 1, 0, 2, 105.0},       {"dimethyl_sulfide", 0, 1, 2, 95.0},
                 {"acetylene", 0, 1, 3, 180.0},  {"ethylene", 1, 0, 4, 120.0},
                 {"methane", 1, 0, 2, 109.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mol);
        BondedFixture f;
        f.add(testmol::load_mol(c.mol));
        ASSERT_TRUE(f.setup(ffid::OPLSAA));
        bool seen = false;
        for (int k = 0; k < f.angles->get_nang(); ++k) {
            const QUAD q = f.angles->get_i13(k);
            if (q.ib != c.b)
                continue;
            EXPECT_DOUBLE_EQ(f.angles->get_anat(k), c.natural);
            EXPECT_DOUBLE_EQ(f.angles->get_acon(k), 0.2);
            seen = true;
        }
        EXPECT_TRUE(seen);
    }
}

// Cisplatin's Pt-N-H angles under TKF (Pt type 359, ammine N 8, H 23): the
// metal end enters the class key as 300 and the type key as its own type. A
// class row gives its first angle whatever the hydrogens on the centre; an
// exact row, listed after it, is still found first.
TEST(AngleAssignment, MetalEndMatchesClassRowsAndKeepsItsTypeKey)
{
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact row" : "class row only");
        BondedFixture f;
        f.add(BondedFixture::load("cisplatin"));
        f.set_types(ffid::TKF);
        ASSERT_EQ(f.atom->get_type(0), 359);
        ASSERT_EQ(f.atom->get_type(1), 8);
        ASSERT_EQ(f.atom->get_type(5), 23);
        f.params->angle_k->make_angle_constant(make_key(23, 8, 300), 0.3, 100.0, 90.0, 95.0);
        if (exact)
            f.params->angle_k->make_angle_constant(make_key(23, 8, 359), 0.4, 111.0, 0.0, 0.0);
        ASSERT_TRUE(f.setup(ffid::TKF));
        bool seen = false;
        for (int k = 0; k < f.angles->get_nang(); ++k) {
            const QUAD q = f.angles->get_i13(k);
            if (q.ib != 1 || (q.ia != 0 && q.ic != 0))
                continue;
            EXPECT_DOUBLE_EQ(f.angles->get_acon(k), exact ? 0.4 : 0.3);
            EXPECT_DOUBLE_EQ(f.angles->get_anat(k), exact ? 111.0 : 100.0);
            seen = true;
        }
        EXPECT_TRUE(seen);
    }
}

// OPLS natural angles carry no small-ring correction.
TEST(AngleAssignment, ThreeRingAngleUnderOplsAndHydrogenRule)
{
    BondedFixture f;
    f.add(testmol::load_mol("cyclopropane"));
    f.set_types(ffid::OPLSAA);
    const int tc = f.atom->get_type(0), th = f.atom->get_type(3);
    auto key = [](int a, int b, int c) { return make_key(a, b, c); };
    f.params->angle_k->make_angle_constant(key(std::min(tc, th), tc, std::max(tc, th)), 0.5, 117.0, 0.0, 0.0);
    // H-C-H: one row with a1, a2, a3; the centre carries no other hydrogen
    // than the two ends, so a1 applies.
    f.params->angle_k->make_angle_constant(key(th, tc, th), 0.4, 115.0, 112.0, 111.0);
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    for (int k = 0; k < f.angles->get_nang(); ++k) {
        const QUAD q = f.angles->get_i13(k);
        const bool ca = f.atom->get_atomnum(q.ia) == 6, cc = f.atom->get_atomnum(q.ic) == 6;
        if (ca != cc) {  // exocyclic C-C-H
            EXPECT_DOUBLE_EQ(f.angles->get_anat(k), 117.0);
        } else if (!ca) {
            EXPECT_DOUBLE_EQ(f.angles->get_anat(k), 115.0);
        }
    }
}

// Ethylene's trigonal carbons (type 2 under TKF and MMFF94): an empty
// out-of-plane table is reported and switches the angle-to-plane term off;
// rows that fit no centre switch it off silently; the Wilson switch of
// MMFF94 stays on either way.
TEST(OutOfPlaneAssignment, EmptyOrUnmatchedTableSwitchesTheTermOff)
{
    struct Case {
        int field;
        const char* row;  // the one out-of-plane row, or none
        bool message;
        int opbend, wilson, entries;
    } cases[] = {
        {ffid::TKF, nullptr, true, 0, 0, 0},
        {ffid::MMFF94, nullptr, true, 0, 1, 0},
        {ffid::TKF, "000099000000", false, 0, 0, 0},
        {ffid::MMFF94, "000099000000", false, 0, 1, 0},
        {ffid::TKF, "000002000000", false, 1, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row ? c.row : "empty") + " field " + std::to_string(c.field));
        BondedFixture f;
        f.add(testmol::load_mol("ethylene"));
        if (c.row)
            f.params->crossterm_k->make_ooplane_constant(c.row, 0.05);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(f.setup(c.field));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        EXPECT_EQ(f.ff->get_use_opbend(), c.opbend);
        EXPECT_EQ(f.ff->get_use_opbend_wilson(), c.wilson);
        int entries = 0;
        for (int k = 0; k < f.angles->get_nang(); ++k)
            entries += f.angles->get_angin(k);
        EXPECT_EQ(entries, c.entries);
    }
}

TEST(StretchBendAssignment, Mmff94DefaultsByPeriodicRow)
{
    BondedFixture f;
    f.add(testmol::load_mol("chloromethane"));  // estimated bonds, default angles
    ASSERT_TRUE(f.setup(ffid::MMFF94));
    ASSERT_GT(f.angles->get_nstrbnd(), 0);
    for (int e = 0; e < f.angles->get_nstrbnd(); ++e) {
        const TRIPLE s = f.angles->get_isb(e);
        const QUAD q = f.angles->get_i13(s.ia);
        const int za = f.atom->get_atomnum(q.ia), zc = f.atom->get_atomnum(q.ic);
        if (za == 1 && zc == 1) {
            EXPECT_DOUBLE_EQ(f.angles->get_ksb1(e), 0.15);
            EXPECT_DOUBLE_EQ(f.angles->get_ksb2(e), 0.15);
        } else {
            // Cl-C-H: 0.35 on the C-Cl bond, 0.05 on C-H, in either listing.
            EXPECT_DOUBLE_EQ(za == 17 ? f.angles->get_ksb1(e) : f.angles->get_ksb2(e), 0.35);
            EXPECT_DOUBLE_EQ(za == 17 ? f.angles->get_ksb2(e) : f.angles->get_ksb1(e), 0.05);
        }
    }
}

// The stretch-bend type follows the angle read from its end of lower type, so
// renumbering the atoms never changes the energy.
TEST(StretchBendAssignment, NumberingDoesNotChangeTheEnergy)
{
    const testmol::Mol acrolein = testmol::load_mol("methyl_vinyl_ketone");
    double first = 0.0;
    for (unsigned seed : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        BondedFixture f;
        f.add(seed == 0 ? acrolein
                        : testmol::renumbered(acrolein,
                                              testmol::shuffled(int(acrolein.atoms.size()), seed)));
        f.generic_parameters(ffid::MMFF94);
        f.set_types(ffid::MMFF94);
        // Angle types 1 and 2 and the stretch-bend types 1 and 2 of the
        // delocalised single bond, with constants that tell them apart.
        for (int k = 0; k < f.atom->get_natom(); ++k)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int n = f.atom->get_iat(k, s);
                if (n < 0)
                    continue;
                const int a = std::min(f.atom->get_type(k), f.atom->get_type(n));
                const int b = std::max(f.atom->get_type(k), f.atom->get_type(n));
                f.params->bond_k->make_bonddel_constant(make_key(a, b), 5.0, 1.47);
            }
        for (int sbt : {1, 2, 3})
            for (int b = 0; b < f.atom->get_natom(); ++b)
                for (int x = 0; x < MAXNEIGHBOURS; ++x)
                    for (int z = 0; z < MAXNEIGHBOURS; ++z) {
                        const int na = f.atom->get_iat(b, x), nc = f.atom->get_iat(b, z);
                        if (na < 0 || nc < 0 || na == nc)
                            continue;
                        const int ta = f.atom->get_type(na), tc = f.atom->get_type(nc);
                        const std::string key = make_key(std::min(ta, tc), f.atom->get_type(b),
                                                         std::max(ta, tc));
                        f.params->angle_k->make_angledel1_constant(key, 0.6, 119.0, 0.0, 0.0);
                        f.params->crossterm_k->make_strbnd_constant(key, 0.1 * sbt, 0.3 * sbt,
                                                                     0.0, sbt);
                    }
        ASSERT_TRUE(f.setup(ffid::MMFF94));
        f.deriv->zero_energies();
        f.angles->estrbnd();
        if (seed == 0)
            first = f.deriv->estrbnd;
        else
            EXPECT_NEAR(f.deriv->estrbnd, first, 1e-10);
    }
    EXPECT_NE(first, 0.0);
}

TEST(TorsionAssignment, AlleneOverrideAndNoStretchTorsion)
{
    BondedFixture f;
    f.add(testmol::load_mol("allene"));
    f.generic_parameters(ffid::MM3);
    ASSERT_TRUE(f.setup(ffid::MM3));
    ASSERT_EQ(f.torsions->get_nallene(), 4);
    for (int k = 0; k < f.torsions->get_nallene(); ++k) {
        const int p = f.torsions->get_index_allene(k);
        EXPECT_DOUBLE_EQ(f.torsions->get_v2(p), -11.5);
        EXPECT_DOUBLE_EQ(f.torsions->get_v1(p), 0.0);
        for (int s = 0; s < f.torsions->get_nstrtor(); ++s)
            EXPECT_NE(f.torsions->get_ist(s).ia, p);
    }
    f.deriv->zero_energies();
    f.torsions->estrtor();
    EXPECT_TRUE(std::isfinite(f.deriv->estrtor));
}

// Each trigonal centre is visited once, though the angle list holds it once
// per angle: under OPLS-AA its row gives the three cyclic orders of the outer
// atoms, each at a third of the row's amplitude.
TEST(ImproperAssignment, ThreeOrdersPerCentreAndRow)
{
    BondedFixture f;
    f.add(testmol::load_mol("acetone"));
    f.generic_parameters(ffid::OPLSAA);
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    std::set<int> first_outer;
    double amplitude = 0.0;
    for (int k = 0; k < f.angles->get_nimptors(); ++k)
        if (f.angles->get_iiprop(k).ia == 1) {
            first_outer.insert(f.angles->get_iiprop(k).ib);
            amplitude += f.angles->get_vimp2(k);
        }
    EXPECT_EQ(first_outer.size(), 3u);
    const Crossterm_k& rows = *f.params->crossterm_k;
    ASSERT_GT(rows.get_nimptor(), 0);
    bool row_found = false;
    for (int j = 0; j < rows.get_nimptor() && !row_found; ++j)
        row_found = std::fabs(rows.get_v2(j) - amplitude) < 1e-12;
    EXPECT_TRUE(row_found) << "the three thirds add up to a row's amplitude " << amplitude;
}

TEST(DipoleAssignment, DirectionFromTheLowerType)
{
    BondedFixture f;
    f.add_typed({{{"C", 0, 0, 0}, {"H", 1.09, 0, 0}}, {{0, 1, 1}}}, {6, 1});
    f.params->bond_k->make_bond_constant("001006", 4.0, 1.1);
    f.params->bond_k->make_dipole_constant("001006", 0.6);
    f.params->bond_k->make_dipole_constant("006001", 9.9);
    f.atom->set_charge(0, 0.3);
    ASSERT_TRUE(f.setup(ffid::MM3));
    EXPECT_DOUBLE_EQ(f.bonds->get_bmom(0), 0.6);
    EXPECT_EQ(f.bonds->get_idpl(0).ia, 1);
    EXPECT_EQ(f.bonds->get_idpl(0).ib, 0);
    EXPECT_DOUBLE_EQ(f.atom->get_charge(0), 0.0);
}

}  // namespace
