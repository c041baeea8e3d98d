// The reader of the force-field parameter files (tkfconst.prm, mm3.prm, ...).
//
// Each line is one entry whose first white-space field is the keyword,
// compared exactly. Header lines set the force-field settings; every other
// known line appends one row to a live table. Type fields are not converted:
// the key is built from their text, each padded on the left with '0' to three
// characters, in the order of the line. Lines with an unknown keyword,
// comments and blank lines are skipped silently. A known line that cannot be
// read whole (too few fields, a number that is not one, a fixed-column line
// cut short, an atom type with atomic number 0) adds nothing and is reported
// once per file with the other skipped lines.
//
// The converter writes the line `end` last: a file without it was cut short
// between two lines (start-up refuses it); lines after it are not read.
//
// Header values go into the one settings object, which nothing resets between
// files: a header keyword a file does not name keeps the value the file read
// before it left there (or the default for the first file).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "model/ftrim.h"
#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/ehpara_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "params/paramimage.h"
#include "params/readutil.h"
#include "params/tableimage.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"

using parread::parse_int;
using parread::parse_real;

namespace {

// The fields of one line with the first reason it cannot be read. The
// fields are views into the line, which must outlive them; only the first
// kKept are kept (no keyword reads further), the others only counted.
class Fields {
public:
    explicit Fields(std::string_view text)
    {
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p != end) {
            while (p != end && parread::is_white(*p))
                ++p;
            const char* const from = p;
            // Every byte above the space is a field's.
            while (p != end && (static_cast<unsigned char>(*p) > ' ' || !parread::is_white(*p)))
                ++p;
            if (p != from) {
                if (n < kKept)
                    f[n] = Token{from, static_cast<std::size_t>(p - from)};
                ++n;
            }
        }
    }

    std::size_t size() const { return n; }
    std::string_view operator[](std::size_t k) const
    {
        return k < n && k < kKept ? std::string_view(f[k].p, f[k].len) : std::string_view();
    }
    std::string text(std::size_t k) const { return std::string((*this)[k]); }
    bool need(std::size_t m)
    {
        if (n >= m)
            return true;
        fail("too few fields");
        return false;
    }
    int i(std::size_t k)
    {
        int v = 0;
        if (!parse_int((*this)[k], v))
            fail("not a whole number: \"" + text(k) + "\"");
        return v;
    }
    double r(std::size_t k)
    {
        double v = 0.0;
        if (!parse_real((*this)[k], v))
            fail("not a number: \"" + text(k) + "\"");
        return v;
    }
    // An atom type of a key: a whole number of 0 to 999 (keys of larger
    // numbers would run into those of other types).
    int type(std::size_t k)
    {
        const int v = i(k);
        if (err.empty() && (v < 0 || v > 999))
            fail("an atom type of " + text(k) + ", outside 0 to 999");
        return v;
    }
    void types(std::size_t from, int m)
    {
        for (int j = 0; j < m; ++j)
            type(from + static_cast<std::size_t>(j));
    }
    // Optional values: 0 past the end of the line.
    int opt_i(std::size_t k) { return k < n ? i(k) : 0; }
    double opt_r(std::size_t k) { return k < n ? r(k) : 0.0; }
    // The key of m type fields from field `from`: each padded on the left
    // with '0' to three characters (pad_type), the text not converted.
    std::string key(std::size_t from, int m) const
    {
        char buf[64];
        std::size_t at = 0;
        for (int j = 0; j < m; ++j) {
            const std::string_view t = (*this)[from + static_cast<std::size_t>(j)];
            if (at + 3 + t.size() > sizeof buf)
                return long_key(from, m);
            for (std::size_t z = t.size(); z < 3; ++z)
                buf[at++] = '0';
            for (char c : t)  // a few characters: no call
                buf[at++] = c;
        }
        return std::string(buf, at);
    }
    void fail(const std::string& why)
    {
        if (err.empty())
            err = why;
    }
    const std::string& error() const { return err; }

private:
    std::string long_key(std::size_t from, int m) const
    {
        std::string k;
        for (int j = 0; j < m; ++j)
            k += pad_type(text(from + static_cast<std::size_t>(j)));
        return k;
    }
    static constexpr std::size_t kKept = 16;
    struct Token {
        const char* p;
        std::size_t len;
    };
    Token f[kKept];  // the first n (at most kKept) set
    std::size_t n = 0;
    std::string err;
};

using TorsionMake = std::function<void(const std::string&, double, int, double, int, double, int)>;

