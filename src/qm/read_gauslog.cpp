// Gaussian output (log) files: one orientation block as the structure, with
// the frequencies, IR intensities, rotational strengths and normal modes,
// the NMR shieldings and the UV excitations; and, for a Gaussian batch, one
// conformer's final geometry, energy, vibrations, thermochemistry and NMR
// shieldings into its record of the batch store.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <QFileInfo>

#include <algorithm>

namespace {

using qmread::contains;

// The values of a "Frequencies", "IR Inten" or "Rot. str." line of one
// group of up to five modes: from field `first` on, when the line holds
// one to five of them.
std::vector<double> group_values(const std::vector<std::string>& f, size_t first)
{
    std::vector<double> v;
    if (f.size() < first + 1 || f.size() > first + 5)
        return v;
    for (size_t k = first; k < f.size(); ++k)
        v.push_back(qmread::number(f[k]));
    return v;
}

bool open_failed(const std::string& path)
{
    prompt::information(QStringLiteral("Read GaussLog"),
                        QStringLiteral("Error opening Gaussian Log File: ") +
                            QString::fromStdString(path));
    return false;
}

// Re-reads the file from its top for the next pass.
void rewind(std::istream& in)
{
    in.clear();
    in.seekg(0);
}

// The coordinates of an orientation row (6 or 5 fields) and its atomic number.
bool orientation_row(const std::vector<std::string>& f, int& z, double p[3])
{
    if (f.size() != 6 && f.size() != 5)
        return false;
    const size_t o = f.size() == 6 ? 3 : 2;
    z = qmread::integer(f[1]);
    for (int c = 0; c < 3; ++c)
        p[c] = qmread::number(f[o + c]);
    return true;
}

bool read_gauslog_body(const ReadContext& ctx, const std::string& path, int isel)
{
    auto in = qmread::open(path);
    if (!in)
        return open_failed(path);
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    ctx.atom->set_struct_title(ctx.hub.get_input_file().toStdString());

    // ---- choosing the geometry
    std::string line;
    bool taken = false, standard = false;
    int ipoint = 0, igau = 0;
    const char* marker = "Standard orientation:";  // the kind of table taken
    while (!taken && qmread::line(*in, line)) {
        if (contains(line, "Standard orientation:")) {
            standard = true;
            if (++ipoint == std::max(isel, 1))
                taken = true;
        }
        if (!taken && contains(line, "Input Z-Matrix orientation:")) {
            if (ipoint > 0)
                igau = 0;
            if (++igau == std::max(isel, 1)) {
                taken = true;
                marker = "Input Z-Matrix orientation:";
            }
        }
    }
    if (!taken && !standard) {
        rewind(*in);
        ipoint = 0;
        marker = "Input orientation:";
        while (!taken && qmread::line(*in, line))
            if (contains(line, "Input orientation:") && ++ipoint == std::max(isel, 1))
                taken = true;
    }
    if (!taken) {
        prompt::information(QStringLiteral("Read GaussLog"),
                            QStringLiteral("No data found in Log file ") +
                                QString::fromStdString(path));
        return false;
    }
    for (int k = 0; k < 4; ++k)
        qmread::line(*in, line);
    int skipped = 0;
    bool closed = false;  // the table ends before the file does
    // The store's index of each centre of the table (from 1), -1 for a ghost
    // or dummy centre that is not stored.
    std::vector<int> centre{-1};
    while (qmread::line(*in, line)) {
        int z = 0;
        double p[3];
        const std::vector<std::string> f = qmread::fields(line);
        if (!orientation_row(f, z, p)) {
            // The table ends at its line of dashes; any other line that is
            // no row is a row cut short (a job still running, a cut copy).
            if (f.empty() || f[0].rfind("---", 0) != 0)
                return problems.fail(path, QStringLiteral("row %1 of the orientation table is cut short "
                                                          "or broken; nothing is read")
                                               .arg(ctx.atom->get_natom() - ibotptr + skipped + 1));
            closed = true;
            break;
        }
        centre.push_back(qmread::add_atom(*ctx.atom, z, p[0], p[1], p[2], &skipped)
                             ? ctx.atom->get_natom() - 1 - ibotptr
                             : -1);
    }
    if (!closed)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the orientation table")));
    if (skipped)
        problems.add(qmread::skipped_note(skipped));
    const int N = ctx.atom->get_natom() - ibotptr;
    if (N == 0) {
        problems.report(path);
        return false;
    }

    // The results printed for this geometry: from its table to the next
    // table of its kind (an optimisation's steps, the jobs of a multi-step
    // file). A section elsewhere belongs to another geometry and is not
    // stored with this one.
    const std::streamoff ownFrom = in->tellg();
    std::streamoff ownTo = -1;
    {
        std::streamoff before = ownFrom;
        while (qmread::line(*in, line)) {
            if (contains(line, marker)) {
                ownTo = before;
                break;
            }
            before = in->tellg();
        }
    }
    auto own = [&](std::streamoff at) { return at >= ownFrom && (ownTo < 0 || at <= ownTo); };
    auto elsewhere = [&](const char* what, std::streamoff at) {
        problems.note(records::at_line(qmread::line_number(*in, at),
                                       QStringLiteral("the %1 here belong to another geometry of "
                                                      "the file than the one read; not stored")
                                           .arg(QLatin1String(what))));
    };

    // ---- frequencies of the atoms read
    rewind(*in);
    bool section = false;
    std::streamoff otherFreq = -1;  // a frequency section of another geometry
    while (qmread::line(*in, line))
        if (contains(line, "reduced masses")) {
            const std::streamoff at = in->tellg();
            if (own(at)) {
                section = true;
                break;
            }
            if (otherFreq < 0)
                otherFreq = at;
        }
    if (!section && otherFreq >= 0)
        elsewhere("vibrations", otherFreq);
    if (section) {
        const int nv = 3 * N;
        std::vector<double> freq(nv, 0.0), inten(nv, 0.0), rot(nv, 0.0);
        std::vector<std::vector<double>> modes(nv);  // rows as their components come
        bool ir = false, vcd = false, beyond = false, cut = false;
        std::streamoff badRow = -1;  // just past the first malformed row of the modes
        std::streamoff badPrecise = -1;  // the same in the high-precision table
        // A group holds as many modes as its "Frequencies" line has values:
        // up to three in the usual table, up to five in the high-precision
        // one (freq=HPModes) that comes before it.
        int base = 0, width = 0;
        auto put = [&](std::vector<double>& v, const std::vector<double>& vals) {
            for (size_t k = 0; k < vals.size(); ++k) {
                const int m = base + static_cast<int>(k);
                if (m >= nv)
                    beyond = true;
                else
                    v[m] = vals[k];
            }
        };
        while (qmread::line(*in, line)) {
            const auto f = qmread::fields(line);
            // The usual table repeats the high-precision one: the first is enough.
            if (width > 0 && contains(line, "reduced masses"))
                break;
            if (contains(line, "Frequencies")) {
                ir = true;
                base += width;
                const auto vals = group_values(f, 2);
                width = static_cast<int>(vals.size());
                put(freq, vals);
            }
            if (contains(line, "IR Inten"))
                put(inten, group_values(f, 3));
            if (contains(line, "Rot. str.")) {
                vcd = true;
                put(rot, group_values(f, 3));
            }
            if (contains(line, "Coord Atom Element")) {
                // One row per Cartesian coordinate: axis, atom, element, values.
                for (int r = 0; r < nv; ++r) {
                    if (!qmread::line(*in, line)) {
                        cut = true;
                        break;
                    }
                    const auto row = qmread::fields(line);
                    const int c = row.size() >= 3 ? qmread::integer(row[0]) - 1 : -1;
                    const int a = row.size() >= 3 ? qmread::integer(row[1]) - 1 : -1;
                    bool good = c >= 0 && c <= 2 && a >= 0 && a < N &&
                                row.size() == 3 + static_cast<size_t>(width);
                    for (size_t k = 2; good && k < row.size(); ++k)
                        good = qmread::is_number(row[k]);
                    if (!good) {
                        if (badPrecise < 0)
                            badPrecise = static_cast<std::streamoff>(in->tellg());
                        continue;
                    }
                    for (int k = 0; k < width; ++k)
                        if (base + k < nv)
                            qmread::set_growing(modes, base + k, 3 * a + c, qmread::number(row[3 + k]));
                }
                if (cut)
                    break;
            } else if (contains(line, "Atom")) {
                for (int a = 0; a < N; ++a) {
                    if (!qmread::line(*in, line)) {
                        cut = true;
                        break;
                    }
                    const auto r = qmread::fields(line);
                    const int nm = r.size() == 11 ? 3 : r.size() == 8 ? 2 : r.size() == 5 ? 1 : 0;
                    // A row is its atom's number, its atomic number and x, y, z
                    // of each mode of the group, all numbers.
                    bool row = nm > 0 && nm == width && qmread::integer(r[0]) == a + 1;
                    for (size_t k = 1; row && k < r.size(); ++k)
                        row = qmread::is_number(r[k]);
                    if (!row && badRow < 0)
                        badRow = static_cast<std::streamoff>(in->tellg());
                    for (int k = 0; row && k < nm; ++k) {
                        const int m = base + k;
                        if (m >= nv) {
                            beyond = true;
                            continue;
                        }
                        for (int c = 0; c < 3; ++c)
                            qmread::set_growing(modes, m, 3 * a + c, qmread::number(r[2 + 3 * k + c]));
                    }
                }
                if (cut)
                    break;
            }
            if (contains(line, "Thermochemistry"))
                break;
        }
        if (cut)
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the normal modes")));
        if (badPrecise >= 0) {
            problems.add(records::at_line(qmread::line_number(*in, badPrecise),
                                          QStringLiteral("a row of the high-precision normal modes "
                                                         "is not a coordinate's number (1 to 3), an "
                                                         "atom's number, its atomic number and one "
                                                         "value for each mode of its group; no "
                                                         "vibrations stored")));
        } else if (badRow >= 0) {
            problems.add(records::at_line(qmread::line_number(*in, badRow),
                                          QStringLiteral("a row of the normal modes is not an atom's "
                                                         "number, its atomic number and x, y, z of "
                                                         "each mode of its group; no vibrations "
                                                         "stored")));
        } else if (beyond) {
            problems.add(QStringLiteral("the frequency section holds more modes than 3 x "
                                        "%1 atoms; no vibrations stored")
                             .arg(N));
        } else if (ir) {
            ctx.curVib->store_modes(ibotptr, nv, freq, inten, modes);
            for (int m = 0; m < nv; ++m)
                ctx.curVib->set_rot_strength(m, rot[m]);
            ctx.qmProps.ir = true;
            if (vcd)
                ctx.qmProps.vcd = true;
        }
    }

    // ---- NMR shieldings of the first GIAO block
    rewind(*in);
    std::streamoff otherNmr = -1;  // a shielding block of another geometry
    while (qmread::line(*in, line))
        if (contains(line, "SCF GIAO")) {
            if (!own(in->tellg())) {
                if (otherNmr < 0)
                    otherNmr = in->tellg();
                continue;
            }
            otherNmr = -1;
            // A row per centre of the table, ghosts among them (the
            // shieldings of a NICS job): each atom's by its centre number.
            std::vector<double> shifts(N, 0.0);
            int got = 0;
            while (got < N && qmread::line(*in, line)) {
                const auto f = qmread::fields(line);
                if (!contains(line, "Isotropic") || f.size() != 8)
                    continue;
                const int c = qmread::integer(f[0]);
                if (c >= 1 && c < static_cast<int>(centre.size())) {
                    if (centre[c] >= 0) {
                        shifts[centre[c]] = qmread::number(f[4]);
                        ++got;
                    }
                } else if (c < 1 || centre.size() == 1) {
                    // (a row without its centre number keeps the file's order)
                    shifts[got++] = qmread::number(f[4]);
                }
            }
            if (got < N)
                return problems.fail(path,
                                     qmread::cut_short(*in, QStringLiteral("the NMR shieldings")));
            ctx.curVib->clear_nmr();
            for (double s : shifts)
                ctx.curVib->set_nmr_shift(s);
            ctx.qmProps.nmr = true;
            break;
        }
    if (otherNmr >= 0 && !ctx.qmProps.nmr)
        elsewhere("NMR shieldings", otherNmr);

    // ---- UV excitations of this geometry: " Excited State   1:  Singlet-A
    // 4.1129 eV  301.45 nm  f=0.8958  <S**2>=0.000"; a line without its
    // <S**2> field (nine fields) is passed over. The states are numbered
    // from 1 in each set: the last set is kept.
    rewind(*in);
    std::vector<std::pair<double, double>> uv;
    std::streamoff otherUv = -1;  // excitations of another geometry
    while (qmread::line(*in, line)) {
        const auto f = qmread::fields(line);
        if (f.size() < 10 || f[0] != "Excited" || f[1] != "State")
            continue;
        if (!own(in->tellg())) {
            if (otherUv < 0)
                otherUv = in->tellg();
            continue;
        }
        double nm = 0.0, osc = 0.0;
        bool haveNm = false, haveOsc = false;
        for (size_t k = 3; k < f.size(); ++k) {
            if (f[k] == "nm" && !haveNm)
                haveNm = qmread::is_number(f[k - 1], &nm);
            if (f[k].rfind("f=", 0) == 0 && !haveOsc)
                haveOsc = qmread::is_number(f[k].substr(2), &osc);
        }
        if (!haveNm || !haveOsc)
            continue;
        if (qmread::integer(f[2]) == 1)
            uv.clear();
        uv.emplace_back(nm, osc);
    }
    if (uv.empty() && otherUv >= 0)
        elsewhere("excited states", otherUv);
    if (!uv.empty()) {
        ctx.curVib->clear_uv();
        for (const auto& e : uv)
            ctx.curVib->set_uvFreq(e.first, e.second);
        ctx.qmProps.uv = true;
    }
    in.reset();

    ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
    ctx.atom->centerMolecule();
    problems.report(path);
    return true;
}

}  // namespace

