#pragma once
// What the search dialogs offer: the rotatable bonds and the searchable rings
// of the structure in the store, and the values a ring slot starts with.

#include "model/zinta.h"

#include <vector>

class Atom;

namespace ctkfselect {

// Candidate rotatable bonds {ia, ib, 60} with ia < ib: single bonds (and
// double bonds when `alkenes`) outside rings between atoms with more than one
// attachment, neither end a methyl-like group of three hydrogens, amide
// bonds (TKF types 3 and 9) only when `amides`.
std::vector<TRIPLE> find_bonds(Atom* atom, bool amides, bool alkenes);

// Whether ia and ib lie together in one ring of the store's ring list.
bool in_one_ring(Atom* atom, int ia, int ib);

// Rings of 6 atoms (not aromatic) or more with at most two branch atoms, in
// the order of the store's ring list (rebuilt first).
std::vector<std::vector<int>> find_searchable_rings(Atom* atom);

// The closure distance (A) and ring resolution (degrees) a ring slot of n
// atoms starts with.
double closure_distance(int n);
int ring_resolution(int n);

// The torsions about the ring bonds a0-a1 .. a(n-3)-a(n-2).
std::vector<QUAD> ring_torsions(const std::vector<int>& ring);

}  // namespace ctkfselect