class PrmReader {
public:
    // What a keyword is: an angle, numeric header, word header, bond, dipole
    // or torsion-like row (`index` into the reader's list of that kind), or
    // any other known keyword.
    enum class Kind : unsigned char { Angle, Numeric, Word, Bond, Dipole, Torsions, Other };
    struct Keyword {
        std::string_view name;
        Kind kind;
        int index;
    };

    explicit PrmReader(Parameters& p);
    // "" when the line was read or is not an entry; otherwise why it was skipped.
    std::string read(std::string_view line);
    // Where the header lines read go (in their order), when set.
    std::vector<std::string>* headers = nullptr;
    // The known keyword, compared exactly; nullptr for any other text.
    const Keyword* keyword(std::string_view kw) const
    {
        if (kw.size() >= kLongest)
            return nullptr;
        for (const Keyword& k : by_length[kw.size()]) {
            std::size_t c = 0;
            while (c < kw.size() && k.name[c] == kw[c])
                ++c;
            if (c == kw.size())
                return &k;
        }
        return nullptr;
    }

private:
    std::string forcefield(const Fields& f);
    std::string atom(const std::string& line);
    std::string bond_heat(const std::string& line, bool pi);
    std::string struct_heat(const std::string& line, bool pi);
    std::string pi_heat(const std::string& line);
    std::string table(std::string_view kw, const Keyword& k, Fields& f);
    void add(std::string_view name, Kind kind, int index)
    {
        by_length[name.size()].push_back({name, kind, index});
    }
    static std::string torsion_pairs(Fields& f, std::size_t first, bool optional, double v[3],
                                     int s[3]);

    Parameters& p;
    // Keyed by views of string literals.
    template <class T>
    using Table = std::vector<std::pair<std::string_view, T>>;
    Table<void (ForceField::*)(double)> numeric_headers;
    Table<void (ForceField::*)(const std::string&)> word_headers;
    Table<void (Bond_k::*)(const std::string&, double, double)> bonds;
    Table<void (Bond_k::*)(const std::string&, double)> dipoles;
    Table<void (Angle_k::*)(const std::string&, double, double, double, double)> angles;
    Table<TorsionMake> torsions;  // four types, then three pairs
    static constexpr std::size_t kLongest = 16;  // every keyword is shorter
    std::vector<Keyword> by_length[kLongest];
};

