// Full typing of real molecules, rule by rule. Each row builds a committed
// fixture (all hydrogens, Kekule bonds, charges through the charge rule as the
// SDF reader applies them), runs ring and aromaticity perception and full
// typing, and checks the five types (TKF, MM3, MMFF94, OPLSAA, OPLSUA) of
// every atom the selector picks. Where a rule keeps a stored value ("="), the
// expected value is what the store holds for a freshly made atom: the
// element's default TKF type in the TKF, MM3 and MMFF94 fields and 0 in the
// OPLS fields, or for a charged atom what its charged TKF type converts to.
#include "typing_support.h"

#include <gtest/gtest.h>

using namespace typingtest;
using testmol::Types;

namespace {

// One line of a table. The expected types must hold for all the atoms that pick selects, so a
// selector may cover several atoms only where they share all five types. The text in what serves
// failure messages and has no effect on the selection.
struct Row {
    const char* mol;
    const char* what;
    Pick pick;
    Types expected;
};

// Runs every row of a table through one typing path.
void check(const std::vector<Row>& rows, Path path = Path::Full)
{
    // A fresh store per row keeps atom numbers and stored types of one molecule from reaching the
    // next, so rows can be added or reordered freely.
    for (const Row& r : rows) {
        StoreFixture s;
        Atom& a = *s.atom;
        testmol::add_to_store(a, testmol::load_mol(r.mol));
        run(a, path);
        const std::vector<int> atoms = picked(a, r.pick);
        // Without this check a selector that matches nothing would let its row pass, because the
        // loop below would run zero times. It is an EXPECT, so the remaining rows still run.
        EXPECT_FALSE(atoms.empty()) << r.mol << ": no atom is " << r.what;
        for (int ia : atoms)
            EXPECT_EQ(testmol::to_string(testmol::types(a, ia)), testmol::to_string(r.expected))
                << r.mol << ", " << r.what << " (atom " << ia << ")";
    }
}

}  // namespace

// A hydrogen is typed by the atom it sits on and by what that atom is bonded to, so most rows
// select it through its parent with on. Where the hydrogens of a molecule are all alike, a bare
// env("H") is enough.
TEST(FullTyping, Hydrogen)
{
    // OPLSAA separates the carbon-bound hydrogens most finely: 29 on methane, 30 on ethylene, 34
    // on benzene. The formyl hydrogen takes 29 like methane's although its carbon has a double
    // bond. In the aromatic rows the ring nitrogen decides: next to pyridine's it stays 34, next
    // to pyrrole's it becomes 42, and between the two nitrogens of pyrimidine it is 43.
    check({
        {"acetylene", "H", env("H"), {5, 124, 5, 33, 21}},
        {"ethylene", "H", env("H"), {5, 5, 5, 30, 21}},
        {"benzene", "H", env("H"), {5, 5, 5, 34, 21}},
        {"methane", "H", env("H"), {5, 5, 5, 29, 21}},
        {"acetaldehyde", "formyl H", on("H", env("C", "C H O=2")), {5, 5, 5, 29, 21}},
        {"cyclopropene", "vinyl H on a ring carbon", on("H", env("C", "C=2 C H")),
         {5, 5, 5, 30, 21}},
        {"pyridine", "2-H (ring N with two attachments)", on("H", env("C", "C H N")),
         {5, 5, 5, 34, 21}},
        {"pyrrole", "2-H (ring N with three attachments)", on("H", env("C", "C H N")),
         {5, 5, 5, 42, 21}},
        {"pyrimidine", "2-H (two ring N)", on("H", env("C", "H N N")), {5, 5, 5, 43, 21}},
        {"acetamide", "amide N-H", on("H", env("N")), {28, 28, 28, 38, 22}},
        {"methylammonium", "ammonium N-H", on("H", env("N")), {24, 48, 36, 40, 22}},
        {"aniline", "aniline N-H", on("H", env("N")), {23, 23, 28, 38, 22}},
        {"methylamine", "amine N-H", on("H", env("N")), {23, 23, 23, 38, 22}},
        {"acetone_imine", "imine N-H", on("H", env("N")), {23, 23, 27, 38, 22}},
        {"pyrrole", "pyrrole N-H", on("H", env("N")), {23, 23, 23, 38, 22}},
        {"methanesulfonamide", "sulfonamide N-H", on("H", env("N")), {23, 23, 28, 38, 22}},
        {"water", "H", env("H"), {21, 21, 31, 41, 21}},
        {"acetic_acid", "acid O-H", on("H", env("O")), {24, 24, 24, 36, 21}},
        {"phenol", "phenol O-H", on("H", env("O")), {28, 73, 29, 36, 21}},
        {"methanol", "alcohol O-H", on("H", env("O")), {21, 21, 21, 36, 21}},
        {"methanethiol", "thiol S-H", on("H", env("S")), {21, 44, 71, 37, 23}},
    });
}

