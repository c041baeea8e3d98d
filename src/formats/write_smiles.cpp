#include "formats/write_smiles.h"

#include "formats/files.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"

#include <Eigen/Geometry>
#include "model/elements.h"
#include "params/atom_k.h"
#include "params/param.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace {

// Elements written without brackets, with the valences a reader fills with
// implicit hydrogens.
const std::vector<int>* organic_valences(int z)
{
    static const std::map<int, std::vector<int>> table = {
        {5, {3}}, {6, {4}}, {7, {3, 5}}, {8, {2}}, {15, {3, 5}},
        {16, {2, 4, 6}}, {9, {1}}, {17, {1}}, {35, {1}}, {53, {1}},
    };
    auto it = table.find(z);
    return it == table.end() ? nullptr : &it->second;
}

std::string ring_number(int n)
{
    return n < 10 ? std::to_string(n) : "%" + std::to_string(n);
}

}  // namespace

WriteSmiles::WriteSmiles(std::vector<int> inUse, Atom* inA, Parameters* inP)
    : atom(inA), params(inP), use(std::move(inUse))
{
}

void WriteSmiles::neighbours()
{
    const int n = atom->get_natom();
    nbr.assign(n, {});
    nhyd.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        if (!use[i])
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j < 0 || j >= n)
                continue;
            if (use[j])
                nbr[i].push_back({j, atom->get_bo(i, s)});
            else if (atom->get_atomnum(j) == 1 && atom->get_bo(i, s) != 9)
                ++nhyd[i];
        }
    }
}

int WriteSmiles::formal_charge(int ia) const { return atom->get_formal_charge(ia); }

// Dense ranks of `r` refined by the neighbours' ranks and bond orders until
// no class splits; returns the number of classes.
int WriteSmiles::refine(std::vector<int>& r) const
{
    const int n = atom->get_natom();
    std::vector<int> in;
    std::vector<int> start(static_cast<size_t>(n) + 1, 0);  // each atom's slice of `key`
    for (int i = 0; i < n; ++i) {
        start[i + 1] = start[i];
        if (use[i]) {
            in.push_back(i);
            start[i + 1] += static_cast<int>(nbr[i].size());
        }
    }
    // Atoms in rank order by a counting sort (ranks are small positive
    // numbers); the number of distinct ranks is the number of classes.
    int top = 0;
    for (int i : in)
        top = std::max(top, r[i]);
    std::vector<int> first(static_cast<size_t>(top) + 2, 0);
    for (int i : in)
        ++first[r[i] + 1];
    int classes = 0;
    for (int v = 1; v <= top + 1; ++v) {
        if (first[v] > 0)
            ++classes;
        first[v] += first[v - 1];
    }
    std::vector<int> sorted(in.size());
    for (int i : in)
        sorted[first[r[i]]++] = i;
    // An atom's key: its neighbours' ranks with the bond orders, sorted. The
    // buffers are made once and refilled on every round.
    std::vector<int> key(static_cast<size_t>(start[n]));
    auto less_key = [&](int a, int b) {
        return std::lexicographical_compare(key.begin() + start[a], key.begin() + start[a + 1],
                                            key.begin() + start[b], key.begin() + start[b + 1]);
    };
    auto same_key = [&](int a, int b) {
        return start[a + 1] - start[a] == start[b + 1] - start[b] &&
               std::equal(key.begin() + start[a], key.begin() + start[a + 1], key.begin() + start[b]);
    };
    // A round only sorts the atoms that share a rank by their keys, and
    // equal atoms get equal new ranks, so the order stays by rank from round
    // to round.
    std::vector<int> next(n, 0);
    const size_t m = sorted.size();
    for (;;) {
        int k = 0;
        for (size_t p = 0; p < m;) {
            size_t q = p + 1;
            while (q < m && r[sorted[q]] == r[sorted[p]])
                ++q;
            if (q - p == 1) {
                next[sorted[p]] = ++k;
                p = q;
                continue;
            }
            for (size_t u = p; u < q; ++u) {
                const int i = sorted[u];
                int* kk = key.data() + start[i];
                for (const Nbr& b : nbr[i])
                    *kk++ = r[b.atom] * 16 + std::min(b.order, 15);
                std::sort(key.begin() + start[i], key.begin() + start[i + 1]);
            }
            std::sort(sorted.begin() + static_cast<long>(p), sorted.begin() + static_cast<long>(q),
                      less_key);
            for (size_t u = p; u < q; ++u) {
                if (u == p || !same_key(sorted[u], sorted[u - 1]))
                    ++k;
                next[sorted[u]] = k;
            }
            p = q;
        }
        for (int i : in)
            r[i] = next[i];
        if (k == classes)
            return k;
        classes = k;
    }
}