PrmReader::PrmReader(Parameters& params) : p(params)
{
    numeric_headers = {
        {"bondunit", &ForceField::set_field_bondunit},
        {"bond-cubic", &ForceField::set_field_bondcubic},
        {"bond-quartic", &ForceField::set_field_bondquartic},
        {"angleunit", &ForceField::set_field_angleunit},
        {"angle-cubic", &ForceField::set_field_anglecubic},
        {"angle-quartic", &ForceField::set_field_anglequartic},
        {"angle-pentic", &ForceField::set_field_anglepentic},
        {"angle-sextic", &ForceField::set_field_anglesextic},
        {"str-bndunit", &ForceField::set_field_strbndunit},
        {"ang-angunit", &ForceField::set_field_angangunit},
        {"str-torunit", &ForceField::set_field_strtorunit},
        {"torsionunit", &ForceField::set_field_torsionunit},
        {"a-expterm", &ForceField::set_field_aterm},
        {"b-expterm", &ForceField::set_field_bterm},
        {"c-expterm", &ForceField::set_field_cterm},
        {"vdw-14-scale", &ForceField::set_field_vdwscale},
        {"dielectric", &ForceField::set_field_dielectric},
        {"chg-14-scale", &ForceField::set_field_chrg14scale},
        {"chg-13-scale", &ForceField::set_field_chrg13scale},
        {"pos-12-scale", &ForceField::set_field_pos12scale},
        {"pos-13-scale", &ForceField::set_field_pos13scale},
    };
    word_headers = {
        {"vdwtype", &ForceField::set_field_vdwtype},
        {"radiustype", &ForceField::set_field_radiustype},
        {"radiussize", &ForceField::set_field_radiussize},
        {"radiusrule", &ForceField::set_field_radiusrule},
        {"epsilonrule", &ForceField::set_field_epsrule},
    };
    bonds = {
        {"bond", &Bond_k::make_bond_constant},
        {"bond3", &Bond_k::make_bond3_constant},
        {"bond4", &Bond_k::make_bond4_constant},
        {"bond5", &Bond_k::make_bond5_constant},
        {"bonddel", &Bond_k::make_bonddel_constant},
    };
    dipoles = {
        {"dipole", &Bond_k::make_dipole_constant},
        {"dipole3", &Bond_k::make_dipole3_constant},
        {"dipole4", &Bond_k::make_dipole4_constant},
        {"dipole5", &Bond_k::make_dipole5_constant},
    };
    angles = {
        {"angle", &Angle_k::make_angle_constant},
        {"angle3", &Angle_k::make_angle3_constant},
        {"angle4", &Angle_k::make_angle4_constant},
        {"angle5", &Angle_k::make_angle5_constant},
        {"angledel", &Angle_k::make_angledel_constant},
        {"angledel1", &Angle_k::make_angledel1_constant},
        {"angledel2", &Angle_k::make_angledel2_constant},
        {"angle3del1", &Angle_k::make_angledel31_constant},
        {"angle3del2", &Angle_k::make_angledel32_constant},
        {"angle4del1", &Angle_k::make_angledel41_constant},
        {"angle4del2", &Angle_k::make_angledel42_constant},
        {"piangle", &Angle_k::make_piangle_constant},
    };
    Torsion_k* t = p.torsion_k;
    Crossterm_k* x = p.crossterm_k;
    torsions = {
        {"torsion4",
         [t](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             t->make_torsion4_constant(k, v1, s1, v2, s2, v3, s3);
         }},
        {"torsion5",
         [t](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             t->make_torsion5_constant(k, v1, s1, v2, s2, v3, s3);
         }},
        {"pitorsion",
         [t](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             t->make_torsionpi_constant(k, v1, s1, v2, s2, v3, s3);
         }},
        {"imptors",
         [x](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             x->make_imptor_constant(k, v1, s1, v2, s2, v3, s3);
         }},
    };
    auto add_all = [this](const auto& table, Kind kind) {
        for (std::size_t j = 0; j < table.size(); ++j)
            add(table[j].first, kind, static_cast<int>(j));
    };
    add_all(angles, Kind::Angle);
    add_all(numeric_headers, Kind::Numeric);
    add_all(word_headers, Kind::Word);
    add_all(bonds, Kind::Bond);
    add_all(dipoles, Kind::Dipole);
    add_all(torsions, Kind::Torsions);
    for (const char* other :
         {"forcefield", "atom",     "BDHF",     "BDPI",     "EVHF",    "EVPI",     "PIHF",
          "torsion",    "torsiondel", "piatom", "pibond",   "electroi", "electroj", "charge",
          "oplschrg",   "mmffchrg", "bndchrg",  "bndchrgdel", "vdw",   "vdwmmff",  "vdwpr",
          "angang",     "strbnd",   "strtors",  "opbend"})
        add(other, Kind::Other, -1);
}

std::string PrmReader::read(std::string_view line)
{
    Fields f(line);
    if (f.size() == 0)
        return std::string();
    const std::string_view kw = f[0];
    const Keyword* k = keyword(kw);
    if (!k)
        return std::string();  // not an entry: skipped without a message

    // The angle rows first: most lines of the largest files are one.
    if (k->kind == Kind::Angle) {
        if (!f.need(6))
            return f.error();
        f.types(1, 3);
        const double con = f.r(4), a1 = f.r(5), a2 = f.opt_r(6), a3 = f.opt_r(7);
        if (f.error().empty())
            (p.angle_k->*(angles[static_cast<std::size_t>(k->index)].second))(f.key(1, 3), con,
                                                                               a1, a2, a3);
        return f.error();
    }
    if (kw == "forcefield") {
        if (headers)
            headers->emplace_back(line);
        return forcefield(f);
    }
    if (k->kind == Kind::Numeric) {
        const auto h = numeric_headers.begin() + k->index;
        if (!f.need(2))
            return "no value";
        const double v = f.r(1);
        if (!f.error().empty())
            return f.error();
        // Every value is a plain size; the ones the energy terms divide by
        // must be positive.
        if (!std::isfinite(v) || std::fabs(v) > 1.0e6)
            return "a value of " + f.text(1) + ", beyond 1e6";
        if ((kw == "dielectric" || kw == "vdw-14-scale") && v <= 0.0)
            return "a value of " + f.text(1) + ", where only a positive number will do";
        if (p.field_k)
            (p.field_k->*(h->second))(v);
        if (headers)
            headers->emplace_back(line);
        return std::string();
    }
    if (k->kind == Kind::Word) {
        const auto h = word_headers.begin() + k->index;
        if (!f.need(2))
            return "no value";
        if (p.field_k)
            (p.field_k->*(h->second))(f.text(1));
        if (headers)
            headers->emplace_back(line);
        return std::string();
    }
    if (kw == "atom")
        return atom(std::string(line));
    if (kw == "BDHF" || kw == "BDPI")
        return bond_heat(std::string(line), kw == "BDPI");
    if (kw == "EVHF" || kw == "EVPI")
        return struct_heat(std::string(line), kw == "EVPI");
    if (kw == "PIHF")
        return pi_heat(std::string(line));
    return table(kw, *k, f);
}

