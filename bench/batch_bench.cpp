// Batch runs: "Convert File Format" of a multi-structure SDF file to Mol2, and
// "Minimize" under MMFF94 of every structure of an SDF file, each through
// Compute::do_batch as the Compute menu runs it (no summary file). Prints the
// wall time and the time per structure; bench/batch_compare.py runs Open
// Babel's conversion and RDKit's MMFF94 minimisation of the same files beside
// it.
//
//   batch_bench convert in.sdf out.mol2
//   batch_bench minimize in.sdf out.sdf

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 || (std::strcmp(argv[1], "convert") != 0 && std::strcmp(argv[1], "minimize") != 0)) {
        std::fprintf(stderr, "usage: batch_bench convert|minimize in.sdf out\n");
        return 2;
    }
    const bool minimise = std::strcmp(argv[1], "minimize") == 0;
    ForceField ff;
    Parameters params{&ff};
    Atom atom{&params, &ff};
    Fixed fixed;
    Compute compute{&atom, &ff, &params, &fixed, nullptr, nullptr};
    Finfo hub{&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr};
    compute.set_file_info(&hub);
    load_startup_parameters(&ff, &params, QCoreApplication::applicationDirPath().toStdString());
    compute.set_output_level(false);
    const QString in = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    const int outType = out.endsWith(QLatin1String(".mol2")) ? 5 : 2;

    const auto t0 = std::chrono::steady_clock::now();
    hub.set_read_file(QFileInfo(in).fileName(), in, 2);
    hub.check_numstr();
    hub.set_write_file(QFileInfo(out).fileName(), out, outType);
    hub.set_append(false);
    compute.set_batch_file(false);
    compute.set_batch_min(minimise);
    compute.set_batch_format(!minimise);
    compute.do_batch();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const int n = compute.get_batch_done();
    std::printf("%s %d structures %.3f s %.3f ms per structure\n", argv[1], n, s,
                n > 0 ? 1000.0 * s / n : 0.0);
    return 0;
}