void WriteSmiles::canonical_ranks()
{
    const int n = atom->get_natom();
    std::vector<long long> inv(n, 0);
    int nuse = 0;
    for (int i = 0; i < n; ++i) {
        if (!use[i])
            continue;
        ++nuse;
        const long long h = static_cast<long long>(nbr[i].size());
        const long long k = nhyd[i];
        const long long z = atom->get_atomnum(i);
        const long long L = params && params->atom_k ? params->atom_k->get_ligands(atom->get_type(i)) : -1;
        const long long v = 100000 * h + 10000 * (h - k) + 100 * z + (L - h + k);
        inv[i] = v * 16 + (formal_charge(i) + 8);
    }
    std::vector<long long> values;
    for (int i = 0; i < n; ++i)
        if (use[i])
            values.push_back(inv[i]);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    rank.assign(n, 0);
    for (int i = 0; i < n; ++i)
        if (use[i])
            rank[i] = static_cast<int>(std::lower_bound(values.begin(), values.end(), inv[i]) -
                                       values.begin()) + 1;
    int classes = refine(rank);
    symclass = rank;
    while (classes < nuse) {
        // The lowest rank that two atoms share: its lowest-numbered atom goes first.
        std::vector<int> count(static_cast<size_t>(nuse) + 2, 0);
        for (int i = 0; i < n; ++i)
            if (use[i])
                ++count[rank[i]];
        int t = 1;
        while (count[t] < 2)
            ++t;
        int first = -1;
        for (int i = 0; i < n; ++i) {
            if (!use[i])
                continue;
            const bool pick = first < 0 && rank[i] == t;
            if (pick)
                first = i;
            rank[i] = pick ? 2 * rank[i] - 1 : 2 * rank[i];
        }
        // Dense again.
        std::vector<int> dense(2 * static_cast<size_t>(nuse) + 2, 0);
        for (int i = 0; i < n; ++i)
            if (use[i])
                dense[rank[i]] = 1;
        for (size_t v = 1; v < dense.size(); ++v)
            dense[v] += dense[v - 1];
        for (int i = 0; i < n; ++i)
            if (use[i])
                rank[i] = dense[rank[i]];
        classes = refine(rank);
    }
}

