#include "formats/pdborders.h"

#include "formats/kekule.h"
#include "formats/pdborders_data.h"
#include "model/atom.h"

#include <Eigen/Dense>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>

namespace pdborders {
namespace {

using Doubles = std::vector<std::pair<std::string, std::string>>;

const std::unordered_map<std::string, Doubles>& templates()
{
    static const std::unordered_map<std::string, Doubles> table = [] {
        std::unordered_map<std::string, Doubles> t;
        for (int k = 0; k < kTemplateCount; ++k) {
            Doubles d;
            const QStringList pairs =
                QString::fromLatin1(kTemplates[k].doubles).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& p : pairs) {
                const QStringList ab = p.split(QLatin1Char('='));
                if (ab.size() == 2)
                    d.emplace_back(ab[0].toStdString(), ab[1].toStdString());
            }
            const QStringList names =
                QString::fromLatin1(kTemplates[k].names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& n : names)
                t[n.toStdString()] = d;
        }
        return t;
    }();
    return table;
}

// A name of up to four characters as one number, its length beside its
// characters; 0 for an empty one or one longer than four, which no name of
// a record (four columns, blanks removed) is.
std::uint64_t name_code(const char* s, std::size_t n)
{
    if (n == 0 || n > 4)
        return 0;
    std::uint64_t c = n;
    for (std::size_t k = 0; k < 4; ++k)
        c = c << 8 | (k < n ? static_cast<unsigned char>(s[k]) : 0u);
    return c;
}

std::uint64_t name_code(const ShortName& s) { return name_code(s.chars.data(), s.size); }

// The templates again, residue and atom names as numbers: read-only, made
// once and kept for every later read.
using CodedDoubles = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
const std::unordered_map<std::uint64_t, CodedDoubles>& coded_templates()
{
    static const std::unordered_map<std::uint64_t, CodedDoubles> table = [] {
        std::unordered_map<std::uint64_t, CodedDoubles> t;
        for (const auto& [residue, doubles] : templates()) {
            const std::uint64_t r = name_code(residue.data(), residue.size());
            if (r == 0)
                continue;
            CodedDoubles d;
            for (const auto& [a, b] : doubles)
                d.emplace_back(name_code(a.data(), a.size()), name_code(b.data(), b.size()));
            t.emplace(r, std::move(d));
        }
        return t;
    }();
    return table;
}

// An atom's neighbours, held in place (no more than it has slots).
struct Neighbours {
    int at[MAXNEIGHBOURS];
    int n = 0;
    std::size_t size() const { return static_cast<std::size_t>(n); }
    const int* begin() const { return at; }
    const int* end() const { return at + n; }
    int operator[](std::size_t k) const { return at[k]; }
};

// Neighbours by ordinary bonds (coordinate bonds left out).
Neighbours neighbours(const Atom& atom, int i)
{
    Neighbours v;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = atom.get_iat(i, s);
        if (j >= 0 && atom.get_bo(i, s) != 9 && std::find(v.begin(), v.end(), j) == v.end())
            v.at[v.n++] = j;
    }
    return v;
}

int order_sum(const Atom& atom, int i)
{
    int v = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s)
        if (atom.get_iat(i, s) >= 0 && atom.get_bo(i, s) != 9)
            v += atom.get_bo(i, s);
    return v;
}

bool terminal_oxygen(const Atom& atom, int o)
{
    return atom.get_atomnum(o) == 8 && neighbours(atom, o).size() == 1;
}

