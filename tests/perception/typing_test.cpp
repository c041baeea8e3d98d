// The typing driver, quick typing, the type conversions, and the stability of
// typing under retyping and renumbering.
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "typing_support.h"

#include <gtest/gtest.h>

using namespace typingtest;
using testmol::Mol;
using testmol::Types;

namespace {

Types typed_atom(const Mol& m, int atom, Path path)
{
    StoreFixture s;
    testmol::add_to_store(*s.atom, m);
    run(*s.atom, path);
    return testmol::types(*s.atom, atom);
}

// A carbon-only skeleton drawn without hydrogens.
Mol propene_skeleton()
{
    return {{{"C"}, {"C", 1.3}, {"C", 2.1, 1.2}}, {{0, 1, 2}, {1, 2, 1}}};
}

}  // namespace

// ---------------------------------------------------------------- quick typing

TEST(QuickTyping, EdgeCases)
{
    struct Case {
        const char* what;
        Mol mol;
        int atom;
        Types expected;
    };
    const Mol neopentane{{{"C"}, {"C", 1.5}, {"C", -1.5}, {"C", 0, 1.5}, {"C", 0, 0, 1.5}},
                         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}};
    const Mol ketene_o_first{{{"C"}, {"O", 1.2}, {"C", -1.3}}, {{0, 1, 2}, {0, 2, 2}}};
    const Mol ketene_c_first{{{"C"}, {"O", 1.2}, {"C", -1.3}}, {{0, 2, 2}, {0, 1, 2}}};
    const Mol nitrile{{{"C"}, {"N", 1.16}, {"C", -1.5}}, {{0, 1, 3}, {0, 2, 1}}};
    const Mol cyclopropane{{{"C"}, {"C", 1.5}, {"C", 0.75, 1.3}}, {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}}};
    const Mol nitro{{{"N"}, {"O", 1.2}, {"O", -0.6, 1}, {"C", -0.6, -1.3}},
                    {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}}};
    const std::vector<Case> cases = {
        {"quaternary carbon without hydrogens", neopentane, 0, {1, 1, 1, 1, 4}},
        {"bare carbon", {{{"C"}}, {}}, 0, {1, 1, 1, 1, 2}},
        {"propene CH2 end", propene_skeleton(), 0, {2, 2, 2, 10, 5}},
        {"propene middle", propene_skeleton(), 1, {2, 2, 2, 10, 6}},
        {"propene methyl", propene_skeleton(), 2, {1, 1, 1, 1, 1}},
        {"ketene carbon, C=O first", ketene_o_first, 0, {4, 4, 4, 4, 0}},
        {"ketene carbon, C=C first", ketene_c_first, 0, {4, 4, 4, 4, 0}},
        {"nitrile carbon", nitrile, 0, {85, 4, 4, 4, 28}},
        {"nitrile nitrogen", nitrile, 1, {10, 10, 42, 70, 29}},
        {"cyclopropane carbon", cyclopropane, 0, {22, 22, 22, 28, 2}},
        {"nitro oxygen bound by a single bond", nitro, 2, {42, 6, 32, 44, 11}},
        {"nitro oxygen bound by a double bond", nitro, 1, {7, 7, 7, 49, 13}},
        {"hydrogen bound to two atoms", {{{"H"}, {"B", 1.3}, {"B", -1.3}}, {{0, 1, 1}, {0, 2, 1}}},
         0, {79, 5, 5, 29, 21}},
        {"hydrogen without neighbours", {{{"H"}}, {}}, 0, {5, 5, 5, 29, 21}},
        {"hydrogen on sulfur", {{{"H"}, {"S", 1.3}}, {{0, 1, 1}}}, 0, {23, 23, 23, 38, 23}},
        {"chlorine", {{{"Cl"}, {"C", 1.8}}, {{0, 1, 1}}}, 0, {12, 12, 12, 63, 25}},
        {"iron", {{{"Fe"}}, {}}, 0, {312, 312, 87, 312, 0}},
        {"zinc (any other element)", {{{"Zn"}}, {}}, 0, {316, 316, 316, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testmol::to_string(typed_atom(c.mol, c.atom, Path::Quick)),
                  testmol::to_string(c.expected))
            << c.what;
}

TEST(QuickTyping, StoredTypesDecide)
{
    StoreFixture s;
    Atom& a = *s.atom;
    // A cyclopropane carbon already stored as 22 keeps TKF 22 and gets MM3 1
    // and MMFF94 1; a noble gas (TKF 0) and a fixed-type atom are untouched;
    // a selenium with an MMFF94 type and single bonds ends with 0 and 0; a
    // boron stored as 26 with four neighbours becomes 27.
    testmol::add_to_store(a, {{{"C"}, {"C", 1.5}, {"C", 0.75, 1.3}, {"He", 9}, {"C", 20},
                               {"Se", 30}, {"C", 31.9}, {"B", 40}, {"C", 41.6}, {"C", 38.4},
                               {"C", 40, 1.6}, {"C", 40, -1.6}},
                              {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {5, 6, 1}, {7, 8, 1}, {7, 9, 1},
                               {7, 10, 1}, {7, 11, 1}}});
    a.set_tkf_type(0, 22);
    a.set_atomtype(4, 7, 8, 9, 10, 11);
    a.set_flags(4, atomflag::FIXED_TYPE);
    a.set_mmff_type(5, 34);
    run(a, Path::Quick);
    EXPECT_EQ(testmol::types(a, 0), (Types{22, 1, 1, 1, 2}));
    EXPECT_EQ(testmol::types(a, 3), (Types{0, 0, 0, 0, 0}));
    EXPECT_EQ(testmol::types(a, 4), (Types{7, 8, 9, 10, 11}));
    EXPECT_EQ(testmol::types(a, 5)[1], 0);
    EXPECT_EQ(testmol::types(a, 5)[2], 0);
    EXPECT_EQ(testmol::types(a, 7), (Types{27, 27, 106, 0, 0}));
}

// ---------------------------------------------------------------- the driver

TEST(TypingDriver, ChoosesQuickOrFull)
{
    // Quick and full typing give a saturated carbon different OPLSUA types
    // (quick: by its missing hydrogens, 4 for none; full: 2), and water's
    // oxygen OPLSUA 11 only from quick typing: the fields tell which ran.
    StoreFixture s;
    Mol ethane = testmol::load_mol("ethane");
    auto carbon_oplsua = [](const Mol& m) { return typed_atom(m, 0, Path::Driver)[4]; };

    EXPECT_EQ(carbon_oplsua(testmol::load_mol("methane")), 2) << "one carbon: full";
    Mol bare{{{"C"}, {"C", 1.5}}, {{0, 1, 1}}};
    EXPECT_EQ(carbon_oplsua(bare), 1) << "no hydrogens: quick (h = 3)";

    // Ethane with four of its six hydrogens: 4 < 2 (2 - 1) is false: full.
    Mol four = ethane;
    std::vector<int> hs;
    for (std::size_t i = 0; i < four.atoms.size(); ++i)
        if (four.atoms[i].symbol == "H")
            hs.push_back(static_cast<int>(i));
    auto drop_hydrogens = [](Mol m, std::vector<int> drop) {
        Mol out;
        std::vector<int> map(m.atoms.size(), -1);
        for (std::size_t i = 0; i < m.atoms.size(); ++i)
            if (std::find(drop.begin(), drop.end(), static_cast<int>(i)) == drop.end()) {
                map[i] = static_cast<int>(out.atoms.size());
                out.atoms.push_back(m.atoms[i]);
            }
        for (auto b : m.bonds)
            if (map[b.a] >= 0 && map[b.b] >= 0)
                out.bonds.push_back({map[b.a], map[b.b], b.order});
        return out;
    };
    EXPECT_EQ(carbon_oplsua(drop_hydrogens(ethane, {hs[0], hs[1]})), 2) << "nh 4: full";
    // With one hydrogen left (nh 1) quick typing runs: the carbon without
    // hydrogens lacks three (h = 3, OPLSUA 1; full typing would give 2).
    const Mol one = drop_hydrogens(ethane, {hs[0], hs[1], hs[2], hs[3], hs[4]});
    ASSERT_EQ(one.atoms[0].symbol, "C");
    EXPECT_EQ(carbon_oplsua(one), 1) << "nh 1: quick";

    EXPECT_EQ(typed_atom(testmol::load_mol("water"), 0, Path::Driver),
              (Types{6, 6, 70, 51, 16}))
        << "bonded hydrogens, no carbon: full alone";

    // No hydrogen and no carbon: quick then full. Quick typing clears a
    // boron's OPLSAA type (full keeps it) and full typing gives fluorine its
    // OPLSAA type.
    {
        StoreFixture bf;
        Atom& a = *bf.atom;
        testmol::add_to_store(a, {{{"B"}, {"F", 1.3}, {"F", -0.65, 1.1}, {"F", -0.65, -1.1}},
                                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}});
        a.set_opls_type(0, 77);
        a.typer->type();
        EXPECT_EQ(testmol::types(a, 0)[3], 0) << "quick typing ran";
        EXPECT_EQ(testmol::types(a, 1), (Types{11, 11, 11, 62, 24})) << "full typing ran";
    }

    // Nineteen atoms fall under the first test, twenty under the second: the
    // hexyl radical (one carbon with bond-order sum 3) is typed fully; with a
    // helium atom beside it (20 atoms) that carbon alone makes it quick.
    Mol hexane = testmol::load_mol("n_hexane");
    int terminalH = -1;
    for (std::size_t i = 0; i < hexane.atoms.size(); ++i)
        if (hexane.atoms[i].symbol == "H")
            terminalH = static_cast<int>(i);
    Mol hexyl = drop_hydrogens(hexane, {terminalH});
    ASSERT_EQ(hexyl.atoms.size(), 19u);
    EXPECT_EQ(carbon_oplsua(hexyl), 2) << "19 atoms: full";
    hexyl.atoms.push_back({"He", 30, 0, 0});
    EXPECT_EQ(carbon_oplsua(hexyl), 4) << "20 atoms: quick";
}

