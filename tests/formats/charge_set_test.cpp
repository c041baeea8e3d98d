// Formal charges as the store keeps them. A reference set made with RDKit
// (tools/refset/make_charge_set.py: drugs, zwitterions, N-oxides, nitro
// groups, sulfonates, phosphates, metal salts, quaternary ammonium ions) is
// read as SDF; every atom keeps the charge of the file through typing and
// minimisation under each force field and through SDF, Mol2, SMILES, CML and
// native files read back. Partial charges never become formal charges, old
// native files still read, and structures too large for V2000 go out as
// V3000 and come back.
#include "formats/hub_fixture.h"
#include "formats/programs.h"

#include "compute/compute.h"
#include "params/startup.h"
#include "perception/atomType.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace {

const std::string kSet = "charge_set.sdf";

// The formal charge of every atom of every record of an SDF file, read here
// from its "M  CHG" lines, independent of the reader under test.
std::vector<std::vector<int>> file_charges(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::vector<int>> out;
    std::string line;
    int lineInRecord = 0;
    std::vector<int> q;
    while (std::getline(in, line)) {
        ++lineInRecord;
        if (lineInRecord == 4)
            q.assign(static_cast<size_t>(std::stoi(line.substr(0, 3))), 0);
        if (line.rfind("M  CHG", 0) == 0) {
            std::istringstream s(line.substr(6));
            int n = 0, a = 0, c = 0;
            s >> n;
            for (int k = 0; k < n && (s >> a >> c); ++k)
                q[static_cast<size_t>(a - 1)] = c;
        }
        if (line == "$$$$") {
            out.push_back(q);
            lineInRecord = 0;
        }
    }
    return out;
}

// Each element's charged atoms as (atomic number, charge), sorted: what must
// agree when the atom order is not kept (SMILES).
std::vector<std::pair<int, int>> charged(const Atom& atom)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_formal_charge(i) != 0)
            out.emplace_back(atom.get_atomnum(i), atom.get_formal_charge(i));
    std::sort(out.begin(), out.end());
    return out;
}

// The formal charges of the store's atoms in order, lone pairs left out.
std::vector<int> store_charges(const Atom& atom)
{
    std::vector<int> q;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_atomnum(i) != 104)
            q.push_back(atom.get_formal_charge(i));
    return q;
}

// A hub with the five shipped parameter files and the calculation driver.
struct FieldHub : Hub {
    RecordingPrompt prompts;
    FieldHub()
    {
        load_startup_parameters(ff.get(), params.get(), ".");
        hub->set_zntOutname(out("zinta.out"));
        hub->set_zntBakname(out("zinta.bak"));
    }
    void use_field(int id)
    {
        ff->set_field_type(id);
        params->get_parameters(id);
        ff->set_field(id);
        atom->typer->set_atomtypes();
        compute.check_lone_pairs(id);
    }
};

}  // namespace

TEST(ChargeSet, EveryFormatReadsBackEachAtomsFormalCharge)
{
    const std::string file = Hub::data(kSet);
    const auto want = file_charges(file);
    ASSERT_GE(want.size(), 400u);
    FieldHub h;
    struct Format {
        const char* name;
        int type;
        bool sameOrder;  // the reader keeps the written atom order
    };
    const Format formats[] = {{"sdf", ftype::SDF, true},     {"mol2", ftype::MOL2, true},
                              {"cml", ftype::CML, true},     {"znt", ftype::ZNT, true},
                              {"smi", ftype::SMILES, false}};
    int checked = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k + 1));
        h.clear();
        ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1));
        ASSERT_EQ(store_charges(*h.atom), want[k]) << h.atom->get_struct_title();
        const auto before = charged(*h.atom);
        const Atom::Saved read = h.atom->save_store();
        for (const Format& f : formats) {
            // SMILES goes through the 3D builder: every fifth record is enough.
            if (!f.sameOrder && k % 5 != 0)
                continue;
            h.atom->restore_store(read);
            const std::string path = h.out(std::string("m.") + f.name);
            ASSERT_TRUE(h.write(path, f.type)) << f.name;
            h.clear();
            ASSERT_TRUE(h.read(path, f.type)) << f.name << ": " << h.atom->get_struct_title();
            if (f.sameOrder)
                EXPECT_EQ(store_charges(*h.atom), want[k]) << f.name;
            else
                EXPECT_EQ(charged(*h.atom), before) << f.name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 4 * 400);
}

