#pragma once
// Molecules of the building tests: tests/data/build/<name>.mol, else the
// perception fixtures.

#include "support/testmol.h"

#include <fstream>
#include <sstream>

inline testmol::Mol build_mol(const std::string& name)
{
    std::ifstream f(std::string(ZIN_TEST_DATA) + "/build/" + name + ".mol");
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
