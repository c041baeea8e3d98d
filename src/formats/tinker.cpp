// Tinker XYZ files: a count line with the title, then one line per atom with
// its number, name, coordinates, type and the numbers of its neighbours.
// Blocks written one after another make a multi-structure file.
#include "formats/files.h"

#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/field.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace tf = textfile;

namespace {

// Everything of the count line after the count, without surrounding blanks.
std::string title_of(const std::string& line)
{
    const std::string t = tf::trim(line);
    const size_t e = t.find_first_of(" \t");
    return e == std::string::npos ? std::string() : tf::trim(t.substr(e));
}

bool is_element(const std::string& symbol)
{
    return !symbol.empty() && get_element_number(symbol) > 0 && symbol != "LP";
}

// What an atom name can stand for. Tinker itself takes the element from the
// type number through its parameter file, and writes the parameter file's
// names (CA, CT, HC, OW, CL ...) or element symbols. A name written as an
// element symbol (C, Cl, Ca) is that element. An all-capital name stands for
// the element of its first letter or, where its first two letters make one
// (CL, CA, NA, HG), that element: `one` and `two` then both hold a symbol,
// and the type number decides (see resolve_names). Digits and signs after
// the letters are left out.
struct NameReading {
    std::string one, two;
    bool lonePair = false;
    bool extraSite = false;  // a massless site of a water model (TIP4P M)
    bool ambiguous() const { return !one.empty() && !two.empty(); }
    std::string sure() const { return two.empty() ? one : (one.empty() ? two : std::string()); }
};

NameReading reading_of_name(const std::string& name)
{
    NameReading r;
    size_t n = 0;
    while (n < name.size() && std::isalpha(static_cast<unsigned char>(name[n])))
        ++n;
    const std::string letters = name.substr(0, n);
    if (letters.empty() || !std::isupper(static_cast<unsigned char>(letters[0])))
        return r;
    std::string upper = letters;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "LP") {
        r.lonePair = true;
        return r;
    }
    if (upper == "M" || upper == "MW" || upper == "EP" || upper == "EPW") {
        r.extraSite = true;
        return r;
    }
    if (is_element(letters)) {
        r.one = letters;
        return r;
    }
    bool capitals = true;
    for (char c : letters)
        capitals = capitals && std::isupper(static_cast<unsigned char>(c));
    if (!capitals)
        return r;
    const std::string first = letters.substr(0, 1);
    if (is_element(first))
        r.one = first;
    if (letters.size() >= 2) {
        std::string pair = letters.substr(0, 2);
        pair[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(pair[1])));
        if (is_element(pair))
            r.two = pair;
    }
    return r;
}

bool halogen(const std::string& symbol) { return symbol == "Cl" || symbol == "Br"; }

// The elements of the atoms whose names can stand for two elements. Atoms
// of one type number are one element: a type some atom names without doubt
// (CL beside Cl of the same type) is that element. Otherwise the type's
// bonds decide: a type with an atom of two or more bonds is the first
// letter's element (CL, CA, NA of a lipid or protein), a type whose atoms
// have no bonds is the two-letter element (Cl-, Ca2+, Na+ ions), and a type
// of one bond is chlorine or bromine for CL and BR and the first letter's
// element otherwise. A file that lists no bonds at all keeps the names'
// customary reading: CL and BR the halogens, other names their first letter.
void resolve_names(const std::vector<NameReading>& names, const std::vector<int>& types,
                   const std::vector<int>& bondCounts, bool anyBonds,
                   std::vector<std::string>& symbols)
{
    std::map<int, std::set<std::string>> sureOfType;
    std::map<int, int> mostBondsOfType;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string s = names[i].sure();
        if (!s.empty())
            sureOfType[types[i]].insert(s);
        int& m = mostBondsOfType[types[i]];
        m = std::max(m, bondCounts[i]);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const NameReading& r = names[i];
        if (!r.ambiguous()) {
            symbols[i] = r.sure();
            continue;
        }
        const auto known = sureOfType.find(types[i]);
        if (known != sureOfType.end() && known->second.size() == 1 &&
            (known->second.count(r.one) || known->second.count(r.two))) {
            symbols[i] = *known->second.begin();
            continue;
        }
        if (!anyBonds) {
            symbols[i] = halogen(r.two) ? r.two : r.one;
            continue;
        }
        const int most = mostBondsOfType[types[i]];
        if (most >= 2)
            symbols[i] = r.one;
        else if (most == 0)
            symbols[i] = r.two;
        else
            symbols[i] = halogen(r.two) ? r.two : r.one;
    }
}

// Whether the words of a line are those of an atom line: number, name,
// three coordinates and a type.
bool atom_words(const std::vector<std::string>& w)
{
    double v = 0;
    int n = 0;
    return w.size() >= 6 && tf::to_int(w[0], n) && tf::to_double(w[2], v) &&
           tf::to_double(w[3], v) && tf::to_double(w[4], v) && tf::to_int(w[5], n);
}

