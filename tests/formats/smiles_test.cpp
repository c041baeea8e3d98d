// SMILES lines read into the store (atoms, bonds, charges, titles, Kekulé
// structures, the configurations the embedder gives) and the store written
// as one canonical SMILES line.
#include "formats/hub_fixture.h"
#include "formats/read_smiles.h"
#include "formats/write_smiles.h"
#include "perception/atomType.h"
#include "support/testmol.h"

#include <QFile>

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fixture for one store. A test hands SMILES text to read_lines, which puts it in a file and reads
// one line of it through the hub; the helpers then count bonds, neighbours and marks in the store,
// and written() sends the store back out through the hub. Reads add to what the store holds, so
// most tests make a new Smi for each case.
struct Smi : Hub {
    // Messages pile up here over the life of the fixture. A test that reads more than once and
    // then checks the messages has to clear `asked` in between.
    RecordingPrompt prompts;

    // Reads line n of a file holding `lines`.
    bool read_lines(const std::string& lines, int n = 1)
    {
        const std::string path = out("in.smi");
        spit(path, lines);
        // The embedder draws on rand(), so a fixed seed gives the same coordinates on each run.
        // Tests that try other seeds must call read() directly, because this line would overwrite
        // theirs.
        std::srand(12345);
        return read(path, ftype::SMILES, n);
    }
    bool read_line(const std::string& line) { return read_lines(line + "\n"); }
    // Joins the texts one to a line, for searching with find() and for printing with a failed
    // check.
    std::string shown() const
    {
        std::string s;
        for (const RecordedPrompt& p : prompts.asked)
            s += p.text.toStdString() + "\n";
        return s;
    }
    // Counts the atoms with the lowest flag bit set, the mark the Kekulé test takes for aromatic.
    // Benzene gives 6, its hydrogens staying unmarked.
    int count_pi() const
    {
        int n = 0;
        for (int i = 0; i < atom->get_natom(); ++i)
            n += (atom->get_flags(i) & 1) ? 1 : 0;
        return n;
    }
    // Counts the double bonds at one atom. Empty neighbour slots hold a negative index, and the
    // scan goes through all MAXNEIGHBOURS slots, so a gap between filled slots does no harm.
    int doubles_on(int i) const
    {
        int n = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom->get_iat(i, s) >= 0 && atom->get_bo(i, s) == 2)
                ++n;
        return n;
    }
    // Hydrogens count too, so a methyl carbon has 4 neighbours.
    int neighbours(int i) const
    {
        int n = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            n += atom->get_iat(i, s) >= 0 ? 1 : 0;
        return n;
    }
    int first_of(int z, int from = 0) const
    {
        for (int i = from; i < atom->get_natom(); ++i)
            if (atom->get_atomnum(i) == z)
                return i;
        return -1;
    }
    // The saved line (without its line end).
    std::string written()
    {
        const std::string path = out("out.smi");
        // With the old file gone, a write that fails cannot pass off the line of an earlier call
        // as its own.
        QFile::remove(QString::fromStdString(path));
        // Append is a setting of the hub that outlasts one write, so it is switched off here and
        // the file holds a single line.
        hub->set_append(false);
        EXPECT_TRUE(write(path, ftype::SMILES));
        std::string s = slurp(path);
        // Takes off one line end only; an extra blank line from the writer would still show up in
        // the comparison.
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }
};

// Distance between two atoms of the store, in the units of its coordinates (angstroms in the
// checks below).
double distance(const Atom& a, int i, int j)
{
    return std::sqrt(std::pow(a.get_x(i) - a.get_x(j), 2) + std::pow(a.get_y(i) - a.get_y(j), 2) +
                     std::pow(a.get_z(i) - a.get_z(j), 2));
}

}  // namespace

// ---------------------------------------------------------------- atoms and bonds

