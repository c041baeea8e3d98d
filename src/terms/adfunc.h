#pragma once
// Exponential, cosine and sine of plain numbers and of the forward-mode
// differentiation numbers of termutil.h, so that one energy expression serves
// the energy, gradient and Hessian passes.

#include "terms/termutil.h"

#include <cmath>

namespace adfn {

inline double exp(double x) { return std::exp(x); }
inline double cos(double x) { return std::cos(x); }
inline double sin(double x) { return std::sin(x); }

template <int N, bool H, int R>
terms::AD<N, H, R> exp(const terms::AD<N, H, R>& x)
{
    const double e = std::exp(x.v);
    return terms::chain(x, e, e, e);
}
template <int N, bool H, int R>
terms::AD<N, H, R> cos(const terms::AD<N, H, R>& x)
{
    return terms::chain(x, std::cos(x.v), -std::sin(x.v), -std::cos(x.v));
}
template <int N, bool H, int R>
terms::AD<N, H, R> sin(const terms::AD<N, H, R>& x)
{
    return terms::chain(x, std::sin(x.v), std::cos(x.v), -std::sin(x.v));
}

}  // namespace adfn
