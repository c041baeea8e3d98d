// The parameter cascades of the bonded terms against the parameter files that
// ship beside the test binaries: which table row each bond, angle, torsion,
// out-of-plane, stretch-bend and dipole of a real molecule takes. Each case
// names the row it must take by the line of the file (keyword and key
// fields), and where another table holds a row for the same atoms, that row
// too, which must differ so that the case tells the tables apart. The order
// of the searches inside one table is shown with a small file of rows ordered
// for it (tests/data/terms/cascade_order.prm).

#include <gtest/gtest.h>

#include "model/atom.h"
#include "model/elements.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/param.h"
#include "support/fields_fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* shipped_file(int field)
{
    switch (field) {
    case ffid::TKF: return "tkfconst.prm";
    case ffid::MM3: return "mm3.prm";
    case ffid::MMFF94: return "mmff94.prm";
    case ffid::OPLSUA: return "oplsua.prm";
    default: return "oplsaa.prm";
    }
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream s(line);
    std::vector<std::string> w;
    for (std::string t; s >> t;)
        w.push_back(t);
    return w;
}

// The numbers after `head` (a keyword and its key fields) on the first line
// of `file` that begins with those fields; empty when no line does.
std::vector<double> file_row(const std::string& file, const std::string& head)
{
    const std::vector<std::string> h = words(head);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words(line);
        if (w.size() <= h.size() || !std::equal(h.begin(), h.end(), w.begin()))
            continue;
        std::vector<double> v;
        for (std::size_t k = h.size(); k < w.size(); ++k)
            v.push_back(std::stod(w[k]));
        return v;
    }
    return {};
}

int sign(double s) { return (s > 0) - (s < 0); }

testmol::Mol molecule(const std::string& name)
{
    return name.rfind("terms/", 0) == 0 ? BondedFixture::load(name.substr(6))
                                        : testmol::load_mol(name);
}

enum Options : unsigned {
    kPi = 1,          // atoms with a double or aromatic bond marked pi, pi-SCF on
    kAromatic40 = 2,  // aromatic carbons stored with TKF type 40, which the typing keeps
};

// Reads `file` (the shipped file of the field unless given), adds the typed
// molecule and sets up the bonded objects as the driver does.
void build(FieldsFixture& f, int field, const testmol::Mol& mol, unsigned opts = 0,
           const std::string& file = "")
{
    const std::string name = file.empty() ? shipped_file(field) : file;
    ASSERT_EQ(f.params->readfile(name), 1) << name << " is not beside the test binary";
    f.params->save_parameters(field);
    f.add(mol);
    Atom& a = *f.atom;
    for (int i = 0; i < a.get_natom(); ++i) {
        if ((opts & kAromatic40) && a.get_atomnum(i) == 6 && (a.get_flags(i) & 4))
            a.set_tkf_type(i, 40);
        if (opts & kPi) {
            bool multiple = (a.get_flags(i) & 4) != 0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s)
                multiple = multiple || (a.get_iat(i, s) >= 0 && a.get_bo(i, s) == 2);
            if (multiple)
                a.set_flags(i, a.get_flags(i) | 1);
        }
    }
    f.pi_calc = (opts & kPi) != 0;
    ASSERT_TRUE(f.setup(field));
}

const char* field_name(int field)
{
    switch (field) {
    case ffid::TKF: return "TKF";
    case ffid::MM3: return "MM3";
    case ffid::MMFF94: return "MMFF94";
    case ffid::OPLSUA: return "OPLSUA";
    default: return "OPLSAA";
    }
}

// -- bonds -------------------------------------------------------------------

// The electronegativity correction that MM3's second pass logged for the
// bond e1-e2 (atoms from 0), so that the table's own length can be compared.
double logged_correction(const std::string& log, int e1, int e2)
{
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words(line);
        if (w.size() == 8 && w[0] == "Electronegativity" &&
            ((std::stoi(w[3]) == e1 + 1 && std::stoi(w[4]) == e2 + 1) ||
             (std::stoi(w[3]) == e2 + 1 && std::stoi(w[4]) == e1 + 1)))
            return std::stod(w[7]);
    }
    ADD_FAILURE() << "no correction logged for " << e1 << "-" << e2;
    return 0.0;
}

