// The Protein Data Bank format.
#include "formats/files.h"

#include "formats/pdborders.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/coordbonds.h"
#include "model/elements.h"
#include "model/prompt.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <sstream>
#include <tuple>

namespace tf = textfile;

namespace {

// Residue names numbered 1 to 37; 31 (UNK) stands for every other name.
const char* const PDB_Residue[37] = {
    "ALA", "ARG", "ASN", "ASP", "CYSH", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU", "LYS",
    "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL", "ASX", "GLX", "PCA", "HYP", "A",
    "C",   "G",   "T",   "U",   "UNK", "ACE", "FOR", "HOH", "DOD", "SO4", "PO4"};

constexpr int kMaxSerial = 99999;

bool is_element(const std::string& s)
{
    int z = 0, t = 0;
    double w = 0.0;
    return get_element_data(s, z, w, t) != 0;
}

// Columns [offset, offset + width) of a record, as far as the line reaches,
// read in place; and the same without blanks around it.
std::string_view column(std::string_view line, size_t offset, size_t width)
{
    return offset >= line.size() ? std::string_view() : line.substr(offset, width);
}

// (The blanks as isspace takes them in the "C" locale, as tf::trim_view
// does; inline here, where every atom record asks for a dozen fields.)
inline bool blank_char(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string_view field(std::string_view line, size_t offset, size_t width)
{
    if (offset >= line.size())
        return std::string_view();
    const char* b = line.data() + offset;
    const char* e = b + std::min(width, line.size() - offset);
    while (b < e && blank_char(*b))
        ++b;
    while (e > b && blank_char(e[-1]))
        --e;
    return std::string_view(b, static_cast<size_t>(e - b));
}

// A name of up to four characters as one number, for quick comparison.
constexpr unsigned name_code(std::string_view s)
{
    unsigned c = 0;
    for (size_t k = 0; k < 4; ++k)
        c = c << 8 | (k < s.size() ? static_cast<unsigned char>(s[k]) : 0u);
    return c;
}

// Residues of proteins and nucleic acids, whose atoms are all of one-letter
// elements.
bool standard_residue(std::string_view res)
{
    static const std::vector<unsigned> codes = [] {
        std::vector<unsigned> c;
        for (int k = 0; k < 37; ++k)
            if (k != 30 && k < 35)  // UNK, SO4, PO4 are not residues of a chain
                c.push_back(name_code(PDB_Residue[k]));
        for (const char* extra : {"DA", "DC", "DG", "DT", "DU", "DI", "I"})
            c.push_back(name_code(extra));
        return c;
    }();
    if (res.size() > 4 || res.find('\0') != std::string_view::npos)
        return false;
    return std::find(codes.begin(), codes.end(), name_code(res)) != codes.end();
}

// The element of columns 77-78, second letter lowered; empty when blank.
std::string element_columns(std::string_view line)
{
    if (line.size() < 77)
        return std::string();
    std::string e(field(line, 76, 2));
    if (e.size() == 2)
        e[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
    if (e == "D" || e == "T")  // deuterium and tritium are hydrogens
        e = "H";
    return e;
}

// The element from the atom-name field (columns 13-16) by the alignment
// rule: a two-letter element starts in column 13, a one-letter one in 14.
std::string element_from_name(std::string_view line, std::string_view residue)
{
    std::string field(column(line, 12, 4));
    field.resize(4, ' ');
    auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    auto one = [](char c) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return std::string(1, u == 'D' ? 'H' : u);
    };
    if (standard_residue(residue)) {
        for (char c : field)
            if (alpha(c))
                return one(c);
        return std::string();
    }
    const char c13 = field[0], c14 = field[1];
    if (!alpha(c13))
        return alpha(c14) ? one(c14) : std::string();
    if (alpha(c14)) {
        const bool fourChars = field.find(' ') == std::string::npos;
        std::string two{static_cast<char>(std::toupper(static_cast<unsigned char>(c13))),
                        static_cast<char>(std::tolower(static_cast<unsigned char>(c14)))};
        if (!(fourChars && std::toupper(static_cast<unsigned char>(c13)) == 'H') && is_element(two))
            return two;
    }
    return one(c13);
}

// Whether a line begins with a record name, as the whole name.
bool starts_with(std::string_view line, std::string_view name)
{
    return line.size() >= name.size() && std::memcmp(line.data(), name.data(), name.size()) == 0;
}

bool is_atom_line(std::string_view line) { return starts_with(line, "ATOM") || starts_with(line, "HETATM"); }

// The first word of a line, in place (blanks as isspace takes them in the
// "C" locale).
std::string_view first_word_view(std::string_view line)
{
    const auto blank = blank_char;
    size_t b = 0;
    while (b < line.size() && blank(line[b]))
        ++b;
    size_t e = b;
    while (e < line.size() && !blank(line[e]))
        ++e;
    return line.substr(b, e - b);
}

// The number in columns [offset, offset + 8), without its blanks.
// A plain decimal filling the eight columns ("  -12.345", blanks around it)
// is read in place with the same sum as tf::to_double (its digits as an
// exact integer over an exact power of ten, one division); any other form
// goes through tf::to_double.
bool column_number(std::string_view line, size_t offset, double& v)
{
    if (offset + 8 <= line.size()) {
        static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        const char* p = line.data() + offset;
        const char* const e = p + 8;
        while (p < e && *p == ' ')
            ++p;
        const bool negative = p < e && *p == '-';
        if (negative)
            ++p;
        std::uint64_t digits = 0;
        int count = 0, decimals = -1;
        for (; p < e; ++p) {
            const char c = *p;
            if (c >= '0' && c <= '9') {
                digits = digits * 10 + static_cast<unsigned>(c - '0');
                ++count;
                if (decimals >= 0)
                    ++decimals;
            } else if (c == '.' && decimals < 0) {
                decimals = 0;
            } else {
                break;
            }
        }
        while (p < e && *p == ' ')
            ++p;
        if (p == e && count > 0) {
            double d = static_cast<double>(digits);
            if (decimals > 0)
                d /= kTens[decimals];
            v = negative ? -d : d;
            return true;
        }
    }
    return tf::to_double(field(line, offset, 8), v);
}

bool coordinates(std::string_view line, double& x, double& y, double& z)
{
    return line.size() >= 54 && column_number(line, 30, x) && column_number(line, 38, y) &&
           column_number(line, 46, z);
}

// The atom name and element columns of a written atom.
// Whether the file's last byte ends a line (an empty file does not).
bool ends_with_line_end(const std::string& path)
{
    auto in = tf::open(path, false, nullptr);
    if (!in)
        return false;
    in->seekg(-1, std::ios::end);
    const int c = in->get();
    return c == '\n' || c == '\r';
}

// About how many atom records the structure starting at `offset` holds: the
// ATOM and HETATM lines up to the first MODEL, ENDMDL or END line after some
// of them. Only a size to make room for, so the scan is a raw one.
int count_atom_records(const std::string& path, long long offset)
{
    auto in = tf::open_at(path, offset, false, nullptr);
    if (!in)
        return 0;
    // A small block, written by each read before it is looked at: a large
    // one filled first costs more in fresh pages than the scan itself.
    constexpr size_t kBlock = 1 << 16;
    std::unique_ptr<char[]> block(new char[kBlock]);
    char head[6];
    int have = 0;  // characters of the line's start seen so far (up to 6)
    long long atoms = 0;
    bool done = false;
    auto line_start = [&](const char* h, int n) {
        auto is = [&](const char* w, int len) { return n >= len && std::equal(w, w + len, h); };
        if (is("ATOM", 4) || is("HETATM", 6))
            ++atoms;
        else if (atoms > 0 && (is("MODEL", 5) || is("ENDMDL", 6) || is("END", 3)))
            done = true;
    };
    while (!done && *in) {
        in->read(block.get(), kBlock);
        const std::streamsize got = in->gcount();
        const char* p = block.get();
        const char* const end = p + got;
        // Most files end their lines with "\n" alone: a block without any
        // "\r" needs no look for one in each line.
        const bool returns = std::memchr(p, '\r', static_cast<size_t>(got)) != nullptr;
        while (p != end && !done) {
            if (have == 0) {
                // A line that ends in this block: its start looked at in
                // place, then straight on past its end.
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
                const char* stop = nl ? nl : end;
                if (returns)
                    if (const void* cr = std::memchr(p, '\r', static_cast<size_t>(stop - p)))
                        stop = static_cast<const char*>(cr);
                if (stop != end) {
                    if (stop != p)
                        line_start(p, static_cast<int>(std::min<ptrdiff_t>(stop - p, 6)));
                    p = stop + 1;
                    continue;
                }
            }
            if (have == 7) {
                // The rest of a counted line: straight on to its end.
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
                const char* stop = nl ? nl : end;
                if (returns)
                    if (const void* cr = std::memchr(p, '\r', static_cast<size_t>(stop - p)))
                        stop = static_cast<const char*>(cr);
                if (stop == end) {
                    p = end;
                    break;
                }
                p = stop;
            }
            const char c = *p++;
            if (c == '\n' || c == '\r') {
                if (have > 0 && have <= 6)
                    line_start(head, have);
                have = 0;
                continue;
            }
            if (have < 6)
                head[have++] = c;
            else {
                line_start(head, have);
                have = 7;  // this line is counted; wait for its end
            }
        }
    }
    if (!done && have > 0 && have <= 6)
        line_start(head, have);
    return static_cast<int>(std::min<long long>(atoms, 100000000));
}

// The atom of each serial number (the first atom given it) and the serials
// given to more than one atom. A serial fills columns 7-11, so it lies
// between -9999 and 99999; the serials are noted as the atoms come and one
// flat table over the range they span is made at the first look-up.
class SerialIndex {
public:
    void reserve(size_t atoms) { given_.reserve(atoms); }
    void add(int serial, int atom)
    {
        if (serial < -kNegative || serial > kMaxSerial)
            return;
        given_.push_back({serial, atom});
        lo_ = std::min(lo_, serial);
        hi_ = std::max(hi_, serial);
        made_ = false;
    }
    int atom(int serial)
    {
        make();
        return serial < lo_ || serial > hi_ ? -1 : first_[static_cast<size_t>(serial - lo_)];
    }
    // Ascending.
    std::vector<int> shared()
    {
        make();
        std::vector<int> out;
        for (size_t k = 0; k < shared_.size(); ++k)
            if (shared_[k])
                out.push_back(static_cast<int>(k) + lo_);
        return out;
    }

private:
    static constexpr int kNegative = 9999;
    void make()
    {
        if (made_)
            return;
        made_ = true;
        const size_t span = given_.empty() ? 0 : static_cast<size_t>(hi_ - lo_) + 1;
        first_.assign(span, -1);
        shared_.assign(span, 0);
        for (const auto& [serial, atom] : given_) {
            const auto k = static_cast<size_t>(serial - lo_);
            if (first_[k] < 0)
                first_[k] = atom;
            else
                shared_[k] = 1;
        }
    }
    std::vector<std::pair<int, int>> given_;  // serial and atom, in the file's order
    int lo_ = kMaxSerial + 1, hi_ = -kNegative - 1;
    bool made_ = false;
    std::vector<int> first_;
    std::vector<char> shared_;
};

std::string name_field(const std::string& sym)
{
    const std::string u = textfile::upper(sym);
    std::string f = u.size() == 1 ? " " + u : u;
    f.resize(4, ' ');
    return f;
}

}  // namespace

std::string Finfo::ReadPDBChar(const std::string& text, int offset, int end)
{
    if (offset < 0 || static_cast<size_t>(offset) >= text.size())
        return std::string();
    return text.substr(static_cast<size_t>(offset), static_cast<size_t>(std::max(0, end)));
}

double Finfo::ReadPDBFloat(const std::string& text, int offset)
{
    double v = 0.0;
    if (!tf::to_double(tf::trim(ReadPDBChar(text, offset, 8)), v))
        return 0.0;
    return v;
}

int Finfo::make_pdbatom(std::string& atname, int /*type*/, double x, double y, double z)
{
    if (atname.size() > 1) {
        const size_t d = atname.find_first_of("0123456789");
        if (d != std::string::npos)
            atname.resize(d);
    }
    return atom->make_atom(atname, x, y, z);
}

void Finfo::make_conect(int a, int b)
{
    const int n = atom->get_natom();
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        if (atom->get_iat(a, s) != b)
            continue;
        const int o = atom->get_bo(a, s);
        if (o == 9 || o >= 3)
            return;
        atom->set_bo(a, s, o + 1);
        for (int t = 0; t < MAXNEIGHBOURS; ++t)
            if (atom->get_iat(b, t) == a)
                atom->set_bo(b, t, o + 1);
        return;
    }
    atom->make_bond(a, b, 1);
}