// Both nitrogens have two carbons and a hydrogen, so only the bond orders in the selector tell
// them apart. The two hydrogens differ in TKF (24 and 23), MM3 (48 and 23) and OPLSAA (40 and 38),
// but share MMFF94 36 and OPLSUA 22.
TEST(FullTyping, ImidazoliumHydrogens)
{
    // The hydrogen on the nitrogen carrying the ring double bond (bond-order
    // sum 4) by H5.1, the other by the five-ring rule.
    check({
        {"imidazolium", "H on N=", on("H", env("N", "C=2 C=1 H")), {24, 48, 36, 40, 22}},
        {"imidazolium", "H on N-", on("H", env("N", "C=1 C=1 H")), {23, 23, 36, 38, 22}},
    });
}

// Ring size and aromaticity have to be perceived before these types can come out right: the same
// CH2 pattern gives TKF 22 in cyclopropanone's three-membered ring but 1 in cyclopentadiene.
TEST(FullTyping, CarbonRings)
{
    // In the five-membered aromatic rings MMFF94 tells positions apart: the carbon next to furan's
    // oxygen is 63, the one further away 64. Imidazole needs the number after # to select by the
    // nitrogen's attachments: the carbon beside N3, which has two, is 64, and the one beside N1,
    // which has three, is 63. Six-membered rings give 37 at each position tested, and there OPLSAA
    // makes the distinction, as in pyrimidine with 19, 8 and 7.
    check({
        {"benzene", "C", env("C"), {2, 2, 37, 7, 5}},
        {"pyridine", "C", env("C"), {2, 2, 37, 7, 5}},
        {"pyrimidine", "C2", env("C", "H N N"), {2, 2, 37, 19, 5}},
        {"pyrimidine", "C4", env("C", "C H N"), {2, 2, 37, 8, 5}},
        {"pyrimidine", "C5", env("C", "C C H"), {2, 2, 37, 7, 5}},
        {"furan", "C2", env("C", "C H O"), {2, 2, 63, 14, 5}},
        {"furan", "C3", env("C", "C C H"), {2, 2, 64, 22, 5}},
        {"thiophene", "C2", env("C", "C H S"), {2, 2, 63, 14, 5}},
        {"thiophene", "C3", env("C", "C C H"), {2, 2, 64, 22, 5}},
        {"pyrrole", "C2", env("C", "C H N"), {2, 2, 63, 12, 5}},
        {"pyrrole", "C3", env("C", "C C H"), {2, 2, 64, 7, 5}},
        // Stored N1(H)-C2=N3-C4=C5-N1.
        {"imidazole", "C2", env("C", "H N N"), {2, 2, 63, 15, 5}},
        {"imidazole", "C4 (next to N3)", env("C", "C H N#2"), {2, 2, 64, 13, 5}},
        {"imidazole", "C5 (next to N1)", env("C", "C H N#3"), {2, 2, 63, 12, 5}},
        {"imidazolium", "C2", env("C", "H N N"), {2, 2, 80, 7, 5}},
        // Alpha to the sulfur: OPLSAA 14 (five-ring step 6) over 13.
        {"thiazole", "C2", env("C", "H N S"), {2, 2, 63, 14, 5}},
        {"cyclopropane", "C", env("C"), {22, 22, 22, 28, 0}},
        {"cyclopropanone", "C=O", env("C", "C C O"), {3, 67, 3, 0, 0}},
        {"cyclopropanone", "CH2", env("C", "C C H H"), {22, 22, 22, 28, 0}},
        {"cyclopropene", "C=C", env("C", "C=2 C H"), {2, 38, 2, 0, 0}},
        {"oxirane", "C", env("C"), {22, 22, 22, 28, 0}},
        {"cyclobutane", "C", env("C"), {56, 56, 20, 1, 2}},
        {"cyclobutanone", "C=O", env("C", "C C O"), {3, 58, 3, 5, 8}},
        {"methylenecyclobutane", "ring C=", env("C", "C C C=2"), {57, 57, 30, 10, 5}},
        {"naphthalene", "C", env("C"), {2, 2, 37, 7, 5}},
        // A ring that is not aromatic: ordinary sp2 and sp3 rules.
        {"cyclopentadiene", "CH2", env("C", "C C H H"), {1, 1, 1, 1, 2}},
        {"cyclopentadiene", "C=C", env("C", "C=2 C H"), {2, 2, 2, 10, 5}},
    });
}

