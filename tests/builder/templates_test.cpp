// Inserting the built-in templates: counts, formulas and marks of every
// record, placement, coordinate bonds and metal marks of the fragments.

#include "builder/read_templates.h"
#include "build_fixture.h"
#include "formats/files.h"
#include "formats/records.h"
#include "model/coordbonds.h"
#include "model/elements.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row ties a button press to the store contents it must leave when inserted into an empty
// store. Both halves live in one row, so a changed template needs its counts and formula updated
// together here.
struct Insert {
    int family;  // 0 ring, 1 amino acid or cap, 2 sugar, 3 fragment
    int button;
    int anomer;  // sugars 9-16: 11 alpha, 12 beta
    // The counts cover everything the store holds, lone pairs and coordinate bonds included.
    // Ferrocene has 10 C-C, 10 C-H and 10 iron-carbon bonds, hence 30. The crown fragment has 55
    // atoms although its formula adds up to 43, because 12 lone pairs are stored as atoms.
    int atoms, bonds;
    // Lone pairs are left out, so the sum over the formula can be smaller than the atom count, and
    // the two have to be checked separately.
    const char* formula;
};

// Routes a row to the reader of its family, so tests can loop over all palettes alike. With
// iconnect left at 0 a residue or sugar is not joined to what is already there; the second-press
// test depends on that to get a separate molecule. Only the sugar reader receives the anomer.
void insert(Atom* a, Parameters* p, const Insert& c, int iconnect = 0)
{
    switch (c.family) {
    case 0: read_ring_data(c.button, a); break;
    case 1: read_amino_data(c.button, a, iconnect, -1); break;
    case 2: read_sugar_data(c.button, a, iconnect, c.anomer, 4); break;
    default: read_orgmet_data(c.button, a, p); break;
    }
}

