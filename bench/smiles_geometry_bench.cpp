// Reads every line of a SMILES file through the file hub (hydrogens,
// embedding and clean-up, no minimisation) and writes the structures as one
// SDF file, one record per line in line order; a line that cannot be read
// gets a record without atoms titled "unread". bench/smiles_geometry.py
// compares the records with RDKit's ETKDG + MMFF94 geometry.
//
//   smiles_geometry_bench input.smi output.sdf [seed]

#include "formats/files.h"

#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: smiles_geometry_bench input.smi output.sdf [seed]\n");
        return 2;
    }
    const int seed = argc > 3 ? std::atoi(argv[3]) : 1;
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    fixed.init_fixed();
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);

    int lines = 0;
    {
        std::ifstream in(argv[1]);
        for (std::string l; std::getline(in, l);)
            ++lines;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    std::remove(argv[2]);
    int unread = 0;
    double seconds = 0;
    for (int k = 1; k <= lines; ++k) {
        hub.clear_atom_data();
        fixed.init_fixed();
        std::srand(seed + k);
        hub.set_read_file("input.smi", QString::fromLocal8Bit(argv[1]), ftype::SMILES);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = hub.readfile(k) && atom.get_natom() > 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (ok) {
            hub.set_write_file("output.sdf", out, ftype::SDF);
            hub.set_append(true);
            if (hub.writefile())
                continue;
        }
        ++unread;
        std::ofstream f(argv[2], std::ios::app);
        f << "unread\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n";
    }
    std::printf("smiles_geometry_bench: %d lines, %d unread, %.3f s reading\n", lines, unread,
                seconds);
    return 0;
}
