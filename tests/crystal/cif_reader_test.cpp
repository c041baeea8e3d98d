// The CIF reader through the file hub: a table of reader cases, and the
// textbook crystals' cells against gemmi's and Open Babel's expansions.
#include "crystal/unitCell.h"

#include "formats/hub_fixture.h"
#include "formats/programs.h"
#include "model/elements.h"
#include "perception/atomType.h"
#include "perception/rings.h"

#include <QDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

struct CifHub : Hub {
    UnitCell cell;
    RecordingPrompt prompts;
    CifHub() { hub->unitCell = &cell; }

    static std::string crystal(const std::string& name)
    {
        return std::string(ZIN_TEST_DATA) + "/crystal/" + name;
    }
    bool read_cif(const std::string& path, int n = 1)
    {
        hub->set_read_file(QFileInfo(QString::fromStdString(path)).fileName(),
                           QString::fromStdString(path), ftype::CIF);
        hub->check_numstr();
        return hub->readfile(n);
    }
    bool read_text(const std::string& text, int n = 1)
    {
        const std::string path = out("case.cif");
        spit(path, text);
        return read_cif(path, n);
    }
    QString messages() const
    {
        QStringList all;
        for (const auto& p : prompts.asked)
            all << p.title + ": " + p.text;
        return all.join('\n');
    }
    bool finite_store() const
    {
        for (int i = 0; i < atom->get_natom(); ++i)
            if (!std::isfinite(atom->get_x(i)) || !std::isfinite(atom->get_y(i)) ||
                !std::isfinite(atom->get_z(i)))
                return false;
        return true;
    }
};

// Element and fractional position folded into [0, 1).
struct Site {
    std::string element;
    double f[3];
};

double fold(double v)
{
    v -= std::floor(v);
    return v >= 1.0 - 5e-4 ? v - 1.0 : v;
}

// The sites agree element by element ("X", an element the reference could
// not name, matches any) and position by position within tol (fractional).
bool same_sites(std::vector<Site> a, std::vector<Site> b, std::string* why, double tol = 1e-3)
{
    if (a.size() != b.size()) {
        *why = std::to_string(a.size()) + " sites against " + std::to_string(b.size());
        return false;
    }
    for (const Site& s : a) {
        bool found = false;
        for (auto it = b.begin(); it != b.end(); ++it) {
            bool close = it->element == s.element || it->element == "X";
            for (int k = 0; close && k < 3; ++k) {
                double d = s.f[k] - it->f[k];
                d -= std::round(d);
                close = std::fabs(d) < tol;
            }
            if (close) {
                b.erase(it);
                found = true;
                break;
            }
        }
        if (!found) {
            *why = s.element + " at " + std::to_string(s.f[0]) + " " + std::to_string(s.f[1]) +
                   " " + std::to_string(s.f[2]) + " not in the reference";
            return false;
        }
    }
    return true;
}

std::vector<Site> our_cell(const UnitCell& cell)
{
    std::vector<Site> out;
    for (int k = 0; k < cell.get_number_cellatoms(); ++k) {
        const auto& at = cell.get_cellAtom(k);
        out.push_back({at.atomChar, {fold(at.x), fold(at.y), fold(at.z)}});
    }
    return out;
}

QString debian_python()
{
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (py.isEmpty() || !run_program(py, {"-c", "import gemmi"}).ok)
        return QString();
    return py;
}

std::vector<Site> parse_sites(const QString& text)
{
    std::vector<Site> out;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.simplified().split(' ');
        if (w.size() != 4)
            continue;
        out.push_back({w[0].toStdString(), {fold(w[1].toDouble()), fold(w[2].toDouble()),
                                            fold(w[3].toDouble())}});
    }
    return out;
}

}  // namespace

