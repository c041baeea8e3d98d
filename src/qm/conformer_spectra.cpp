#include "qm/conformer_spectra.h"

#include "formats/textfile.h"
#include "qm/gControl.h"
#include "qm/spectrum.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace conformer_spectra {

Axis axis(int kind)
{
    switch (kind) {
    case VCD: return {4000.0, 0.0, 4000, 0.5};
    case CarbonNMR: return {200.0, 0.0, 200, 0.85};
    case ProtonNMR: return {50.0, 0.0, 50, 0.85};
    default: return {4000.0, 0.0, 4000, 0.25};
    }
}

double weight(double energy, double lowest)
{
    return std::exp(-(energy - lowest) * spectrum::kHartreeToKcal /
                    (spectrum::kTemperature * spectrum::kBoltzmann));
}

namespace {

bool flagged(const std::deque<bool>& use, int c)
{
    return c >= 0 && static_cast<std::size_t>(c) < use.size() && use[static_cast<std::size_t>(c)];
}

// The modes a conformer carries data for: the first 3N - 6, as far as its
// records reach.
int modes(const gControl& g, int c)
{
    return std::max(0, std::min({3 * g.get_natom() - 6, g.get_nir_intensity(c),
                                 g.get_nvcd_intensity(c)}));
}

// The bands of conformer c, each value times w, appended to the line lists.
void add_bands(const gControl& g, int c, int kind, double w, std::vector<double>& position,
               std::vector<double>& value)
{
    const int m = modes(g, c);
    for (int j = 0; j < m; ++j) {
        position.push_back(g.get_conformer_frequency(c, j));
        value.push_back(w * (kind == VCD ? g.get_conformer_rot_strength(c, j)
                                         : g.get_conformer_ir_intensity(c, j)));
    }
}

std::vector<double> broadened(int kind, const std::vector<double>& position,
                              const std::vector<double>& value)
{
    return kind == VCD ? spectrum::prepare_vcd_spectrum(position, value)
                       : spectrum::prepare_ir_spectrum(position, value);
}

}  // namespace

std::vector<double> weights(const gControl& g, const std::deque<bool>& use)
{
    const int nc = g.get_nconformer();
    std::vector<double> w(static_cast<std::size_t>(std::max(nc, 0)), 0.0);
    bool any = false;
    double lowest = 0.0;
    for (int c = 0; c < nc; ++c)
        if (flagged(use, c) && (!any || g.get_conformer_qm_energy(c) < lowest)) {
            lowest = g.get_conformer_qm_energy(c);
            any = true;
        }
    for (int c = 0; c < nc; ++c)
        if (flagged(use, c))
            w[static_cast<std::size_t>(c)] = weight(g.get_conformer_qm_energy(c), lowest);
    return w;
}

int lowest_energy(const gControl& g)
{
    int best = -1;
    for (int c = 0; c < g.get_nconformer(); ++c)
        if (best < 0 || g.get_conformer_qm_energy(c) < g.get_conformer_qm_energy(best))
            best = c;
    return best;
}

std::vector<double> averaged(const gControl& g, const std::deque<bool>& use, int kind)
{
    const std::vector<double> w = weights(g, use);
    std::vector<double> position, value;
    if (kind == CarbonNMR || kind == ProtonNMR) {
        const std::string name = kind == CarbonNMR ? "C" : "H";
        for (int c = 0; c < g.get_nconformer(); ++c) {
            if (!flagged(use, c))
                continue;
            for (int j = 0; j < g.get_natom(); ++j)
                if (g.get_atom_name(j) == name) {
                    position.push_back(g.get_conformer_nmrShift(c, j));
                    value.push_back(w[static_cast<std::size_t>(c)]);
                }
        }
        return spectrum::stick_spectrum(position, value, axis(kind).max_plot);
    }
    for (int c = 0; c < g.get_nconformer(); ++c)
        if (flagged(use, c))
            add_bands(g, c, kind, w[static_cast<std::size_t>(c)], position, value);
    return broadened(kind, position, value);
}

