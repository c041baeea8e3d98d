#include "perception/clean_geometry.h"

#include "model/atom.h"
#include "model/zinta.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CLEAN_X86 1
#endif

namespace perception {

namespace {

using Vec3 = Eigen::Vector3d;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Nbr {
    int atom;
    int order;
    int aromatic = 0;  // 6: in an aromatic six-ring, 5: in aromatic five-rings only
    bool piRing = false;  // in a ring of pi atoms, aromatic or not
};

// What the clean-up knows of one atom.
struct Site {
    int z = 0;
    bool pi = false;  // aromatic (the pi-atom bit)
    int hyb = 3;      // 1 linear, 2 trigonal, 3 tetrahedral
    bool lonePairConjugated = false;  // N or O with single bonds next to a trigonal atom
    bool sulfonylN = false;           // N with single bonds on a sulfonyl or phosphoryl atom
    std::vector<Nbr> nbr;
};

// The rings of five and six atoms whose atoms all carry the pi-atom bit.
std::vector<std::vector<int>> pi_rings(const std::vector<Site>& s)
{
    std::vector<std::vector<int>> rings;
    const int n = static_cast<int>(s.size());
    std::vector<int> path;
    std::vector<char> on(n, 0);
    // Paths from `start` through higher-numbered pi atoms; each ring once,
    // from its lowest atom in the direction of its lower second atom.
    auto walk = [&](auto&& self, int start, int at) -> void {
        for (const Nbr& b : s[at].nbr) {
            const int x = b.atom;
            if (x == start && path.size() >= 5 && path[1] < path.back()) {
                rings.push_back(path);
                continue;
            }
            if (x <= start || on[x] || !s[x].pi || path.size() >= 6)
                continue;
            on[x] = 1;
            path.push_back(x);
            self(self, start, x);
            path.pop_back();
            on[x] = 0;
        }
    };
    for (int i = 0; i < n; ++i) {
        if (!s[i].pi)
            continue;
        path.assign(1, i);
        on[i] = 1;
        walk(walk, i, i);
        on[i] = 0;
    }
    return rings;
}

Nbr* find_nbr(std::vector<Site>& s, int i, int j)
{
    for (Nbr& b : s[i].nbr)
        if (b.atom == j)
            return &b;
    return nullptr;
}

bool in_ring(const std::vector<int>& ring, int x)
{
    return std::find(ring.begin(), ring.end(), x) != ring.end();
}

// Rings aromatic as the force fields see them: every atom of a six-ring,
// and all but one lone-pair atom of a five-ring, holds a double bond inside
// the ring or inside a fused ring already found aromatic. Rings written as
// aromatic that are not (pyridones, uracils, the six-ring of indolizine)
// keep the lengths of their single and double bonds.
void mark_aromatic_bonds(std::vector<Site>& s)
{
    const std::vector<std::vector<int>> rings = pi_rings(s);
    std::vector<char> aromatic(rings.size(), 0);
    auto double_partner = [&](int x) {
        for (const Nbr& b : s[x].nbr)
            if (b.order == 2)
                return b.atom;
        return -1;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t r = 0; r < rings.size(); ++r) {
            if (aromatic[r])
                continue;
            const std::vector<int>& ring = rings[r];
            int donors = 0;
            bool ok = true;
            for (int x : ring) {
                const int d = double_partner(x);
                bool held = d >= 0 && in_ring(ring, d);
                for (size_t q = 0; !held && d >= 0 && q < rings.size(); ++q)
                    held = aromatic[q] && in_ring(rings[q], x) && in_ring(rings[q], d);
                if (held)
                    continue;
                const int z = s[x].z;
                if (d < 0 && (z == 7 || z == 8 || z == 16 || z == 34))
                    ++donors;
                else
                    ok = false;
            }
            if (ok && donors == (ring.size() == 6 ? 0 : 1)) {
                aromatic[r] = 1;
                changed = true;
            }
        }
    }
    for (size_t r = 0; r < rings.size(); ++r) {
        const std::vector<int>& ring = rings[r];
        const int size = static_cast<int>(ring.size());
        const int kind = aromatic[r] ? size : 0;
        for (int k = 0; k < size; ++k) {
            const int i = ring[k], j = ring[(k + 1) % size];
            for (Nbr* b : {find_nbr(s, i, j), find_nbr(s, j, i)}) {
                b->aromatic = std::max(b->aromatic, kind);
                b->piRing = true;
            }
        }
    }
}

std::vector<Site> sites_of(const Atom& a)
{
    const int n = a.get_natom();
    std::vector<Site> s(n);
    for (int i = 0; i < n; ++i) {
        s[i].z = a.get_atomnum(i);
        s[i].pi = (a.get_flags(i) & atomflag::PI) != 0;
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            const int j = a.get_iat(i, k);
            if (j >= 0 && j < n && a.get_bo(i, k) != 9)
                s[i].nbr.push_back({j, a.get_bo(i, k)});
        }
    }
    for (Site& t : s) {
        int ndouble = 0, ntriple = 0;
        for (const Nbr& b : t.nbr) {
            ndouble += b.order == 2 ? 1 : 0;
            ntriple += b.order == 3 ? 1 : 0;
        }
        const int nb = static_cast<int>(t.nbr.size());
        const bool light = t.z == 5 || t.z == 6 || t.z == 7 || t.z == 8;
        if ((ntriple > 0 || ndouble > 1) && nb <= 2)
            t.hyb = 1;
        else if ((ndouble > 0 || t.pi) && (light || nb <= 2))
            t.hyb = 2;
        else if (t.z == 5 && nb == 3)
            t.hyb = 2;
    }
    // Nitrogen with single bonds only, beside a trigonal atom (amides,
    // anilines, enamines): flat as well. Oxygen there opens its angle.
    for (Site& t : s) {
        if (t.hyb != 3 || (t.z != 7 && t.z != 8))
            continue;
        for (const Nbr& b : t.nbr)
            if (s[b.atom].hyb == 2 && (s[b.atom].z == 6 || s[b.atom].z == 7)) {
                t.lonePairConjugated = true;
                break;
            }
        if (t.lonePairConjugated && t.z == 7 && t.nbr.size() == 3)
            t.hyb = 2;
    }
    // A sulfonamide or phosphoramide nitrogen stays pyramidal even beside
    // an aromatic ring.
    for (Site& t : s) {
        if (t.z != 7 || t.nbr.size() != 3 || t.pi)
            continue;
        bool single = true, sulfonyl = false;
        for (const Nbr& b : t.nbr) {
            single = single && b.order == 1;
            const Site& o = s[b.atom];
            sulfonyl = sulfonyl || ((o.z == 16 || o.z == 15) && o.nbr.size() >= 4);
        }
        if (single && sulfonyl) {
            t.sulfonylN = true;
            t.hyb = 3;
        }
    }
    mark_aromatic_bonds(s);
    return s;
}

