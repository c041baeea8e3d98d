// Solvent boxes: the solvents file beside the program, its reader, copies of
// the structure, stereocentres and mixtures placed beside the structure or
// packed by the embedding.

#include "builder/solvation.h"
#include "build_fixture.h"
#include "build_fixtures.h"

#include "model/atom.h"
#include "model/progress.h"
#include "perception/atomType.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const QString kFile = solvation::file_path(QStringLiteral("."));

// RDKit's view of one solvent: formula and bonds (1-based atoms, order,
// MMFF94 length) of its SMILES, in the order the file's atoms follow.
struct Reference {
    std::string name, smiles, formula;
    struct Bond {
        int a, b, order;
        double length;
    };
    std::vector<Bond> bonds;
};

std::vector<Reference> references()
{
    std::vector<Reference> out;
    std::ifstream f(std::string(ZIN_TEST_DATA) + "/builder/solvents_reference.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "solvent") {
            out.emplace_back();
            std::getline(in >> std::ws, out.back().name);
        } else if (key == "smiles") {
            in >> out.back().smiles;
        } else if (key == "formula") {
            in >> out.back().formula;
        } else if (key == "bond") {
            Reference::Bond b{};
            in >> b.a >> b.b >> b.order >> b.length;
            out.back().bonds.push_back(b);
        }
    }
    return out;
}

// Bonds of the store from its neighbour slots, each once.
int slot_bonds(const Atom& a)
{
    int n = 0;
    for (int i = 0; i < a.get_natom(); ++i)
        for (int sl = 0; sl < MAXNEIGHBOURS; ++sl)
            n += a.get_iat(i, sl) > i;
    return n;
}

double dist(const Atom& a, int i, int j) { return (a.get_coord(i) - a.get_coord(j)).norm(); }

// The closest pair of atoms in different molecules (numbered by connectivity).
double closest_between_molecules(Atom& a)
{
    a.molecule_reset();
    a.find_all_molecules();
    double best = 1e300;
    for (int i = 0; i < a.get_natom(); ++i)
        for (int j = i + 1; j < a.get_natom(); ++j)
            if (a.get_molecule(i) != a.get_molecule(j))
                best = std::min(best, dist(a, i, j));
    return best;
}

std::vector<double> pair_distances(const Atom& a, int first, int count)
{
    std::vector<double> d;
    for (int i = first; i < first + count; ++i)
        for (int j = i + 1; j < first + count; ++j)
            d.push_back(dist(a, i, j));
    return d;
}

double max_change(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return 1e300;
    double m = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        m = std::max(m, std::fabs(a[k] - b[k]));
    return m;
}

int solvent_position(const char* name)
{
    QStringList names;
    solvation::read_names(kFile, &names);
    return names.indexOf(QLatin1Char(' ') + QLatin1String(name));
}

// The store is typed: every atom has a TKF, MM3, MMFF94 and OPLS-AA type
// (OPLS-UA leaves some atoms without one) and typing again changes nothing.
bool typed_for_all_fields(Atom& a, std::string* which)
{
    std::vector<testmol::Types> had;
    for (int i = 0; i < a.get_natom(); ++i) {
        had.push_back(testmol::types(a, i));
        for (int f = 0; f < 4; ++f)
            if (had.back()[static_cast<size_t>(f)] <= 0) {
                *which = "atom " + std::to_string(i + 1) + " " + a.get_atom_symbol(i) + " " +
                         testmol::to_string(had.back());
                return false;
            }
    }
    a.typer->type();
    for (int i = 0; i < a.get_natom(); ++i)
        if (testmol::types(a, i) != had[static_cast<size_t>(i)]) {
            *which = "atom " + std::to_string(i + 1) + " typed again " +
                     testmol::to_string(testmol::types(a, i));
            return false;
        }
    return true;
}

// Element counts of a Hill formula ("CH1Cl3" and "CHCl3" alike).
std::map<std::string, int> element_counts(const std::string& f)
{
    std::map<std::string, int> out;
    size_t k = 0;
    while (k < f.size()) {
        std::string el(1, f[k++]);
        while (k < f.size() && std::islower(static_cast<unsigned char>(f[k])))
            el += f[k++];
        int n = 0;
        while (k < f.size() && std::isdigit(static_cast<unsigned char>(f[k])))
            n = 10 * n + (f[k++] - '0');
        out[el] += n == 0 ? 1 : n;
    }
    return out;
}

