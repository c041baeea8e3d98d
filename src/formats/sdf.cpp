// The MDL molfile / SD-file format (V2000, and V3000 for large structures
// and for those with coordinate bonds)
// with the system's own data items.
#include "formats/files.h"

#include "formats/kekule.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/coordbonds.h"
#include "model/elements.h"
#include "model/fix.h"
#include "perception/atomType.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tf = textfile;

namespace {

constexpr int kMaxV2000 = 999;

struct ChargeCode {
    int code, entry;
};

// The charge column code and the M  CHG entry of an atom.
ChargeCode charge_code(const Atom& atom, int i)
{
    const int q = atom.get_formal_charge(i);
    if (q >= 2)
        return {std::max(0, 4 - q), q};
    if (q == 1)
        return {3, 1};
    if (q < 0)
        return {q >= -3 ? 4 - q : 0, q};
    return {atom.get_tkf_type(i) == 29 ? 4 : 0, 0};
}

// The valence field of an atom: the valence of its bonds to atoms written, a
// coordinate bond counted at its metal alone and only when written as a
// dative bond (15 for none), so that a reader adds no hydrogens to an atom
// whose valence its rules would not give: one with coordinate bonds, a
// metal, a charged atom (a cyclopentadienide carbon, an ion of a salt).
// 0 (no field) for the others, whose hydrogens a reader may add where a
// structure was saved without them.
int valence_field(const Atom& atom, int i, bool dative)
{
    bool coordinate = false;
    int v = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = atom.get_iat(i, s);
        if (j < 0 || records::is_lone_pair(atom, j))
            continue;
        const int o = atom.get_bo(i, s);
        if (o == 9) {
            coordinate = true;
            // A dative bond (V3000's type 9) counts at the metal it donates
            // to, as its readers count it.
            v += dative && atom.get_tkf_type(i) >= 300 && atom.get_tkf_type(j) < 300 ? 1 : 0;
        } else {
            v += o;
        }
    }
    const bool asked = coordinate || atom.get_formal_charge(i) != 0 || atom.get_tkf_type(i) >= 300;
    if (!asked || v > 14 || atom.get_atomnum(i) == 1)
        return 0;
    return v == 0 ? 15 : v;
}

int metal_code(int flags)
{
    int m = 0;
    if (flags & 0x10)
        m += 1;
    if (flags & 0x20)
        m += 2;
    if (flags & 0x40)
        m += 3;
    if (flags & 0x80)
        m += 4;
    return m;
}

// The field of a fixed-column line (0-based start, width), trimmed.
std::string column(const std::string& line, size_t start, size_t width)
{
    if (start >= line.size())
        return std::string();
    return tf::trim(line.substr(start, width));
}

bool column_int(const std::string& line, size_t start, size_t width, int& v)
{
    return tf::to_int(column(line, start, width), v);
}

bool is_separator(const std::string& line) { return tf::first_word(line) == "$$$$"; }

// One atom and one bond of a connection table; an atom's charge is 4 for a
// doublet radical, as the V2000 charge column gives it.
struct MdlAtom {
    std::string symbol;
    double x, y, z;
    int charge;
};
struct MdlBond {
    int ia, ib, ic, line;
};

// The words of the next "M  V30" line, continuation lines (ending in "-")
// joined; false at the end of the input or at a line of another kind.
bool v30_words(records::Lines& lines, std::vector<std::string>& words)
{
    std::string text, line;
    for (;;) {
        if (!lines.next(line) || line.compare(0, 7, "M  V30 ") != 0)
            return false;
        std::string part = tf::trim(line.substr(7));
        const bool more = !part.empty() && part.back() == '-';
        if (more)
            part.pop_back();
        text += part;
        if (!more)
            break;
    }
    Tokenizer tok;
    tok.set(text, " \t\r");
    words = tok.split();
    return true;
}

