// Fixed-seed conformational searches under MMFF94 on the structures of
// bench/data/search_*.sdf: minimisations per second, conformers kept and the
// peak resident memory after a given number of minimisations.
//
//   search_bench [minimisations=200] [names...]
//   search_bench defaults [names...]
//
// With "defaults" the search runs under its default stop rules (the cap on
// minimisations and the no-lower-energy rule) and prints how long it took,
// the minimisations of each cycle and the lowest energy it found.
//
// Run from the build's bin folder (the parameter files lie beside it).

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "confsearch/ctkf_select.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

long peak_rss_kb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Counts the minimisations through the panel interface.
struct Counter : CtkfMonitor {
    Ctkf* c = nullptr;
    int limit = 0;
    long rss_at_100 = 0;
    int first_cycle = 0;  // the most minimisations seen before the count restarted
    bool second = false;
    void update_abort() override
    {
        if (c->neminim == 100)
            rss_at_100 = peak_rss_kb();
        if (c->neminim < first_cycle)
            second = true;
        if (!second)
            first_cycle = std::max(first_cycle, c->neminim);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool defaults = argc > 1 && std::strcmp(argv[1], "defaults") == 0;
    const int limit = defaults ? 0 : argc > 1 ? std::atoi(argv[1]) : 200;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i)
        names.push_back(argv[i]);
    if (names.empty() && defaults)
        names = {"ethambutol", "metoprolol", "propranolol"};
    if (names.empty())
        names = {"ibuprofen", "diltiazem", "dotriacontane"};
    for (const std::string& name : names) {
        auto ff = std::make_unique<ForceField>();
        auto params = std::make_unique<Parameters>(ff.get());
        auto atom = std::make_unique<Atom>(params.get(), ff.get());
        atom->init();
        Fixed fixed;
        Compute compute(atom.get(), ff.get(), params.get(), &fixed, nullptr, nullptr);
        Ctkf ctkf(atom.get(), &compute);
        QTemporaryDir dir;
        Finfo hub(atom.get(), ff.get(), params.get(), &fixed, nullptr, nullptr, nullptr, nullptr);
        compute.set_file_info(&hub);
        ctkf.set_file_info(&hub);
        hub.set_zntOutname(dir.filePath("zinta.out").toStdString());
        if (params->readfile("mmff94.prm") != 1) {
            std::cerr << "mmff94.prm not found beside the program" << std::endl;
            return 1;
        }
        params->save_parameters(7);
        ff->set_field(7);
        compute.set_output_level(false);
        const QString path = QStringLiteral(ZIN_BENCH_DATA "/search_") +
                             QString::fromStdString(name) + QStringLiteral(".sdf");
        hub.set_read_file(QFileInfo(path).fileName(), path, 2);
        hub.check_numstr();
        if (!hub.readfile(1)) {
            std::cerr << "cannot read " << path.toStdString() << std::endl;
            return 1;
        }
        ctkf.initialize_ctkf();
        ctkf.jobfile = dir.filePath("run.ctkf").toStdString();
        ctkf.foname = dir.filePath("run1.sdf").toStdString();
        ctkf.foname2 = dir.filePath("run2.sdf").toStdString();
        for (const TRIPLE& t : ctkfselect::find_bonds(atom.get(), false, false))
            ctkf.bond_data.push_back({t.ia, t.ib, 120});
        ctkf.method = 3;
        if (!defaults) {
            ctkf.max_search = limit;
            ctkf.kmin = limit;  // only the limit ends the first cycle
        }
        Counter counter;
        counter.c = &ctkf;
        ctkf.abort_dlg = &counter;
        const auto t0 = std::chrono::steady_clock::now();
        ctkf.run_ctkf();
        const double dt =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (defaults) {
            std::printf("%-12s %2d rotors  %5d first-cycle minimisations + %d second  %.1f s  "
                        "lowest %.4f kcal/mol  %d conformers kept\n",
                        name.c_str(), static_cast<int>(ctkf.bond_data.size()),
                        counter.first_cycle, ctkf.neminim, dt, ctkf.eminim, ctkf.nfound);
            std::fflush(stdout);
            continue;
        }
        std::printf("%-14s %3d rotors  %5d first-cycle minimisations + %d second  %.2f s  "
                    "%.1f minimisations/s  %d conformers  peak RSS %ld kB (%ld kB at 100)\n",
                    name.c_str(), static_cast<int>(ctkf.bond_data.size()), limit, ctkf.neminim,
                    dt, (limit + ctkf.neminim) / dt, ctkf.nfound, peak_rss_kb(),
                    counter.rss_at_100);
    }
    return 0;
}