// The most bonds an atom of a hydrogen-free file may carry, by its element
// and its number of neighbours: hypervalent sulfur and phosphorus only with
// the neighbours of a sulfone, sulfate or phosphate; the nitrogen of a nitro
// group as N+ with its O-.
int max_valence(const Atom& atom, int i)
{
    const Neighbours nb = neighbours(atom, i);
    const int n = static_cast<int>(nb.size());
    switch (atom.get_atomnum(i)) {
    case 5: return 3;
    case 6: return 4;
    case 7: {
        int o = 0;
        for (int j : nb)
            o += terminal_oxygen(atom, j) ? 1 : 0;
        return n == 3 && o >= 2 ? 4 : 3;
    }
    case 8: return 2;
    case 15: return n >= 4 ? 5 : 3;
    case 16:
    case 34: return n >= 4 ? 6 : (n == 3 ? 4 : 2);
    default: return 0;  // takes no multiple bond
    }
}

int free_valence(const Atom& atom, int i) { return max_valence(atom, i) - order_sum(atom, i); }

// The mean angle at an atom between its bonds; 180 for fewer than two.
double mean_angle(const Atom& atom, int i)
{
    const Neighbours nb = neighbours(atom, i);
    if (nb.size() < 2)
        return 180.0;
    double sum = 0.0;
    int n = 0;
    const Eigen::Vector3d c = atom.get_coord(i);
    for (size_t p = 0; p < nb.size(); ++p)
        for (size_t q = p + 1; q < nb.size(); ++q) {
            const Eigen::Vector3d u = (atom.get_coord(nb[p]) - c).normalized();
            const Eigen::Vector3d v = (atom.get_coord(nb[q]) - c).normalized();
            sum += std::acos(std::clamp(u.dot(v), -1.0, 1.0)) * 180.0 / M_PI;
            ++n;
        }
    return sum / n;
}

// Trigonal or linear: the atoms a double bond may join.
bool flat(const Atom& atom, int i)
{
    return neighbours(atom, i).size() <= 3 && mean_angle(atom, i) >= 114.0;
}

// The longest a bond of the two elements is when it is double (0: never).
double double_limit(int za, int zb)
{
    if (za > zb)
        std::swap(za, zb);
    if (za == 6 && zb == 6) return 1.38;
    if (za == 6 && zb == 7) return 1.33;
    if (za == 7 && zb == 7) return 1.30;
    if (za == 6 && zb == 8) return 1.30;
    if (za == 7 && zb == 8) return 1.28;
    if (za == 6 && zb == 16) return 1.71;
    if (za == 8 && zb == 15) return 1.55;
    if (za == 8 && zb == 16) return 1.52;
    if (za == 6 && zb == 34) return 1.86;
    return 0.0;
}

// Rings of five and six atoms among `member` atoms, each once, of atoms with
// at most three neighbours (the only rings that may be aromatic; the walk
// then stays cheap however crowded the atoms are).
std::vector<std::vector<int>> small_rings(const Atom& atom, const std::vector<int>& members,
                                          const std::vector<char>& inSet, int base)
{
    // Each atom of the set's neighbours, listed once, and whether a ring may
    // pass through it; the walk takes them in the same order as the slots.
    const int n = static_cast<int>(inSet.size());
    std::vector<int> first(static_cast<size_t>(n) + 1, 0), list;
    std::vector<char> walkable(static_cast<size_t>(n), 0);
    list.reserve(static_cast<size_t>(n) * 3);
    for (int k = 0; k < n; ++k) {
        first[static_cast<size_t>(k)] = static_cast<int>(list.size());
        if (!inSet[static_cast<size_t>(k)])
            continue;
        const Neighbours nb = neighbours(atom, base + k);
        walkable[static_cast<size_t>(k)] = nb.size() <= 3;
        if (nb.size() <= 3)
            list.insert(list.end(), nb.begin(), nb.end());
    }
    first[static_cast<size_t>(n)] = static_cast<int>(list.size());
    auto in = [&](int j) { return j >= base && j - base < n && walkable[static_cast<size_t>(j - base)]; };

    std::vector<std::vector<int>> rings;
    std::set<std::vector<int>> seen;
    std::vector<int> path;
    struct Walk {
        const std::vector<int>& first;
        const std::vector<int>& list;
        int base;
        std::vector<int>& path;
        std::vector<std::vector<int>>& rings;
        std::set<std::vector<int>>& seen;
        const decltype(in)& ok;
        void operator()(int start, int cur) const
        {
            if (path.size() > 6)
                return;
            const auto k = static_cast<size_t>(cur - base);
            for (int at = first[k]; at < first[k + 1]; ++at) {
                const int j = list[static_cast<size_t>(at)];
                if (!ok(j) || j < start)
                    continue;
                if (j == start && path.size() >= 5) {
                    std::vector<int> key = path;
                    std::sort(key.begin(), key.end());
                    if (seen.insert(key).second)
                        rings.push_back(path);
                    continue;
                }
                if (j == start || std::find(path.begin(), path.end(), j) != path.end() ||
                    path.size() >= 6)
                    continue;
                path.push_back(j);
                (*this)(start, j);
                path.pop_back();
            }
        }
    };
    const Walk walk{first, list, base, path, rings, seen, in};
    for (int s : members) {
        if (!in(s))
            continue;
        path.assign(1, s);
        walk(s, s);
    }
    return rings;
}

