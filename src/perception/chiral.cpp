// Stereocentre ranking.
#include "perception/chiral.h"

#include "model/atom.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

// Ranks the four neighbours of a centre and reads its handedness from the ranked order.
// get_chirality seeds one branch per neighbour, then alternates two steps: get_next_rank grows the
// branches by one shell through a shared visited array, and assign_ranks scores the branches still
// unranked and gives out whatever ranks that shell settles. A rank once given is kept, recorded in
// the branch and in the set and useB members, so later shells only split the remaining ties.
// Growth has to precede ranking at each level, because load_data reads the shell just filled.
std::vector<int>& Chiral::BRANCH::shell(int k)
{
    switch (k) {
    case 1: return a1list;
    case 2: return a2list;
    case 3: return a3list;
    case 4: return a4list;
    case 5: return a5list;
    default: return a6list;
    }
}

int& Chiral::BRANCH::shellsum(int k)
{
    switch (k) {
    case 1: return a1num;
    case 2: return a2num;
    case 3: return a3num;
    case 4: return a4num;
    case 5: return a5num;
    default: return a6num;
    }
}

Chiral::Chiral(Atom* inA) : atom(inA), branch(4) {}

int Chiral::get_chirality(int icenter)
{
    if (atom->count_attachments(icenter) != 4)
        return 0;
    int nb[4];
    int nh = 0;
    for (int k = 0; k < 4; ++k) {
        nb[k] = atom->get_iat(icenter, k);
        if (nb[k] < 0)
            return 0;
        if (atom->get_atomnum(nb[k]) == 1)
            ++nh;
    }
    if (nh >= 2)
        return 0;

    // The centre and all four neighbours are marked before any growth, so no branch can walk back
    // through the centre or into another branch's first atom.
    use.assign(atom->get_natom(), false);
    use[icenter] = true;
    for (int k = 0; k < 4; ++k)
        use[nb[k]] = true;
    for (int k = 0; k < 4; ++k) {
        branch[k] = BRANCH();
        branch[k].start = nb[k];
        branch[k].a1list.push_back(nb[k]);
    }

    assign_ranks(0);
    // Level 5 fills shell 6, the last one a BRANCH has. The loop ends sooner once all ranks are
    // held or no atom of the store is left unvisited.
    for (int level = 1; level <= 5; ++level) {
        if (check_set() == 4 || !check_use(use))
            break;
        // Ranked branches grow too and go on claiming atoms. An atom that two branches could reach
        // in the same shell counts for the one with the lower index.
        for (int k = 0; k < 4; ++k)
            get_next_rank(branch[k].shell(level), use, branch[k].shell(level + 1));
        assign_ranks(level);
    }

    // The assign methods never leave exactly three ranks held, so with the first three set the
    // fourth is set too and useB4 is a valid branch.
    if (set1 && set2 && set3) {
        auto start = [&](int b) { return b >= 0 ? branch[b].start : -1; };
        const double d = dihedral(start(useB1), start(useB2), start(useB3), start(useB4));
        return d > 0.0 ? 1 : -1;
    }
    return 0;
}

// Appends to temp the unvisited neighbours of alist and marks them, so an atom enters one shell of
// one branch.
bool Chiral::get_next_rank(std::vector<int> alist, std::vector<bool>& visited,
                           std::vector<int>& temp)
{
    for (int ia : alist) {
        const int n = atom->count_attachments(ia);
        for (int s = 0; s < n; ++s) {
            const int j = atom->get_iat(ia, s);
            if (j < 0 || visited[j])
                continue;
            visited[j] = true;
            const int order = atom->get_bo(ia, s);
            // A double or triple bond enters its far atom two or three times: a carbonyl oxygen
            // adds 16 to the shell sum. The copies do not multiply further out, since the first
            // one claims the neighbours.
            const int times = (order == 2 || order == 3) ? order : 1;
            for (int t = 0; t < times; ++t)
                temp.push_back(j);
        }
    }
    return !temp.empty();
}

// True while some atom is still unvisited.
bool Chiral::check_use(std::vector<bool> visited) const
{
    return std::find(visited.begin(), visited.end(), false) != visited.end();
}