TEST(ShippedCascade, BondsTakeTheRowOfTheirTable)
{
    struct Case {
        int field;
        const char* mol;
        unsigned opts;
        int a, b;
        const char* row;
        const char* instead;  // a row of a later table for the same bond
        double length;        // when the rule replaces the table's length
        int index;
    } cases[] = {
        // A single bond between two type-2 atoms found by type key is 1.48 A
        // long whatever the row says; the double bond keeps the row's length.
        {ffid::TKF, "terms/butadiene", 0, 1, 2, "bond 2 2", nullptr, 1.48, 0},
        {ffid::TKF, "terms/butadiene", 0, 0, 1, "bond 2 2", nullptr, 0.0, 0},
        // Pi atoms under the pi-SCF take the pi-bond row first, without the
        // 1.48 rule.
        {ffid::TKF, "terms/butadiene", kPi, 1, 2, "pibond 2 2", nullptr, 0.0, 0},
        // Type 40 is looked up as 2 next to a hydrogen (the file has no 5-40
        // row) and keeps its type next to another 40 (no 1.48 either).
        {ffid::TKF, "benzene", kAromatic40, 0, 6, "bond 2 5", nullptr, 0.0, 0},
        {ffid::TKF, "benzene", kAromatic40, 0, 5, "bond 40 40", "bond 2 2", 0.0, 0},
        // Both atoms in a three-ring: the three-ring table.
        {ffid::TKF, "cyclopropane", 0, 0, 1, "bond3 22 22", "bond 22 22", 0.0, 0},
        // Four- and five-ring tables under MM3.
        {ffid::MM3, "cyclobutane", 0, 0, 1, "bond4 56 56", "bond 56 56", 0.0, 0},
        {ffid::MM3, "terms/cyclopentane", 0, 0, 1, "bond5 1 1", "bond 1 1", 0.0, 0},
        // MMFF94: the delocalised single bond takes its row and index 1.
        {ffid::MMFF94, "terms/butadiene", 0, 1, 2, "bonddel 2 2", "bond 2 2", 0.0, 1},
        {ffid::MMFF94, "terms/butadiene", 0, 0, 1, "bond 2 2", nullptr, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(field_name(c.field)) + " " + c.mol + " " + c.row);
        FieldsFixture f;
        build(f, c.field, molecule(c.mol), c.opts);
        const std::vector<double> row = file_row(shipped_file(c.field), c.row);
        ASSERT_GE(row.size(), 2u);
        if (c.instead) {
            EXPECT_NE(file_row(shipped_file(c.field), c.instead), row);
        }
        const int k = f.bonds->find_bond(c.a, c.b);
        ASSERT_GE(k, 0);
        double bl = f.bonds->get_bl(k);
        if (c.field == ffid::MM3)
            bl -= logged_correction(f.log(), c.a, c.b);
        EXPECT_DOUBLE_EQ(f.bonds->get_bk(k), row[0]);
        EXPECT_NEAR(bl, c.length > 0.0 ? c.length : row[1], 1e-9);
        EXPECT_EQ(f.bonds->get_index(k), c.index);
    }
}

// -- angles ------------------------------------------------------------------

int angle_of(const Angles& an, int a, int b, int c)
{
    for (int k = 0; k < an.get_nang(); ++k) {
        const QUAD q = an.get_i13(k);
        if (q.ib == b && ((q.ia == a && q.ic == c) || (q.ia == c && q.ic == a)))
            return k;
    }
    return -1;
}

