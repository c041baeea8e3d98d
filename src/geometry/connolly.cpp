// Analytical molecular surface: construction (neighbours, tori, probes,
// concave faces, saddle faces, convex edges, cycles and convex faces).
// The measurement of the faces is in connolly_measure.cpp, the vector
// geometry in connolly_geometry.cpp.

#include "geometry/connolly.h"

#include "model/atom.h"
#include "model/elements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// Process-wide switch, read by the constructor that takes an Atom once its build is over. When
// set, the result is marked broken, so area and volume come out as 0 however well the construction
// went.
bool g_force_incomplete = false;

// Cells of a grid of the given width, hashed so that any extent works.
struct CellGrid {
    // Must be at least the longest distance at which two atoms interact, because searches look no
    // further than one cell to either side. neighbor() sets it before any coordinates are
    // converted.
    double width = 1.0;
    double origin[3] = {0, 0, 0};
    std::unordered_map<std::int64_t, std::vector<int>> cells;

    // The fields stay apart only while j and k lie between -1 and 2097150, since each has 21 bits
    // after the offset of 1. Searches ask for one cell beyond an occupied one, so occupied cells
    // need one step of room at the top.
    static std::int64_t key(std::int64_t i, std::int64_t j, std::int64_t k)
    {
        // 21 bits per axis, offset so that a neighbour step below 0 stays apart.
        return ((i + 1) << 42) | ((j + 1) << 21) | (k + 1);
    }
    // The cast truncates toward zero, which equals rounding down only because origin is the
    // minimum over all atoms and the differences are therefore not negative.
    void coords(const double* x, std::int64_t* ijk) const
    {
        for (int m = 0; m < 3; ++m)
            ijk[m] = std::int64_t((x[m] - origin[m]) / width);
    }
    const std::vector<int>* at(std::int64_t i, std::int64_t j, std::int64_t k) const
    {
        auto it = cells.find(key(i, j, k));
        return it == cells.end() ? nullptr : &it->second;
    }
};

}  // namespace

void Connolly::set_force_incomplete(bool on) { g_force_incomplete = on; }

// With no atoms or an unknown mode it returns before writing either output, so the caller's values
// stay as they were. After a build both outputs are written: the totals on success, 0 on failure.
// Only success sets completed here.
Connolly::Connolly(Atom* inA, int mode, double probe, double* ave_area, double* itvol)
{
    atom = inA;
    n = atom ? atom->get_natom() : 0;
    if (n <= 0) {
        return;
    }
    double extra = 0.0;
    // With radius 1.7 and probe 1.4, mode 2 grows the sphere to 3.1 and rolls a probe of radius 0,
    // giving the accessible surface. Mode 3 keeps 1.7 and rolls the 1.4 probe, giving the
    // molecular surface; mode 1 uses the bare spheres.
    switch (mode) {
    case 1: pr = 0.0; extra = 0.0; break;
    case 2: pr = 0.0; extra = probe; break;
    case 3: pr = probe; extra = 0.0; break;
    default: return;
    }

    a.resize(n);
    ar.resize(n);
    conskip.assign(n, 0);
    nosurf.assign(n, 0);
    afree.assign(n, 0);
    abur.assign(n, 0);
    afe.assign(n, -1);
    ale.assign(n, -1);
    anbr.assign(n, {-1, -1});
    for (int i = 0; i < n; ++i) {
        a[i] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
        ar[i] = get_element_vdwradius(atom->get_atomnum(i));
        // A radius this close to zero means the atom has no sphere. It is skipped before extra is
        // added, otherwise mode 2 would turn it into a sphere of about the probe's size.
        if (std::fabs(ar[i]) < 0.1)
            conskip[i] = 1;
        else
            ar[i] += extra;
    }

    double volume = 0.0, area = 0.0;
    build(&volume, &area);
    if (degenerate) {
        // A probe position touched by four or more atoms at once (atoms on
        // one circle or sphere, as in a ring seen along its axis): each triple
        // places the same probe and the burial test cannot tell which face
        // to keep. Moving every atom by a few 1e-5 A breaks the tie and
        // changes the area and volume by far less than their precision.
        std::vector<P3> moved = a;
        // A fixed, nonzero seed for a 32-bit xorshift: the same molecule gets the same shifts and
        // so the same result on each run. Zero would stay zero for good.
        std::uint32_t seed = 2463534242u;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return double(seed) / 4294967296.0 - 0.5;
        };
        // next() lies between -0.5 and 0.5, so no coordinate moves by more than 2e-5.
        for (P3& x : moved)
            for (double& xm : x)
                xm += 4e-5 * next();
        // The radii already contain extra and must not be extended again. conskip also carries the
        // atoms that the first pass found enclosed or coincident, so the shift cannot bring a
        // duplicate back as a separate sphere. This constructor does not retry, so there is one
        // second attempt at most.
        Connolly again(moved, ar, conskip, pr);
        // A tie that survives the shift counts as failure. Only the totals and stats are taken
        // over; the face arrays of this object still describe the first pass at the unmoved
        // positions.
        broken = again.broken || again.degenerate;
        volume = again.volume_;
        area = again.area_;
        stats = again.stats;
    }
    *itvol = 0.0;
    *ave_area = 0.0;
    if (g_force_incomplete)
        broken = true;
    if (!broken && std::isfinite(volume) && std::isfinite(area)) {
        *itvol = volume;
        *ave_area = area;
        completed = true;
    }
}