TEST(CifReader, ReaderCases)
{
    const std::string cellLines =
        "_cell_length_a 5.4312(2)\n_cell_length_b 5.4312(2)\n_cell_length_c 5.4312(2)\n"
        "_cell_angle_alpha 90(1)\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
    const std::string atomsHead =
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
        "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n";
    const std::string p1 = "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n";
    struct Case {
        const char* what;
        std::string text;
        int structure;
        int atoms;            // atoms placed in the store
        int cifAtoms;         // sites the cell keeps (a failed read leaves the cell as it was); -1: not checked
        const char* hall;     // nullptr: not checked
        const char* message;  // a text the messages hold; "" for none at all
    };
    const std::vector<Case> cases = {
        {"plain", "data_a\n" + cellLines + p1 + atomsHead + "C1 C 0.1 0.2 0.3 1\n", 1, 1, 1, "", ""},
        {"second of two blocks", "data_a\n" + cellLines + p1 + atomsHead + "C1 C 0.1 0.2 0.3 1\n" +
                                     "data_b\n" + cellLines + p1 + atomsHead +
                                     "N1 N 0.1 0.2 0.3 1\nO1 O 0.3 0.2 0.1 1\n",
         2, 2, 2, nullptr, ""},
        {"first of two blocks", "data_a\n" + cellLines + p1 + atomsHead + "C1 C 0.1 0.2 0.3 1\n" +
                                    "data_b\n" + cellLines + p1 + atomsHead + "N1 N 0.1 0.2 0.3 1\n",
         1, 1, 1, nullptr, ""},
        {"data_global first", "data_global\n" + cellLines + "DATA_A\n" + p1 + atomsHead +
                                  "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, nullptr, ""},
        {"symbols", "data_a\n" + cellLines + p1 + atomsHead +
                        "Fe1 Fe3+ 0.1 0.1 0.1 1\nO1 O2- 0.3 0.3 0.3 1\nO2 O-H 0.6 0.6 0.6 1\n",
         1, 3, 3, nullptr, ""},
        {"labels only", "data_a\n" + cellLines + p1 +
                            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\nN1 0.1 0.1 0.1\nCl2 0.3 0.3 0.3\nH12A 0.6 0.6 0.6\n",
         1, 3, 3, nullptr, ""},
        {"digit-first label", "data_a\n" + cellLines + p1 +
                                  "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                  "_atom_site_fract_z\n1C 0.1 0.1 0.1\nC2 0.3 0.3 0.3\n",
         1, 1, 1, nullptr, "1C"},
        {"unknown element", "data_a\n" + cellLines + p1 + atomsHead +
                                "Xx1 Xx 0.1 0.1 0.1 1\nC2 C 0.3 0.3 0.3 1\n",
         1, 1, 1, nullptr, "Xx1"},
        {"blank line inside the table", "data_a\n" + cellLines + p1 + atomsHead +
                                            "C1 C 0.1 0.1 0.1 1\n\nC2 C 0.3 0.3 0.3 1\n",
         1, 2, 2, nullptr, ""},
        {"loop header before data items", "data_a\nloop_\n_atom_type_symbol\n" + cellLines + p1 +
                                              atomsHead + "C1 C 0.1 0.1 0.1 1\n",
         1, 1, 1, nullptr, ""},
        {"label of three letters is no element", "data_a\n" + cellLines + p1 +
                                                     "loop_\n_atom_site_label\n_atom_site_fract_x\n"
                                                     "_atom_site_fract_y\n_atom_site_fract_z\n"
                                                     "Wat1 0.1 0.1 0.1\nC2 0.3 0.3 0.3\n",
         1, 1, 1, nullptr, "Wat1"},
        {"disorder named", "data_a\n" + cellLines + p1 + atomsHead +
                               "C1 C 0.1 0.1 0.1 1\nCl2 Cl 0.3 0.3 0.3 0.5\nBr3 Br 0.3 0.3 0.3 0.5\n",
         1, 2, 3, nullptr, "Cl2, Br3"},
        {"second atom table passed over", "data_a\n" + cellLines + p1 + atomsHead +
                                              "C1 C 0.1 0.1 0.1 1\n" + atomsHead +
                                              "C2 C 0.3 0.3 0.3 1\n",
         1, 1, 1, nullptr, ""},
        {"geometry loop starts nothing", "data_a\n" + cellLines + p1 + atomsHead +
                                             "C1 C 0.1 0.1 0.1 1\nloop_\n_geom_bond_atom_site_label_1\n"
                                             "_geom_bond_atom_site_label_2\nC1 C1\n",
         1, 1, 1, nullptr, ""},
        {"label not the first tag", "data_a\n" + cellLines + p1 +
                                        "loop_\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                        "_atom_site_label\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                        "N 0.1 N1 0.2 0.3\n",
         1, 1, 1, nullptr, ""},
        {"multi-line packet", "data_a\n" + cellLines + p1 + atomsHead +
                                  "C1 C 0.1 0.1\n0.1 1\nC2 C 0.3 0.3 0.3 1\n",
         1, 2, 2, nullptr, ""},
        {"occupancy ? and 0.5(1)", "data_a\n" + cellLines + p1 + atomsHead +
                                       "C1 C 0.1 0.1 0.1 ?\nC2 C 0.3 0.3 0.3 .\n",
         1, 2, 2, nullptr, ""},
        {"no fractional columns", "data_a\n" + cellLines + p1 +
                                      "loop_\n_atom_site_label\n_atom_site_Cartn_x\n_atom_site_Cartn_y\n"
                                      "_atom_site_Cartn_z\nC1 1 2 3\n",
         1, 0, 0, nullptr, "_atom_site_fract_x"},
        {"H-M name quoted with blanks", "data_a\n" + cellLines +
                                            "_symmetry_space_group_name_H-M   'P 21 21 21'  # note\r\n" +
                                            atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "P 2ac 2ab", ""},
        {"short monoclinic name", "data_a\n" + cellLines + "_symmetry_space_group_name_H-M 'P 21/c'\n" +
                                      atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "-P 2ybc", ""},
        {"rhombohedral name on hexagonal axes", "data_a\n" + cellLines +
                                                    "_symmetry_space_group_name_H-M 'R -3 c'\n" +
                                                    atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "-R 3 2\"c", ""},
        {"Hall symbol when the name is unknown", "data_a\n" + cellLines +
                                                     "_symmetry_space_group_name_H-M 'P 21/c (weird)'\n"
                                                     "_symmetry_space_group_name_Hall '-P  2ybc'\n" +
                                                     atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "-P 2ybc", ""},
        {"P-1 from the catalogue", "data_a\n" + cellLines + "_symmetry_space_group_name_H-M P-1\n" +
                                       atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "-P 1", ""},
        {"no operators anywhere", "data_a\n" + cellLines + "_symmetry_space_group_name_H-M 'Q 7 7'\n" +
                                      atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 0, 0, nullptr, "Q 7 7"},
        {"upper-case and decimal operators", "data_a\n" + cellLines +
                                                 "loop_\n_symmetry_equiv_pos_as_xyz\nX,Y,Z\n-X+0.5,-Y,Z+0.5\n" +
                                                 atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, nullptr, ""},
        {"operators followed by a blank line and a tag",
         "data_a\n" + cellLines + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n\n_cell_measurement_temperature 293\n" +
             atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, nullptr, ""},
        {"impossible cell", "data_a\n_cell_length_a 0\n_cell_length_b 4\n_cell_length_c 4\n" + p1 +
                                atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 0, 0, nullptr, "positive"},
        {"text field with data_ and loop_", "data_a\n_publ_section_comment\n;\ndata_inside\nloop_\n"
                                            "_atom_site_label\nX1 0 0 0\n;\n" +
                                                cellLines + p1 + atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, nullptr, ""},
        {"truncated atom table", "data_a\n" + cellLines + p1 + atomsHead + "C1 C 0.1 0.2 0.3 1\nC2 C 0.3\n",
         1, 1, 1, nullptr, "incomplete"},
        {"huge numbers", "data_a\n_cell_length_a 1e300\n_cell_length_b 4\n_cell_length_c 4\n" + p1 +
                             atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 0, 0, nullptr, "below"},
        {"coordinates far outside", "data_a\n" + cellLines + p1 + atomsHead +
                                        "C1 C 1e300 0.2 0.3 1\nC2 C nan 0.2 0.3 1\nC3 C 0.1 0.1 0.1 1\n",
         1, 2, 2, nullptr, "C1"},
        {"no atom table", "data_a\n" + cellLines + p1, 1, 0, 0, nullptr, "no atom table"},
        {"rhombohedral name on rhombohedral axes",
         "data_a\n_cell_length_a 5.67\n_cell_length_b 5.67\n_cell_length_c 5.67\n"
         "_cell_angle_alpha 48.2\n_cell_angle_beta 48.2\n_cell_angle_gamma 48.2\n"
         "_symmetry_space_group_name_H-M 'R -3 c'\n" +
             atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "-P 3* 2n", ""},
        {"newer name tag", "data_a\n" + cellLines + "_space_group_name_H-M_alt 'P 21 21 21'\n" +
                               atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "P 2ac 2ab", ""},
        {"newer Hall tag only", "data_a\n" + cellLines + "_space_group_name_Hall '-P 2ybc'\n" +
                                    atomsHead + "C1 C 0.1 0.2 0.3 1\n",
         1, 1, 1, "-P 2ybc", ""},
        {"labels with letters of their own",
         "data_a\n" + cellLines + p1 +
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
             "_atom_site_fract_z\nOb1 0.1 0.1 0.1\nOW1 0.3 0.3 0.3\nHN1 0.6 0.6 0.6\nCa1 0.8 0.8 0.8\n",
         1, 4, 4, nullptr, ""},
        {"macromolecular CIF",
         "data_1abc\n_entry.id 1ABC\n_cell.length_a 30\nloop_\n_atom_site.group_PDB\n"
         "_atom_site.id\n_atom_site.type_symbol\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
         "_atom_site.Cartn_z\nATOM 1 N 1.0 2.0 3.0\n",
         1, 0, 0, nullptr, "mmCIF"},
    };
    for (const Case& c : cases) {
        CifHub t;
        t.read_text(c.text, c.structure);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.atom->get_natom(), c.atoms) << t.messages().toStdString();
        if (c.cifAtoms >= 0) {
            EXPECT_EQ(t.cell.get_number_cifatoms(), c.cifAtoms);
        }
        if (c.hall && *c.hall) {
            EXPECT_EQ(t.cell.getHallName(), c.hall);
        }
        if (*c.message) {
            EXPECT_TRUE(t.messages().contains(QString::fromUtf8(c.message)))
                << t.messages().toStdString();
        } else {
            EXPECT_TRUE(t.prompts.asked.empty()) << t.messages().toStdString();
        }
        EXPECT_TRUE(t.finite_store());
    }
}