// The atom type of the given field as the store keeps it.
int type_of_field(const Atom& a, int i, int field)
{
    switch (field) {
    case 1: return a.get_tkf_type(i);
    case 3: return a.get_mm3_type(i);
    case 7: return a.get_mmff_type(i);
    case 8: return a.get_oplsua_type(i);
    case 9: return a.get_opls_type(i);
    default: return a.get_type(i);
    }
}

}  // namespace

namespace records {

bool tinker_box_line(const std::string& line)
{
    Tokenizer tok;
    tok.set(line);
    const std::vector<std::string> w = tok.split();
    if (w.size() != 6)
        return false;
    for (const std::string& s : w) {
        double v = 0;
        if (!tf::to_double(s, v))
            return false;
    }
    return true;
}

bool tinker_atom_line(const std::string& line)
{
    Tokenizer tok;
    tok.set(line);
    return atom_words(tok.split());
}

std::vector<TinkerBlock> tinker_blocks(std::istream& in, int stopAfter)
{
    std::vector<TinkerBlock> out;
    Lines lines(in);
    std::string line;
    while (lines.next(line)) {
        int n = 0;
        if (!tf::to_int(tf::first_word(line), n) || n <= 0 || tinker_atom_line(line))
            continue;
        TinkerBlock b{lines.number(), n, title_of(line), false};
        int skip = n;
        if (lines.next(line)) {
            if (tinker_box_line(line))
                b.box = true;
            else
                --skip;
        }
        out.push_back(b);
        if (stopAfter > 0 && static_cast<int>(out.size()) >= stopAfter)
            break;
        for (int i = 0; i < skip && lines.next(line); ++i) {
        }
    }
    return out;
}

}  // namespace records

bool Finfo::write_tinker(const std::string& path)
{
    // Lone pairs and holes are not written, and no atom lists them. The type
    // column holds the types of the current field, whatever field the store's
    // working types were last set for.
    const records::Numbering num = records::number_atoms(*atom, false);
    const int field = ffield ? ffield->get_type() : 0;
    // Tinker's f12.6, with a blank kept before coordinates too wide for it.
    auto coordinate = [](double v) { return tf::pad_left(tf::fixed_plain(v, 6), 12); };
    std::ostringstream out;
    out << tf::right(static_cast<long>(num.atoms.size()), 6) << "  " << atom->get_struct_title()
        << '\n';
    for (int i : num.atoms) {
        out << tf::right(num.of(i), 6) << tf::pad_left(get_element_name(atom->get_atomnum(i)), 3)
            << coordinate(atom->get_x(i)) << coordinate(atom->get_y(i))
            << coordinate(atom->get_z(i)) << tf::integer(type_of_field(*atom, i, field), 9);
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j < 0 || atom->get_bo(i, s) == 9 || num.of(j) == 0)
                continue;
            out << tf::integer(num.of(j), 6);
        }
        out << '\n';
    }
    return save_text(path, out.str());
}

