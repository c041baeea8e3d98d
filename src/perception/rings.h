#pragma once
// Ring finder of the store.
//
// Small rings: every cycle of three to six distinct atoms (also cycles with a
// chord), one list per size, each ring stored once in the order of the walk
// that first closed it, with the ring-size bits of the flag word set on its
// atoms. The lists are a snapshot of the last find_small_rings() call.
//
// Large rings: find_large_rings() fills a separate list with the rings of the
// pruned ring graph that hold no smaller listed ring, plus the rings closed by
// a breadth-first search through every atom with two ring neighbours.

#include "model/largearrays.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class Atom;

class Rings {
public:
    explicit Rings(Atom* myatom);

    // ---- small rings
    // The search has bounded cost, linear in the atoms: it is left out when an
    // atom has more neighbours than any element takes (kMaxRingNeighbours), and
    // stops once it has walked kRingStepsBase + kRingStepsPerAtom steps per
    // atom (a protein takes about 25 per atom, a diamond lattice about 280);
    // the lists then hold what was found and limited() says why.
    static constexpr int kMaxRingNeighbours = 12;
    static constexpr long long kRingStepsBase = 100000;
    static constexpr long long kRingStepsPerAtom = 2000;
    void find_small_rings();
    const std::string& limited() const { return limit_reason; }
    // The steps the last search walked.
    long long steps_taken() const { return steps_budget - (steps_left < 0 ? 0 : steps_left); }
    // Takes the result of a search that found no ring and stopped at no
    // limit, known without searching (a structure made of copies of parts
    // searched without finding one); the atoms' ring flags are left as they are.
    void found_no_rings();
    // While on, each search also counts the steps walked from every start
    // (steps_by_start(), one entry an atom; off by default).
    void count_steps_by_start(bool on) { count_starts = on; }
    const std::vector<long long>& steps_by_start() const { return start_steps; }
    // The atoms of a list's rings, one ring after another. Room made for a
    // large list reads as zero until written, and the list grows without
    // filling it (resize leaves the new entries to be written).
    using RingAtoms = largearrays::LargeVector<int>;
    // The list of size isize, 3 to 6: the atoms of its rings one ring after
    // another, isize atoms each (rings in the search's order, each in the
    // order of the walk that closed it).
    const RingAtoms& small_rings(int isize) const;
    // Takes the lists (as small_rings gives them) that a search of this
    // structure would make, walking `steps` steps within its budget and
    // stopping at no limit, made without searching (a structure of
    // translated copies of one searched block); the atoms' ring flags are
    // left as they are.
    void found_rings(RingAtoms three, RingAtoms four, RingAtoms five, RingAtoms six,
                     long long steps);
    int get_nring3() const { return static_cast<int>(r13.size()); }
    int get_nring4() const { return static_cast<int>(r14.size()); }
    int get_nring5() const { return static_cast<int>(r15.size()); }
    int get_nring6() const { return static_cast<int>(r16.size()); }
    // In a ring of six, five, four or three atoms (read from the lists).
    bool isRing(int ia) const;
    // Same length and the same contents once both are sorted.
    static bool icompare(std::vector<int> array1, std::vector<int> array2);

    // ---- membership queries: true when one ring of the list holds all atoms
    bool is_ring31(int ia) const;
    bool is_ring41(int ia) const;
    bool is_ring43(int ia, int ib, int ic) const;
    bool is_ring51(int ia) const;
    bool is_ring52(int ia, int ib) const;
    bool is_ring53(int ia, int ib, int ic) const;
    bool is_ring54(int ia, int ib, int ic, int id) const;
    bool is_ring61(int ia) const;
    bool is_ring62(int ia, int ib) const;

    // ---- copies into a caller's array (room for the ring's size); the array
    // is left untouched when no ring qualifies
    void get_ring31(int ia, int* array) const;
    void get_ring51(int ia, int* array) const;
    void get_ring61(int ia, int* array) const;
    void get_ring62(int ia, int ib, int* array) const;
    void get_ring5(int i, int* array) const;  // ring number i of the 5-ring list
    void get_ring6(int i, int* array) const;  // ring number i of the 6-ring list
    // The inum-th (from 0) ring of size isize holding ia.
    void get_rsize(int ia, int isize, int inum, int* array) const;

    // ---- counts
    // Rings of size isize (3 to 6) holding ia; -1 for any other size.
    int get_num_ring_size(int ia, int isize) const;
    // Rings of size isize (3 to 5) holding ia and ib; 0 for any other size.
    int get_num_ring_size2(int ia, int ib, int isize) const;

    // ---- large rings
    void find_large_rings();
    int get_nrings() const { return static_cast<int>(ring_atoms.size()); }
    int get_ring_size(int i) const { return static_cast<int>(ring_atoms[i].size()); }
    int get_ring_atoms(int i, int j) const { return ring_atoms[i][j]; }

