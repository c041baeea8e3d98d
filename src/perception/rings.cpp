// Small-ring lists, ring membership queries and the large-ring list.
#include "perception/rings.h"

#include "model/atom.h"

#include <algorithm>
#include <set>

Rings::Rings(Atom* myatom) : atom(myatom) {}

// ---------------------------------------------------------------- small rings

// Numbers in `part` the atoms of the step lists (steps either way taken as
// one bond) by the pieces that are left when every bond that lies on no cycle
// is cut (Tarjan's bridge search, without recursion); an atom joined to no
// other by a bond on a cycle has a piece of its own. True when some step lies
// on no cycle.
bool Rings::cycle_pieces(int natom, std::vector<int>& part)
{
    const Walkable& w = walkable;
    const auto at = [](int k) { return static_cast<std::size_t>(k); };
    // The partners of each atom, each once.
    std::vector<int>& start = pieceStart;
    std::vector<int>& adj = pieceAdj;
    std::vector<int>& disc = pieceDisc;
    std::vector<int>& low = pieceLow;
    start.assign(at(natom) + 1, 0);
    adj.clear();
    disc.assign(at(natom), -1);  // first the atom whose partners were last listed
    for (int v = 0; v < natom; ++v) {
        auto add = [&](int u) {
            if (u != v && disc[at(u)] != v) {
                disc[at(u)] = v;
                adj.push_back(u);
            }
        };
        for (int k = w.start[at(v)]; k < w.start[at(v) + 1]; ++k)
            add(w.next[at(k)]);
        for (int k = w.rstart[at(v)]; k < w.rstart[at(v) + 1]; ++k)
            add(w.rnext[at(k)]);
        start[at(v) + 1] = static_cast<int>(adj.size());
    }
    disc.assign(at(natom), -1);
    low.assign(at(natom), 0);
    part.assign(at(natom), -1);
    struct Frame {
        int v, parent, k;
    };
    std::vector<Frame> frames;
    std::vector<int> open;
    int clock = 0, pieces = 0, cut = 0;
    for (int root = 0; root < natom; ++root) {
        if (disc[at(root)] >= 0)
            continue;
        if (start[at(root)] == start[at(root) + 1]) {
            // No partner: a piece of its own, as the search below makes it.
            disc[at(root)] = low[at(root)] = clock++;
            part[at(root)] = pieces++;
            continue;
        }
        disc[at(root)] = low[at(root)] = clock++;
        open.push_back(root);
        frames.push_back({root, -1, start[at(root)]});
        while (!frames.empty()) {
            Frame& f = frames.back();
            if (f.k < start[at(f.v) + 1]) {
                const int u = adj[at(f.k++)];
                if (u == f.parent)
                    continue;  // partners are listed once, so this is the bond back
                if (disc[at(u)] < 0) {
                    disc[at(u)] = low[at(u)] = clock++;
                    open.push_back(u);
                    frames.push_back({u, f.v, start[at(u)]});
                } else {
                    low[at(f.v)] = std::min(low[at(f.v)], disc[at(u)]);
                }
                continue;
            }
            const int v = f.v, parent = f.parent;
            frames.pop_back();
            if (parent >= 0)
                low[at(parent)] = std::min(low[at(parent)], low[at(v)]);
            if (low[at(v)] == disc[at(v)]) {
                // The bond to the parent lies on no cycle: v heads a piece.
                if (parent >= 0)
                    ++cut;
                for (;;) {
                    const int t = open.back();
                    open.pop_back();
                    part[at(t)] = pieces;
                    if (t == v)
                        break;
                }
                ++pieces;
            }
        }
    }
    return cut > 0;
}

