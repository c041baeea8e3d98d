/*
 * Reads a Gaussian reaction path into a GaussianPath and turns its rows into atom positions.
 * read_gauss_irc works on a text output and read_fchk_irc on a formatted checkpoint file; both
 * load the whole file as lines, fill a local path and move it to the caller only on success, so a
 * failed read leaves the caller's path as it was. izmat records what a row means, and gauss_frame
 * depends on it: Z-matrix rows go through z2xyz_2 with the reference lists, Cartesian rows are
 * copied out. A path therefore has to be read before frames are asked for.
 */
#include "analysis/gaussianPath.h"

#include "model/elements.h"
#include "model/units.h"
#include "geometry/zmatrix.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Applied to the lengths of checkpoint files only; the values of a text output are stored
// unscaled.
constexpr double kBohr = BOHR_IN_ANGSTROM;

bool read_lines(const std::string& path, QStringList& lines)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    return true;
}

QStringList fields(const QString& line) { return line.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// An index outside the file gives an empty list, so callers may look past the last line without a
// check of their own. simplified() turns tabs and runs of blanks into single spaces, which the
// split on one space needs.
QStringList fields_at(const QStringList& lines, int i)
{
    return i >= 0 && i < lines.size() ? fields(lines[i].simplified()) : QStringList();
}

bool number(QString text, double& v)
{
    text.replace(QLatin1Char('D'), QLatin1Char('E'));
    text.replace(QLatin1Char('d'), QLatin1Char('E'));
    bool ok = false;
    v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

bool integer(const QString& text, int& v)
{
    bool ok = false;
    v = text.toInt(&ok);
    return ok;
}

// Returns false so that a caller can store the reason and leave in one statement; why may be null.
bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

const QString kOpen = QStringLiteral("Error opening Gaussian IRC File.");
const QString kNoVariables = QStringLiteral("Could not find number of variables in IRC file.");
const QString kNoPoints = QStringLiteral("Could not find number of points in IRC file.");

// Compares whole fields with their case, so "Z-matrix:" and "Z-Matrix" are different markers.
bool is(const QStringList& f, const char* a, const char* b)
{
    return f.size() >= 2 && f[0] == QLatin1String(a) && f[1] == QLatin1String(b);
}

}  // namespace

// Works in passes over the same lines: find the input kind and count atoms, read the references,
// read the first atom table, find the point count, then fill the rows from the summary table. The
// atom count sizes the reference lists and the rows, so it has to be known first.
bool read_gauss_irc(const std::string& path, GaussianPath& out, QString* why)
{
    QStringList lines;
    if (!read_lines(path, lines))
        return fail(why, kOpen);
    const int nl = lines.size();
    GaussianPath p;

    // The kind of input and the atom count.
    p.izmat = 1;
    int zstart = nl, orient = -1;
    // The first marker found decides the kind. With no marker zstart stays at the end of the file,
    // the count stays 0, and the checks below refuse the file.
    for (int i = 0; i < nl; ++i) {
        const QStringList f = fields_at(lines, i);
        if (is(f, "Symbolic", "Z-matrix:")) {
            zstart = i + 2;
            break;
        }
        if (is(f, "Z-Matrix", "taken")) {
            zstart = i + 3;
            break;
        }
        if (is(f, "Standard", "orientation:")) {
            p.izmat = 0;
            orient = i;
            break;
        }
    }
    int count = 0;
    int zend = zstart;
    if (p.izmat == 1) {
        bool cartesian = false;
        for (zend = zstart; zend < nl; ++zend) {
            const QStringList f = fields_at(lines, zend);
            const int k = std::min<int>(8, f.size());
            if (k > 0 && f[0] == QLatin1String("Variables:"))
                break;
            // Once a four-field row has marked the list as Cartesian, a line with a single field
            // ends it. In a Z-matrix such a line is an atom without references and is counted.
            if (cartesian && k == 1)
                break;
            // A Z-matrix row has one field for the first atom, three with a bond, five with an
            // angle and eight with a dihedral. Lines with other field counts, blank ones included,
            // are passed over without ending the list.
            if (k == 1 || k == 3 || k == 5 || k == 8)
                ++count;
            else if (k == 4) {
                ++count;
                p.izmat = 0;
                cartesian = true;
            }
        }
    } else {
        // The rows start five lines below the heading; the first line without five or six fields
        // closes the table.
        for (int i = orient + 5; i < nl; ++i) {
            const int k = fields_at(lines, i).size();
            if (k != 5 && k != 6)
                break;
            ++count;
        }
    }
    p.natom = count;
    // A Z-matrix of m atoms has (m-1) + (m-2) + (m-3) values: 4 atoms give 6. Two atoms give 0,
    // which is refused further down as having no variables. Cartesian rows get three values more
    // than the coordinates need: 3 atoms give 12.
    p.nvar = p.izmat == 1 ? 3 * count - 6 : 3 * count + 3;
    p.na.assign(std::max(count, 0), 0);
    p.nb = p.na;
    p.nc = p.na;

    // The Z-matrix references and the atoms of the first atom table after it.
    int from = 0;
    if (p.izmat == 1) {
        int atomNo = 0;
        int i = zstart;
        for (; i < nl; ++i) {
            const QStringList f = fields_at(lines, i);
            if (!f.isEmpty() && f[0] == QLatin1String("Variables:"))
                break;
            int k = 0;
            int refs[4] = {0, 0, 0, 0};
            // Fields 1, 3 and 5 hold the reference atoms, and k / 2 maps them to refs[0], refs[1]
            // and refs[2]. "H 1 R1 2 A1" gives refs 1 and 2 and leaves k at 5, which then selects
            // the lists to fill; a reference the row does not have stays 0.
            for (; k < std::min<int>(8, f.size()); ++k)
                if (k % 2 == 1 && !integer(f[k], refs[k / 2]))
                    break;
            if (k != 1 && k != 3 && k != 5 && k != 8)
                continue;
            // Keeps the writes below inside the lists, which were sized by the earlier count.
            if (atomNo >= p.natom)
                return fail(why, QStringLiteral("The Z-matrix of this file lists more atoms than it "
                                                "counts; the path cannot be played."));
            p.na[atomNo] = k >= 3 ? refs[0] : 0;
            p.nb[atomNo] = k >= 5 ? refs[1] : 0;
            p.nc[atomNo] = k == 8 ? refs[2] : 0;
            ++atomNo;
        }
        // The atom table is searched from the end of the Z-matrix; for Cartesian input from stays
        // 0 and the first table of the file is taken.
        from = i;
    }
    int tableEnd = nl;
    for (int i = from; i < nl; ++i) {
        if (!is(fields_at(lines, i), "Standard", "orientation:"))
            continue;
        int j = i + 5;
        for (; j < nl; ++j) {
            const QStringList f = fields_at(lines, j);
            if (f.size() != 5 && f.size() != 6)
                break;
            int z;
            double x, y, zz;
            // The coordinates are the last three fields whether the row has five or six: they
            // start at field 2 or at field 3. The atomic number is field 1 in both.
            const int c = f.size() - 3;
            if (!integer(f[1], z) || !number(f[c], x) || !number(f[c + 1], y) ||
                !number(f[c + 2], zz))
                return fail(why, QStringLiteral("Line %1 of the atom table does not read.").arg(j + 1));
            if (z < 1 || z > NELEMENTS)
                return fail(why, QStringLiteral("The atomic number %1 on line %2 is not in the "
                                                "element table.")
                                     .arg(z)
                                     .arg(j + 1));
            p.atnum.push_back(z);
            p.x.push_back(x);
            p.y.push_back(y);
            p.z.push_back(zz);
        }
        tableEnd = j;
        break;
    }
    if (p.nvar == 0)
        return fail(why, kNoVariables);
    // A count that does not convert leaves npoints at 0, so the search goes on to the next
    // matching line.
    for (int i = tableEnd; i < nl && p.npoints == 0; ++i) {
        const QStringList f = fields_at(lines, i);
        if (f.size() >= 5 && f[0] == QLatin1String("TOTAL") && f[1] == QLatin1String("NUMBER") &&
            f[3] == QLatin1String("POINTS:"))
            integer(f[4], p.npoints);
    }
    if (p.npoints <= 0)
        return fail(why, kNoPoints);
    // The atom count of the input and the rows of the atom table come from different places in the
    // file, and they must agree before either is used to size a frame.
    if (p.nvar < 0 || p.atnum.empty() || static_cast<int>(p.atnum.size()) != p.natom)
        return fail(why, QStringLiteral("The path describes %1 atoms but its structure holds %2; "
                                        "the path cannot be played.")
                             .arg(std::max(p.natom, 0))
                             .arg(p.atnum.size()));
    QString bad;
    // Checked once here, so a Z-matrix that cannot be converted is reported with its row on
    // loading and not frame by frame. The row index is 0-based, the message counts from 1.
    if (p.izmat == 1 && p.natom >= 3) {
        const int row = zmatrix::first_bad_row(p.natom, p.na, p.nb, p.nc, &bad);
        if (row >= 0)
            return fail(why, QStringLiteral("Row %1 of the Z-matrix cannot be converted: %2.")
                                 .arg(row + 1)
                                 .arg(bad));
    }

    // The summary table: energy, reaction coordinate and row values per
    // point, five columns to a block.
    const int rows = p.npoints + 1;
    // The table is read with one row more than the point count. Values it does not supply stay
    // 0.0, as do the last three of each Cartesian row, since nvar is 3 * natom + 3 there.
    p.zmatrix.assign(rows, std::vector<double>(p.nvar, 0.0));
    // Table columns: energy and reaction coordinate, then the row values. A Z-matrix of 4 atoms
    // has 6 + 2 = 8.
    const int T = p.izmat == 1 ? p.nvar + 2 : 3 * p.natom + 2;
    int i = 0;
    while (i < nl && fields_at(lines, i).value(0) != QLatin1String("SUMMARY"))
        ++i;
    if (i >= nl)
        return fail(why, QStringLiteral("The file holds no summary table of the path."));
    // Steps from the SUMMARY line to the first row of the first block.
    i += 4;
    // Rounds up: 8 columns need (8 + 4) / 5 = 2 blocks, the first with five columns and the second
    // with three.
    const int blocks = (T + 4) / 5;
    for (int b = 0; b < blocks; ++b) {
        if (b > 0)
            ++i;  // the block's column header
        const int first = 5 * b, cols = std::min(5, T - first);
        for (int r = 0; r < rows; ++r, ++i) {
            const QStringList f = fields_at(lines, i);
            // Field 0 is not a value, so a row must have one field more than its columns. The test
            // also catches the end of the file, where fields_at gives an empty list.
            if (i >= nl || f.size() < cols + 1)
                return fail(why, QStringLiteral("The summary table ends early, at line %1.")
                                     .arg(std::min(i, nl - 1) + 1));
            for (int c = 0; c < cols; ++c) {
                double v;
                if (!number(f[c + 1], v))
                    return fail(why, QStringLiteral("Line %1 of the summary table does not read.")
                                         .arg(i + 1));
                // Column number across the blocks. Field 1 of the second block is column 5 and
                // goes to row value 3. Columns 0 and 1 both lie in the first block, so energy and
                // rxcoord grow once per row, in row order.
                const int col = first + c;
                if (col == 0)
                    p.energy.push_back(v);
                else if (col == 1)
                    p.rxcoord.push_back(v);
                else
                    p.zmatrix[r][col - 2] = v;
            }
        }
    }
    out = std::move(p);
    return true;
}

namespace {

// Remembers where an IRC array header stands, so the array can be read after the pass over all
// headers.
struct FchkItem {
    int line = -1;
    int count = 0;  // the header's N=
};

// The `n` numbers after the header line `at`, across lines.
bool array_after(const QStringList& lines, int at, int n, std::vector<double>& v)
{
    // Reading stops as soon as n values are in, even within a line; a word that is not a number or
    // an early end of the file makes it fail.
    v.clear();
    for (int i = at + 1; i < lines.size() && static_cast<int>(v.size()) < n; ++i)
        for (const QString& t : fields(lines[i].simplified())) {
            double d;
            if (!number(t, d))
                return false;
            v.push_back(d);
            if (static_cast<int>(v.size()) == n)
                break;
        }
    return static_cast<int>(v.size()) == n;
}

// Array headers carry their length as the last field.
bool last_int(const QStringList& f, int& v) { return !f.isEmpty() && integer(f.last(), v); }

// Field 2 is left unchecked, so headers that differ only there all match.
bool irc_item(const QStringList& f, const char* what)
{
    return f.size() >= 4 && f[0] == QLatin1String("IRC") && f[1] == QLatin1String("point") &&
           f[3] == QLatin1String(what);
}

}  // namespace

bool fchk_has_irc(const std::string& path)
{
    QStringList lines;
    if (!read_lines(path, lines))
        return false;
    for (const QString& l : lines) {
        const QStringList f = fields(l.simplified());
        if (irc_item(f, "Results") || irc_item(f, "Geometries"))
            return true;
    }
    return false;
}

// Collects the header positions and counts in one pass and reads the arrays afterwards, since
// their lengths can only be checked once the point and variable counts are known. Lengths are
// converted from Bohr to Angstrom for the atoms and for the rows.
bool read_fchk_irc(const std::string& path, GaussianPath& out, QString* why)
{
    QStringList lines;
    if (!read_lines(path, lines))
        return fail(why, kOpen);
    GaussianPath p;
    p.izmat = 0;
    int natom = 0, atnumAt = -1, coordAt = -1;
    std::vector<FchkItem> results, geometries;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = fields_at(lines, i);
        if (f.size() >= 3 && f[0] == QLatin1String("Number") && f[2] == QLatin1String("atoms")) {
            if (!last_int(f, natom))
                return fail(why, QStringLiteral("The atom count on line %1 does not read.").arg(i + 1));
        } else if (is(f, "Atomic", "numbers")) {
            atnumAt = i;
        } else if (is(f, "Current", "cartesian")) {
            coordAt = i;
        } else if (f.size() >= 4 && f[0] == QLatin1String("IRC") &&
                   f[1] == QLatin1String("Number") && f[3] == QLatin1String("geometries")) {
            if (!last_int(f, p.npoints))
                return fail(why, kNoPoints);
        } else if (f.size() >= 6 && f[0] == QLatin1String("IRC") &&
                   f[1] == QLatin1String("Number") && f[3] == QLatin1String("variables")) {
            if (!integer(f[5], p.nvar))
                return fail(why, kNoVariables);
        } else if (irc_item(f, "Results") || irc_item(f, "Geometries")) {
            FchkItem item;
            item.line = i;
            last_int(f, item.count);
            (f[3] == QLatin1String("Results") ? results : geometries).push_back(item);
        }
    }
    if (p.npoints <= 0)
        return fail(why, kNoPoints);
    if (p.nvar <= 0)
        return fail(why, kNoVariables);
    // Exactly one path is accepted. Results hold an energy and a coordinate per point, geometries
    // nvar values per point: 10 points of 9 variables need counts of 20 and 90.
    if (results.size() != 1 || geometries.size() != 1 || results[0].count != 2 * p.npoints ||
        geometries[0].count != p.npoints * p.nvar)
        return fail(why, QStringLiteral("The IRC results and geometries of this file do not pair "
                                        "up; the path cannot be played."));
    std::vector<double> zs, xyz;
    if (natom <= 0 || atnumAt < 0 || coordAt < 0 || !array_after(lines, atnumAt, natom, zs) ||
        !array_after(lines, coordAt, 3 * natom, xyz))
        return fail(why, QStringLiteral("The file lists no atoms with coordinates."));
    // Rows may be longer than the atoms need, but not shorter, because gauss_frame takes three
    // values per atom from the start of a row.
    if (p.nvar < 3 * natom)
        return fail(why, QStringLiteral("The path describes fewer atoms than its structure holds; "
                                        "the path cannot be played."));
    for (int a = 0; a < natom; ++a) {
        const int z = static_cast<int>(zs[a]);
        // The numbers were read as doubles; comparing with the truncated value refuses fractions.
        if (z != zs[a] || z < 1 || z > NELEMENTS)
            return fail(why, QStringLiteral("The atomic number %1 is not in the element table.")
                                 .arg(zs[a]));
        p.atnum.push_back(z);
        p.x.push_back(xyz[3 * a] * kBohr);
        p.y.push_back(xyz[3 * a + 1] * kBohr);
        p.z.push_back(xyz[3 * a + 2] * kBohr);
    }
    p.natom = natom;
    std::vector<double> res, geo;
    if (!array_after(lines, results[0].line, 2 * p.npoints, res) ||
        !array_after(lines, geometries[0].line, p.npoints * p.nvar, geo))
        return fail(why, QStringLiteral("The IRC arrays of this file end early or do not read."));
    // By increasing reaction coordinate; equal coordinates keep their order.
    std::vector<int> order(p.npoints);
    std::iota(order.begin(), order.end(), 0);
    // Sorts point indices, not the data, so energy, coordinate and geometry stay together.
    // Coordinates 0.0, 0.5 and -0.5 give the order 2, 0, 1.
    std::stable_sort(order.begin(), order.end(),
                     [&res](int a, int b) { return res[2 * a + 1] < res[2 * b + 1]; });
    for (int k : order) {
        p.energy.push_back(res[2 * k]);
        p.rxcoord.push_back(res[2 * k + 1]);
        std::vector<double> row(geo.begin() + static_cast<size_t>(k) * p.nvar,
                                geo.begin() + static_cast<size_t>(k + 1) * p.nvar);
        for (double& v : row)
            v *= kBohr;
        p.zmatrix.push_back(std::move(row));
    }
    out = std::move(p);
    return true;
}

