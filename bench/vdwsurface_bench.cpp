// The van der Waals surface of the surface panel on crambin and the CDK2
// kinase 2FVD at "Medium (0.5A)" and "High (0.35A)", iso-value 0: the grid
// (cell list, and the loop over every atom for each point as the reference)
// and the surface pass timed apart; the lists of both grids are compared.
//
//   build/bin/vdwsurface_bench [repeats]

#include "model/atom.h"
#include "orbitals/vdwSurface.h"
#include "params/field.h"
#include "params/param.h"
#include "support/surface_sites.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string data = std::string(ZIN_TEST_DATA) + "/formats/";
    for (const char* name : {"1CRN", "2FVD"}) {
        ForceField ff;
        Parameters params(&ff);
        Atom atom(&params, &ff);
        atom.init();
        surface_sites::add_to_store(atom, surface_sites::read_pdb(data + name + ".pdb"));
        for (double spacing : {0.5, 0.35}) {
            double grid = 1e30, all = 1e30, pass = 1e30;
            VdwSurface s, ref;
            QString why;
            for (int r = 0; r < repeats; ++r) {
                QElapsedTimer clock;
                clock.start();
                s.compute_grid(atom, spacing, 0.0, &why);
                grid = std::min(grid, clock.nsecsElapsed() * 1e-9);
                clock.start();
                s.generate(0.0);
                pass = std::min(pass, clock.nsecsElapsed() * 1e-9);
            }
            QElapsedTimer clock;
            clock.start();
            ref.compute_grid(atom, spacing, 0.0, &why, true);
            all = clock.nsecsElapsed() * 1e-9;
            ref.generate(0.0);
            const bool same = ref.poly == s.poly && ref.px == s.px && ref.py == s.py &&
                              ref.pz == s.pz && ref.ax == s.ax && ref.ay == s.ay && ref.az == s.az;
            std::printf("%-5s %5d atoms  spacing %.2f  grid %3d x %3d x %3d  cell list %8.4f s  "
                        "every atom %8.3f s  surface %8.4f s  %zu vertices  %s\n",
                        name, atom.get_natom(), spacing, s.get_iside(), s.get_jside(),
                        s.get_kside(), grid, all, pass, s.px.size(),
                        same ? "same lists" : "LISTS DIFFER");
        }
    }
    return 0;
}
