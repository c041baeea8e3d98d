// MOPAC output files: one "CARTESIAN COORDINATES" geometry and the results
// its job prints for it: the heat of formation and total energy, the
// normal-coordinate analysis with its transition dipoles, the net atomic
// charges and dipole, and (with VECTORS) the orbital energies and
// coefficients with the method's Slater exponents, in the layouts of MOPAC 6
// and 7 and of the versions since 2009. A job prints its results for its
// final geometry: an input geometry that differs from it gets none.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/elements.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <Eigen/Core>
#include <Eigen/LU>
#include <Eigen/SVD>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>

namespace {

using qmread::contains;

void rewind(std::istream& in)
{
    in.clear();
    in.seekg(0);
}

// Valence orbitals and electrons of the semi-empirical methods, Z 1 to 44.
const int kNatorb[44] = {1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 9, 9,
                         9, 9, 9, 9, 9, 9, 9, 4, 4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9, 9, 9, 9};
const int kNelect[44] = {1, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6,  7, 0, 1, 2, 3, 4,
                         5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// The tokens of a line when all of them are numbers.
bool all_numbers(const std::vector<std::string>& f, size_t from, std::vector<double>& v)
{
    v.clear();
    for (size_t k = from; k < f.size(); ++k) {
        double x;
        if (!qmread::is_number(f[k], &x))
            return false;
        v.push_back(x);
    }
    return true;
}

// The atomic number of an element symbol as MOPAC prints it (-1 for none).
int element_number(std::string symbol)
{
    for (size_t i = 0; i < symbol.size(); ++i)
        symbol[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(symbol[i]))
                                             : std::tolower(static_cast<unsigned char>(symbol[i])));
    return get_element_number(symbol);
}

bool is_atom_row(const std::vector<std::string>& f)
{
    double x;
    return f.size() == 5 && qmread::is_number(f[0], &x) && qmread::is_number(f[2], &x) &&
           qmread::is_number(f[3], &x) && qmread::is_number(f[4], &x);
}

// The sets of orbitals a job prints: the one set of a restricted run, or
// the alpha and beta sets of a UHF run.
enum OrbitalSet { kNoSet = 0, kOneSet, kAlphaSet, kBetaSet };

// Which set of orbitals a line is the title of: "EIGENVECTORS" alone, or
// "ALPHA EIGENVECTORS" / "BETA EIGENVECTORS" (kNoSet for any other line).
// A FORCE job (with LARGE) prints the eigenvectors of its force matrix under
// the same title: `forceMatrix` is set at the force matrix's title and
// cleared at the set that follows it, which is no orbitals.
OrbitalSet orbital_set_title(const std::string& line, bool& forceMatrix)
{
    if (contains(line, "FORCE MATRIX IN MILLIDYNES")) {
        forceMatrix = true;
        return kNoSet;
    }
    const auto f = qmread::fields(line);
    OrbitalSet kind = kNoSet;
    if (f.size() == 1 && f[0] == "EIGENVECTORS")
        kind = kOneSet;
    else if (f.size() == 2 && f[1] == "EIGENVECTORS" && (f[0] == "ALPHA" || f[0] == "BETA"))
        kind = f[0] == "ALPHA" ? kAlphaSet : kBetaSet;
    if (kind == kNoSet)
        return kNoSet;
    const bool orbitals = !forceMatrix;
    forceMatrix = false;
    return orbitals ? kind : kNoSet;
}

// An atom of a table of places: its atomic number and coordinates (Å).
struct Placed {
    int z;
    double p[3];
};

// The atom rows of the table of places whose heading line ends at `at` (a
// "CARTESIAN COORDINATES" block, the orientation of a FORCE job): the rows
// numbered 1, 2, ... after at most four lines of column headings and blanks,
// up to the first line that is no such row.
std::vector<Placed> table_rows(std::istream& in, std::streamoff at)
{
    std::vector<Placed> rows;
    in.clear();
    in.seekg(at);
    std::string line;
    for (int before = 0; qmread::line(in, line);) {
        const auto f = qmread::fields(line);
        const bool row = is_atom_row(f) && qmread::integer(f[0]) == static_cast<int>(rows.size()) + 1 &&
                         element_number(f[1]) > 0;
        if (!row) {
            if (!rows.empty() || ++before > 4)
                break;
            continue;
        }
        rows.push_back({element_number(f[1]),
                        {qmread::number(f[2]), qmread::number(f[3]), qmread::number(f[4])}});
    }
    return rows;
}

// Whether two tables hold the same atoms at the same places, to the four
// decimals MOPAC prints the shorter of them with.
bool same_places(const std::vector<Placed>& a, const std::vector<Placed>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].z != b[i].z)
            return false;
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a[i].p[c] - b[i].p[c]) > 1.0001e-4)
                return false;
    }
    return true;
}