TEST(ChargeSet, TypingAndMinimisationUnderEachFieldKeepTheCharges)
{
    const std::string file = Hub::data(kSet);
    const auto want = file_charges(file);
    FieldHub h;
    const int fields[] = {ffid::TKF, ffid::MM3, ffid::MMFF94, ffid::OPLSAA, ffid::OPLSUA};
    // A spread of the set, charged molecules and salts among them.
    for (size_t k = 0; k < want.size(); k += 23) {
        for (int field : fields) {
            SCOPED_TRACE("record " + std::to_string(k + 1) + " field " + std::to_string(field));
            h.clear();
            ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1));
            h.use_field(field);
            h.compute.do_minimize();
            EXPECT_EQ(store_charges(*h.atom), want[k]) << h.atom->get_struct_title();
            const std::string path = h.out("min.sdf");
            ASSERT_TRUE(h.write(path, ftype::SDF));
            const auto got = file_charges(path);
            ASSERT_EQ(got.size(), 1u);
            // Lone pairs of MM3 and TKF are not written; the rest in order.
            EXPECT_EQ(got[0], want[k]) << h.atom->get_struct_title();
        }
    }
}

TEST(ChargeSet, PartialChargesAndTypesDoNotMakeFormalCharges)
{
    Hub h;
    h.atom->increment_molecule();
    // A nitro group drawn N(=O)=O and an N-oxide drawn N=O, with the partial
    // charges of a calculation: nothing is charged.
    h.atom->make_atom("C", 0, 0, 0);
    h.atom->make_atom("N", 1.5, 0, 0);
    h.atom->make_atom("O", 2.1, 1.0, 0);
    h.atom->make_atom("O", 2.1, -1.0, 0);
    h.atom->make_bond(0, 1, 1);
    h.atom->make_bond(1, 2, 2);
    h.atom->make_bond(1, 3, 2);
    h.atom->set_charge(1, 1.2);
    h.atom->set_charge(2, -1.0);
    h.atom->set_charge(3, -1.0);
    for (int type : {ftype::SDF, ftype::MOL2, ftype::CML}) {
        const std::string f = h.out("n.x");
        ASSERT_TRUE(h.write(f, type));
        const std::string text = Hub::slurp(f);
        EXPECT_EQ(text.find("CHG"), std::string::npos) << type << text;
        EXPECT_EQ(text.find("formalCharge"), std::string::npos) << type << text;
        EXPECT_EQ(text.find("charge -1"), std::string::npos) << type << text;
    }
    // An atom's own charge goes out as it is, whatever its type says.
    h.atom->set_formal_charge(3, -1);
    h.atom->set_formal_charge(1, 1);
    h.atom->delete_bond(1, 3);
    h.atom->make_bond(1, 3, 1);
    const std::string f = h.out("n.sdf");
    ASSERT_TRUE(h.hub->write_sdf(f));
    EXPECT_NE(Hub::slurp(f).find("M  CHG  2   2   1   4  -1\n"), std::string::npos) << Hub::slurp(f);
}