TEST(CifReader, ValuesAsTheFileGivesThem)
{
    CifHub t;
    t.read_text("data_a\n_cell_length_a 5.4312(2)\n_cell_length_b 7.0\n_cell_length_c 3\n"
                "_cell_angle_alpha 90(1)\n_cell_angle_beta 90\n_cell_angle_gamma 120\n"
                "_space_group_IT_number 194\n"
                "_symmetry_space_group_name_H-M 'P 63/m m c'\r\n"
                "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                "_atom_site_fract_z\n_atom_site_occupancy\nC1 0.1 0.2 0.3 0.5(1)\n");
    EXPECT_DOUBLE_EQ(t.cell.getA(), 5.4312);
    EXPECT_DOUBLE_EQ(t.cell.getAlpha(), 90 * 0.0174532925);
    EXPECT_DOUBLE_EQ(t.cell.getGamma(), 120 * 0.0174532925);
    EXPECT_EQ(t.cell.getSpaceGroupNum(), 194);
    EXPECT_EQ(t.cell.getHMName(), "P 63/m m c");
    EXPECT_EQ(t.cell.getHallName(), "-P 6c 2c");
    std::string s;
    double x, y, z, o;
    t.cell.get_cifAtom(0, s, &x, &y, &z, &o);
    EXPECT_EQ(o, 0.5);

    // An unknown occupancy is a full one, so the atom is in every supercell.
    for (const char* occ : {"?", "."}) {
        CifHub u;
        u.read_text(std::string("data_a\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
                                "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\nloop_\n_atom_site_label\n"
                                "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                "_atom_site_occupancy\nC1 0.1 0.2 0.3 ") + occ + "\n");
        u.cell.get_cifAtom(0, s, &x, &y, &z, &o);
        EXPECT_EQ(o, 1.0) << occ;
        ASSERT_TRUE(u.cell.buildSuperCell(u.atom.get(), 3, 3, 3));
        EXPECT_EQ(u.atom->get_natom(), 27) << occ;
    }
}

TEST(CifReader, UnreadableFile)
{
    CifHub t;
    t.cell.init();
    t.cell.setA(3.0);
    EXPECT_FALSE(t.read_cif(t.out("missing.cif")));
    ASSERT_FALSE(t.prompts.asked.empty());
    EXPECT_EQ(t.prompts.asked.back().title, "CIF File Reader");
    EXPECT_EQ(t.prompts.asked.back().text, "Could not open CIF file.");
    EXPECT_EQ(t.cell.getA(), 3.0);
}

TEST(CifReader, HubCountsAndNamesBlocksByTheHeaderRule)
{
    CifHub t;
    const std::string path = CifHub::crystal("two_blocks.cif");
    t.hub->set_read_file("two_blocks.cif", QString::fromStdString(path), ftype::CIF);
    t.hub->check_numstr();
    EXPECT_EQ(t.hub->get_numstr(), 2);
    QStringList names;
    t.hub->list_strnames(names);
    EXPECT_EQ(names, (QStringList{"data_NaCl", "data_diamond"}));
    t.hub->set_read_file("text_field.cif",
                         QString::fromStdString(CifHub::crystal("text_field.cif")), ftype::CIF);
    t.hub->check_numstr();
    EXPECT_EQ(t.hub->get_numstr(), 1);
    ASSERT_TRUE(t.read_cif(path, 2));
    EXPECT_EQ(t.cell.getHallName(), "F 4d 2 3 -1d");
    EXPECT_EQ(t.cell.get_number_cifatoms(), 1);
}

TEST(CifReader, HermannMauguinOnlyNaClTakesTheCatalogueOperators)
{
    CifHub a, b;
    ASSERT_TRUE(a.read_cif(CifHub::crystal("nacl_hm_only.cif")));
    EXPECT_EQ(a.cell.get_number_operators(), 192);
    EXPECT_EQ(a.cell.getHallName(), "-F 4 2 3");
    ASSERT_TRUE(b.read_cif(CifHub::crystal("nacl.cif")));
    ASSERT_TRUE(a.cell.buildSuperCell(a.atom.get(), 1, 1, 1));
    ASSERT_TRUE(b.cell.buildSuperCell(b.atom.get(), 1, 1, 1));
    std::string why;
    EXPECT_TRUE(same_sites(our_cell(a.cell), our_cell(b.cell), &why)) << why;
    EXPECT_EQ(a.cell.get_number_cellatoms(), 8);
}

TEST(CifReader, BadFixturesGiveMessagesAndKeepTheStoreFinite)
{
    for (const char* name : {"truncated_loop.cif", "impossible_cell.cif", "unknown_group.cif"}) {
        CifHub t;
        t.read_cif(CifHub::crystal(name));
        EXPECT_FALSE(t.prompts.asked.empty()) << name;
        EXPECT_TRUE(t.finite_store()) << name;
        if (std::string(name) != "truncated_loop.cif") {
            EXPECT_EQ(t.atom->get_natom(), 0) << name;
            EXPECT_FALSE(t.cell.has_crystal()) << name;
        }
    }
}

TEST(CifReader, CrlfCopyReadsAlike)
{
    CifHub a, b;
    ASSERT_TRUE(a.read_cif(CifHub::crystal("rutile.cif")));
    ASSERT_TRUE(b.read_cif(CifHub::crystal("rutile_crlf.cif")));
    EXPECT_EQ(a.cell.getHMName(), b.cell.getHMName());
    ASSERT_TRUE(a.cell.buildSuperCell(a.atom.get(), 1, 1, 1));
    ASSERT_TRUE(b.cell.buildSuperCell(b.atom.get(), 1, 1, 1));
    std::string why;
    EXPECT_TRUE(same_sites(our_cell(a.cell), our_cell(b.cell), &why)) << why;
}

// Other copies of rutile that must give its cell: line ends LF CR, blank
// lines inside the loops, only the International Tables number in place of
// the names and operators.
TEST(CifReader, RutileCopiesReadAlike)
{
    CifHub ref;
    ASSERT_TRUE(ref.read_cif(CifHub::crystal("rutile.cif")));
    ASSERT_TRUE(ref.cell.buildSuperCell(ref.atom.get(), 1, 1, 1));
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
        return text;
    };
    const std::string text = Hub::slurp(CifHub::crystal("rutile.cif"));
    struct Copy {
        const char* what;
        std::string text;
    };
    const Copy copies[] = {
        {"LF CR line ends", replaced(text, "\n", "\n\r")},
        {"blank lines in the loops",
         replaced(replaced(text, "\nx,y,z\n", "\n\nx,y,z\n\n"), "\nO1 ", "\n\nO1 ")},
        {"number only", Hub::slurp(CifHub::crystal("rutile_number_only.cif"))},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.what);
        CifHub t;
        t.read_text(c.text, 1);
        EXPECT_TRUE(t.prompts.asked.empty()) << t.messages().toStdString();
        ASSERT_EQ(t.cell.get_number_cifatoms(), 2);
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 1, 1, 1));
        std::string why;
        EXPECT_TRUE(same_sites(our_cell(ref.cell), our_cell(t.cell), &why)) << why;
    }
}

