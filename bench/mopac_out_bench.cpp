// Times the reading of a MOPAC output's orbitals through the file hub: the
// printed coefficients of MOPAC's orthogonalised basis turned back into
// coefficients over the Slater functions, which takes the overlap of every
// pair of functions and its inverse square root. Then the overlap alone,
// best of three. Prints a digest of the stored coefficients, so that two
// builds can be seen to store the same orbitals.
//   mopac_out_bench FILE.out
// bench/mopac_lattice.py writes a lattice of waters and runs MOPAC on it.
#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "orbitals/orbData.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "qm/qmfiles.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mopac_out_bench FILE.out\n");
        return 1;
    }
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    Fixed fixed;
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    OrbData orb(&atom);
    Finfo hub(&atom, &ff, &params, &fixed, &orb, nullptr, nullptr, nullptr);
    qmfiles::register_file_kinds(hub);
    compute.set_file_info(&hub);
    load_startup_parameters(&ff, &params, QCoreApplication::applicationDirPath().toStdString());
    const QString out = QString::fromLocal8Bit(argv[1]);
    hub.set_read_file(QFileInfo(out).fileName(), out, ftype::MOPAC_OUTPUT);
    const auto t0 = std::chrono::steady_clock::now();
    if (!hub.readfile(1) || orb.get_nslater() == 0) {
        std::fprintf(stderr, "mopac_out_bench: no orbitals in %s\n", argv[1]);
        return 1;
    }
    const double tread = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double best = 1e30;
    for (int r = 0; r < 3; ++r) {
        const auto t1 = std::chrono::steady_clock::now();
        const std::vector<double> s = orb.slater_overlap();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
    }
    double sum = 0.0, sum2 = 0.0;
    for (int m = 0; m < orb.get_nbasis(); ++m)
        for (int k = 0; k < orb.get_nbasis(); ++k) {
            sum += orb.get_coef(m, k);
            sum2 += orb.get_coef(m, k) * orb.get_coef(m, k) * (1 + (m + 3 * k) % 7);
        }
    std::printf("%d atoms, %d functions; read %.2f s, overlap %.3f s; coefficients %.12g %.12g\n",
                atom.get_natom(), orb.get_nslater(), tread, best, sum, sum2);
    return 0;
}
