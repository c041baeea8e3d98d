// Reads every structure of an SDF file with the program's own hub, types it
// under TKF and prints, per record, its title, its logP and the XLogP counts:
// the atoms of each class and the corrections. The coefficient fit
// (fit_xlogp.py) reads this output.
//
//   xlogpdump IN.sdf PARAMETER_DIR [atoms]
//
// One line per record:
//   REC <title> <logP or nan> [c<class>=<count> ...] h=<n> fx=<n> xx=<n> hb=<n> oo=<n> dk=<n>
// and, for a record with an atom that no class takes, a line
//   NOCLASS <title> <message>
// With "atoms", every heavy atom's line ATOM <number> <element> <class>
// follows its record.

#include "formats/files.h"
#include "model/atom.h"
#include "model/elements.h"
#include "model/fix.h"
#include "model/xlogp.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: xlogpdump IN.sdf PARAMETER_DIR\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const bool atoms = argc > 3 && std::strcmp(argv[3], "atoms") == 0;

    QTemporaryDir tmp;
    ForceField ff;
    Parameters params(&ff);
    load_startup_parameters(&ff, &params, argv[2]);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    fixed.init_fixed();
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    hub.set_zntOutname(tmp.filePath("zinta.out").toStdString());
    hub.set_zntBakname(tmp.filePath("zinta.bak").toStdString());

    hub.set_read_file(QFileInfo(in).fileName(), in, 2);
    hub.check_numstr();
    const int n = hub.get_numstr();
    for (int k = 1; k <= n; ++k) {
        hub.clear_atom_data();
        fixed.init_fixed();
        if (!hub.readfile(k)) {
            std::printf("FAIL %d\n", k);
            continue;
        }
        ff.set_field(ffid::TKF);
        atom.typer->type();
        const XlogpCounts c = xlogp_counts(atom);
        const std::string title = atom.get_struct_title();
        std::printf("REC %s %.6f", title.c_str(), xlogp_value(c));
        for (int i = 0; i < kXlogpClasses; ++i)
            if (c.classes[i])
                std::printf(" c%d=%d", i, c.classes[i]);
        std::printf(" h=%d fx=%d xx=%d hb=%d oo=%d dk=%d\n", c.hydrophobic, c.halogen13FX,
                    c.halogen13XX, c.hydrogenBonds, c.orthoOxygens, c.dioxyKetones);
        if (atoms) {
            const std::vector<int> k = xlogp_atom_classes(atom);
            for (int i = 0; i < atom.get_natom(); ++i)
                if (atom.get_atomnum(i) != 1)
                    std::printf("ATOM %d %s %d\n", i + 1,
                                get_element_name(atom.get_atomnum(i)).c_str(), k[i]);
        }
        if (c.unclassified >= 0)
            std::printf("NOCLASS %s %s\n", title.c_str(), xlogp_problem(atom).c_str());
    }
    return 0;
}
