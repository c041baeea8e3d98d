#include "model/atom.h"
#include "model/xlogp.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct A {
    const char* symbol;
    int tkf;      // TKF type (hybridisation and the type rules read it)
    bool pi = false;
    int ringFlags = 0;
};
struct B {
    int a, b, order;
};

// Builds one molecule from atoms and bonds; coordinates play no part in logP.
void build(Atom& atom, const std::vector<A>& atoms, const std::vector<B>& bonds)
{
    atom.increment_molecule();
    for (const A& a : atoms) {
        const bool lp = std::string(a.symbol) == "LP";
        const int n = (lp ? atom.make_typed_atom(20, 1, 0.0, 0.0, 0.0, "LP")
                          : atom.make_atom(a.symbol, 0.0, 0.0, 0.0)) - 1;
        atom.set_atomtype(n, a.tkf, 0, 0, 0, 0);
        if (a.pi)
            atom.set_flags(n, atomflag::PI);
        if (a.ringFlags)
            atom.set_flags(n, a.ringFlags);
    }
    for (const B& b : bonds)
        atom.make_bond(b.a, b.b, b.order);
}

// Appends n hydrogens to atom `to` (index in the store).
void hydrogens(Atom& atom, int to, int n)
{
    for (int k = 0; k < n; ++k) {
        const int h = atom.make_atom("H", 0.0, 0.0, 0.0) - 1;
        atom.set_atomtype(h, 5, 0, 0, 0, 0);
        atom.make_bond(to, h, 1);
    }
}

double hydrophobic(int n) { return static_cast<double>(0.143f * static_cast<float>(n)); }

struct Case {
    const char* name;
    std::vector<A> atoms;
    std::vector<B> bonds;
    std::vector<int> hydrogens;  // per atom
    double expected;
};

// Each molecule, built with the field's parameters loaded, gives its expected
// figure whether or not its atoms carry pi marks.
void expect_cases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        for (bool pi : {false, true}) {
            StoreFixture s;
            load_startup_parameters(s.ff.get(), s.params.get(), ".");
            std::vector<A> atoms = c.atoms;
            for (A& a : atoms)
                a.pi = pi;
            build(*s.atom, atoms, c.bonds);
            for (std::size_t k = 0; k < c.hydrogens.size(); ++k)
                hydrogens(*s.atom, static_cast<int>(k), c.hydrogens[k]);
            EXPECT_NEAR(s.atom->xlogp(), c.expected, 1e-6) << c.name << " pi marks " << pi;
        }
}

}  // namespace

TEST(Xlogp, EmptyStoreIsZero)
{
    StoreFixture s;
    EXPECT_EQ(s.atom->xlogp(), 0.0);
}

TEST(Xlogp, Ethane)
{
    StoreFixture s;
    build(*s.atom, {{"C", 1}, {"C", 1}}, {{0, 1, 1}});
    hydrogens(*s.atom, 0, 3);
    hydrogens(*s.atom, 1, 3);
    EXPECT_NEAR(s.atom->xlogp(), hydrophobic(2) + 2 * 0.484 + 6 * 0.046, 1e-12);
}

TEST(Xlogp, BenzeneWithAndWithoutPiMarks)
{
    for (bool pi : {true, false}) {
        StoreFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        std::vector<A> ring(6, A{"C", 2, pi});
        build(*s.atom, ring, {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}});
        for (int c = 0; c < 6; ++c)
            hydrogens(*s.atom, c, 1);
        // The ring's carbons are pi carbons (class 26) whether marked or not.
        EXPECT_DOUBLE_EQ(s.atom->xlogp(), 6 * 0.281 + 6 * 0.046) << "pi marks " << pi;
    }
}

TEST(Xlogp, HalogenCorrectionsCountEachCarbonOnce)
{
    struct Case {
        const char* name;
        std::vector<A> halogens;
        double expected;
    };
    const std::vector<Case> cases = {
        // one chlorine carbon with three chlorines: class 11 and one 1,3 pair
        {"chloroform", {{"Cl", 12}, {"Cl", 12}, {"Cl", 12}}, 2.362000009536743},
        {"fluoroform", {{"F", 11}, {"F", 11}, {"F", 11}}, -0.454 + 3 * 0.493 + 0.046 + 0.08},
        {"chlorofluoro", {{"F", 11}, {"Cl", 12}}, -0.439 + 0.493 + 1.01 + 2 * 0.046 + 0.08},
    };
    for (const Case& c : cases) {
        StoreFixture s;
        std::vector<A> atoms = {{"C", 1}};
        std::vector<B> bonds;
        for (size_t k = 0; k < c.halogens.size(); ++k) {
            atoms.push_back(c.halogens[k]);
            bonds.push_back({0, static_cast<int>(k) + 1, 1});
        }
        build(*s.atom, atoms, bonds);
        hydrogens(*s.atom, 0, 4 - static_cast<int>(c.halogens.size()));
        EXPECT_NEAR(s.atom->xlogp(), c.expected, 1e-7) << c.name;
    }
}

