// TURBOMOLE files: the "$coord" block of a coordinate file or one cycle of a
// gradient file (type 21), and the vibrational-analysis output (type 36)
// with frequencies, relative IR intensities and normal modes.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "model/units.h"
#include "orbitals/freqData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <cctype>

namespace {
constexpr double kBohr = BOHR_IN_ANGSTROM;

std::string symbol_of(std::string s)
{
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}
bool read_turbomole_body(const ReadContext& ctx, const std::string& path, int isel)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Read TurboMole"),
                            QStringLiteral("Error opening TurboMole File."));
        return false;
    }
    const int ibotptr = ctx.atom->get_natom();
    std::string line;
    bool found = false;
    if (isel > 1) {
        int n = 0;
        while (!found && qmread::line(*in, line))
            if (qmread::contains(line, "cycle") && ++n == isel)
                found = true;
    } else {
        while (!found && qmread::line(*in, line))
            if (qmread::contains(line, "$coord") || qmread::contains(line, "cycle"))
                found = true;
    }
    records::Problems problems;
    if (!found) {
        if (isel > 1)
            return problems.fail(path, QStringLiteral("the file holds fewer than %1 optimisation "
                                                      "cycles").arg(isel));
        return problems.fail(path, QStringLiteral("the file holds no $coord block and no "
                                                  "optimisation cycle"));
    }
    // A $coord block ends at the next data group ($...); the coordinates of
    // an optimisation cycle end at the cycle's gradient rows (three values),
    // one for each atom. Anything else is a row cut short or broken.
    const bool coordBlock = qmread::contains(line, "$coord");
    auto broken = [&](int row) {
        return problems.fail(path, QStringLiteral("row %1 of the coordinates is cut short or broken; "
                                                  "nothing is read")
                                       .arg(row));
    };
    bool closed = false;  // the block ends before the file does
    int rows = 0;
    while (qmread::line(*in, line)) {
        auto f = qmread::fields(line);
        // A fifth field "f" marks an atom held fixed.
        if (f.size() == 5 && (f[4] == "f" || f[4] == "F"))
            f.pop_back();
        if (f.size() != 4) {
            if (coordBlock) {
                if (f.empty() || f[0][0] != '$')
                    return broken(rows + 1);
            } else {
                int gradients = 0;
                bool more = true;
                while (more && f.size() == 3) {
                    ++gradients;
                    more = qmread::line(*in, line);
                    f = more ? qmread::fields(line) : std::vector<std::string>{};
                }
                if (gradients < rows)
                    return broken(rows);
            }
            closed = true;
            break;
        }
        ++rows;
        if (!qmread::add_atom(*ctx.atom, symbol_of(f[3]), qmread::number(f[0]) * kBohr,
                              qmread::number(f[1]) * kBohr, qmread::number(f[2]) * kBohr))
            problems.add(QStringLiteral("atom %1: \"%2\" is no element")
                             .arg(rows)
                             .arg(QString::fromStdString(f[3])));
    }
    if (!closed)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the coordinates")));
    in.reset();
    if (ctx.atom->get_natom() > ibotptr)
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
    else if (rows == 0)
        problems.add(QStringLiteral("the coordinate block holds no atom line (x, y, z and "
                                    "the element)"));
    problems.report(path);
    return ctx.atom->get_natom() > ibotptr;
}

}  // namespace

bool qmfiles::read_turbomole(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_turbomole_body(ctx, path, n); });
}