int Finfo::get_atomtype(std::string& atname, const std::string& resname, int& restype,
                        int& tkftype, int& mflag)
{
    restype = 31;
    for (int k = 0; k < 37; ++k)
        if (resname == PDB_Residue[k])
            restype = k + 1;
    mflag = -1;
    tkftype = 0;
    const std::string& n = atname;
    if (restype == 31) {
        static const std::string keep = "laruodse";
        if (!n.empty() && (n[0] == 'C' || n[0] == 'c') && n.size() == 2 &&
            keep.find(n[1]) == std::string::npos)
            atname.resize(1);
        else if (!n.empty() && n[0] == 'H' && n.size() > 1)
            atname = "H";
        int z = 0, t = 0;
        double w = 0.0;
        tkftype = get_element_data(atname, z, w, t) ? t : 1;
        return 1;
    }
    const std::string r = resname;
    auto in = [&](std::initializer_list<const char*> list) {
        for (const char* s : list)
            if (r == s)
                return true;
        return false;
    };
    auto is = [&](std::initializer_list<const char*> list) {
        for (const char* s : list)
            if (n == s)
                return true;
        return false;
    };
    auto set = [&](int t, int mark = -1) {
        tkftype = t;
        mflag = mark;
        return 1;
    };
    if (n == "N") return set(8, 27);
    if (n == "C") return set(3, 29);
    if (n == "CA") return set(1, 28);
    if (n == "CG" && in({"ASP", "ASN"})) return set(3);
    if (n == "CD" && in({"GLU", "GLN"})) return set(3);
    if (n == "CZ" && in({"ARG"})) return set(2);
    if (is({"CG", "CD", "CE"}) && in({"HIS"})) return set(2);
    if (is({"CG", "CD", "CE", "CZ"}) && in({"PHE", "TYR", "TRP"})) return set(2);
    if (n == "CH2") return set(2);
    if (n == "CH3") return set(1);
    if (is({"CB", "CG", "CD", "CE"})) return set(1);
    if (is({"C1*", "C2*", "C3*", "C4*", "C5*"})) return set(1);
    if (n == "C2" && in({"A", "G"})) return set(2);
    if (is({"C4", "C5", "C8"}) && in({"A", "G"})) return set(2);
    if (n == "C6" && in({"A"})) return set(2);
    if (n == "C6" && in({"G"})) return set(3);
    if (n == "C2" && in({"C", "T"})) return set(3);
    if (is({"C5", "C6"}) && in({"C", "T"})) return set(2);
    if (n == "C4" && in({"C"})) return set(2);
    if (n == "C4" && in({"T"})) return set(3);
    if (n == "C5M") return set(1);
    if (n == "NZ") return set(8);
    if (n == "NE" && in({"ARG"})) return set(8);
    if (n == "NE" && in({"HIS"})) return set(37);
    if (n == "NH") return set(37);
    if (is({"ND", "NE"})) return set(9);
    if (n == "N7") return set(37);
    if (n == "N9") return set(9);
    if (is({"N3", "N1"}) && in({"A", "C"})) return set(37);
    if (n == "N3" && in({"G", "T"})) return set(9);
    if (n == "N1" && in({"G", "T"})) return set(37);
    if (is({"N4", "N6", "N2"})) return set(9);
    if (n == "O" && in({"HOH", "DOD"})) return set(6);
    if (n == "O") return set(7, 30);
    if (is({"O1P", "O2P", "OD1", "OE1"})) return set(7);
    if (n == "OG1") return set(6);
    if (n.size() > 1 && n[0] == 'O' && std::string("DEGZHX").find(n[1]) != std::string::npos)
        return set(6);
    if (!n.empty() && n[0] == 'O') return 1;
    if (n == "D") return set(5);
    if (is({"HN", "DN"})) return set(23);
    if ((!n.empty() && n[0] == 'H') ||
        (n.size() > 1 && std::isdigit(static_cast<unsigned char>(n[0])) && n[1] == 'H'))
        return set(5);
    if (is({"SG", "SD", "S"})) return set(15);
    if (n == "P") return set(25);
    if (n == "CAY" && in({"ACE"})) return set(1);
    if (n == "CY" && in({"ACE"})) return set(3);
    if (restype == 32)
        return 1;
    return 0;
}