TEST(ChargeSet, NativeFilesKeepChargesAndOldFilesDeriveThemOnce)
{
    FieldHub h;
    ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), ftype::SDF, 9));  // glycine zwitterion
    const auto want = store_charges(*h.atom);
    ASSERT_EQ(std::count(want.begin(), want.end(), 0), static_cast<long>(want.size()) - 2);
    const std::string f = h.out("g.znt");
    ASSERT_TRUE(h.write(f, ftype::ZNT));
    const std::string text = Hub::slurp(f);
    EXPECT_NE(text.find("\nFC 1 1 5 -1\n"), std::string::npos) << text;
    h.clear();
    ASSERT_TRUE(h.read(f, ftype::ZNT)) << text << (h.prompts.asked.empty() ? "" : h.prompts.asked.back().text.toStdString());
    EXPECT_EQ(store_charges(*h.atom), want);

    // Without the FC line (a file of an older version) the charged TKF types
    // give the charges; a neutral file says so with an empty FC line.
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> charges;
    };
    const std::string atoms = "ATOMTYPES 1\nAT 1 41 0 0 0 B 2 1\nAT 2 42 1.5 0 0 B 1 1\n";
    const Case cases[] = {{"old", "{ZNT old\n" + atoms + "}\n", {1, -1}},
                          {"neutral", "{ZNT new\n" + atoms + "FC\n}\n", {0, 0}},
                          {"given", "{ZNT new\n" + atoms + "FC 2 -1\n}\n", {0, -1}}};
    for (const Case& c : cases) {
        h.clear();
        const std::string p = h.out("c.znt");
        Hub::spit(p, c.text);
        ASSERT_TRUE(h.read(p, ftype::ZNT)) << c.name;
        EXPECT_EQ(store_charges(*h.atom), c.charges) << c.name;
    }
}

TEST(ChargeSet, ReadersTakeChargesFromEveryFormatThatHasThem)
{
    struct Case {
        const char* name;
        int type;
        const char* file;
        std::vector<int> charges;
    };
    const char* v3000 =
        "charged\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
        "M  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\n"
        "M  V30 2 N 1.5 0 0 0 CHG=1\nM  V30 3 O 3 0 -\nM  V30 0 0 CHG=-1\nM  V30 END ATOM\n"
        "M  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\nM  V30 END BOND\nM  V30 END CTAB\n"
        "M  END\n$$$$\n";
    const Case cases[] = {
        {"sdf V3000 with a continuation line", ftype::SDF, v3000, {0, 1, -1}},
        {"cml formalCharge", ftype::CML,
         "<?xml version=\"1.0\"?>\n<molecule><atomArray>"
         "<atom id=\"a1\" elementType=\"N\" formalCharge=\"+1\" x3=\"0\" y3=\"0\" z3=\"0\"/>"
         "<atom id=\"a2\" elementType=\"O\" formalCharge=\"-1\" x3=\"1.4\" y3=\"0\" z3=\"0\"/>"
         "</atomArray><bondArray><bond atomRefs2=\"a1 a2\" order=\"1\"/></bondArray></molecule>\n",
         {1, -1}},
        {"mol2 UNITY charges and N.4", ftype::MOL2,
         "@<TRIPOS>MOLECULE\nm\n2 1\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n"
         "1 N 0 0 0 N.4 1 LYS7 0\n2 O 1.4 0 0 O.3 1 LYS7 0\n@<TRIPOS>BOND\n1 1 2 1\n"
         "@<TRIPOS>UNITY_ATOM_ATTR\n2 1\ncharge -1\n",
         {1, -1}},
        {"pdb columns 79-80", ftype::PDB,
         "HETATM    1  N   NH4 A   1       0.000   0.000   0.000  1.00  0.00           N1+\n"
         "HETATM    2 CL   CL  A   2       4.000   0.000   0.000  1.00  0.00          CL1-\n"
         "END\n",
         {1, -1}},
    };
    for (const Case& c : cases) {
        Hub h;
        RecordingPrompt p;
        const std::string f = h.out("c.txt");
        Hub::spit(f, c.file);
        ASSERT_TRUE(h.read(f, c.type)) << c.name;
        std::vector<int> heavy;
        for (int i = 0; i < h.atom->get_natom(); ++i)
            if (h.atom->get_atomnum(i) != 1)
                heavy.push_back(h.atom->get_formal_charge(i));
        EXPECT_EQ(heavy, c.charges) << c.name;
    }
}