// Order matters: SecondPressMakesASecondMoleculeBesideTheFirst picks rows by position. Rings take
// positions 0-31, amino acids and caps 32-59, sugars 60-92 and fragments 93-108, so a row added in
// the middle silently changes which templates that test uses.
const std::vector<Insert>& all_records()
{
    // The table is built once, on the first call, and shared by reference. Sugar buttons 9-16 have
    // two rows each, beta (12) before alpha (11), which gives 8 + 16 + 9 = 33 sugar rows for 25
    // buttons.
    static const std::vector<Insert> v = {
        {0, 1, 0, 15, 15, "C5H10"},     {0, 2, 0, 18, 18, "C6H12"},     {0, 3, 0, 18, 18, "C6H12"},
        {0, 4, 0, 21, 21, "C7H14"},     {0, 5, 0, 24, 24, "C8H16"},     {0, 6, 0, 27, 27, "C9H18"},
        {0, 7, 0, 30, 30, "C10H20"},    {0, 8, 0, 33, 33, "C11H22"},    {0, 9, 0, 36, 36, "C12H24"},
        {0, 10, 0, 39, 39, "C13H26"},   {0, 11, 0, 42, 42, "C14H28"},   {0, 12, 0, 48, 48, "C16H32"},
        {0, 13, 0, 12, 12, "C6H6"},     {0, 14, 0, 18, 19, "C10H8"},    {0, 15, 0, 24, 26, "C14H10"},
        {0, 16, 0, 24, 26, "C14H10"},   {0, 17, 0, 30, 35, "C20H10"},   {0, 18, 0, 60, 90, "C60"},
        {0, 19, 0, 13, 14, "C5H8"},     {0, 20, 0, 16, 17, "C6H10"},    {0, 21, 0, 16, 17, "C6H10"},
        {0, 22, 0, 19, 20, "C7H12"},    {0, 23, 0, 22, 23, "C8H14"},    {0, 24, 0, 19, 20, "C7H12"},
        {0, 25, 0, 22, 23, "C8H14"},    {0, 26, 0, 28, 29, "C10H18"},   {0, 27, 0, 28, 29, "C10H18"},
        {0, 28, 0, 51, 54, "C19H32"},   {0, 29, 0, 51, 54, "C19H32"},   {0, 30, 0, 16, 17, "C8H7N"},
        {0, 31, 0, 26, 28, "C10H16"},   {0, 32, 0, 26, 28, "C10H16"},
        {1, 1, 0, 13, 12, "C3H7NO2"},   {1, 2, 0, 27, 26, "C6H15N4O2"}, {1, 3, 0, 17, 16, "C4H8N2O3"},
        {1, 4, 0, 16, 15, "C4H7NO4"},   {1, 5, 0, 14, 13, "C3H7NO2S"},  {1, 6, 0, 26, 25, "C6H12N2O4S2"},
        {1, 7, 0, 20, 19, "C5H10N2O3"}, {1, 8, 0, 19, 18, "C5H9NO4"},   {1, 9, 0, 10, 9, "C2H5NO2"},
        {1, 10, 0, 20, 20, "C6H9N3O2"}, {1, 11, 0, 22, 21, "C6H13NO2"}, {1, 12, 0, 22, 21, "C6H13NO2"},
        {1, 13, 0, 24, 23, "C6H14N2O2"}, {1, 14, 0, 20, 19, "C5H11NO2S"}, {1, 15, 0, 23, 23, "C9H11NO2"},
        {1, 16, 0, 17, 17, "C5H9NO2"},  {1, 17, 0, 14, 13, "C3H7NO3"},  {1, 18, 0, 17, 16, "C4H9NO3"},
        {1, 19, 0, 27, 28, "C11H12N2O2"}, {1, 20, 0, 24, 24, "C9H11NO3"}, {1, 21, 0, 19, 18, "C5H11NO2"},
        {1, 22, 0, 13, 12, "C3H7NO2"},  {1, 23, 0, 16, 15, "C4H9NO2"},  {1, 24, 0, 18, 18, "C5H9NO3"},
        {1, 25, 0, 7, 6, "C2H4O"},      {1, 26, 0, 4, 3, "CH2O"},       {1, 27, 0, 7, 6, "CH5N"},
        {1, 28, 0, 4, 3, "H3N"},
        {2, 1, 11, 12, 11, "C3H6O3"},   {2, 2, 11, 16, 15, "C4H8O4"},   {2, 3, 11, 16, 15, "C4H8O4"},
        {2, 4, 11, 16, 15, "C4H6O6"},   {2, 5, 11, 20, 20, "C5H10O5"},  {2, 6, 11, 20, 20, "C5H10O5"},
        {2, 7, 11, 20, 20, "C5H10O5"},  {2, 8, 11, 20, 20, "C5H10O5"},
        {2, 9, 12, 24, 24, "C6H12O6"},  {2, 9, 11, 24, 24, "C6H12O6"},  {2, 10, 12, 24, 24, "C6H12O6"},
        {2, 10, 11, 24, 24, "C6H12O6"}, {2, 11, 12, 24, 24, "C6H12O6"}, {2, 11, 11, 24, 24, "C6H12O6"},
        {2, 12, 12, 24, 24, "C6H12O6"}, {2, 12, 11, 24, 24, "C6H12O6"}, {2, 13, 12, 24, 24, "C6H12O6"},
        {2, 13, 11, 24, 24, "C6H12O6"}, {2, 14, 12, 24, 24, "C6H12O6"}, {2, 14, 11, 24, 24, "C6H12O6"},
        {2, 15, 12, 24, 24, "C6H12O6"}, {2, 15, 11, 24, 24, "C6H12O6"}, {2, 16, 12, 24, 24, "C6H12O6"},
        {2, 16, 11, 24, 24, "C6H12O6"}, {2, 17, 11, 24, 24, "C6H12O6"}, {2, 18, 11, 24, 24, "C6H12O6"},
        {2, 19, 11, 24, 24, "C6H12O6"}, {2, 20, 11, 24, 24, "C6H12O6"}, {2, 21, 11, 24, 24, "C6H12O6"},
        {2, 22, 11, 24, 24, "C6H12O6"}, {2, 23, 11, 24, 24, "C6H12O6"}, {2, 24, 11, 24, 24, "C6H12O6"},
        {2, 25, 11, 24, 24, "C6H12O6"},
        {3, 1, 0, 5, 4, "Cl4Ni"},       {3, 2, 0, 5, 4, "Cl4Ni"},       {3, 3, 0, 6, 5, "Cl5Ni"},
        {3, 4, 0, 7, 6, "Cl6Ni"},       {3, 5, 0, 16, 15, "C5FeO5"},    {3, 6, 0, 20, 22, "C7H6FeO3"},
        {3, 7, 0, 21, 30, "C10H10Fe"},  {3, 8, 0, 36, 46, "C14H10Fe2O4"}, {3, 9, 0, 38, 41, "C12H6Co2O8"},
        {3, 10, 0, 55, 60, "C12H24KO6"}, {3, 11, 0, 17, 16, "H12N4Ni"}, {3, 12, 0, 17, 16, "H12N4Ni"},
        {3, 13, 0, 21, 20, "H15N5Ni"},  {3, 14, 0, 25, 24, "H18N6Ni"},  {3, 15, 0, 45, 49, "C10H12FeN2O8"},
        {3, 16, 0, 24, 25, "C8H15B"},
    };
    return v;
}