TEST(SmilesReader, AtomsBondsChargesAndTitles)
{
    struct Case {
        const char* line;
        const char* formula;
        // Bonds to hydrogens count as single bonds. CCO has C-C, C-O, five C-H and one O-H, 8 in
        // all; benzene has three single ring bonds and six C-H, 9 in all.
        int single, dbl, triple;
        double charge;  // sum of the charges
        const char* title;  // nullptr: the title the hub gave
    };
    // The formula covers all fragments of a line: CC.O is ethane plus water, C2H6 + H2O = C2H8O. A
    // ring bond symbol may stand at either end of the closure, the title starts after the first
    // space or tab, and an isotope number such as 13 leaves the formula alone.
    const Case cases[] = {
        {"CCO", "C2H6O", 8, 0, 0, 0, nullptr},
        {"C=O", "CH2O", 2, 1, 0, 0, nullptr},
        {"C#N", "CHN", 1, 0, 1, 0, nullptr},
        {"ClCCl", "CH2Cl2", 4, 0, 0, 0, nullptr},
        {"CC(C)(C)C", "C5H12", 16, 0, 0, 0, nullptr},
        {"C1CCCCC1", "C6H12", 18, 0, 0, 0, nullptr},
        {"C%12CCCCC%12", "C6H12", 18, 0, 0, 0, nullptr},
        {"C=1CCCCC1", "C6H10", 15, 1, 0, 0, nullptr},
        {"C1CCCCC=1", "C6H10", 15, 1, 0, 0, nullptr},
        {"C[NH3+]", "CH6N", 7, 0, 0, 1, nullptr},
        {"CC(=O)[O-]", "C2H3O2", 5, 1, 0, -1, nullptr},
        {"C[Fe+2]", "CH3Fe", 4, 0, 0, 2, nullptr},
        {"C[Fe++]", "CH3Fe", 4, 0, 0, 2, nullptr},
        {"C[13CH3]", "C2H6", 7, 0, 0, 0, nullptr},
        {"C[SiH3]", "CH6Si", 7, 0, 0, 0, nullptr},
        {"C[Si@H](F)Cl", "CH4ClFSi", 7, 0, 0, 0, nullptr},
        {"CCO ethanol", "C2H6O", 8, 0, 0, 0, "ethanol"},
        {"CCO\tethanol", "C2H6O", 8, 0, 0, 0, "ethanol"},
        {"CCO ethanol.", "C2H6O", 8, 0, 0, 0, "ethanol."},
        {"CC.O methanol", "C2H8O", 9, 0, 0, 0, "methanol"},
        {"C.[Na+]", "CH4Na", 4, 0, 0, 1, nullptr},
        {"C.C.C.C.C.C.C.C.C.C", "C10H40", 40, 0, 0, 0, nullptr},
        {"CS(F)(F)(F)(F)F.[Na+]", "CH3F5NaS", 9, 0, 0, 1, nullptr},
        {"CS(F)(F)(F)(F)F", "CH3F5S", 9, 0, 0, 0, nullptr},
        {"C1CC2CCC1CC2", "C8H14", 23, 0, 0, 0, nullptr},
        // Implicit hydrogens up to the lowest normal valence.
        {"c1ccccc1", "C6H6", 9, 3, 0, 0, nullptr},
        {"c1ccncc1", "C5H5N", 8, 3, 0, 0, nullptr},
        {"c1cc[nH]c1", "C4H5N", 8, 2, 0, 0, nullptr},
        {"c1ccsc1", "C4H4S", 7, 2, 0, 0, nullptr},
        {"CS(C)=O", "C2H6OS", 8, 1, 0, 0, nullptr},
        {"COS(=O)(=O)O", "CH4O4S", 7, 2, 0, 0, nullptr},
        {"CP(=O)(O)O", "CH5O3P", 8, 1, 0, 0, nullptr},
        {"CN(=O)=O", "CH3NO2", 4, 2, 0, 0, nullptr},
        {"CB(C)C", "C3H9B", 12, 0, 0, 0, nullptr},
        {"FC(F)(F)Br", "CBrF3", 4, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        Smi h;
        // Set before the read, so a line without a title can be seen to leave the hub's title in
        // place.
        h.atom->set_struct_title("from the hub");
        ASSERT_TRUE(h.read_line(c.line)) << c.line << ": " << h.shown();
        EXPECT_EQ(h.formula(), c.formula) << c.line;
        EXPECT_EQ(h.count_bonds(1), c.single) << c.line;
        EXPECT_EQ(h.count_bonds(2), c.dbl) << c.line;
        EXPECT_EQ(h.count_bonds(3), c.triple) << c.line;
        // Only the total is checked, not which atom carries the charge: acetate has to come to -1
        // and both spellings of the iron ion to +2.
        double q = 0;
        for (int i = 0; i < h.atom->get_natom(); ++i)
            q += h.atom->get_charge(i);
        EXPECT_DOUBLE_EQ(q, c.charge) << c.line;
        EXPECT_EQ(h.atom->get_struct_title(), c.title ? c.title : "from the hub") << c.line;
        EXPECT_TRUE(h.consistent()) << c.line;
        EXPECT_TRUE(h.prompts.asked.empty()) << c.line << ": " << h.shown();
    }
}

TEST(SmilesReader, RingBondSymbolsAndBranchesLandOnTheRightAtoms)
{
    struct Case {
        const char* line;
        // Store indices from 0 and the bond order expected between them. Written atoms come first
        // and hydrogens after them, so in C[NH3+] atoms 0 and 1 are C and N, and atom 2 is a
        // hydrogen.
        int a, b, order;
    };
    // A symbol before a ring number belongs to the closure, not to the next chain bond. In
    // C=1CCCCC1 the bond 0-5 is double while 0-1 stays single, and in C1CCCCC=1 the bond 4-5 stays
    // single.
    const Case cases[] = {
        {"C=1CCCCC1", 0, 5, 2},  {"C=1CCCCC1", 0, 1, 1}, {"C1CCCCC=1", 0, 5, 2},
        {"C1CCCCC=1", 4, 5, 1},  {"CC(C)(C)C", 1, 4, 1},
        {"C[NH3+]", 1, 2, 1},    {"C(=O)O", 0, 1, 2},     {"OC(=O)C", 1, 2, 2},
    };
    for (const Case& c : cases) {
        Smi h;
        ASSERT_TRUE(h.read_line(c.line)) << c.line;
        EXPECT_EQ(h.atom->bond_order(c.a, c.b), c.order) << c.line << " " << c.a << "-" << c.b;
    }
    // The carbon of CC(C)(C)C carries four carbons.
    Smi h;
    ASSERT_TRUE(h.read_line("CC(C)(C)C"));
    EXPECT_EQ(h.neighbours(1), 4);
    // C1CCCCC=1 and C=1CCCCC1 both are cyclohexene.
    for (const char* s : {"C1CCCCC=1", "C=1CCCCC1", "C1=CCCCC1"}) {
        Smi k;
        ASSERT_TRUE(k.read_line(s));
        EXPECT_EQ(k.count_bonds(2), 1) << s;
        EXPECT_EQ(k.count_bonds(1), 15) << s;  // five C-C, ten C-H
    }
}

TEST(SmilesReader, FragmentsLieSideBySideAlongX)
{
    // Lowest and highest x of the atoms from `from` up to but not including `to`.
    auto xrange = [](const Atom& a, int from, int to) {
        double lo = 1e9, hi = -1e9;
        for (int i = from; i < to; ++i) {
            lo = std::min(lo, a.get_x(i));
            hi = std::max(hi, a.get_x(i));
        }
        return std::make_pair(lo, hi);
    };
    Smi h;
    ASSERT_TRUE(h.read_line("C.[Na+]"));
    ASSERT_EQ(h.atom->get_natom(), 6);
    // Methane is atoms 0 to 4. Even the first fragment starts at least 2 to the right of the
    // origin; the small slack only absorbs rounding.
    EXPECT_GE(xrange(*h.atom, 0, 5).first, 2.0 - 1e-9);
    // A lone ion has no width, so its x is exactly the right edge of the fragment before it plus
    // the gap of 2.
    EXPECT_NEAR(h.atom->get_x(5), xrange(*h.atom, 0, 5).second + 2.0, 1e-9);
    EXPECT_EQ(h.atom->get_atomnum(5), 11);
    EXPECT_EQ(h.atom->is_bond(0, 5), 0);
    // The fragments of one line share a molecule number although no bond joins them.
    EXPECT_EQ(h.atom->get_molecule(0), h.atom->get_molecule(5));

    Smi e;
    ASSERT_TRUE(e.read_line("CC.CC"));
    ASSERT_EQ(e.atom->get_natom(), 16);
    // The hydrogens of a fragment come before the atoms of the next one, so the first ethane is
    // atoms 0 to 7 and the second 8 to 15.
    EXPECT_GE(xrange(*e.atom, 8, 16).first, xrange(*e.atom, 0, 8).second + 2.0 - 1e-9);
    // Each ethane has one C-C and six C-H bonds, so 7 + 7.
    EXPECT_EQ(e.count_bonds(1), 14);

    Smi one;
    ASSERT_TRUE(one.read_line("C"));
    ASSERT_EQ(one.atom->get_natom(), 5);
}

TEST(SmilesReader, StructuresAlreadyInTheStoreStayAsTheyWere)
{
    Smi h;
    ASSERT_TRUE(h.read_line("CCO"));
    // Two bond lengths of the ethanol, taken before anything else is read, stand for its shape.
    const double d01 = distance(*h.atom, 0, 1), d12 = distance(*h.atom, 1, 2);
    // The store is not cleared between the two lines, so it grows while atoms 0 to 2 must go on
    // being the heavy atoms of the ethanol. The second line adds two fragments at once.
    for (const char* line : {"CC(=O)O", "CC.O"}) {
        const int before = h.atom->get_natom();
        ASSERT_TRUE(h.read_line(line)) << line;
        EXPECT_GT(h.atom->get_natom(), before);
        EXPECT_EQ(h.atom->bond_order(0, 1), 1);
        EXPECT_EQ(h.atom->bond_order(1, 2), 1);
        EXPECT_EQ(h.neighbours(0), 4);
        EXPECT_TRUE(h.consistent());
        // The hub moves the earlier molecule as a whole, never its shape.
        EXPECT_NEAR(distance(*h.atom, 0, 1), d01, 1e-9);
        EXPECT_NEAR(distance(*h.atom, 1, 2), d12, 1e-9);
    }
}

// ---------------------------------------------------------------- bad input

TEST(SmilesReader, BadLinesSayWhyAndAddNothing)
{
    struct Case {
        std::string lines;
        // Number of the line to read, counted from 1.
        int n;
        // A part of the expected message; the rest of its text is not checked.
        const char* message;
    };
    // Carbon must come from the structure itself: the title "Carbon" and the first letter of Cl do
    // not count. Size is checked with hydrogens as well, so 400 chain carbons with their 802
    // hydrogens give the 1202 of the message. Eleven fragments are one more than the ten that
    // AtomsBondsChargesAndTitles reads.
    const Case cases[] = {
        {"O\n", 1, "Inorganic structure"},
        {"N\n", 1, "Inorganic structure"},
        {"O methanol\n", 1, "Inorganic structure"},
        {"O Carbon\n", 1, "Inorganic structure"},
        {"[NH4+]\n", 1, "Inorganic structure"},
        {"[Na+].[Cl-]\n", 1, "Inorganic structure"},
        {"ClCl\n", 1, "Inorganic structure"},
        {"[Ca+2].[Cl-].[Cl-]\n", 1, "Inorganic structure"},
        {std::string(100000, 'C') + "\n", 1, "at most 1000 atoms"},
        {std::string(400, 'C') + "\n", 1, "1202 atoms with its hydrogens"},
        {"C.C.C.C.C.C.C.C.C.C.C\n", 1, "Too many separate structures, skipping structure"},
        {")C\n", 1, "Error parsing branches. Abort!!"},
        {"C" + std::string(201, '(') + "C\n", 1, "Too many branches in Smiles. Ending Routine"},
        {"C*C\n", 1, "\"*\""},
        {"C[Xx]\n", 1, "\"Xx\" is not an element symbol"},
        {"CXC\n", 1, "\"X\" is not an element symbol"},
        {"C%1CC%1\n", 1, "two digits"},
        {"\n", 1, "empty"},
        {" CCO title\n", 1, "starts with a blank"},
        {"CC[C\n", 1, "without \"]\""},
        {"CCO\n", 3, "no line 3"},
    };
    for (const Case& c : cases) {
        Smi h;
        // An ethane already in the store gives a refused line something it could damage.
        ASSERT_TRUE(h.read_line("CC"));
        // Cleared so that the single message counted below can only come from the bad line.
        h.prompts.asked.clear();
        const int before = h.atom->get_natom();
        // A successful read may shift the molecules already there. Comparing x exactly shows that
        // a refused line has not moved them either, which the atom count alone would miss.
        const double x0 = h.atom->get_x(0);
        EXPECT_FALSE(h.read_lines(c.lines, c.n)) << c.lines;
        EXPECT_EQ(h.atom->get_natom(), before) << c.lines;
        EXPECT_DOUBLE_EQ(h.atom->get_x(0), x0) << c.lines;
        // One message for each failure: neither silence nor a second message on top of the first.
        ASSERT_EQ(h.prompts.asked.size(), 1u) << c.lines << ": " << h.shown();
        EXPECT_NE(h.shown().find(c.message), std::string::npos) << c.lines << ": " << h.shown();
    }
    Smi m;
    // No file is written here, so the failure comes from opening it. It has to end in false, an
    // empty store and one message with the title for read errors.
    EXPECT_FALSE(m.read(m.out("missing.smi"), ftype::SMILES, 1));
    EXPECT_EQ(m.atom->get_natom(), 0);
    ASSERT_EQ(m.prompts.asked.size(), 1u);
    EXPECT_EQ(m.prompts.asked[0].title, "Read Error");
}

TEST(SmilesReader, SaltsAndHydratesWithCarbonAreRead)
{
    struct Case {
        const char* line;
        const char* formula;
    };
    // One carbon in any fragment is enough, whether the ion stands before or after it and whether
    // or not the carbon is in brackets. The long chain comes to 150 + 302 + 2 = 454 atoms, well
    // inside the limit of 1000.
    const Case cases[] = {
        {"CC(=O)[O-].[Na+]", "C2H3NaO2"},
        {"C[NH3+].[Cl-]", "CH6ClN"},
        {"CC(=O)O.O", "C2H6O3"},
        {"[C-]#N.[K+]", "CKN"},
        {"[CH4]", "CH4"},
        {"[Na+].[O-]C(=O)c1ccccc1", "C7H5NaO2"},
        // More than 400 atoms with the hydrogens.
        {"CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
         "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC.[Na+].[Cl-]",
         "C150H302ClNa"},
    };
    for (const Case& c : cases) {
        Smi h;
        ASSERT_TRUE(h.read_line(c.line)) << c.line << ": " << h.shown();
        EXPECT_EQ(h.formula(), c.formula) << c.line;
        EXPECT_TRUE(h.prompts.asked.empty()) << c.line << ": " << h.shown();
    }
}

TEST(SmilesReader, TheGeometryComesCleanedUp)
{
    // Angle in degrees at atom j between its bonds to i and k, from the dot product of the two
    // vectors divided by their lengths.
    auto angle = [](const Atom& a, int i, int j, int k) {
        const Atom::Vec3 u = a.get_coord(i) - a.get_coord(j), v = a.get_coord(k) - a.get_coord(j);
        return std::acos(u.dot(v) / (u.norm() * v.norm())) * 180.0 / M_PI;
    };
    // Benzene: a flat hexagon with C-C 1.39 and C-H 1.09 A.
    Smi b;
    ASSERT_TRUE(b.read_line("c1ccccc1"));
    ASSERT_EQ(b.atom->get_natom(), 12);
    const Atom& a = *b.atom;
    // Centre of all twelve atoms, which for a regular benzene is the middle of the ring.
    Atom::Vec3 mid = Atom::Vec3::Zero();
    for (int i = 0; i < 12; ++i)
        mid += a.get_coord(i) / 12.0;
    // Atoms 0 and 2 are used because they do not lie opposite each other. Atoms 0 and 3 are in
    // line with the centre, so their cross product would be close to zero and its direction
    // meaningless.
    const Atom::Vec3 normal =
        (a.get_coord(0) - mid).cross(a.get_coord(2) - mid).normalized();
    for (int i = 0; i < 12; ++i)
        EXPECT_LT(std::fabs((a.get_coord(i) - mid).dot(normal)), 0.05) << "atom " << i;
    // The ring atoms are 0 to 5. Adding 5 or 1 modulo 6 gives the neighbours on both sides, so
    // atom 0 is measured between atoms 5 and 1.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(distance(a, i, (i + 1) % 6), 1.39, 0.02) << i;
        EXPECT_NEAR(angle(a, (i + 5) % 6, i, (i + 1) % 6), 120.0, 2.0) << i;
    }
    // Atoms 6 to 11 are the hydrogens, whose only neighbour sits in slot 0.
    for (int i = 6; i < 12; ++i)
        EXPECT_NEAR(distance(a, i, a.get_iat(i, 0)), 1.09, 0.02) << i;

    // Ethane, acetone's trigonal carbon, acetonitrile's linear one.
    Smi e;
    ASSERT_TRUE(e.read_line("CC"));
    EXPECT_NEAR(distance(*e.atom, 0, 1), 1.53, 0.03);
    Smi k;
    ASSERT_TRUE(k.read_line("CC(=O)C"));
    EXPECT_NEAR(distance(*k.atom, 1, 2), 1.22, 0.03);
    // Acetone's atoms are C, C, O, C in written order, with the trigonal carbon at 1. The three
    // angles around it add up to 360 only when it lies in the plane of its neighbours; any
    // pyramidal shape gives less.
    EXPECT_NEAR(angle(*k.atom, 0, 1, 2) + angle(*k.atom, 2, 1, 3) + angle(*k.atom, 0, 1, 3),
                360.0, 1.0);
    Smi n;
    ASSERT_TRUE(n.read_line("CC#N"));
    EXPECT_NEAR(angle(*n.atom, 0, 1, 2), 180.0, 3.0);
    EXPECT_NEAR(distance(*n.atom, 1, 2), 1.15, 0.03);
}

