// The search job file: one MOL V2000 record of the structure followed by a
// "<CTKF Control>" block of keyword lines with the settings of the search.

#include "confsearch/ctkf.h"
#include "confsearch/ctkf_select.h"

#include "compute/compute.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/field.h"
#include "perception/addHydrogen.h"


#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Output is cut at 255 characters by vsnprintf. The separate declaration carries the format
// attribute, which lets the compiler check the arguments against the format and which GCC does not
// accept in this place on a definition.
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// Splits at white space. A blank line gives an empty vector, so callers test the size before they
// index it.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s)
        w.push_back(s);
    return w;
}

// True only if the whole string is one integer. "12a" returns false although v has become 12; text
// without digits or a number beyond int throws inside stoi and leaves v as it was.
bool to_int(const std::string& s, int& v)
{
    try {
        std::size_t pos = 0;
        v = std::stoi(s, &pos);
        return pos == s.size();
    } catch (...) {
        return false;
    }
}

// Same rule as to_int: trailing characters make it false, and v may already have been changed by
// then.
bool to_double(const std::string& s, double& v)
{
    try {
        std::size_t pos = 0;
        v = std::stod(s, &pos);
        return pos == s.size();
    } catch (...) {
        return false;
    }
}

// Everything a job file sets, gathered before anything is changed.
struct JobData {
    struct AtomRec {
        double x, y, z;
        std::string sym;
        // The charge code of the atom line, not the charge itself: in the MOL format 3 stands for
        // +1 and 5 for -1.
        int code;
    };
    std::string title;
    std::vector<AtomRec> atoms;
    // Two 0-based atom indices within the file and the bond order.
    std::vector<std::array<int, 3>> bonds;
    bool aromatic = false;
    // An empty optional means that the file did not give the keyword, and read_version2_input then
    // leaves the present setting alone.
    std::optional<int> field;
    std::optional<double> ewindow;
    std::optional<int> max_search;
    std::optional<int> knew;
    std::optional<int> comp;
    std::vector<int> comp_atoms;
    std::optional<int> method;
    bool gbsa = false;
    // Tells "NumRings: 0", which clears the present rings, from a file without the keyword, which
    // keeps them.
    bool rings_set = false;
    std::vector<std::vector<int>> rings;
    // Runs parallel to rings: closure[r] holds the two atoms of the closure bond of rings[r].
    std::vector<std::array<int, 2>> closure;
    std::vector<TRIPLE> bond_data;
    // These flags separate a group with a count of 0, which replaces the present list with an
    // empty one, from a group that is absent.
    bool qpmr = false, qdist = false, qang = false, qdihed = false;
    std::vector<PAIR> pmr, dist;
    std::vector<TRIPLE> ang;
    std::vector<QUAD> dihed;
};

