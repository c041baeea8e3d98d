// Sequence building: a peptide from one-letter codes (the amino-acid
// palette's residues joined in one conformation code, free termini) or a
// DNA/RNA duplex from its letters (the nucleic-acid panel's Build Double).
// Prints the atoms built and the CPU and wall time of the building alone,
// best of the repeats; the parameter files are read once before.
//
//   cd build/bin && ./build_bench peptide ACDEFGHIKLMNPQRSTVWY [code] [repeats]
//   cd build/bin && ./build_bench dna GATCCGTAAGCT [form] [repeats]
//   cd build/bin && ./build_bench dna GATCCGTAAGCT [form] [repeats] --minimise [--gbsa]
//     then minimises the structure of the last build under MMFF94 (with the
//     GB/SA solvation term), printing the time, the energies and the
//     gradients and Hessians it took.

#include "builder/nucleic.h"
#include "compute/compute.h"
#include "formats/files.h"
#include "model/fix.h"
#include "builder/read_templates.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <ctime>
#include <string>

namespace {

int template_number(char letter)
{
    const std::string kinds = "ARNDC.QEGHILKMFPSTWYV";
    const size_t k = kinds.find(letter);
    return k == std::string::npos || letter == '.' ? 0 : static_cast<int>(k) + 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: build_bench peptide|dna|rna SEQUENCE [code|form] [repeats]\n");
        return 2;
    }
    bool minimise = false, gbsa = false;
    std::vector<char*> args;
    for (int k = 0; k < argc; ++k) {
        if (!std::strcmp(argv[k], "--minimise"))
            minimise = true;
        else if (!std::strcmp(argv[k], "--gbsa"))
            gbsa = true;
        else
            args.push_back(argv[k]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    const std::string what = argv[1], seq = argv[2];
    const int option = argc > 3 ? std::atoi(argv[3]) : (what == "peptide" ? 0 : nucleic::BETA);
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    ForceField ff;
    Parameters params(&ff);
    load_startup_parameters(&ff, &params, ".");
    double bestCpu = 1e300, bestWall = 1e300;
    int natom = 0;
    Atom atom(&params, &ff);
    for (int r = 0; r < repeats; ++r) {
        atom.init();
        const std::clock_t c0 = std::clock();
        const auto t0 = std::chrono::steady_clock::now();
        bool ok = true;
        if (what == "peptide") {
            for (char l : seq) {
                const int t = template_number(l);
                if (t == 0) {
                    std::fprintf(stderr, "build_bench: no residue for %c\n", l);
                    return 1;
                }
                read_amino_data(t, &atom, 1, option);
            }
        } else {
            NucBuilder nb(&atom);
            QString why, note;
            ok = nb.build_duplex(QString::fromStdString(seq),
                                 what == "rna" ? nucleic::RNA : nucleic::DNA, option, &why, &note);
            if (!ok)
                std::fprintf(stderr, "build_bench: %s\n", qPrintable(why));
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        if (!ok)
            return 1;
        bestCpu = std::min(bestCpu, cpu);
        bestWall = std::min(bestWall, wall);
        natom = atom.get_natom();
    }
    std::printf("%s %s: %d atoms, build %.4f s CPU, %.4f s wall (best of %d)\n", what.c_str(),
                seq.c_str(), natom, bestCpu, bestWall, repeats);
    if (!minimise)
        return 0;
    Fixed fixed;
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
    compute.init();
    compute.set_output_level(false);
    ff.set_field_type(ffid::MMFF94);
    params.get_parameters(ffid::MMFF94);
    ff.set_field(ffid::MMFF94);
    ff.set_use_gbsa(gbsa ? 1 : 0);
    if (!compute.setup_calculation()) {
        std::fprintf(stderr, "build_bench: the calculation could not be set up\n");
        return 1;
    }
    const double e0 = compute.energy();
    const std::clock_t c0 = std::clock();
    const auto t0 = std::chrono::steady_clock::now();
    compute.minimize();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    std::printf("minimised%s: E %.4f -> %.4f kcal/mol, %.1f s CPU, %.1f s wall, %ld gradients, "
                "%ld Hessians\n",
                gbsa ? " with GB/SA" : "", e0, compute.energy(), cpu, wall,
                compute.get_gradient_count(), compute.get_hessian_count());
    return 0;
}
