// The reader of added-parameter files (*.par, *.prm). Fields are split at
// blanks, tabs, colons, commas and line ends; the keyword is compared exactly.
// Type fields form the key from their text; numbers are read as a stream
// reads them (the leading number of the field, 0 when there is none). The
// (value, periodicity) pairs of the torsion-type lines are positional. Every
// recognised line is stored in the added-parameter store; nothing is applied.
// A line with fewer fields than its keyword needs is rejected, and the
// rejected lines of a file are reported once.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <QString>

#include "model/Tokenizer.h"
#include "model/prompt.h"
#include "params/added_par.h"
#include "params/keys.h"
#include "params/param.h"
#include "params/readutil.h"

namespace {

const char* const kTitle = "Read Added Parameter File";

// Reads only the front of the field: "12abc" gives 12, and "1.5" read as an int gives 1, because
// extraction stops at the first character that cannot continue the number.
template <class T>
T leading_number(const std::string& token)
{
    std::istringstream in(token);
    T v{};
    // A failed extraction can still leave a value in v: for an int, "99999999999" sets it to the
    // largest int. Returning T{} makes overflow read as 0, the same as text with no number.
    if (!(in >> v))
        return T{};
    return v;
}

// Tokens needed by each keyword, the keyword included.
const std::map<std::string, std::size_t>& needed_tokens()
{
    // Each count is one more than the highest field index that store() reads unconditionally for
    // that keyword. "torsion" is the keyword, four types and three pairs, 1 + 4 + 6 = 11, so
    // l.i(10) is the last read. A new keyword needs an entry here and a branch in store(): without
    // the entry its lines are skipped, without the branch they are dropped unreported.
    static const std::map<std::string, std::size_t> n = {
        {"bond", 5},       {"bond3", 5},      {"bond4", 5},       {"bond5", 5},
        {"bonddel", 5},    {"pibond", 8},     {"dipole", 4},      {"dipole3", 4},
        {"dipole4", 4},    {"dipole5", 4},    {"angle", 6},       {"angle3", 6},
        {"angle4", 6},     {"angle5", 6},     {"angledel", 6},    {"angledel31", 6},
        {"angledel41", 6}, {"piangle", 6},    {"charge", 3},      {"oplschrg", 4},
        {"mmffchrg", 5},   {"bndchrg", 4},    {"bndchrgdel", 4},  {"vdw", 4},
        {"vdwmmff", 7},    {"vdwpr", 5},      {"torsion", 11},    {"torsion4", 11},
        {"torsion5", 11},  {"pitorsion", 11}, {"torsiondel", 12}, {"angang", 5},
        {"strbnd", 7},     {"strtors", 4},    {"opbend", 6},      {"imptors", 11},
    };
    return n;
}

// The fields of one line, with the keyword at index 0. Apart from opt_r, the accessors do not
// check the index, so the caller must compare size() with the needed count first.
class AddedLine {
public:
    explicit AddedLine(std::vector<std::string> t) : t(std::move(t)) {}
    int i(std::size_t k) const { return leading_number<int>(t[k]); }
    double r(std::size_t k) const { return leading_number<double>(t[k]); }
    // For trailing fields that may be left out; a missing one reads as 0, just like one without a
    // number.
    double opt_r(std::size_t k) const { return k < t.size() ? r(k) : 0.0; }
    // Joins n consecutive fields, starting at from, in file order, each passed through pad_type.
    // The types are not sorted here, so "bond 1 5" and "bond 5 1" are handed on as differently
    // ordered keys.
    std::string key(std::size_t from, int n) const
    {
        std::string k;
        for (int j = 0; j < n; ++j)
            k += pad_type(t[from + j]);
        return k;
    }
    const std::string& operator[](std::size_t k) const { return t[k]; }
    std::size_t size() const { return t.size(); }

private:
    std::vector<std::string> t;
};

// Stores one line whose token count has been checked.
void store(Added_Par& a, const std::string& kw, const AddedLine& l)
{
    using Bond2 = void (Added_Par::*)(const std::string&, double, double);
    using Dip = void (Added_Par::*)(const std::string&, double);
    using Ang = void (Added_Par::*)(const std::string&, double, double, double, double);
    using Tor = void (Added_Par::*)(const std::string&, double, int, double, int, double, int);
    // Keywords with the same field layout share a table of member pointers, so another one of that
    // layout needs only a row here and its count in needed_tokens().
    static const std::map<std::string, Bond2> bonds = {
        {"bond", &Added_Par::add_bond},   {"bond3", &Added_Par::add_bond3},
        {"bond4", &Added_Par::add_bond4}, {"bond5", &Added_Par::add_bond5},
        {"bonddel", &Added_Par::add_bonddel},
    };
    static const std::map<std::string, Dip> one_value = {
        {"dipole", &Added_Par::add_dipole},   {"dipole3", &Added_Par::add_dipole3},
        {"dipole4", &Added_Par::add_dipole4}, {"dipole5", &Added_Par::add_dipole5},
        {"strtors", &Added_Par::add_strtor},
    };
    // Two values are required after the three types; the next two are optional, so a line of six
    // fields passes 0 for both.
    static const std::map<std::string, Ang> angles = {
        {"angle", &Added_Par::add_angle},           {"angle3", &Added_Par::add_angle3},
        {"angle4", &Added_Par::add_angle4},         {"angle5", &Added_Par::add_angle5},
        {"angledel", &Added_Par::add_angledel},     {"angledel31", &Added_Par::add_angledel31},
        {"angledel41", &Added_Par::add_angledel41}, {"piangle", &Added_Par::add_piangle},
    };
    // For "torsion 1 1 1 5 0.2 1 0.3 -2 0.1 3" the key comes from fields 1 to 4 and the pairs are
    // (0.2, 1), (0.3, -2) and (0.1, 3).
    static const std::map<std::string, Tor> torsions = {
        {"torsion", &Added_Par::add_tor},     {"torsion4", &Added_Par::add_tor4},
        {"torsion5", &Added_Par::add_tor5},   {"pitorsion", &Added_Par::add_pitor},
        {"imptors", &Added_Par::add_imptor},
    };

    if (auto b = bonds.find(kw); b != bonds.end())
        (a.*(b->second))(l.key(1, 2), l.r(3), l.r(4));
    else if (auto d = one_value.find(kw); d != one_value.end())
        (a.*(d->second))(l.key(1, 2), l.r(3));
    else if (auto g = angles.find(kw); g != angles.end())
        (a.*(g->second))(l.key(1, 3), l.r(4), l.r(5), l.opt_r(6), l.opt_r(7));
    else if (auto t = torsions.find(kw); t != torsions.end())
        (a.*(t->second))(l.key(1, 4), l.r(5), l.i(6), l.r(7), l.i(8), l.r(9), l.i(10));
    else if (kw == "torsiondel")
        a.add_tordel(l.key(2, 4), l.r(6), l.i(7), l.r(8), l.i(9), l.r(10), l.i(11), l.i(1));
    else if (kw == "pibond")
        a.add_pibond(l.key(1, 2), l.r(3), l.r(4), l.r(5), l.r(6), l.r(7));
    else if (kw == "charge")
        a.add_charge(l.i(1), l.r(2));
    else if (kw == "oplschrg")
        a.add_oplschrg(l.i(1), l.r(2), l[3]);
    else if (kw == "mmffchrg")
        a.add_mmffchrg(l.i(1), l.r(2), l.r(3), l.r(4));
    else if (kw == "bndchrg")
        a.add_bndchrg(pair_key(l.i(1), l.i(2)), l.r(3));
    else if (kw == "bndchrgdel")
        a.add_bndchrgdel(pair_key(l.i(1), l.i(2)), l.r(3));
    else if (kw == "vdw") {
        // The caller lets a vdw line through with exactly four fields or with at least seven, so
        // more than four means that fields 4 to 6 are all there.
        const bool hb = l.size() > 4;
        a.add_vdw(l.i(1), l.r(2), l.r(3), hb ? l.i(4) : 0, hb ? l.i(5) : 0, hb ? l.i(6) : 0);
    } else if (kw == "vdwmmff")
        a.add_mmffvdw(l.i(1), l.r(2), l.r(3), l.r(4), l.r(5), l[6]);
    else if (kw == "vdwpr")
        a.add_vdwpr(l.key(1, 2), l.i(1), l.i(2), l.r(3), l.r(4));
    else if (kw == "angang")
        a.add_angang(l.i(1), l.r(2), l.r(3), l.r(4));
    else if (kw == "strbnd")
        a.add_strbnd(l.key(1, 3), l.r(4), l.r(5), l.r(6), l.size() >= 8 ? l.i(7) : 0);
    else if (kw == "opbend")
        a.add_opbend(l.key(1, 4), l.r(5));
}

}  // namespace