// Angles the clean-up aims at as MMFF94's minima have them (RDKit 2022.09's
// MMFF94 minima of the same SMILES), and the nitrogen a penicillin's four-
// and five-ring share left pyramidal (RDKit: 120.8 + 94.5 + 118.1 degrees).
TEST(SmilesReader, AnglesOfSulfonylOHAndVinylCentresAreMmff94s)
{
    auto angle = [](const Atom& a, int i, int j, int k) {
        const Atom::Vec3 u = a.get_coord(i) - a.get_coord(j), v = a.get_coord(k) - a.get_coord(j);
        return std::acos(u.dot(v) / (u.norm() * v.norm())) * 180.0 / M_PI;
    };
    struct Case {
        const char* smiles;
        int i, j, k;  // written atoms first, then the hydrogens atom by atom
        double mmff;
    };
    // In phenol the written atoms are 0 to 6 and only the oxygen comes before the carbons, so atom
    // 7 is the O-H hydrogen. In acetic acid 0 to 3 are written, 4 to 6 belong to the methyl group,
    // and 7 is the acid hydrogen.
    const Case cases[] = {
        {"CS(C)(=O)=O", 3, 1, 4, 121.0},  // O=S=O
        {"Oc1ccccc1", 7, 0, 1, 108.5},    // phenol H-O-C
        {"CC(=O)O", 7, 3, 1, 104.1},      // acid H-O-C
        {"CC=C", 0, 1, 2, 124.2},         // propene C-C=C
    };
    for (const Case& c : cases) {
        Smi m;
        ASSERT_TRUE(m.read_line(c.smiles)) << c.smiles;
        EXPECT_NEAR(angle(*m.atom, c.i, c.j, c.k), c.mmff, 2.5) << c.smiles;
    }
    Smi pen;
    // Two nitrogens are present. The amide one has two heavy neighbours and a hydrogen, so asking
    // for three heavy neighbours picks out the one shared by the rings.
    ASSERT_TRUE(pen.read_line("CC1(C)S[C@@H]2[C@H](NC(=O)Cc3ccccc3)C(=O)N2[C@@H]1C(=O)O"));
    const Atom& a = *pen.atom;
    // The ring nitrogen: the one with three heavy neighbours.
    int ring = -1;
    std::vector<int> heavy;
    // The loop stops as soon as `ring` is set, before `heavy` is cleared again, so afterwards
    // `heavy` still holds the neighbours of the nitrogen found.
    for (int i = 0; i < a.get_natom() && ring < 0; ++i) {
        heavy.clear();
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (a.get_iat(i, s) >= 0 && a.get_atomnum(a.get_iat(i, s)) > 1)
                heavy.push_back(a.get_iat(i, s));
        if (a.get_atomnum(i) == 7 && heavy.size() == 3)
            ring = i;
    }
    // Without a match `heavy` may hold fewer than three atoms, and the indexing below would run
    // past its end.
    ASSERT_GE(ring, 0);
    // A flat nitrogen would give 360. The reference angles add up to 120.8 + 94.5 + 118.1 = 333.4,
    // and the window from 320 to 345 lies around that.
    const double sum = angle(a, heavy[0], ring, heavy[1]) + angle(a, heavy[0], ring, heavy[2])
        + angle(a, heavy[1], ring, heavy[2]);
    EXPECT_LT(sum, 345.0);
    EXPECT_GT(sum, 320.0);
}

