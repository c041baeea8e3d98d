#pragma once
// The SMILES writer: the whole store as one canonical line.
//
// Atoms in use (every atom but hydrogens, lone pairs and holes) are ranked by
// an iterative invariant refinement: the first invariant is built from the
// heavy and hydrogen neighbour counts, the atomic number, the ligand count of
// the atom type and the formal charge; each round splits equal ranks by the
// sorted ranks and bond orders of the neighbours, compared exactly, and ties
// that stay are broken at the lowest rank. A depth-first walk from the
// lowest-ranked atom writes every fragment (joined by "."), branches lowest
// rank first, ring closures numbered from the lowest free number (a number
// is used again once its ring has closed, "%nn" only while more than nine
// rings are open), bonds with the store's Kekulé orders, upper-case atoms,
// bracket atoms with their hydrogen count and charge, tetrahedral marks and
// double-bond marks from the 3D coordinates (the hydrogen of an =NH end is
// written as an atom, so that its bond keeps its configuration). The title
// follows after one blank. The store is not changed.

#include <string>
#include <vector>

class Atom;
class Parameters;

class WriteSmiles {
public:
    // One position of the walk.
    struct smi_atom {
        int num = -1;           // the atom written here
        int parent = -1;        // the atom it is bonded to before it (-1 starts a fragment)
        std::vector<int> ring;  // ring-closure partners, in the order written
        std::vector<int> children;  // following neighbours, in the order written
    };

    WriteSmiles(std::vector<int> use, Atom* inA, Parameters* inP);

    // 1 and the line (without the title) in `out`, or 0 when the walk fails
    // (the reason in `why`).
    int new_smiles(std::string& out, std::string& why);

    // The final ranks (from 1, all distinct; 0 for atoms not in use) of the
    // last new_smiles, and the symmetry classes before ties were broken.
    const std::vector<int>& ranks() const { return rank; }
    const std::vector<int>& classes() const { return symclass; }

private:
    struct Nbr {
        int atom, order;
    };
    void neighbours();
    void canonical_ranks();
    bool hydrogen_ends();
    int refine(std::vector<int>& r) const;
    bool walk(std::string& why);
    void double_bond_marks();
    void first_marks_up();
    std::string atom_text(int p) const;
    int formal_charge(int ia) const;
    int bond_mark(int from, int to) const;

    Atom* atom;
    Parameters* params;
    std::vector<int> use;
    std::vector<std::vector<Nbr>> nbr;  // in-use neighbours of each atom
    std::vector<int> nhyd;              // hydrogen neighbours of each atom
    std::vector<int> rank, symclass;
    std::vector<smi_atom> atomdata;
    std::vector<int> neworder;  // walk position of each atom (-1 none)
    // / and \ marks: bond (lower, higher atom) -> mark written from `lower`.
    std::vector<std::vector<std::pair<int, int>>> marks;
};