TEST(Xlogp, FluoromethaneHasNoCorrection)
{
    StoreFixture s;
    build(*s.atom, {{"C", 1}, {"F", 11}}, {{0, 1, 1}});
    hydrogens(*s.atom, 0, 3);
    EXPECT_NEAR(s.atom->xlogp(), -0.181 + 0.493 + 3 * 0.046, 1e-12);
}

TEST(Xlogp, EthanolTheSameWithOrWithoutLonePairs)
{
    // The methyl is two bonds from the oxygen: no hydrophobic carbon.
    const double expected = 0.484 - 0.344 - 0.399 + 6 * 0.046;
    for (bool lonePairs : {false, true}) {
        StoreFixture s;
        std::vector<A> atoms = {{"C", 1}, {"C", 1}, {"O", 6}};
        std::vector<B> bonds = {{0, 1, 1}, {1, 2, 1}};
        if (lonePairs) {
            atoms.push_back({"LP", 20});
            atoms.push_back({"LP", 20});
            bonds.push_back({2, 3, 1});
            bonds.push_back({2, 4, 1});
        }
        build(*s.atom, atoms, bonds);
        hydrogens(*s.atom, 0, 3);
        hydrogens(*s.atom, 1, 2);
        hydrogens(*s.atom, 2, 1);
        EXPECT_NEAR(s.atom->xlogp(), expected, 1e-12) << "lone pairs " << lonePairs;
    }
}

TEST(Xlogp, AcetoneCarbonylAndAcetonitrile)
{
    {
        StoreFixture s;  // acetone
        build(*s.atom, {{"C", 1}, {"C", 3}, {"C", 1}, {"O", 7}},
              {{0, 1, 1}, {1, 2, 1}, {1, 3, 2}});
        hydrogens(*s.atom, 0, 3);
        hydrogens(*s.atom, 2, 3);
        // methyls class 2 (next to the sp2 carbonyl carbon, and two bonds
        // from the oxygen: not hydrophobic), carbonyl carbon class 24,
        // oxygen class 44
        EXPECT_NEAR(s.atom->xlogp(), 2 * 0.168 + 1.637 - 2.057 + 6 * 0.046, 1e-12);
    }
    {
        StoreFixture s;  // acetonitrile: nitrile carbon class 77, nitrogen 80 (0)
        build(*s.atom, {{"C", 1}, {"C", 4}, {"N", 10}}, {{0, 1, 1}, {1, 2, 3}});
        hydrogens(*s.atom, 0, 3);
        // the methyl sits on the sp carbon (class 2), two bonds from the
        // nitrogen (not hydrophobic)
        EXPECT_NEAR(s.atom->xlogp(), 0.168 - 0.574 + 3 * 0.046, 1e-12);
    }
}

// A sulfide sulfur is class 67 in a chain and in a saturated ring alike.
TEST(Xlogp, SulfideSulfurInAChainOrASaturatedRing)
{
    StoreFixture open;  // dimethyl sulfide: class 67
    build(*open.atom, {{"C", 1}, {"S", 15}, {"C", 1}}, {{0, 1, 1}, {1, 2, 1}});
    hydrogens(*open.atom, 0, 3);
    hydrogens(*open.atom, 2, 3);
    EXPECT_NEAR(open.atom->xlogp(), 2 * -0.181 + 1.071 + 6 * 0.046, 1e-12);

    StoreFixture ring;  // the same sulfur marked as a five-ring member
    build(*ring.atom, {{"C", 1}, {"S", 15, false, atomflag::RING5}, {"C", 1}},
          {{0, 1, 1}, {1, 2, 1}});
    hydrogens(*ring.atom, 0, 3);
    hydrogens(*ring.atom, 2, 3);
    EXPECT_NEAR(ring.atom->xlogp(), open.atom->xlogp(), 1e-12);
}

// An atom that no class takes leaves the store without a figure, and the
// message names it: an sp2 carbon without a double bond, an element the
// classes do not cover.
TEST(Xlogp, AtomWithoutAClassGivesAMessageNotAFigure)
{
    struct Case {
        const char* name;
        std::vector<A> atoms;
        std::vector<B> bonds;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"sp2 carbon alone", {{"C", 1}, {"C", 2}}, {{0, 1, 1}},
         "no logP: atom 2 (C, type 2) belongs to no atom class"},
        {"silyl", {{"Si", 19}}, {}, "no logP: atom 1 (Si, type 19) belongs to no atom class"},
    };
    for (const Case& c : cases) {
        StoreFixture s;
        build(*s.atom, c.atoms, c.bonds);
        hydrogens(*s.atom, 0, 3);
        EXPECT_TRUE(std::isnan(s.atom->xlogp())) << c.name;
        EXPECT_EQ(xlogp_problem(*s.atom), c.message) << c.name;
    }
    StoreFixture ethane;
    build(*ethane.atom, {{"C", 1}, {"C", 1}}, {{0, 1, 1}});
    hydrogens(*ethane.atom, 0, 3);
    hydrogens(*ethane.atom, 1, 3);
    EXPECT_EQ(xlogp_problem(*ethane.atom), "");
}

