// The native format: layout, round trips, the mended reading rules, the
// backup copy, drive and scan points, and the line reader.
#include "formats/hub_fixture.h"
#include "formats/textfile.h"

#include "model/coordbonds.h"
#include "params/field.h"

#include <sstream>

namespace {

// Ethanol typed under TKF (C 1, O 6, H 5, hydroxyl H 21) at real geometry,
// with a zinc ion coordinated to the oxygen.
void ethanol_zinc(Atom& a)
{
    a.increment_molecule();
    struct A {
        int type;
        const char* sym;
        double x, y, z;
    };
    const A atoms[] = {{1, "C", -1.2080, -0.2040, 0.0},  {1, "C", 0.1790, 0.4140, 0.0},
                       {6, "O", 1.1520, -0.6190, 0.0},   {5, "H", -1.9680, 0.5750, 0.0},
                       {5, "H", -1.3380, -0.8280, 0.8830}, {5, "H", -1.3380, -0.8280, -0.8830},
                       {5, "H", 0.3170, 1.0460, 0.8830}, {5, "H", 0.3170, 1.0460, -0.8830},
                       {21, "H", 2.0280, -0.2150, 0.0},  {316, "Zn", 1.6, -2.5, 0.0}};
    for (const A& t : atoms)
        a.make_typed_atom(t.type, 1, t.x, t.y, t.z, t.sym);
    const int bonds[][2] = {{0, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 6}, {1, 7}, {2, 8}};
    for (const auto& b : bonds)
        a.make_bond(b[0], b[1], 1);
    a.cbonds->make_new_coord_bond(2, 9);
    a.make_bond(2, 9, 9);
}

}  // namespace

TEST(NativeLines, MyGetlineTakesEveryLineEnd)
{
    for (const char* text : {"a\nb\n", "a\r\nb\r\n", "a\rb\r", "a\nb"}) {
        std::istringstream in(text);
        std::string l1, l2, l3;
        ASSERT_TRUE(Finfo::my_getline(in, l1)) << text;
        ASSERT_TRUE(Finfo::my_getline(in, l2)) << text;
        EXPECT_EQ(l1, "a");
        EXPECT_EQ(l2, "b");
        EXPECT_FALSE(Finfo::my_getline(in, l3)) << text;
    }
    std::istringstream empty("");
    std::string l;
    EXPECT_FALSE(Finfo::my_getline(empty, l));
    std::istringstream one("only\n");
    EXPECT_TRUE(Finfo::my_getline(one, l));
    EXPECT_FALSE(Finfo::my_getline(one, l));
}

// A file read from an offset gives the same lines as the same text read whole
// from memory, whatever the line ends and wherever they fall against the
// blocks the file is read in (a "\r\n" split between two blocks, lines
// longer than a block, a last line without an end).
TEST(NativeLines, FileLinesFromAnOffsetAreThoseOfTheText)
{
    Hub h;
    auto lines_of = [](std::istream& in) {
        std::vector<std::string> out;
        for (std::string l; Finfo::my_getline(in, l);)
            out.push_back(l);
        return out;
    };
    const std::string head = "skipped line\n";
    for (const std::size_t at : {std::size_t{8191}, std::size_t{8192}, std::size_t{65535}}) {
        std::string text;
        text += std::string(at - head.size() - 5, 'x') + "\r\n";
        text += "a\rb\r\n\nc\n";
        text += std::string(70000, 'y') + "\r";
        text += std::string(9000, 'z') + "\r\n\r\rlast";
        // Somewhere a "\r\n" falls across the end of the first block.
        text.insert(0, std::string(3, 'w'));
        for (const std::size_t cut : {std::size_t{8191}, std::size_t{65535 + 8192}}) {
            if (cut < text.size() && text[cut] != '\r') {
                text.insert(cut, "\r\n");
            }
        }
        const std::string path = h.out("lines.txt");
        Hub::spit(path, head + text);
        QString why;
        auto file = textfile::open_at(path, static_cast<long long>(head.size()), false, &why);
        ASSERT_TRUE(file) << why.toStdString();
        std::istringstream memory(text);
        const std::vector<std::string> expected = lines_of(memory);
        EXPECT_EQ(lines_of(*file), expected) << at;
        EXPECT_TRUE(file->eof());
        ASSERT_GE(expected.size(), 8u);
        EXPECT_EQ(expected.back(), "last");
    }
}