// A ring that may be aromatic: flat within 0.1 A, of C, N, O, S atoms with
// at most three neighbours each, its bonds not longer than a single bond
// between trigonal atoms.
bool aromatic_candidate(const Atom& atom, const std::vector<int>& ring)
{
    Eigen::Vector3d c = Eigen::Vector3d::Zero();
    for (int i : ring) {
        const int z = atom.get_atomnum(i);
        if (z != 6 && z != 7 && z != 8 && z != 16)
            return false;
        if (neighbours(atom, i).size() > 3)
            return false;
        c += atom.get_coord(i);
    }
    c /= static_cast<double>(ring.size());
    Eigen::Matrix3d m = Eigen::Matrix3d::Zero();
    for (int i : ring) {
        const Eigen::Vector3d d = atom.get_coord(i) - c;
        m += d * d.transpose();
    }
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(m);
    const Eigen::Vector3d normal = es.eigenvectors().col(0);
    for (int i : ring)
        if (std::fabs((atom.get_coord(i) - c).dot(normal)) > 0.1)
            return false;
    for (size_t k = 0; k < ring.size(); ++k) {
        const int a = ring[k], b = ring[(k + 1) % ring.size()];
        const bool sulfur = atom.get_atomnum(a) == 16 || atom.get_atomnum(b) == 16;
        if (atom.distjm(a, b) > (sulfur ? 1.80 : 1.50))
            return false;
    }
    return true;
}

