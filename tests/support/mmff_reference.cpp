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

std::vector<Reference> load(const std::string& stem, const std::string& sdf_stem)
{
    const std::string dir = std::string(ZIN_TEST_DATA) + "/compute/";
    const std::string base = dir + stem;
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

    const std::vector<testmol::Mol> mols = read_sdf(sdf_stem.empty() ? stem : sdf_stem);
    if (mols.size() < refs.size())
        throw std::runtime_error(base + ": fewer records than the reference");
    for (std::size_t k = 0; k < refs.size(); ++k) {
        Reference& r = refs[k];
        r.mol = mols[k];
        if (static_cast<int>(r.mol.atoms.size()) != r.natoms || r.mol.title != r.name)
            throw std::runtime_error("record " + r.mol.title + " does not match " + r.name);
    }
    return refs;
}

std::vector<testmol::Mol> read_sdf(const std::string& stem)
{
    const std::string sdf = read_all(std::string(ZIN_TEST_DATA) + "/compute/" + stem + ".sdf");
    std::vector<testmol::Mol> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = sdf.find("$$$$", pos);
        if (end == std::string::npos)
            break;
        out.push_back(testmol::parse_mol(sdf.substr(pos, end - pos)));
        pos = sdf.find('\n', end);
        pos = pos == std::string::npos ? sdf.size() : pos + 1;
    }
    return out;
}

std::vector<RuleRow> read_rule_table(const std::string& stem)
{
    std::istringstream in(read_all(std::string(ZIN_TEST_DATA) + "/compute/" + stem + ".ref"));
    std::vector<RuleRow> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream ls(line);
        for (std::string part; std::getline(ls, part, '|');)
            f.push_back(part);
        if (f.size() != 5)
            throw std::runtime_error("bad rule row: " + line);
        RuleRow r;
        r.name = f[0];
        r.topic = f[1];
        r.smiles = f[2];
        std::istringstream ts(f[3]);
        for (int t; ts >> t;)
            r.types.push_back(t);
        std::istringstream es(f[4]);
        for (double& e : r.energy)
            es >> e;
        rows.push_back(r);
    }
    return rows;
}

}  // namespace mmffref