std::string PrmReader::forcefield(const Fields& f)
{
    static const std::map<std::string_view, int> ids = {
        {"TKF", ffid::TKF},       {"MM3-1992", ffid::MM3},  {"MM3-1996", ffid::MM3},
        {"MMFF94", ffid::MMFF94}, {"OPLSAA", ffid::OPLSAA}, {"OPLSUA", ffid::OPLSUA},
    };
    // A missing or unknown name is stored as the system has always spelt it.
    std::string name = f.size() > 1 ? f.text(1) : std::string();
    int id = ffid::UNKNOWN_FIELD;
    if (auto it = ids.find(name); it != ids.end())
        id = it->second;
    else
        name = "UNKOWN";
    if (p.field_k) {
        p.field_k->set_field_name(name);
        p.field_k->set_field_type(id);
    }
    return std::string();
}

// Columns 1-20: keyword, type and symbol; 22-44: the description as it
// stands; 45 on: atomic number, mass, ligands, valency, class, second class.
std::string PrmReader::atom(const std::string& line)
{
    if (line.size() < 45)
        return "atom line shorter than 45 characters";
    Fields head(std::string_view(line).substr(0, 20));
    if (!head.need(3))
        return "atom line without type and symbol in columns 1 to 20";
    const int type = head.i(1);
    if (!head.error().empty())
        return head.error();
    const std::string symbol = head.text(2);
    const std::string description = line.substr(21, 23);

    Fields nums(std::string_view(line).substr(44));
    if (!nums.need(5))
        return nums.error();
    int number = 0;
    if (!parse_int(nums[0], number))
        number = 0;  // reads as 0, refused below
    const double weight = nums.r(1);
    const int ligands = nums.i(2);
    const int valency = nums.i(3);
    const int tclass = nums.i(4);
    const int tclass1 = nums.opt_i(5);
    if (number == 0 && type > 0)
        return "error in input " + nums.text(0) + " " + std::to_string(type) + " " + symbol + " " +
               description;
    if (!nums.error().empty())
        return nums.error();
    p.atom_k->make_atom_constant(type, symbol, description, number, weight, ligands, tclass,
                                 valency, tclass1);
    return std::string();
}

// Two ints within the first 25 characters (the 26th is skipped), the name in
// columns 27-48, then two numbers and an optional third.
std::string PrmReader::bond_heat(const std::string& line, bool pi)
{
    if (line.size() < 48)
        return "line ends inside its name field (columns 27 to 48)";
    Fields head(std::string_view(line).substr(0, 26));
    if (!head.need(3))
        return "no two types in the first 25 characters";
    const int i = head.type(1);
    const int j = head.type(2);
    if (!head.error().empty())
        return head.error();
    const std::string name = ftrim(line.substr(26, 22));
    Fields nums(std::string_view(line).substr(48));
    if (!nums.need(2))
        return nums.error();
    const double ee = nums.r(0);
    const double estr = nums.r(1);
    const double third = nums.opt_r(2);
    if (!nums.error().empty())
        return nums.error();
    if (pi)
        p.eheat_k->make_bdhfpi_constant(pair_key(i, j), name, ee, estr, third);
    else
        p.eheat_k->make_bdhf_constant(pair_key(i, j), name, ee, estr, third);
    return std::string();
}

// A centre and four types, the 25 characters after the fourth type as the
// name, then two optional numbers.
std::string PrmReader::struct_heat(const std::string& line, bool pi)
{
    const std::string::size_type end = parread::end_of_field(line, 6);
    if (end == std::string::npos)
        return "too few fields";
    Fields head(std::string_view(line).substr(0, end));
    const int centre = head.i(1);
    if (!head.error().empty())
        return head.error();
    if (line.size() < end + 25)
        return "line ends inside its name field";
    const std::string name = ftrim(line.substr(end, 25));
    Fields nums(std::string_view(line).substr(end + 25));
    const double ss = nums.opt_r(0);
    const double ssless = nums.opt_r(1);
    if (!nums.error().empty())
        return nums.error();
    const std::string key = head.key(2, 4);
    if (pi)
        p.eheat_k->make_evhfpi_constant(key, centre, name, ss, ssless);
    else
        p.eheat_k->make_evhf_constant(key, centre, name, ss, ssless);
    return std::string();
}

