#pragma once
// What the pair kernels of the nonbonded terms (halkernel, qqkernel) share:
// the sums of one row atom, and how a pair's energy and gradient go into them
// and into the partner's arrays, one pair at a time or four at a time with
// AVX2. Every sum is taken in one fixed order, so both paths give the same
// bits run after run.

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZIN_ROW_AVX2 1
#endif

namespace rowkernel {

struct RowSums {
    double e = 0.0;
    double gx = 0.0, gy = 0.0, gz = 0.0;  // gradient of the row atom
    double vx = 0.0, vy = 0.0, vz = 0.0;  // virial
};

// Partner j at (dx, dy, dz) from the row atom, with pair energy e and
// (dE/dr)/r in g. Gradient mode moves the pair's gradient from partner to row
// atom and adds the virial; energy mode adds e to eacc[j]. Both add e to the
// row's energy.
inline void add_pair(bool gradient, int j, double dx, double dy, double dz, double e, double g,
                     double* gx, double* gy, double* gz, double* eacc, RowSums& out)
{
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

// A correction of a pair the row already holds at full weight: the pair
// counted w times more (w = -1 takes it out). The weight multiplies the
// pair's own products, so w = -1 cancels add_pair's terms exactly.
inline void add_weighted_pair(bool gradient, int j, double dx, double dy, double dz, double w,
                              double e, double g, double* gx, double* gy, double* gz,
                              double* eacc, RowSums& out)
{
    out.e += w * e;
    if (gradient) {
        const double ax = w * (g * dx), ay = w * (g * dy), az = w * (g * dz);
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
        eacc[j] += w * e;
    }
}

#ifdef ZIN_ROW_AVX2
// The row's sums lane by lane while four partners are taken at a time; the
// caller starts every one at zero.
struct Avx2Sums {
    __m256d e, gx, gy, gz, vx, vy, vz;
};

// Partners j .. j+3, as add_pair does for one (lanes left out carry e = g = 0).
__attribute__((target("avx2"), always_inline)) inline void add_pairs(
    bool gradient, int j, __m256d dx, __m256d dy, __m256d dz, __m256d e, __m256d g, double* gx,
    double* gy, double* gz, double* eacc, Avx2Sums& s)
{
    s.e = _mm256_add_pd(s.e, e);
    if (gradient) {
        const __m256d ax = _mm256_mul_pd(g, dx), ay = _mm256_mul_pd(g, dy),
                      az = _mm256_mul_pd(g, dz);
        s.gx = _mm256_add_pd(s.gx, ax);
        s.gy = _mm256_add_pd(s.gy, ay);
        s.gz = _mm256_add_pd(s.gz, az);
        _mm256_storeu_pd(gx + j, _mm256_sub_pd(_mm256_loadu_pd(gx + j), ax));
        _mm256_storeu_pd(gy + j, _mm256_sub_pd(_mm256_loadu_pd(gy + j), ay));
        _mm256_storeu_pd(gz + j, _mm256_sub_pd(_mm256_loadu_pd(gz + j), az));
        s.vx = _mm256_add_pd(s.vx, _mm256_mul_pd(dx, ax));
        s.vy = _mm256_add_pd(s.vy, _mm256_mul_pd(dy, ay));
        s.vz = _mm256_add_pd(s.vz, _mm256_mul_pd(dz, az));
    } else {
        _mm256_storeu_pd(eacc + j, _mm256_add_pd(_mm256_loadu_pd(eacc + j), e));
    }
}

// (lane 0 + lane 2) + (lane 1 + lane 3).
__attribute__((target("avx2"), always_inline)) inline double hsum(__m256d v)
{
    const __m128d lo = _mm256_castpd256_pd128(v);
    const __m128d hi = _mm256_extractf128_pd(v, 1);
    const __m128d s = _mm_add_pd(lo, hi);
    return _mm_cvtsd_f64(_mm_add_sd(s, _mm_unpackhi_pd(s, s)));
}

// Adds the lanes' sums to the row's (the gradient and virial in gradient
// mode only).
__attribute__((target("avx2"), always_inline)) inline void add_lanes(bool gradient,
                                                                      const Avx2Sums& s,
                                                                      RowSums& out)
{
    out.e += hsum(s.e);
    if (gradient) {
        out.gx += hsum(s.gx);
        out.gy += hsum(s.gy);
        out.gz += hsum(s.gz);
        out.vx += hsum(s.vx);
        out.vy += hsum(s.vy);
        out.vz += hsum(s.vz);
    }
}

inline bool has_avx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

inline bool has_avx2_fma()
{
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}
#endif

}  // namespace rowkernel
