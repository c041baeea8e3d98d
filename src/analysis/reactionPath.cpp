/*
 * Reads a MOPAC path file line by line, recognising sections by the keywords in their header
 * lines. The atom list sets natom, which later sections use to know how many coordinate lines
 * follow, so it has to come before them. Points are first gathered as Blocks in file order, then
 * put in playing order and appended to the flat arrays of a local MopacPath. The caller's path is
 * replaced only when the whole file has been read.
 */
#include "analysis/reactionPath.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// The number between the first "[" and "]" of a line; -1 when none.
int bracket_count(const QString& line)
{
    // "ATOM_EL[0012]=" gives 12. Empty brackets, a bracket closed before it opens and a negative
    // number give -1, and the upper limit is tested before the cast so the value fits an int.
    const int a = line.indexOf(QLatin1Char('[')), b = line.indexOf(QLatin1Char(']'));
    if (a < 0 || b <= a)
        return -1;
    bool ok = false;
    const double v = line.mid(a + 1, b - a - 1).toDouble(&ok);
    return ok && v >= 0 && v < 1e7 ? static_cast<int>(v) : -1;
}

// Trims first because callers pass the rest of a line after its "="; D exponents are then
// rewritten, so "0.25D+02" reads as 25.
bool fortran_number(QString text, double& v)
{
    text = text.trimmed();
    text.replace(QLatin1Char('D'), QLatin1Char('E'));
    text.replace(QLatin1Char('d'), QLatin1Char('E'));
    bool ok = false;
    v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

// Fields after the third are ignored.
bool three_numbers(const QString& line, double& a, double& b, double& c)
{
    const QStringList t = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return t.size() >= 3 && fortran_number(t[0], a) && fortran_number(t[1], b) &&
           fortran_number(t[2], c);
}

// One point of the path. ref stays -1 when its header has no readable number, which matches
// neither the 0 nor the 1 that the ordering looks for.
struct Block {
    double ref = -1.0;
    double energy = 0.0;
    std::vector<double> x, y, z;
};

}  // namespace