void Rings::find_small_rings()
{
    const int natom = atom->get_natom();
    // One pass over the atoms: the ring flags cleared, the first atom with
    // more neighbours than any element takes, whether each atom has two
    // filled slots or more, and which atoms are plain. An atom with fewer than two filled slots closes no ring:
    // neither a start nor a step of any walk that closes, so no walk goes
    // through it; the search changes no slot, so this holds for every size.
    constexpr int ringFlags = atomflag::SMALL_RING | atomflag::RING3 | atomflag::RING4 |
                              atomflag::RING5 | atomflag::RING6;
    Walkable& w = walkable;
    w.firstNotPlain = natom;
    w.next.clear();
    std::vector<char> branch;
    branch.reserve(static_cast<std::size_t>(natom));
    // Plain: every bond at the atom is ordinary, seen from both ends (also
    // where only the other atom's slots hold it).
    w.prunable.assign(static_cast<std::size_t>(natom), 1);
    int crowded = -1;
    for (int i = 0; i < natom; ++i) {
        atom->clear_flags(i, ringFlags);
        int filled = 0;
        for (const int s : SlotBits(atom->filled_slots(i))) {
            const int nb = atom->get_iat(i, s);
            ++filled;
            // This slot's own order, when ordinary, already makes i-nb a bond
            // seen from i; only an order 9 needs the look through i's slots.
            if ((atom->get_bo(i, s) == 9 && !atom->is_bond(i, nb)) || !atom->is_bond(nb, i)) {
                w.prunable[static_cast<std::size_t>(i)] = 0;
                if (nb < natom)
                    w.prunable[static_cast<std::size_t>(nb)] = 0;
            }
        }
        branch.push_back(filled >= 2);
        if (crowded < 0 && filled > kMaxRingNeighbours &&
            atom->count_attachments(i) > kMaxRingNeighbours)
            crowded = i;
    }
    for (int i = 0; i < natom && w.firstNotPlain == natom; ++i)
        if (!w.prunable[static_cast<std::size_t>(i)])
            w.firstNotPlain = i;
    found_no_rings();  // the lists emptied, until the search fills them
    if (crowded >= 0) {
        limit_reason = "atom " + std::to_string(crowded + 1) + " has " +
                       std::to_string(atom->count_attachments(crowded)) +
                       " neighbours, more than any element takes; rings were not searched";
        return;
    }
    steps_budget = steps_left = kRingStepsBase + kRingStepsPerAtom * static_cast<long long>(natom);
    if (count_starts)
        start_steps.assign(static_cast<std::size_t>(natom), 0);

    // The steps between atoms that `keep` holds, both ways.
    auto build = [&](const std::vector<char>& keep, const std::vector<int>* piece) {
        w.next.clear();
        w.start.assign(static_cast<std::size_t>(natom) + 1, 0);
        w.starts.clear();
        for (int i = 0; i < natom; ++i) {
            if (keep[static_cast<std::size_t>(i)])
                for (const int s : SlotBits(atom->filled_slots(i))) {
                    const int nb = atom->get_iat(i, s);
                    if (keep[static_cast<std::size_t>(nb)] &&
                        (!piece || (*piece)[static_cast<std::size_t>(i)] == (*piece)[static_cast<std::size_t>(nb)]))
                        w.next.push_back(nb);
                }
            w.start[static_cast<std::size_t>(i) + 1] = static_cast<int>(w.next.size());
            if (w.start[static_cast<std::size_t>(i) + 1] != w.start[static_cast<std::size_t>(i)])
                w.starts.push_back(i);
        }
        // The steps reversed, for the distances back to each start.
        w.rstart.assign(static_cast<std::size_t>(natom) + 1, 0);
        for (const int b : w.next)
            ++w.rstart[static_cast<std::size_t>(b) + 1];
        for (std::size_t a = 1; a < w.rstart.size(); ++a)
            w.rstart[a] += w.rstart[a - 1];
        w.rnext.assign(w.next.size(), 0);
        std::vector<int> fill(w.rstart.begin(), w.rstart.end() - 1);
        for (int a = 0; a < natom; ++a)
            for (int e = w.start[static_cast<std::size_t>(a)]; e < w.start[static_cast<std::size_t>(a) + 1]; ++e)
                w.rnext[static_cast<std::size_t>(fill[static_cast<std::size_t>(w.next[static_cast<std::size_t>(e)])]++)] = a;
    };
    // The steps of the tables just built that join two atoms of one piece,
    // each table's entries kept in their order: the tables build(keep,
    // &piece) makes from the slots, without the second look at them.
    auto keep_within = [&](const std::vector<int>& piece) {
        const auto at = [](int k) { return static_cast<std::size_t>(k); };
        auto filter = [&](largearrays::LargeVector<int>& first, largearrays::LargeVector<int>& to,
                          bool noteStarts) {
            std::size_t out = 0, from = 0;
            for (int a = 0; a < natom; ++a) {
                const std::size_t end = static_cast<std::size_t>(first[at(a) + 1]);
                for (; from < end; ++from) {
                    const int b = to[from];
                    if (piece[at(a)] == piece[at(b)])
                        to[out++] = b;
                }
                first[at(a) + 1] = static_cast<int>(out);
                if (noteStarts && first[at(a) + 1] != first[at(a)])
                    w.starts.push_back(a);
            }
            to.resize(out);
        };
        w.starts.clear();
        filter(w.start, w.next, true);
        filter(w.rstart, w.rnext, false);
    };
    build(branch, nullptr);
    // A walk that closes is a cycle of distinct atoms, each step of it (and
    // the closing bond, which is in the last atom's slots) a bond on that
    // cycle. Steps over bonds that lie on no cycle are therefore left out:
    // the walks that took them never close, so the lists and their order
    // stay those of the full enumeration. In a protein this leaves little
    // more than the rings themselves.
    if (cycle_pieces(natom, piecePart))
        keep_within(piecePart);
    w.reach.assign(static_cast<std::size_t>(natom), 0);
    w.stamp.assign(static_cast<std::size_t>(natom), -1);
    find_rings(w);
    index_rings();
}

void Rings::found_no_rings()
{
    r13.clear();
    r14.clear();
    r15.clear();
    r16.clear();
    limit_reason.clear();
    steps_budget = steps_left = 0;
    start_steps.clear();
    index_rings();
}