// Identifies the row in a failure message; the tests loop over many rows inside one test body, so
// a bare mismatch would not tell which template broke. The anomer is needed because two rows can
// share family and button.
std::string label(const Insert& c)
{
    return "family " + std::to_string(c.family) + " button " + std::to_string(c.button) +
           " anomer " + std::to_string(c.anomer);
}

// Gives the lowest atom index carrying at least one of the bits in mark, or -1 when no atom does.
// A combined mask such as 0x3000 therefore asks for either bit, not for both.
int first_with(const Atom& a, int mark)
{
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_flags(i) & mark)
            return i;
    return -1;
}

}  // namespace

TEST(Templates, LibraryHoldsEveryRecord)
{
    // These counts are per record, not per button: 25 sugar buttons need 33 records, since buttons
    // 9-16 have one for each anomer.
    EXPECT_EQ(template_record_count(0), 32);
    EXPECT_EQ(template_record_count(1), 28);
    EXPECT_EQ(template_record_count(2), 33);
    EXPECT_EQ(template_record_count(3), 16);
    // The total over all families catches a line lost or doubled inside a record, which the record
    // counts alone would not show.
    int lines = 0;
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < template_record_count(f); ++k) {
            int n = 0;
            ASSERT_NE(template_record(f, k, &n), nullptr);
            lines += n;
        }
    EXPECT_EQ(lines, 5707);
    // Starting from 7 proves that the call itself writes 0 for a missing record. Records are
    // numbered from 0, so 32 is the first index past the last ring.
    int n = 7;
    EXPECT_EQ(template_record(0, 32, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST(Templates, EveryRecordIntoAnEmptyStore)
{
    for (const Insert& c : all_records()) {
        // A fresh fixture for each row keeps the store empty before the insertion; otherwise the
        // counts would add up from row to row.
        BuildFixture f;
        Atom& a = *f.atom;
        insert(&a, f.params.get(), c);
        EXPECT_EQ(a.get_natom(), c.atoms) << label(c);
        EXPECT_EQ(a.get_nbond(), c.bonds) << label(c);
        EXPECT_EQ(a.molecule_formula(0), c.formula) << label(c);
        // The value is the highest molecule index, not a count: -1 for an empty store, 0 for one
        // molecule, 1 for two.
        EXPECT_EQ(a.get_nmolecule(), 0) << label(c);
        for (int i = 0; i < a.get_natom(); ++i)
            EXPECT_EQ(a.get_molecule(i), 0) << label(c);
    }
}

// Reads the raw tag lines of each record and compares them with the flags found after insertion,
// so the expected atoms come from the library and not from a second table. The store starts empty,
// which makes a record's atom index equal to its store index.
TEST(Templates, EveryTaggedRecordMarksItsTagAtoms)
{
    // The marks that insertion leaves, read against each record's own tag lines.
    struct Mark {
        // NT and OT share bit 0x1000: the first tags residues, the second sugars. The three tags
        // with bit 0 have no flag to test but still add to the count of tag lines.
        const char* tag;
        int bit;  // 0: the tag names an atom without a mark
    } const marks[] = {{"NT", 0x1000},     {"CT", 0x2000},     {"NA", 0x8000000},
                       {"CA", 0x10000000}, {"CC", 0x20000000}, {"OC", 0x40000000},
                       {"FG", 0x40000},    {"OT", 0x1000},     {"OTWO", 0},
                       {"OTHR", 0},        {"OSIX", 0}};
    // Guards against a test that passes because nothing matched. If a tag line disappeared or the
    // key comparison stopped working, no flag check would fail, but the total would fall short of
    // 138 + 2 + 4 + 85 = 229.
    int checked = 0;
    for (const Insert& c : all_records()) {
        if (c.family != 1 && c.family != 2)
            continue;
        BuildFixture f;
        Atom& a = *f.atom;
        insert(&a, f.params.get(), c);
        // Amino acid records follow the buttons one to one, shifted only from counting by 1 to
        // counting by 0.
        int index = c.button - 1;
        // Turns a sugar button into a record index. Buttons 1-8 map directly, 9-16 take two
        // records each with beta first, and 17 onward continue at 24. Button 10 alpha gives 8 + 2
        // * 1 + 1 = 11, and button 25 gives 24 + 25 - 17 = 32, the last record. A change in record
        // order must be repeated here.
        if (c.family == 2)
            index = c.button <= 8 ? c.button - 1
                                  : (c.button <= 16 ? 8 + 2 * (c.button - 9) + (c.anomer == 11)
                                                    : 24 + c.button - 17);
        int n = 0;
        const char* const* lines = template_record(c.family, index, &n);
        ASSERT_NE(lines, nullptr);
        int expected_bits = 0;
        for (int k = 0; k < n; ++k) {
            const std::string line = lines[k];
            for (const Mark& m : marks) {
                // The trailing space makes the tag match as a whole word; without it OT would also
                // match lines that begin with OTWO or OTHR.
                const std::string key = std::string(m.tag) + " ";
                // The search at position 0 is a starts-with test. The length check makes sure
                // something follows the space before it is parsed as a number.
                if (line.rfind(key, 0) == 0 && line.size() > key.size()) {
                    // The number is used as it stands, because tag lines count atoms from 0,
                    // unlike the bond lines, which count from 1.
                    const int atom = std::stoi(line.substr(key.size()));
                    if (m.bit) {
                        EXPECT_TRUE(a.get_flags(atom) & m.bit) << label(c) << " " << line;
                    }
                    // Collects the bits this record may use. The loop after the tag lines then
                    // rejects the remaining bits of 0x78003000, which joins 0x1000, 0x2000 and the
                    // four backbone marks. The FG bit 0x40000 lies outside that mask.
                    expected_bits |= m.bit;
                    ++checked;
                }
            }
        }
        // No mark beyond the tagged ones (typing may mark TKF type-60 hydrogens only).
        for (int i = 0; i < a.get_natom(); ++i)
            EXPECT_EQ(a.get_flags(i) & 0x78003000 & ~expected_bits, 0) << label(c) << " atom " << i;
    }
    // 24 residues x 6 (S-HYPRO 2), 4 caps, 17 tagged sugars x 5
    EXPECT_EQ(checked, 23 * 6 + 2 + 4 + 17 * 5);
}

TEST(Templates, SecondPressMakesASecondMoleculeBesideTheFirst)
{
    // One template per family: cyclohexane, glycine, the beta form of sugar button 10 and
    // ferrocene.
    for (const Insert& c : {all_records()[1], all_records()[40], all_records()[70],
                            all_records()[99]}) {
        BuildFixture f;
        Atom& a = *f.atom;
        insert(&a, f.params.get(), c);
        insert(&a, f.params.get(), c);
        // The test stops here on a wrong count, because the loop below decides by index which copy
        // an atom belongs to.
        ASSERT_EQ(a.get_natom(), 2 * c.atoms) << label(c);
        EXPECT_EQ(a.get_nmolecule(), 1) << label(c);
        // The seeds lie far outside any coordinate, so the first atom of each copy replaces them.
        // Both extents are measured after the second insertion, when the two copies share one
        // frame.
        double max0 = -1e9, min1 = 1e9;
        for (int i = 0; i < a.get_natom(); ++i) {
            // New atoms are appended, so the first c.atoms indices remain the first molecule and
            // the rest form the second.
            EXPECT_EQ(a.get_molecule(i), i < c.atoms ? 0 : 1) << label(c);
            if (i < c.atoms)
                max0 = std::max(max0, a.get_x(i));
            else
                min1 = std::min(min1, a.get_x(i));
        }
        // Set beside in x, with the store's clear gap of 3 A.
        EXPECT_NEAR(min1, max0 + 3.0, 1e-6) << label(c);
    }
}

TEST(Templates, CyclohexaneIsPlacedBesideAStoreOfTenAtoms)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_amino_data(9, &a, 0, -1);  // glycine: ten atoms
    ASSERT_EQ(a.get_natom(), 10);
    double ymin = 1e9, ymax = -1e9, xmax = -1e9;
    for (int i = 0; i < 10; ++i) {
        xmax = std::max(xmax, a.get_x(i));
        ymin = std::min(ymin, a.get_y(i));
        ymax = std::max(ymax, a.get_y(i));
    }
    read_ring_data(2, &a);
    ASSERT_EQ(a.get_natom(), 28);
    // Bond ends are shifted by the atoms already present: record atoms 1 and 2 become 0 and 1
    // counted from zero, then 10 and 11 behind the ten glycine atoms.
    EXPECT_EQ(a.is_bond(10, 11), 1);  // the record's bond 1-2
    // Extents of the new ring alone, atoms 10 to 27.
    double nxmin = 1e9, nymin = 1e9, nymax = -1e9;
    for (int i = 10; i < 28; ++i) {
        nxmin = std::min(nxmin, a.get_x(i));
        nymin = std::min(nymin, a.get_y(i));
        nymax = std::max(nymax, a.get_y(i));
    }
    // Re-centring moves everything alike: compare extents.
    double oxmax = -1e9, oymin = 1e9, oymax = -1e9;
    for (int i = 0; i < 10; ++i) {
        oxmax = std::max(oxmax, a.get_x(i));
        oymin = std::min(oymin, a.get_y(i));
        oymax = std::max(oymax, a.get_y(i));
    }
    // The gap is measured between the extreme atoms in x, not between centres.
    EXPECT_NEAR(nxmin, oxmax + 3.0, 1e-6);
    // In y the two molecules are aligned by the middle of their extents, so one stands level with
    // the other whatever their heights.
    EXPECT_NEAR((nymin + nymax) / 2, (oymin + oymax) / 2, 1e-6);
    (void)xmax;
    (void)ymin;
    (void)ymax;
}

TEST(Templates, TagsMarkTheirAtoms)
{
    // For buttons up to 24 the first two marks must stay in the order 0x1000, 0x2000, because the
    // neighbour check further down reads them by position. The caps list a single mark.
    struct Case {
        int button, base_residue;  // a glycine first when base_residue is 1
        std::vector<std::pair<int, int>> marks;  // record atom (from 0), mark
    } const cases[] = {
        {1, 0, {{0, 0x1000}, {7, 0x2000}, {1, 0x8000000}, {2, 0x10000000}, {3, 0x20000000}, {4, 0x40000000}}},
        {1, 1, {{0, 0x1000}, {7, 0x2000}, {1, 0x8000000}, {2, 0x10000000}, {3, 0x20000000}, {4, 0x40000000}}},
        {12, 0, {{0, 0x1000}, {10, 0x2000}}},
        {16, 0, {{7, 0x1000}, {8, 0x2000}, {1, 0x8000000}, {2, 0x10000000}}},
        // the beta amino acids mark their own backbone atoms
        {22, 0, {{7, 0x1000}, {4, 0x2000}, {6, 0x8000000}, {0, 0x10000000}, {1, 0x20000000}, {2, 0x40000000}}},
        {23, 0, {{8, 0x1000}, {6, 0x2000}, {5, 0x8000000}, {0, 0x10000000}, {1, 0x20000000}, {2, 0x40000000}}},
        {24, 0, {{7, 0x1000}, {8, 0x2000}}},
        {25, 0, {{6, 0x40000}}},
        {27, 0, {{2, 0x40000}}},
        {28, 0, {{3, 0x40000}}},
    };
    for (const Case& c : cases) {
        BuildFixture f;
        Atom& a = *f.atom;
        // Glycine fills indices 0-9, so every record atom moves up by 10. For button 1 the 0x1000
        // mark is then expected on atom 10 and the 0x2000 mark on atom 17.
        const int base = c.base_residue ? 10 : 0;
        if (c.base_residue)
            read_amino_data(9, &a, 0, -1);
        read_amino_data(c.button, &a, 0, -1);
        for (const auto& [k, mark] : c.marks)
            EXPECT_TRUE(a.get_flags(base + k) & mark) << c.button << " atom " << k;
        // This residue carries only the two leaving-atom marks; 0x78000000 joins the four backbone
        // bits, none of which may appear on its atoms.
        if (c.button == 24) {
            for (int i = base; i < a.get_natom(); ++i)
                EXPECT_EQ(a.get_flags(i) & 0x78000000, 0) << i;
        }
        // The leaving atoms' first neighbours are their join atoms.
        if (c.button <= 24) {
            // The atom marked 0x1000 must have a nitrogen as neighbour 0 and the one marked 0x2000
            // a carbon. Position 0 matters here, not just being bonded: a different neighbour
            // order would fail this check.
            const int nt = base + c.marks[0].first;
            EXPECT_EQ(a.get_atomnum(a.get_iat(nt, 0)), 7) << c.button;
            const int ct = base + c.marks[1].first;
            EXPECT_EQ(a.get_atomnum(a.get_iat(ct, 0)), 6) << c.button;
        }
    }
    // Sugar tags: the hydrogen on O4 and the anomeric oxygen.
    BuildFixture f;
    read_sugar_data(11, f.atom.get(), 0, 12, 4);
    EXPECT_TRUE(f.atom->get_flags(14) & 0x1000);
    EXPECT_TRUE(f.atom->get_flags(15) & 0x2000);
    // Finding 14 as the first hit also shows that no atom before it carries the mark.
    EXPECT_EQ(first_with(*f.atom, 0x1000), 14);
    // An untagged sugar marks nothing.
    BuildFixture g;
    read_sugar_data(5, g.atom.get(), 0, 11, 4);
    // The mask 0x3000 covers both leaving-atom bits, so -1 means that neither is set on any atom.
    EXPECT_EQ(first_with(*g.atom, 0x3000), -1);
}

TEST(Templates, FerroceneCoordinateBondsInTheIronLineOrder)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_orgmet_data(7, &a, f.params.get());
    EXPECT_EQ(a.get_struct_title(), "ferrocene");
    // Pairs are compared position by position, so the sequence is part of the expectation and must
    // not be sorted. Iron is atom 0 and the ring carbons are atoms 1-10.
    const std::vector<std::pair<int, int>> want = {{0, 2}, {0, 6}, {0, 3}, {0, 10}, {0, 4},
                                                   {0, 9}, {0, 1}, {0, 8}, {0, 5}, {0, 7}};
    // Stops before the loop asks for a coordinate bond that is not there.
    ASSERT_EQ(a.cbonds->get_ncoord(), 10);
    for (int k = 0; k < 10; ++k) {
        int i, j;
        a.cbonds->get_coord_bond(k, i, j);
        EXPECT_EQ(std::make_pair(i, j), want[k]) << k;
        // Order 9 is how the bond list shows a coordinate bond, so each pair must be present there
        // as well as in cbonds.
        EXPECT_EQ(a.bond_order(i, j), 9);
    }
    // Into a store of five atoms: shifted pairs, the title kept.
    BuildFixture g;
    // The nickel fragment goes in first and takes atoms 0-4, which puts iron at 5. The pair (0, 2)
    // becomes (5, 7) and (0, 6) becomes (5, 11). The count stays at 10 because the nickel fragment
    // adds no coordinate bonds of its own.
    Atom& b = *g.atom;
    read_orgmet_data(1, &b, g.params.get());
    read_orgmet_data(7, &b, g.params.get());
    // The title is set by the first fragment and not replaced by a later one.
    EXPECT_EQ(b.get_struct_title(), "NiCl4_tet");
    ASSERT_EQ(b.cbonds->get_ncoord(), 10);
    int i, j;
    b.cbonds->get_coord_bond(0, i, j);
    EXPECT_EQ(std::make_pair(i, j), std::make_pair(5, 7));
    b.cbonds->get_coord_bond(1, i, j);
    EXPECT_EQ(std::make_pair(i, j), std::make_pair(5, 11));
}

