#pragma once
// Four entries of a term side by side in the lanes of AVX2's four-double
// registers. The callers are compiled for AVX2 without fused multiply-adds,
// so each lane takes the plain code's operations in their order and each
// entry's numbers are the same to the bit as one at a time.

#include "terms/rowkernel.h"

#ifdef ZIN_ROW_AVX2
#define ZIN_LANES4 __attribute__((target("avx2"), always_inline)) inline

namespace terms::lanes4 {

ZIN_LANES4 __m256d add4(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
ZIN_LANES4 __m256d sub4(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
ZIN_LANES4 __m256d mul4(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
ZIN_LANES4 __m256d div4(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
ZIN_LANES4 __m256d set4(double c) { return _mm256_set1_pd(c); }
// a in the first lane, d in the last.
ZIN_LANES4 __m256d lanes(double a, double b, double c, double d) { return _mm256_set_pd(d, c, b, a); }

// Four vectors, one in each lane.
struct Vec4 {
    __m256d x, y, z;
};
ZIN_LANES4 Vec4 sub4(const Vec4& a, const Vec4& b)
{
    return {_mm256_sub_pd(a.x, b.x), _mm256_sub_pd(a.y, b.y), _mm256_sub_pd(a.z, b.z)};
}
ZIN_LANES4 Vec4 add4(const Vec4& a, const Vec4& b)
{
    return {_mm256_add_pd(a.x, b.x), _mm256_add_pd(a.y, b.y), _mm256_add_pd(a.z, b.z)};
}
ZIN_LANES4 Vec4 scale4(__m256d s, const Vec4& a)
{
    return {_mm256_mul_pd(s, a.x), _mm256_mul_pd(s, a.y), _mm256_mul_pd(s, a.z)};
}
ZIN_LANES4 __m256d dot4(const Vec4& a, const Vec4& b)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a.x, b.x), _mm256_mul_pd(a.y, b.y)),
                         _mm256_mul_pd(a.z, b.z));
}
ZIN_LANES4 Vec4 cross4(const Vec4& a, const Vec4& b)
{
    return {_mm256_sub_pd(_mm256_mul_pd(a.y, b.z), _mm256_mul_pd(a.z, b.y)),
            _mm256_sub_pd(_mm256_mul_pd(a.z, b.x), _mm256_mul_pd(a.x, b.z)),
            _mm256_sub_pd(_mm256_mul_pd(a.x, b.y), _mm256_mul_pd(a.y, b.x))};
}

}  // namespace terms::lanes4
#endif
