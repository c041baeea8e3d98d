// Perception of a tiled supercell from one copy of each part it repeats.
#include "crystal/tiling.h"

#include "perception/atomType.h"
#include "perception/rings.h"

#include <array>
#include <climits>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace {

using Cell = std::array<int, 3>;

Cell plus(const Cell& p, const Cell& q)
{
    return {p[0] + q[0], p[1] + q[1], p[2] + q[2]};
}

Cell minus(const Cell& p, const Cell& q)
{
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}

// The cell's atoms joined by their bonding candidates: each atom's cell
// relative to the first atom of its molecule.
struct Molecules {
    std::vector<Cell> cell;
    // Each molecule's atoms in the order they take in the store, with
    // their places there relative to the first atom's cell.
    std::vector<std::vector<int>> atoms;
    std::vector<std::vector<long>> place;
    // The cells each molecule spans, relative to its first atom's.
    std::vector<Cell> lo, hi;
};

// False where a chain of candidates leads from an atom to one of its own
// images in another cell: a polymer, a sheet or a network, no finite part.
bool find_molecules(const TiledNeighbours& around, int nt, Molecules& m)
{
    std::vector<int> parent(static_cast<size_t>(nt));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<Cell> up(static_cast<size_t>(nt), Cell{0, 0, 0});  // cell relative to parent
    // The root of a's tree and a's cell relative to it; the path is
    // pointed at the root.
    auto root = [&](int a, Cell& at) {
        at = {0, 0, 0};
        int r = a;
        while (parent[r] != r) {
            at = plus(at, up[r]);
            r = parent[r];
        }
        Cell rest = at;
        for (int x = a; parent[x] != r;) {
            const int next = parent[x];
            const Cell step = up[x];
            parent[x] = r;
            up[x] = rest;
            rest = minus(rest, step);
            x = next;
        }
        return r;
    };
    for (int a = 0; a < nt; ++a)
        for (const TiledNeighbours::Entry& e : around.candidates(a)) {
            Cell ca, cb;
            const int ra = root(a, ca), rb = root(e.b, cb);
            const Cell want = plus(ca, Cell{e.di, e.dj, e.dk});  // b's cell relative to ra
            if (ra == rb) {
                if (cb != want)
                    return false;
                continue;
            }
            parent[rb] = ra;
            up[rb] = minus(want, cb);
        }
    const long B = around.cells(1), C = around.cells(2);
    m.cell.assign(static_cast<size_t>(nt), Cell{0, 0, 0});
    std::vector<int> index(static_cast<size_t>(nt), -1);  // molecule of each root
    for (int a = 0; a < nt; ++a) {
        Cell c;
        const int r = root(a, c);
        if (index[r] < 0) {
            index[r] = static_cast<int>(m.atoms.size());
            m.atoms.emplace_back();
            m.lo.push_back(c);
            m.hi.push_back(c);
        }
        const int k = index[r];
        m.cell[a] = c;
        m.atoms[k].push_back(a);
        for (int q = 0; q < 3; ++q) {
            m.lo[k][q] = std::min(m.lo[k][q], c[q]);
            m.hi[k][q] = std::max(m.hi[k][q], c[q]);
        }
    }
    m.place.resize(m.atoms.size());
    for (size_t k = 0; k < m.atoms.size(); ++k) {
        auto& list = m.atoms[k];
        auto place = [&](int a) {
            const Cell& c = m.cell[a];
            return ((c[0] * B + c[1]) * C + c[2]) * nt + a;
        };
        std::sort(list.begin(), list.end(), [&](int p, int q) { return place(p) < place(q); });
        for (int a : list)
            m.place[k].push_back(place(a));
    }
    return true;
}

// One part: the atoms of a molecule's copy that lie in the supercell, for
// every copy cut alike by its faces; stored in the stand-in store from
// `first` on, in store order.
struct Part {
    std::vector<int> members;  // indices into the molecule's atoms
    std::vector<long> place;   // their places relative to the copy's first cell
    int first = 0;
};

struct PartKey {
    std::array<int, 4> v;
    bool operator==(const PartKey& o) const { return v == o.v; }
};

struct PartKeyHash {
    size_t operator()(const PartKey& k) const
    {
        std::uint64_t h = 1469598103934665603ULL;
        for (int x : k.v)
            h = (h ^ static_cast<std::uint32_t>(x)) * 1099511628211ULL;
        return static_cast<size_t>(h);
    }
};