// Metal bonds of cisplatin under every field: the class-300 row of the
// ligand plus the metal's radius less 1.26, that is the sum of the two
// covalent radii, near the crystal's Pt-N 2.03 and Pt-Cl 2.33 A; with the
// square-planar mark a chloride comes 0.2 A closer (TKF).
TEST(ShippedCascade, MetalBondsOfCisplatin)
{
    const double r_pt = get_element_radius(78);
    // (The united-atom typing gives metals and their ligands no type.)
    for (int field : {ffid::TKF, ffid::MM3, ffid::MMFF94, ffid::OPLSAA}) {
        SCOPED_TRACE(field_name(field));
        FieldsFixture f;
        build(f, field, molecule("terms/cisplatin"));
        const struct {
            int ligand, z;
            double crystal;
        } bonds[] = {{1, 7, 2.03}, {2, 7, 2.03}, {3, 17, 2.33}, {4, 17, 2.33}};
        for (const auto& b : bonds) {
            const int k = f.bonds->find_bond(0, b.ligand);
            ASSERT_GE(k, 0);
            // MMFF94 starts from the sum of the radii and then applies the
            // metal's radius less 1.26 as well.
            const double shift = field == ffid::MMFF94 ? r_pt - 1.26 : 0.0;
            EXPECT_NEAR(f.bonds->get_bl(k), r_pt + get_element_radius(b.z) + shift, 1e-6);
            if (field != ffid::MMFF94) {
                EXPECT_NEAR(f.bonds->get_bl(k), b.crystal, 0.1);
            }
            EXPECT_DOUBLE_EQ(f.bonds->get_bk(k), 2.0);
        }
    }
    FieldsFixture f;
    testmol::Mol m = molecule("terms/cisplatin");
    build(f, ffid::TKF, m);
    FieldsFixture marked;
    marked.params->readfile(shipped_file(ffid::TKF));
    marked.params->save_parameters(ffid::TKF);
    marked.add(m);
    marked.atom->set_flags(0, marked.atom->get_flags(0) | 16 | 32 | 128);
    ASSERT_TRUE(marked.setup(ffid::TKF));
    const int k = f.bonds->find_bond(0, 3);
    EXPECT_NEAR(marked.bonds->get_bl(marked.bonds->find_bond(0, 3)), f.bonds->get_bl(k) - 0.2,
                1e-9);
}

TEST(ShippedCascade, AnglesTakeTheRowOfTheirTable)
{
    struct Case {
        int field;
        const char* mol;
        int a, b, c;
        const char* row;
        const char* instead;
        int natural;        // 0, 1, 2: the row's angle for no, one, two hydrogens
        double correction;  // small-ring correction added to it
        int index;
    } cases[] = {
        // Ring angles of small rings from the ring tables, with the angle for
        // the two hydrogens on the centre.
        {ffid::TKF, "cyclobutane", 1, 0, 3, "angle4 56 56 56", "angle 56 56 56", 2, 0.0, 4},
        {ffid::MM3, "cyclobutane", 1, 0, 3, "angle4 56 56 56", "angle 56 56 56", 2, 0.0, 4},
        {ffid::TKF, "cyclopropane", 1, 0, 2, "angle3 22 22 22", "angle 22 22 22", 2, 0.0, 3},
        {ffid::MM3, "cyclopentadiene", 1, 2, 3, "angle5 2 1 2", "angle 2 1 2", 2, 0.0, 0},
        // Exocyclic angles from exact general rows: the angle for the one
        // other hydrogen on the centre plus the ring correction.
        {ffid::TKF, "cyclobutane", 1, 0, 4, "angle 5 56 56", nullptr, 1, 0.7, 0},
        // Cyclopropane's own rows need no correction.
        {ffid::TKF, "cyclopropane", 1, 0, 3, "angle 5 22 22", nullptr, 1, 0.0, 0},
        {ffid::MM3, "cyclopropane", 1, 0, 3, "angle 5 22 22", nullptr, 1, 0.0, 0},
        // OPLS-AA writes its rows with the ends as classes: the alkene
        // hydrogens (type 30, class 29) take the class row.
        {ffid::OPLSAA, "ethylene", 2, 0, 3, "angle 29 10 29", nullptr, 0, 0.0, 0},
        // MMFF94: one of the two bonds delocalised gives angle type 1.
        {ffid::MMFF94, "methyl_vinyl_ketone", 0, 1, 3, "angledel1 1 3 2", "angle 1 3 2", 0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(field_name(c.field)) + " " + c.mol + " " + c.row);
        FieldsFixture f;
        build(f, c.field, molecule(c.mol));
        const std::vector<double> row = file_row(shipped_file(c.field), c.row);
        ASSERT_GE(row.size(), 2u);
        if (c.instead) {
            EXPECT_NE(file_row(shipped_file(c.field), c.instead), row);
        }
        const int k = angle_of(*f.angles, c.a, c.b, c.c);
        ASSERT_GE(k, 0);
        EXPECT_DOUBLE_EQ(f.angles->get_acon(k), row[0]);
        ASSERT_GT(row.size(), static_cast<std::size_t>(1 + c.natural));
        EXPECT_NEAR(f.angles->get_anat(k), row[1 + c.natural] + c.correction, 1e-9);
        EXPECT_EQ(f.angles->get_index(k), c.index);
    }
}

