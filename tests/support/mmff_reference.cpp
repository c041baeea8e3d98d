#include "support/mmff_reference.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef ZIN_TEST_DATA
#define ZIN_TEST_DATA "tests/data"
#endif

namespace mmffref {

namespace {
std::string read_all(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

std::vector<Reference> load(const std::string& stem)
{
    const std::string base = std::string(ZIN_TEST_DATA) + "/compute/" + stem;
    std::vector<Reference> refs;
    std::istringstream ref(read_all(base + ".ref"));
    for (std::string line; std::getline(ref, line);) {
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key) || key[0] == '#')
            continue;
        if (key == "mol") {
            Reference r;
            int within = 0;
            ls >> r.name >> r.natoms >> within;
            r.within10 = within != 0;
            refs.push_back(r);
            continue;
        }
        if (refs.empty())
            throw std::runtime_error("reference line before the first molecule: " + line);
        Reference& r = refs.back();
        if (key == "types") {
            for (int t; ls >> t;)
                r.types.push_back(t);
        } else if (key == "charges") {
            for (double q; ls >> q;)
                r.charges.push_back(q);
        } else if (key == "energy") {
            for (double& e : r.energy)
                ls >> e;
        } else if (key == "min") {
            ls >> r.min_energy;
        }
    }

    const std::string sdf = read_all(base + ".sdf");
    std::size_t pos = 0;
    for (Reference& r : refs) {
        const std::size_t end = sdf.find("$$$$", pos);
        if (end == std::string::npos)
            throw std::runtime_error(base + ".sdf has fewer records than the reference");
        r.mol = testmol::parse_mol(sdf.substr(pos, end - pos));
        if (static_cast<int>(r.mol.atoms.size()) != r.natoms || r.mol.title != r.name)
            throw std::runtime_error("record " + r.mol.title + " does not match " + r.name);
        pos = sdf.find('\n', end);
        pos = pos == std::string::npos ? sdf.size() : pos + 1;
    }
    return refs;
}

}  // namespace mmffref