// The element of every atom, lone pairs left out, in order.
static std::vector<int> store_elements(const Atom& atom)
{
    std::vector<int> z;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_atomnum(i) != 104)
            z.push_back(atom.get_atomnum(i));
    return z;
}

TEST(ChargeSet, NativeFilesKeepEveryElementUnderEachField)
{
    const std::string file = Hub::data(kSet);
    const size_t records = file_charges(file).size();
    FieldHub h;
    const int fields[] = {ffid::TKF, ffid::MM3, ffid::MMFF94, ffid::OPLSAA, ffid::OPLSUA};
    for (size_t k = 0; k < records; ++k) {
        h.clear();
        ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1));
        const Atom::Saved read = h.atom->save_store();
        for (int field : fields) {
            SCOPED_TRACE("record " + std::to_string(k + 1) + " field " + std::to_string(field));
            h.atom->restore_store(read);
            h.use_field(field);
            // The store as the field has it (TKF adds lone pairs and, where
            // it finds valences open, hydrogens).
            const std::vector<int> elements = store_elements(*h.atom);
            const std::vector<int> charges = store_charges(*h.atom);
            const std::string path = h.out("f.znt");
            ASSERT_TRUE(h.write(path, ftype::ZNT));
            h.clear();
            ASSERT_TRUE(h.read(path, ftype::ZNT)) << h.atom->get_struct_title();
            EXPECT_EQ(store_elements(*h.atom), elements) << h.atom->get_struct_title() << "\n" << Hub::slurp(path);
            EXPECT_EQ(store_charges(*h.atom), charges) << h.atom->get_struct_title();
        }
    }
}

// Open Babel reads the Mol2 files the program writes of the whole set with
// every atom's formal charge.
TEST(ChargeSet, OpenBabelReadsTheChargesOfMol2Files)
{
    if (!have_program(QStringLiteral("obabel")))
        GTEST_SKIP() << "Open Babel is missing";
    const std::string file = Hub::data(kSet);
    const auto want = file_charges(file);
    FieldHub h;
    std::string all;
    for (size_t k = 0; k < want.size(); ++k) {
        h.clear();
        ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1));
        const std::string path = h.out("m.mol2");
        ASSERT_TRUE(h.write(path, ftype::MOL2));
        all += Hub::slurp(path);
    }
    const std::string mol2 = h.out("all.mol2"), sdf = h.out("all.sdf");
    Hub::spit(mol2, all);
    const ProgramRun r = run_program(QStringLiteral("obabel"),
                                     {QStringLiteral("-imol2"), QString::fromStdString(mol2),
                                      QStringLiteral("-osdf"), QStringLiteral("-O"),
                                      QString::fromStdString(sdf)});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    const auto got = file_charges(sdf);
    ASSERT_EQ(got.size(), want.size());
    int wrong = 0;
    for (size_t k = 0; k < want.size(); ++k)
        if (got[k] != want[k]) {
            ++wrong;
            ADD_FAILURE() << "record " << k + 1;
        }
    EXPECT_EQ(wrong, 0);
}

// Each element's MMFF94 types, sorted: what must agree when the atom order is
// not kept.
static std::vector<std::pair<int, int>> mmff_types(const Atom& atom)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_atomnum(i) != 104)
            out.emplace_back(atom.get_atomnum(i), atom.get_mmff_type(i));
    std::sort(out.begin(), out.end());
    return out;
}