bool WriteSmiles::walk(std::string& why)
{
    const int n = atom->get_natom();
    neworder.assign(n, -1);
    atomdata.clear();
    std::vector<int> parent(n, -1);
    auto order_of = [&](int a, int b) {
        for (const Nbr& x : nbr[a])
            if (x.atom == b)
                return x.order;
        return 0;
    };
    // Whether `target` can be reached from `from` through unvisited atoms
    // without passing `block`.
    std::vector<int> seen(n, 0);
    int stamp = 0;
    auto reach = [&](int from, int target, int block) {
        ++stamp;
        std::vector<int> stack{from};
        seen[from] = stamp;
        while (!stack.empty()) {
            const int w = stack.back();
            stack.pop_back();
            if (w == target)
                return true;
            for (const Nbr& x : nbr[w])
                if (x.atom != block && neworder[x.atom] < 0 && seen[x.atom] != stamp) {
                    seen[x.atom] = stamp;
                    stack.push_back(x.atom);
                }
        }
        return false;
    };
    auto visit = [&](int a, int from) {
        neworder[a] = static_cast<int>(atomdata.size());
        smi_atom s;
        s.num = a;
        s.parent = from;
        atomdata.push_back(s);
        parent[a] = from;
    };
    for (;;) {
        int start = -1;
        for (int i = 0; i < n; ++i)
            if (use[i] && neworder[i] < 0 && (start < 0 || rank[i] < rank[start]))
                start = i;
        if (start < 0)
            break;
        visit(start, -1);
        std::vector<int> stack{start};
        while (!stack.empty()) {
            const int u = stack.back();
            std::vector<int> open;
            for (const Nbr& x : nbr[u])
                if (neworder[x.atom] < 0)
                    open.push_back(x.atom);
            if (open.empty()) {
                stack.pop_back();
                continue;
            }
            std::sort(open.begin(), open.end(), [&](int a, int b) { return rank[a] < rank[b]; });
            int next = open[0];
            // A ring is walked along its double or triple bond, so that it
            // closes on a single bond.
            if (order_of(u, next) == 1)
                for (size_t k = 1; k < open.size(); ++k) {
                    const int o = order_of(u, open[k]);
                    if ((o == 2 || o == 3) && reach(next, open[k], u)) {
                        next = open[k];
                        break;
                    }
                }
            atomdata[neworder[u]].children.push_back(next);
            visit(next, u);
            stack.push_back(next);
        }
    }
    int nuse = 0;
    for (int i = 0; i < n; ++i)
        nuse += use[i] ? 1 : 0;
    if (static_cast<int>(atomdata.size()) != nuse) {
        why = " creat error ";
        return false;
    }
    // Ring closures: every bond that is not a walk step.
    for (smi_atom& s : atomdata) {
        const int u = s.num;
        for (const Nbr& x : nbr[u]) {
            const int v = x.atom;
            if (parent[v] == u || parent[u] == v)
                continue;
            s.ring.push_back(v);
        }
        const int pu = neworder[u];
        std::sort(s.ring.begin(), s.ring.end(), [&](int a, int b) {
            const bool ca = neworder[a] < pu, cb = neworder[b] < pu;  // closes here
            if (ca != cb)
                return ca;
            return neworder[a] < neworder[b];
        });
    }
    return true;
}