// Single-bond radius of an element at a hybridisation.
double single_radius(int z, int hyb)
{
    switch (z) {
    case 1: return 0.32;
    case 5: return 0.83;
    case 6: return hyb == 3 ? 0.77 : hyb == 2 ? 0.74 : 0.70;
    case 7: return hyb == 3 ? 0.71 : hyb == 2 ? 0.68 : 0.65;
    case 8: return 0.67;
    case 9: return 0.60;
    case 14: return 1.15;
    case 15: return 1.07;
    case 16: return 1.04;
    case 17: return 1.02;
    case 34: return 1.17;
    case 35: return 1.17;
    case 53: return 1.36;
    default: return 1.25;
    }
}

double double_radius(int z)
{
    switch (z) {
    case 6: return 0.67;
    case 7: return 0.62;
    case 8: return 0.57;
    case 15: return 0.94;
    case 16: return 0.97;
    default: return single_radius(z, 2) - 0.07;
    }
}

double triple_radius(int z)
{
    switch (z) {
    case 6: return 0.60;
    case 7: return 0.55;
    default: return single_radius(z, 1) - 0.12;
    }
}

double length_of(const Atom& a, const std::vector<Site>& s, int i, int j, int order)
{
    const Site& p = s[i];
    const Site& q = s[j];
    int zi = p.z, zj = q.z;
    const Site& lo = zi <= zj ? p : q;
    const Site& hi = zi <= zj ? q : p;
    if (zi > zj)
        std::swap(zi, zj);
    int aromatic = 0;
    bool ringBond = false;
    for (const Nbr& b : p.nbr)
        if (b.atom == j) {
            aromatic = b.aromatic;
            ringBond = b.piRing;
        }
    const int nhi = static_cast<int>(hi.nbr.size());
    const int nlo = static_cast<int>(lo.nbr.size());
    if (zi == 1) {
        switch (zj) {
        case 1: return 0.74;
        case 6: return 1.09;
        case 7: return 1.02;
        case 8: return 0.97;
        case 16: return 1.34;
        default: return 0.32 + single_radius(zj, hi.hyb);
        }
    }
    if (aromatic == 5) {
        // Five-rings keep much of their single and double bonds.
        const bool dbl = order == 2;
        if (zi == 6 && zj == 6) return dbl ? 1.37 : 1.42;
        if (zi == 6 && zj == 7) return dbl ? 1.31 : 1.38;
        if (zi == 7 && zj == 7) return dbl ? 1.30 : 1.35;
        if (zi == 6 && zj == 8) return 1.36;
        if (zi == 7 && zj == 8) return 1.40;
        if (zi == 6 && zj == 16) return 1.72;
        if (zi == 7 && zj == 16) return 1.66;
    }
    if (aromatic == 6) {
        // Bonds of aromatic rings: the mean of their Kekulé structures.
        if (zi == 6 && zj == 6) return 1.39;
        if (zi == 6 && zj == 7) return 1.35;
        if (zi == 7 && zj == 7) return 1.34;
        if (zi == 6 && zj == 8) return 1.36;
        if (zi == 7 && zj == 8) return 1.38;
        if (zi == 6 && zj == 16) return 1.72;
        if (zi == 7 && zj == 16) return 1.64;
    }
    // Hypervalent sulfur and phosphorus (four neighbours or more).
    const bool hyper = (zj == 15 || zj == 16) && nhi >= 3;
    if (hyper && zi == 8)
        return zj == 16 ? (order == 2 || nlo == 1 ? (nhi >= 4 ? 1.45 : 1.50) : 1.58)
                        : (order == 2 || nlo == 1 ? 1.49 : 1.60);
    if (hyper && zi == 7 && order == 1) {
        // Longer still when the nitrogen carries another nitrogen.
        bool hydrazide = false;
        for (const Nbr& b : lo.nbr)
            hydrazide = hydrazide || s[b.atom].z == 7;
        return zj == 16 ? (hydrazide ? 1.73 : 1.69) : 1.68;
    }
    if (hyper && zi == 7)
        return zj == 16 ? 1.65 : 1.68;
    if (zi == 7 && zj == 16 && order == 1 && !aromatic)
        return 1.66;  // sulfenamide
    if (hyper && zi == 6 && order == 1)
        return zj == 16 ? 1.78 : 1.82;
    if (order == 3)
        return triple_radius(zi) + triple_radius(zj);
    if (order == 2) {
        if (zi == 7 && zj == 8)
            return 1.22;  // nitro, nitroso
        if (zi == 6 && zj == 7 && (a.get_charge(i) > 0.5 || a.get_charge(j) > 0.5))
            return 1.31;  // iminium, amidinium
        return double_radius(zi) + double_radius(zj);
    }
    // Amidinium and guanidinium ions share their double bond.
    auto iminium_carbon = [&](int c) {
        if (s[c].z != 6)
            return false;
        for (const Nbr& b : s[c].nbr)
            if (b.order == 2 && s[b.atom].z == 7 && a.get_charge(b.atom) > 0.5)
                return true;
        return false;
    };
    if (zi == 6 && zj == 7 && (iminium_carbon(i) || iminium_carbon(j)))
        return 1.33;
    // Single bonds to a terminal oxygen of a trigonal atom: carboxylates,
    // nitro groups and N-oxides share the double bond.
    if (zj == 8 && nhi == 1 && lo.hyb == 2)
        return zi == 6 ? 1.27 : zi == 7 ? 1.24 : single_radius(zi, 2) + 0.60;
    if (zi == 8 && zj == 8)
        return 1.46;
    if (!aromatic && !lo.pi && zi == 7 && zj == 8 && lo.hyb == 3 && nhi > 1)
        return 1.45;  // hydroxylamines, N-alkoxy amines
    if (!aromatic && zi == 7 && zj == 7 && !lo.pi && !hi.pi)
        return 1.42;  // hydrazines, hydrazides
    if (!aromatic && zi == 6 && zj == 6 && p.pi && q.pi && p.hyb == 2 && q.hyb == 2 && ringBond)
        return 1.45;  // single bonds of conjugated rings that are not aromatic
    double r = single_radius(zi, lo.hyb) + single_radius(zj, hi.hyb);
    // A lone pair beside a trigonal carbon shortens the bond (amides,
    // esters, anilines, phenols).
    // Ring nitrogens of pyridones and uracils give their lone pair as well.
    auto donor = [&](const Site& x) {
        bool dbl = false;
        for (const Nbr& b : x.nbr)
            dbl = dbl || b.order >= 2;
        return x.lonePairConjugated || (x.pi && !dbl && (x.z == 7 || x.z == 8));
    };
    const bool conj = (donor(p) && q.hyb == 2 && q.z == 6) || (donor(q) && p.hyb == 2 && p.z == 6);
    if (conj && (zi == 7 || zj == 7 || zi == 8 || zj == 8))
        r -= 0.04;
    return r;
}

