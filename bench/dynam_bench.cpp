// Dynamics steps and docking trials per second under MMFF94, each beside the
// cost of the one gradient (or energy) it is built on, timed alone on the same
// structure.
//
//   dynam_bench FILE [STEPS] [TRIALS] [TIMESTEP_FS]
//
// FILE is read through the file hub (SDF or Mol2). For docking a water
// molecule is added 8 A beside the structure as the second molecule. The log
// file is written to a temporary folder, as in a real run. The set-up of a
// run (parameters, lists, first gradient, constraint list) is timed with a
// run of no steps and taken off, so the figures are those of one step and one
// trial. A structure that is not minimised needs a short time step (0.01 fs
// keeps the strained benchmark peptide finite); a step costs the same at any
// time step.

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
#include <vector>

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
    const double timestep = argc > 4 ? std::atof(argv[4]) : 1.0;

    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    Fixed fixed;
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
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

    const std::vector<double> start = [&] {
        std::vector<double> c;
        for (int i = 0; i < natom; ++i)
            c.insert(c.end(), {atom.get_x(i), atom.get_y(i), atom.get_z(i)});
        return c;
    }();
    auto md = [&](int n) {
        for (int i = 0; i < natom; ++i) {
            atom.set_x(i, start[3 * i]);
            atom.set_y(i, start[3 * i + 1]);
            atom.set_z(i, start[3 * i + 2]);
        }
        Dynam dynam(&atom, &compute, nullptr);
        dynam.set_runtime(n);
        dynam.set_timestep(timestep);
        const auto t = std::chrono::steady_clock::now();
        dynam.run_dynam();
        if (dynam.get_steps_done() != n)
            std::printf("the run ended after %d steps\n", dynam.get_steps_done());
        return seconds_since(t);
    };
    const double t_md0 = md(0);
    const double per_step = (md(steps) - t_md0) / std::max(1, steps);

    // Docking: the structure and a water beside it.
    read(hub, atom, file, false);
    double xmax = -1e30;
    for (int i = 0; i < atom.get_natom(); ++i)
        xmax = std::max(xmax, atom.get_x(i));
    const int before = atom.get_natom();
    read(hub, atom, QString(ZIN_TEST_DATA) + "/compute/dynam/water.sdf", true);
    for (int i = before; i < atom.get_natom(); ++i)
        atom.set_x(i, atom.get_x(i) + xmax + 8.0);
    auto docking = [&](int n) {
        Dock dock(&atom, &compute, nullptr);
        dock.set_numStep(n);
        const auto t = std::chrono::steady_clock::now();
        dock.run_dock();
        return seconds_since(t);
    };
    const double t_dock0 = docking(0);  // set-up and one trial
    const double per_trial = (docking(trials) - t_dock0) / std::max(1, trials);

    std::printf("%s: %d atoms\n", argv[1], natom);
    std::printf("gradient alone     %10.3f ms\n", 1e3 * t_grad);
    std::printf("dynamics step      %10.3f ms  (%8.1f steps/s, %+.1f %% over the gradient)\n",
                1e3 * per_step, 1.0 / per_step, 100.0 * (per_step / t_grad - 1.0));
    std::printf("energy alone       %10.3f ms\n", 1e3 * t_energy);
    std::printf("docking trial      %10.3f ms  (%8.1f trials/s, %+.1f %% over the energy)\n",
                1e3 * per_trial, 1.0 / per_trial, 100.0 * (per_trial / t_energy - 1.0));
    return 0;
}