// Open-chain carbons, where the attachments, the bond orders and the neighbouring groups decide.
// Several rows come in pairs that differ in one feature, so a rule that ignores that feature fails
// one of the two.
TEST(FullTyping, CarbonChains)
{
    // Acetate and acetic acid are such a pair: the carbons have the same neighbours, but MMFF94
    // gives 41 for the ion and 3 for the acid. Acetamidinium and acetamidine split likewise into
    // 57 and 3. On propyne the alkyne carbon bearing hydrogen is 72, as in acetylene, and the one
    // bearing the methyl group is 73.
    check({
        {"ethane", "C", env("C"), {1, 1, 1, 1, 2}},
        {"methane", "C", env("C"), {1, 1, 1, 1, 2}},
        {"ethylene", "C", env("C"), {2, 2, 2, 10, 5}},
        {"allene", "central C", env("C", "C=2 C=2"), {4, 68, 4, 0, 7}},
        {"allene", "end C", env("C", "C=2 H H"), {2, 2, 2, 10, 5}},
        // OPLSAA: the alkyne carbons have their own types, the nitrile
        // carbon 24; an sp3 carbon next to an alkyne is a plain one, next to
        // a nitrile 25 to 27.
        {"acetylene", "C", env("C"), {4, 4, 4, 72, 28}},
        {"propyne", "CH3 next to the triple bond", env("C", "C H H H"), {1, 1, 1, 1, 2}},
        {"propyne", "C#C of CH3", env("C", "C=3 C"), {4, 4, 4, 73, 28}},
        {"propyne", "HC#", env("C", "C=3 H"), {4, 4, 4, 72, 28}},
        {"propyne", "H on CH3", on("H", env("C", "C H H H")), {5, 5, 5, 81, 21}},
        {"acetonitrile", "nitrile C", env("C", "C N"), {4, 4, 4, 24, 28}},
        {"acetonitrile", "CH3 next to the nitrile", env("C", "C H H H"), {1, 1, 1, 25, 2}},
        {"acetone", "C=O", env("C", "C C O"), {3, 3, 3, 5, 8}},
        {"acetaldehyde", "C=O", env("C", "C H O"), {3, 3, 3, 5, 8}},
        {"acetate", "carboxylate C", env("C", "C O O"), {3, 3, 41, 5, 8}},
        {"acetic_acid", "acid C", env("C", "C O O"), {3, 3, 3, 5, 8}},
        {"acetamidinium", "amidinium C", env("C", "C N N"), {2, 2, 57, 8, 8}},
        {"guanidinium", "guanidinium C", env("C"), {2, 2, 57, 8, 8}},
        {"acetamidine", "amidine C", env("C", "C N N"), {2, 2, 3, 9, 8}},
        {"acetone_imine", "imine C", env("C", "C C N"), {2, 2, 3, 10, 8}},
        {"thioacetone", "C=S", env("C", "C C S"), {3, 3, 3, 10, 5}},
        {"thioacetate", "thiocarboxylate C", env("C", "C S S"), {3, 3, 41, 10, 5}},
        {"dimethoxymethane", "acetal C", env("C", "H H O O"), {1, 1, 1, 21, 2}},
        {"methyl_vinyl_ketone", "C=C next to C=O", env("C", "C C=2 H"), {2, 2, 2, 10, 5}},
    });
}

TEST(FullTyping, Isonitrile)
{
    // Drawn without charges: the carbon has one attachment, a triple bond to
    // nitrogen (sp rule 1); the nitrogen two attachments and a triple bond.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::Mol m = testmol::load_mol("methyl_isocyanide");
    for (auto& at : m.atoms)
        at.charge = 0;
    // The charges are cleared in the molecule before it is added, because adding is what applies
    // the charge rule; clearing them later would leave the charged types in the store.
    testmol::add_to_store(a, m);
    run(a, Path::Full);
    // Taking the first element relies on the selector finding an atom. The indices are used again
    // for the second store, which works because the same molecule is added there in the same order
    // to an empty store.
    const int c = picked(a, env("C", "N"))[0];
    const int n = picked(a, env("N"))[0];
    // The parentheses around Types are needed: the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ(testmol::types(a, c), (Types{85, 4, 60, 0, 28}));
    EXPECT_EQ(testmol::types(a, n), (Types{68, 10, 61, 0, 0}));

    // With the charges of the file the carbon is the negative carbon type 48
    // (rule C3) and the nitrogen has no OPLSAA type (the field has none for
    // an isonitrile); MMFF94 keeps its isonitrile carbon, however the charges
    // are written.
    StoreFixture s2;
    testmol::add_to_store(*s2.atom, testmol::load_mol("methyl_isocyanide"));
    run(*s2.atom, Path::Full);
    // Compared with the uncharged drawing, the carbon changes in TKF (85 to 48), MM3 (4 to 0) and
    // OPLSUA (28 to 0), while MMFF94 stays at 60. The nitrogen keeps all five types.
    EXPECT_EQ(testmol::types(*s2.atom, c), (Types{48, 0, 60, 0, 0}));
    EXPECT_EQ(testmol::types(*s2.atom, n), (Types{68, 10, 61, 0, 0}));
}