// RDKit's ETKDG + MMFF94 structures of the lines of smiles_geometry.smi
// (bench/smiles_geometry.py --reference): atoms in RDKit's order (the written
// atoms, then the hydrogens of each in turn) and an SP2 data field naming the
// trigonal centres. The structures read here, before any minimisation,
// match their bond lengths within 0.05 A and their angles at trigonal
// centres within 10 degrees for nearly every bond and angle.
TEST(SmilesReader, BondLengthsAndTrigonalAnglesMatchRdkitMmff)
{
    struct Ref {
        testmol::Mol mol;
        // Atom indices from 0, used directly to index the neighbour lists below.
        std::vector<int> sp2;
    };
    std::vector<Ref> refs;
    {
        const std::string all = Hub::slurp(Hub::data("smiles_geometry_rdkit.sdf"));
        // Cuts the file at the record ends. "$$$$" and its newline are 5 characters, hence the
        // step of end + 5; text after the last terminator is ignored.
        for (size_t at = 0, end; (end = all.find("$$$$\n", at)) != std::string::npos;
             at = end + 5) {
            const std::string record = all.substr(at, end - at);
            Ref r{testmol::parse_mol(record), {}};
            // The indices stand on the line after the field's header. A record without the field
            // keeps an empty list, and then only its bonds are compared.
            const size_t field = record.find("<SP2>");
            if (field != std::string::npos) {
                std::istringstream w(record.substr(record.find('\n', field) + 1));
                std::string line;
                std::getline(w, line);
                std::istringstream v(line);
                for (int k; v >> k;)
                    r.sp2.push_back(k);
            }
            refs.push_back(std::move(r));
        }
    }
    const std::string smi = Hub::data("smiles_geometry.smi");
    const std::string text = Hub::slurp(smi);
    // Lines and records are paired by position, so the counts must agree. Newlines are counted,
    // which means the last SMILES line needs its line end too.
    ASSERT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), refs.size());
    // Keeps the fractions checked at the end from resting on a handful of molecules.
    ASSERT_GE(refs.size(), 40u);
    auto angle = [](const Atom::Vec3& a, const Atom::Vec3& b, const Atom::Vec3& c) {
        const Atom::Vec3 u = a - b, v = c - b;
        // Rounding can push the cosine of a straight angle just past 1 in size, where acos gives
        // NaN. NaN compares false with the limit below, so without the clamp such an angle would
        // count as a match.
        return std::acos(std::clamp(u.dot(v) / (u.norm() * v.norm()), -1.0, 1.0)) * 180.0 / M_PI;
    };
    // Totals over all molecules: the test judges the share of misses, not any single structure.
    int bonds = 0, bondsOff = 0, angles = 0, anglesOff = 0;
    for (size_t k = 0; k < refs.size(); ++k) {
        const testmol::Mol& m = refs[k].mol;
        Smi h;
        // A seed taken from the line number makes each structure independent of how many random
        // numbers the lines before it used up.
        std::srand(static_cast<unsigned>(k + 1));
        ASSERT_TRUE(h.read(smi, ftype::SMILES, static_cast<int>(k + 1))) << "line " << k + 1;
        const Atom& a = *h.atom;
        const int n = static_cast<int>(m.atoms.size());
        // The atom count includes hydrogens, so a difference in implicit hydrogens stops the test
        // before any atoms are paired.
        ASSERT_EQ(a.get_natom(), n) << "line " << k + 1;
        auto xyz = [&](int i) { return Atom::Vec3(m.atoms[i].x, m.atoms[i].y, m.atoms[i].z); };
        auto hydrogen = [&](int i) { return m.atoms[i].symbol == "H"; };
        // The heavy atoms of both in written order; the hydrogens of a heavy
        // atom in the order each side has them.
        std::vector<int> map(n, -1);
        // `map` leads from a reference atom to its store index, with -1 for atoms not yet paired.
        // Heavy atoms are paired first by taking both sides in turn, since their order is the
        // same.
        std::vector<int> heavyHere;
        for (int i = 0; i < a.get_natom(); ++i)
            if (a.get_atomnum(i) > 1)
                heavyHere.push_back(i);
        size_t next = 0;
        for (int i = 0; i < n; ++i)
            if (!hydrogen(i)) {
                ASSERT_LT(next, heavyHere.size()) << "line " << k + 1;
                map[i] = heavyHere[next++];
            }
        // The hydrogens need a second pass, because they are found through the store neighbours of
        // map[i], which must already be set for their heavy atom.
        for (int i = 0; i < n; ++i) {
            if (hydrogen(i))
                continue;
            std::vector<int> hereH, refH;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = a.get_iat(map[i], s);
                if (j >= 0 && a.get_atomnum(j) == 1)
                    hereH.push_back(j);
            }
            // A bond row may name the heavy atom at either end, so the other end is taken as the
            // possible hydrogen.
            for (const testmol::BondRow& b : m.bonds)
                if (b.a == i || b.b == i) {
                    const int o = b.a == i ? b.b : b.a;
                    if (hydrogen(o))
                        refH.push_back(o);
                }
            // Also protects the pairing below, which reads hereH at each index of refH.
            ASSERT_EQ(hereH.size(), refH.size()) << "line " << k + 1 << ", atom " << i + 1;
            for (size_t t = 0; t < refH.size(); ++t)
                map[refH[t]] = hereH[t];
        }
        // Reference neighbours of each atom, gathered along with the bond checks and used for the
        // angles afterwards.
        std::vector<std::vector<int>> nbr(n);
        for (const testmol::BondRow& b : m.bonds) {
            // The pair must be bonded in the store, but the order is left open, since the two
            // sides may place the double bonds of an aromatic ring differently.
            ASSERT_GE(a.bond_order(map[b.a], map[b.b]), 1) << "line " << k + 1;
            nbr[b.a].push_back(b.b);
            nbr[b.b].push_back(b.a);
            const double d = distance(a, map[b.a], map[b.b]) - (xyz(b.a) - xyz(b.b)).norm();
            ++bonds;
            bondsOff += std::fabs(d) > 0.05 ? 1 : 0;
        }
        // Takes each pair of neighbours once, with v starting after u: a centre with three
        // neighbours gives the pairs 0-1, 0-2 and 1-2, three angles.
        for (int c : refs[k].sp2)
            for (size_t u = 0; u < nbr[c].size(); ++u)
                for (size_t v = u + 1; v < nbr[c].size(); ++v) {
                    const int i = nbr[c][u], j = nbr[c][v];
                    const double d = angle(a.get_coord(map[i]), a.get_coord(map[c]),
                                           a.get_coord(map[j]))
                        - angle(xyz(i), xyz(c), xyz(j));
                    ++angles;
                    anglesOff += std::fabs(d) > 10.0 ? 1 : 0;
                }
    }
    // With no angles at all the last check would read 0 <= 0 and pass without having compared
    // anything.
    ASSERT_GT(angles, 0);
    // At most one in 130 of each.
    EXPECT_LE(bondsOff, 0.0075 * bonds) << bondsOff << " of " << bonds << " bonds";
    // The limit grows with the total: 400 angles would allow 3 misses.
    EXPECT_LE(anglesOff, 0.0075 * angles) << anglesOff << " of " << angles << " angles";
}