bool read_mopac_path(const std::string& path, bool irc, MopacPath& out, QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("The file %1 cannot be opened.").arg(f.fileName()));
    QTextStream in(&f);
    MopacPath p;
    std::vector<Block> blocks;
    bool haveOpt = false;
    QString line;
    int lineNo = 0;
    // Shared by the main loop and the section readers, so line and lineNo always belong to the
    // line read last. At the end of the file line keeps its old text; only the return value tells.
    auto next = [&]() {
        if (in.atEnd())
            return false;
        line = in.readLine();
        ++lineNo;
        return true;
    };
    // Appends to the lists, so they must be empty beforehand. It reads exactly n lines and fails
    // on the first that is missing or lacks three numbers.
    auto coords = [&](int n, std::vector<double>& x, std::vector<double>& y,
                      std::vector<double>& z) {
        for (int i = 0; i < n; ++i) {
            double a, b, c;
            if (!next() || !three_numbers(line, a, b, c))
                return false;
            x.push_back(a);
            y.push_back(b);
            z.push_back(c);
        }
        return true;
    };
    bool pending = next();
    // Each section reader leaves the first line it did not use in line, with pending telling
    // whether there is one. That line is then tested against all the keywords again.
    while (pending) {
        if (line.contains(QLatin1String("ATOM_EL"))) {
            p.natom = bracket_count(line);
            if (p.natom < 0)
                return fail(QStringLiteral("Line %1 gives no atom count.").arg(lineNo));
            p.symbols.clear();
            // Symbols may run over several lines. A whole line is taken at a time, so the list can
            // pass natom, and the size test below refuses that.
            while (static_cast<int>(p.symbols.size()) < p.natom && next())
                for (const QString& s : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    p.symbols.push_back(s.toStdString());
            if (static_cast<int>(p.symbols.size()) != p.natom)
                return fail(QStringLiteral("The atom list holds %1 symbols for %2 atoms.")
                                .arg(p.symbols.size())
                                .arg(p.natom));
            pending = next();
            continue;
        }
        const bool opt = line.contains(QLatin1String("ATOM_X_OPT"));
        // Optimised coordinates replace any read before, so the last such section counts. Plain
        // ATOM_X coordinates are used only while no others have been read.
        if (opt || (!haveOpt && line.contains(QLatin1String("ATOM_X:")) && p.atomX.empty())) {
            p.atomX.clear();
            p.atomY.clear();
            p.atomZ.clear();
            if (!coords(p.natom, p.atomX, p.atomY, p.atomZ))
                return fail(QStringLiteral("The atom coordinates near line %1 do not read.")
                                .arg(lineNo));
            haveOpt = haveOpt || opt;
            pending = next();
            continue;
        }
        if (line.contains(QLatin1String("REF_POINT"))) {
            Block b;
            const int eq = line.indexOf(QLatin1Char('='));
            double ref;
            if (eq >= 0 && fortran_number(line.mid(eq + 1), ref))
                b.ref = ref;
            bool haveEnergy = false, haveCoords = false;
            // The block's lines up to its bracketed coordinate header.
            while ((pending = next())) {
                // The next point starts before this one had coordinates. Leaving with pending
                // still true hands its header to the outer loop; reading on here would lose that
                // point.
                if (line.contains(QLatin1String("REF_POINT")))
                    break;
                // Tested before the brackets, so an energy line that contains "]=" is not mistaken
                // for the coordinate header.
                if (line.contains(QLatin1String("POTENTIAL"))) {
                    const int e = line.indexOf(QLatin1Char('='));
                    if (e < 0 || !fortran_number(line.mid(e + 1), b.energy))
                        return fail(QStringLiteral("The energy on line %1 does not read.")
                                        .arg(lineNo));
                    haveEnergy = true;
                    continue;
                }
                if (line.contains(QLatin1Char('[')) && line.contains(QLatin1String("]="))) {
                    if (!coords(p.natom, b.x, b.y, b.z))
                        return fail(QStringLiteral("The coordinates of the point near line %1 "
                                                   "do not read.")
                                        .arg(lineNo));
                    haveCoords = true;
                    pending = next();
                    break;
                }
            }
            // A point without an energy or without coordinates is dropped, and reading goes on.
            if (haveEnergy && haveCoords && p.natom > 0)
                blocks.push_back(std::move(b));
            continue;
        }
        pending = next();
    }
    if (p.natom <= 0 || static_cast<int>(p.atomX.size()) != p.natom)
        return fail(QStringLiteral("The file lists no atoms with coordinates."));

    // The order of the points.
    std::vector<const Block*> order;
    // Two branches are joined into one run. Each ref of 1 starts a branch: the first is played
    // backwards, then the second forwards without its first point, so refs 1, 2, 3, 1, 2, 3 are
    // played as 3, 2, 1, 2, 3. Points before the first ref of 1 go to the second list. order holds
    // pointers into blocks, which must not change from here on.
    if (irc && !blocks.empty() && blocks.front().ref != 0.0) {
        std::vector<const Block*> first, second;
        int branch = 0;
        for (const Block& b : blocks) {
            if (b.ref == 1.0)
                ++branch;
            (branch == 1 ? first : second).push_back(&b);
        }
        const size_t n = first.size() + second.size();
        for (auto it = first.rbegin(); it != first.rend(); ++it)
            order.push_back(*it);
        for (size_t k = 1; k < second.size(); ++k)
            order.push_back(second[k]);
        for (size_t i = 0; i < n; ++i)
            p.rxcoord.push_back(static_cast<double>(i) / n);
    } else {
        for (const Block& b : blocks)
            order.push_back(&b);
        // No coordinate is taken from the file here; points are spaced evenly from 0 and stay
        // below 1: four give 0, 0.25, 0.5 and 0.75. A file without points still succeeds, with its
        // atoms alone.
        for (size_t i = 0; i < order.size(); ++i)
            p.rxcoord.push_back(static_cast<double>(i) / order.size());
    }
    // The frames lie end to end: with 3 atoms, atom 1 of point 2 is at 2 * 3 + 1 = 7, both counted
    // from 0.
    for (const Block* b : order) {
        p.energy.push_back(b->energy);
        p.x.insert(p.x.end(), b->x.begin(), b->x.end());
        p.y.insert(p.y.end(), b->y.begin(), b->y.end());
        p.z.insert(p.z.end(), b->z.begin(), b->z.end());
    }
    out = std::move(p);
    return true;
}