// Packs the unranked branches into the front of the two parallel arrays: the atomic-number sum
// over shells 1 to level + 1, and the branch index. maxAT covers the newest shell alone and is 0
// when that is empty. At level 1 a COOH branch has maxAT 8 and sum 6 + 8 + 8 + 8 = 30, a CH2OH
// branch maxAT 8 and sum 6 + 8 + 1 + 1 = 16.
void Chiral::load_data(int level, int* iatnum, int* iorder)
{
    int n = 0;
    for (int b = 0; b < 4; ++b) {
        BRANCH& br = branch[b];
        if (br.rank != -1)
            continue;
        const std::vector<int>& sh = br.shell(level + 1);
        int mx = 0, sum = 0;
        for (int ia : sh) {
            const int z = atom->get_atomnum(ia);
            mx = std::max(mx, z);
            sum += z;
        }
        br.maxAT = mx;
        br.shellsum(level + 1) = sum;
        int cumulative = 0;
        for (int k = 1; k <= level + 1; ++k)
            cumulative += br.shellsum(k);
        iatnum[n] = cumulative;
        iorder[n] = b;
        ++n;
    }
}

void Chiral::assign_ranks(int level)
{
    int iatnum[4] = {0, 0, 0, 0};
    int iorder[4] = {-1, -1, -1, -1};
    load_data(level, iatnum, iorder);
    switch (check_set()) {
    case 0:
        // Only assign4 relies on sorted sums; assign3 and assign2 compare theirs directly.
        ksort(4, iatnum, iorder);
        assign4(iatnum, iorder);
        break;
    case 1:
        assign3(iatnum, iorder);
        break;
    case 2:
        assign2(iatnum, iorder);
        break;
    default:
        break;  // a single unranked branch never gets the last rank
    }
}

void Chiral::ksort(int num, int* array, int* array1)
{
    // Stable insertion sort, descending by array.
    for (int i = 1; i < num; ++i) {
        const int v = array[i], w = array1[i];
        int j = i - 1;
        while (j >= 0 && array[j] < v) {
            array[j + 1] = array[j];
            array1[j + 1] = array1[j];
            --j;
        }
        array[j + 1] = v;
        array1[j + 1] = w;
    }
}

int Chiral::check_set() const
{
    return int(set1) + int(set2) + int(set3) + int(set4);
}

bool Chiral::rank_held(int rank) const
{
    switch (rank) {
    case 1: return set1;
    case 2: return set2;
    case 3: return set3;
    default: return set4;
    }
}

// Reads the flags afresh, so calls with a give_rank between them hand out successive free ranks.
int Chiral::lowest_free() const
{
    for (int r = 1; r <= 4; ++r)
        if (!rank_held(r))
            return r;
    return -1;
}

int Chiral::highest_free() const
{
    for (int r = 4; r >= 1; --r)
        if (!rank_held(r))
            return r;
    return -1;
}

void Chiral::give_rank(int b, int rank)
{
    branch[b].rank = rank;
    switch (rank) {
    case 1: set1 = true; useB1 = b; break;
    case 2: set2 = true; useB2 = b; break;
    case 3: set3 = true; useB3 = b; break;
    case 4: set4 = true; useB4 = b; break;
    default: break;
    }
}

// Tries maxAT first: a strict maximum takes rank 1 and a strict minimum rank 4. Values 8, 6, 6, 1
// settle both ends and leave the two sixes to the next shell.
void Chiral::assign4(int* iatnum, int* iorder)
{
    bool given = false;
    for (int i = 0; i < 4; ++i) {
        const int m = branch[iorder[i]].maxAT;
        bool larger = true, smaller = true;
        for (int j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            const int o = branch[iorder[j]].maxAT;
            if (!(m > o))
                larger = false;
            if (!(m < o))
                smaller = false;
        }
        if (larger) {
            give_rank(iorder[i], 1);
            given = true;
        } else if (smaller) {
            give_rank(iorder[i], 4);
            given = true;
        }
    }
    if (given)
        return;

    // No strict extreme in maxAT, so the descending sums decide, from the top down to the first
    // tie.
    const int s1 = iatnum[0], s2 = iatnum[1], s3 = iatnum[2], s4 = iatnum[3];
    if (s1 > s2) {
        give_rank(iorder[0], 1);
        if (s2 > s3) {
            give_rank(iorder[1], 2);
            if (s3 > s4) {
                give_rank(iorder[2], 3);
                give_rank(iorder[3], 4);
            }
        }
    }
    // The lowest branch can be settled even when the top is tied: sums 8, 8, 7, 6 give rank 4
    // alone.
    if (s4 < s3 && branch[iorder[3]].rank == -1)
        give_rank(iorder[3], 4);
}

