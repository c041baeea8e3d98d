// Tinker XYZ files: round trips checked by Open Babel, multi-block files,
// other programs' files with force-field atom names and box lines, and bad
// input.
#include "formats/hub_fixture.h"
#include "formats/programs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Open Babel is optional. The tests ask this first and leave out just the comparison with it, so
// the checks of the hub's own reading and writing still run on a machine without the program.
bool have_obabel() { return have_program(QStringLiteral("obabel")); }

QString obabel(const QStringList& args)
{
    // The output is trimmed because callers compare its end with endsWith, and a final newline
    // would defeat that. The outcome of the run is not passed on: a run that printed nothing
    // useful shows up as a failed comparison in the caller.
    return run_program(QStringLiteral("obabel"), args).out.trimmed();
}

// Water with its two TKF lone pairs, and a coordinate bond from the oxygen
// to a zinc ion, as the editors make them.
void water_with_lone_pairs(Hub& h)
{
    Atom& a = *h.atom;
    a.increment_molecule();
    a.make_typed_atom(6, 1, 0, 0, 0, "O");
    // The lone pairs go in slots 1 and 3, between the hydrogens in slots 2 and 4, with the zinc
    // last in slot 5. A writer that leaves lone pairs out must therefore renumber: slots 0, 2, 4
    // and 5 become atoms 1 to 4.
    a.make_typed_atom(20, 1, -0.3, -0.3, 0.1, "LP");
    a.make_typed_atom(5, 1, 0.96, 0, 0, "H");
    a.make_typed_atom(20, 1, -0.3, 0.3, 0.1, "LP");
    a.make_typed_atom(5, 1, -0.24, 0.93, 0, "H");
    for (int j : {1, 2, 3, 4})
        a.make_bond(0, j, 1);
    a.make_atom("Zn", -2.0, -0.5, 0);
    // Slots 0 and 5 are the oxygen and the zinc. This bond must stay out of the written neighbour
    // columns, which the layout test checks on the zinc's line.
    h.cbonds_pair(0, 5);
    a.set_struct_title("water and zinc");
}

// A snapshot of one atom, taken before and after a save to show that writing changes nothing in
// the store.
struct AtomRecord {
    int z, type, tkf;
    // The third coordinate is z3 because z already holds the atomic number.
    double x, y, z3;
    std::vector<std::pair<int, int>> neighbours;
    // Coordinates are compared exactly, with no tolerance: both snapshots come from the same
    // store, so even a rounding to the file's six decimals has to count as a change.
    bool operator==(const AtomRecord& o) const
    {
        return z == o.z && type == o.type && tkf == o.tkf && x == o.x && y == o.y && z3 == o.z3 &&
               neighbours == o.neighbours;
    }
};
std::vector<AtomRecord> records_of(const Atom& a)
{
    std::vector<AtomRecord> v;
    for (int i = 0; i < a.get_natom(); ++i) {
        AtomRecord r{a.get_atomnum(i), a.get_type(i), a.get_tkf_type(i), a.get_x(i), a.get_y(i),
                     a.get_z(i), {}};
        // The whole neighbour table is recorded, empty slots included and in slot order, so a bond
        // that merely moved to another slot also makes the snapshots differ.
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            r.neighbours.push_back({a.get_iat(i, s), a.get_bo(i, s)});
        v.push_back(r);
    }
    return v;
}

// The covalent bonds (not coordinate bonds) among the non-lone-pair atoms,
// by their order among those atoms.
std::set<std::pair<int, int>> bond_set(const Atom& a)
{
    // Maps a store slot to the atom's position among the atoms that are no lone pairs; -1 marks a
    // lone pair. For the water above, slots 0, 2, 4 and 5 get 0, 1, 2 and 3, so its O-H bonds come
    // out as (0,1) and (0,2), the same as in a store read back without lone pairs.
    std::vector<int> number(a.get_natom(), -1);
    int n = 0;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) != 104 && a.get_tkf_type(i) != 20)
            number[i] = n++;
    std::set<std::pair<int, int>> s;
    for (int i = 0; i < a.get_natom(); ++i)
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            const int j = a.get_iat(i, k);
            // A bond stands in the tables of both its atoms, and j > i takes it from the lower
            // slot only. That test also has to come first: it rejects a negative j before
            // number[j] is looked up. Bond order 9 is the coordinate bond, and a number of -1 at
            // either end drops bonds to lone pairs.
            if (j > i && a.get_bo(i, k) != 9 && number[i] >= 0 && number[j] >= 0)
                s.insert({number[i], number[j]});
        }
    return s;
}