TEST(Native, RoundTripKeepsTypesMarksChargesRadiiAndDriveData)
{
    Hub h;
    h.ff->set_field_type(1);
    ethanol_zinc(*h.atom);
    h.atom->set_struct_title("ethanol zinc");
    h.atom->set_flags(1, 0x1);
    h.atom->set_flags(2, 0x2);
    h.atom->set_charge(2, -0.412);
    h.atom->set_flags(9, 0x8 | 0x10 | 0x20 | 0x40);
    h.atom->set_radius(9, 1.25);
    h.fixed.set_fixed_tor_data(3, 0, 1, 2, -180, 180, 30);
    h.fixed.set_ddrive_data(-150, 0, -1234.5);
    h.fixed.set_scan_dist_data(1.5, 0.0, 12.25);
    h.ctkf.nfound = 3;
    h.ctkf.ecurrent = -15.5;
    const std::string first = h.out("a.znt"), second = h.out("b.znt");
    ASSERT_TRUE(h.hub->write_znt(first));
    const std::string text = Hub::slurp(first);
    EXPECT_EQ(text.rfind("{ZNT ethanol zinc\nNA 10\nATOMTYPES 1\nAT 1 1 ", 0), 0u);
    EXPECT_NE(text.find("AT 3 6     1.1520   -0.6190    0.0000 B 2 1 9 1 10 9 H  C   -0.412\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" M 1 0 R    1.250\n"), std::string::npos);
    EXPECT_NE(text.find("DD 3 0 1 2 FROM  -180 TO  180 BY 30\n"), std::string::npos);
    EXPECT_NE(text.find("ddrive    0 -150   0 -1234.500\n"), std::string::npos) << text;
    EXPECT_NE(text.find("conformer 3 -15.500\n"), std::string::npos);

    h.clear();
    ASSERT_TRUE(h.hub->read_znt(first, 1));
    ASSERT_EQ(h.atom->get_natom(), 10);
    EXPECT_EQ(h.atom->get_struct_title(), "ethanol zinc") << "no blank gained";
    EXPECT_EQ(h.atom->get_tkf_type(8), 21);
    EXPECT_EQ(h.atom->get_tkf_type(9), 316);
    EXPECT_TRUE(h.atom->get_flags(8) & 0x100) << "typing keeps the types read";
    EXPECT_TRUE(h.atom->get_flags(1) & 0x1);
    EXPECT_TRUE(h.atom->get_flags(2) & 0x2);
    EXPECT_NEAR(h.atom->get_charge(2), -0.412, 1e-9);
    EXPECT_EQ(h.atom->get_flags(9) & 0xf8, 0x8 | 0x10 | 0x20 | 0x40);
    EXPECT_NEAR(h.atom->get_radius(9), 1.25, 1e-9);
    EXPECT_EQ(h.atom->bond_order(2, 9), 9);
    EXPECT_TRUE(h.atom->cbonds->is_coord_pair(2, 9));
    EXPECT_EQ(h.count_bonds(), 9);
    EXPECT_TRUE(h.consistent());
    ASSERT_EQ(h.fixed.get_nfix_dihed(), 1);
    ASSERT_TRUE(h.hub->write_znt(second));
    EXPECT_EQ(Hub::slurp(second), text) << "write, read back, write again: same bytes";
}

TEST(Native, LargeNegativeNumbersKeepTheirBlank)
{
    Hub h;
    h.atom->increment_molecule();
    h.atom->make_atom("C", -1234.5678, -99999.0, 5.0);
    h.atom->make_atom("H", -1233.5, -99999.0, 5.0);
    h.atom->make_bond(0, 1, 1);
    h.atom->set_struct_energy(-1234.5);
    const std::string f = h.out("far.znt");
    ASSERT_TRUE(h.hub->write_znt(f));
    h.clear();
    ASSERT_TRUE(h.hub->read_znt(f, 1));
    ASSERT_EQ(h.atom->get_natom(), 2);
    EXPECT_NEAR(h.atom->get_x(0), -1234.5678, 1e-9);
    EXPECT_NEAR(h.atom->get_y(0), -99999.0, 1e-9);
    EXPECT_EQ(h.count_bonds(), 1);
}

TEST(Native, BondsOnlyAmongTheAtomsOfTheRecord)
{
    RecordingPrompt p;
    Hub h;
    ethanol_zinc(*h.atom);
    const int before = h.atom->get_natom();
    const std::string f = h.out("bad.znt");
    Hub::spit(f, "{ZNT pair\nATOMTYPES 1\nAT 1 1  0.0 0.0 0.0 B 2 1 7 1\n"
                 "AT 2 5  1.1 0.0 0.0 B 1 1\n"
                 "AT 3 1  3.0 0.0 0.0 B 2 1\n"
                 "DD 0 1 2 2 FROM  0 TO  90 BY 30\n}\n");
    EXPECT_FALSE(h.hub->read_znt(f, 1)) << "a bond to atom 7 is bad input";
    EXPECT_EQ(h.atom->get_natom(), before) << "a refused record leaves the store as it was";
    EXPECT_EQ(h.fixed.get_nfix_dihed(), 0);
    ASSERT_FALSE(p.asked.empty());
    EXPECT_NE(p.asked.back().text.indexOf("atom 7"), -1);
    EXPECT_TRUE(h.consistent());

    // The same record without the bond to atom 7.
    p.asked.clear();
    Hub::spit(f, "{ZNT pair\nATOMTYPES 1\nAT 1 1  0.0 0.0 0.0 B 2 1\n"
                 "AT 2 5  1.1 0.0 0.0 B 1 1\n"
                 "AT 3 1  3.0 0.0 0.0 B 2 1\n"
                 "DD 0 1 2 2 FROM  0 TO  90 BY 30\n}\n");
    ASSERT_TRUE(h.hub->read_znt(f, 1));
    ASSERT_EQ(h.atom->get_natom(), before + 3);
    EXPECT_EQ(h.atom->bond_order(before, before + 1), 1);
    EXPECT_EQ(h.atom->bond_order(before + 1, before + 2), 0)
        << "listed only on the higher atom's line";
    EXPECT_EQ(h.atom->get_struct_title(), "untitled") << "the store held atoms";
    EXPECT_TRUE(h.consistent());
    int a, b, c, d, s, e, st;
    h.fixed.get_fixed_tor_data(0, a, b, c, d, s, e, st);
    EXPECT_EQ(a, before) << "drive atoms are offset by the atoms already there";
    EXPECT_EQ(e, 90);
}

TEST(Native, TitlesRecordsAndAtomsWithoutTypes)
{
    Hub h;
    const std::string f = h.out("two.znt");
    Hub::spit(f, "{ZNT first\nATOMTYPES 7\nAT 1 C 0 0 0 B\nAT 2 0 1 0 0 B\n}\n"
                 "{ZNT second\nATOMTYPES 9\nAT 1 1 0 0 0 B 2 1\nAT 2 O 1.4 0 0 B 1 1 H P ML 2\n}\n");
    EXPECT_FALSE(h.hub->read_znt(f, 3)) << "two records only";
    EXPECT_EQ(h.atom->get_natom(), 0);
    ASSERT_TRUE(h.hub->read_znt(f, 2));
    ASSERT_EQ(h.atom->get_natom(), 2);
    EXPECT_EQ(h.atom->get_struct_title(), "second");
    EXPECT_EQ(h.atom->get_opls_type(0), 1);
    EXPECT_EQ(h.atom->get_atomnum(1), 8) << "an element symbol in place of a type";
    EXPECT_EQ(h.atom->get_flags(1) & 0x3, 0x3);
    EXPECT_EQ(h.atom->get_molecule(1), 2);

    h.clear();
    EXPECT_FALSE(h.hub->read_znt(f, 1)) << "type 0 names no element";
    EXPECT_EQ(h.atom->get_natom(), 0);

    // A first line that is not a title line is content: no atom lost.
    h.clear();
    Hub::spit(f, "AT 1 C 0 0 0 B\n}\n");
    EXPECT_TRUE(h.hub->read_znt(f, 1));
    EXPECT_EQ(h.atom->get_natom(), 1);

    // Atoms without a type in the written field are written by element.
    h.clear();
    h.ff->set_field_type(9);
    h.atom->increment_molecule();
    h.atom->make_atom("N", 0, 0, 0);
    h.atom->make_typed_atom(20, 1, 0.3, 0, 0, "LP");
    ASSERT_TRUE(h.hub->write_znt(f));
    EXPECT_NE(Hub::slurp(f).find("AT 1 N "), std::string::npos);
    EXPECT_NE(Hub::slurp(f).find("AT 2 LP "), std::string::npos);
    h.clear();
    ASSERT_TRUE(h.hub->read_znt(f, 1));
    EXPECT_EQ(h.atom->get_atomnum(1), 104);
}

TEST(Native, BadInputSaysWhatIsWrongAndKeepsTheStoreConsistent)
{
    struct Case {
        const char* name;
        const char* text;
        int atoms;
    };
    const Case cases[] = {
        {"empty file", "", 0},
        {"truncated", "{ZNT t\nATOMTYPES 1\nAT 1 1 0 0 0 B 2 1\nAT 2 5 1.1 0", 0},
        {"non-numeric coordinates", "{ZNT t\nATOMTYPES 1\nAT 1 1 0 0 0 B\nAT 2 5 x y z B\n}\n", 0},
        {"unknown type", "{ZNT t\nATOMTYPES 1\nAT 1 999 0 0 0 B\n}\n", 0},
        {"bad field", "{ZNT t\nATOMTYPES one\nAT 1 C 0 0 0 B\n}\n", 0},
        {"no closing brace", "{ZNT t\nATOMTYPES 1\nAT 1 1 0 0 0 B\n", 0},
    };
    for (const Case& c : cases) {
        RecordingPrompt p;
        Hub h;
        const std::string f = h.out("bad.znt");
        Hub::spit(f, c.text);
        EXPECT_FALSE(h.hub->read_znt(f, 1)) << c.name;
        EXPECT_EQ(h.atom->get_natom(), c.atoms) << c.name;
        EXPECT_TRUE(h.consistent()) << c.name;
        EXPECT_EQ(p.asked.size(), 1u) << c.name;
    }
    RecordingPrompt p;
    Hub h;
    EXPECT_FALSE(h.hub->read_znt(h.out("missing.znt"), 1));
    EXPECT_EQ(p.asked.size(), 1u);
}

TEST(NativeBackup, TruncatesKeepsTheAppendSwitchAndReportsOnce)
{
    RecordingPrompt p;
    Hub h;
    ethanol_zinc(*h.atom);
    const std::string bak = h.out("zinta.bak");
    h.hub->set_zntBakname(bak);
    h.hub->set_append(true);
    ASSERT_TRUE(h.hub->write_backup(bak));
    ASSERT_TRUE(h.hub->write_backup(bak));
    EXPECT_TRUE(h.hub->get_append());
    h.hub->set_read_file("zinta.bak", QString::fromStdString(bak), 1);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 1);
    h.clear();
    ASSERT_TRUE(h.hub->read_backup(bak));
    EXPECT_EQ(h.atom->get_natom(), 10);

    // The backup is never written through a link, and a failure is told once.
    const std::string target = h.out("elsewhere");
    Hub::spit(target, "keep\n");
    QFile::remove(QString::fromStdString(bak));
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(bak)));
    ASSERT_TRUE(h.hub->write_backup(bak)) << "the link itself is replaced";
    EXPECT_EQ(Hub::slurp(target), "keep\n");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(bak)).isFile() &&
                !QFileInfo(QString::fromStdString(bak)).isSymLink());
    const std::string nowhere = h.out("no/such/folder/zinta.bak");
    h.hub->set_zntBakname(nowhere);
    const size_t asked = p.asked.size();
    EXPECT_FALSE(h.hub->write_backup(nowhere));
    EXPECT_FALSE(h.hub->write_backup(nowhere));
    EXPECT_EQ(p.asked.size(), asked + 1);
    h.hub->rearm_backup_warning();
    EXPECT_FALSE(h.hub->write_backup(nowhere));
    EXPECT_EQ(p.asked.size(), asked + 2);
}