namespace {
// The element and backbone mark of one ATOM or HETATM record.
bool atom_record(std::string_view line, bool protein, std::string& element, int& mark,
                 double& x, double& y, double& z)
{
    if (!coordinates(line, x, y, z))
        return false;
    const std::string_view name = field(line, 12, 4);
    const std::string_view residue = field(line, 17, 4);
    element = element_columns(line);
    if (element.empty() || !is_element(element))
        element = element_from_name(line, residue);
    mark = 0;
    if (protein) {
        const std::string_view e(element);
        if (e == "C" && name == "CA")
            mark = 0x10000000;
        else if (e == "N" && name == "N")
            mark = 0x8000000;
        else if (e == "O" && name == "O")
            mark = 0x40000000;
        else if (e == "C" && name == "C")
            mark = 0x20000000;
    }
    return !element.empty();
}
}  // namespace

int Finfo::process_pdbatom(const std::string& inputline)
{
    std::string element;
    int mark = 0;
    double x = 0, y = 0, z = 0;
    if (!atom_record(inputline, true, element, mark, x, y, z))
        return 0;
    const int before = atom->get_natom();
    if (make_pdbatom(element, 0, x, y, z) == before)
        return 0;
    if (mark)
        atom->set_flags(before, mark);
    return 1;
}