// The tolerance is 5e-5 for values up to 1 in size and grows in proportion beyond that: 0.005 at
// 100. The scale comes from the first argument alone.
bool same5(double a, double b) { return std::fabs(a - b) <= 5e-5 * std::max(1.0, std::fabs(a)); }

}  // namespace

TEST(Tinker, WrittenFilesReadBackAndOpenBabelAgrees)
{
    struct Case {
        const char* what;
        // The builder returns void because ASSERT_TRUE may be used only in functions without a
        // result. A failed assertion leaves the lambda, not the test around it.
        std::function<void(Hub&)> build;
    };
    const Case cases[] = {
        {"caffeine", [](Hub& h) { ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 6)); }},
        {"water with lone pairs", water_with_lone_pairs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        c.build(h);
        // Taken before the save, since write_tinker has to work around the lone pairs without
        // removing them from the store.
        const auto before = records_of(*h.atom);
        const std::string f = h.out("m.xyz");
        ASSERT_TRUE(h.hub->write_tinker(f));
        EXPECT_TRUE(records_of(*h.atom) == before) << "the store is left exactly as it was";
        const std::string text = Hub::slurp(f);
        EXPECT_EQ(text.find("LP"), std::string::npos);

        // The heavy atoms and hydrogens, without lone pairs.
        std::vector<int> written;
        // written[k] is the store slot of the atom on the file's atom line k, counted from 0. For
        // the water it is {0, 2, 4, 5}, so atom 1 of the file read back is compared with slot 2.
        for (int i = 0; i < h.atom->get_natom(); ++i)
            if (h.atom->get_tkf_type(i) != 20)
                written.push_back(i);
        Hub back;
        // 25 is the type number under which these tests read Tinker files.
        ASSERT_TRUE(back.read(f, 25));
        // This must stop the test when it fails, because the loop below uses the positions in
        // written as atom indices in the store read back.
        ASSERT_EQ(back.atom->get_natom(), static_cast<int>(written.size()));
        EXPECT_EQ(back.atom->get_struct_title(), h.atom->get_struct_title());
        for (size_t k = 0; k < written.size(); ++k) {
            const int i = written[k];
            EXPECT_EQ(back.atom->get_atomnum(static_cast<int>(k)), h.atom->get_atomnum(i));
            EXPECT_TRUE(same5(back.atom->get_x(static_cast<int>(k)), h.atom->get_x(i)));
            EXPECT_TRUE(same5(back.atom->get_y(static_cast<int>(k)), h.atom->get_y(i)));
            EXPECT_TRUE(same5(back.atom->get_z(static_cast<int>(k)), h.atom->get_z(i)));
        }
        // Bonds come back from the coordinates (the coordinate bond to the
        // zinc ion is no covalent bond and is not perceived).
        EXPECT_EQ(bond_set(*back.atom), bond_set(*h.atom));

        if (!have_obabel())
            continue;
        // Open Babel takes the bonds from the neighbour columns.
        const QString s = obabel({"-itxyz", QString::fromStdString(f), "-otxt", "--append",
                                  "formula atoms bonds"});
        // Lone pairs are not in the file, so LP2 is cut from the store's formula, and the atom and
        // bond counts come from written and bond_set, which also leave them out. For the water
        // that gives 4 atoms and 2 bonds.
        const QString expected = QStringLiteral("%1 %2 %3")
                                     .arg(QString::fromStdString(h.formula()).remove("LP2"))
                                     .arg(written.size())
                                     .arg(bond_set(*h.atom).size());
        // Only the end is compared, because Open Babel's txt format prints the title first and the
        // appended properties after it.
        EXPECT_TRUE(s.endsWith(expected)) << s.toStdString() << " / " << expected.toStdString();
    }
}

