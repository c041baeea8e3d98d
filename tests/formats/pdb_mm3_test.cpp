// PDB and MM3: real PDB entries, element columns and names, connection
// records, models, the written layouts, round trips and bad input.
#include "formats/hub_fixture.h"

#include "formats/textfile.h"
#include "model/coordbonds.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <sstream>

namespace {

void ethane(Atom& a)
{
    a.increment_molecule();
    a.make_atom("C", 0, 0, 0);
    a.make_atom("C", 1.54, 0, 0);
    const double h[6][3] = {{-0.36, 1.03, 0},   {-0.36, -0.51, 0.89}, {-0.36, -0.51, -0.89},
                            {1.9, -1.03, 0},    {1.9, 0.51, 0.89},    {1.9, 0.51, -0.89}};
    for (int k = 0; k < 6; ++k) {
        a.make_atom("H", h[k][0], h[k][1], h[k][2]);
        a.make_bond(k < 3 ? 0 : 1, 2 + k, 1);
    }
    a.make_bond(0, 1, 1);
}

// Chains that hold residues (a TER record before the end leaves an empty one).
int chains(const Atom& a)
{
    int n = 0;
    for (int k = 0; k < a.get_nchain(); ++k)
        if (a.get_chain_end(k) > a.get_chain_start(k))
            ++n;
    return n;
}

}  // namespace

TEST(Pdb, RealEntriesComeInWhole)
{
    struct Case {
        const char* file;
        int atoms;
        const char* formula;
        int calpha;
    };
    const Case cases[] = {
        {"1CRN.pdb", 327, "C202N55O64S6", 46},
        {"2FVD.pdb", 2501, "C1515F2N393O582S9", 284},
        {"4TNA.pdb", 1656, "C746Mg4N294O536P76", 0},
        {"1ps3_zn.pdb", 41, "C20H4N8O8Zn", 4},
    };
    for (const Case& c : cases) {
        Hub h;
        ASSERT_TRUE(h.read(Hub::data(c.file), 4)) << c.file;
        EXPECT_EQ(h.atom->get_natom(), c.atoms) << c.file;
        EXPECT_EQ(h.formula(), c.formula) << c.file;
        EXPECT_EQ(h.atom->get_ncalpha(), c.calpha) << c.file;
        EXPECT_TRUE(h.consistent()) << c.file;
    }
}

TEST(Pdb, ConnectionRecordsOfRealEntriesAreKept)
{
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("1ps3_zn.pdb"), 4));
    // Serials run ahead of the atoms after each TER: the zinc is serial 45.
    int zn = -1;
    for (int i = 0; i < h.atom->get_natom(); ++i)
        if (h.atom->get_atomnum(i) == 30)
            zn = i;
    ASSERT_GE(zn, 0);
    int partners = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s)
        if (h.atom->get_iat(zn, s) >= 0)
            ++partners;
    EXPECT_EQ(partners, 4);

    Hub crn;
    ASSERT_TRUE(crn.read(Hub::data("1CRN.pdb"), 4));
    // The three disulfide bridges of crambin.
    int ss = 0;
    for (int i = 0; i < crn.atom->get_natom(); ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = crn.atom->get_iat(i, s);
            if (j > i && crn.atom->get_atomnum(i) == 16 && crn.atom->get_atomnum(j) == 16)
                ++ss;
        }
    EXPECT_EQ(ss, 3);
    EXPECT_EQ(chains(*crn.atom), 1);
}