std::vector<double> weighted(const gControl& g, int c, int kind)
{
    const int nc = g.get_nconformer();
    if (c < 0 || c >= nc || 3 * g.get_natom() - 6 <= 0)
        return {};
    double lowest = g.get_conformer_qm_energy(0);
    for (int k = 1; k < nc; ++k)
        lowest = std::min(lowest, g.get_conformer_qm_energy(k));
    std::vector<double> position, value;
    add_bands(g, c, kind, weight(g.get_conformer_qm_energy(c), lowest), position, value);
    return broadened(kind, position, value);
}

std::string PrnNames::conformer(int c) const
{
    return stem + "_c" + std::to_string(c) + extension;
}

PrnNames prn_names(const std::string& chosen)
{
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.find('.', nameAt);
    if (dot == std::string::npos)
        return {chosen, ".prn"};
    return {chosen.substr(0, dot), chosen.substr(dot)};
}

namespace {

// Appends v right-aligned in `width` columns (in full when wider), in fixed
// notation with `decimals` decimals; the same text as printf's %*.*f.
void put(std::string& out, double v, int width, int decimals)
{
    char buf[64];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    const auto len = static_cast<int>(r.ptr - buf);
    if (len < width)
        out.append(static_cast<std::size_t>(width - len), ' ');
    out.append(buf, static_cast<std::size_t>(len));
}

void put(std::string& out, int v, int width)
{
    char buf[16];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    const auto len = static_cast<int>(r.ptr - buf);
    if (len < width)
        out.append(static_cast<std::size_t>(width - len), ' ');
    out.append(buf, static_cast<std::size_t>(len));
}

std::string prn_text(const std::vector<double>& a, const std::vector<double>* b)
{
    const int points = axis(IR).max_plot;
    std::string out;
    out.reserve(static_cast<std::size_t>(points) * (b ? 28 : 18));
    for (int i = 0; i < points; ++i) {
        const auto k = static_cast<std::size_t>(i);
        put(out, i + 1, 6);
        put(out, k < a.size() ? 100.0 * a[k] : 0.0, 10, 4);
        if (b)
            put(out, k < b->size() ? 100.0 * (*b)[k] : 0.0, 10, 4);
        out += '\n';
    }
    return out;
}

void save(const std::string& path, const std::string& text, PrnOutcome& outcome)
{
    QString why;
    if (textfile::write(path, text, false, false, &why))
        outcome.written.push_back(path);
    else
        outcome.failed.push_back(path + " (" + why.toStdString() + ")");
}

}  // namespace

PrnOutcome write_prn_files(const gControl& g, const std::string& chosen)
{
    const PrnNames names = prn_names(chosen);
    const std::size_t points = static_cast<std::size_t>(axis(IR).max_plot);
    std::vector<double> irSum(points, 0.0), vcdSum(points, 0.0);
    PrnOutcome outcome;
    for (int c = 0; c < g.get_nconformer(); ++c) {
        std::vector<double> ir = weighted(g, c, IR);
        std::vector<double> vcd = weighted(g, c, VCD);
        ir.resize(points, 0.0);
        vcd.resize(points, 0.0);
        // The sums take the weighted spectra before any normalisation, so
        // that each conformer counts by its population.
        for (std::size_t i = 0; i < points; ++i) {
            irSum[i] += ir[i];
            vcdSum[i] += vcd[i];
        }
        spectrum::normalise(ir, spectrum::IR);
        spectrum::normalise(vcd, spectrum::VCD);
        save(names.conformer(c), prn_text(ir, &vcd), outcome);
    }
    spectrum::normalise(irSum, spectrum::IR);
    spectrum::normalise(vcdSum, spectrum::VCD);
    save(names.ir_ave(), prn_text(irSum, nullptr), outcome);
    save(names.vcd_ave(), prn_text(vcdSum, nullptr), outcome);
    return outcome;
}

}  // namespace conformer_spectra
