// The pi-system SCF: one piseq (both passes of every fragment, with its log
// report) on linear acenes of 10, 50 and 98 pi atoms (bench/data/acene_*.sdf,
// make_acenes.py) under TKF and MM3, and minimisations with their pi rounds
// of naphthalene and biphenyl (tests/data/pisystem) beside RDKit's MMFF94
// minimisation of the same files (rdkit_pisystem.py).
//
//   pisystem_bench [--repeat N]
//
// Prints one line per case: molecule, field, pi atoms, seconds per piseq or
// per minimisation (setup included), and the final energy.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"
#include "terms/derivs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct World {
    ForceField ff;
    Parameters params{&ff};
    Atom atom{&params, &ff};
    Fixed fixed;
    Compute compute{&atom, &ff, &params, &fixed, nullptr, nullptr};
    Finfo hub{&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr};

    World()
    {
        compute.set_file_info(&hub);
    }

    bool read(const std::string& path)
    {
        atom.init();
        compute.init();
        compute.set_output_level(false);
        const QString q = QString::fromStdString(path);
        hub.set_read_file(QFileInfo(q).fileName(), q, 2);
        hub.check_numstr();
        return hub.readfile(1) && atom.get_natom() > 0;
    }
    bool setup(int field, bool mark = true)
    {
        ff.set_field_type(field);
        params.get_parameters(field);
        ff.set_field(field);
        compute.check_lone_pairs(field);
        if (mark)
            atom.bbchk(false);
        return compute.setup_calculation();
    }
    int npi() const
    {
        int n = 0;
        for (int i = 0; i < atom.get_natom(); ++i)
            n += atom.get_flags(i) & 1;
        return n;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int repeat = 5;
    for (int k = 1; k < argc; ++k)
        if (!std::strcmp(argv[k], "--repeat") && k + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++k]));
    QTemporaryDir dir;
    World w;
    load_startup_parameters(&w.ff, &w.params, QCoreApplication::applicationDirPath().toStdString());
    w.hub.set_zntOutname(dir.filePath("zinta.out").toStdString());
    w.hub.set_zntBakname(dir.filePath("zinta.bak").toStdString());

    std::printf("# case field pi_atoms seconds energy\n");
    for (const int rings : {2, 12, 24}) {
        const std::string path = std::string(ZIN_BENCH_DATA) + "/acene_" + std::to_string(rings) + ".sdf";
        for (const int field : {1, 3}) {
            if (!w.read(path) || !w.setup(field)) {
                std::printf("acene_%d %d set-up failed\n", rings, field);
                w.compute.end_calculation();
                continue;
            }
            const auto t0 = std::chrono::steady_clock::now();
            for (int r = 0; r < repeat; ++r) {
                if (field == 1)
                    w.compute.get_picalc()->piseq();
                else
                    w.compute.get_picalcMM3()->piseq();
            }
            std::printf("piseq acene_%d %d %d %.4f -\n", rings, field, w.npi(),
                        seconds_since(t0) / repeat);
            w.compute.end_calculation();
        }
    }
    for (const char* mol : {"naphthalene", "biphenyl"}) {
        const std::string path = std::string(ZIN_TEST_DATA) + "/pisystem/" + mol + ".sdf";
        for (const int field : {1, 3})
        for (const bool mark : {true, false}) {
            double best = 1e30, bestMin = 1e30, e = 0.0;
            long grads = 0, hess = 0;
            int npi = 0;
            for (int r = 0; r < repeat; ++r) {
                if (!w.read(path))
                    break;
                const auto t0 = std::chrono::steady_clock::now();
                if (!w.setup(field, mark)) {
                    w.compute.end_calculation();
                    break;
                }
                const auto t1 = std::chrono::steady_clock::now();
                const long g0 = w.compute.get_gradient_count(), h0 = w.compute.get_hessian_count();
                w.compute.minimize();
                grads = w.compute.get_gradient_count() - g0;
                hess = w.compute.get_hessian_count() - h0;
                best = std::min(best, seconds_since(t0));
                bestMin = std::min(bestMin, seconds_since(t1));
                e = w.compute.energy();
                npi = w.npi();
                w.compute.end_calculation();
            }
            std::printf("minimize %s %d %d %.4f %.4f (minimiser alone %.4f s, %ld gradients, %ld "
                        "Hessians)\n",
                        mol, field, npi, best, e, bestMin, grads, hess);
        }
    }
    return 0;
}
