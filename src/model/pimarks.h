#pragma once
// The conjugated pi atoms that the automatic marking ("Mark All") marks,
// found without touching the atoms' flags.

#include <vector>

class Atom;

// Of the atoms `pi` (per atom) names pi atoms, those the marking would mark:
// aromatic pi atoms (not TKF type 40) and their pi neighbours, chains of four
// pi atoms, allene centres excepted.
std::vector<char> conjugated_pi(const Atom& atom, const std::vector<char>& pi);
// The same with the pi atoms of the TKF types, whatever the current field
// (none without parameters).
std::vector<char> tkf_conjugated_pi(const Atom& atom);