int Finfo::process_hetatom(const std::string& inputline)
{
    std::string element;
    int mark = 0;
    double x = 0, y = 0, z = 0;
    if (!atom_record(inputline, false, element, mark, x, y, z))
        return 0;
    const int before = atom->get_natom();
    if (make_pdbatom(element, 0, x, y, z) == before) {
        return 0;
    }
    return 1;
}

bool Finfo::write_pdb(const std::string& path)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    if (num.atoms.size() > static_cast<size_t>(kMaxSerial)) {
        tf::write_error(path, QStringLiteral("A PDB file numbers at most %1 atoms; this structure "
                                             "has %2.")
                                  .arg(kMaxSerial)
                                  .arg(num.atoms.size()));
        return false;
    }
    std::ostringstream out;
    out << "HEADER    MOLECULE\n";
    out << "COMPND    " << atom->get_struct_title() << '\n';
    out << "AUTHOR    Generated BY Zintary V_10.0\n";
    for (int i : num.atoms) {
        std::string xyz;
        if (!records::column_xyz(*atom, i, 8, 3, "PDB", path, num.of(i), xyz))
            return false;
        const std::string sym = textfile::upper(get_element_name(atom->get_atomnum(i)));
        std::string seg = sym;
        seg.resize(4, ' ');
        out << "HETATM" << tf::right(num.of(i), 5) << ' ' << name_field(sym) << " UNK X   1    "
            << xyz << "  1.00  0.00      " << seg << std::string(2 - std::min<size_t>(2, sym.size()), ' ')
            << sym;
        // Columns 79-80: the formal charge, "1+" or "2-".
        const int q = atom->get_formal_charge(i);
        if (q != 0 && std::abs(q) <= 9)
            out << std::abs(q) << (q > 0 ? '+' : '-');
        out << '\n';
    }
    for (int i : num.atoms) {
        std::vector<int> partners;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j < 0 || !num.of(j))
                continue;
            // A double or triple bond is its partner given two or three times;
            // a coordinate bond once, as the connection to a metal it reads as.
            const int bo = atom->get_bo(i, s);
            for (int k = 0; k < (bo == 2 || bo == 3 ? bo : 1); ++k)
                partners.push_back(num.of(j));
        }
        // Ascending, so that the same bonds always give the same records.
        std::sort(partners.begin(), partners.end());
        for (size_t k = 0; k < partners.size(); k += 4) {
            out << "CONECT" << tf::right(num.of(i), 5);
            for (size_t p = k; p < partners.size() && p < k + 4; ++p)
                out << tf::right(partners[p], 5);
            out << '\n';
        }
    }
    out << "END \n";
    return save_text(path, out.str());
}

