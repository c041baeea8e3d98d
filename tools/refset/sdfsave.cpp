// Saves every structure of a file with the program's own reader and writer
// in the format that the output name's extension names (.mol2, .cml, .pdb,
// .smi, .znt or .sdf), one record after the other in one file; the input is
// read as its extension names it from the same list. Used by
// check_mol2_readers.py to give other programs the files this one writes.
//
//   sdfsave IN.ext OUT.ext [PARAMETER_DIR]
//
// PARAMETER_DIR holds the five parameter files (default: beside sdfsave).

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
#include <map>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::map<QString, int> types = {{"mol2", ftype::MOL2}, {"cml", ftype::CML},
                                          {"pdb", ftype::PDB},   {"smi", ftype::SMILES},
                                          {"znt", ftype::ZNT},   {"sdf", ftype::SDF}};
    const QString out = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString in = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto type = types.find(QFileInfo(out).suffix().toLower());
    const auto inType = types.find(QFileInfo(in).suffix().toLower());
    if (argc < 3 || type == types.end() || inType == types.end()) {
        std::fprintf(stderr, "usage: sdfsave IN.{mol2|cml|pdb|smi|znt|sdf} OUT.{mol2|cml|pdb|smi|znt|sdf} [PARAMETER_DIR]\n");
        return 2;
    }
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

    hub.set_read_file(QFileInfo(in).fileName(), in, inType->second);
    hub.check_numstr();
    const int n = hub.get_numstr();
    if (n < 1) {
        std::fprintf(stderr, "sdfsave: no structure in %s\n", argv[1]);
        return 1;
    }
    // A new file, then one record after the other.
    const QString part = out + ".part";
    QFile::remove(part);
    for (int k = 1; k <= n; ++k) {
        hub.clear_atom_data();
        fixed.init_fixed();
        if (!hub.readfile(k)) {
            std::fprintf(stderr, "sdfsave: structure %d of %s cannot be read\n", k, argv[1]);
            QFile::remove(part);
            return 1;
        }
        hub.set_append(k > 1);
        hub.set_write_file(QFileInfo(part).fileName(), part, type->second);
        if (!hub.writefile()) {
            std::fprintf(stderr, "sdfsave: structure %d cannot be written to %s\n", k, qPrintable(part));
            QFile::remove(part);
            return 1;
        }
    }
    QFile::remove(out);
    if (!QFile::rename(part, out)) {
        std::fprintf(stderr, "sdfsave: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%d structures written to %s\n", n, argv[2]);
    return 0;
}
