#include "terms/qqkernel.h"

namespace qqkernel {

namespace {

void row_scalar(bool gradient, const double* x, const double* y, const double* z,
                const double* q, int j0, int n, double xi, double yi, double zi, double fi,
                double cut2, double* gx, double* gy, double* gz, double* eacc, RowSums& out)
{
    for (int j = j0; j < n; ++j) {
        const double dx = xi - x[j], dy = yi - y[j], dz = zi - z[j];
        const double r2 = dx * dx + dy * dy + dz * dz;
        if (!(r2 < cut2))
            continue;
        double g;
        const double e = pair_qq(r2, fi * q[j], &g);
        rowkernel::add_pair(gradient, j, dx, dy, dz, e, g, gx, gy, gz, eacc, out);
    }
}

#ifdef ZIN_ROW_AVX2
__attribute__((target("avx2"))) void row_avx2(bool gradient, const double* x, const double* y,
                                             const double* z, const double* q, int j0, int n,
                                             double xi, double yi, double zi, double fi,
                                             double cut2, double* gx, double* gy, double* gz,
                                             double* eacc, RowSums& out)
{
    const __m256d vxi = _mm256_set1_pd(xi), vyi = _mm256_set1_pd(yi), vzi = _mm256_set1_pd(zi);
    const __m256d vfi = _mm256_set1_pd(fi), vcut = _mm256_set1_pd(cut2);
    const __m256d vbuf = _mm256_set1_pd(0.05), one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    rowkernel::Avx2Sums sums{zero, zero, zero, zero, zero, zero, zero};
    int j = j0;
    for (; j + 4 <= n; j += 4) {
        const __m256d dx = _mm256_sub_pd(vxi, _mm256_loadu_pd(x + j));
        const __m256d dy = _mm256_sub_pd(vyi, _mm256_loadu_pd(y + j));
        const __m256d dz = _mm256_sub_pd(vzi, _mm256_loadu_pd(z + j));
        const __m256d r2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                         _mm256_mul_pd(dz, dz));
        const __m256d inside = _mm256_cmp_pd(r2, vcut, _CMP_LT_OQ);
        const __m256d r = _mm256_sqrt_pd(r2);
        const __m256d irb = _mm256_div_pd(one, _mm256_add_pd(r, vbuf));
        const __m256d e =
            _mm256_and_pd(_mm256_mul_pd(_mm256_mul_pd(vfi, _mm256_loadu_pd(q + j)), irb), inside);
        __m256d g = zero;
        if (gradient) {
            const __m256d apart = _mm256_and_pd(inside, _mm256_cmp_pd(r2, zero, _CMP_GT_OQ));
            const __m256d ir = _mm256_and_pd(_mm256_div_pd(one, r), apart);
            g = _mm256_sub_pd(zero, _mm256_mul_pd(_mm256_mul_pd(e, irb), ir));
        }
        rowkernel::add_pairs(gradient, j, dx, dy, dz, e, g, gx, gy, gz, eacc, sums);
    }
    rowkernel::add_lanes(gradient, sums, out);
    row_scalar(gradient, x, y, z, q, j, n, xi, yi, zi, fi, cut2, gx, gy, gz, eacc, out);
}

#endif

}  // namespace

void row(bool gradient, const double* x, const double* y, const double* z, const double* q,
         int j0, int n, double xi, double yi, double zi, double fi, double cut2, double* gx,
         double* gy, double* gz, double* eacc, RowSums& out)
{
#ifdef ZIN_ROW_AVX2
    if (rowkernel::has_avx2()) {
        row_avx2(gradient, x, y, z, q, j0, n, xi, yi, zi, fi, cut2, gx, gy, gz, eacc, out);
        return;
    }
#endif
    row_scalar(gradient, x, y, z, q, j0, n, xi, yi, zi, fi, cut2, gx, gy, gz, eacc, out);
}

}  // namespace qqkernel