TEST(CifReader, DisorderedFixtureMakesOneAtomPerSite)
{
    CifHub t;
    ASSERT_TRUE(t.read_cif(CifHub::crystal("disorder.cif")));
    EXPECT_EQ(t.atom->get_natom(), 2);
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 2, 2, 2));
    EXPECT_EQ(t.atom->get_natom(), 64);
    // 4,000 copies of the site in 10 x 10 x 10 cells, Cl drawn for 60 %.
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 10, 10, 10));
    int cl = 0, br = 0;
    for (int i = 0; i < t.atom->get_natom(); ++i) {
        cl += t.atom->get_atomnum(i) == 17;
        br += t.atom->get_atomnum(i) == 35;
    }
    EXPECT_EQ(cl + br, 4000);
    EXPECT_GE(cl, 2160);
    EXPECT_LE(cl, 2640);
}

// The cells of the textbook crystals against gemmi and Open Babel.
TEST(CifReader, TextbookCellsAgreeWithGemmiAndOpenBabel)
{
    struct Case {
        const char* file;
        int cellAtoms;
    };
    const std::vector<Case> cases = {{"nacl.cif", 8},          {"diamond_origin1.cif", 8},
                                     {"diamond_origin2.cif", 8}, {"calcite.cif", 30},
                                     {"rutile.cif", 6},         {"graphite.cif", 4},
                                     {"quartz.cif", 9},         {"molecular_p21c.cif", 16}};
    const QString py = debian_python();
    const bool obabel = have_program("obabel");
    const char* gemmiCell = R"(
import gemmi, sys
st = gemmi.read_small_structure(sys.argv[1])
for s in st.get_all_unit_cell_sites():
    print(s.element.name, s.fract.x, s.fract.y, s.fract.z)
)";
    const char* gemmiAsym = R"(