// Nitrogen depends on more than its own bonds: charge, ring membership and the group next to it
// all count. A nitrogen bearing two hydrogens and a carbon is TKF 8 in methylamine but 9 in
// aniline and acetamide.
TEST(FullTyping, Nitrogen)
{
    // Azide's three nitrogens are told apart by their neighbour lists alone: one double-bonded
    // nitrogen, two of them, or a carbon and a nitrogen. In guanidinium the drawn double bond
    // still shows in TKF (41 against 9), whereas MMFF94 gives 56 to all three nitrogens.
    // Acetamidinium behaves the same way with 55 for both, although neutral acetamidine has 9 and
    // 40. In five-membered rings MMFF94 39 goes to the nitrogen carrying hydrogen and 66 to the
    // one without.
    check({
        {"acetonitrile", "nitrile N", env("N"), {10, 10, 42, 70, 29}},
        {"methyl_azide", "terminal N (charged -1)", env("N", "N=2"), {37, 37, 47, 0, 0}},
        {"methyl_azide", "central N (charged +1)", env("N", "N=2 N=2"), {37, 46, 53, 0, 0}},
        {"methyl_azide", "N bound to carbon", env("N", "C N"), {37, 37, 9, 57, 0}},
        {"pyridine", "N", env("N"), {37, 37, 38, 60, 0}},
        {"pyrimidine", "N", env("N"), {37, 37, 38, 60, 0}},
        {"acetone_oxime", "oxime N", env("N"), {37, 108, 9, 57, 0}},
        {"acetone_imine", "imine N", env("N"), {37, 37, 9, 57, 0}},
        {"acetamidine", "amidine =N", env("N", "C=2 H"), {37, 37, 9, 57, 0}},
        {"acetamidine", "amidine NH2", env("N", "C H H"), {9, 8, 40, 57, 0}},
        {"pyrrole", "N", env("N"), {9, 40, 39, 58, 0}},
        {"imidazole", "N1 (N-H)", env("N", "C C H"), {9, 40, 39, 58, 0}},
        {"imidazole", "N3", env("N", "C C"), {37, 37, 66, 59, 0}},
        {"thiazole", "N", env("N"), {37, 37, 66, 59, 0}},
        {"oxazole", "N", env("N"), {37, 37, 66, 59, 0}},
        {"nitromethane", "nitro N", env("N"), {45, 46, 45, 93, 0}},
        {"methyl_nitrate", "nitrate N", env("N"), {45, 45, 45, 93, 0}},
        // Pyridinium by the pyridinium rule; the N-oxide nitrogen, which has
        // one ring double bond and one oxygen of one attachment, is decided
        // by rule T3 before the pyridinium rule is reached.
        {"pyridinium", "N", env("N"), {41, 111, 58, 61, 0}},
        {"pyridine_n_oxide", "N (rule T3)", env("N"), {41, 143, 69, 56, 0}},
        {"acetamide", "amide N", env("N"), {9, 9, 10, 55, 0}},
        {"n_methylacetamide", "amide N", env("N"), {9, 9, 10, 55, 0}},
        {"methanesulfonamide", "sulfonamide N", env("N"), {9, 155, 43, 71, 0}},
        {"aniline", "aniline N", env("N"), {9, 8, 40, 54, 0}},
        {"methylamine", "amine N", env("N"), {8, 8, 8, 53, 0}},
        {"trimethylamine", "amine N", env("N"), {8, 8, 8, 53, 0}},
        {"guanidinium", "=N", env("N", "C=2 H H"), {41, 110, 56, 57, 0}},
        {"guanidinium", "NH2", env("N", "C=1 H H"), {9, 37, 56, 57, 0}},
        {"acetamidinium", "=N", env("N", "C=2 H H"), {37, 37, 55, 57, 0}},
        {"acetamidinium", "NH2", env("N", "C=1 H H"), {9, 37, 55, 57, 0}},
        {"tetramethylammonium", "quaternary N", env("N"), {41, 39, 34, 56, 0}},
        {"methylammonium", "ammonium N", env("N"), {41, 39, 34, 56, 0}},
        {"trimethylamine_oxide", "amine oxide N", env("N"), {41, 39, 68, 56, 0}},
    });
}