// The aromatic classes go to the atoms of aromatic rings alone: a conjugated
// carbonyl carbon keeps its carbonyl class, the ring nitrogen of pyridine
// takes the aromatic-nitrogen class, with or without pi marks.
TEST(Xlogp, AromaticClassesOnlyInAromaticRings)
{
    const std::vector<B> ring = {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}};
    std::vector<B> aldehyde = ring;
    aldehyde.push_back({0, 6, 1});
    aldehyde.push_back({6, 7, 2});
    const std::vector<Case> cases = {
        // three class 26 carbons, two class 27 beside the nitrogen, class 57
        {"pyridine",
         {{"N", 37}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}},
         ring,
         {0, 1, 1, 1, 1, 1},
         3 * 0.281 + 2 * 0.142 - 0.493 + 5 * 0.046},
        // ring: class 34 (three pi neighbours, the CHO carbon among them) and
        // five class 26; CHO carbon class 21, oxygen 44
        {"benzaldehyde",
         {{"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}, {"O", 7}},
         aldehyde,
         {0, 1, 1, 1, 1, 1, 1, 0},
         0.316 + 5 * 0.281 + 1.726 - 2.057 + 6 * 0.046},
        // butadiene: two class 18 and two class 19 carbons, all hydrophobic
        {"butadiene",
         {{"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}},
         {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}},
         {2, 1, 1, 2},
         2 * 0.395 + 2 * 0.236 + 6 * 0.046 + hydrophobic(4)},
    };
    expect_cases(cases);
}

// The sulfonamide nitrogen takes the amine classes by its hydrogens (NH2 48,
// NH 50), whether typed planar or pyramidal, and is no pi atom to the ring
// carbon beside it; a ring carbon carrying a heteroatom that is no pi atom
// is class 30. The pyrrole-type nitrogen of an azole is class 60 with a
// hydrogen or a substituent, 62 beside a pyridine-type ring nitrogen, while
// pyrrole's keeps class 58. An amidine's NH2 is class 47; the amide nitrogen
// of a hydrazide is class 78. The carbons of a fused ring system are no
// hydrophobic carbons, those of two rings joined by a bond are. A quaternary
// carbon beside a lone carbonyl is class 12, beside a benzene ring class 13.
// An alkyne carbon without hydrogen is class 36; a ring carbon of three
// heteroatom neighbours, one outside the pi system, class 32.
TEST(Xlogp, SulfonamideAzoleAmidineAndRingCarbonClasses)
{
    const double h = 0.046;
    const std::vector<A> sulfonamide = {{"C", 1}, {"S", 18}, {"O", 7}, {"O", 7}, {"N", 9}};
    std::vector<A> sulfonamide8 = sulfonamide;
    sulfonamide8[4].tkf = 8;
    const std::vector<B> sulfonyl = {{0, 1, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4, 1}};
    std::vector<A> nMethyl = sulfonamide;
    nMethyl.push_back({"C", 1});
    std::vector<B> nMethylBonds = sulfonyl;
    nMethylBonds.push_back({4, 5, 1});
    // a benzene ring on atom 0, bonded to `at`
    auto withPhenyl = [](std::vector<A> atoms, std::vector<B> bonds, int at) {
        const int r = static_cast<int>(atoms.size());
        for (int k = 0; k < 6; ++k)
            atoms.push_back({"C", 2});
        for (int k = 0; k < 6; ++k)
            bonds.push_back({r + k, r + (k + 1) % 6, k % 2 == 0 ? 2 : 1});
        bonds.push_back({at, r, 1});
        return std::make_pair(atoms, bonds);
    };
    // benzenesulfonamide: the ring takes the place of the methyl
    const auto [phenylSulfonyl, phenylSulfonylBonds] =
        withPhenyl({{"S", 18}, {"O", 7}, {"O", 7}, {"N", 9}}, {{0, 1, 2}, {0, 2, 2}, {0, 3, 1}}, 0);
    const auto [anilide, anilideBonds] = withPhenyl(sulfonamide, sulfonyl, 4);
    const std::vector<A> azole5 = {{"N", 9}, {"C", 2}, {"N", 37}, {"C", 2}, {"C", 2}};
    const std::vector<B> imidazoleBonds = {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 0, 1}};
    std::vector<A> methylImidazole = azole5;
    methylImidazole.push_back({"C", 1});
    std::vector<B> methylImidazoleBonds = imidazoleBonds;
    methylImidazoleBonds.push_back({0, 5, 1});
    const std::vector<A> pyrazole = {{"N", 9}, {"N", 37}, {"C", 2}, {"C", 2}, {"C", 2}};
    std::vector<A> methylPyrazole = pyrazole;
    methylPyrazole.push_back({"C", 1});
    const std::vector<A> pyrrole = {{"N", 9}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}};
    const std::vector<A> ten(10, A{"C", 1}), twelve(12, A{"C", 1});
    const std::vector<B> decalin = {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1},
                                    {5, 0, 1}, {4, 6, 1}, {6, 7, 1}, {7, 8, 1}, {8, 9, 1},
                                    {9, 5, 1}};
    const std::vector<B> bicyclohexyl = {{0, 1, 1},  {1, 2, 1},  {2, 3, 1}, {3, 4, 1},
                                         {4, 5, 1},  {5, 0, 1},  {6, 7, 1}, {7, 8, 1},
                                         {8, 9, 1},  {9, 10, 1}, {10, 11, 1}, {11, 6, 1},
                                         {0, 6, 1}};
    const auto [tertButyl, tertButylBonds] =
        withPhenyl({{"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, 0);
    const std::vector<Case> cases = {
        // methyl class 3, sulfur 71, two oxygens 45, NH2 48
        {"methanesulfonamide", sulfonamide, sulfonyl, {3, 0, 0, 0, 2},
         -0.181 - 0.778 + 2 * 0.218 - 0.774 + 5 * h},
        {"methanesulfonamide, pyramidal N", sulfonamide8, sulfonyl, {3, 0, 0, 0, 2},
         -0.181 - 0.778 + 2 * 0.218 - 0.774 + 5 * h},
        // NH 50
        {"N-methylmethanesulfonamide", nMethyl, nMethylBonds, {3, 0, 0, 0, 1, 3},
         2 * -0.181 - 0.778 + 2 * 0.218 - 0.381 + 7 * h},
        // ring: class 30 at the sulfur, five class 26
        {"benzenesulfonamide", phenylSulfonyl, phenylSulfonylBonds, {0, 0, 0, 2, 0, 1, 1, 1, 1, 1},
         -0.778 + 2 * 0.218 - 0.774 - 0.064 + 5 * 0.281 + 7 * h},
        // ring: class 30 at the nitrogen (no pi atom), five class 26; NH 50
        {"methanesulfonanilide", anilide, anilideBonds, {3, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1},
         -0.181 - 0.778 + 2 * 0.218 - 0.381 - 0.064 + 5 * 0.281 + 9 * h},
        // C2 class 28, C4 and C5 class 27, N3 57, N1 60
        {"imidazole", azole5, imidazoleBonds, {1, 1, 0, 1, 1},
         0.040 + 2 * 0.142 - 0.493 - 0.343 + 4 * h},
        {"1-methylimidazole", methylImidazole, methylImidazoleBonds, {0, 1, 0, 1, 1, 3},
         0.040 + 2 * 0.142 - 0.493 - 0.343 - 0.181 + 6 * h},
        // C3 and C5 class 27, C4 26, N2 57; N1, beside the pyridine-type N2,
        // class 62 with a hydrogen or a methyl
        {"pyrazole", pyrazole, imidazoleBonds, {1, 0, 1, 1, 1},
         2 * 0.142 + 0.281 - 0.493 + 0.387 + 4 * h},
        {"1-methylpyrazole", methylPyrazole, methylImidazoleBonds, {0, 0, 1, 1, 1, 3},
         2 * 0.142 + 0.281 - 0.493 + 0.387 - 0.181 + 6 * h},
        // 1,2,4-triazole: C3 and C5 class 28, N2 and N4 57, N1 62
        {"1,2,4-triazole", {{"N", 9}, {"N", 37}, {"C", 2}, {"N", 37}, {"C", 2}},
         {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 0, 1}}, {1, 0, 1, 0, 1},
         2 * 0.040 - 2 * 0.493 + 0.387 + 3 * h},
        // 2-methylimidazole: C2, between the ring nitrogens and carrying the
        // methyl (class 2), class 33
        {"2-methylimidazole", methylImidazole,
         {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 0, 1}, {1, 5, 1}}, {1, 0, 0, 1, 1, 3},
         0.538 + 2 * 0.142 - 0.493 - 0.343 + 0.168 + 6 * h},
        // pyridazine: the two ring nitrogens side by side class 81, C3 and
        // C6 27, C4 and C5 26; pyrimidine's apart, 57
        {"pyridazine", {{"N", 37}, {"N", 37}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}},
         {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 0, 2}}, {0, 0, 1, 1, 1, 1},
         -2 * 0.552 + 2 * 0.142 + 2 * 0.281 + 4 * h},
        {"pyrimidine", {{"N", 37}, {"C", 2}, {"N", 37}, {"C", 2}, {"C", 2}, {"C", 2}},
         {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}}, {0, 1, 0, 1, 1, 1},
         -2 * 0.493 + 0.040 + 2 * 0.142 + 0.281 + 4 * h},
        // two class 27, two class 26, N 58
        {"pyrrole", pyrrole, {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 0, 1}},
         {1, 1, 1, 1, 1}, 2 * 0.142 + 2 * 0.281 + 0.119 + 5 * h},
        // acetyl methyl class 2, C 24, O 44, N-methyls 3; the amide N without
        // hydrogen is class 65, and 78 when bound to a second nitrogen (a
        // hydrazide, whose NH-methyl nitrogen is class 50)
        {"N,N-dimethylacetamide",
         {{"C", 1}, {"C", 3}, {"O", 7}, {"N", 9}, {"C", 1}, {"C", 1}},
         {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}},
         {3, 0, 0, 0, 3, 3},
         0.168 + 1.637 - 2.057 + 0.016 - 2 * 0.181 + 9 * h},
        {"1-acetyl-1,2-dimethylhydrazine",
         {{"C", 1}, {"C", 3}, {"O", 7}, {"N", 9}, {"C", 1}, {"N", 8}, {"C", 1}},
         {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}, {5, 6, 1}},
         {3, 0, 0, 0, 3, 1, 3},
         0.168 + 1.637 - 2.057 - 0.754 - 0.381 - 2 * 0.181 + 10 * h},
        // methyl class 2, C class 24, =NH 53, NH2 47
        {"acetamidine", {{"C", 1}, {"C", 2}, {"N", 37}, {"N", 9}}, {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}},
         {3, 0, 1, 2}, 0.168 + 1.637 - 2.052 - 0.666 + 6 * h},
        // eight class 4, two class 8
        {"decalin", ten, decalin, {2, 2, 2, 2, 1, 1, 2, 2, 2, 2},
         8 * 0.358 + 2 * 0.051 + 18 * h},
        {"bicyclohexyl", twelve, bicyclohexyl, {1, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2},
         10 * 0.358 + 2 * 0.051 + 22 * h + hydrophobic(12)},
        // quaternary class 12, methyls 1 (three bonds from the oxygen), C 24,
        // O 44, acetyl methyl 2
        {"pinacolone",
         {{"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 3}, {"O", 7}, {"C", 1}},
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {4, 5, 2}, {4, 6, 1}},
         {0, 3, 3, 3, 0, 0, 3},
         -0.378 + 3 * 0.484 + 1.637 - 2.057 + 0.168 + 12 * h},
        // quaternary class 13, methyls 1, ring 29 and five 26; four
        // hydrophobic carbons
        {"tert-butylbenzene", tertButyl, tertButylBonds, {0, 3, 3, 3, 0, 1, 1, 1, 1, 1},
         -0.471 + 3 * 0.484 + 0.302 + 5 * 0.281 + 14 * h + hydrophobic(4)},
        // the alkyne carbons without hydrogen class 36, the methyls beside
        // them 2 (hydrophobic)
        {"2-butyne", {{"C", 1}, {"C", 4}, {"C", 4}, {"C", 1}}, {{0, 1, 1}, {1, 2, 3}, {2, 3, 1}},
         {3, 0, 0, 3}, 2 * 0.168 + 2 * 0.347 + 6 * h + hydrophobic(2)},
        // C2, between the ring nitrogens and carrying the sulfonyl sulfur,
        // class 32; C4 and C6 27, C5 26, the nitrogens 57; S 71, O 45,
        // methyl 3
        {"2-(methylsulfonyl)pyrimidine",
         {{"C", 2}, {"N", 37}, {"C", 2}, {"C", 2}, {"C", 2}, {"N", 37},
          {"S", 18}, {"O", 7}, {"O", 7}, {"C", 1}},
         {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1},
          {0, 6, 1}, {6, 7, 2}, {6, 8, 2}, {6, 9, 1}},
         {0, 0, 1, 1, 1, 0, 0, 0, 0, 3},
         0.2 + 2 * 0.142 + 0.281 - 2 * 0.493 - 0.778 + 2 * 0.218 - 0.181 + 6 * h},
    };
    expect_cases(cases);
}