// Parses and checks the whole file; false with the fault in *why.
bool parse_job(const std::vector<std::string>& L, JobData& d, QString* why)
{
    auto fail = [why](int line, const QString& what) {
        if (why)
            *why = line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(what) : what;
        return false;
    };
    if (L.size() < 4)
        return fail(0, QStringLiteral("the file ends before its counts line."));
    d.title = L[0];
    const std::string& counts = L[3];
    int na = 0, nb = 0;
    // The fixed three-character columns are tried first, because large counts touch: "120130"
    // means 120 atoms and 130 bonds. A blank atom column becomes "x" and fails, while a blank bond
    // column counts as 0. A short line such as "12 11" is split at white space instead.
    if (counts.size() < 6 || !to_int(words(counts.substr(0, 3)).empty() ? "x" : words(counts.substr(0, 3))[0], na) ||
        !to_int(words(counts.substr(3, 3)).empty() ? "0" : words(counts.substr(3, 3))[0], nb)) {
        const auto w = words(counts);
        if (w.size() < 2 || !to_int(w[0], na) || !to_int(w[1], nb))
            return fail(4, QStringLiteral("the counts line gives no atom and bond counts."));
    }
    if (na <= 0)
        return fail(4, QStringLiteral("the structure has no atoms."));
    if (na > 999 || nb < 0 || nb > 999)
        return fail(4, QStringLiteral("the counts are outside 1 to 999 atoms and 0 to 999 bonds."));
    // Index 4 is the first atom line, after three header lines and the counts line. The index is
    // 0-based, so messages report cur + 1.
    std::size_t cur = 4;
    for (int i = 0; i < na; ++i, ++cur) {
        if (cur >= L.size())
            return fail(static_cast<int>(cur + 1),
                        QStringLiteral("the file ends inside the atom block (%1 of %2 atoms).")
                            .arg(i).arg(na));
        const auto w = words(L[cur]);
        JobData::AtomRec a{0, 0, 0, "", 0};
        int an = 0, t = 0;
        double wt = 0;
        if (w.size() < 4 || !to_double(w[0], a.x) || !to_double(w[1], a.y) ||
            !to_double(w[2], a.z) || get_element_data(w[3], an, wt, t) == 0)
            return fail(static_cast<int>(cur + 1),
                        QStringLiteral("atom %1 has no coordinates and known element.").arg(i + 1));
        a.sym = w[3];
        // The charge code is the sixth word, after x, y, z, the symbol and one more field. It is
        // optional: a shorter line keeps code 0.
        if (w.size() >= 6)
            to_int(w[5], a.code);
        d.atoms.push_back(a);
    }
    for (int k = 0; k < nb; ++k, ++cur) {
        if (cur >= L.size())
            return fail(static_cast<int>(cur + 1),
                        QStringLiteral("the file ends inside the bond block (%1 of %2 bonds).")
                            .arg(k).arg(nb));
        const std::string& s = L[cur];
        int a = 0, b = 0, o = 0;
        bool ok = false;
        // Columns come first because three-digit atoms touch: "100101  1" is a single bond from
        // 100 to 101. Requiring exactly one word per column rejects free-format lines such as "1 2
        // 1 0 0", whose first column reads "1 2"; these are split at white space below.
        if (s.size() >= 9) {
            const auto c1 = words(s.substr(0, 3)), c2 = words(s.substr(3, 3)),
                       c3 = words(s.substr(6, 3));
            ok = c1.size() == 1 && c2.size() == 1 && c3.size() == 1 && to_int(c1[0], a) &&
                 to_int(c2[0], b) && to_int(c3[0], o);
        }
        if (!ok) {
            const auto w = words(s);
            ok = w.size() >= 3 && to_int(w[0], a) && to_int(w[1], b) && to_int(w[2], o);
        }
        if (!ok || a < 1 || a > na || b < 1 || b > na || a == b ||
            !(o == 1 || o == 2 || o == 3 || o == 4 || o == 9))
            return fail(static_cast<int>(cur + 1),
                        QStringLiteral("bond %1 does not join two atoms of the structure with a "
                                       "known order.")
                            .arg(k + 1));
        // Order 4 is the aromatic bond of the MOL format. It is kept as a single bond, and the
        // flag makes the reader call mopaco on the new atoms once the bonds exist.
        if (o == 4) {
            o = 1;
            d.aromatic = true;
        }
        d.bonds.push_back({a - 1, b - 1, o});
    }
    // Whatever lies between the bond block and the control block is passed over, including the "M
    // CHG" lines and the name record.
    while (cur < L.size() && L[cur].find("<CTKF Control>") == std::string::npos)
        ++cur;
    if (cur >= L.size())
        return fail(0, QStringLiteral("the file has no \"<CTKF Control>\" block."));
    ++cur;
    bool closed = false;
    // The block uses two numberings. Comparison atoms, rings, closure bonds and the NumBonds group
    // count from 1; the QPmr, QDist, QAng and QDihed groups count from 0.
    auto atom1 = [na](int v) { return v >= 1 && v <= na; };
    auto atom0 = [na](int v) { return v >= 0 && v < na; };
    // Reads the count of a group and the atoms of its n lines.
    auto group = [&](std::size_t& c, int natoms, bool one_based, auto add, const char* what,
                     int checked = -1) {
        // checked is how many leading numbers must be atoms; -1 means all of them. NumBonds reads
        // three numbers but checks two, as its third is no atom. On success c rests on the last
        // line of the group, and the caller's loop steps past it.
        if (checked < 0)
            checked = natoms;
        const auto w = words(L[c]);
        int n = 0;
        if (w.size() < 2 || !to_int(w[1], n) || n < 0)
            return fail(static_cast<int>(c + 1), QStringLiteral("%1 has no count.").arg(what));
        for (int k = 0; k < n; ++k) {
            ++c;
            // A count larger than the number of lines must fail here; otherwise the closing "$$$$"
            // would be taken as data.
            if (c >= L.size() || L[c].find("$$$$") != std::string::npos)
                return fail(static_cast<int>(c + 1),
                            QStringLiteral("the file ends inside the %1 group.").arg(what));
            const auto v = words(L[c]);
            std::vector<int> at;
            // Starts at 1 to skip the label word. Reading stops once natoms numbers are found, so
            // further text on the line is accepted.
            for (std::size_t j = 1; j < v.size() && static_cast<int>(at.size()) < natoms; ++j) {
                int x = 0;
                if (!to_int(v[j], x))
                    break;
                at.push_back(x);
            }
            if (static_cast<int>(at.size()) < natoms)
                return fail(static_cast<int>(c + 1),
                            QStringLiteral("the %1 line needs %2 numbers.").arg(what).arg(natoms));
            for (int j = 0; j < checked; ++j)
                if (!(one_based ? atom1(at[j]) : atom0(at[j])))
                    return fail(static_cast<int>(c + 1),
                                QStringLiteral("atom %1 is beyond the %2 atoms of the structure.")
                                    .arg(at[j]).arg(na));
            add(at, v);
        }
        return true;
    };
    // The keywords are independent tests rather than an else chain, so their order in the file is
    // free and a line that matches none of them is skipped.
    for (; cur < L.size(); ++cur) {
        if (L[cur].find("$$$$") != std::string::npos) {
            closed = true;
            break;
        }
        // Taken before a group moves cur, so that a message about a keyword names the keyword's
        // own line.
        const int ln = static_cast<int>(cur + 1);
        // Matches anywhere in the line, so one label must not be part of another: a test for
        // "Method:" would also fire on "SearchMethod:". It reads cur at the time of the call, so
        // after a group the later tests see that group's last line.
        auto has = [&](const char* label) { return L[cur].find(label) != std::string::npos; };
        auto value = [&]() {
            // A label without a value gives an empty string, which the number checks then reject.
            const auto w = words(L[cur]);
            return w.size() >= 2 ? w[1] : std::string();
        };
        if (has("Version:")) {
            int v = 0;
            if (!to_int(value(), v) || v != 2)
                return fail(ln, QStringLiteral("this reader knows version 2 of the job file, "
                                               "not \"%1\".")
                                    .arg(QString::fromStdString(value())));
        }
        // The codes are those that write_version2_input turns back into names. An unknown field
        // stops the reading, unlike an unknown SearchMethod, which is ignored.
        if (has("ForceField:")) {
            const std::string f = value();
            if (f == "MMFF94")
                d.field = 7;
            else if (f == "TKF")
                d.field = 1;
            else if (f == "MM3")
                d.field = 3;
            else
                return fail(ln, QStringLiteral("Force Field type not recognized: %1")
                                    .arg(QString::fromStdString(f)));
        }
        if (has("EnergyWindow:")) {
            double v = 0;
            // Written as a negated comparison so that a NaN, which stod accepts as "nan", is
            // refused as well.
            if (!to_double(value(), v) || !(v > 0.0))
                return fail(ln, QStringLiteral("the energy window must be a number above 0."));
            d.ewindow = v;
        }
        if (has("MaxSearch:")) {
            int v = 0;
            if (!to_int(value(), v) || v <= 0)
                return fail(ln, QStringLiteral("the search limit must be a whole number above 0."));
            d.max_search = v;
        }
        if (has("NoLowerEnergyIn:")) {
            int v = 0;
            if (!to_int(value(), v) || v < 0)
                return fail(ln, QStringLiteral("the no-lower-energy limit must be a whole number "
                                               "of at least 0."));
            d.knew = v;
        }
        if (has("CompareBy:")) {
            const std::string v = value();
            if (v == "Inertia") {
                // A value above 5 makes the grid search compare by moments through compareMoments;
                // 5 sends it to rmsck.
                d.comp = 6;
            } else if (v == "SelectedAtoms") {
                d.comp = 5;
                ++cur;
                const auto w = cur < L.size() ? words(L[cur]) : std::vector<std::string>();
                if (w.empty() || w[0] != "CompareAtoms:")
                    return fail(static_cast<int>(cur + 1),
                                QStringLiteral("Missing CompareAtoms: for choice CompareBy: "
                                               "SelectedAtoms "));
                Tokenizer tok;
                // 13 is the length of "CompareAtoms:". The atoms are stored from 0, so "1 5"
                // becomes 0 and 4.
                tok.set(L[cur].substr(L[cur].find("CompareAtoms:") + 13));
                d.comp_atoms.clear();
                for (const std::string& p : tok.split()) {
                    int x = 0;
                    if (!to_int(p, x) || !atom1(x))
                        return fail(static_cast<int>(cur + 1),
                                    QStringLiteral("comparison atom %1 is beyond the %2 atoms of "
                                                   "the structure.")
                                        .arg(QString::fromStdString(p)).arg(na));
                    d.comp_atoms.push_back(x - 1);
                }
                if (d.comp_atoms.empty())
                    return fail(static_cast<int>(cur + 1),
                                QStringLiteral("comparison by selected atoms names no atom."));
                // The reader copies this list into comp_atoms without another bounds test, so the
                // limit has to hold here.
                if (d.comp_atoms.size() > static_cast<std::size_t>(Ctkf::MAXCOMP))
                    return fail(static_cast<int>(cur + 1),
                                QStringLiteral("%1 comparison atoms are given; at most %2 can "
                                               "be used.")
                                    .arg(d.comp_atoms.size()).arg(Ctkf::MAXCOMP));
            }
        }
        if (has("SearchMethod:")) {
            const std::string v = value();
            if (v == "Bonds")
                d.method = 1;
            else if (v == "Cartesian")
                d.method = 2;
            else if (v == "Both")
                d.method = 3;
        }
        if (has("USE_GBSA:")) {
            // The keyword can only switch the option on: "USE_GBSA: 0" leaves the present setting
            // as it is.
            int v = 0;
            if (to_int(value(), v) && v != 0)
                d.gbsa = true;
        }
        if (has("NumRings:")) {
            int n = 0;
            if (!to_int(value(), n) || n < 0)
                return fail(ln, QStringLiteral("NumRings has no count."));
            // The reader uses the ring number as an index into clo_bond, so more rings than this
            // must not get through.
            if (n > Ctkf::MAXRINGS)
                return fail(ln, QStringLiteral("%1 rings are given; at most %2 can be searched.")
                                    .arg(n).arg(Ctkf::MAXRINGS));
            d.rings_set = true;
            d.rings.clear();
            d.closure.clear();
            for (int r = 0; r < n; ++r) {
                // A ring takes three lines: size, atoms, closure bond. With cur at 20, the size is
                // at 21, the atoms at 22 and the closure bond at 23, from which the next ring
                // starts.
                if (cur + 3 >= L.size())
                    return fail(static_cast<int>(L.size()),
                                QStringLiteral("the file ends inside ring %1.").arg(r + 1));
                // Steps over the RingSize line without reading it; the length of the ring follows
                // from the atoms listed.
                cur += 2;
                Tokenizer tok;
                tok.set(L[cur]);
                std::vector<int> ring;
                for (const std::string& p : tok.split()) {
                    int x = 0;
                    if (!to_int(p, x) || !atom1(x))
                        return fail(static_cast<int>(cur + 1),
                                    QStringLiteral("ring %1 names an atom beyond the %2 atoms of "
                                                   "the structure.")
                                        .arg(r + 1).arg(na));
                    ring.push_back(x - 1);
                }
                ++cur;
                const auto w = words(L[cur]);
                int a = 0, b = 0;
                if (w.size() < 3 || !to_int(w[1], a) || !to_int(w[2], b) || !atom1(a) ||
                    !atom1(b))
                    return fail(static_cast<int>(cur + 1),
                                QStringLiteral("the closure bond of ring %1 is not two atoms of "
                                               "the structure.")
                                    .arg(r + 1));
                d.rings.push_back(ring);
                d.closure.push_back({a - 1, b - 1});
            }
        }
        // Atoms are turned to 0-based here, while the third number is kept as written. The list is
        // not cleared first, so a second NumBonds group adds to the first.
        if (has("NumBonds:") &&
            !group(cur, 3, true,
                   [&](const std::vector<int>& at, const std::vector<std::string>&) {
                       d.bond_data.push_back({at[0] - 1, at[1] - 1, at[2]});
                   },
                   "bond", 2))
            return false;
        // This and the next three groups keep their numbers unchanged, as they are 0-based in the
        // file. Clearing first means that a repeated group replaces the earlier one.
        if (has("QPmr:")) {
            d.qpmr = true;
            d.pmr.clear();
            if (!group(cur, 2, false,
                       [&](const std::vector<int>& at, const std::vector<std::string>&) {
                           d.pmr.push_back({at[0], at[1]});
                       },
                       "coupling"))
                return false;
        }
        if (has("QDist:")) {
            d.qdist = true;
            d.dist.clear();
            if (!group(cur, 2, false,
                       [&](const std::vector<int>& at, const std::vector<std::string>&) {
                           d.dist.push_back({at[0], at[1]});
                       },
                       "distance"))
                return false;
        }
        if (has("QAng:")) {
            d.qang = true;
            d.ang.clear();
            if (!group(cur, 3, false,
                       [&](const std::vector<int>& at, const std::vector<std::string>&) {
                           d.ang.push_back({at[0], at[1], at[2]});
                       },
                       "angle"))
                return false;
        }
        if (has("QDihed:")) {
            d.qdihed = true;
            d.dihed.clear();
            if (!group(cur, 4, false,
                       [&](const std::vector<int>& at, const std::vector<std::string>&) {
                           d.dihed.push_back({at[0], at[1], at[2], at[3]});
                       },
                       "dihedral"))
                return false;
        }
    }
    // A missing end line is treated as a cut-off file, even if every keyword so far was sound.
    if (!closed)
        return fail(0, QStringLiteral("the file ends before the \"$$$$\" line that closes its "
                                      "keyword block."));
    return true;
}

}  // namespace