// -- torsions ----------------------------------------------------------------

int torsion_of(const Torsions& t, const QUAD& q)
{
    for (int k = 0; k < t.get_ntor(); ++k) {
        const QUAD x = t.get_i14(k);
        if ((x.ia == q.ia && x.ib == q.ib && x.ic == q.ic && x.id == q.id) ||
            (x.ia == q.id && x.ib == q.ic && x.ic == q.ib && x.id == q.ia))
            return k;
    }
    return -1;
}

// The amplitudes and signs a torsion holds against those of a row
// ("v1 s1 v2 s2 v3 s3"), or the conjugation values with the row's signs.
void expect_torsion(const Torsions& t, int k, const std::vector<double>& row, bool conjugated)
{
    ASSERT_GE(row.size(), 6u);
    EXPECT_DOUBLE_EQ(t.get_v1(k), conjugated ? 0.5 : row[0]);
    EXPECT_DOUBLE_EQ(t.get_v2(k), conjugated ? 1.0 : row[2]);
    EXPECT_DOUBLE_EQ(t.get_v3(k), conjugated ? 0.0 : row[4]);
    EXPECT_EQ(t.get_ph1(k), sign(row[1]));
    EXPECT_EQ(t.get_ph2(k), sign(row[3]));
    EXPECT_EQ(t.get_ph3(k), sign(row[5]));
}