// The atoms of the smallest ring (up to six atoms) holding the path i-j-k,
// from i over j to k and back; empty if none.
std::vector<int> ring_path(const std::vector<Site>& s, int i, int j, int k)
{
    // Breadth-first from k to i without passing j, at most four bonds.
    struct Step {
        int atom, depth, from;  // from: index of the step before, -1 for k
    };
    std::vector<Step> steps{{k, 0, -1}};
    std::vector<int> seen{k, j};
    for (size_t q = 0; q < steps.size(); ++q) {
        const Step w = steps[q];
        if (w.depth >= 4)
            continue;
        for (const Nbr& b : s[w.atom].nbr) {
            const int x = b.atom;
            if (x == i) {
                std::vector<int> ring{i, j};
                std::vector<int> back;
                for (int p = static_cast<int>(q); p >= 0; p = steps[p].from)
                    back.push_back(steps[p].atom);
                ring.insert(ring.end(), back.rbegin(), back.rend());
                return ring;
            }
            if (std::find(seen.begin(), seen.end(), x) != seen.end())
                continue;
            seen.push_back(x);
            steps.push_back({x, w.depth + 1, static_cast<int>(q)});
        }
    }
    return {};
}

// The angle at `centre` inside a five-ring: a ring with a sulfur (or
// another atom of the third row or below) closes on a narrow angle there
// and wider ones at its other atoms.
double five_ring_angle(const std::vector<Site>& s, const std::vector<int>& ring, int centre)
{
    const bool trigonal = s[centre].hyb == 2;
    int heavy = -1;
    for (int x : ring)
        if (s[x].z >= 14)
            heavy = x;
    if (heavy < 0)
        return trigonal ? 108.0 : 104.5;
    if (heavy == centre)
        return trigonal ? 92.0 : 94.0;
    return trigonal ? 112.0 : 106.0;
}

double sp3_angle(int z, int nb)
{
    if (z == 16 && nb == 2)
        return 99.0;
    if (z == 8 || (z == 7 && nb == 3))
        return 109.0;
    return 109.47;
}

// The angle at a tetrahedral carbon, nitrogen or oxygen between two of its
// neighbours outside small rings, as MMFF94's minimised structures have it:
// wider between heavy atoms, narrower between hydrogens (a methyl's H-C-H
// 107.7 and H-C-C 111.2, a methylene's C-C-C 112.0, H-C-H 106.9 and H-C-C
// 109.3, an ether's C-O-C 111.5). `hydrogens` counts the centre's
// hydrogens, `pairH` those of the two neighbours (0, 1 or 2); 0 for a
// centre this does not cover.
double sp3_pair_angle(int z, int nb, int hydrogens, int pairH)
{
    if (z == 6 && nb == 4) {
        switch (hydrogens) {
        case 3: return pairH == 2 ? 107.7 : 111.2;
        case 2: return pairH == 2 ? 106.9 : pairH == 1 ? 109.3 : 112.0;
        case 1: return pairH == 1 ? 108.1 : 110.8;
        default: return 0.0;
        }
    }
    if (z == 7 && nb == 3) {
        switch (hydrogens) {
        case 2: return pairH == 2 ? 106.4 : 110.3;
        case 1: return pairH == 1 ? 109.0 : 111.5;
        default: return 110.8;
        }
    }
    if (z == 8 && nb == 2)
        return pairH == 0 ? 111.5 : pairH == 1 ? 107.9 : 104.5;
    return 0.0;
}

struct Pair {
    int i, j;
    double r0;
    double k;
};

// The weight of the flat terms of conjugated single bonds that are neither
// aromatic nor amide bonds (the others weigh 5 and more).
constexpr double kSoftFlat = 0.5;

struct Flat {  // four atoms kept in one plane
    int p0, a, b, c;
    double k;
};

struct Sense {  // a signed volume kept above a floor
    int p0, a, b, c;
    double sign;
};

struct Terms {
    std::vector<Pair> pairs;     // bonds, 1-3 distances, cis/trans 1-4 distances
    std::vector<Flat> flats;
    std::vector<Sense> senses;
    std::vector<Pair> repulsive;  // only pushed apart
    std::vector<Pair> staggered;  // 1-4 pairs across sp3-sp3 bonds, only pushed apart
    // The same pairs at the looser bound (50 degrees, weight 5) that weighs
    // a start's strain.
    std::vector<Pair> staggeredWeighed;
};

