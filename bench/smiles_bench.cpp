// Times the SMILES writer on the protein 2FVD (2,501 heavy atoms) and the
// SMILES reader with its hydrogens, embedding and clean-up on drug-sized
// molecules, each through the file hub, and prints the time per run and the
// reads whose configurations came out wrong: a centre whose neighbours do not
// turn the written way, or a double bond more than 30 degrees from cis or
// trans. A fourth argument, a SMILES file, is read line by line once and
// timed as a whole and line by line (the median line); a fifth names a file
// that gets each line's seconds, one a line. bench/rdkit_smiles.py times
// RDKit on the same inputs (MolToSmiles; MolFromSmiles, AddHs,
// EmbedMolecule and MMFF94 optimisation).
//
//   smiles_bench [write runs] [read runs] [kept .smi] [set .smi] [times]
//   (default 20 and 20; no runs, no timing of that part)

#include "formats/files.h"
#include "formats/read_smiles.h"

#include <Eigen/Geometry>
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The drug-sized molecules, as bench/rdkit_smiles.py has them.
const char* kDrugs[] = {
    "CCCc1nn(C)c2c(=O)[nH]c(-c3cc(S(=O)(=O)N4CCN(C)CC4)ccc3OCC)nc12 sildenafil",
    "CC(C)c1c(C(=O)Nc2ccccc2)c(-c2ccccc2)c(-c2ccc(F)cc2)n1CC[C@@H](O)C[C@@H](O)CC(=O)O "
    "atorvastatin",
    "CN1CC[C@]23c4c5ccc(O)c4O[C@H]2[C@@H](O)C=C[C@H]3[C@H]1C5 morphine",
    "COc1ccc2nccc([C@@H](O)[C@@H]3C[C@@H]4CCN3C[C@@H]4C=C)c2c1 quinine",
    "CC(C)CCC[C@@H](C)[C@H]1CC[C@H]2[C@@H]3CC=C4C[C@@H](O)CC[C@]4(C)[C@H]3CC[C@]12C "
    "cholesterol",
};

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The written centres and double bonds of the last read that the store's
// coordinates do not have.
int wrong_configurations(const Atom& atom, const ReadSmiles& r)
{
    int wrong = 0;
    for (const ReadSmiles::Chiral& c : r.chiral_records()) {
        const int n[4] = {c.nbr.ia, c.nbr.ib, c.nbr.ic, c.nbr.id};
        auto v = [&](int i) -> Atom::Vec3 { return atom.get_coord(n[i]) - atom.get_coord(c.centre); };
        const int view[4][3] = {{1, 2, 3}, {0, 3, 2}, {3, 0, 1}, {2, 1, 0}};
        bool ok = true;
        for (const auto& t : view)
            ok = ok && v(t[0]).dot(v(t[1]).cross(v(t[2]))) * c.sense > 0.0;
        wrong += ok ? 0 : 1;
    }
    for (const STEREO& s : r.stereo_records()) {
        const double d = std::fabs(atom.dihdrl(s.ia, s.ib, s.ic, s.id));
        wrong += (s.stereo == 2 ? d > 30.0 : d < 150.0) ? 1 : 0;
    }
    return wrong;
}

}  // namespace