// The field and size checks come before the structure is touched, so their failure leaves it as it
// was. The text is then built in memory and written in one call at the end. On false, *why holds
// the reason if why is given.
bool Ctkf::write_version2_input(const std::string& filename, QString* why)
{
    auto fail = [why](const QString& w) {
        if (why)
            *why = w;
        return false;
    };
    // Without a force field the file is written as 7, which becomes "MMFF94" below.
    const int field = compute && compute->ffield ? compute->ffield->get_type() : 7;
    if (field != 1 && field != 3 && field != 7)
        return fail(QStringLiteral("Field %1 is not supported in version2").arg(field));
    bool lone_pairs = false;
    for (int i = 0; i < atom->get_natom(); ++i)
        if (atom->get_tkf_type(i) == 20)
            lone_pairs = true;
    // Counts without the lone pairs, which the file leaves out.
    int na = 0, nb = 0;
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->get_tkf_type(i) == 20)
            continue;
        ++na;
        // A bond appears in the neighbour lists of both its atoms; taking only j < i counts it
        // once.
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j >= 0 && j < i && atom->get_tkf_type(j) != 20)
                ++nb;
        }
    }
    if (na == 0)
        return fail(QStringLiteral("There is no structure to write."));
    // The counts and atom numbers are written in three-character columns, so 1000 would push the
    // following fields out of place.
    if (na > 999 || nb > 999)
        return fail(QStringLiteral("A job file holds at most 999 atoms and 999 bonds; the "
                                   "structure has %1 atoms and %2 bonds.")
                        .arg(na).arg(nb));
    if (lone_pairs && atom->addH)
        atom->addH->hdelete(1);
    std::ostringstream out;
    out << atom->get_struct_title() << "\n";
    out << " ZINTARY  v10.0   1.00000     0.00000\n\n";
    // Taken again after hdelete, because the numbers written from here on are indices into the
    // reduced structure.
    const int n = atom->get_natom();
    int nbond = 0;
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom->get_iat(i, s) >= 0 && atom->get_iat(i, s) < i)
                ++nbond;
    out << fmt("%3d%3d", n, nbond) << "  0  0  0  0               1 V2000\n";
    std::vector<std::pair<int, int>> charges;
    for (int i = 0; i < n; ++i) {
        const int t = atom->get_tkf_type(i);
        int code = 0;
        // Types 41, 45 and 30 are written as +1, types 42 and 48 as -1. Types 43 and 66 count as
        // -1 only if the bond in neighbour slot 0 is single. On reading, codes on C, N and O
        // become types 30, 41 and 42.
        if (t == 41 || t == 45 || t == 30)
            code = 3;
        else if (t == 42 || t == 48 || ((t == 43 || t == 66) && atom->get_bo(i, 0) == 1))
            code = 5;
        // Without a code, the atom's own charge is cut toward zero, so 0.8 gives no entry and -1.0
        // gives -1.
        const int q = code == 3 ? 1 : (code == 5 ? -1 : static_cast<int>(atom->get_charge(i)));
        if (q != 0)
            charges.push_back({i + 1, q});
        out << fmt("%10.4f%10.4f%10.4f ", atom->get_x(i), atom->get_y(i), atom->get_z(i))
            << fmt("%-2s", get_element_name(atom->get_atomnum(i)).c_str()) << "  0"
            << fmt("%3d", code) << "  0  0  0  0 \n";
    }
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            // Writes a bond from its lower-numbered atom, so an empty slot with a negative index
            // is skipped too. The number of lines must agree with nbond, since the parser finds
            // the end of the block by that count.
            const int j = atom->get_iat(i, s);
            if (j > i)
                out << fmt("%3d%3d%3d", i + 1, j + 1, atom->get_bo(i, s)) << "  0\n";
        }
    if (!charges.empty()) {
        // A CHG line holds at most eight pairs: ten charges give a line of 8 and a line of 2.
        for (std::size_t k = 0; k < charges.size(); k += 8) {
            const std::size_t m = std::min<std::size_t>(8, charges.size() - k);
            out << "M  CHG" << fmt("%3d", static_cast<int>(m));
            for (std::size_t j = k; j < k + m; ++j)
                out << fmt(" %3d %3d", charges[j].first, charges[j].second);
            out << "\n";
        }
    }
    out << "M  END\n";
    out << ">  <name>\n" << atom->get_struct_title() << "\n\n";
    out << "<CTKF Control>\n";
    out << "Version: 2\n";
    out << "ForceField: " << (field == 1 ? "TKF" : field == 3 ? "MM3" : "MMFF94") << "\n";
    static const char* methods[] = {"Ctkf", "Grid", "Opt", "SP"};
    // The range test protects the index into methods; another jobType writes no Method line.
    if (jobType >= 0 && jobType <= 3)
        out << "Method: " << methods[jobType] << "\n";
    out << "EnergyWindow: " << fmt("%.4f", ewindow) << "\n";
    out << "MaxSearch: " << max_search << "\n";
    out << "NoLowerEnergyIn: " << knew << "\n";
    // Only 5 and 6 have a name in the file. For other values no CompareBy line is written, and a
    // reader keeps its own setting.
    if (comp == 6)
        out << "CompareBy: Inertia \n";
    if (comp == 5) {
        out << "CompareBy: SelectedAtoms \n";
        out << "CompareAtoms: ";
        for (int k = 0; k < ncompatoms && k < MAXCOMP; ++k)
            out << comp_atoms[k] + 1 << " ";
        out << "\n";
    }
    if (method >= 1 && method <= 3)
        out << "SearchMethod: " << (method == 1 ? "Bonds" : method == 2 ? "Cartesian" : "Both")
            << "\n";
    if (compute && compute->ffield && compute->ffield->get_use_gbsa())
        out << "USE_GBSA: 1\n";
    out << "CheckEpimers:  " << (check_epimer ? 1 : 0) << "\n";
    out << "CheckDoubleBond: " << (check_bstereo ? 1 : 0) << "\n";
    if (!ring_atoms.empty()) {
        out << "NumRings: " << ring_atoms.size() << "\n";
        for (std::size_t r = 0; r < ring_atoms.size() && r < 4; ++r) {
            out << "RingSize: " << ring_atoms[r].size() << "\n";
            for (int a : ring_atoms[r])
                out << a + 1 << " ";
            out << "\n";
            // Rows 1 and 2 of clo_bond are the two atoms of the closure bond; rows 0 and 3 are not
            // written, since the reader derives them from the ring.
            out << "ClosureBond: " << clo_bond[1][r] + 1 << " " << clo_bond[2][r] + 1 << "\n";
        }
    }
    if (!bond_data.empty()) {
        out << "NumBonds: " << bond_data.size() << "\n";
        // ic goes out without the + 1 because it is not an atom number; the parser likewise does
        // not check it as one.
        for (const TRIPLE& b : bond_data)
            out << "Bond: " << b.ia + 1 << " " << b.ib + 1 << " " << b.ic << "\n";
    }
    // From here the atoms are written as stored, from 0, to match the atom0 check of the parser.
    // Adding 1 on one side only would shift them.
    if (qpmr) {
        out << "QPmr: " << pmr_atoms.size() << "\n";
        for (const PAIR& p : pmr_atoms)
            out << "PmrAtoms: " << p.ia << " " << p.ib << "\n";
    }
    if (qdist) {
        out << "QDist: " << dist_atoms.size() << "\n";
        for (const PAIR& p : dist_atoms)
            out << "DistAtoms: " << p.ia << " " << p.ib << "\n";
    }
    if (qang) {
        out << "QAng: " << ang_atoms.size() << "\n";
        for (const TRIPLE& t : ang_atoms)
            out << "AngAtoms: " << t.ia << " " << t.ib << " " << t.ic << "\n";
    }
    if (qdihed) {
        out << "QDihed: " << dihed_atoms.size() << "\n";
        for (const QUAD& q : dihed_atoms)
            out << "DihedAtoms: " << q.ia << " " << q.ib << " " << q.ic << " " << q.id << "\n";
    }
    out << "$$$$\n";
    // Comes before the file is written, so it happens whether or not the write succeeds.
    if (lone_pairs)
        atom->hadd();

    QString reason;
    if (!textfile::write(filename, out.str(), false, false, &reason))
        return fail(QStringLiteral("The job file %1 cannot be written: %2")
                        .arg(QString::fromStdString(filename), reason));
    return true;
}

