// Bonds and bond orders from coordinates (Atom::mopaco).

#include "model/atom.h"
#include "model/elements.h"
#include "perception/nearpairs.h"
#include "perception/rings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

constexpr double TOL = 0.09;
constexpr double TOL_METAL = 0.05;

bool is_cnops(int z)
{
    return z == 6 || z == 7 || z == 8 || z == 15 || z == 16;
}

// The neighbours of ia by ordinary bonds (not coordinate bonds), ascending;
// a fixed array, as this runs once for every atom.
struct Bonded {
    std::array<int, MAXNEIGHBOURS> atoms;
    int count = 0;
    const int* begin() const { return atoms.data(); }
    const int* end() const { return atoms.data() + count; }
};

Bonded bonded_ascending(const Atom& a, int ia)
{
    Bonded v;
    for (const int s : SlotBits(a.filled_slots(ia))) {
        if (a.get_bo(ia, s) != 9)
            v.atoms[v.count++] = a.get_iat(ia, s);
    }
    std::sort(v.atoms.begin(), v.atoms.begin() + v.count);
    v.count = static_cast<int>(std::unique(v.atoms.begin(), v.atoms.begin() + v.count) - v.atoms.begin());
    return v;
}

}  // namespace

void Atom::mopaco(int istart, int ifinish)
{
    istart = std::max(istart, 0);
    ifinish = std::min(ifinish, natom);
    if (istart >= ifinish)
        return;

    // 1. Clearing.
    for (int i = istart; i < ifinish; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            iat[i][s] = -1;
            bo[i][s] = 0;
        }

    // 2. Distance pass.
    double rmax = 0.0;
    for (int i = istart; i < ifinish; ++i)
        rmax = std::max(rmax, get_element_radius(atomnum[i]));
    perception::for_near_pairs(*this, istart, ifinish, 2.0 * rmax + TOL,
                               [this](int i, int j) { bond_if_near(i, j); });
    bond_orders(istart, ifinish, true);
}

void Atom::mopaco_near(int istart, int ifinish,
                       const std::function<void(int, std::vector<int>&)>& near, bool noClosePairs)
{
    istart = std::max(istart, 0);
    ifinish = std::min(ifinish, natom);
    if (istart >= ifinish)
        return;
    // The pairs in the order of the grid's sweep: i ascending, then j.
    std::vector<int> js;
    for (int i = istart; i < ifinish; ++i) {
        js.clear();
        near(i, js);
        for (int j : js)
            if (j > i && j < ifinish)
                bond_if_near(i, j);
    }
    bond_orders(istart, ifinish, !noClosePairs);
}

void Atom::bond_if_near(int i, int j)
{
    const double tol = tkf_type[i] >= 300 ? TOL_METAL : TOL;
    const double limit = get_element_radius(atomnum[i]) + get_element_radius(atomnum[j]) + tol;
    if (distjm(i, j) <= limit && !is_bond(i, j))
        make_bond(i, j, 1);
}