const Rings::RingAtoms& Rings::small_rings(int isize) const
{
    return (isize == 3 ? r13 : isize == 4 ? r14 : isize == 5 ? r15 : r16).atoms;
}

void Rings::found_rings(RingAtoms three, RingAtoms four, RingAtoms five, RingAtoms six,
                        long long steps)
{
    r13.atoms = std::move(three);
    r14.atoms = std::move(four);
    r15.atoms = std::move(five);
    r16.atoms = std::move(six);
    limit_reason.clear();
    steps_budget = kRingStepsBase + kRingStepsPerAtom * static_cast<long long>(atom->get_natom());
    steps_left = steps_budget - steps;
    start_steps.clear();
    index_rings();
}

void Rings::index_rings()
{
    indexAtoms = static_cast<std::size_t>(atom->get_natom());
    indexed.store(false, std::memory_order_release);
}

void Rings::make_index() const
{
    const std::lock_guard<std::mutex> hold(indexing);
    if (indexed.load(std::memory_order_relaxed))
        return;
    // Counted into start[a + 2], so that filling moves start[a + 1] from the
    // first entry of a to the first of a + 1.
    const std::size_t na = indexAtoms;
    auto index = [na](const RingList& list, ByAtom& by) {
        if (list.empty()) {
            by.start.clear();
            by.rings.clear();
            return;
        }
        by.start.assign(na + 2, 0);
        int* const start = by.start.data();
        const int* const atoms = list.atoms.data();
        const std::size_t entries = list.atoms.size();
        for (std::size_t k = 0; k < entries; ++k)
            if (static_cast<std::size_t>(static_cast<unsigned>(atoms[k])) < na)
                ++start[atoms[k] + 2];
        for (std::size_t a = 2; a < na + 2; ++a)
            start[a] += start[a - 1];
        by.rings.resize(static_cast<std::size_t>(start[na + 1]));
        int* const out = by.rings.data();
        const int n = list.n;
        const int rings = static_cast<int>(list.size());
        const int* p = atoms;
        for (int r = 0; r < rings; ++r)
            for (int j = 0; j < n; ++j, ++p)
                if (static_cast<std::size_t>(static_cast<unsigned>(*p)) < na)
                    out[start[*p + 1]++] = r;
        by.start.pop_back();
    };
    index(r13, by3);
    index(r14, by4);
    index(r15, by5);
    index(r16, by6);
    indexed.store(true, std::memory_order_release);
}

// Enumerates the walks a1 .. an (a1 ascending, each next atom over the slots of
// the one before, all distinct) that close through an ordinary bond an-a1, and
// keeps each atom set once, as the first walk that closed it.
//
// A walk from a1 does not step onto a plain atom c below a1 (each bond at c
// ordinary, seen from both ends). Of a ring through such a c, let m be its
// lowest plain atom (m <= c < a1): the walk from start m round the ring is
// never left out (the ring's atoms below m are not plain) and closes through
// an ordinary bond, so the ring was kept from start m already (a search that
// runs out of steps stops for good). A ring's first closing walk in the full
// enumeration starts at its lowest atom that can close it; no plain atom of
// the ring lies below that one, so that walk is never left out either. The walks
// left out would only meet rings already kept, so the lists and their order
// are those of the full enumeration. Sets closed from a start up to the first
// atom that is not plain can only meet walks from the same start; from there on
// every walk is followed and the sets are compared across starts.
int Rings::mark_reach(Walkable& w, int a1, int depth, int tag, std::vector<int>& queue)
{
    const int id = a1 * 8 + tag;
    // One queue of the atoms met, level after level; each atom is met once,
    // so the room for every atom holds them.
    int* const q = queue.data();
    int* const stamp = w.stamp.data();
    int* const reach = w.reach.data();
    const int* const rstart = w.rstart.data();
    const int* const rnext = w.rnext.data();
    int end = 0;
    for (int e = rstart[a1]; e < rstart[a1 + 1]; ++e) {
        const int b = rnext[e];
        if (stamp[b] != id) {
            stamp[b] = id;
            reach[b] = 0;
            q[end++] = b;
        }
    }
    int from = 0;
    for (int d = 1; d <= depth && from < end; ++d) {
        const int to = end;
        for (int i = from; i < to; ++i) {
            const int b = q[i];
            for (int e = rstart[b]; e < rstart[b + 1]; ++e) {
                const int c = rnext[e];
                if (stamp[c] != id) {
                    stamp[c] = id;
                    reach[c] = d;
                    q[end++] = c;
                }
            }
        }
        from = to;
    }
    return id;
}

