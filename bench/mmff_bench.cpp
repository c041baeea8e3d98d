// MMFF94 engine benchmarks on the structures of bench/data (made by
// bench/make_structures.py): energy and gradient of about 50, 500, 5,000 and
// 20,000 atoms, with the set-up timed apart, and full minimisations of a
// drug-sized molecule and a 2,000-atom peptide. Prints one line per case;
// bench/rdkit_mmff.py times RDKit's MMFF94 on the same files.
//
//   mmff_bench [--quick]      (--quick: skip the peptide minimisation)
//   mmff_bench --memory       (only the 20,000-atom energy and gradient, then
//                              the peak resident memory of the process)
//   mmff_bench --minimize N [file]  (only N minimisations of drug_50 or of
//                              file, each from the structure as read; for
//                              profiles and best-of-N figures)
//
// Each set-up is timed twice: the first of the run (with the parameter
// indexes made on the way) and a second one of the same structure read again.
// A minimisation line ends with the gradients and Hessians it evaluated.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "terms/derivs.h"

#include <QCoreApplication>
#include <QFileInfo>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string data_dir() { return std::string(ZIN_BENCH_DATA) + "/"; }

struct Engine {
    ForceField ff;
    Parameters params{&ff};
    Atom atom{&params, &ff};
    Fixed fixed;
    Compute compute{&atom, &ff, &params, &fixed, nullptr, nullptr};
    Finfo hub{&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr};

    Engine()
    {
        compute.set_file_info(&hub);
        load_startup_parameters(&ff, &params, QCoreApplication::applicationDirPath().toStdString());
        compute.set_output_level(false);
    }

    bool load(const std::string& name)
    {
        atom.init();
        const QString path = QString::fromStdString(data_dir() + name);
        hub.set_read_file(QFileInfo(path).fileName(), path, 5);
        return hub.readfile(1) && atom.get_natom() > 0;
    }

    bool setup()
    {
        ff.set_field_type(7);
        params.get_parameters(7);
        ff.set_field(7);
        return compute.setup_calculation();
    }
};

void energy_gradient(Engine& e, const char* file, int repeat)
{
    if (!e.load(file)) {
        std::printf("%-18s not read\n", file);
        return;
    }
    auto t0 = Clock::now();
    if (!e.setup()) {
        std::printf("%-18s set-up failed\n", file);
        e.compute.end_calculation();
        return;
    }
    const double t_setup = since(t0);
    e.compute.gradient();  // warm-up: first touch of every array
    t0 = Clock::now();
    for (int r = 0; r < repeat; ++r)
        e.compute.gradient();
    const double t = since(t0) / repeat;
    const double energy = e.compute.get_derivs()->get_total_energy();
    e.compute.end_calculation();
    double t_again = -1.0;
    if (e.load(file)) {
        t0 = Clock::now();
        if (e.setup())
            t_again = since(t0);
        e.compute.end_calculation();
    }
    std::printf("%-18s %6d atoms  setup %8.4f s  energy+gradient %10.6f s  E %.4f  setup again "
                "%8.5f s\n",
                file, e.atom.get_natom(), t_setup, t, energy, t_again);
}

void minimisation(Engine& e, const char* file)
{
    if (!e.load(file) || !e.setup()) {
        std::printf("%-18s not set up\n", file);
        e.compute.end_calculation();
        return;
    }
    const double e0 = e.compute.energy();
    const long g0 = e.compute.get_gradient_count(), h0 = e.compute.get_hessian_count();
    const auto t0 = Clock::now();
    e.compute.minimize();
    const double t = since(t0);
    const long ng = e.compute.get_gradient_count() - g0, nh = e.compute.get_hessian_count() - h0;
    std::printf("%-18s %6d atoms  minimisation %9.3f s  E %.4f -> %.4f  gradients %ld hessians "
                "%ld\n",
                file, e.atom.get_natom(), t, e0, e.compute.energy(), ng, nh);
    e.compute.end_calculation();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && !std::strcmp(argv[1], "--quick");
    if (argc > 1 && !std::strcmp(argv[1], "--memory")) {
        Engine e;
        energy_gradient(e, "box_20000.mol2", 1);
        // The high-water mark of this program's own memory (the kernel's
        // maxrss can carry a parent's over from before the exec).
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 6, "VmHWM:") == 0)
                std::printf("peak resident memory %.1f MB\n", std::atof(line.c_str() + 6) / 1024.0);
        return 0;
    }
    if (argc > 2 && !std::strcmp(argv[1], "--minimize")) {
        Engine e;
        const int n = std::max(1, std::atoi(argv[2]));
        for (int r = 0; r < n; ++r)
            minimisation(e, argc > 3 ? argv[3] : "drug_50.mol2");
        return 0;
    }
    Engine e;
    energy_gradient(e, "drug_50.mol2", 2000);
    energy_gradient(e, "box_500.mol2", 200);
    energy_gradient(e, "box_5000.mol2", 10);
    energy_gradient(e, "box_20000.mol2", 3);
    minimisation(e, "drug_50.mol2");
    if (!quick)
        minimisation(e, "peptide_2000.mol2");
    return 0;
}