// These rows check when two oxygens on one centre are treated as equal although one is drawn
// double-bonded and the other single-bonded, and when they are kept apart.
TEST(FullTyping, Oxygen)
{
    // Acetate's two oxygens share all five types, while those of acetic acid are TKF 7 and 6.
    // Dimethyl phosphate lies in between: both are TKF 66, but MM3 is 7 for the double bond and 47
    // for the single one. A selector describes the complete neighbour list: in methyl nitrate "N"
    // picks the two terminal oxygens and leaves out the ester oxygen, which needs "C N".
    check({
        {"acetone", "O", env("O"), {7, 7, 7, 49, 0}},
        {"acetamide", "amide O", env("O"), {7, 7, 7, 49, 0}},
        {"methyl_acetate", "ester C=O", env("O", "C=2"), {7, 78, 7, 49, 0}},
        {"acetic_acid", "acid C=O", env("O", "C=2"), {7, 77, 7, 49, 0}},
        {"methyl_vinyl_ketone", "enone O", env("O"), {7, 81, 7, 49, 0}},
        {"acetate", "both O", env("O"), {66, 47, 32, 50, 0}},
        {"nitromethane", "both O", env("O"), {43, 7, 32, 94, 0}},
        {"methyl_nitrate", "N=O and N-O-", env("O", "N"), {43, 7, 32, 94, 0}},
        {"methyl_nitrate", "ester O", env("O", "C N"), {6, 75, 6, 48, 0}},
        {"dimethyl_sulfone", "O", env("O"), {7, 7, 32, 80, 0}},
        {"methanesulfonamide", "O", env("O"), {7, 7, 32, 80, 0}},
        {"dimethyl_sulfoxide", "O", env("O"), {7, 7, 7, 79, 0}},
        {"water", "O", env("O"), {6, 6, 70, 51, 16}},
        {"methanol", "O", env("O"), {6, 6, 6, 44, 0}},
        {"phenol", "O", env("O"), {6, 41, 6, 44, 0}},
        {"acetic_acid", "hydroxyl O (carbon in slot 0)", env("O", "C H"), {6, 75, 6, 46, 0}},
        {"acetone_oxime", "oxime O", env("O"), {6, 145, 6, 44, 0}},
        {"dimethyl_ether", "O", env("O"), {6, 6, 6, 47, 0}},
        {"methyl_acetate", "ester O", env("O", "C C"), {6, 75, 6, 47, 0}},
        {"dimethoxymethane", "acetal O", env("O"), {6, 6, 6, 48, 0}},
        {"oxirane", "O", env("O"), {6, 49, 6, 0, 0}},
        {"furan", "O", env("O"), {6, 41, 59, 47, 0}},
        {"trimethylamine_oxide", "O-", env("O"), {66, 7, 32, 50, 0}},
        {"pyridine_n_oxide", "O-", env("O"), {66, 7, 32, 50, 0}},
        {"trimethyl_phosphate", "P=O", env("O", "P=2"), {7, 7, 32, 50, 0}},
        {"trimethyl_phosphate", "P-O-C", env("O", "C P"), {6, 159, 6, 47, 0}},
        {"dimethyl_phosphate", "P=O", env("O", "P=2"), {66, 7, 32, 50, 0}},
        {"dimethyl_phosphate", "P-O-", env("O", "P=1"), {66, 47, 32, 50, 0}},
        {"p_benzoquinone", "O", env("O"), {7, 81, 7, 49, 0}},
    });
}

TEST(FullTyping, OxygenSpecialCases)
{
    // Four separate fragments share one store, spaced 5 A apart along x and joined by no bonds.
    // The bond list and the checks below use store-wide atom numbers, so inserting an atom shifts
    // those that follow.
    StoreFixture s;
    Atom& a = *s.atom;
    // Hydroxide (stored 42, one attachment, a hydrogen), an oxonium oxygen,
    // carbon monoxide, and an oxygen of a stored type that no rule retypes.
    testmol::Mol m{{{"O", 0, 0, 0, -1}, {"H", 0.96, 0, 0},                       // 0-1
                    {"O", 5, 0, 0}, {"H", 5.96, 0, 0}, {"H", 4.7, 0.9, 0},
                    {"H", 4.7, -0.5, 0.8},                                        // 2-5
                    {"C", 10, 0, 0}, {"O", 11.13, 0, 0},                          // 6-7
                    {"O", 15, 0, 0}, {"H", 15.96, 0, 0}},                         // 8-9
                   {{0, 1, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}, {6, 7, 3}, {8, 9, 1}}};
    testmol::add_to_store(a, m);
    // The type is cleared after the molecule is added, since adding assigns one, and before
    // typing, which reads the stored value to choose its rule.
    a.set_tkf_type(8, 0);
    run(a, Path::Full);
    EXPECT_EQ(testmol::types(a, 0), (Types{42, 47, 35, 52, 0})) << "hydroxide";
    // Three single bonds and one triple bond both sum to 3, which is why the oxonium oxygen and
    // the one in carbon monoxide expect the same five types.
    EXPECT_EQ(testmol::types(a, 2), (Types{79, 163, 49, 89, 0})) << "oxonium";
    // Carbon monoxide's oxygen has bond-order sum 3, so rule O2 decides
    // before the triple-bond step of rule O4 is reached.
    EXPECT_EQ(testmol::types(a, 7), (Types{79, 163, 49, 89, 0})) << "carbon monoxide";
    // TKF stays at the 0 set above, while MM3 and MMFF94 still hold the 6 they were given when the
    // atom was made.
    EXPECT_EQ(testmol::types(a, 8), (Types{0, 6, 6, 0, 0})) << "no rule for stored type 0";
}

