/*
 * Evaluates the buffered 14-7 van der Waals energy and gradient factor. pair_const folds a pair's
 * radius and well depth into four constants, which the kernels then combine with the squared
 * distance. row takes one atom against a range of others, applies the mask and cutoff and
 * accumulates the results, while hal_many fills arrays for pairs already chosen. Both pick an AVX2
 * or a scalar path at run time, and the two paths must keep the same formula and pair selection.
 * Coincident atoms in a row go through add_pair, which treats zero distance separately.
 */
#include "terms/halkernel.h"

#include <cmath>

namespace halkernel {

// The constants, in the order a, b, c, d, give E = c / (r + b)^7 * (d / (r^7 + a) - 2). At r = rv
// the first factor is eps and the bracket is 1.12 / 1.12 - 2 = -1, so E = -eps.
PairConst pair_const(double rv, double eps)
{
    const double kappa = 1.07, sigma = 1.12;
    static const double kappa7 = std::pow(kappa, 7);
    const double rv2 = rv * rv;
    const double rv7 = rv2 * rv2 * rv2 * rv;
    return {(sigma - 1.0) * rv7, (kappa - 1.0) * rv, eps * kappa7 * rv7, sigma * rv7};
}

void add_pair(bool gradient, int j, double dx, double dy, double dz, double r2,
                     const PairConst& p, double* gx, double* gy, double* gz, double* eacc,
                     RowSums& out)
{
    // At zero distance the buffers a and b keep the energy finite, but the direction is undefined,
    // so only energy is added and no gradient. Written as a negated test, it also catches a
    // distance that is not a number.
    if (!(r2 > 0.0)) {
        const double e = pair_hal_at_zero(p.a, p.b, p.c, p.d);
        out.e += e;
        if (!gradient)
            eacc[j] += e;
        return;
    }
    double g;
    const double e = pair_hal(r2, p.a, p.b, p.c, p.d, &g);
    rowkernel::add_pair(gradient, j, dx, dy, dz, e, g, gx, gy, gz, eacc, out);
}

namespace {

#ifdef ZIN_ROW_AVX2
// Works in whole groups of four with no tail loop: m = 6 reads and writes indices 0 to 7, so every
// array needs room up to the next multiple of four. The target attribute permits AVX2 in this
// function alone, which is why callers check the processor first.
__attribute__((target("avx2"))) void hal_many_avx2(int m, const double* r2, const double* pa,
                                                  const double* pb, const double* pc,
                                                  const double* pd, double* e, double* g)
{
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
    const __m256d m7 = _mm256_set1_pd(-7.0);
    for (int t = 0; t < m; t += 4) {
        const __m256d s = _mm256_loadu_pd(r2 + t);
        const __m256d r = _mm256_sqrt_pd(s);
        const __m256d r7 = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(s, s), s), r);
        const __m256d rho = _mm256_add_pd(_mm256_loadu_pd(pa + t), r7);
        const __m256d tau = _mm256_add_pd(_mm256_loadu_pd(pb + t), r);
        // One division serves three reciprocals: multiplying 1 / (tau * rho * r) by two of the
        // factors leaves the inverse of the third. This needs r above zero.
        const __m256d inv = _mm256_div_pd(one, _mm256_mul_pd(_mm256_mul_pd(tau, rho), r));
        const __m256d itau = _mm256_mul_pd(_mm256_mul_pd(rho, r), inv);
        const __m256d irho = _mm256_mul_pd(_mm256_mul_pd(tau, r), inv);
        const __m256d ir = _mm256_mul_pd(_mm256_mul_pd(tau, rho), inv);
        const __m256d itau2 = _mm256_mul_pd(itau, itau);
        const __m256d itau7 =
            _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(itau2, itau2), itau2), itau);
        const __m256d pdv = _mm256_loadu_pd(pd + t);
        const __m256d a = _mm256_mul_pd(_mm256_loadu_pd(pc + t), itau7);
        const __m256d bracket = _mm256_sub_pd(_mm256_mul_pd(pdv, irho), two);
        // With a = c / tau^7, the derivative is -7 a (bracket / tau + d r^6 / rho^2); r7 * ir
        // supplies r^6.
        const __m256d inner = _mm256_add_pd(
            _mm256_mul_pd(itau, bracket),
            _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(pdv, _mm256_mul_pd(r7, ir)), irho), irho));
        const __m256d de = _mm256_mul_pd(_mm256_mul_pd(m7, a), inner);
        // Stores dE/dr divided by r, ready to multiply dx, dy and dz.
        _mm256_storeu_pd(g + t, _mm256_mul_pd(de, ir));
        _mm256_storeu_pd(e + t, _mm256_mul_pd(a, bracket));
    }
}
#endif

}  // namespace

