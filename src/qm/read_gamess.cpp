// GAMESS output (log) files: the total energy, one geometry, the basis set,
// the molecular orbitals, the vibrations with IR intensities and TDDFT
// excitations. The file is read in passes; what a pass finds is collected
// and stored only when whole and within the counts the file announced.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "model/units.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

using qmread::contains;

void rewind(std::istream& in)
{
    in.clear();
    in.seekg(0);
}

struct Shell {
    int atom = 0;
    std::string type;
    std::vector<double> expon, coeff, coeffP;
    int first = 0;
};

int functions_of(const std::string& t)
{
    if (t == "S")
        return 1;
    if (t == "P")
        return 3;
    if (t == "L")
        return 4;
    if (t == "D")
        return 6;
    if (t == "F")
        return 10;
    return 0;
}

// The fields of a primitive line of the basis listing, whatever its shell
// type: shell number, type, primitive number, exponent, coefficients.
bool primitive_shape(const std::vector<std::string>& f, double* expon = nullptr)
{
    return f.size() >= 5 && qmread::is_integer(f[0]) && qmread::is_integer(f[2]) &&
           qmread::is_number(f[3], expon);
}

// A primitive line of a shell of g functions or higher (G, H, I).
bool higher_shell_line(const std::vector<std::string>& f)
{
    return primitive_shape(f) && (f[1] == "G" || f[1] == "H" || f[1] == "I");
}

// A primitive line of the basis listing: shell number, type, primitive
// number, exponent, then the contraction coefficients. GAMESS-US prints the
// coefficients of normalised primitives; Firefly prints each one twice, the
// coefficient of normalised primitives in parentheses after the other.
bool primitive_line(const std::vector<std::string>& f, std::string& type, double& expon,
                    std::vector<double>& coef)
{
    if (!primitive_shape(f, &expon) || functions_of(f[1]) == 0)
        return false;
    type = f[1];
    coef.clear();
    std::vector<double> plain, bracketed;
    bool open = false;
    for (size_t k = 4; k < f.size(); ++k) {
        std::string t = f[k];
        const bool starts = !t.empty() && t.front() == '(';
        if (starts) {
            open = true;
            t.erase(0, 1);
        }
        const bool ends = !t.empty() && t.back() == ')';
        if (ends)
            t.pop_back();
        double v = 0.0;
        if (!t.empty()) {
            if (!qmread::is_number(t, &v))
                return false;
            (open ? bracketed : plain).push_back(v);
        }
        if (ends)
            open = false;
    }
    coef = bracketed.empty() ? plain : bracketed;
    return !coef.empty() && coef.size() <= 2;
}

// One orbital set as the programs print it: blocks of up to five orbitals,
// each a line of orbital numbers, a line of energies (hartree), a line of
// symmetry labels and one row per basis function whose last fields are the
// coefficients. The set ends at the first line after a block that is not a
// line of orbital numbers.
struct MoSet {
    std::vector<double> energy;              // by orbital
    // [orbital][basis function], each orbital's row as long as the rows
    // printed for it (none for an orbital not printed): the set takes memory
    // for the coefficients the file holds, not the square of its basis.
    std::vector<std::vector<double>> coef;
    double c(int basis, int orbital) const
    {
        const std::vector<double>& row = coef[static_cast<size_t>(orbital)];
        return static_cast<size_t>(basis) < row.size() ? row[static_cast<size_t>(basis)] : 0.0;
    }
    int norb = 0;                            // orbitals printed: 1 .. norb
    bool whole = false;
    bool atLine = false;  // stopped at a line that is no block's (left in the caller's line)
    // A set that is not whole: what was wrong, and the offset just past the
    // line it stopped at (-1 when the file ended inside the set).
    QString why;
    std::streamoff stop = -1;
    std::streamoff header = -1;  // the offset just past the set's title
};