Terms build_terms(const Atom& a, const std::vector<CentreTarget>& centres,
                  const std::vector<DoubleBondTarget>& doubles)
{
    const std::vector<Site> s = sites_of(a);
    const int n = static_cast<int>(s.size());
    Terms t;
    std::vector<std::vector<int>> near(n);  // 1-2 and 1-3 partners
    std::vector<std::vector<double>> blen(n);
    std::map<std::pair<int, int>, double> d13;  // 1-3 distances of the angles
    std::vector<char> pyramidal(n, 0);  // trigonal atoms held off flat by their rings
    for (int i = 0; i < n; ++i)
        for (const Nbr& b : s[i].nbr) {
            const double r = length_of(a, s, i, b.atom, b.order);
            blen[i].push_back(r);
            near[i].push_back(b.atom);
            if (b.atom > i)
                t.pairs.push_back({i, b.atom, r, 200.0});
        }
    // Angles, as distances between the outer atoms.
    for (int j = 0; j < n; ++j) {
        const Site& c = s[j];
        const int nb = static_cast<int>(c.nbr.size());
        if (nb < 2)
            continue;
        std::vector<std::vector<double>> theta(nb, std::vector<double>(nb, 0.0));
        if (c.hyb == 1) {
            for (int u = 0; u < nb; ++u)
                for (int v = 0; v < nb; ++v)
                    theta[u][v] = 180.0;
        } else if (c.hyb == 2 && nb == 3) {
            // Ring angles first; the others share what is left of 360.
            double used = 0.0;
            int free = 0;
            int smallest = 7;
            std::vector<std::pair<int, int>> open;
            std::pair<int, int> fiveRing{-1, -1};
            for (int u = 0; u < nb; ++u)
                for (int v = u + 1; v < nb; ++v) {
                    const std::vector<int> ring = ring_path(s, c.nbr[u].atom, j, c.nbr[v].atom);
                    const int size = static_cast<int>(ring.size());
                    if (size >= 3 && size <= 6) {
                        theta[u][v] =
                            size == 5 ? five_ring_angle(s, ring, j) : 180.0 * (size - 2) / size;
                        used += theta[u][v];
                        smallest = std::min(smallest, size);
                        if (size == 5)
                            fiveRing = {u, v};
                    } else {
                        open.push_back({u, v});
                        ++free;
                    }
                }
            if (free == 3) {
                int dbl = -1, hydrogen = -1;
                for (int u = 0; u < nb; ++u) {
                    if (c.nbr[u].order == 2 && !c.pi)
                        dbl = u;
                    if (s[c.nbr[u].atom].z == 1)
                        hydrogen = u;
                }
                for (const auto& [u, v] : open)
                    theta[u][v] = dbl < 0 ? 120.0 : (u == dbl || v == dbl ? 122.0 : 116.0);
                // A vinyl CH opens its heavy atom away from the double
                // bond (propene's C-C=C 124, stilbene's 128 in MMFF94).
                if (c.z == 6 && dbl >= 0 && hydrogen >= 0 && hydrogen != dbl
                    && s[c.nbr[dbl].atom].z == 6 && s[c.nbr[3 - dbl - hydrogen].atom].z > 1)
                    for (const auto& [u, v] : open) {
                        const bool toDouble = u == dbl || v == dbl;
                        const bool toH = u == hydrogen || v == hydrogen;
                        theta[u][v] = toDouble && toH ? 119.0 : toDouble ? 125.0 : 116.0;
                    }
                // An NH between two aromatic rings opens wide.
                int aryl = 0;
                for (int u = 0; u < nb; ++u)
                    aryl += s[c.nbr[u].atom].pi ? 1 : 0;
                if (c.z == 7 && dbl < 0 && hydrogen >= 0 && aryl == 2)
                    for (const auto& [u, v] : open)
                        theta[u][v] = u == hydrogen || v == hydrogen ? 115.0 : 130.0;
            } else if (free == 1 && smallest <= 4 && 360.0 - used > 135.0) {
                // A trigonal atom shared by a three- or four-ring and another
                // ring (the nitrogen of a penicillin or cephalosporin) cannot
                // be flat without opening its third angle far: it turns
                // pyramidal instead.
                pyramidal[j] = 1;
                for (const auto& [u, v] : open)
                    theta[u][v] = 122.0;
            } else {
                for (const auto& [u, v] : open)
                    theta[u][v] = free > 0 ? std::max(90.0, (360.0 - used) / free) : 120.0;
                // Beside the oxygen of a five-ring (furans, oxazoles) the
                // outer bond leans toward the oxygen.
                const auto [fu, fv] = fiveRing;
                if (free == 2 && fu >= 0
                    && (s[c.nbr[fu].atom].z == 8) != (s[c.nbr[fv].atom].z == 8)) {
                    const int oxygen = s[c.nbr[fu].atom].z == 8 ? fu : fv;
                    for (const auto& [u, v] : open) {
                        const bool toward = u == oxygen || v == oxygen;
                        theta[u][v] = toward ? 117.0 : 360.0 - used - 117.0;
                    }
                }
            }
            for (int u = 0; u < nb; ++u)
                for (int v = u + 1; v < nb; ++v)
                    theta[v][u] = theta[u][v];
        } else {
            const double base = c.hyb == 2 ? 120.0
                : (c.lonePairConjugated && c.z == 8) ? 117.0
                                                      : sp3_angle(c.z, nb);
            int hydrogens = 0;
            for (const Nbr& b : c.nbr)
                hydrogens += s[b.atom].z == 1 ? 1 : 0;
            for (int u = 0; u < nb; ++u)
                for (int v = u + 1; v < nb; ++v) {
                    const std::vector<int> ring = ring_path(s, c.nbr[u].atom, j, c.nbr[v].atom);
                    const int size = static_cast<int>(ring.size());
                    double th = base;
                    if (c.hyb == 3 && !c.lonePairConjugated) {
                        const int hu = s[c.nbr[u].atom].z == 1 ? 1 : 0;
                        const int hv = s[c.nbr[v].atom].z == 1 ? 1 : 0;
                        const double wanted = sp3_pair_angle(c.z, nb, hydrogens, hu + hv);
                        if (wanted > 0.0)
                            th = wanted;
                    }
                    // A sulfonamide nitrogen: wide between its heavy atoms.
                    if (c.sulfonylN)
                        th = s[c.nbr[u].atom].z > 1 && s[c.nbr[v].atom].z > 1 ? 119.0 : 111.0;
                    // The OH of a phenol (108.5 in MMFF94) or an acid (104).
                    if (c.z == 8 && c.lonePairConjugated && nb == 2) {
                        const int hu = s[c.nbr[u].atom].z == 1 ? u : v;
                        const Site& heavy = s[c.nbr[u + v - hu].atom];
                        if (s[c.nbr[hu].atom].z == 1)
                            th = heavy.pi ? 108.5 : 104.5;
                    }
                    // A sulfonyl group: O=S=O 121, O=S-X 108, X-S-X 104.
                    if (c.z == 16 && nb == 4) {
                        const int ends = (s[c.nbr[u].atom].z == 8 && s[c.nbr[u].atom].nbr.size() == 1)
                            + (s[c.nbr[v].atom].z == 8 && s[c.nbr[v].atom].nbr.size() == 1);
                        th = ends == 2 ? 121.0 : ends == 1 ? 108.0 : 104.0;
                    }
                    if (size == 3)
                        th = 60.0;
                    else if (size == 4)
                        th = c.hyb == 2 ? 90.0 : 88.0;
                    else if (size == 5)
                        th = five_ring_angle(s, ring, j);
                    else if (size == 6 && c.hyb == 3)
                        th = 110.7;
                    else if (size == 6 && c.z == 7 && c.pi && nb == 2)
                        th = 117.0;  // a pyridine nitrogen
                    theta[u][v] = theta[v][u] = th;
                }
        }
        for (int u = 0; u < nb; ++u)
            for (int v = u + 1; v < nb; ++v) {
                const int i = c.nbr[u].atom, k = c.nbr[v].atom;
                const double r1 = blen[j][u], r2 = blen[j][v];
                const double d = std::sqrt(std::max(
                    0.0, r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * std::cos(theta[u][v] * kDeg)));
                t.pairs.push_back({i, k, d, c.hyb == 3 ? 60.0 : 100.0});
                d13[{std::min(i, k), std::max(i, k)}] = d;
                near[i].push_back(k);
                near[k].push_back(i);
            }
        if (c.hyb == 2 && nb == 3 && !pyramidal[j])
            t.flats.push_back({j, c.nbr[0].atom, c.nbr[1].atom, c.nbr[2].atom, 40.0});
    }
    // Flat double bonds, aromatic bonds and amide bonds: each outer pair in
    // the plane of the bond. Other single bonds between two trigonal atoms
    // (aryl ketones and amides, anilines, enones, styrenes) lean toward
    // flat more softly, as their conjugation holds them in MMFF94: the
    // torsions start near one of their minima instead of anywhere.
    for (int j = 0; j < n; ++j)
        for (const Nbr& b : s[j].nbr) {
            const int k = b.atom;
            if (k <= j || s[j].hyb != 2 || s[k].hyb != 2 || pyramidal[j] || pyramidal[k])
                continue;
            const bool amide = b.order == 1
                && ((s[j].z == 7 && s[k].z == 6) || (s[j].z == 6 && s[k].z == 7))
                && !s[j].pi && !s[k].pi;
            const bool held = b.order == 2 || (s[j].pi && s[k].pi);
            const double k0 = held ? 20.0 : amide ? 5.0 : b.order == 1 ? kSoftFlat : 0.0;
            if (k0 <= 0.0)
                continue;
            for (const Nbr& x : s[j].nbr)
                for (const Nbr& y : s[k].nbr)
                    if (x.atom != k && y.atom != j && x.atom != y.atom)
                        t.flats.push_back({j, x.atom, k, y.atom, k0});
        }
    // Wanted cis/trans double bonds: the outer atoms at the distance of the
    // flat model.
    for (const DoubleBondTarget& d : doubles) {
        if (d.a < 0 || d.b < 0 || d.c < 0 || d.d < 0 || d.a >= n || d.b >= n || d.c >= n
            || d.d >= n)
            continue;
        auto len = [&](int p, int q) {
            for (const Nbr& b : s[p].nbr)
                if (b.atom == q)
                    return length_of(a, s, p, q, b.order);
            return 1.5;
        };
        const double rab = len(d.a, d.b), rbc = len(d.b, d.c), rcd = len(d.c, d.d);
        const Vec3 pa(-rab * std::cos(60.0 * kDeg), rab * std::sin(60.0 * kDeg), 0.0);
        const Vec3 pd(rbc + rcd * std::cos(60.0 * kDeg),
                      (d.cis ? 1.0 : -1.0) * rcd * std::sin(60.0 * kDeg), 0.0);
        t.pairs.push_back({d.a, d.d, (pd - pa).norm(), 50.0});
        near[d.a].push_back(d.d);
        near[d.d].push_back(d.a);
    }
    for (const CentreTarget& c : centres) {
        bool ok = c.centre >= 0 && c.centre < n;
        for (int v : c.nbr)
            ok = ok && v >= 0 && v < n;
        if (!ok)
            continue;
        // Seen from each neighbour in turn, the others in an order of the
        // same parity.
        const int view[4][3] = {{1, 2, 3}, {0, 3, 2}, {3, 0, 1}, {2, 1, 0}};
        for (const auto& w : view)
            t.senses.push_back({c.centre, c.nbr[w[0]], c.nbr[w[1]], c.nbr[w[2]],
                                static_cast<double>(c.sense)});
    }
    // Single bonds between tetrahedral atoms outside small rings are
    // staggered: every pair of outer atoms at least as far apart as at a
    // dihedral of 60 degrees, so that the three pairs of each side sit
    // near the gauche and anti dihedrals of MMFF94's minima.
    auto bond_length = [&](int p, int q) {
        for (size_t u = 0; u < s[p].nbr.size(); ++u)
            if (s[p].nbr[u].atom == q)
                return blen[p][u];
        return 0.0;
    };
    auto cos_at = [&](int p, int centre, int q) {
        const auto hit = d13.find({std::min(p, q), std::max(p, q)});
        const double r1 = bond_length(p, centre), r2 = bond_length(q, centre);
        if (hit == d13.end() || r1 <= 0.0 || r2 <= 0.0)
            return std::cos(109.47 * kDeg);
        return (r1 * r1 + r2 * r2 - hit->second * hit->second) / (2.0 * r1 * r2);
    };
    for (int j = 0; j < n; ++j)
        for (const Nbr& b : s[j].nbr) {
            const int k = b.atom;
            if (k <= j || b.order != 1 || s[j].hyb != 3 || s[k].hyb != 3)
                continue;
            bool smallRing = false;
            for (const Nbr& x : s[j].nbr)
                if (x.atom != k) {
                    const size_t size = ring_path(s, x.atom, j, k).size();
                    smallRing = smallRing || (size > 0 && size <= 5);
                }
            if (smallRing)
                continue;
            const double rjk = bond_length(j, k);
            for (const Nbr& x : s[j].nbr)
                for (const Nbr& y : s[k].nbr) {
                    const int i = x.atom, l = y.atom;
                    if (i == k || l == j || i == l
                        || std::find(near[i].begin(), near[i].end(), l) != near[i].end())
                        continue;
                    const double c1 = cos_at(i, j, k), c2 = cos_at(j, k, l);
                    const double s1 = std::sqrt(std::max(0.0, 1.0 - c1 * c1));
                    const double s2 = std::sqrt(std::max(0.0, 1.0 - c2 * c2));
                    const double rij = bond_length(i, j), rkl = bond_length(k, l);
                    const Vec3 pi(rij * c1, rij * s1, 0.0);
                    const Vec3 pl(rjk - rkl * c2, rkl * s2 * std::cos(60.0 * kDeg),
                                  rkl * s2 * std::sin(60.0 * kDeg));
                    t.staggered.push_back({i, l, (pl - pi).norm(), 20.0});
                    const Vec3 pw(rjk - rkl * c2, rkl * s2 * std::cos(50.0 * kDeg),
                                  rkl * s2 * std::sin(50.0 * kDeg));
                    t.staggeredWeighed.push_back({i, l, (pw - pi).norm(), 5.0});
                }
        }
    // Everything else is only kept apart.
    auto radius = [&](int i) {
        switch (s[i].z) {
        case 1: return 1.4;
        case 6: return 1.5;
        case 7: return 1.45;
        case 8: return 1.4;
        default: return 1.6;
        }
    };
    std::vector<char> mark(n, 0);
    for (int i = 0; i < n; ++i) {
        for (int k : near[i])
            mark[k] = 1;
        // 1-4 partners are left to the torsions of the embedding.
        for (const Nbr& b : s[i].nbr)
            for (const Nbr& c : s[b.atom].nbr)
                for (const Nbr& d : s[c.atom].nbr)
                    mark[d.atom] = 1;
        for (int j = i + 1; j < n; ++j)
            if (!mark[j])
                t.repulsive.push_back({i, j, 0.85 * (radius(i) + radius(j)), 10.0});
        for (int k : near[i])
            mark[k] = 0;
        for (const Nbr& b : s[i].nbr)
            for (const Nbr& c : s[b.atom].nbr)
                for (const Nbr& d : s[c.atom].nbr)
                    mark[d.atom] = 0;
    }
    return t;
}