bool Parameters::get_added_const(const std::string& filename)
{
    std::error_code ec;
    std::ifstream in;
    // Opening a directory for reading can succeed on some systems, so one is never opened and ends
    // in the warning below. The error_code overload keeps a failed lookup from throwing; the open
    // then decides.
    if (!std::filesystem::is_directory(filename, ec))
        in.open(filename, std::ios::binary);
    if (!in.is_open() || !in) {
        const QString text =
            QString("Unable to read %1!").arg(QString::fromStdString(filename));
        prompt::warning(kTitle, text);
        return false;
    }
    parread::LineReport report(kTitle, filename);
    const auto& needed = needed_tokens();
    Tokenizer tok;
    std::string line;
    for (int lineno = 1; std::getline(in, line); ++lineno) {
        tok.set(line, DEFAULT_DELIMITER);
        AddedLine l(tok.split());
        // A blank line gives no fields, and l[0] below would be out of range.
        if (l.size() == 0)
            continue;
        const auto n = needed.find(l[0]);
        // Unknown keywords, and so comments or headings, are passed over without a report.
        if (n == needed.end())
            continue;
        std::size_t need = n->second;
        // "vdw 1 1.9 0.04" has four fields and is accepted; with one or two more it is rejected
        // instead of having the missing numbers read as 0.
        if (l[0] == "vdw" && l.size() > 4)
            need = 7;  // the three hydrogen-bond numbers come together
        if (l.size() < need) {
            report.add(lineno, l[0] + " line with too few fields");
            continue;
        }
        // Lines go into the store as they are read, so a later rejected line does not undo earlier
        // ones. add_par must already point to a store.
        store(*add_par, l[0], l);
    }
    report.flush();
    // True means the file could be opened, even if some or all of its lines were rejected.
    return true;
}
