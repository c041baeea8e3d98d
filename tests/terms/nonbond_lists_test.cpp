// Partner lists and van der Waals pair tables of the nonbonded term object.

#include "model/coordbonds.h"
#include "params/atom_k.h"
#include "params/vdw_k.h"
#include "support/store_fixture.h"
#include "support/testmol.h"
#include "terms/derivs.h"
#include "terms/nonbond.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Checks the 1-3 and 1-4 partner lists and the per-type-pair radius and well-depth tables that a
// Nonbond object holds. The fixture adds that object and its Derivs to the atom, parameter and
// field stores of its base. A test first puts in atoms, bonds and types, then calls make(), which
// picks the field and builds the partner lists; table tests go on to kvdw(), which fills the
// tables. Parameter rows and combining rules therefore have to be in place before kvdw(). The last
// test compares whole lists with a second, plain statement of the list rules.
struct NbFixture : StoreFixture {
    // Declared ahead of nb and so destroyed after it: nb is given a raw pointer to this object.
    std::unique_ptr<Derivs> deriv;
    std::unique_ptr<Nonbond> nb;

    // Atoms have to be in the store already, since Derivs is sized from the atom count here and
    // get_attached() works from the bonds and types present. Types matter because the lists treat
    // numbers from 300 up as metals.
    void make(int field)
    {
        ff->set_field(field);
        deriv = std::make_unique<Derivs>(atom->get_natom());
        nb = std::make_unique<Nonbond>(atom.get(), params.get(), ff.get(), deriv.get(), nullptr,
                                       nullptr, std::string());
        nb->get_attached();
    }
    // Counts entries instead of testing for presence, because a partner reached by two paths is
    // listed twice and the tests tell 0, 1 and 2 apart.
    int count13(int i, int k) const
    {
        int c = 0;
        for (int m = 0; m < nb->get_n13(i); ++m)
            c += nb->get_i13(i, m) == k;
        return c;
    }
    int count14(int i, int k) const
    {
        int c = 0;
        for (int m = 0; m < nb->get_n14(i); ++m)
            c += nb->get_i14(i, m) == k;
        return c;
    }
    // Atoms of one element, in index order.
    std::vector<int> of_element(int z) const
    {
        std::vector<int> v;
        for (int i = 0; i < atom->get_natom(); ++i)
            if (atom->get_atomnum(i) == z)
                v.push_back(i);
        return v;
    }
};

TEST(NonbondLists, CubaneCarbonsHaveNineOneThreeEntries)
{
    NbFixture s;
    testmol::add_to_store(*s.atom, testmol::load_mol("cubane"));
    s.make(7);
    for (int c : s.of_element(6)) {
        // Three carbon neighbours each pass on two further carbons and one hydrogen: 3 x 3 = 9
        // entries.
        EXPECT_EQ(s.nb->get_n13(c), 9) << "carbon " << c;
        // The three carbons across the faces appear twice each.
        std::map<int, int> seen;
        for (int m = 0; m < s.nb->get_n13(c); ++m)
            ++seen[s.nb->get_i13(c, m)];
        int twice = 0;
        for (auto& [k, n] : seen)
            if (s.atom->get_atomnum(k) == 6) {
                // Two paths of two bonds lead to the far corner of a face, one round each side.
                // The hydrogens on the neighbouring carbons have one path each and are left out by
                // the element test.
                EXPECT_EQ(n, 2);
                ++twice;
            }
        EXPECT_EQ(twice, 3);
    }
}

TEST(NonbondLists, BenzeneParaCarbonTwiceInOneFourList)
{
    NbFixture s;
    testmol::add_to_store(*s.atom, testmol::load_mol("benzene"));
    s.make(7);
    const auto carbons = s.of_element(6);
    for (int c : carbons) {
        int paras = 0;
        // In a six-membered ring the opposite carbon is three bonds away both ways round, so it is
        // listed twice.
        for (int k : carbons)
            if (k != c && s.count14(c, k) == 2)
                ++paras;
        EXPECT_EQ(paras, 1) << "carbon " << c;
        // Neighbours and 1-3 atoms never appear as 1-4 partners.
        for (int k : carbons)
            if (s.atom->is_bond(c, k) || s.atom->is_angle(c, k)) {
                EXPECT_EQ(s.count14(c, k), 0);
            }
    }
}