import gemmi, sys
st = gemmi.read_small_structure(sys.argv[1])
for s in st.sites:
    p = st.cell.orthogonalize(s.fract)
    print(s.element.name, p.x, p.y, p.z)
)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CifHub t;
        const std::string path = CifHub::crystal(c.file);
        ASSERT_TRUE(t.read_cif(path)) << t.messages().toStdString();
        // The asymmetric unit as make_unit_cell placed it, in Cartesian Å.
        std::vector<Site> placed;
        for (int i = 0; i < t.cell.get_number_cifatoms(); ++i) {
            std::string s;
            double x, y, z, o;
            t.cell.get_cifAtom(i, s, &x, &y, &z, &o);
            t.cell.f2c(&x, &y, &z);
            placed.push_back({s, {x, y, z}});
        }
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 1, 1, 1));
        EXPECT_EQ(t.cell.get_number_cellatoms(), c.cellAtoms);
        EXPECT_EQ(t.atom->get_natom(), c.cellAtoms);
        std::string why;
        if (!py.isEmpty()) {
            const ProgramRun g = run_program(py, {"-c", gemmiCell, QString::fromStdString(path)});
            ASSERT_TRUE(g.ok) << g.err.toStdString();
            EXPECT_TRUE(same_sites(our_cell(t.cell), parse_sites(g.out), &why)) << "gemmi: " << why;
            const ProgramRun asym = run_program(py, {"-c", gemmiAsym, QString::fromStdString(path)});
            ASSERT_TRUE(asym.ok);
            const QStringList lines = asym.out.split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), static_cast<int>(placed.size()));
            for (int k = 0; k < lines.size(); ++k) {
                const QStringList w = lines[k].simplified().split(' ');
                EXPECT_EQ(w[0].toStdString(), placed[k].element);
                for (int d = 0; d < 3; ++d)
                    EXPECT_NEAR(w[d + 1].toDouble(), placed[k].f[d], 1e-3);
            }
        }
        if (obabel) {
            const ProgramRun ob = run_program("obabel", {QString::fromStdString(path), "-ocif",
                                                         "--fillUC", "strict"});
            ASSERT_TRUE(ob.ok) << ob.err.toStdString();
            std::vector<Site> sites;
            for (const QString& line : ob.out.split('\n')) {
                const QStringList w = line.simplified().split(' ');
                bool n1, n2, n3;
                if (w.size() == 6) {
                    const double x = w[2].toDouble(&n1), y = w[3].toDouble(&n2), z = w[4].toDouble(&n3);
                    if (n1 && n2 && n3)
                        sites.push_back({w[1].toStdString(), {fold(x), fold(y), fold(z)}});
                }
            }
            EXPECT_TRUE(same_sites(our_cell(t.cell), sites, &why)) << "Open Babel: " << why;
        }
    }
    if (py.isEmpty() || !obabel)
        GTEST_SKIP() << "gemmi (python3-gemmi) or Open Babel (obabel) is not installed";
}