// For these elements the number and kind of attachments do most of the work, and often only one or
// two of the five fields react to a change.
TEST(FullTyping, BoronPhosphorusSulfurHalogens)
{
    // Thiol and sulfide sulfur differ in OPLSAA alone (68 and 69). Oxidation raises TKF from 15 in
    // the sulfide to 17 in the sulfoxide and 18 in the sulfone. In thioacetate MMFF94 gives both
    // sulfurs 72, yet TKF still follows the drawn bonds with 38 and 15. Phosphorus keeps TKF 25
    // from the phosphine to the phosphates, and MM3 moves from 25 to 153.
    check({
        {"trimethylborane", "B", env("B"), {26, 26, 105, 0, 0}},
        {"tetramethylborate", "B", env("B"), {27, 27, 106, 0, 0}},
        {"trimethylphosphine", "P", env("P"), {25, 25, 26, 66, 30}},
        {"trimethyl_phosphate", "P", env("P"), {25, 153, 25, 66, 30}},
        {"dimethyl_phosphate", "P", env("P"), {25, 153, 25, 66, 30}},
        {"methanethiol", "thiol S", env("S"), {15, 15, 15, 68, 0}},
        {"dimethyl_sulfide", "S", env("S"), {15, 15, 15, 69, 0}},
        {"thiophene", "S", env("S"), {15, 42, 44, 69, 0}},
        {"thiazole", "S", env("S"), {15, 42, 44, 69, 0}},
        {"dimethyl_sulfoxide", "S", env("S"), {17, 17, 17, 77, 0}},
        {"dimethyl_sulfone", "S", env("S"), {18, 18, 18, 78, 0}},
        {"methanesulfonamide", "S", env("S"), {18, 154, 18, 78, 0}},
        {"thioacetone", "thioketone S", env("S"), {38, 74, 16, 69, 0}},
        {"thioacetate", "C=S", env("S", "C=2"), {38, 74, 72, 69, 0}},
        {"thioacetate", "C-S-", env("S", "C=1"), {15, 15, 72, 69, 0}},
        {"chloromethane", "Cl", env("Cl"), {12, 12, 12, 63, 25}},
        {"fluoromethane", "F", env("F"), {11, 11, 11, 62, 24}},
        {"bromomethane", "Br", env("Br"), {13, 13, 13, 64, 26}},
        {"iodomethane", "I", env("I"), {14, 14, 14, 65, 27}},
    });
}