TEST(NonbondLists, MetalIsNeverTheMiddleAtom)
{
    // H3N-M-NH3 with M of a metal type: the ammonia hydrogens reach M as a 1-3
    // partner, but the two nitrogens are no 1-3 partners through M.
    NbFixture s;
    testmol::Mol m;
    m.atoms = {{"Zn", 0, 0, 0}, {"N", 2, 0, 0}, {"N", -2, 0, 0}, {"H", 2.5, 1, 0},
               {"H", -2.5, 1, 0}};
    m.bonds = {{0, 1, 1}, {0, 2, 1}, {1, 3, 1}, {2, 4, 1}};
    testmol::add_to_store(*s.atom, m);
    // The type number, not the element symbol, makes this atom a metal for the list rules, which
    // draw the line at 300. It must be set before make() builds the lists.
    s.atom->set_type(0, 350);
    for (int i = 1; i < 5; ++i)
        s.atom->set_type(i, i < 3 ? 8 : 23);
    s.make(7);
    EXPECT_EQ(s.count13(3, 0), 1);  // H - N - Zn
    EXPECT_EQ(s.count13(1, 2), 0);  // N - Zn - N: not through a metal
    EXPECT_EQ(s.count14(3, 2), 0);  // H - N - Zn - N: a metal is no inner atom
    EXPECT_EQ(s.count13(0, 3), 1);  // the metal itself has its 1-3 list
}

TEST(NonbondLists, CoordinatedLigandMakesMetalAOneThreePartner)
{
    // C - O ... M (coordinate bond): M is a 1-3 partner of the carbon.
    NbFixture s;
    testmol::Mol m;
    m.atoms = {{"C", 0, 0, 0}, {"O", 1.4, 0, 0}, {"Fe", 3.4, 0, 0}};
    // Order 9 is the coordinate bond. The oxygen is an ordinary middle atom, so it passes the iron
    // on to the carbon, although the iron could not be a middle atom itself.
    m.bonds = {{0, 1, 1}, {1, 2, 9}};
    testmol::add_to_store(*s.atom, m);
    s.atom->set_type(0, 1);
    s.atom->set_type(1, 6);
    s.atom->set_type(2, 400);
    s.make(7);
    EXPECT_EQ(s.count13(0, 2), 1);
}

TEST(NonbondLists, CrowdedCentreGivesNoOneThreePartners)
{
    // A centre with seven ordinary neighbours passes no 1-3 partners across
    // itself, and the lists hold every partner of a crowded structure.
    NbFixture s;
    testmol::Mol m;
    m.atoms.push_back({"S", 0, 0, 0});
    for (int k = 0; k < 7; ++k)
        m.atoms.push_back({"F", std::cos(k * 0.9), std::sin(k * 0.9), 0.3 * k});
    for (int k = 1; k <= 7; ++k)
        m.bonds.push_back({0, k, 1});
    testmol::add_to_store(*s.atom, m);
    for (int i = 0; i < 8; ++i)
        s.atom->set_type(i, i == 0 ? 18 : 11);
    s.make(7);
    // The sulfur is the one neighbour of each fluorine, so with that centre shut off the list is
    // empty. With six neighbours or fewer, each fluorine would list the others.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(s.nb->get_n13(k), 0);
}

