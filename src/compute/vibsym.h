#pragma once
// Symmetry species of normal modes: the Mulliken labels that
// Compute::assign_vibsym returns by index.

#include <array>
#include <string>

// The 46 species names; assign_vibsym's index points into it.
extern const std::array<const char*, 46> symname;

// The index of a species name in symname (-1 when it is not there).
int symname_index(const std::string& name);
