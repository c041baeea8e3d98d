#pragma once
// The pairs of atoms of a range that lie within a cut-off distance, found
// through a grid of cells as wide as the cut-off instead of over all pairs.

#include "model/atom.h"
#include "model/cellgrid.h"
#include "model/largearrays.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace perception {

// Visits every pair i < j of atoms in [istart, ifinish) that could lie within
// bonding distance, i ascending and then j ascending, as a sweep over all pairs
// would; the pairs left out are those whose distance exceeds `cutoff` (and
// those with an undefined distance).
template <typename F>
void for_near_pairs(const Atom& a, int istart, int ifinish, double cutoff, F&& visit)
{
    if (istart >= ifinish)
        return;
    std::vector<CellGrid::Point> points;
    largearrays::reserve(points, static_cast<size_t>(ifinish - istart));
    for (int i = istart; i < ifinish; ++i)
        points.push_back({a.get_x(i), a.get_y(i), a.get_z(i)});
    const CellGrid grid(points, std::max(cutoff, 0.5), a.grid_room());
    // A little over the cut-off, so that rounding never drops a pair at it.
    const double reach = cutoff * (1.0 + 1e-9) + 1e-9;
    const double reach2 = reach * reach;
    // Each pair is met once, from the point whose cell comes first (its own
    // cell and the 13 after it), and noted under its lower point; the pairs
    // are then put in order by a count of each point's partners.
    const int n = static_cast<int>(points.size());
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(static_cast<size_t>(n) * 4);
    for (int k = 0; k < n; ++k) {
        const CellGrid::Point& p = points[k];
        grid.ahead(p, [&](int m, bool sameCell) {
            if (sameCell && m <= k)
                return;
            const double dx = points[m].x - p.x, dy = points[m].y - p.y, dz = points[m].z - p.z;
            if (dx * dx + dy * dy + dz * dz <= reach2)
                pairs.emplace_back(std::min(k, m), std::max(k, m));
        });
    }
    std::vector<int> first(static_cast<size_t>(n) + 1, 0);
    for (const auto& [k, m] : pairs)
        ++first[static_cast<size_t>(k) + 1];
    for (int k = 0; k < n; ++k)
        first[static_cast<size_t>(k) + 1] += first[static_cast<size_t>(k)];
    std::vector<int> partners(pairs.size());
    {
        std::vector<int> at(first.begin(), first.end() - 1);
        for (const auto& [k, m] : pairs)
            partners[static_cast<size_t>(at[static_cast<size_t>(k)]++)] = m;
    }
    for (int k = 0; k < n; ++k) {
        const auto b = partners.begin() + first[static_cast<size_t>(k)];
        const auto e = partners.begin() + first[static_cast<size_t>(k) + 1];
        std::sort(b, e);
        for (auto it = b; it != e; ++it)
            visit(istart + k, istart + *it);
    }
}

}  // namespace perception