bool orbital_numbers(const std::vector<std::string>& f, int& first)
{
    if (f.empty() || f.size() > 10)
        return false;
    int prev = 0;
    for (size_t k = 0; k < f.size(); ++k) {
        int v = 0;
        // (v - 1, not prev + 1: the file may give the largest int)
        if (!qmread::is_integer(f[k], &v) || v < 1 || (k > 0 && v - 1 != prev))
            return false;
        prev = v;
    }
    first = qmread::integer(f[0]);
    return true;
}

// The last k values of a row of an orbital block into out[0 .. k): its last
// k fields, or, where a coefficient fills its whole column and runs into the
// one before it ("-1.140494-137.375314"), the row's last k columns of 11
// characters, the width both programs print a coefficient in.
bool row_values(const std::string& line, const std::vector<std::string>& f, int k, double* out)
{
    if (f.size() >= static_cast<size_t>(k) + 1) {
        bool ok = true;
        for (int j = 0; j < k && ok; ++j)
            ok = qmread::is_number(f[f.size() - k + j], &out[j]);
        if (ok)
            return true;
    }
    constexpr size_t width = 11;
    const size_t end = line.find_last_not_of(" \t\r");
    if (end == std::string::npos || end + 1 < width * static_cast<size_t>(k))
        return false;
    const size_t from = end + 1 - width * static_cast<size_t>(k);
    for (int j = 0; j < k; ++j) {
        const std::string column = line.substr(from + width * static_cast<size_t>(j), width);
        const size_t b = column.find_first_not_of(' ');
        if (b == std::string::npos || !qmread::is_number(column.substr(b), &out[j]))
            return false;
    }
    return true;
}

MoSet read_set(std::istream& in, int nbasis, std::string& line)
{
    MoSet s;
    s.energy.assign(nbasis, 0.0);
    s.coef.assign(nbasis, std::vector<double>());
    bool any = false;
    // The set stops short: nothing of it is kept.
    auto broken = [&](const QString& why) {
        s.why = why;
        s.stop = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        return s;
    };
    while (qmread::line(in, line)) {
        auto f = qmread::fields(line);
        // Blank lines and the title's underline; any other line ends the set.
        if (f.empty() || (f.size() == 1 && f[0].find_first_not_of('-') == std::string::npos))
            continue;
        int first = 0;
        if (!orbital_numbers(f, first)) {
            // A line that starts with a number stands where a block's line
            // of orbital numbers belongs; the programs end a set with text.
            if (qmread::is_integer(f[0]))
                return broken(QStringLiteral("a line of orbital numbers is not one"));
            s.atLine = true;
            break;
        }
        const int k = static_cast<int>(f.size());
        if (first - 1 + k > nbasis)
            return broken(QStringLiteral("orbitals %1 to %2 are more than the %3 basis functions")
                              .arg(first)
                              .arg(first - 1 + k)
                              .arg(nbasis));
        const QString block = QStringLiteral("orbitals %1 to %2").arg(first).arg(first - 1 + k);
        if (!qmread::line(in, line))
            return broken(block);
        f = qmread::fields(line);
        if (static_cast<int>(f.size()) != k)
            return broken(QStringLiteral("the energies of %1 are not %2 values").arg(block).arg(k));
        for (int j = 0; j < k; ++j)
            s.energy[first - 1 + j] = qmread::number(f[j]);
        // The symmetry labels, when the program prints them.
        if (!qmread::line(in, line))
            return broken(block);
        f = qmread::fields(line);
        int r0 = 0;
        const bool labels = !(f.size() >= static_cast<size_t>(k) + 1 &&
                              qmread::is_integer(f[0], &r0) && r0 == 1);
        for (int r = 0; r < nbasis; ++r) {
            if (labels || r > 0) {
                if (!qmread::line(in, line))
                    return broken(block);
                f = qmread::fields(line);
            }
            int row = 0;
            double v[10];
            if (f.empty() || !qmread::is_integer(f[0], &row) || row != r + 1 ||
                !row_values(line, f, k, v))
                return broken(QStringLiteral("row %1 of %2 is not basis function %1 with %3 "
                                             "coefficients")
                                  .arg(r + 1)
                                  .arg(block)
                                  .arg(k));
            for (int j = 0; j < k; ++j)
                qmread::set_growing(s.coef, first - 1 + j, r, v[j]);
        }
        s.norb = std::max(s.norb, first - 1 + k);
        any = true;
    }
    s.whole = any;
    return s;
}