namespace {

bool read_tm_vib_body(const ReadContext& ctx, const std::string& path)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Vibration File"),
                            QStringLiteral("Could not open TurboMole Vibration file."));
        return false;
    }
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    std::string line;
    bool haveLine = false;
    int N = 0;
    std::vector<double> freq, inten;
    std::vector<std::vector<double>> modes;
    bool section = false, beyond = false, cut = false, wide = false;
    int b = 0;
    int nv = 0;
    auto store = [&](std::vector<double>& v, int m, double value) {
        if (m < 0 || m >= nv)
            beyond = true;
        else
            v[m] = value;
    };
    while (haveLine || qmread::line(*in, line)) {
        haveLine = false;
        if (!section && qmread::contains(line, "atomic coordinates")) {
            while (qmread::line(*in, line)) {
                const auto f = qmread::fields(line);
                if (f.size() != 8) {
                    haveLine = true;
                    break;
                }
                qmread::add_atom(*ctx.atom, symbol_of(f[3]), qmread::number(f[0]) * kBohr,
                                 qmread::number(f[1]) * kBohr, qmread::number(f[2]) * kBohr);
            }
            if (!haveLine)
                return problems.fail(path,
                                     qmread::cut_short(*in, QStringLiteral("the atomic coordinates")));
            if (ctx.atom->get_natom() > ibotptr)
                ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
            continue;
        }
        if (!section && qmread::contains(line, "mode   ")) {
            section = true;
            N = ctx.atom->get_natom() - ibotptr;
            nv = 3 * N;
            freq.assign(nv, 0.0);
            inten.assign(nv, 0.0);
            modes.assign(nv, std::vector<double>());  // rows as their components come
            continue;
        }
        if (!section)
            continue;
        const auto f = qmread::fields(line);
        if (qmread::contains(line, "frequency") && f.size() <= 7) {
            // An imaginary frequency is printed with a leading "i" in any
            // column of the row ("i352.98"); it is stored negative.
            for (size_t k = 1; k < f.size(); ++k) {
                std::string v = f[k];
                const size_t i = v.find('i');
                if (i != std::string::npos)
                    v[i] = '-';
                store(freq, 6 * b + static_cast<int>(k) - 1, qmread::number(v));
            }
        } else if (qmread::contains(line, "intensity (  %   )")) {
            if (f.size() <= 10)
                for (size_t k = 4; k < f.size(); ++k)
                    store(inten, 6 * b + static_cast<int>(k) - 4, qmread::number(f[k]));
            for (int k = 0; k < 3 && !cut; ++k)
                cut = !qmread::line(*in, line);
            for (int a = 0; a < N && !cut; ++a)
                for (int c = 0; c < 3 && !cut; ++c) {
                    if (!qmread::line(*in, line)) {
                        cut = true;
                        break;
                    }
                    const auto r = qmread::fields(line);
                    const size_t from = c == 0 ? 3 : 1;
                    // A block holds six modes: a row of more would give
                    // components of the next block's.
                    if (r.size() > from + 6)
                        wide = true;
                    for (size_t j = from; j < r.size() && j < from + 6; ++j) {
                        const int m = 6 * b + static_cast<int>(j - from);
                        if (m >= nv)
                            beyond = true;
                        else
                            qmread::set_growing(modes, m, 3 * a + c, qmread::number(r[j]));
                    }
                }
            ++b;
            if (cut)
                break;
        }
    }
    if (cut)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the normal modes")));
    in.reset();
    if (section) {
        if (N == 0)
            problems.add(QStringLiteral("the mode section belongs to no atoms read; no vibrations stored"));
        else if (beyond)
            problems.add(QStringLiteral("the mode section holds more modes than 3 x %1 atoms; no "
                                        "vibrations stored")
                             .arg(N));
        else if (wide)
            problems.add(QStringLiteral("a row of the mode section gives more than the six modes "
                                        "of its block; no vibrations stored"));
        else {
            ctx.curVib->store_modes(ibotptr, nv, freq, inten, modes);
            ctx.qmProps.ir = true;
        }
    }
    if (ctx.atom->get_natom() == ibotptr && !section)
        problems.add(QStringLiteral("the file holds neither atomic coordinates nor a mode "
                                    "section, so it is no TURBOMOLE vibration output"));
    else if (ctx.atom->get_natom() == ibotptr)
        problems.add(QStringLiteral("the file holds no atomic coordinates"));
    problems.report(path);
    return ctx.atom->get_natom() > ibotptr;
}

}  // namespace

bool qmfiles::read_tm_vib(const ReadContext& ctx, const std::string& path)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_tm_vib_body(ctx, path); });
}