bool Finfo::read_tinker_body(const std::string& path, int nth)
{
    auto in = open_input(path);
    if (!in)
        return false;
    records::Problems problems;
    if (nth < 1)
        nth = 1;
    {
        // The file begins with a count line; without one the blocks cannot
        // be told apart from their atom lines.
        records::Lines first(*in);
        std::string line;
        while (first.next(line) && tf::trim(line).empty()) {
        }
        int n = 0;
        if (!tf::trim(line).empty() &&
            (!tf::to_int(tf::first_word(line), n) || n <= 0 || records::tinker_atom_line(line)))
            return problems.fail(path, records::at_line(first.number(),
                                                        QStringLiteral("\"%1\" is not an atom count")
                                                            .arg(QString::fromStdString(tf::trim(line)))));
        in->clear();
        in->seekg(0);
    }
    const auto blocks = records::tinker_blocks(*in, nth);
    if (static_cast<int>(blocks.size()) < nth) {
        return problems.fail(path, nth > 1 ? QStringLiteral("the file holds %1 structures, not %2")
                                                 .arg(blocks.size())
                                                 .arg(nth)
                                           : QStringLiteral("the file holds no structure"));
    }
    const records::TinkerBlock& b = blocks.back();
    in->clear();
    in->seekg(0);
    records::Lines lines(*in);
    std::string line;
    while (lines.number() < b.line && lines.next(line)) {
    }
    if (b.box)
        lines.next(line);

    // The whole block first: it adds its atoms only when every line gives one.
    struct Row {
        int number, type, line;
        NameReading name;
        double x, y, z;
        std::vector<int> neighbours;
    };
    std::vector<Row> rows;
    Tokenizer tok;
    for (int i = 0; i < b.count; ++i) {
        if (!lines.next(line))
            return problems.fail(path, QStringLiteral("the file ends after %1 of the %2 atoms of "
                                                      "the structure at line %3")
                                           .arg(i)
                                           .arg(b.count)
                                           .arg(b.line));
        tok.set(line);
        const std::vector<std::string> w = tok.split();
        Row r{i + 1, 0, lines.number(), NameReading(), 0, 0, 0, {}};
        if (w.size() < 5 || !tf::to_double(w[2], r.x) || !tf::to_double(w[3], r.y) ||
            !tf::to_double(w[4], r.z))
            return problems.fail(path, records::at_line(lines.number(),
                                                        QStringLiteral("\"%1\" is no atom line")
                                                            .arg(QString::fromStdString(tf::trim(line)))));
        tf::to_int(w[0], r.number);
        if (w.size() > 5)
            tf::to_int(w[5], r.type);
        for (size_t k = 6; k < w.size(); ++k) {
            int j = 0;
            if (!tf::to_int(w[k], j))
                return problems.fail(path, records::at_line(lines.number(),
                                                            QStringLiteral("\"%1\" is no atom number")
                                                                .arg(QString::fromStdString(w[k]))));
            if (j > 0)
                r.neighbours.push_back(j);
        }
        r.name = reading_of_name(w[1]);
        if (r.name.one.empty() && r.name.two.empty() && !r.name.lonePair && !r.name.extraSite)
            return problems.fail(path, records::at_line(lines.number(),
                                                        QStringLiteral("\"%1\" names no element")
                                                            .arg(QString::fromStdString(w[1]))));
        rows.push_back(std::move(r));
    }

    // Neighbours are named by the atoms' numbers in the first column.
    std::map<int, int> rowOfNumber;
    for (size_t k = 0; k < rows.size(); ++k)
        if (!rowOfNumber.emplace(rows[k].number, static_cast<int>(k)).second)
            return problems.fail(path, records::at_line(rows[k].line,
                                                        QStringLiteral("atom number %1 is given twice")
                                                            .arg(rows[k].number)));
    std::set<std::pair<int, int>> bonds;  // rows, lower first
    for (size_t k = 0; k < rows.size(); ++k)
        for (int n : rows[k].neighbours) {
            const auto it = rowOfNumber.find(n);
            if (it == rowOfNumber.end())
                return problems.fail(path, records::at_line(rows[k].line,
                                                            QStringLiteral("atom %1 is bonded to atom %2, "
                                                                           "which the structure does not hold")
                                                                .arg(rows[k].number)
                                                                .arg(n)));
            if (it->second != static_cast<int>(k))
                bonds.insert({std::min<int>(k, it->second), std::max<int>(k, it->second)});
        }

    std::vector<NameReading> names;
    std::vector<int> types, bondCounts(rows.size(), 0);
    for (const Row& r : rows) {
        names.push_back(r.name);
        types.push_back(r.type);
    }
    for (const auto& [p, q] : bonds) {
        ++bondCounts[p];
        ++bondCounts[q];
    }
    std::vector<std::string> symbols(rows.size());
    resolve_names(names, types, bondCounts, !bonds.empty(), symbols);

    // Extra sites carry no atom of the program: they are left out, and so
    // are their bonds.
    const int offset = atom->get_natom();
    std::vector<int> storeOf(rows.size(), -1);
    int extraSites = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Row& r = rows[k];
        if (r.name.extraSite) {
            ++extraSites;
            continue;
        }
        const int before = atom->get_natom();
        if (r.name.lonePair)
            atom->make_typed_atom(20, 1, r.x, r.y, r.z, "LP");
        else
            atom->make_atom(symbols[k], r.x, r.y, r.z);
        if (atom->get_natom() > before)
            storeOf[k] = before;
    }
    atom->set_struct_title(b.title);
    atom->mopaco(offset, atom->get_natom());
    if (!bonds.empty()) {
        // The file's connections are the bonds; the distances give only the
        // orders of those bonds they find too.
        std::set<std::pair<int, int>> listed;
        for (const auto& [p, q] : bonds)
            if (storeOf[p] >= 0 && storeOf[q] >= 0)
                listed.insert({storeOf[p], storeOf[q]});
        std::vector<std::pair<int, int>> unlisted;
        for (int i = offset; i < atom->get_natom(); ++i)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = atom->get_iat(i, s);
                if (j > i && !listed.count({i, j}))
                    unlisted.push_back({i, j});
            }
        for (const auto& [i, j] : unlisted)
            while (atom->bond_order(i, j) > 0)
                atom->delete_bond(i, j);
        for (const auto& [i, j] : listed)
            if (atom->bond_order(i, j) == 0 &&
                !records::file_bond(*atom, offset, i, j, 1, 0, problems)) {
                problems.report(path);
                return false;
            }
    }
    if (extraSites > 0)
        problems.note(QStringLiteral("%1 extra site(s) of a water model (such as TIP4P's M) carry "
                                     "no atom and were left out")
                          .arg(extraSites));
    problems.report(path);
    return true;
}