TEST(ShippedCascade, TorsionsTakeTheRowOfTheirTable)
{
    struct Case {
        int field;
        const char* mol;
        unsigned opts;
        QUAD atoms;
        const char* row;
        const char* instead;
        bool conjugated;  // TKF's V1 0.5, V2 1.0, V3 0 with the row's signs
    } cases[] = {
        // Cyclobutane: four type-56 atoms are looked up as 1-1-1-1; the ends
        // are bonded, so the four-ring row comes first.
        {ffid::TKF, "cyclobutane", 0, {0, 1, 2, 3}, "torsion4 1 1 1 1", "torsion 1 1 1 1", false},
        // H-C-C-C there keeps its types (5-56-56-56 has no row) and takes the
        // row of its classes.
        {ffid::TKF, "cyclobutane", 0, {0, 1, 2, 8}, "torsion 1 1 1 5", nullptr, false},
        // TKF has no five-ring rows: the step is skipped.
        {ffid::TKF, "terms/cyclopentane", 0, {0, 1, 2, 3}, "torsion 1 1 1 1", nullptr, false},
        // The delocalised single bond of butadiene: the general row with the
        // conjugation values; between pi atoms the pi-torsion row (which the
        // pi calculation then scales by the bond order). About a double bond
        // the row stands.
        {ffid::TKF, "terms/butadiene", 0, {0, 1, 2, 3}, "torsion 2 2 2 2", nullptr, true},
        {ffid::TKF, "terms/butadiene", kPi, {0, 1, 2, 3}, "pitorsion 2 2 2 2", nullptr, false},
        {ffid::TKF, "terms/butadiene", 0, {1, 2, 3, 8}, "torsion 2 2 2 5", nullptr, false},
        // Type 40 counts as 2: the benzene ring bond (all six atoms
        // aromatic) is no delocalised bond and keeps the row; styrene's
        // vinyl-ring bond is one.
        {ffid::TKF, "benzene", kAromatic40, {0, 1, 2, 3}, "torsion 2 2 2 2", nullptr, false},
        {ffid::TKF, "terms/styrene", kAromatic40, {0, 1, 2, 3}, "torsion 2 2 2 2", nullptr, true},
        // MM3: four- and five-ring rows; no conjugation values.
        {ffid::MM3, "cyclobutane", 0, {0, 1, 2, 3}, "torsion4 56 56 56 56", "torsion 56 56 56 56", false},
        {ffid::MM3, "terms/cyclopentane", 0, {0, 1, 2, 3}, "torsion5 1 1 1 1", "torsion 1 1 1 1", false},
        {ffid::MM3, "terms/butadiene", 0, {0, 1, 2, 3}, "torsion 2 2 2 2", nullptr, false},
        // MMFF94: a delocalised central bond accepts only rows of
        // torsion-type index 1; a delocalised outer bond only rows of index
        // 2, so butadiene's H-C=C-C passes over the index-1 row of its key.
        {ffid::MMFF94, "terms/butadiene", 0, {0, 1, 2, 3}, "torsiondel 1 2 2 2 2", "torsion 0 2 2 0", false},
        {ffid::MMFF94, "methyl_vinyl_ketone", 0, {2, 1, 3, 4}, "torsiondel 1 2 2 3 7", "torsion 2 2 3 7", false},
        {ffid::MMFF94, "methyl_vinyl_ketone", 0, {3, 1, 0, 5}, "torsiondel 2 5 1 3 2", "torsion 0 1 3 0", false},
        {ffid::MMFF94, "terms/butadiene", 0, {2, 1, 0, 4}, "torsion 2 2 2 5", "torsiondel 1 2 2 2 5", false},
        // OPLS-AA: the acid's C-C-O-H (types 1 5 46 36) by its classes.
        {ffid::OPLSAA, "acetic_acid", 0, {0, 1, 3, 7}, "torsion 1 5 44 36", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(field_name(c.field)) + " " + c.mol + " " + c.row +
                     (c.opts & kPi ? " pi" : ""));
        FieldsFixture f;
        build(f, c.field, molecule(c.mol), c.opts);
        const std::vector<double> row = file_row(shipped_file(c.field), c.row);
        if (c.instead) {
            EXPECT_NE(file_row(shipped_file(c.field), c.instead), row);
        }
        const int k = torsion_of(*f.torsions, c.atoms);
        ASSERT_GE(k, 0);
        expect_torsion(*f.torsions, k, row, c.conjugated);
    }
}

// -- out-of-plane, stretch-bend, dipoles -------------------------------------