TEST(TypingDriver, EmptyStoreAndCurrentTypes)
{
    StoreFixture s;
    Atom& a = *s.atom;
    a.typer->type();  // nothing to do, nothing breaks
    EXPECT_EQ(a.get_natom(), 0);

    testmol::add_to_store(a, testmol::load_mol("acetone"));
    struct Field {
        int id;
        int index;  // into Types
    };
    for (Field f : {Field{1, 0}, Field{3, 1}, Field{7, 2}, Field{9, 3}, Field{8, 4}}) {
        s.ff->set_field(f.id);
        a.typer->type();
        for (int i = 0; i < a.get_natom(); ++i)
            EXPECT_EQ(a.get_type(i), testmol::types(a, i)[f.index]) << "field " << f.id;
    }
    // An unknown field leaves the current types alone.
    std::vector<int> before;
    for (int i = 0; i < a.get_natom(); ++i)
        before.push_back(a.get_type(i));
    s.ff->set_field(10);
    a.typer->set_atomtypes();
    for (int i = 0; i < a.get_natom(); ++i)
        EXPECT_EQ(a.get_type(i), before[i]);
}

// ---------------------------------------------------------------- stability

namespace {

const char* const kListed[] = {
    "benzene", "pyridine", "pyrimidine", "furan", "thiophene", "pyrrole", "imidazole",
    "imidazolium", "cyclopropane", "cyclopropanone", "cyclobutane", "cyclobutanone", "allene",
    "acetylene", "methyl_isocyanide", "acetone", "acetate", "acetamidinium", "acetamidine",
    "guanidinium", "ethane", "dimethoxymethane", "acetamide", "n_methylacetamide",
    "nitromethane", "methyl_nitrate", "pyridine_n_oxide", "trimethylamine_oxide",
    "dimethyl_sulfone", "methanesulfonamide", "trimethyl_phosphate", "dimethyl_phosphate",
    "chloromethane", "bromomethane", "iodomethane", "fluoromethane", "thiazole", "oxazole",
    "phenol", "aniline", "acetic_acid", "methyl_acetate", "water", "methanethiol",
    "thioacetate", "trimethylphosphine", "tetramethylborate", "naphthalene", "cubane",
};

std::vector<Types> all_types(const Atom& a)
{
    std::vector<Types> t;
    for (int i = 0; i < a.get_natom(); ++i)
        t.push_back(testmol::types(a, i));
    return t;
}

// Atoms whose types the rules themselves change on a second typing, because a
// rule reads a type the first typing wrote: (molecule, element, the atom's
// neighbour list as in env()).
struct Known {
    const char* mol;
    const char* el;
    const char* nbrs;
    const char* rule;
    bool driverToo;  // false where the driver types the molecule quickly
};
const Known kRetypeChanges[] = {
    // Oxide rules turn an N-oxide or phosphate O- (stored 42) into 66; the
    // next typing sends a one-attachment oxygen of type 66 through the
    // single-bond rules: (66, 69, ...) on nitrogen, (66, 7, ...) on phosphorus.
    // (The oxygens of nitro groups take their own types after every rule.)
    {"pyridine_n_oxide", "O", "N=1", "oxide rules, then single-bond rule 1", true},
    {"trimethylamine_oxide", "O", "N=1", "oxide rules, then single-bond rule 1", true},
    {"dimethyl_phosphate", "O", "P=1", "oxide rules, then single-bond rule 1", true},
    // The P=O oxygen becomes 66 only while its partner still has type 42.
    {"dimethyl_phosphate", "O", "P=2", "multiple-bond rule 1 reads the partner's type 42", true},
};

bool known_change(const char* mol, const Atom& a, int ia, Path path)
{
    for (const Known& k : kRetypeChanges)
        if (std::string(k.mol) == mol && env(k.el, k.nbrs)(a, ia) &&
            (path == Path::Full || k.driverToo))
            return true;
    return false;
}

}  // namespace

