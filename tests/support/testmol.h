#pragma once
// Building test molecules in the structure store.
//
// A molecule is a plain table (testmol::Mol) of atoms (element symbol,
// coordinates in Angstrom, integer formal charge) and bonds (0-based atom rows
// and an order: 1, 2, 3, or 9 for a coordinate bond). Tables are written
// inline in tests or read from a MOL/SDF record (V2000, the first record of a
// text) by a small parser of its own; the committed fixtures live in
// tests/data/perception/<name>.mol.
//
//   StoreFixture s;                                   // store_fixture.h
//   testmol::Mol m = testmol::load_mol("benzene");    // or {{atoms}, {bonds}}
//   int first = testmol::add_to_store(*s.atom, m);    // index of atom row 0
//   s.atom->typer->type();
//   testmol::Types t = testmol::types(*s.atom, first); // {TKF, MM3, MMFF94, OPLSAA, OPLSUA}
//
// add_to_store appends after the atoms already in the store, in row order, in
// a newly opened molecule. An atom with a non-zero charge that the typer's
// charge rule knows (AtomTyper::get_charge_type) is made by its charged TKF
// type and gets that MMFF94 type, as the SDF reader does; any other atom is
// made by symbol. Coordinate bonds are entered in the store's coordinate-bond
// list before they are bonded. The bond lists are rebuilt at the end; nothing
// is typed.

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

class Atom;

namespace testmol {

struct AtomRow {
    std::string symbol;
    double x = 0.0, y = 0.0, z = 0.0;
    int charge = 0;
};

struct BondRow {
    int a = 0, b = 0;  // 0-based rows of Mol::atoms
    int order = 1;
};

struct Mol {
    std::vector<AtomRow> atoms;
    std::vector<BondRow> bonds;
    std::string title{};
};

// The five types of one atom, in the order TKF, MM3, MMFF94, OPLSAA, OPLSUA.
using Types = std::array<int, 5>;

// Parses the first record of a V2000 MOL/SDF text: header, counts line, atom
// and bond blocks and "M  CHG" lines (which override the atom block's charge
// codes). Throws std::runtime_error naming the bad line.
Mol parse_mol(const std::string& text);
// Reads tests/data/perception/<name>.mol; throws when it cannot be read.
Mol load_mol(const std::string& name);
// The same molecule with atom row i moved to row perm[i] (perm a permutation
// of 0 .. n-1); bonds are renumbered and listed in the same order.
Mol renumbered(const Mol& mol, const std::vector<int>& perm);
// A reproducible permutation of 0 .. n-1.
std::vector<int> shuffled(int n, unsigned seed);

// Appends the molecule to the store; returns the store index of row 0.
int add_to_store(Atom& atom, const Mol& mol);

Types types(const Atom& atom, int ia);
std::string to_string(const Types& t);  // "(1, 1, 1, 1, 2)"

}  // namespace testmol