bool Rings::walk_rings_from(int a1, int n, int id, int marked, Walkable& w, RingList& list,
                            int flag, RingSearch& search)
{
    int* const walk = search.walk;
    int* const at = search.at;  // index into w.next of the step to walk[k]
    walk[0] = a1;
    int depth = 1;  // atoms on the walk
    at[1] = w.start[a1] - 1;
    while (depth > 0) {
        if (--steps_left < 0) {
            if (limit_reason.empty())
                limit_reason = "the rings are too many to search; only some were found";
            return false;
        }
        if (depth == n) {
            // Closed walk?
            if (atom->is_bond(walk[n - 1], a1)) {
                RingSearch::Key key;
                key.fill(-1);
                for (int k = 0; k < n; ++k) {  // sorted as it is filled
                    int j = k;
                    for (; j > 0 && key[static_cast<std::size_t>(j) - 1] > walk[k]; --j)
                        key[static_cast<std::size_t>(j)] = key[static_cast<std::size_t>(j) - 1];
                    key[static_cast<std::size_t>(j)] = walk[k];
                }
                if (search.seen[n - 3].insert(key).second) {
                    list.atoms.insert(list.atoms.end(), walk, walk + n);
                    for (int k = 0; k < n; ++k)
                        atom->set_flags(walk[k], flag);
                }
            }
            --depth;
            continue;
        }
        // Next neighbour of walk[depth - 1] after the one last taken.
        const int prev = walk[depth - 1];
        const int end = w.start[prev + 1];
        int next = -1;
        int e = at[depth] + 1;
        for (; e < end; ++e) {
            const int cand = w.next[static_cast<std::size_t>(e)];
            if (cand == a1 || (cand < a1 && w.prunable[static_cast<std::size_t>(cand)]))
                continue;
            // cand would be atom depth + 1 of n, with n - 1 - depth steps left.
            const int left = n - 1 - depth;
            if (w.stamp[static_cast<std::size_t>(cand)] != id) {
                // Farther than the distances marked: within one more step
                // when some step from cand reaches a marked atom.
                if (left <= marked)
                    continue;
                bool within = false;
                for (int f = w.start[cand]; f < w.start[cand + 1] && !within; ++f)
                    within = w.stamp[static_cast<std::size_t>(w.next[static_cast<std::size_t>(f)])] == id;
                if (!within)
                    continue;
            } else if (w.reach[static_cast<std::size_t>(cand)] > left) {
                continue;
            }
            bool onWalk = false;
            for (int k = 1; k < depth; ++k)
                if (walk[k] == cand) {
                    onWalk = true;
                    break;
                }
            if (!onWalk) {
                next = cand;
                break;
            }
        }
        if (next < 0) {
            --depth;  // neighbours of prev exhausted: back up one atom
            continue;
        }
        at[depth] = e;
        walk[depth] = next;
        ++depth;
        if (depth < n)
            at[depth] = w.start[next] - 1;
    }
    return true;
}