TEST(TypingStability, TypingAgainGivesTheSameTypes)
{
    for (const char* name : kListed) {
        for (Path path : {Path::Driver, Path::Full}) {
            StoreFixture s;
            Atom& a = *s.atom;
            testmol::add_to_store(a, testmol::load_mol(name));
            run(a, path);
            const std::vector<Types> first = all_types(a);
            run(a, path);
            const std::vector<Types> second = all_types(a);
            run(a, path);
            for (int i = 0; i < a.get_natom(); ++i) {
                EXPECT_EQ(testmol::types(a, i), second[i])
                    << name << " atom " << i << ": a third typing changes the second";
                if (known_change(name, a, i, path))
                    EXPECT_NE(first[i], second[i]) << name << " atom " << i << " listed but stable";
                else
                    EXPECT_EQ(testmol::to_string(first[i]), testmol::to_string(second[i]))
                        << name << " atom " << i << " (" << path_name(path) << ")";
            }
        }
    }
}

// Quick typing maps a four-ring carbon stored as 1 to 56, and one stored as
// 56 keeps TKF 56 with MM3 and MMFF94 1: quick typing alone is not stable on
// cubane. (The driver types complete cubane fully.)
TEST(TypingStability, QuickTypingIsNotStableOnRingCarbons)
{
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, testmol::load_mol("cubane"));
    run(a, Path::Quick);
    EXPECT_EQ(testmol::types(a, 0), (Types{56, 56, 20, 1, 2}));
    run(a, Path::Quick);
    EXPECT_EQ(testmol::types(a, 0), (Types{56, 1, 1, 1, 4}));
}