TEST(Templates, FragmentMarksAndCrownBonds)
{
    {
        BuildFixture f;
        read_orgmet_data(2, f.atom.get(), f.params.get());
        // Comparing all five bits of 0xF8 for equality requires 32 and 128 to be set and also 8,
        // 16 and 64 to be clear.
        EXPECT_EQ(f.atom->get_flags(1) & 0xF8, 32 | 128);
        EXPECT_EQ(f.atom->get_struct_title(), "NiCl4_sq-plane");
        EXPECT_EQ(f.atom->get_tkf_type(1), 314);
    }
    {
        BuildFixture f;
        read_orgmet_data(1, f.atom.get(), f.params.get());
        // The other NiCl4 fragment has the same formula but must leave these five bits clear on
        // every atom.
        for (int i = 0; i < f.atom->get_natom(); ++i)
            EXPECT_EQ(f.atom->get_flags(i) & 0xF8, 0);
    }
    {
        BuildFixture f;
        read_orgmet_data(11, f.atom.get(), f.params.get());
        EXPECT_EQ(f.atom->get_flags(1) & 0xF8, 32 | 128);
        for (int i = 5; i < 17; ++i)
            EXPECT_EQ(f.atom->get_flags(i) & 2, 0) << i;  // the "H" group is not read
    }
    {
        BuildFixture f;
        read_orgmet_data(6, f.atom.get(), f.params.get());
        for (int i = 7; i < 11; ++i)
            EXPECT_EQ(f.atom->get_flags(i) & 1, 0) << i;  // nor the "P" group
    }
    BuildFixture f;
    read_orgmet_data(10, f.atom.get(), f.params.get());
    ASSERT_EQ(f.atom->cbonds->get_ncoord(), 6);
    // In the crown the donor comes first and the metal second, the reverse of ferrocene. The
    // oxygens are every third atom, 0, 3, 6, 9, 12 and 15, and potassium is atom 18.
    for (int k = 0; k < 6; ++k) {
        int i, j;
        f.atom->cbonds->get_coord_bond(k, i, j);
        EXPECT_EQ(i, 3 * k);
        EXPECT_EQ(j, 18);
        EXPECT_EQ(f.atom->get_atomnum(i), 8);
        EXPECT_EQ(f.atom->get_atomnum(j), 19);
    }
}

