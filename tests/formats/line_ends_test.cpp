// Line ends of other systems, files written on one line, files cut inside a
// record: each reads as the ordinary file does, or says why it cannot.
#include "formats/hub_fixture.h"

#include "formats/textfile.h"

#include <chrono>
#include <sstream>

namespace {

// The atoms of the store as text: element and coordinates.
std::string atoms_of(const Hub& h)
{
    std::ostringstream s;
    const Atom& a = *h.atom;
    s << a.get_natom() << " atoms\n";
    for (int i = 0; i < a.get_natom(); ++i)
        s << a.get_atomnum(i) << ' ' << a.get_x(i) << ' ' << a.get_y(i) << ' ' << a.get_z(i)
          << "\n";
    return s.str();
}

// The text with every line end written as `end`.
std::string with_line_ends(const std::string& text, const std::string& end)
{
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out += line + end;
    }
    return out;
}

TEST(LineEnds, EveryEndReadsAsItsLine)
{
    struct Row {
        const char* text;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\rb\n\r", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\r\n\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const Row& r : rows) {
        std::istringstream in(r.text);
        std::vector<std::string> got;
        for (std::string line; textfile::getline(in, line);)
            got.push_back(line);
        EXPECT_EQ(got, r.lines) << std::string(r.text);
    }
}

TEST(LineEnds, LfCrFilesReadAsTheirLfOriginals)
{
    struct Case {
        const char* file;
        int type;
        int record = 1;
    };
    const Case cases[] = {
        {"obabel_paracetamol.sdf", ftype::SDF},
        {"charge_set.sdf", ftype::SDF, 7},
        {"obabel_paracetamol.xyz", ftype::XYZ},
        {"obabel_molecules.mol2", ftype::MOL2},
        {"obabel_molecules.mol2", ftype::MOL2, 4},
        {"obabel_caffeine.txyz", ftype::TINKER},
        {"obabel_paracetamol.cml", ftype::CML},
        {"1CRN.pdb", ftype::PDB},
    };
    for (const Case& c : cases) {
        RecordingPrompt prompts;
        Hub plain;
        ASSERT_TRUE(plain.read(Hub::data(c.file), c.type, c.record)) << c.file;
        const std::string want = atoms_of(plain);
        ASSERT_GT(plain.atom->get_natom(), 0) << c.file;
        for (const char* end : {"\n\r", "\r\n", "\r"}) {
            Hub h;
            const std::string path = h.out(std::string("ends_") + c.file);
            Hub::spit(path, with_line_ends(Hub::slurp(Hub::data(c.file)), end));
            prompts.asked.clear();
            EXPECT_TRUE(h.read(path, c.type, c.record)) << c.file;
            EXPECT_EQ(atoms_of(h), want) << c.file;
            EXPECT_TRUE(prompts.asked.empty()) << c.file;
        }
    }
}

TEST(LongInput, CmlOnOneLineAndWithoutDeclarationReads)
{
    const std::string atoms =
        "<atomArray><atom id=\"a1\" elementType=\"C\" x3=\"0\" y3=\"0\" z3=\"0\"/>"
        "<atom id=\"a2\" elementType=\"O\" x3=\"1.2\" y3=\"0\" z3=\"0\"/></atomArray>"
        "<bondArray><bond atomRefs2=\"a1 a2\" order=\"2\"/></bondArray>";
    // A million nested elements before the atoms, all on one line: each
    // element is taken once, so this reads in about a second; taking the
    // line apart anew for every element took minutes.
    std::string nested;
    const int depth = 1000000;
    nested.reserve(7 * depth + 200);
    for (int k = 0; k < depth; ++k)
        nested += "<a>";
    for (int k = 0; k < depth; ++k)
        nested += "</a>";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"declared.cml", "<?xml version=\"1.0\"?>\n<molecule>" + atoms + "</molecule>\n"},
        {"undeclared.cml", "<molecule>" + atoms + "</molecule>\n"},
        {"undeclared_cml_root.cml", "<cml>\n<molecule>\n" + atoms + "\n</molecule>\n</cml>\n"},
        {"one_line.cml", "<?xml version=\"1.0\"?><molecule>" + nested + atoms + "</molecule>"},
    };
    for (const Case& c : cases) {
        RecordingPrompt prompts;
        Hub h;
        const std::string path = h.out(c.name);
        Hub::spit(path, c.text);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(h.read(path, ftype::CML)) << c.name;
        // A hang guard only.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                  60.0)
            << c.name;
        ASSERT_EQ(h.atom->get_natom(), 2) << c.name;
        EXPECT_EQ(h.atom->get_atomnum(1), 8) << c.name;
        EXPECT_EQ(h.atom->bond_order(0, 1), 2) << c.name;
    }
    // Text that holds no element at all is still no XML file.
    RecordingPrompt prompts;
    Hub h;
    const std::string path = h.out("plain.cml");
    Hub::spit(path, "just some words\n");
    EXPECT_FALSE(h.read(path, ftype::CML));
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_NE(prompts.asked.back().text.toStdString().find("XML"), std::string::npos);
}

TEST(LongInput, PdbCutInsideARecordIsToldNotReadAsWhole)
{
    const std::string whole = Hub::slurp(Hub::data("1CRN.pdb"));
    // The start of the 33rd atom record.
    std::size_t at = 0;
    for (int k = 0; k < 33; ++k) {
        at = whole.find("\nATOM", at + 1);
        ASSERT_NE(at, std::string::npos);
    }
    ++at;
    struct Case {
        std::size_t keep;  // characters of the 33rd record kept
        bool read;
    };
    // Cut inside the record name, inside the coordinates, or right before
    // the record (a file that simply ends there).
    const Case cases[] = {{1, false}, {3, false}, {5, false}, {40, false}, {0, true}};
    for (const Case& c : cases) {
        RecordingPrompt prompts;
        Hub h;
        const std::string path = h.out("cut.pdb");
        Hub::spit(path, whole.substr(0, at + c.keep));
        const bool ok = h.read(path, ftype::PDB);
        EXPECT_EQ(ok, c.read) << c.keep;
        if (c.read) {
            EXPECT_EQ(h.atom->get_natom(), 32);
        } else {
            EXPECT_EQ(h.atom->get_natom(), 0) << c.keep;
            ASSERT_FALSE(prompts.asked.empty()) << c.keep;
        }
    }
}

}  // namespace
