// ChemDraw binary documents, written here from tables of nodes, bonds,
// groups, captions and graphics, read by the hub and by Open Babel; wedged
// centres checked by RDKit's CIP labels; bad and truncated documents.
#include "formats/hub_fixture.h"
#include "formats/programs.h"

#include "formats/chemdraw.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <variant>

namespace {

// ---- a small CDX writer

struct NodeRow {
    // Bonds name their ends by this id, not by position in the table, so ids may have gaps. Within
    // one fragment they must differ.
    std::uint32_t id;
    double x, y;       // points; 30 points make a 1.404 A bond
    int element = -1;  // -1: no element property (carbon)
    bool label = false;  // a text label and an abbreviation fragment nested in the node
    int type = -1;       // the node type property (-1: none)
    std::string text{};  // a label of its own, without a nested fragment
};
// `begin` and `end` are node ids. Their order matters for a wedge, because the reader moves the
// second atom. A `display` of 0 writes no property.
struct BondRow {
    std::uint32_t id, begin, end;
    int order = -1;  // -1: no order property (single)
    int display = 0;
};
struct Fragment {
    std::vector<NodeRow> nodes;
    std::vector<BondRow> bonds;
};
struct Caption {
    std::string text;
};
struct Graphic {
    int arrow;
};
// Declared ahead because `Item` and `Group` contain each other. The shared pointer inside the
// variant breaks the circle, as it can be formed while `Group` is still incomplete.
struct Group;
using Item = std::variant<Fragment, Caption, Graphic, std::shared_ptr<Group>>;
struct Group {
    std::vector<Item> items;
};

// The constructor writes the whole document, so `bytes` and `itemStarts` are complete once the
// object exists. The helpers only append, which keeps the recorded offsets valid.
class CdxWriter {
public:
    std::string bytes;
    // Holds an offset for each object start, each property and each end marker. The first is 28,
    // right after the header.
    std::vector<size_t> itemStarts;  // where each item begins, for truncation

