#pragma once
// Two entries of a term side by side, one in each lane of the processor's
// two-double registers (SSE2, on every x86-64 processor): each lane takes
// the operations of the plain code in its order (a sum, difference, product,
// quotient or square root of two doubles is the same in a lane as alone), so
// that each entry's numbers are the same to the bit as one at a time. With
// the vector operations of termutil.h, V3<Lanes> holds two entries' vectors.

#if defined(__SSE2__)
#include <emmintrin.h>

namespace terms {

struct Lanes {
    __m128d v;
};
inline Lanes operator+(Lanes a, Lanes b) { return {_mm_add_pd(a.v, b.v)}; }
inline Lanes operator-(Lanes a, Lanes b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Lanes operator/(Lanes a, Lanes b) { return {_mm_div_pd(a.v, b.v)}; }
inline Lanes root(Lanes a) { return {_mm_sqrt_pd(a.v)}; }
// a in the first lane, b in the second.
inline Lanes both(double a, double b) { return {_mm_set_pd(b, a)}; }
inline double lane0(Lanes a) { return _mm_cvtsd_f64(a.v); }
inline double lane1(Lanes a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v)); }
inline double lane(Lanes a, int l) { return l == 0 ? lane0(a) : lane1(a); }

}  // namespace terms
#endif