// Orders for atoms outside the templates: double bonds to terminal oxygen
// and sulfur, then the Kekule structure of the flat rings, then the short
// bonds between trigonal atoms that still have valence to spare.
void assign_free(Atom& atom, int base, const std::vector<int>& members, const std::vector<char>& inSet)
{
    auto in = [&](int j) { return j >= base && j - base < static_cast<int>(inSet.size()) && inSet[j - base]; };
    auto raise = [&](int a, int b) {
        set_order(atom, a, b, atom.bond_order(a, b) + 1);
    };

    // 1. Terminal O and S: the shortest first, while both sides have room.
    for (int c : members) {
        std::vector<std::pair<double, int>> ends;
        for (int t : neighbours(atom, c)) {
            const int zt = atom.get_atomnum(t);
            if (!in(t) || (zt != 8 && zt != 16) || neighbours(atom, t).size() != 1)
                continue;
            ends.emplace_back(atom.distjm(c, t), t);
        }
        std::sort(ends.begin(), ends.end());
        for (const auto& [r, t] : ends) {
            const double limit = double_limit(atom.get_atomnum(c), atom.get_atomnum(t));
            if (limit <= 0.0 || r > limit || atom.bond_order(c, t) != 1)
                continue;
            if (free_valence(atom, c) >= 1 && free_valence(atom, t) >= 1)
                raise(c, t);
        }
    }

    // 2. Flat rings: one Kekule structure over all of them.
    std::set<std::pair<int, int>> ringBonds;
    for (const auto& ring : small_rings(atom, members, inSet, base)) {
        if (!aromatic_candidate(atom, ring))
            continue;
        for (size_t k = 0; k < ring.size(); ++k) {
            const int a = ring[k], b = ring[(k + 1) % ring.size()];
            if (atom.bond_order(a, b) == 1)
                ringBonds.insert({std::min(a, b), std::max(a, b)});
        }
    }
    std::vector<kekule::AromaticBond> aromatic;
    for (const auto& [a, b] : ringBonds)
        aromatic.push_back({a, b});
    kekule::assign(atom, aromatic, {});

    // 3. Triple, then double bonds, shortest against its limit first.
    struct Candidate {
        double ratio;
        int a, b;
    };
    std::vector<Candidate> cands;
    for (int a : members)
        for (int b : neighbours(atom, a)) {
            if (b <= a || !in(b) || atom.bond_order(a, b) != 1)
                continue;
            const double limit = double_limit(atom.get_atomnum(a), atom.get_atomnum(b));
            if (limit <= 0.0)
                continue;
            cands.push_back({atom.distjm(a, b) / limit, a, b});
        }
    std::sort(cands.begin(), cands.end(),
              [](const Candidate& x, const Candidate& y) { return x.ratio < y.ratio; });
    for (const Candidate& c : cands) {
        if (c.ratio > 1.0)
            break;
        if (atom.bond_order(c.a, c.b) != 1 || free_valence(atom, c.a) < 1 || free_valence(atom, c.b) < 1)
            continue;
        const int za = atom.get_atomnum(c.a), zb = atom.get_atomnum(c.b);
        const double r = atom.distjm(c.a, c.b);
        const bool linear = mean_angle(atom, c.a) >= 155.0 && mean_angle(atom, c.b) >= 155.0;
        const bool cc = za == 6 && zb == 6, cn = (za == 6 && zb == 7) || (za == 7 && zb == 6);
        if (linear && ((cc && r <= 1.24) || (cn && r <= 1.18)) && free_valence(atom, c.a) >= 2 &&
            free_valence(atom, c.b) >= 2) {
            set_order(atom, c.a, c.b, 3);
            continue;
        }
        if (flat(atom, c.a) && flat(atom, c.b))
            raise(c.a, c.b);
    }
}

}  // namespace

void set_order(Atom& atom, int a, int b, int order)
{
    if (a < 0 || b < 0) {
        // (An empty slot holds -1: every slot is looked at, as it always was.)
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom.get_iat(a, s) == b)
                atom.set_bo(a, s, order);
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom.get_iat(b, s) == a)
                atom.set_bo(b, s, order);
        return;
    }
    for (const int s : SlotBits(atom.filled_slots(a)))
        if (atom.get_iat(a, s) == b)
            atom.set_bo(a, s, order);
    for (const int s : SlotBits(atom.filled_slots(b)))
        if (atom.get_iat(b, s) == a)
            atom.set_bo(b, s, order);
}

bool is_template_residue(const std::string& residue) { return templates().count(residue) != 0; }