// Builds once from prepared data: the three vectors must have equal length and the radii must
// already include any extension. Totals go to volume_ and area_, and the caller has to check
// broken and degenerate before using them.
Connolly::Connolly(const std::vector<P3>& coords, const std::vector<double>& radii,
                   const std::vector<int>& skip, double probe)
{
    n = int(coords.size());
    pr = probe;
    a = coords;
    ar = radii;
    conskip = skip;
    nosurf.assign(n, 0);
    afree.assign(n, 0);
    abur.assign(n, 0);
    afe.assign(n, -1);
    ale.assign(n, -1);
    anbr.assign(n, {-1, -1});
    build(&volume_, &area_);
}

// The order is fixed, as each step reads what the one before left behind. neighbor() yields sorted
// lists, torus() numbers the pairs in them, and place() merges the lists to find probes and flags
// the tori. compress() keeps the exposed tori, saddles() turns their concave edges into convex
// ones, contact() chains those into cycles and faces, and vam() fills in the totals.
void Connolly::build(double* volume, double* area)
{
    neighbor();
    torus();
    place();
    compress();
    saddles();
    contact();
    vam(volume, area);
}

Connolly::~Connolly() = default;

// ---------------------------------------------------------------- neighbours

void Connolly::neighbor()
{
    double rmax = 0.0;
    CellGrid grid;
    for (int m = 0; m < 3; ++m)
        grid.origin[m] = a[0][m];
    for (int i = 0; i < n; ++i) {
        rmax = std::max(rmax, ar[i]);
        for (int m = 0; m < 3; ++m)
            grid.origin[m] = std::min(grid.origin[m], a[i][m]);
    }
    // The largest possible value of ar[i] + 2 * pr + ar[j], so two interacting atoms are at most
    // one cell apart on each axis. With a largest radius of 1.7 and a probe of 1.4 the width is
    // 6.2.
    grid.width = 2.0 * (pr + rmax);
    // Width 0 arises when all radii and the probe are 0, and coords() divides by it. The negated
    // test also catches NaN.
    if (!(grid.width > 0.0))
        grid.width = 1.0;

    std::vector<std::array<std::int64_t, 3>> cell(n);
    for (int i = 0; i < n; ++i)
        grid.coords(a[i].data(), cell[i].data());

    // The active atoms of the cells around atom i, in the order they were
    // entered; f(j) is called for each.
    auto around = [&](int i, auto&& f) {
        const auto& ci = cell[i];
        for (std::int64_t di = -1; di <= 1; ++di)
            for (std::int64_t dj = -1; dj <= 1; ++dj)
                for (std::int64_t dk = -1; dk <= 1; ++dk)
                    if (const std::vector<int>* list = grid.at(ci[0] + di, ci[1] + dj, ci[2] + dk))
                        for (int j : *list)
                            f(j);
    };

    // Spheres inside spheres: a sphere wholly inside another lies within the
    // cell width of it, so only the cells around are examined.
    for (int i = 0; i < n; ++i)
        if (!conskip[i])
            grid.cells[CellGrid::key(cell[i][0], cell[i][1], cell[i][2])].push_back(i);
    for (int i = 0; i < n; ++i) {
        if (conskip[i])
            continue;
        around(i, [&](int j) {
            if (j <= i || conskip[j])
                return;
            // One sphere encloses the other when the centres are closer than the difference of the
            // radii: 1.7 and 1.0 at distance 0.5 give 0.25 < 0.49, and the smaller is dropped.
            // Equal radii give 0 and never pass the strict test, so coincident equal atoms are
            // left to the next pass. If i is dropped midway the scan may go on, because whatever i
            // encloses is also inside the sphere around i.
            const double dr = ar[i] - ar[j];
            if (dist2(a[i].data(), a[j].data()) < dr * dr) {
                if (ar[j] > ar[i])
                    conskip[i] = 1;
                else
                    conskip[j] = 1;
            }
        });
    }

    // Chains: atoms entered in index order; one at the position of an entered
    // atom is skipped.
    grid.cells.clear();
    // Coincident atoms share a cell, so only the atom's own chain needs searching. Those still
    // active here have equal radii, so keeping the one with the lowest index loses no surface.
    for (int i = 0; i < n; ++i) {
        if (conskip[i])
            continue;
        std::vector<int>& chain = grid.cells[CellGrid::key(cell[i][0], cell[i][1], cell[i][2])];
        bool same = false;
        for (int j : chain)
            if (dist2(a[i].data(), a[j].data()) <= 0.0) {
                same = true;
                break;
            }
        if (same)
            conskip[i] = 1;
        else
            chain.push_back(i);
    }

    // Neighbour lists, sorted by atom index.
    nbr.clear();
    std::vector<int> found;
    for (int i = 0; i < n; ++i) {
        nosurf[i] = conskip[i];
        anbr[i] = {-1, -1};
        if (conskip[i])
            continue;
        found.clear();
        around(i, [&](int j) {
            if (j == i)
                return;
            const double sum = ar[i] + 2.0 * pr + ar[j];
            // Rejects on a single axis before the full distance is computed. Spheres exactly at
            // the limit still count as neighbours.
            for (int m = 0; m < 3; ++m)
                if (std::fabs(a[i][m] - a[j][m]) > sum)
                    return;
            if (dist2(a[i].data(), a[j].data()) > sum * sum)
                return;
            found.push_back(j);
        });
        if (found.empty())
            continue;
        nosurf[i] = 0;
        // The cells deliver atoms in spatial order, while place() finds common neighbours by
        // merging two lists and would miss some if they were not ascending.
        std::sort(found.begin(), found.end());
        // A half-open range into nbr. An atom without neighbours keeps {-1, -1}, which the later
        // loops test for.
        anbr[i] = {int(nbr.size()), int(nbr.size() + found.size())};
        nbr.insert(nbr.end(), found.begin(), found.end());
    }
    // Runs parallel to nbr: entry x holds the torus formed with neighbour nbr[x], or -1 for none.
    nbrt.assign(nbr.size(), -1);
}

