#include "support/molfile_loader.h"

#include "model/atom.h"
#include "support/testmol.h"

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
    std::stringstream text;
    text << in.rdbuf();
    try {
        return testmol::add_to_store(atom, testmol::parse_mol(text.str()));
    } catch (const std::exception& e) {
        ADD_FAILURE() << relpath << ": " << e.what();
        return -1;
    }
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
