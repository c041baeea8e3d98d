#pragma once
// Molecules of the building tests: tests/data/builder/<name>.mol, else the
// perception fixtures.

#include "support/testmol.h"

#include <fstream>
#include <sstream>

inline testmol::Mol build_mol(const std::string& name)
{
    std::ifstream f(std::string(ZIN_TEST_DATA) + "/builder/" + name + ".mol");
    if (!f)
        return testmol::load_mol(name);
    std::stringstream ss;
    ss << f.rdbuf();
    return testmol::parse_mol(ss.str());
}

#include "params/startup.h"
#include "support/store_fixture.h"

// A store with the five parameter files of the program read, as the main
// window reads them (the tests run beside the program's data).
struct ParamStore : StoreFixture {
    ParamStore() { load_startup_parameters(ff.get(), params.get(), "."); }
};

#include "model/atom.h"

#include <QProcess>
#include <QStringList>

#include <array>
#include <cstdio>

// A V2000 MOL block of the store's atoms and bonds (orders as stored); with
// `charges`, the anionic oxygens (TKF type 42) carry a charge of -1.
inline std::string store_molblock(const Atom& at, bool charges = false)
{
    std::string out = "structure\n  zintary\n\n";
    std::vector<std::array<int, 3>> bonds;
    for (int i = 0; i < at.get_natom(); ++i)
        for (int j = 0; j < MAXNEIGHBOURS; ++j)
            if (at.get_iat(i, j) > i)
                bonds.push_back({i + 1, at.get_iat(i, j) + 1, at.get_bo(i, j)});
    char line[128];
    std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", at.get_natom(),
                  int(bonds.size()));
    out += line;
    for (int i = 0; i < at.get_natom(); ++i) {
        std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0\n", at.get_x(i),
                      at.get_y(i), at.get_z(i), at.get_atom_symbol(i).c_str(),
                      charges && at.get_tkf_type(i) == 42 ? 5 : 0);
        out += line;
    }
    for (const auto& b : bonds) {
        std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", b[0], b[1], b[2]);
        out += line;
    }
    return out + "M  END\n";
}

// Runs a Python script that imports RDKit, with `input` on its standard
// input and `args` after it; its trimmed output, or empty when RDKit cannot
// be run.
inline QString run_rdkit(const QString& script, const std::string& input = std::string(),
                         const QStringList& args = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted(10000))
        return QString();
    p.write(input.c_str());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// RDKit's canonical SMILES (hydrogens removed) of a MOL block, with the
// stereochemistry from its 3D coordinates; of a SMILES when `smiles`.
inline QString rdkit_canonical(const std::string& molOrSmiles, bool smiles = false)
{
    if (smiles)
        return run_rdkit(QStringLiteral("import sys\nfrom rdkit import Chem\n"
                                        "print(Chem.MolToSmiles(Chem.MolFromSmiles(sys.argv[1])))"),
                         std::string(), {QString::fromStdString(molOrSmiles)});
    return run_rdkit(QStringLiteral("import sys\nfrom rdkit import Chem\n"
                                    "m = Chem.MolFromMolBlock(sys.stdin.read(), removeHs=False)\n"
                                    "Chem.AssignStereochemistryFrom3D(m)\n"
                                    "print(Chem.MolToSmiles(Chem.RemoveHs(m)))\n"),
                     molOrSmiles);
}