TEST(Templates, NumbersOutsideThePalettesChangeNothing)
{
    BuildFixture f;
    Atom& a = *f.atom;
    // The calls try numbers just outside each range: 0 and 33 around rings 1-32, then 29, 26 and
    // 17 past the other palettes, and a negative one.
    read_ring_data(0, &a);
    read_ring_data(33, &a);
    read_amino_data(29, &a, 1, 0);
    read_sugar_data(26, &a, 1, 11, 4);
    read_orgmet_data(17, &a, f.params.get());
    read_orgmet_data(-1, &a, f.params.get());
    EXPECT_EQ(a.get_natom(), 0);
    // A value of -1 shows that the rejected calls did not open an empty molecule either.
    EXPECT_EQ(a.get_nmolecule(), -1);
}

TEST(Templates, EachInsertedAloneIsASanitisableMolfile)
{
    // Every template button of every palette into an empty store, written
    // with the formal charges a saved SDF carries; RDKit must read each one.
    // Hexopyranoses (sugar buttons 9-16) in both anomers.
    struct Press {
        // Holds the anomer for sugars and -1 for the other families, where it only becomes part of
        // the file name.
        int family, button, turn;
    };
    std::vector<Press> presses;
    for (int k = 1; k <= 32; ++k)
        presses.push_back({0, k, -1});
    for (int k = 1; k <= 28; ++k)
        presses.push_back({1, k, -1});
    // Each sugar is pressed once as beta and buttons 9-16 once more as alpha, 25 + 8 = 33 presses.
    // With 32 rings, 28 residues and caps and 16 fragments that makes 109 files.
    for (int k = 1; k <= 25; ++k) {
        presses.push_back({2, k, 12});
        if (k >= 9 && k <= 16)
            presses.push_back({2, k, 11});
    }
    for (int k = 1; k <= 16; ++k)
        presses.push_back({3, k, -1});
    // The directory is deleted together with this object, so it has to live until the reader
    // script has finished.
    QTemporaryDir dir;
    QStringList files;
    for (const Press& p : presses) {
        BuildFixture f;
        Atom& a = *f.atom;
        switch (p.family) {
        case 0: read_ring_data(p.button, &a); break;
        case 1: read_amino_data(p.button, &a, 0, -1); break;
        case 2: read_sugar_data(p.button, &a, 0, p.turn, 4); break;
        default: read_orgmet_data(p.button, &a, f.params.get()); break;
        }
        // The turn must be in the name: without it the alpha file of a sugar would overwrite the
        // beta one, and the same path would be listed twice.
        const std::string name = std::to_string(p.family) + "_" + std::to_string(p.button) + "_" +
                                 std::to_string(p.turn);
        ASSERT_GT(a.get_natom(), 0) << name;
        // One entry per store atom, lone pairs included, so the vector can be indexed by store
        // atom when the file is written.
        std::vector<int> charges(static_cast<size_t>(a.get_natom()), 0);
        for (int i = 0; i < a.get_natom(); ++i)
            charges[static_cast<size_t>(i)] = a.get_formal_charge(i);
        // The metal fragments are neutral: the metals balance their donors.
        if (p.family == 3) {
            EXPECT_EQ(std::accumulate(charges.begin(), charges.end(), 0), 0) << name;
        }
        // No two atoms (lone pairs aside) at one place.
        for (int i = 0; i < a.get_natom(); ++i)
            for (int j = i + 1; j < a.get_natom(); ++j) {
                // Atomic numbers above 103 are not elements here; lone pairs lie there and may sit
                // close to their atom.
                if (a.get_atomnum(i) <= 103 && a.get_atomnum(j) <= 103) {
                    // The limit is shorter than a C-H bond of about 1.1 A, so bonded neighbours
                    // pass while overlapping atoms fail. The message counts atoms from 1, as the
                    // molfile does.
                    EXPECT_GE(a.distjm(i, j), 0.7) << name << " atoms " << i + 1 << ", " << j + 1;
                }
            }
        const std::string path = dir.path().toStdString() + "/" + name + ".mol";
        write_store_molfile(a, path, &charges);
        files << QString::fromStdString(path);
    }
    const std::string out = run_rdkit("rdkit_sanitise.py", files);
    // The whole output is compared, so a file that is not counted, or an extra line of output,
    // fails the test.
    EXPECT_EQ(out, "read " + std::to_string(files.size()) + "\n");
}