// RDKit's canonical isomeric SMILES (stereo from the coordinates) of the
// store's atoms [0, n).
std::string rdkit_smiles_of_first(const Atom& a, int n)
{
    testmol::Mol m;
    for (int i = 0; i < n; ++i)
        m.atoms.push_back({a.get_atom_symbol(i), a.get_x(i), a.get_y(i), a.get_z(i), 0});
    for (int i = 0; i < n; ++i)
        for (int sl = 0; sl < MAXNEIGHBOURS; ++sl) {
            const int j = a.get_iat(i, sl);
            if (j > i && j < n && a.get_bo(i, sl) != 9)
                m.bonds.push_back({i, j, a.get_bo(i, sl)});
        }
    StoreFixture s;
    testmol::add_to_store(*s.atom, m);
    const std::string both = store_and_reference_smiles(*s.atom, "C");
    return both.substr(0, both.find('|'));
}

struct Solvation : BuildFixture, ::testing::Test {
    RecordingPrompt prompts;
    Atom& at() { return *atom; }
    void put(const std::string& name)
    {
        testmol::add_to_store(*atom, build_mol(name));
        atom->typer->type();
        atom->generate_bonds();
    }
    QString write_file(const QString& text)
    {
        const QString path = tmp.path() + "/solvents.znt";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    }
    QTemporaryDir tmp;
};

}  // namespace

// ---------------------------------------------------------------- the file

TEST_F(Solvation, FileHoldsTheSolventsAsRDKitBuildsThem)
{
    const std::vector<Reference> refs = references();
    ASSERT_GE(refs.size(), 14u);
    QStringList names;
    ASSERT_TRUE(solvation::read_names(kFile, &names));
    ASSERT_EQ(names.size(), static_cast<int>(refs.size()));
    for (size_t k = 0; k < refs.size(); ++k) {
        const Reference& r = refs[k];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(names[static_cast<int>(k)].toStdString(), " " + r.name);
        StoreFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        s.atom->increment_molecule();
        const int n = solvation::read_solvent(*s.atom, s.params.get(), kFile, int(k) + 1);
        ASSERT_GT(n, 0);
        Atom& a = *s.atom;
        for (int i = 0; i < a.get_natom(); ++i)
            EXPECT_NE(a.get_atomnum(i), 104) << "no lone pairs in the file";
        a.find_all_molecules();
        ASSERT_EQ(a.get_nmolecule(), 0);
        EXPECT_EQ(element_counts(a.get_mol_formula(0)), element_counts(r.formula))
            << a.get_mol_formula(0);
        // The same bonds with the same orders, at RDKit's MMFF94 lengths.
        std::set<std::tuple<int, int, int>> got, want;
        for (int i = 0; i < a.get_natom(); ++i)
            for (int sl = 0; sl < MAXNEIGHBOURS; ++sl)
                if (a.get_iat(i, sl) > i)
                    got.insert({i + 1, a.get_iat(i, sl) + 1, a.get_bo(i, sl)});
        for (const Reference::Bond& b : r.bonds) {
            want.insert({b.a, b.b, b.order});
            EXPECT_NEAR(dist(a, b.a - 1, b.b - 1), b.length, 0.02) << b.a << "-" << b.b;
        }
        EXPECT_EQ(got, want);
        // The file's TKF types are the program's typing of the molecule.
        std::vector<int> file(static_cast<size_t>(a.get_natom()));
        for (int i = 0; i < a.get_natom(); ++i)
            file[static_cast<size_t>(i)] = a.get_tkf_type(i);
        a.typer->type();
        for (int i = 0; i < a.get_natom(); ++i)
            EXPECT_EQ(a.get_tkf_type(i), file[static_cast<size_t>(i)]) << "atom " << i + 1;
    }
}

