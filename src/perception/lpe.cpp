#include "perception/lpe.h"

#include "model/atom.h"
#include "model/prompt.h"
#include "params/angle_k.h"
#include "params/bond_k.h"
#include "params/keyindex.h"
#include "params/param.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LPE_X86 1
#endif

namespace {

constexpr double RAND_SCALE = 2147483647.0;

double draw()
{
    return std::rand() / RAND_SCALE;
}

std::string type_code(int t)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", t);
    return buf;
}

// Signed dihedral by the store's rule, on working coordinates.
double dihedral(const std::vector<double>& x, const std::vector<double>& y,
                const std::vector<double>& z, int i1, int i2, int i3, int i4)
{
    const double r1[3] = {x[i1] - x[i2], y[i1] - y[i2], z[i1] - z[i2]};
    const double r3[3] = {x[i3] - x[i2], y[i3] - y[i2], z[i3] - z[i2]};
    const double r4[3] = {x[i4] - x[i2], y[i4] - y[i2], z[i4] - z[i2]};
    auto cross = [](const double* a, const double* b, double* c) {
        c[0] = a[1] * b[2] - a[2] * b[1];
        c[1] = a[2] * b[0] - a[0] * b[2];
        c[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const double* a, const double* b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    double p[3], q[3];
    cross(r1, r3, p);
    cross(r4, r3, q);
    const double lp = std::sqrt(dot(p, p));
    const double lq = std::sqrt(dot(q, q));
    double k = 0.0;
    if (lp > 0.1 && lq > 0.1) {
        k = dot(p, q) / (lp * lq);
        if (std::fabs(k) > 1.0)
            k = k > 0 ? 1.0 : -1.0;
    }
    const double e = 57.29578 * std::acos(k);
    return dot(r1, q) < 0.0 ? -e : e;
}

// The bounds of the pairs a < b with their squares, a row for each a, its
// pairs (a, a + 1) to (a, n - 1): a pair within its bounds (most of them,
// soon) costs no root. Each figure has an array of its own, so that four
// pairs of a row load at once.
struct SweepBounds {
    std::vector<double> lo, up, lo2, up2;
};

// One pair out of its bounds, at the squared distance r2 of its offsets:
// the two atoms moved toward the bound it breaks.
__attribute__((always_inline)) inline void push_pair(const SweepBounds& bd, size_t p, double r2,
                                                     double eta, double dx, double dy,
                                                     double dz, double& xa, double& ya,
                                                     double& za, double& xb, double& yb,
                                                     double& zb)
{
    const double eps = static_cast<double>(1.0e-8f);
    const double r = std::sqrt(r2);
    const double f = bd.lo2[p] > r2 ? eta * (bd.lo[p] - r) / (r + eps)
                                    : eta * (bd.up[p] - r) / (r + eps);
    xa += f * dx;
    ya += f * dy;
    za += f * dz;
    xb -= f * dx;
    yb -= f * dy;
    zb -= f * dz;
}

// A pair visited by a sweep: moved at once when out of its bounds.
__attribute__((always_inline)) inline void visit(const SweepBounds& bd, size_t p, double eta,
                                                 double& xa, double& ya, double& za, double& xb,
                                                 double& yb, double& zb)
{
    const double dx = xa - xb, dy = ya - yb, dz = za - zb;
    const double r2 = dx * dx + dy * dy + dz * dz;
    if (bd.lo2[p] > r2 || r2 > bd.up2[p])
        push_pair(bd, p, r2, eta, dx, dy, dz, xa, ya, za, xb, yb, zb);
}

// The pairs (a, b) and (a + 1, b) of a sweep in turn, the atom b's
// coordinates at x, y, z; `row` and `next` are the pairs (a, a + 1) and
// (a + 1, a + 2).
__attribute__((always_inline)) inline void visit_two(const SweepBounds& bd, size_t row,
                                                     size_t next, int a, int b, double eta,
                                                     double& xa, double& ya, double& za,
                                                     double& xc, double& yc, double& zc,
                                                     double* x, double* y, double* z)
{
    double xb = x[b], yb = y[b], zb = z[b];
    visit(bd, row + (b - a - 1), eta, xa, ya, za, xb, yb, zb);
    visit(bd, next + (b - a - 2), eta, xc, yc, zc, xb, yb, zb);
    x[b] = xb;
    y[b] = yb;
    z[b] = zb;
}

// A sweep over every pair in turn, each pair out of its bounds moved at
// once, two rows a and a + 1 at a time: the pair (a, a + 1) first, then
// for each b the pairs (a, b) and (a + 1, b) in turn. Each pair still meets
// its atoms as the order of one row after another leaves them (a pair taken
// ahead of others shares no atom with those), and the two rows' moves, each
// waiting on the one before it in its row, overlap. first_out(row, next, a,
// b, xa, ..., zc) gives the first b' >= b at which a pair (a, b') or
// (a + 1, b') is out of its bounds (or any b' up to that one): the pairs
// before it are left alone.
template <class FirstOut>
__attribute__((always_inline)) inline void sweep_rows(const SweepBounds& bd, int n, double eta,
                                                      double* x, double* y, double* z,
                                                      FirstOut first_out)
{
    size_t row = 0;  // the pair (a, a + 1)
    // A last row of its own holds no pairs.
    for (int a = 0; a + 1 < n; a += 2) {
        const size_t next = row + (n - 1 - a);  // the pair (a + 1, a + 2)
        double xa = x[a], ya = y[a], za = z[a];
        double xc = x[a + 1], yc = y[a + 1], zc = z[a + 1];
        visit(bd, row, eta, xa, ya, za, xc, yc, zc);
        for (int b = a + 2; b < n; ++b) {
            b = first_out(row, next, a, b, xa, ya, za, xc, yc, zc);
            if (b >= n)
                break;
            visit_two(bd, row, next, a, b, eta, xa, ya, za, xc, yc, zc, x, y, z);
        }
        x[a] = xa;
        y[a] = ya;
        z[a] = za;
        x[a + 1] = xc;
        y[a + 1] = yc;
        z[a + 1] = zc;
        row = next + (n - 2 - a);
    }
}

void sweep_plain(const SweepBounds& bd, int n, double eta, double* x, double* y, double* z)
{
    sweep_rows(bd, n, eta, x, y, z,
               [](size_t, size_t, int, int b, double, double, double, double, double, double) {
                   return b;
               });
}

#ifdef LPE_X86
// The first b' >= from whose pair with a or with a + 1 is out of its
// bounds, four b' at a time (the squared distances lane by lane as visit
// makes them); the last one to three b' are not tested (returned as they
// come).
__attribute__((target("avx2"), always_inline)) inline int
first_out_avx2(const SweepBounds& bd, size_t row, size_t next, int a, int from, int n, double xa,
               double ya, double za, double xc, double yc, double zc, const double* x,
               const double* y, const double* z)
{
    const __m256d xav = _mm256_set1_pd(xa), yav = _mm256_set1_pd(ya), zav = _mm256_set1_pd(za);
    const __m256d xcv = _mm256_set1_pd(xc), ycv = _mm256_set1_pd(yc), zcv = _mm256_set1_pd(zc);
    const double* lo2 = bd.lo2.data();
    const double* up2 = bd.up2.data();
    int b = from;
    for (; b + 4 <= n; b += 4) {
        const __m256d xb = _mm256_loadu_pd(x + b), yb = _mm256_loadu_pd(y + b),
                      zb = _mm256_loadu_pd(z + b);
        const size_t pa = row + (b - a - 1), pc = next + (b - a - 2);
        const __m256d dxa = _mm256_sub_pd(xav, xb), dya = _mm256_sub_pd(yav, yb),
                      dza = _mm256_sub_pd(zav, zb);
        const __m256d r2a = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(dxa, dxa), _mm256_mul_pd(dya, dya)),
            _mm256_mul_pd(dza, dza));
        const __m256d dxc = _mm256_sub_pd(xcv, xb), dyc = _mm256_sub_pd(ycv, yb),
                      dzc = _mm256_sub_pd(zcv, zb);
        const __m256d r2c = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(dxc, dxc), _mm256_mul_pd(dyc, dyc)),
            _mm256_mul_pd(dzc, dzc));
        const __m256d outa =
            _mm256_or_pd(_mm256_cmp_pd(_mm256_loadu_pd(lo2 + pa), r2a, _CMP_GT_OQ),
                         _mm256_cmp_pd(r2a, _mm256_loadu_pd(up2 + pa), _CMP_GT_OQ));
        const __m256d outc =
            _mm256_or_pd(_mm256_cmp_pd(_mm256_loadu_pd(lo2 + pc), r2c, _CMP_GT_OQ),
                         _mm256_cmp_pd(r2c, _mm256_loadu_pd(up2 + pc), _CMP_GT_OQ));
        const int mask = _mm256_movemask_pd(_mm256_or_pd(outa, outc));
        if (mask != 0)
            return b + __builtin_ctz(static_cast<unsigned>(mask));
    }
    return b;
}