// ---------------------------------------------------------------- tori

void Connolly::gettor(int ia, int ja, int* ttok, double* torcen, double* torad,
                      double* torax) const
{
    *ttok = 0;
    double dij[3];
    for (int m = 0; m < 3; ++m)
        dij[m] = a[ja][m] - a[ia][m];
    const double d2 = cdot(dij, dij);
    const double d = std::sqrt(d2);
    if (!(d > 0.0))
        return;
    const double ri = ar[ia] + pr, rj = ar[ja] + pr;
    // Fraction of the way from ia to ja at which the plane of the torus circle cuts the axis. With
    // ri = 3, rj = 2 and d = 4 it is 0.65625, so the centre lies 2.625 from ia; A = 9 and B = 15
    // then give the radius sqrt(135) / 8, about 1.452.
    const double f = 0.5 * (1.0 + (ri * ri - rj * rj) / d2);
    const double sum = ar[ia] + ar[ja] + 2.0 * pr;
    const double dif = ar[ia] - ar[ja];
    const double A = sum * sum - d2;
    const double B = d2 - dif * dif;
    // A < 0 means the atoms are too far apart for the probe to touch both, B < 0 that one extended
    // sphere lies inside the other. Then only ttok is written, and the other outputs must not be
    // read. Exact tangency passes with radius 0.
    if (A < 0.0 || B < 0.0)
        return;
    *ttok = 1;
    *torad = std::sqrt(A * B) / (2.0 * d);
    for (int m = 0; m < 3; ++m) {
        torcen[m] = a[ia][m] + dij[m] * f;
        torax[m] = dij[m] / d;
    }
}