// The pairs of the repulsion that can touch while no atom has gone more
// than half the skin from where the list was made: the others are farther
// apart than their contact distance and add nothing.
class CloseList {
public:
    explicit CloseList(const Terms& t) : t_(t) {}

    const std::vector<Pair>& at(const std::vector<double>& x)
    {
        bool fresh = !ref_.empty();
        for (size_t q = 0; fresh && q < x.size(); q += 3) {
            const double dx = x[q] - ref_[q], dy = x[q + 1] - ref_[q + 1],
                         dz = x[q + 2] - ref_[q + 2];
            fresh = dx * dx + dy * dy + dz * dz < 0.25 * kSkin * kSkin;
        }
        if (!fresh) {
            ref_ = x;
            close_.clear();
            for (const Pair& p : t_.repulsive) {
                const double dx = x[3 * p.i] - x[3 * p.j], dy = x[3 * p.i + 1] - x[3 * p.j + 1],
                             dz = x[3 * p.i + 2] - x[3 * p.j + 2];
                const double reach = p.r0 + kSkin;
                if (dx * dx + dy * dy + dz * dz < reach * reach)
                    close_.push_back(p);
            }
        }
        return close_;
    }

private:
    static constexpr double kSkin = 1.0;  // A
    const Terms& t_;
    std::vector<double> ref_;
    std::vector<Pair> close_;
};

