// Perception of a tiled supercell from one copy of each part it repeats.
#include "crystal/tiling.h"

#include "perception/atomType.h"
#include "perception/rings.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <numeric>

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

// The copies of the cell's molecules in the supercell, numbered by part:
// copies of a molecule share a part where each axis finds them both inside
// the supercell or both cut by its faces at the same place.
class Copies {
public:
    Copies(const Molecules& m, int nt, int A, int B, int C) : m(m), nt(nt), R{A, B, C}
    {
        const int nm = static_cast<int>(m.atoms.size());
        for (int k = 0; k < nm; ++k)
            for (int q = 0; q < 3; ++q) {
                from[q] = std::min(from[q], -m.hi[k][q]);
                to[q] = std::max(to[q], R[q] - 1 - m.lo[k][q]);
            }
        long parts = nm;
        for (int q = 0; q < 3; ++q) {
            const int span = to[q] - from[q] + 1;
            // The places along q at which some molecule's copy is cut by the
            // faces, numbered from 1 in order.
            std::vector<int> cutAt(static_cast<size_t>(span), 0);
            for (int k = 0; k < nm; ++k)
                for (int tq = -m.hi[k][q]; tq <= R[q] - 1 - m.lo[k][q]; ++tq)
                    if (!(tq + m.lo[k][q] >= 0 && tq + m.hi[k][q] <= R[q] - 1))
                        cutAt[static_cast<size_t>(tq - from[q])] = 1;
            int cuts = 0;
            for (int& c : cutAt)
                if (c)
                    c = ++cuts;
            width[q] = cuts + 1;
            parts = cuts < 0xFFFF && parts <= kMostParts ? parts * width[q] : kMostParts + 1;
            where[q].assign(static_cast<size_t>(span) * nm, 0);
            count[q].assign(static_cast<size_t>(nm) * (width[q] + 1), 0);
            for (int k = 0; k < nm; ++k)
                for (int tq = -m.hi[k][q]; tq <= R[q] - 1 - m.lo[k][q]; ++tq) {
                    const bool inside = tq + m.lo[k][q] >= 0 && tq + m.hi[k][q] <= R[q] - 1;
                    const Where w = static_cast<Where>(
                        inside ? 1 : 1 + cutAt[static_cast<size_t>(tq - from[q])]);
                    where[q][static_cast<size_t>(tq - from[q]) * nm + k] = w;
                    ++count[q][static_cast<size_t>(k) * (width[q] + 1) + w];
                }
            // The first place of each kind along q: a molecule's copies at
            // the other places of a kind share their parts with the copy at
            // its first, which comes before them.
            std::map<std::vector<Where>, int> kinds;
            for (int tq = from[q]; tq <= to[q]; ++tq) {
                const Where* r = row(q, tq);
                if (kinds.emplace(std::vector<Where>(r, r + nm), tq).second)
                    firsts[q].push_back(tq);
            }
        }
        if (parts <= kMostParts)
            part.assign(static_cast<size_t>(parts), -1);
    }

    // False where the molecules are cut at too many places to number the parts.
    bool usable() const { return !part.empty(); }