// The walk of n atoms steps onto a candidate as its k-th atom (k from 2)
// when the candidate lies within n - k steps of an atom that steps onto the
// start (r, its distance marked or four when one of its steps reaches a
// marked atom), so a walk a1 .. ak is one of that walk's when n >= k and
// n >= r_i + i for each of its atoms: the walks of n atoms are those of six
// atoms with p = max(k, r_i + i) <= n, met in the same order. One pass over
// the walks of six atoms gives each size's closed walks in its own order and
// each size's steps: its walk takes one step onto each of its walks but the
// start and one back from each, 2 * walks - 1. The closed walks are kept
// after the pass, size by size, only when all four sizes' steps are left.
bool Rings::walk_sizes_from(int a1, int id, Walkable& w, RingList* const lists[4],
                            const int flags[4], RingSearch& search)
{
    int walk[6], at[7], most[7];
    long long byLeast[7] = {1, 0, 0, 0, 0, 0, 0};  // walks by the least n that takes them
    for (std::vector<int>& c : search.closed)
        c.clear();
    walk[0] = a1;
    most[1] = 0;
    int depth = 1;  // atoms on the walk
    at[1] = w.start[a1] - 1;
    long long walks = 1;
    const long long left6 = steps_left;
    while (depth > 0) {
        if (depth == 6) {
            --depth;
            continue;
        }
        // Next neighbour of walk[depth - 1] after the one last taken, as the
        // walk of six atoms takes it.
        const int prev = walk[depth - 1];
        const int end = w.start[prev + 1];
        const int left = 5 - depth;
        int next = -1, r = 0;
        int e = at[depth] + 1;
        for (; e < end; ++e) {
            const int cand = w.next[static_cast<std::size_t>(e)];
            if (cand == a1 || (cand < a1 && w.prunable[static_cast<std::size_t>(cand)]))
                continue;
            if (w.stamp[static_cast<std::size_t>(cand)] != id) {
                if (left <= 3)
                    continue;
                bool within = false;
                for (int f = w.start[cand]; f < w.start[cand + 1] && !within; ++f)
                    within = w.stamp[static_cast<std::size_t>(w.next[static_cast<std::size_t>(f)])] == id;
                if (!within)
                    continue;
                r = 4;
            } else {
                r = w.reach[static_cast<std::size_t>(cand)];
                if (r > left)
                    continue;
            }
            bool onWalk = false;
            for (int k = 1; k < depth; ++k)
                if (walk[k] == cand) {
                    onWalk = true;
                    break;
                }
            if (!onWalk) {
                next = cand;
                break;
            }
        }
        if (next < 0) {
            --depth;
            continue;
        }
        // Every size's walk takes at least the steps of the six-atom one.
        if (2 * ++walks - 1 > left6)
            return false;
        at[depth] = e;
        walk[depth] = next;
        const int k = ++depth;  // atoms on the walk now
        most[k] = std::max(most[k - 1], r + k);
        ++byLeast[std::max(k, most[k])];
        if (k >= 3 && most[k] <= k && atom->is_bond(next, a1))
            search.closed[k - 3].insert(search.closed[k - 3].end(), walk, walk + k);
        if (k < 6)
            at[k] = w.start[next] - 1;
    }
    long long steps = 0, upTo = byLeast[0] + byLeast[1] + byLeast[2];
    for (int n = 3; n <= 6; ++n) {
        upTo += byLeast[n];
        steps += 2 * upTo - 1;
    }
    if (steps > left6)
        return false;
    steps_left -= steps;
    // A start below the first atom that is not plain meets only its own
    // sets (a later start never steps onto it) and the sets are emptied
    // before the next start: a few sets are told apart among themselves,
    // in a short list.
    std::vector<RingSearch::Key>& met = search.met;
    for (int n = 3; n <= 6; ++n) {
        const std::vector<int>& closed = search.closed[n - 3];
        RingList& list = *lists[n - 3];
        const bool own = a1 < w.firstNotPlain && closed.size() <= 64 * static_cast<std::size_t>(n);
        met.clear();
        for (std::size_t c = 0; c < closed.size(); c += static_cast<std::size_t>(n)) {
            const int* ring = closed.data() + c;
            RingSearch::Key key;
            key.fill(-1);
            for (int k = 0; k < n; ++k) {  // sorted as it is filled
                int j = k;
                for (; j > 0 && key[static_cast<std::size_t>(j) - 1] > ring[k]; --j)
                    key[static_cast<std::size_t>(j)] = key[static_cast<std::size_t>(j) - 1];
                key[static_cast<std::size_t>(j)] = ring[k];
            }
            bool fresh;
            if (own) {
                fresh = std::find(met.begin(), met.end(), key) == met.end();
                if (fresh)
                    met.push_back(key);
            } else {
                fresh = search.seen[n - 3].insert(key).second;
            }
            if (fresh) {
                list.atoms.insert(list.atoms.end(), ring, ring + n);
                for (int k = 0; k < n; ++k)
                    atom->set_flags(ring[k], flags[n - 3]);
            }
        }
    }
    return true;
}

// Enumerates the walks a1 .. an (a1 ascending, each next atom over the slots of
// the one before, all distinct) that close through an ordinary bond an-a1, and
// keeps each atom set once, as the first walk that closed it.
//
// A walk from a1 does not step onto a plain atom c below a1 (each bond at c
// ordinary, seen from both ends). Of a ring through such a c, let m be its
// lowest plain atom (m <= c < a1): the walk from start m round the ring is
// never left out (the ring's atoms below m are not plain) and closes through
// an ordinary bond, so the ring was kept from start m already (a search that
// runs out of steps stops for good). A ring's first closing walk in the full
// enumeration starts at its lowest atom that can close it; no plain atom of
// the ring lies below that one, so that walk is never left out either. The walks
// left out would only meet rings already kept, so the lists and their order
// are those of the full enumeration. Sets closed from a start up to the first
// atom that is not plain can only meet walks from the same start; from there on
// every walk is followed and the sets are compared across starts.
//
// Each start's distances back to it: an atom that cannot get within the
// steps a walk has left of an atom that steps onto the start closes no
// walk, so the walk does not step onto it. Leaving out only walks that
// cannot close keeps the lists and their order. A walk's second atom has
// n - 2 steps left to such an atom and takes no atom farther than that, so
// the distances of the search for six-rings serve every smaller size too.
// They are marked up to three (`marked`); an atom not marked is four steps
// away when one of its steps reaches a marked atom, which the six-ring walk
// looks at for its second atom alone.
//
// The sizes are searched start by start, the four walks of a start after one
// search of its distances: each size's list is filled in the order of the
// starts either way, and each start walks as many steps. Only where the steps
// run out would the order matter; then the search is made again size by size
// (all starts for three-rings, then four, ...), which is where it stops.
void Rings::find_rings(Walkable& w)
{
    constexpr int ringFlags = atomflag::SMALL_RING | atomflag::RING3 | atomflag::RING4 |
                              atomflag::RING5 | atomflag::RING6;
    RingList* const lists[4] = {&r13, &r14, &r15, &r16};
    const int flags[4] = {atomflag::RING3, atomflag::RING4, atomflag::RING5, atomflag::RING6};
    const int firstNotPlain = w.firstNotPlain;
    std::vector<int> queue(static_cast<std::size_t>(atom->get_natom()));
    RingSearch search;
    // What a start walks, told to start_steps when it is done.
    auto tally = [this](int a1, long long from) {
        if (count_starts)
            start_steps[static_cast<std::size_t>(a1)] += from - std::max(steps_left, 0LL);
    };
    const long long budget = steps_left;
    bool whole = true;
    for (const int a1 : w.starts) {
        if (a1 <= firstNotPlain)
            for (auto& seen : search.seen)
                seen.clear();
        const long long from = steps_left;
        const int id = mark_reach(w, a1, 3, 0, queue);
        // Where the steps would run out within this start, its walks size
        // by size, which stop where they run out.
        if (!walk_sizes_from(a1, id, w, lists, flags, search))
            for (int n = 3; n <= 6 && whole; ++n)
                whole = walk_rings_from(a1, n, id, 3, w, *lists[n - 3], flags[n - 3], search);
        tally(a1, from);
        if (!whole)
            break;
    }
    if (whole)
        return;
    // Out of steps: the search size by size, as far as the steps go.
    const int natom = atom->get_natom();
    for (int i = 0; i < natom; ++i)
        atom->clear_flags(i, ringFlags);
    for (RingList* list : lists)
        list->clear();
    if (count_starts)
        start_steps.assign(static_cast<std::size_t>(natom), 0);
    limit_reason.clear();
    steps_left = budget;
    std::fill(w.stamp.begin(), w.stamp.end(), -1);
    for (int n = 3; n <= 6; ++n) {
        for (auto& seen : search.seen)
            seen.clear();
        for (const int a1 : w.starts) {
            if (a1 <= firstNotPlain)
                search.seen[n - 3].clear();
            const long long from = steps_left;
            const int id = mark_reach(w, a1, n - 2, n, queue);
            const bool done =
                walk_rings_from(a1, n, id, n - 2, w, *lists[n - 3], flags[n - 3], search);
            tally(a1, from);
            if (!done)
                break;  // each larger size then takes one step more, from its first start
        }
    }
}

