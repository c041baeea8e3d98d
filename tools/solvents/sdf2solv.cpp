// Turns every structure of an SDF file into the solvents file of the
// solvent-box dialog: each structure is read by the program's own SDF reader,
// minimised with its MMFF94 and written by its native writer with TKF types
// (the structure titles become the native titles). Used to make
// data/solvents.znt from the file that make_solvents.py writes.
//
//   sdf2solv IN.sdf OUT.znt [PARAMETER_DIR]
//
// PARAMETER_DIR holds the five parameter files (default: beside sdf2solv).

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sdf2solv IN.sdf OUT.znt [PARAMETER_DIR]\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString prmDir =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QCoreApplication::applicationDirPath();

    ForceField ff;
    Parameters params(&ff);
    load_startup_parameters(&ff, &params, prmDir.toStdString());
    if (ff.get_type() != 7) {
        std::fprintf(stderr, "sdf2solv: the MMFF94 parameters cannot be read from %s\n",
                     qPrintable(prmDir));
        return 1;
    }
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    fixed.init_fixed();
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    compute.set_output_level(false);
    Ctkf ctkf;
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
    ctkf.set_file_info(&hub);

    hub.set_read_file(QFileInfo(in).fileName(), in, 2);
    hub.check_numstr();
    const int n = hub.get_numstr();
    if (n < 1) {
        std::fprintf(stderr, "sdf2solv: no structure in %s\n", argv[1]);
        return 1;
    }
    const QString part = out + ".part";
    QFile::remove(part);
    for (int k = 1; k <= n; ++k) {
        hub.clear_atom_data();
        fixed.init_fixed();
        if (!hub.readfile(k)) {
            std::fprintf(stderr, "sdf2solv: structure %d of %s cannot be read\n", k, argv[1]);
            QFile::remove(part);
            return 1;
        }
        if (!compute.setup_calculation()) {
            std::fprintf(stderr, "sdf2solv: structure %d has no MMFF94 set-up\n", k);
            QFile::remove(part);
            return 1;
        }
        compute.minimize();
        compute.end_calculation();
        // The solvents file holds TKF types: the writer writes the current
        // field's.
        ff.set_field_type(1);
        hub.set_append(k > 1);
        const bool written = hub.write_znt(part.toStdString());
        ff.set_field_type(7);
        if (!written) {
            std::fprintf(stderr, "sdf2solv: cannot write %s\n", qPrintable(part));
            QFile::remove(part);
            return 1;
        }
    }
    QFile::remove(out);
    if (!QFile::rename(part, out)) {
        std::fprintf(stderr, "sdf2solv: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%d solvents written to %s\n", n, argv[2]);
    return 0;
}