    explicit CdxWriter(const std::vector<Item>& page)
    {
        // The lengths are given explicitly because a C string would stop at a zero byte. 8 + 4 +
        // 16 makes a header of 28 bytes, and BadDocumentsAddNothing cuts documents at 8 and 28 on
        // that basis.
        bytes = std::string("VjCD0100") + std::string("\x04\x03\x02\x01", 4) + std::string(16, '\0');
        begin(0x8000, 1);                          // document
        prop(0x0101, std::string("cdx writer"));  // creation program
        begin(0x8001, 2);                          // page
        for (const Item& it : page)
            item(it);
        // Closes the page, then the document. These two markers are the last four bytes, which the
        // tests that cut the document count on.
        end();
        end();
    }

private:
    // Ids for fragments, captions, graphics and groups. They start above the ids the drawings give
    // to nodes and bonds, and stay well below the 9001 of the nested abbreviation.
    std::uint32_t next = 100;
    void mark() { itemStarts.push_back(bytes.size()); }
    // Low byte first, so tag 0x8003 comes out as 03 80.
    void u16(std::uint16_t v)
    {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((v >> (8 * k)) & 0xff);
    }
    // An object is a tag with the top bit set and a 4-byte id. It has no length: whatever follows
    // belongs to it until the matching `end()`, so the calls must be balanced.
    void begin(std::uint16_t tag, std::uint32_t id)
    {
        mark();
        u16(tag);
        u32(id);
    }
    // A zero tag closes the innermost open object. It is marked too, so that documents are also
    // cut just before an end marker.
    void end()
    {
        mark();
        u16(0);
    }
    // A property carries its length in 16 bits, so the value must be shorter than 65536 bytes.
    void prop(std::uint16_t tag, const std::string& v)
    {
        mark();
        u16(tag);
        u16(static_cast<std::uint16_t>(v.size()));
        bytes += v;
    }
    // The braces build a string of exactly two characters, so zero bytes are kept.
    static std::string v16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
    static std::string v32(std::uint32_t v)
    {
        std::string s;
        for (int k = 0; k < 4; ++k)
            s += static_cast<char>((v >> (8 * k)) & 0xff);
        return s;
    }
    // Coordinates are 16.16 fixed point with y before x: 30 points become 30 * 65536 = 1966080.
    // The step through a signed 32-bit value gives negative coordinates their two's complement
    // form.
    static std::string point(double x, double y)
    {
        return v32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(y * 65536)))) +
               v32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(x * 65536))));
    }
    // Serves both captions and node labels; which one it is depends on the object open at the
    // time. The style takes 12 bytes, so "OMe" makes a property of 15.
    void text(const std::string& t)
    {
        begin(0x8006, next++);
        // A style run (start, count, font, face, size, colour) and the text.
        prop(0x0700, v16(1) + v16(0) + v16(3) + v16(0) + v16(10 * 20) + v16(3) + t);
        end();
    }
    // Nodes go before the bonds that refer to them. The function calls itself for the abbreviation
    // inside a labelled node, and stops there because the nested nodes have no `label`.
    void fragment(const Fragment& f)
    {
        begin(0x8003, next++);
        for (const NodeRow& n : f.nodes) {
            begin(0x8004, n.id);
            prop(0x0200, point(n.x, n.y));
            if (n.type >= 0)
                prop(0x0400, v16(n.type));
            // Only -1 leaves the property out. Element 0 is written, which lets a test hand the
            // reader an impossible element.
            if (n.element >= 0)
                prop(0x0402, v16(n.element));
            if (!n.text.empty())
                text(n.text);
            if (n.label) {
                // The nested atoms lie inside the node object, so a reader that took them for
                // atoms of the drawing would find two too many. Their ids are fixed, hence at most
                // one such node per document.
                text("OMe");
                Fragment abbreviation{{{9001, n.x + 30, n.y, 8}, {9002, n.x + 60, n.y}},
                                      {{9003, 9001, 9002}}};
                fragment(abbreviation);
            }
            end();
        }
        for (const BondRow& b : f.bonds) {
            begin(0x8005, b.id);
            // The begin atom is the first end of a wedge and the end atom the second, so swapping
            // these two would turn the expected z values round.
            prop(0x0604, v32(b.begin));
            prop(0x0605, v32(b.end));
            if (b.order >= 0)
                prop(0x0600, v16(b.order));
            if (b.display)
                prop(0x0601, v16(b.display));
            end();
        }
        end();
    }
    // Groups recurse through here, so they can be nested to any depth the test asks for. The last
    // branch takes the remaining alternative, a group pointer, which must not be null.
    void item(const Item& it)
    {
        if (const auto* f = std::get_if<Fragment>(&it)) {
            fragment(*f);
        } else if (const auto* c = std::get_if<Caption>(&it)) {
            text(c->text);
        } else if (const auto* g = std::get_if<Graphic>(&it)) {
            begin(0x8007, next++);
            prop(0x0A02, v16(g->arrow));
            end();
        } else {
            begin(0x8002, next++);
            for (const Item& sub : std::get<std::shared_ptr<Group>>(it)->items)
                item(sub);
            end();
        }
    }
};

// ---- the drawings

// Butan-2-ol drawn flat, the C-O bond wedged: centre 3, methyl 1, ethyl
// 4-5, oxygen 6. With `reversed` the bond is drawn from the oxygen.
Fragment butanol(int display, bool reversed)
{
    // Id 2 is skipped on purpose of the table's numbering, so ids and store indices differ: centre
    // 3 is atom 1 in the store and oxygen 6 is atom 4.
    Fragment f{{{1, 100, 100}, {3, 126, 115}, {4, 152, 100}, {5, 178, 115}, {6, 126, 145, 8}},
               {{11, 1, 3}, {12, 3, 4}, {13, 4, 5}}};
    f.bonds.push_back(reversed ? BondRow{14, 6, 3, 1, display} : BondRow{14, 3, 6, 1, display});
    return f;
}