// Each atom starts as free and loses that with its first torus. The early return for a single atom
// therefore leaves it free, and contact() gives it a whole sphere.
void Connolly::torus()
{
    ntt = 0;
    std::fill(afree.begin(), afree.end(), 1);
    if (n < 2)
        return;
    for (int ia = 0; ia < n; ++ia) {
        if (nosurf[ia] || anbr[ia][0] < 0)
            continue;
        for (int jn = anbr[ia][0]; jn < anbr[ia][1]; ++jn) {
            nbrt[jn] = -1;
            const int ja = nbr[jn];
            // Each pair is handled once, from its lower index. Only the lower atom's list gets the
            // torus number; the matching entry in the higher atom's list stays -1, which place()
            // has to allow for.
            if (ja < ia)
                continue;
            int ok = 0;
            double cen[3], rad, ax[3];
            gettor(ia, ja, &ok, cen, &rad, ax);
            if (!ok)
                continue;
            afree[ia] = afree[ja] = 0;
            tta.push_back({ia, ja});
            ttfe.push_back(-1);
            ttle.push_back(-1);
            // A torus starts as both buried and free. place() clears free once a third atom cuts
            // or covers the circle, and clears buried once a probe survives on it; compress()
            // settles the combinations that are left.
            ttbur.push_back(1);
            ttfree.push_back(1);
            ttc.push_back({cen[0], cen[1], cen[2]});
            ttr.push_back(rad);
            ttax.push_back({ax[0], ax[1], ax[2]});
            nbrt[jn] = ntt++;
        }
    }
}

// ---------------------------------------------------------------- probes

void Connolly::getprb(int ia, int ja, int ka, const double* tij, double rij, const double* uij,
                      int ik, int* prbok, int* tb, double* bijk, double* hijk, double* uijk) const
{
    *prbok = 0;
    *tb = 0;
    // The mean squared distance from atom ka to the points of the torus circle is dat2 + rij *
    // rij. Comparing it with rk * rk tells on which side the circle lies, provided it does not
    // cross the extended sphere of ka; tb is set only in branches where no crossing was found.
    const double dat2 = dist2(a[ka].data(), tij);
    const double rk = ar[ka] + pr;
    const double rad = rk * rk - rij * rij;
    const bool inside = rad > 0.0 && dat2 <= rad;
    // Probes of a triple are placed from its two lowest atoms, so with ka < ja only the burial of
    // the whole circle matters and the rest can be left out.
    if (ka < ja && !inside)
        return;
    double tik[3], rik, uik[3];
    if (ik >= 0) {
        for (int m = 0; m < 3; ++m) {
            tik[m] = ttc[ik][m];
            uik[m] = ttax[ik][m];
        }
    } else {
        int ok = 0;
        gettor(ia, ka, &ok, tik, &rik, uik);
        if (!ok)
            return;
    }
    const double cs = std::clamp(cdot(uij, uik), -1.0, 1.0);
    const double s = std::sqrt(std::max(0.0, 1.0 - cs * cs));  // sin(acos(cs))
    // The three atoms are nearly in line, within about 0.06 degrees, and the divisions by s below
    // would blow up. The circle runs around ka's axis too, so it lies wholly inside or outside
    // ka's sphere.
    if (std::fabs(s) < 0.001) {
        *tb = inside ? 1 : 0;
        return;
    }
    double cross[3], utb[3], dt[3];
    vcross(uij, uik, cross);
    for (int m = 0; m < 3; ++m)
        uijk[m] = cross[m] / s;
    vcross(uijk, uij, utb);
    for (int m = 0; m < 3; ++m)
        dt[m] = tik[m] - tij[m];
    // utb is perpendicular to the axis in the plane of the three atoms, and its product with uik
    // is s. This is thus the step from the centre of torus ij to the plane of torus ik, and the
    // point reached is the foot of both probe positions.
    const double fact = cdot(uik, dt) / s;
    for (int m = 0; m < 3; ++m)
        bijk[m] = tij[m] + utb[m] * fact;
    const double ri = ar[ia] + pr;
    // Squared height of the probe centre above the plane of the atoms. If negative, no probe
    // touches all three, so the circle does not cross ka's sphere and inside decides whether it is
    // buried.
    const double h2 = ri * ri - dist2(a[ia].data(), bijk);
    if (h2 >= 0.0) {
        *prbok = 1;
        *hijk = std::sqrt(h2);
    } else {
        *tb = inside ? 1 : 0;
    }
}

// Appends to the torus's linked list: ttfe is the head, ttle the tail, enext the link. The caller
// must have pushed the enext entry for ien first. A torus of -1 is ignored.
void Connolly::inedge(int ien, int itt)
{
    if (ien < 0 || itt < 0)
        return;
    enext[ien] = -1;
    if (ttle[itt] < 0)
        ttfe[itt] = ien;
    else
        enext[ttle[itt]] = ien;
    ttle[itt] = ien;
}

