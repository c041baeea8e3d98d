#pragma once
// A store with the five parameter files read as at start-up (MMFF94 current),
// for the template builders' tests; a molfile of the store for RDKit.

#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "support/store_fixture.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <queue>
#include <fstream>
#include <string>
#include <vector>

struct BuildFixture : StoreFixture {
    BuildFixture() { load_startup_parameters(ff.get(), params.get(), "."); }
};

// The bonded neighbours of atom i.
inline std::vector<int> neighbours(const Atom& a, int i)
{
    std::vector<int> v;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = a.get_iat(i, s);
        if (j >= 0)
            v.push_back(j);
    }
    return v;
}

// Bonds between i and every atom of its molecule (-1 for other molecules),
// counting up to `cap`.
inline std::vector<int> graph_distances(const Atom& a, int from, int cap)
{
    std::vector<int> d(static_cast<size_t>(a.get_natom()), -1);
    std::queue<int> q;
    d[static_cast<size_t>(from)] = 0;
    q.push(from);
    while (!q.empty()) {
        const int i = q.front();
        q.pop();
        if (d[static_cast<size_t>(i)] >= cap)
            continue;
        for (int j : neighbours(a, i))
            if (d[static_cast<size_t>(j)] < 0) {
                d[static_cast<size_t>(j)] = d[static_cast<size_t>(i)] + 1;
                q.push(j);
            }
    }
    return d;
}

// The store's atoms (lone pairs left out) and bonds as a V2000 molfile;
// with `charges`, the formal charge of each store atom in M  CHG lines.
inline void write_store_molfile(const Atom& a, const std::string& path,
                                const std::vector<int>* charges = nullptr)
{
    std::vector<int> to(static_cast<size_t>(a.get_natom()), -1);
    int n = 0;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) >= 1 && a.get_atomnum(i) <= 103)
            to[i] = ++n;
    std::vector<std::string> bonds;
    for (int i = 0; i < a.get_natom(); ++i) {
        if (to[i] < 0)
            continue;
        for (int s = 0; s < 15; ++s) {
            const int j = a.get_iat(i, s);
            if (j <= i || to[j] < 0)
                continue;
            int o = a.get_bo(i, s);
            if (o == 9)
                continue;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%3d%3d%3d  0", to[i], to[j], o);
            bonds.emplace_back(buf);
        }
    }
    std::ofstream out(path);
    out << "store\n  zintary\n\n";
    char buf[128];
    std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", n,
                  static_cast<int>(bonds.size()));
    out << buf;
    for (int i = 0; i < a.get_natom(); ++i) {
        if (to[i] < 0)
            continue;
        std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                      a.get_x(i), a.get_y(i), a.get_z(i), a.get_atom_symbol(i).c_str());
        out << buf;
    }
    for (const std::string& b : bonds)
        out << b << "\n";
    if (charges)
        for (int i = 0; i < a.get_natom(); ++i)
            if (to[i] > 0 && (*charges)[static_cast<size_t>(i)] != 0) {
                std::snprintf(buf, sizeof buf, "M  CHG  1 %3d %3d\n", to[i],
                              (*charges)[static_cast<size_t>(i)]);
                out << buf;
            }
    out << "M  END\n";
}

// Runs tests/builder/<script> with the arguments; its standard output, or
// "ERROR ..." with its error output when it fails.
inline std::string run_rdkit(const std::string& script, const QStringList& args)
{
    QProcess p;
    QStringList all{QString::fromStdString(std::string(ZIN_TEST_DATA) + "/../builder/" + script)};
    all += args;
    p.start(QStringLiteral("/usr/bin/python3"), all);
    if (!p.waitForFinished(120000))
        return "ERROR timeout";
    const std::string out = p.readAllStandardOutput().toStdString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "ERROR " + out + p.readAllStandardError().toStdString();
    return out;
}

// RDKit's canonical isomeric SMILES of the store (stereo from the
// coordinates) and of the reference SMILES, as "store|reference".
inline std::string store_and_reference_smiles(const Atom& a, const std::string& ref)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/store.mol";
    write_store_molfile(a, path);
    std::string out = run_rdkit("rdkit_smiles.py", {QString::fromStdString(path),
                                                     QString::fromStdString(ref)});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
