#pragma once
// What the driver keeps while the plain hydrogens are out of the store for an
// OPLS-UA calculation.

#include "compute/compute.h"
#include "model/atom.h"
#include "model/fix.h"

#include <memory>
#include <vector>

struct Compute::UnitedAtoms {
    Atom::Snapshot before;          // the store as the calculation found it
    std::vector<int> kept;          // present index -> index before
    std::vector<int> to;            // index before -> present index, -1 for an atom taken out
    std::unique_ptr<Fixed> fixed;   // the user's restraints, renumbered for the calculation
    Fixed* user_fixed = nullptr;
};