// Open Babel writes a bond's order as that many CONECT pairs: the orders of
// the file are the orders read, and a pair listed once is single even where
// the distances (with hydrogens) or the valences (without them) would have
// put a double bond of another Kekule structure (both would otherwise stand,
// on carbons of five bonds).
TEST(Pdb, OrdersGivenAsRepeatedConnectionsAreTheFileOrders)
{
    auto bonds = [](const Atom& a) {
        std::map<std::pair<int, int>, int> m;
        for (int i = 0; i < a.get_natom(); ++i)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = a.get_iat(i, s);
                if (j > i)
                    m[{i, j}] = a.get_bo(i, s);
            }
        return m;
    };
    // The file's connection records rewritten so that each pair is listed
    // (as often as the file lists it) only under its higher- or only under
    // its lower-numbered atom, as some programs write them.
    auto one_way = [](const std::string& text, bool higher) {
        std::string out, line;
        std::map<int, std::vector<int>> under;
        std::istringstream in(text);
        while (std::getline(in, line)) {
            if (line.compare(0, 6, "CONECT") != 0) {
                if (line.compare(0, 3, "END") == 0 && line.compare(0, 6, "ENDMDL") != 0)
                    break;
                out += line + "\n";
                continue;
            }
            const int first = std::stoi(line.substr(6, 5));
            for (size_t c = 11; c + 5 <= line.size(); c += 5) {
                if (line.find_first_not_of(' ', c) >= c + 5)
                    continue;
                const int partner = std::stoi(line.substr(c, 5));
                if ((partner < first) == higher)
                    under[first].push_back(partner);
            }
        }
        for (const auto& [first, partners] : under) {
            out += "CONECT" + textfile::right(first, 5);
            for (int p : partners)
                out += textfile::right(p, 5);
            out += "\n";
        }
        return out + "END\n";
    };
    for (const auto& [name, natom] : {std::pair<const char*, int>{"obabel_indolyl_naphthyl_ketone", 34},
                                      {"obabel_indolyl_naphthyl_ketone_noh", 21}}) {
        Hub sdf;
        ASSERT_TRUE(sdf.read(Hub::data(std::string(name) + ".sdf"), 2)) << name;
        const std::string text = Hub::slurp(Hub::data(std::string(name) + ".pdb"));
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(name) + (way == 0 ? " as written" : way == 1 ? " under higher" : " under lower"));
            Hub pdb;
            std::string path = Hub::data(std::string(name) + ".pdb");
            if (way > 0) {
                path = pdb.out("one_way.pdb");
                Hub::spit(path, one_way(text, way == 1));
            }
            ASSERT_TRUE(pdb.read(path, 4));
            ASSERT_EQ(pdb.atom->get_natom(), natom);
            EXPECT_EQ(bonds(*pdb.atom), bonds(*sdf.atom));
        }
    }
}

TEST(Pdb, ElementsFromColumnsAndFromNames)
{
    const std::string lines =
        "ATOM      1  NE  ARG A   1       0.000   0.000   0.000  1.00  0.00\n"
        "ATOM      2  ND2 ASN A   1       2.000   0.000   0.000  1.00  0.00\n"
        "ATOM      3  CG1 VAL A   1       4.000   0.000   0.000  1.00  0.00\n"
        "ATOM      4 HG12 VAL A   1       6.000   0.000   0.000  1.00  0.00\n"
        "HETATM    5 CA    CA A   2       8.000   0.000   0.000  1.00  0.00\n"
        "HETATM    6  C12 LIG A   3      10.000   0.000   0.000  1.00  0.00\n"
        "HETATM    7  HO2 LIG A   3      12.000   0.000   0.000  1.00  0.00\n"
        "HETATM    8 HG   HG A   4      14.000   0.000   0.000  1.00  0.00          HG\n"
        "HETATM    9 HE   HE A   5      16.000   0.000   0.000  1.00  0.00          HE\n"
        "HETATM   10 CM   CM A   6      18.000   0.000   0.000  1.00  0.00          CM\n"
        "END\n";
    const char* expected[] = {"N", "N", "C", "H", "Ca", "C", "H", "Hg", "He", "Cm"};
    Hub h;
    const std::string f = h.out("names.pdb");
    Hub::spit(f, lines);
    ASSERT_TRUE(h.hub->read_pdb(f, 1));
    ASSERT_EQ(h.atom->get_natom(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(get_element_name(h.atom->get_atomnum(i)), expected[i]) << "atom " << i + 1;
}

// Each TER closes a chain at the alpha carbons made so far; chains of one to
// three residues, a TER given twice and a water after the last chain, read
// twice into one store (the second read counts on from the alpha carbons
// held).
TEST(Pdb, ChainRangesOverManyTerRecords)
{
    std::string text = "HEADER    CHAINS\n";
    std::vector<int> starts = {0}, ends;
    int serial = 0, calphas = 0;
    auto atom_line = [&](const char* name, const char* el, int res, double x) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "ATOM  %5d  %-3s GLY A%4d    %8.3f%8.3f%8.3f  1.00  0.00           %s\n",
                      ++serial, name, res, x, 0.0, 0.0, el);
        text += buf;
    };
    for (int c = 0; c < 40; ++c) {
        for (int r = 0; r <= c % 3; ++r) {
            const double x = 20.0 * (c * 3 + r);
            atom_line("N", "N", r + 1, x);
            atom_line("CA", "C", r + 1, x + 1.45);
            atom_line("C", "C", r + 1, x + 2.0);
            ++calphas;
        }
        text += "TER\n";
        ends.push_back(calphas);
        starts.push_back(calphas);
        if (c == 7) {
            text += "TER\n";
            ends.push_back(calphas);
            starts.push_back(calphas);
        }
    }
    text += "HETATM 9999  O   HOH W   1    3000.000   0.000   0.000  1.00  0.00           O\nEND\n";
    ends.push_back(calphas);

    Hub h;
    const std::string f = h.out("terchains.pdb");
    Hub::spit(f, text);
    for (int pass = 0; pass < 2; ++pass) {
        const int before = pass * calphas;
        ASSERT_TRUE(h.hub->read_pdb(f, 1)) << pass;
        ASSERT_EQ(h.atom->get_nchain(), static_cast<int>(starts.size())) << pass;
        ASSERT_EQ(ends.size(), starts.size());
        for (size_t k = 0; k < starts.size(); ++k) {
            // The first chain starts at the first residue of the store.
            const int start = k == 0 ? 0 : before + starts[k];
            EXPECT_EQ(h.atom->get_chain_start(static_cast<int>(k)), start) << pass << " " << k;
            EXPECT_EQ(h.atom->get_chain_end(static_cast<int>(k)), before + ends[k]) << pass << " " << k;
        }
    }
}

