// Turns every structure of an SDF file into one native multi-structure file,
// read and written by the program's own readers and writer (the structure
// titles become the native titles). Used to make data/hetero.znt.
//
//   sdf2znt IN.sdf OUT.znt [PARAMETER_DIR]
//
// PARAMETER_DIR holds the five parameter files (default: beside sdf2znt).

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
        std::fprintf(stderr, "usage: sdf2znt IN.sdf OUT.znt [PARAMETER_DIR]\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString prmDir =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QCoreApplication::applicationDirPath();

    ForceField ff;
    Parameters params(&ff);
    load_startup_parameters(&ff, &params, prmDir.toStdString());
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    fixed.init_fixed();
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    Ctkf ctkf;
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
    ctkf.set_file_info(&hub);

    hub.set_read_file(QFileInfo(in).fileName(), in, 2);
    hub.check_numstr();
    const int n = hub.get_numstr();
    if (n < 1) {
        std::fprintf(stderr, "sdf2znt: no structure in %s\n", argv[1]);
        return 1;
    }
    // A new file, then one record after the other.
    const QString part = out + ".part";
    QFile::remove(part);
    for (int k = 1; k <= n; ++k) {
        hub.clear_atom_data();
        fixed.init_fixed();
        if (!hub.readfile(k)) {
            std::fprintf(stderr, "sdf2znt: structure %d of %s cannot be read\n", k, argv[1]);
            QFile::remove(part);
            return 1;
        }
        hub.set_append(k > 1);
        if (!hub.write_znt(part.toStdString())) {
            std::fprintf(stderr, "sdf2znt: cannot write %s\n", qPrintable(part));
            QFile::remove(part);
            return 1;
        }
    }
    QFile::remove(out);
    if (!QFile::rename(part, out)) {
        std::fprintf(stderr, "sdf2znt: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%d structures written to %s\n", n, argv[2]);
    return 0;
}