// A hexagon of carbons with the given bond order codes, side 30 points.
Fragment ring(const std::vector<int>& orders, std::uint32_t base = 20)
{
    // `orders` must hold at least six codes. Nodes take ids `base` to `base` + 5 and bonds `base`
    // + 10 to `base` + 15, so 20 gives nodes 20-25 and bonds 30-35. A hexagon's side equals its
    // radius, hence the 30.
    Fragment f;
    for (int k = 0; k < 6; ++k)
        f.nodes.push_back({base + k, 200 + 30 * std::cos(k * M_PI / 3), 200 + 30 * std::sin(k * M_PI / 3)});
    // The remainder closes the ring: the sixth bond joins the last node to the first.
    for (int k = 0; k < 6; ++k)
        f.bonds.push_back({base + 10 + k, base + k, base + (k + 1) % 6, orders[k]});
    return f;
}

std::shared_ptr<Group> group(std::vector<Item> items)
{
    return std::make_shared<Group>(Group{std::move(items)});
}

// Returns the path, so that a call can stand directly inside `h.read`.
std::string write_cdx(const Hub& h, const std::string& name, const std::string& bytes)
{
    const std::string f = h.out(name);
    Hub::spit(f, bytes);
    return f;
}

bool have_obabel() { return have_program("obabel"); }

// "formula atoms bonds" of the heavy atoms of Open Babel's molecules
// together, from its lines of "title formula atoms bonds" (atoms and bonds
// without hydrogens): the formula in Hill order without H.
QString heavy_summary(const QString& lines)
{
    // Counts are summed over the molecules: "C2H6O 3 2" and "CH5N 2 1" together give "C3NO 5 3".
    std::map<QString, int> count;
    int atoms = 0, bonds = 0;
    for (const QString& line : lines.split('\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(' ', Qt::SkipEmptyParts);
        if (w.size() < 3)
            continue;
        // Fields are taken from the end of the line, because the title in front may be missing or
        // contain spaces.
        atoms += w[w.size() - 2].toInt();
        bonds += w[w.size() - 1].toInt();
        const QString formula = w[w.size() - 3];
        // Each pass reads one symbol and its count: in "C2H6O" first C with 2, then H with 6, then
        // O, which has no digits and counts as 1.
        for (int k = 0; k < formula.size();) {
            int e = k + 1;
            while (e < formula.size() && formula[e].isLower())
                ++e;
            const QString sym = formula.mid(k, e - k);
            int d = e;
            while (d < formula.size() && formula[d].isDigit())
                ++d;
            count[sym] += d > e ? formula.mid(e, d - e).toInt() : 1;
            k = d;
        }
    }
    QString f;
    // Appends one element and removes it from the map. The removal is what ends the loop below.
    auto put = [&](const QString& e) {
        const int n = count[e];
        if (n > 0)
            f += e + (n > 1 ? QString::number(n) : QString());
        count.erase(e);
    };
    // The formula still counts hydrogens, although the atom and bond numbers do not, so H is
    // dropped before anything is put out.
    count.erase("H");
    if (count.count("C"))
        put("C");
    // With carbon gone, the map's own order gives the rest alphabetically, as Hill order wants.
    while (!count.empty())
        put(count.begin()->first);
    return QStringLiteral("%1 %2 %3").arg(f).arg(atoms).arg(bonds);
}

QString obabel_txt(const std::string& f, const char* what)
{
    // `-d` removes explicit hydrogens, so the atom and bond counts cover heavy atoms only. The
    // text format prints the title, and `--append` adds the requested descriptors to it.
    return run_program("obabel", {"-icdx", QString::fromStdString(f), "-d", "-otxt", "--append", what})
        .out.trimmed();
}

// RDKit's CIP labels ("R", "S") of the centres of a molfile with 3D
// coordinates, or of a SMILES.
QString cip(const QString& kind, const QString& input)
{
    // A molfile gets its stereochemistry from the coordinates, a SMILES from its own marks. Only
    // the first word of the SMILES output is used, since a title may follow. Labels are joined in
    // atom order, and a molecule without a labelled centre gives an empty string.
    const QString script = QStringLiteral(
        "import sys\n"
        "from rdkit import Chem\n"
        "src = sys.stdin.read()\n"
        "if sys.argv[1] == 'mol':\n"
        "    m = Chem.MolFromMolBlock(src, removeHs=False)\n"
        "    Chem.AssignStereochemistryFrom3D(m)\n"
        "else:\n"
        "    m = Chem.MolFromSmiles(src.split()[0])\n"
        "Chem.AssignStereochemistry(m, cleanIt=True, force=True)\n"
        "print(''.join(a.GetProp('_CIPCode') for a in m.GetAtoms() if a.HasProp('_CIPCode')))\n");
    return run_program("python3", {"-c", script, kind}, QString(), input.toUtf8()).out.trimmed();
}

bool have_rdkit() { return run_program("python3", {"-c", "import rdkit"}).ok; }

}  // namespace