// The sweep with the pairs that stay within their bounds skipped four b at
// a time (no fused multiply-adds: each lane rounds as the one-pair code).
__attribute__((target("avx2"))) void sweep_avx2(const SweepBounds& bd, int n, double eta,
                                                double* x, double* y, double* z)
{
    sweep_rows(bd, n, eta, x, y, z,
               [&](size_t row, size_t next, int a, int b, double xa, double ya, double za,
                   double xc, double yc, double zc) __attribute__((target("avx2"))) {
                   return first_out_avx2(bd, row, next, a, b, n, xa, ya, za, xc, yc, zc, x, y,
                                         z);
               });
}
#endif

using Sweep = void (*)(const SweepBounds&, int, double, double*, double*, double*);

Sweep sweep_kernel()
{
#ifdef LPE_X86
    if (__builtin_cpu_supports("avx2"))
        return sweep_avx2;
#endif
    return sweep_plain;
}

}  // namespace

lpe::lpe(Atom* a, Parameters* p) : atom(a), param(p), n(a->get_natom())
{
    dstmat.assign(static_cast<size_t>(n) * n, 0.0);
}

double lpe::lower_bound(int a, int b) const
{
    return dstmat[idx(a < b ? b : a, a < b ? a : b)];
}

double lpe::upper_bound(int a, int b) const
{
    return dstmat[idx(a < b ? a : b, a < b ? b : a)];
}