// The formula in Hill's order (carbon, hydrogen, then alphabetical; all
// alphabetical without carbon), lone pairs left out.
static std::string hill_formula(const Atom& a)
{
    // The map keeps its keys sorted, which supplies the alphabetical part of the formula without a
    // separate sort.
    std::map<std::string, int> count;
    for (int i = 0; i < a.get_natom(); ++i)
        if (!records::is_lone_pair(a, i))
            ++count[get_element_name(a.get_atomnum(i))];
    std::string out;
    // Appends one element and removes it from the map, leaving out a count of 1. An element that
    // is absent adds nothing, as with hydrogen in C5FeO5.
    auto put = [&](const std::string& e) {
        const auto it = count.find(e);
        if (it == count.end())
            return;
        out += e + (it->second > 1 ? std::to_string(it->second) : std::string());
        count.erase(it);
    };
    // Hydrogen moves forward only when carbon is present. C10H10Fe takes this branch; H12N4Ni
    // skips it and gets its order from the alphabet alone.
    if (count.count("C")) {
        put("C");
        put("H");
    }
    // This loop ends because put erases the entry it has just written.
    while (!count.empty())
        put(count.begin()->first);
    return out;
}

// Every metal template saved by the SDF writer: RDKit and Open Babel read
// the molecule the store holds, each atom with its formal charge and no
// hydrogen added to close a valence.
TEST(Templates, MetalTemplatesSavedAsSdfReadAsTheSameMolecule)
{
    QTemporaryDir dir;
    QStringList files;
    // The expected formula and charges are copied out here, since each store is gone at the end of
    // its loop pass while the readers run only after all the files are written.
    std::vector<std::pair<std::string, std::vector<int>>> stores;
    for (int k = 1; k <= 16; ++k) {
        BuildFixture f;
        Atom& a = *f.atom;
        read_orgmet_data(k, &a, f.params.get());
        Finfo hub(&a, f.ff.get(), f.params.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
        const std::string path = dir.path().toStdString() + "/" + std::to_string(k) + ".sdf";
        ASSERT_TRUE(hub.write_sdf(path)) << k;
        files << QString::fromStdString(path);
        std::vector<int> charges;
        // Lone pairs are skipped so that the list lines up with the atoms the readers report. The
        // crown store holds 55 atoms but yields 43 charges.
        for (int i = 0; i < a.get_natom(); ++i)
            if (!records::is_lone_pair(a, i))
                charges.push_back(a.get_formal_charge(i));
        stores.emplace_back(hill_formula(a), charges);
    }
    const std::string out = run_rdkit("sdf_readers.py", files);
    std::istringstream in(out);
    // The script's output is read in step with the stores: two lines per file, RDKit first and
    // then Open Babel, in the order the files were passed. Changing either order would compare the
    // wrong templates.
    for (size_t k = 0; k < stores.size(); ++k) {
        for (const char* reader : {"rdkit", "obabel"}) {
            std::string line;
            ASSERT_TRUE(std::getline(in, line)) << out;
            std::istringstream w(line);
            std::string name, formula;
            w >> name >> formula;
            EXPECT_EQ(name, reader);
            std::vector<int> charges;
            // Reads charges until the line ends. A reader that adds or drops an atom gives a list
            // of another length, which fails the vector comparison even if all charges are zero.
            for (int q; w >> q;)
                charges.push_back(q);
            EXPECT_EQ(formula, stores[k].first) << "template " << k + 1 << " " << reader;
            EXPECT_EQ(charges, stores[k].second) << "template " << k + 1 << " " << reader;
        }
    }
}
