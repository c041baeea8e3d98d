#pragma once
// Ideal-gas thermodynamic functions at 298.15 K from the normal modes and the
// molecular symmetry, and the report of the vibrational analysis in the log.
// Energies, enthalpies and free energies in kcal/mol, entropies in eu, heat
// capacities in cal/mol/K.

#include <ostream>
#include <string>
#include <vector>

struct VibThermoInput {
    std::vector<double> freq;     // all 3N wavenumbers in mode order (cm^-1; < 0 imaginary)
    std::vector<double> eigen;    // the eigenvalues behind them (for the smallest |lambda|)
    std::vector<std::string> species;
    std::vector<double> intensity;
    int ishape = 0;               // 1 linear ... 6 planar
    int numsym = 1;
    bool chiral = false;
    double momX = 0.0, momY = 0.0, momZ = 0.0;  // 10^-39 g cm^2
    double mass = 0.0;            // g/mol
    double ester = 0.0;           // steric energy added to the totals
};

struct ThermoRow {
    double e = 0.0, h = 0.0, s = 0.0, g = 0.0, cp = 0.0;
};

struct VibThermo {
    double temp = 298.15;
    std::vector<int> listed;      // the fundamentals, mode indices in mode order
    std::vector<int> imaginary;   // listed modes left out of the sums
    std::vector<int> zero;        // listed modes of zero wavenumber left out
    bool sigma_replaced = false;  // a symmetry number below 1 was taken as 1
    double ezpe = 0.0;
    ThermoRow trans, rot, vib, mix, tot;
};

VibThermo vib_thermo(const VibThermoInput& in);

// The part of the report after the vibration file is complete: shape, group,
// fundamentals, moments, zero-point energy and the table.
void write_vib_report(std::ostream& out, const VibThermoInput& in, const VibThermo& t,
                      const std::string& group);
