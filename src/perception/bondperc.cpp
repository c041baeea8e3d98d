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

// f(atoms, size) for every five-membered ring, then every six-membered one,
// in the ring finder's order.
template <typename F>
void for_each_small_ring(const Rings& rings, F&& f)
{
    int r[6];
    for (int k = 0; k < rings.get_nring5(); ++k) {
        rings.get_ring5(k, r);
        f(static_cast<const int*>(r), 5);
    }
    for (int k = 0; k < rings.get_nring6(); ++k) {
        rings.get_ring6(k, r);
        f(static_cast<const int*>(r), 6);
    }
}

// The greedy passes can leave two atoms of an aromatic ring each one bond
// short of a Kekule structure: furan numbered from a beta carbon gets its
// beta-beta bond raised first, and neither alpha carbon can then be raised.
// An alternating path of ring bonds (single, double, ..., single) between
// two such atoms is flipped, which gives both their missing double bond and
// leaves every atom between them with the orders it had. Only bonds the
// ring pass could raise take part: C-C under 1.45 A and C-N under 1.37 A to
// a nitrogen of at most two neighbours, between atoms of [istart, ifinish).
// Returns the steps its path search took.
long repair_ring_alternation(Atom& atom, int istart, int ifinish)
{
    Rings* rings = atom.rings;
    if (!rings)
        return 0;
    auto in_range = [&](int a) { return a >= istart && a < ifinish; };
    auto short_of_one = [&](int a) {
        const int z = atom.get_atomnum(a);
        if (z == 6)
            return atom.count_attachments(a) <= 3 && atom.count_bond_order(a) <= 3;
        if (z == 7)
            return atom.count_attachments(a) <= 2 && atom.count_bond_order(a) <= 2;
        return false;
    };
    auto may_alternate = [&](int a, int b) {
        const int za = atom.get_atomnum(a), zb = atom.get_atomnum(b);
        const int order = atom.bond_order(a, b);
        if (order != 1 && order != 2)
            return false;
        const double d = atom.distjm(a, b);
        if (za == 6 && zb == 6)
            return d < 1.45 && atom.count_attachments(a) <= 3 && atom.count_attachments(b) <= 3;
        if ((za == 6 && zb == 7) || (za == 7 && zb == 6)) {
            const int n = za == 7 ? a : b, c = za == 7 ? b : a;
            return d < 1.37 && atom.count_attachments(n) <= 2 && atom.count_attachments(c) <= 3;
        }
        return false;
    };
    // The ring bonds that may alternate, by atom.
    std::unordered_map<int, std::vector<int>> next;
    auto add_ring = [&](const int* r, int size) {
        for (int p = 0; p < size; ++p)
            for (int q = p + 1; q < size; ++q) {
                const int a = r[p], b = r[q];
                if (a < 0 || b < 0 || !in_range(a) || !in_range(b) || !atom.is_bond(a, b) ||
                    !may_alternate(a, b))
                    continue;
                auto& na = next[a];
                if (std::find(na.begin(), na.end(), b) == na.end()) {
                    na.push_back(b);
                    next[b].push_back(a);
                }
            }
    };
    for_each_small_ring(*rings, add_ring);
    if (next.empty())
        return 0;
    std::vector<int> starts;
    for (const auto& entry : next)
        if (short_of_one(entry.first))
            starts.push_back(entry.first);
    if (starts.size() < 2)
        return 0;
    std::sort(starts.begin(), starts.end());
    // Depth-first search of alternating paths from one atom short of a bond
    // to another, each atom visited once per search; a budget of steps keeps
    // a large fused system from a long search.
    const long budgetAtStart =
        Atom::kAlternationSteps + Atom::kAlternationStepsPerBond * static_cast<long>(next.size());
    long budget = budgetAtStart;
    std::vector<int> path, seen;
    auto find_path = [&](auto&& self, int at) -> bool {
        for (const int w : next[at]) {
            if (--budget < 0)
                return false;
            if (atom.bond_order(at, w) != 1 || std::find(seen.begin(), seen.end(), w) != seen.end())
                continue;
            seen.push_back(w);
            path.push_back(w);
            if (short_of_one(w))
                return true;
            for (const int x : next[w]) {
                if (atom.bond_order(w, x) != 2 || std::find(seen.begin(), seen.end(), x) != seen.end())
                    continue;
                seen.push_back(x);
                path.push_back(x);
                if (self(self, x))
                    return true;
                path.pop_back();
            }
            path.pop_back();
        }
        return false;
    };
    for (const int u : starts) {
        if (budget < 0)
            break;
        if (!short_of_one(u))
            continue;
        path.assign(1, u);
        seen.assign(1, u);
        if (!find_path(find_path, u))
            continue;
        // u - w1 = x1 - w2 = ... - end: single bonds raised, double ones lowered.
        for (size_t k = 0; k + 1 < path.size(); ++k)
            atom.make_bond(path[k], path[k + 1], k % 2 == 0 ? 1 : -1);
    }
    return budgetAtStart - std::max(budget, 0L);
}

}  // namespace