// Checks the row and the lists before it touches x, y and z, so these keep their contents when it
// returns false. n is tested against the stored rows, which for a text output are one more than
// npoints.
bool gauss_frame(const GaussianPath& p, int n, int m, std::vector<double>& x,
                 std::vector<double>& y, std::vector<double>& z)
{
    if (n < 1 || n > static_cast<int>(p.zmatrix.size()) || m < 1)
        return false;
    const std::vector<double>& r = p.zmatrix[n - 1];
    if (p.izmat) {
        if (m < 3 || static_cast<int>(r.size()) < 3 * m - 6 || static_cast<int>(p.na.size()) < m ||
            static_cast<int>(p.nb.size()) < m || static_cast<int>(p.nc.size()) < m)
            return false;
        // A Z-matrix row holds all bonds, then all angles, then all dihedrals. For m = 4 the bonds
        // are r[0] to r[2], the angles r[3] and r[4], the dihedral r[5]. The offsets are computed
        // from m, so m has to be the atom count the row was written for. Entries the first three
        // atoms do not have stay 0.
        std::vector<double> bond(m, 0.0), angle(m, 0.0), dihedral(m, 0.0);
        for (int i = 1; i < m; ++i)
            bond[i] = r[i - 1];
        for (int i = 2; i < m; ++i)
            angle[i] = r[m - 1 + i - 2];
        for (int i = 3; i < m; ++i)
            dihedral[i] = r[2 * m - 3 + i - 3];
        x.assign(m, 0.0);
        y.assign(m, 0.0);
        z.assign(m, 0.0);
        z2xyz_2(m, bond, angle, dihedral, p.na, p.nb, p.nc, x, y, z);
        return true;
    }
    // Extra values at the end of a Cartesian row are ignored.
    if (static_cast<int>(r.size()) < 3 * m)
        return false;
    x.resize(m);
    y.resize(m);
    z.resize(m);
    for (int i = 0; i < m; ++i) {
        x[i] = r[3 * i];
        y[i] = r[3 * i + 1];
        z[i] = r[3 * i + 2];
    }
    return true;
}
