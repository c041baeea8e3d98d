#include "terms/hqkernel.h"

#include <algorithm>

namespace hqkernel {

namespace {
constexpr double kBuffer = 0.05;  // A added to every distance of the charge term

// pair_both's arithmetic, for the loops to take in without a call. It is
// only ever compiled into functions for the plain instruction set, so that
// no multiply and add is fused.
__attribute__((always_inline)) inline void both(double r2, const halkernel::PairConst& p,
                                                double fiq, double& eh, double& gh, double& eq,
                                                double& gq)
{
    if (!(r2 > 0.0)) {
        eh = halkernel::pair_hal_at_zero(p.a, p.b, p.c, p.d);
        eq = fiq * (1.0 / kBuffer);
        gh = gq = 0.0;
        return;
    }
    const double r = __builtin_sqrt(r2);
    const double r7 = r2 * r2 * r2 * r;
    const double rho = p.a + r7;
    const double tau = p.b + r;
    const double rb = r + kBuffer;
    // One division gives 1/tau, 1/rho, 1/r and 1/(r + buffer).
    const double trr = tau * rho * r;
    const double inv = 1.0 / (trr * rb);
    const double ih = rb * inv;
    const double itau = rho * r * ih;
    const double irho = tau * r * ih;
    const double ir = tau * rho * ih;
    const double irb = trr * inv;
    const double itau2 = itau * itau;
    const double itau7 = itau2 * itau2 * itau2 * itau;
    const double a = p.c * itau7;
    const double bracket = p.d * irho - 2.0;
    eh = a * bracket;
    const double de = -7.0 * a * (itau * bracket + p.d * (r7 * ir) * irho * irho);
    gh = de * ir;
    eq = fiq * irb;
    gq = 0.0 - eq * irb * ir;
}

}  // namespace

void pair_both(double r2, const halkernel::PairConst& p, double fiq, double& eh, double& gh,
               double& eq, double& gq)
{
    both(r2, p, fiq, eh, gh, eq, gq);
}

namespace {

// Where the pairs' constants come from. TableSource looks each partner's up
// (its type's 14-7 constants, its weight and charge) at every scan;
// PlanSource reads them from per-pair arrays made once (a[p] .. f[p] for
// partner base + p), already multiplied out as TableSource multiplies them,
// so that both give every pair the same numbers.
struct TableSource {
    const int* ltype;
    const halkernel::PairConst* prow;
    const double* w;
    const double* qw;
    double fi;
    const halkernel::PairConst& pc(int j) const { return prow[ltype[j]]; }
    double weight(int j) const { return w[j]; }
    double fiq(int j) const { return fi * qw[j]; }
};

struct PlanSource {
    PlanRow p;
    int base;
    halkernel::PairConst pc(int j) const
    {
        const int k = j - base;
        return {p.a[k], p.b[k], p.c[k], p.d[k]};
    }
    double weight(int j) const { return p.w[j - base]; }
    double fiq(int j) const { return p.f[j - base]; }
};

// Partner j taken alone (the loop's tail, and groups of four that hold two
// atoms on one spot).
template <class Source>
__attribute__((always_inline)) inline void one(bool gradient, const double* x, const double* y, const double* z,
                const Source& src, int j, double xi, double yi, double zi, double cut2,
                const Arrays& o, RowSums& hal, RowSums& qq)
{
    const double dx = xi - x[j], dy = yi - y[j], dz = zi - z[j];
    const double r2 = dx * dx + dy * dy + dz * dz;
    if (!(r2 < cut2))
        return;
    double eh, gh, eq, gq;
    both(r2, src.pc(j), src.fiq(j), eh, gh, eq, gq);
    if (src.weight(j) == 0.0)
        eh = gh = 0.0;
    add_both(gradient, j, dx, dy, dz, eh, gh, eq, gq, o, hal, qq);
}

// Not taken into the four-lane code: its arithmetic stays unfused. The
// source comes by value, so that the four-lane code's own copy never has its
// address taken and stays in registers.
template <class Source>
__attribute__((noinline)) void row_scalar(bool gradient, const double* x, const double* y, const double* z,
                const Source src, int j0, int n, double xi, double yi, double zi, double cut2,
                const Arrays& o, RowSums& hal, RowSums& qq)
{
    for (int j = j0; j < n; ++j)
        one(gradient, x, y, z, src, j, xi, yi, zi, cut2, o, hal, qq);
}

#ifdef ZIN_ROW_AVX2
// Partners are taken in blocks, each in three sweeps: the distances and their
// square roots, then the one division of every pair and the reciprocals it
// gives, then the energies and gradients. A square root and a division take
// long to come back; kept apart from the rest, the sweeps' steps do not wait
// on each other and the processor runs many of them at once.
constexpr int kBlock = 32;  // partners of a block, a multiple of 4

struct Block {
    alignas(32) double dx[kBlock], dy[kBlock], dz[kBlock], r2[kBlock], r[kBlock];
    alignas(32) double r7[kBlock], itau[kBlock], irho[kBlock], ir[kBlock], irb[kBlock];
};

// The first and second of two doubles at p0 .. p3, as four-lane vectors.
__attribute__((target("avx2,fma"), always_inline)) inline void pairs4(const double* p0,
                                                                   const double* p1,
                                                                   const double* p2,
                                                                   const double* p3, __m256d& u,
                                                                   __m256d& v)
{
    const __m256d l01 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p0)),
                                             _mm_loadu_pd(p2), 1);  // u0 v0 u2 v2
    const __m256d l13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p1)),
                                             _mm_loadu_pd(p3), 1);  // u1 v1 u3 v3
    u = _mm256_unpacklo_pd(l01, l13);  // u0 u1 u2 u3
    v = _mm256_unpackhi_pd(l01, l13);  // v0 v1 v2 v3
}