// Cells that need the reader's care: a rhombohedral cell named only by its
// short symbol, special positions rounded to three decimals, labels without
// type symbols, a group named only by its Hall symbol. gemmi's cell is the
// reference site by site; gemmi names no element for the labels Ob1, OW1,
// HW1 and HN1 (its sites of element X match any), so the elements of those
// are checked by the cell's formula. gemmi 0.5 does not take a Hall symbol
// without operators; the script gives it the group of that symbol.
TEST(CifReader, CellsNeedingCareAgreeWithGemmi)
{
    struct Case {
        const char* file;
        int cellAtoms;
        const char* formula;  // of the cell, elements in alphabetical order
    };
    const std::vector<Case> cases = {
        {"magnesite_rhombohedral.cif", 10, "C2 Mg2 O6"},
        {"wurtzite_3decimals.cif", 4, "O2 Zn2"},
        {"labels_only.cif", 12, "Ca1 Cl1 H4 N2 O4"},
        {"nacl_hall_only.cif", 8, "Cl4 Na4"},
        {"diamond_bare_name.cif", 8, "C8"},
        {"p4n_bare_name.cif", 16, "Cl8 N8"},
    };
    const QString py = debian_python();
    const char* gemmiCell = R"(
import gemmi, sys
path = sys.argv[1]
st = gemmi.read_small_structure(path)
if st.find_spacegroup() is None:
    hall = gemmi.cif.read(path).sole_block().find_value('_space_group_name_Hall')
    sg = gemmi.find_spacegroup_by_ops(gemmi.symops_from_hall(gemmi.cif.as_string(hall)))
    st.spacegroup_hm = sg.xhm()
    st.setup_cell_images()
for s in st.get_all_unit_cell_sites():
    print(s.element.name, s.fract.x, s.fract.y, s.fract.z)
)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CifHub t;
        const std::string path = CifHub::crystal(c.file);
        ASSERT_TRUE(t.read_cif(path)) << t.messages().toStdString();
        EXPECT_TRUE(t.prompts.asked.empty()) << t.messages().toStdString();
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 1, 1, 1));
        EXPECT_EQ(t.cell.get_number_cellatoms(), c.cellAtoms);
        EXPECT_EQ(t.atom->get_natom(), c.cellAtoms);
        std::map<std::string, int> count;
        for (int k = 0; k < t.cell.get_number_cellatoms(); ++k)
            ++count[t.cell.get_cellAtom(k).atomChar];
        std::string formula;
        for (const auto& [e, n] : count)
            formula += (formula.empty() ? "" : " ") + e + std::to_string(n);
        EXPECT_EQ(formula, c.formula);
        if (py.isEmpty())
            continue;
        const ProgramRun g = run_program(py, {"-c", gemmiCell, QString::fromStdString(path)});
        ASSERT_TRUE(g.ok) << g.err.toStdString();
        std::string why;
        // Rounded special positions: the images agree to the rounding.
        EXPECT_TRUE(same_sites(our_cell(t.cell), parse_sites(g.out), &why, 2.5e-3))
            << "gemmi: " << why;
    }
    if (py.isEmpty())
        GTEST_SKIP() << "gemmi (python3-gemmi) is not installed";
}

TEST(CifReader, HubWithoutAUnitCellSaysSo)
{
    Hub t;
    RecordingPrompt prompts;
    EXPECT_FALSE(t.read(CifHub::crystal("nacl.cif"), ftype::CIF));
    EXPECT_EQ(t.atom->get_natom(), 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "CIF File Reader");
}