void WriteSmiles::double_bond_marks()
{
    const int n = atom->get_natom();
    marks.assign(n, {});
    auto get = [&](int a, int b) {
        const int lo = std::min(a, b), hi = std::max(a, b);
        for (const auto& [k, m] : marks[lo])
            if (k == hi)
                return lo == a ? m : -m;
        return 0;
    };
    auto set = [&](int a, int b, int m) {
        const int lo = std::min(a, b), hi = std::max(a, b);
        marks[lo].push_back({hi, lo == a ? m : -m});
    };
    // A mark is kept as written from the double-bond atom towards its
    // substituent: F/C=C/F has -1 at the first carbon, +1 at the second.
    auto tree = [&](int x, int y) {
        return atomdata[neworder[y]].parent == x || atomdata[neworder[x]].parent == y;
    };
    // Whether a and b lie in a ring of at most seven atoms through another path.
    auto small_ring = [&](int a, int b) {
        std::vector<int> dist(n, -1);
        std::deque<int> q{a};
        dist[a] = 0;
        while (!q.empty()) {
            const int w = q.front();
            q.pop_front();
            if (dist[w] >= 6)
                continue;
            for (const Nbr& x : nbr[w]) {
                if ((w == a && x.atom == b) || dist[x.atom] >= 0)
                    continue;
                if (x.atom == b)
                    return true;
                dist[x.atom] = dist[w] + 1;
                q.push_back(x.atom);
            }
        }
        return false;
    };
    for (int a = 0; a < n; ++a) {
        if (!use[a])
            continue;
        for (const Nbr& db : nbr[a]) {
            const int b = db.atom;
            if (b <= a || db.order != 2)
                continue;
            auto subs = [&](int end, int other) {
                std::vector<int> s;
                for (const Nbr& x : nbr[end])
                    if (x.atom != other && x.order == 1)
                        s.push_back(x.atom);
                return s;
            };
            const std::vector<int> sa = subs(a, b), sb = subs(b, a);
            if (sa.empty() || sb.empty() || small_ring(a, b))
                continue;
            // An end of four or more bonds (the sulfur of a sulfoximine, a
            // hypervalent S=N or P=N) has no plane of the double bond.
            if (atom->count_attachments_nolp(a) > 3 || atom->count_attachments_nolp(b) > 3)
                continue;
            // An end with two equal substituents makes no isomers.
            if ((sa.size() == 2 && symclass[sa[0]] == symclass[sa[1]]) ||
                (sb.size() == 2 && symclass[sb[0]] == symclass[sb[1]]))
                continue;
            auto reference = [&](int end, const std::vector<int>& s) {
                for (int x : s)
                    if (get(end, x) != 0)
                        return x;
                int best = -1;
                for (int x : s)
                    if (best < 0 || (tree(end, x) && !tree(end, best))
                        || (tree(end, x) == tree(end, best) && rank[x] < rank[best]))
                        best = x;
                return best;
            };
            const int ra = reference(a, sa), rb = reference(b, sb);
            const bool cis = std::fabs(atom->dihdrl(ra, a, b, rb)) < 90.0;
            const int va = get(a, ra);
            const int vb = get(b, rb);
            if (va != 0 && vb != 0)
                continue;
            if (va != 0)
                set(b, rb, cis ? va : -va);
            else if (vb != 0)
                set(a, ra, cis ? vb : -vb);
            else {
                set(a, ra, 1);
                set(b, rb, cis ? 1 : -1);
            }
        }
    }
}

// The marks of double bonds that share marked bonds (a conjugated chain)
// turn over together without changing a configuration: each such group is
// turned so that its first mark in the line is "/", and the line does not
// depend on which mark the store's atom order set first.
void WriteSmiles::first_marks_up()
{
    const int n = atom->get_natom();
    std::vector<std::pair<int, int>> bonds;  // marked bonds, lower atom first
    for (int lo = 0; lo < n; ++lo)
        for (const auto& [hi, m] : marks[lo])
            bonds.emplace_back(lo, hi);
    if (bonds.empty())
        return;
    std::vector<int> group(bonds.size());
    for (size_t k = 0; k < group.size(); ++k)
        group[k] = static_cast<int>(k);
    std::function<int(int)> root = [&](int k) { return group[k] == k ? k : group[k] = root(group[k]); };
    auto at = [&](int end) {
        std::vector<int> out;
        for (size_t k = 0; k < bonds.size(); ++k)
            if (bonds[k].first == end || bonds[k].second == end)
                out.push_back(static_cast<int>(k));
        return out;
    };
    for (int a = 0; a < n; ++a)
        for (const Nbr& db : nbr[a]) {
            if (db.atom <= a || db.order != 2)
                continue;
            std::vector<int> both = at(a);
            const std::vector<int> other = at(db.atom);
            both.insert(both.end(), other.begin(), other.end());
            for (size_t k = 1; k < both.size(); ++k)
                group[root(both[k])] = root(both[0]);
        }
    // Where a bond's symbol stands in the line: a ring bond after the atom
    // that opens it, a chain bond before the later atom.
    auto place = [&](const std::pair<int, int>& b) {
        const int pa = neworder[b.first], pb = neworder[b.second];
        const bool chain = atomdata[pb].parent == b.first || atomdata[pa].parent == b.second;
        return chain ? 2 * std::max(pa, pb) : 2 * std::min(pa, pb) + 1;
    };
    std::map<int, size_t> first;  // group: its bond written first
    for (size_t k = 0; k < bonds.size(); ++k) {
        const int g = root(static_cast<int>(k));
        auto it = first.find(g);
        if (it == first.end() || place(bonds[k]) < place(bonds[it->second]))
            first[g] = k;
    }
    for (const auto& [g, k] : first) {
        const auto [lo, hi] = bonds[k];
        const bool loFirst = neworder[lo] < neworder[hi];
        const int written = loFirst ? bond_mark(lo, hi) : bond_mark(hi, lo);
        if (written > 0)
            continue;
        for (size_t j = 0; j < bonds.size(); ++j)
            if (root(static_cast<int>(j)) == g)
                for (auto& [other, m] : marks[bonds[j].first])
                    if (other == bonds[j].second)
                        m = -m;
    }
}

