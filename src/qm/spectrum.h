#pragma once
// Spectra on a fixed grid from line data: IR and VCD bands broadened by a
// Lorentzian, NMR lines counted per ppm, UV bands as Gaussians in photon
// energy; their normalisation and their CSV form.
//
// Grids: IR and VCD one point per cm-1 from 0 to 3999, NMR one per ppm from
// 0 to 199, UV one per nm from 300 to 799. A line falls on the point of its
// value truncated toward zero; a line outside the grid (a negative value,
// such as an imaginary mode stored as a negative frequency, 4000 cm-1 and above, an NMR value below 0
// or of 200 ppm and above) is left out.

#include <QString>

#include <string>
#include <vector>

namespace spectrum {

enum Mode { IR = 1, VCD = 2, NMR = 3, UV = 4 };

// Boltzmann weights of conformer spectra: 300 K, kcal/(mol K), kcal/mol per hartree.
constexpr double kTemperature = 300.0;
constexpr double kBoltzmann = 0.001988;
constexpr double kHartreeToKcal = 627.5095;

struct Grid {
    double min_freq;  // the axis value at the left end of the plot
    double max_freq;  // at the right end
    int max_plot;     // points
    double first;     // the abscissa of point 0
    double yoffset;   // vertical fraction of the zero level
};
Grid grid(int mode);

// The factor of the IR broadening (four times it for VCD).
double ir_scale();

// The unnormalised spectra. IR: point i holds
// scale * sum_j line(j) * 4 / ((i - j)^2 + 16), summed over the points that
// hold a line (every other term is an exact zero): a band's height and area
// are proportional to the line's intensity. VCD: the same with each term
// times i (the wavenumber) and four times the scale.
std::vector<double> prepare_ir_spectrum(const std::vector<double>& frequency,
                                        const std::vector<double>& intensity);
std::vector<double> prepare_vcd_spectrum(const std::vector<double>& frequency,
                                         const std::vector<double>& rot_strength);
std::vector<double> prepare_nmr_spectrum(const std::vector<double>& shifts);
// Lines as sticks on a grid of `points` (point i holds the sum of the values
// whose position truncates to i; positions outside the grid are left out).
std::vector<double> stick_spectrum(const std::vector<double>& position,
                                   const std::vector<double>& value, int points);
std::vector<double> prepare_uv_spectrum(const std::vector<double>& wavelength,
                                        const std::vector<double>& osc_strength);

// The smaller of 0 and the smallest value, and the larger of 0 and the largest.
struct Range {
    double min_amp = 0.0;
    double max_amp = 0.0;
};
Range range(const std::vector<double>& values);
// IR, NMR, UV: divided by the largest value when it is positive; VCD: by the
// spread (largest minus smallest) when there is one. Returns the range before.
Range normalise(std::vector<double>& values, int mode);

// One line per point: the abscissa, ", " and the value, both fixed with four
// decimals right-aligned in ten columns. The file is replaced whole; false,
// with the reason in *why, when it cannot be written.
bool write_csv_file(const std::string& path, const std::vector<double>& values, int mode,
                    QString* why);

}  // namespace spectrum
