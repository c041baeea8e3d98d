#pragma once
// The user's marks on the structure that the calculations read: a metal centre
// with its electron-count choice, joined to its ligands by coordinate bonds
// (order 9), and the wholesale removal of that metal data again.

#include <vector>

class Atom;

namespace marks {

// The flag bits a metal centre carries for each choice: 0 saturated 18e,
// 1 low spin, 2 high spin, 3 square planar, 4 more than 18 electrons (mask 8,
// the centre mark, included).
int metal_choice_bits(int choice);

// Marks the first atom of `picked` whose TKF type is a metal type (300 and
// above) as a centre with `choice`, joins every picked atom of a non-metal
// type in the current field to it by a coordinate bond (a pair already in the
// coordinate-bond list is not listed again) and, when `charge` is not 0,
// gives the centre that user charge. Returns the centre, or -1 (nothing
// changed) when no picked atom is a metal.
int mark_metal(Atom* atom, const std::vector<int>& picked, int choice, int charge);

// Removes every coordinate bond (from the neighbour slots and the list) and
// the centre marks (masks 8 to 128) of the metals, so that the screen, the
// next calculation and a saved file agree that no metal data is left. User
// charges stay.
void reset_metal_data(Atom* atom);

}  // namespace marks