bool Atom::mopaco(int istart, int ifinish, bool ordersWithoutHydrogens)
{
    istart = std::max(istart, 0);
    ifinish = std::min(ifinish, natom);
    if (istart >= ifinish)
        return false;

    // 1. Clearing.
    for (int i = istart; i < ifinish; ++i) {
        iat[i].fill(-1);
        bo[i].fill(0);
    }

    // 2. Distance pass. Its pairs hold every pair closer than the cut-off;
    // when that is at least the close-pair limit, a pair closer than the
    // limit (by the sum of the per-axis differences, as close_pairs measures
    // it, which is never less than the distance) is among them, so none met
    // means none in the range. An undefined coordinate leaves its pairs out
    // of the search but not out of close_pairs.
    double rmax = 0.0;
    bool defined = true;
    for (int i = istart; i < ifinish; ++i) {
        rmax = std::max(rmax, get_element_radius(atomnum[i]));
        defined = defined && std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(z[i]);
    }
    const double cutoff = 2.0 * rmax + TOL;
    bool close = false;
    perception::for_near_pairs(*this, istart, ifinish, cutoff, [this, &close](int i, int j) {
        close = close ||
                std::fabs(x[i] - x[j]) + std::fabs(y[i] - y[j]) + std::fabs(z[i] - z[j]) < kCloseLimit;
        bond_if_near(i, j);
    });
    const bool apart = !close && defined && cutoff >= kCloseLimit && istart == 0 && ifinish == natom;
    // Atoms known apart pass bump_check (no close pair): its search is left out.
    bond_orders(istart, ifinish, !apart, ordersWithoutHydrogens);
    return apart;
}

long Atom::mopaco_near(int istart, int ifinish,
                       const std::function<void(int, std::vector<int>&)>& near, bool noClosePairs)
{
    istart = std::max(istart, 0);
    ifinish = std::min(ifinish, natom);
    if (istart >= ifinish)
        return 0;
    // The pairs in the order of the grid's sweep: i ascending, then j; as
    // bond_if_near tests them, with i's radius and tolerance read once.
    std::vector<int> js;
    for (int i = istart; i < ifinish; ++i) {
        js.clear();
        near(i, js);
        const double tol = tkf_type[i] >= 300 ? TOL_METAL : TOL;
        const double ri = get_element_radius(atomnum[i]);
        const Vec3 pi = get_coord(i);
        for (int j : js)
            if (j > i && j < ifinish) {
                const double limit = ri + get_element_radius(atomnum[j]) + tol;
                if ((pi - get_coord(j)).norm() <= limit && !is_bond(i, j))
                    make_bond(i, j, 1);
            }
    }
    return bond_orders(istart, ifinish, !noClosePairs);
}

void Atom::bond_if_near(int i, int j)
{
    const double tol = tkf_type[i] >= 300 ? TOL_METAL : TOL;
    const double limit = get_element_radius(atomnum[i]) + get_element_radius(atomnum[j]) + tol;
    if (distjm(i, j) <= limit && !is_bond(i, j))
        make_bond(i, j, 1);
}

long Atom::bond_orders(int istart, int ifinish, bool checkBumps, bool withoutHydrogens)
{
    // 3. Choice of rules.
    bool hydrogens = false;
    for (int i = istart; i < ifinish && !hydrogens; ++i)
        hydrogens = atomnum[i] == 1;

    if (hydrogens) {
        if (checkBumps && !bump_check())
            return 0;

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
            for_each_small_ring(*rings, ring_pass);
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
        // 4.5 Ring alternation mended where the greedy passes broke it.
        return repair_ring_alternation(*this, istart, ifinish);
    }

    // 5. Hydrogen-free rules.
    if (!withoutHydrogens)
        return 0;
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
    return 0;
}