// f(part, first atom's place in the store) for every copy of every molecule
// that has an atom in the supercell; part is -1 for none yet, and a new
// part's number is what f returns for it.
class Copies {
public:
    Copies(const Molecules& m, int nt, int A, int B, int C) : m(m), nt(nt), R{A, B, C}
    {
        interior.assign(m.atoms.size(), -1);
        const int nm = static_cast<int>(m.atoms.size());
        for (int k = 0; k < nm; ++k)
            for (int q = 0; q < 3; ++q) {
                from[q] = std::min(from[q], -m.hi[k][q]);
                to[q] = std::max(to[q], R[q] - 1 - m.lo[k][q]);
            }
        for (int q = 0; q < 3; ++q) {
            const int span = to[q] - from[q] + 1;
            where[q].assign(static_cast<size_t>(nm) * span, 0);
            for (int k = 0; k < nm; ++k)
                for (int tq = -m.hi[k][q]; tq <= R[q] - 1 - m.lo[k][q]; ++tq)
                    where[q][static_cast<size_t>(k) * span + (tq - from[q])] =
                        tq + m.lo[k][q] >= 0 && tq + m.hi[k][q] <= R[q] - 1 ? 2 : 1;
        }
    }

    // Copy by copy in the order of their first cells, so that the atoms
    // they reach are near those of the copies before.
    template <typename F>
    void each(F&& f)
    {
        const int nm = static_cast<int>(m.atoms.size());
        Cell t;
        for (t[0] = from[0]; t[0] <= to[0]; ++t[0])
            for (t[1] = from[1]; t[1] <= to[1]; ++t[1])
                for (t[2] = from[2]; t[2] <= to[2]; ++t[2]) {
                    const long first = ((long(t[0]) * R[1] + t[1]) * R[2] + t[2]) * nt;
                    for (int k = 0; k < nm; ++k) {
                        const int w0 = at(0, k, t[0]), w1 = at(1, k, t[1]), w2 = at(2, k, t[2]);
                        if (!w0 || !w1 || !w2)
                            continue;
                        int* part = nullptr;
                        if (w0 == 2 && w1 == 2 && w2 == 2) {
                            part = &interior[static_cast<size_t>(k)];
                        } else {
                            PartKey key{{k, INT_MIN, INT_MIN, INT_MIN}};
                            for (int q = 0; q < 3; ++q)
                                if (at(q, k, t[q]) != 2)
                                    key.v[q + 1] = t[q];
                            part = &cut.emplace(key, -1).first->second;
                        }
                        if (*part == -2)
                            continue;  // no atom of this copy in the supercell
                        if (*part == -1)
                            *part = f(-1, first, k, t);
                        else
                            f(*part, first, k, t);
                    }
                }
    }

    // The atoms of molecule k's copy at t that lie in the supercell.
    Part members(int k, const Cell& t) const
    {
        Part p;
        const auto& list = m.atoms[static_cast<size_t>(k)];
        for (size_t j = 0; j < list.size(); ++j) {
            const Cell c = plus(t, m.cell[list[j]]);
            if (c[0] >= 0 && c[0] < R[0] && c[1] >= 0 && c[1] < R[1] && c[2] >= 0 && c[2] < R[2]) {
                p.members.push_back(static_cast<int>(j));
                p.place.push_back(m.place[static_cast<size_t>(k)][j]);
            }
        }
        return p;
    }

private:
    // Where molecule k's copy at t along axis q lies.
    int at(int q, int k, int tq) const
    {
        return where[q][static_cast<size_t>(k) * (to[q] - from[q] + 1) + (tq - from[q])];
    }

    const Molecules& m;
    int nt;
    int R[3];
    // The first cells of the copies with an atom in the supercell, and by
    // molecule and axis where a copy lies: 0 outside the supercell, 1 cut
    // by its faces, 2 wholly inside.
    Cell from{INT_MAX, INT_MAX, INT_MAX}, to{INT_MIN, INT_MIN, INT_MIN};
    std::vector<unsigned char> where[3];
    std::vector<int> interior;
    std::unordered_map<PartKey, int, PartKeyHash> cut;
};

}  // namespace

