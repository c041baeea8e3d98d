#include "model/atom.h"
#include "perception/chiral.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

namespace {

constexpr int R = 1, S = -1;

// Neighbour of ia with atomic number zz other than skip; -1 if none.
int neighbour(const Atom& a, int ia, int zz, int skip = -1)
{
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int n = a.get_iat(ia, s);
        if (n >= 0 && n != skip && a.get_atomnum(n) == zz)
            return n;
    }
    return -1;
}

int first_atom(const Atom& a, int zz, int from = 0)
{
    for (int i = from; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) == zz)
            return i;
    return -1;
}

testmol::Mol mirrored(testmol::Mol m)
{
    for (auto& at : m.atoms)
        at.x = -at.x;
    return m;
}

}  // namespace

// The handedness the ranking gives matches Cahn-Ingold-Prelog for these.
TEST(Chirality, AgreesWithCipForSimpleCentres)
{
    struct Case {
        const char* mol;
        int heteroZ;  // the centre is the carbon bonded to the first such atom
        int expected;
    };
    for (const Case& c : {Case{"l_alanine", 7, S}, Case{"r_2_butanol", 8, R},
                          Case{"s_2_butanol", 8, S}}) {
        for (bool mirror : {false, true}) {
            StoreFixture s;
            Atom& a = *s.atom;
            testmol::Mol m = testmol::load_mol(c.mol);
            testmol::add_to_store(a, mirror ? mirrored(m) : m);
            const int centre = neighbour(a, first_atom(a, c.heteroZ), 6);
            EXPECT_EQ(a.find_chirality(centre), mirror ? -c.expected : c.expected)
                << c.mol << (mirror ? " mirrored" : "");
        }
    }
}

TEST(Chirality, OpenChainDGlucose)
{
    // (2R,3S,4R,5R)-2,3,4,5,6-pentahydroxyhexanal.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("d_glucose_open"));
    int c1 = -1;
    for (int i = 0; i < a.get_natom() && c1 < 0; ++i)
        if (a.get_atomnum(i) == 6)
            for (int sl = 0; sl < MAXNEIGHBOURS; ++sl)
                if (a.get_bo(i, sl) == 2)
                    c1 = i;
    ASSERT_GE(c1, 0);
    const int expected[] = {R, S, R, R};
    int prev = c1, cur = neighbour(a, c1, 6);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a.find_chirality(cur), expected[k]) << "C" << k + 2;
        const int next = neighbour(a, cur, 6, prev);
        prev = cur;
        cur = next;
    }
}

TEST(Chirality, BromochlorofluoromethaneNeedsAFurtherAtom)
{
    // Alone in the store every atom is visited after the first shell, so
    // fluorine and chlorine stay unranked; with one more atom in the store
    // the next level runs and chlorine (17) ranks above fluorine (9).
    for (bool mirror : {false, true}) {
        StoreFixture s;
        Atom& a = *s.atom;
        testmol::Mol m = testmol::load_mol("r_bromochlorofluoromethane");
        testmol::add_to_store(a, mirror ? mirrored(m) : m);
        const int c = first_atom(a, 6);
        EXPECT_EQ(a.find_chirality(c), 0);
        a.increment_molecule();
        a.make_atom("He", 20, 0, 0);
        EXPECT_EQ(a.find_chirality(c), mirror ? S : R);
    }
}

TEST(Chirality, NoCentre)
{
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("isopropanol"));
    testmol::add_to_store(a, testmol::load_mol("acetone"));
    testmol::add_to_store(a, testmol::load_mol("methane"));
    const int ipr = neighbour(a, first_atom(a, 8), 6);
    EXPECT_EQ(a.find_chirality(ipr), 0) << "two methyl groups";
    const int carbonyl = neighbour(a, first_atom(a, 8, ipr + 1), 6);
    EXPECT_EQ(a.find_chirality(carbonyl), 0) << "three attachments";
    EXPECT_EQ(a.find_chirality(first_atom(a, 6, carbonyl + 4)), 0) << "four hydrogens";
    EXPECT_EQ(a.find_chirality(first_atom(a, 1)), 0) << "one attachment";
}

TEST(Chirality, LonePairRanksFirst)
{
    // N-ethyl-N-methylpropylamine drawn without hydrogens, with a lone-pair
    // atom: the lone pair (104) takes rank 1 on the first shell, the methyl
    // (empty second shell) rank 4, and propyl ranks above ethyl on the third
    // shell; the mirror image gives the other sign.
    int results[2];
    for (bool mirror : {false, true}) {
        StoreFixture s;
        Atom& a = *s.atom;
        const double m = mirror ? -1 : 1;
        testmol::Mol mol{{{"N", 0, 0, 0},
                          {"C", m * 1.45, 0, 0},
                          {"C", m * -0.5, 1.37, 0},
                          {"C", m * -0.5, -0.7, 1.2},
                          {"C", m * 2.2, 1.2, 0},
                          {"C", m * -1.9, 1.6, 0.3},
                          {"C", m * -2.0, 1.9, 1.8}},
                         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 4, 1}, {2, 5, 1}, {5, 6, 1}}};
        testmol::add_to_store(a, mol);
        const int lp = a.make_typed_atom(20, 1, m * -0.3, -0.5, -0.9, "LP") - 1;
        a.make_bond(0, lp, 1);
        Chiral c(&a);
        results[mirror] = c.get_chirality(0);
        EXPECT_EQ(c.useB1, 3) << "lone pair in slot 3 ranks first";
        EXPECT_EQ(c.useB2, 1) << "propyl";
        EXPECT_EQ(c.useB3, 0) << "ethyl";
        EXPECT_EQ(c.useB4, 2) << "methyl";
    }
    EXPECT_NE(results[0], 0);
    EXPECT_EQ(results[0], -results[1]);
}

TEST(Chirality, ShellsCountMultipleBondsAndKeepTieOrder)
{
    // The next shell of acetaldehyde's carbonyl carbon holds the oxygen twice
    // (16 in the sum, as two single-bonded oxygens would give) and the
    // hydrogen; the methyl carbon, already visited, is not taken again.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("acetaldehyde"));
    const int o = first_atom(a, 8);
    const int c = neighbour(a, o, 6);
    const int methyl = neighbour(a, c, 6);
    Chiral ch(&a);
    std::vector<bool> used(a.get_natom(), false);
    used[c] = used[methyl] = true;
    std::vector<int> next;
    EXPECT_TRUE(ch.get_next_rank({c}, used, next));
    ASSERT_EQ(next.size(), 3u);
    int sum = 0;
    for (int k : next)
        sum += a.get_atomnum(k);
    EXPECT_EQ(sum, 17);
    EXPECT_TRUE(used[o]);

    int sums[4] = {3, 9, 9, 1};
    int order[4] = {0, 1, 2, 3};
    Chiral::ksort(4, sums, order);
    EXPECT_EQ(sums[0], 9);
    EXPECT_EQ(order[0], 1) << "equal sums keep branch order";
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[3], 3);
}
