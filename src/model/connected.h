#pragma once
// The molecules of a structure as its bonds join them, whatever molecule
// numbers the store gives its atoms: the ions of a salt read as one record
// are molecules of their own.

#include <vector>

class Atom;

namespace connected {

struct Molecules {
    int count = 0;
    // Per atom: its molecule, numbered from 0 in the order of each molecule's
    // lowest atom; -1 for a hole left by a deletion.
    std::vector<int> of;
};

// Over every neighbour slot, coordination bonds included.
Molecules molecules(const Atom& atom);

}  // namespace connected
