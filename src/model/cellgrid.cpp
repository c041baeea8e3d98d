#include "model/cellgrid.h"

#include "model/largearrays.h"
#include "model/zinta.h"

#include <algorithm>

namespace {

std::uint64_t mix(long long x, long long y, long long z)
{
    std::uint64_t h = grid_key(x, y, z);
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

}  // namespace

CellGrid::CellGrid(const std::vector<Point>& points, double w, Room* r)
    : width(w > 0.0 ? w : 1.0), room(r)
{
    largearrays::LargeVector<int> cellOf;
    if (room) {
        keys.swap(room->keys);
        cellOfSlot.swap(room->cellOfSlot);
        start.swap(room->start);
        order.swap(room->order);
        cellOf.swap(room->cellOf);
    }
    const int n = static_cast<int>(points.size());
    long long hi[3] = {0, 0, 0};
    // The box of cells from the extreme coordinates along each axis: a
    // point's cell grows with its coordinate, so the lowest and highest
    // cells are those of the lowest and highest coordinates, and only an
    // undefined coordinate (whose cell is 0) is looked at apart.
    double least[3] = {0, 0, 0}, most[3] = {0, 0, 0};
    bool seen[3] = {false, false, false}, undefined[3] = {false, false, false};
    for (int k = 0; k < n; ++k) {
        const double v[3] = {points[k].x, points[k].y, points[k].z};
        for (int a = 0; a < 3; ++a) {
            if (v[a] != v[a]) {
                undefined[a] = true;
                continue;
            }
            if (!seen[a] || v[a] < least[a])
                least[a] = v[a];
            if (!seen[a] || v[a] > most[a])
                most[a] = v[a];
            seen[a] = true;
        }
    }
    auto bounds = [&]() {
        for (int a = 0; a < 3 && n > 0; ++a) {
            lo[a] = seen[a] ? cell(least[a]) : 0;
            hi[a] = seen[a] ? cell(most[a]) : 0;
            if (undefined[a]) {
                lo[a] = std::min(lo[a], 0LL);
                hi[a] = std::max(hi[a], 0LL);
            }
        }
    };
    bounds();
    // A dense table of at most sixteen cells a point (and a small floor),
    // whose neighbouring cells lie near each other in memory; when the box
    // is too empty for that at the width asked, cells up to twice as wide
    // are taken if they fit, else a table of the occupied cells only.
    auto box_cells = [&](double scale) {
        double cells = 1.0;
        for (int a = 0; a < 3; ++a)
            cells *= (static_cast<double>(hi[a] - lo[a]) + 1.0) / scale + 1.0;
        return cells;
    };
    const double limit = 16.0 * n + 65536.0;
    dense = box_cells(1.0) <= limit;
    if (!dense && box_cells(2.0) <= limit) {
        width *= 2.0;
        dense = true;
        bounds();
    }

    // The cells are numbered as the points are met (the points' cells are
    // found again rather than kept: that costs less than the memory).
    cellOf.resize(points.size());  // every entry written below
    int ncell = 0;
    if (dense) {
        for (int a = 0; a < 3; ++a)
            dim[a] = n > 0 ? hi[a] - lo[a] + 1 : 0;
        ncell = static_cast<int>(dim[0] * dim[1] * dim[2]);
        for (int k = 0; k < n; ++k)
            cellOf[k] = static_cast<int>(((cell(points[k].x) - lo[0]) * dim[1] +
                                          (cell(points[k].y) - lo[1])) * dim[2] +
                                         (cell(points[k].z) - lo[2]));
    } else {
        std::uint64_t size = 16;
        while (size < 2ULL * static_cast<std::uint64_t>(n))
            size <<= 1;
        mask = size - 1;
        keys.resize(size);
        cellOfSlot.assign(size, -1);
        for (int k = 0; k < n; ++k) {
            const long long cx = cell(points[k].x), cy = cell(points[k].y), cz = cell(points[k].z);
            const int s = slot_of(cx, cy, cz);
            if (cellOfSlot[s] < 0) {
                keys[s] = {cx, cy, cz};
                cellOfSlot[s] = ncell++;
            }
            cellOf[k] = cellOfSlot[s];
        }
    }
    // Counting sort by cell; points keep their order within a cell. The
    // counts are summed up to each cell's end, and the points are placed
    // from the last one back, which leaves every entry at its cell's start.
    // (The grid's arrays are zeroed room: the counts start at zero, and the
    // pages of a large table are made only as they are written.)
    start.resize(static_cast<size_t>(ncell) + 1);
    for (int k = 0; k < n; ++k)
        ++start[cellOf[k]];
    for (int c = 1; c < ncell; ++c)
        start[c] += start[c - 1];
    start[ncell] = n;
    order.resize(points.size());
    for (int k = n - 1; k >= 0; --k)
        order[--start[cellOf[k]]] = k;
    if (room) {
        cellOf.clear();
        room->cellOf.swap(cellOf);
    }
}

CellGrid::~CellGrid()
{
    if (!room)
        return;
    // The counts start at zero in the next grid's room, as in fresh room.
    if (!start.empty())
        std::fill(start.begin(), start.end(), 0);
    start.clear();
    order.clear();
    keys.clear();
    cellOfSlot.clear();
    room->keys.swap(keys);
    room->cellOfSlot.swap(cellOfSlot);
    room->start.swap(start);
    room->order.swap(order);
}

int CellGrid::slot_of(long long x, long long y, long long z) const
{
    std::uint64_t s = mix(x, y, z) & mask;
    while (cellOfSlot[s] >= 0 && (keys[s].x != x || keys[s].y != y || keys[s].z != z))
        s = (s + 1) & mask;
    return static_cast<int>(s);
}

int CellGrid::find(long long x, long long y, long long z) const
{
    if (dense) {
        x -= lo[0];
        y -= lo[1];
        z -= lo[2];
        if (x < 0 || y < 0 || z < 0 || x >= dim[0] || y >= dim[1] || z >= dim[2])
            return -1;
        return static_cast<int>((x * dim[1] + y) * dim[2] + z);
    }
    if (order.empty())
        return -1;
    return cellOfSlot[slot_of(x, y, z)];
}
