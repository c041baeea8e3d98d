#pragma once
// The pairs of atoms of a range that may lie within a cut-off distance, found
// through a grid of cells as wide as the cut-off instead of over all pairs.

#include "model/atom.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace perception {

// Visits every pair i < j of atoms in [istart, ifinish) that could lie within
// bonding distance, i ascending and then j ascending, as a sweep over all pairs
// would; the pairs left out are those whose distance exceeds `cutoff`.
template <typename F>
void for_near_pairs(const Atom& a, int istart, int ifinish, double cutoff, F&& visit)
{
    const double cell = std::max(cutoff, 0.5);
    auto key = [](long long cx, long long cy, long long cz) { return grid_key(cx, cy, cz); };
    auto cell_of = [&](int i, long long& cx, long long& cy, long long& cz) {
        cx = grid_cell(a.get_x(i), cell);
        cy = grid_cell(a.get_y(i), cell);
        cz = grid_cell(a.get_z(i), cell);
    };
    std::unordered_map<unsigned long long, std::vector<int>> grid;
    grid.reserve(static_cast<size_t>(ifinish - istart));
    for (int i = istart; i < ifinish; ++i) {
        long long cx, cy, cz;
        cell_of(i, cx, cy, cz);
        grid[key(cx, cy, cz)].push_back(i);  // ascending within each cell
    }
    std::vector<int> cand;
    for (int i = istart; i < ifinish; ++i) {
        long long cx, cy, cz;
        cell_of(i, cx, cy, cz);
        cand.clear();
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    auto it = grid.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == grid.end())
                        continue;
                    const auto& v = it->second;
                    for (auto p = std::upper_bound(v.begin(), v.end(), i); p != v.end(); ++p)
                        cand.push_back(*p);
                }
        std::sort(cand.begin(), cand.end());
        cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
        for (int j : cand)
            visit(i, j);
    }
}

}  // namespace perception
