#pragma once
// Supercells tiled from one cell: the bonding candidates of every image of
// a cell atom, found once for the cell, and the perception of the whole
// supercell from one copy of each part it repeats.
#include "model/atom.h"
#include "model/elements.h"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The bonds of a supercell tiled from one cell whose atoms are
// store[0, nt), cell (i, j, k) of A x B x C holding store[((i B + j) C + k)
// nt, + nt) in the same order. Every image of an atom has the same
// neighbours, translated: the atoms of the cell and of the cells around it
// within bonding reach of each of the cell's atoms are found once, and
// for each image those whose cell lies in the supercell are its candidates
// (mopaco_near tests each candidate's distance on the image's own
// coordinates, so a bond leaves exactly where the grid search would leave it).
class TiledNeighbours {
public:
    // shift(i, j, k, s): the Cartesian translation of cell (i, j, k).
    template <typename Shift>
    TiledNeighbours(const Atom& atom, int nt, int A, int B, int C, const Eigen::Matrix3d& c2f,
                    double budget, Shift&& shift)
        : nt(nt), A(A), B(B), C(C), entries(static_cast<size_t>(nt))
    {
        // Bonding reach of a pair, wider by `slack` than mopaco's widest
        // (the tolerance of non-metals): the translations of the images are
        // rounded to float, and the test on the images' coordinates decides.
        constexpr double slack = 0.05, bondTolerance = 0.09, closeLimit = 0.5;
        std::vector<double> r(static_cast<size_t>(nt));
        double rmax = 0.0;
        for (int a = 0; a < nt; ++a) {
            r[a] = get_element_radius(atom.get_atomnum(a));
            rmax = std::max(rmax, r[a]);
        }
        const double reach = std::max(2.0 * rmax + bondTolerance, closeLimit) + slack;
        // Cell positions lie within the cell: a partner within reach is at
        // most reach times the reciprocal length, plus one cell, away.
        int D[3];
        const int rep[3] = {A, B, C};
        for (int q = 0; q < 3; ++q) {
            const double want = std::ceil(reach * c2f.row(q).norm()) + 1.0;
            D[q] = want < rep[q] - 1 ? int(want) : rep[q] - 1;  // NaN: every cell
        }
        const double boxes = double(2 * D[0] + 1) * (2 * D[1] + 1) * (2 * D[2] + 1);
        if (!std::isfinite(boxes) || double(nt) * nt * boxes > budget) {
            ok = false;
            return;
        }
        // The cell's atoms at hand, and the box they fill: a cell whose box
        // lies farther than `reach` from the cell's own along some axis has
        // no atom near one of the cell's (a margin above the rounding).
        std::vector<double> px(static_cast<size_t>(nt)), py(px), pz(px);
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (int a = 0; a < nt; ++a) {
            px[a] = atom.get_x(a);
            py[a] = atom.get_y(a);
            pz[a] = atom.get_z(a);
            const double v[3] = {px[a], py[a], pz[a]};
            for (int q = 0; q < 3; ++q) {
                lo[q] = std::min(lo[q], v[q]);
                hi[q] = std::max(hi[q], v[q]);
            }
        }
        const double farther = reach + 1e-3;
        for (int di = -D[0]; di <= D[0]; ++di)
            for (int dj = -D[1]; dj <= D[1]; ++dj)
                for (int dk = -D[2]; dk <= D[2]; ++dk) {
                    float s[3];
                    shift(di, dj, dk, s);
                    bool apart = false;
                    for (int q = 0; q < 3; ++q)
                        apart = apart || lo[q] + s[q] - hi[q] > farther ||
                                lo[q] - (hi[q] + s[q]) > farther;
                    if (apart)
                        continue;
                    const long cellStep = (long(di) * B + dj) * long(C) + dk;
                    for (int a = 0; a < nt; ++a)
                        for (int b = 0; b < nt; ++b) {
                            if (cellStep == 0 && a == b)
                                continue;
                            const double dx = px[b] + s[0] - px[a], dy = py[b] + s[1] - py[a],
                                         dz = pz[b] + s[2] - pz[a];
                            if (std::fabs(dx) + std::fabs(dy) + std::fabs(dz) < closeLimit + slack)
                                closePairs = true;
                            const long step = cellStep * nt + (b - a);
                            if (step <= 0)
                                continue;  // the pair is met from the lower atom
                            const double limit = r[a] + r[b] + bondTolerance + slack;
                            if (dx * dx + dy * dy + dz * dz <= limit * limit)
                                entries[a].push_back({step, b, di, dj, dk});
                        }
                }
        // In order of the partner's index, which is the image's own plus step.
        for (auto& e : entries)
            std::sort(e.begin(), e.end(),
                      [](const Entry& p, const Entry& q) { return p.step < q.step; });
    }