// Adds the structure of a job file to the store, or replaces what is there. Parsing goes into a
// separate JobData, so a file that cannot be opened or fails a check changes neither the structure
// nor the settings.
bool Ctkf::read_version2_input(const std::string& filename, QString* why, bool replace)
{
    std::ifstream in(filename);
    if (!in.is_open()) {
        if (why)
            *why = QStringLiteral("The job file %1 cannot be opened.")
                       .arg(QString::fromStdString(filename));
        return false;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Strips the carriage return of files with Windows line ends, which getline leaves in
        // place.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    JobData d;
    QString fault;
    if (!parse_job(lines, d, &fault)) {
        if (why)
            *why = QStringLiteral("The job file %1 cannot be read. %2")
                       .arg(QString::fromStdString(filename), fault);
        return false;
    }

    // The whole file is sound: now the store and the settings change.
    const std::size_t slash = filename.rfind('/');
    // Looks for a dot only after the last slash: "runs.1/job" becomes "runs.1/job.ctkf", while
    // "runs/job.dat" keeps its name.
    const bool dotted =
        filename.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    jobfile = dotted ? filename : filename + ".ctkf";
    jobname = job_stem(filename);
    if (replace) {
        // The bonds chosen for the structure that goes would name atoms of
        // the one that comes.
        atom->init();
        atom->increment_molecule();
        bond_data.clear();
    }
    // Offset from file indices to store indices. With 20 atoms already present, atom 0 of the file
    // becomes atom 20. It must be taken before the atoms are made, and it is added to every atom
    // index below.
    const int first = atom->get_natom();
    if (!d.title.empty())
        atom->set_struct_title(d.title);
    for (const auto& a : d.atoms) {
        // These three pairs of element and code get a fixed type that stands for the charge. Other
        // atoms are made from their element alone, and their code is not used.
        if (a.sym == "C" && a.code == 3)
            atom->make_typed_atom(30, 1, a.x, a.y, a.z, a.sym);
        else if (a.sym == "N" && a.code == 3)
            atom->make_typed_atom(41, 1, a.x, a.y, a.z, a.sym);
        else if (a.sym == "O" && a.code == 5)
            atom->make_typed_atom(42, 1, a.x, a.y, a.z, a.sym);
        else
            atom->make_atom(a.sym, a.x, a.y, a.z);
    }
    for (const auto& b : d.bonds)
        atom->make_bond(first + b[0], first + b[1], b[2]);
    // The range starts at first, so only the atoms just read are passed on. It has to follow
    // make_bond, as the bonds are needed by then.
    if (d.aromatic)
        atom->mopaco(first, atom->get_natom());
    if (d.field && compute && compute->ffield)
        compute->ffield->set_field(*d.field);
    if (d.ewindow) {
        ewindow = *d.ewindow;
        // The second window is kept 0.5 below the first: 3.0 gives 2.5.
        ewindow2 = ewindow - 0.5;
    }
    if (d.max_search)
        max_search = *d.max_search;
    if (d.knew)
        knew = *d.knew;
    if (d.comp) {
        comp = *d.comp;
        if (comp == 5) {
            // Clears the whole array first, so that no atom of an earlier, longer list remains
            // behind the new ones.
            comp_atoms.fill(-1);
            ncompatoms = static_cast<int>(d.comp_atoms.size());
            for (int k = 0; k < ncompatoms; ++k)
                comp_atoms[k] = first + d.comp_atoms[k];
        }
    }
    if (d.method)
        method = *d.method;
    if (d.gbsa && compute && compute->ffield)
        compute->ffield->set_use_gbsa(1);
    // Also runs for zero rings, which empties both lists. The ring torsions are cleared here and
    // worked out again near the end.
    if (d.rings_set) {
        ring_atoms.clear();
        for (auto& l : ring_bond_data)
            l.clear();
        for (std::size_t r = 0; r < d.rings.size(); ++r) {
            std::vector<int> ring;
            for (int a : d.rings[r])
                ring.push_back(first + a);
            ring_atoms.push_back(ring);
            clo_bond[1][r] = first + d.closure[r][0];
            clo_bond[2][r] = first + d.closure[r][1];
        }
    }
    // Appends, unlike the rings and the query groups, which replace: when a structure is added,
    // the bonds chosen for the earlier one stay valid.
    for (const TRIPLE& b : d.bond_data)
        bond_data.push_back({first + b.ia, first + b.ib, b.ic});
    // Takes its list by value, so the shift works on a copy and the parsed data stays 0-based
    // within the file.
    auto shift2 = [first](std::vector<PAIR> v) {
        for (PAIR& p : v)
            p = {first + p.ia, first + p.ib};
        return v;
    };
    if (d.qpmr) {
        qpmr = true;
        pmr_atoms = shift2(d.pmr);
    }
    if (d.qdist) {
        qdist = true;
        dist_atoms = shift2(d.dist);
    }
    if (d.qang) {
        qang = true;
        ang_atoms.clear();
        for (const TRIPLE& t : d.ang)
            ang_atoms.push_back({first + t.ia, first + t.ib, first + t.ic});
    }
    if (d.qdihed) {
        qdihed = true;
        dihed_atoms.clear();
        for (const QUAD& q : d.dihed)
            dihed_atoms.push_back({first + q.ia, first + q.ib, first + q.ic, first + q.id});
    }
    emit updateForceField();

    // Goes over ring_atoms rather than the rings of the file, so rings kept from before also get
    // these defaults and fresh torsions.
    for (std::size_t r = 0; r < ring_atoms.size() && r < 4; ++r) {
        clo_distance[r] = 1.5;
        clo_ang[0][r] = clo_ang[1][r] = 120.0;
        const int i1 = clo_bond[1][r], i2 = clo_bond[2][r];
        int i0 = -1, i3 = -1;
        auto in_ring = [&](int a) {
            for (int x : ring_atoms[r])
                if (x == a)
                    return true;
            return false;
        };
        // Finds the ring neighbour of each closure atom on the side away from the closure bond.
        // For a ring of atoms 0 to 5 bonded in order and closed by 5-0, i1 is 5 and i2 is 0, so i0
        // becomes 4 and i3 becomes 1.
        for (int s = 0; s < MAXNEIGHBOURS && i1 >= 0; ++s) {
            const int j = atom->get_iat(i1, s);
            if (j >= 0 && j != i2 && in_ring(j))
                i0 = j;
        }
        for (int s = 0; s < MAXNEIGHBOURS && i2 >= 0; ++s) {
            const int j = atom->get_iat(i2, s);
            if (j >= 0 && j != i1 && in_ring(j))
                i3 = j;
        }
        // Rows 0 to 3 then run i0, i1, i2, i3 along the ring across the closure bond. The outer
        // two are set together or not at all.
        if (i0 >= 0 && i1 >= 0 && i2 >= 0 && i3 >= 0) {
            clo_bond[0][r] = i0;
            clo_bond[3][r] = i3;
        }
        ring_bond_data[r] = ctkfselect::ring_torsions(ring_atoms[r]);
    }
    // Called last, when the search limits and the structure from the file are already in place.
    set_stop_limits();
    return true;
}