// The constants of partners j .. j + 3: a and b, c and d, the weights and
// the charge factors (fi q).
__attribute__((target("avx2,fma"), always_inline)) inline void ab4(const TableSource& s, int j,
                                                                 __m256d& pa, __m256d& pb)
{
    const int* lt = s.ltype + j;
    pairs4(&s.prow[lt[0]].a, &s.prow[lt[1]].a, &s.prow[lt[2]].a, &s.prow[lt[3]].a, pa, pb);
}
__attribute__((target("avx2,fma"), always_inline)) inline void cd4(const TableSource& s, int j,
                                                                 __m256d& pc, __m256d& pd)
{
    const int* lt = s.ltype + j;
    pairs4(&s.prow[lt[0]].c, &s.prow[lt[1]].c, &s.prow[lt[2]].c, &s.prow[lt[3]].c, pc, pd);
}
__attribute__((target("avx2,fma"), always_inline)) inline __m256d w4(const TableSource& s, int j)
{
    return _mm256_loadu_pd(s.w + j);
}
__attribute__((target("avx2,fma"), always_inline)) inline __m256d fiq4(const TableSource& s,
                                                                     int j, __m256d vfi)
{
    return _mm256_mul_pd(vfi, _mm256_loadu_pd(s.qw + j));
}
__attribute__((target("avx2,fma"), always_inline)) inline void ab4(const PlanSource& s, int j,
                                                                 __m256d& pa, __m256d& pb)
{
    pa = _mm256_loadu_pd(s.p.a + (j - s.base));
    pb = _mm256_loadu_pd(s.p.b + (j - s.base));
}
__attribute__((target("avx2,fma"), always_inline)) inline void cd4(const PlanSource& s, int j,
                                                                 __m256d& pc, __m256d& pd)
{
    pc = _mm256_loadu_pd(s.p.c + (j - s.base));
    pd = _mm256_loadu_pd(s.p.d + (j - s.base));
}
__attribute__((target("avx2,fma"), always_inline)) inline __m256d w4(const PlanSource& s, int j)
{
    return _mm256_loadu_pd(s.p.w + (j - s.base));
}
__attribute__((target("avx2,fma"), always_inline)) inline __m256d fiq4(const PlanSource& s,
                                                                     int j, __m256d /*vfi*/)
{
    return _mm256_loadu_pd(s.p.f + (j - s.base));
}