TEST(NonbondLists, ListsGrowPastTheOldFixedCapacity)
{
    // A hub with 8 arms, each arm with 5 branches, each branch with 5 leaves:
    // the hub has 40 1-3 partners and 200 1-4 partners, more than the 36 and
    // 144 slots a fixed list would hold.
    NbFixture s;
    testmol::Mol m;
    m.atoms.push_back({"C", 0, 0, 0});
    // Appends an atom bonded to parent and returns its index, so the tree grows from the hub down
    // and a parent is in the list before its children. The atom count sets x, which gives each
    // atom a place of its own.
    auto add = [&m](const char* el, int parent) {
        m.atoms.push_back({el, 0.1 * m.atoms.size(), 0, 0});
        m.bonds.push_back({parent, static_cast<int>(m.atoms.size()) - 1, 1});
        return static_cast<int>(m.atoms.size()) - 1;
    };
    for (int a = 0; a < 8; ++a) {
        const int arm = add("C", 0);
        for (int b = 0; b < 5; ++b) {
            const int branch = add("C", arm);
            for (int l = 0; l < 5; ++l)
                add("H", branch);
        }
    }
    testmol::add_to_store(*s.atom, m);
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.atom->set_type(i, s.atom->get_atomnum(i) == 6 ? 1 : 5);
    s.make(7);
    // 8 x 5 = 40 branches and 40 x 5 = 200 leaves, each reached by one path since the tree has no
    // rings. The hub's eight bonds only stop partners from passing across the hub; an arm or a
    // branch has six, the most a 1-3 middle atom may have.
    EXPECT_EQ(s.nb->get_n13(0), 40);
    EXPECT_EQ(s.nb->get_n14(0), 200);
}

// MMFF94 rows of four types (alpha, N, A, G, donor/acceptor code), as
// published with MMFF94.
void add_mmff_vdw(Vdw_k& v)
{
    v.make_vdw_mmff_constant(1, 1.050, 2.490, 3.890, 1.282, "-");
    v.make_vdw_mmff_constant(5, 0.250, 0.800, 4.200, 1.209, "-");
    v.make_vdw_mmff_constant(6, 0.70, 3.150, 3.890, 1.282, "A");
    v.make_vdw_mmff_constant(21, 0.150, 0.800, 4.200, 1.209, "D");
}

TEST(NonbondTables, MmffPairsOfMethanolMatchAnIndependentImplementation)
{
    // Methanol: C(1) O(6) H(5) x3 H(21). Reference R* and epsilon of each pair
    // from RDKit's MMFF94.
    NbFixture s;
    testmol::add_to_store(*s.atom, testmol::load_mol("methanol"));
    const auto c = s.of_element(6), o = s.of_element(8), h = s.of_element(1);
    ASSERT_EQ(h.size(), 4u);
    s.atom->set_type(c[0], 1);
    s.atom->set_type(o[0], 6);
    // The hydrogen on the oxygen becomes the donor type 21, the other three type 5. Type 5 is thus
    // the one type that occurs more than once, which the diagonal checks below rely on.
    for (int k : h)
        s.atom->set_type(k, s.atom->is_bond(k, o[0]) ? 21 : 5);
    add_mmff_vdw(*s.params->vdw_k);
    s.make(7);
    s.nb->kvdw();
    struct Row {
        int t1, t2;
        double r, eps;
    };
    // The radii start from A * alpha^0.25 per type: 3.5581 for type 6 and 2.6138 for type 21.
    // Their mean 3.0860, times 0.8 for a donor-acceptor pair, gives 2.4688. Pair 1-21 has a donor
    // but no acceptor and takes the mean of 3.9377 and 2.6138. For 1-5 and 1-6 the mean is raised
    // a little because the sizes differ: 3.4538 becomes 3.5988 for 1-5.
    const Row rows[] = {
        {1, 5, 3.598787981153042, 0.02807765636226562},
        {6, 21, 2.4687789389644923, 0.018871821352953233},  // donor-acceptor pair
        {1, 6, 3.770659452485765, 0.06793631574377197},
        {1, 21, 3.275768748270286, 0.03306703754626389},  // polar hydrogen: plain mean
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(s.nb->get_vrad(r.t1, r.t2), r.r, 1e-12) << r.t1 << "-" << r.t2;
        EXPECT_NEAR(s.nb->get_veps(r.t1, r.t2), r.eps, 1e-12) << r.t1 << "-" << r.t2;
        // The table may be read in either type order, so both halves must hold the same value, bit
        // for bit.
        EXPECT_EQ(s.nb->get_vrad(r.t2, r.t1), s.nb->get_vrad(r.t1, r.t2));
        EXPECT_EQ(s.nb->get_iNBtype(r.t1, r.t2), 1);
        EXPECT_EQ(s.nb->get_ipif(r.t1, r.t2), 1);
        EXPECT_EQ(s.nb->get_vrad14(r.t1, r.t2), s.nb->get_vrad(r.t1, r.t2));
    }
    // Types that occur once have no diagonal entry; type 5 occurs three times.
    EXPECT_EQ(s.nb->get_iNBtype(1, 1), 0);
    // A diagonal entry needs two atoms of one type to form a pair. The methyl hydrogens do; the
    // single carbon does not, so 1-1 stays at zero.
    EXPECT_EQ(s.nb->get_iNBtype(5, 5), 1);
    EXPECT_DOUBLE_EQ(s.nb->get_vrad(1, 1), 0.0);

    // A second call gives the same tables.
    const double r15 = s.nb->get_vrad(1, 5), e15 = s.nb->get_veps(1, 5);
    // Catches a kvdw() that adds to or rescales what the first call left in the tables, hence the
    // exact comparison.
    s.nb->kvdw();
    EXPECT_EQ(s.nb->get_vrad(1, 5), r15);
    EXPECT_EQ(s.nb->get_veps(1, 5), e15);
}

