// Tinker XYZ files: a count line with the title, then one line per atom with
// its number, name, coordinates, type and the numbers of its neighbours.
// Blocks written one after another make a multi-structure file.
#include "formats/files.h"

#include "formats/kekule.h"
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
    // AMBER type names may begin with a digit ("2C", "3C"): it is left out.
    size_t from = 0;
    while (from < name.size() && std::isdigit(static_cast<unsigned char>(name[from])))
        ++from;
    size_t n = from;
    while (n < name.size() && std::isalpha(static_cast<unsigned char>(name[n])))
        ++n;
    const std::string letters = name.substr(from, n - from);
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
        // A capital that is no element before the element ("XC").
        if (r.one.empty() && r.two.empty())
            return reading_of_name(letters.substr(1));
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

bool is_metal_atom(const Atom& a, int i) { return a.get_tkf_type(i) >= 300; }
// Neighbours that take no part in bond orders: metals and lone pairs.
bool no_order_partner(const Atom& a, int j)
{
    return is_metal_atom(a, j) || a.get_atomnum(j) == 104 || a.get_tkf_type(j) == 20;
}

// The neighbours of atom i other than metals and lone pairs, and the valence
// their bonds use.
int nonmetal_degree(const Atom& a, int i)
{
    int n = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = a.get_iat(i, s);
        n += j >= 0 && !no_order_partner(a, j) ? 1 : 0;
    }
    return n;
}
int used_valence(const Atom& a, int i)
{
    int v = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = a.get_iat(i, s);
        if (j >= 0 && !no_order_partner(a, j) && a.get_bo(i, s) != 9)
            v += a.get_bo(i, s);
    }
    return v;
}

// The valence an atom with this many neighbours takes: the lowest of its
// element's usual valences that its neighbours fit in; 0 for an element
// whose bonds get no orders (metals, noble gases).
int valence_for(int z, int degree, int charge)
{
    switch (z) {
    case 1: case 9: case 17: case 35: case 53: return 1;
    case 5: return 3;
    case 6: case 14: return 4;
    case 7: return 3 + charge;
    case 8: return 2 + charge;
    case 15: case 33: return degree <= 3 ? 3 : 5;
    case 16: case 34: return degree <= 2 ? 2 + charge : degree == 3 ? 4 : 6;
    default: return 0;
    }
}

// The valence atom i still lacks, with the formal charges given so far.
int deficit(const Atom& a, int i)
{
    if (no_order_partner(a, i))
        return 0;
    const int v = valence_for(a.get_atomnum(i), nonmetal_degree(a, i), a.get_formal_charge(i));
    return std::max(0, v - used_valence(a, i));
}

bool terminal(const Atom& a, int j) { return nonmetal_degree(a, j) == 1; }