// The rotation that turns the places `from` onto the places `to` (the same
// atoms in another frame), each about its centroid, and the root-mean-square
// distance left between them (the least-squares fit of Kabsch).
Eigen::Matrix3d turn_onto(const std::vector<Placed>& from, const std::vector<Placed>& to, double* rms)
{
    const size_t n = from.size();
    Eigen::Vector3d cf = Eigen::Vector3d::Zero(), ct = Eigen::Vector3d::Zero();
    auto at = [](const Placed& a) { return Eigen::Vector3d(a.p[0], a.p[1], a.p[2]); };
    for (size_t i = 0; i < n; ++i) {
        cf += at(from[i]) / static_cast<double>(n);
        ct += at(to[i]) / static_cast<double>(n);
    }
    Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
    for (size_t i = 0; i < n; ++i)
        cov += (at(from[i]) - cf) * (at(to[i]) - ct).transpose();
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(cov, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0.0 ? -1.0 : 1.0;
    const Eigen::Matrix3d rot = svd.matrixV() * d * svd.matrixU().transpose();
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (rot * (at(from[i]) - cf) - (at(to[i]) - ct)).squaredNorm();
    *rms = n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    return rot;
}

bool read_mopac_log_body(const ReadContext& ctx, const std::string& path, int n)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Run Mopac"),
                            QStringLiteral("Could not open Mopac Output file."));
        return false;
    }
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    std::string line;

    // ---- pass 1: geometry n
    int seen = 0;
    const int want = std::max(n, 1);
    std::vector<Placed> precise;  // the last eight-decimal table before the block
    // The results title of the job that prints geometry n (each job of a
    // file opens with one), and the offset just past it.
    std::string jobTitle;
    std::streamoff jobStart = -1;
    std::streamoff geomAt = -1;  // just past the heading of geometry n
    while (seen < want && qmread::line(*in, line)) {
        if (contains(line, "CALCULATION RESULTS")) {
            jobTitle = line;
            jobStart = in->tellg();
            continue;
        }
        if (records::mopac_geometry_heading(line)) {
            if (++seen < want)
                precise.clear();
            else
                geomAt = in->tellg();
            continue;
        }
        if (!(contains(line, "NUMBER") && contains(line, "SYMBOL") && contains(line, "(ANGSTROMS)")))
            continue;
        precise.clear();
        while (qmread::line(*in, line)) {
            const auto f = qmread::fields(line);
            if (f.empty() && precise.empty())
                continue;
            if (f.size() < 5 || qmread::integer(f[0]) != static_cast<int>(precise.size()) + 1)
                break;
            Placed r{element_number(f[1]), {0.0, 0.0, 0.0}};
            int c = 0;
            for (size_t k = 2; k < f.size() && c < 3; ++k) {
                double v = 0.0;
                if (f[k].find('.') != std::string::npos && qmread::is_number(f[k], &v))
                    r.p[c++] = v;
            }
            if (c < 3)
                break;
            precise.push_back(r);
        }
    }
    if (seen == want) {
        // The header lines before the first atom row (three in the fixed
        // layout, fewer in later versions).
        bool pending = false;
        for (int k = 0; k < 3 && qmread::line(*in, line); ++k)
            if (is_atom_row(qmread::fields(line))) {
                pending = true;
                break;
            }
        // The file may not end right after an atom row: a table cut there
        // may have lost rows.
        bool closed = false;
        while (pending || qmread::line(*in, line)) {
            pending = false;
            closed = true;
            if (line.empty())
                break;
            const auto f = qmread::fields(line);
            if (f.size() != 5) {
                // After the first row, a line shorter than a row (and not
                // empty) is a row cut short or broken.
                if (ctx.atom->get_natom() > ibotptr && !f.empty() && f.size() < 5)
                    return problems.fail(path, QStringLiteral("row %1 of the cartesian coordinates is cut "
                                                              "short or broken; nothing is read")
                                                   .arg(ctx.atom->get_natom() - ibotptr + 1));
                continue;
            }
            if (!is_atom_row(f)
                || !qmread::add_atom(*ctx.atom, f[1], qmread::number(f[2]), qmread::number(f[3]),
                                     qmread::number(f[4])))
                break;  // a table that is no geometry
            closed = false;
        }
        if (!closed)
            return problems.fail(path,
                                 qmread::cut_short(*in, QStringLiteral("the cartesian coordinates")));
    }
    const int N = ctx.atom->get_natom() - ibotptr;
    if (N == 0) {
        problems.add(seen < want ? QStringLiteral("the file holds no \"CARTESIAN COORDINATES\" block %1")
                                       .arg(want)
                                 : QStringLiteral("\"CARTESIAN COORDINATES\" block %1 holds no atom rows")
                                       .arg(want));
        problems.report(path);
        return false;
    }
    // The job of geometry n ends where the next job's results title begins
    // (a file of several jobs: a batch, or a FORCE job after an
    // optimisation); its energies, vibrations and charges are read from
    // there only. With no title before the geometry the whole file is read.
    std::streamoff jobEnd = -1;
    if (jobStart >= 0) {
        in->clear();
        in->seekg(jobStart);
        for (std::streamoff at = in->tellg(); qmread::line(*in, line); at = in->tellg())
            if (contains(line, "CALCULATION RESULTS")) {
                jobEnd = at;
                break;
            }
    }

    // A job prints its results (heat of formation, vibrations, charges,
    // dipole, orbitals) for its final geometry, the last block of the job;
    // an earlier block (the input geometry of an optimisation) shares them
    // only when it holds the same places (a 1SCF job).
    int lastNumber = want;
    std::streamoff lastAt = geomAt;
    in->clear();
    in->seekg(geomAt);
    for (std::streamoff at = geomAt; qmread::line(*in, line); at = in->tellg()) {
        if (jobEnd >= 0 && at >= jobEnd)
            break;
        if (records::mopac_geometry_heading(line)) {
            ++lastNumber;
            lastAt = in->tellg();
        }
    }
    bool own = lastNumber == want;
    if (!own) {
        std::vector<Placed> mine;
        for (int i = 0; i < N; ++i)
            mine.push_back({ctx.atom->get_atomnum(ibotptr + i),
                            {ctx.atom->get_x(ibotptr + i), ctx.atom->get_y(ibotptr + i),
                             ctx.atom->get_z(ibotptr + i)}});
        own = same_places(mine, table_rows(*in, lastAt));
    }

    // Before each of these blocks a job prints the same geometry with eight
    // decimals (the table headed "NUMBER SYMBOL (ANGSTROMS)"): when it holds
    // the block's atoms at the block's rounded places, its coordinates are
    // taken.
    if (N > 0 && static_cast<int>(precise.size()) == N) {
        bool same = true;
        for (int i = 0; i < N && same; ++i) {
            const double p[3] = {ctx.atom->get_x(ibotptr + i), ctx.atom->get_y(ibotptr + i),
                                 ctx.atom->get_z(ibotptr + i)};
            same = precise[i].z == ctx.atom->get_atomnum(ibotptr + i);
            for (int c = 0; c < 3 && same; ++c)
                same = std::fabs(precise[i].p[c] - p[c]) < 1.0e-4;
        }
        for (int i = 0; i < N && same; ++i) {
            ctx.atom->set_x(ibotptr + i, precise[i].p[0]);
            ctx.atom->set_y(ibotptr + i, precise[i].p[1]);
            ctx.atom->set_z(ibotptr + i, precise[i].p[2]);
        }
    }
    if (N > 0) {
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
        ctx.atom->initialTransform();
        ctx.atom->centerMolecule();
    }

    // To the job's first line, and its lines one by one.
    auto toJob = [&] {
        rewind(*in);
        if (jobStart >= 0)
            in->seekg(jobStart);
    };
    auto jobLine = [&](std::string& l) {
        if (jobEnd >= 0 && in->good() && in->tellg() >= jobEnd)
            return false;
        return qmread::line(*in, l);
    };
    // Whether a line of the file outside the job holds text.
    auto elsewhere = [&](const char* text) {
        rewind(*in);
        std::string l;
        for (std::streamoff at = 0; qmread::line(*in, l); at = in->tellg())
            if ((jobStart < 0 || at < jobStart || (jobEnd >= 0 && at >= jobEnd)) && contains(l, text))
                return true;
        return false;
    };
    // A result the job does not print, when other jobs of the file do.
    auto noneOfItsOwn = [&](const char* heading, const QString& what) {
        if (jobStart >= 0 && elsewhere(heading))
            problems.add(records::at_line(
                qmread::line_number(*in, jobStart),
                QStringLiteral("the job of this structure, whose results begin here, prints no %1; "
                               "those the file's other jobs print are not those of its atoms, and "
                               "none are stored")
                    .arg(what)));
    };

    // ---- pass 2: energies (the last line of each kind in the job), and the reasons
    // MOPAC gives for stopping a job short, in its box of termination
    // messages (a FORCE job away from a stationary point, for one)
    rewind(*in);
    bool inBox = false;
    while (qmread::line(*in, line)) {
        if (contains(line, "Error and normal termination messages")) {
            inBox = true;
            continue;
        }
        if (inBox) {
            const size_t a = line.find_first_not_of(" *"), b = line.find_last_not_of(" *\r");
            if (line.find('*') == std::string::npos) {
                inBox = false;
            } else if (a != std::string::npos) {
                const std::string said = line.substr(a, b - a + 1);
                if (said != "JOB ENDED NORMALLY")
                    problems.add(QStringLiteral("MOPAC stopped a job: %1").arg(QString::fromStdString(said)));
            }
            continue;
        }
        const std::streamoff at =
            in->good() ? static_cast<std::streamoff>(in->tellg()) : std::numeric_limits<std::streamoff>::max();
        const bool ours = own && (jobStart < 0 || (at > jobStart && (jobEnd < 0 || at <= jobEnd)));
        if (ours && contains(line, "HEAT OF FORMATION"))
            ctx.qmProps.heatFormation = qmread::value_after_eq(line);
        if (ours && contains(line, "TOTAL ENERGY"))
            ctx.qmProps.qmEnergy = qmread::value_after_eq(line);
    }

    if (!own) {
        problems.add(records::at_line(
            qmread::line_number(*in, geomAt),
            QStringLiteral("this structure is the input geometry of its job, whose heat of formation, "
                           "vibrations, charges, dipole and orbitals are those of its final geometry, "
                           "structure %1 (line %2); none are stored with it")
                .arg(lastNumber)
                .arg(qmread::line_number(*in, lastAt))));
        problems.report(path);
        return true;
    }
    if (!ctx.qmProps.heatFormation)
        noneOfItsOwn("HEAT OF FORMATION", QStringLiteral("heat of formation"));

    // ---- pass 3: the job's first normal-coordinate analysis. Blocks of up to six
    // (MOPAC 6 and 7) or eight modes: a "Root No." line, symmetry labels in
    // later versions, a line of frequencies, then one row per Cartesian
    // coordinate (its number and one value per mode).
    toJob();
    const int t = 3 * N;
    bool found = false;
    std::streamoff orientAt = -1;  // just past the heading of the FORCE job's orientation
    while (!found && jobLine(line)) {
        if (contains(line, "ORIENTATION OF MOLECULE IN FORCE CALCULATION"))
            orientAt = in->tellg();
        found = contains(line, "NORMAL COORDINATE ANALYSIS");
    }
    if (!found)
        noneOfItsOwn("NORMAL COORDINATE ANALYSIS", QStringLiteral("normal-coordinate analysis"));
    if (found && t > 0) {
        std::vector<double> freq, inten;
        // Each mode's symmetry species as the block's label line gives it
        // ("1 E": the first E mode), for the modes of a degenerate set.
        std::vector<std::string> species(t);
        std::vector<std::vector<double>> modes;
        int printed = 0;
        bool ok = true, cut = false, any = false;
        std::vector<double> v;
        while (ok && jobLine(line)) {
            if (contains(line, "MASS-WEIGHTED") || contains(line, "DESCRIPTION OF VIBRATIONS") ||
                contains(line, "T-DIPOLE") || contains(line, "TRANSITION DIPOLE"))
                break;
            auto f = qmread::fields(line);
            if (f.size() < 3 || (f[0] != "Root" && f[0] != "ROOT"))
                continue;
            const int first = qmread::integer(f[2]);
            const int r = static_cast<int>(f.size()) - 2;
            // (first - 1 + r, written so that no root number overflows it)
            if (first < 1 || r > t || first - 1 > t - r) {
                ok = false;
                break;
            }
            bool energies = false;
            std::vector<std::string> labels;
            while (!energies && jobLine(line)) {
                const auto w = qmread::fields(line);
                energies = all_numbers(w, 0, v) && static_cast<int>(v.size()) == r;
                if (!energies && static_cast<int>(w.size()) == 2 * r) {
                    labels.clear();
                    for (int k = 0; k < r; ++k)
                        labels.push_back(w[2 * k] + " " + w[2 * k + 1]);
                }
            }
            if (!energies) {
                cut = true;
                break;
            }
            for (size_t k = 0; k < labels.size(); ++k)
                species[first - 1 + k] = labels[k];
            if (freq.empty()) {
                freq.assign(t, 0.0);
                modes.assign(t, std::vector<double>());  // rows as their components come
            }
            for (int k = 0; k < r; ++k)
                freq[first - 1 + k] = v[k];
            for (int j = 0; ok && j < t;) {
                if (!jobLine(line)) {
                    cut = true;
                    break;
                }
                f = qmread::fields(line);
                if (f.empty())
                    continue;
                ok = all_numbers(f, 0, v) && static_cast<int>(v.size()) == r + 1 &&
                     static_cast<int>(v[0]) == j + 1;
                for (int k = 0; ok && k < r; ++k)
                    qmread::set_growing(modes, first - 1 + k, j, v[k + 1]);
                ++j;
            }
            if (cut)
                break;
            printed = std::max(printed, first - 1 + r);
            any = true;
        }
        if (cut)
            return problems.fail(
                path, qmread::cut_short(*in, QStringLiteral("the normal-coordinate tables")));
        if (ok && any) {
            // The transition dipoles, one per printed mode in order; the
            // intensity (km/mol) follows from each with its mode.
            inten.assign(t, 0.0);
            std::vector<double> dip(t, 0.0);
            std::vector<bool> given(t, false);
            // A dipole belongs to the mode of the "VIBRATION k" line before
            // it (MOPAC 22 describes one mode of a degenerate pair only), else
            // to the next mode in order; a number not above the last one
            // starts another job's listing, which ends this one.
            int m = 0, keyed = -1, last = -1;
            while (m < printed && jobLine(line)) {
                const auto f = qmread::fields(line);
                int k = 0;
                if (f.size() >= 2 && f[0] == "VIBRATION" && qmread::is_integer(f[1], &k)) {
                    if (k - 1 <= last)
                        break;
                    keyed = last = k - 1;
                    continue;
                }
                // The dipole follows the label ("T-DIPOLE" one word,
                // "TRANSITION DIPOLE" two); a label with nothing after it
                // gives none.
                const bool oneWord = contains(line, "T-DIPOLE");
                if (!oneWord && !contains(line, "TRANSITION DIPOLE"))
                    continue;
                const size_t at = oneWord ? 1 : 2;
                const int mode = keyed >= 0 ? keyed : m;
                if (mode < t && f.size() > at) {
                    dip[mode] = qmread::number(f[at]);
                    given[mode] = true;
                }
                keyed = -1;
                ++m;
            }
            // The table of vibrational dipoles (keyword LARGE) gives every
            // mode, to one more decimal: "I" rows of mode numbers, each
            // followed by its "DIPT(I)" row.
            toJob();
            std::vector<int> numbers;
            bool tabled = false;
            while (jobLine(line)) {
                const auto f = qmread::fields(line);
                if (f.empty())
                    continue;
                if (f[0] == "I" && f.size() > 1) {
                    std::vector<int> n;
                    int k = 0;
                    for (size_t w = 1; w < f.size() && qmread::is_integer(f[w], &k); ++w)
                        n.push_back(k - 1);
                    if (tabled && !n.empty() && n[0] == 0)
                        break;  // the table of a later job
                    numbers = n;
                } else if (f[0] == "DIPT(I)" && !numbers.empty()) {
                    for (size_t w = 1; w < f.size() && w - 1 < numbers.size(); ++w) {
                        double d = 0.0;
                        const int mode = numbers[w - 1];
                        if (mode >= 0 && mode < t && qmread::is_number(f[w], &d)) {
                            dip[mode] = d;
                            given[mode] = true;
                        }
                    }
                    numbers.clear();
                    tabled = true;
                }
            }
            for (int k = 0; k < t; ++k)
                if (given[k])
                    inten[k] = qmread::mopac_intensity(dip[k], modes[k], *ctx.atom, ibotptr, false);
            // Of a degenerate set (one species, one frequency) MOPAC describes
            // one mode only, without LARGE: the others take its intensity, the
            // same for each mode of the set (whose dipole derivatives turn
            // into each other as the modes do), rather than none.
            for (int k = 0; k < printed; ++k)
                for (int j = 0; !given[k] && j < printed; ++j)
                    if (given[j] && !species[k].empty() && species[j] == species[k] &&
                        std::fabs(freq[j] - freq[k]) < 0.11) {
                        inten[k] = inten[j];
                        given[k] = true;
                    }
            // A FORCE job prints its modes in the frame of its table "ORIENTATION
            // OF MOLECULE IN FORCE CALCULATION" (the molecule about its centre of
            // mass, turned to its axes of inertia), not in that of the job's
            // geometry: they are turned by the rotation that brings the one
            // table's atoms onto the other's.
            QString unturned;
            if (orientAt >= 0) {
                std::vector<Placed> here;
                for (int i = 0; i < N; ++i)
                    here.push_back({ctx.atom->get_atomnum(ibotptr + i),
                                    {ctx.atom->get_x(ibotptr + i), ctx.atom->get_y(ibotptr + i),
                                     ctx.atom->get_z(ibotptr + i)}});
                const std::vector<Placed> oriented = table_rows(*in, orientAt);
                bool fits = oriented.size() == here.size();
                for (size_t i = 0; fits && i < here.size(); ++i)
                    fits = oriented[i].z == here[i].z;
                double rms = 0.0;
                const Eigen::Matrix3d rot =
                    fits ? turn_onto(oriented, here, &rms) : Eigen::Matrix3d::Identity();
                // (the tables' four decimals fit to well under a thousandth of an Å)
                if (!fits || rms > 1.0e-3) {
                    unturned = records::at_line(
                        qmread::line_number(*in, orientAt),
                        QStringLiteral("the orientation of the force calculation does not hold the "
                                       "atoms of the job's geometry at its places; its normal modes "
                                       "cannot be turned onto them and no vibrations are stored"));
                } else {
                    for (auto& mode : modes) {
                        if (mode.empty())
                            continue;
                        mode.resize(t, 0.0);
                        for (int i = 0; i < N; ++i) {
                            const Eigen::Vector3d d =
                                rot * Eigen::Vector3d(mode[3 * i], mode[3 * i + 1], mode[3 * i + 2]);
                            for (int c = 0; c < 3; ++c)
                                mode[3 * i + c] = d[c];
                        }
                    }
                }
            }
            // When every mode is printed, the translations and rotations
            // (the ones nearest zero) are no vibrations: they are left out.
            std::vector<int> keep;
            for (int k = 0; k < printed; ++k)
                keep.push_back(k);
            if (printed == t) {
                std::stable_sort(keep.begin(), keep.end(), [&](int a, int b) {
                    return std::fabs(freq[a]) < std::fabs(freq[b]);
                });
                keep.erase(keep.begin(),
                           keep.begin() + std::min<int>(qmread::rigid_modes(*ctx.atom, ibotptr,
                                                                            ctx.atom->get_natom()),
                                                        static_cast<int>(keep.size())));
                std::sort(keep.begin(), keep.end());
            }
            std::vector<double> f2(t, 0.0), i2(t, 0.0);
            std::vector<std::vector<double>> m2(t);
            for (size_t k = 0; k < keep.size(); ++k) {
                f2[k] = freq[keep[k]];
                i2[k] = inten[keep[k]];
                m2[k] = modes[keep[k]];
            }
            if (unturned.isEmpty()) {
                ctx.curVib->store_modes(ibotptr, t, f2, i2, m2);
                ctx.qmProps.ir = true;
            } else {
                problems.add(unturned);
            }
        } else {
            problems.add(QStringLiteral("the normal-coordinate tables do not have the rows the "
                                        "%1 atoms need; no vibrations stored")
                             .arg(N));
        }
    }

    // ---- pass 4: the job's net atomic charges and its dipole. Under the
    // column heading ("ATOM NO.  TYPE  CHARGE" and the columns of the
    // version) a row for each atom: its number, symbol and charge, then its
    // electrons (the "ATOM ELECTRON DENSITY" of MOPAC 6 and 7, "No. of
    // ELECS." later) and, in later versions, their s, p and d populations.
    // The dipole table after it ends with the "SUM" row, the molecule's
    // dipole (x, y, z and its length, debye). A table that is not one row of
    // each atom gives no charges at all.
    toJob();
    found = false;
    while (!found && jobLine(line))
        found = contains(line, "NET ATOMIC CHARGES");
    if (!found)
        noneOfItsOwn("NET ATOMIC CHARGES", QStringLiteral("net atomic charges"));
    if (found) {
        QString wrong;  // why the table cannot be read
        bool ended = false;
        do
            ended = !jobLine(line);
        while (!ended && qmread::fields(line).empty());
        if (!ended && !(contains(line, "ATOM NO.") && contains(line, "CHARGE")))
            wrong = QStringLiteral("the net atomic charges have no column heading \"ATOM NO.  TYPE  "
                                   "CHARGE\"");
        std::vector<double> q, v;
        for (int k = 0; !ended && wrong.isEmpty() && k < N; ++k) {
            if ((ended = !jobLine(line)))
                break;
            const auto f = qmread::fields(line);
            const int z = ctx.atom->get_atomnum(ibotptr + k);
            bool row = f.size() >= 4 && qmread::integer(f[0]) == k + 1 && element_number(f[1]) == z &&
                       all_numbers(f, 2, v);
            // The charge and the electrons make the atom's core charge, a
            // whole number (to the printed decimals); the populations after
            // them add up to the electrons.
            if (row) {
                const double core = v[0] + v[1];
                double shells = 0.0;
                for (size_t c = 2; c < v.size(); ++c)
                    shells += v[c];
                row = std::fabs(core - std::round(core)) < 2.0e-3 &&
                      (v.size() == 2 || std::fabs(shells - v[1]) < 1.0e-3);
            }
            if (!row)
                wrong = QStringLiteral("row %1 of the net atomic charges is not the number, symbol and "
                                       "charge of atom %1 (%2) followed by its electrons (which make up "
                                       "its core charge with it) and their populations")
                            .arg(k + 1)
                            .arg(QString::fromStdString(get_element_name(z)));
            else
                q.push_back(v[0]);
        }
        if (ended && in->eof())
            return problems.fail(path,
                                 qmread::cut_short(*in, QStringLiteral("the net atomic charges")));
        if (ended)
            wrong = QStringLiteral("the net atomic charges end at the next job's results, before the "
                                   "rows of the %1 atoms")
                        .arg(N);
        if (!wrong.isEmpty()) {
            problems.add(records::at_line(qmread::line_number(*in, in->tellg()),
                                          wrong + QStringLiteral("; no charges stored")));
        } else {
            for (int k = 0; k < N; ++k)
                ctx.atom->set_charge(ibotptr + k, q[k]);
            for (int k = 0; k < 5 && jobLine(line); ++k) {
                const auto f = qmread::fields(line);
                if (f.empty())
                    break;
                if (f[0] == "SUM" && all_numbers(f, 1, v) && v.size() == 4) {
                    ctx.qmProps.dipX = v[0];
                    ctx.qmProps.dipY = v[1];
                    ctx.qmProps.dipZ = v[2];
                    ctx.qmProps.dipole = v[3];
                    break;
                }
            }
        }
    }

    // ---- pass 5: orbitals, those the job of geometry n prints (a file of
    // several jobs prints a set for each job that asks for one). The keyword
    // line is the first line after the box of keyword explanations that
    // follows the job's results title.
    rewind(*in);
    std::string title = jobTitle, keywords;
    bool titled = jobStart >= 0, boxed = false, haveKeywords = false;
    if (titled)
        in->seekg(jobStart);
    // The sets other jobs print, that are not stored with these atoms.
    auto others = [&] {
        rewind(*in);
        std::string l;
        int sets = 0;
        bool forceMatrix = false;
        while (qmread::line(*in, l))
            sets += orbital_set_title(l, forceMatrix) != kNoSet;
        return sets;
    };
    auto jobHasNone = [&](const QString& why) {
        if (jobStart >= 0 && others() > 0)
            problems.add(records::at_line(
                qmread::line_number(*in, jobStart),
                QStringLiteral("the job of this structure, whose results begin here, %1; the "
                               "orbitals the file's other jobs print are not those of its atoms, "
                               "and no orbitals are stored")
                    .arg(why)));
    };
    while (!haveKeywords && qmread::line(*in, line)) {
        if (!titled) {
            if (contains(line, "CALCULATION RESULTS")) {
                titled = true;
                title = line;
            }
            continue;
        }
        const size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos)
            continue;
        if (line[b] == '*')
            boxed = true;
        else if (boxed) {
            keywords = line;
            haveKeywords = true;
        }
    }
    if (!haveKeywords) {
        problems.add(QStringLiteral("the file has no keyword line after the results title; no "
                                    "orbitals read"));
        problems.report(path);
        return N > 0;
    }
    // The method the keywords name, else the title's first word ("PM7
    // CALCULATION RESULTS"), which names the default method of the version.
    const auto tw = qmread::fields(title);
    std::string method = tw.empty() ? std::string() : tw[0];
    int icalctype = 0;
    for (const char* m : {"AM1", "MNDO", "PM3"})
        if (contains(keywords, m))
            method = m;
    if (method == "AM1")
        icalctype = 1;
    if (method == "MNDO")
        icalctype = 2;
    if (method == "PM3")
        icalctype = 3;
    const bool vectors = contains(keywords, "VECTORS");
    if (icalctype == 0) {
        if (vectors)
            problems.add(QStringLiteral("the orbitals were computed with %1, for which no Slater "
                                        "exponents are built in (only MNDO, AM1 and PM3); no "
                                        "orbitals stored. Read the aux file of the run (keyword "
                                        "AUX) to see its orbitals")
                             .arg(method.empty() ? QStringLiteral("an unnamed method")
                                                 : QString::fromStdString(method)));
        problems.report(path);
        return N > 0;
    }
    if (!vectors) {
        jobHasNone(QStringLiteral("does not ask for its orbitals (keyword VECTORS)"));
        problems.report(path);
        return N > 0;
    }
    int icharge = 0;
    const size_t cpos = keywords.find("CHARGE=");
    if (cpos != std::string::npos)
        icharge = qmread::integer(keywords.substr(cpos + 7, keywords.find_first_of(" \t", cpos) - cpos - 7));
    int norbs = 0, nelec = 0;
    bool tabled = N > 0;
    for (int i = 0; i < N; ++i) {
        const int z = ctx.atom->get_atomnum(ibotptr + i);
        if (z < 1 || z > 44) {
            tabled = false;
            break;
        }
        norbs += kNatorb[z - 1];
        nelec += kNelect[z - 1];
    }
    nelec -= icharge;
    if (!tabled) {
        if (N > 0)
            problems.add(QStringLiteral("an element beyond the valence tables (Z 1 to 44); no "
                                        "orbitals stored"));
        problems.report(path);
        return N > 0;
    }

    // The last EIGENVECTORS set of the job (of a UHF job the last ALPHA and
    // the last BETA set): blocks of up to eight orbitals, each a "Root No."
    // line with the orbital numbers, symmetry labels in later versions, a
    // line of energies (eV), then one row per atomic orbital whose last
    // fields are the coefficients.
    struct Kept {
        std::vector<double> energy;
        std::vector<std::vector<double>> coef;  // [orbital][atomic orbital], as the rows give them
        bool complete = true;
        std::streamoff title = -1;  // just past the set's title
    };
    Kept kept[4];  // by OrbitalSet
    bool got = false, bad = false, cut = false;
    // The title of the set stored and of the last one that stopped short,
    // and the place it stopped: offsets just past those lines.
    std::streamoff gotTitle = -1, badTitle = -1, badStop = -1;
    OrbitalSet badKind = kNoSet;
    // The alpha and beta electrons a UHF job names (-1 when it does not).
    int nalpha = -1, nbeta = -1;
    auto count_after_equals = [](const std::string& l) {
        const size_t eq = l.rfind('=');
        return eq == std::string::npos ? -1 : qmread::integer(l.substr(eq + 1));
    };
    bool forceMatrix = false;
    // The line a set's tables ended at, read again (a UHF job's BETA title
    // follows its ALPHA set's last row).
    bool again = false;
    while (again || qmread::line(*in, line)) {
        again = false;
        if (contains(line, "CALCULATION RESULTS"))
            break;  // the next job
        if (contains(line, "NO. OF ALPHA ELECTRONS"))
            nalpha = count_after_equals(line);
        else if (contains(line, "NO. OF BETA") && contains(line, "ELECTRONS"))
            nbeta = count_after_equals(line);
        const OrbitalSet kind = orbital_set_title(line, forceMatrix);
        if (kind == kNoSet)
            continue;
        const std::streamoff title = in->tellg();
        std::vector<double> e(norbs, 0.0);
        // Each orbital's coefficients as its rows come (none for an orbital
        // not printed), not a square of the atoms' orbitals made ahead.
        std::vector<std::vector<double>> c(norbs);
        std::vector<bool> filled(norbs, false);
        bool ok = true, rooted = false;
        std::vector<double> v;
        std::string l;
        bool next = false;
        while (ok && qmread::line(*in, l)) {
            auto f = qmread::fields(l);
            if (f.empty())
                continue;
            next = contains(l, "CALCULATION RESULTS");
            if (f[0] != "Root" && f[0] != "ROOT") {
                line = l;
                again = !next;
                break;
            }
            rooted = true;
            const int first = f.size() > 2 ? qmread::integer(f[2]) : 0;
            const int r = static_cast<int>(f.size()) - 2;
            if (first < 1 || r > norbs || first - 1 > norbs - r) {
                ok = false;
                break;
            }
            // The energies: the first line of r numbers that is not the
            // orbitals' numbers again, which MOPAC 22 prints as the labels
            // of orbitals it gives no symmetry species.
            bool energies = false;
            while (!energies && qmread::line(*in, l)) {
                energies = all_numbers(qmread::fields(l), 0, v) && static_cast<int>(v.size()) == r;
                bool numbers = energies;
                for (int k = 0; numbers && k < r; ++k)
                    numbers = v[k] == first + k;
                energies = energies && !numbers;
            }
            if (!energies) {
                ok = false;
                break;
            }
            for (int k = 0; k < r; ++k)
                e[first - 1 + k] = v[k];
            for (int j = 0; ok && j < norbs;) {
                if (!qmread::line(*in, l)) {
                    ok = false;
                    break;
                }
                f = qmread::fields(l);
                if (f.empty())
                    continue;
                ok = f.size() >= static_cast<size_t>(r) + 3 && all_numbers(f, f.size() - r, v);
                for (int k = 0; ok && k < r; ++k)
                    qmread::set_growing(c, first - 1 + k, j, v[k]);
                ++j;
            }
            for (int k = 0; ok && k < r; ++k)
                filled[first - 1 + k] = true;
        }
        // MOPAC 22 prints the orbitals about the frontier only unless told
        // ALLVECS: the orbitals printed are kept, the set marked incomplete.
        ok = ok && rooted && std::find(filled.begin(), filled.end(), true) != filled.end();
        if (ok) {
            kept[kind].energy = e;
            kept[kind].coef = c;
            kept[kind].complete = std::find(filled.begin(), filled.end(), false) == filled.end();
            kept[kind].title = title;
            got = true;
            bad = false;
            gotTitle = title;
        } else {
            bad = true;
            cut = rooted && in->eof();
            badTitle = title;
            badKind = kind;
            badStop = in->eof() ? -1 : static_cast<std::streamoff>(in->tellg());
        }
        if (next)
            break;  // the set ended at the next job's title
    }
    // A UHF job's orbitals are its alpha and beta sets together: one
    // without the other is no orbitals.
    const bool uhf = kept[kAlphaSet].title >= 0 || kept[kBetaSet].title >= 0 ||
                     badKind == kAlphaSet || badKind == kBetaSet;
    if (uhf) {
        gotTitle = std::max(kept[kAlphaSet].title, kept[kBetaSet].title);
        got = kept[kAlphaSet].title >= 0 && kept[kBetaSet].title >= 0;
    }
    auto set_name = [](OrbitalSet kind) {
        return kind == kAlphaSet  ? QStringLiteral("ALPHA EIGENVECTORS")
               : kind == kBetaSet ? QStringLiteral("BETA EIGENVECTORS")
                                  : QStringLiteral("EIGENVECTORS");
    };
    if (cut && !got)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the %1 tables").arg(set_name(badKind))));
    if (bad && got)
        // A later set that stops short is left out, the whole one before it kept.
        problems.note(records::at_line(
            qmread::line_number(*in, badStop),
            QStringLiteral("the %3 set of line %1 stops short and is left out; the "
                           "orbitals stored are those of the whole set before it, of line %2")
                .arg(qmread::line_number(*in, badTitle))
                .arg(qmread::line_number(*in, gotTitle))
                .arg(set_name(badKind))));
    else if (bad && !cut)
        problems.add(records::at_line(
            qmread::line_number(*in, badStop),
            QStringLiteral("the %3 set of line %2 stops short: its tables do not give "
                           "the %1 orbitals of the %1 atomic orbitals of the atoms; no orbitals "
                           "stored")
                .arg(norbs)
                .arg(qmread::line_number(*in, badTitle))
                .arg(set_name(badKind))));
    else if (!got && uhf) {
        const OrbitalSet have = kept[kAlphaSet].title >= 0 ? kAlphaSet : kBetaSet;
        problems.add(records::at_line(
            qmread::line_number(*in, kept[have].title),
            QStringLiteral("the %1 set of this UHF job has no %2 set with it; no orbitals stored")
                .arg(set_name(have), set_name(have == kAlphaSet ? kBetaSet : kAlphaSet))));
    } else if (!got && !bad)
        jobHasNone(QStringLiteral("prints no EIGENVECTORS set"));
    in.reset();
    if (got) {
        // The coefficients are those of MOPAC's orthogonalised basis: the
        // orbitals over the Slater functions themselves are C = W S^-1/2,
        // S the overlap of the Slater functions.
        OrbData basis(ctx.atom);
        basis.allocate_slater(norbs);
        std::vector<int> codes;  // s 0, px 1, py 2, pz 3 by function
        QString missing;
        for (int i = ibotptr; i < ctx.atom->get_natom() && missing.isEmpty(); ++i) {
            const int z = ctx.atom->get_atomnum(i);
            const int pqn = z <= 2 ? 1 : z <= 10 ? 2 : z <= 18 ? 3 : z <= 36 ? 4 : 5;
            double zs = 0.0, zp = 0.0;
            OrbData::get_mndodata(icalctype, z, &zs, &zp);
            if (kNatorb[z - 1] > 4 || zs <= 0.0 || (kNatorb[z - 1] == 4 && zp <= 0.0)) {
                missing = QString::fromStdString(get_element_name(z));
                break;
            }
            basis.addSlater(i, pqn - 1, 0, zs, basis.get_nslater());
            codes.push_back(0);
            if (kNatorb[z - 1] == 4)
                for (int code = 1; code <= 3; ++code) {
                    basis.addSlater(i, pqn - 2, code, zp, basis.get_nslater());
                    codes.push_back(code);
                }
        }
        std::vector<double> x;
        if (missing.isEmpty() && basis.get_nslater() != norbs)
            missing = QStringLiteral("the atoms read");
        if (missing.isEmpty()) {
            x = basis.slater_overlap();
            if (!qmread::inverse_sqrt(norbs, x))
                missing = QStringLiteral("the atoms' positions (their Slater functions' overlap "
                                         "is singular)");
        }
        if (!missing.isEmpty()) {
            problems.add(QStringLiteral("no built-in Slater functions for %1 of the %2 run; no "
                                        "orbitals stored. Read the aux file of the run (keyword "
                                        "AUX) to see its orbitals")
                             .arg(missing, QString::fromStdString(method)));
        } else {
            ctx.keep_orbitals();
            ctx.curOrb->clear();
            ctx.curOrb->set_abinitio(false);
            ctx.curOrb->set_nbasis(norbs);
            ctx.curOrb->set_nelec(nelec);
            if (uhf && nalpha >= 0 && nbeta >= 0 && nalpha + nbeta == nelec) {
                ctx.curOrb->set_naelec(nalpha);
                ctx.curOrb->set_nbelec(nbeta);
            }
            const Kept& first = kept[uhf ? kAlphaSet : kOneSet];
            ctx.curOrb->set_completeMO(first.complete && (!uhf || kept[kBetaSet].complete));
            ctx.curOrb->allocate_slater(norbs);
            for (int k = 0; k < norbs; ++k) {
                const OrbData::SLATTER& r = basis.get_slater(k);
                ctx.curOrb->addSlater(r.iatom, r.d, codes[k], r.zeta, k);
            }
            ctx.curOrb->allocate_mopac_data(ctx.atom->get_natom());
            for (int i = ibotptr; i < ctx.atom->get_natom(); ++i) {
                double zs = 0.0, zp = 0.0;
                OrbData::get_mndodata(icalctype, ctx.atom->get_atomnum(i), &zs, &zp);
                ctx.curOrb->set_zeta_s(i, zs);
                ctx.curOrb->set_zeta_p(i, zp);
            }
            for (int j = 0; j < norbs; ++j)
                ctx.curOrb->set_energy(j, first.energy[j]);
            // C = W X by rows of W, the orbitals not printed left zero.
            const Eigen::Map<const Eigen::MatrixXd> X(x.data(), norbs, norbs);
            auto over_slater = [&](const std::vector<std::vector<double>>& coef) {
                Eigen::MatrixXd W = Eigen::MatrixXd::Zero(norbs, norbs);
                for (int m = 0; m < norbs; ++m)
                    for (size_t j = 0; j < coef[m].size(); ++j)
                        W(m, static_cast<Eigen::Index>(j)) = coef[m][j];
                Eigen::MatrixXd C = W * X;
                for (int m = 0; m < norbs; ++m)
                    if (coef[m].empty())
                        C.row(m).setZero();
                return C;
            };
            const Eigen::MatrixXd C = over_slater(first.coef);
            for (int m = 0; m < norbs; ++m)
                for (int k = 0; k < norbs; ++k)
                    ctx.curOrb->set_coef(m, k, C(m, k));
            if (uhf) {
                // The alpha set is also the one set the evaluator shows.
                const Eigen::MatrixXd B = over_slater(kept[kBetaSet].coef);
                ctx.curOrb->allocate_mo_acoef();
                ctx.curOrb->allocate_mo_bcoef();
                for (int m = 0; m < norbs; ++m)
                    for (int k = 0; k < norbs; ++k) {
                        ctx.curOrb->set_acoef(m, k, C(m, k));
                        ctx.curOrb->set_bcoef(m, k, B(m, k));
                    }
                ctx.curOrb->set_beta_energies(kept[kBetaSet].energy);
            }
            ctx.qmProps.mo = true;
        }
    }
    problems.report(path);
    return N > 0;
}

}  // namespace

bool qmfiles::read_mopac_log(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_mopac_log_body(ctx, path, n); });
}