int WriteSmiles::bond_mark(int from, int to) const
{
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (const auto& [k, m] : marks[lo])
        if (k == hi)
            return lo == from ? m : -m;
    return 0;
}

std::string WriteSmiles::atom_text(int p) const
{
    const smi_atom& s = atomdata[p];
    const int ia = s.num;
    const int z = atom->get_atomnum(ia);
    const std::string sym = get_element_name(z);
    const int k = nhyd[ia];
    const int q = formal_charge(ia);

    // Tetrahedral mark: four attachments, at most one hydrogen.
    std::string chir;
    int heavy = 0;
    bool coord = false;
    for (const Nbr& x : nbr[ia]) {
        if (x.order == 9)
            coord = true;
        else
            ++heavy;
    }
    // A sulfur or selenium of three attachments (sulfoxides, sulfonium
    // ions) is a centre too, its lone pair in the place of a hydrogen.
    int doubles = 0;
    for (const Nbr& x : nbr[ia])
        doubles += x.order == 2 ? 1 : 0;
    const bool lonePair = (z == 16 || z == 34) && heavy + k == 3 && k == 0 &&
                          (doubles == 1 || (doubles == 0 && q == 1));
    constexpr int kLonePair = -2;
    if (!coord && ((heavy + k == 4 && k <= 1) || lonePair)) {
        std::vector<int> o;
        if (s.parent >= 0)
            o.push_back(s.parent);
        const bool withH = k == 1;
        for (int r : s.ring)
            o.push_back(r);
        for (int c : s.children)
            o.push_back(c);
        if (withH) {
            int h = -1;
            for (int t = 0; t < MAXNEIGHBOURS && h < 0; ++t) {
                const int j = atom->get_iat(ia, t);
                if (j >= 0 && !use[j] && atom->get_atomnum(j) == 1 && atom->get_bo(ia, t) != 9)
                    h = j;
            }
            o.insert(o.begin() + (s.parent >= 0 ? 1 : 0), h);
        } else if (lonePair) {
            o.insert(o.begin() + (s.parent >= 0 ? 1 : 0), kLonePair);
        }
        // Two neighbours of one symmetry class outside any ring through the
        // centre (isopropyl groups), or three of one class, make no centre.
        auto ring_bond = [&](int from, int to) {
            std::vector<char> seen(atom->get_natom(), 0);
            std::vector<int> stack{to};
            seen[from] = seen[to] = 1;
            while (!stack.empty()) {
                const int w = stack.back();
                stack.pop_back();
                for (int t = 0; t < MAXNEIGHBOURS; ++t) {
                    const int x = atom->get_iat(w, t);
                    if (x < 0 || (w == to && x == from))
                        continue;
                    if (x == from)
                        return true;
                    if (!seen[x]) {
                        seen[x] = 1;
                        stack.push_back(x);
                    }
                }
            }
            return false;
        };
        // Two of one class on a ring through the centre make a centre only
        // with another centre on that ring (cis and trans
        // 1,4-dimethylcyclohexane): an atom of four attachments, at most one
        // a hydrogen, whose two off the ring differ.
        auto other_centre_on_ring = [&](int from, int to) {
            std::vector<int> back(atom->get_natom(), -2);
            std::deque<int> queue{from};
            back[from] = -1;
            back[ia] = ia;
            while (!queue.empty() && back[to] == -2) {
                const int w = queue.front();
                queue.pop_front();
                for (const Nbr& x : nbr[w])
                    if (back[x.atom] == -2) {
                        back[x.atom] = w;
                        queue.push_back(x.atom);
                    }
            }
            if (back[to] == -2)
                return false;
            std::vector<int> path;
            for (int w = to; w >= 0; w = back[w])
                path.push_back(w);
            for (size_t p = 0; p < path.size(); ++p) {
                const int w = path[p];
                if (nbr[w].size() + nhyd[w] != 4 || nhyd[w] > 1)
                    continue;
                const int prev = p + 1 < path.size() ? path[p + 1] : (w == from ? ia : -1);
                const int next = p > 0 ? path[p - 1] : (w == to ? ia : -1);
                std::vector<int> off;
                for (const Nbr& x : nbr[w])
                    if (x.atom != prev && x.atom != next)
                        off.push_back(x.atom);
                if (nhyd[w] == 1 ? off.size() == 1
                                 : off.size() == 2 && symclass[off[0]] != symclass[off[1]])
                    return true;
            }
            return false;
        };
        bool symmetric = false;
        for (size_t u = 0; u < o.size() && !symmetric; ++u)
            for (size_t v = u + 1; v < o.size() && !symmetric; ++v) {
                if (o[u] < 0 || o[v] < 0 || !use[o[u]] || !use[o[v]]
                    || symclass[o[u]] != symclass[o[v]])
                    continue;
                int same = 0;
                for (int w : o)
                    same += w >= 0 && use[w] && symclass[w] == symclass[o[u]] ? 1 : 0;
                const bool inRing = ring_bond(ia, o[u]) || ring_bond(ia, o[v]);
                symmetric = same >= 3 || !inRing || !other_centre_on_ring(o[u], o[v]);
            }
        if (!symmetric && o.size() == 4 && std::find(o.begin(), o.end(), -1) == o.end()) {
            // Seen from the first neighbour, the other three turn clockwise
            // (@@) or anticlockwise (@) about the centre. The lone pair
            // points away from the three attachments.
            const Atom::Vec3 c = atom->get_coord(ia);
            Atom::Vec3 away = Atom::Vec3::Zero();
            for (int w : o)
                if (w >= 0)
                    away -= (atom->get_coord(w) - c).normalized();
            auto towards = [&](int w) {
                return w == kLonePair ? away : Atom::Vec3(atom->get_coord(w) - c);
            };
            const Atom::Vec3 a = towards(o[1]);
            const Atom::Vec3 b = towards(o[2]);
            const Atom::Vec3 d = towards(o[3]);
            chir = a.dot(b.cross(d)) > 0.0 ? "@@" : "@";
        }
    }

    bool plain = chir.empty() && q == 0;
    if (plain) {
        const std::vector<int>* val = organic_valences(z);
        if (!val) {
            plain = false;
        } else {
            // A coordinate bond goes out as a single bond, and a reader
            // counts it in the valence.
            int sum = 0;
            for (const Nbr& x : nbr[ia])
                sum += x.order == 9 ? 1 : x.order;
            int implicit = 0;
            for (int v : *val)
                if (v >= sum) {
                    implicit = v - sum;
                    break;
                }
            plain = implicit == k;
        }
    }
    if (plain)
        return sym;
    std::string t = "[" + sym + chir;
    if (k > 0)
        t += "H" + (k > 1 ? std::to_string(k) : std::string());
    if (q != 0)
        t += (q > 0 ? "+" : "-") + (std::abs(q) > 1 ? std::to_string(std::abs(q)) : std::string());
    return t + "]";
}