    // Whether some atom lies within bump_check's limit of another in the
    // supercell, or may (then mopaco's own search runs).
    bool may_be_close() const { return closePairs; }

    // The candidates of atom i, ascending.
    void near(int i, std::vector<int>& out) const
    {
        const int a = i % nt;
        const long cell = i / nt;
        const int k = int(cell % C), j = int((cell / C) % B), ci = int(cell / (long(B) * C));
        for (const Entry& e : entries[a]) {
            const int ii = ci + e.di, jj = j + e.dj, kk = k + e.dk;
            if (ii >= 0 && ii < A && jj >= 0 && jj < B && kk >= 0 && kk < C)
                out.push_back(int(i + e.step));
        }
    }

    // False when the cell has so many atoms that weighing every pair of them
    // over the cells around would cost more than the grid search over the
    // whole supercell (pairs beyond `budget`); then there are no candidates.
    bool usable() const { return ok; }

    // A candidate of cell atom a: cell atom b in the cell (di, dj, dk) away,
    // `step` atoms after a in the store (b above a where both share a cell).
    struct Entry {
        long step;
        int b, di, dj, dk;
    };
    // The candidates of cell atom a, by step (ascending).
    const std::vector<Entry>& candidates(int a) const { return entries[static_cast<size_t>(a)]; }
    int cells(int q) const { return q == 0 ? A : q == 1 ? B : C; }

private:
    int nt, A, B, C;
    std::vector<std::vector<Entry>> entries;
    bool closePairs = false;
    bool ok = true;
};


// A supercell tiled from one cell as TiledNeighbours describes it (the
// cell's atoms alone in the store, no two atoms within bump_check's limit
// once tiled), made with its bonds, bond orders, types and flags from one
// copy of each part it repeats. Where the candidates join the cell's atoms
// into finite molecules (no chain of them leads from an atom to one of its
// own images), every molecule of the supercell is a copy of one of them
// moved by whole cells, cut by the supercell's faces as every copy at the
// same faces is; one copy of each such part is perceived (on its own
// coordinates, which differ from the other copies' by the rounding of the
// cell translations alone) and typed in a store of its own, along the
// typing path of a structure as large as the supercell, and every atom of
// the supercell is made with its part's bonds, orders, types and flags
// (Atom::tile_with_rows: centred, its bonds listed). Bond orders and
// types read nothing beyond an atom's own molecule but the typing path and
// facts that hold for the whole structure whenever they hold for one copy
// of each part; the searches with a shared step budget (rings, alternating
// ring paths) are checked to stay within the whole structure's.
//
// shifts: the translation of each cell of the supercell, in the order its
// atoms take in the store (the first zero). make(store, a, x, y, z) makes an
// atom in `store` as cell atom a was made. False, with the store as it was,
// where this does not hold or would not pay (a covalent network, parts as
// large as half the supercell, fewer than 20 atoms): the caller then tiles
// the cell and perceives the whole store.
bool tile_by_parts(Atom& atom, const TiledNeighbours& around, int nt,
                   const std::vector<Eigen::Vector3d>& shifts,
                   const std::function<void(Atom&, int, double, double, double)>& make);

// A supercell tiled from one cell as TiledNeighbours describes it (the
// cell's atoms alone in the store, no two atoms within bump_check's limit
// once tiled), made from a block of its cells perceived and typed whole: a
// covalent network, or any crystal tile_by_parts leaves. What perception
// and typing give an atom depends on the atoms within a few bonds of it
// alone, so on how near the supercell's faces its cell lies, up to the
// cells those bonds reach: along an axis of the supercell wider than the
// block, the block keeps the cells within that reach of each face and two
// cells between, and every cell farther from both faces takes the first of
// those two as its row (the second must agree with it). Each atom is made
// with its row's bonds, orders, types, flags and charges
// (Atom::tile_with_rows), and the ring lists are the block's rings of each
// row's atom as start, moved to every atom of the row in the order of the
// store, as the ring search walks them where every bond is ordinary. False,
// with the store as it was, where the block would not be smaller than half
// the supercell or where this cannot be shown to hold (the search for
// alternating ring paths was needed, the ring search would reach a limit,
// a bond is not ordinary, the two middle cells differ): the caller then
// tiles the cell and perceives the whole store.
bool tile_by_block(Atom& atom, const TiledNeighbours& around, int nt,
                   const std::vector<Eigen::Vector3d>& shifts,
                   const std::function<void(Atom&, int, double, double, double)>& make);
