// Times the SMILES writer on the protein 2FVD (2,501 heavy atoms) and the
// SMILES reader with its embedding on drug-sized molecules, each through the
// file hub, and prints the time per run. bench/rdkit_smiles.py times RDKit on
// the same inputs (MolToSmiles; MolFromSmiles, AddHs and EmbedMolecule).
//
//   smiles_bench [write runs] [read runs] [kept .smi]   (default 20 and 20)

#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    std::printf("smiles_bench: write 2FVD (%d heavy atoms): %.4f s per write (best %.4f s)\n", heavy,
                total / writes, best);

    const std::string smi = (dir.path() + "/drugs.smi").toStdString();
    {
        std::ofstream f(smi);
        for (const char* d : kDrugs)
            f << d << '\n';
    }
    hub.set_read_file("drugs.smi", QString::fromStdString(smi), 6);
    for (size_t m = 0; m < sizeof kDrugs / sizeof kDrugs[0]; ++m) {
        double sum = 0;
        int natom = 0;
        std::srand(1);
        for (int k = 0; k < reads; ++k) {
            hub.clear_atom_data();
            const auto t0 = std::chrono::steady_clock::now();
            if (!hub.readfile(static_cast<int>(m) + 1))
                return 1;
            sum += seconds_since(t0);
            natom = atom.get_natom();
        }
        const std::string name = std::string(kDrugs[m]).substr(std::string(kDrugs[m]).rfind(' ') + 1);
        std::printf("smiles_bench: read and embed %s (%d atoms): %.4f s per read\n", name.c_str(),
                    natom, sum / reads);
    }
    return 0;
}