bool Finfo::read_pdb_body(const std::string& path, int isel)
{
    const int base = atom->get_natom();
    if (isel < 1)
        isel = 1;
    records::Start at;
    auto in = open_record(path, ftype::PDB, isel, at);
    if (!in) {
        return false;
    }
    records::Problems problems;
    atom->initialize_chain();
    const int expected = count_atom_records(path, at.offset);
    // Room for them at once, instead of growing the store as they come.
    if (static_cast<long long>(atom->get_natom()) + expected + 10 > atom->get_maxatom())
        atom->allocate_molecule(atom->get_natom() + expected + 10);

    // Where each new atom stands in its residue, for the bond orders; and of
    // atoms given at alternate locations the one kept (by chain, residue
    // number, insertion code and atom name) with its occupancy.
    std::vector<pdborders::AtomInfo> info;
    info.reserve(static_cast<size_t>(expected));
    using SiteKey = std::tuple<char, int, char, std::string>;
    std::map<SiteKey, std::pair<int, double>> sites;
    int dropped = 0;
    SerialIndex serials;
    serials.reserve(static_cast<size_t>(expected));
    // Each record's listings of a partner, by (record's atom, partner): a
    // bond may be listed under one of its atoms or under both, so a pair's
    // multiplicity is the larger of its two directions.
    std::map<std::pair<int, int>, int> listings;
    std::map<std::pair<int, int>, int> conect;  // serial pair (lower first) and multiplicity
    std::set<int> conectSerials;
    std::vector<int> chargedAtoms;  // atoms given a charge in columns 79-80
    std::set<std::string> conectLines;  // a record given again adds nothing
    auto add_conect = [&](const std::string& text) {
        int first = 0;
        if (!tf::to_int(field(text, 6, 5), first))
            return;
        if (!conectLines.insert(tf::trim(text)).second) {
            if (!problems.told_repeat) {
                problems.told_repeat = true;
                problems.note(QStringLiteral("the connection record of atom %1 is given again; "
                                             "its bonds are made once")
                                  .arg(first));
            }
            return;
        }
        conectSerials.insert(first);
        for (int k = 0; k < 15; ++k) {
            const std::string_view f = field(text, 11 + 5 * k, 5);
            if (f.empty())
                continue;
            int partner = 0;
            if (!tf::to_int(f, partner) || partner == first)
                continue;
            conectSerials.insert(partner);
            const int n = ++listings[{first, partner}];
            int& m = conect[{std::min(first, partner), std::max(first, partner)}];
            m = std::max(m, n);
        }
    };
    int closedBlocks = at.record - 1;
    bool blockHasAtoms = false, failed = false;
    std::string line;
    int lineNo = at.line;
    auto chosen = [&]() { return closedBlocks + 1 == isel; };
    // Started at the chosen block: of the lines outside it only the
    // connection records outside every block count, wherever they stand.
    const bool atBlock = at.record >= 2;
    if (atBlock) {
        for (long long off : record_loose_lines()) {
            in->clear();
            in->seekg(off);
            if (my_getline(*in, line))
                add_conect(line);
        }
        in->clear();
        in->seekg(at.offset);
    }

    // A line that begins a record name the reader acts on but stops inside
    // it; when it is the file's last and no line end follows, the file was
    // cut inside that record.
    int cutLine = 0;
    auto cut_name = [](const std::string& w) {
        static const char* const names[] = {"ATOM", "HETATM", "CONECT", "TER", "MODEL", "ENDMDL"};
        for (const char* n : names) {
            const std::string name(n);
            if (w.size() < name.size() && name.compare(0, w.size(), w) == 0)
                return true;
        }
        return false;
    };

    while (my_getline(*in, line)) {
        ++lineNo;
        if (atBlock && closedBlocks == isel)
            break;
        const bool atomLine = is_atom_line(line);
        if (line.size() < 6 && !tf::blank(line) && !atomLine &&
            tf::first_word(line) != "END" && cut_name(tf::first_word(line)))
            cutLine = lineNo;
        if (atomLine) {
            blockHasAtoms = true;
            if (!chosen() || failed)
                continue;
            const bool protein = starts_with(line, "ATOM");
            const int before = atom->get_natom();
            pdborders::AtomInfo where;
            where.residue = field(line, 17, 4);
            where.name = field(line, 12, 4);
            where.chain = line.size() > 21 ? line[21] : ' ';
            tf::to_int(field(line, 22, 4), where.resseq);
            where.icode = line.size() > 26 ? line[26] : ' ';
            const char altloc = line.size() > 16 ? line[16] : ' ';
            if (altloc != ' ') {
                double occupancy = 1.0;
                if (!tf::to_double(field(line, 54, 6), occupancy))
                    occupancy = 0.0;
                const SiteKey site(where.chain, where.resseq, where.icode, where.name.str());
                const auto kept = sites.find(site);
                if (kept != sites.end()) {
                    // The first location stays unless a later one is more
                    // occupied; then the kept atom moves there.
                    double x = 0, y = 0, z = 0;
                    if (occupancy > kept->second.second && coordinates(line, x, y, z)) {
                        atom->set_x(kept->second.first, x);
                        atom->set_y(kept->second.first, y);
                        atom->set_z(kept->second.first, z);
                        kept->second.second = occupancy;
                    }
                    ++dropped;
                    continue;
                }
                sites.emplace(site, std::make_pair(before, occupancy));
            }
            const int ok = protein ? process_pdbatom(line) : process_hetatom(line);
            if (!ok) {
                problems.add(records::at_line(
                    lineNo, line.size() < 54 ? QStringLiteral("an atom record without its coordinates")
                                             : QStringLiteral("an atom record that names no element or "
                                                              "whose coordinates are no numbers")));
                failed = true;
                continue;
            }
            atom->set_residue(before, where.residue.str(), where.resseq);
            info.push_back(std::move(where));
            // Columns 79-80: the formal charge, "2+" or "1-".
            const std::string_view q = field(line, 78, 2);
            if (q.size() == 2 && q[0] >= '1' && q[0] <= '9' && (q[1] == '+' || q[1] == '-')) {
                atom->set_formal_charge(before, (q[1] == '+' ? 1 : -1) * (q[0] - '0'));
                if (!protein)
                    chargedAtoms.push_back(before);
            }
            int serial = 0;
            if (tf::to_int(field(line, 6, 5), serial))
                serials.add(serial, before);
            continue;
        }
        const std::string_view w = first_word_view(line);
        if (w == "MODEL" || w == "ENDMDL" || w == "END") {
            if (blockHasAtoms)
                ++closedBlocks;
            blockHasAtoms = false;
            continue;
        }
        if (w == "TER") {
            if (chosen() && blockHasAtoms && !failed)
                atom->increment_chain();
            continue;
        }
        if (starts_with(line, "CONECT")) {
            // Connections of the chosen block, or of a region without atoms
            // (those after the last model of a multi-model file).
            if (blockHasAtoms && !chosen())
                continue;
            add_conect(line);
        }
    }
    if (blockHasAtoms)
        ++closedBlocks;
    if (cutLine > 0 && cutLine == lineNo && in->eof() && !ends_with_line_end(path))
        problems.add(records::at_line(
            lineNo, QStringLiteral("the file ends inside a record, so it was cut short")));
    const int made = atom->get_natom() - base;
    if (made == 0 && !failed) {
        problems.add(closedBlocks < isel && closedBlocks > 0
                         ? QStringLiteral("the file holds %1 structures, not %2").arg(closedBlocks).arg(isel)
                         : QStringLiteral("the file holds no atom records"));
    }
    atom->finalize_chain();
    atom->make_calpha();
    for (int s : serials.shared())
        if (conectSerials.count(s)) {
            problems.add(QStringLiteral("atom serial number %1 is given to more than one atom, so "
                                        "the connection records cannot say which is meant")
                             .arg(s));
            break;
        }
    if (made > 0 && problems.empty()) {
        // The connection records decide the bonds among the atoms they name.
        std::set<int> named;
        for (int s : conectSerials) {
            const int a = serials.atom(s);
            if (a >= 0)
                named.insert(a);
        }
        // A charged HETATM atom that no connection record names is an ion of
        // its own (a salt's counter-ion), not bonded to the atoms that
        // happen to lie near it: in a file with connection records any such
        // atom, else a metal or halide ion.
        auto lone_ion = [&](int i) {
            const int z = atom->get_atomnum(i);
            const bool halide = z == 9 || z == 17 || z == 35 || z == 53;
            return !named.count(i) && (!conect.empty() || halide || atom->get_tkf_type(i) >= 300);
        };
        // Without hydrogens the distances cannot settle the bond orders: the
        // residue templates below set them, after every order the distances
        // gave is made single again. Until then the orders are read only as
        // zero or not (which the distances' rules never change); the rules
        // are left out, and every bond stays single until then. A file with
        // lone ions to cut runs them as before.
        bool hydrogens = false;
        for (int i = base; i < atom->get_natom() && !hydrogens; ++i)
            hydrogens = atom->get_atomnum(i) == 1;
        const bool byTemplates = !hydrogens && static_cast<int>(info.size()) == made;
        const bool ionsCut = std::any_of(chargedAtoms.begin(), chargedAtoms.end(), lone_ion);
        atomsApart = atom->mopaco(base, atom->get_natom(), !byTemplates || ionsCut) ? atom->get_natom() : -1;
        std::set<std::pair<int, int>> listed;
        for (const auto& [pair, count] : conect) {
            const int a = serials.atom(pair.first), b = serials.atom(pair.second);
            if (a < 0 || b < 0)
                continue;
            listed.insert({std::min(a, b), std::max(a, b)});
        }
        for (int i : chargedAtoms) {
            if (lone_ion(i)) {
                std::vector<int> near;
                for (int s = 0; s < MAXNEIGHBOURS; ++s)
                    if (atom->get_iat(i, s) >= 0)
                        near.push_back(atom->get_iat(i, s));
                for (int j : near)
                    while (atom->bond_order(i, j) > 0)
                        atom->delete_bond(i, j);
            }
        }
        for (int i : named) {
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = atom->get_iat(i, s);
                if (j <= i || !named.count(j) || listed.count({i, j}))
                    continue;
                while (atom->bond_order(i, j) > 0)
                    atom->delete_bond(i, j);
            }
        }
        // Connection records that list some pair twice give the order of
        // every bond they list, as Open Babel and RDKit write them: a pair
        // listed once is then a single bond, whatever order the distances
        // suggested (else a ring's Kekule structure from the distances and
        // the file's own would both stand, on carbons of five bonds).
        bool ordersGiven = false;
        for (const auto& [pair, count] : conect)
            ordersGiven = ordersGiven ||
                          (count >= 2 && serials.atom(pair.first) >= 0 && serials.atom(pair.second) >= 0);
        std::set<std::pair<int, int>> explicitOrders;
        for (const auto& [pair, count] : conect) {
            const int i = serials.atom(pair.first), j = serials.atom(pair.second);
            if (i < 0 || j < 0)
                continue;
            const bool given = count >= 2 || ordersGiven;
            if (given)
                explicitOrders.insert({std::min(i, j), std::max(i, j)});
            const int order = atom->bond_order(i, j);
            if (order == 0 && (atom->get_tkf_type(i) >= 300 || atom->get_tkf_type(j) >= 300)) {
                // A connection to a metal is a coordinate bond.
                atom->cbonds->make_new_coord_bond(i, j);
                atom->make_bond(i, j, 9);
            } else if (order == 0) {
                for (int k = 0; k < std::min(count, 3); ++k)
                    make_conect(i, j);
            } else if (given && order != 9) {
                pdborders::set_order(*atom, i, j, std::min(count, 3));
            }
        }
        // A hydrogen has single bonds only, whatever the distances suggested
        // (a water bound to a metal).
        for (int i = base; i < atom->get_natom(); ++i)
            if (atom->get_atomnum(i) == 1)
                for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                    const int j = atom->get_iat(i, s);
                    if (j >= 0 && (atom->get_bo(i, s) == 2 || atom->get_bo(i, s) == 3))
                        pdborders::set_order(*atom, i, j, 1);
                }
        if (byTemplates)
            pdborders::assign(*atom, base, info, explicitOrders);
    }
    if (dropped > 0)
        prompt::information(
            QStringLiteral("Read PDB"),
            QStringLiteral("%1 atom records at alternate locations were left out: of each atom "
                           "the first location (or the most occupied one) was kept.")
                .arg(dropped));
    problems.report(path);
    return problems.empty();
}