// The set's organic records read from their SMILES (the title, RDKit's)
// get the MMFF94 types of the same molecule read from the SDF file: anions,
// cations, N-oxides, nitro groups and salts among them.
TEST(ChargeSet, SmilesReadsGiveTheMmffTypesOfTheSdfReads)
{
    FieldHub h;
    h.use_field(ffid::MMFF94);
    int wrong = 0;
    for (const char* set : {"charge_set.sdf", "roundtrip_set.sdf"}) {
    const std::string file = Hub::data(set);
    const size_t records = file_charges(file).size();
    for (size_t k = 0; k < records; ++k) {
        h.clear();
        ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1));
        const std::string smiles = h.atom->get_struct_title();
        const auto want = mmff_types(*h.atom);
        // The SMILES reader builds organic structures only.
        if (std::none_of(want.begin(), want.end(), [](const auto& t) { return t.first == 6; }))
            continue;
        h.clear();
        const std::string path = h.out("m.smi");
        Hub::spit(path, smiles + "\n");
        h.prompts.asked.clear();
        const bool read = h.read(path, ftype::SMILES);
        if (!read || mmff_types(*h.atom) != want) {
            ++wrong;
            std::string got, expected;
            for (const auto& [z, t] : mmff_types(*h.atom))
                got += " " + std::to_string(z) + ":" + std::to_string(t);
            for (const auto& [z, t] : want)
                expected += " " + std::to_string(z) + ":" + std::to_string(t);
            ADD_FAILURE() << set << " record " << k + 1 << ": " << smiles << "\n got" << got
                          << "\nwant" << expected
                          << (h.prompts.asked.empty() ? "" : "\n" + h.prompts.asked.back().text.toStdString());
        }
    }
    }
    EXPECT_EQ(wrong, 0);
}

namespace {

// A bond of the store between two atoms that are not lone pairs, by their
// places among such atoms.
struct StoreBond {
    int a, b, order;
    bool operator<(const StoreBond& o) const { return std::tie(a, b, order) < std::tie(o.a, o.b, o.order); }
    bool operator==(const StoreBond& o) const { return std::tie(a, b, order) == std::tie(o.a, o.b, o.order); }
};

std::ostream& operator<<(std::ostream& os, const StoreBond& b)
{
    return os << b.a + 1 << "-" << b.b + 1 << ":" << b.order;
}

// A bond's order, a bond to a metal (covalent or coordinate: the readers
// make bonds to metals coordinate bonds) counted as 9.
int bond_kind(const Atom& atom, int i, int s)
{
    const int j = atom.get_iat(i, s);
    return atom.get_tkf_type(i) >= 300 || atom.get_tkf_type(j) >= 300 ? 9 : atom.get_bo(i, s);
}

std::vector<StoreBond> store_bonds(const Atom& atom)
{
    std::vector<int> place(static_cast<size_t>(atom.get_natom()), -1);
    int next = 0;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_atomnum(i) != 104)
            place[i] = next++;
    std::vector<StoreBond> out;
    for (int i = 0; i < atom.get_natom(); ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            if (j > i && place[i] >= 0 && place[j] >= 0)
                out.push_back({place[i], place[j], bond_kind(atom, i, s)});
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Each bond as the elements and charges of its ends and its order, sorted:
// what must agree when the atom order is not kept.
std::vector<std::vector<int>> bond_kinds(const Atom& atom)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < atom.get_natom(); ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            if (j <= i || atom.get_atomnum(i) == 104 || atom.get_atomnum(j) == 104)
                continue;
            std::pair<int, int> u{atom.get_atomnum(i), atom.get_formal_charge(i)};
            std::pair<int, int> v{atom.get_atomnum(j), atom.get_formal_charge(j)};
            if (v < u)
                std::swap(u, v);
            out.push_back({u.first, u.second, v.first, v.second, bond_kind(atom, i, s)});
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Every element and charge, sorted.
std::vector<std::pair<int, int>> atom_kinds(const Atom& atom)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_atomnum(i) != 104)
            out.emplace_back(atom.get_atomnum(i), atom.get_formal_charge(i));
    std::sort(out.begin(), out.end());
    return out;
}

