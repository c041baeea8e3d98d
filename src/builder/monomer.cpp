// Monomer files.

#include "builder/monomer.h"
#include "model/runtimefiles.h"

#include "model/atom.h"
#include "model/elements.h"
#include "perception/addHydrogen.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <vector>

namespace monomer {

namespace {

// Saves a structure with its six polymer tags as a text connection table and reads such a file
// back into a store. save_problems must return an empty list before save is called, since save
// doesn't repeat its checks. Saving drops lone pairs, renumbers the tags, writes the text and then
// flags the tagged atoms. Reading collects atoms, bonds and tags in local lists and touches the
// store after the last check has passed. Files and tags count atoms from 1 and the store from 0,
// so the code shifts by one wherever they meet.
struct BondRec {
    int a, b, order;  // 1-based, a < b
};

// A bond appears in the neighbour lists of both its atoms; k > i takes it once and also skips
// empty slots, whose index is negative. Store atoms 0 and 1 give the record 1, 2.
std::vector<BondRec> store_bonds(const Atom& atom)
{
    std::vector<BondRec> bonds;
    for (int i = 0; i < atom.get_natom(); ++i)
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int k = atom.get_iat(i, j);
            if (k > i)
                bonds.push_back({i + 1, k + 1, atom.get_bo(i, j)});
        }
    return bonds;
}

// A coordinate written as %10.4f keeps the blank before it.
bool fits(double v) { return std::isfinite(v) && std::fabs(v) < 9999.99995 && v > -999.99995; }

// Gives the charge column of a V2000 atom line, where 3 means +1 and 5 means -1. Types 43 and 66
// count as charged when the bond in their first neighbour slot is single; with another order there
// they get 0.
int charge_code(const Atom& atom, int i)
{
    const int t = atom.get_tkf_type(i);
    if (t == 41 || t == 45)
        return 3;
    if (t == 42)
        return 5;
    if ((t == 43 || t == 66) && atom.get_iat(i, 0) >= 0 && atom.get_bo(i, 0) == 1)
        return 5;
    return 0;
}

}  // namespace

QStringList save_problems(const Atom& atom, const Tags& tags)
{
    QStringList out;
    const int all[6] = {tags.s, tags.sr, tags.sa, tags.e, tags.er, tags.ea};
    // An unset tag ends the checks at once, because two unset tags would otherwise also be
    // reported as identical.
    for (int t : all)
        if (t == -1) {
            out << QStringLiteral("One of the monomer tags is not set");
            return out;
        }
    if (tags.s == tags.e)
        out << QStringLiteral("Start and End atoms can not be identical");
    if (tags.sr == tags.er)
        out << QStringLiteral("Atoms to be removed can not be identical");
    // Both clashes above can be reported together, but the store is not examined until they are
    // resolved.
    if (!out.isEmpty())
        return out;
    // The range test precedes the atom lookup, so t - 1 is a valid index when it is used.
    for (int t : all)
        if (t < 1 || t > atom.get_natom() || atom.get_atomnum(t - 1) == 0) {
            out << QStringLiteral("Tag %1 names no atom of the structure on screen: set the tags "
                                  "again.")
                       .arg(t);
            return out;
        }
    int nreal = 0;
    // Type 20 atoms are left out of the count because save deletes them before writing.
    for (int i = 0; i < atom.get_natom(); ++i)
        nreal += atom.get_tkf_type(i) != 20;
    // Counts and atom numbers have three columns each. With 1000 atoms and 999 bonds the line
    // would start "1000999", which read would take as 100 atoms and 99 bonds.
    if (nreal > 999 || store_bonds(atom).size() > 999) {
        out << QStringLiteral("A monomer file holds at most 999 atoms and 999 bonds.");
        return out;
    }
    // read splits atom lines at blanks, so a value that fills its ten columns would merge with the
    // one before it: 1.0 followed by -1000.0 would give "1.0000-1000.0000".
    for (int i = 0; i < atom.get_natom(); ++i)
        if (!fits(atom.get_x(i)) || !fits(atom.get_y(i)) || !fits(atom.get_z(i))) {
            out << QStringLiteral("A coordinate of atom %1 is too large for a monomer file.")
                       .arg(i + 1);
            return out;
        }
    return out;
}

