#include "qm/spectrum.h"

#include "formats/textfile.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

namespace spectrum {

Grid grid(int mode)
{
    switch (mode) {
    case VCD: return {4000.0, 0.0, 4000, 0.0, 0.5};
    case NMR: return {200.0, 0.0, 200, 0.0, 0.85};
    case UV: return {300.0, 800.0, 500, 300.0, 0.85};
    default: return {4000.0, 0.0, 4000, 0.0, 0.25};
    }
}

double ir_scale()
{
    return 78.9568350282722 * 6.02214199e23 / (3000.0 * 6.62606876e-34 * 2.99792458e10) * 1e-47;
}

namespace {

// The lines on the grid, as (point, summed value) in point order.
std::vector<std::pair<int, double>> lines_on_grid(const std::vector<double>& position,
                                                  const std::vector<double>& value, int points)
{
    std::vector<double> g(static_cast<std::size_t>(points), 0.0);
    std::vector<char> held(g.size(), 0);
    const std::size_t n = std::min(position.size(), value.size());
    for (std::size_t k = 0; k < n; ++k) {
        // Negative values (imaginary modes) have no point, nor values past the end.
        if (!(position[k] >= 0.0))
            continue;
        const double p = std::trunc(position[k]);
        if (!(p < points))
            continue;
        const auto i = static_cast<std::size_t>(p);
        g[i] += value[k];
        held[i] = 1;
    }
    std::vector<std::pair<int, double>> out;
    for (std::size_t i = 0; i < g.size(); ++i)
        if (held[i])
            out.emplace_back(static_cast<int>(i), g[i]);
    return out;
}

// Lorentzian bands of half-width 4 cm-1 around the lines. An IR band's
// height (and so its area) is proportional to the line's intensity, which
// already holds the wavenumber factor (km/mol); a VCD band is weighted by
// the wavenumber as well, as a rotational strength is not.
std::vector<double> broadened(const std::vector<double>& frequency, const std::vector<double>& value,
                              double scale, bool byWavenumber)
{
    const int points = grid(IR).max_plot;
    const auto lines = lines_on_grid(frequency, value, points);
    std::vector<double> s(static_cast<std::size_t>(points), 0.0);
    for (int i = 0; i < points; ++i) {
        double sum = 0.0;
        for (const auto& [j, v] : lines) {
            const double d = static_cast<double>(i - j);
            sum += v * (byWavenumber ? i : 1) * 4.0 / (d * d + 16.0);
        }
        s[static_cast<std::size_t>(i)] = scale * sum;
    }
    return s;
}

}  // namespace

std::vector<double> prepare_ir_spectrum(const std::vector<double>& frequency,
                                        const std::vector<double>& intensity)
{
    return broadened(frequency, intensity, ir_scale(), false);
}

std::vector<double> prepare_vcd_spectrum(const std::vector<double>& frequency,
                                         const std::vector<double>& rot_strength)
{
    return broadened(frequency, rot_strength, 4.0 * ir_scale(), true);
}

std::vector<double> stick_spectrum(const std::vector<double>& position,
                                   const std::vector<double>& value, int points)
{
    std::vector<double> s(static_cast<std::size_t>(std::max(points, 0)), 0.0);
    for (const auto& [i, v] : lines_on_grid(position, value, points))
        s[static_cast<std::size_t>(i)] = v;
    return s;
}

std::vector<double> prepare_nmr_spectrum(const std::vector<double>& shifts)
{
    return stick_spectrum(shifts, std::vector<double>(shifts.size(), 1.0), grid(NMR).max_plot);
}

std::vector<double> prepare_uv_spectrum(const std::vector<double>& wavelength,
                                        const std::vector<double>& osc_strength)
{
    const Grid g = grid(UV);
    std::vector<double> s(static_cast<std::size_t>(g.max_plot), 0.0);
    const std::size_t n = std::min(wavelength.size(), osc_strength.size());
    for (int i = 0; i < g.max_plot; ++i) {
        const double lambda = g.min_freq + i;
        double sum = 0.0;
        for (std::size_t t = 0; t < n; ++t) {
            const double x = (1.0 / lambda - 1.0 / wavelength[t]) / (1.0 / 12398.4);
            sum += osc_strength[t] * 12398.4 * 130629740.0 * std::exp(-x * x);
        }
        s[static_cast<std::size_t>(i)] = sum;
    }
    return s;
}

Range range(const std::vector<double>& values)
{
    Range r;
    for (double v : values) {
        if (v > r.max_amp)
            r.max_amp = v;
        if (v < r.min_amp)
            r.min_amp = v;
    }
    return r;
}

Range normalise(std::vector<double>& values, int mode)
{
    const Range r = range(values);
    const double by = mode == VCD ? r.max_amp - r.min_amp : r.max_amp;
    if (by > 0.0)
        for (double& v : values)
            v /= by;
    return r;
}

bool write_csv_file(const std::string& path, const std::vector<double>& values, int mode,
                    QString* why)
{
    const double first = grid(mode).first;
    std::ostringstream out;
    out << std::fixed << std::setprecision(4);
    for (std::size_t i = 0; i < values.size(); ++i)
        out << std::setw(10) << first + static_cast<double>(i) << ", " << std::setw(10) << values[i]
            << '\n';
    return textfile::write(path, out.str(), false, false, why);
}

}  // namespace spectrum