// Bond orders and formal charges of atoms istart .. ifinish - 1 from their
// bonds alone, every bond made single: ammonium, nitro and N-oxide nitrogens
// are cations; hypervalent sulfur and phosphorus take double bonds to their
// terminal oxygens and sulfurs; atoms two short of their valence take triple
// bonds to each other (nitriles, alkynes) or double bonds to two neighbours
// (allenes, ketenes, carbon dioxide); the rest one double bond each, as one
// Kekule structure, or to an amine-like nitrogen that becomes a cation;
// terminal oxygens and sulfurs still short are anions.
void orders_from_bonds(Atom& a, int istart, int ifinish)
{
    auto neighbours = [&a](int i) {
        std::vector<int> out;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(i, s);
            if (j >= 0 && !no_order_partner(a, j) && a.get_bo(i, s) != 9)
                out.push_back(j);
        }
        return out;
    };
    for (int i = istart; i < ifinish; ++i) {
        if (a.get_atomnum(i) != 7 || a.get_formal_charge(i) != 0 || is_metal_atom(a, i))
            continue;
        const std::vector<int> nb = neighbours(i);
        bool oxide = false;
        for (int j : nb)
            oxide = oxide || (a.get_atomnum(j) == 8 && terminal(a, j));
        if (nb.size() == 4 || (nb.size() == 3 && oxide))
            a.set_formal_charge(i, 1);
    }
    for (int i = istart; i < ifinish; ++i) {
        const int z = a.get_atomnum(i);
        if (z != 15 && z != 16 && z != 33 && z != 34)
            continue;
        for (int j : neighbours(i)) {
            const int zj = a.get_atomnum(j);
            if (deficit(a, i) > 0 && (zj == 8 || zj == 16) && terminal(a, j) && deficit(a, j) > 0 &&
                nonmetal_degree(a, i) >= (z == 15 || z == 33 ? 4 : 3))
                a.make_bond(i, j, 1);
        }
    }
    // Triple bonds, first where an atom has one partner that can take one.
    for (bool changed = true; changed;) {
        changed = false;
        for (bool forcedOnly : {true, false}) {
            for (int i = istart; i < ifinish && !changed; ++i) {
                if (deficit(a, i) < 2)
                    continue;
                std::vector<int> partners;
                for (int j : neighbours(i))
                    if (deficit(a, j) >= 2)
                        partners.push_back(j);
                if (partners.empty() || (forcedOnly && partners.size() != 1))
                    continue;
                a.make_bond(i, partners[0], 2);
                changed = true;
            }
            if (changed)
                break;
        }
    }
    for (int i = istart; i < ifinish; ++i) {
        if (deficit(a, i) < 2)
            continue;
        for (int j : neighbours(i))
            if (deficit(a, i) > 0 && deficit(a, j) > 0 && a.bond_order(i, j) == 1)
                a.make_bond(i, j, 1);
    }
    std::vector<kekule::AromaticBond> open;
    for (int i = istart; i < ifinish; ++i)
        if (deficit(a, i) > 0)
            for (int j : neighbours(i))
                if (j > i && deficit(a, j) > 0 && a.bond_order(i, j) == 1)
                    open.push_back({i, j});
    std::vector<int> formal(static_cast<size_t>(a.get_natom()), 0);
    for (int i = istart; i < ifinish; ++i)
        formal[i] = a.get_formal_charge(i);
    kekule::assign(a, open, formal);
    // An atom still one short next to an amine-like nitrogen takes a double
    // bond to it, the nitrogen a positive charge (amidinium, guanidinium and
    // imidazolium ions, protonated imines).
    for (int i = istart; i < ifinish; ++i) {
        if (deficit(a, i) != 1 || (a.get_atomnum(i) != 6 && a.get_atomnum(i) != 7))
            continue;
        for (int j : neighbours(i))
            if (a.get_atomnum(j) == 7 && a.get_formal_charge(j) == 0 && nonmetal_degree(a, j) == 3 &&
                used_valence(a, j) == 3 && a.bond_order(i, j) == 1) {
                a.set_formal_charge(j, 1);
                a.make_bond(i, j, 1);
                break;
            }
    }
    for (int i = istart; i < ifinish; ++i) {
        const int z = a.get_atomnum(i);
        if ((z == 8 || z == 16) && terminal(a, i) && deficit(a, i) == 1)
            a.set_formal_charge(i, -1);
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
    // Where the text begins (past a byte-order mark), to read it again from.
    const std::streampos start = in->tellg();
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
        in->seekg(start);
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
    in->seekg(start);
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
    if (bonds.empty()) {
        atom->mopaco(offset, atom->get_natom());
    } else {
        // The file's connections are the bonds, and their orders follow
        // from them alone.
        for (const auto& [p, q] : bonds) {
            if (storeOf[p] < 0 || storeOf[q] < 0)
                continue;
            if (!records::file_bond(*atom, offset, storeOf[p], storeOf[q], 1, 0, problems)) {
                problems.report(path);
                return false;
            }
        }
        orders_from_bonds(*atom, offset, atom->get_natom());
    }
    if (extraSites > 0)
        problems.note(QStringLiteral("%1 extra site(s) of a water model (such as TIP4P's M) carry "
                                     "no atom and were left out")
                          .arg(extraSites));
    problems.report(path);
    return true;
}