// Called with one rank held, so three are free, and which three depends on the one taken earlier.
void Chiral::assign3(int* iatnum, int* iorder)
{
    const int b[3] = {iorder[0], iorder[1], iorder[2]};
    const int m[3] = {branch[b[0]].maxAT, branch[b[1]].maxAT, branch[b[2]].maxAT};

    if (m[0] != m[1] && m[0] != m[2] && m[1] != m[2]) {
        int idx[3] = {0, 1, 2};
        std::sort(idx, idx + 3, [&](int x, int y) { return m[x] > m[y]; });
        for (int k : idx)
            give_rank(b[k], lowest_free());
        return;
    }

    bool given = false;
    // Two equal values leave the odd one out at the top or the bottom of the free ranks; the equal
    // pair waits for the next shell.
    for (int i = 0; i < 3; ++i) {
        const int o1 = m[(i + 1) % 3], o2 = m[(i + 2) % 3];
        if (o1 != o2)
            continue;
        if (m[i] > o1) {
            give_rank(b[i], lowest_free());
            given = true;
        } else if (m[i] < o1) {
            give_rank(b[i], highest_free());
            given = true;
        }
    }
    if (given)
        return;

    // All three maxAT equal: by cumulative sum.
    const int* s = iatnum;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        if (s[i] > s[j] && s[i] > s[k]) {
            give_rank(b[i], lowest_free());
            if (s[j] != s[k]) {
                const int hi = s[j] > s[k] ? j : k;
                const int lo = s[j] > s[k] ? k : j;
                give_rank(b[hi], lowest_free());
                give_rank(b[lo], lowest_free());
            }
            return;
        }
    }
    // Reached only when no sum is strictly largest, so a single smaller one below a tied pair
    // takes the last free rank.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        if (s[j] == s[k] && s[i] < s[j]) {
            give_rank(b[i], highest_free());
            return;
        }
    }
}

// Orders the last two branches by maxAT, then by sum, into the two free ranks, such as 2 and 3
// when 1 and 4 are held. A full tie gives nothing and waits for another shell.
void Chiral::assign2(int* iatnum, int* iorder)
{
    const int b0 = iorder[0], b1 = iorder[1];
    const int m0 = branch[b0].maxAT, m1 = branch[b1].maxAT;
    int first = -1, second = -1;
    if (m0 != m1) {
        first = m0 > m1 ? b0 : b1;
        second = m0 > m1 ? b1 : b0;
    } else if (iatnum[0] != iatnum[1]) {
        first = iatnum[0] > iatnum[1] ? b0 : b1;
        second = iatnum[0] > iatnum[1] ? b1 : b0;
    } else {
        return;
    }
    give_rank(first, lowest_free());
    give_rank(second, lowest_free());
}

double Chiral::dihedral(int i1, int i2, int i3, int i4) const
{
    const int n = atom->get_natom();
    for (int i : {i1, i2, i3, i4})
        if (i < 0 || i >= n)
            return 0.0;
    const Atom::Vec3 c2 = atom->get_coord(i2);
    const Atom::Vec3 r1 = atom->get_coord(i1) - c2;
    const Atom::Vec3 r3 = atom->get_coord(i3) - c2;
    const Atom::Vec3 r4 = atom->get_coord(i4) - c2;
    // Normals of the planes i1-i2-i3 and i2-i3-i4. Measuring i4 from i2 instead of i3 changes
    // nothing, as the difference is parallel to r3 and drops out of the cross product.
    const Atom::Vec3 p = r1.cross(r3);
    const Atom::Vec3 q = r4.cross(r3);
    double k = 0.0;
    if (p.norm() > 0.1 && q.norm() > 0.1) {
        k = p.dot(q) / (p.norm() * q.norm());
        // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
        if (k > 1.0)
            k = 1.0;
        if (k < -1.0)
            k = -1.0;
    }
    const double e = 57.29578 * std::acos(k);
    return r1.dot(q) < 0.0 ? -e : e;
}

// ---- the store's query

int Atom::find_chirality(int iatom)
{
    if (count_attachments(iatom) <= 3)
        return 0;
    int n = 0;
    // Neighbours of type 20 count like hydrogens here, a test get_chirality does not make; bonds
    // of order 9 are passed over.
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = iat[iatom][s];
        if (j < 0 || bo[iatom][s] == 9)
            continue;
        if (atomnum[j] == 1 || tkf_type[j] == 20)
            ++n;
    }
    if (n >= 2)
        return 0;
    // A new object for each query, because get_chirality does not clear the set flags or the useB
    // members.
    Chiral chiral(this);
    return chiral.get_chirality(iatom);
}
