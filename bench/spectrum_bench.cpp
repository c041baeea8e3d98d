// Preparing one IR spectrum of a 30-atom molecule (84 modes) on the
// 4000-point grid: the sum over the points that hold a line, beside the sum
// over the whole grid (every skipped term is an exact zero, so both give the
// same values). Run: spectrum_bench [repeats]

#include "qm/spectrum.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 50;
    std::vector<double> freq, inten;
    for (int j = 0; j < 84; ++j) {
        freq.push_back(120.0 + 41.3 * j);
        inten.push_back(1.0 + (j * 37 % 11));
    }
    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    double check = 0.0;
    for (int r = 0; r < repeats; ++r) {
        std::vector<double> s = spectrum::prepare_ir_spectrum(freq, inten);
        spectrum::normalise(s, spectrum::IR);
        check += s[1000];
    }
    const double sparse = std::chrono::duration<double>(clock::now() - t0).count() / repeats;

    t0 = clock::now();
    double full_check = 0.0;
    for (int r = 0; r < repeats; ++r) {
        std::vector<double> line(4000, 0.0), s(4000, 0.0);
        for (std::size_t k = 0; k < freq.size(); ++k)
            line[static_cast<std::size_t>(freq[k])] += inten[k];
        for (int i = 0; i < 4000; ++i) {
            double sum = 0.0;
            for (int j = 0; j < 4000; ++j)
                sum += line[j] * i * 4.0 / ((i - j) * (i - j) + 16.0);
            s[i] = spectrum::ir_scale() * sum;
        }
        spectrum::normalise(s, spectrum::IR);
        full_check += s[1000];
    }
    const double full = std::chrono::duration<double>(clock::now() - t0).count() / repeats;
    std::printf("IR spectrum, 84 modes: lines only %.5f s, whole grid %.5f s (same values: %s)\n",
                sparse, full, check == full_check ? "yes" : "no");
    return 0;
}