int main(int argc, char** argv)
{
    const int writes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int reads = argc > 2 ? std::atoi(argv[2]) : 20;
    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    fixed.init_fixed();
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    QTemporaryDir dir;

    const std::string pdb = std::string(ZIN_TEST_DATA) + "/formats/2FVD.pdb";
    hub.set_read_file("2FVD.pdb", QString::fromStdString(pdb), 4);
    if (!hub.readfile(1)) {
        std::fprintf(stderr, "smiles_bench: 2FVD.pdb cannot be read\n");
        return 1;
    }
    int heavy = 0;
    for (int i = 0; i < atom.get_natom(); ++i)
        heavy += atom.get_atomnum(i) > 1 ? 1 : 0;
    // A third argument keeps the written line in that file.
    const QString out = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.path() + "/protein.smi";
    hub.set_write_file("protein.smi", out, 6);
    hub.set_append(false);
    double best = 1e9, total = 0;
    for (int k = 0; k < writes; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!hub.writefile())
            return 1;
        const double s = seconds_since(t0);
        best = std::min(best, s);
        total += s;
    }
    if (writes > 0)
        std::printf("smiles_bench: write 2FVD (%d heavy atoms): %.4f s per write (best %.4f s)\n",
                    heavy, total / writes, best);

    const std::string smi = (dir.path() + "/drugs.smi").toStdString();
    {
        std::ofstream f(smi);
        for (const char* d : kDrugs)
            f << d << '\n';
    }
    hub.set_read_file("drugs.smi", QString::fromStdString(smi), 6);
    for (size_t m = 0; reads > 0 && m < sizeof kDrugs / sizeof kDrugs[0]; ++m) {
        double sum = 0;
        int natom = 0;
        int missed = 0, named = 0;
        std::srand(1);
        const std::string line = kDrugs[m];
        for (int k = 0; k < reads; ++k) {
            hub.clear_atom_data();
            const auto t0 = std::chrono::steady_clock::now();
            if (!hub.readfile(static_cast<int>(m) + 1))
                return 1;
            sum += seconds_since(t0);
            natom = atom.get_natom();
            // The same line read again by the reader itself, for its records
            // and messages (the hub keeps neither).
            hub.clear_atom_data();
            std::srand(1 + k);
            ReadSmiles r(&atom, &params, line);
            if (wrong_configurations(atom, r) > 0) {
                ++missed;
                named += r.messages().empty() ? 0 : 1;
            }
        }
        const std::string name = line.substr(line.rfind(' ') + 1);
        std::printf("smiles_bench: read, embed and clean up %s (%d atoms): %.4f s per read; "
                    "configurations missed in %d of %d reads (%d named in a message)\n",
                    name.c_str(), natom, sum / reads, missed, reads, named);
    }
    if (argc > 4) {
        // A whole SMILES file, each line once.
        std::ifstream in(argv[4]);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            if (!l.empty())
                lines.push_back(l);
        int missed = 0, failed = 0, natoms = 0;
        double sum = 0;
        std::vector<double> each;
        // FNV-1a over the bits of every coordinate made: a build that moves
        // any atom in any digit prints another digest.
        std::uint64_t digest = 1469598103934665603ull;
        auto mix = [&digest](double v) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 8; ++b) {
                digest ^= (bits >> (8 * b)) & 0xffu;
                digest *= 1099511628211ull;
            }
        };
        std::srand(1);
        for (const std::string& l : lines) {
            hub.clear_atom_data();
            const auto t0 = std::chrono::steady_clock::now();
            ReadSmiles r(&atom, &params, l);
            each.push_back(seconds_since(t0));
            sum += each.back();
            for (int i = 0; i < atom.get_natom(); ++i) {
                mix(atom.get_x(i));
                mix(atom.get_y(i));
                mix(atom.get_z(i));
            }
            failed += r.ok() ? 0 : 1;
            // The records number the last fragment's atoms from its first.
            const bool one = l.substr(0, l.find_first_of(" \t")).find('.') == std::string::npos;
            missed += r.ok() && one && wrong_configurations(atom, r) > 0 ? 1 : 0;
            natoms += atom.get_natom();
        }
        if (argc > 5) {
            std::ofstream times(argv[5]);
            for (double t : each)
                times << t << '\n';
        }
        std::vector<double> sorted = each;
        std::sort(sorted.begin(), sorted.end());
        const size_t h = sorted.size() / 2;
        const double median = sorted.empty() ? 0.0
            : sorted.size() % 2 ? sorted[h]
                                : 0.5 * (sorted[h - 1] + sorted[h]);
        std::printf("smiles_bench: read, embed and clean up %zu lines of %s (%d atoms): %.3f s in "
                    "all, %.4f s per line, median %.4f s; %d not read, %d with a configuration "
                    "missed\n",
                    lines.size(), argv[4], natoms, sum, sum / std::max<size_t>(1, lines.size()),
                    median, failed, missed);
        std::printf("smiles_bench: coordinates digest %016llx\n",
                    static_cast<unsigned long long>(digest));
    }
    return 0;
}