// Results are meaningful only for r2 above zero. On the scalar path, an entry failing that test
// keeps whatever e and g held before.
void hal_many(int m, const double* r2, const double* pa, const double* pb, const double* pc,
              const double* pd, double* e, double* g)
{
#ifdef ZIN_ROW_AVX2
    if (rowkernel::has_avx2()) {
        hal_many_avx2(m, r2, pa, pb, pc, pd, e, g);
        return;
    }
#endif
    for (int t = 0; t < m; ++t)
        if (r2[t] > 0.0)
            e[t] = pair_hal(r2[t], pa[t], pb[t], pc[t], pd[t], &g[t]);
}

namespace {

void row_scalar(bool gradient, const double* x, const double* y, const double* z,
                const int* ltype, const double* w, int j0, int n, double xi, double yi, double zi,
                int row, const PairConst* pc, double cut2, double* gx, double* gy, double* gz,
                double* eacc, RowSums& out)
{
    for (int j = j0; j < n; ++j) {
        // The weight acts only as a switch: zero drops the atom, and other values do not scale the
        // pair.
        if (w[j] == 0.0)
            continue;
        const double dx = xi - x[j], dy = yi - y[j], dz = zi - z[j];
        const double r2 = dx * dx + dy * dy + dz * dz;
        // A pair exactly at the cutoff is left out, as in the vector version.
        if (!(r2 < cut2))
            continue;
        add_pair(gradient, j, dx, dy, dz, r2, pc[row + ltype[j]], gx, gy, gz, eacc, out);
    }
}

#ifdef ZIN_ROW_AVX2
// Vector form of row_scalar. Groups of four start at j0 and the remainder goes to the scalar loop:
// with j0 = 2 and n = 13 the groups are 2-5 and 6-9, and atoms 10, 11 and 12 are left over.
__attribute__((target("avx2"))) void row_avx2(bool gradient, const double* x, const double* y,
                                             const double* z, const int* ltype, const double* w,
                                             int j0, int n, double xi, double yi, double zi,
                                             int row, const PairConst* pc, double cut2,
                                             double* gx, double* gy, double* gz, double* eacc,
                                             RowSums& out)
{
    const __m256d vxi = _mm256_set1_pd(xi), vyi = _mm256_set1_pd(yi), vzi = _mm256_set1_pd(zi);
    const __m256d vcut = _mm256_set1_pd(cut2);
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
    const __m256d m7 = _mm256_set1_pd(-7.0);
    const __m256d zero = _mm256_setzero_pd();
    const PairConst* prow = pc + row;
    rowkernel::Avx2Sums sums{zero, zero, zero, zero, zero, zero, zero};
    int j = j0;
    for (; j + 4 <= n; j += 4) {
        const __m256d dx = _mm256_sub_pd(vxi, _mm256_loadu_pd(x + j));
        const __m256d dy = _mm256_sub_pd(vyi, _mm256_loadu_pd(y + j));
        const __m256d dz = _mm256_sub_pd(vzi, _mm256_loadu_pd(z + j));
        const __m256d r2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                         _mm256_mul_pd(dz, dz));
        // Each lane is all ones where the pair counts and all zeros elsewhere, so it serves later
        // both to blend and to clear results.
        const __m256d take = _mm256_and_pd(_mm256_cmp_pd(_mm256_loadu_pd(w + j), zero, _CMP_NEQ_OQ),
                                           _mm256_cmp_pd(r2, vcut, _CMP_LT_OQ));
        const int mtake = _mm256_movemask_pd(take);
        if (mtake == 0)
            continue;
        if (_mm256_movemask_pd(_mm256_and_pd(take, _mm256_cmp_pd(r2, zero, _CMP_LE_OQ)))) {
            // Two atoms on one spot: this group pair by pair.
            for (int k = j; k < j + 4; ++k) {
                // Bit k - j of mtake belongs to atom k; the group's masked or distant atoms must
                // stay out here too.
                if (!(mtake & (1 << (k - j))))
                    continue;
                const double ex = xi - x[k], ey = yi - y[k], ez = zi - z[k];
                add_pair(gradient, k, ex, ey, ez, ex * ex + ey * ey + ez * ez,
                         prow[ltype[k]], gx, gy, gz, eacc, out);
            }
            continue;
        }
        // The four pairs' constants, transposed from their records.
        const __m256d p0 = _mm256_loadu_pd(&prow[ltype[j]].a);
        const __m256d p1 = _mm256_loadu_pd(&prow[ltype[j + 1]].a);
        const __m256d p2 = _mm256_loadu_pd(&prow[ltype[j + 2]].a);
        const __m256d p3 = _mm256_loadu_pd(&prow[ltype[j + 3]].a);
        const __m256d t0 = _mm256_unpacklo_pd(p0, p1);  // a0 a1 c0 c1
        const __m256d t1 = _mm256_unpackhi_pd(p0, p1);  // b0 b1 d0 d1
        const __m256d t2 = _mm256_unpacklo_pd(p2, p3);  // a2 a3 c2 c3
        const __m256d t3 = _mm256_unpackhi_pd(p2, p3);  // b2 b3 d2 d3
        // 0x20 joins the low halves, giving a0 a1 a2 a3 and b0 to b3; 0x31 joins the high halves
        // for c and d.
        const __m256d pa = _mm256_permute2f128_pd(t0, t2, 0x20);
        const __m256d pb = _mm256_permute2f128_pd(t1, t3, 0x20);
        const __m256d pcc = _mm256_permute2f128_pd(t0, t2, 0x31);
        const __m256d pd = _mm256_permute2f128_pd(t1, t3, 0x31);

        // Lanes left out compute at r2 = 1 so that nothing divides by zero.
        const __m256d rr2 = _mm256_blendv_pd(one, r2, take);
        const __m256d r = _mm256_sqrt_pd(rr2);
        const __m256d r4 = _mm256_mul_pd(rr2, rr2);
        const __m256d r7 = _mm256_mul_pd(_mm256_mul_pd(r4, rr2), r);
        const __m256d rho = _mm256_add_pd(pa, r7);
        const __m256d tau = _mm256_add_pd(pb, r);
        const __m256d inv = _mm256_div_pd(one, _mm256_mul_pd(_mm256_mul_pd(tau, rho), r));
        const __m256d itau = _mm256_mul_pd(_mm256_mul_pd(rho, r), inv);
        const __m256d irho = _mm256_mul_pd(_mm256_mul_pd(tau, r), inv);
        const __m256d itau2 = _mm256_mul_pd(itau, itau);
        const __m256d itau4 = _mm256_mul_pd(itau2, itau2);
        const __m256d itau7 = _mm256_mul_pd(_mm256_mul_pd(itau4, itau2), itau);
        const __m256d a = _mm256_mul_pd(pcc, itau7);
        const __m256d bracket = _mm256_sub_pd(_mm256_mul_pd(pd, irho), two);
        // Clears the lanes left out, whose values came from the substitute distance and must not
        // reach the sums.
        const __m256d e = _mm256_and_pd(_mm256_mul_pd(a, bracket), take);
        __m256d g = zero;
        if (gradient) {
            const __m256d ir = _mm256_mul_pd(_mm256_mul_pd(tau, rho), inv);
            const __m256d inner = _mm256_add_pd(
                _mm256_mul_pd(itau, bracket),
                _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(pd, _mm256_mul_pd(r7, ir)), irho), irho));
            const __m256d de = _mm256_mul_pd(_mm256_mul_pd(m7, a), inner);
            g = _mm256_and_pd(_mm256_mul_pd(de, ir), take);
        }
        rowkernel::add_pairs(gradient, j, dx, dy, dz, e, g, gx, gy, gz, eacc, sums);
    }
    // Folds the four lanes of each running sum into out; the scalar tail then adds its pairs to
    // the same totals.
    rowkernel::add_lanes(gradient, sums, out);
    row_scalar(gradient, x, y, z, ltype, w, j, n, xi, yi, zi, row, pc, cut2, gx, gy, gz, eacc,
               out);
}

#endif

}  // namespace

// Handles atoms j0 up to but not including n. The row argument is the offset in pc of the first
// atom's records, to which ltype[j] is added. Sums go into out on top of what it holds.
void row(bool gradient, const double* x, const double* y, const double* z, const int* ltype,
         const double* w, int j0, int n, double xi, double yi, double zi, int row,
         const PairConst* pc, double cut2, double* gx, double* gy, double* gz, double* eacc,
         RowSums& out)
{
#ifdef ZIN_ROW_AVX2
    if (rowkernel::has_avx2()) {
        row_avx2(gradient, x, y, z, ltype, w, j0, n, xi, yi, zi, row, pc, cut2, gx, gy, gz, eacc,
                 out);
        return;
    }
#endif
    row_scalar(gradient, x, y, z, ltype, w, j0, n, xi, yi, zi, row, pc, cut2, gx, gy, gz, eacc,
               out);
}

}  // namespace halkernel
