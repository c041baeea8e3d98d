/*
 * Turns vibration frequencies and intensities into a plottable curve: the range is widened to the
 * extreme frequencies, intensities are summed into bins, and each filled bin is spread over the
 * whole range. bin_of reads minRange and Range, so both must be final before intensities are
 * binned.
 */
#include "orbitals/irSpectrum.h"

#include "orbitals/freqData.h"

#include <cmath>

int IrSpectrum::bin_of(double frequency) const
{
    if (!std::isfinite(frequency))
        return -1;
    // Truncation goes toward zero: with minRange -1000, a frequency of -150.7 falls in bin 850.
    // The range test stays in double because a huge value cannot be cast to int.
    const double k = std::trunc(frequency) - minRange;
    if (k < 0.0 || k >= Range)
        return -1;
    return static_cast<int>(k);
}

IrSpectrum build_ir_spectrum(const FreqData& vib)
{
    IrSpectrum s;
    const int n = vib.get_nvib();
    const int ni = vib.get_nintensity();
    double fLow = 0.0, fHigh = 0.0;
    for (int i = 0; i < n; ++i) {
        const double f = vib.get_frequency(i);
        if (!std::isfinite(f))
            continue;
        fHigh = std::max(fHigh, f);
        fLow = std::min(fLow, f);
    }
    // Beyond any real spectrum the range stops growing (a frequency there has
    // no bin).
    const double kLimit = 1.0e6;
    while (fHigh > s.maxRange && s.maxRange < kLimit)
        s.maxRange += 1000;
    // A lowest value of -5 leaves minRange at 0 and gets no bin; -150 moves it to -1000.
    if (std::fabs(fLow) > 10.0)
        while (s.minRange > fLow && s.minRange > -kLimit)
            s.minRange -= 1000;
    s.Range = s.maxRange - s.minRange;
    s.sticks.assign(s.Range, 0.0);
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        const double inten = i < ni ? vib.get_intensity(i) : 0.0;
        if (inten > best) {
            best = inten;
            s.select = i;
        }
        const int k = s.bin_of(vib.get_frequency(i));
        if (k >= 0 && std::isfinite(inten))
            s.sticks[k] += inten;
    }

    const double gamma = 4.0, gammasq = 16.0;
    const double Factor = 78.9568350282722 * 6.02214199e23 /
                          (3000.0 * 6.62606876e-34 * 2.99792458e10) * 1e-47;
    std::vector<int> filled;
    for (int j = 0; j < s.Range; ++j)
        if (s.sticks[j] != 0.0)
            filled.push_back(j);
    s.array.assign(s.Range, 0.0);
    for (int i = 0; i < s.Range; ++i) {
        double sum = 0.0;
        for (int j : filled) {
            const double d = i - j;
            sum += s.sticks[j] * gamma / (d * d + gammasq);
        }
        s.array[i] = Factor * sum;
    }
    double top = 0.0;
    for (double v : s.array)
        top = std::max(top, v);
    // The division cancels Factor. A practically flat curve is left unscaled, which also avoids
    // dividing by zero.
    if (top > 1e-4)
        for (double& v : s.array)
            v /= top;
    return s;
}