int lpe::find_bond(int a, int b, int c, int d) const
{
    for (const STEREO& s : dbond) {
        if ((a == s.ia && b == s.ib && c == s.ic && d == s.id)
            || (d == s.ia && c == s.ib && b == s.ic && a == s.id))
            return s.stereo;
    }
    return -1;
}

double lpe::get_bondlength(int a, int b)
{
    int ta = atom->get_type(a);
    int tb = atom->get_type(b);
    if (tb < ta)
        std::swap(ta, tb);
    const std::string key = type_code(ta) + type_code(tb);
    auto hit = bond_cache.find(key);
    if (hit != bond_cache.end())
        return hit->second;
    double len = 1.53;
    if (param && param->bond_k) {
        const int rows = param->bond_k->get_nbnd();
        for (int r = 0; r < rows; ++r)
            if (param->bond_k->get_kb(r) == key) {
                len = param->bond_k->get_t(r);
                break;
            }
    }
    bond_cache[key] = len;
    return len;
}

double lpe::get_angle(int a, int b, int e)
{
    const int ta = atom->get_type(a);
    const int tb = atom->get_type(b);
    const int te = atom->get_type(e);
    double ang = 109.5;
    if (param && param->angle_k) {
        // The first general row of the triple with the lower end type first,
        // found through the table's index of packed keys.
        const Angle_k* t = param->angle_k;
        thread_local partable::KeyIndex rows;
        rows.use(t, t->stamp(), t->get_nang(), [t](int i) { return t->get_ktype(i); });
        const int r = rows.first(ta < te ? PackedKey(ta, tb, te) : PackedKey(te, tb, ta));
        if (r >= 0)
            ang = t->get_ang(r).ia;
    }
    return ang;
}

void lpe::set_chirality(int nchir, const std::vector<int>& centres, const std::vector<int>& signs,
                        const std::vector<QUAD>& quads)
{
    nchiral = std::max(0, std::min<int>(nchir, std::min(signs.size(), quads.size())));
    icenter = centres;
    chirality = signs;
    iest = quads;
    swap.clear();
    for (int k = 0; k < nchiral; ++k) {
        const QUAD& q = quads[k];
        const int Q[4] = {q.ia, q.ib, q.ic, q.id};
        if (q.ia < 0 || q.ib < 0 || q.ic < 0 || q.id < 0 || q.ia >= n || q.ib >= n || q.ic >= n
            || q.id >= n) {
            return;
        }
        int c[4];
        int t = 0;
        for (int i = 0; i < 4; ++i) {
            c[i] = atom->count_attachments(Q[i]);
            if (c[i] == 1)
                ++t;
        }
        auto first_of = [&](std::initializer_list<int> order, int want, int fallback) {
            for (int i : order)
                if (c[i] == want)
                    return Q[i];
            return fallback;
        };
        PAIR p{Q[0], Q[1]};
        if (t >= 2) {
            if (c[0] == 1)
                p = {Q[0], first_of({1, 2, 3}, 1, Q[1])};
            else if (c[1] == 1)
                p = {Q[1], first_of({2, 3}, 1, Q[2])};
            else
                p = {Q[2], Q[3]};
        } else if (t == 1) {
            if (c[0] == 1)
                p = {Q[0], first_of({1, 2, 3}, 2, Q[1])};
            else if (c[1] == 1)
                p = {Q[1], first_of({0, 2, 3}, 2, Q[0])};
            else if (c[2] == 1)
                p = {Q[2], first_of({1, 0, 3}, 2, Q[1])};
            else
                p = {Q[3], first_of({1, 2, 0}, 2, Q[1])};
        } else {
            if (c[0] == 2)
                p = {Q[0], Q[1]};
            else if (c[1] == 2)
                p = {Q[1], Q[2]};
            else if (c[2] == 2)
                p = {Q[2], Q[3]};
            else if (c[3] == 2)
                p = {Q[3], Q[1]};
            else
                p = {Q[0], Q[1]};
        }
        swap.push_back(p);
    }
}