// Two ints, the 23 characters after the second as the name, then four numbers.
std::string PrmReader::pi_heat(const std::string& line)
{
    const std::string::size_type end = parread::end_of_field(line, 3);
    if (end == std::string::npos)
        return "too few fields";
    Fields head(std::string_view(line).substr(0, end));
    const int i = head.type(1);
    const int j = head.type(2);
    if (!head.error().empty())
        return head.error();
    if (line.size() < end + 23)
        return "line ends inside its name field";
    const std::string name = ftrim(line.substr(end, 23));
    Fields nums(std::string_view(line).substr(end + 23));
    if (!nums.need(4))
        return nums.error();
    const double eep = nums.r(0), aa = nums.r(1), bb = nums.r(2), cc = nums.r(3);
    if (!nums.error().empty())
        return nums.error();
    p.eheat_k->make_pihf_constant(pair_key(i, j), name, eep, aa, bb, cc);
    return std::string();
}

// Three (amplitude, signed periodicity) pairs from field `first`, folded by
// periodicity. With `optional` the first missing value and all after it are 0.
std::string PrmReader::torsion_pairs(Fields& f, std::size_t first, bool optional, double v[3],
                                     int s[3])
{
    if (!optional && !f.need(first + 6))
        return f.error();
    for (int k = 0; k < 3; ++k) {
        const std::size_t a = first + 2 * k;
        v[k] = optional ? f.opt_r(a) : f.r(a);
        s[k] = optional ? f.opt_i(a + 1) : f.i(a + 1);
    }
    for (int k = 0; k < 3 && f.error().empty(); ++k)
        if ((s[k] != 0 || v[k] != 0.0) && (s[k] < -6 || s[k] > 6 || s[k] == 0))
            f.fail("a torsion periodicity of " + std::to_string(s[k]) + ", not 1 to 6");
    if (!f.error().empty())
        return f.error();
    Parameters::torphase(3, v, s);
    return std::string();
}