// Partners j .. j + 4 * groups - 1 (groups at most kBlock / 4); false, with
// nothing added, when two atoms on one spot are among them. Without Charges
// (a row atom without charge) the charge term, which adds nothing, is not
// computed.
template <bool Charges, class Source>
__attribute__((target("avx2,fma"))) bool block_avx2(bool gradient, const double* x, const double* y,
                                               const double* z, const Source& src, int j,
                                               int groups, __m256d vxi, __m256d vyi,
                                               __m256d vzi, __m256d vfi, __m256d vcut, Block& b,
                                               const Arrays& o, rowkernel::Avx2Sums& sh,
                                               rowkernel::Avx2Sums& sq)
{
    const int m = 4 * groups;
    const __m256d zero = _mm256_setzero_pd();
    __m256d spot = zero;
    for (int k = 0; k < m; k += 4) {
        const __m256d dx = _mm256_sub_pd(vxi, _mm256_loadu_pd(x + j + k));
        const __m256d dy = _mm256_sub_pd(vyi, _mm256_loadu_pd(y + j + k));
        const __m256d dz = _mm256_sub_pd(vzi, _mm256_loadu_pd(z + j + k));
        const __m256d r2 =
            _mm256_fmadd_pd(dz, dz, _mm256_fmadd_pd(dy, dy, _mm256_mul_pd(dx, dx)));
        spot = _mm256_or_pd(spot, _mm256_cmp_pd(r2, zero, _CMP_NGT_UQ));
        _mm256_store_pd(b.dx + k, dx);
        _mm256_store_pd(b.dy + k, dy);
        _mm256_store_pd(b.dz + k, dz);
        _mm256_store_pd(b.r2 + k, r2);
        _mm256_store_pd(b.r + k, _mm256_sqrt_pd(r2));
    }
    if (_mm256_movemask_pd(spot))
        return false;
    const __m256d one = _mm256_set1_pd(1.0), vbuf = _mm256_set1_pd(kBuffer);
    for (int k = 0; k < m; k += 4) {
        __m256d pa, pb;
        ab4(src, j + k, pa, pb);
        const __m256d r = _mm256_load_pd(b.r + k);
        const __m256d r2 = _mm256_load_pd(b.r2 + k);
        const __m256d r4 = _mm256_mul_pd(r2, r2);
        const __m256d r6 = _mm256_mul_pd(r4, r2);
        const __m256d r7 = _mm256_mul_pd(r6, r);
        const __m256d rho = _mm256_fmadd_pd(r6, r, pa);
        const __m256d tau = _mm256_add_pd(pb, r);
        const __m256d rb = _mm256_add_pd(r, vbuf);
        const __m256d tr = _mm256_mul_pd(tau, rho);
        const __m256d trr = _mm256_mul_pd(tr, r);
        const __m256d inv = _mm256_div_pd(one, Charges ? _mm256_mul_pd(trr, rb) : trr);
        const __m256d ih = Charges ? _mm256_mul_pd(rb, inv) : inv;
        _mm256_store_pd(b.r7 + k, r7);
        _mm256_store_pd(b.itau + k, _mm256_mul_pd(_mm256_mul_pd(rho, r), ih));
        _mm256_store_pd(b.irho + k, _mm256_mul_pd(_mm256_mul_pd(tau, r), ih));
        _mm256_store_pd(b.ir + k, _mm256_mul_pd(tr, ih));
        if (Charges)
            _mm256_store_pd(b.irb + k, _mm256_mul_pd(trr, inv));
    }
    const __m256d two = _mm256_set1_pd(2.0), m7 = _mm256_set1_pd(-7.0);
    for (int k = 0; k < m; k += 4) {
        __m256d pcc, pd;
        cd4(src, j + k, pcc, pd);
        const __m256d inside = _mm256_cmp_pd(_mm256_load_pd(b.r2 + k), vcut, _CMP_LT_OQ);
        const __m256d takeh =
            _mm256_and_pd(inside, _mm256_cmp_pd(w4(src, j + k), zero, _CMP_NEQ_OQ));
        const __m256d itau = _mm256_load_pd(b.itau + k);
        const __m256d irho = _mm256_load_pd(b.irho + k);

        const __m256d itau2 = _mm256_mul_pd(itau, itau);
        const __m256d itau4 = _mm256_mul_pd(itau2, itau2);
        const __m256d itau7 = _mm256_mul_pd(_mm256_mul_pd(itau4, itau2), itau);
        const __m256d a = _mm256_mul_pd(pcc, itau7);
        const __m256d bracket = _mm256_fmsub_pd(pd, irho, two);
        const __m256d eh = _mm256_and_pd(_mm256_mul_pd(a, bracket), takeh);
        sh.e = _mm256_add_pd(sh.e, eh);
        __m256d irb = zero, eq = zero;
        if (Charges) {
            irb = _mm256_load_pd(b.irb + k);
            eq = _mm256_and_pd(_mm256_mul_pd(fiq4(src, j + k, vfi), irb), inside);
            sq.e = _mm256_add_pd(sq.e, eq);
        }
        if (gradient) {
            const __m256d ir = _mm256_load_pd(b.ir + k);
            const __m256d r7 = _mm256_load_pd(b.r7 + k);
            const __m256d dx = _mm256_load_pd(b.dx + k);
            const __m256d dy = _mm256_load_pd(b.dy + k);
            const __m256d dz = _mm256_load_pd(b.dz + k);
            const __m256d inner = _mm256_fmadd_pd(
                itau, bracket,
                _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(pd, _mm256_mul_pd(r7, ir)), irho), irho));
            const __m256d de = _mm256_mul_pd(_mm256_mul_pd(m7, a), inner);
            const __m256d gh = _mm256_and_pd(_mm256_mul_pd(de, ir), takeh);
            const __m256d gq =
                Charges ? _mm256_sub_pd(zero, _mm256_mul_pd(_mm256_mul_pd(eq, irb), ir)) : zero;
            const __m256d gt = Charges ? _mm256_add_pd(gh, gq) : gh;
            sh.gx = _mm256_fmadd_pd(gh, dx, sh.gx);
            sh.gy = _mm256_fmadd_pd(gh, dy, sh.gy);
            sh.gz = _mm256_fmadd_pd(gh, dz, sh.gz);
            double* gx = o.gx + j + k;
            double* gy = o.gy + j + k;
            double* gz = o.gz + j + k;
            _mm256_storeu_pd(gx, _mm256_fnmadd_pd(gh, dx, _mm256_loadu_pd(gx)));
            _mm256_storeu_pd(gy, _mm256_fnmadd_pd(gh, dy, _mm256_loadu_pd(gy)));
            _mm256_storeu_pd(gz, _mm256_fnmadd_pd(gh, dz, _mm256_loadu_pd(gz)));
            if (Charges) {
                sq.gx = _mm256_fmadd_pd(gq, dx, sq.gx);
                sq.gy = _mm256_fmadd_pd(gq, dy, sq.gy);
                sq.gz = _mm256_fmadd_pd(gq, dz, sq.gz);
                double* qgx = o.qgx + j + k;
                double* qgy = o.qgy + j + k;
                double* qgz = o.qgz + j + k;
                _mm256_storeu_pd(qgx, _mm256_fnmadd_pd(gq, dx, _mm256_loadu_pd(qgx)));
                _mm256_storeu_pd(qgy, _mm256_fnmadd_pd(gq, dy, _mm256_loadu_pd(qgy)));
                _mm256_storeu_pd(qgz, _mm256_fnmadd_pd(gq, dz, _mm256_loadu_pd(qgz)));
            }
            // The virial of both terms: d (gh + gq) d.
            sh.vx = _mm256_fmadd_pd(_mm256_mul_pd(gt, dx), dx, sh.vx);
            sh.vy = _mm256_fmadd_pd(_mm256_mul_pd(gt, dy), dy, sh.vy);
            sh.vz = _mm256_fmadd_pd(_mm256_mul_pd(gt, dz), dz, sh.vz);
        } else {
            double* e = o.eacc + j + k;
            _mm256_storeu_pd(
                e, _mm256_add_pd(_mm256_loadu_pd(e), Charges ? _mm256_add_pd(eh, eq) : eh));
        }
    }
    return true;
}
// The source comes by value and is handed on by value: its fields stay in
// registers through the blocks, as plain pointer arguments would.
template <class Source>
__attribute__((target("avx2,fma"))) void row_avx2(bool gradient, const double* x, const double* y,
                                             const double* z, const Source src, int j0, int n,
                                             double xi, double yi, double zi, double fi,
                                             double cut2, const Arrays& o, RowSums& hal,
                                             RowSums& qq, bool tail = true)
{
    const __m256d vxi = _mm256_set1_pd(xi), vyi = _mm256_set1_pd(yi), vzi = _mm256_set1_pd(zi);
    const __m256d vcut = _mm256_set1_pd(cut2), vfi = _mm256_set1_pd(fi);
    const __m256d zero = _mm256_setzero_pd();
    rowkernel::Avx2Sums sh{zero, zero, zero, zero, zero, zero, zero};
    rowkernel::Avx2Sums sq{zero, zero, zero, zero, zero, zero, zero};
    Block b;
    int j = j0;
    while (j + 4 <= n) {
        const int groups = std::min(kBlock, n - j) / 4;
        // Two atoms on one spot: the block pair by pair.
        const bool done =
            fi != 0.0
                ? block_avx2<true>(gradient, x, y, z, src, j, groups, vxi, vyi, vzi, vfi, vcut,
                                   b, o, sh, sq)
                : block_avx2<false>(gradient, x, y, z, src, j, groups, vxi, vyi, vzi, vfi, vcut,
                                    b, o, sh, sq);
        if (!done)
            row_scalar(gradient, x, y, z, src, j, j + 4 * groups, xi, yi, zi, cut2, o, hal, qq);
        j += 4 * groups;
    }
    // Lanes that took no pair hold +0, and a sum begun at +0 is never -0,
    // so adding them would change nothing.
    if (j > j0) {
        rowkernel::add_lanes(gradient, sh, hal);
        if (fi != 0.0)
            rowkernel::add_lanes(gradient, sq, qq);
    }
    if (tail && j < n)
        row_scalar(gradient, x, y, z, src, j, n, xi, yi, zi, cut2, o, hal, qq);
}
#endif

}  // namespace