void lpe::set_bounds()
{
    // Bonds.
    for (int i = 0; i < n; ++i) {
        const int na = atom->count_attachments(i);
        for (int s = 0; s < na && s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j > i && j < n) {
                const double r = get_bondlength(i, j);
                lo(i, j) = r;
                up(i, j) = r;
            }
        }
    }
    // Angles.
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j < 0 || j >= n)
                continue;
            for (int t = 0; t < MAXNEIGHBOURS; ++t) {
                const int k = atom->get_iat(j, t);
                if (k < 0 || k == i || k >= i)
                    continue;
                const double th = get_angle(i, j, k);
                const double rij = up(i, j);
                const double rjk = up(j, k);
                const double r = std::sqrt(std::max(
                    0.0, rij * rij + rjk * rjk - 2.0 * rij * rjk * std::cos(th / 57.29577951308)));
                lo(i, k) = r;
                up(i, k) = r;
            }
        }
    // Torsions.
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            // A torsion across a double bond is met from both of its ends,
            // so that its record holds whatever the numbers of its outer
            // atoms; the others once, from the end below its second atom.
            const int j = atom->get_iat(i, s);
            if (j < 0 || j >= n)
                continue;
            for (int t = 0; t < MAXNEIGHBOURS; ++t) {
                const int k = atom->get_iat(j, t);
                if (k < 0 || k == i || k >= n)
                    continue;
                const int ojk = atom->get_bo(j, t);
                if (j <= i && ojk != 2)
                    continue;
                for (int u = 0; u < MAXNEIGHBOURS; ++u) {
                    const int m = atom->get_iat(k, u);
                    if (m < 0 || m == j || m == i || m >= n)
                        continue;
                    const double rij = up(i, j), rjk = up(j, k), rkm = up(k, m);
                    const double rik = up(i, k), rjm = up(j, m);
                    if (rij <= 0.0 || rjk <= 0.0 || rkm <= 0.0)
                        continue;
                    const double cijk = (rij * rij + rjk * rjk - rik * rik) / (2.0 * rij * rjk);
                    const double sijk = std::sqrt(std::max(0.0, 1.0 - cijk * cijk));
                    const double cjkm = (rjk * rjk + rkm * rkm - rjm * rjm) / (2.0 * rjk * rkm);
                    const double sjkm = std::sqrt(std::max(0.0, 1.0 - cjkm * cjkm));
                    auto D = [&](double w) {
                        return rij * rij + rjk * rjk + rkm * rkm
                            + 2.0 * rij * rkm * cijk * cjkm - 2.0 * rij * rkm * sijk * sjkm * w
                            - 2.0 * rjk * (rij * cijk + rkm * cjkm);
                    };
                    const double bndmin = std::sqrt(std::max(0.0, D(1.0)));
                    const double bndmax = std::sqrt(std::max(0.0, D(-1.0)));
                    if (ojk == 2) {
                        // Known geometry: near the cis or the trans distance;
                        // unknown: anywhere between the two. The smaller value
                        // is always the lower bound, whichever end comes first.
                        const int st = find_bond(i, j, k, m);
                        double a, b;
                        if (st == 2) {
                            a = bndmin - 0.1;
                            b = bndmin + 0.1;
                        } else if (st == 3) {
                            a = bndmax - 0.1;
                            b = bndmax + 0.2;
                        } else {
                            a = bndmin + 0.2;
                            b = bndmax - 0.2;
                        }
                        lo(i, m) = std::min(a, b);
                        up(i, m) = std::max(a, b);
                    } else if (std::fabs(up(i, m)) < 0.1) {
                        lo(i, m) = bndmin;
                        up(i, m) = bndmax;
                    }
                }
            }
        }
    // Everything else: between 2.5 A and the size bound.
    max_dist = std::pow(15.0 * n / static_cast<double>(1.07f), 0.33);
    max_dist = std::max(max_dist, 5.0);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (std::fabs(up(a, b)) < 0.01) {
                up(a, b) = max_dist;
                lo(a, b) = 2.5;
            }
}

