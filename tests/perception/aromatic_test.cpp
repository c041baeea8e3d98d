#include "model/atom.h"
#include "perception/aromatic.h"
#include "perception/atomType.h"
#include "perception/rings.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

namespace {

testmol::Mol without_hydrogens(const testmol::Mol& m)
{
    testmol::Mol out;
    std::vector<int> map(m.atoms.size(), -1);
    for (std::size_t i = 0; i < m.atoms.size(); ++i)
        if (m.atoms[i].symbol != "H") {
            map[i] = static_cast<int>(out.atoms.size());
            out.atoms.push_back(m.atoms[i]);
        }
    for (const auto& b : m.bonds)
        if (map[b.a] >= 0 && map[b.b] >= 0)
            out.bonds.push_back({map[b.a], map[b.b], b.order});
    return out;
}

// Builds the molecule, runs ring and aromaticity perception and returns the
// number of atoms carrying the aromatic flag.
int flagged(StoreFixture& s, const testmol::Mol& m)
{
    testmol::add_to_store(*s.atom, m);
    s.atom->rings->find_small_rings();
    s.atom->aromatic->find_aromaticity();
    int n = 0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        if (s.atom->get_flags(i) & atomflag::AROMATIC)
            ++n;
    return n;
}

int flagged(const testmol::Mol& m)
{
    StoreFixture s;
    return flagged(s, m);
}

struct AromaticCase {
    const char* mol;
    int aromaticAtoms;
};

}  // namespace

class AromaticFlags : public ::testing::TestWithParam<AromaticCase> {};

TEST_P(AromaticFlags, Molecule)
{
    EXPECT_EQ(flagged(testmol::load_mol(GetParam().mol)), GetParam().aromaticAtoms);
}

INSTANTIATE_TEST_SUITE_P(
    Molecules, AromaticFlags,
    ::testing::Values(AromaticCase{"benzene", 6}, AromaticCase{"pyridine", 6},
                      AromaticCase{"pyrimidine", 6}, AromaticCase{"phenol", 6},
                      AromaticCase{"aniline", 6}, AromaticCase{"pyridinium", 6},
                      AromaticCase{"pyridine_n_oxide", 6}, AromaticCase{"furan", 5},
                      AromaticCase{"thiophene", 5}, AromaticCase{"pyrrole", 5},
                      AromaticCase{"imidazole", 5}, AromaticCase{"imidazolium", 5},
                      AromaticCase{"thiazole", 5}, AromaticCase{"oxazole", 5},
                      // Kekule form with a single fusion bond: the second ring
                      // becomes aromatic in the second pass over the six-rings.
                      AromaticCase{"naphthalene", 10},
                      // The five-ring is flagged through its neighbours alone.
                      AromaticCase{"fluoranthene", 16},
                      AromaticCase{"cyclopentadiene", 0}, AromaticCase{"p_benzoquinone", 0},
                      AromaticCase{"pyridone", 0}, AromaticCase{"cyclohexane", 0},
                      AromaticCase{"gonane", 0}),
    [](const auto& info) { return std::string(info.param.mol); });

TEST(Aromaticity, WithoutHydrogens)
{
    // A ring CH with two attachments matches no carbon rule in a five-ring;
    // rings of six with three double bonds are aromatic regardless.
    for (const char* five : {"pyrrole", "furan", "thiophene"})
        EXPECT_EQ(flagged(without_hydrogens(testmol::load_mol(five))), 0) << five;
    EXPECT_EQ(flagged(without_hydrogens(testmol::load_mol("benzene"))), 6);
    EXPECT_EQ(flagged(without_hydrogens(testmol::load_mol("pyridine"))), 6);
}

TEST(Aromaticity, OtherElementsInTheRing)
{
    for (const char* el : {"Si", "P", "B"}) {
        testmol::Mol m = testmol::load_mol("benzene");
        m.atoms[0].symbol = el;
        EXPECT_EQ(flagged(m), 0) << "six-ring with " << el;
    }
    testmol::Mol phosphole = testmol::load_mol("pyrrole");
    for (auto& a : phosphole.atoms)
        if (a.symbol == "N")
            a.symbol = "P";
    EXPECT_EQ(flagged(phosphole), 0);
}

TEST(Aromaticity, LonePairOnPyridineTypeNitrogen)
{
    // With a lone-pair atom the pyridine-type nitrogen has three attachments
    // and bond-order sum 3: it counts two electrons and as a pyrrole-type
    // nitrogen, so the ring counts 7 and is not aromatic.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("imidazole"));
    int pyridineN = -1;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) == 7 && a.count_attachments(i) == 2)
            pyridineN = i;
    ASSERT_GE(pyridineN, 0);
    const int lp = a.make_typed_atom(20, 1, 0, 0, 0, "LP") - 1;
    a.make_bond(pyridineN, lp, 1);
    a.rings->find_small_rings();
    a.aromatic->find_aromaticity();
    for (int i = 0; i < a.get_natom(); ++i)
        EXPECT_FALSE(a.get_flags(i) & atomflag::AROMATIC);
}