// Goes through the tori and tries each common neighbour of the two atoms as a third. A probe
// position on either side of their plane becomes a concave face with three vertices and three
// edges unless another common neighbour covers it. Other atoms need no test, as one that reaches a
// probe touching ia and ja is a neighbour of both.
void Connolly::place()
{
    np = nfn = nen = nv = 0;
    // A common neighbour k, the tori it forms with the two atoms (-1 if none is recorded in that
    // list), and the squared distance at which the probe touches it.
    struct Mutual {
        int k, ik, jk;
        double reach2;
    };
    std::vector<Mutual> mut;
    for (int itt = 0; itt < ntt; ++itt) {
        const int ia = tta[itt][0], ja = tta[itt][1];
        // Mutual neighbours by merging the two sorted lists.
        mut.clear();
        int in = anbr[ia][0], ie = anbr[ia][1];
        int jn = anbr[ja][0], je = anbr[ja][1];
        while (in >= 0 && jn >= 0 && in < ie && jn < je) {
            if (nbr[in] < nbr[jn])
                ++in;
            else if (nbr[in] > nbr[jn])
                ++jn;
            else {
                const int k = nbr[in];
                const double rk = ar[k] + pr;
                mut.push_back({k, nbrt[in], nbrt[jn], rk * rk});
                ++in;
                ++jn;
            }
        }
        // No third atom can reach the circle, so the torus stays free and is not buried.
        if (mut.empty()) {
            ttbur[itt] = 0;
            continue;
        }
        const double* tij = ttc[itt].data();
        const double* uij = ttax[itt].data();
        int last = -1;  // the atom that buried the last position: likely the next one's too
        // Neighbours below ja place no probes here but still have to be tried, since they can
        // cover the whole circle.
        for (const Mutual& mk : mut) {
            const int ka = mk.k;
            int prbok = 0, tb = 0;
            double base[3], h = 0.0, w[3];
            // ik is a torus of (ia, ka) only when ka > ia.
            getprb(ia, ja, ka, tij, ttr[itt], uij, ka > ia ? mk.ik : -1, &prbok, &tb, base, &h, w);
            // The loop goes on because the remaining triples must still clear the free flag of
            // their other tori. Their probes on this circle lie within reach of ka and fail the
            // burial test.
            if (tb) {
                ttbur[itt] = 1;
                ttfree[itt] = 0;
                continue;
            }
            if (ka <= ja || !prbok)
                continue;
            for (int side = 0; side < 2; ++side) {
                const double sg = side == 0 ? 1.0 : -1.0;
                P3 pc;
                for (int m = 0; m < 3; ++m)
                    pc[m] = base[m] + sg * h * w[m];
                const int tori[3] = {itt, mk.ik, mk.jk};
                // Done even for a probe that turns out buried: the three spheres meet there, so
                // none of these circles is whole.
                for (int x : tori)
                    if (x >= 0)
                        ttfree[x] = 0;
                // Shortcut only. The small margin sends a near tie with that atom to the full
                // loop, where it is recorded as degenerate instead of passing as plain burial.
                bool buried = last >= 0 && mut[last].k != ka &&
                              dist2(pc.data(), a[mut[last].k].data()) <
                                  (1.0 - 1e-9) * mut[last].reach2;
                for (size_t l = 0; l < mut.size() && !buried; ++l) {
                    if (mut[l].k == ka)
                        continue;
                    const double d2 = dist2(pc.data(), a[mut[l].k].data());
                    // A fourth atom touching this probe too: the tie decides
                    // nothing reliable (see the constructor).
                    if (std::fabs(d2 - mut[l].reach2) < 1e-9 * mut[l].reach2)
                        degenerate = true;
                    if (d2 <= mut[l].reach2) {
                        buried = true;
                        last = int(l);
                    }
                }
                if (buried)
                    continue;
                for (int x : tori)
                    if (x >= 0)
                        ttbur[x] = 0;
                p.push_back(pc);
                int at[3] = {ia, ja, ka};
                double wv[3][3];
                for (int q = 0; q < 3; ++q)
                    for (int m = 0; m < 3; ++m)
                        wv[q][m] = a[at[q]][m] - pc[m];
                double cr3[3];
                vcross(wv[1], wv[2], cr3);
                // The sign tells on which side of the atoms the probe sits. Swapping two atoms
                // when it is positive gives all concave faces the same sense of rotation, on which
                // the pairing of edges in saddles() depends. etor follows the swap: edge q joins
                // at[q] and at[q + 1], so ia, ka, ja needs ik, jk, itt.
                const double det = cdot(wv[0], cr3);
                int etor[3] = {itt, mk.jk, mk.ik};
                if (det > 0.0) {
                    std::swap(at[1], at[2]);
                    etor[0] = mk.ik;
                    etor[1] = mk.jk;
                    etor[2] = itt;
                }
                pa.push_back({at[0], at[1], at[2]});
                for (int q = 0; q < 3; ++q) {
                    const int x = at[q];
                    // The vertex is where the probe touches the atom, pr away from the probe
                    // centre. For 1.4 and 1.7 it lies 1.4 / 3.1, about 0.45, of the way to the
                    // atom.
                    const double f = pr / (ar[x] + pr);
                    P3 vx;
                    for (int m = 0; m < 3; ++m)
                        vx[m] = pc[m] + (a[x][m] - pc[m]) * f;
                    v.push_back(vx);
                    va.push_back(x);
                    vp.push_back(np);
                }
                for (int q = 0; q < 3; ++q) {
                    env.push_back({nv + q, nv + (q + 1) % 3});
                    enext.push_back(-1);
                    inedge(nen + q, etor[q]);
                }
                fnen.push_back({nen, nen + 1, nen + 2});
                ++nfn;
                nen += 3;
                nv += 3;
                ++np;
            }
        }
    }
}

