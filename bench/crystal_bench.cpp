// "Build Cell" of large supercells: 20 x 20 x 20 NaCl (64,000 atoms) and
// 10 x 10 x 10 calcite (30,000 atoms). Prints the set-up (cell, catalogue
// operators, asymmetric unit) and the whole build, wall and CPU; beside it
// the bond perception of the whole store by its grid search (mopaco) and
// the typing, each timed again on the built store (best of several runs).
// The build carries the cell's bonds to its images instead of that search.
// A digest of the built store (elements, the five fields' types, flags,
// neighbour slots and bond orders) shows that two builds made the same atoms.
//
//   ./bin/crystal_bench [runs [--large [name]]]   (--large: also 31 x 31 x 31
//   NaCl, 238,328 atoms, and 20 x 20 x 20 calcite, 240,000 atoms; with a name,
//   only the large supercell of that crystal)
//   ./bin/crystal_bench runs --network [repeat [name]]   (networks: SiC,
//   diamond, quartz, the zeolite sodalite, a FeN4 and CsSnCl3 with its Cl
//   split over four sites of a quarter; repeat x repeat x repeat cells, 10
//   by default: 8,000 atoms of SiC; with a name, only that crystal)
#include "crystal/symops.h"
#include "crystal/unitCell.h"
#include "model/atom.h"
#include "perception/atomType.h"
#include "support/store_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

double seconds(const std::function<void()>& f, double* cpu = nullptr)
{
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    f();
    if (cpu)
        *cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<std::string> operators(const std::string& hall)
{
    std::vector<std::string> out;
    for (int p = 0; p < symops_size;) {
        const bool match = hall == symops_text[p + 1];
        p += 3;
        for (; *symops_text[p]; ++p)
            if (match)
                out.push_back(symops_text[p]);
        ++p;
        if (match)
            break;
    }
    return out;
}

// FNV-1a over what perception and typing write for every atom.
unsigned long long digest(const Atom& a)
{
    unsigned long long h = 1469598103934665603ULL;
    auto add = [&h](int v) {
        for (int b = 0; b < 4; ++b) {
            h ^= static_cast<unsigned>(v >> (8 * b)) & 0xffu;
            h *= 1099511628211ULL;
        }
    };
    for (int i = 0; i < a.get_natom(); ++i) {
        add(a.get_atomnum(i));
        add(a.get_tkf_type(i));
        add(a.get_mm3_type(i));
        add(a.get_mmff_type(i));
        add(a.get_opls_type(i));
        add(a.get_oplsua_type(i));
        add(a.get_type(i));
        add(a.get_flags(i));
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            add(a.get_iat(i, s));
            add(a.get_bo(i, s));
        }
    }
    return h;
}

struct Crystal {
    const char* name;
    double a, b, c, al, be, ga;
    const char* hall;
    std::vector<UnitCell::CIFAtom> atoms;
    int repeat;
};