std::string PrmReader::table(std::string_view kw, const Keyword& k, Fields& f)
{
    auto done = [&f]() { return f.error(); };

    if (k.kind == Kind::Bond) {
        const auto b = bonds.begin() + k.index;
        if (!f.need(5))
            return done();
        f.types(1, 2);
        const double s = f.r(3), t = f.r(4);
        if (f.error().empty())
            (p.bond_k->*(b->second))(f.key(1, 2), s, t);
        return done();
    }
    if (k.kind == Kind::Dipole) {
        const auto d = dipoles.begin() + k.index;
        if (!f.need(4))
            return done();
        f.types(1, 2);
        const double m = f.r(3);
        if (f.error().empty())
            (p.bond_k->*(d->second))(f.key(1, 2), m);
        return done();
    }
    if (k.kind == Kind::Torsions) {
        const auto t = torsions.begin() + k.index;
        double v[3];
        int s[3];
        if (!f.need(5) || (f.types(1, 4), !torsion_pairs(f, 5, false, v, s).empty()))
            return done();
        t->second(f.key(1, 4), v[0], s[0], v[1], s[1], v[2], s[2]);
        return done();
    }
    if (kw == "torsion") {
        double v[3];
        int s[3];
        if (!f.need(5) || (f.types(1, 4), !torsion_pairs(f, 5, true, v, s).empty()))
            return done();
        p.torsion_k->make_torsion_constant(f.key(1, 4), v[0], s[0], v[1], s[1], v[2], s[2]);
        return done();
    }
    if (kw == "torsiondel") {
        double v[3];
        int s[3];
        if (!f.need(12))
            return done();
        const int index = f.i(1);
        f.types(2, 4);
        if (!torsion_pairs(f, 6, false, v, s).empty())
            return done();
        p.torsion_k->make_torsiondel_constant(f.key(2, 4), v[0], s[0], v[1], s[1], v[2], s[2],
                                              index);
        return done();
    }
    if (kw == "piatom") {
        if (!f.need(11))
            return done();
        const int kat = f.i(1);
        double r[8];
        for (int k = 0; k < 8; ++k)
            r[k] = f.r(2 + k);
        const int qp = f.i(10);
        if (f.error().empty())
            p.atom_k->make_piatom_constant(kat, qp, r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                                           r[7]);
        return done();
    }
    if (kw == "pibond") {
        if (!f.need(8))
            return done();
        f.types(1, 2);
        const double bk = f.r(3), bl = f.r(4), mom = f.r(5), ss = f.r(6), ts = f.r(7);
        if (f.error().empty())
            p.bond_k->make_pibond_constant(f.key(1, 2), bk, bl, mom, ss, ts);
        return done();
    }
    if (kw == "electroi" || kw == "electroj") {
        if (!f.need(5))
            return done();
        const int type = f.i(1), bond = f.i(2), attach = f.i(3);
        const double corr = f.r(4);
        if (!f.error().empty())
            return done();
        if (kw == "electroi")
            p.bond_k->make_electroi(type, bond, attach, corr);
        else
            p.bond_k->make_electroj(type, bond, attach, corr);
        return done();
    }
    if (kw == "charge") {
        if (!f.need(3))
            return done();
        const int type = f.i(1);
        const double q = f.r(2);
        if (f.error().empty())
            p.charge_k->make_charge_constant(type, q);
        return done();
    }
    if (kw == "oplschrg") {
        if (!f.need(4))
            return done();
        const int type = f.i(1);
        const double q = f.r(2);
        if (f.error().empty())
            p.charge_k->make_charge_opls_constant(type, q, f.text(3));
        return done();
    }
    if (kw == "mmffchrg") {
        if (!f.need(5))
            return done();
        const int type = f.i(1);
        const double q = f.r(2), share = f.r(3), formal = f.r(4);
        if (f.error().empty())
            p.charge_k->make_charge_mmff_constant(type, q, share, formal);
        return done();
    }
    if (kw == "bndchrg" || kw == "bndchrgdel") {
        if (!f.need(4))
            return done();
        const int i = f.type(1), j = f.type(2);
        const double q = f.r(3);
        if (!f.error().empty())
            return done();
        if (kw == "bndchrg")
            p.charge_k->make_bndchrg_constant(pair_key(i, j), q);
        else
            p.charge_k->make_charge_deloc_constant(pair_key(i, j), q);
        return done();
    }
    if (kw == "vdw") {
        if (!f.need(7))
            return done();
        const int type = f.i(1);
        const double rad = f.r(2), eps = f.r(3), lpd = f.r(4), ihdon = f.r(5), ihtyp = f.r(6);
        if (f.error().empty())
            p.vdw_k->make_vdw_constant(type, rad, eps, lpd, ihdon, ihtyp);
        return done();
    }
    if (kw == "vdwmmff") {
        if (!f.need(7))
            return done();
        const int type = f.i(1);
        const double alpha = f.r(2), n = f.r(3), a = f.r(4), g = f.r(5);
        if (f.error().empty())
            p.vdw_k->make_vdw_mmff_constant(type, alpha, n, a, g, f.text(6));
        return done();
    }
    if (kw == "vdwpr") {
        if (!f.need(5))
            return done();
        const int i = f.type(1), j = f.type(2);
        const double radius = f.r(3), epsilon = f.r(4);
        if (f.error().empty())
            p.vdw_k->make_vdw_pair_constant(make_key(i, j), i, j, radius, epsilon);
        return done();
    }
    if (kw == "angang") {
        if (!f.need(5))
            return done();
        const int type = f.i(1);
        const double a = f.r(2), b = f.r(3), c = f.r(4);
        if (f.error().empty())
            p.crossterm_k->make_angang_constant(type, a, b, c);
        return done();
    }
    if (kw == "strbnd") {
        if (!f.need(7))
            return done();
        f.types(1, 3);
        const double a = f.r(4), b = f.r(5), c = f.r(6);
        const int index = f.opt_i(7);
        if (f.error().empty())
            p.crossterm_k->make_strbnd_constant(f.key(1, 3), a, b, c, index);
        return done();
    }
    if (kw == "strtors") {
        if (!f.need(4))
            return done();
        f.types(1, 2);
        const double c = f.r(3);
        if (f.error().empty())
            p.crossterm_k->make_strtor_constant(f.key(1, 2), c);
        return done();
    }
    if (kw == "opbend") {
        if (!f.need(6))
            return done();
        f.types(1, 4);
        const double c = f.r(5);
        if (f.error().empty())
            p.crossterm_k->make_ooplane_constant(f.key(1, 4), c);
        return done();
    }
    return std::string();  // not an entry: skipped without a message
}

}  // namespace

namespace {

// Calls f(line, lineno) for every line of the file: lines end at LF, CR LF
// or CR alone, and `line` is a view into a block of the file that holds only
// during the call. The file is read in blocks, as many bytes as its size
// told when opened. False when it cannot be opened; `last` is the file's
// last byte ('\0' for an empty file).
template <class F>
bool for_each_file_line(const std::string& filename, F&& f, char& last)
{
    std::error_code ec;
    if (std::filesystem::is_directory(filename, ec))
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(filename.c_str(), "rb"),
                                                       &std::fclose);
    if (!in)
        return false;
    long size = 0;
    if (std::fseek(in.get(), 0, SEEK_END) == 0)
        size = std::ftell(in.get());
    if (size < 0 || std::fseek(in.get(), 0, SEEK_SET) != 0)
        size = 0;
    std::size_t left = static_cast<std::size_t>(size);
    last = '\0';

