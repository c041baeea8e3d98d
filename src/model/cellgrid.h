#pragma once
// Points bucketed into cubic cells of one width, so that the points within
// that width of a place are found among those of the 27 cells around it
// instead of among all points. The buckets are one array sorted by cell
// (points of a cell in ascending order), with a dense table of cell starts
// over the bounding box when that box has not many more cells than points,
// else an open-addressing table of the occupied cells.

#include "model/largearrays.h"
#include "model/zinta.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Room that a caller keeps from grid to grid: a grid made with it works in
// memory the grids before it made (instead of fresh pages, one fault for
// every 4 kB at every grid) and hands it back when it goes, its cell counts
// zero again. A copy of a room starts empty.
class CellGridRoom {
public:
    CellGridRoom() = default;
    CellGridRoom(const CellGridRoom&) {}
    CellGridRoom& operator=(const CellGridRoom&) { return *this; }

private:
    friend class CellGrid;
    struct Key {
        long long x, y, z;
    };
    largearrays::LargeVector<Key> keys;
    largearrays::LargeVector<int> cellOfSlot, start, order, cellOf;
};

class CellGrid {
    using Key = CellGridRoom::Key;

public:
    struct Point {
        double x, y, z;
    };
    using Room = CellGridRoom;

    CellGrid(const std::vector<Point>& points, double width, Room* room = nullptr);
    ~CellGrid();
    CellGrid(const CellGrid&) = delete;
    CellGrid& operator=(const CellGrid&) = delete;

    // Calls visit(k) for every point k of the 27 cells around p; the points
    // of each cell come in ascending order, the cells in a fixed order.
    template <typename F>
    void around(const Point& p, F&& visit) const
    {
        const long long cx = cell(p.x), cy = cell(p.y), cz = cell(p.z);
        if (dense) {
            // The three cells of a column along z follow each other in the
            // table, so their points are one run of `order`.
            const long long z0 = std::max(cz - 1 - lo[2], 0LL);
            const long long z1 = std::min(cz + 1 - lo[2], dim[2] - 1);
            if (z0 > z1)
                return;
            for (long long x = std::max(cx - 1 - lo[0], 0LL), xe = std::min(cx + 1 - lo[0], dim[0] - 1);
                 x <= xe; ++x)
                for (long long y = std::max(cy - 1 - lo[1], 0LL),
                               ye = std::min(cy + 1 - lo[1], dim[1] - 1);
                     y <= ye; ++y) {
                    const long long column = (x * dim[1] + y) * dim[2];
                    for (int s = start[column + z0], e = start[column + z1 + 1]; s < e; ++s)
                        visit(order[s]);
                }
            return;
        }
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const int c = find(cx + dx, cy + dy, cz + dz);
                    if (c < 0)
                        continue;
                    for (int s = start[c], e = start[c + 1]; s < e; ++s)
                        visit(order[s]);
                }
    }

    // Calls visit(k, same) for the points of p's own cell (same true) and of
    // the 13 cells after it (x first, then y, then z): every pair of points
    // within the width of each other is met once over all the points, from
    // the one whose cell comes first, or from both when they share a cell.
    template <typename F>
    void ahead(const Point& p, F&& visit) const
    {
        const long long cx = cell(p.x), cy = cell(p.y), cz = cell(p.z);
        if (dense) {
            const long long x = cx - lo[0], y = cy - lo[1], z = cz - lo[2];
            if (x < 0 || y < 0 || z < 0 || x >= dim[0] || y >= dim[1] || z >= dim[2])
                return;
            const long long z0 = std::max(z - 1, 0LL), z1 = std::min(z + 1, dim[2] - 1);
            auto run = [&](long long c0, long long c1, bool same) {
                for (int s = start[c0], e = start[c1]; s < e; ++s)
                    visit(order[s], same);
            };
            const long long own = (x * dim[1] + y) * dim[2] + z;
            run(own, own + 1, true);
            if (z + 1 < dim[2])
                run(own + 1, own + 2, false);
            if (y + 1 < dim[1]) {
                const long long column = (x * dim[1] + y + 1) * dim[2];
                run(column + z0, column + z1 + 1, false);
            }
            if (x + 1 < dim[0])
                for (long long yy = std::max(y - 1, 0LL), ye = std::min(y + 1, dim[1] - 1); yy <= ye;
                     ++yy) {
                    const long long column = ((x + 1) * dim[1] + yy) * dim[2];
                    run(column + z0, column + z1 + 1, false);
                }
            return;
        }
        for (long long dx = 0; dx <= 1; ++dx)
            for (long long dy = dx == 0 ? 0 : -1; dy <= 1; ++dy)
                for (long long dz = dx == 0 && dy == 0 ? 0 : -1; dz <= 1; ++dz) {
                    const int c = find(cx + dx, cy + dy, cz + dz);
                    if (c < 0)
                        continue;
                    const bool same = dx == 0 && dy == 0 && dz == 0;
                    for (int s = start[c], e = start[c + 1]; s < e; ++s)
                        visit(order[s], same);
                }
    }

private:
    long long cell(double v) const { return grid_cell(v, width); }
    int find(long long cx, long long cy, long long cz) const;
    int slot_of(long long cx, long long cy, long long cz) const;

    double width = 1.0;
    bool dense = true;
    long long lo[3] = {0, 0, 0};
    long long dim[3] = {0, 0, 0};
    Room* room = nullptr;
    // Sparse cells: the table's keys and each slot's cell number (-1 empty).
    largearrays::LargeVector<Key> keys;
    largearrays::LargeVector<int> cellOfSlot;
    std::uint64_t mask = 0;
    largearrays::LargeVector<int> start;  // cell c holds order[start[c]] .. order[start[c + 1] - 1]
    largearrays::LargeVector<int> order;
};