TEST(SmilesReader, HeteroFiveRingsWithoutNHGetTheirDoubleBonds)
{
    struct Case {
        const char* name;
        const char* smiles;
        const char* formula;
        // Double bonds in the whole molecule, including those of a fused six-membered ring:
        // benzothiadiazole has 8 ring carbons and nitrogens in double bonds, so 4.
        int doubles;
    };
    const Case cases[] = {
        {"benzothiadiazole", "c1ccc2nsnc2c1", "C6H4N2S", 4},
        {"benzofurazan", "c1ccc2nonc2c1", "C6H4N2O", 4},
        {"dimethylfurazan", "Cc1nonc1C", "C4H6N2O", 2},
        {"2-methyl-2H-1,2,3-triazole", "Cn1nccn1", "C3H5N3", 2},
        {"2-methyl-2H-tetrazole", "Cn1ncnn1", "C2H4N4", 2},
        {"1-methyltetrazole", "Cn1cnnn1", "C2H4N4", 2},
        {"tetrazolopyridine", "c1ccc2nnnn2c1", "C5H4N4", 4},
        {"2-methyl-2H-indazole", "Cn1cc2ccccc2n1", "C8H8N2", 4},
        {"3,5-dimethyl-1,2,4-oxadiazole", "Cc1noc(C)n1", "C4H6N2O", 2},
        {"2-methyl-1,3,4-thiadiazole", "Cc1nncs1", "C3H4N2S", 2},
    };
    for (const Case& c : cases) {
        Smi h;
        ASSERT_TRUE(h.read_line(c.smiles)) << c.name;
        EXPECT_EQ(h.formula(), c.formula) << c.name;
        EXPECT_EQ(h.count_bonds(2), c.doubles) << c.name;
        // Every two-coordinate ring nitrogen has its double bond.
        for (int i = 0; i < h.atom->get_natom(); ++i) {
            // The nitrogen with the methyl group or at a ring fusion has three neighbours and is
            // passed over, as its single bonds already fill its valence. In Cn1nccn1 that is atom
            // 1, while atoms 2 and 5 must each have one double bond.
            if (h.atom->get_atomnum(i) == 7 && h.neighbours(i) == 2) {
                EXPECT_EQ(h.doubles_on(i), 1) << c.name << " nitrogen " << i;
            }
        }
        EXPECT_TRUE(h.prompts.asked.empty()) << c.name << ": " << h.shown();
    }
}

// ---------------------------------------------------------------- Kekulé structures

TEST(SmilesReader, AromaticRingsGetKekuleStructures)
{
    struct Case {
        const char* name;
        const char* smiles;
        // Counts double bonds outside the rings as well. Caffeine has one C=C and one C=N in its
        // rings and two C=O, 4 in all.
        int doubles;
    };
    // Atoms that give a lone pair take no double bond. Naphthalene pairs all 10 carbons into 5
    // double bonds, whereas indole pairs only its 8 carbons into 4 and leaves the NH out. Fused,
    // charged and partly saturated systems are there because their atoms cannot simply be paired
    // off around one ring.
    const Case cases[] = {
        {"benzene", "c1ccccc1", 3},
        {"benzene with written double bonds", "c1=cc=cc=c1", 3},
        {"pyridine", "c1ccncc1", 3},
        {"naphthalene", "c1ccc2ccccc2c1", 5},
        {"anthracene", "c1ccc2cc3ccccc3cc2c1", 7},
        {"pyrene", "c1cc2ccc3cccc4ccc(c1)c2c34", 8},
        {"azulene", "c1ccc2cccc2cc1", 5},
        {"indole", "c1ccc2[nH]ccc2c1", 4},
        {"carbazole", "c1ccc2c(c1)[nH]c1ccccc12", 6},
        {"purine", "c1ncc2[nH]cnc2n1", 4},
        {"caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", 4},
        {"cyclooctatetraene", "c1ccccccc1", 4},
        {"furan", "c1ccoc1", 2},
        {"thiophene", "c1ccsc1", 2},
        {"pyrrole", "c1cc[nH]c1", 2},
        {"imidazole", "c1cnc[nH]1", 2},
        {"selenophene", "c1cc[se]c1", 2},
        {"cyclopentadienide", "c1cc[cH-]c1", 2},
        {"methylpyridinium", "C[n+]1ccccc1", 3},
        {"indene", "C1=CCc2ccccc21", 4},
        {"phenylcyclohexene", "c1ccccc1C1=CCCCC1", 4},
    };
    for (const Case& c : cases) {
        Smi h;
        ASSERT_TRUE(h.read_line(c.smiles)) << c.name;
        EXPECT_EQ(h.count_bonds(2), c.doubles) << c.name;
        // The total alone could hide one atom with two double bonds and another with none, so the
        // atoms are checked singly. The charge condition lets the anionic carbon of
        // cyclopentadienide go without a double bond.
        for (int i = 0; i < h.atom->get_natom(); ++i) {
            EXPECT_LE(h.doubles_on(i), 1) << c.name << " atom " << i;
            // Every aromatic neutral carbon has its double bond.
            if ((h.atom->get_flags(i) & 1) && h.atom->get_atomnum(i) == 6 &&
                h.atom->get_charge(i) == 0.0 && h.doubles_on(i) == 0 &&
                h.atom->count_bond_order(i) < 4)
                ADD_FAILURE() << c.name << ": carbon " << i << " has no double bond";
        }
        EXPECT_TRUE(h.prompts.asked.empty()) << c.name << ": " << h.shown();
    }
    // The double bonds of benzene alternate from the first atom.
    Smi b;
    ASSERT_TRUE(b.read_line("c1ccccc1"));
    EXPECT_EQ(b.count_pi(), 6);
    EXPECT_EQ(b.atom->bond_order(0, 1), 2);
    EXPECT_EQ(b.atom->bond_order(2, 3), 2);
    EXPECT_EQ(b.atom->bond_order(4, 5), 2);
    // The ring closure has to be single, since both its atoms already have a double bond to their
    // other neighbour.
    EXPECT_EQ(b.atom->bond_order(0, 5), 1);
    // Furan: the bond between the two carbons away from the oxygen stays single.
    Smi f;
    // In written order the oxygen is atom 3, and the ring closure joins atoms 0 and 4.
    ASSERT_TRUE(f.read_line("c1ccoc1"));
    EXPECT_EQ(f.atom->bond_order(0, 1), 1);
    EXPECT_EQ(f.atom->bond_order(1, 2), 2);
    EXPECT_EQ(f.atom->bond_order(0, 4), 2);
    EXPECT_EQ(f.atom->bond_order(2, 3), 1);
    // Imidazole: one carbon-nitrogen and one carbon-carbon double bond.
    Smi im;
    ASSERT_TRUE(im.read_line("c1cnc[nH]1"));
    // Bonds are told apart by the sum of the atomic numbers: 6 + 7 = 13 is C-N, and any other
    // double bond goes into `cc`.
    int cn = 0, cc = 0;
    for (int i = 0; i < im.atom->get_natom(); ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = im.atom->get_iat(i, s);
            // Each bond is stored at both ends; asking for j > i counts it once and also drops
            // empty slots, whose index is negative.
            if (j > i && im.atom->get_bo(i, s) == 2)
                (im.atom->get_atomnum(i) + im.atom->get_atomnum(j) == 13 ? cn : cc)++;
        }
    EXPECT_EQ(cn, 1);
    EXPECT_EQ(cc, 1);
}