// A double-bond end whose one substituent is a hydrogen (an =NH imine)
// carries the bond's configuration only when that hydrogen is written: it
// goes into the line as an atom of its own when the other end has one
// substituent or two different ones. Whether any was added.
bool WriteSmiles::hydrogen_ends()
{
    bool added = false;
    const int n = atom->get_natom();
    for (int a = 0; a < n; ++a) {
        if (!use[a] || nhyd[a] != 1 || nbr[a].size() != 1 || nbr[a][0].order != 2)
            continue;
        const int b = nbr[a][0].atom;
        std::vector<int> sb;
        for (const Nbr& x : nbr[b])
            if (x.atom != a && x.order == 1)
                sb.push_back(x.atom);
        if (sb.empty() || sb.size() > 2 || (sb.size() == 2 && symclass[sb[0]] == symclass[sb[1]]))
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int h = atom->get_iat(a, s);
            if (h >= 0 && !use[h] && atom->get_atomnum(h) == 1 && atom->get_bo(a, s) == 1) {
                use[h] = 1;
                added = true;
                break;
            }
        }
    }
    return added;
}

int WriteSmiles::new_smiles(std::string& out, std::string& why)
{
    out.clear();
    neighbours();
    canonical_ranks();
    if (hydrogen_ends()) {
        neighbours();
        canonical_ranks();
    }
    if (!walk(why))
        return 0;
    double_bond_marks();
    first_marks_up();

    auto order_of = [&](int a, int b) {
        for (const Nbr& x : nbr[a])
            if (x.atom == b)
                return x.order;
        return 0;
    };
    auto bond_text = [&](int from, int to) {
        const int o = order_of(from, to);
        if (o == 2)
            return std::string("=");
        if (o == 3)
            return std::string("#");
        if (o == 1) {
            const int m = bond_mark(from, to);
            if (m > 0)
                return std::string("/");
            if (m < 0)
                return std::string("\\");
        }
        return std::string();
    };

    std::vector<int> inUse;   // ring numbers held open
    std::map<std::pair<int, int>, int> number;
    struct Frame {
        int p;
        size_t k;
        bool paren;
    };
    std::vector<Frame> stack;
    auto enter = [&](int p, bool paren) {
        const smi_atom& s = atomdata[p];
        out += atom_text(p);
        std::vector<int> released;
        for (int r : s.ring) {
            const auto key = std::make_pair(std::min(s.num, r), std::max(s.num, r));
            if (neworder[r] < p) {
                const int num = number[key];
                out += ring_number(num);
                released.push_back(num);
            } else {
                int num = 1;
                while (std::find(inUse.begin(), inUse.end(), num) != inUse.end())
                    ++num;
                inUse.push_back(num);
                number[key] = num;
                out += bond_text(s.num, r) + ring_number(num);
            }
        }
        for (int num : released)
            inUse.erase(std::find(inUse.begin(), inUse.end(), num));
        stack.push_back({p, 0, paren});
    };
    for (int p = 0; p < static_cast<int>(atomdata.size()); ++p) {
        if (atomdata[p].parent >= 0)
            continue;
        if (p > 0)
            out += '.';
        enter(p, false);
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::vector<int>& ch = atomdata[f.p].children;
            if (f.k == ch.size()) {
                const bool paren = f.paren;
                stack.pop_back();
                if (paren)
                    out += ')';
                continue;
            }
            const int from = atomdata[f.p].num;
            const int c = ch[f.k++];
            const bool last = f.k == ch.size();
            if (!last)
                out += '(';
            out += bond_text(from, c);
            enter(neworder[c], !last);
        }
    }
    for (const auto& [key, num] : number)
        if (num > 99) {
            why = "more than 99 rings are open at one place of the line";
            return 0;
        }
    return 1;
}

// ---------------------------------------------------------------- the hub

bool Finfo::write_smiles(const std::string& path)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    std::vector<int> use(static_cast<size_t>(atom->get_natom()), 0);
    for (int i : num.atoms)
        use[i] = atom->get_atomnum(i) > 1 ? 1 : 0;
    WriteSmiles writer(use, atom, params);
    std::string line, why;
    if (!writer.new_smiles(line, why)) {
        textfile::write_error(path, QString::fromStdString(why));
        return false;
    }
    return save_text(path, line + " " + atom->get_struct_title() + "\n");
}