bool Rings::isRing(int ia) const
{
    return is_ring61(ia) || is_ring51(ia) || is_ring41(ia) || is_ring31(ia);
}

bool Rings::icompare(std::vector<int> array1, std::vector<int> array2)
{
    if (array1.size() != array2.size())
        return false;
    std::sort(array1.begin(), array1.end());
    std::sort(array2.begin(), array2.end());
    return array1 == array2;
}

// ---------------------------------------------------------------- queries

bool Rings::holds(const int* ring, int n, int ia)
{
    return std::find(ring, ring + n, ia) != ring + n;
}

void Rings::copy_ring(const int* ring, int n, int* array)
{
    std::copy(ring, ring + n, array);
}

const Rings::RingList* Rings::list_of_size(int isize) const
{
    switch (isize) {
    case 3:
        return &r13;
    case 4:
        return &r14;
    case 5:
        return &r15;
    case 6:
        return &r16;
    default:
        return nullptr;
    }
}

const Rings::ByAtom* Rings::by_atom_of_size(int isize) const
{
    if (!indexed.load(std::memory_order_acquire))
        make_index();
    switch (isize) {
    case 3:
        return &by3;
    case 4:
        return &by4;
    case 5:
        return &by5;
    case 6:
        return &by6;
    default:
        return nullptr;
    }
}

// Only the rings that hold the first atom are looked at, in the order of the
// list, so the answer is that of a scan of the whole list.
const int* Rings::first_holding(int isize, std::initializer_list<int> ids) const
{
    const RingList* list = list_of_size(isize);
    const ByAtom* by = by_atom_of_size(isize);
    if (!list || !by || ids.size() == 0)
        return nullptr;
    const int ia = *ids.begin();
    if (ia < 0 || static_cast<std::size_t>(ia) + 1 >= by->start.size())
        return nullptr;
    for (int k = by->start[static_cast<std::size_t>(ia)];
         k < by->start[static_cast<std::size_t>(ia) + 1]; ++k) {
        const int* ring = (*list)[static_cast<std::size_t>(by->rings[static_cast<std::size_t>(k)])];
        bool all = true;
        for (int id : ids)
            if (!holds(ring, isize, id)) {
                all = false;
                break;
            }
        if (all)
            return ring;
    }
    return nullptr;
}

bool Rings::is_ring31(int ia) const { return first_holding(3, {ia}) != nullptr; }
bool Rings::is_ring41(int ia) const { return first_holding(4, {ia}) != nullptr; }
bool Rings::is_ring43(int ia, int ib, int ic) const
{
    return first_holding(4, {ia, ib, ic}) != nullptr;
}
bool Rings::is_ring51(int ia) const { return first_holding(5, {ia}) != nullptr; }
bool Rings::is_ring52(int ia, int ib) const { return first_holding(5, {ia, ib}) != nullptr; }
bool Rings::is_ring53(int ia, int ib, int ic) const
{
    return first_holding(5, {ia, ib, ic}) != nullptr;
}
bool Rings::is_ring54(int ia, int ib, int ic, int id) const
{
    return first_holding(5, {ia, ib, ic, id}) != nullptr;
}
bool Rings::is_ring61(int ia) const { return first_holding(6, {ia}) != nullptr; }
bool Rings::is_ring62(int ia, int ib) const { return first_holding(6, {ia, ib}) != nullptr; }