// The connection table of a V3000 record, from the line after the counts
// line to "M  V30 END CTAB"; atom charges from CHG=, radicals from RAD=2.
bool read_v3000(records::Lines& lines, std::vector<MdlAtom>& atoms, std::vector<MdlBond>& bonds,
                QString& why)
{
    std::vector<std::string> w;
    auto ended = [&]() {
        why = records::at_line(lines.number(), QStringLiteral("the V3000 connection table ends "
                                                              "before \"M  V30 END CTAB\""));
        return false;
    };
    int natoms = -1, nbonds = 0;
    enum { None, InAtoms, InBonds } block = None;
    for (;;) {
        if (!v30_words(lines, w))
            return ended();
        if (w.empty())
            continue;
        if (w[0] == "BEGIN" && w.size() > 1) {
            block = w[1] == "ATOM" ? InAtoms : w[1] == "BOND" ? InBonds : None;
            continue;
        }
        if (w[0] == "END") {
            if (w.size() > 1 && w[1] == "CTAB")
                break;
            block = None;
            continue;
        }
        if (w[0] == "COUNTS") {
            if (w.size() < 3 || !tf::to_int(w[1], natoms) || !tf::to_int(w[2], nbonds) ||
                natoms < 0 || nbonds < 0) {
                why = records::at_line(lines.number(), QStringLiteral("a counts line without atom and bond counts"));
                return false;
            }
            continue;
        }
        if (block == InAtoms) {
            MdlAtom a{};
            if (w.size() < 5 || !tf::to_double(w[2], a.x) || !tf::to_double(w[3], a.y) ||
                !tf::to_double(w[4], a.z)) {
                why = records::at_line(lines.number(), QStringLiteral("an atom line whose coordinates are no numbers"));
                return false;
            }
            a.symbol = w[1];
            int z = 0, t = 0;
            double wt = 0.0;
            if (!get_element_data(a.symbol, z, wt, t)) {
                why = records::at_line(lines.number(), QStringLiteral("\"%1\" is no element")
                                                           .arg(QString::fromStdString(a.symbol)));
                return false;
            }
            for (size_t k = 5; k < w.size(); ++k) {
                int v = 0;
                if (w[k].compare(0, 4, "CHG=") == 0 && tf::to_int(w[k].substr(4), v))
                    a.charge = v;
                else if (w[k].compare(0, 4, "RAD=") == 0 && tf::to_int(w[k].substr(4), v) &&
                         v == 2 && a.charge == 0)
                    a.charge = 4;
            }
            atoms.push_back(a);
        } else if (block == InBonds) {
            MdlBond b{0, 0, 0, lines.number()};
            if (w.size() < 4 || !tf::to_int(w[1], b.ic) || !tf::to_int(w[2], b.ia) ||
                !tf::to_int(w[3], b.ib)) {
                why = records::at_line(lines.number(), QStringLiteral("a bond line that is no bond"));
                return false;
            }
            bonds.push_back(b);
        }
    }
    if (atoms.empty()) {
        why = QStringLiteral("the record holds no atoms");
        return false;
    }
    if (natoms >= 0 && (static_cast<int>(atoms.size()) != natoms ||
                        static_cast<int>(bonds.size()) != nbonds)) {
        why = QStringLiteral("the V3000 counts line gives %1 atoms and %2 bonds; the table holds "
                             "%3 and %4")
                  .arg(natoms)
                  .arg(nbonds)
                  .arg(atoms.size())
                  .arg(bonds.size());
        return false;
    }
    return true;
}

}  // namespace

