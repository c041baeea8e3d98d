// Reads structures of a long multi-structure file through the file hub the
// way the program does: structure 1 right after the file is chosen (the
// file recorded, a new count started, structure 1 read), then the count of
// structures, a jump to structure N, the next and the previous one, and
// the last structure. One line per step with its wall time.
//
//   stream_bench FILE [N]
//
// N is the middle structure when not given. The parameter files are read
// from the folder of the executable (typing needs them).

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
#include <cstdlib>
#include <string>

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: stream_bench FILE.sdf [N]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(file).isReadable()) {
        std::fprintf(stderr, "stream_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    Fixed fixed;
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    load_startup_parameters(&ff, &params, QCoreApplication::applicationDirPath().toStdString());

    auto read = [&](const char* what, int n) {
        atom.init();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = hub.readfile(n);
        std::printf("%-28s structure %8d: %s, %3d atoms, %.4f s\n", what, n,
                    ok ? "read" : "not read", atom.get_natom(), seconds_since(t0));
    };

    auto t0 = std::chrono::steady_clock::now();
    hub.set_read_file(QFileInfo(file).fileName(), file, ftype::SDF);
    hub.check_numstr();
    atom.init();
    const bool first = hub.readfile(1);
    std::printf("%-28s structure %8d: %s, %3d atoms, %.4f s\n", "chosen and read", 1,
                first ? "read" : "not read", atom.get_natom(), seconds_since(t0));

    t0 = std::chrono::steady_clock::now();
    const int count = hub.get_numstr();
    std::printf("%-28s %d structures, %.4f s\n", "count", count, seconds_since(t0));

    const int n = argc > 2 ? std::atoi(argv[2]) : std::max(1, count / 2);
    read("jump", n);
    read("next", n + 1);
    read("previous", n);
    read("last", count);
    read("first again", 1);
    return 0;
}
