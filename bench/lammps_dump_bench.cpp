// Plays a LAMMPS trajectory of 20,000 atoms: the water box of bench/data is
// exported as a LAMMPS data file, LAMMPS (lmp, run in a private temporary
// folder) writes a dump of several frames, and the hub reads it frame by
// frame as the movie player does (coordinates and quick bonds). Prints the
// time of each frame.
//
//   lammps_dump_bench [frames]   (default 10)

#include "compute/compute.h"
#include "compute/lammps_data.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "perception/atomType.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    fixed.init_fixed();
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
    const QString box = QStringLiteral(ZIN_TEST_DATA "/../../bench/data/box_20000.mol2");
    hub.set_read_file("box_20000.mol2", box, ftype::MOL2);
    if (!hub.readfile(1) || atom.get_natom() == 0) {
        std::cerr << "cannot read " << box.toStdString() << "\n";
        return 1;
    }
    QTemporaryDir dir;
    const QString data = dir.path() + "/data.lammp";
    if (!write_lammps_data(compute, hub, data.toStdString(), 0)) {
        std::cerr << "cannot write the data file\n";
        return 1;
    }
    {
        std::ofstream in((dir.path() + "/in.lmp").toStdString());
        in << "units real\nboundary f f f\natom_style charge\npair_style zero 4.0\n"
              "read_data data.lammp\npair_coeff * *\n"
              "velocity all create 300.0 4928459\nfix 1 all nve\ntimestep 0.5\n"
              "dump d all custom 1 dump.lammps id type mass x y z\n"
           << "run " << frames - 1 << "\n";
    }
    QProcess lmp;
    lmp.setWorkingDirectory(dir.path());
    lmp.start("lmp", {"-in", "in.lmp", "-log", "none", "-screen", "none"});
    if (!lmp.waitForFinished(600000) || lmp.exitCode() != 0) {
        std::cerr << "lmp did not run (is the lammps package installed?)\n";
        return 1;
    }
    const std::string dump = (dir.path() + "/dump.lammps").toStdString();
    std::cout << atom.get_natom() << " atoms\n";
    if (hub.read_lammp_movie(dump, -1) != 1)
        return 1;
    double total = 0;
    int n = 0;
    for (;;) {
        const auto t0 = std::chrono::steady_clock::now();
        const int ok = hub.read_lammp_movie(dump, 0);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!ok)
            break;
        ++n;
        total += ms;
        std::cout << "frame " << n << ": " << ms << " ms\n";
    }
    hub.read_lammp_movie(dump, 1);
    if (n > 0)
        std::cout << "mean " << total / n << " ms per frame (" << n << " frames)\n";
    return n == frames ? 0 : 1;
}