void row(bool gradient, const double* x, const double* y, const double* z, const int* ltype,
         const double* w, const double* qw, int j0, int n, double xi, double yi, double zi,
         double fi, int row, const halkernel::PairConst* pc, double cut2, const Arrays& out,
         RowSums& hal, RowSums& qq)
{
    const TableSource src{ltype, pc + row, w, qw, fi};
#ifdef ZIN_ROW_AVX2
    if (rowkernel::has_avx2_fma()) {
        row_avx2(gradient, x, y, z, src, j0, n, xi, yi, zi, fi, cut2, out, hal, qq);
        return;
    }
#endif
    row_scalar(gradient, x, y, z, src, j0, n, xi, yi, zi, cut2, out, hal, qq);
}

bool planned_rows()
{
#ifdef ZIN_ROW_AVX2
    return rowkernel::has_avx2_fma();
#else
    return false;
#endif
}

void planned_row(const double* x, const double* y, const double* z, const PlanRow& p, int j0,
                 int n, double xi, double yi, double zi, double fi, double cut2,
                 const Arrays& out, RowSums& hal, RowSums& qq, bool tail)
{
    const PlanSource src{p, j0};
#ifdef ZIN_ROW_AVX2
    row_avx2(true, x, y, z, src, j0, n, xi, yi, zi, fi, cut2, out, hal, qq, tail);
#else
    if (tail)
        row_scalar(true, x, y, z, src, j0, n, xi, yi, zi, cut2, out, hal, qq);
#endif
}