TEST(Tinker, LayoutListsEveryCovalentNeighbour)
{
    Hub h;
    h.ff->set_field_type(7);  // the type column below is MMFF94's
    water_with_lone_pairs(h);
    // An emptied slot before the last hydrogen: slot 1 held a lone pair.
    const std::string f = h.out("w.xyz");
    ASSERT_TRUE(h.hub->write_tinker(f));
    std::istringstream in(Hub::slurp(f));
    std::string line;
    std::getline(in, line);
    // The count is six columns wide, with two blanks before the title. It is 4, not 6, since the
    // two lone pairs are not written.
    EXPECT_EQ(line, "     4  water and zinc");
    std::getline(in, line);
    const std::string type = std::to_string(h.atom->get_mmff_type(0));
    // The type is right-aligned in nine columns and each neighbour in six. The hydrogens appear as
    // 2 and 3, their numbers in the file; their slots counted from 1 would be 3 and 5.
    EXPECT_EQ(line, "     1  O    0.000000    0.000000    0.000000" +
                        std::string(9 - type.size(), ' ') + type + "     2     3");
    std::getline(in, line);
    // The first 45 columns are the number (6), the name (3) and three coordinates of 12 each. The
    // type and the neighbours come after them.
    EXPECT_EQ(line.substr(0, 45), "     2  H    0.960000    0.000000    0.000000");
    // Atom 3, the second hydrogen, is read past; the next getline fetches the zinc's line.
    std::getline(in, line);
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 45), "     4 Zn   -2.000000   -0.500000    0.000000")
        << "no neighbour: the coordinate bond is left out";
    // 45 columns up to the last coordinate plus 9 for the type: the line ends there, with no
    // neighbour column at all.
    EXPECT_EQ(line.size(), 54u);
}

TEST(Tinker, AppendedSavesAreBlocksWithWholeTitles)
{
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 1));
    h.atom->set_struct_title("ethanol, first");
    const std::string f = h.out("two.xyz");
    ASSERT_TRUE(h.hub->write_tinker(f));
    h.clear();
    ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 10));
    h.atom->set_struct_title("chloroform second");
    // Set only after the first save, so that the first starts the file and the second adds its
    // block behind it.
    h.hub->set_append(true);
    ASSERT_TRUE(h.hub->write_tinker(f));
    // A blank line between the blocks changes no numbering.
    Hub::spit(f, Hub::slurp(f) + "\n");
    const std::string text = Hub::slurp(f);
    // Chloroform has five atoms, so this finds the count line of the second block, blanks of the
    // six-column count included.
    const size_t second = text.find("     5  chloroform");
    ASSERT_NE(second, std::string::npos);
    // Together with the newline added at the end, this puts one blank line between the blocks and
    // one after the last. Neither may be counted as a structure or shift the second block's
    // number.
    Hub::spit(f, text.substr(0, second) + "\n" + text.substr(second));

    Hub r;
    r.hub->set_read_file("two.xyz", QString::fromStdString(f), 25);
    r.hub->check_numstr();
    EXPECT_EQ(r.hub->get_numstr(), 2);
    QStringList names;
    r.hub->list_strnames(names);
    EXPECT_EQ(names, QStringList({"ethanol, first", "chloroform second"}));
    ASSERT_TRUE(r.read(f, 25, 1));
    EXPECT_EQ(r.formula(), "C2H6O");
    EXPECT_EQ(r.atom->get_struct_title(), "ethanol, first");
    r.clear();
    ASSERT_TRUE(r.read(f, 25, 2));
    EXPECT_EQ(r.formula(), "CHCl3");
    EXPECT_EQ(r.atom->get_struct_title(), "chloroform second");
}