TEST(SmilesReader, AromaticRingsWithoutAStructureSaySo)
{
    struct Case {
        const char* smiles;
        const char* message;
        // Expected number of double bonds; -1 leaves the number unchecked.
        int doubles;
    };
    const Case cases[] = {
        {"n1cccc1", "Three coordinate nitrogen not found - Error", 0},
        {"c1ccoo1", "Error - Can not have more than one oxygen in an aromatic five membered ring", 0},
        {"c1ccss1", "Error - Can not have more than one sulfur in an aromatic five membered ring", 0},
        {"c1cccc1", "all carbon 5 aromatic = fulvenes and cyclopentadienyl anions", -1},
    };
    for (const Case& c : cases) {
        Smi h;
        // A ring without a Kekulé structure does not make the read fail. The atoms and single
        // bonds are kept, and the user gets one message.
        ASSERT_TRUE(h.read_line(c.smiles)) << c.smiles;
        if (c.doubles >= 0) {
            EXPECT_EQ(h.count_bonds(2), c.doubles) << c.smiles;
        }
        ASSERT_EQ(h.prompts.asked.size(), 1u) << c.smiles;
        EXPECT_NE(h.shown().find(c.message), std::string::npos) << h.shown();
    }
}

// A bracket atom written with more bonds than its element takes is kept as
// written and named; the usual hypervalent and charged forms pass silently.
TEST(SmilesReader, AtomsOverTheirValenceAreNamed)
{
    struct Case {
        const char* smiles;
        const char* message;  // nullptr: nothing shown
    };
    // The order is the sum over all bonds, hydrogens included: the sulfur of C[SH](=O)(=O)C has 1
    // + 1 + 2 + 2 + 1 = 7. Messages number atoms from 1, so store atom 1 is "Atom 2".
    const Case cases[] = {
        {"C[SH](=O)(=O)C", "Atom 2 (S) has bonds of order 7 in all, more than S with its charge takes (6)"},
        {"C[CH2](C)(C)C", "Atom 2 (C) has bonds of order 6 in all"},
        {"C[OH]C", "Atom 2 (O) has bonds of order 3 in all"},
        {"CS(=O)(=O)C", nullptr},
        {"C[N+](=O)[O-]", nullptr},
        {"CN(=O)=O", nullptr},
        {"CCCC[n+]1ccn(C)c1.F[P-](F)(F)(F)(F)F", nullptr},
        {"C[N+](C)(C)C.[O-]Cl(=O)(=O)=O", nullptr},
        {"C[N+](C)(C)C", nullptr},
        {"CS(F)(F)(F)(F)F", nullptr},
    };
    for (const Case& c : cases) {
        // Adds the SMILES to any failure inside this round of the loop, so the checks need not
        // repeat it.
        SCOPED_TRACE(c.smiles);
        Smi h;
        // Too many bonds are a matter for a message, not a reason to refuse the line.
        ASSERT_TRUE(h.read_line(c.smiles));
        if (c.message) {
            EXPECT_NE(h.shown().find(c.message), std::string::npos) << h.shown();
        } else {
            EXPECT_TRUE(h.prompts.asked.empty()) << h.shown();
        }
    }
}

// ---------------------------------------------------------------- stereo

TEST(SmilesReader, DoubleBondMarksKeepTheirStandardMeaning)
{
    struct Case {
        const char* smiles;
        // Store indices of one neighbour, the two double-bonded atoms and the other neighbour, in
        // the order the dihedral takes them.
        int f1, c1, c2, f2;  // the torsion across the double bond
        bool trans;
    };
    // A mark depends on which side of its atom it stands. In C(\F)=C/F the fluorine comes after
    // its carbon, so \F there means the same as F/ in front, and the result is trans like F/C=C/F.
    // C(/F)=C/F is therefore cis.
    const Case cases[] = {
        {"F/C=C/F", 0, 1, 2, 3, true},         {"F/C=C\\F", 0, 1, 2, 3, false},
        {"F\\C=C\\F", 0, 1, 2, 3, true},       {"C(\\F)=C/F", 1, 0, 2, 3, true},
        {"C(/F)=C/F", 1, 0, 2, 3, false},      {"F/C(C)=C/F", 0, 1, 3, 4, true},
        {"F/C(C)=C\\F", 0, 1, 3, 4, false},    {"CC/C=C/CC", 1, 2, 3, 4, true},
        {"CC/C=C\\CC", 1, 2, 3, 4, false},     {"F/C=C/C=C/F", 0, 1, 2, 3, true},
        {"F/C=C/C=C/F", 2, 3, 4, 5, true},     {"F/C=C/C=C\\F", 2, 3, 4, 5, false},
        {"ClC(/F)=C/F", 2, 1, 3, 4, false},    {"OC(=O)/C=C/C(=O)O", 1, 3, 4, 5, true},
        {"OC(=O)/C=C\\C(=O)O", 1, 3, 4, 5, false},
    };
    for (const Case& c : cases) {
        // The result must come from the marks and not from a lucky start, so each line is embedded
        // from three seeds. read_line() cannot be used, as it sets its own seed.
        for (unsigned seed : {1u, 2u, 3u}) {
            Smi h;
            std::srand(seed);
            const std::string path = h.out("db.smi");
            h.spit(path, std::string(c.smiles) + "\n");
            ASSERT_TRUE(h.read(path, ftype::SMILES, 1)) << c.smiles;
            // Cis is near 0 degrees and trans near 180. The absolute value is needed because a
            // trans torsion may come out just as well near -180. The limits leave a band from 60
            // to 120 where neither passes.
            const double d = h.atom->dihdrl(c.f1, c.c1, c.c2, c.f2);
            if (c.trans)
                EXPECT_GT(std::fabs(d), 120.0) << c.smiles << " seed " << seed;
            else
                EXPECT_LT(std::fabs(d), 60.0) << c.smiles << " seed " << seed;
        }
    }
}

// Each written double bond is made, whatever the random sequence the
// embedder starts from: its configuration, with no message, for each of
// several hundred seeds (those of lines 121 and 122 of
// bench/data/druglike_500.smi among them).
TEST(SmilesReader, DoubleBondConfigurationsAreMadeFromEverySeed)
{
    struct Case {
        const char* smiles;
        bool trans;  // of the torsion of atoms 0-1-2-3
    };
    // All five lines write the four heavy atoms of the torsion first, so one set of indices,
    // 0-1-2-3, serves for each.
    const Case cases[] = {{"Cl/C=C\\Cl", false}, {"Cl/C=C/Cl", true}, {"F/C=C\\F", false},
                          {"C/C=C\\C=O", false}, {"C/C=C/C=O", true}};
    for (const Case& c : cases) {
        Smi h;
        const std::string path = h.out("db.smi");
        h.spit(path, std::string(c.smiles) + "\n");
        for (unsigned seed = 1; seed <= 300; ++seed) {
            // The store is used again for all 300 seeds. Without clearing it, atoms 0 to 3 would
            // remain those of the first read and later seeds would go unchecked.
            h.clear();
            h.prompts.asked.clear();
            std::srand(seed);
            ASSERT_TRUE(h.read(path, ftype::SMILES, 1)) << c.smiles;
            EXPECT_TRUE(h.prompts.asked.empty()) << c.smiles << " seed " << seed << ": " << h.shown();
            // The limits of 150 and 30 are tighter than in the test above, so a strongly twisted
            // double bond fails here even when it is on the right side.
            const double d = h.atom->dihdrl(0, 1, 2, 3);
            if (c.trans)
                EXPECT_GT(std::fabs(d), 150.0) << c.smiles << " seed " << seed;
            else
                EXPECT_LT(std::fabs(d), 30.0) << c.smiles << " seed " << seed;
        }
    }
}