TEST_F(Solvation, FileListsEveryBondOnBothAtomsWithTkfTypes)
{
    QFile f(kFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    std::map<int, std::set<int>> partners;
    int records = 0;
    auto check = [&] {
        for (const auto& [i, ps] : partners)
            for (int p : ps)
                EXPECT_TRUE(partners[p].count(i)) << "record " << records << ": " << i << "-" << p;
        partners.clear();
    };
    while (!in.atEnd()) {
        const QStringList w = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.isEmpty())
            continue;
        if (w[0] == "{ZNT")
            ++records;
        else if (w[0] == "ATOMTYPES")
            EXPECT_EQ(w.value(1), "1");
        else if (w[0] == "AT") {
            const int i = w[1].toInt();
            const int b = w.indexOf("B");
            for (int k = b + 1; b > 0 && k + 1 < w.size(); k += 2) {
                bool ok = false;
                const int p = w[k].toInt(&ok);
                if (!ok)
                    break;
                partners[i].insert(p);
            }
        } else if (w[0] == "}")
            check();
    }
    EXPECT_GE(records, 14);
}

// ---------------------------------------------------------------- the reader

TEST_F(Solvation, ReaderCases)
{
    const QString head = QStringLiteral("{ZNT first\nNA 3\nATOMTYPES 1\n");
    struct Case {
        const char* what;
        QString text;
        int n;
        solvation::ReadResult result;
        int atoms;
        int bonds;
    };
    const Case cases[] = {
        {"bonds on both atoms are made once",
         head + "AT 1 6 0 0 0 B 2 1 3 1\nAT 2 5 0 0.96 0 B 1 1\nAT 3 5 0.93 -0.24 0 B 1 1\n}\n", 1,
         solvation::ReadResult::Ok, 3, 2},
        {"a bond listed only on its higher atom is made",
         head + "AT 1 6 0 0 0\nAT 2 5 0 0.96 0 B 1 1\nAT 3 5 0.93 -0.24 0 B 1 1\n}\n", 1,
         solvation::ReadResult::Ok, 3, 2},
        {"the second structure",
         head + "AT 1 6 0 0 0 B 2 1\nAT 2 5 0 0.96 0 B 1 1\n}\n{ZNT second\nAT 1 6 0 0 0\n}\n", 2,
         solvation::ReadResult::Ok, 1, 0},
        {"a closing brace on the atom record ends the structure",
         head + "AT 1 6 0 0 0 B 2 1\nAT 2 5 0 0.96 0 B 1 1 }\nAT 3 5 0 0 0\n", 1,
         solvation::ReadResult::Ok, 2, 1},
        {"a record of type 0 gives no atom and its bonds go",
         head + "AT 1 6 0 0 0 B 2 1 3 1\nAT 2 0 0 0.96 0 B 1 1\nAT 3 5 0.93 -0.24 0 B 1 1\n}\n", 1,
         solvation::ReadResult::Ok, 2, 1},
        {"a position beyond the file", head + "AT 1 6 0 0 0\n}\n", 2,
         solvation::ReadResult::Missing, 0, 0},
        {"a metal atom", head + "AT 1 6 0 0 0 B 2 1\nAT 2 Fe 0 1.9 0 B 1 9\n}\n", 1,
         solvation::ReadResult::MetalAtom, 0, 0},
        {"an atom record cut short", head + "AT 1 6 0 0\n}\n", 1, solvation::ReadResult::Damaged,
         0, 0},
        {"a bond to an atom outside the structure", head + "AT 1 6 0 0 0 B 7 1\n}\n", 1,
         solvation::ReadResult::Damaged, 0, 0},
        {"a type the TKF table does not know", head + "AT 1 299 0 0 0\n}\n", 1,
         solvation::ReadResult::Damaged, 0, 0},
        {"a structure without atoms", head + "}\n", 1, solvation::ReadResult::Damaged, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write_file(c.text);
        solvation::SolventRecord rec;
        solvation::ReadResult r = solvation::read_record(path, c.n, &rec);
        const size_t asked = prompts.asked.size();
        StoreFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        s.atom->increment_molecule();
        const int added = solvation::read_solvent(*s.atom, s.params.get(), path, c.n);
        if (c.result == solvation::ReadResult::Damaged && r == solvation::ReadResult::Ok)
            r = added == 0 ? solvation::ReadResult::Damaged : r;  // known only with the table
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(added, c.atoms);
        EXPECT_EQ(s.atom->get_natom(), c.atoms);
        EXPECT_EQ(slot_bonds(*s.atom), c.bonds);
        const bool told = c.result == solvation::ReadResult::MetalAtom ||
                          c.result == solvation::ReadResult::Damaged;
        ASSERT_EQ(prompts.asked.size(), asked + (told ? 1 : 0));
        if (told) {
            EXPECT_EQ(prompts.asked.back().title, "Read Solvents");
        }
        if (c.result == solvation::ReadResult::MetalAtom) {
            EXPECT_EQ(prompts.asked.back().text,
                      "Error !! Found a metal atom in the solvents file - solvents.znt .");
        }
    }
    // No file at all.
    QStringList names;
    EXPECT_FALSE(solvation::read_names(tmp.path() + "/none.znt", &names));
    EXPECT_EQ(solvation::read_record(tmp.path() + "/none.znt", 1, nullptr),
              solvation::ReadResult::Unreadable);
    EXPECT_EQ(solvation::read_solvent(at(), params.get(), tmp.path() + "/none.znt", 1), 0);
    EXPECT_EQ(prompts.asked.back().text, "Unable to read solvents file - solvents.znt .");
}

TEST_F(Solvation, NamesKeepTheTitleAfterItsFourthCharacter)
{
    const QString path =
        write_file("{ZNT water\nAT 1 6 0 0 0\n}\n{ZNT  two blanks\n}\nxx {ZNT not a title\n");
    QStringList names;
    ASSERT_TRUE(solvation::read_names(path, &names));
    EXPECT_EQ(names, (QStringList{" water", "  two blanks"}));
}

// ---------------------------------------------------------------- copies and stereocentres

TEST_F(Solvation, CopiesKeepAtomsLonePairsTypesAndBonds)
{
    // A TKF water with its two lone pairs.
    at().increment_molecule();
    at().make_typed_atom(6, 1, 0, 0, 0, "O");
    at().make_typed_atom(21, 1, 0.96, 0, 0, "H");
    at().make_typed_atom(21, 1, -0.24, 0.93, 0, "H");
    at().make_typed_atom(20, 1, -0.3, -0.3, 0.5, "LP");
    at().make_typed_atom(20, 1, -0.3, -0.3, -0.5, "LP");
    for (int k = 1; k < 5; ++k)
        at().make_bond(0, k, 1);
    for (int ncopy : {1, 0, -2}) {
        solvation::make_copies(at(), ncopy);
        EXPECT_EQ(at().get_natom(), 5) << ncopy;
    }
    solvation::make_copies(at(), 3);
    ASSERT_EQ(at().get_natom(), 15);
    EXPECT_EQ(slot_bonds(at()), 12);
    for (int c = 1; c < 3; ++c)
        for (int i = 0; i < 5; ++i) {
            const int j = 5 * c + i;
            EXPECT_EQ(at().get_atomnum(j), at().get_atomnum(i));
            EXPECT_EQ(testmol::types(at(), j), testmol::types(at(), i));
            EXPECT_EQ(at().get_coord(j), at().get_coord(i));
            EXPECT_EQ(at().get_molecule(j), at().get_molecule(i));
            for (int k = 1; k < 5; ++k)
                EXPECT_EQ(at().bond_order(5 * c, 5 * c + k), 1);
        }
}

TEST_F(Solvation, StereocentresAreCarbonsWithAtMostOneHydrogen)
{
    // Menthol: three ring CH stereocentres and the isopropyl CH (four
    // attachments, one hydrogen), beside CH2 and CH3 carbons.
    put("menthol");
    const solvation::Stereocentres s = solvation::check_chirality(at());
    ASSERT_EQ(s.centers.size(), 4u);
    for (size_t k = 0; k < s.centers.size(); ++k) {
        const int c = s.centers[k];
        EXPECT_EQ(at().get_atomnum(c), 6);
        EXPECT_EQ(at().count_attachments(c), 4);
        EXPECT_EQ(s.chirality[k], at().dihdrl(at().get_iat(c, 0), at().get_iat(c, 1),
                                               at().get_iat(c, 2), at().get_iat(c, 3)) > 0
                                      ? 1
                                      : -1);
    }
    // The mirror image has every sign the other way.
    for (int i = 0; i < at().get_natom(); ++i)
        at().set_z(i, -at().get_z(i));
    const solvation::Stereocentres m = solvation::check_chirality(at());
    ASSERT_EQ(m.centers, s.centers);
    for (size_t k = 0; k < s.centers.size(); ++k)
        EXPECT_EQ(m.chirality[k], -s.chirality[k]);
    // Methane's carbon carries four hydrogens.
    StoreFixture q;
    load_startup_parameters(q.ff.get(), q.params.get(), ".");
    testmol::add_to_store(*q.atom, build_mol("methane"));
    EXPECT_TRUE(solvation::check_chirality(*q.atom).centers.empty());
}

// ---------------------------------------------------------------- mixtures

namespace {

struct StopAfter : Progress {
    int left;
    explicit StopAfter(int n) : left(n) {}
    void yield() override { --left; }
    bool stop_requested() override { return left < 0; }
};

}  // namespace

TEST_F(Solvation, TwentyWatersIntoAnEmptyStore)
{
    const int water = solvent_position("water");
    ASSERT_GE(water, 0);
    solvation::SolventRecord rec;
    ASSERT_EQ(solvation::read_record(kFile, water + 1, &rec), solvation::ReadResult::Ok);
    const solvation::Outcome o =
        solvation::build_mixture(at(), params.get(), kFile, {{false, water, 20}}, nullptr);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.path, solvation::Path::Embedded);
    ASSERT_EQ(at().get_natom(), 60);
    EXPECT_GE(closest_between_molecules(at()), 2.4);
    EXPECT_EQ(at().get_nmolecule(), 19);
    const double oh = std::hypot(rec.x[1] - rec.x[0], rec.y[1] - rec.y[0], rec.z[1] - rec.z[0]);
    for (int m = 0; m < 20; ++m) {
        EXPECT_NEAR(dist(at(), 3 * m, 3 * m + 1), oh, 1e-6);
        EXPECT_EQ(at().get_atomnum(3 * m), 8);
    }
    std::string which;
    EXPECT_TRUE(typed_for_all_fields(at(), &which)) << which;
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(Solvation, MixturesWithTheStructure)
{
    const int water = solvent_position("water");
    const int acn = solvent_position("acetonitrile");
    const int meoh = solvent_position("methanol");
    ASSERT_GE(water, 0);
    ASSERT_GE(acn, 0);
    ASSERT_GE(meoh, 0);
    struct Case {
        const char* what;
        const char* solute;  // nullptr: empty store
        std::vector<solvation::Component> mix;
        solvation::Path path;
        int solutes;         // copies of the solute in the end
        int molecules;       // molecules in the end
        double closest;      // no pair of molecules nearer (Å)
    };
    const Case cases[] = {
        {"caffeine with 9 waters is embedded", "caffeine",
         {{true, 0, 1}, {false, water, 9}}, solvation::Path::Embedded, 1, 10, 2.0},
        {"caffeine with 8 waters is placed", "caffeine",
         {{true, 0, 1}, {false, water, 8}}, solvation::Path::Placed, 1, 9, 2.0},
        {"three caffeines alone are embedded", "caffeine", {{true, 0, 3}},
         solvation::Path::Copies, 3, 3, 2.0},
        {"three caffeines and 2 waters are placed, copies made", "caffeine",
         {{true, 0, 3}, {false, water, 2}}, solvation::Path::Placed, 3, 5, 2.0},
        {"menthol keeps its stereocentres in a box", "menthol",
         {{true, 0, 1}, {false, water, 9}}, solvation::Path::Embedded, 1, 10, 2.0},
        {"two solvents with the structure", "caffeine",
         {{true, 0, 2}, {false, meoh, 5}, {false, acn, 6}}, solvation::Path::Embedded, 2, 13,
         2.0},
        {"two solvents without a structure", nullptr, {{false, meoh, 4}, {false, acn, 7}},
         solvation::Path::Embedded, 0, 11, 2.0},
        {"the same solvent twice", nullptr, {{false, water, 3}, {false, water, 4}},
         solvation::Path::Embedded, 0, 7, 2.0},
        {"0 and negative counts add nothing", "caffeine",
         {{true, 0, 1}, {false, water, 0}, {false, acn, -4}}, solvation::Path::None, 1, 1, 0},
        {"a negative count lowers no total below the placing bound", "caffeine",
         {{true, 0, 1}, {false, water, 9}, {false, acn, -5}}, solvation::Path::Embedded, 1, 10,
         2.0},
        {"one copy of the structure alone changes nothing", "caffeine", {{true, 0, 1}},
         solvation::Path::None, 1, 1, 0},
        {"ten components of one molecule each", nullptr,
         {{false, 0, 1}, {false, 1, 1}, {false, 2, 1}, {false, 3, 1}, {false, 4, 1},
          {false, 5, 1}, {false, 6, 1}, {false, 7, 1}, {false, 8, 1}, {false, 9, 1}},
         solvation::Path::Embedded, 0, 10, 2.0},
        {"a position beyond the file adds nothing", nullptr,
         {{false, 400, 3}, {false, water, 2}}, solvation::Path::Embedded, 0, 2, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture s;
        load_startup_parameters(s.ff.get(), s.params.get(), ".");
        Atom& a = *s.atom;
        int n0 = 0;
        std::vector<double> solute;
        solvation::Stereocentres stereo;
        std::vector<Eigen::Vector3d> before;
        std::vector<testmol::Types> soluteTypes;
        if (c.solute) {
            testmol::add_to_store(a, build_mol(c.solute));
            a.typer->type();
            a.generate_bonds();
            n0 = a.get_natom();
            solute = pair_distances(a, 0, n0);
            stereo = solvation::check_chirality(a);
            for (int i = 0; i < n0; ++i) {
                before.push_back(a.get_coord(i));
                soluteTypes.push_back(testmol::types(a, i));
            }
        }
        const size_t asked = prompts.asked.size();
        const solvation::Outcome o = solvation::build_mixture(a, s.params.get(), kFile, c.mix,
                                                              nullptr);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(prompts.asked.size(), asked);
        EXPECT_EQ(o.path, c.path);
        if (c.path == solvation::Path::None) {
            ASSERT_EQ(a.get_natom(), n0);
            for (int i = 0; i < n0; ++i)
                EXPECT_EQ(a.get_coord(i), before[static_cast<size_t>(i)]);
            continue;
        }
        // Every copy of the solute has the solute's shape and types.
        for (int k = 0; k < c.solutes; ++k) {
            EXPECT_LT(max_change(pair_distances(a, k * n0, n0), solute), 1e-6) << "copy " << k;
            for (int i = 0; i < n0; ++i)
                EXPECT_EQ(testmol::types(a, k * n0 + i), soluteTypes[static_cast<size_t>(i)]);
        }
        if (c.solute && std::string(c.solute) == "menthol") {
            // RDKit reads the same stereoisomer from the coordinates.
            StoreFixture alone;
            testmol::add_to_store(*alone.atom, build_mol("menthol"));
            const std::string want = rdkit_smiles_of_first(*alone.atom, n0);
            ASSERT_EQ(want.find("ERROR"), std::string::npos) << want;
            EXPECT_NE(want.find('@'), std::string::npos) << want;
            EXPECT_EQ(rdkit_smiles_of_first(a, n0), want);
        }
        if (c.solute) {
            const solvation::Stereocentres after = solvation::check_chirality(a);
            std::vector<int> signs;
            for (size_t k = 0; k < after.centers.size() && after.centers[k] < n0; ++k)
                signs.push_back(after.chirality[k]);
            EXPECT_EQ(signs, stereo.chirality);
        }
        EXPECT_GE(closest_between_molecules(a), c.closest);
        EXPECT_EQ(a.get_nmolecule() + 1, c.molecules);
        std::string which;
        EXPECT_TRUE(typed_for_all_fields(a, &which)) << which;
    }
}

TEST_F(Solvation, SolventsKeepTheirFileGeometryInABox)
{
    const int acn = solvent_position("acetonitrile");
    const int tol = solvent_position("toluene");
    ASSERT_GE(tol, 0);
    solvation::SolventRecord a, t;
    ASSERT_EQ(solvation::read_record(kFile, acn + 1, &a), solvation::ReadResult::Ok);
    ASSERT_EQ(solvation::read_record(kFile, tol + 1, &t), solvation::ReadResult::Ok);
    auto own = [](const solvation::SolventRecord& r) {
        std::vector<double> d;
        for (size_t i = 0; i < r.types.size(); ++i)
            for (size_t j = i + 1; j < r.types.size(); ++j)
                d.push_back(std::hypot(r.x[i] - r.x[j], r.y[i] - r.y[j], r.z[i] - r.z[j]));
        return d;
    };
    ASSERT_TRUE(solvation::build_mixture(at(), params.get(), kFile,
                                         {{false, acn, 6}, {false, tol, 5}}, nullptr)
                    .ok);
    const int na = static_cast<int>(a.types.size()), nt = static_cast<int>(t.types.size());
    ASSERT_EQ(at().get_natom(), 6 * na + 5 * nt);
    for (int k = 0; k < 6; ++k)
        EXPECT_LT(max_change(pair_distances(at(), k * na, na), own(a)), 1e-6);
    for (int k = 0; k < 5; ++k)
        EXPECT_LT(max_change(pair_distances(at(), 6 * na + k * nt, nt), own(t)), 1e-6);
}

TEST_F(Solvation, AFileThatCannotBeReadAddsNothing)
{
    put("caffeine");
    const Atom::Snapshot before = at().take_snapshot();
    const int water = solvent_position("water");
    struct Case {
        const char* what;
        QString file;
        const char* text;
    };
    const QString metal = write_file("{ZNT water\nAT 1 6 0 0 0 B 2 1\nAT 2 Fe 0 1.9 0 B 1 9\n}\n");
    const Case cases[] = {
        {"no file", tmp.path() + "/none/solvents.znt",
         "Unable to read solvents file - solvents.znt ."},
        {"a metal atom", metal,
         "Error !! Found a metal atom in the solvents file - solvents.znt ."},
    };
    for (const Case& c : cases)
        for (int count : {3, 12}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(count));
            const size_t asked = prompts.asked.size();
            const solvation::Outcome o = solvation::build_mixture(
                at(), params.get(), c.file, {{true, 0, 2}, {false, 0, count}}, nullptr);
            EXPECT_FALSE(o.ok);
            ASSERT_EQ(prompts.asked.size(), asked + 1) << "one message, not one per copy";
            EXPECT_EQ(prompts.asked.back().title, "Read Solvents");
            EXPECT_EQ(prompts.asked.back().text, c.text);
            const Atom::Snapshot now = at().take_snapshot();
            EXPECT_EQ(now.natom, before.natom);
            EXPECT_EQ(now.x, before.x);
            EXPECT_EQ(now.iat, before.iat);
        }
    (void)water;
}

TEST_F(Solvation, AStoppedBuildLeavesTheStoreAsItWas)
{
    const int water = solvent_position("water");
    // Stopped at the first, the fourth step and after the last molecule, on
    // the placing path (5 waters) and the embedding path (12).
    for (int after : {0, 3, 12}) {
        for (int count : {5, 12}) {
            if (after >= count && count == 5)
                continue;
            SCOPED_TRACE(std::to_string(after) + " steps, " + std::to_string(count) + " waters");
            StoreFixture s;
            load_startup_parameters(s.ff.get(), s.params.get(), ".");
            testmol::add_to_store(*s.atom, build_mol("caffeine"));
            s.atom->typer->type();
            s.atom->generate_bonds();
            const Atom::Snapshot before = s.atom->take_snapshot();
            const int nmol = s.atom->get_nmolecule();
            StopAfter stop(after);
            const solvation::Outcome o = solvation::build_mixture(
                *s.atom, s.params.get(), kFile, {{true, 0, 1}, {false, water, count}}, &stop);
            EXPECT_FALSE(o.ok);
            const Atom::Snapshot now = s.atom->take_snapshot();
            EXPECT_EQ(now.natom, before.natom);
            EXPECT_EQ(now.x, before.x);
            EXPECT_EQ(now.y, before.y);
            EXPECT_EQ(now.tkf_type, before.tkf_type);
            EXPECT_EQ(now.iat, before.iat);
            EXPECT_EQ(s.atom->get_nmolecule(), nmol);
        }
    }
    put("caffeine");
    StopAfter never(1000000);
    EXPECT_TRUE(solvation::build_mixture(at(), params.get(), kFile,
                                         {{true, 0, 1}, {false, water, 12}}, &never)
                    .ok);
    EXPECT_EQ(at().get_natom(), 24 + 36);
}

TEST_F(Solvation, ALargeBoxKeepsEveryMoleculeApartAndWhole)
{
    // Above the embedding's size the molecules start from random places.
    put("caffeine");
    const int n0 = at().get_natom();
    const std::vector<double> caffeine = pair_distances(at(), 0, n0);
    const int water = solvent_position("water");
    const int count = solvation::kEmbedLimit / 3 + 10;
    ASSERT_TRUE(solvation::build_mixture(at(), params.get(), kFile,
                                         {{true, 0, 1}, {false, water, count}}, nullptr)
                    .ok);
    ASSERT_EQ(at().get_natom(), n0 + 3 * count);
    EXPECT_LT(max_change(pair_distances(at(), 0, n0), caffeine), 1e-6);
    // Packed at liquid density: heavy atoms of two molecules 2.5 Å apart,
    // a hydrogen as close as a hydrogen bond allows.
    EXPECT_GE(closest_between_molecules(at()), solvation::kMinHydrogenContact - 1e-6);
    double heavy = 1e30;
    for (int i = 0; i < at().get_natom(); ++i)
        for (int j = i + 1; j < at().get_natom(); ++j)
            if (at().get_molecule(i) != at().get_molecule(j) && at().get_atomnum(i) > 1 &&
                at().get_atomnum(j) > 1)
                heavy = std::min(heavy, dist(at(), i, j));
    EXPECT_GE(heavy, solvation::kMinContact - 1e-6);
    EXPECT_EQ(at().get_nmolecule(), count);
    std::string which;
    EXPECT_TRUE(typed_for_all_fields(at(), &which)) << which;
}

TEST_F(Solvation, LargeBoxesHoldTheSolventsAtTheirLiquidDensity)
{
    // Liquid densities at 298 K (g/cm3, CRC Handbook).
    struct Case {
        const char* name;
        int count;
        double density;
    } const cases[] = {
        {"water", 500, 0.997}, {"water", 1000, 0.997}, {"methanol", 300, 0.787},
        {"chloroform", 216, 1.479}, {"toluene", 100, 0.862}, {"toluene", 343, 0.862},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.count));
        BuildFixture f;
        Atom& a = *f.atom;
        const int pos = solvent_position(c.name);
        ASSERT_GE(pos, 0);
        ASSERT_TRUE(
            solvation::build_mixture(a, f.params.get(), kFile, {{false, pos, c.count}}, nullptr).ok);
        a.molecule_reset();
        a.find_all_molecules();
        ASSERT_EQ(a.get_nmolecule(), c.count - 1);  // numbered from 0
        // Molecule centres and masses.
        std::map<int, Eigen::Vector3d> centre;
        std::map<int, int> atoms;
        double mass = 0.0;
        for (int i = 0; i < a.get_natom(); ++i) {
            centre.emplace(a.get_molecule(i), Eigen::Vector3d::Zero()).first->second +=
                a.get_coord(i);
            ++atoms[a.get_molecule(i)];
            mass += a.get_atomwt(i);
        }
        Eigen::Vector3d lo = Eigen::Vector3d::Constant(1e30), hi = -lo;
        for (auto& [m, p] : centre) {
            p /= atoms[m];
            lo = lo.cwiseMin(p);
            hi = hi.cwiseMax(p);
        }
        // Each molecule stands for a cube of the volume one molecule of the
        // liquid fills: the box is the span of the centres plus one such edge.
        const double perMolecule = mass / c.count / (c.density * 0.602214076);
        const Eigen::Vector3d span = (hi - lo).array() + std::cbrt(perMolecule);
        const double density = mass / (span.prod() * 0.602214076);
        EXPECT_NEAR(density / c.density, 1.0, 0.05) << density << " g/cm3";
        double heavy = 1e30;
        for (int i = 0; i < a.get_natom(); ++i)
            for (int j = i + 1; j < a.get_natom(); ++j)
                if (a.get_molecule(i) != a.get_molecule(j) && a.get_atomnum(i) > 1 &&
                    a.get_atomnum(j) > 1)
                    heavy = std::min(heavy, dist(a, i, j));
        EXPECT_GE(heavy, 2.5);
    }
}
