#pragma once
// What a quantum-chemistry reader found for the properties panel: the heat of
// formation, the total energy, the dipole and which kinds of data it stored.
// The hub empties it before each read; the main window hands the values that
// were set to the panel afterwards.

#include <optional>

struct QmProperties {
    std::optional<double> heatFormation;
    std::optional<double> qmEnergy;  // as the file gives it (hartree for Gaussian files)
    std::optional<double> dipole;    // debye
    std::optional<double> dipX, dipY, dipZ;
    bool mo = false, ir = false, vcd = false, nmr = false, uv = false, cube = false;
};