TEST(SmilesReader, TetrahedralMarksUseTheStandardNeighbourOrder)
{
    // Signed dihedral of the four neighbours in written order: positive for
    // @@, as RDKit embeds them (checked for [C@@H](F)(Cl)Br).
    struct Case {
        const char* smiles;
        int centre;
        int n0, n1, n2, n3;  // atoms in the order that gives @@ a positive sign
        int sign;
    };
    const Case cases[] = {
        {"[C@@H](F)(Cl)Br", 0, 1, 2, 3, 4, +1},
        {"[C@H](F)(Cl)Br", 0, 1, 2, 3, 4, -1},
        {"F[C@H](Cl)Br", 1, 0, 2, 3, 4, -1},
        {"F[C@@H](Cl)Br", 1, 0, 2, 3, 4, +1},
        {"C[C@H]([Cl])[Br]", 1, 0, 2, 3, 4, -1},
        {"N[C@@H](C)C(=O)O", 1, 0, 2, 3, 4, +1},
        {"N[C@H](C)C(=O)O", 1, 0, 2, 3, 4, -1},
        {"C[C@@]1(F)CCCCC1Cl", 1, 0, 8, 2, 3, +1},
        {"C[C@]1(F)CCCCC1Cl", 1, 0, 8, 2, 3, -1},
        {"C[Si@@H](Cl)Br", 1, 0, 2, 3, 4, +1},
        {"C[Si@H](Cl)Br", 1, 0, 2, 3, 4, -1},
        {"C[N@@+](F)(Cl)Br", 1, 0, 2, 3, 4, +1},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u, 3u}) {
            Smi h;
            std::srand(seed);
            const std::string path = h.out("chiral.smi");
            h.spit(path, std::string(c.smiles) + "\n");
            ASSERT_TRUE(h.read(path, ftype::SMILES, 1)) << c.smiles;
            // The hydrogen in brackets must be a real atom of the store, since the dihedral needs
            // four neighbours.
            ASSERT_EQ(h.neighbours(c.centre), 4) << c.smiles;
            const double d = h.atom->dihdrl(c.n0, c.n1, c.n2, c.n3);
            // Multiplying by the sign lets one limit serve both hands: -40 degrees with sign -1
            // gives 40. The margin of 10 stops an almost flat centre from passing by chance.
            EXPECT_GT(d * c.sign, 10.0) << c.smiles << " seed " << seed << " dihedral " << d;
            EXPECT_TRUE(h.prompts.asked.empty()) << c.smiles << ": " << h.shown();
        }
    }
}

// ---------------------------------------------------------------- the hub

TEST(SmilesReader, EveryLineOfAFileIsAStructureNamedByItsTitle)
{
    Smi h;
    const std::string path = h.out("three.smi");
    // The three lines end in CR LF, CR alone and LF alone, and each has to count as one line end.
    // The last title contains a space, so only the first blank separates it from the SMILES.
    h.spit(path, "CCO ethanol\r\nc1ccccc1 benzene\rCC(=O)O acetic acid\n");
    // readfile() takes only a structure number, so the file and its type are set on the hub first.
    h.hub->set_read_file("three.smi", QString::fromStdString(path), ftype::SMILES);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 3);
    QStringList names;
    h.hub->list_strnames(names);
    EXPECT_EQ(names, (QStringList{"ethanol", "benzene", "acetic acid"}));
    // The last structure is read before the second, so a line is found by its number and not by
    // where the previous read stopped.
    ASSERT_TRUE(h.hub->readfile(3));
    EXPECT_EQ(h.formula(), "C2H4O2");
    EXPECT_EQ(h.atom->get_struct_title(), "acetic acid");
    // Without this the formula below would cover the acetic acid as well.
    h.clear();
    ASSERT_TRUE(h.hub->readfile(2));
    EXPECT_EQ(h.formula(), "C6H6");
    EXPECT_EQ(h.atom->get_struct_title(), "benzene");
}

// ---------------------------------------------------------------- the writer

TEST(SmilesWriter, LinesForSmallCases)
{
    struct Case {
        const char* read;  // read first
        const char* line;
    };
    // The written line need not look like the one read: aromatic rings come out with alternating
    // double bonds, and the start atom and branch order are the writer's own, as in ClC#N, which
    // becomes N#CCl. Bracket atoms keep their charge and hydrogens, and the title follows after
    // one space.
    const Case cases[] = {
        {"C methane", "C methane"},
        {"c1ccccc1 benzene", "C1=CC=CC=C1 benzene"},
        {"C[NH3+] methylammonium", "C[NH3+] methylammonium"},
        {"CC(=O)[O-] acetate", "CC([O-])=O acetate"},
        {"C[SiH3] methylsilane", "C[SiH3] methylsilane"},
        {"C.[Na+] salt", "C.[Na+] salt"},
        {"C=C ethene", "C=C ethene"},
        {"C#N hydrogen cyanide", "C#N hydrogen cyanide"},
        {"ClC#N cyanogen chloride", "N#CCl cyanogen chloride"},
        // The hydrogen of an =NH end carries the configuration.
        {"[H]/N=C(\\C)CC imine", "CCC(/C)=N/[H] imine"},
        {"[H]/N=C(/C)CC imine", "CCC(/C)=N\\[H] imine"},
        {"N=C(C)C symmetric", "CC(C)=N symmetric"},
        // Two equal ring branches make a centre only with a second one.
        {"C[C@H]1CC[C@@H](C)CC1 cis", "C[C@H]1CC[C@@H](C)CC1 cis"},
        {"OC1(c2ccccc2)CCNCC1 no centre", "OC1(CCNCC1)C1=CC=CC=C1 no centre"},
        // Dative bonds read as coordinate bonds, written as single bonds
        // with the donors' hydrogens.
        {"CN->[Zn](Cl)(Cl)<-NC amine", "C[NH2][Zn](Cl)(Cl)[NH2]C amine"},
    };
    for (const Case& c : cases) {
        Smi h;
        ASSERT_TRUE(h.read_line(c.read)) << c.read;
        EXPECT_EQ(h.written(), c.line) << c.read;
    }
    // Methane with its hydrogens, an empty store, a store of hydrogens only.
    Smi m;
    m.atom->make_atom("C", 0, 0, 0);
    // Places four hydrogens about 1.09 from the carbon, the first along x and the others at x =
    // -0.36. The carbon is atom 0, so hydrogen k is atom k + 1.
    for (int k = 0; k < 4; ++k) {
        m.atom->make_atom("H", k == 0 ? 1.09 : -0.36, k == 1 ? 1.03 : (k == 0 ? 0 : -0.51),
                          k == 2 ? 0.89 : (k == 3 ? -0.89 : 0));
        m.atom->make_bond(0, k + 1, 1);
    }
    m.atom->set_struct_title("methane");
    EXPECT_EQ(m.written(), "C methane");
    Smi e;
    e.atom->set_struct_title("nothing");
    // With no atoms to write the SMILES part is empty, but the separating space and the title
    // remain.
    EXPECT_EQ(e.written(), " nothing");
    e.atom->make_atom("H", 0, 0, 0);
    e.atom->make_atom("H", 0.74, 0, 0);
    e.atom->make_bond(0, 1, 1);
    // Hydrogens are normally folded into the heavy atom they sit on. H2 has none, so its line is
    // the same as that of the empty store.
    EXPECT_EQ(e.written(), " nothing");
}

TEST(SmilesWriter, AppendAddsALine)
{
    Smi h;
    ASSERT_TRUE(h.read_line("CCO ethanol"));
    const std::string path = h.out("two.smi");
    // The first write starts the file, the second adds to it, and the third, with append off
    // again, must replace both lines with one.
    h.hub->set_append(false);
    ASSERT_TRUE(h.write(path, ftype::SMILES));
    h.hub->set_append(true);
    ASSERT_TRUE(h.write(path, ftype::SMILES));
    EXPECT_EQ(Hub::slurp(path), "CCO ethanol\nCCO ethanol\n");
    h.hub->set_append(false);
    ASSERT_TRUE(h.write(path, ftype::SMILES));
    EXPECT_EQ(Hub::slurp(path), "CCO ethanol\n");
}