TEST(Aromaticity, FiveRingWithTwoPyrroleNitrogens)
{
    // 2-Methylene-2,3-dihydro-1H-imidazole: two NH nitrogens (2 + 2), the
    // ring C=C (1 + 1) and C2, whose exocyclic double bond goes to an
    // unflagged carbon (0): six electrons, but two pyrrole-type nitrogens.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::Mol m{{{"N", 0, 0, 0}, {"C", 1, 0, 0}, {"N", 1.3, 1, 0}, {"C", 0.5, 1.6, 0},
                    {"C", -0.3, 1, 0}, {"C", 2, -0.8, 0}, {"H", -0.7, -0.6, 0},
                    {"H", 2, 1.3, 0}, {"H", 0.5, 2.6, 0}, {"H", -1.3, 1.3, 0},
                    {"H", 2.9, -0.5, 0}, {"H", 1.8, -1.8, 0}},
                   {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 2}, {4, 0, 1}, {1, 5, 2},
                    {0, 6, 1}, {2, 7, 1}, {3, 8, 1}, {4, 9, 1}, {5, 10, 1}, {5, 11, 1}}};
    EXPECT_EQ(flagged(s, m), 0);
    int ring[5] = {0, 1, 2, 3, 4};
    EXPECT_FALSE(a.aromatic->aromatic_5(ring));
}

TEST(Aromaticity, RepeatedRunsAgree)
{
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("fluoranthene"));
    testmol::add_to_store(a, testmol::load_mol("imidazole"));
    a.rings->find_small_rings();
    a.aromatic->find_aromaticity();
    std::vector<int> first;
    for (int i = 0; i < a.get_natom(); ++i)
        first.push_back(a.get_flags(i) & atomflag::AROMATIC);
    a.set_flags(0, atomflag::AROMATIC);  // stale flags are wiped
    a.aromatic->find_aromaticity();
    for (int i = 0; i < a.get_natom(); ++i)
        EXPECT_EQ(a.get_flags(i) & atomflag::AROMATIC, first[i]);
}

// An N-oxide drawn with a pentavalent N=O: MMFF94 counts the nitrogen as in
// its N+-O- writing, so the pyridine ring of quinoline N-oxide (drawn in the
// Kekule form whose fusion bond is single in that ring) is aromatic to MMFF94
// alone; the shared flag keeps the plain count, which gives the nitrogen no
// pi electron. Drawn N+-O-, both counts make both rings aromatic.
TEST(Aromaticity, NOxideDrawnWithNOIsAromaticToMmff94Alone)
{
    struct Case {
        const char* mol;
        int shared, mmff_only;
    };
    const Case cases[] = {{"quinoline_n_oxide_n_o", 6, 4},
                          {"quinoline_n_oxide", 10, 0},
                          {"pyridine_n_oxide", 6, 0},
                          {"naphthalene", 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mol);
        StoreFixture s;
        EXPECT_EQ(flagged(s, testmol::load_mol(c.mol)), c.shared);
        int shared = 0, mmff_only = 0, mmff = 0;
        for (int i = 0; i < s.atom->get_natom(); ++i) {
            const int f = s.atom->get_flags(i);
            shared += (f & atomflag::AROMATIC) != 0;
            mmff_only += (f & atomflag::MMFF_AROMATIC) != 0;
            mmff += s.atom->aromatic->mmff_aromatic(i);
            EXPECT_FALSE((f & atomflag::AROMATIC) && (f & atomflag::MMFF_AROMATIC));
        }
        EXPECT_EQ(mmff_only, c.mmff_only);
        EXPECT_EQ(mmff, c.shared + c.mmff_only);
        // The plain count is back on when perception ends.
        EXPECT_FALSE(s.atom->aromatic->mmff_count());
    }
    // The pyridine ring of the N=O drawing by either count.
    StoreFixture s;
    flagged(s, testmol::load_mol("quinoline_n_oxide_n_o"));
    const int ring[6] = {1, 2, 3, 4, 5, 10};
    EXPECT_FALSE(s.atom->aromatic->aromatic_6(ring));
    s.atom->aromatic->set_mmff_count(true);
    EXPECT_TRUE(s.atom->aromatic->aromatic_6(ring));
    s.atom->aromatic->set_mmff_count(false);
}

// Typed by the driver, the N=O drawing gets RDKit's MMFF94 types (N-oxide
// oxygen 32, aromatic N-oxide nitrogen 69, aromatic carbons 37); the other
// four fields keep the types of the plain count (their non-aromatic ring
// carbons of the pyridine ring included).
TEST(Aromaticity, NOxideDrawnWithNOTypesAsMmff94WithoutChangingTheOtherFields)
{
    StoreFixture s;
    testmol::add_to_store(*s.atom, testmol::load_mol("quinoline_n_oxide_n_o"));
    s.atom->typer->type();
    // Heavy atoms in file order: O, N, C2, C3, C4, C4a, C5 .. C8, C8a.
    const int mmff[11] = {32, 69, 37, 37, 37, 37, 37, 37, 37, 37, 37};
    const int tkf[11] = {7, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    const int opls[11] = {49, 53, 10, 10, 10, 7, 7, 7, 7, 7, 7};
    const int oplsua[11] = {0, 0, 8, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(s.atom->get_mmff_type(i), mmff[i]);
        EXPECT_EQ(s.atom->get_tkf_type(i), tkf[i]);
        EXPECT_EQ(s.atom->get_mm3_type(i), tkf[i]);
        EXPECT_EQ(s.atom->get_opls_type(i), opls[i]);
        EXPECT_EQ(s.atom->get_oplsua_type(i), oplsua[i]);
    }
    for (int i = 11; i < s.atom->get_natom(); ++i)
        EXPECT_EQ(s.atom->get_mmff_type(i), 5);
}
