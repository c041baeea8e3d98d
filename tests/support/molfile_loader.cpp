#include "support/molfile_loader.h"

#include "model/atom.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

int load_molfile(Atom& atom, const std::string& relpath)
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/" + relpath);
    if (!in) {
        ADD_FAILURE() << "cannot open " << relpath;
        return -1;
    }
    std::string line;
    for (int i = 0; i < 3; ++i)
        std::getline(in, line);
    std::getline(in, line);
    const int na = std::stoi(line.substr(0, 3));
    const int nb = std::stoi(line.substr(3, 3));
    atom.increment_molecule();
    const int first = atom.get_natom();
    for (int i = 0; i < na; ++i) {
        std::getline(in, line);
        std::istringstream s(line);
        double x, y, z;
        std::string sym;
        s >> x >> y >> z >> sym;
        atom.make_atom(sym, x, y, z);
    }
    for (int i = 0; i < nb; ++i) {
        std::getline(in, line);
        const int a = std::stoi(line.substr(0, 3));
        const int b = std::stoi(line.substr(3, 3));
        const int o = std::stoi(line.substr(6, 3));
        atom.make_bond(first + a - 1, first + b - 1, o);
    }
    atom.generate_bonds();
    return first;
}

std::vector<RefMeasure> load_reference(const std::string& relpath)
{
    std::vector<RefMeasure> out;
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/" + relpath);
    if (!in) {
        ADD_FAILURE() << "cannot open " << relpath;
        return out;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        RefMeasure m;
        s >> m.mol >> m.kind;
        const int n = m.kind == "dist" ? 2 : m.kind == "angle" ? 3 : 4;
        m.atoms.resize(n);
        for (int& a : m.atoms)
            s >> a;
        s >> m.value;
        if (s)
            out.push_back(m);
    }
    return out;
}