// Adds the distance terms of `pairs` to e and g: harmonic about r0, or with
// pushOnly only below r0. The terms are taken in list order, so that the sums
// come out the same on every call.
template <bool pushOnly>
inline void add_pair_terms(const std::vector<Pair>& pairs, const double* x, double* g, double& e)
{
    double sum = e;
    for (const Pair& p : pairs) {
        const double* xi = x + 3 * p.i;
        const double* xj = x + 3 * p.j;
        const double dx = xi[0] - xj[0], dy = xi[1] - xj[1], dz = xi[2] - xj[2];
        const double r2 = dx * dx + dy * dy + dz * dz;
        if (pushOnly && r2 >= p.r0 * p.r0)
            continue;
        const double r = std::max(std::sqrt(r2), 1e-6);
        const double dr = r - p.r0;
        sum += p.k * dr * dr;
        const double s = 2.0 * p.k * dr / r;
        const double fx = s * dx, fy = s * dy, fz = s * dz;
        double* gi = g + 3 * p.i;
        double* gj = g + 3 * p.j;
        gi[0] += fx;
        gi[1] += fy;
        gi[2] += fz;
        gj[0] += -fx;
        gj[1] += -fy;
        gj[2] += -fz;
    }
    e = sum;
}

// The signed volume of the edges p0-a, p0-b, p0-c, (a - p0) . ((b - p0) x
// (c - p0)), and its gradient at a, b and c (at p0: minus their sum).
struct Volume {
    double v;
    double ga[3], gb[3], gc[3];
};

inline Volume volume(const double* x, int p0, int a, int b, int c)
{
    const double* o = x + 3 * p0;
    const double* pa = x + 3 * a;
    const double* pb = x + 3 * b;
    const double* pc = x + 3 * c;
    const double u[3] = {pa[0] - o[0], pa[1] - o[1], pa[2] - o[2]};
    const double v[3] = {pb[0] - o[0], pb[1] - o[1], pb[2] - o[2]};
    const double w[3] = {pc[0] - o[0], pc[1] - o[1], pc[2] - o[2]};
    Volume r;
    r.ga[0] = v[1] * w[2] - v[2] * w[1];
    r.ga[1] = v[2] * w[0] - v[0] * w[2];
    r.ga[2] = v[0] * w[1] - v[1] * w[0];
    r.gb[0] = w[1] * u[2] - w[2] * u[1];
    r.gb[1] = w[2] * u[0] - w[0] * u[2];
    r.gb[2] = w[0] * u[1] - w[1] * u[0];
    r.gc[0] = u[1] * v[2] - u[2] * v[1];
    r.gc[1] = u[2] * v[0] - u[0] * v[2];
    r.gc[2] = u[0] * v[1] - u[1] * v[0];
    r.v = u[0] * r.ga[0] + u[1] * r.ga[1] + u[2] * r.ga[2];
    return r;
}

// Adds s times the gradient of a volume to g.
inline void add_volume_gradient(double* g, int p0, int a, int b, int c, double s, const Volume& q)
{
    double* g0 = g + 3 * p0;
    double* ga = g + 3 * a;
    double* gb = g + 3 * b;
    double* gc = g + 3 * c;
    for (int d = 0; d < 3; ++d) {
        ga[d] += s * q.ga[d];
        gb[d] += s * q.gb[d];
        gc[d] += s * q.gc[d];
        g0[d] += -s * (q.ga[d] + q.gb[d] + q.gc[d]);
    }
}

double energy(const Terms& t, const std::vector<Pair>& repulsive, const std::vector<double>& xv,
              std::vector<double>& gv)
{
    std::fill(gv.begin(), gv.end(), 0.0);
    const double* x = xv.data();
    double* g = gv.data();
    double e = 0.0;
    add_pair_terms<false>(t.pairs, x, g, e);
    add_pair_terms<true>(repulsive, x, g, e);
    add_pair_terms<true>(t.staggered, x, g, e);
    for (const Flat& f : t.flats) {
        const Volume q = volume(x, f.p0, f.a, f.b, f.c);
        e += f.k * q.v * q.v;
        add_volume_gradient(g, f.p0, f.a, f.b, f.c, 2.0 * f.k * q.v, q);
    }
    constexpr double kFloor = 0.8;  // A^3: a clear tetrahedron, not a flat one
    for (const Sense& c : t.senses) {
        const Volume q = volume(x, c.p0, c.a, c.b, c.c);
        const double v = c.sign * q.v;
        if (v >= kFloor)
            continue;
        const double dv = kFloor - v;
        e += 50.0 * dv * dv;
        add_volume_gradient(g, c.p0, c.a, c.b, c.c, -100.0 * dv * c.sign, q);
    }
    return e;
}