TEST(FullTyping, InlineElementCases)
{
    // Unlike Row, a case carries its molecule with it and names the atom under test by its index
    // in that molecule, so no selector is involved.
    struct Case {
        const char* what;
        testmol::Mol mol;
        int atom;
        Types expected;
    };
    // An atom is written as symbol, x, y, z and charge, and trailing values may be left out; a
    // bond is two indices and an order. Bonding decides many of these cases: a lone chlorine is
    // TKF 82, one between two aluminiums 74, and one with four oxygens has MMFF94 77. Free sodium
    // has MMFF94 93, but bound to water through a bond of order 9 it has 303 like its other
    // fields, and the water oxygen keeps the types of plain water.
    const std::vector<Case> cases = {
        // Ions drawn without charges (their stored types are the element's):
        // the halide ions of the OPLS files; neither has a fluoride ion.
        {"chloride", {{{"Cl"}}, {}}, 0, {82, 12, 90, 90, 31}},
        {"fluoride", {{{"F"}}, {}}, 0, {81, 11, 89, 0, 0}},
        {"bromide", {{{"Br"}}, {}}, 0, {83, 13, 91, 91, 32}},
        {"iodide", {{{"I"}}, {}}, 0, {84, 14, 103, 92, 33}},
        // A chloride read with its charge takes the same types.
        {"chloride with charge", {{{"Cl", 0, 0, 0, -1}}, {}}, 0, {82, 12, 90, 90, 31}},
        {"perchlorate Cl",
         {{{"Cl"}, {"O", 1.4}, {"O", -1.4}, {"O", 0, 1.4}, {"O", 0, 0, 1.4, -1}},
          {{0, 1, 2}, {0, 2, 2}, {0, 3, 2}, {0, 4, 1}}},
         0,
         {12, 12, 77, 63, 25}},
        {"bridging Cl", {{{"Cl"}, {"Al", 2.1}, {"Al", -2.1}}, {{0, 1, 1}, {0, 2, 1}}}, 0,
         {74, 12, 12, 63, 25}},
        {"silane Si", {{{"Si"}, {"H", 1.5}, {"H", -1.5}, {"H", 0, 1.5}, {"H", 0, -1.5}},
                       {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}},
         0, {19, 19, 19, 88, 0}},
        {"tin", {{{"Sn"}, {"C", 2.1}}, {{0, 1, 1}}}, 0, {32, 32, 104, 0, 0}},
        {"selenide Se", {{{"Se"}, {"C", 1.9}, {"C", -1.9}}, {{0, 1, 1}, {0, 2, 1}}}, 0,
         {34, 34, 114, 0, 0}},
        {"selone Se", {{{"Se"}, {"C", 1.8}}, {{0, 1, 2}}}, 0, {39, 34, 116, 0, 0}},
        {"AlCl3 Al", {{{"Al"}, {"Cl", 2.1}, {"Cl", -2.1}, {"Cl", 0, 2.1}}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}},
         0, {44, 0, 112, 0, 0}},
        {"phosphaalkene P", {{{"P"}, {"C", 1.7}, {"C", -1.8}}, {{0, 1, 2}, {0, 2, 1}}}, 0,
         {67, 25, 75, 67, 30}},
        {"PF5 P",
         {{{"P"}, {"F", 1.6}, {"F", -1.6}, {"F", 0, 1.6}, {"F", 0, -1.6}, {"F", 0, 0, 1.6}},
          {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}}},
         0,
         {47, 60, 25, 67, 30}},
        {"free sodium", {{{"Na"}}, {}}, 0, {303, 303, 93, 303, 303}},
        {"free iron", {{{"Fe"}}, {}}, 0, {312, 312, 87, 312, 0}},
        {"free zinc", {{{"Zn"}}, {}}, 0, {316, 316, 95, 0, 0}},
        {"free copper", {{{"Cu"}}, {}}, 0, {315, 315, 98, 0, 0}},
        {"free magnesium", {{{"Mg"}}, {}}, 0, {304, 304, 99, 304, 304}},
        {"sodium bound to water",
         {{{"Na"}, {"O", 2.3}, {"H", 2.9, 0.8}, {"H", 2.9, -0.8}},
          {{1, 2, 1}, {1, 3, 1}, {0, 1, 9}}},
         0,
         {303, 303, 303, 303, 303}},
        {"water bound to sodium",
         {{{"Na"}, {"O", 2.3}, {"H", 2.9, 0.8}, {"H", 2.9, -0.8}},
          {{1, 2, 1}, {1, 3, 1}, {0, 1, 9}}},
         1,
         {6, 6, 70, 51, 16}},
        {"helium keeps its types", {{{"He"}}, {}}, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        StoreFixture s;
        testmol::add_to_store(*s.atom, c.mol);
        run(*s.atom, Path::Full);
        // Both sides are turned into text so that a failure shows all five types at once.
        EXPECT_EQ(testmol::to_string(testmol::types(*s.atom, c.atom)),
                  testmol::to_string(c.expected))
            << c.what;
    }
}

TEST(FullTyping, OtherMetalKeepsItsMmffType)
{
    // Two unbonded nickel atoms differ only in their stored MMFF94 type. The value 77 survives
    // typing, while 0 counts as unset and is replaced by the TKF type, 314. The other four fields
    // come out the same for both.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, {{{"Ni"}, {"Ni", 5}}, {}});
    a.set_mmff_type(0, 77);
    a.set_mmff_type(1, 0);
    run(a, Path::Full);
    EXPECT_EQ(testmol::types(a, 0), (Types{314, 314, 77, 314, 0}));
    EXPECT_EQ(testmol::types(a, 1), (Types{314, 314, 314, 314, 0}));
}

