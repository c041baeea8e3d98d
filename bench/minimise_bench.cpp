// Times the MMFF94 minimiser on drug-like molecules, single-threaded, in two
// ways that bench/rdkit_minimise.py times RDKit on as well:
//
//   minimise_bench start FILE.smi N OUT.sdf
//       reads the first N lines of a SMILES file (the reader embeds and
//       cleans up) and writes the structures, unminimised, to OUT.sdf: the
//       common starting structures of the first way.
//   minimise_bench min FILE.sdf [ENERGIES]
//       minimises every structure of an SDF file and times the minimisation
//       alone (set-up apart); prints each structure's energy, energy and
//       gradient evaluations, Hessians and seconds, then the totals.
//       ENERGIES, when given, gets each structure's title and final energy,
//       then the energy's bits (%a) and a digest of the bits of its final
//       coordinates, so that two builds' results can be compared to the bit.
//   minimise_bench smiles FILE.smi [ENERGIES]
//       times SMILES to a minimised structure: the read (hydrogens,
//       embedding, clean-up), the MMFF94 set-up and the minimisation of
//       every line; the totals give the reads' share apart.
//
// Times are processor seconds of the process (single-threaded), so that
// the other work of a shared machine counts less; bench/rdkit_minimise.py
// takes RDKit's the same way.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// The process's processor seconds: on a shared machine the time a run
// waits for its core is left out (the runs are single-threaded).
double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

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

    void open(const char* path, int type)
    {
        const QString file = QString::fromLocal8Bit(path);
        hub.set_read_file(QFileInfo(file).fileName(), file, type);
        hub.check_numstr();
    }

    bool read(int n)
    {
        atom.init();
        compute.init();
        compute.set_output_level(false);
        return hub.readfile(n) && atom.get_natom() > 0;
    }

    bool setup()
    {
        ff.set_field_type(7);
        params.get_parameters(7);
        ff.set_field(7);
        compute.check_lone_pairs(7);
        return compute.setup_calculation();
    }
};

int usage()
{
    std::fprintf(stderr, "usage: minimise_bench start FILE.smi N OUT.sdf | min FILE.sdf [ENERGIES] "
                         "| smiles FILE.smi [ENERGIES]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return usage();
    const std::string what = argv[1];
    Engine e;
    if (what == "start" && argc == 5) {
        e.open(argv[2], ftype::SMILES);
        const int n = std::min(std::atoi(argv[3]), e.hub.get_numstr());
        const QString out = QString::fromLocal8Bit(argv[4]);
        std::remove(argv[4]);
        for (int k = 1; k <= n; ++k) {
            if (!e.read(k)) {
                std::fprintf(stderr, "minimise_bench: line %d not read\n", k);
                return 1;
            }
            e.hub.set_write_file(QFileInfo(out).fileName(), out, ftype::SDF);
            e.hub.set_append(k > 1);
            if (!e.hub.writefile())
                return 1;
        }
        std::printf("minimise_bench: %d structures written to %s\n", n, argv[4]);
        return 0;
    }
    const bool from_smiles = what == "smiles";
    if (!from_smiles && what != "min")
        return usage();
    e.open(argv[2], from_smiles ? ftype::SMILES : ftype::SDF);
    std::ofstream energies;
    if (argc > 3)
        energies.open(argv[3]);
    const int nstr = e.hub.get_numstr();
    double total = 0.0, reading = 0.0;
    long grads = 0, hess = 0;
    int done = 0, atoms = 0;
    for (int k = 1; k <= nstr; ++k) {
        const double t0 = cpu_seconds();
        if (!e.read(k)) {
            std::printf("structure %d: not read\n", k);
            continue;
        }
        const double tRead = cpu_seconds() - t0;
        if (!e.setup()) {
            e.compute.end_calculation();
            std::printf("%s: not set up\n", e.atom.get_struct_title().c_str());
            continue;
        }
        const double t1 = cpu_seconds();
        const long g0 = e.compute.get_gradient_count(), h0 = e.compute.get_hessian_count();
        e.compute.minimize();
        const double t = cpu_seconds() - (from_smiles ? t0 : t1);
        const double emin = e.compute.energy();
        const long ng = e.compute.get_gradient_count() - g0;
        const long nh = e.compute.get_hessian_count() - h0;
        std::printf("%s %d E %.6f gradients %ld hessians %ld %.4f s\n",
                    e.atom.get_struct_title().c_str(), e.atom.get_natom(), emin, ng, nh, t);
        if (energies.is_open()) {
            // FNV-1a over the bits of every coordinate.
            std::uint64_t digest = 14695981039346656037ull;
            for (int i = 0; i < e.atom.get_natom(); ++i)
                for (double v : {e.atom.get_x(i), e.atom.get_y(i), e.atom.get_z(i)}) {
                    std::uint64_t b;
                    std::memcpy(&b, &v, sizeof b);
                    for (int s = 0; s < 64; s += 8) {
                        digest ^= (b >> s) & 0xffu;
                        digest *= 1099511628211ull;
                    }
                }
            char bits[96];
            std::snprintf(bits, sizeof bits, " %a %016llx", emin,
                          static_cast<unsigned long long>(digest));
            energies << e.atom.get_struct_title() << ' ' << std::fixed << emin << bits << '\n';
        }
        e.compute.end_calculation();
        total += t;
        reading += tRead;
        grads += ng;
        hess += nh;
        atoms += e.atom.get_natom();
        ++done;
    }
    std::printf("# %s %d of %d structures (%d atoms): %.3f s, %ld gradients, %ld hessians",
                from_smiles ? "SMILES to minimised" : "minimisation", done, nstr, atoms, total,
                grads, hess);
    if (from_smiles)
        std::printf("; the reads %.3f s", reading);
    std::printf("\n");
    return 0;
}