TEST(NonbondTables, OneAtomComputesNothing)
{
    NbFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->set_type(0, 1);
    add_mmff_vdw(*s.params->vdw_k);
    s.make(7);
    s.nb->kvdw();
    EXPECT_EQ(s.nb->get_n13(0), 0);
    EXPECT_EQ(s.nb->get_n14(0), 0);
    // One atom forms no pair, so even a type with a complete row leaves its entry at zero.
    EXPECT_EQ(s.nb->get_iNBtype(1, 1), 0);
    EXPECT_EQ(s.nb->get_veps(1, 1), 0.0);
}

TEST(NonbondTables, MmffTypeWithoutRowsGetsZeroNotNan)
{
    NbFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->make_atom("C", 3, 0, 0);
    s.atom->set_type(0, 1);
    s.atom->set_type(1, 99);
    add_mmff_vdw(*s.params->vdw_k);
    s.make(7);
    s.nb->kvdw();
    // Type 99 is given no row. A term such as alpha / N would be 0 / 0 for a row of zeros, and a
    // NaN would spread through the sums it enters. The radius is only kept from being NaN, not
    // pinned to a value.
    EXPECT_EQ(s.nb->get_veps(1, 99), 0.0);
    EXPECT_FALSE(std::isnan(s.nb->get_vrad(1, 99)));
}

// Per-type rows and combining rules of the other fields.
struct RuleCase {
    const char* radiustype;
    const char* radiussize;
    const char* radiusrule;
    const char* epsrule;
    double r;    // expected R of types 2 (r 1.9, e 0.04) and 6 (r 1.7, e 0.09)
    double eps;
};

class CombiningRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CombiningRules, RadiusAndWellDepth)
{
    const RuleCase& c = GetParam();
    NbFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->make_atom("O", 3, 0, 0);
    s.atom->set_type(0, 2);
    s.atom->set_type(1, 6);
    s.params->vdw_k->make_vdw_constant(2, 1.9, 0.04, 0, 0, 0);
    s.params->vdw_k->make_vdw_constant(6, 1.7, 0.09, 0, 0, 0);
    // kvdw() combines the two rows by these rules, so they must be set before it. make() comes in
    // between, and the expected values hold only if set_field(9) leaves the rules as they are.
    s.ff->set_field_radiustype(c.radiustype);
    s.ff->set_field_radiussize(c.radiussize);
    s.ff->set_field_radiusrule(c.radiusrule);
    s.ff->set_field_epsrule(c.epsrule);
    s.make(9);
    s.nb->kvdw();
    EXPECT_NEAR(s.nb->get_vrad(2, 6), c.r, 1e-12);
    EXPECT_NEAR(s.nb->get_veps(2, 6), c.eps, 1e-12);
    EXPECT_EQ(s.nb->get_ipif(2, 6), 0);  // OPLS: no dispersion switch
}

const double kSig = 1.122462048;
// ARITHMETIC adds the radii to 3.6 and averages the depths to 0.065; GEOMETRIC gives 3.594 and
// 0.06. Sizes given as diameters are halved to 1.8 before kSig is applied. HARMONIC gives 0.0554,
// CUBIC-MEAN 3.622 and HHG 0.0144 / 0.25 = 0.0576. An unknown rule name falls back to the
// arithmetic radius and the geometric depth, 3.6 and 0.06.
INSTANTIATE_TEST_SUITE_P(
    Rules, CombiningRules,
    ::testing::Values(
        RuleCase{"R-MIN", "RADIUS", "ARITHMETIC", "ARITHMETIC", 3.6, 0.065},
        RuleCase{"R-MIN", "RADIUS", "GEOMETRIC", "GEOMETRIC", 2 * std::sqrt(1.9 * 1.7),
                 std::sqrt(0.04 * 0.09)},
        RuleCase{"SIGMA", "DIAMETER", "ARITHMETIC", "HARMONIC", 1.8 * kSig,
                 2 * 0.04 * 0.09 / 0.13},
        RuleCase{"R-MIN", "RADIUS", "CUBIC-MEAN", "HHG",
                 2 * (1.9 * 1.9 * 1.9 + 1.7 * 1.7 * 1.7) / (1.9 * 1.9 + 1.7 * 1.7),
                 4 * 0.04 * 0.09 / std::pow(std::sqrt(0.04) + std::sqrt(0.09), 2)},
        RuleCase{"R-MIN", "RADIUS", "OTHER", "OTHER", 3.6, std::sqrt(0.04 * 0.09)}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        std::string n = std::string(info.param.radiustype) + "_" + info.param.radiussize + "_" +
                        info.param.radiusrule + "_" + info.param.epsrule;
        // Google Test allows only letters, digits and underscores in a parameter name, so R-MIN
        // becomes R_MIN. Names must also be unique, so two cases may not share all four strings.
        // The cast is needed because isalnum() is undefined for a negative char.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(NonbondTables, TkfDispersionSwitch)
{
    NbFixture s;
    for (int k = 0; k < 3; ++k)
        s.atom->make_atom("C", 3.0 * k, 0, 0);
    s.atom->set_type(0, 2);
    s.atom->set_type(1, 40);
    s.atom->set_type(2, 1);
    s.make(1);
    s.nb->kvdw();
    // Types 2 and 40 turn the switch off only when paired with each other; against type 1 each of
    // them keeps it on.
    EXPECT_EQ(s.nb->get_ipif(2, 40), 0);
    EXPECT_EQ(s.nb->get_ipif(1, 2), 1);
    EXPECT_EQ(s.nb->get_ipif(1, 40), 1);
}

TEST(NonbondTables, PairRowOverridesAndDielectricDividesHeavyPairsOnly)
{
    NbFixture s;
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->make_atom("N", 3, 0, 0);
    s.atom->make_atom("H", 6, 0, 0);
    s.atom->make_atom("H", 9, 0, 0);
    s.atom->set_type(0, 6);
    s.atom->set_type(1, 7);
    s.atom->set_type(2, 5);
    s.atom->set_type(3, 21);
    // One row for all four types makes the rule values plain: 1.5 + 1.5 = 3.0 and sqrt(0.05 *
    // 0.05) = 0.05. Another figure must come from a pair row or the dielectric.
    for (int t : {5, 6, 7, 21})
        s.params->vdw_k->make_vdw_constant(t, 1.5, 0.05, 0, 0, 0);
    // The string key joins the two type numbers, three digits each, lower one first.
    s.params->vdw_k->make_vdw_pair_constant("006007", 6, 7, 3.3, 0.3);
    s.params->vdw_k->make_vdw_pair_constant("005021", 5, 21, 2.2, 0.2);
    s.ff->set_field_radiusrule("ARITHMETIC");
    s.ff->set_field_epsrule("GEOMETRIC");
    s.make(1);
    // kvdw() works this into the table, so it must be set before that call. The heavy pair's 0.3
    // becomes 0.3 / 1.5 = 0.2, while pair 5-21 keeps its 0.2; divided, it would be 0.133.
    s.ff->dielec = 1.5;
    s.nb->kvdw();
    EXPECT_DOUBLE_EQ(s.nb->get_vrad(6, 7), 3.3);
    EXPECT_DOUBLE_EQ(s.nb->get_veps(7, 6), 0.3 / 1.5);
    EXPECT_DOUBLE_EQ(s.nb->get_vrad14(6, 7), 3.0);   // 1-4 keeps the rule value
    EXPECT_DOUBLE_EQ(s.nb->get_veps14(6, 7), 0.05);
    EXPECT_DOUBLE_EQ(s.nb->get_veps(5, 21), 0.2);   // hydrogen pair: undivided
}

TEST(NonbondTables, Mm3HydrogenBondTypePairs)
{
    NbFixture s;
    s.atom->make_atom("H", 0, 0, 0);
    s.atom->set_type(0, 5);
    // These rows supply the elements (atomic numbers 1, 1, 6 and 8), as the store holds a single
    // hydrogen. The hydrogen-bond list thus comes from parameter rows, not from atom pairs that
    // are present.
    s.params->atom_k->make_atom_constant(5, "H", "hydrogen", 1, 1.008, 1, 5, 1, 5);
    s.params->atom_k->make_atom_constant(21, "H", "hydroxyl hydrogen", 1, 1.008, 1, 21, 1, 21);
    s.params->atom_k->make_atom_constant(1, "C", "carbon", 6, 12.011, 4, 1, 4, 1);
    s.params->atom_k->make_atom_constant(7, "O", "oxygen", 8, 15.999, 2, 7, 2, 7);
    s.params->vdw_k->make_vdw_pair_constant("001005", 1, 5, 3.5, 0.05);
    s.params->vdw_k->make_vdw_pair_constant("005007", 5, 7, 3.0, 0.1);
    s.params->vdw_k->make_vdw_pair_constant("007021", 7, 21, 2.0, 4.0);
    s.make(3);
    s.nb->kvdw();
    // Two of the three pair rows join a hydrogen to the oxygen; row 1-5, with carbon, is left out.
    // The hydrogen comes first whichever way the row is written: 7-21 is stored as 21, 7. The
    // assertion stops the test before entries that do not exist are read.
    ASSERT_EQ(s.nb->get_nhtype(), 2);
    EXPECT_EQ(s.nb->get_htype(0), 5);
    EXPECT_EQ(s.nb->get_otype(0), 7);
    EXPECT_EQ(s.nb->get_htype(1), 21);
    EXPECT_EQ(s.nb->get_otype(1), 7);
}

}  // namespace

#include "perception/atomType.h"
#include "support/molfile_loader.h"

namespace {

// The partner lists as the rules state them, from the store's own bond and
// angle tests, per atom in list order.
std::vector<std::vector<int>> rule_13(const Atom& a)
{
    std::vector<std::vector<int>> out(a.get_natom());
    for (int i = 0; i < a.get_natom(); ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = a.get_iat(i, s);
            // A middle atom must be no metal and have at most six attachments. A negative index
            // marks an empty slot and is tested first, because the later calls need a real atom
            // number.
            if (m < 0 || a.get_type(m) >= 300 || a.count_attachments(m) > 6 || !a.is_bond(i, m))
                continue;
            for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                const int k = a.get_iat(m, s2);
                // A bonded atom is no 1-3 partner, which matters in three-membered rings. Repeats
                // are kept, so two paths to k give two entries, as in cubane.
                if (k >= 0 && k != i && !a.is_bond(i, k))
                    out[i].push_back(k);
            }
        }
    // Both ways: a metal also lists the atoms that list it across a ligand.
    for (int i = 0; i < a.get_natom(); ++i)
        for (std::size_t m = 0; m < out[i].size(); ++m) {
            const int k = out[i][m];
            // Adds at most one back entry, however often k stands in the list of i. As k is never
            // i, the list being walked does not grow under the loop.
            if (std::find(out[k].begin(), out[k].end(), i) == out[k].end())
                out[k].push_back(i);
        }
    return out;
}

std::vector<std::vector<int>> rule_14(const Atom& a)
{
    std::vector<std::vector<int>> out(a.get_natom());
    for (int i = 0; i < a.get_natom(); ++i)
        for (int s1 = 0; s1 < MAXNEIGHBOURS; ++s1) {
            const int j = a.get_iat(i, s1);
            // Both inner atoms must be non-metals, but the end atom's type is not tested, so a
            // metal can be a 1-4 partner. Unlike the 1-3 rule, there is no limit on attachments
            // here.
            if (j < 0 || a.get_type(j) >= 300 || !a.is_bond(i, j))
                continue;
            for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                const int k = a.get_iat(j, s2);
                if (k < 0 || k == i || a.get_type(k) >= 300 || !a.is_bond(j, k))
                    continue;
                for (int s3 = 0; s3 < MAXNEIGHBOURS; ++s3) {
                    const int l = a.get_iat(k, s3);
                    if (l < 0 || l == k || l == j || l == i || !a.is_bond(k, l))
                        continue;
                    // Drops an end atom that is also one or two bonds away: in a four-membered
                    // ring the third step arrives at a neighbour of i. Atoms that stay are added
                    // once per path.
                    if (!a.is_bond(i, l) && !a.is_angle(i, l))
                        out[i].push_back(l);
                }
            }
        }
    return out;
}