// The vector arithmetic of the minimiser on arrays of n doubles, with
// Eigen's two-lane vectors or, where the processor has AVX2, four lanes.
// Each element is rounded alike in both (no fused multiply-adds), and the
// four-lane dot product adds in Eigen's order: the products of indices 4k
// and 4k + 1 in one sum and of 4k + 2 and 4k + 3 in another, the two sums
// added, then the pair and the single product left over. A step comes out
// the same on every processor.
using Vec = Eigen::VectorXd;
using VecMap = Eigen::Map<Vec>;
using ConstVecMap = Eigen::Map<const Vec>;

double dot_eigen(const double* a, const double* b, Eigen::Index n)
{
    return ConstVecMap(a, n).dot(ConstVecMap(b, n));
}

// y += s x
void add_scaled_eigen(double* y, double s, const double* x, Eigen::Index n)
{
    VecMap(y, n) += s * ConstVecMap(x, n);
}

// out = a - s b
void sub_scaled_eigen(double* out, const double* a, double s, const double* b, Eigen::Index n)
{
    VecMap(out, n) = ConstVecMap(a, n) - s * ConstVecMap(b, n);
}

// out = a - b
void difference_eigen(double* out, const double* a, const double* b, Eigen::Index n)
{
    VecMap(out, n) = ConstVecMap(a, n) - ConstVecMap(b, n);
}

#ifdef CLEAN_X86
__attribute__((target("avx2"))) double dot_avx2(const double* a, const double* b,
                                                Eigen::Index n)
{
    if (n < 4)
        return dot_eigen(a, b, n);
    const Eigen::Index end4 = n / 4 * 4;
    __m256d acc = _mm256_mul_pd(_mm256_loadu_pd(a), _mm256_loadu_pd(b));
    for (Eigen::Index i = 4; i < end4; i += 4)
        acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i)));
    __m128d two = _mm_add_pd(_mm256_castpd256_pd128(acc), _mm256_extractf128_pd(acc, 1));
    Eigen::Index i = end4;
    if (n - i >= 2) {
        two = _mm_add_pd(two, _mm_mul_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
        i += 2;
    }
    double r = _mm_cvtsd_f64(_mm_add_sd(two, _mm_unpackhi_pd(two, two)));
    if (i < n)
        r = r + a[i] * b[i];
    return r;
}

__attribute__((target("avx2"))) void add_scaled_avx2(double* y, double s, const double* x,
                                                     Eigen::Index n)
{
    const __m256d sv = _mm256_set1_pd(s);
    Eigen::Index i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(y + i, _mm256_add_pd(_mm256_loadu_pd(y + i),
                                              _mm256_mul_pd(sv, _mm256_loadu_pd(x + i))));
    for (; i < n; ++i)
        y[i] = y[i] + s * x[i];
}

__attribute__((target("avx2"))) void sub_scaled_avx2(double* out, const double* a, double s,
                                                     const double* b, Eigen::Index n)
{
    const __m256d sv = _mm256_set1_pd(s);
    Eigen::Index i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(out + i, _mm256_sub_pd(_mm256_loadu_pd(a + i),
                                                _mm256_mul_pd(sv, _mm256_loadu_pd(b + i))));
    for (; i < n; ++i)
        out[i] = a[i] - s * b[i];
}

__attribute__((target("avx2"))) void difference_avx2(double* out, const double* a,
                                                     const double* b, Eigen::Index n)
{
    Eigen::Index i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(out + i, _mm256_sub_pd(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i)));
    for (; i < n; ++i)
        out[i] = a[i] - b[i];
}
#endif

struct VectorOps {
    double (*dot)(const double*, const double*, Eigen::Index) = dot_eigen;
    void (*add_scaled)(double*, double, const double*, Eigen::Index) = add_scaled_eigen;
    void (*sub_scaled)(double*, const double*, double, const double*,
                       Eigen::Index) = sub_scaled_eigen;
    void (*difference)(double*, const double*, const double*, Eigen::Index) = difference_eigen;
};

VectorOps vector_ops()
{
    VectorOps ops;
#ifdef CLEAN_X86
    if (__builtin_cpu_supports("avx2")) {
        ops.dot = dot_avx2;
        ops.add_scaled = add_scaled_avx2;
        ops.sub_scaled = sub_scaled_avx2;
        ops.difference = difference_avx2;
    }
#endif
    return ops;
}

double max_abs(const double* v, Eigen::Index n)
{
    return ConstVecMap(v, n).cwiseAbs().maxCoeff();
}