TEST(Pdb, BackboneMarksChainsAndModels)
{
    const std::string residue =
        "ATOM      1  N   GLY A   1       0.000   0.000   0.000  1.00  0.00           N\n"
        "ATOM      2  CA  GLY A   1       1.450   0.000   0.000  1.00  0.00           C\n"
        "ATOM      3  C   GLY A   1       2.000   1.400   0.000  1.00  0.00           C\n"
        "ATOM      4  O   GLY A   1       1.300   2.400   0.000  1.00  0.00           O\n";
    Hub h;
    const std::string f = h.out("chains.pdb");
    Hub::spit(f, "HEADER    TWO\n" + residue + "TER\n" + residue + "TER\nEND\n");
    ASSERT_TRUE(h.hub->read_pdb(f, 1));
    EXPECT_TRUE(h.atom->get_flags(0) & 0x8000000);
    EXPECT_TRUE(h.atom->get_flags(1) & 0x10000000);
    EXPECT_TRUE(h.atom->get_flags(2) & 0x20000000);
    EXPECT_TRUE(h.atom->get_flags(3) & 0x40000000);
    EXPECT_EQ(chains(*h.atom), 2);

    const std::string models = h.out("models.pdb");
    Hub::spit(models, "HEADER    NMR\nMODEL        1\n" + residue + "ENDMDL\nMODEL        2\n" +
                          residue.substr(0, residue.size() / 2) + "ENDMDL\nCONECT    1    2\nEND\n");
    h.hub->set_read_file("models.pdb", QString::fromStdString(models), 4);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 2);
    QStringList names;
    h.hub->list_strnames(names);
    EXPECT_EQ(names, (QStringList{"Model 1", "Model 2"}));
    h.clear();
    ASSERT_TRUE(h.hub->read_pdb(models, 2));
    EXPECT_EQ(h.atom->get_natom(), 2);
    EXPECT_EQ(h.atom->bond_order(0, 1), 1) << "connections after the last model";
    h.clear();
    EXPECT_FALSE(h.hub->read_pdb(models, 3));
    EXPECT_EQ(h.atom->get_natom(), 0);
}

