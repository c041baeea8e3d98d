#pragma once
// The comparison panel's superposition of two molecules of the store: a
// rotational search that moves the second molecule onto the first, and the
// principal moments of one molecule in its own frame.

#include <vector>

class Atom;

namespace structcompare {

// Centres both atom lists (the first list's mean is taken off every atom not
// in molecule `isub`, the second's off the atoms of `isub`) and turns
// molecule `isub` about the origin to bring sub[k] onto main[k]. Returns the
// distance of each pair afterwards (A).
std::vector<double> fit(Atom* atom, int isub, const std::vector<int>& main,
                        const std::vector<int>& sub);

// The principal moments (ascending, atomic weights, amu A^2 / 6.0228) of the
// listed atoms; the atoms are moved to their centre of mass and turned into
// their principal-axis frame.
void moments(Atom* atom, const std::vector<int>& atoms, double* xi, double* yi, double* zi);

}  // namespace structcompare