void Connolly::compress()
{
    nt = 0;
    for (int itt = 0; itt < ntt; ++itt) {
        // Still free means no third atom cut or covered the circle, so the torus is exposed
        // although no probe ever cleared its buried flag.
        if (ttfree[itt])
            ttbur[itt] = 0;
        if (ttbur[itt])
            continue;
        int ok = 0;
        P3 cen{}, ax{};
        double rad = 0.0;
        gettor(tta[itt][0], tta[itt][1], &ok, cen.data(), &rad, ax.data());
        t.push_back(cen);
        tr.push_back(rad);
        tax.push_back(ax);
        ta.push_back(tta[itt]);
        tfree.push_back(ttfree[itt]);
        // The list head can be copied as it is, because enext links concave edges by their own
        // numbers and not by torus.
        tfe.push_back(ttfe[itt]);
        ++nt;
    }
}

// ---------------------------------------------------------------- saddles

void Connolly::ipedge(int iep, int ia)
{
    // Same scheme as inedge(), but per atom: afe is the head and ale the tail of the atom's convex
    // edges, which contact() walks later.
    if (iep < 0 || ia < 0)
        return;
    epnext[iep] = -1;
    if (ale[ia] < 0)
        afe[ia] = iep;
    else
        epnext[ale[ia]] = iep;
    ale[ia] = iep;
}

