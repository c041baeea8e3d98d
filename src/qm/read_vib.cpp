// The program's own vibration report (.vib): the structure after "Current
// Structure" and, after "Mass Weighted", blocks of up to five modes with
// their frequencies, IR intensities and 3N displacement rows.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

namespace {

bool read_vib_body(const ReadContext& ctx, const std::string& path)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Vibration File"), QStringLiteral("Could not open Vib file."));
        return false;
    }
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    int skipped = 0;
    std::string line;
    bool section = false, cut = false, sawStructure = false, modesHeader = false;
    bool wide = false;  // a line of a block gives more than its five modes
    int N = 0, nv = 0, b = 0;
    constexpr size_t kBlock = 5;
    std::vector<double> freq, inten;
    std::vector<std::vector<double>> modes;
    auto values = [](const std::vector<std::string>& f) {
        std::vector<double> v;
        for (size_t j = 1; j < f.size(); ++j)
            v.push_back(qmread::number(f[j]));
        return v;
    };
    while (qmread::line(*in, line)) {
        if (!section && qmread::contains(line, "Current Structure")) {
            sawStructure = true;
            bool more = false;
            while ((more = qmread::line(*in, line))) {
                const auto f = qmread::fields(line);
                if (f.empty())
                    break;
                if (qmread::contains(line, "Mass Weighted")) {
                    modesHeader = true;
                    break;
                }
                if (f.size() != 5)
                    return problems.fail(path, QStringLiteral("row %1 of the \"Current Structure\" block "
                                                              "is cut short or broken; nothing is read")
                                                   .arg(ctx.atom->get_natom() - ibotptr + skipped + 1));
                qmread::add_atom(*ctx.atom, qmread::integer(f[1]), qmread::number(f[2]),
                                 qmread::number(f[3]), qmread::number(f[4]), &skipped);
            }
            if (!more)
                return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the structure")));
            // The line after the one that ended the block is tested next.
            if (!qmread::line(*in, line))
                break;
        }
        if (!section && qmread::contains(line, "Mass Weighted")) {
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
        if (qmread::contains(line, "Freq:")) {
            const auto v = values(f);
            wide = wide || v.size() > kBlock;
            for (size_t j = 0; j < v.size() && j < kBlock; ++j)
                if (5 * b + static_cast<int>(j) < nv)
                    freq[5 * b + j] = v[j];
        } else if (qmread::contains(line, "Int:")) {
            const auto v = values(f);
            wide = wide || v.size() > kBlock;
            for (size_t j = 0; j < v.size() && j < kBlock; ++j)
                if (5 * b + static_cast<int>(j) < nv)
                    inten[5 * b + j] = v[j];
            if (!qmread::line(*in, line)) {
                cut = true;
                break;
            }
            for (int k = 0; k < nv; ++k) {
                if (!qmread::line(*in, line)) {
                    cut = true;
                    break;
                }
                const auto r = values(qmread::fields(line));
                wide = wide || r.size() > kBlock;
                for (size_t j = 0; j < r.size() && j < kBlock; ++j)
                    if (5 * b + static_cast<int>(j) < nv)
                        qmread::set_growing(modes, 5 * b + static_cast<int>(j), k, r[j]);
            }
            if (cut)
                break;
            ++b;
        }
    }
    if (cut)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the mode rows")));
    // A report always holds its modes after the structure: without them the
    // file was cut short, perhaps inside the structure's last row.
    if (sawStructure && !section && !modesHeader)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the structure, before its normal modes")));
    in.reset();
    if (skipped)
        problems.add(qmread::skipped_note(skipped));
    const int made = ctx.atom->get_natom() - ibotptr;
    if (made > 0)
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
    if (section) {
        if (N == 0)
            problems.add(QStringLiteral("the modes belong to no atoms read; no vibrations stored"));
        else if (wide)
            problems.add(QStringLiteral("a line of the normal modes gives more than the five modes "
                                        "of its block; no vibrations stored"));
        else {
            ctx.curVib->store_modes(ibotptr, nv, freq, inten, modes);
            ctx.qmProps.ir = true;
        }
    }
    if (made == 0 && !sawStructure)
        problems.add(QStringLiteral("the file holds no \"Current Structure\" block, so it is no "
                                    "vibration report"));
    else if (made == 0)
        problems.add(QStringLiteral("the \"Current Structure\" block holds no atom"));
    problems.report(path);
    return made > 0;
}

}  // namespace

bool qmfiles::read_vib(const ReadContext& ctx, const std::string& path)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_vib_body(ctx, path); });
}
