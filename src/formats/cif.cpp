// The CIF reader: one data block into the unit cell (cell, space group,
// symmetry operators, the asymmetric unit), with the operators taken from
// the space-group catalogue when the block lists none; the unit cell then
// places the asymmetric unit in the store.
#include "formats/files.h"

#include "crystal/cifsyntax.h"
#include "crystal/symops.h"
#include "crystal/unitCell.h"
#include "formats/textfile.h"
#include "model/elements.h"
#include "model/ftrim.h"
#include "model/prompt.h"

#include <QStringList>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>

namespace {

const QString kTitle = QStringLiteral("CIF File Reader");

// The operators of the first catalogue record with exactly this Hall symbol.
// The catalogue is read as the text it is compiled to: no strings are made
// of it before a CIF block asks.
std::vector<std::string> catalogue_operators(const std::string& hall)
{
    std::vector<std::string> out;
    int p = 0;
    while (p < symops_size) {
        const char* num = symops_text[p++];
        if (!*num)
            break;
        const int n = std::atoi(num);
        const char* h = p < symops_size ? symops_text[p++] : "";
        if (hall == h) {
            ++p;
            while (p < symops_size && *symops_text[p])
                out.emplace_back(symops_text[p++]);
            break;
        }
        while (p < symops_size && *symops_text[p])
            ++p;
        ++p;
        if (n > 229)
            break;
    }
    return out;
}

// A name value (space-group symbols): the text after the tag without the
// line end, and without its quotes and anything after the closing quote.
std::string name_value(const std::string& rest)
{
    std::string t = textfile::trim(rest);
    if (!t.empty() && (t[0] == '\'' || t[0] == '"')) {
        const size_t close = t.find(t[0], 1);
        t = close == std::string::npos ? t.substr(1) : t.substr(1, close - 1);
        t = textfile::trim(t);
    }
    return t;
}

std::string without_blanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

std::string collapse_blanks(const std::string& s)
{
    std::string out;
    for (char c : textfile::trim(s)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool known_element(const std::string& symbol)
{
    if (symbol == "OH")
        return true;
    int atnum = 0, type = 0;
    double weight = 0;
    return get_element_data(symbol, atnum, weight, type) == 1 && atnum >= 1 && atnum <= 103;
}

// The element symbol of a label or type symbol: "O-H" is a hydroxide
// oxygen; else the leading two letters when they are an element (Cl1, Fe3+,
// CA1), or one (N12, O2-, and labels that add letters of their own to the
// element: Ob1, OW1, HN1); none for three letters or more.
std::string element_of(const std::string& text)
{
    if (text == "O-H")
        return "OH";
    // Three letters or more ("Wat1", "Sod2") are a name, not an element.
    size_t letters = 0;
    while (letters < text.size() && is_letter(text[letters]))
        ++letters;
    if (letters >= 3)
        return std::string();
    if (text.size() >= 2 && is_letter(text[0]) && is_letter(text[1])) {
        const std::string two = text.substr(0, 2);
        if (known_element(two) || !known_element(text.substr(0, 1)))
            return two;
    }
    if (!text.empty() && is_letter(text[0]))
        return text.substr(0, 1);
    return std::string();
}

// A cell in rhombohedral axes: three equal edges and three equal angles
// other than 90 degrees.
bool rhombohedral_axes(const UnitCell& cell)
{
    const double a = cell.getA(), b = cell.getB(), c = cell.getC();
    const double al = cell.getAlpha(), be = cell.getBeta(), ga = cell.getGamma();
    const double right = 1.5707963268;
    return a > 0 && std::fabs(a - b) < 1e-3 * a && std::fabs(a - c) < 1e-3 * a &&
           std::fabs(al - be) < 1e-4 && std::fabs(al - ga) < 1e-4 && std::fabs(al - right) > 1e-3;
}

bool starts_with(const std::string& s, const char* p)
{
    return s.compare(0, std::char_traits<char>::length(p), p) == 0;
}

struct Loop {
    std::vector<std::string> tags;  // lower case
    std::vector<std::string> values;
    bool incomplete = false;  // the values do not fill the last row
    int column(const char* tag) const
    {
        int at = -1;
        for (int k = 0; k < static_cast<int>(tags.size()); ++k)
            if (tags[k] == tag)
                at = k;
        return at;
    }
    int rows() const { return tags.empty() ? 0 : static_cast<int>(values.size() / tags.size()); }
    const std::string& value(int row, int col) const { return values[row * tags.size() + col]; }
};

}  // namespace

bool Finfo::read_cif_body(const std::string& path, int n)
{
    if (!unitCell) {
        prompt::warning(kTitle, QStringLiteral("Crystals cannot be read here: there is no unit cell."));
        return false;
    }
    std::ifstream file(textfile::qpath(path).toLocal8Bit().toStdString(), std::ios::binary);
    if (!file) {
        prompt::information(kTitle, QStringLiteral("Could not open CIF file."));
        return false;
    }
    const std::vector<std::string> lines = cif::read_lines(file);
    file.close();
    const std::vector<int> headers = cif::header_lines(lines);
    const int count = static_cast<int>(lines.size());

    // The block: structure 1 from the top of the file (lines before its
    // header, a data_global block among them, belong to it), structure k
    // from the line after the k-th header; each up to the next header.
    int first = 0, last = count;
    if (n >= 2) {
        if (n > static_cast<int>(headers.size())) {
            prompt::warning(kTitle, QStringLiteral("The file holds no data block %1.").arg(n));
            return false;
        }
        first = headers[n - 1] + 1;
    }
    for (int h : headers)
        if (h >= first && (n >= 2 || h > (headers.empty() ? -1 : headers[0]))) {
            last = h;
            break;
        }

    unitCell->init();
    std::vector<std::string> symop;
    bool haveStructure = false;
    QStringList problems;
    std::vector<std::string> unknown;
    std::vector<std::string> far;  // fractional coordinates beyond any cell
    struct Site {
        std::string name;
        std::array<double, 3> f;
        double occupancy;
    };
    std::vector<Site> placed;  // the atoms given to the unit cell
    std::string hallFromFile;
    bool macromolecular = false;  // mmCIF (PDBx) tags: _atom_site.Cartn_x ...

    bool numberGiven = false;  // the block gives the International Tables number
    auto set_number = [&](const std::string& tag, const std::string& rest) {
        const std::vector<std::string> v = cif::values(rest);
        const double x = v.empty() ? 0.0 : cif::number(v[0]);
        const double toRad = 0.0174532925;
        if (tag == "_space_group_it_number" || tag == "_symmetry_int_tables_number") {
            unitCell->setSpaceGroupNum(static_cast<int>(x));
            numberGiven = x >= 1 && x <= 230 && x == std::floor(x);
        }
        else if (tag == "_cell_angle_alpha")
            unitCell->setAlpha(x * toRad);
        else if (tag == "_cell_angle_beta")
            unitCell->setBeta(x * toRad);
        else if (tag == "_cell_angle_gamma")
            unitCell->setGamma(x * toRad);
        else if (tag == "_cell_length_a")
            unitCell->setA(x);
        else if (tag == "_cell_length_b")
            unitCell->setB(x);
        else if (tag == "_cell_length_c")
            unitCell->setC(x);
    };

    auto read_atoms = [&](const Loop& loop) {
        haveStructure = true;
        const int label = loop.column("_atom_site_label");
        const int type = loop.column("_atom_site_type_symbol");
        const int fx = loop.column("_atom_site_fract_x"), fy = loop.column("_atom_site_fract_y"),
                  fz = loop.column("_atom_site_fract_z");
        const int occ = loop.column("_atom_site_occupancy");
        if (fx < 0 || fy < 0 || fz < 0) {
            QStringList missing;
            for (auto [c, t] : {std::pair<int, const char*>{fx, "_atom_site_fract_x"},
                                {fy, "_atom_site_fract_y"}, {fz, "_atom_site_fract_z"}})
                if (c < 0)
                    missing << QLatin1String(t);
            problems << QStringLiteral("The atom table has no fractional coordinates (%1 missing); "
                                       "no atom was read.")
                            .arg(missing.join(QStringLiteral(", ")));
            return;
        }
        for (int r = 0; r < loop.rows(); ++r) {
            std::string text;
            if (type >= 0)
                text = loop.value(r, type);
            if ((text.empty() || text == "?" || text == ".") && label >= 0)
                text = loop.value(r, label);
            const std::string symbol = element_of(text);
            // The row is named by its label in the message.
            const std::string name = label >= 0 ? loop.value(r, label) : text;
            if (symbol.empty()) {
                unknown.push_back(name);
                continue;
            }
            if (!known_element(symbol)) {
                unknown.push_back(name);
                continue;
            }
            const double fxv = cif::number(loop.value(r, fx)), fyv = cif::number(loop.value(r, fy)),
                         fzv = cif::number(loop.value(r, fz));
            if (std::fabs(fxv) > 1000.0 || std::fabs(fyv) > 1000.0 || std::fabs(fzv) > 1000.0) {
                far.push_back(name);
                continue;
            }
            double o = 1.0;
            if (occ >= 0) {
                bool ok = false;
                const double v = cif::number(loop.value(r, occ), &ok);
                if (ok)
                    o = v;
            }
            unitCell->make_cifAtom(symbol, fxv, fyv, fzv, o);
            placed.push_back({name, {fxv, fyv, fzv}, o});
        }
        if (loop.incomplete)
            problems << QStringLiteral("The last row of the atom table is incomplete and was left "
                                       "out.");
    };

    int i = first;
    while (i < last) {
        const std::string& raw = lines[i];
        if (cif::opens_text_field(raw)) {
            // A text field is one value of its tag: nothing in it is read.
            for (++i; i < last && !cif::opens_text_field(lines[i]); ++i) {
            }
            ++i;
            continue;
        }
        const std::string t = textfile::trim(ftrim(raw));
        const std::string lt = cif::lower(t);
        if (starts_with(lt, "loop_")) {
            Loop loop;
            ++i;
            // The header: the tags, one a line, blank lines between them
            // passed over. A tag with its value on its line is a data item
            // after the loop, not one of its tags.
            while (i < last) {
                const std::string tl = textfile::trim(lines[i]);
                if (tl.empty()) {
                    ++i;
                    continue;
                }
                if (tl[0] != '_')
                    break;
                const std::vector<std::string> words = cif::values(tl);
                if (words.size() > 1)
                    break;
                loop.tags.push_back(cif::lower(words.front()));
                ++i;
            }
            // Values run over as many lines as they need, blank lines among
            // them; a tag, a new loop or a new block closes the table.
            while (i < last) {
                const std::string& line = lines[i];
                if (cif::opens_text_field(line)) {
                    std::string field = line.substr(1);
                    for (++i; i < last && !cif::opens_text_field(lines[i]); ++i)
                        field += "\n" + lines[i];
                    ++i;
                    loop.values.push_back(field);
                    continue;
                }
                const std::string tl = textfile::trim(line);
                const std::string ll = cif::lower(tl);
                if (tl.empty() || tl[0] == '#') {
                    ++i;
                    continue;
                }
                if (tl[0] == '_' || starts_with(ll, "loop_") || starts_with(ll, "data_"))
                    break;
                for (const std::string& v : cif::values(tl))
                    loop.values.push_back(v);
                ++i;
            }
            if (!loop.tags.empty() && loop.values.size() % loop.tags.size() != 0) {
                loop.incomplete = true;
                loop.values.resize(loop.values.size() - loop.values.size() % loop.tags.size());
            }
            int opCol = loop.column("_space_group_symop_operation_xyz");
            if (opCol < 0)
                opCol = loop.column("_symmetry_equiv_pos_as_xyz");
            if (opCol >= 0) {
                symop.clear();
                for (int r = 0; r < loop.rows(); ++r)
                    symop.push_back(loop.value(r, opCol));
                if (loop.incomplete)
                    problems << QStringLiteral("The last row of the symmetry operator table is "
                                               "incomplete and was left out.");
            }
            for (const std::string& tag : loop.tags)
                if (starts_with(tag, "_atom_site."))
                    macromolecular = true;
            if ((loop.column("_atom_site_label") >= 0 || loop.column("_atom_site_type_symbol") >= 0) &&
                !haveStructure)
                read_atoms(loop);
            continue;
        }
        if (!t.empty() && t[0] == '_') {
            const std::vector<std::string> v = cif::values(t);
            const std::string tag = cif::lower(v.front());
            const std::string rest = t.substr(v.front().size());
            set_number(tag, rest);
            if (starts_with(tag, "_atom_site.") || starts_with(tag, "_entry.") ||
                starts_with(tag, "_cell.") || starts_with(tag, "_symmetry."))
                macromolecular = true;
            if (tag == "_symmetry_space_group_name_hall" || tag == "_space_group_name_hall") {
                hallFromFile = name_value(rest);
                unitCell->setHallType(hallFromFile);
            } else if (tag == "_symmetry_space_group_name_h-m" ||
                       tag == "_space_group_name_h-m_alt") {
                unitCell->setHMType(name_value(rest));
            }
        }
        ++i;
    }

    if (macromolecular && !haveStructure) {
        unitCell->forget_crystal();
        prompt::warning(kTitle, QStringLiteral("This is a macromolecular CIF (mmCIF, PDBx) file; "
                                               "this CIF dialect is not read. Read the structure "
                                               "from its PDB file instead."));
        return false;
    }
    if (!unknown.empty()) {
        QStringList names;
        for (const std::string& u : unknown)
            names << QString::fromStdString(u);
        problems << QStringLiteral("No element is known for %1; these atoms were left out.")
                        .arg(names.join(QStringLiteral(", ")));
    }
    if (!far.empty()) {
        QStringList names;
        for (const std::string& u : far)
            names << QString::fromStdString(u);
        problems << QStringLiteral("The fractional coordinates of %1 lie far outside the cell; "
                                   "these atoms were left out.")
                        .arg(names.join(QStringLiteral(", ")));
    }
    if (!haveStructure)
        problems << QStringLiteral("The data block holds no atom table (_atom_site_label).");
    {
        // Disorder: sites partly occupied or sharing a position with
        // another; the cell gets one atom drawn for each such position.
        QStringList disordered;
        for (size_t k = 0; k < placed.size(); ++k) {
            bool shared = placed[k].occupancy < 0.99;
            for (size_t m = 0; m < placed.size() && !shared; ++m) {
                if (m == k)
                    continue;
                bool same = true;
                for (int c = 0; c < 3; ++c)
                    same = same && std::fabs(placed[k].f[c] - placed[m].f[c]) < 0.01;
                shared = same;
            }
            if (shared)
                disordered << QString::fromStdString(placed[k].name);
        }
        if (!disordered.isEmpty())
            problems << QStringLiteral("The sites %1 are disordered (partly occupied or sharing a "
                                       "position); the cell holds one atom drawn for each such "
                                       "position, and the others were left out.")
                            .arg(disordered.join(QStringLiteral(", ")));
    }

    std::string tried = unitCell->getHMName();
    if (symop.empty()) {
        const std::string name = without_blanks(unitCell->getHMName());
        const bool rhombohedral = rhombohedral_axes(*unitCell);
        const int spaceGroupNumber = unitCell->getSpaceGroupNum();
        std::string hall;
        if (!name.empty()) {
            hall = unitCell->HM_to_Hall(name);
            // A short monoclinic name stands for its standard setting, a
            // name of two origins for the first (as the International
            // Tables list them), a rhombohedral one for the axes of its
            // cell: rhombohedral when the edges and angles are, else
            // hexagonal.
            for (const char* suffix : {":b", ":b1", ":1", rhombohedral ? ":R" : ":H"})
                if (hall.empty() && name.find(':') == std::string::npos)
                    hall = unitCell->HM_to_Hall(name + suffix);
        }
        if (hall.empty() && name.empty() && hallFromFile.empty() && numberGiven) {
            // Only the number: the group's first setting, its standard one
            // (rhombohedral groups by the axes of the cell).
            for (const Table6& row : t6) {
                if (row.itnum != spaceGroupNumber)
                    continue;
                const std::string hm = row.hmname;
                const size_t colon = hm.find(':');
                const std::string suffix = colon == std::string::npos ? "" : hm.substr(colon);
                if ((suffix == ":R" && !rhombohedral) || (suffix == ":H" && rhombohedral))
                    continue;
                hall = row.hall_name;
                unitCell->setHMType(hm);
                unitCell->setHallType(hall);
                break;
            }
        }
        if (!hall.empty())
            symop = catalogue_operators(hall);
        if (symop.empty() && !hallFromFile.empty()) {
            const std::string h = collapse_blanks(hallFromFile);
            symop = catalogue_operators(h);
            if (!symop.empty())
                unitCell->setHallType(h);
        }
        if (tried.empty())
            tried = hallFromFile;
    }

    QString why;
    bool ok = true;
    if (symop.empty()) {
        problems << (tried.empty()
                         ? QStringLiteral("The file lists no symmetry operators and names no space "
                                          "group; the crystal cannot be built.")
                         : QStringLiteral("The file lists no symmetry operators and the space group "
                                          "\"%1\" is not in the space-group catalogue; the crystal "
                                          "cannot be built.")
                               .arg(QString::fromStdString(tried)));
        ok = false;
    } else if (!unitCell->cellIsPossible(&why)) {
        problems << why + QStringLiteral(" The crystal cannot be built.");
        ok = false;
    }
    if (!ok) {
        unitCell->forget_crystal();
    } else {
        unitCell->buildCifMatrices();
        unitCell->buildTransformMatrices(symop);
        unitCell->make_unit_cell(atom);
    }
    if (!problems.isEmpty())
        prompt::warning(kTitle, problems.join(QStringLiteral("\n")));
    return ok && unitCell->get_number_cifatoms() > 0;
}