    std::vector<char> block(std::min<std::size_t>(left + 1, std::size_t{1} << 16));
    std::size_t have = 0, at = 0;  // bytes in the block; start of the next line
    bool eof = left == 0;
    int lineno = 1;
    for (;;) {
        if (!eof) {
            // The unfinished line to the front, then more of the file.
            if (at > 0) {
                std::memmove(block.data(), block.data() + at, have - at);
                have -= at;
                at = 0;
            }
            if (have == block.size())
                block.resize(block.size() * 2);
            const std::size_t got =
                std::fread(block.data() + have, 1, std::min(block.size() - have, left), in.get());
            if (got > 0) {
                have += got;
                left -= got;
                last = block[have - 1];
            }
            eof = got == 0 || left == 0;
        }
        const char* const base = block.data();
        const char* const end = base + have;
        const char* lf = nullptr;  // the next LF at or after the line, or the end
        while (at < have) {
            const char* const from = base + at;
            // The next LF (found again only once passed, so that a file of
            // CR line ends is not searched to its end for every line), and
            // a CR before it if there is one.
            if (lf < from) {
                lf = static_cast<const char*>(
                    std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
                if (!lf)
                    lf = end;
            }
            const char* stop = lf;
            if (const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(stop - from)))
                stop = static_cast<const char*>(cr);
            // A line not ended within the block, or a CR that may begin a
            // CR LF, waits for the next block.
            if (!eof && (stop == end || (*stop == '\r' && stop + 1 == end)))
                break;
            const char* next = stop;
            if (next < end) {
                if (*next == '\r' && next + 1 < end && next[1] == '\n')
                    ++next;
                ++next;
            }
            f(std::string_view(from, static_cast<std::size_t>(stop - from)), lineno++);
            at = static_cast<std::size_t>(next - base);
        }
        if (eof)
            return true;
    }
}

// The first character of the line that is not white space; npos for none.
std::size_t first_nonblank(std::string_view line)
{
    for (std::size_t b = 0; b < line.size(); ++b)
        if (!parread::is_white(line[b]))
            return b;
    return std::string_view::npos;
}

// Whether the line is the end line.
bool is_end_line(std::string_view line, std::size_t b)
{
    return b != std::string_view::npos && b + 3 <= line.size() && line[b] == 'e' &&
           line[b + 1] == 'n' && line[b + 2] == 'd' &&
           (b + 3 == line.size() || parread::is_white(line[b + 3]));
}

// The first white-space field of the line from b.
std::string_view first_field(std::string_view line, std::size_t b)
{
    std::size_t e = b;
    while (e < line.size() && !parread::is_white(line[e]))
        ++e;
    return line.substr(b, e - b);
}

}  // namespace

std::string Parameters::unusable_reason(const Survey& s)
{
    if (s.atoms == 0)
        return "no atom types";
    if (s.bonds == 0)
        return "no bond parameters";
    if (s.angles == 0)
        return "no angle parameters";
    if (s.torsions == 0)
        return "no torsion parameters";
    if (s.vdws == 0)
        return "no van der Waals parameters";
    if (!s.ended)
        return "the file has no end line, so it was cut short";
    return std::string();
}

