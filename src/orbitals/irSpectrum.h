#pragma once
// The IR spectrum of the normal-mode store as the vibration panel plots it:
// 1 cm^-1 bins over a range of whole thousands that holds every frequency,
// the stick intensities broadened by a Lorentzian of half-width 4 cm^-1 and
// scaled to a largest value of 1.

#include <vector>

class FreqData;

struct IrSpectrum {
    int minRange = 0;     // wavenumber of bin 0 (cm^-1)
    int maxRange = 4000;  // wavenumber above the last bin
    int Range = 4000;     // number of bins
    // The most intense mode (the first of equals, 0 when none is above 0).
    int select = 0;
    std::vector<double> sticks;  // summed intensities per bin
    std::vector<double> array;   // the broadened, scaled spectrum

    // The bin of a frequency, -1 when it has none (at maxRange or beyond,
    // below minRange).
    int bin_of(double frequency) const;
};

// Modes that share a bin add their intensities; a frequency without a bin
// stays out of the curve. A band's height (and area: every band has the same
// width) is proportional to its intensity, which in km/mol already holds the
// wavenumber factor.
IrSpectrum build_ir_spectrum(const FreqData& vib);