bool save(Atom& atom, Tags& tags, const QString& path, QString* error)
{
    // Lone pairs are not written; each tag is renumbered past those removed
    // before its atom.
    bool lonePairs = false;
    for (int i = 0; i < atom.get_natom(); ++i)
        lonePairs = lonePairs || atom.get_tkf_type(i) == 20;
    if (lonePairs) {
        // before[i] is the number of lone pairs ahead of atom i. With lone pairs as atoms 2 and 4,
        // tag 5 has two ahead of it and becomes 3.
        std::vector<int> before(static_cast<size_t>(atom.get_natom()) + 1, 0);
        int removed = 0;
        for (int i = 0; i < atom.get_natom(); ++i) {
            before[static_cast<size_t>(i)] = removed;
            removed += atom.get_tkf_type(i) == 20;
        }
        // The tags are shifted while the lone pairs are still in the store, since the table is
        // indexed by the old numbers.
        for (int* t : {&tags.s, &tags.sr, &tags.sa, &tags.e, &tags.er, &tags.ea})
            if (*t >= 1 && *t <= atom.get_natom())
                *t -= before[static_cast<size_t>(*t - 1)];
        atom.addH->hdelete(1);
    }
    // Bonds are collected after the deletion so that their atom numbers match the atom lines
    // written below.
    const std::vector<BondRec> bonds = store_bonds(atom);
    QString why;
    QSaveFile f(path);
    // The target is tested before the file is opened. QSaveFile leaves an existing file in place
    // until commit, so an early return does not damage it.
    if (!runtimefiles::plainSaveTarget(path, &why) ||
        !f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("Unable to write the monomer file %1: %2")
                         .arg(path, why.isEmpty() ? f.errorString() : why);
        return false;
    }
    QString text;
    const QString title = QString::fromStdString(atom.get_struct_title());
    char line[128];
    text += title + '\n';
    text += QStringLiteral(" ZINTARY  v10.0   1.00000     0.00000\n\n");
    // read expects the counts on the fourth line, so three lines must come before this one.
    std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0               1 V2000\n", atom.get_natom(),
                  int(bonds.size()));
    text += QString::fromLatin1(line);
    for (int i = 0; i < atom.get_natom(); ++i) {
        const QString sym = QString::fromStdString(get_element_name(atom.get_atomnum(i)));
        // read takes the symbol as the fourth blank-separated item and the charge code as the
        // sixth, so the 0 between them must stay.
        std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-2s  0%3d  0  0  0  0 \n",
                      atom.get_x(i), atom.get_y(i), atom.get_z(i), sym.toLatin1().constData(),
                      charge_code(atom, i));
        text += QString::fromLatin1(line);
    }
    for (const BondRec& b : bonds) {
        std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", b.a, b.b, b.order);
        text += QString::fromLatin1(line);
    }
    text += QStringLiteral("M  END\n>  <name>\n") + title + QStringLiteral("\n\n<Monomer>\n");
    text += QStringLiteral("S %1\nSR %2\nSA %3\nE %4\nER %5\nEA %6\n\n$$$$\n")
                .arg(tags.s)
                .arg(tags.sr)
                .arg(tags.sa)
                .arg(tags.e)
                .arg(tags.er)
                .arg(tags.ea);
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed commit returns before the flags are set, so atoms are marked after
    // a complete save.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Unable to write the monomer file %1: %2").arg(path, f.errorString());
        return false;
    }
    const std::pair<int, int> marks[6] = {{tags.s, S_BIT},  {tags.sr, SR_BIT}, {tags.sa, SA_BIT},
                                          {tags.e, E_BIT},  {tags.er, ER_BIT}, {tags.ea, EA_BIT}};
    for (const auto& m : marks)
        atom.set_flags(m.first - 1, m.second);
    return true;
}

namespace {

// A fixed-column integer field: the integer after leading blanks, 0 when
// the field holds none; false when the line is too short for the field.
bool field(const QString& line, int from, int width, int* value)
{
    if (line.size() < from + width)
        return false;
    bool ok = false;
    // Fixed columns are needed because three-digit numbers touch: "100101  1" is a bond between
    // atoms 100 and 101 of order 1.
    const int v = line.mid(from, width).trimmed().toInt(&ok);
    *value = ok ? v : 0;
    return true;
}

}  // namespace

