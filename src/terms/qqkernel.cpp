#include "terms/qqkernel.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZIN_QQ_AVX2 1
#endif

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
        out.e += e;
        if (gradient) {
            const double ax = g * dx, ay = g * dy, az = g * dz;
            out.gx += ax;
            out.gy += ay;
            out.gz += az;
            gx[j] -= ax;
            gy[j] -= ay;
            gz[j] -= az;
            out.vx += dx * ax;
            out.vy += dy * ay;
            out.vz += dz * az;
        } else {
            eacc[j] += e;
        }
    }
}

#ifdef ZIN_QQ_AVX2
__attribute__((target("avx2"))) double hsum(__m256d v)
{
    const __m128d lo = _mm256_castpd256_pd128(v);
    const __m128d hi = _mm256_extractf128_pd(v, 1);
    const __m128d s = _mm_add_pd(lo, hi);
    return _mm_cvtsd_f64(_mm_add_sd(s, _mm_unpackhi_pd(s, s)));
}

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
    __m256d se = zero, sgx = zero, sgy = zero, sgz = zero, svx = zero, svy = zero, svz = zero;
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
        se = _mm256_add_pd(se, e);
        if (gradient) {
            const __m256d apart = _mm256_and_pd(inside, _mm256_cmp_pd(r2, zero, _CMP_GT_OQ));
            const __m256d ir = _mm256_and_pd(_mm256_div_pd(one, r), apart);
            const __m256d g = _mm256_sub_pd(zero, _mm256_mul_pd(_mm256_mul_pd(e, irb), ir));
            const __m256d ax = _mm256_mul_pd(g, dx), ay = _mm256_mul_pd(g, dy),
                          az = _mm256_mul_pd(g, dz);
            sgx = _mm256_add_pd(sgx, ax);
            sgy = _mm256_add_pd(sgy, ay);
            sgz = _mm256_add_pd(sgz, az);
            _mm256_storeu_pd(gx + j, _mm256_sub_pd(_mm256_loadu_pd(gx + j), ax));
            _mm256_storeu_pd(gy + j, _mm256_sub_pd(_mm256_loadu_pd(gy + j), ay));
            _mm256_storeu_pd(gz + j, _mm256_sub_pd(_mm256_loadu_pd(gz + j), az));
            svx = _mm256_add_pd(svx, _mm256_mul_pd(dx, ax));
            svy = _mm256_add_pd(svy, _mm256_mul_pd(dy, ay));
            svz = _mm256_add_pd(svz, _mm256_mul_pd(dz, az));
        } else {
            _mm256_storeu_pd(eacc + j, _mm256_add_pd(_mm256_loadu_pd(eacc + j), e));
        }
    }
    out.e += hsum(se);
    if (gradient) {
        out.gx += hsum(sgx);
        out.gy += hsum(sgy);
        out.gz += hsum(sgz);
        out.vx += hsum(svx);
        out.vy += hsum(svy);
        out.vz += hsum(svz);
    }
    row_scalar(gradient, x, y, z, q, j, n, xi, yi, zi, fi, cut2, gx, gy, gz, eacc, out);
}

bool has_avx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

}  // namespace

void row(bool gradient, const double* x, const double* y, const double* z, const double* q,
         int j0, int n, double xi, double yi, double zi, double fi, double cut2, double* gx,
         double* gy, double* gz, double* eacc, RowSums& out)
{
#ifdef ZIN_QQ_AVX2
    if (has_avx2()) {
        row_avx2(gradient, x, y, z, q, j0, n, xi, yi, zi, fi, cut2, gx, gy, gz, eacc, out);
        return;
    }
#endif
    row_scalar(gradient, x, y, z, q, j0, n, xi, yi, zi, fi, cut2, gx, gy, gz, eacc, out);
}

}  // namespace qqkernel