// Small aromatics and cage molecules carry all their hydrogens even with one
// hydrogen per carbon: the driver types them fully (aromatic MMFF94 types).
TEST(TypingDriver, CompleteSmallAromaticsAreTypedFully)
{
    struct Case { const char* mol; const char* el; const char* nbrs; int mmff; } cases[] = {
        {"benzene", "C", "C C H", 37},
        {"pyridine", "N", "C C", 38},
        {"pyridine", "C", "N C H", 37},
        {"thiophene", "S", "C C", 44},
        {"cubane", "C", "C C C H", 20},
    };
    for (const Case& c : cases) {
        StoreFixture s;
        Atom& a = *s.atom;
        testmol::add_to_store(a, testmol::load_mol(c.mol));
        a.typer->type();
        bool seen = false;
        for (int i = 0; i < a.get_natom(); ++i) {
            if (!env(c.el, c.nbrs)(a, i))
                continue;
            seen = true;
            EXPECT_EQ(a.get_mmff_type(i), c.mmff) << c.mol << " atom " << i;
        }
        EXPECT_TRUE(seen) << c.mol;
    }
}

TEST(TypingStability, RenumberingKeepsTypes)
{
    for (const char* name : kListed) {
        const Mol m = testmol::load_mol(name);
        StoreFixture ref;
        testmol::add_to_store(*ref.atom, m);
        ref.atom->typer->type();
        for (unsigned seed = 1; seed <= 6; ++seed) {
            const std::vector<int> perm = testmol::shuffled(static_cast<int>(m.atoms.size()), seed);
            StoreFixture s;
            testmol::add_to_store(*s.atom, testmol::renumbered(m, perm));
            s.atom->typer->type();
            for (std::size_t i = 0; i < m.atoms.size(); ++i) {
                const int j = perm[i];
                // Rule H5.6 d reads the sulfur's MMFF94 type of this pass (18)
                // only when the sulfur comes before the hydrogen; otherwise the
                // inner walk over its S=O bonds decides (23, 28, 28, 39, 22).
                if (std::string(name) == "methanesulfonamide" && m.atoms[i].symbol == "H" &&
                    env("H", "N")(*s.atom, j)) {
                    const int sulfur = picked(*s.atom, env("S"))[0];
                    const Types expected = sulfur < j ? Types{23, 23, 28, 38, 22}
                                                      : Types{23, 28, 28, 39, 22};
                    EXPECT_EQ(testmol::types(*s.atom, j), expected) << "H5.6 d";
                    continue;
                }
                // Multiple-bond rule 1 makes the P=O oxygen 66 when its O-
                // partner still has type 42, that is when the partner comes
                // after it; otherwise the partner is already 66 and it stays 7.
                if (std::string(name) == "dimethyl_phosphate" &&
                    env("O", "P=2")(*s.atom, j)) {
                    const int partner = picked(*s.atom, env("O", "P=1"))[0];
                    const Types expected = partner > j ? Types{66, 7, 32, 50, 0}
                                                       : Types{7, 7, 32, 50, 0};
                    EXPECT_EQ(testmol::types(*s.atom, j), expected) << "multiple-bond rule 1";
                    continue;
                }
                EXPECT_EQ(testmol::to_string(testmol::types(*s.atom, j)),
                          testmol::to_string(testmol::types(*ref.atom, static_cast<int>(i))))
                    << name << " atom " << i << " renumbered to " << j;
            }
        }
    }
}