void Atom::bond_orders(int istart, int ifinish, bool checkBumps)
{
    // 3. Choice of rules.
    bool hydrogens = false;
    for (int i = istart; i < ifinish && !hydrogens; ++i)
        hydrogens = atomnum[i] == 1;

    if (hydrogens) {
        if (checkBumps && !bump_check())
            return;

        // 4.1 Carbonyl pass.
        for (int i = 0; i < natom; ++i) {
            if (atomnum[i] != 6)
                continue;
            for (const int s : SlotBits(filled_slots(i))) {
                const int n = iat[i][s];
                if (atomnum[n] == 8 && bo[i][s] == 1 && distjm(i, n) < 1.25)
                    make_bond(i, n, 1);
            }
        }

        // 4.2 Ring pass.
        if (rings) {
            rings->find_small_rings();
            auto ring_pass = [this](const int* r, int size) {
                for (int p = 0; p < size; ++p)
                    for (int q = p + 1; q < size; ++q) {
                        const int a = r[p];
                        const int b = r[q];
                        if (a < 0 || b < 0 || !is_bond(a, b))
                            continue;
                        const double d = distjm(a, b);
                        if (d >= 1.45)
                            continue;
                        if (atomnum[a] == 6 && atomnum[b] == 6 && count_attachments(a) <= 3
                            && count_attachments(b) <= 3 && bond_order(a, b) == 1
                            && count_bond_order(a) <= 3 && count_bond_order(b) <= 3)
                            make_bond(a, b, 1);
                        auto cn = [this, d](int nitrogen, int carbon) {
                            return atomnum[nitrogen] == 7 && count_attachments(nitrogen) <= 2
                                && count_bond_order(nitrogen) <= 2 && atomnum[carbon] == 6
                                && count_attachments(carbon) <= 3
                                && count_bond_order(carbon) <= 3 && d < 1.37
                                && bond_order(nitrogen, carbon) == 1;
                        };
                        if (cn(a, b))
                            make_bond(a, b, 1);
                        if (cn(b, a))
                            make_bond(a, b, 1);
                    }
            };
            int r[6];
            for (int k = 0; k < rings->get_nring5(); ++k) {
                rings->get_ring5(k, r);
                ring_pass(r, 5);
            }
            for (int k = 0; k < rings->get_nring6(); ++k) {
                rings->get_ring6(k, r);
                ring_pass(r, 6);
            }
        }

        // 4.3 Terminal-oxygen pass.
        for (int i = 0; i < natom; ++i) {
            if (atomnum[i] != 8 || count_attachments(i) != 1)
                continue;
            const int n = iat[i][0];
            if (n >= 0 && bo[i][0] == 1 && distjm(i, n) < 1.26)
                make_bond(i, n, 1);
        }

        // 4.4 Final pass.
        for (int i = istart; i < ifinish - 1; ++i) {
            for (int j : bonded_ascending(*this, i)) {
                if (j >= ifinish || bond_order(i, j) != 1)
                    continue;
                const double r = distjm(i, j);
                const int zi = atomnum[i];
                const int zj = atomnum[j];
                auto pair_is = [zi, zj](int p, int q) {
                    return (zi == p && zj == q) || (zi == q && zj == p);
                };
                if (r < 1.28) {
                    if (pair_is(6, 8)) {
                        if (bond_order(i, j) <= 1 && i < j)
                            make_bond(i, j, 1);
                    } else if (pair_is(6, 6)) {
                        if (bond_order(i, j) == 1 && i < j)
                            make_bond(i, j, 2);
                    } else if (pair_is(6, 7) && r <= 1.18) {
                        if (bond_order(i, j) == 1 && i < j)
                            make_bond(i, j, 2);
                    } else if (pair_is(7, 8)) {
                        if (bond_order(i, j) == 1 && i < j)
                            make_bond(i, j, 1);
                    }
                }
                if (r < 1.37 && pair_is(6, 7)) {
                    if (zi == 7 && count_attachments(i) <= 2 && count_attachments(j) <= 3
                        && count_bond_order(j) <= 3)
                        make_bond(i, j, 1);
                    else if (zj == 7 && count_attachments(j) <= 2 && count_attachments(i) <= 3
                             && count_bond_order(i) <= 3)
                        make_bond(i, j, 1);
                }
                if (r < 1.45 && zi == 6 && zj == 6 && count_attachments(i) <= 3
                    && count_attachments(j) <= 3 && count_bond_order(i) <= 3
                    && count_bond_order(j) <= 3 && i < j)
                    make_bond(i, j, 1);
            }
        }
        return;
    }

    // 5. Hydrogen-free rules.
    auto make_triple = [this](int a, int b) {
        const int o = bond_order(a, b);
        if (o >= 1 && o < 3)
            make_bond(a, b, 3 - o);
    };
    for (int i = istart; i < ifinish; ++i) {
        const int zi = atomnum[i];
        if (!is_cnops(zi))
            continue;
        // The orders change below, never which slots are filled.
        for (const int s : SlotBits(filled_slots(i))) {
            const int n = iat[i][s];
            if (!is_cnops(atomnum[n]))
                continue;
            if (std::fabs(x[i] - x[n]) > 2.3 || std::fabs(y[i] - y[n]) > 2.3
                || std::fabs(z[i] - z[n]) > 2.3)
                continue;
            const int zn = atomnum[n];
            const double r = distjm(i, n);
            auto pair_is = [zi, zn](int p, int q) {
                return (zi == p && zn == q) || (zi == q && zn == p);
            };
            const int nitrogen = zi == 7 ? i : n;
            const int other = zi == 7 ? n : i;
            bool skip_rest = false;
            if (pair_is(6, 8) && r <= 1.31) {
                if (i < n && bo[i][s] <= 1)
                    make_bond(i, n, 1);
            } else if (pair_is(6, 6) && r <= 1.25) {
                if (i < n)
                    make_triple(i, n);
            } else if (pair_is(6, 7) && r <= 1.18) {
                if (i < n)
                    make_triple(i, n);
            } else if (pair_is(6, 7) && r <= 1.37) {
                if (count_bond_order(nitrogen) <= 2 && count_bond_order(other) <= 3) {
                    if (i < n)
                        make_bond(i, n, 1);
                    skip_rest = true;
                }
            } else if (pair_is(7, 8) && r <= 1.26) {
                if (count_bond_order(nitrogen) <= 3) {
                    if (i < n)
                        make_bond(i, n, 1);
                    skip_rest = true;
                }
            } else if (pair_is(6, 6) && r <= 1.45) {
                if (count_bond_order(i) <= 3 && count_bond_order(n) <= 3 && i < n)
                    make_bond(i, n, 1);
            }
            if (skip_rest)
                break;
        }
    }
}