TEST(ShippedCascade, OutOfPlaneRowsByCentreAndOutOfPlaneAtom)
{
    struct Case {
        int field;
        const char* mol;
        int centre, out;  // the out-of-plane atom of the entries
        const char* row;
    } cases[] = {
        // TKF and MM3 key an entry by its centre and its own out-of-plane
        // atom: the entries of one centre take different rows.
        {ffid::MM3, "terms/butadiene", 0, 4, "opbend 0 2 5 0"},
        {ffid::MM3, "terms/butadiene", 0, 1, "opbend 0 2 2 0"},
        {ffid::MM3, "acetone", 1, 3, "opbend 0 3 7 0"},
        {ffid::MM3, "acetone", 1, 0, "opbend 0 3 1 0"},
        {ffid::TKF, "terms/butadiene", 1, 6, "opbend 0 2 5 0"},
        // MMFF94 by the three neighbour types in ascending order around the
        // centre, the same for every entry.
        {ffid::MMFF94, "acetone", 1, 3, "opbend 1 3 1 7"},
        {ffid::MMFF94, "acetone", 1, 0, "opbend 1 3 1 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(field_name(c.field)) + " " + c.mol + " " + c.row);
        FieldsFixture f;
        build(f, c.field, molecule(c.mol));
        const std::vector<double> row = file_row(shipped_file(c.field), c.row);
        ASSERT_EQ(row.size(), 1u);
        int seen = 0;
        for (int k = 0; k < f.angles->get_nang(); ++k) {
            const QUAD q = f.angles->get_i13(k);
            if (q.ib == c.centre && q.id == c.out) {
                EXPECT_EQ(f.angles->get_angin(k), 1);
                EXPECT_DOUBLE_EQ(f.angles->get_copb(k), row[0]);
                ++seen;
            } else if (q.id == -1) {
                EXPECT_EQ(f.angles->get_angin(k), 0);
            }
        }
        EXPECT_EQ(seen, 1);
    }
}

TEST(ShippedCascade, StretchBendConstantsByHydrogenEnds)
{
    struct Case {
        int field;
        const char* mol;
        int a, b, c;
        const char* row;  // none: no term
        int constant;     // 0, 1, 2: for no, one, two hydrogen ends
        bool first, second;  // whether each bond's stretch stays in the term
    } cases[] = {
        {ffid::TKF, "cyclobutane", 1, 0, 3, "strbnd 56 56 56", 0, true, true},
        // MM2's rows give the bond to the hydrogen no constant (the third
        // value repeats the second): that stretch leaves the term.
        {ffid::TKF, "cyclobutane", 1, 0, 4, "strbnd 5 56 56", 1, true, false},
        {ffid::TKF, "cyclobutane", 4, 0, 5, nullptr, 0, false, false},
        // MM3's rows give both bonds the constant.
        {ffid::MM3, "terms/cyclopentane", 1, 0, 5, "strbnd 1 1 5", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(field_name(c.field)) + " " + c.mol + " " +
                     (c.row ? c.row : "no row"));
        FieldsFixture f;
        build(f, c.field, molecule(c.mol));
        const int n = angle_of(*f.angles, c.a, c.b, c.c);
        ASSERT_GE(n, 0);
        int term = -1;
        for (int e = 0; e < f.angles->get_nstrbnd(); ++e)
            if (f.angles->get_isb(e).ia == n)
                term = e;
        if (!c.row) {
            EXPECT_EQ(term, -1);
            continue;
        }
        ASSERT_GE(term, 0);
        const std::vector<double> row = file_row(shipped_file(c.field), c.row);
        ASSERT_EQ(row.size(), 3u);
        EXPECT_DOUBLE_EQ(f.angles->get_ksb1(term), row[c.constant]);
        EXPECT_DOUBLE_EQ(f.angles->get_ksb2(term), row[c.constant]);
        const QUAD q = f.angles->get_i13(n);
        const TRIPLE s = f.angles->get_isb(term);
        EXPECT_EQ(s.ib, c.first ? f.bonds->find_bond(q.ia, q.ib) : -1);
        EXPECT_EQ(s.ic, c.second ? f.bonds->find_bond(q.ib, q.ic) : -1);
    }
}

// Under TKF an angle with a lone pair at an end has no stretch-bend term,
// even when a row (here added for it) has its key.
TEST(ShippedCascade, NoStretchBendAtLonePairEnds)
{
    FieldsFixture f;
    ASSERT_EQ(f.params->readfile("tkfconst.prm"), 1);
    f.params->save_parameters(ffid::TKF);
    f.add(testmol::load_mol("dimethyl_ether"));
    f.add_lone_pairs();
    f.params->crossterm_k->make_strbnd_constant("001006020", 0.3, 0.3, 0.3, 0);
    ASSERT_TRUE(f.setup(ffid::TKF));
    int lone_pair_angles = 0;
    for (int n = 0; n < f.angles->get_nang(); ++n) {
        const QUAD q = f.angles->get_i13(n);
        if (f.atom->get_type(q.ia) != 20 && f.atom->get_type(q.ic) != 20)
            continue;
        ++lone_pair_angles;
        for (int e = 0; e < f.angles->get_nstrbnd(); ++e)
            EXPECT_NE(f.angles->get_isb(e).ia, n);
    }
    EXPECT_GT(lone_pair_angles, 0);
}

TEST(ShippedCascade, Mm3BondDipoles)
{
    struct Case {
        const char* mol;
        unsigned opts;
        int from, to;     // the direction of a moment from its lower type
        const char* row;  // none: no moment, no direction
    } cases[] = {
        {"acetone", 0, 1, 3, "dipole 3 7"},
        {"acetone", 0, 0, 1, "dipole 1 3"},
        {"acetone", 0, 0, 4, nullptr},
        // The ring table serves keys the general table lacks.
        {"cyclobutanone", 0, 2, 1, "dipole4 56 58"},
        // Two pi atoms take the pi-bond row: butadiene's has the moment 0
        // but still gives the bond its direction.
        {"terms/butadiene", kPi, 1, 2, "pibond 2 2"},
        {"terms/butadiene", 0, 1, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mol) + " " + (c.row ? c.row : "no row"));
        FieldsFixture f;
        build(f, ffid::MM3, molecule(c.mol), c.opts);
        const int k = f.bonds->find_bond(c.from, c.to);
        ASSERT_GE(k, 0);
        const PAIR d = f.bonds->get_idpl(k);
        if (!c.row) {
            EXPECT_EQ(f.bonds->get_bmom(k), 0.0);
            EXPECT_EQ(d.ia, -1);
            EXPECT_EQ(d.ib, -1);
            continue;
        }
        const std::vector<double> row = file_row("mm3.prm", c.row);
        ASSERT_FALSE(row.empty());
        // A pi-bond row holds its moment third, after the constant and length.
        EXPECT_DOUBLE_EQ(f.bonds->get_bmom(k), row[std::string(c.row).rfind("pibond", 0) == 0 ? 2 : 0]);
        EXPECT_EQ(d.ia, c.from);
        EXPECT_EQ(d.ib, c.to);
    }
}