namespace {

// The supercell made the plain way: every atom of every cell made by its
// name in the order of the cells, then the bonds perceived and the atoms
// typed over the whole store. The room for the atoms is made at once, as
// the build makes it (which atoms a store holds in use depends on how its
// room grew; a calculation puts every atom in use).
void plain_supercell(const UnitCell& cell, Atom& atom, int A, int B, int C)
{
    atom.init();
    atom.increment_molecule();
    const Eigen::Matrix3f& m = cell.get_f2c();
    const bool shifted = A > 0 && B > 0 && C > 0;
    if (!shifted)
        A = B = C = 1;
    const int count = cell.get_number_cellatoms() * A * B * C;
    if (count + 10 > atom.get_maxatom())
        atom.allocate_molecule(count + 10);
    for (int i = 0; i < A; ++i)
        for (int j = 0; j < B; ++j)
            for (int k = 0; k < C; ++k) {
                float s[3];
                for (int r = 0; r < 3; ++r)
                    s[r] = m(r, 0) * float(i) + m(r, 1) * float(j) + m(r, 2) * float(k);
                for (int n = 0; n < cell.get_number_cellatoms(); ++n) {
                    const UnitCell::CIFAtom& at = cell.get_cellAtom(n);
                    double x = at.x, y = at.y, z = at.z;
                    cell.f2c(&x, &y, &z);
                    atom.make_atom(at.atomChar, x + s[0], y + s[1], z + s[2]);
                }
            }
    atom.mopaco(0, atom.get_natom());
    atom.typer->type();
    atom.initialTransform();
}

// Every atom, neighbour slot and listed bond of two stores alike; the
// first difference is told.
std::string store_difference(const Atom& a, const Atom& b)
{
    if (a.get_natom() != b.get_natom())
        return std::to_string(a.get_natom()) + " atoms against " + std::to_string(b.get_natom());
    for (int i = 0; i < a.get_natom(); ++i) {
        const std::string at = "atom " + std::to_string(i) + ": ";
        if (a.get_x(i) != b.get_x(i) || a.get_y(i) != b.get_y(i) || a.get_z(i) != b.get_z(i))
            return at + "coordinates";
        if (a.get_atomnum(i) != b.get_atomnum(i) || a.get_atom_symbol(i) != b.get_atom_symbol(i))
            return at + "element";
        const int ta[7] = {a.get_type(i),      a.get_tkf_type(i),  a.get_mm3_type(i),
                           a.get_mmff_type(i), a.get_opls_type(i), a.get_oplsua_type(i),
                           a.get_tclass(i)};
        const int tb[7] = {b.get_type(i),      b.get_tkf_type(i),  b.get_mm3_type(i),
                           b.get_mmff_type(i), b.get_opls_type(i), b.get_oplsua_type(i),
                           b.get_tclass(i)};
        for (int k = 0; k < 7; ++k)
            if (ta[k] != tb[k])
                return at + "type " + std::to_string(k) + ": " + std::to_string(ta[k]) +
                       " against " + std::to_string(tb[k]);
        if (a.get_flags(i) != b.get_flags(i) || a.get_formal_charge(i) != b.get_formal_charge(i) ||
            a.get_molecule(i) != b.get_molecule(i) || a.get_use(i) != b.get_use(i) ||
            a.get_atomwt(i) != b.get_atomwt(i) || a.get_radius(i) != b.get_radius(i) ||
            a.get_charge(i) != b.get_charge(i))
            return at + "flags, charge, molecule, use, weight or radius";
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (a.get_iat(i, s) != b.get_iat(i, s) || a.get_bo(i, s) != b.get_bo(i, s))
                return at + "neighbour slot " + std::to_string(s) + ": " +
                       std::to_string(a.get_iat(i, s)) + " (" + std::to_string(a.get_bo(i, s)) +
                       ") against " + std::to_string(b.get_iat(i, s)) + " (" +
                       std::to_string(b.get_bo(i, s)) + ")";
    }
    if (a.get_nbond() != b.get_nbond())
        return std::to_string(a.get_nbond()) + " listed bonds against " +
               std::to_string(b.get_nbond());
    for (int k = 0; k < a.get_nbond(); ++k) {
        const BondList p = a.get_bond(k), q = b.get_bond(k);
        if (p.ia1 != q.ia1 || p.ia2 != q.ia2 || p.ibo != q.ibo)
            return "listed bond " + std::to_string(k);
    }
    if (a.center() != b.center() || a.get_xrange() != b.get_xrange())
        return "view box";
    // The ring lists, in the search's order, and why a search stopped.
    const Rings& ra = *a.rings;
    const Rings& rb = *b.rings;
    if (ra.get_nring3() != rb.get_nring3() || ra.get_nring4() != rb.get_nring4() ||
        ra.get_nring5() != rb.get_nring5() || ra.get_nring6() != rb.get_nring6())
        return "ring counts";
    for (int k = 0; k < ra.get_nring5() + ra.get_nring6(); ++k) {
        int p[6] = {}, q[6] = {};
        const bool five = k < ra.get_nring5();
        five ? ra.get_ring5(k, p) : ra.get_ring6(k - ra.get_nring5(), p);
        five ? rb.get_ring5(k, q) : rb.get_ring6(k - ra.get_nring5(), q);
        if (!std::equal(p, p + 6, q))
            return "ring " + std::to_string(k);
    }
    if (ra.limited() != rb.limited())
        return "ring search limit";
    // Each atom's rings of each size, in the order the queries find them.
    for (int i = 0; i < a.get_natom(); ++i)
        for (int size = 3; size <= 6; ++size) {
            const int count = ra.get_num_ring_size(i, size);
            if (count != rb.get_num_ring_size(i, size))
                return "atom " + std::to_string(i) + ": rings of " + std::to_string(size);
            for (int k = 0; k < count; ++k) {
                int p[6] = {}, q[6] = {};
                ra.get_rsize(i, size, k, p);
                rb.get_rsize(i, size, k, q);
                if (!std::equal(p, p + 6, q))
                    return "atom " + std::to_string(i) + ": ring " + std::to_string(k) + " of " +
                           std::to_string(size);
            }
        }
    return "";
}

}  // namespace

// A supercell tiled from its cell, with the cell's bonds carried to every
// image, is the structure that making every atom and perceiving the whole
// store gives, to the order of its ring lists: ionic, covalent-network,
// layered and molecular crystals, bonds across the cell edge (dropped at
// the supercell's edge), a triclinic cell with hydrogens, repeats of one,
// no shifted copy, atoms too close for the bond orders, and molecules with
// rings (fused, aromatic for MMFF94 alone, a furan whose double bonds the
// greedy passes misplace) cut by the supercell's faces.
TEST(CifReader, TiledSupercellIsTheStructurePerceptionGives)
{
    struct Case {
        const char* file;
        int a, b, c;
        bool bonded;  // Na-Cl at 2.82 Å is beyond the sum of the radii
    };
    const Case cases[] = {
        {"nacl.cif", 3, 3, 3, false},
        {"calcite.cif", 2, 2, 2, true},
        {"molecular_p21c.cif", 3, 2, 2, true},
        {"molecular_p21c.cif", 1, 1, 1, true},
        {"quartz.cif", 2, 3, 2, true},
        {"graphite.cif", 3, 3, 2, true},
        {"rutile.cif", 2, 2, 3, true},
        {"diamond_origin1.cif", 2, 2, 2, true},
        {"wurtzite_3decimals.cif", 2, 1, 3, true},
        {"triclinic_acetic_acid.cif", 3, 2, 2, true},
        {"triclinic_acetic_acid.cif", 1, 4, 1, true},
        {"triclinic_acetic_acid.cif", 3, 1, 0, true},
        {"too_close_carbonyl.cif", 2, 2, 2, true},
        {"triclinic_aromatics.cif", 2, 2, 2, true},
        {"triclinic_aromatics.cif", 3, 1, 2, true},
        {"triclinic_aromatics.cif", 1, 2, 1, true},
        {"triclinic_furans.cif", 2, 2, 2, true},
        {"triclinic_furans.cif", 1, 3, 1, true},
        {"calcite.cif", 1, 1, 3, true},
        {"nacl.cif", 4, 1, 1, false},
        // Networks wide enough to be made from a block of their cells: the
        // faces, the cells between and the axes too short to shorten.
        {"sic_zincblende.cif", 8, 8, 8, true},
        {"sic_zincblende.cif", 9, 2, 8, true},
        {"diamond_origin2.cif", 8, 1, 9, true},
        {"quartz.cif", 10, 10, 10, true},
        {"sodalite.cif", 6, 6, 6, true},
        {"fen4_model.cif", 12, 12, 12, true},
        {"rutile.cif", 9, 9, 12, true},
        {"wurtzite_3decimals.cif", 14, 12, 8, true},
        {"graphite.cif", 12, 12, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.a) + " x " +
                     std::to_string(c.b) + " x " + std::to_string(c.c));
        CifHub t;
        ASSERT_TRUE(t.read_cif(CifHub::crystal(c.file)));
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), c.a, c.b, c.c));
        ASSERT_GT(t.atom->get_natom(), 0);
        EXPECT_EQ(t.atom->get_nbond() > 0, c.bonded);
        CifHub ref;
        plain_supercell(t.cell, *ref.atom, c.a, c.b, c.c);
        EXPECT_EQ(store_difference(*t.atom, *ref.atom), "");
    }
}

