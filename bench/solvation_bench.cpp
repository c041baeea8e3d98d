// Solvent boxes: caffeine with 50, 100, 200 and 500 waters from the solvents
// file, built as the solvent dialog builds them. Prints the time of each box
// and its closest pair of atoms of different molecules.
//
//   cd build/bin && ./solvation_bench

#include "builder/solvation.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/testmol.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::ifstream f(std::string(ZIN_TEST_DATA) + "/builder/caffeine.mol");
    std::stringstream ss;
    ss << f.rdbuf();
    const testmol::Mol caffeine = testmol::parse_mol(ss.str());
    const QString file = solvation::file_path(QStringLiteral("."));
    QStringList names;
    if (!solvation::read_names(file, &names) || names.indexOf(" water") < 0) {
        std::fprintf(stderr, "solvation_bench: no water in %s (run from build/bin)\n",
                     qPrintable(file));
        return 1;
    }
    const int water = names.indexOf(" water");
    for (int n : {50, 100, 200, 500}) {
        ForceField ff;
        Parameters params(&ff);
        load_startup_parameters(&ff, &params, ".");
        Atom atom(&params, &ff);
        atom.init();
        testmol::add_to_store(atom, caffeine);
        atom.typer->type();
        atom.generate_bonds();
        const auto t0 = std::chrono::steady_clock::now();
        const solvation::Outcome o = solvation::build_mixture(
            atom, &params, file, {{true, 0, 1}, {false, water, n}}, nullptr);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        atom.molecule_reset();
        atom.find_all_molecules();
        double closest = 1e300;
        for (int i = 0; i < atom.get_natom(); ++i)
            for (int j = i + 1; j < atom.get_natom(); ++j)
                if (atom.get_molecule(i) != atom.get_molecule(j))
                    closest = std::min(closest, (atom.get_coord(i) - atom.get_coord(j)).norm());
        Eigen::Vector3d lo = atom.get_coord(0), hi = lo;
        for (int i = 1; i < atom.get_natom(); ++i) {
            lo = lo.cwiseMin(atom.get_coord(i));
            hi = hi.cwiseMax(atom.get_coord(i));
        }
        const Eigen::Vector3d edge = hi - lo;
        std::printf("caffeine + %3d waters  %5d atoms  %d molecules  %s  %8.3f s  closest pair "
                    "%.3f A  box %.1f x %.1f x %.1f A\n",
                    n, atom.get_natom(), atom.get_nmolecule() + 1, o.ok ? "built" : "FAILED", t,
                    closest, edge.x(), edge.y(), edge.z());
    }
    return 0;
}