// The tetrahedral centres ('@' marks) and the double bonds with a '/' or '\'
// bond at both ends of a SMILES string, counted from the text alone.
std::pair<int, int> stereo_counts(const std::string& smiles)
{
    int centres = 0;
    std::vector<std::vector<std::pair<int, char>>> nbrs;  // neighbour, bond symbol
    std::vector<int> branch;
    std::map<int, std::pair<int, char>> open;  // ring number: atom, bond symbol
    int last = -1;
    char bond = 0;
    auto add_bond = [&](int a, int b, char sym) {
        nbrs[a].push_back({b, sym});
        nbrs[b].push_back({a, sym == '/' ? '\\' : sym == '\\' ? '/' : sym});
    };
    auto ring = [&](int num) {
        auto it = open.find(num);
        if (it == open.end()) {
            open[num] = {last, bond};
        } else {
            add_bond(it->second.first, last, bond ? bond : it->second.second);
            open.erase(it);
        }
        bond = 0;
    };
    for (size_t i = 0; i < smiles.size(); ++i) {
        const char c = smiles[i];
        if (c == ' ' || c == '\t')
            break;
        if (c == '(') {
            branch.push_back(last);
        } else if (c == ')') {
            last = branch.back();
            branch.pop_back();
        } else if (c == '.') {
            last = -1;
        } else if (c == '=' || c == '#' || c == '/' || c == '\\' || c == '-' || c == ':' || c == '$') {
            bond = c;
        } else if (c == '<' || c == '>') {
            bond = 'd';  // a dative bond written -> or <-
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            ring(c - '0');
        } else if (c == '%') {
            ring(std::stoi(smiles.substr(i + 1, 2)));
            i += 2;
        } else {
            std::string text(1, c);
            if (c == '[') {
                const size_t close = smiles.find(']', i);
                text = smiles.substr(i, close - i + 1);
                i = close;
                const size_t at = text.find('@');
                if (at != std::string::npos && text.compare(at, 3, "@OH") != 0
                    && text.compare(at, 3, "@SP") != 0 && text.compare(at, 3, "@TB") != 0)
                    ++centres;
            } else if (i + 1 < smiles.size() && ((c == 'C' && smiles[i + 1] == 'l') || (c == 'B' && smiles[i + 1] == 'r'))) {
                ++i;
            }
            nbrs.emplace_back();
            const int now = static_cast<int>(nbrs.size()) - 1;
            if (last >= 0)
                add_bond(last, now, bond);
            bond = 0;
            last = now;
        }
    }
    int bonds = 0;
    auto marked = [&](int end, int other) {
        for (const auto& [x, sym] : nbrs[end])
            if (x != other && (sym == '/' || sym == '\\'))
                return true;
        return false;
    };
    for (size_t a = 0; a < nbrs.size(); ++a)
        for (const auto& [b, sym] : nbrs[a])
            if (sym == '=' && b > static_cast<int>(a) && marked(static_cast<int>(a), b) && marked(b, static_cast<int>(a)))
                ++bonds;
    return {centres, bonds};
}

}  // namespace