// A supercell with partly occupied sites (the atoms drawn) has the bonds,
// orders, types and ring lists that a search over the whole store gives
// for the same atoms at the same places: CsSnCl3 with its Cl split over
// four sites of a quarter (the Cl of neighbouring sites both drawn are
// bonded), a mixed Cl/Br site (no bonds), and a unit cell alone.
TEST(CifReader, DrawnSupercellIsPerceivedAsAWholeStoreSearchDoes)
{
    struct Case {
        const char* file;
        int a, b, c;
        bool bonded;
    };
    for (const Case& c : {Case{"cssncl3_split.cif", 5, 4, 3, true},
                          Case{"disorder.cif", 3, 2, 2, false},
                          Case{"cssncl3_split.cif", 0, 0, 0, false}}) {
        SCOPED_TRACE(c.file + std::string(" ") + std::to_string(c.a));
        CifHub t;
        ASSERT_TRUE(t.read_cif(CifHub::crystal(c.file)));
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), c.a, c.b, c.c));
        const Atom& built = *t.atom;
        ASSERT_GT(built.get_natom(), 0);
        CifHub ref;
        Atom& whole = *ref.atom;
        whole.init();
        whole.increment_molecule();
        for (int i = 0; i < built.get_natom(); ++i)
            whole.make_atom(built.get_atom_symbol(i), built.get_x(i), built.get_y(i),
                            built.get_z(i));
        ASSERT_EQ(whole.get_natom(), built.get_natom());
        whole.mopaco(0, whole.get_natom());
        whole.typer->type();
        whole.generate_bonds();
        EXPECT_EQ(whole.get_nbond() > 0, c.bonded);
        for (int i = 0; i < built.get_natom(); ++i) {
            SCOPED_TRACE("atom " + std::to_string(i));
            EXPECT_EQ(built.get_type(i), whole.get_type(i));
            EXPECT_EQ(built.get_mmff_type(i), whole.get_mmff_type(i));
            EXPECT_EQ(built.get_flags(i), whole.get_flags(i));
            for (int k = 0; k < MAXNEIGHBOURS; ++k) {
                ASSERT_EQ(built.get_iat(i, k), whole.get_iat(i, k)) << "slot " << k;
                ASSERT_EQ(built.get_bo(i, k), whole.get_bo(i, k)) << "slot " << k;
            }
        }
        ASSERT_EQ(built.get_nbond(), whole.get_nbond());
        EXPECT_EQ(built.rings->get_nring3() + built.rings->get_nring4(),
                  whole.rings->get_nring3() + whole.rings->get_nring4());
    }
}

// Built again in the store that holds a larger supercell built before (as
// "Build Cell" twice does), the supercell is the one a fresh store gets:
// nothing of the larger one is left in the room past the new atoms.
TEST(CifReader, SupercellBuiltAgainInTheSameStoreIsTheFreshOne)
{
    for (const char* file : {"calcite.cif", "triclinic_aromatics.cif", "nacl.cif"}) {
        SCOPED_TRACE(file);
        CifHub t;
        ASSERT_TRUE(t.read_cif(CifHub::crystal(file)));
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 3, 3, 2));
        const int before = t.atom->get_natom();
        ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 2, 1, 2));
        ASSERT_LT(t.atom->get_natom(), before);
        CifHub ref;
        plain_supercell(t.cell, *ref.atom, 2, 1, 2);
        EXPECT_EQ(store_difference(*t.atom, *ref.atom), "");
    }
}

// Acetic acid in 3 x 2 x 2 triclinic cells: 24 molecules of 7 bonds, one
// of them C=O; the C-C bond of the molecules that cross the a edge of the
// last cell in a (2 orientations x 2 x 2 cells) has no partner and is gone.
TEST(CifReader, TiledMoleculesLoseOnlyTheBondsLeavingTheSupercell)
{
    CifHub t;
    ASSERT_TRUE(t.read_cif(CifHub::crystal("triclinic_acetic_acid.cif")));
    ASSERT_TRUE(t.cell.buildSuperCell(t.atom.get(), 3, 2, 2));
    ASSERT_EQ(t.atom->get_natom(), 16 * 12);
    int doubles = 0, cc = 0;
    for (int k = 0; k < t.atom->get_nbond(); ++k) {
        const BondList b = t.atom->get_bond(k);
        doubles += b.ibo == 2;
        cc += t.atom->get_atomnum(b.ia1) == 6 && t.atom->get_atomnum(b.ia2) == 6;
    }
    EXPECT_EQ(t.atom->get_nbond(), 24 * 7 - 8);
    EXPECT_EQ(doubles, 24);
    EXPECT_EQ(cc, 24 - 8);
}