// The N-4 of a 4H-1,2,4-triazole, across from the ring's N=N pair, is class
// 83 (a 1H-1,2,4-triazole's pyrrole-type nitrogen stays 62); the OH of an
// acid conjugated with a ring is class 84, that of an aliphatic acid 39; a
// ketone between two oxygen-bearing sp3 carbons adds its correction, one
// beside a single such carbon does not.
TEST(Xlogp, TriazoleNitrogenConjugatedAcidAndDioxyKetone)
{
    const double h = 0.046;
    std::vector<B> benzoicBonds = {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2},
                                   {5, 0, 1}, {0, 6, 1}, {6, 7, 2}, {6, 8, 1}};
    const std::vector<Case> cases = {
        // N-4 class 83, C-3 and C-5 class 28, N-1 and N-2 81, methyl 3
        {"4-methyl-4H-1,2,4-triazole",
         {{"N", 9}, {"C", 2}, {"N", 37}, {"N", 37}, {"C", 2}, {"C", 1}},
         {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 0, 1}, {0, 5, 1}},
         {0, 1, 0, 0, 1, 3},
         -1.763 + 2 * 0.040 - 2 * 0.552 - 0.181 + 5 * h},
        // methyl class 2, C 24, =O 44, OH 39
        {"acetic acid", {{"C", 1}, {"C", 3}, {"O", 7}, {"O", 6}},
         {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}}, {3, 0, 0, 1},
         0.168 + 1.637 - 2.057 - 0.189 + 4 * h},
        // ring: class 34 at the carboxyl, five 26; C 24, =O 44, OH 84
        {"benzoic acid",
         {{"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}, {"O", 7},
          {"O", 6}},
         benzoicBonds, {0, 1, 1, 1, 1, 1, 0, 0, 1},
         0.316 + 5 * 0.281 + 1.637 - 2.057 + 0.139 + 6 * h},
        // CH2 class 6, C 24, =O 44, OH 38; one ketone term
        {"1,3-dihydroxyacetone",
         {{"O", 6}, {"C", 1}, {"C", 3}, {"O", 7}, {"C", 1}, {"O", 6}},
         {{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}}, {1, 2, 0, 0, 2, 1},
         -0.399 - 0.344 + 1.637 - 2.057 - 0.344 - 0.399 + 6 * h + 1.069},
        // methyl class 2 in place of one CH2OH: no ketone term
        {"hydroxyacetone", {{"O", 6}, {"C", 1}, {"C", 3}, {"O", 7}, {"C", 1}},
         {{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, {1, 2, 0, 0, 3},
         -0.399 - 0.344 + 1.637 - 2.057 + 0.168 + 6 * h},
    };
    expect_cases(cases);
}

TEST(Xlogp, HybridisationFromTkfType)
{
    StoreFixture s;
    const std::vector<std::pair<int, int>> table = {
        {1, 1}, {2, 2}, {3, 2}, {4, 3}, {10, 3}, {40, 2}, {57, 2}, {6, 1}, {20, 1}};
    for (const auto& [type, hybrid] : table) {
        const int n = s.atom->make_atom("C", 0, 0, 0) - 1;
        s.atom->set_atomtype(n, type, 0, 0, 0, 0);
        EXPECT_EQ(s.atom->get_hybrid(n), hybrid) << "TKF type " << type;
    }
}

namespace {

// The structures of tests/data/analysis/<stem>.sdf by title, and the log P of
// each from <stem>.tsv (which names every value's source).
std::vector<std::pair<testmol::Mol, double>> reference_set(const std::string& stem)
{
    const std::string dir = std::string(ZIN_TEST_DATA) + "/analysis/";
    std::map<std::string, double> logp;
    std::ifstream tsv(dir + stem + ".tsv");
    for (std::string line; std::getline(tsv, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        std::string name, smiles;
        double v;
        std::getline(f, name, '\t');
        std::getline(f, smiles, '\t');
        f >> v;
        logp[name] = v;
    }
    std::ifstream in(dir + stem + ".sdf");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::pair<testmol::Mol, double>> out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("$$$$", start);
        if (end == std::string::npos)
            break;
        const std::string rec = text.substr(start, end - start);
        const std::string name = rec.substr(0, rec.find('\n'));
        EXPECT_TRUE(logp.count(name)) << name;
        out.push_back({testmol::parse_mol(rec), logp[name]});
        out.back().first.title = name;
        start = text.find('\n', end) + 1;
    }
    EXPECT_EQ(out.size(), logp.size()) << stem;
    return out;
}

// XLogP of one molecule typed under TKF with its pi atoms marked in three ways
// (none, every sp2 atom, the automatic marks), and typed under MMFF94.
std::vector<double> marked_variants(const testmol::Mol& mol)
{
    std::vector<double> got;
    for (int variant = 0; variant < 4; ++variant) {
        StoreFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        s.ff->set_field(variant == 3 ? ffid::MMFF94 : ffid::TKF);
        testmol::add_to_store(*s.atom, mol);
        s.atom->typer->type();
        for (int i = 0; i < s.atom->get_natom(); ++i) {
            if (variant == 0)
                s.atom->clear_flags(i, atomflag::PI);
            else if (variant == 1 && s.atom->get_hybrid(i) == 2)
                s.atom->set_flags(i, atomflag::PI);
        }
        if (variant == 2)
            s.atom->bbchk(false);
        got.push_back(s.atom->xlogp());
    }
    return got;
}

struct Agreement {
    double rms = 0.0, worst = 0.0;
    std::string table;  // molecule, calculated, measured, difference
};

Agreement agreement(const std::vector<std::pair<testmol::Mol, double>>& set,
                    const std::vector<double>& got)
{
    Agreement a;
    double sum2 = 0.0;
    for (std::size_t k = 0; k < set.size(); ++k) {
        const double err = got[k] - set[k].second;
        sum2 += err * err;
        a.worst = std::max(a.worst, std::fabs(err));
        char line[128];
        std::snprintf(line, sizeof line, "  %-20s %7.2f %7.2f %+6.2f\n",
                      set[k].first.title.c_str(), got[k], set[k].second, err);
        a.table += line;
    }
    a.rms = set.empty() ? 0.0 : std::sqrt(sum2 / set.size());
    return a;
}

// XLogP of every molecule of the set <stem>, which must give one figure
// whatever its marks, against its measured value; the table is printed.
Agreement follows_experiment(const std::string& stem, std::size_t atLeast)
{
    const auto set = reference_set(stem);
    EXPECT_GE(set.size(), atLeast);
    std::vector<double> got;
    for (const auto& [mol, want] : set) {
        SCOPED_TRACE(mol.title);
        const std::vector<double> v = marked_variants(mol);
        for (double g : v)
            EXPECT_NEAR(g, v[0], 1e-9);
        got.push_back(v[0]);
    }
    const Agreement a = agreement(set, got);
    std::printf("molecule, calculated, measured, difference\n%sRMS %.3f, largest %.2f\n",
                a.table.c_str(), a.rms, a.worst);
    return a;
}

}  // namespace

// The corrections and the classes of the nitro and nitrile groups, counted on
// structures of the reference sets: an intramolecular hydrogen bond closes a
// six-ring from an O-H or N-H on a ring atom to an acceptor on the sp2 atom
// beside it (not from the para position); a pair of sp3 oxygens sits on
// neighbouring aromatic carbons (not the ring oxygen of morphine's furan);
// the ketone term, the triazole N-4, the conjugated acid OH and the
// pyrazolone N-1 go where their comments in atom_xlogp.cpp say.
TEST(Xlogp, CorrectionsAndGroupClassesOnReferenceStructures)
{
    struct Row {
        const char* stem;
        const char* name;
        int hydrogenBonds, orthoOxygens, nitroN, nitrileN, oxygensOnX;
        int dioxyKetones = 0, triazoleN4 = 0, conjugatedAcidOH = 0, pyrazoloneN1 = 0;
    };
    const Row table[] = {
        {"xlogp_set", "salicylaldehyde", 1, 0, 0, 0, 0},
        {"xlogp_set", "o_nitrophenol", 1, 0, 1, 0, 2},
        {"xlogp_set", "p_nitrophenol", 0, 0, 1, 0, 2},
        {"xlogp_set", "aspirin", 0, 0, 0, 0, 0, 0, 0, 1},
        {"xlogp_set", "guaiacol", 0, 1, 0, 0, 0},
        {"xlogp_set", "veratrole", 0, 1, 0, 0, 0},
        {"xlogp_set", "anisole", 0, 0, 0, 0, 0},
        {"xlogp_set", "benzonitrile", 0, 0, 0, 1, 0},
        {"xlogp_drugs", "mefenamic_acid", 1, 0, 0, 0, 0, 0, 0, 1},
        {"xlogp_drugs", "diclofenac", 0, 0, 0, 0, 0},
        {"xlogp_drugs", "morphine", 0, 0, 0, 0, 0},
        {"xlogp_drugs", "trimethoprim", 0, 2, 0, 0, 0},
        {"xlogp_heldout", "verapamil", 0, 2, 0, 1, 0},
        {"xlogp_third", "piroxicam", 1, 0, 0, 0, 2},
        // the corticosteroids' 17-oxygenated 21-oxygenated 20-ketone; not a
        // 21-hydroxy-20-ketone alone, nor a 17-hydroxy one
        {"xlogp_set", "hydrocortisone", 0, 0, 0, 0, 0, 1},
        {"xlogp_third", "cortisone_acetate", 0, 0, 0, 0, 0, 1},
        {"xlogp_third", "triamcinolone_acetonide", 0, 0, 0, 0, 0, 1},
        {"xlogp_drugs", "corticosterone", 0, 0, 0, 0, 0, 0},
        {"xlogp_third", "hydroxyprogesterone", 0, 0, 0, 0, 0, 0},
        // the fused 4H-1,2,4-triazole; fluconazole's 1H-triazoles are not
        {"xlogp_set", "alprazolam", 0, 0, 0, 0, 0, 0, 1},
        {"xlogp_third", "triazolam", 0, 0, 0, 0, 0, 0, 1},
        {"xlogp_drugs", "fluconazole", 0, 0, 0, 0, 0, 0, 0},
        // the acid OH: conjugated in salicylic acid (its phenol OH is 39),
        // not in ibuprofen or phenylacetic acid
        {"xlogp_drugs", "salicylic_acid", 1, 0, 0, 0, 0, 0, 0, 1},
        {"xlogp_drugs", "ibuprofen", 0, 0, 0, 0, 0, 0, 0, 0},
        {"xlogp_set", "phenylacetic_acid", 0, 0, 0, 0, 0, 0, 0, 0},
        // the pyrazolone's N-methyl beside the hydrazide nitrogen; not the
        // pyrazole N-1 of sulfaphenazole
        {"xlogp_set", "antipyrine", 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"xlogp_heldout", "propyphenazone", 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"xlogp_third", "sulfaphenazole", 0, 0, 0, 0, 2, 0, 0, 0, 0},
    };
    std::map<std::string, std::vector<std::pair<testmol::Mol, double>>> sets;
    for (const Row& r : table) {
        if (!sets.count(r.stem))
            sets[r.stem] = reference_set(r.stem);
        const auto& set = sets[r.stem];
        const auto it = std::find_if(set.begin(), set.end(),
                                     [&](const auto& m) { return m.first.title == r.name; });
        ASSERT_NE(it, set.end()) << r.name;
        StoreFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        testmol::add_to_store(*s.atom, it->first);
        s.atom->typer->type();
        const XlogpCounts c = xlogp_counts(*s.atom);
        EXPECT_EQ(c.unclassified, -1) << r.name;
        EXPECT_EQ(c.hydrogenBonds, r.hydrogenBonds) << r.name;
        EXPECT_EQ(c.orthoOxygens, r.orthoOxygens) << r.name;
        EXPECT_EQ(c.classes[79], r.nitroN) << r.name;
        EXPECT_EQ(c.classes[80], r.nitrileN) << r.name;
        EXPECT_EQ(c.classes[45], r.oxygensOnX) << r.name;
        EXPECT_EQ(c.dioxyKetones, r.dioxyKetones) << r.name;
        EXPECT_EQ(c.classes[83], r.triazoleN4) << r.name;
        EXPECT_EQ(c.classes[84], r.conjugatedAcidOH) << r.name;
        EXPECT_EQ(c.classes[85], r.pyrazoloneN1) << r.name;
    }
}

// Every molecule of each set gives one figure however its pi atoms happen to
// be marked (none, every sp2 atom, the automatic marks) and whichever field is
// current; the figures follow the measured values within each set's bounds.
// xlogp_set is the fit set; the other three are steroids, sulfonamides,
// azoles and drugs whose values set no coefficient, and their union is held
// to a bound of its own. No molecule of the drug set may be off by two log
// units (a factor of 100 in P): measured values carry a few tenths, and an
// atom-additive sum without interaction terms misses intramolecular effects
// of up to about 1.5, but an atom left without its class or given a wrong one
// (a sulfonamide or an azole nitrogen) has put single drugs out by two to
// three.
TEST(Xlogp, EachSetFollowsExperimentWithinItsBounds)
{
    struct SetBounds {
        const char* stem;
        std::size_t atLeast;
        double rms, worst;  // the present figures in the comment
    };
    const SetBounds table[] = {
        {"xlogp_set", 40, 0.28, 0.75},      // rms 0.266, 2,3-butanediol +0.72
        {"xlogp_drugs", 60, 0.40, 1.1},     // rms 0.390, sulfathiazole +1.07
        {"xlogp_heldout", 40, 0.60, 1.85},  // rms 0.593, azathioprine +1.84
        {"xlogp_third", 40, 0.55, 1.4},     // rms 0.543, tolazoline -1.37
    };
    double checkSum2 = 0.0;
    std::size_t checkCount = 0;
    for (const SetBounds& b : table) {
        SCOPED_TRACE(b.stem);
        const Agreement a = follows_experiment(b.stem, b.atLeast);
        EXPECT_LE(a.rms, b.rms) << a.table;
        EXPECT_LE(a.worst, b.worst) << a.table;
        if (std::string(b.stem) != "xlogp_set") {
            const std::size_t n = reference_set(b.stem).size();
            checkSum2 += a.rms * a.rms * static_cast<double>(n);
            checkCount += n;
        }
    }
    // The three check sets together: rms 0.501 over 201 molecules.
    ASSERT_GE(checkCount, 180u);
    EXPECT_LE(std::sqrt(checkSum2 / static_cast<double>(checkCount)), 0.51);
}