void Rings::get_ring31(int ia, int* array) const
{
    if (const int* ring = first_holding(3, {ia}))
        copy_ring(ring, 3, array);
}

void Rings::get_ring51(int ia, int* array) const
{
    if (const int* ring = first_holding(5, {ia}))
        copy_ring(ring, 5, array);
}

void Rings::get_ring61(int ia, int* array) const
{
    if (const int* ring = first_holding(6, {ia}))
        copy_ring(ring, 6, array);
}

void Rings::get_ring62(int ia, int ib, int* array) const
{
    if (const int* ring = first_holding(6, {ia, ib}))
        copy_ring(ring, 6, array);
}

void Rings::get_ring5(int i, int* array) const { copy_ring(r15[static_cast<std::size_t>(i)], 5, array); }
void Rings::get_ring6(int i, int* array) const { copy_ring(r16[static_cast<std::size_t>(i)], 6, array); }

void Rings::get_rsize(int ia, int isize, int inum, int* array) const
{
    const RingList* list = list_of_size(isize);
    const ByAtom* by = by_atom_of_size(isize);
    if (!list || !by || inum < 0 || ia < 0 || static_cast<std::size_t>(ia) + 1 >= by->start.size())
        return;
    const int k = by->start[static_cast<std::size_t>(ia)] + inum;
    if (k < by->start[static_cast<std::size_t>(ia) + 1])
        copy_ring((*list)[static_cast<std::size_t>(by->rings[static_cast<std::size_t>(k)])], isize, array);
}

int Rings::get_num_ring_size(int ia, int isize) const
{
    const ByAtom* by = by_atom_of_size(isize);
    if (!by)
        return -1;
    if (ia < 0 || static_cast<std::size_t>(ia) + 1 >= by->start.size())
        return 0;
    return by->start[static_cast<std::size_t>(ia) + 1] - by->start[static_cast<std::size_t>(ia)];
}

int Rings::get_num_ring_size2(int ia, int ib, int isize) const
{
    if (isize < 3 || isize > 5)
        return 0;
    const RingList& list = *list_of_size(isize);
    const ByAtom& by = *by_atom_of_size(isize);
    if (ia < 0 || static_cast<std::size_t>(ia) + 1 >= by.start.size())
        return 0;
    int n = 0;
    for (int k = by.start[static_cast<std::size_t>(ia)];
         k < by.start[static_cast<std::size_t>(ia) + 1]; ++k)
        if (holds(list[static_cast<std::size_t>(by.rings[static_cast<std::size_t>(k)])], isize, ib))
            ++n;
    return n;
}

// ---------------------------------------------------------------- large rings

void Rings::find_large_rings()
{
    const int natom = atom->get_natom();
    std::vector<int> alist(natom);
    std::vector<std::vector<int>> blist(natom);
    for (int i = 0; i < natom; ++i) {
        alist[i] = i;
        const int n = atom->count_attachments(i);
        for (int j = 0; j < n; ++j)
            blist[i].push_back(atom->get_iat(i, j));
    }
    ring_atoms.clear();

    auto degree = [&](int i) {
        return static_cast<int>(std::count_if(blist[i].begin(), blist[i].end(),
                                              [](int e) { return e != -1; }));
    };
    bool removed = true;
    while (removed) {
        removed = false;
        for (int i = 0; i < natom; ++i) {
            if (alist[i] == -1 || degree(i) > 1)
                continue;
            alist[i] = -1;
            for (int e : blist[i])
                if (e != -1)
                    for (int& back : blist[e])
                        if (back == i)
                            back = -1;
            std::fill(blist[i].begin(), blist[i].end(), -1);
            removed = true;
        }
    }
    if (natom <= 2)
        return;

    find_ring3(alist, blist);
    find_ring4(alist, blist);
    find_ring5(alist, blist);
    find_ring6(alist, blist);
    find_rings1(alist, blist);
}

// Walks a1 .. aN over the pruned graph; a3 up to the atom before the last may
// not be bonded to a1, and the last must be.
void Rings::walk_ring_n(std::vector<int>& alist, std::vector<std::vector<int>>& blist, int n)
{
    std::vector<int> walk;
    walk.reserve(n);
    // Depth-first over the entries of blist; idx[d] is the entry tried at depth d.
    std::vector<std::size_t> idx(n, 0);
    for (int a1 : alist) {
        if (a1 == -1)
            continue;
        walk.assign(1, a1);
        idx[1] = 0;
        while (!walk.empty()) {
            const int depth = static_cast<int>(walk.size());
            if (depth == n) {
                if (atom->is_bond(walk.back(), a1))
                    log_ring1(walk);
                walk.pop_back();
                continue;
            }
            const std::vector<int>& nb = blist[walk.back()];
            int next = -1;
            while (idx[depth] < nb.size()) {
                const int cand = nb[idx[depth]++];
                if (cand == -1 || std::find(walk.begin(), walk.end(), cand) != walk.end())
                    continue;
                // Atoms a3 .. a(n-1) must not close back to a1 early.
                if (depth >= 2 && depth < n - 1 && atom->is_bond(cand, a1))
                    continue;
                next = cand;
                break;
            }
            if (next == -1) {
                walk.pop_back();
                continue;
            }
            walk.push_back(next);
            if (depth + 1 < n)
                idx[depth + 1] = 0;
        }
    }
}