TEST(ChemDraw, DocumentsReadAsTheyAreDrawn)
{
    struct Case {
        const char* what;
        std::vector<Item> page;
        const char* formula;  // of the heavy atoms read
        int bonds;
        bool babel = true;  // Open Babel reads it alike
    };
    // The labelled node must count as one oxygen, with its abbreviation's atoms ignored. A caption
    // or an arrow on the page must neither add atoms nor stop the reading.
    const Case cases[] = {
        {"two fragments",
         {Fragment{{{1, 100, 100}, {2, 130, 100}, {3, 160, 100, 8}}, {{4, 1, 2}, {5, 2, 3}}},
          Fragment{{{6, 100, 200, 7}, {7, 130, 200}}, {{8, 6, 7}}}},
         "C3NO", 3},
        {"nested group",
         {group({group({Fragment{{{1, 100, 100, 17}, {2, 130, 100}}, {{3, 1, 2}}}})})},
         "CCl", 1},
        {"caption first",
         {Caption{"Figure 1"}, Fragment{{{1, 100, 100}, {2, 130, 100, 9}}, {{3, 1, 2}}}},
         "CF", 1},
        {"labelled node", {Fragment{{{1, 100, 100}, {2, 130, 100, 8, true}}, {{3, 1, 2}}}}, "CO", 1,
         false},
        {"orders 1, 2, 4 and 8",
         {Fragment{{{1, 100, 100}, {2, 130, 100}, {3, 160, 100}, {4, 190, 100}, {5, 220, 100, 7}},
                   {{6, 1, 2, 1}, {7, 2, 3, 2}, {8, 3, 4, 8}, {9, 4, 5, 4}}}},
         "C4N", 4, false},
        {"aromatic ring", {ring({0x80, 0x80, 0x80, 0x80, 0x80, 0x80})}, "C6", 6},
        {"equilibrium arrow", {Graphic{8}, ring({1, 2, 1, 2, 1, 2})}, "C6", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        RecordingPrompt prompts;
        const std::string f = write_cdx(h, "d.cdx", CdxWriter(c.page).bytes);
        ASSERT_TRUE(h.read(f, 37));
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(h.formula(), c.formula);
        EXPECT_EQ(h.count_bonds(), c.bonds);
        EXPECT_TRUE(h.consistent());
        // The expectations above hold without Open Babel; the comparison is an extra where the
        // program is installed.
        if (have_obabel() && c.babel) {
            // Open Babel gives one molecule per fragment, with hydrogens.
            const QString theirs = obabel_txt(f, "formula atoms bonds");
            EXPECT_EQ(heavy_summary(theirs), QStringLiteral("%1 %2 %3")
                                                 .arg(c.formula)
                                                 .arg(h.atom->get_natom())
                                                 .arg(c.bonds))
                << theirs.toStdString();
        }
    }
}

TEST(ChemDraw, PositionsOrdersAndKekuleBonds)
{
    Hub h;
    // The chain fills store atoms 0-5 and the ring 6-11. Bond 11 has no order property and stands
    // for the default single bond.
    const std::string f = write_cdx(
        h, "o.cdx",
        CdxWriter({Fragment{{{1, 0, 0}, {2, 30, 0, 8}, {3, 60, 0}, {4, 90, 0}, {5, 120, 0, 8},
                             {6, 30, 45}},
                            {{7, 1, 2, 1}, {8, 2, 3, 2}, {9, 3, 4, 4}, {10, 4, 5, 8}, {11, 2, 6}}},
                   ring({0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 40)})
            .bytes);
    // The reader class is used directly, so the checks see the coordinates and orders exactly as
    // `make()` stores them.
    std::istringstream in(Hub::slurp(f));
    int status = -1;
    Atom& a = *h.atom;
    ChemdrawCDX cdx(in, &a, &status);
    ASSERT_EQ(status, 0) << cdx.error().toStdString();
    std::vector<QString> problems;
    // 6 chain atoms and 6 ring atoms. The test stops here if the count is wrong, as the indices
    // below rely on it.
    ASSERT_EQ(cdx.make(problems), 12);
    EXPECT_TRUE(problems.empty());
    // Points x 65536 / 1,400,000 give A; y as drawn, z = 0.
    EXPECT_EQ(a.get_atomnum(1), 8);
    // 30 points come to 1966080 / 1400000 = 1.4043 A.
    EXPECT_NEAR(a.get_x(1), 30 * 65536 / 1400000.0, 1e-9);
    EXPECT_NEAR(a.get_y(5), 45 * 65536 / 1400000.0, 1e-9);
    EXPECT_EQ(a.get_z(5), 0.0);
    EXPECT_EQ(a.bond_order(0, 1), 1);
    EXPECT_EQ(a.bond_order(1, 2), 2);
    EXPECT_EQ(a.bond_order(2, 3), 3);
    EXPECT_EQ(a.bond_order(3, 4), 1) << "quadruple is read as single";
    // The aromatic ring: three double bonds, alternating.
    int doubles = 0;
    // Five comparisons of neighbours are enough: if six orders of 1 or 2 alternate, the last also
    // differs from the first.
    for (int k = 0; k < 6; ++k) {
        const int o = a.bond_order(6 + k, 6 + (k + 1) % 6);
        EXPECT_TRUE(o == 1 || o == 2);
        doubles += o == 2;
        if (k > 0) {
            EXPECT_NE(o, a.bond_order(6 + k - 1, 6 + k));
        }
    }
    EXPECT_EQ(doubles, 3);
}

TEST(ChemDraw, WedgedCentresKeepTheirConfiguration)
{
    // Codes 3 and 4 with opposite drawing directions both leave the oxygen 0.3 A above the centre,
    // and 6 and 7 both leave it below. What counts is which atom is second in the bond.
    struct Case {
        int display;
        bool reversed;
        double zCentre, zOxygen;
    };
    // Codes 3 and 7 lift the bond's second atom by 0.3 A, 4 and 6 lower it.
    const Case cases[] = {{3, false, 0, 0.3}, {6, false, 0, -0.3}, {4, true, -0.3, 0},
                          {7, true, 0.3, 0}};
    // Asked once before the loop, since each check may start a program. Without the tools the z
    // values are still tested.
    const bool tools = have_obabel() && have_rdkit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        Hub h;
        const std::string f = write_cdx(h, "w.cdx", CdxWriter({butanol(c.display, c.reversed)}).bytes);
        std::istringstream in(Hub::slurp(f));
        int status = -1;
        ChemdrawCDX cdx(in, h.atom.get(), &status);
        ASSERT_EQ(status, 0);
        std::vector<QString> problems;
        ASSERT_EQ(cdx.make(problems), 5);
        EXPECT_DOUBLE_EQ(h.atom->get_z(1), c.zCentre);
        EXPECT_DOUBLE_EQ(h.atom->get_z(4), c.zOxygen);
        if (!tools)
            continue;
        // A fresh hub, because the store of `h` already holds the atoms from `make()` and the
        // written file must contain one molecule.
        Hub r;
        ASSERT_TRUE(r.read(f, 37));
        const std::string mol = r.out("w.sdf");
        ASSERT_TRUE(r.write(mol, 2));
        const QString ours = cip("mol", QString::fromStdString(Hub::slurp(mol)));
        const ProgramRun smi = run_program("obabel", {"-icdx", QString::fromStdString(f), "-osmi"});
        const QString theirs = cip("smi", smi.out);
        // Checked apart from the comparison below, which two empty answers would also pass.
        EXPECT_TRUE(ours == "R" || ours == "S") << ours.toStdString();
        EXPECT_EQ(ours, theirs) << smi.out.toStdString();
    }
    // Two wedges ending on one atom add up.
    Hub h;
    // Both bonds end on node 2, so it rises by 0.3 + 0.3 = 0.6 A while the outer atoms stay level.
    // The spread of z is measured, which does not depend on where the molecule is placed.
    Fragment f{{{1, 0, 0}, {2, 30, 0}, {3, 60, 0}}, {{4, 1, 2, 1, 3}, {5, 3, 2, 1, 3}}};
    ASSERT_TRUE(h.read(write_cdx(h, "two.cdx", CdxWriter({f}).bytes), 37));
    double zmin = 1e9, zmax = -1e9;
    for (int i = 0; i < 3; ++i) {
        zmin = std::min(zmin, h.atom->get_z(i));
        zmax = std::max(zmax, h.atom->get_z(i));
    }
    EXPECT_NEAR(zmax - zmin, 0.6, 1e-9);
}

TEST(ChemDraw, KeptStructureStaysAndTheNewAtomsBondAmongThemselves)
{
    Hub h;
    // Atoms 0 and 1 are in the store before the read, so nodes 1, 2 and 3 become atoms 2, 3 and 4.
    // Bond ends must be shifted alike, or they would land on the old O and H.
    h.atom->increment_molecule();
    h.atom->make_atom("O", 0, 0, 0);
    h.atom->make_atom("H", 0.96, 0, 0);
    h.atom->make_bond(0, 1, 1);
    const std::string f = write_cdx(
        h, "k.cdx", CdxWriter({Fragment{{{1, 0, 0}, {2, 30, 0}, {3, 60, 0, 8}}, {{4, 1, 2}, {5, 2, 3}}}}).bytes);
    ASSERT_TRUE(h.read(f, 37));
    ASSERT_EQ(h.atom->get_natom(), 5);
    EXPECT_EQ(h.atom->bond_order(0, 1), 1);
    EXPECT_EQ(h.atom->bond_order(2, 3), 1);
    EXPECT_EQ(h.atom->bond_order(3, 4), 1);
    EXPECT_EQ(h.atom->get_atomnum(4), 8);
    // One kept bond and two new ones, so nothing joins the old structure to the new.
    EXPECT_EQ(h.count_bonds(), 3);
    EXPECT_TRUE(h.consistent());
}

TEST(ChemDraw, ElementsThatCannotBeMadeAreLeftOutWithTheirBonds)
{
    Hub h;
    RecordingPrompt prompts;
    // Nodes 2 and 4 drop out, and bonds 6, 7 and 9 go with them. Nodes 1, 3 and 5 close up to
    // atoms 0, 1 and 2, so bonds 10 and 8 become 0-1 and 1-2.
    const std::string f = write_cdx(
        h, "e.cdx",
        CdxWriter({Fragment{{{1, 0, 0}, {2, 30, 0, 0}, {3, 60, 0, 8}, {4, 90, 0, 104}, {5, 120, 0, 7}},
                            {{6, 1, 2}, {7, 2, 3}, {8, 3, 5}, {9, 4, 5}, {10, 1, 3}}}})
            .bytes);
    h.read(f, 37);
    ASSERT_EQ(h.atom->get_natom(), 3);
    EXPECT_EQ(h.formula(), "CNO");
    // The bonds that are left join the right atoms: C-O and O-N.
    EXPECT_EQ(h.atom->bond_order(0, 1), 1);
    EXPECT_EQ(h.atom->bond_order(1, 2), 1);
    EXPECT_EQ(h.count_bonds(), 2);
    // Both nodes are reported in a single message.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.contains("node 2 has the element number 0"));
    EXPECT_TRUE(prompts.asked[0].text.contains("node 4 has the element number 104"));
}

TEST(ChemDraw, LabelsTakeTheirElementOrAreLeftOutByName)
{
    // A carbon bonded to a node drawn with a label: node types 1 element,
    // 4 nickname, 5 fragment, 7 generic label, 9 R-group.
    struct Case {
        const char* what;
        NodeRow node;
        const char* formula;
        int bonds;
        const char* message;  // "" for none
    };
    // Hydrogens in a label are not made into atoms: "CH3" adds one carbon. Type 5 outweighs an
    // element property, so "OMe" is left out despite its oxygen. A node without text has no label
    // to quote and gets the general wording.
    const Case cases[] = {
        {"chlorine label", {2, 30, 0, -1, false, -1, "Cl"}, "CCl", 1, ""},
        {"element node, bromine label", {2, 30, 0, -1, false, 1, "Br"}, "CBr", 1, ""},
        {"methyl label", {2, 30, 0, -1, false, -1, "CH3"}, "C2", 1, ""},
        {"amino label", {2, 30, 0, -1, false, -1, "NH2"}, "CN", 1, ""},
        {"generic R", {2, 30, 0, -1, false, 7, "R"}, "C", 0, "node 2 is the label \"R\""},
        {"R-group R1", {2, 30, 0, -1, false, 9, "R1"}, "C", 0, "node 2 is the label \"R1\""},
        {"nickname Ph", {2, 30, 0, -1, false, 4, "Ph"}, "C", 0, "node 2 is the label \"Ph\""},
        {"fragment OMe with an element", {2, 30, 0, 8, false, 5, "OMe"}, "C", 0,
         "node 2 is the label \"OMe\""},
        {"acetyl, not actinium", {2, 30, 0, -1, false, -1, "Ac"}, "C", 0, "node 2 is the label \"Ac\""},
        {"unlabelled R-group", {2, 30, 0, -1, false, 9}, "C", 0, "a label, abbreviation or R-group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        RecordingPrompt prompts;
        const std::string f =
            write_cdx(h, "l.cdx", CdxWriter({Fragment{{{1, 0, 0}, c.node}, {{3, 1, 2}}}}).bytes);
        // Leaving out a label is not a failure: the read succeeds and keeps the carbon.
        ASSERT_TRUE(h.read(f, 37));
        EXPECT_EQ(h.formula(), c.formula);
        EXPECT_EQ(h.count_bonds(), c.bonds);
        if (*c.message) {
            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_TRUE(prompts.asked[0].text.contains(c.message)) << prompts.asked[0].text.toStdString();
        } else {
            EXPECT_TRUE(prompts.asked.empty());
        }
    }
}

TEST(ChemDraw, BadDocumentsAddNothing)
{
    const std::string good =
        CdxWriter({Caption{"x"}, Fragment{{{1, 0, 0}, {2, 30, 0, 8}}, {{3, 1, 2, 2}}}}).bytes;
    struct Case {
        std::string what;
        std::string bytes;
        const char* message;
    };
    // The oversized length replaces the last 8 bytes, the end markers of bond, fragment, page and
    // document, with a property claiming 32767 bytes. Bond ends are looked up within their own
    // fragment, so a node of another one counts as unknown. The position entry is filled in below
    // by its index, 5, so new entries belong after it.
    std::vector<Case> cases = {
        {"wrong header", "VjCD0101" + good.substr(8), "header"},
        {"no header", "", "header"},
        {"oversized length", good.substr(0, good.size() - 8) + std::string("\x00\x07\xff\x7f", 4),
         "beyond the end"},
        {"unknown bond end",
         CdxWriter({Fragment{{{1, 0, 0}, {2, 30, 0}}, {{3, 1, 9}}}}).bytes, "node 9"},
        {"bond end in another fragment",
         CdxWriter({Fragment{{{1, 0, 0}}, {}}, Fragment{{{2, 30, 0}}, {{3, 1, 2}}}}).bytes, "node 1"},
        {"position of 4 bytes", "", "position"},
        {"no structure", CdxWriter({Caption{"only words"}}).bytes, "no structure"},
    };
    // A position property of the wrong size.
    {
        // Finds the first node's position, tag 0x0200 with length 8. The length is set to 4 and
        // four value bytes are removed, so the stream stays in step and only the property's size
        // is wrong.
        std::string b = good;
        const size_t p = b.find(std::string("\x00\x02\x08\x00", 4));
        ASSERT_NE(p, std::string::npos);
        b[p + 2] = 4;
        b.erase(p + 4, 4);
        cases[5].bytes = b;
    }
    // Objects nested deeper than the reader goes.
    {
        // 100 group starts go between the header and a complete document, and 100 end markers
        // follow. The nesting is balanced, so depth alone is the reason for refusal.
        std::string b = good.substr(0, 28);
        for (int k = 0; k < 100; ++k)
            b += std::string("\x02\x80", 2) + std::string("\x01\x00\x00\x00", 4);
        b += CdxWriter({Fragment{{{1, 0, 0}}, {}}}).bytes.substr(28);
        for (int k = 0; k < 100; ++k)
            b += std::string(2, '\0');
        cases.push_back({"deep nesting", b, "nested"});
    }
    // The good document cut at every item.
    const CdxWriter w({Caption{"x"}, Fragment{{{1, 0, 0}, {2, 30, 0, 8}}, {{3, 1, 2, 2}}}});
    // `w` must hold the same drawing as `good`, as its offsets are applied to those bytes. Adding
    // 1 or 3 also cuts inside tags, ids and lengths. The strict comparison keeps the uncut
    // document out, and the empty message matches whatever text is shown.
    for (size_t k = 0; k < w.itemStarts.size(); ++k)
        for (size_t extra : {0, 1, 3})
            if (w.itemStarts[k] + extra < good.size())
                cases.push_back({"cut at byte " + std::to_string(w.itemStarts[k] + extra),
                                 good.substr(0, w.itemStarts[k] + extra), ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        RecordingPrompt prompts;
        // The sodium atom stands for a structure already loaded: a failed read must neither remove
        // it, move it nor add to it.
        h.atom->increment_molecule();
        h.atom->make_atom("Na", 5, 5, 5);
        const std::string f = write_cdx(h, "bad.cdx", c.bytes);
        EXPECT_FALSE(h.read(f, 37));
        EXPECT_EQ(h.atom->get_natom(), 1);
        EXPECT_EQ(h.atom->get_x(0), 5.0) << "the store is not moved";
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_TRUE(prompts.asked[0].text.contains(c.message)) << prompts.asked[0].text.toStdString();
    }
    // The good document itself reads.
    Hub h;
    // Shows that the cases derived from `good` fail through their damage and not through the
    // drawing itself.
    ASSERT_TRUE(h.read(write_cdx(h, "good.cdx", good), 37));
    EXPECT_EQ(h.formula(), "CO");
}

TEST(ChemDraw, XmlFilesAreNotRead)
{
    Hub h;
    RecordingPrompt prompts;
    const std::string f = h.out("d.cdxml");
    // The content is well-formed XML, so the refusal comes from the format and not from a parsing
    // error.
    Hub::spit(f, "<?xml version=\"1.0\"?><CDXML></CDXML>");
    EXPECT_FALSE(h.read(f, 39));
    EXPECT_EQ(h.atom->get_natom(), 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.contains("ChemDraw XML files are not read"));
}