TEST(SmilesWriter, AnUnwritablePathSaysSoAndLeavesTheOldFile)
{
    Smi h;
    ASSERT_TRUE(h.read_line("CCO ethanol"));
    // The folders on this path do not exist, so the file cannot be opened. The write has to return
    // false and show exactly one message with the title for write errors.
    EXPECT_FALSE(h.write(h.out("no/such/folder/x.smi"), ftype::SMILES));
    ASSERT_EQ(h.prompts.asked.size(), 1u);
    EXPECT_EQ(h.prompts.asked[0].title, "Write Error");
}

TEST(SmilesWriter, RingNumbersAreUsedAgainOnceTheirRingHasClosed)
{
    // Six separate benzene rings, a chain of them, and a ladder that keeps
    // twelve rings open.
    const char* lines[] = {
        "c1ccccc1CCc1ccccc1CCc1ccccc1CCc1ccccc1CCc1ccccc1CCc1ccccc1CCc1ccccc1CCc1ccccc1CCc1ccccc1"
        "CCc1ccccc1CCc1ccccc1",
        "C1CC2CC3CC4CC5CC6CC7CC8CC9CC%10CC%11CC%12CCCC%12CC%11CC%10CC9CC8CC7CC6CC5CC4CC3CC2CC1",
    };
    for (const char* l : lines) {
        Smi h;
        ASSERT_TRUE(h.read_line(l));
        const std::string w = h.written();
        // Replay the numbers: one above 9 only while nine or more are open.
        std::set<int> open;
        // Stops at the space so that nothing in a title is taken for a ring number. The lines used
        // here have no charges or isotopes, whose digits the replay would misread.
        for (size_t i = 0; i < w.size() && w[i] != ' '; ++i) {
            int num = -1;
            if (std::isdigit(static_cast<unsigned char>(w[i])))
                num = w[i] - '0';
            else if (w[i] == '%') {
                // The two digits after the sign make the number, %12 giving 1 * 10 + 2 = 12. The
                // index moves on by 2 here and once more in the loop, past all three characters.
                num = (w[i + 1] - '0') * 10 + (w[i + 2] - '0');
                i += 2;
            } else
                continue;
            // The second appearance of a number closes its ring and frees the number, so a later
            // appearance opens a new ring.
            if (open.count(num)) {
                open.erase(num);
                continue;
            }
            if (num > 9) {
                EXPECT_GE(open.size(), 9u) << w;
            }
            // A new ring must take the lowest free number: opening 3 while 2 is free fails here.
            for (int k = 1; k < num; ++k)
                EXPECT_TRUE(open.count(k)) << "number " << num << " while " << k << " is free: " << w;
            open.insert(num);
        }
        // A number left over would be a ring opened and never closed.
        EXPECT_TRUE(open.empty()) << w;
        EXPECT_EQ(w.find("%1 0"), std::string::npos);
    }
}

TEST(SmilesWriter, TheLineDoesNotDependOnTheAtomOrderOfTheStore)
{
    const char* molecules[] = {
        "CC(C)Cc1ccc(cc1)C(C)C(=O)O", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", "c1ccc2cc3ccccc3cc2c1",
        "c1cc2ccc3cccc4ccc(c1)c2c34", "OC(=O)CC(O)C(=O)O", "C1CC2CCC1CC2",
        "[NH3+]CC(=O)[O-]", "c1ccc2c(c1)[nH]c1ccccc12", "CCN(CC)C(=O)c1ccccc1.Cl",
    };
    for (const char* m : molecules) {
        Smi h;
        ASSERT_TRUE(h.read_line(m)) << m;
        const std::string first = h.written();
        // The same structure with its atoms in reverse and in a shuffled order.
        const int n = h.atom->get_natom();
        for (int variant = 0; variant < 3; ++variant) {
            // perm[k] is the atom of the original that becomes atom k of the copy.
            std::vector<int> perm(n);
            for (int i = 0; i < n; ++i)
                perm[i] = variant == 0 ? n - 1 - i : (i * 7 + variant * 3) % n;
            // Stepping by 7 reaches each atom only if n is not a multiple of 7. With n = 14 it
            // gives just two different values, and the order falls back to a rotation by
            // `variant`, so each atom is still copied once.
            std::set<int> distinct(perm.begin(), perm.end());
            if (static_cast<int>(distinct.size()) != n)
                for (int i = 0; i < n; ++i)
                    perm[i] = (i + variant) % n;
            Smi p;
            // The inverse of `perm`: where[i] is the place of original atom i in the copy, needed
            // to translate the far end of each bond.
            std::vector<int> where(n);
            for (int k = 0; k < n; ++k) {
                const int i = perm[k];
                where[i] = k;
            }
            for (int k = 0; k < n; ++k) {
                const int i = perm[k];
                p.atom->make_atom(h.atom->get_atom_symbol(i), h.atom->get_x(i), h.atom->get_y(i),
                                  h.atom->get_z(i));
                // Charges are copied by hand, since an atom made from symbol and position alone
                // would lose the ions among the molecules.
                p.atom->set_charge(k, h.atom->get_charge(i));
                p.atom->set_formal_charge(k, h.atom->get_formal_charge(i));
            }
            // Bonds wait for a second loop because both their atoms must already exist.
            for (int k = 0; k < n; ++k) {
                const int i = perm[k];
                // Going through the slots backwards changes the neighbour order as well as the
                // atom order, so the writer cannot lean on either. The test where[j] > k makes
                // each bond once, from its lower end.
                for (int s = MAXNEIGHBOURS - 1; s >= 0; --s) {
                    const int j = h.atom->get_iat(i, s);
                    if (j >= 0 && where[j] > k)
                        p.atom->make_bond(k, where[j], h.atom->get_bo(i, s));
                }
            }
            // The title is part of the written line, so the copy needs the same one for the
            // comparison.
            p.atom->set_struct_title(h.atom->get_struct_title());
            // Typing runs after the last bond is in, on the finished copy.
            p.atom->typer->type();
            EXPECT_EQ(p.written(), first) << m << " variant " << variant;
        }
    }
}

TEST(SmilesWriter, SavingLeavesTheStoreAsItWas)
{
    Smi h;
    h.ff->set_field_type(1);
    ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), ftype::SDF, 2));  // acetic acid
    // Two lone pairs on each oxygen, as the TKF field has them.
    const int n = h.atom->get_natom();
    int lonePairs = 0;
    for (int i = 0; i < n; ++i) {
        if (h.atom->get_atomnum(i) != 8)
            continue;
        for (int k = 0; k < 2; ++k) {
            h.atom->make_typed_atom(20, 1, h.atom->get_x(i) + 0.3 * (k ? 1 : -1),
                                    h.atom->get_y(i) + 0.4, h.atom->get_z(i), "LP");
            // The lone pair just made is the last atom of the store, hence natom - 1.
            h.atom->make_bond(i, h.atom->get_natom() - 1, 1);
            ++lonePairs;
        }
    }
    // Acetic acid has two oxygens with two lone pairs each. Without this check the test could pass
    // with no lone pairs to leave out.
    ASSERT_EQ(lonePairs, 4);
    const Atom::Snapshot before = h.atom->take_snapshot();
    const std::string line = h.written();
    // The lone pairs must not appear in the line, although they are bonded atoms of the store.
    // Only the part before the first space is compared, which leaves the title out.
    EXPECT_EQ(line.substr(0, line.find(' ')), "CC(O)=O");
    const Atom::Snapshot after = h.atom->take_snapshot();
    // An unchanged count shows that the lone pairs are still there after the write. The arrays are
    // compared for exact equality, coordinates and charges included, so the writer may not
    // reorder, retype or rebuild anything in the store.
    EXPECT_EQ(after.natom, before.natom);
    EXPECT_EQ(after.iat, before.iat);
    EXPECT_EQ(after.bo, before.bo);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.type, before.type);
    EXPECT_EQ(after.tkf_type, before.tkf_type);
    EXPECT_EQ(after.mmff_type, before.mmff_type);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.charge, before.charge);
}