TEST(FullTyping, FramePassesOverFixedAndSpecialAtoms)
{
    // Two ways of being passed over are tested side by side: atom 0 is protected by a flag, atom 1
    // by its stored TKF type of 101 and without any flag. Both get values that ordinary typing of
    // ethane would not leave in place.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("ethane"));
    a.set_atomtype(0, 40, 41, 42, 43, 44);
    a.set_flags(0, atomflag::FIXED_TYPE);
    a.set_atomtype(1, 101, 1, 2, 3, 4);
    // The type read by get_type is held apart from the five. 999 matches none of them, so a pass
    // that rewrote it from any of them would be noticed. It is set after set_atomtype so that it
    // is the last value written.
    a.set_type(1, 999);
    run(a, Path::Full);
    EXPECT_EQ(testmol::types(a, 0), (Types{40, 41, 42, 43, 44})) << "fixed type";
    EXPECT_EQ(testmol::types(a, 1), (Types{101, 1, 2, 3, 4})) << "stored TKF 101";
    EXPECT_EQ(a.get_type(1), 999) << "not even rewritten";

    // Without the flag the atom is retyped.
    a.clear_flags(0, atomflag::FIXED_TYPE);
    // The stored TKF type is an input to the rules, so the artificial 40 is replaced by an
    // ordinary carbon type before the second run.
    a.set_tkf_type(0, 1);
    run(a, Path::Full);
    EXPECT_EQ(testmol::types(a, 0)[0], 1);
}

TEST(FullTyping, SpecialHydrogenAndCarbonTypes)
{
    // Some stored TKF types steer the typing instead of being worked out anew. Three of them are
    // planted on ethane, two on hydrogens and one on a carbon, and each must survive the run.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("ethane"));
    // The hydrogens are picked while the molecule is still plain; their indices stay valid because
    // typing changes types and not the order of atoms.
    const std::vector<int> hs = picked(a, env("H"));
    a.set_tkf_type(hs[0], 60);
    a.set_tkf_type(hs[1], 36);
    a.set_opls_type(hs[1], 77);
    a.set_tkf_type(0, 49);
    run(a, Path::Full);
    // Type 60 changes MM3 to 200 and leaves the other fields as on a normal alkane hydrogen: 5, 29
    // and 21.
    EXPECT_EQ(testmol::types(a, hs[0]), (Types{60, 200, 5, 29, 21}));
    // Nothing in the test sets this flag, so typing has to raise it for the hydrogen of type 60.
    EXPECT_TRUE(a.get_flags(hs[0]) & atomflag::JOIN_POINT);
    // The OPLSAA value 77 was stored beforehand and has to come through unchanged, whereas MMFF94
    // is set to 107.
    EXPECT_EQ(testmol::types(a, hs[1]), (Types{36, 36, 107, 77, 21}));
    // A carbon stored as 49 keeps that type and ends with 0 in all the other fields, including MM3
    // and MMFF94, which began with the element's default.
    EXPECT_EQ(testmol::types(a, 0), (Types{49, 0, 0, 0, 0}));
}

TEST(FullTyping, BridgingAndLonelyHydrogens)
{
    StoreFixture s;
    Atom& a = *s.atom;
    // B-H-B bridge, a hydrogen on silicon and a free hydrogen.
    testmol::add_to_store(a, {{{"B"}, {"H", 1.3}, {"B", 2.6}, {"Si", 8}, {"H", 9.5}, {"H", 20}},
                              {{0, 1, 1}, {1, 2, 1}, {3, 4, 1}}});
    // A recognisable value is stored so that the check can tell a kept OPLSAA type from one
    // written by a rule.
    a.set_opls_type(1, 33);
    run(a, Path::Full);
    // Two boron neighbours make this hydrogen TKF 70. MM3 and MMFF94 remain 5, and the planted 33
    // is still there.
    EXPECT_EQ(testmol::types(a, 1), (Types{70, 5, 5, 33, 0}));
    // A hydrogen on silicon and one with no neighbour at all give the same result: the default 5
    // in three fields and no type in either OPLS field.
    EXPECT_EQ(testmol::types(a, 4), (Types{5, 5, 5, 0, 0}));
    EXPECT_EQ(testmol::types(a, 5), (Types{5, 5, 5, 0, 0}));
}

TEST(FullTyping, CarbonylLigandOnAMetal)
{
    // C#O bound to iron: the oxygen stored as 46, the carbon gets TKF 63.
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, {{{"C"}, {"O", 1.13}, {"Fe", -1.8}}, {{0, 1, 3}, {0, 2, 9}}});
    // The carbon's type depends on the type stored on its oxygen, so 46 has to be in place before
    // the run.
    a.set_tkf_type(1, 46);
    run(a, Path::Full);
    EXPECT_EQ(testmol::types(a, 0)[0], 63);
    // The bond of order 9 makes the iron count as coordinated, giving MMFF94 312; a free iron atom
    // gets 87 in that field.
    EXPECT_EQ(testmol::types(a, 2), (Types{312, 312, 312, 312, 0})) << "coordinated iron";
}