double lpe::chiral_dihedral(int k, const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& z) const
{
    const QUAD& q = iest[k];
    if (q.ia < 0 || q.ib < 0 || q.ic < 0 || q.id < 0 || q.ia >= n || q.ib >= n || q.ic >= n
        || q.id >= n)
        return 0.0;
    return dihedral(x, y, z, q.ia, q.ib, q.ic, q.id);
}

bool lpe::wrong_sign(int k, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& z) const
{
    const double phi = chiral_dihedral(k, x, y, z);
    return (phi > 0.0 && chirality[k] < 0) || (phi < 0.0 && chirality[k] > 0);
}

void lpe::run_pass(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z)
{
    const double delta = static_cast<double>(0.9f / 5.0f);
    const double pairs = n * (n - 1) / 2.0;
    const double nu = std::max(0.9, 1.0 - 8.0 * nchiral / (nchiral + pairs));
    SweepBounds bd;
    const size_t npairs = static_cast<size_t>(n) * (n - 1) / 2;
    for (std::vector<double>* v : {&bd.lo, &bd.up, &bd.lo2, &bd.up2})
        v->reserve(npairs);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const double L = dstmat[idx(b, a)], U = dstmat[idx(a, b)];
            bd.lo.push_back(L);
            bd.up.push_back(U);
            bd.lo2.push_back(L * L);
            bd.up2.push_back(U * U);
        }
    const Sweep sweep = sweep_kernel();
    double lambda = 1.0;
    for (int cycle = 0; cycle < 5; ++cycle) {
        for (int step = 0; step < n; ++step) {
            const double rho = draw();
            if (rho < nu) {
                sweep(bd, n, 0.5 * lambda, x.data(), y.data(), z.data());
            } else if (nchiral > 0) {
                const int k = static_cast<int>(nchiral * draw());
                if (k >= 0 && k < nchiral && k < static_cast<int>(swap.size())
                    && wrong_sign(k, x, y, z)) {
                    const int i1 = swap[k].i1;
                    const int i2 = swap[k].i2;
                    std::swap(x[i1], x[i2]);
                    std::swap(y[i1], y[i2]);
                    std::swap(z[i1], z[i2]);
                }
            }
        }
        lambda -= delta;
    }
}

void lpe::do_lpe()
{
    unmet.clear();
    if (n == 0)
        return;
    set_bounds();

    std::vector<double> x(n), y(n), z(n);
    for (int i = 0; i < n; ++i) {
        x[i] = draw() * max_dist;
        y[i] = draw() * max_dist;
        z[i] = draw() * max_dist;
    }

    // Centres that can be enforced: those that received a swap pair.
    const int nenforced = std::min<int>(nchiral, swap.size());
    auto first_wrong = [&]() {
        for (int k = 0; k < nenforced; ++k)
            if (wrong_sign(k, x, y, z))
                return k;
        return -1;
    };

    int npass = 0;
    int nfail = 0;
    bool count_pass = true;
    for (;;) {
        if (count_pass && ++npass > passes)
            break;
        run_pass(x, y, z);
        if (first_wrong() >= 0) {
            ++nfail;
            npass = 0;
            atom->restore_coordinates(x, y, z);
            if (nfail > 4) {
                for (int k = 0; k < nenforced; ++k)
                    if (wrong_sign(k, x, y, z))
                        unmet.push_back(k);
                break;
            }
            count_pass = false;
            continue;
        }
        count_pass = true;
    }
    atom->restore_coordinates(x, y, z);

    if (report && !unmet.empty()) {
        QStringList centres;
        for (int k : unmet)
            centres << QString::number(k < static_cast<int>(icenter.size()) ? icenter[k] : k);
        const QString text = QStringLiteral("The wanted chirality could not be reached at "
                                            "atom(s) %1.")
                                 .arg(centres.join(QStringLiteral(", ")));
        prompt::information(QStringLiteral("Chirality"), text);
    }
}