bool perceive_by_parts(Atom& atom, const TiledNeighbours& around, int nt,
                       const std::function<void(Atom&, int, double, double, double)>& make)
{
    const int A = around.cells(0), B = around.cells(1), C = around.cells(2);
    const long total = long(nt) * A * B * C;
    if (nt <= 0 || total != atom.get_natom() || total < 2L * nt)
        return false;
    Molecules m;
    if (!find_molecules(around, nt, m))
        return false;

    // One copy of each part in a store of its own.
    Atom stand(atom.param, atom.ffield);
    std::vector<Part> parts;
    std::vector<long> placeOf;  // each stand-in atom's place relative to its copy's first cell
    std::vector<int> partOf, cellAtomOf;
    bool tooMany = false;
    Copies copies(m, nt, A, B, C);
    std::vector<long> copiesOf;  // of each part
    copies.each([&](int part, long first, int k, const Cell& t) {
        if (part >= 0)
            ++copiesOf[static_cast<size_t>(part)];
        if (part >= 0 || tooMany)
            return part;
        Part p = copies.members(k, t);
        if (p.members.empty())
            return -2;
        p.first = stand.get_natom();
        if (2L * (p.first + long(p.members.size())) > total) {
            tooMany = true;  // the parts hold half the supercell or more
            return -2;
        }
        const int id = static_cast<int>(parts.size());
        for (size_t j = 0; j < p.members.size(); ++j) {
            const int a = m.atoms[static_cast<size_t>(k)][static_cast<size_t>(p.members[j])];
            const int i = static_cast<int>(first + p.place[j]);
            make(stand, a, atom.get_x(i), atom.get_y(i), atom.get_z(i));
            placeOf.push_back(p.place[j]);
            partOf.push_back(id);
            cellAtomOf.push_back(a);
        }
        parts.push_back(std::move(p));
        copiesOf.push_back(1);
        return id;
    });
    const int ns = stand.get_natom();
    if (tooMany || ns == 0 || ns != static_cast<int>(placeOf.size()))
        return false;

    // The stand-in's bonds: its atoms' candidates within their own copy.
    auto near = [&](int s, std::vector<int>& out) {
        const Part& p = parts[static_cast<size_t>(partOf[s])];
        for (const TiledNeighbours::Entry& e : around.candidates(cellAtomOf[s])) {
            const long want = placeOf[s] + e.step;
            const auto it = std::lower_bound(p.place.begin(), p.place.end(), want);
            if (it != p.place.end() && *it == want)
                out.push_back(p.first + static_cast<int>(it - p.place.begin()));
        }
    };
    // The search for alternating ring paths shares one budget over the
    // structure, at least kAlternationSteps: the copies of the parts must
    // stay within that.
    const long alternation = stand.mopaco_near(0, ns, near, true);
    const long most = *std::max_element(copiesOf.begin(), copiesOf.end());
    if (alternation > 0 && alternation > Atom::kAlternationSteps / most)
        return false;
    // The ring search's budget grows with the atoms: a part walking no more
    // steps than that per atom of the smallest part leaves the whole
    // supercell within its budget.
    stand.rings->find_small_rings();
    size_t smallest = SIZE_MAX;
    for (const Part& p : parts)
        smallest = std::min(smallest, p.members.size());
    if (!stand.rings->limited().empty() ||
        stand.rings->steps_taken() > Rings::kRingStepsPerAtom * static_cast<long long>(smallest))
        return false;
    const bool rings = stand.rings->get_nring3() + stand.rings->get_nring4() +
                           stand.rings->get_nring5() + stand.rings->get_nring6() >
                       0;

    // f(i, s, first): atom i of the supercell is stand-in atom s, its copy's
    // first cell starting at atom `first`.
    auto each_copied_atom = [&](auto&& f) {
        copies.each([&](int part, long first, int, const Cell&) {
            if (part < 0)
                return part;
            const Part& p = parts[static_cast<size_t>(part)];
            for (size_t j = 0; j < p.members.size(); ++j)
                f(static_cast<int>(first + p.place[j]), p.first + static_cast<int>(j), first);
            return part;
        });
    };
    // Every copy takes its part's bonds and orders, partners moved with it.
    bool bonded = false;
    for (int s = 0; s < ns && !bonded; ++s)
        bonded = stand.filled_slots(s) != 0;
    if (bonded)
        each_copied_atom([&](int i, int s, long first) {
            for (const int slot : SlotBits(stand.filled_slots(s))) {
                atom.set_iat(i, slot, static_cast<int>(first + placeOf[stand.get_iat(s, slot)]));
                atom.set_bo(i, slot, stand.get_bo(s, slot));
            }
        });
    // The parts typed along the whole supercell's path; every copy takes
    // its part's types and flags.
    stand.typer->type(atom.typer->typing_path());
    each_copied_atom([&](int i, int s, long) { atom.take_types(i, stand, s); });
    if (!rings) {
        atom.rings->found_no_rings();
        return true;
    }
    // The ring lists of the whole store, in the search's own order.
    atom.rings->find_small_rings();
    if (!atom.rings->limited().empty()) {
        // Not reached within the checks above; the whole store perceived.
        atom.mopaco(0, atom.get_natom());
        atom.typer->type();
    }
    return true;
}
