// Reads a protein file of about 100,000 atoms through the file hub's whole
// read pipeline (reader, bond perception, close-contact check, typing, bond
// lists, view box) and prints how long each run took.
//
//   read_pdb_bench [copies [file]]   (default 40 copies of the kinase 2FVD;
//   with a file name the structure is written there and kept, for reading
//   it with other programs)
//   read_pdb_bench --entry file       (that file as it is)

#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "perception/atomType.h"

#include <QFile>
#include <sys/resource.h>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const bool entry = argc > 2 && std::string(argv[1]) == "--entry";
    const int copies = entry ? 0 : argc > 1 ? std::atoi(argv[1]) : 40;
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/formats/2FVD.pdb");
    if (!in) {
        std::cerr << "2FVD.pdb not found under " << ZIN_TEST_DATA << "/formats\n";
        return 1;
    }
    std::vector<std::string> atoms;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ATOM", 0) == 0 || line.rfind("HETATM", 0) == 0)
            atoms.push_back(line);

    // Copies side by side on a grid, 60 Å apart, serials running on.
    QTemporaryDir dir;
    const std::string path = argc > 2 ? std::string(argv[2]) : (dir.path() + "/large.pdb").toStdString();
    if (!entry) {
        std::ofstream out(path);
        int serial = 0;
        for (int c = 0; c < copies; ++c) {
            const double dx = 60.0 * (c % 5), dy = 60.0 * ((c / 5) % 5), dz = 60.0 * (c / 25);
            for (const std::string& l : atoms) {
                char buf[128];
                const double x = std::atof(l.substr(30, 8).c_str()) + dx;
                const double y = std::atof(l.substr(38, 8).c_str()) + dy;
                const double z = std::atof(l.substr(46, 8).c_str()) + dz;
                std::snprintf(buf, sizeof buf, "%-6s%5d%s%8.3f%8.3f%8.3f", l.substr(0, 6).c_str(),
                              ++serial % 100000, l.substr(11, 19).c_str(), x, y, z);
                out << buf << (l.size() > 54 ? l.substr(54) : std::string()) << '\n';
            }
            out << "TER\n";
        }
        out << "END\n";
    }

    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    hub.set_read_file("large.pdb", QString::fromStdString(path), 4);

    // CPU time beside the wall time: on a loaded machine the wall time is
    // mostly waiting for a core.
    const auto t0 = std::chrono::steady_clock::now();
    rusage u0{}, u1{};
    getrusage(RUSAGE_SELF, &u0);
    const std::clock_t c0 = std::clock();
    const bool ok = hub.readfile(1);
    const std::clock_t c1 = std::clock();
    getrusage(RUSAGE_SELF, &u1);
    const auto usec = [](const timeval& a, const timeval& b) { return (b.tv_sec - a.tv_sec) * 1e6 + (b.tv_usec - a.tv_usec); };
    const auto t1 = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    std::printf("read_pdb_bench: %d atoms, %d bonds, read %s in %.3f s (CPU %.3f s); user %.1f ms, "
                "system %.1f ms, %ld page faults\n",
                atom.get_natom(), atom.get_nbond(), ok ? "whole" : "with problems", seconds,
                double(c1 - c0) / CLOCKS_PER_SEC, usec(u0.ru_utime, u1.ru_utime) / 1e3,
                usec(u0.ru_stime, u1.ru_stime) / 1e3, u1.ru_minflt - u0.ru_minflt);

    // Where the time goes: the reader alone (with its bond perception) and
    // the close-contact check, each on a fresh store.
    Atom again(&params, &ff);
    again.init();
    Finfo hub2(&again, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    again.increment_molecule();
    const auto r0 = std::chrono::steady_clock::now();
    hub2.read_pdb(path, 1);
    const auto r1 = std::chrono::steady_clock::now();
    again.bump_check();
    const auto r2 = std::chrono::steady_clock::now();
    again.typer->type();
    const auto r3 = std::chrono::steady_clock::now();
    std::printf("read_pdb_bench: reader and bond perception %.2f s, close-contact check %.2f s, "
                "typing %.2f s\n",
                std::chrono::duration<double>(r1 - r0).count(),
                std::chrono::duration<double>(r2 - r1).count(),
                std::chrono::duration<double>(r3 - r2).count());
    return ok ? 0 : 1;
}