// Limited-memory BFGS with a backtracking line search. The step and
// gradient pairs of the memory sit in a ring of kMemory columns.
double minimise(const Terms& t, std::vector<double>& xv)
{
    const Eigen::Index dim = static_cast<Eigen::Index>(xv.size());
    constexpr int kMemory = 8;
    constexpr int kMaxSteps = 2000;
    const VectorOps ops = vector_ops();
    // The accepted point and its gradient, and the trial point of the line
    // search with its gradient: an accepted trial swaps places with them.
    std::vector<double> gv(dim), gNewv(dim), xNewv(dim);
    std::vector<double> dirv(dim), sStepv(dim), yStepv(dim);
    std::vector<double> Sv(dim * kMemory), Yv(dim * kMemory);
    double* dir = dirv.data();
    double* sStep = sStepv.data();
    double* yStep = yStepv.data();
    auto S = [&](int m) { return Sv.data() + m * dim; };
    auto Y = [&](int m) { return Yv.data() + m * dim; };
    double rho[kMemory], alpha[kMemory];
    int stored = 0, newest = -1;  // columns in use; the last one written
    auto column = [&](int age) { return (newest - age + kMemory) % kMemory; };  // 0 = newest
    CloseList close(t);
    constexpr double kSettled = 1e-3;  // A: the largest move of a settled step
    double lastMove = 1.0;
    double e = energy(t, close.at(xv), xv, gv);
    for (int step = 0; step < kMaxSteps; ++step) {
        const double* x = xv.data();
        const double* g = gv.data();
        // A force of 0.01 leaves bonds some 1e-4 A and the softest terms
        // some 1e-3 A from their least strain. The one-sided staggering
        // pulls take hundreds of steps to settle that close, so a force of
        // 0.3 (bonds some 1e-3 A off; the force field's minimisation that
        // follows takes them the rest of the way) is enough once the steps
        // have become small: a soft term still far from its least strain,
        // such as a linear angle a few degrees bent, keeps taking long ones.
        const double gmax = max_abs(g, dim);
        if (gmax < 1e-2 || (gmax < 0.3 && lastMove < kSettled))
            break;
        // Two-loop recursion.
        std::copy(g, g + dim, dir);
        for (int age = 0; age < stored; ++age) {
            const int m = column(age);
            alpha[m] = rho[m] * ops.dot(S(m), dir, dim);
            ops.add_scaled(dir, -alpha[m], Y(m), dim);
        }
        if (stored > 0) {
            const int m = column(0);
            const double yy = ops.dot(Y(m), Y(m), dim);
            const double c = yy > 0.0 ? ops.dot(S(m), Y(m), dim) / yy : 1.0;
            for (Eigen::Index i = 0; i < dim; ++i)
                dir[i] *= c;
        } else {
            const double c = 0.01 / std::max(gmax, 1e-12);
            for (Eigen::Index i = 0; i < dim; ++i)
                dir[i] *= c;
        }
        for (int age = stored - 1; age >= 0; --age) {
            const int m = column(age);
            const double b = rho[m] * ops.dot(Y(m), dir, dim);
            ops.add_scaled(dir, alpha[m] - b, S(m), dim);
        }
        double slope = -ops.dot(g, dir, dim);
        if (slope >= 0.0) {  // not a descent direction: start the memory again
            stored = 0;
            const double c = 0.01 / std::max(gmax, 1e-12);
            for (Eigen::Index i = 0; i < dim; ++i)
                dir[i] = g[i] * c;
            slope = -ops.dot(g, dir, dim);
        }
        // No atom moves more than 0.3 A in one step.
        const double dmax = max_abs(dir, dim);
        double lambda = dmax > 0.3 ? 0.3 / dmax : 1.0;
        double eNew = e;
        bool moved = false;
        for (int tries = 0; tries < 30; ++tries) {
            ops.sub_scaled(xNewv.data(), x, lambda, dir, dim);
            eNew = energy(t, close.at(xNewv), xNewv, gNewv);
            if (eNew <= e + 1e-4 * lambda * slope) {
                moved = true;
                break;
            }
            lambda *= 0.5;
        }
        if (!moved)
            break;
        ops.difference(sStep, xNewv.data(), x, dim);
        ops.difference(yStep, gNewv.data(), g, dim);
        const double sy = ops.dot(sStep, yStep, dim);
        if (sy > 1e-10) {
            const int m = (newest + 1) % kMemory;
            std::copy(sStep, sStep + dim, S(m));
            std::copy(yStep, yStep + dim, Y(m));
            rho[m] = 1.0 / sy;
            newest = m;
            stored = std::min(stored + 1, kMemory);
        }
        lastMove = max_abs(sStep, dim);
        const double drop = e - eNew;
        xv.swap(xNewv);
        gv.swap(gNewv);
        e = eNew;
        if (drop < 1e-9 * std::max(1.0, std::fabs(e)))
            break;
    }
    return e;
}

// An end atom of a trigonal centre (a hydrogen of an aromatic ring, a
// carbonyl oxygen) put on the bisector of the centre's other two bonds, on
// the far side. An embedding sometimes leaves such an atom inside the angle
// of the other two, pointing into its ring, where the flat terms hold it and
// no descent brings it out.
void place_trigonal_ends(const Atom& a, std::vector<double>& x)
{
    const std::vector<Site> s = sites_of(a);
    auto at = [&](int i) { return Vec3(x[3 * i], x[3 * i + 1], x[3 * i + 2]); };
    for (int c = 0; c < static_cast<int>(s.size()); ++c) {
        const Site& site = s[c];
        if (site.hyb != 2 || site.nbr.size() != 3)
            continue;
        for (int e = 0; e < 3; ++e) {
            const int end = site.nbr[e].atom;
            if (s[end].nbr.size() != 1)
                continue;
            const Vec3 o = at(c);
            Vec3 away = Vec3::Zero();
            for (int k = 0; k < 3; ++k)
                if (k != e) {
                    const Vec3 d = o - at(site.nbr[k].atom);
                    if (d.norm() > 1e-6)
                        away += d.normalized();
                }
            if (away.norm() < 1e-3)
                continue;
            const Vec3 p = o + length_of(a, s, c, end, site.nbr[e].order) * away.normalized();
            x[3 * end] = p.x();
            x[3 * end + 1] = p.y();
            x[3 * end + 2] = p.z();
        }
    }
}

}  // namespace

double ideal_bond_length(const Atom& atom, int i, int j)
{
    const std::vector<Site> s = sites_of(atom);
    return length_of(atom, s, i, j, std::max(1, atom.bond_order(i, j)));
}

double clean_geometry(Atom& atom, const std::vector<CentreTarget>& centres,
                      const std::vector<DoubleBondTarget>& doubles)
{
    const int n = atom.get_natom();
    if (n < 2)
        return 0.0;
    const Terms t = build_terms(atom, centres, doubles);
    std::vector<double> x(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[3 * i] = atom.get_x(i);
        x[3 * i + 1] = atom.get_y(i);
        x[3 * i + 2] = atom.get_z(i);
    }
    place_trigonal_ends(atom, x);
    // The strain a caller weighs its starts by leaves out the soft leaning
    // of conjugated single bonds toward flat: crowding (an ortho-substituted
    // aryl amide) keeps it short of flat in every start, and no tangle shows
    // in it.
    double strain = minimise(t, x);
    for (const Flat& f : t.flats)
        if (f.k <= kSoftFlat) {
            const double v = volume(x.data(), f.p0, f.a, f.b, f.c).v;
            strain -= f.k * v * v;
        }
    {
        std::vector<double> g(x.size());
        double held = 0.0, weighed = 0.0;
        add_pair_terms<true>(t.staggered, x.data(), g.data(), held);
        add_pair_terms<true>(t.staggeredWeighed, x.data(), g.data(), weighed);
        strain += weighed - held;
    }
    strain = std::max(strain, 0.0);
    std::vector<double> xs(n), ys(n), zs(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = x[3 * i];
        ys[i] = x[3 * i + 1];
        zs[i] = x[3 * i + 2];
    }
    atom.restore_coordinates(xs, ys, zs);
    return strain;
}

}  // namespace perception