TEST(NonbondLists, ListsFollowTheRulesOnRealMolecules)
{
    for (const char* file : {"perception/cubane.mol", "perception/naphthalene.mol",
                             "fields/ferrocene.mol", "fields/zinc_tetraammine.mol",
                             "perception/trimethyl_phosphate.mol"}) {
        SCOPED_TRACE(file);
        NbFixture s;
        ASSERT_GE(load_molfile(*s.atom, file), 0);
        // Typing has to come before make() and the rule functions, since all of them tell metals
        // by type number.
        s.atom->typer->type();
        s.make(7);
        const auto r13 = rule_13(*s.atom), r14 = rule_14(*s.atom);
        for (int i = 0; i < s.atom->get_natom(); ++i) {
            std::vector<int> l13, l14;
            for (int k = 0; k < s.nb->get_n13(i); ++k)
                l13.push_back(s.nb->get_i13(i, k));
            for (int k = 0; k < s.nb->get_n14(i); ++k)
                l14.push_back(s.nb->get_i14(i, k));
            // Whole vectors are compared, so order and repeats must agree as well as membership:
            // partners in slot order, then the back entries at the end.
            EXPECT_EQ(l13, r13[i]) << "1-3 list of atom " << i;
            EXPECT_EQ(l14, r14[i]) << "1-4 list of atom " << i;
        }
    }
}

}  // namespace