void Connolly::saddles()
{
    nc = nep = nfs = 0;
    std::fill(afe.begin(), afe.end(), -1);
    std::fill(ale.begin(), ale.end(), -1);
    // Atoms count as buried until a surviving torus touches them. Those without any torus are
    // cleared in contact().
    std::fill(abur.begin(), abur.end(), 1);

    auto new_edge = [this](int circle, int v1, int v2, int atomx) {
        epc.push_back(circle);
        epv.push_back({v1, v2});
        epnext.push_back(-1);
        ipedge(nep, atomx);
        return nep++;
    };

    // start is true when the concave edge runs from ia to ja, false when it runs back. A saddle
    // face lies between one of each kind.
    struct Entry {
        int edge;
        double angle;
        bool start;
    };
    std::vector<Entry> ents;
    for (int it = 0; it < nt; ++it) {
        const int ia = ta[it][0], ja = ta[it][1];
        if (conskip[ia] && conskip[ja])
            continue;
        // ia comes first, so its circle is nc - 2 and that of ja is nc - 1; the new_edge calls
        // below rely on this order.
        for (int x : {ia, ja}) {
            abur[x] = 0;
            // Shrinks the torus circle toward the atom centre onto its sphere, giving the circle
            // where the rolling probe touches the atom. For 1.7 and 1.4 the factor is about 0.55;
            // with pr = 0 it is 1.
            const double f = ar[x] / (ar[x] + pr);
            P3 cen;
            for (int m = 0; m < 3; ++m)
                cen[m] = a[x][m] + (t[it][m] - a[x][m]) * f;
            c.push_back(cen);
            cr.push_back(tr[it] * f);
            ca.push_back(x);
            ct.push_back(it);
            ++nc;
        }
        // The saddle is a complete band without concave edges. Its two convex edges are full
        // circles, marked by vertices of -1.
        if (tfree[it]) {
            const int e1 = new_edge(nc - 1, -1, -1, ja);
            const int e2 = new_edge(nc - 2, -1, -1, ia);
            fsen.push_back({-1, -1});
            fsep.push_back({e1, e2});
            ++nfs;
            continue;
        }

        // The torus's concave edges with their angle about the axis.
        ents.clear();
        double first[3] = {0, 0, 0};
        bool axis_probe = false;
        for (int ien = tfe[it]; ien >= 0; ien = enext[ien]) {
            const int iv = env[ien][0];
            const int ip = vp[iv];
            double u[3];
            for (int m = 0; m < 3; ++m)
                u[m] = p[ip][m] - t[it][m];
            const double l2 = cdot(u, u);
            // The probe centre coincides with the torus centre, so it has no direction and no
            // angle about the axis.
            if (!(l2 > 0.0)) {
                axis_probe = true;
                break;
            }
            const double l = std::sqrt(l2);
            for (int m = 0; m < 3; ++m)
                u[m] /= l;
            double angle = 0.0;
            if (ents.empty()) {
                for (int m = 0; m < 3; ++m)
                    first[m] = u[m];
            } else {
                angle = std::acos(std::clamp(cdot(first, u), -1.0, 1.0));
                // acos gives only 0 to pi. A negative triple product means the probe lies past the
                // half turn, so 90 degrees becomes 270.
                if (triple(first, u, tax[it].data()) < 0.0)
                    angle = 6.2831853 - angle;
            }
            ents.push_back({ien, angle, va[iv] == ia});
        }
        if (axis_probe) {
            fail();
            return;
        }
        // Angular order, the first edge at the head; an edge tied with the
        // first cannot be ordered.
        bool tied = false;
        for (size_t q = 1; q < ents.size(); ++q)
            if (ents[q].angle <= 0.0)
                tied = true;
        if (tied) {
            fail();
            return;
        }
        std::stable_sort(ents.begin() + (ents.empty() ? 0 : 1), ents.end(),
                         [](const Entry& x, const Entry& y) { return x.angle < y.angle; });

        // Pairing: each start edge with the next end edge after it in angular
        // order, starts waiting in the order they come. The walk begins where
        // no end edge can come before its start.
        const int m = int(ents.size());
        // Finds the rotation in which no prefix has more ends than starts. For end, start, start,
        // end the balance runs -1, 0, 1, 0; the lowest value is at the first entry, so the walk
        // begins at the second and reads start, start, end, end.
        int balance = 0, lowest = 0, begin = 0, starts = 0;
        for (int q = 0; q < m; ++q) {
            balance += ents[q].start ? 1 : -1;
            starts += ents[q].start ? 1 : 0;
            if (balance < lowest) {
                lowest = balance;
                begin = q + 1;
            }
        }
        // Without as many starts as ends some edge would have no partner, and waiting could be
        // read past its end below.
        if (balance != 0 || 2 * starts != m) {
            fail();
            continue;
        }
        std::vector<int> waiting;
        size_t head = 0;
        for (int q = 0; q < m; ++q) {
            const Entry& e = ents[(begin + q) % m];
            if (e.start) {
                waiting.push_back(e.edge);
                continue;
            }
            const int s = waiting[head++];
            // The boundary closes on itself: s goes from ia to ja, this edge follows ja's circle
            // to the end edge, that one returns to ia, and the next edge leads back to where s
            // began.
            const int e1 = new_edge(nc - 1, env[s][1], env[e.edge][0], ja);
            const int e2 = new_edge(nc - 2, env[e.edge][1], env[s][0], ia);
            fsen.push_back({s, e.edge});
            fsep.push_back({e1, e2});
            ++nfs;
        }
    }
}

// ---------------------------------------------------------------- contact