// ---------------------------------------------------------------- conversions

TEST(TypeConversions, TkfToOther)
{
    StoreFixture s;
    const AtomTyper& t = *s.atom->typer;
    int mm3, mmff, opls, ua;
    t.tkf_to_other(301, mm3, mmff, opls, ua);
    EXPECT_EQ((std::array<int, 4>{mm3, mmff, opls, ua}), (std::array<int, 4>{301, 301, 301, 0}));
    t.tkf_to_other(20, mm3, mmff, opls, ua);
    EXPECT_EQ((std::array<int, 4>{mm3, mmff, opls, ua}), (std::array<int, 4>{0, 0, 0, 0}));
    t.tkf_to_other(40, mm3, mmff, opls, ua);
    EXPECT_EQ((std::array<int, 4>{mm3, mmff, opls, ua}), (std::array<int, 4>{50, 37, 7, 0}));

    for (int bad : {0, -1, 69, 86, 299, 400}) {
        testing::internal::CaptureStdout();
        t.tkf_to_other(bad, mm3, mmff, opls, ua);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ((std::array<int, 4>{mm3, mmff, opls, ua}), (std::array<int, 4>{0, 0, 0, 0}));
    }
}

// Every TKF type above 66 that typing writes converts, to the types full
// typing gives an atom of that type (79 and 85 in full typing's meaning).
TEST(TypeConversions, TkfToOtherCoversTheTypesTypingWrites)
{
    struct Case {
        int tkf;
        int mm3, mmff, opls;
    };
    StoreFixture s;
    const AtomTyper& t = *s.atom->typer;
    for (const Case& c : {Case{67, 25, 75, 67}, Case{68, 10, 61, 0}, Case{70, 5, 5, 29},
                          Case{74, 12, 12, 63}, Case{77, 37, 47, 0}, Case{79, 163, 49, 89},
                          Case{81, 11, 89, 0}, Case{82, 12, 90, 90}, Case{83, 13, 91, 91},
                          Case{84, 14, 103, 92}, Case{85, 4, 60, 0}}) {
        int mm3, mmff, opls, ua;
        testing::internal::CaptureStdout();
        t.tkf_to_other(c.tkf, mm3, mmff, opls, ua);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.tkf;
        EXPECT_EQ((std::array<int, 4>{mm3, mmff, opls, ua}),
                  (std::array<int, 4>{c.mm3, c.mmff, c.opls, 0}))
            << c.tkf;
    }
}

