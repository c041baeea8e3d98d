// The Gaussian batch job's spectra: Write PRN Files for 100 conformers of a
// 30-atom molecule (84 modes each; 102 files of 4000 lines) and one
// preparation of the conformer-averaged IR plot of all of them, beside the
// same plot summed over the whole grid as a plain double loop does.
// Run: conformer_spectra_bench [repeats]

#include "qm/conformer_spectra.h"
#include "qm/gControl.h"
#include "qm/spectrum.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

int main(int argc, char** argv)
{
    const int repeats = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    const int natom = 30, nconf = 100, modes = 3 * natom - 6;
    gControl g;
    g.set_natom(natom);
    for (int i = 0; i < natom; ++i)
        g.set_atom_information(i, i < 12 ? "C" : "H", 0, i < 12 ? 6 : 1, 0.0, 0.0, 1.4 * i);
    g.set_nconformer(nconf);
    for (int c = 0; c < nconf; ++c) {
        g.set_qm_energy(c, -500.0 + 0.0001 * ((c * 37) % 53));
        for (int j = 0; j < modes; ++j) {
            g.set_conformer_frequency(c, j, 60.0 + 42.7 * j + 0.3 * (c % 7));
            g.set_conformer_ir_intensity(c, j, 1.0 + ((j + c) * 37 % 11));
            g.set_conformer_rot_strength(c, j, ((j + c) % 3 ? 1.0 : -1.0) * (2.0 + j % 5));
        }
        for (int i = 0; i < natom; ++i)
            g.set_conformer_nmrShift(c, i, i < 12 ? 150.0 - 9.0 * i : 31.5 - 0.1 * i);
    }

    using clock = std::chrono::steady_clock;
    QTemporaryDir dir;
    const std::string path = dir.filePath("bench.prn").toStdString();
    double prn = 1e9;
    std::size_t files = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = clock::now();
        const conformer_spectra::PrnOutcome o = conformer_spectra::write_prn_files(g, path);
        prn = std::min(prn, std::chrono::duration<double>(clock::now() - t0).count());
        files = o.written.size();
    }

    const std::deque<bool> all(static_cast<std::size_t>(nconf), true);
    double plot = 1e9, check = 0.0;
    for (int r = 0; r < 20 * repeats; ++r) {
        const auto t0 = clock::now();
        std::vector<double> s = conformer_spectra::averaged(g, all, conformer_spectra::IR);
        spectrum::normalise(s, spectrum::IR);
        plot = std::min(plot, std::chrono::duration<double>(clock::now() - t0).count());
        check = s[1000];
    }

    // The whole-grid double loop over the same lines.
    const std::vector<double> w = conformer_spectra::weights(g, all);
    const auto t0 = clock::now();
    std::vector<double> line(4000, 0.0), s(4000, 0.0);
    for (int c = 0; c < nconf; ++c)
        for (int j = 0; j < modes; ++j) {
            const int p = static_cast<int>(g.get_conformer_frequency(c, j));
            if (p >= 0 && p < 4000)
                line[static_cast<std::size_t>(p)] += w[static_cast<std::size_t>(c)] *
                                                     g.get_conformer_ir_intensity(c, j);
        }
    for (int i = 0; i < 4000; ++i) {
        double sum = 0.0;
        for (int j = 0; j < 4000; ++j)
            sum += line[static_cast<std::size_t>(j)] * i * 4.0 / ((i - j) * (i - j) + 16.0);
        s[static_cast<std::size_t>(i)] = spectrum::ir_scale() * sum;
    }
    spectrum::normalise(s, spectrum::IR);
    const double full = std::chrono::duration<double>(clock::now() - t0).count();

    std::printf("Write PRN Files, %d conformers of %d atoms (%zu files): %.3f s (best of %d)\n",
                nconf, natom, files, prn, repeats);
    std::printf("averaged IR plot of %d conformers: %.5f s (best of %d); whole grid %.4f s; "
                "same point 1000: %s\n",
                nconf, plot, 20 * repeats, full,
                std::abs(check - s[1000]) < 1e-12 ? "yes" : "no");
    return 0;
}