bool Finfo::write_sdf(const std::string& path)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    std::vector<records::Bond> bonds = records::bonds_of(*atom, num, true);
    // Coordinate bonds as V3000's dative bonds (type 9), each from its donor
    // to the metal; V2000 has no such type. Not so where an alkali or
    // alkaline-earth metal takes one (a crown ether's potassium): readers
    // give those metals one or two bonds, so a V2000 type 9 (no valence at
    // either end for them) keeps such a structure readable.
    bool dative = false, sBlock = false;
    for (records::Bond& b : bonds)
        if (b.order == 9) {
            dative = true;
            if (atom->get_tkf_type(b.a) >= 300 && atom->get_tkf_type(b.b) < 300)
                std::swap(b.a, b.b);
            const int zm = atom->get_atomnum(b.b);
            sBlock = sBlock || zm == 3 || zm == 4 || zm == 11 || zm == 12 || zm == 19 || zm == 20 ||
                     zm == 37 || zm == 38 || zm == 55 || zm == 56 || zm == 87 || zm == 88;
        }
    dative = dative && !sBlock;
    const bool v3000 = dative || num.atoms.size() > static_cast<size_t>(kMaxV2000) ||
                       bonds.size() > static_cast<size_t>(kMaxV2000);
    std::ostringstream out;
    out << "\n ZINTARY  v10.0   1.00000     0.00000\n\n";
    if (v3000) {
        // Too large for the fixed columns of V2000, or with coordinate
        // bonds: the extended connection table, charges and radicals on the
        // atom lines.
        out << "  0  0  0     0  0            999 V3000\n";
        out << "M  V30 BEGIN CTAB\nM  V30 COUNTS " << num.atoms.size() << ' ' << bonds.size()
            << " 0 0 0\nM  V30 BEGIN ATOM\n";
        for (int i : num.atoms) {
            for (double v : {atom->get_x(i), atom->get_y(i), atom->get_z(i)})
                if (!std::isfinite(v) || std::abs(v) >= 1e9) {
                    tf::write_error(path, QStringLiteral("A coordinate of atom %1 is too large for "
                                                         "the SDF format.")
                                              .arg(num.of(i)));
                    return false;
                }
            out << "M  V30 " << num.of(i) << ' ' << get_element_name(atom->get_atomnum(i)) << ' '
                << tf::fixed_plain(atom->get_x(i), 4) << ' ' << tf::fixed_plain(atom->get_y(i), 4)
                << ' ' << tf::fixed_plain(atom->get_z(i), 4) << " 0";
            const ChargeCode cc = charge_code(*atom, i);
            if (cc.entry != 0)
                out << " CHG=" << cc.entry;
            else if (cc.code == 4)
                out << " RAD=2";
            if (const int v = valence_field(*atom, i, dative); v > 0)
                out << " VAL=" << (v == 15 ? -1 : v);
            out << '\n';
        }
        out << "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
        int k = 0;
        for (const auto& b : bonds)
            out << "M  V30 " << ++k << ' ' << b.order << ' ' << num.of(b.a) << ' ' << num.of(b.b)
                << '\n';
        out << "M  V30 END BOND\nM  V30 END CTAB\n";
    } else {
        out << tf::right(static_cast<long>(num.atoms.size()), 3)
            << tf::right(static_cast<long>(bonds.size()), 3)
            << "  0  0  0  0              1 V2000\n";
        std::vector<std::pair<int, int>> charges;
        for (int i : num.atoms) {
            std::string xyz;
            if (!records::column_xyz(*atom, i, 10, 4, "SDF", path, num.of(i), xyz))
                return false;
            std::string sym = get_element_name(atom->get_atomnum(i));
            sym.resize(2, ' ');
            const ChargeCode cc = charge_code(*atom, i);
            if (cc.entry != 0)
                charges.emplace_back(num.of(i), cc.entry);
            out << xyz << ' ' << sym << "  0" << tf::right(cc.code, 3) << "  0  0  0"
                << tf::right(valence_field(*atom, i, dative), 3) << " \n";
        }
        for (const auto& b : bonds)
            out << tf::right(num.of(b.a), 3) << tf::right(num.of(b.b), 3) << tf::right(b.order, 3)
                << "  0\n";
        for (size_t k = 0; k < charges.size(); k += 8) {
            const size_t n = std::min<size_t>(8, charges.size() - k);
            out << "M  CHG" << tf::right(static_cast<long>(n), 3);
            for (size_t p = k; p < k + n; ++p)
                out << ' ' << tf::right(charges[p].first, 3) << ' '
                    << tf::right(charges[p].second, 3);
            out << '\n';
        }
    }
    out << "M  END\n";
    out << ">  <NAME>\n" << atom->get_struct_title() << "\n\n";
    out << ">  <forcefield>\n" << atom->get_struct_forcefield() << "\n\n";
    out << ">  <energy>\n" << tf::fixed_plain(atom->get_struct_energy(), 4) << "\n\n";
    if (fixed) {
        for (const records::DriveTorsion& d : records::written_drives(*fixed, num))
            out << "> <DD>\n"
                << d.a << ' ' << d.b << ' ' << d.c << ' ' << d.d << " FROM " << d.start << " TO "
                << d.end << " BY " << d.step << "\n\n";
        if (const int n = fixed->get_ddrive_npts(); n > 0) {
            int a1 = 0, a2 = 0;
            double e = 0.0;
            fixed->get_ddrive_data(n - 1, a1, a2, e);
            out << "> <DDRIVE>\nddrive " << n - 1 << "  " << a1 << "  " << a2 << "  "
                << tf::fixed_plain(e, 4) << "\n\n";
        }
        if (const int n = fixed->get_scan_dist_npts(); n > 0) {
            const SCAN_DIST_DATA p = fixed->get_scan_dist_data(n - 1);
            out << "> <SCANDIST>\nscandist " << n - 1 << tf::fixed(p.dist1, 8, 4)
                << tf::fixed(p.dist2, 8, 4) << tf::fixed(p.energy, 8, 4) << "\n\n";
        }
        if (const int n = fixed->get_scan_angle_npts(); n > 0) {
            const SCAN_ANGLE_DATA p = fixed->get_scan_angle_data(n - 1);
            out << "> <SCANANGLE>\nscanangle " << n - 1 << tf::fixed(p.angle1, 8, 4)
                << tf::fixed(p.energy, 8, 4) << "\n\n";
        }
    }
    bool metals = false;
    for (int i : num.atoms) {
        if (atom->get_tkf_type(i) <= 300)
            continue;
        if (!metals)
            out << "> <METALDATA>\n";
        metals = true;
        out << " Metal " << num.of(i) << " Coord " << metal_code(atom->get_flags(i)) << '\n';
    }
    if (metals)
        out << '\n';
    out << "$$$$\n";

    return save_text(path, out.str());
}