// Both reference sets (the charge set and a set of anions, N-oxides, nitro
// and nitroso groups, nitrones, ylides, zwitterions, azides, diazo
// compounds, isocyanides, imines and oximes of either configuration,
// sulfoxides of either hand, metal complexes and structures of more than
// 400 atoms), typed under each field and saved in each format, read back as
// the same molecule: the same elements and charges, the same bonds (with
// their orders), and the same SMILES written from the structure read back,
// its centres and double-bond configurations included. The SMILES written
// of the SDF read carries every centre and double-bond configuration of
// RDKit's SMILES (the record's title).
TEST(ChargeSet, EveryFieldAndFormatKeepsTheMolecule)
{
    FieldHub h;
    const int fields[] = {ffid::TKF, ffid::MM3, ffid::MMFF94, ffid::OPLSAA, ffid::OPLSUA};
    struct Format {
        const char* name;
        int type;
        bool sameOrder;  // the reader keeps the written atom order
    };
    const Format formats[] = {{"znt", ftype::ZNT, true}, {"sdf", ftype::SDF, true},
                              {"mol2", ftype::MOL2, true}, {"cml", ftype::CML, true},
                              {"pdb", ftype::PDB, true}, {"smi", ftype::SMILES, false}};
    auto smiles_of = [&]() {
        const std::string path = h.out("w.smi");
        EXPECT_TRUE(h.write(path, ftype::SMILES));
        const std::string text = Hub::slurp(path);
        return text.substr(0, text.find(' '));
    };
    for (const char* set : {"charge_set.sdf", "roundtrip_set.sdf"}) {
        const std::string file = Hub::data(set);
        const size_t records = file_charges(file).size();
        for (size_t k = 0; k < records; ++k) {
            h.clear();
            ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1)) << set << " " << k + 1;
            const std::string rdkit = h.atom->get_struct_title();
            const Atom::Saved read = h.atom->save_store();
            const std::string ours = smiles_of();
            EXPECT_EQ(stereo_counts(ours), stereo_counts(rdkit)) << set << " " << k + 1 << "\n ours " << ours << "\nrdkit " << rdkit;
            for (int field : fields) {
                h.atom->restore_store(read);
                h.use_field(field);
                const Atom::Saved typed = h.atom->save_store();
                const auto z = store_elements(*h.atom);
                const auto q = store_charges(*h.atom);
                const auto bonds = store_bonds(*h.atom);
                const auto atoms = atom_kinds(*h.atom);
                const auto kinds = bond_kinds(*h.atom);
                // The SMILES reader builds organic structures only, and its
                // reads build coordinates: each record under one field.
                const bool organic = std::find(z.begin(), z.end(), 6) != z.end();
                const bool viaSmiles = organic && field == fields[k % 5];
                // The line of the structure typed under MMFF94, which the
                // writer's ranks then depend on alone.
                std::string smiles;
                if (viaSmiles) {
                    h.use_field(ffid::MMFF94);
                    smiles = smiles_of();
                }
                for (const Format& f : formats) {
                    if (!f.sameOrder && !viaSmiles)
                        continue;
                    SCOPED_TRACE(std::string(set) + " record " + std::to_string(k + 1) + " field "
                                 + std::to_string(field) + " " + f.name + ": " + rdkit);
                    h.atom->restore_store(typed);
                    const std::string path = h.out(std::string("m.") + f.name);
                    ASSERT_TRUE(h.write(path, f.type));
                    h.clear();
                    h.prompts.asked.clear();
                    if (!h.read(path, f.type)) {
                        ADD_FAILURE() << (h.prompts.asked.empty() ? "" : h.prompts.asked.back().text.toStdString());
                        continue;
                    }
                    if (f.sameOrder) {
                        EXPECT_EQ(store_elements(*h.atom), z);
                        EXPECT_EQ(store_charges(*h.atom), q);
                        EXPECT_EQ(store_bonds(*h.atom), bonds);
                    } else {
                        EXPECT_EQ(atom_kinds(*h.atom), atoms);
                        EXPECT_EQ(bond_kinds(*h.atom), kinds);
                    }
                    if (!f.sameOrder) {
                        // Its centres and double bonds as they were, or a
                        // message that names the atoms not made so.
                        const std::string told = h.prompts.asked.empty() ? "" : h.prompts.asked.back().text.toStdString();
                        h.use_field(ffid::MMFF94);
                        if (told.find("atom") == std::string::npos)
                            EXPECT_EQ(smiles_of(), smiles);
                    }
                }
            }
        }
    }
}

