// Times the orbital store's grid evaluation on a formatted checkpoint read
// through the file hub, on the points of a cube file (the grid Psi4's
// cubeprop wrote for the same wavefunction): the highest occupied orbital
// and the total density, best of three each.
//   orbital_bench FILE.fchk GRID.cube
// bench/psi4_orbitals.py runs Psi4 on caffeine and then this program.
#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "orbitals/orbData.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

double seconds(const std::function<void()>& f)
{
    double best = 1e30;
    for (int r = 0; r < 3; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: orbital_bench FILE.fchk GRID.cube\n");
        return 1;
    }
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    Fixed fixed;
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    OrbData orb(&atom);
    Finfo hub(&atom, &ff, &params, &fixed, &orb, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
    load_startup_parameters(&ff, &params, QCoreApplication::applicationDirPath().toStdString());
    const QString fchk = QString::fromLocal8Bit(argv[1]);
    hub.set_read_file(QFileInfo(fchk).fileName(), fchk, 17);
    if (!hub.readfile(1) || !orb.get_abinitio()) {
        std::fprintf(stderr, "orbital_bench: no orbitals in %s\n", argv[1]);
        return 1;
    }
    // The cube's grid and first atom (bohr).
    std::ifstream in(argv[2]);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    int na, n[3];
    double o[3], s[3], dummy;
    in >> na >> o[0] >> o[1] >> o[2];
    for (int a = 0; a < 3; ++a) {
        in >> n[a];
        for (int b = 0; b < 3; ++b) {
            double v;
            in >> v;
            if (a == b)
                s[a] = v;
        }
    }
    double ax, ay, az;
    in >> dummy >> dummy >> ax >> ay >> az;
    const double b = 1.0 / ANGSTROM_TO_BOHR;
    orb.set_xori(o[0] * b + atom.get_x(0) - ax * b);
    orb.set_yori(o[1] * b + atom.get_y(0) - ay * b);
    orb.set_zori(o[2] * b + atom.get_z(0) - az * b);
    orb.set_xinc(s[0] * b);
    orb.set_yinc(s[1] * b);
    orb.set_zinc(s[2] * b);
    orb.set_limits(n[0], n[1], n[2]);
    orb.allocate_array();
    orb.set_MO(orb.homo());
    orb.set_Density(false);
    const double thomo = seconds([&] { orb.calculate(); });
    orb.set_Density(true);
    const double tdens = seconds([&] { orb.calculate(); });
    std::printf("%d atoms, %d functions, %d electrons, grid %d x %d x %d\n", atom.get_natom(),
                orb.get_nbasis(), orb.get_nelec(), n[0], n[1], n[2]);
    std::printf("HOMO %.3f s, total density %.3f s\n", thomo, tdens);
    return 0;
}
