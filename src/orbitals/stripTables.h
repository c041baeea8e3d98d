#pragma once
// The strip tables of the iso-surface builders (orbitals and the van der
// Waals surface): for each case of a grid cube (bit set for every corner
// below the level), its triangle strips as pairs of corners.
//
// Corners: 0 (0,0,0) 1 (1,0,0) 2 (1,1,0) 3 (0,1,0) 4 (0,0,1) 5 (1,0,1)
// 6 (1,1,1) 7 (0,1,1) as grid offsets (i, j, k); their case bits are 1, 2, 8,
// 4, 16, 32, 128, 64.

namespace striptables {

// Case s occupies corner[cube_array[s]] up to corner[cube_array[s + 1]];
// entry 255 is the end of case 254.
extern const int cube_array[256];
extern const int corner_count;
extern const int corner[];

// Grid offset of each corner, and the case bit of each corner.
constexpr int kOffset[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int kBit[8] = {1, 2, 8, 4, 16, 32, 128, 64};

}  // namespace striptables
