#pragma once
// The pairs of atoms of a range that lie within a cut-off distance, found
// through a grid of cells as wide as the cut-off instead of over all pairs.

#include "model/atom.h"
#include "model/cellgrid.h"
#include "model/largearrays.h"

#include <algorithm>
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
    std::vector<int> near;
    for (int k = 0; k < static_cast<int>(points.size()); ++k) {
        const CellGrid::Point& p = points[k];
        near.clear();
        grid.around(p, [&](int m) {
            if (m <= k)
                return;
            const double dx = points[m].x - p.x, dy = points[m].y - p.y, dz = points[m].z - p.z;
            if (dx * dx + dy * dy + dz * dz <= reach2)
                near.push_back(m);
        });
        std::sort(near.begin(), near.end());
        for (int m : near)
            visit(istart + k, istart + m);
    }
}

}  // namespace perception