// Every type a TKF type converts to is one of the same element in its own
// field's parameter file, or none.
TEST(TypeConversions, TkfToOtherKeepsTheElement)
{
    StoreFixture s;
    load_startup_parameters(s.ff.get(), s.params.get(), ".");
    const AtomTyper& t = *s.atom->typer;
    const Atom_k& k = *s.params->atom_k;
    int checked = 0;
    for (int tkf = 1; tkf <= 85; ++tkf) {
        const std::string element = k.get_typename(tkf, ffid::TKF);
        if (element.empty() || tkf == 20)
            continue;
        int mm3, mmff, opls, ua;
        testing::internal::CaptureStdout();
        t.tkf_to_other(tkf, mm3, mmff, opls, ua);
        if (!testing::internal::GetCapturedStdout().empty())
            continue;  // a type typing never writes
        for (const auto& [field, type] : {std::pair<int, int>{ffid::MM3, mm3},
                                          {ffid::MMFF94, mmff}, {ffid::OPLSAA, opls}})
            if (type != 0) {
                EXPECT_EQ(k.get_typename(type, field), element)
                    << "TKF " << tkf << " field " << field << " type " << type;
                ++checked;
            }
    }
    EXPECT_GT(checked, 100);
}

TEST(TypeConversions, MmffToOther)
{
    StoreFixture s;
    const AtomTyper& t = *s.atom->typer;
    int tkf, mm3, opls, ua;
    struct Case {
        int mmff, tkf;
    };
    // 32 (a delocalised anion oxygen) gives TKF 66; 0 the lone pair 20; the
    // first pair wins for 9 and 16; 10 is in no pair: the symbol's default.
    for (Case c : {Case{32, 66}, Case{0, 20}, Case{9, 9}, Case{16, 16}, Case{37, 40},
                   Case{110, 48}, Case{10, t.get_generic_tkf("O")}}) {
        t.mmff_to_other("O", c.mmff, tkf, mm3, opls, ua);
        EXPECT_EQ(tkf, c.tkf) << "MMFF94 " << c.mmff;
        EXPECT_EQ(mm3, t.get_generic_mm3("O"));
        EXPECT_EQ(opls, t.get_generic_opls("O"));
        EXPECT_EQ(ua, t.get_generic_oplsua("O"));
    }
    // An atom made by MMFF94 type 32 is that oxygen in TKF too.
    Atom& a = *s.atom;
    a.make_typed_atom(32, 7, 0, 0, 0, "O");
    EXPECT_EQ(a.get_tkf_type(0), 66);
}

TEST(TypeConversions, ChargeRule)
{
    StoreFixture s;
    const AtomTyper& t = *s.atom->typer;
    struct Case {
        const char* sym;
        int charge;
        bool ok;
        int tkf, mmff;
    };
    for (const Case& c : {Case{"C", 1, true, 30, -1}, Case{"C", -1, true, 48, -1},
                          Case{"N", 1, true, 41, 34}, Case{"N", -1, true, 77, 76},
                          Case{"O", 1, true, 46, 49}, Case{"O", -1, true, 42, 32},
                          Case{"F", -1, true, 81, 89}, Case{"Cl", -1, true, 82, 90},
                          Case{"Br", -1, true, 83, 91}, Case{"I", -1, true, 84, 103},
                          Case{"F", 1, false, -1, -1}, Case{"N", 2, false, -1, -1},
                          Case{"Na", 1, false, -1, -1}, Case{"O", 0, false, -1, -1},
                          Case{"CL", -1, false, -1, -1}}) {
        int tkf = 5, mmff = 5;
        EXPECT_EQ(t.get_charge_type(c.sym, c.charge, tkf, mmff), c.ok) << c.sym << c.charge;
        EXPECT_EQ(tkf, c.tkf) << c.sym << c.charge;
        EXPECT_EQ(mmff, c.mmff) << c.sym << c.charge;
    }
}
