// Normal modes of the structures in the given SDF files (first record each)
// under MMFF94: the Hessian, the eigen solution of the mass-weighted matrix
// and the per-mode point-group searches timed apart, then the whole job
// (file, store, report) once more. Run from the build's bin folder (the
// parameter files lie there):
//   vib_bench ../../bench/data/vib_20.sdf ../../bench/data/vib_200.sdf ...

#include "geometry/hqrii.h"
#include "geometry/ptgrp.h"
#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "orbitals/freqData.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/testmol.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The first record of a V3000 MOL text (atoms and bonds of a neutral
// molecule; what RDKit writes for more than 999 atoms).
testmol::Mol parse_v3000(const std::string& text)
{
    testmol::Mol m;
    std::istringstream in(text);
    std::string line;
    int block = 0;
    while (std::getline(in, line)) {
        if (line.rfind("M  V30 BEGIN ATOM", 0) == 0)
            block = 1;
        else if (line.rfind("M  V30 BEGIN BOND", 0) == 0)
            block = 2;
        else if (line.rfind("M  V30 END", 0) == 0)
            block = 0;
        else if (line.rfind("M  END", 0) == 0)
            break;
        else if (block && line.rfind("M  V30 ", 0) == 0) {
            std::istringstream s(line.substr(7));
            if (block == 1) {
                int idx;
                testmol::AtomRow a;
                s >> idx >> a.symbol >> a.x >> a.y >> a.z;
                m.atoms.push_back(a);
            } else {
                int idx;
                testmol::BondRow b;
                s >> idx >> b.order >> b.a >> b.b;
                --b.a;
                --b.b;
                m.bonds.push_back(b);
            }
        }
    }
    return m;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-28s %6s %10s %10s %10s %10s\n", "structure", "atoms", "hessian_s", "eigen_s",
                "ptgrp_s", "job_s");
    for (int f = 1; f < argc; ++f) {
        std::ifstream in(argv[f]);
        std::stringstream ss;
        ss << in.rdbuf();
        ForceField ff;
        Parameters params(&ff);
        Atom atom(&params, &ff);
        atom.init();
        Fixed fixed;
        FreqData freq(&atom);
        Compute compute(&atom, &ff, &params, &fixed, nullptr, &freq);
        QTemporaryDir dir;
        Finfo finfo(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
        compute.set_file_info(&finfo);
        finfo.set_zntOutname(dir.filePath("zinta.out").toStdString());
        finfo.set_zntBakname(dir.filePath("zinta.bak").toStdString());
        load_startup_parameters(&ff, &params, ".");
        const std::string text = ss.str();
        testmol::add_to_store(atom, text.find("V3000") != std::string::npos
                                        ? parse_v3000(text)
                                        : testmol::parse_mol(text));
        atom.typer->type();
        ff.set_field(7);
        params.get_parameters(7);
        ff.set_field(7);
        const int N = atom.get_natom(), n = 3 * N;
        if (!compute.setup_calculation()) {
            std::printf("%s: set-up failed\n", argv[f]);
            continue;
        }

        auto t0 = std::chrono::steady_clock::now();
        std::vector<double> h(64 * static_cast<std::size_t>(n)), hdiag;
        std::vector<int> hinit, hstop, hindex(h.size());
        compute.set_hesscut(0.0);
        compute.hessian(h, hinit, hstop, hindex, hdiag);
        const double t_hess = seconds_since(t0);

        t0 = std::chrono::steady_clock::now();
        std::vector<double> rootm(N);
        for (int i = 0; i < N; ++i)
            rootm[i] = std::sqrt(std::max(atom.get_atomwt(i), 0.001));
        std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
        for (int s = 0; s < n; ++s) {
            A[s][s] = hdiag[s] / (rootm[s / 3] * rootm[s / 3]);
            for (int k = hinit[s]; k < hstop[s]; ++k) {
                const int t = hindex[k];
                A[s][t] = A[t][s] = h[k] / (rootm[s / 3] * rootm[t / 3]);
            }
        }
        std::vector<double> d(n), e(n);
        const bool ok = tred2(A, n, d, e) && tqli(d, e, n, A);
        const double t_eig = seconds_since(t0);

        t0 = std::chrono::steady_clock::now();
        double ix, iy, iz;
        std::string group;
        Ptgrp pg(&atom, &ix, &iy, &iz, group);
        CoordSet base(N);
        for (int i = 0; i < N; ++i)
            base[i] = {atom.get_x(i), atom.get_y(i), atom.get_z(i)};
        for (int r = 0; r < n; ++r) {
            CoordSet disp = base;
            double len = 0.0;
            for (int s = 0; s < n; ++s)
                len += std::pow(A[s][r] / rootm[s / 3], 2);
            len = std::sqrt(len);
            for (int k = 0; k < N; ++k)
                for (int c = 0; c < 3; ++c)
                    disp[k][c] += A[3 * k + c][r] / rootm[k] / len;
            std::string vsym;
            int shape = 0, sigma = 0;
            bool chiral = false;
            pg.ptgrp(vsym, disp, &shape, &sigma, &chiral);
            int nsym = 0;
            compute.assign_vibsym(group, vsym, &nsym, disp, &pg);
        }
        const double t_sym = seconds_since(t0);
        compute.end_calculation();

        t0 = std::chrono::steady_clock::now();
        compute.do_normalmode(dir.filePath("bench.vib").toStdString());
        const double t_job = seconds_since(t0);
        std::string name = argv[f];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%-28s %6d %10.3f %10.3f %10.3f %10.3f%s\n", name.c_str(), N, t_hess, t_eig,
                    t_sym, t_job, ok ? "" : "  (eigen solver did not converge)");
        std::fflush(stdout);
    }
    return 0;
}