TEST(Pdb, LayoutRoundTripAndAppendedFrames)
{
    Hub h;
    ethane(*h.atom);  // the title is not read back from PDB files
    h.atom->make_atom("Cl", 3.0, 0, 0);
    h.atom->make_bond(1, 8, 1);
    h.atom->make_typed_atom(20, 1, 0, 0, 3, "LP");
    h.atom->make_bond(8, 9, 1);
    const std::string a = h.out("a.pdb"), b = h.out("b.pdb");
    ASSERT_TRUE(h.hub->write_pdb(a));
    const std::string text = Hub::slurp(a);
    EXPECT_EQ(text.rfind("HEADER    MOLECULE\nCOMPND    untitled\nAUTHOR    Generated BY Zintary V_10.0\n"
                         "HETATM    1  C   UNK X   1       0.000   0.000   0.000  1.00  0.00      C    C\n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("HETATM    9 CL   UNK X   1       3.000   0.000   0.000  1.00  0.00      CL  CL\n"),
              std::string::npos);
    EXPECT_NE(text.find("CONECT    2    1    6    7    8\nCONECT    2    9\n"), std::string::npos);
    EXPECT_EQ(text.find("LP"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "END \n");

    h.clear();
    ASSERT_TRUE(h.hub->read_pdb(a, 1));
    EXPECT_EQ(h.formula(), "C2H6Cl");
    EXPECT_EQ(h.count_bonds(), 8);
    ASSERT_TRUE(h.hub->write_pdb(b));
    EXPECT_EQ(Hub::slurp(b), text);

    // Frames appended one block each: counted and read one by one.
    h.hub->set_append(true);
    ASSERT_TRUE(h.hub->write_pdb(b));
    h.hub->set_read_file("b.pdb", QString::fromStdString(b), 4);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 2);
    h.clear();
    ASSERT_TRUE(h.hub->read_pdb(b, 2));
    EXPECT_EQ(h.atom->get_natom(), 9);
    EXPECT_EQ(h.count_bonds(), 8) << "the connections are not counted twice";
}

TEST(Pdb, WideSerialsStayReadable)
{
    Hub h;
    h.atom->increment_molecule();
    for (int i = 0; i < 1001; ++i)
        h.atom->make_atom("Ar", 5.0 * (i % 10), 5.0 * ((i / 10) % 10), 5.0 * (i / 100));
    h.atom->make_atom("O", 100, 100, 100);
    h.atom->make_atom("H", 100.96, 100, 100);
    h.atom->make_atom("H", 99.76, 100.93, 100);
    h.atom->make_bond(1001, 1002, 1);
    h.atom->make_bond(1001, 1003, 1);
    const std::string f = h.out("wide.pdb");
    ASSERT_TRUE(h.hub->write_pdb(f));
    EXPECT_NE(Hub::slurp(f).find("CONECT 1002 1003 1004\n"), std::string::npos);
    h.clear();
    ASSERT_TRUE(h.hub->read_pdb(f, 1));
    EXPECT_EQ(h.atom->bond_order(1001, 1002), 1);
    EXPECT_EQ(h.atom->bond_order(1001, 1003), 1);
}

// Connection records name atoms by serial anywhere in the columns' range,
// from -9999 to 99999, in any order in the file; with five characters in the
// serial's columns no space follows the record's name.
TEST(Pdb, ConnectionRecordsAtBothEndsOfTheSerialRange)
{
    Hub h;
    const std::string f = h.out("ends.pdb");
    Hub::spit(f,
              "HETATM99999  C1  LIG A   1       0.000   0.000   0.000  1.00  0.00           C\n"
              "HETATM    5  C2  LIG A   1      10.000   0.000   0.000  1.00  0.00           C\n"
              "HETATM-9999  C3  LIG A   1       2.600   0.000   0.000  1.00  0.00           C\n"
              "CONECT-999999999\n"
              "CONECT99999-9999\n"
              "END\n");
    ASSERT_TRUE(h.hub->read_pdb(f, 1));
    ASSERT_EQ(h.atom->get_natom(), 3);
    EXPECT_EQ(h.atom->bond_order(0, 2), 1);
    EXPECT_EQ(h.atom->bond_order(0, 1), 0);
    EXPECT_EQ(h.atom->bond_order(1, 2), 0);
}

// The coordinate columns come in as the standard library's correctly
// rounded conversion of their text gives them, to the last bit: the forms
// files write (fixed decimals of every width, negative zero, no point) and
// the rarer ones (a plus sign, an exponent, a leading point).
TEST(Pdb, CoordinateColumnsReadToTheLastBit)
{
    std::vector<std::string> columns = {"  12.345", " -12.345", "   0.001", "  -0.000", "99999.99",
                                        " -999999", " +2.250 ", "  1.5e1 ", "   -.5  ", "123.4567",
                                        "  7     ", "0.000001"};
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> value(-999.0, 999.0);
    for (int k = 0; k < 400; ++k) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%8.*f", 1 + k % 3, value(gen) / (k % 4 == 0 ? 100.0 : 1.0));
        columns.push_back(buf);
    }
    std::string text;
    for (size_t k = 0; k < columns.size(); ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "HETATM%5zu  C   LIG A   1    %s%8.3f%8.3f  1.00  0.00           C\n",
                      k + 1, columns[k].c_str(), 0.0, 4.0 * static_cast<double>(k));
        text += line;
    }
    Hub h;
    const std::string f = h.out("columns.pdb");
    Hub::spit(f, text + "END\n");
    ASSERT_TRUE(h.hub->read_pdb(f, 1));
    ASSERT_EQ(h.atom->get_natom(), static_cast<int>(columns.size()));
    for (size_t k = 0; k < columns.size(); ++k) {
        std::string word = textfile::trim(columns[k]);
        if (word[0] == '+')
            word.erase(0, 1);
        double want = 0.0;
        std::from_chars(word.data(), word.data() + word.size(), want);
        const double got = h.atom->get_x(static_cast<int>(k));
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << columns[k] << " read as " << got;
    }
}