bool qmfiles::read_gauslog(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_gauslog_body(ctx, path, n); });
}

void qmfiles::read_gausslog_batch(Finfo& hub, const std::string& path, gControl* store, int iconf)
{
    auto in = qmread::open(path);
    if (!in) {
        open_failed(path);
        return;
    }
    if (!store || iconf < 0 || iconf >= store->get_nconformer())
        return;
    const int N = store->get_natom();
    const int nmodeSlots = store->get_nir_intensity(iconf);
    std::string line;
    int nstd = 0, nscf = 0;
    while (qmread::line(*in, line)) {
        if (contains(line, "Standard orientation:"))
            ++nstd;
        if (contains(line, "SCF Done:"))
            ++nscf;
    }
    if (nstd == 0)
        return;

    // Geometry: the last standard orientation.
    rewind(*in);
    for (int seen = 0; seen < nstd && qmread::line(*in, line);)
        if (contains(line, "Standard orientation:"))
            ++seen;
    for (int k = 0; k < 4; ++k)
        qmread::line(*in, line);
    int k = 0;
    for (int r = 0; r < N && qmread::line(*in, line); ++r) {
        int z = 0;
        double p[3];
        if (orientation_row(qmread::fields(line), z, p) && k < N)
            store->set_conformer_coordinates(iconf, k++, p[0], p[1], p[2]);
    }

    // Energy: the last "SCF Done:" line.
    if (nscf > 0) {
        rewind(*in);
        for (int seen = 0; seen < nscf && qmread::line(*in, line);)
            if (contains(line, "SCF Done:") && ++seen == nscf) {
                const auto f = qmread::fields(line);
                if (f.size() > 4)
                    store->set_qm_energy(iconf, qmread::number(f[4]));
            }
    }

    // Vibrations: each "Frequencies" line opens the next group of up to
    // three modes, whether or not the group carries rotational strengths.
    rewind(*in);
    int g = -1;
    bool section = false;
    auto put = [&](const std::vector<double>& vals, int which) {
        for (size_t j = 0; j < vals.size(); ++j) {
            const int m = 3 * g + static_cast<int>(j);
            if (g < 0 || m >= nmodeSlots)
                continue;
            if (which == 0)
                store->set_conformer_frequency(iconf, m, vals[j]);
            else if (which == 1)
                store->set_conformer_ir_intensity(iconf, m, vals[j]);
            else
                store->set_conformer_rot_strength(iconf, m, vals[j]);
        }
    };
    while (qmread::line(*in, line)) {
        if (contains(line, "reduced masses")) {
            section = true;
            g = -1;
            continue;
        }
        if (!section)
            continue;
        const auto f = qmread::fields(line);
        if (contains(line, "Frequencies")) {
            ++g;
            put(group_values(f, 2), 0);
        }
        if (contains(line, "IR Inten"))
            put(group_values(f, 3), 1);
        if (contains(line, "Rot. str."))
            put(group_values(f, 3), 2);
    }

    // Thermochemistry and NMR shieldings.
    rewind(*in);
    // The eight thermochemistry lines, in the order the log prints them, and
    // the field of each line that holds its value.
    const auto set_thermo = [store, iconf](int t, double v) {
        switch (t) {
        case 0: store->set_zpc(iconf, v); break;
        case 1: store->set_tc_energy(iconf, v); break;
        case 2: store->set_tc_enthalpy(iconf, v); break;
        case 3: store->set_tc_gibbs(iconf, v); break;
        case 4: store->set_sum_e_zpc(iconf, v); break;
        case 5: store->set_sum_e_tenergy(iconf, v); break;
        case 6: store->set_sum_e_tenthalpy(iconf, v); break;
        default: store->set_sum_e_free_energy(iconf, v); break;
        }
    };
    static constexpr size_t thermoField[8] = {2, 4, 4, 6, 6, 6, 6, 7};
    const int nmrSlots = store->get_natom();
    while (qmread::line(*in, line)) {
        if (contains(line, "Zero-point correction")) {
            for (int t = 0; t < 8; ++t) {
                if (t > 0 && !qmread::line(*in, line))
                    break;
                const auto f = qmread::fields(line);
                if (f.size() > 3 && f.size() > thermoField[t])
                    set_thermo(t, qmread::number(f[thermoField[t]]));
            }
        }
        if (contains(line, "Isotropic")) {
            const auto f = qmread::fields(line);
            const int a = f.size() == 8 ? qmread::integer(f[0]) : 0;
            if (a >= 1 && a <= nmrSlots)
                store->set_conformer_nmrShift(iconf, a - 1, qmread::number(f[4]));
        }
    }
}
