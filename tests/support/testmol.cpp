#include "support/testmol.h"

#include "model/atom.h"
#include "model/coordbonds.h"
#include "perception/atomType.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>

#ifndef ZIN_TEST_DATA
#define ZIN_TEST_DATA "tests/data"
#endif

namespace testmol {

namespace {

int field(const std::string& line, std::size_t from, std::size_t width, int lineNo)
{
    if (line.size() < from + width)
        throw std::runtime_error("mol line " + std::to_string(lineNo) + " too short: " + line);
    try {
        return std::stoi(line.substr(from, width));
    } catch (const std::exception&) {
        throw std::runtime_error("mol line " + std::to_string(lineNo) + " bad number: " + line);
    }
}

}  // namespace

Mol parse_mol(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    if (lines.size() < 4)
        throw std::runtime_error("mol text has no counts line");
    Mol mol;
    mol.title = lines[0];
    const int natoms = field(lines[3], 0, 3, 4);
    const int nbonds = field(lines[3], 3, 3, 4);
    if (natoms < 0 || nbonds < 0 || lines.size() < 4u + natoms + nbonds)
        throw std::runtime_error("mol text shorter than its counts line says");
    std::size_t ln = 4;
    for (int i = 0; i < natoms; ++i, ++ln) {
        std::istringstream ls(lines[ln]);
        AtomRow a;
        int massDiff = 0, code = 0;
        if (!(ls >> a.x >> a.y >> a.z >> a.symbol))
            throw std::runtime_error("bad atom line " + std::to_string(ln + 1) + ": " + lines[ln]);
        ls >> massDiff >> code;
        a.charge = (code == 0 || code == 4) ? 0 : 4 - code;
        mol.atoms.push_back(a);
    }
    for (int i = 0; i < nbonds; ++i, ++ln) {
        const int lineNo = static_cast<int>(ln) + 1;
        BondRow b{field(lines[ln], 0, 3, lineNo) - 1, field(lines[ln], 3, 3, lineNo) - 1,
                  field(lines[ln], 6, 3, lineNo)};
        if (b.a < 0 || b.a >= natoms || b.b < 0 || b.b >= natoms)
            throw std::runtime_error("bond to no atom in line " + std::to_string(lineNo));
        mol.bonds.push_back(b);
    }
    for (; ln < lines.size(); ++ln) {
        const std::string& l = lines[ln];
        if (l.rfind("M  END", 0) == 0 || l.rfind("$$$$", 0) == 0)
            break;
        if (l.rfind("M  CHG", 0) != 0)
            continue;
        std::istringstream ls(l.substr(6));
        int n = 0;
        ls >> n;
        for (int k = 0; k < n; ++k) {
            int ia = 0, q = 0;
            if (!(ls >> ia >> q) || ia < 1 || ia > natoms)
                throw std::runtime_error("bad charge line " + std::to_string(ln + 1) + ": " + l);
            mol.atoms[ia - 1].charge = q;
        }
    }
    return mol;
}

Mol load_mol(const std::string& name)
{
    const std::string path = std::string(ZIN_TEST_DATA) + "/perception/" + name + ".mol";
    std::ifstream f(path);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return parse_mol(ss.str());
}

Mol renumbered(const Mol& mol, const std::vector<int>& perm)
{
    Mol out;
    out.title = mol.title;
    out.atoms.resize(mol.atoms.size());
    for (std::size_t i = 0; i < mol.atoms.size(); ++i)
        out.atoms[perm[i]] = mol.atoms[i];
    for (const BondRow& b : mol.bonds)
        out.bonds.push_back({perm[b.a], perm[b.b], b.order});
    return out;
}

std::vector<int> shuffled(int n, unsigned seed)
{
    std::vector<int> p(n);
    std::iota(p.begin(), p.end(), 0);
    std::mt19937 rng(seed);
    std::shuffle(p.begin(), p.end(), rng);
    return p;
}

int add_to_store(Atom& atom, const Mol& mol)
{
    const int base = atom.get_natom();
    atom.increment_molecule();
    for (const AtomRow& a : mol.atoms) {
        int tkf = -1, mmff = -1;
        const int before = atom.get_natom();
        if (a.charge != 0 && atom.typer->get_charge_type(a.symbol, a.charge, tkf, mmff)) {
            atom.make_typed_atom(tkf, 1, a.x, a.y, a.z, a.symbol);
            atom.set_mmff_type(before, mmff);
        } else {
            atom.make_atom(a.symbol, a.x, a.y, a.z);
            const int ion = AtomTyper::mmff_ion_type(a.symbol, a.charge);
            if (ion > 0 && atom.get_natom() > before)
                atom.set_mmff_type(before, ion);
        }
        if (atom.get_natom() == before)
            throw std::runtime_error("the store made no atom for symbol " + a.symbol);
    }
    for (const BondRow& b : mol.bonds) {
        if (b.order == 9)
            atom.cbonds->make_new_coord_bond(base + b.a, base + b.b);
        atom.make_bond(base + b.a, base + b.b, b.order);
    }
    atom.generate_bonds();
    return base;
}

Types types(const Atom& atom, int ia)
{
    return {atom.get_tkf_type(ia), atom.get_mm3_type(ia), atom.get_mmff_type(ia),
            atom.get_opls_type(ia), atom.get_oplsua_type(ia)};
}

std::string to_string(const Types& t)
{
    std::ostringstream o;
    o << "(" << t[0] << ", " << t[1] << ", " << t[2] << ", " << t[3] << ", " << t[4] << ")";
    return o.str();
}

}  // namespace testmol