TEST(NativeDrive, PointsOfEveryRecordComeBackInOrder)
{
    Hub h;
    ethanol_zinc(*h.atom);
    const std::string f = h.out("drive.znt");
    h.hub->set_append(true);
    for (int k = 0; k < 12; ++k) {
        h.fixed.set_ddrive_data(-180 + 30 * k, 0, -10.0 + k);
        ASSERT_TRUE(h.hub->write_znt(f));
    }
    h.fixed.clear_ddrive_data();
    h.hub->set_read_file("drive.znt", QString::fromStdString(f), 1);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 12);
    ASSERT_TRUE(h.hub->get_ddrive_data());
    ASSERT_EQ(h.fixed.get_ddrive_npts(), 12);
    int a1, a2;
    double e;
    h.fixed.get_ddrive_data(11, a1, a2, e);
    EXPECT_EQ(a1, 150);
    EXPECT_DOUBLE_EQ(e, 1.0);
    h.hub->set_read_file("drive.xyz", QString::fromStdString(f), 3);
    EXPECT_FALSE(h.hub->get_ddrive_data());
}

// A native file keeps the types of the field it was saved under (a type the
// user set included); the other fields' types are the structure's own, as
// from any other format, not the element defaults of a converted type (the
// hydroxyl hydrogen of ethanol saved under MMFF94 came back as a plain
// hydrogen under TKF and MM3).
TEST(Native, TypesOfTheOtherFieldsAreThoseOfTheStructure)
{
    const char* ethanol =
        "ethanol\n  test\n\n  9  8  0  0  0  0  0  0  0  0999 V2000\n"
        "   -1.2080   -0.2040    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.1790    0.4140    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.1520   -0.6190    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -1.9680    0.5750    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -1.3380   -0.8280    0.8830 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -1.3380   -0.8280   -0.8830 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.3170    1.0460    0.8830 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.3170    1.0460   -0.8830 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    2.0280   -0.2150    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  1  0\n  2  3  1  0\n  1  4  1  0\n  1  5  1  0\n  1  6  1  0\n"
        "  2  7  1  0\n  2  8  1  0\n  3  9  1  0\nM  END\n$$$$\n";
    for (int field : {7, 1}) {
        SCOPED_TRACE(field);
        Hub h;
        h.ff->set_field_type(field);
        const std::string sdf = h.out("ethanol.sdf");
        Hub::spit(sdf, ethanol);
        ASSERT_TRUE(h.read(sdf, 2));
        const int n = h.atom->get_natom();
        ASSERT_EQ(n, 9);
        auto types = [&](int i) {
            const Atom& a = *h.atom;
            return std::vector<int>{a.get_tkf_type(i), a.get_mm3_type(i), a.get_mmff_type(i),
                                    a.get_opls_type(i), a.get_oplsua_type(i)};
        };
        ASSERT_EQ(types(8)[0], 21) << "hydroxyl hydrogen";
        std::vector<std::vector<int>> before;
        for (int i = 0; i < n; ++i)
            before.push_back(types(i));
        // A type chosen by hand for the first atom in the saved field.
        const int edited = field == 7 ? 3 : 2;
        if (field == 7)
            h.atom->set_mmff_type(0, edited);
        else
            h.atom->set_tkf_type(0, edited);
        h.atom->set_flags(0, 0x100);
        const std::string f = h.out("ethanol.znt");
        ASSERT_TRUE(h.write(f, 1));
        h.clear();
        ASSERT_TRUE(h.read(f, 1));
        ASSERT_EQ(h.atom->get_natom(), n);
        EXPECT_EQ(types(0)[field == 7 ? 2 : 0], edited);
        for (int i = 1; i < n; ++i)
            EXPECT_EQ(types(i), before[i]) << "atom " << i + 1;
    }
}