TEST(Pdb, BadInput)
{
    struct Case {
        const char* name;
        const char* text;
        int atoms;
    };
    for (const Case& c : {Case{"empty file", "", 0}, Case{"no atoms", "HEADER    X\nEND\n", 0},
                          Case{"short record", "ATOM      1  N   GLY A   1       0.000   0.000\n", 0},
                          Case{"non-numeric coordinates",
                               "ATOM      1  C   GLY A   1       0.000   0.000   0.000  1.00  0.00           C\n"
                               "ATOM      2  C   GLY A   1       x.xxx   0.000   0.000  1.00  0.00           C\n",
                               0}}) {
        RecordingPrompt p;
        Hub h;
        const std::string f = h.out("bad.pdb");
        Hub::spit(f, c.text);
        EXPECT_FALSE(h.hub->read_pdb(f, 1)) << c.name;
        EXPECT_EQ(h.atom->get_natom(), c.atoms) << c.name;
        EXPECT_TRUE(h.consistent()) << c.name;
        EXPECT_EQ(p.asked.size(), 1u) << c.name;
    }
}

TEST(Pdb, AtomsTooCloseAreToldWhereverTheyLie)
{
    // Atoms 3 A apart on a lattice (none bonded), with or without hydrogens,
    // the small store's sweep over all pairs and the grid of a large one;
    // some cases move one atom next to another. The read tells of close
    // atoms exactly when a sweep over all pairs by the sum of the per-axis
    // differences (under 0.5 A) finds some.
    struct Case {
        const char* name;
        int side;  // atoms along each edge of the lattice
        const char* element;
        double dx, dy, dz;  // the last atom placed this far from the first
    };
    const Case cases[] = {
        {"apart, small", 3, "C", 7.5, 7.5, 7.5},
        {"apart, large", 7, "C", 1.6, 1.6, 1.6},
        {"close, small", 3, "C", 0.3, 0.0, 0.0},
        {"close, large", 7, "C", 0.1, 0.2, 0.19},
        {"near in distance, not by the sum, large", 7, "C", 0.2, 0.2, 0.2},
        {"close, with hydrogens, small", 3, "H", 0.0, 0.4, 0.0},
        {"close, with hydrogens, large", 7, "H", 0.0, 0.0, 0.45},
        {"apart, with hydrogens, large", 7, "H", 1.2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<std::array<double, 3>> at;
        for (int i = 0; i < c.side; ++i)
            for (int j = 0; j < c.side; ++j)
                for (int k = 0; k < c.side; ++k)
                    at.push_back({3.0 * i, 3.0 * j, 3.0 * k});
        at.back() = {c.dx, c.dy, c.dz};
        std::string text;
        for (size_t n = 0; n < at.size(); ++n) {
            const char* e = n + 1 == at.size() ? c.element : "C";
            char line[96];
            std::snprintf(line, sizeof line,
                          "HETATM%5zu %-2s   UNL     1    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n",
                          n + 1, e, at[n][0], at[n][1], at[n][2], e);
            text += line;
        }
        bool close = false;
        for (size_t a = 0; a < at.size(); ++a)
            for (size_t b = a + 1; b < at.size(); ++b)
                close = close || std::fabs(at[a][0] - at[b][0]) + std::fabs(at[a][1] - at[b][1]) +
                                         std::fabs(at[a][2] - at[b][2]) <
                                     0.5;
        RecordingPrompt p;
        Hub h;
        const std::string f = h.out("lattice.pdb");
        Hub::spit(f, text);
        ASSERT_TRUE(h.read(f, 4)) << c.name;
        ASSERT_EQ(h.atom->get_natom(), static_cast<int>(at.size())) << c.name;
        bool told = false;
        for (const auto& q : p.asked)
            told = told || q.title == "Atoms too Close";
        EXPECT_EQ(told, close) << c.name;
        EXPECT_EQ(h.atom->close_pairs().empty(), !close) << c.name;
    }
}

TEST(PdbHelpers, AtomTypeTableAndColumns)
{
    Hub h;
    struct Case {
        const char* name;
        const char* residue;
        int ok, tkf, mark;
        const char* after;
    };
    const Case cases[] = {
        {"N", "GLY", 1, 8, 27, "N"},     {"CA", "ALA", 1, 1, 28, "CA"},
        {"O", "HOH", 1, 6, -1, "O"},     {"OG1", "CYSH", 1, 6, -1, "OG1"},
        {"CG", "PHE", 1, 2, -1, "CG"},   {"XX", "ALA", 0, 0, -1, "XX"},
        {"CB", "LIG", 1, 1, -1, "C"},    {"Cl", "LIG", 1, 12, -1, "Cl"},
        {"HB2", "LIG", 1, 5, -1, "H"},   {"ZZ", "ACE", 1, 0, -1, "ZZ"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        int res = 0, tkf = 0, mark = 0;
        EXPECT_EQ(h.hub->get_atomtype(name, c.residue, res, tkf, mark), c.ok) << c.name;
        EXPECT_EQ(tkf, c.tkf) << c.name;
        EXPECT_EQ(mark, c.mark) << c.name;
        EXPECT_EQ(name, c.after) << c.name;
    }
    EXPECT_EQ(Finfo::ReadPDBChar("HETATM", 4, 6), "TM");
    EXPECT_EQ(Finfo::ReadPDBChar("HETATM", 9, 2), "");
    EXPECT_DOUBLE_EQ(Finfo::ReadPDBFloat("xx  -1.500 ", 2), -1.5);
    EXPECT_DOUBLE_EQ(Finfo::ReadPDBFloat("abc", 0), 0.0);
    std::string c12 = "C12";
    h.atom->increment_molecule();
    EXPECT_EQ(h.hub->make_pdbatom(c12, 0, 0, 0, 0), 1);
    EXPECT_EQ(h.atom->get_atomnum(0), 6);
}

TEST(Mm3, LayoutOfEthaneAndPropane)
{
    Hub h;
    ethane(*h.atom);
    h.atom->set_struct_title("ethane");
    for (int i = 0; i < 8; ++i)
        h.atom->set_mm3_type(i, i < 2 ? 1 : 5);
    const std::string f = h.out("ethane.mm3");
    ASSERT_TRUE(h.hub->write_mm3(f));
    const std::string text = Hub::slurp(f);
    std::string line1 = "ethane";
    line1.resize(60, ' ');
    line1 += "0   8 30 0 0  0999\n";
    EXPECT_EQ(text.rfind(line1, 0), 0u) << text;
    EXPECT_NE(text.find("\n0   1     0.00008            6    0    0    0    0    0    0    1         1    0\n"
                        "    1    2\n    1    3    1    4    1    5    2    6    2    7    2    8\n"
                        "   0.00000   0.00000   0.00000    1\n"),
              std::string::npos)
        << text;
    h.clear();
    ASSERT_TRUE(h.hub->read_mm3(f, 1));
    EXPECT_EQ(h.formula(), "C2H6");
    EXPECT_EQ(h.count_bonds(), 7);
    EXPECT_EQ(h.atom->get_mm3_type(0), 1);
}

TEST(Mm3, PiAtomsBeyondSixtyAndBadInput)
{
    Hub h;
    h.atom->increment_molecule();
    for (int i = 0; i < 70; ++i) {
        h.atom->make_atom("C", 2.0 * (i % 7), 2.0 * (i / 7), -120.0);
        h.atom->set_mm3_type(i, 1);
    }
    h.atom->set_flags(64, 0x1);
    const std::string f = h.out("pi.mm3");
    ASSERT_TRUE(h.hub->write_mm3(f));
    h.clear();
    ASSERT_TRUE(h.hub->read_mm3(f, 1));
    ASSERT_EQ(h.atom->get_natom(), 70);
    EXPECT_TRUE(h.atom->get_flags(64) & 0x1);
    EXPECT_FALSE(h.atom->get_flags(63) & 0x1);
    EXPECT_DOUBLE_EQ(h.atom->get_z(0), -120.0);

    struct Case {
        const char* name;
        std::string text;
        int atoms;
    };
    std::string title(60, ' ');
    const Case cases[] = {
        {"empty file", "", 0},
        {"no atom count", "short title\n", 0},
        {"truncated", title + "0   2 30 0 0  0999\n0   1     0.00008            0\n    1    2\n"
                                  "   0.00000   0.00000   0.00000    1\n", 0},
        {"unknown type", title + "0   1 30 0 0  0999\n0   0     0.00008            0\n"
                                     "   0.00000   0.00000   0.00000  777\n", 0},
    };
    for (const Case& c : cases) {
        RecordingPrompt p;
        Hub b;
        const std::string bad = b.out("bad.mm3");
        Hub::spit(bad, c.text);
        EXPECT_FALSE(b.hub->read_mm3(bad, 1)) << c.name;
        EXPECT_EQ(b.atom->get_natom(), c.atoms) << c.name;
        EXPECT_TRUE(b.consistent()) << c.name;
        EXPECT_EQ(p.asked.size(), 1u) << c.name;
    }
}

// A charged atom that no connection record names, in a file that has them,
// is an ion of its own: every bond the distances gave it is cut, a double
// bond as much as a single one.
TEST(Pdb, AnUnnamedChargedAtomKeepsNoBondOfAnyOrder)
{
    struct Row {
        const char* name;
        const char* res;
        int seq;
        double x, y, z;
        const char* element;
        const char* charge;
    };
    const Row rows[] = {
        // methanol, named by the connection records
        {" C1 ", "MOH", 1, 0.000, 0.000, 0.000, "C", "  "},
        {" O1 ", "MOH", 1, 1.430, 0.000, 0.000, "O", "  "},
        {" H1 ", "MOH", 1, -0.360, 1.030, 0.000, "H", "  "},
        {" H2 ", "MOH", 1, -0.360, -0.510, 0.890, "H", "  "},
        {" H3 ", "MOH", 1, -0.360, -0.510, -0.890, "H", "  "},
        {" HO ", "MOH", 1, 1.750, 0.900, 0.000, "H", "  "},
        // a carbonyl oxygen marked as an anion, 1.21 A from its carbon
        {" C  ", "FOR", 2, 6.000, 0.000, 0.000, "C", "  "},
        {" O  ", "FOR", 2, 7.210, 0.000, 0.000, "O", "1-"},
        {" H1 ", "FOR", 2, 5.440, 0.940, 0.000, "H", "  "},
        {" H2 ", "FOR", 2, 5.440, -0.940, 0.000, "H", "  "},
    };
    std::string text = "HEADER    TEST\n";
    char line[96];
    int serial = 1;
    for (const Row& r : rows) {
        std::snprintf(line, sizeof line, "HETATM%5d %-4s %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00          %2s%2s\n",
                      serial++, r.name, r.res, r.seq, r.x, r.y, r.z, r.element, r.charge);
        text += line;
    }
    text += "CONECT    1    2    3    4    5\nCONECT    2    1    6\nCONECT    3    1\nCONECT    4    1\n"
            "CONECT    5    1\nCONECT    6    2\nEND\n";
    Hub h;
    const std::string path = h.out("ion.pdb");
    Hub::spit(path, text);
    ASSERT_TRUE(h.hub->read_pdb(path, 1));
    ASSERT_EQ(h.atom->get_natom(), 10);
    EXPECT_EQ(h.atom->bond_order(6, 7), 0);
    for (int s = 0; s < MAXNEIGHBOURS; ++s)
        EXPECT_LT(h.atom->get_iat(7, s), 0) << "slot " << s;
    EXPECT_EQ(h.atom->bond_order(6, 8), 1);
    EXPECT_EQ(h.atom->bond_order(0, 1), 1);
    EXPECT_TRUE(h.consistent());
}
