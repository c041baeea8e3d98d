// Analytical surface areas and volumes of a protein, a kinase with and
// without hydrogens and a transfer RNA in the three surface modes, with
// FreeSASA's Lee-Richards accessible area of the same atoms and radii.
//
//   build/bin/connolly_bench [repeats]
//
// 2FVD with hydrogens is made at run time by Open Babel (obabel -h) when it is
// installed. Figures go to bench/README.md.

#include "geometry/connolly.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "support/surface_sites.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Input {
    std::string name;
    std::vector<surface_sites::Site> sites;
};

// Best wall time of `repeats` runs of one mode.
void run_mode(const Input& in, int mode, int repeats)
{
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    atom.init();
    surface_sites::add_to_store(atom, in.sites);
    double best = 1e30, area = 0, volume = 0;
    bool complete = false;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer clock;
        clock.start();
        auto* c = new Connolly(&atom, mode, 1.4, &area, &volume);
        complete = c->complete();
        delete c;
        best = std::min(best, clock.nsecsElapsed() * 1e-9);
    }
    std::printf("%-10s %6zu  mode %d  area %12.3f  volume %12.3f  %s  %8.4f s\n", in.name.c_str(),
                in.sites.size(), mode, area, volume, complete ? "complete  " : "INCOMPLETE", best);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string data = std::string(ZIN_TEST_DATA) + "/formats/";
    std::vector<Input> inputs = {{"1CRN", surface_sites::read_pdb(data + "1CRN.pdb")},
                                 {"2FVD", surface_sites::read_pdb(data + "2FVD.pdb")},
                                 {"4TNA", surface_sites::read_pdb(data + "4TNA.pdb")}};
    QTemporaryDir tmp;
    const QString obabel = QStandardPaths::findExecutable(QStringLiteral("obabel"));
    if (!obabel.isEmpty() && tmp.isValid()) {
        const QString out = tmp.filePath(QStringLiteral("2FVD_H.pdb"));
        QProcess p;
        p.start(obabel, {QString::fromStdString(data + "2FVD.pdb"), QStringLiteral("-O"), out,
                         QStringLiteral("-h")});
        if (p.waitForFinished(120000) && p.exitCode() == 0)
            inputs.push_back({"2FVD+H", surface_sites::read_pdb(out.toStdString())});
    }
    for (const Input& in : inputs) {
        for (int mode : {1, 2, 3})
            run_mode(in, mode, repeats);
        for (int slices : {0, 1000}) {
            double best = 1e30, area = -1;
            for (int r = 0; r < repeats; ++r) {
                double secs = 0;
                area = surface_sites::freesasa_area(in.sites, 1.4, slices, &secs);
                best = std::min(best, secs);
            }
            std::printf("%-10s %6zu  freesasa L&R %s  area %12.3f  %8.4f s\n", in.name.c_str(),
                        in.sites.size(), slices ? "1000 slices" : "default    ", area, best);
        }
    }
    return 0;
}