#ifdef ZIN_ROW_AVX2
namespace {
// both() four pairs at a time: the same operations in the same order, in
// lanes, with no fused multiply-add (the target has none).
__attribute__((target("avx2"))) void both_many_avx2(int m, const double* r2, const double* pa,
                                                   const double* pb, const double* pc,
                                                   const double* pd, const double* fiq,
                                                   double* eh, double* gh, double* eq,
                                                   double* gq)
{
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
    const __m256d m7 = _mm256_set1_pd(-7.0), vbuf = _mm256_set1_pd(kBuffer);
    const __m256d zero = _mm256_setzero_pd();
    for (int t = 0; t < m; t += 4) {
        const __m256d s = _mm256_loadu_pd(r2 + t);
        const __m256d r = _mm256_sqrt_pd(s);
        const __m256d r7 = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(s, s), s), r);
        const __m256d rho = _mm256_add_pd(_mm256_loadu_pd(pa + t), r7);
        const __m256d tau = _mm256_add_pd(_mm256_loadu_pd(pb + t), r);
        const __m256d rb = _mm256_add_pd(r, vbuf);
        const __m256d trr = _mm256_mul_pd(_mm256_mul_pd(tau, rho), r);
        const __m256d inv = _mm256_div_pd(one, _mm256_mul_pd(trr, rb));
        const __m256d ih = _mm256_mul_pd(rb, inv);
        const __m256d itau = _mm256_mul_pd(_mm256_mul_pd(rho, r), ih);
        const __m256d irho = _mm256_mul_pd(_mm256_mul_pd(tau, r), ih);
        const __m256d ir = _mm256_mul_pd(_mm256_mul_pd(tau, rho), ih);
        const __m256d irb = _mm256_mul_pd(trr, inv);
        const __m256d itau2 = _mm256_mul_pd(itau, itau);
        const __m256d itau7 =
            _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(itau2, itau2), itau2), itau);
        const __m256d pdv = _mm256_loadu_pd(pd + t);
        const __m256d a = _mm256_mul_pd(_mm256_loadu_pd(pc + t), itau7);
        const __m256d bracket = _mm256_sub_pd(_mm256_mul_pd(pdv, irho), two);
        _mm256_storeu_pd(eh + t, _mm256_mul_pd(a, bracket));
        const __m256d inner = _mm256_add_pd(
            _mm256_mul_pd(itau, bracket),
            _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(pdv, _mm256_mul_pd(r7, ir)), irho), irho));
        const __m256d de = _mm256_mul_pd(_mm256_mul_pd(m7, a), inner);
        _mm256_storeu_pd(gh + t, _mm256_mul_pd(de, ir));
        const __m256d e = _mm256_mul_pd(_mm256_loadu_pd(fiq + t), irb);
        _mm256_storeu_pd(eq + t, e);
        _mm256_storeu_pd(gq + t, _mm256_sub_pd(zero, _mm256_mul_pd(_mm256_mul_pd(e, irb), ir)));
    }
}
}  // namespace
#endif

void both_many(int m, const double* r2, const double* pa, const double* pb, const double* pc,
               const double* pd, const double* fiq, double* eh, double* gh, double* eq,
               double* gq)
{
#ifdef ZIN_ROW_AVX2
    if (rowkernel::has_avx2()) {
        both_many_avx2(m, r2, pa, pb, pc, pd, fiq, eh, gh, eq, gq);
        return;
    }
#endif
    for (int t = 0; t < m; ++t)
        if (r2[t] > 0.0)
            both(r2[t], {pa[t], pb[t], pc[t], pd[t]}, fiq[t], eh[t], gh[t], eq[t], gq[t]);
}

}  // namespace hqkernel