    // The steps of find_large_rings, open for tests. alist holds an atom's own
    // index or -1 once pruned; blist the neighbours of each atom, -1 where the
    // bond is pruned.
    void find_ring3(std::vector<int> alist, std::vector<std::vector<int>> blist);
    void find_ring4(std::vector<int> alist, std::vector<std::vector<int>> blist);
    void find_ring5(std::vector<int> alist, std::vector<std::vector<int>> blist);
    void find_ring6(std::vector<int> alist, std::vector<std::vector<int>> blist);
    void find_rings1(std::vector<int> alist, std::vector<std::vector<int>> blist);
    bool getRing(int ia, int rsize, std::vector<int> jj, std::vector<std::vector<int>> blist,
                 std::vector<int>& ring);
    void log_ring1(std::vector<int> path);
    static int get_intersection(std::vector<int> path1, std::vector<int> path2);
    static void getUnion(std::vector<int> path1, std::vector<int> path2, std::vector<int>& ring);
    // The breadth-first queue: addq appends at the rear, deleteq takes the
    // front atom or -1 when the queue is empty. The queue grows as needed.
    void addq(int front, int& rear, int item);
    int deleteq(int& front, int rear);

    std::vector<std::vector<int>> ring_atoms;
    Atom* atom;

private:
    // The rings of one size, their atoms one ring after another.
    struct RingList {
        int n;  // atoms a ring
        RingAtoms atoms;
        std::size_t size() const { return atoms.size() / static_cast<std::size_t>(n); }
        bool empty() const { return atoms.empty(); }
        void clear() { atoms.clear(); }
        const int* operator[](std::size_t r) const { return atoms.data() + r * static_cast<std::size_t>(n); }
    };

    // The atoms a walk can step onto: for each atom with at least two filled
    // slots, its neighbours that also have two, in slot order; and the first
    // atom that is not plain (see find_rings).
    // Kept from search to search, so that its room is made once for a
    // structure's size (in large pages for a large one).
    struct Walkable {
        largearrays::LargeVector<int> start, next;
        // The atoms with a neighbour to step onto, ascending: the walks' starts.
        largearrays::LargeVector<int> starts;
        int firstNotPlain = 0;
        // Whether atom c is plain, so that a walk from a start above c may
        // leave out the step onto it (find_rings).
        largearrays::LargeVector<char> prunable;
        // The steps the other way: rnext[rstart[a] .. rstart[a + 1]) are the
        // atoms whose steps reach a.
        largearrays::LargeVector<int> rstart, rnext;
        // Scratch of one start's search: the fewest steps from each atom to
        // an atom that can close a walk from the start, valid where `stamp`
        // holds the search's mark for the start.
        largearrays::LargeVector<int> reach, stamp;
    };
    Walkable walkable;
    // Scratch of cycle_pieces, kept from search to search.
    std::vector<int> pieceStart, pieceAdj, pieceDisc, pieceLow, piecePart;
    bool cycle_pieces(int natom, std::vector<int>& part);
    // The three- to six-rings of the walkable steps, into r13 .. r16 (see
    // rings.cpp), and its parts: one start's distances back to it within
    // `depth` + 1 steps, under the mark it returns; one start's walks of n
    // atoms, its distances marked up to `marked` (false when the steps ran
    // out).
    struct RingSearch {
        using Key = std::array<int, 6>;  // a ring's atoms sorted, -1 beyond its size
        std::set<Key> seen[4];           // the atom sets closed, by size
        int walk[6] = {}, at[6] = {};
        // One start's closed walks of each size, atoms one walk after
        // another, before they are kept (walk_sizes_from).
        std::vector<int> closed[4];
        std::vector<Key> met;  // one start's sets of one size, where only it meets them
    };
    void find_rings(Walkable& w);
    static int mark_reach(Walkable& w, int a1, int depth, int tag, std::vector<int>& queue);
    bool walk_rings_from(int a1, int n, int id, int marked, Walkable& w, RingList& list,
                         int flag, RingSearch& search);
    // One start's walks of three to six atoms in one pass, its distances
    // marked up to three; false, with nothing kept and no step taken, where
    // the walks of the four sizes would take more steps than are left.
    bool walk_sizes_from(int a1, int id, Walkable& w, RingList* const lists[4],
                         const int flags[4], RingSearch& search);
    void walk_ring_n(std::vector<int>& alist, std::vector<std::vector<int>>& blist, int n);
    static bool holds(const int* ring, int n, int ia);
    static void copy_ring(const int* ring, int n, int* array);
    const RingList* list_of_size(int isize) const;

    // The rings of one list that hold an atom, by atom: rings[start[a] ..
    // start[a + 1]) in the order of the list. Made at the first query after
    // the lists changed (index_rings marks them so), for the atoms the store
    // held then: a structure whose rings nobody asks about (a supercell just
    // built) never pays for it. Queries from several threads make it once.
    struct ByAtom {
        std::vector<int> start;
        std::vector<int> rings;
    };
    void index_rings();
    void make_index() const;
    const ByAtom* by_atom_of_size(int isize) const;
    // Whether the list of size isize holds a ring with every one of ids, the
    // first such ring or nullptr.
    const int* first_holding(int isize, std::initializer_list<int> ids) const;

    RingList r13{3, {}}, r14{4, {}}, r15{5, {}}, r16{6, {}};
    mutable ByAtom by3, by4, by5, by6;
    std::size_t indexAtoms = 0;  // the atoms the index is made for
    mutable std::atomic<bool> indexed{true};
    mutable std::mutex indexing;
    std::vector<int> queue;
    long long steps_left = 0, steps_budget = 0;
    bool count_starts = false;
    std::vector<long long> start_steps;
    std::string limit_reason;
};