Parameters::Survey Parameters::survey_datafile(const std::string& filename)
{
    Survey out;
    PrmReader reader(*this);
    // A file surveyed before and unchanged since: its counts and the lines
    // the survey reads, from its image.
    const paramimage::Source src =
        paramimage::enabled() ? paramimage::examine(filename) : paramimage::Source{};
    paramimage::Image image;
    if (image.load(src, "survey")) {
        paramimage::Reader in(image);
        std::uint8_t flags = 0;
        std::int32_t n[5] = {};
        std::vector<std::string> lines;
        in(flags);
        for (std::int32_t& c : n)
            in(c);
        in.rows(lines, [](paramimage::Reader& io, std::string& line) { io(line); });
        if (in.ok() && in.at_end() && flags < 4) {
            for (const std::string& line : lines)
                reader.read(line);
            out.opened = true;
            out.atoms = n[0], out.bonds = n[1], out.angles = n[2], out.torsions = n[3];
            out.vdws = n[4];
            out.ended = (flags & 1) != 0;
            out.line_end = (flags & 2) != 0;
            return out;
        }
    }
    std::vector<std::string> read_lines;  // the lines read, for the image
    char last = '\0';
    out.opened = for_each_file_line(filename, [&](std::string_view line, int) {
        if (out.ended)
            return;
        const auto b = first_nonblank(line);
        if (b == std::string_view::npos)
            return;
        if (is_end_line(line, b)) {
            out.ended = true;
            return;
        }
        const std::string_view kw = first_field(line, b);
        const PrmReader::Keyword* k = reader.keyword(kw);
        if (!k)
            return;
        using Kind = PrmReader::Kind;
        if (kw == "atom") {
            ++out.atoms;
            reader.read(line);
            read_lines.emplace_back(line);
        } else if (kw == "piatom" || kw == "forcefield" || k->kind == Kind::Numeric ||
                   k->kind == Kind::Word) {
            reader.read(line);
            read_lines.emplace_back(line);
        } else if (k->kind == Kind::Bond) {
            if (kw != "bonddel")
                ++out.bonds;
        } else if (k->kind == Kind::Angle) {
            if (k->index < 4)  // angle, angle3, angle4, angle5
                ++out.angles;
        } else if (kw == "torsion" || kw == "torsion4" || kw == "torsion5") {
            ++out.torsions;
        } else if (kw == "vdw" || kw == "vdwmmff") {
            ++out.vdws;
        }
    }, last);
    out.line_end = last == '\n' || last == '\r';
    if (out.opened && src.ok) {
        paramimage::Writer w;
        w(static_cast<std::uint8_t>((out.ended ? 1 : 0) | (out.line_end ? 2 : 0)));
        for (int c : {out.atoms, out.bonds, out.angles, out.torsions, out.vdws})
            w(static_cast<std::int32_t>(c));
        w.rows(read_lines, [](paramimage::Writer& io, std::string& line) { io(line); });
        paramimage::store(src, "survey", w.bytes());
    }
    return out;
}

bool Parameters::read_tables_image(const paramimage::Source& src)
{
    paramimage::Image image;
    if (!image.load(src, "tables"))
        return false;
    paramimage::Reader in(image);
    std::uint8_t flags = 0;
    std::vector<std::string> headers;
    in(flags);
    in.rows(headers, [](paramimage::Reader& io, std::string& line) { io(line); });
    if (!in.ok() || flags > 3 || !ParamImageTables::read(*this, in)) {
        zero_data();
        return false;
    }
    // The settings the file's header lines gave, in their order.
    PrmReader reader(*this);
    for (const std::string& line : headers)
        reader.read(line);
    ended = (flags & 1) != 0;
    line_end = (flags & 2) != 0;
    return true;
}

void Parameters::write_tables_image(const paramimage::Source& src, const ReadNotes& notes) const
{
    paramimage::Writer w;
    w(static_cast<std::uint8_t>((ended ? 1 : 0) | (line_end ? 2 : 0)));
    w.rows(notes.headers, [](paramimage::Writer& io, std::string& line) { io(line); });
    ParamImageTables::write(*this, w);
    paramimage::store(src, "tables", w.bytes());
}

bool Parameters::read_datafile(const std::string& filename)
{
    return read_datafile(filename, nullptr);
}

bool Parameters::read_datafile(const std::string& filename, ReadNotes* notes)
{
    PrmReader reader(*this);
    char last = '\0';
    // Room for the angle rows, much the largest tables, before they come.
    {
        std::size_t rows[12] = {};
        const bool opened = for_each_file_line(filename, [&](std::string_view line, int) {
            const auto b = first_nonblank(line);
            if (b != std::string_view::npos && (line[b] == 'a' || line[b] == 'p')) {
                const PrmReader::Keyword* k = reader.keyword(first_field(line, b));
                if (k && k->kind == PrmReader::Kind::Angle)
                    ++rows[k->index];
            }
        }, last);
        if (!opened)
            return false;
        angle_k->reserve(rows);
    }
    parread::LineReport report("ReadPRM", filename);
    ended = false;
    // The header lines, whose settings an image gives by reading them again.
    if (notes)
        reader.headers = &notes->headers;
    for_each_file_line(filename, [&](std::string_view line, int lineno) {
        // The end line closes the file; whatever stands after it is told and
        // not read, so that rows added there never pass unnoticed.
        const auto b = first_nonblank(line);
        if (ended) {
            if (b != std::string_view::npos && line[b] != '#')
                report.add(lineno, "stands after the end line and is not read");
            return;
        }
        if (is_end_line(line, b)) {
            ended = true;
            return;
        }
        const std::string why = reader.read(line);
        if (!why.empty())
            report.add(lineno, why);
    }, last);
    line_end = last == '\n' || last == '\r';
    if (notes)
        notes->clean = report.empty();
    report.flush();
    return true;
}