void assign(Atom& atom, int base, const std::vector<AtomInfo>& info,
            const std::set<std::pair<int, int>>& explicitOrders)
{
    const int n = static_cast<int>(info.size());
    if (n == 0 || base < 0 || base + n > atom.get_natom())
        return;

    // The orders guessed from distances go; the file's own orders stay.
    for (int i = base; i < base + n; ++i)
        for (const int s : SlotBits(atom.filled_slots(i))) {
            const int j = atom.get_iat(i, s);
            const int o = atom.get_bo(i, s);
            if (j > i && o != 9 && o > 1 && !explicitOrders.count({i, j}))
                set_order(atom, i, j, 1);
        }

    // Residues by chain, number, insertion code and name. A residue's atoms
    // mostly stand together in the file, so the runs of atoms of one key are
    // sorted by key (and by place), and the runs of one key make a residue.
    // Each residue's orders are set among its own atoms, so the order the
    // residues come in does not matter.
    struct Run {
        std::uint64_t where;  // chain, insertion code, residue number
        std::uint64_t residue;
        int begin, end;  // info indices
        bool operator<(const Run& o) const
        {
            if (where != o.where)
                return where < o.where;
            if (residue != o.residue)
                return residue < o.residue;
            return begin < o.begin;
        }
        bool same(const Run& o) const { return where == o.where && residue == o.residue; }
    };
    std::vector<Run> runs;
    for (int k = 0; k < n; ++k) {
        const AtomInfo& a = info[static_cast<size_t>(k)];
        const std::uint64_t where = static_cast<std::uint64_t>(static_cast<unsigned char>(a.chain)) << 40 |
                                    static_cast<std::uint64_t>(static_cast<unsigned char>(a.icode)) << 32 |
                                    static_cast<std::uint32_t>(a.resseq);
        const std::uint64_t residue = name_code(a.residue);
        if (!runs.empty() && runs.back().end == k && runs.back().where == where &&
            runs.back().residue == residue)
            ++runs.back().end;
        else
            runs.push_back({where, residue, k, k + 1});
    }
    std::sort(runs.begin(), runs.end());
    std::vector<int> members;  // the atoms of one residue, ascending
    std::vector<std::uint64_t> names;  // their atom names as numbers, made once
    members.reserve(64);
    names.reserve(64);

    // An atom whose every bond has its order from the file is settled: the
    // free assignment below leaves it as it is.
    auto settled = [&](int i) {
        bool any = false;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            if (j < 0 || atom.get_bo(i, s) == 9)
                continue;
            any = true;
            if (!explicitOrders.count({std::min(i, j), std::max(i, j)}))
                return false;
        }
        return any;
    };
    std::vector<char> freeSet(static_cast<size_t>(n), 0);
    std::vector<int> freeAtoms;
    const auto& coded = coded_templates();
    for (std::size_t first = 0; first < runs.size();) {
        std::size_t last = first + 1;
        while (last < runs.size() && runs[last].same(runs[first]))
            ++last;
        members.clear();
        for (std::size_t r = first; r < last; ++r)
            for (int k = runs[r].begin; k < runs[r].end; ++k)
                members.push_back(base + k);
        const std::uint64_t residue = runs[first].residue;
        const auto it = residue ? coded.find(residue) : coded.end();
        if (it == coded.end()) {
            for (const int i : members) {
                if (!explicitOrders.empty() && settled(i))
                    continue;
                freeSet[static_cast<size_t>(i - base)] = 1;
                freeAtoms.push_back(i);
            }
        } else {
            names.clear();
            for (const int i : members)
                names.push_back(name_code(info[static_cast<size_t>(i - base)].name));
            // The first atom of the residue with a name, or -1.
            auto by_name = [&](std::uint64_t name) {
                for (std::size_t k = 0; k < members.size(); ++k)
                    if (names[k] == name)
                        return members[k];
                return -1;
            };
            for (const auto& [na, nb] : it->second) {
                const int a = na ? by_name(na) : -1;
                const int b = a >= 0 && nb ? by_name(nb) : -1;
                if (a < 0 || b < 0)
                    continue;
                if (atom.bond_order(a, b) == 1 && !explicitOrders.count({std::min(a, b), std::max(a, b)}))
                    set_order(atom, a, b, 2);
            }
        }
        first = last;
    }
    std::sort(freeAtoms.begin(), freeAtoms.end());
    if (!freeAtoms.empty())
        assign_free(atom, base, freeAtoms, freeSet);
}

}  // namespace pdborders