void Connolly::contact()
{
    ncy = nfp = 0;
    for (int i = 0; i < n; ++i)
        if (afree[i])
            abur[i] = 0;

    struct Edge {
        int ep, circle, v1, v2;
    };
    std::vector<Edge> edges;
    std::vector<char> used;
    std::vector<std::vector<int>> cycles;  // the atom's edge indices per cycle
    for (int ia = 0; ia < n; ++ia) {
        if (conskip[ia] || abur[ia])
            continue;
        // A face with no cycles stands for the complete sphere.
        if (afree[ia]) {
            fpa.push_back(ia);
            fpcy.emplace_back();
            ++nfp;
            continue;
        }
        edges.clear();
        for (int iep = afe[ia]; iep >= 0; iep = epnext[iep])
            edges.push_back({iep, epc[iep], epv[iep][0], epv[iep][1]});
        const int ne = int(edges.size());
        used.assign(ne, 0);
        cycles.clear();
        const int firstcy = ncy;
        for (int s = 0; s < ne; ++s) {
            if (used[s])
                continue;
            std::vector<int> cyc{s};
            used[s] = 1;
            // Follows the arcs from vertex to vertex. With 5-9, 9-2 and 2-5 it stops after the
            // third, since the edge starting at 5 is used. A full circle has v2 = -1 and forms a
            // cycle by itself, which also passes the closing test because its v1 is -1 too.
            while (edges[cyc.back()].v2 >= 0) {
                const int want = edges[cyc.back()].v2;
                int next = -1;
                for (int q = 0; q < ne; ++q)
                    if (!used[q] && edges[q].v1 == want) {
                        next = q;
                        break;
                    }
                if (next < 0)
                    break;
                used[next] = 1;
                cyc.push_back(next);
            }
            // A cycle of arcs ends where it began.
            if (edges[cyc.back()].v2 != edges[cyc.front()].v1)
                fail();
            std::vector<int> eps;
            for (int q : cyc)
                eps.push_back(edges[q].ep);
            // Has to be stored before the containment tests below, which hand ptincy() the cycle's
            // number and not its edges.
            cyep.push_back(eps);
            ++ncy;
            cycles.push_back(std::move(cyc));
        }

        const int nac = int(cycles.size());
        std::vector<std::vector<char>> inside(nac, std::vector<char>(nac, 0));
        for (int i = 0; i < nac; ++i)
            for (int j = 0; j < nac; ++j) {
                // Cycles of one or two arcs are taken to contain every other cycle, without a
                // geometric test.
                if (i == j || cycles[j].size() <= 2) {
                    inside[i][j] = 1;
                    continue;
                }
                bool shared = false;
                for (int ei : cycles[i])
                    for (int ej : cycles[j])
                        if (edges[ei].circle == edges[ej].circle)
                            shared = true;
                // Two cycles that use the same circle keep 0 here, so they do not directly count
                // as one face.
                if (shared)
                    continue;
                // Cycle i is represented by one point: where the line from ia to the other atom of
                // its first circle's torus leaves the sphere of ia. wl cannot be 0, as gettor()
                // makes no torus for coincident atoms.
                const int ic = edges[cycles[i][0]].circle;
                const int it = ct[ic];
                const int oth = ta[it][0] == ia ? ta[it][1] : ta[it][0];
                double w[3], pole[3], unv[3];
                for (int m = 0; m < 3; ++m)
                    w[m] = a[oth][m] - a[ia][m];
                const double wl = anorm(w);
                for (int m = 0; m < 3; ++m) {
                    pole[m] = a[ia][m] + w[m] * ar[ia] / wl;
                    unv[m] = -w[m] / wl;
                }
                inside[i][j] = ptincy(pole, unv, firstcy + j) ? 1 : 0;
            }
        std::vector<std::vector<char>> samef(nac, std::vector<char>(nac, 0));
        for (int i = 0; i < nac; ++i)
            for (int j = 0; j < nac; ++j)
                samef[i][j] = inside[i][j] && inside[j][i];
        for (int i = 0; i < nac; ++i)
            for (int j = 0; j < nac; ++j) {
                if (i == j)
                    continue;
                for (int k = 0; k < nac; ++k) {
                    if (k == i || k == j)
                        continue;
                    // Mutual containment is not enough: a third cycle k that lies inside both,
                    // while i is not inside k, separates i and j.
                    if (inside[k][i] && inside[k][j] && !inside[i][k]) {
                        samef[i][j] = 0;
                        samef[j][i] = 0;
                    }
                }
            }
        // Carries the relation over from i-j and j-k to i-k. The grouping below reads only the row
        // of a face's first cycle, so links through a middle cycle must be entered first.
        for (int i = 0; i < nac; ++i)
            for (int j = i + 1; j < nac; ++j)
                for (int k = j + 1; k < nac; ++k)
                    if (samef[i][j] && samef[j][k]) {
                        samef[i][k] = 1;
                        samef[k][i] = 1;
                    }
        // Each cycle ends up in exactly one face: the first untaken one opens a face and collects
        // its later partners, and a cycle without partners bounds a face alone.
        std::vector<char> taken(nac, 0);
        for (int i = 0; i < nac; ++i) {
            if (taken[i])
                continue;
            std::vector<int> fc;
            for (int j = i; j < nac; ++j)
                if (!taken[j] && (j == i || samef[i][j])) {
                    taken[j] = 1;
                    fc.push_back(firstcy + j);
                }
            fpa.push_back(ia);
            fpcy.push_back(std::move(fc));
            ++nfp;
        }
    }
}