TEST(Tinker, OtherProgramsFilesAndAtomNames)
{
    struct Case {
        const char* what;
        std::string text;
        const char* formula;
        int bonds;
    };
    // The first two files have no neighbour columns, so bonds follow from distances: CA-HA is
    // 1.084, CT-HC 1.09 and CT-CL 1.78, which makes 3, while OW lies too far off. Case matters for
    // names: CA is a carbon there, but Ca in the second file is calcium. The box line of the third
    // starts with a number, yet is neither an atom nor a count.
    const Case cases[] = {
        {"force-field names",
         "     6  benzene fragment and friends\n"
         "     1  CA    0.000000    1.396000    0.000000    47\n"
         "     2  HA    0.000000    2.480000    0.000000    52\n"
         "     3  CT    3.000000    0.000000    0.000000     1\n"
         "     4  HC    3.000000    1.090000    0.000000     5\n"
         "     5  CL    3.000000   -1.780000    0.000000    12\n"
         "     6  OW    8.000000    0.000000    0.000000    63\n",
         "C2H2ClO", 3},
        {"element symbols as written",
         "     3\n"
         "     1  Ca    0.0    0.0    0.0    1\n"
         "     2  Cl    5.0    0.0    0.0    2\n"
         "     3  C     9.0    0.0    0.0    3\n",
         "CCaCl", 0},
        {"a periodic box line",
         "     3  water in a box\n"
         "    18.643    18.643    18.643    90.000    90.000    90.000\n"
         "     1  O     0.000000    0.000000    0.117000    1     2     3\n"
         "     2  H     0.000000    0.757000   -0.467000    5     1\n"
         "     3  H     0.000000   -0.757000   -0.467000    5     1\n",
         "H2O", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        const std::string f = h.out("o.xyz");
        Hub::spit(f, c.text);
        h.hub->set_read_file("o.xyz", QString::fromStdString(f), 25);
        h.hub->check_numstr();
        // The count is made by check_numstr before the structure is read, so the pass that counts
        // blocks must also step over the box line.
        EXPECT_EQ(h.hub->get_numstr(), 1);
        ASSERT_TRUE(h.read(f, 25));
        EXPECT_EQ(h.formula(), c.formula);
        EXPECT_EQ(h.count_bonds(), c.bonds);
    }
}

TEST(Tinker, OpenBabelFilesReadAsOpenBabelReadsThem)
{
    // Open Babel reads the first block of a file; the second block of the
    // two-block fixture is a water molecule.
    struct Case {
        const char* file;
        int blocks;
        // The title is the rest of the count line as it stands, with the run of blanks inside it
        // kept.
        const char* title;
        // Formula and atom count of the second block, or nullptr when the file has just one.
        const char* second;
    };
    const Case cases[] = {
        {"obabel_caffeine.txyz", 1, "caffeine               MM2 parameters", nullptr},
        {"obabel_ethanol_water.txyz", 2, "ethanol                MM2 parameters", "H2O 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string f = Hub::data(c.file);
        Hub h;
        h.hub->set_read_file(c.file, QString::fromStdString(f), 25);
        h.hub->check_numstr();
        EXPECT_EQ(h.hub->get_numstr(), c.blocks);
        ASSERT_TRUE(h.read(f, 25, 1));
        EXPECT_EQ(h.atom->get_struct_title(), c.title);
        const QString ours =
            QStringLiteral("%1 %2 %3").arg(QString::fromStdString(h.formula())).arg(h.atom->get_natom()).arg(h.count_bonds());
        if (have_obabel()) {
            // The option -l 1 makes Open Babel stop after the first block, to match the structure
            // read here.
            const QString theirs = obabel({"-itxyz", QString::fromStdString(f), "-l", "1", "-otxt",
                                           "--append", "formula atoms bonds"});
            EXPECT_TRUE(theirs.endsWith(ours)) << theirs.toStdString() << " / " << ours.toStdString();
        }
        if (c.second) {
            h.clear();
            ASSERT_TRUE(h.read(f, 25, 2));
            EXPECT_EQ(QStringLiteral("%1 %2").arg(QString::fromStdString(h.formula())).arg(h.atom->get_natom()),
                      c.second);
        }
    }
}

TEST(Tinker, BadBlocksAddNothingAndSayWhichLine)
{
    struct Case {
        const char* what;
        std::string text;
        int nth;
        const char* message;
    };
    const Case cases[] = {
        {"short block", "     3  water\n     1  O  0.0 0.0 0.1  1\n     2  H  0.0 0.7 -0.4 5\n", 1,
         "ends after 2 of the 3 atoms"},
        {"no coordinates", "     2  x\n     1  O  0.0 0.0\n     2  H  0.0 0.7 -0.4 5\n", 1,
         "line 2:"},
        {"no element", "     2  x\n     1  O  0.0 0.0 0.0 1\n     2  Xq  0.0 0.7 -0.4 5\n", 1,
         "line 3: \"Xq\" names no element"},
        {"no such block", "     1  x\n     1  O  0.0 0.0 0.0 1\n", 2, "holds 1 structures, not 2"},
        {"damaged count", "     x  water\n     1  O  0.0 0.0 0.1  1  2\n     2  H  0.0 0.7 -0.4 5 1\n",
         1, "line 1: \"x  water\" is not an atom count"},
        {"count line lost", "     1  O  0.0 0.0 0.1  1  2\n     2  H  0.0 0.7 -0.4 5 1\n", 1,
         "line 1: \"1  O  0.0 0.0 0.1  1  2\" is not an atom count"},
        {"neighbour not in the block", "     2  x\n     1  O  0.0 0.0 0.0 1 2\n     2  H  0.0 0.7 -0.4 5 7\n",
         1, "line 3: atom 2 is bonded to atom 7"},
        {"empty file", "", 1, "holds no structure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        // Records the messages that the read puts to the user. It has to exist before the read for
        // them to be caught.
        RecordingPrompt prompts;
        // One carbon is already in the store, so the check below can tell a block that was refused
        // whole from one that was partly added.
        h.atom->increment_molecule();
        h.atom->make_atom("C", 0, 0, 0);
        h.atom->set_struct_title("kept");
        const std::string f = h.out("bad.xyz");
        Hub::spit(f, c.text);
        EXPECT_FALSE(h.read(f, 25, c.nth));
        EXPECT_EQ(h.atom->get_natom(), 1);
        // Exactly one message per bad file. The assertion also protects the use of asked[0] in the
        // next check.
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_TRUE(prompts.asked[0].text.contains(c.message)) << prompts.asked[0].text.toStdString();
    }
}

TEST(Tinker, CoordinatesKeepSixDecimalsAndStaySeparated)
{
    Hub h;
    h.atom->increment_molecule();
    // 123456.700000 takes 13 characters, one more than the 12 of a coordinate column, and so does
    // -12345.123457 below. The writer must still put a blank before them, or the number would run
    // into the atom name. The other two values show the rounding: -0.000012345 becomes -0.000012
    // and 1.23456789 becomes 1.234568.
    h.atom->make_atom("C", 123456.7, -0.000012345, 1.23456789);
    h.atom->make_atom("C", -12345.1234567, 0.5, -1.0);
    const std::string f = h.out("far.xyz");
    ASSERT_TRUE(h.hub->write_tinker(f));
    const std::string text = Hub::slurp(f);
    EXPECT_NE(text.find("     1  C 123456.700000   -0.000012    1.234568"), std::string::npos) << text;
    EXPECT_NE(text.find("     2  C -12345.123457    0.500000   -1.000000"), std::string::npos) << text;
    Hub r;
    ASSERT_TRUE(r.hub->read_tinker(f, 1));
    // The values expected are those of the text, rounded to six decimals, and they must come back
    // to double precision; a reader going through float would fail here.
    EXPECT_DOUBLE_EQ(r.atom->get_x(0), 123456.7);
    EXPECT_DOUBLE_EQ(r.atom->get_y(0), -0.000012);
    EXPECT_DOUBLE_EQ(r.atom->get_z(0), 1.234568);
    EXPECT_DOUBLE_EQ(r.atom->get_x(1), -12345.123457);
}

TEST(Tinker, TypeColumnIsTheCurrentFieldsWhateverTheStoreLastHeld)
{
    Hub h;
    h.atom->increment_molecule();
    h.atom->make_atom("C", 0, 0, 0);
    h.atom->make_atom("O", 1.2, 0, 0);
    h.atom->make_bond(0, 1, 2);
    // TKF, MM3, MMFF94, OPLS-AA, OPLS-UA columns; the working types of yet
    // another field.
    h.atom->set_atomtype(0, 3, 3, 3, 281, 10);
    h.atom->set_atomtype(1, 7, 7, 7, 282, 11);
    // The working types 99 and 98 are expected in none of the cases, so a writer that took the
    // type column from them would fail for each field.
    h.atom->set_type(0, 99);
    h.atom->set_type(1, 98);
    struct Case {
        int field;
        int c, o;
    };
    // Fields 1, 3 and 7 expect 3 and 7, the values given alike for the first three columns. The
    // last two are crossed: field 8 takes the last argument of set_atomtype (10 and 11), field 9
    // the one before it (281 and 282).
    for (const Case& c : {Case{1, 3, 7}, Case{3, 3, 7}, Case{7, 3, 7}, Case{8, 10, 11}, Case{9, 281, 282}}) {
        SCOPED_TRACE(c.field);
        h.ff->set_field_type(c.field);
        const std::string f = h.out("t.xyz");
        ASSERT_TRUE(h.hub->write_tinker(f));
        std::istringstream in(Hub::slurp(f));
        std::string line;
        std::getline(in, line);
        std::vector<int> types;
        for (int k = 0; k < 2 && std::getline(in, line); ++k) {
            std::istringstream w(line);
            std::string num, name;
            double x, y, z;
            // The type is the sixth item on the line, after number, name and three coordinates. If
            // it is missing, t is 0, which no case expects.
            int t = 0;
            w >> num >> name >> x >> y >> z >> t;
            types.push_back(t);
        }
        // Comparing whole vectors also catches a file with fewer than two atom lines.
        EXPECT_EQ(types, (std::vector<int>{c.c, c.o}));
    }
}

TEST(Tinker, ConnectionsNamesLonePairsAndExtraSites)
{
    struct Case {
        const char* what;
        std::string text;
        const char* formula;
        int bonds;
        int lonePairs;
        const char* message;  // "" for none
    };
    // In the lipid, atoms 1, 4 and 8 are carbons, and atom 7 and the "Cl" of atom 9 are chlorines,
    // hence C3 and Cl2; its connections give 5 bonds. In the AMBER case, 2C and XC are carbons
    // although neither name starts with C. In the TIP4P case the M sites are dropped and told in
    // one message, so the second water's connections to atoms 5 to 7 must follow its atoms to
    // their new places.
    const Case cases[] = {
        // Two hydrogens 1.0 A apart and an O-H of 1.6 A: the distances would
        // bond the first pair and not the second.
        {"connections, not distances",
         "     4  stretched\n"
         "     1  O     0.000000    0.000000    0.000000     1     2\n"
         "     2  H     1.600000    0.000000    0.000000     5     1\n"
         "     3  H     5.000000    0.000000    0.000000     5\n"
         "     4  H     5.000000    1.000000    0.000000     5\n",
         "H3O", 1, 0, ""},
        // A CHARMM lipid's ester: CL and CL1 with bonds are carbons, OSL is
        // an oxygen (not osmium), CLA a chloride ion; a second CL of the
        // ester's type without bonds of its own follows its type, and CA
        // alone is a calcium ion.
        {"lipid names",
         "    10  ester and ions\n"
         "     1  CL    0.000000    0.000000    0.000000    20     2     3     4\n"
         "     2  OBL   1.210000    0.000000    0.000000    21     1\n"
         "     3  OSL  -0.700000    1.150000    0.000000    22     1     5\n"
         "     4  CL1  -0.750000   -1.300000    0.000000    23     1     6\n"
         "     5  HOL  -0.100000    1.900000    0.000000    24     3\n"
         "     6  HAL1 -0.200000   -2.200000    0.000000    25     4\n"
         "     7  CLA   6.000000    0.000000    0.000000    26\n"
         "     8  CL    9.000000    9.000000    9.000000    20\n"
         "     9  Cl    9.000000   -9.000000    9.000000    27\n"
         "    10  CA   -9.000000    9.000000    9.000000    28\n",
         "C3H2CaCl2O2", 5, 0, ""},
        {"lone pairs", Hub::slurp(Hub::data("tinker_ethanol_lp.txyz")), "C2H6LP2O", 10, 2, ""},
        {"AMBER type names", "     4  AMBER names\n"
                             "     1  2C    0.000000    0.000000    0.000000     1     2     3\n"
                             "     2  XC    1.530000    0.000000    0.000000     1     1     4\n"
                             "     3  HC   -0.360000    1.020000    0.000000     2     1\n"
                             "     4  HC    1.890000   -1.020000    0.000000     2     2\n",
         "C2H2", 3, 0, ""},
        {"byte-order mark", "\xEF\xBB\xBF     3  water\n"
                            "     1  O     0.000000    0.000000    0.117000     1     2     3\n"
                            "     2  H     0.000000    0.757000   -0.467000     5     1\n"
                            "     3  H     0.000000   -0.757000   -0.467000     5     1\n",
         "H2O", 2, 0, ""},
        {"TIP4P water",
         "     8  two TIP4P waters\n"
         "     1  OW    0.000000    0.000000    0.000000     1     2     3     4\n"
         "     2  HW    0.957200    0.000000    0.000000     2     1\n"
         "     3  HW   -0.239988    0.926627    0.000000     2     1\n"
         "     4  M     0.107676    0.136322    0.000000     3     1\n"
         "     5  OW    3.000000    0.000000    0.000000     1     6     7     8\n"
         "     6  HW    3.957200    0.000000    0.000000     2     5\n"
         "     7  HW    2.760012    0.926627    0.000000     2     5\n"
         "     8  M     3.107676    0.136322    0.000000     3     5\n",
         "H4O2", 4, 0, "2 extra site(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        RecordingPrompt prompts;
        const std::string f = h.out("c.xyz");
        Hub::spit(f, c.text);
        ASSERT_TRUE(h.hub->read_tinker(f, 1));
        int lonePairs = 0;
        // Lone pairs are known by TKF type 20, and each match adds 1.
        for (int i = 0; i < h.atom->get_natom(); ++i)
            lonePairs += h.atom->get_tkf_type(i) == 20;
        EXPECT_EQ(lonePairs, c.lonePairs);
        EXPECT_EQ(h.formula(), c.formula);
        // Bonds to lone pairs count here: the ethanol has 8 between its atoms and 2 to its lone
        // pairs, which makes 10.
        EXPECT_EQ(h.count_bonds(), c.bonds);
        EXPECT_TRUE(h.consistent());
        if (*c.message) {
            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_TRUE(prompts.asked[0].text.contains(c.message)) << prompts.asked[0].text.toStdString();
        } else {
            EXPECT_TRUE(prompts.asked.empty());
        }
    }
}

// Molecules stretched so that no bond length tells its order, written by
// Open Babel with their connections only (make_tinker_orders.py): the bonds
// get the orders and formal charges of RDKit's Kekule structure.
TEST(Tinker, BondOrdersAndChargesFollowFromTheConnections)
{
    const std::string file = Hub::data("tinker_orders.txyz");
    std::istringstream ref(Hub::slurp(Hub::data("tinker_orders.ref")));
    // Counts the reference lines and is also the number of the structure to read, from 1, so the
    // reference and the Tinker file must list the molecules in the same order.
    int k = 0;
    for (std::string line; std::getline(ref, line);) {
        ++k;
        // A reference line has three parts parted by bars: the name, the numbers of single, double
        // and triple bonds separated by blanks, and the charges.
        const size_t bar = line.find('|'), bar2 = line.rfind('|');
        const std::string name = line.substr(0, bar);
        SCOPED_TRACE(name);
        Hub h;
        RecordingPrompt prompts;
        ASSERT_TRUE(h.read(file, 25, k));
        EXPECT_EQ(h.atom->get_struct_title(), name);
        const std::string counts = std::to_string(h.count_bonds(1)) + " " +
                                   std::to_string(h.count_bonds(2)) + " " +
                                   std::to_string(h.count_bonds(3));
        EXPECT_EQ(counts, line.substr(bar + 1, bar2 - bar - 1));
        // Each charged atom becomes its element and signed charge. The plus is added by hand,
        // while to_string supplies the minus, giving for example N+1 and O-1.
        std::vector<std::string> charged;
        for (int i = 0; i < h.atom->get_natom(); ++i)
            if (const int q = h.atom->get_formal_charge(i); q != 0)
                charged.push_back(get_element_name(h.atom->get_atomnum(i)) + (q > 0 ? "+" : "") +
                                  std::to_string(q));
        // Sorting makes the comparison independent of the order of the atoms: O-1 found before N+1
        // still gives "N+1 O-1".
        std::sort(charged.begin(), charged.end());
        std::string got;
        for (const std::string& c : charged)
            got += (got.empty() ? "" : " ") + c;
        // A molecule without formal charges has "-" in the reference, not an empty field.
        EXPECT_EQ(got.empty() ? "-" : got, line.substr(bar2 + 1));
        EXPECT_TRUE(prompts.asked.empty());
    }
    // Without this check an empty or shortened reference file would pass, since the loop would
    // simply compare fewer molecules or none.
    EXPECT_EQ(k, 22);
}