void Rings::find_ring3(std::vector<int> alist, std::vector<std::vector<int>> blist)
{
    walk_ring_n(alist, blist, 3);
}

void Rings::find_ring4(std::vector<int> alist, std::vector<std::vector<int>> blist)
{
    walk_ring_n(alist, blist, 4);
}

void Rings::find_ring5(std::vector<int> alist, std::vector<std::vector<int>> blist)
{
    walk_ring_n(alist, blist, 5);
}

void Rings::find_ring6(std::vector<int> alist, std::vector<std::vector<int>> blist)
{
    walk_ring_n(alist, blist, 6);
}

void Rings::find_rings1(std::vector<int> alist, std::vector<std::vector<int>> blist)
{
    const int natom = atom->get_natom();
    std::vector<int> jj(natom, 0);
    std::vector<int> two;
    for (int i = 0; i < natom; ++i) {
        if (alist[i] == -1)
            continue;
        jj[i] = static_cast<int>(
            std::count_if(blist[i].begin(), blist[i].end(), [](int e) { return e != -1; }));
        if (jj[i] == 2)
            two.push_back(i);
    }
    if (two.size() < 3)
        return;
    std::vector<int> ring;
    for (int root : two) {
        ring.clear();
        if (getRing(root, natom, jj, blist, ring))
            log_ring1(ring);
    }
}

bool Rings::getRing(int ia, int rsize, std::vector<int> /*jj*/,
                    std::vector<std::vector<int>> blist, std::vector<int>& ring)
{
    // path[k] is atom k's path from the root (root first); empty = not visited.
    std::vector<std::vector<int>> path(rsize);
    queue.clear();
    int front = -1, rear = -1;
    for (int n : blist[ia]) {
        if (n == -1)
            continue;
        addq(front, rear, n);
        path[ia] = {ia};
        path[n] = {ia, n};
    }
    for (;;) {
        const int ib = deleteq(front, rear);
        if (ib == -1)
            return false;
        for (int ic : blist[ib]) {
            if (ic == -1)
                continue;
            const std::vector<int>& pb = path[ib];
            if (!path[ic].empty()) {
                const int before = pb.size() >= 2 ? pb[pb.size() - 2] : -1;
                if (ic != before && get_intersection(pb, path[ic]) == 1) {
                    getUnion(pb, path[ic], ring);
                    return true;
                }
            } else {
                addq(front, rear, ic);
                path[ic] = pb;
                path[ic].push_back(ic);
            }
        }
    }
}

void Rings::log_ring1(std::vector<int> path)
{
    for (const auto& ring : ring_atoms)
        if (ring.size() == path.size() && icompare(ring, path))
            return;
    for (const auto& ring : ring_atoms) {
        if (ring.size() >= path.size())
            continue;
        bool inside = true;
        for (int a : ring)
            if (!holds(path.data(), static_cast<int>(path.size()), a)) {
                inside = false;
                break;
            }
        if (inside)
            return;
    }
    ring_atoms.push_back(std::move(path));
}

namespace {
// A path ends at its first -1.
std::size_t path_length(const std::vector<int>& p)
{
    const auto it = std::find(p.begin(), p.end(), -1);
    return static_cast<std::size_t>(it - p.begin());
}
}  // namespace

int Rings::get_intersection(std::vector<int> path1, std::vector<int> path2)
{
    const std::size_t n1 = path_length(path1), n2 = path_length(path2);
    int n = 0;
    for (std::size_t i = 0; i < n1; ++i)
        for (std::size_t j = 0; j < n2; ++j)
            if (path1[i] == path2[j])
                ++n;
    return n;
}

void Rings::getUnion(std::vector<int> path1, std::vector<int> path2, std::vector<int>& ring)
{
    const std::size_t n1 = path_length(path1), n2 = path_length(path2);
    for (std::size_t i = 0; i < n1; ++i)
        ring.push_back(path1[i]);
    for (std::size_t j = n2; j-- > 1;)
        ring.push_back(path2[j]);
}

void Rings::addq(int /*front*/, int& rear, int item)
{
    ++rear;
    if (rear >= static_cast<int>(queue.size()))
        queue.resize(rear + 1);
    queue[rear] = item;
}

int Rings::deleteq(int& front, int rear)
{
    if (front == rear)
        return -1;
    ++front;
    return queue[front];
}