ReadResult read(Atom& atom, const std::string& filename)
{
    ReadResult r;
    const QString name = QString::fromStdString(filename);
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        r.error = QStringLiteral("Unable to read the monomer file %1.").arg(name);
        return r;
    }
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    // Line numbers in messages count from 1 while ln is a list index, hence the ln + 1 in the
    // calls. The result returned still has ok false.
    auto bad = [&](int lineNo, const QString& why) {
        r.error = QStringLiteral("The monomer file %1 cannot be read: line %2 %3.")
                      .arg(name)
                      .arg(lineNo)
                      .arg(why);
        return r;
    };
    if (lines.size() < 4)
        return bad(lines.size() + 1, QStringLiteral("is missing (the file ends before its counts line)"));
    int natoms = 0, nbonds = 0;
    if (!field(lines[3], 0, 3, &natoms) || !field(lines[3], 3, 3, &nbonds))
        return bad(4, QStringLiteral("is too short for the atom and bond counts"));
    // A blank count reads as 0 and ends here, whereas zero bonds are accepted.
    if (natoms <= 0) {
        r.error = QStringLiteral("The monomer file %1 holds no atoms.").arg(name);
        return r;
    }
    if (nbonds < 0)
        return bad(4, QStringLiteral("gives a negative bond count"));
    struct AtomRec {
        double x, y, z;
        std::string symbol;
        int code;
    };
    std::vector<AtomRec> atoms;
    for (int k = 0; k < natoms; ++k) {
        const int ln = 4 + k;
        if (ln >= lines.size())
            return bad(ln + 1, QStringLiteral("is missing (fewer atom lines than the counts say)"));
        const QStringList t = lines[ln].split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (t.size() < 6)
            return bad(ln + 1, QStringLiteral("is not a complete atom line"));
        bool ok[6];
        AtomRec a{t[0].toDouble(&ok[0]), t[1].toDouble(&ok[1]), t[2].toDouble(&ok[2]),
                  t[3].toStdString(), 0};
        // This item has to be an integer, but its value is not kept.
        t[4].toInt(&ok[3]);
        a.code = t[5].toInt(&ok[4]);
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !ok[4])
            return bad(ln + 1, QStringLiteral("holds a field that is not a number"));
        int an = 0, dtype = 0;
        double wt = 0;
        // The lookup serves as a test that the symbol is known; the data it returns is not used.
        if (!get_element_data(a.symbol, an, wt, dtype))
            return bad(ln + 1, QStringLiteral("names the unknown element \"%1\"").arg(t[3]));
        atoms.push_back(a);
    }
    std::vector<BondRec> bonds;
    for (int k = 0; k < nbonds; ++k) {
        const int ln = 4 + natoms + k;
        if (ln >= lines.size())
            return bad(ln + 1, QStringLiteral("is missing (fewer bond lines than the counts say)"));
        BondRec b{0, 0, 0};
        if (!field(lines[ln], 0, 3, &b.a) || !field(lines[ln], 3, 3, &b.b) ||
            !field(lines[ln], 6, 3, &b.order))
            return bad(ln + 1, QStringLiteral("is too short for a bond line"));
        // A blank atom field reads as 0 and is refused here, as is a bond from an atom to itself.
        if (b.a < 1 || b.a > natoms || b.b < 1 || b.b > natoms || b.a == b.b)
            return bad(ln + 1, QStringLiteral("names an atom outside the file's %1 atoms").arg(natoms));
        bonds.push_back(b);
    }
    // The monomer block.
    std::vector<std::pair<int, int>> marks;  // (atom number, bit)
    int ln = 4 + natoms + nbonds;
    // The lines between the bonds and the block are skipped. A file without a block is still read,
    // with tagged left false.
    while (ln < lines.size() && !lines[ln].contains(QLatin1String("<Monomer>")))
        ++ln;
    if (ln < lines.size()) {
        r.tagged = true;
        for (++ln; ln < lines.size() && !lines[ln].contains(QLatin1String("$$$$")); ++ln) {
            const QString& l = lines[ln];
            // The blank in "S " and "E " keeps them from matching lines such as "SR 3" or "EA 7",
            // whose second character is a letter.
            const std::pair<const char*, int> keys[6] = {{"SR", SR_BIT}, {"SA", SA_BIT},
                                                         {"S ", S_BIT},  {"ER", ER_BIT},
                                                         {"EA", EA_BIT}, {"E ", E_BIT}};
            for (const auto& key : keys) {
                if (!l.contains(QLatin1String(key.first)))
                    continue;
                const QStringList t = l.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                bool ok = false;
                const int n = t.size() >= 2 ? t[1].toInt(&ok) : 0;
                // A tag written as -1, or with no number after it, fails the whole read.
                if (!ok || n < 1 || n > natoms)
                    return bad(ln + 1, QStringLiteral("tags an atom outside the file's %1 atoms")
                                           .arg(natoms));
                marks.push_back({n, key.second});
            }
        }
    }

    // Everything checked: append.
    const int base = atom.get_natom();
    for (const AtomRec& a : atoms) {
        // Code 3 on nitrogen and 5 on oxygen restore the charged types 41 and 42. Other
        // combinations become plain atoms, so a nitrogen saved as type 45 returns as 41.
        if (a.code == 3 && a.symbol == "N")
            atom.make_typed_atom(41, 1, a.x, a.y, a.z, a.symbol);
        else if (a.code == 5 && a.symbol == "O")
            atom.make_typed_atom(42, 1, a.x, a.y, a.z, a.symbol);
        else
            atom.make_atom(a.symbol, a.x, a.y, a.z);
    }
    // File numbers are moved past the atoms already present: with base 20, a bond between atoms 1
    // and 2 joins store atoms 20 and 21. This relies on the loop above having appended the atoms
    // in file order.
    for (const BondRec& b : bonds)
        atom.make_bond(base + b.a - 1, base + b.b - 1, b.order);
    for (const auto& m : marks)
        atom.set_flags(base + m.first - 1, m.second);
    r.ok = true;
    r.first = base;
    r.natoms = natoms;
    return r;
}

}  // namespace monomer