// A header line of an orbital set: the title alone on its line.
bool set_header(const std::string& line)
{
    const auto f = qmread::fields(line);
    return (f.size() == 1 && f[0] == "EIGENVECTORS") ||
           (f.size() == 2 && f[0] == "MOLECULAR" && f[1] == "ORBITALS");
}

bool read_gamess_body(const ReadContext& ctx, const std::string& path, int)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Read Gamess"),
                            QStringLiteral("Error opening Gamess Log File."));
        return false;
    }
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    std::string line;

    // ---- pass 1: values of the whole run
    int norb = 0, niatom = 0, nelec = 0, nalpha = -1, nbeta = -1;
    int trFirst = 0, trLast = -1;  // translation and rotation modes, from 1
    double irScale = 1.0;
    bool uhf = false;
    std::optional<double> finalEnergy;  // "FINAL ... ENERGY IS", for runs without the other
    std::optional<std::string> runTitle;  // the line under "RUN TITLE" and its rule
    std::optional<std::string> semiEmpirical;  // the method of a semi-empirical run
    while (qmread::line(*in, line)) {
        if (!runTitle && qmread::fields(line) == std::vector<std::string>{"RUN", "TITLE"}) {
            std::string rule, t;
            if (qmread::line(*in, rule) && qmread::line(*in, t)) {
                const size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t\r");
                runTitle = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
            }
        }
        if (contains(line, "TOTAL ENERGY ="))
            ctx.qmProps.qmEnergy = qmread::value_after_eq(line);
        if (contains(line, "FINAL") && contains(line, "ENERGY IS")) {
            const auto f = qmread::fields(line.substr(line.find("ENERGY IS") + 9));
            double e = 0.0;
            if (!f.empty() && qmread::is_number(f[0], &e))
                finalEnergy = e;
        }
        if (contains(line, "NUMBER OF CARTESIAN GAUSSIAN BASIS FUNCTIONS") ||
            contains(line, "TOTAL NUMBER OF BASIS FUNCTIONS"))
            norb = qmread::integer(line.substr(line.find('=') + 1));
        // (a DFT run prints the electrons its grid integrates, a fraction, later)
        int electrons = 0;
        if (contains(line, "NUMBER OF ELECTRONS") &&
            qmread::is_integer(line.substr(line.find('=') + 1), &electrons))
            nelec = electrons;
        if (contains(line, "NUMBER OF OCCUPIED ORBITALS (ALPHA)"))
            nalpha = qmread::integer(line.substr(line.find('=') + 1));
        if (contains(line, "NUMBER OF OCCUPIED ORBITALS (BETA"))
            nbeta = qmread::integer(line.substr(line.find('=') + 1));
        if (contains(line, "NUMBER OF ATOMS") && line.find('=') != std::string::npos)
            niatom = qmread::integer(line.substr(line.find('=') + 1));
        // Intensities in Debye^2/(amu Å^2) become km/mol.
        if (contains(line, "IR INTENSITIES IN DEBYE**2/AMU-ANGSTROM**2"))
            irScale = qmread::KM_PER_MOL_PER_D2A2AMU;
        if (contains(line, "ARE TAKEN AS ROTATIONS AND TRANSLATIONS")) {
            const auto f = qmread::fields(line);
            if (f.size() > 3 && f[0] == "MODES" && f[2] == "TO") {
                trFirst = qmread::integer(f[1]);
                trLast = qmread::integer(f[3]);
            }
        }
        // The basis named in the run's option echo (not in an input card):
        // a semi-empirical method has no Gaussian basis set.
        if (!semiEmpirical && contains(line, "GBASIS=") && !contains(line, "INPUT CARD")) {
            const auto f = qmread::fields(line.substr(line.find("GBASIS=") + 7));
            if (!f.empty() && (f[0] == "AM1" || f[0] == "PM3" || f[0] == "MNDO" || f[0] == "RM1" ||
                               f[0] == "PM6"))
                semiEmpirical = f[0];
        }
        if (contains(line, "$CONTRL OPTIONS")) {
            qmread::line(*in, line);
            if (qmread::line(*in, line)) {
                const auto f = qmread::fields(line);
                if (!f.empty() && f[0] == "SCFTYP=UHF")
                    uhf = true;
            }
        }
    }
    if (!ctx.qmProps.qmEnergy && finalEnergy)
        ctx.qmProps.qmEnergy = finalEnergy;
    if (norb < 0 || norb > 5000)
        norb = 0;

    // ---- pass 2: the basis set, by atom as listed (the symmetry-unique
    // atoms only, in a run with symmetry)
    std::vector<std::vector<Shell>> listed;
    bool basisOk = norb > 0;
    QString basisProblem;
    if (norb > 0) {
        rewind(*in);
        bool found = false;
        while (!found && qmread::line(*in, line))
            found = contains(line, "ATOMIC BASIS SET");
        Shell cur;
        bool have = false, ended = false, started = false;
        bool higher = false;  // a shell of g functions or higher, which the orbitals cannot hold
        std::string shellNo;
        auto close_shell = [&] {
            if (have && !listed.empty())
                listed.back().push_back(cur);
            cur = Shell();
            have = false;
        };
        while (found && qmread::line(*in, line)) {
            const auto f = qmread::fields(line);
            std::string type;
            double expon = 0.0;
            std::vector<double> c;
            if (f.empty()) {
                close_shell();
            } else if (f.size() == 1 && std::isalpha(static_cast<unsigned char>(f[0][0]))) {
                close_shell();
                listed.emplace_back();
                started = true;
            } else if (started && higher_shell_line(f)) {
                close_shell();
                higher = true;
            } else if (started && primitive_line(f, type, expon, c)) {
                if (have && (type != cur.type || f[0] != shellNo))
                    close_shell();
                shellNo = f[0];
                have = true;
                cur.type = type;
                cur.expon.push_back(expon);
                cur.coeff.push_back(c[0]);
                if (type == "L")
                    cur.coeffP.push_back(c.size() > 1 ? c[1] : 0.0);
                else if (c.size() > 1)
                    basisOk = false;
            } else if (started) {
                close_shell();
                ended = true;
                break;
            }
        }
        if (found && !ended)
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the basis set")));
        if (!found)
            basisOk = false;
        if (higher) {
            basisOk = false;
            basisProblem = QStringLiteral("the basis set holds shells of angular momentum g or "
                                          "higher, which cannot be shown; no orbitals stored");
        }
        for (const auto& atomShells : listed)
            for (const Shell& s : atomShells)
                if (s.expon.size() > static_cast<size_t>(OrbData::MAXPRIM) ||
                    (s.type == "L" && s.coeffP.size() != s.expon.size()))
                    basisOk = false;
    }

    // ---- passes 3 and 4: the geometry
    rewind(*in);
    int nstruct = 0;
    while (qmread::line(*in, line))
        if (contains(line, "COORDINATES OF ALL ATOMS ARE (ANGS)"))
            ++nstruct;
    bool use_bohr = false;
    if (nstruct == 0) {
        rewind(*in);
        while (qmread::line(*in, line))
            if (contains(line, "COORDINATES (BOHR)"))
                use_bohr = true;
        if (!use_bohr) {
            problems.add(QStringLiteral("the file holds no geometry"));
            problems.report(path);
            return false;
        }
    }
    rewind(*in);
    // Every atom of the geometry block, ghosts (nuclear charge 0) included:
    // their basis functions are part of the orbitals.
    struct Row {
        std::string symbol;
        double charge = 0.0;
        double p[3] = {0.0, 0.0, 0.0};
    };
    std::vector<Row> rows;
    {
        const char* marker = use_bohr ? "COORDINATES (BOHR)" : "COORDINATES OF ALL ATOMS ARE (ANGS)";
        const int want = use_bohr ? 1 : nstruct;
        for (int seen = 0; seen < want && qmread::line(*in, line);)
            if (contains(line, marker))
                ++seen;
        for (int k = 0; k < (use_bohr ? 1 : 2); ++k)
            qmread::line(*in, line);
        const double scale = use_bohr ? BOHR_IN_ANGSTROM : 1.0;
        int i = 0;
        for (; i < niatom && qmread::line(*in, line); ++i) {
            const auto f = qmread::fields(line);
            if (f.size() < 5)
                break;
            Row r;
            r.symbol = f[0];
            r.charge = qmread::number(f[1]);
            for (int c = 0; c < 3; ++c)
                r.p[c] = qmread::number(f[2 + c]) * scale;
            rows.push_back(r);
        }
        if (i < niatom && in->eof())
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the coordinates")));
    }
    // The store's index of each row; -1 for a ghost or a name that is no element.
    std::vector<int> storeIndex(rows.size(), -1);
    int ghosts = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.charge == 0.0) {
            ++ghosts;
            continue;
        }
        const int before = ctx.atom->get_natom();
        if (qmread::add_atom(*ctx.atom, r.symbol, r.p[0], r.p[1], r.p[2]))
            storeIndex[i] = before;
        else
            problems.add(QStringLiteral("atom %1: \"%2\" is no element")
                             .arg(i + 1)
                             .arg(QString::fromStdString(r.symbol)));
    }
    if (ghosts)
        problems.add(QStringLiteral("%1 ghost atom(s) (nuclear charge 0) were left out of "
                                    "the structure").arg(ghosts));
    const int N = ctx.atom->get_natom() - ibotptr;

    // The basis of every atom: the listed atoms in order, or, when the
    // listing holds the symmetry-unique atoms only, each of them followed by
    // its images, which have its element and its distance from the centre.
    std::vector<int> listedOf(rows.size(), -1);
    if (basisOk && listed.size() == rows.size()) {
        for (size_t i = 0; i < rows.size(); ++i)
            listedOf[i] = static_cast<int>(i);
    } else if (basisOk && !listed.empty() && listed.size() < rows.size()) {
        auto radius = [&](size_t i) {
            return std::sqrt(rows[i].p[0] * rows[i].p[0] + rows[i].p[1] * rows[i].p[1] +
                             rows[i].p[2] * rows[i].p[2]);
        };
        int u = -1;
        size_t head = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const bool image = u >= 0 && rows[i].symbol == rows[head].symbol &&
                               rows[i].charge == rows[head].charge &&
                               std::fabs(radius(i) - radius(head)) < 1.0e-4;
            if (!image) {
                ++u;
                head = i;
            }
            listedOf[i] = u;
        }
        if (u + 1 != static_cast<int>(listed.size()))
            basisOk = false;
    } else {
        basisOk = false;
    }
    std::vector<Shell> shells;
    std::vector<size_t> shellRow;  // the geometry row of each shell
    bool onUnread = false;
    if (basisOk) {
        int iMo = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            for (Shell s : listed[listedOf[i]]) {
                s.atom = storeIndex[i];
                s.first = iMo;
                iMo += functions_of(s.type);
                if (s.atom < 0 && rows[i].charge != 0.0)
                    onUnread = true;
                shells.push_back(s);
                shellRow.push_back(i);
            }
        if (iMo != norb)
            basisOk = false;
    }
    if (semiEmpirical) {
        basisOk = false;
        basisProblem = QStringLiteral("the run is semi-empirical (%1): its orbitals are over "
                                      "Slater functions, not a Gaussian basis set; no orbitals "
                                      "stored")
                           .arg(QString::fromStdString(*semiEmpirical));
    } else if (norb > 0 && !basisOk && basisProblem.isEmpty())
        basisProblem = QStringLiteral("the basis set does not give the %1 basis functions the "
                                      "file announces; no orbitals stored")
                           .arg(norb);
    else if (onUnread) {
        basisOk = false;
        basisProblem = QStringLiteral("basis functions sit on atoms that were not read; no "
                                      "orbitals stored");
    }
    // A ghost's place is held against three atoms read that are not in line.
    for (size_t k = 0; basisOk && k < shells.size(); ++k) {
        OrbData probe(ctx.atom);
        if (shells[k].atom < 0 &&
            probe.add_ghost(rows[shellRow[k]].p, ibotptr, ctx.atom->get_natom()) == -1) {
            basisOk = false;
            basisProblem = QStringLiteral("basis functions sit on ghost atoms beside fewer than "
                                          "three atoms out of line; no orbitals stored");
        }
    }

    // ---- pass 5: the orbitals; the last whole set of the file (after an
    // optimisation: those of the final geometry)
    if (basisOk && N > 0) {
        rewind(*in);
        MoSet alpha, beta, pendingAlpha;
        bool betaNext = false;
        std::string pending;
        bool havePending = false;
        // The last set that stopped short, and whether a whole set was
        // stored before it (and is kept in its place).
        MoSet dropped;
        int broken = 0;
        while (havePending || qmread::line(*in, line)) {
            if (havePending) {
                line = pending;
                havePending = false;
            }
            if (contains(line, "----- ALPHA SET") || contains(line, "----- BETA SET")) {
                betaNext = contains(line, "BETA SET");
                continue;
            }
            if (!set_header(line))
                continue;
            const std::streamoff header = in->tellg();
            MoSet set = read_set(*in, norb, pending);
            set.header = header;
            havePending = set.atLine;
            if (!set.whole) {
                ++broken;
                betaNext = false;
                pendingAlpha = MoSet();
                dropped = std::move(set);
                continue;
            }
            if (uhf && betaNext) {
                if (pendingAlpha.whole) {
                    alpha = std::move(pendingAlpha);
                    beta = std::move(set);
                    pendingAlpha = MoSet();
                }
            } else if (uhf) {
                pendingAlpha = std::move(set);
            } else {
                alpha = std::move(set);
            }
            betaNext = false;
        }
        const bool bad = broken > 0 && !alpha.whole;
        if (bad && dropped.stop < 0 && in->eof() && !havePending)
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("an orbital set")));
        if (broken > 0) {
            // The set that stopped short is named by its title's line and
            // the line it stopped at (the file's last when it ended there).
            const int titleLine = qmread::line_number(*in, dropped.header);
            const int stopLine = qmread::line_number(*in, dropped.stop);
            const QString what =
                dropped.why.isEmpty() ? QStringLiteral("the file ends inside it") : dropped.why;
            if (bad)
                problems.add(records::at_line(
                    stopLine, QStringLiteral("the orbital set of line %1 stops short (%2); no "
                                             "orbitals stored")
                                  .arg(titleLine)
                                  .arg(what)));
            else if (alpha.header < dropped.header)
                problems.note(records::at_line(
                    stopLine, QStringLiteral("the orbital set of line %1 stops short (%2) and is "
                                             "left out; the orbitals stored are those of the "
                                             "whole set before it, of line %3")
                                  .arg(titleLine)
                                  .arg(what)
                                  .arg(qmread::line_number(*in, alpha.header))));
            else
                problems.note(records::at_line(
                    stopLine, QStringLiteral("the orbital set of line %1 stops short (%2) and is "
                                             "left out; the orbitals stored are those of the "
                                             "whole set after it, of line %3")
                                  .arg(titleLine)
                                  .arg(what)
                                  .arg(qmread::line_number(*in, alpha.header))));
        }
        if (!bad && alpha.whole) {
            const int nmo = uhf ? std::min(alpha.norb, beta.norb) : alpha.norb;
            ctx.keep_orbitals();
            ctx.curOrb->clear();
            ctx.curOrb->set_nbasis(norb);
            if (nmo < norb)
                ctx.curOrb->set_nindependent(nmo);
            ctx.curOrb->set_nelec(nelec);
            if (nalpha >= 0 && nbeta >= 0) {
                ctx.curOrb->set_naelec(nalpha);
                ctx.curOrb->set_nbelec(nbeta);
            }
            if (uhf)
                ctx.curOrb->set_bspin(true);
            ctx.curOrb->allocate_gshell(norb);
            // A ghost atom's functions sit at its place, held against the
            // atoms read (the store does not hold the ghost).
            std::vector<int> ghostCentre(rows.size(), -1);
            for (size_t k = 0; k < shells.size(); ++k) {
                const size_t i = shellRow[k];
                if (shells[k].atom < 0 && ghostCentre[i] == -1)
                    ghostCentre[i] = ctx.curOrb->add_ghost(rows[i].p, ibotptr, ctx.atom->get_natom());
            }
            for (size_t k = 0; k < shells.size(); ++k) {
                const Shell& s = shells[k];
                ctx.curOrb->add_gshell(s.atom >= 0 ? s.atom : ghostCentre[shellRow[k]], s.type,
                                       s.expon, s.coeff, s.coeffP, s.first);
            }
            ctx.curOrb->allocate_mo_energy();
            ctx.curOrb->allocate_mo_coef();
            if (uhf) {
                ctx.curOrb->allocate_mo_acoef();
                ctx.curOrb->allocate_mo_bcoef();
            }
            for (int j = 0; j < nmo; ++j) {
                ctx.curOrb->set_energy(j, alpha.energy[j]);
                for (int i = 0; i < norb; ++i) {
                    ctx.curOrb->set_coef(i, j, alpha.c(i, j));
                    if (uhf) {
                        ctx.curOrb->set_acoef(i, j, alpha.c(i, j));
                        ctx.curOrb->set_bcoef(i, j, beta.c(i, j));
                    }
                }
            }
            ctx.curOrb->set_abinitio(true);
            ctx.qmProps.mo = true;
        }
    } else if (!basisProblem.isEmpty()) {
        problems.add(basisProblem);
    }

    // ---- pass 6: the vibrations of the atoms read; the translation and
    // rotation modes the program names are no vibrations and are left out
    rewind(*in);
    {
        const int nv = 3 * N;
        std::vector<double> freq, inten;
        std::vector<std::vector<double>> modes;
        std::vector<int> slot;  // the store's mode of each mode of the file, -1 when left out
        int ivib = 0;
        bool seen = false, beyond = false, cut = false, wide = false;
        auto slot_of = [&](int m) { return m < static_cast<int>(slot.size()) ? slot[m] : -1; };
        while (!cut && qmread::line(*in, line)) {
            if (contains(line, "FREQUENCY:")) {
                if (ivib == 0) {
                    // Every group before the first intensities starts the store anew.
                    freq.assign(nv, 0.0);
                    inten.assign(nv, 0.0);
                    modes.assign(nv, std::vector<double>());  // rows as their components come
                    slot.assign(nv, -1);
                    for (int m = 0, next = 0; m < nv; ++m)
                        if (m + 1 < trFirst || m + 1 > trLast)
                            slot[m] = next++;
                }
                seen = true;
                // An imaginary frequency is printed with an I after it: it is
                // stored negative, and the I takes no mode's place.
                const auto f = qmread::fields(line);
                int m = ivib;
                for (size_t k = 1; k < f.size(); ++k) {
                    if (f[k] == "I") {
                        if (m > ivib && slot_of(m - 1) >= 0)
                            freq[slot_of(m - 1)] = -std::fabs(freq[slot_of(m - 1)]);
                        continue;
                    }
                    if (m >= nv)
                        beyond = true;
                    else if (slot_of(m) >= 0)
                        freq[slot_of(m)] = qmread::number(f[k]);
                    ++m;
                }
            }
            if (seen && contains(line, "IR INTENSITY:")) {
                const auto f = qmread::fields(line);
                for (size_t k = 2; k < f.size(); ++k) {
                    const int m = ivib + static_cast<int>(k) - 2;
                    if (m >= nv)
                        beyond = true;
                    else if (slot_of(m) >= 0)
                        inten[slot_of(m)] = qmread::number(f[k]) * irScale;
                }
                // The rows of the modes start after a blank line; a Raman
                // run prints its activities and depolarisations before it.
                bool rows = false;
                while (!rows && qmread::line(*in, line))
                    rows = !qmread::fields(line).empty() && !contains(line, ":");
                for (int r = 0; r < nv; ++r) {
                    if ((r > 0 || !rows) && !qmread::line(*in, line)) {
                        cut = true;
                        break;
                    }
                    const auto f2 = qmread::fields(line);
                    const size_t from = r % 3 == 0 ? 3 : 1;
                    // A group holds five modes: a row of more would give
                    // components of the next group's.
                    if (f2.size() > from + 5)
                        wide = true;
                    for (size_t k = from; k < f2.size() && k < from + 5; ++k) {
                        const int m = ivib + static_cast<int>(k - from);
                        if (m >= nv)
                            beyond = true;
                        else if (slot_of(m) >= 0)
                            qmread::set_growing(modes, slot_of(m), r, qmread::number(f2[k]));
                    }
                }
                ivib += 5;
            }
        }
        if (cut)
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the normal modes")));
        if (seen) {
            if (N == 0)
                problems.add(QStringLiteral("the vibrations belong to no atoms read; not stored"));
            else if (beyond)
                problems.add(QStringLiteral("the vibrations hold more modes than 3 x %1 atoms; "
                                            "no vibrations stored")
                                 .arg(N));
            else if (wide)
                problems.add(QStringLiteral("a row of the normal modes gives more than the five "
                                            "modes of its group; no vibrations stored"));
            else if (ghosts)
                problems.add(QStringLiteral("the vibrations move ghost atoms; not stored"));
            else {
                ctx.curVib->store_modes(ibotptr, nv, freq, inten, modes);
                ctx.qmProps.ir = true;
            }
        }
    }

    // ---- pass 7: TDDFT excitations, of the last table of the run (an
    // optimisation prints one at every step). GAMESS-US: "SUMMARY OF TDDFT
    // RESULTS", rows of state, symmetry, total energy, excitation energy
    // (eV), transition dipole and oscillator strength. Firefly: "TDDFT
    // EXCITATION ENERGIES", rows of state, excitation energy in hartree, eV,
    // kcal/mol and cm-1, wavelength (nm) and oscillator strength.
    rewind(*in);
    {
        std::vector<std::pair<double, double>> uv;
        while (qmread::line(*in, line)) {
            if (contains(line, "TDDFT EXCITATION ENERGIES")) {
                uv.clear();
                // The column titles and the rule under them.
                for (int k = 0; k < 2; ++k)
                    qmread::line(*in, line);
                while (qmread::line(*in, line)) {
                    const auto f = qmread::fields(line);
                    double nm = 0.0, osc = 0.0;
                    if (f.size() != 7 || !qmread::is_number(f[5], &nm) ||
                        !qmread::is_number(f[6], &osc) || !qmread::is_number(f[2]))
                        break;
                    if (nm > 0.0)
                        uv.emplace_back(nm, osc);
                }
                continue;
            }
            if (!contains(line, "TDDFT RESULTS"))
                continue;
            uv.clear();
            for (int k = 0; k < 4; ++k)
                qmread::line(*in, line);
            while (qmread::line(*in, line)) {
                const auto f = qmread::fields(line);
                if (f.size() < 8)
                    break;
                const double e = qmread::number(f[3]);
                if (e > 0.0)
                    uv.emplace_back(1240.0 / e, qmread::number(f[7]));
            }
        }
        if (!uv.empty()) {
            ctx.curVib->clear_uv();
            for (const auto& x : uv)
                ctx.curVib->set_uvFreq(x.first, x.second);
            ctx.qmProps.uv = true;
        }
    }
    in.reset();

    if (N > 0) {
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
        ctx.atom->initialTransform();
    }
    if (runTitle && !runTitle->empty() && N > 0)
        ctx.atom->set_struct_title(*runTitle);
    problems.report(path);
    return N > 0;
}

}  // namespace

bool qmfiles::read_gamess(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_gamess_body(ctx, path, n); });
}