    // f(k, t, first, copies) for the first copy of every part, molecule k's
    // copy whose first cell is t and starts at atom `first` of the store, in
    // the order of the copies' first cells; `copies` is how many copies the
    // part has, and f returns the part's number, or -2 for a copy with no
    // atom in the supercell.
    template <typename F>
    void each_part(F&& f)
    {
        const int nm = static_cast<int>(m.atoms.size());
        Cell t;
        for (const int t0 : firsts[0])
            for (const int t1 : firsts[1])
                for (const int t2 : firsts[2]) {
                    t = {t0, t1, t2};
                    const long first = ((long(t0) * R[1] + t1) * R[2] + t2) * nt;
                    for (int k = 0; k < nm; ++k) {
                        const long at = part_index(k, t);
                        if (at < 0 || part[static_cast<size_t>(at)] != -1)
                            continue;
                        long copies = 1;
                        for (int q = 0; q < 3; ++q)
                            copies *= count[q][static_cast<size_t>(k) * (width[q] + 1) +
                                               row(q, t[q])[k]];
                        part[static_cast<size_t>(at)] = f(k, t, first, copies);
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

    // of[i]: the stand-in atom (parts' members from their `first` on) that
    // atom i of the supercell is, -1 where there is none. Cells alike in
    // where the copies holding their atoms lie along each axis take the
    // same row of stand-in atoms.
    void stand_in_atoms(const std::vector<Part>& parts, std::vector<int>& of) const
    {
        std::vector<int> molOf(static_cast<size_t>(nt)), indexOf(static_cast<size_t>(nt));
        for (size_t k = 0; k < m.atoms.size(); ++k)
            for (size_t j = 0; j < m.atoms[k].size(); ++j) {
                molOf[static_cast<size_t>(m.atoms[k][j])] = static_cast<int>(k);
                indexOf[static_cast<size_t>(m.atoms[k][j])] = static_cast<int>(j);
            }
        // The kind of each cell along each axis.
        std::vector<int> kind[3];
        int kinds[3];
        for (int q = 0; q < 3; ++q) {
            std::map<std::vector<Where>, int> seen;
            std::vector<Where> key(static_cast<size_t>(nt));
            for (int cq = 0; cq < R[q]; ++cq) {
                for (int a = 0; a < nt; ++a)
                    key[static_cast<size_t>(a)] =
                        row(q, cq - m.cell[static_cast<size_t>(a)][q])[molOf[static_cast<size_t>(a)]];
                kind[q].push_back(seen.emplace(key, static_cast<int>(seen.size())).first->second);
            }
            kinds[q] = static_cast<int>(seen.size());
        }
        std::vector<int> made(static_cast<size_t>(kinds[0]) * kinds[1] * kinds[2], -1);
        std::vector<int> rows;  // nt stand-in atoms for each kind of cell met
        of.assign(static_cast<size_t>(nt) * R[0] * R[1] * R[2], -1);
        Cell c;
        for (c[0] = 0; c[0] < R[0]; ++c[0])
            for (c[1] = 0; c[1] < R[1]; ++c[1])
                for (c[2] = 0; c[2] < R[2]; ++c[2]) {
                    int& r = made[(static_cast<size_t>(kind[0][c[0]]) * kinds[1] + kind[1][c[1]]) *
                                      kinds[2] +
                                  kind[2][c[2]]];
                    if (r < 0) {
                        r = static_cast<int>(rows.size() / static_cast<size_t>(nt));
                        for (int a = 0; a < nt; ++a) {
                            const int k = molOf[static_cast<size_t>(a)];
                            const long at = part_index(k, minus(c, m.cell[static_cast<size_t>(a)]));
                            const int p = at < 0 ? -1 : part[static_cast<size_t>(at)];
                            int s = -1;
                            if (p >= 0) {
                                const Part& pt = parts[static_cast<size_t>(p)];
                                const auto it = std::lower_bound(pt.members.begin(), pt.members.end(),
                                                                 indexOf[static_cast<size_t>(a)]);
                                if (it != pt.members.end() && *it == indexOf[static_cast<size_t>(a)])
                                    s = pt.first + static_cast<int>(it - pt.members.begin());
                            }
                            rows.push_back(s);
                        }
                    }
                    const long cell = (long(c[0]) * R[1] + c[1]) * R[2] + c[2];
                    std::copy_n(rows.begin() + static_cast<long>(r) * nt, nt,
                                of.begin() + cell * nt);
                }
    }

private:
    using Where = unsigned short;
    static constexpr long kMostParts = 1L << 22;
    // Where each molecule's copy at tq along axis q lies.
    const Where* row(int q, int tq) const
    {
        return where[q].data() + static_cast<size_t>(tq - from[q]) * m.atoms.size();
    }
    // Where in `part` molecule k's copy at t is numbered; -1 where the copy
    // lies outside.
    long part_index(int k, const Cell& t) const
    {
        for (int q = 0; q < 3; ++q)
            if (t[q] < from[q] || t[q] > to[q])
                return -1;
        const int w0 = row(0, t[0])[k], w1 = row(1, t[1])[k], w2 = row(2, t[2])[k];
        if (!w0 || !w1 || !w2)
            return -1;
        return ((long(k) * width[0] + (w0 - 1)) * width[1] + (w1 - 1)) * width[2] + (w2 - 1);
    }

    const Molecules& m;
    int nt;
    int R[3];
    // The first cells of the copies with an atom in the supercell, and by
    // axis, copy's place and molecule where a copy lies: 0 outside the
    // supercell, 1 wholly inside along that axis, 1 + c cut by its faces at
    // the c-th place along it where a copy is cut.
    Cell from{INT_MAX, INT_MAX, INT_MAX}, to{INT_MIN, INT_MIN, INT_MIN};
    std::vector<Where> where[3];
    int width[3] = {1, 1, 1};
    // By axis, molecule and where: how many places along the axis a copy
    // lies so; and the first place of each kind.
    std::vector<long> count[3];
    std::vector<int> firsts[3];
    // Each part's number by molecule and its places along the axes (-1 for
    // none yet, -2 for a copy with no atom in the supercell).
    std::vector<int> part;
};

}  // namespace

bool tile_by_parts(Atom& atom, const TiledNeighbours& around, int nt,
                   const std::vector<Eigen::Vector3d>& shifts,
                   const std::function<void(Atom&, int, double, double, double)>& make)
{
    const int A = around.cells(0), B = around.cells(1), C = around.cells(2);
    const long total = long(nt) * A * B * C;
    // A structure of fewer than 20 atoms is typed by counts of its atoms,
    // which one copy of each part does not give.
    if (nt <= 0 || atom.get_natom() != nt || static_cast<long>(shifts.size()) * nt != total ||
        total < 2L * nt || total < 20)
        return false;
    Molecules m;
    if (!find_molecules(around, nt, m))
        return false;
    // Where atom i of the supercell will lie before it is centred, as
    // Atom::append_moved_copy would place it.
    auto position = [&](long i) {
        const int a = static_cast<int>(i % nt);
        const Eigen::Vector3d p(atom.get_x(a), atom.get_y(a), atom.get_z(a));
        return i < nt ? p : Eigen::Vector3d(p + shifts[static_cast<size_t>(i / nt)]);
    };

    // One copy of each part in a store of its own.
    Atom stand(atom.param, atom.ffield);
    std::vector<Part> parts;
    std::vector<long> placeOf;  // each stand-in atom's place relative to its copy's first cell
    std::vector<int> partOf, cellAtomOf;
    bool tooMany = false;
    Copies copies(m, nt, A, B, C);
    if (!copies.usable())
        return false;
    std::vector<long> copiesOf;  // of each part
    copies.each_part([&](int k, const Cell& t, long first, long count) {
        if (tooMany)
            return -2;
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
            const Eigen::Vector3d at = position(first + p.place[j]);
            make(stand, a, at.x(), at.y(), at.z());
            placeOf.push_back(p.place[j]);
            partOf.push_back(id);
            cellAtomOf.push_back(a);
        }
        parts.push_back(std::move(p));
        copiesOf.push_back(count);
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

    // Each atom of the supercell is the stand-in atom of its copy's part.
    std::vector<int> of;
    copies.stand_in_atoms(parts, of);
    if (std::find(of.begin(), of.end(), -1) != of.end())
        return false;

    // The parts typed along the path of a structure as large as the whole
    // (which has their bonds); then every atom made with its part's bonds,
    // orders, types and flags, partners moved with it.
    stand.typer->type(stand.typer->typing_path_of_large());
    if (!atom.tile_with_rows(nt, shifts, stand, of, placeOf, around.cells(2), around.cells(1)))
        return false;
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
        atom.generate_bonds();
    }
    return true;
}

namespace {

// How many bonds from an atom perception and typing read, with room to
// spare: its rings of up to six atoms lie within three bonds, and the rules
// read the rings, aromatic flags and bonds of atoms up to two bonds away
// (whose rings lie within three bonds of them). A wider reach shows as the
// block's two middle cells differing.
constexpr int kBondsRead = 8;

// Along each axis, how many cells away an atom kBondsRead candidate steps
// from any atom of the cell can lie; false where the cells within that many
// steps are too many to look at.
bool cells_within_reach(const TiledNeighbours& around, int nt, std::array<int, 3>& far)
{
    struct Step {
        int b;
        Cell to;
    };
    std::vector<std::vector<Step>> steps(static_cast<size_t>(nt));
    int most[3] = {0, 0, 0};  // the farthest cell one step reaches
    for (int a = 0; a < nt; ++a)
        for (const TiledNeighbours::Entry& e : around.candidates(a)) {
            steps[static_cast<size_t>(a)].push_back({e.b, Cell{e.di, e.dj, e.dk}});
            steps[static_cast<size_t>(e.b)].push_back({a, Cell{-e.di, -e.dj, -e.dk}});
            const int d[3] = {e.di, e.dj, e.dk};
            for (int q = 0; q < 3; ++q)
                most[q] = std::max(most[q], std::abs(d[q]));
        }
    // Whether an atom of a cell was reached, in the box of cells the steps
    // can reach, marked with the start it was reached from.
    long side[3], cellsInBox = 1;
    for (int q = 0; q < 3; ++q) {
        side[q] = 2L * kBondsRead * most[q] + 1;
        cellsInBox *= side[q];
    }
    if (cellsInBox * nt > (1L << 22))
        return false;
    std::vector<int> mark(static_cast<size_t>(cellsInBox * nt), -1);
    auto slot = [&](int b, const Cell& c) {
        return static_cast<size_t>(
            (((c[0] + kBondsRead * most[0]) * side[1] + (c[1] + kBondsRead * most[1])) * side[2] +
             (c[2] + kBondsRead * most[2])) * nt + b);
    };
    far = {0, 0, 0};
    struct Node {
        int b;
        Cell c;
    };
    std::vector<Node> frontier, next;
    for (int a = 0; a < nt; ++a) {
        frontier.assign(1, Node{a, Cell{0, 0, 0}});
        mark[slot(a, Cell{0, 0, 0})] = a;
        for (int k = 0; k < kBondsRead && !frontier.empty(); ++k) {
            next.clear();
            for (const Node& n : frontier)
                for (const Step& s : steps[static_cast<size_t>(n.b)]) {
                    const Cell c = plus(n.c, s.to);
                    int& m = mark[slot(s.b, c)];
                    if (m == a)
                        continue;
                    m = a;
                    next.push_back({s.b, c});
                    for (int q = 0; q < 3; ++q)
                        far[static_cast<size_t>(q)] = std::max(far[static_cast<size_t>(q)], std::abs(c[q]));
                }
            frontier.swap(next);
        }
    }
    return true;
}

}  // namespace

bool tile_by_block(Atom& atom, const TiledNeighbours& around, int nt,
                   const std::vector<Eigen::Vector3d>& shifts,
                   const std::function<void(Atom&, int, double, double, double)>& make)
{
    const int R[3] = {around.cells(0), around.cells(1), around.cells(2)};
    const long total = long(nt) * R[0] * R[1] * R[2];
    // A structure of fewer than 20 atoms is typed by counts of its atoms,
    // which the block does not give.
    if (nt <= 0 || atom.get_natom() != nt || static_cast<long>(shifts.size()) * nt != total ||
        total < 20)
        return false;
    // The block: along each axis wider than the reach from both faces and
    // two cells, those cells; the supercell's cell c is the block's cell
    // map[c].
    std::array<int, 3> reach;
    if (!cells_within_reach(around, nt, reach))
        return false;
    int S[3];
    std::vector<int> map[3], rowsOf[3];  // rowsOf: how many cells take each block cell
    for (int q = 0; q < 3; ++q) {
        const int d = reach[static_cast<size_t>(q)];
        S[q] = R[q] > 2 * d + 2 ? 2 * d + 2 : R[q];
        rowsOf[q].assign(static_cast<size_t>(S[q]), 0);
        for (int c = 0; c < R[q]; ++c) {
            const int m = S[q] == R[q] ? c : c < d ? c : c >= R[q] - d ? c - (R[q] - S[q]) : d;
            map[q].push_back(m);
            ++rowsOf[q][static_cast<size_t>(m)];
        }
    }
    const long ns = long(nt) * S[0] * S[1] * S[2];
    if (2 * ns > total)
        return false;
    const long sB = S[1], sC = S[2], B = R[1], C = R[2];

    // The block in a store of its own, cell by cell in the supercell's
    // order, each cell moved as the supercell's cell of the same place.
    Atom block(atom.param, atom.ffield);
    block.allocate_molecule(static_cast<int>(ns) + 10);
    block.increment_molecule();
    std::vector<long> at;  // each block atom's place in the supercell
    at.reserve(static_cast<size_t>(ns));
    for (int u = 0; u < S[0]; ++u)
        for (int v = 0; v < S[1]; ++v)
            for (int w = 0; w < S[2]; ++w) {
                const long cell = (long(u) * B + v) * C + w;
                const Eigen::Vector3d& d = shifts[static_cast<size_t>(cell)];
                for (int a = 0; a < nt; ++a) {
                    const Eigen::Vector3d p(atom.get_x(a), atom.get_y(a), atom.get_z(a));
                    const Eigen::Vector3d moved = cell == 0 ? p : Eigen::Vector3d(p + d);
                    make(block, a, moved.x(), moved.y(), moved.z());
                    at.push_back(cell * nt + a);
                }
            }
    if (block.get_natom() != ns)
        return false;
    // The block's bonds: each atom's candidates whose cell lies in the block.
    auto near = [&](int s, std::vector<int>& out) {
        const int a = s % nt;
        const long cell = s / nt;
        const int w = int(cell % sC), v = int((cell / sC) % sB), u = int(cell / (sB * sC));
        const size_t from = out.size();
        for (const TiledNeighbours::Entry& e : around.candidates(a)) {
            const int uu = u + e.di, vv = v + e.dj, ww = w + e.dk;
            if (uu >= 0 && uu < S[0] && vv >= 0 && vv < S[1] && ww >= 0 && ww < S[2])
                out.push_back(int(((uu * sB + vv) * sC + ww) * nt + e.b));
        }
        std::sort(out.begin() + static_cast<long>(from), out.end());
    };
    if (block.mopaco_near(0, static_cast<int>(ns), near, true) != 0)
        return false;  // bond orders mended along ring paths: not local
    block.rings->count_steps_by_start(true);
    block.typer->type(block.typer->typing_path_of_large());
    if (!block.rings->limited().empty())
        return false;
    const int n = static_cast<int>(ns);
    // Every bond ordinary from both ends: the ring search then starts each
    // ring at its lowest atom, whatever lies below.
    for (int s = 0; s < n; ++s)
        for (const int k : SlotBits(block.filled_slots(s))) {
            const int nb = block.get_iat(s, k);
            if (nb < 0 || nb >= n || (block.get_bo(s, k) == 9 && !block.is_bond(s, nb)) ||
                !block.is_bond(nb, s))
                return false;
        }
    // The two middle cells along a shortened axis must agree, their
    // neighbours moved with them.
    const long stride[3] = {sB * sC * nt, sC * nt, nt};
    const std::vector<long long>& steps = block.rings->steps_by_start();
    if (static_cast<long>(steps.size()) != ns)
        return false;
    for (int q = 0; q < 3; ++q) {
        if (S[q] == R[q])
            continue;
        const int d = reach[static_cast<size_t>(q)];
        for (int s = 0; s < n; ++s) {
            const long cell = s / nt;
            const int c[3] = {int(cell / (sB * sC)), int((cell / sC) % sB), int(cell % sC)};
            if (c[q] != d)
                continue;
            const int t = s + int(stride[q]);
            if (block.get_type(s) != block.get_type(t) ||
                block.get_tkf_type(s) != block.get_tkf_type(t) ||
                block.get_mm3_type(s) != block.get_mm3_type(t) ||
                block.get_mmff_type(s) != block.get_mmff_type(t) ||
                block.get_opls_type(s) != block.get_opls_type(t) ||
                block.get_oplsua_type(s) != block.get_oplsua_type(t) ||
                block.get_tclass(s) != block.get_tclass(t) ||
                block.get_flags(s) != block.get_flags(t) ||
                block.get_formal_charge(s) != block.get_formal_charge(t) ||
                block.get_charge(s) != block.get_charge(t) ||
                block.filled_slots(s) != block.filled_slots(t) ||
                steps[static_cast<size_t>(s)] != steps[static_cast<size_t>(t)])
                return false;
            for (const int k : SlotBits(block.filled_slots(s)))
                if (block.get_iat(t, k) != block.get_iat(s, k) + int(stride[q]) ||
                    block.get_bo(t, k) != block.get_bo(s, k))
                    return false;
        }
    }
    // The ring search's steps over the whole supercell: each atom walks as
    // its row does.
    long long walked = 0;
    for (int s = 0; s < n; ++s) {
        const long cell = s / nt;
        const int c[3] = {int(cell / (sB * sC)), int((cell / sC) % sB), int(cell % sC)};
        walked += steps[static_cast<size_t>(s)] * rowsOf[0][static_cast<size_t>(c[0])] *
                  rowsOf[1][static_cast<size_t>(c[1])] * rowsOf[2][static_cast<size_t>(c[2])];
    }
    if (walked > Rings::kRingStepsBase + Rings::kRingStepsPerAtom * static_cast<long long>(total))
        return false;

    // Each atom of the supercell is the block atom of its cell's row.
    std::vector<int> of(static_cast<size_t>(total));
    for (int c0 = 0; c0 < R[0]; ++c0)
        for (int c1 = 0; c1 < R[1]; ++c1)
            for (int c2 = 0; c2 < R[2]; ++c2) {
                const long cell = (long(c0) * B + c1) * C + c2;
                const long row = ((long(map[0][static_cast<size_t>(c0)]) * sB +
                                   map[1][static_cast<size_t>(c1)]) * sC +
                                  map[2][static_cast<size_t>(c2)]) * nt;
                std::iota(of.begin() + cell * nt, of.begin() + (cell + 1) * nt, int(row));
            }

    // Lines of the supercell (its cells along the last axis) whose atoms
    // take the rows of the line before, or of the same line in the plane
    // before: their rings are that line's, moved by whole lines.
    const long L = long(R[2]) * nt, lines = long(R[0]) * R[1];
    std::vector<long> copyOf(static_cast<size_t>(lines), -1);
    for (int c0 = 0; c0 < R[0]; ++c0)
        for (int c1 = 0; c1 < R[1]; ++c1) {
            const long u = long(c0) * R[1] + c1;
            if (c1 > 0 && map[1][static_cast<size_t>(c1)] == map[1][static_cast<size_t>(c1) - 1])
                copyOf[static_cast<size_t>(u)] = u - 1;
            else if (c0 > 0 && map[0][static_cast<size_t>(c0)] == map[0][static_cast<size_t>(c0) - 1])
                copyOf[static_cast<size_t>(u)] = u - R[1];
        }

    // The ring lists: the block's rings by their start (first atom), and
    // for every atom of the supercell in turn the rings of its row's start,
    // moved with it.
    Rings::RingAtoms lists[4];
    for (int size = 3; size <= 6; ++size) {
        const Rings::RingAtoms& rings = block.rings->small_rings(size);
        const size_t nr = rings.size() / static_cast<size_t>(size);
        if (nr == 0)
            continue;
        std::vector<int> first(static_cast<size_t>(n) + 1, 0), order(nr);
        for (size_t r = 0; r < nr; ++r)
            ++first[static_cast<size_t>(rings[r * size]) + 1];
        for (int s = 0; s < n; ++s)
            first[static_cast<size_t>(s) + 1] += first[static_cast<size_t>(s)];
        {
            std::vector<int> fill(first.begin(), first.end() - 1);
            for (size_t r = 0; r < nr; ++r)
                order[static_cast<size_t>(fill[static_cast<size_t>(rings[r * size])]++)] = int(r);
        }
        // Each ring's atoms as places relative to its start's, in the order
        // of the starts.
        std::vector<long> rel(rings.size());
        for (size_t k = 0; k < nr; ++k) {
            const int* r = rings.data() + static_cast<size_t>(order[k]) * size;
            for (int j = 0; j < size; ++j)
                rel[k * size + j] = at[static_cast<size_t>(r[j])] - at[static_cast<size_t>(r[0])];
        }
        // Where each line's entries begin.
        std::vector<long> lineFrom(static_cast<size_t>(lines) + 1, 0);
        for (long u = 0; u < lines; ++u) {
            const long src = copyOf[static_cast<size_t>(u)];
            long count = 0;
            if (src >= 0)
                count = lineFrom[static_cast<size_t>(src) + 1] - lineFrom[static_cast<size_t>(src)];
            else
                for (long i = u * L; i < (u + 1) * L; ++i) {
                    const int s = of[static_cast<size_t>(i)];
                    count += long(first[static_cast<size_t>(s) + 1] - first[static_cast<size_t>(s)]) * size;
                }
            lineFrom[static_cast<size_t>(u) + 1] = lineFrom[static_cast<size_t>(u)] + count;
        }
        Rings::RingAtoms& list = lists[size - 3];
        list.resize(static_cast<size_t>(lineFrom[static_cast<size_t>(lines)]));
        for (long u = 0; u < lines; ++u) {
            int* out = list.data() + lineFrom[static_cast<size_t>(u)];
            const long src = copyOf[static_cast<size_t>(u)];
            if (src >= 0) {
                const int delta = static_cast<int>((u - src) * L);
                const int* in = list.data() + lineFrom[static_cast<size_t>(src)];
                const long count = lineFrom[static_cast<size_t>(u) + 1] - lineFrom[static_cast<size_t>(u)];
                if (!largearrays::moved_ints(out, in, static_cast<size_t>(count), delta, false,
                                             static_cast<int>(total) - delta))
                    return false;
                continue;
            }
            for (long i = u * L; i < (u + 1) * L; ++i) {
                const int s = of[static_cast<size_t>(i)];
                const long* from = rel.data() + static_cast<size_t>(first[static_cast<size_t>(s)]) * size;
                const long* to = rel.data() + static_cast<size_t>(first[static_cast<size_t>(s) + 1]) * size;
                for (; from != to; ++from) {
                    const long a = i + *from;
                    if (a < 0 || a >= total)
                        return false;
                    *out++ = int(a);
                }
            }
        }
    }

    if (!atom.tile_with_rows(nt, shifts, block, of, at, R[2], R[1]))
        return false;
    atom.rings->found_rings(std::move(lists[0]), std::move(lists[1]), std::move(lists[2]),
                            std::move(lists[3]), walked);
    return true;
}
