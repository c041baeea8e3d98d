#pragma once
// Boltzmann-weighted spectra of the conformers of a Gaussian batch job: the
// averaged IR, VCD, carbon and proton NMR spectra of the chosen conformers,
// one conformer's weighted spectrum, and the PRN files of every conformer
// with their sums.
//
// Weights: w = exp(-(E - Emin) * 627.5095 / (300 * 0.001988)), E the
// conformer's QM energy in hartree and Emin the lowest of the conformers
// taken; the lowest has weight 1 and the weights are not divided by their
// sum. IR and VCD use the first 3N - 6 modes of a conformer, broadened as the
// single-job spectra are; NMR takes the values of the atoms named exactly "C"
// or "H". Lines outside the grid are left out.

#include <deque>
#include <string>
#include <vector>

#include <QString>

class gControl;

namespace conformer_spectra {

enum Kind { IR = 1, VCD = 2, CarbonNMR = 3, ProtonNMR = 4 };

struct Axis {
    double min_freq;  // axis value at the left end
    double max_freq;  // at the right end
    int max_plot;     // grid points; point i stands for i cm-1 or i ppm
    double yoffset;   // vertical fraction of the zero level
};
Axis axis(int kind);

double weight(double energy, double lowest);

// The weight of every conformer of the store under the flags (0 for a
// conformer whose flag is clear or missing); all 0 without a flagged one.
std::vector<double> weights(const gControl& g, const std::deque<bool>& use);

// The conformer of lowest QM energy (the first of equal ones); -1 for none.
int lowest_energy(const gControl& g);

// The weighted sum of the flagged conformers' spectra, not normalised; on
// the grid of the kind.
std::vector<double> averaged(const gControl& g, const std::deque<bool>& use, int kind);

// Conformer c's IR or VCD spectrum on the 4000-point grid, weighted against
// the lowest QM energy of all conformers, not normalised. Empty when c names
// no conformer or the job has no modes.
std::vector<double> weighted(const gControl& g, int c, int kind);

// The PRN files of a chosen path: the extension is the file name from its
// first "." on (".prn" added when there is none).
struct PrnNames {
    std::string stem;       // the path without its extension
    std::string extension;  // with its leading "."
    std::string conformer(int c) const;
    std::string ir_ave() const { return stem + "_ir_ave.prn"; }
    std::string vcd_ave() const { return stem + "_vcd_ave.prn"; }
};
PrnNames prn_names(const std::string& chosen);

struct PrnOutcome {
    std::vector<std::string> written;
    std::vector<std::string> failed;  // with the reason, one entry each
};
// Every conformer's normalised IR and VCD spectra, whatever its use flag,
// as "n  100*IR  100*VCD" on 4000 lines; then the sums of the weighted
// spectra of all conformers, each normalised once, in the _ir_ave and
// _vcd_ave files. Each file is replaced whole or left as it was.
PrnOutcome write_prn_files(const gControl& g, const std::string& chosen);

}  // namespace conformer_spectra