// Open Babel reads the Mol2 files the program writes of both reference sets
// as the molecules written: the SDF it makes of them, read here, holds the
// same atoms with their charges and the same bonds with their orders, single
// bonds to metals (C[Mg]Br) among them. Structures with coordinate bonds are
// left out: Open Babel gives the metal and its donors charges from their
// valences, whatever type a coordinate bond is written with.
TEST(ChargeSet, OpenBabelReadsMol2FilesAsTheSameMolecules)
{
    if (!have_program(QStringLiteral("obabel")))
        GTEST_SKIP() << "Open Babel is missing";
    FieldHub h;
    for (const char* set : {"charge_set.sdf", "roundtrip_set.sdf"}) {
        const std::string file = Hub::data(set);
        const size_t records = file_charges(file).size();
        std::string all;
        std::vector<std::vector<int>> z, q;
        std::vector<std::vector<StoreBond>> bonds;
        std::vector<bool> coordinate;
        for (size_t k = 0; k < records; ++k) {
            h.clear();
            ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1));
            bool dative = false;
            for (int i = 0; i < h.atom->get_natom(); ++i)
                for (int s = 0; s < MAXNEIGHBOURS; ++s)
                    dative = dative || (h.atom->get_iat(i, s) >= 0 && h.atom->get_bo(i, s) == 9);
            coordinate.push_back(dative);
            z.push_back(store_elements(*h.atom));
            q.push_back(store_charges(*h.atom));
            bonds.push_back(store_bonds(*h.atom));
            const std::string path = h.out("m.mol2");
            ASSERT_TRUE(h.write(path, ftype::MOL2));
            all += Hub::slurp(path);
        }
        const std::string mol2 = h.out("all.mol2"), sdf = h.out("all.sdf");
        Hub::spit(mol2, all);
        const ProgramRun r = run_program(QStringLiteral("obabel"),
                                         {QStringLiteral("-imol2"), QString::fromStdString(mol2),
                                          QStringLiteral("-osdf"), QStringLiteral("-O"),
                                          QString::fromStdString(sdf)});
        ASSERT_TRUE(r.ok) << r.err.toStdString();
        ASSERT_EQ(file_charges(sdf).size(), records) << set;
        for (size_t k = 0; k < records; ++k) {
            SCOPED_TRACE(std::string(set) + " record " + std::to_string(k + 1));
            if (coordinate[k])
                continue;
            h.clear();
            ASSERT_TRUE(h.read(sdf, ftype::SDF, static_cast<int>(k) + 1));
            EXPECT_EQ(store_elements(*h.atom), z[k]);
            EXPECT_EQ(store_charges(*h.atom), q[k]);
            EXPECT_EQ(store_bonds(*h.atom), bonds[k]);
        }
    }
}

// RDKit reads the SDF files the program writes of both reference sets as the
// molecules of the sets (each record's title, RDKit's canonical SMILES):
// coordinate bonds as dative bonds from their donors, and no hydrogen made
// up for a charged atom, a metal or an ion.
TEST(ChargeSet, RdkitReadsSdfFilesAsTheSameMolecules)
{
    const QString py = QStringLiteral("/usr/bin/python3");
    if (!have_program(py) || !run_program(py, {"-c", "import rdkit"}).ok)
        GTEST_SKIP() << "the Debian python3 with RDKit is missing";
    const QString script = QString::fromStdString(std::string(ZIN_TEST_DATA) + "/../formats/smiles_canon.py");
    FieldHub h;
    for (const char* set : {"charge_set.sdf", "roundtrip_set.sdf"}) {
        const std::string file = Hub::data(set);
        const size_t records = file_charges(file).size();
        std::string all;
        std::vector<std::string> titles;
        for (size_t k = 0; k < records; ++k) {
            h.clear();
            ASSERT_TRUE(h.read(file, ftype::SDF, static_cast<int>(k) + 1));
            titles.push_back(h.atom->get_struct_title());
            const std::string path = h.out("m.sdf");
            ASSERT_TRUE(h.write(path, ftype::SDF));
            all += Hub::slurp(path);
        }
        const std::string sdf = h.out("all.sdf");
        Hub::spit(sdf, all);
        const ProgramRun r = run_program(py, {script, QStringLiteral("sdf"), QString::fromStdString(sdf)});
        ASSERT_TRUE(r.ok) << r.err.toStdString();
        const QStringList got = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(static_cast<size_t>(got.size()), records) << set;
        for (size_t k = 0; k < records; ++k)
            EXPECT_EQ(got[static_cast<int>(k)].toStdString(), titles[k]) << set << " record " << k + 1;
    }
}