bool Finfo::read_sdf_body(const std::string& path, int nth)
{
    const int base = atom->get_natom();
    records::Start at;
    auto in = open_record(path, ftype::SDF, nth, at);
    if (!in) {
        return false;
    }
    records::Problems problems;
    auto fail = [&](const QString& t) { return problems.fail(path, t); };
    records::Lines lines(*in, at.line);
    std::string line;
    auto next = [&](std::string& l) { return lines.next(l); };

    if (nth > at.record) {
        // A record counts once its separator is met, or when lines other
        // than blank ones follow the last separator.
        int seen = at.record - 1;
        bool open = false;
        while (seen < nth - 1 && next(line)) {
            if (is_separator(line)) {
                ++seen;
                open = false;
            } else if (!tf::blank(line)) {
                open = true;
            }
        }
        if (seen < nth - 1)
            return fail(QStringLiteral("the file holds %1 structures, not %2").arg(seen + (open ? 1 : 0)).arg(nth));
    }
    // A record ended by "$$$$" before its counts line holds no structure:
    // it is told, and the next record is not read in its place.
    bool blankSoFar = true;
    auto separates = [&](const std::string& l) {
        if (!is_separator(l)) {
            blankSoFar = blankSoFar && tf::blank(l);
            return false;
        }
        return true;
    };
    auto short_record = [&]() {
        return fail(records::at_line(lines.number(),
                                     blankSoFar ? QStringLiteral("the record is empty")
                                                : QStringLiteral("the record ends inside the header")));
    };
    std::string header[3];
    for (auto& h : header) {
        if (!next(h)) {
            // Nothing but blank lines after the last record's separator.
            if (nth > 1 && blankSoFar)
                return fail(QStringLiteral("the file holds %1 structures, not %2").arg(nth - 1).arg(nth));
            return fail(lines.number() == 0 ? QStringLiteral("the file is empty")
                                    : QStringLiteral("the file ends inside the header"));
        }
        if (separates(h))
            return short_record();
    }
    std::string counts;
    if (!next(counts))
        return fail(QStringLiteral("the file ends before the counts line"));
    if (separates(counts))
        return short_record();
    std::vector<MdlAtom> atoms;
    std::vector<MdlBond> bonds;
    int natoms = 0, nbonds = 0;
    if (counts.find("V3000") != std::string::npos) {
        QString why;
        if (!read_v3000(lines, atoms, bonds, why))
            return fail(why);
        natoms = static_cast<int>(atoms.size());
        nbonds = static_cast<int>(bonds.size());
    } else {
        if (!column_int(counts, 0, 3, natoms) || !column_int(counts, 3, 3, nbonds) || natoms < 0 ||
            nbonds < 0)
            return fail(records::at_line(lines.number(), QStringLiteral("a counts line without atom and bond counts")));
        if (natoms == 0)
            return fail(records::at_line(lines.number(), QStringLiteral("the record holds no atoms")));

        atoms.reserve(static_cast<size_t>(natoms));
        for (int i = 0; i < natoms; ++i) {
            if (!next(line))
                return fail(QStringLiteral("the file ends after %1 of %2 atoms").arg(i).arg(natoms));
            MdlAtom a{};
            bool ok = tf::to_double(column(line, 0, 10), a.x) && tf::to_double(column(line, 10, 10), a.y) &&
                      tf::to_double(column(line, 20, 10), a.z);
            int code = 0;
            if (ok) {
                a.symbol = column(line, 31, 3);
                const std::string c = column(line, 36, 3);
                if (!c.empty())
                    tf::to_int(c, code);
            } else {
                // Not in columns: blank-separated words.
                Tokenizer tok;
                tok.set(line, " \t\r");
                const std::vector<std::string> w = tok.split();
                ok = w.size() >= 4 && tf::to_double(w[0], a.x) && tf::to_double(w[1], a.y) &&
                     tf::to_double(w[2], a.z);
                if (ok) {
                    a.symbol = w[3];
                    if (w.size() >= 6)
                        tf::to_int(w[5], code);
                }
            }
            if (!ok)
                return fail(records::at_line(lines.number(), QStringLiteral("an atom line whose coordinates are no numbers")));
            int z = 0, t = 0;
            double wt = 0.0;
            if (!get_element_data(a.symbol, z, wt, t))
                return fail(records::at_line(lines.number(), QStringLiteral("\"%1\" is no element")
                                                         .arg(QString::fromStdString(a.symbol))));
            a.charge = code == 4 ? 4 : (code >= 1 && code <= 7 ? 4 - code : 0);
            atoms.push_back(a);
        }
        for (int i = 0; i < nbonds; ++i) {
            if (!next(line))
                return fail(QStringLiteral("the file ends after %1 of %2 bonds").arg(i).arg(nbonds));
            MdlBond b{0, 0, 0, lines.number()};
            if (!column_int(line, 0, 3, b.ia) || !column_int(line, 3, 3, b.ib) ||
                !column_int(line, 6, 3, b.ic)) {
                Tokenizer tok;
                tok.set(line, " \t\r");
                const std::vector<std::string> w = tok.split();
                if (w.size() < 3 || !tf::to_int(w[0], b.ia) || !tf::to_int(w[1], b.ib) ||
                    !tf::to_int(w[2], b.ic))
                    return fail(records::at_line(lines.number(), QStringLiteral("a bond line that is no bond")));
            }
            bonds.push_back(b);
        }
    }

    // Properties and data items, to the end of the record.
    std::vector<std::pair<int, int>> chargePairs;
    std::vector<std::pair<int, int>> metals;
    struct Drive {
        int a, b, c, d, start, end, step, line;
    };
    std::vector<Drive> drives;
    std::string title = (base == 0) ? tf::trim(header[0]) : std::string();
    bool haveName = false;
    std::string name;
    int forcefield = 0;
    bool haveEnergy = false;
    double energy = 0.0;
    Tokenizer tok;
    bool more = next(line);
    bool ended = false;  // the record separator was met as a value line
    // Reads the value line of a data item into `line`.
    auto value = [&]() {
        more = next(line);
        if (more && is_separator(line)) {
            ended = true;
            return false;
        }
        return more;
    };
    while (more && !ended && !is_separator(line)) {
        if (line.find("M  CHG") != std::string::npos) {
            tok.set(line);
            const std::vector<std::string> w = tok.split();
            for (size_t k = 3; k + 1 < w.size(); k += 2) {
                int a = 0, q = 0;
                if (tf::to_int(w[k], a) && tf::to_int(w[k + 1], q))
                    chargePairs.emplace_back(a, q);
            }
        }
        if (line.find("<DD>") != std::string::npos && value()) {
            tok.set(line);
            const std::vector<std::string> w = tok.split();
            int v[7] = {};
            if (w.size() >= 10 && tf::to_int(w[0], v[0]) && tf::to_int(w[1], v[1]) &&
                tf::to_int(w[2], v[2]) && tf::to_int(w[3], v[3]) && tf::to_int(w[5], v[4]) &&
                tf::to_int(w[7], v[5]) && tf::to_int(w[9], v[6]))
                drives.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], lines.number()});
            else
                problems.add(records::at_line(lines.number(), QStringLiteral("a drive torsion without its numbers")));
        }
        if (more && !ended && line.find("<NAME>") != std::string::npos && value()) {
            haveName = true;
            name = line;
        }
        if (more && !ended && line.find("<forcefield>") != std::string::npos && value()) {
            if (line == "MMFF94")
                forcefield = 7;
            else if (line == "TKF")
                forcefield = 1;
            else if (line == "MM3")
                forcefield = 3;
            else if (line == "OPLSAA")
                forcefield = 9;
            else if (line == "United Atom")
                forcefield = 8;
        }
        if (more && !ended && line.find("<energy>") != std::string::npos && value()) {
            haveEnergy = true;
            if (!tf::to_double(tf::trim(line), energy))
                energy = 0.0;
        }
        if (more && !ended && line.find("<METALDATA>") != std::string::npos) {
            while ((more = next(line)) && line.find("Metal") != std::string::npos) {
                tok.set(line);
                const std::vector<std::string> w = tok.split();
                int n = 0, m = 0;
                if (w.size() == 4 && tf::to_int(w[1], n) && tf::to_int(w[3], m))
                    metals.emplace_back(n, m);
            }
            continue;  // the line that ended the item is looked at as any other
        }
        if (more && !ended)
            more = next(line);
    }

    // The record is whole: check the references, then make it.
    for (const auto& [a, q] : chargePairs)
        if (a >= 1 && a <= natoms)
            atoms[a - 1].charge = q;
    std::vector<MdlBond> good;
    for (const MdlBond& b : bonds) {
        if (b.ia < 1 || b.ia > natoms || b.ib < 1 || b.ib > natoms || b.ia == b.ib) {
            problems.add(records::at_line(b.line, QStringLiteral("a bond to an atom the record does not hold")));
            continue;
        }
        if (!((b.ic >= 1 && b.ic <= 4) || b.ic == 9)) {
            problems.add(records::at_line(b.line, QStringLiteral("a bond of type %1").arg(b.ic)));
            continue;
        }
        good.push_back(b);
    }

    if (!title.empty())
        atom->set_struct_title(title);
    if (haveName)
        atom->set_struct_title(name);
    if (forcefield)
        atom->set_struct_forcefield(forcefield);
    if (haveEnergy)
        atom->set_struct_energy(energy);

    std::vector<int> formal(static_cast<size_t>(base + natoms), 0);
    for (int i = 0; i < natoms; ++i) {
        const MdlAtom& a = atoms[i];
        const int before = atom->get_natom();
        int tkf = 0, mmff = 0;
        if (a.charge == 4 && get_element_number(a.symbol) == 6) {
            atom->make_typed_atom(29, 1, a.x, a.y, a.z, a.symbol);
            if (atom->get_natom() > before)
                atom->set_mmff_type(before, 108);
        } else if (a.charge != 0 && a.charge != 4 &&
                   atom->typer->get_charge_type(a.symbol, a.charge, tkf, mmff)) {
            atom->make_typed_atom(tkf, 1, a.x, a.y, a.z, a.symbol);
            if (atom->get_natom() > before)
                atom->set_mmff_type(before, mmff);
        } else {
            atom->make_atom(a.symbol, a.x, a.y, a.z);
            const int ion = AtomTyper::mmff_ion_type(a.symbol, a.charge);
            if (ion > 0 && atom->get_natom() > before)
                atom->set_mmff_type(before, ion);
        }
        if (atom->get_natom() == before) {
            problems.add(QStringLiteral("atom %1 (%2) could not be made").arg(i + 1).arg(QString::fromStdString(a.symbol)));
            break;
        }
        formal[base + i] = a.charge == 4 ? 0 : a.charge;
        atom->set_formal_charge(before, formal[base + i]);
    }
    const int made = atom->get_natom() - base;
    std::vector<kekule::AromaticBond> aromatic;
    for (const MdlBond& b : good) {
        if (b.ia > made || b.ib > made)
            continue;
        const int i = base + b.ia - 1, j = base + b.ib - 1;
        if (atom->bond_order(i, j) != 0) {
            records::file_bond(*atom, base, i, j, 1, 0, problems);  // told once
            continue;
        }
        if (!records::file_bond(*atom, base, i, j, b.ic == 4 ? 1 : b.ic, 0, problems))
            break;
        if (b.ic == 9)
            atom->cbonds->make_new_coord_bond(i, j);
        if (b.ic == 4)
            aromatic.push_back({i, j});
    }
    for (const auto& [n, m] : metals) {
        if (n < 1 || n > made) {
            problems.add(QStringLiteral("metal data for atom %1, which the record does not hold").arg(n));
            continue;
        }
        const int ia = base + n - 1;
        int bits = 0x8;
        if (m == 1)
            bits |= 0x10;
        else if (m == 2)
            bits |= 0x20;
        else if (m == 6)
            bits |= 0x10 | 0x20 | 0x40;
        else if (m == 7)
            bits |= 0x10 | 0x20 | 0x80;
        atom->set_flags(ia, bits);
    }
    if (fixed) {
        for (const Drive& d : drives) {
            if (std::min({d.a, d.b, d.c, d.d}) < 0 || std::max({d.a, d.b, d.c, d.d}) >= made) {
                problems.add(records::at_line(d.line, QStringLiteral("a drive torsion on atoms the record does not hold")));
                continue;
            }
            fixed->set_fixed_tor_data(base + d.a, base + d.b, base + d.c, base + d.d, d.start,
                                      d.end, d.step);
        }
    }
    if (!aromatic.empty() && !kekule::assign(*atom, aromatic, formal))
        problems.note(QStringLiteral("No Kekule structure fits every aromatic ring system: "
                                     "their double bonds are placed as far as one pass finds."));
    atom->centerMolecule();
    problems.report(path);
    return problems.empty();
}
