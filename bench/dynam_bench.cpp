// Dynamics steps and docking trials per second under MMFF94, each beside the
// cost of the one gradient (or energy) it is built on, timed alone on the same
// structure.
//
//   dynam_bench FILE [STEPS] [TRIALS]
//
// FILE is read through the file hub (SDF or Mol2). For docking a water
// molecule is added 8 A beside the structure as the second molecule. The log
// file is written to a temporary folder, as in a real run.

#include "compute/compute.h"
#include "compute/dock.h"
#include "compute/dynam.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int type_of(const QString& file) { return file.endsWith(".mol2") ? 5 : 2; }

bool read(Finfo& hub, Atom& atom, const QString& file, bool keep)
{
    if (!keep)
        atom.init();
    hub.set_read_file(QFileInfo(file).fileName(), file, type_of(file));
    hub.check_numstr();
    return hub.readfile(1) && atom.get_natom() > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dynam_bench FILE [STEPS] [TRIALS]\n");
        return 1;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int trials = argc > 3 ? std::atoi(argv[3]) : 1000;

    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    Fixed fixed;
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    Finfo hub(&atom, &ff, &params, &compute, nullptr, &fixed, nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr);
    load_startup_parameters(&ff, &params, QCoreApplication::applicationDirPath().toStdString());
    compute.set_output_level(false);
    QTemporaryDir dir;
    hub.set_zntOutname(dir.filePath("zinta.out").toStdString());

    if (!read(hub, atom, file, false)) {
        std::fprintf(stderr, "dynam_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const int natom = atom.get_natom();
    // One gradient alone.
    if (!compute.setup_calculation())
        return 1;
    const int reps = std::max(10, steps / 10);
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r)
        compute.gradient();
    const double t_grad = seconds_since(t0) / reps;
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r)
        compute.energy();
    const double t_energy = seconds_since(t0) / reps;
    compute.end_calculation();

    Dynam dynam(&atom, &compute, nullptr);
    dynam.set_runtime(steps);
    t0 = std::chrono::steady_clock::now();
    dynam.run_dynam();
    const double t_md = seconds_since(t0);
    const double per_step = t_md / std::max(1, dynam.get_steps_done());

    // Docking: the structure and a water beside it.
    read(hub, atom, file, false);
    double xmax = -1e30;
    for (int i = 0; i < atom.get_natom(); ++i)
        xmax = std::max(xmax, atom.get_x(i));
    const int before = atom.get_natom();
    read(hub, atom, QString(ZIN_TEST_DATA) + "/compute/dynam/water.sdf", true);
    for (int i = before; i < atom.get_natom(); ++i)
        atom.set_x(i, atom.get_x(i) + xmax + 8.0);
    Dock dock(&atom, &compute, nullptr);
    dock.set_numStep(trials - 1);
    t0 = std::chrono::steady_clock::now();
    dock.run_dock();
    const double t_dock = seconds_since(t0);
    const double per_trial = t_dock / std::max(1, dock.get_ntrial());

    std::printf("%s: %d atoms\n", argv[1], natom);
    std::printf("gradient alone     %10.3f ms\n", 1e3 * t_grad);
    std::printf("dynamics step      %10.3f ms  (%8.1f steps/s, %+.1f %% over the gradient)\n",
                1e3 * per_step, 1.0 / per_step, 100.0 * (per_step / t_grad - 1.0));
    std::printf("energy alone       %10.3f ms\n", 1e3 * t_energy);
    std::printf("docking trial      %10.3f ms  (%8.1f trials/s, %+.1f %% over the energy)\n",
                1e3 * per_trial, 1.0 / per_trial, 100.0 * (per_trial / t_energy - 1.0));
    return 0;
}
