// Reads a protein file of about 100,000 atoms through the file hub's whole
// read pipeline (reader, bond perception, close-contact check, typing, bond
// lists, view box) and prints how long each run took.
//
//   read_pdb_bench [copies [file]]   (default 40 copies of the kinase 2FVD;
//   with a file name the structure is written there and kept, for reading
//   it with other programs)
//   read_pdb_bench --entry file       (that file as it is)
//   read_pdb_bench --loop N file ...  (each file read N times in this one
//   process, as File Open reads it after the structure on screen is
//   discarded; prints the median and the range of the warm reads, those
//   after the first, in CPU ms)
//   read_pdb_bench --dump file        (one read; every atom's element, five
//   types, charges, bonds, coordinates, residues and chains, to compare
//   two builds' results; the messages go to standard error)

#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "perception/atomType.h"

#include <QFile>
#include <sys/resource.h>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Every file read `rounds` times into one store, each read after the store
// is emptied as a discarded structure is.
int loop(int rounds, char** files, int nfiles)
{
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    int status = 0;
    for (int f = 0; f < nfiles; ++f) {
        const QString path = QString::fromLocal8Bit(files[f]);
        hub.set_read_file(QStringLiteral("entry.pdb"), path, 4);
        std::vector<double> ms;
        bool ok = true;
        for (int r = 0; r < rounds; ++r) {
            const double t0 = cpu_ms();
            atom.init();
            atom.clear_data();
            fixed.init_fixed();
            ok = hub.readfile(1) && ok;
            ms.push_back(cpu_ms() - t0);
        }
        const double first = ms.front();
        std::vector<double> warm(ms.begin() + (ms.size() > 1 ? 1 : 0), ms.end());
        std::sort(warm.begin(), warm.end());
        std::printf("loop: %s | %d atoms, %d bonds%s | first %.3f ms | warm median %.3f ms "
                    "(%.3f to %.3f, %zu reads)\n",
                    files[f], atom.get_natom(), atom.get_nbond(), ok ? "" : ", with problems", first,
                    warm[warm.size() / 2], warm.front(), warm.back(), warm.size());
        std::fflush(stdout);
        if (!ok)
            status = 1;
    }
    return status;
}

int dump(const char* file)
{
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    hub.set_read_file(QStringLiteral("entry.pdb"), QString::fromLocal8Bit(file), 4);
    const bool ok = hub.readfile(1);
    std::printf("%s %d atoms %d bonds %s\n", file, atom.get_natom(), atom.get_nbond(),
                ok ? "ok" : "problems");
    for (int i = 0; i < atom.get_natom(); ++i) {
        std::printf("%d z %d types %d %d %d %d %d %d flags %x formal %d charge %.6f |", i,
                    atom.get_atomnum(i), atom.get_type(i), atom.get_tkf_type(i), atom.get_mm3_type(i),
                    atom.get_mmff_type(i), atom.get_opls_type(i), atom.get_oplsua_type(i),
                    atom.get_flags(i), atom.get_formal_charge(i), atom.get_charge(i));
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom.get_iat(i, s) >= 0)
                std::printf(" %d:%d", atom.get_iat(i, s), atom.get_bo(i, s));
        std::printf(" | %.17g %.17g %.17g | %s %d\n", atom.get_x(i), atom.get_y(i), atom.get_z(i),
                    atom.get_residue_name(i).c_str(), atom.get_residue_number(i));
    }
    std::printf("residues %d chains %d calpha %d\n", atom.get_nresidue(), atom.get_nchain(),
                atom.get_ncalpha());
    for (int c = 0; c < atom.get_nchain(); ++c)
        std::printf("chain %d: %d to %d\n", c, atom.get_chain_start(c), atom.get_chain_end(c));
    std::printf("box %.17g %.17g %.17g\n", atom.get_xmin(), atom.get_xmax(), atom.get_xrange());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 3 && std::string(argv[1]) == "--loop")
        return loop(std::max(2, std::atoi(argv[2])), argv + 3, argc - 3);
    if (argc > 2 && std::string(argv[1]) == "--dump")
        return dump(argv[2]);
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