void run(const Crystal& x, int runs)
{
    double setup = 1e9, build = 1e9, buildCpu = 1e9, bonds = 1e9, typing = 1e9;
    int natom = 0, nbond = 0;
    unsigned long long built = 0;
    for (int r = 0; r < runs; ++r) {
        StoreFixture s;
        UnitCell cell;
        setup = std::min(setup, seconds([&] {
            cell.init();
            cell.setA(x.a);
            cell.setB(x.b);
            cell.setC(x.c);
            cell.setAlpha(x.al * 0.0174532925);
            cell.setBeta(x.be * 0.0174532925);
            cell.setGamma(x.ga * 0.0174532925);
            for (const auto& at : x.atoms)
                cell.make_cifAtom(at.atomChar, at.x, at.y, at.z, at.occupancy);
            cell.buildCifMatrices();
            cell.buildTransformMatrices(operators(x.hall));
            s.atom->increment_molecule();
            cell.make_unit_cell(s.atom.get());
        }));
        double cpu = 0.0;
        build = std::min(build, seconds([&] {
            cell.buildSuperCell(s.atom.get(), x.repeat, x.repeat, x.repeat);
        }, &cpu));
        buildCpu = std::min(buildCpu, cpu);
        natom = s.atom->get_natom();
        nbond = s.atom->get_nbond();
        built = digest(*s.atom);
        bonds = std::min(bonds, seconds([&] { s.atom->mopaco(0, s.atom->get_natom()); }));
        typing = std::min(typing, seconds([&] { s.atom->typer->type(); }));
    }
    std::printf("%-8s %d x %d x %d: %d atoms; set-up %.3f s, build %.4f s, CPU %.4f s (beside "
                "it, on the built store: bond perception by grid search %.3f s, typing %.3f s)\n"
                "         %d bonds, store digest %016llx\n",
                x.name, x.repeat, x.repeat, x.repeat, natom, setup, build, buildCpu, bonds, typing,
                nbond, built);
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool large = argc > 2 && std::string(argv[2]) == "--large";
    const std::string only = large && argc > 3 ? argv[3] : "";
    const Crystal nacl{"NaCl", 5.6402, 5.6402, 5.6402, 90, 90, 90, "-F 4 2 3",
                       {{"Na", 0, 0, 0, 1.0}, {"Cl", 0.5, 0.5, 0.5, 1.0}}, 20};
    const Crystal calcite{"calcite", 4.9896, 4.9896, 17.0610, 90, 90, 120, "-R 3 2\"c",
                          {{"Ca", 0, 0, 0, 1.0}, {"C", 0, 0, 0.25, 1.0}, {"O", 0.2578, 0, 0.25, 1.0}},
                          10};
    if (argc > 2 && std::string(argv[2]) == "--network") {
        const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
        const std::string name = argc > 4 ? argv[4] : "";
        // The crystals of tests/data/crystal (make_fixtures.py).
        const Crystal networks[] = {
            {"SiC", 4.3596, 4.3596, 4.3596, 90, 90, 90, "F -4 2 3",
             {{"Si", 0, 0, 0, 1.0}, {"C", 0.25, 0.25, 0.25, 1.0}}, repeat},
            {"diamond", 3.5668, 3.5668, 3.5668, 90, 90, 90, "-F 4vw 2vw 3",
             {{"C", 0.125, 0.125, 0.125, 1.0}}, repeat},
            {"quartz", 4.9134, 4.9134, 5.4052, 90, 90, 120, "P 32 2\"",
             {{"Si", 0.4697, 0, 0.6667, 1.0}, {"O", 0.4135, 0.2669, 0.7858, 1.0}}, repeat},
            {"sodalite", 8.87, 8.87, 8.87, 90, 90, 90, "P -4n 2 3",
             {{"Si", 0.25, 0.5, 0, 1.0},
              {"Al", 0.25, 0, 0.5, 1.0},
              {"O", 0.139, 0.149, 0.438, 1.0},
              {"Na", 0.178, 0.178, 0.178, 1.0},
              {"Cl", 0, 0, 0, 1.0}},
             repeat},
            {"FeN4", 2.6748, 3.8854, 3.5221, 81.0814, 79.8271, 95.4369, "-P 1",
             {{"Fe", 0, 0, 0, 1.0}, {"N", 0.4253, 0.3424, 0.6047, 1.0},
              {"N", 0.5591, 0.3498, 0.9479, 1.0}},
             repeat},
            {"CsSnCl3", 5.56, 5.56, 5.56, 90, 90, 90, "-P 4 2 3",
             {{"Sn", 0, 0, 0, 1.0}, {"Cs", 0.5, 0.5, 0.5, 1.0}, {"Cl", 0.5, 0.06, 0, 0.25}},
             repeat},
        };
        for (const Crystal& x : networks)
            if (name.empty() || name == x.name)
                run(x, runs);
        return 0;
    }
    if (only.empty()) {
        run(nacl, runs);
        run(calcite, runs);
    }
    if (large) {
        Crystal bigNacl = nacl, bigCalcite = calcite;
        bigNacl.repeat = 31;
        bigCalcite.repeat = 20;
        if (only.empty() || only == "NaCl")
            run(bigNacl, runs);
        if (only.empty() || only == "calcite")
            run(bigCalcite, runs);
    }
    return 0;
}