// -- the order of the searches inside one table ------------------------------

const std::string order_file = std::string(ZIN_TEST_DATA) + "/terms/cascade_order.prm";

TEST(CascadeOrder, TorsionStepsWalkRowsOrKeys)
{
    const testmol::Mol propene = testmol::load_mol("propene");
    std::vector<int> reverse(propene.atoms.size());
    for (std::size_t i = 0; i < reverse.size(); ++i)
        reverse[i] = static_cast<int>(reverse.size() - 1 - i);
    const int n = static_cast<int>(reverse.size()) - 1;
    struct Case {
        const char* what;
        int field;
        testmol::Mol mol;
        unsigned opts;
        QUAD atoms;
        double v1, v2, v3;
    } cases[] = {
        {"general step walks the rows", ffid::MM3, molecule("terms/butane"), 0, {0, 1, 2, 3},
         0.0, 0.0, 0.11},
        {"five-ring step takes the keys in turn", ffid::MM3, molecule("terms/cyclopentane"), 0,
         {0, 1, 2, 3}, 0.0, 0.0, 0.44},
        {"a row read backwards from the listed torsion", ffid::MM3, propene, 0, {0, 1, 2, 6},
         0.0, 0.0, 0.0},
        {"the same torsion listed from the hydrogen", ffid::MM3,
         testmol::renumbered(propene, reverse), 0, {n - 0, n - 1, n - 2, n - 6}, 0.0, 0.0, 0.55},
        {"four type-56 atoms looked up as type 1", ffid::TKF, molecule("cyclobutane"), 0,
         {0, 1, 2, 3}, 0.0, 0.0, 0.66},
        {"three type-56 atoms keep their types", ffid::TKF, molecule("cyclobutane"), 0,
         {0, 1, 2, 8}, 0.0, 0.0, 0.0},
        {"a delocalised bond without a row keeps zeros", ffid::TKF, molecule("terms/butadiene"),
         0, {6, 1, 2, 7}, 0.0, 0.0, 0.0},
        {"pi step walks the rows and keeps its row", ffid::TKF, molecule("terms/butadiene"), kPi,
         {0, 1, 2, 3}, 0.0, 7.0, 0.0},
        {"without pi atoms the conjugation values", ffid::TKF, molecule("terms/butadiene"), 0,
         {0, 1, 2, 3}, 0.5, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldsFixture f;
        build(f, c.field, c.mol, c.opts, order_file);
        const int k = torsion_of(*f.torsions, c.atoms);
        ASSERT_GE(k, 0);
        EXPECT_DOUBLE_EQ(f.torsions->get_v1(k), c.v1);
        EXPECT_DOUBLE_EQ(f.torsions->get_v2(k), c.v2);
        EXPECT_DOUBLE_EQ(f.torsions->get_v3(k), c.v3);
    }
}

TEST(CascadeOrder, AngleAndOutOfPlaneRowsInTableOrder)
{
    struct Case {
        const char* what;
        int field;
        const char* mol;
        unsigned opts;
        int a, b, c;
        double acon, anat;
        int index;
    } cases[] = {
        {"three-ring: the keys open at one end before the one open at both", ffid::MM3,
         "cyclopropane", 0, 1, 0, 2, 0.30, 55.0, 3},
        {"five-ring: the open key before the classes", ffid::MM3, "terms/cyclopentane", 0, 1, 0,
         4, 0.50, 102.0, 0},
        {"pi angle: the open row first", ffid::TKF, "terms/butadiene", kPi, 0, 1, 2, 0.30, 121.0, 0},
        {"pi angle: the open row first", ffid::TKF, "terms/butadiene", kPi, 0, 1, 6, 0.30, 121.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldsFixture f;
        build(f, c.field, molecule(c.mol), c.opts, order_file);
        const int k = angle_of(*f.angles, c.a, c.b, c.c);
        ASSERT_GE(k, 0);
        EXPECT_DOUBLE_EQ(f.angles->get_acon(k), c.acon);
        EXPECT_DOUBLE_EQ(f.angles->get_anat(k), c.anat);
        EXPECT_EQ(f.angles->get_index(k), c.index);
    }

    // Butadiene's C1 (neighbours C0, C2, H6): the entries with a carbon out of
    // the plane take their own row, the one with the hydrogen the centre-only
    // row that stands before the hydrogen's row.
    FieldsFixture f;
    build(f, ffid::TKF, molecule("terms/butadiene"), 0, order_file);
    for (int k = 0; k < f.angles->get_nang(); ++k) {
        const QUAD q = f.angles->get_i13(k);
        if (q.ib != 1)
            continue;
        EXPECT_EQ(f.angles->get_angin(k), 1);
        EXPECT_DOUBLE_EQ(f.angles->get_copb(k), q.id == 6 ? 0.05 : 0.07) << q.id;
    }
}

TEST(CascadeOrder, RingDipoleRowsServeBondsInNoRing)
{
    FieldsFixture f;
    build(f, ffid::MM3, molecule("terms/butane"), 0, order_file);
    const int k = f.bonds->find_bond(0, 4);
    ASSERT_GE(k, 0);
    EXPECT_DOUBLE_EQ(f.bonds->get_bmom(k), 0.80);
    EXPECT_EQ(f.bonds->get_idpl(k).ia, 0);
    EXPECT_EQ(f.bonds->get_idpl(k).ib, 4);
}

TEST(CascadeOrder, StretchBendRowOfTheCentreClass)
{
    FieldsFixture f;
    build(f, ffid::MM3, molecule("terms/butane"), 0, order_file);
    struct Case {
        int a, b, c;
        bool term;
        double k;
    } cases[] = {{0, 1, 2, true, 0.15}, {0, 1, 7, true, 0.08}, {7, 1, 8, false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b) + "-" + std::to_string(c.c));
        const int n = angle_of(*f.angles, c.a, c.b, c.c);
        ASSERT_GE(n, 0);
        int term = -1;
        for (int e = 0; e < f.angles->get_nstrbnd(); ++e)
            if (f.angles->get_isb(e).ia == n)
                term = e;
        ASSERT_EQ(term >= 0, c.term);
        if (c.term) {
            EXPECT_DOUBLE_EQ(f.angles->get_ksb1(term), c.k);
            EXPECT_DOUBLE_EQ(f.angles->get_ksb2(term), c.k);
        }
    }
}

}  // namespace
