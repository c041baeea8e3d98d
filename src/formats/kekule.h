#pragma once
// Bond orders for bonds that a file marks aromatic (SDF order 4, Mol2 "ar"):
// one Kekulé structure per ring system, so that the typing sees alternating
// single and double bonds as it would from a Kekulé file.

#include <vector>

class Atom;

namespace kekule {

struct AromaticBond {
    int a, b;  // store indices; the bond exists in the store with order 1
};

// The usual valence of an element with a formal charge; 0 when the element
// takes no part in a Kekulé structure.
int usual_valence(int atnum, int charge);

// Raises to double the bonds of a perfect alternation where one exists.
// `formalCharge` holds the formal charge of each store atom, or is empty.
// Returns false when some ring system has no Kekulé structure; its bonds
// then get as many double bonds as a greedy pass finds.
bool assign(Atom& atom, const std::vector<AromaticBond>& bonds,
            const std::vector<int>& formalCharge);

}  // namespace kekule
