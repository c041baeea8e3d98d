#pragma once
// Helpers shared by the bonded energy terms: the degree factor, the row pieces
// of the printed tables, the log file opened for appending, and a small
// forward-mode differentiation number that carries the gradient (and, when
// asked, the Hessian) of a value with respect to the coordinates of the few
// atoms of one term entry.

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <type_traits>

#include "model/atom.h"
#include "terms/derivs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class Atom;

namespace terms {

// Degrees per radian as the terms use it (not the full 180/pi).
constexpr double RADIAN = 57.29577951308;

// "%2s(%3d)": an atom of a table row, numbered from 1.
std::string atom_field(const Atom* atom, int i);
// A number of a table column in eight characters, the first a blank so that
// it never runs into the column before: "%8.3f" (or `decimals`) when that
// leaves the blank, else fewer decimals (1234.5678 gives " 1234.57"), else an
// exponent (-1.8e8 gives "  -2e+08").
std::string num8(double v, int decimals = 3);
// A Fourier amplitude with its phase: num8 and "%4d", the phase 0 or 180
// degrees by the sign the rows store with the periodicity (negative: 180).
std::string amplitude_phase(double v, int sign);

// The log file opened for appending; ok() is false when it cannot be opened.
class LogAppend {
public:
    explicit LogAppend(const std::string& name);
    bool ok() const { return out.is_open() && out.good(); }
    std::ofstream& stream() { return out; }
    template <class T>
    LogAppend& operator<<(const T& v)
    {
        out << v;
        return *this;
    }

private:
    std::ofstream out;
};

// ---------------------------------------------------------------------------
// Forward-mode derivatives. AD<N, H> holds a value v, its derivatives g with
// respect to N variables and, when H is true, the N x N second derivatives h.
// Variable 3k + j is coordinate j (x, y, z) of atom k of the entry.
//
// AD<N, true, 3> keeps only the three Hessian rows of one atom of the entry,
// variables r0 .. r0 + 2, as h[(i - r0) N + j]: the rows that one atom's
// Hessian pass adds, at a quarter of the work for a four-atom entry. Each
// kept element takes the same operations as in the full form. Constants have
// r0 = 0 and no derivatives; an operation on two numbers takes the larger r0,
// that of the variables.
//
// The Hessian forms also keep nz, the blocks of three variables (an atom or a
// vector of the entry) their derivatives may depend on: bit b for variables
// 3b .. 3b + 2. A derivative outside those blocks is zero whatever the
// numbers, so an operation whose result does not depend on every block makes
// only the second derivatives in the rows and columns of its blocks, each by
// the full form's operations in their order, and stores zero for the rest.
// The full form would make the rest as sums of products with a zero factor:
// zeros too (of either sign) as long as the values and first derivatives it
// multiplies them by are finite, and every element it makes from them is the
// same number up to the sign of a zero. An operation that would multiply by
// an infinity or a NaN takes the full form. The sign of a zero second
// derivative never reaches a result: the elements are only multiplied and
// added, and the sums they end in (blocks, Hessian rows) start at +0, which
// adding or subtracting a zero of either sign leaves +0. The first
// derivatives are always made in full, the same numbers as before.

template <int N, bool H, int R = N>
struct AD {
    static_assert(R == N || R == 3, "all rows or the three of one atom");
    static constexpr int NB = (N + 2) / 3;
    static constexpr unsigned ALL = (1u << NB) - 1u;
    double v = 0.0;
    std::array<double, N> g;
    std::array<double, H ? R * N : 1> h;
    int r0 = 0;
    unsigned nz = 0;  // blocks of variables the derivatives depend on

    AD() : g{}, h{} {}
    AD(double c) : v(c), g{}, h{} {}  // a constant
    // The value c with every derivative still to be written: the result of
    // an operation below, which writes them all (the unused Hessian element
    // of a number without one is set).
    struct Unset {};
    AD(double c, Unset) : v(c)
    {
        if constexpr (!H)
            h[0] = 0.0;
    }
    static AD variable(double value, int k)
    {
        AD r(value);
        r.g[k] = 1.0;
        r.nz = 1u << (k / 3);
        return r;
    }
    double hess(int i, int j) const
    {
        if constexpr (H)
            return h[(i - r0) * N + j];
        return 0.0;
    }
};

inline double clamp1(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

inline int rows_of(int a, int b) { return a > b ? a : b; }

// The element loops of the operations below, two elements at a time in the
// lanes of SSE2's two-double registers where there are (each lane takes the
// scalar code's operations in its order, so every element is the same number
// as one at a time), the odd last element alone.
namespace adk {

// r = a + b, r = -a, r = c a over L elements.
template <int L>
inline void add(double* r, const double* a, const double* b)
{
    int k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= L; k += 2)
        _mm_storeu_pd(r + k, _mm_add_pd(_mm_loadu_pd(a + k), _mm_loadu_pd(b + k)));
#endif
    for (; k < L; ++k)
        r[k] = a[k] + b[k];
}
template <int L>
inline void neg(double* r, const double* a)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128d sign = _mm_set1_pd(-0.0);
    for (; k + 2 <= L; k += 2)
        _mm_storeu_pd(r + k, _mm_xor_pd(_mm_loadu_pd(a + k), sign));
#endif
    for (; k < L; ++k)
        r[k] = -a[k];
}
template <int L>
inline void scale(double* r, double c, const double* a)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128d cc = _mm_set1_pd(c);
    for (; k + 2 <= L; k += 2)
        _mm_storeu_pd(r + k, _mm_mul_pd(cc, _mm_loadu_pd(a + k)));
#endif
    for (; k < L; ++k)
        r[k] = c * a[k];
}
// r = av b + bv a over L elements.
template <int L>
inline void cross_sum(double* r, double av, const double* b, double bv, const double* a)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128d x = _mm_set1_pd(av), y = _mm_set1_pd(bv);
    for (; k + 2 <= L; k += 2)
        _mm_storeu_pd(r + k, _mm_add_pd(_mm_mul_pd(x, _mm_loadu_pd(b + k)),
                                        _mm_mul_pd(y, _mm_loadu_pd(a + k))));
#endif
    for (; k < L; ++k)
        r[k] = av * b[k] + bv * a[k];
}
// One row of a product's second derivatives:
// r = av bh + bv ah + agi bg + bgi ag over N elements.
template <int N>
inline void product_row(double* r, double av, const double* bh, double bv, const double* ah,
                        double agi, const double* bg, double bgi, const double* ag)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128d x = _mm_set1_pd(av), y = _mm_set1_pd(bv), p = _mm_set1_pd(agi),
                  q = _mm_set1_pd(bgi);
    for (; j + 2 <= N; j += 2) {
        const __m128d s = _mm_add_pd(_mm_mul_pd(x, _mm_loadu_pd(bh + j)),
                                     _mm_mul_pd(y, _mm_loadu_pd(ah + j)));
        const __m128d t = _mm_add_pd(s, _mm_mul_pd(p, _mm_loadu_pd(bg + j)));
        _mm_storeu_pd(r + j, _mm_add_pd(t, _mm_mul_pd(q, _mm_loadu_pd(ag + j))));
    }
#endif
    for (; j < N; ++j)
        r[j] = av * bh[j] + bv * ah[j] + agi * bg[j] + bgi * ag[j];
}
// One row of a function's second derivatives: r = d1 xh + dgi xg, with
// dgi = d2 xg[i] made by the caller.
template <int N>
inline void chain_row(double* r, double d1, const double* xh, double dgi, const double* xg)
{
    int j = 0;
#if defined(__SSE2__)
    const __m128d x = _mm_set1_pd(d1), y = _mm_set1_pd(dgi);
    for (; j + 2 <= N; j += 2)
        _mm_storeu_pd(r + j, _mm_add_pd(_mm_mul_pd(x, _mm_loadu_pd(xh + j)),
                                        _mm_mul_pd(y, _mm_loadu_pd(xg + j))));
#endif
    for (; j < N; ++j)
        r[j] = d1 * xh[j] + dgi * xg[j];
}

// True when c and each of the L numbers c x[k] are finite (a product with
// zero is a zero for a finite number, a NaN for an infinity or a NaN).
template <int L>
inline bool finite_scaled(double c, const double* x)
{
    double s = c * 0.0;
    for (int k = 0; k < L; ++k)
        s += (c * x[k]) * 0.0;
    return s == 0.0;
}
// True when a, b and the L numbers of x and of y are all finite.
template <int L>
inline bool finite_all(double a, double b, const double* x, const double* y)
{
    int k = 0;
    double t = a * 0.0 + b * 0.0;
#if defined(__SSE2__)
    const __m128d z = _mm_setzero_pd();
    __m128d s = z;
    for (; k + 2 <= L; k += 2)
        s = _mm_add_pd(s, _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(x + k), z),
                                     _mm_mul_pd(_mm_loadu_pd(y + k), z)));
    if (_mm_movemask_pd(_mm_cmpeq_pd(s, z)) != 3)
        return false;
#endif
    for (; k < L; ++k)
        t += x[k] * 0.0 + y[k] * 0.0;
    return t == 0.0;
}

// The runs of adjacent variables of the blocks in mask m, in order.
struct Runs {
    int n = 0;
    int s[3] = {};
    int l[3] = {};
};
template <int N>
constexpr Runs runs_of(unsigned m)
{
    Runs r{};
    for (int b = 0; 3 * b < N; ++b) {
        if (!((m >> b) & 1u))
            continue;
        const int s = 3 * b, e = 3 * b + 3 < N ? 3 * b + 3 : N;
        if (r.n > 0 && r.s[r.n - 1] + r.l[r.n - 1] == s)
            r.l[r.n - 1] += e - s;
        else {
            r.s[r.n] = s;
            r.l[r.n] = e - s;
            ++r.n;
        }
    }
    return r;
}

template <int V>
using Int = std::integral_constant<int, V>;

// f(i, s, l) for row i and each run (s, l) of the columns of mask M, the run
// as compile-time numbers.
template <int N, unsigned M, class F>
inline void region_columns(int i, F& f)
{
    constexpr Runs c = runs_of<N>(M);
    if constexpr (c.n > 0)
        f(i, Int<c.s[0]>{}, Int<c.l[0]>{});
    if constexpr (c.n > 1)
        f(i, Int<c.s[1]>{}, Int<c.l[1]>{});
    if constexpr (c.n > 2)
        f(i, Int<c.s[2]>{}, Int<c.l[2]>{});
}
template <int N, int R, unsigned M, class F>
inline void region_of(int r0, F& f)
{
    constexpr Runs c = runs_of<N>(M);
    if constexpr (R == N) {
        for (int p = 0; p < c.n; ++p)
            for (int i = c.s[p]; i < c.s[p] + c.l[p]; ++i)
                region_columns<N, M>(i, f);
    } else {
        if (!((M >> (r0 / 3)) & 1u))
            return;
        for (int i = 0; i < R; ++i)
            region_columns<N, M>(i, f);
    }
}

// Calls f(i, s, l) for each kept row i (an index into h's rows) in the
// blocks of m and each run of columns (s, l) of those blocks: every row of
// the runs when all rows are kept, the three rows from r0 when their block
// is in m. The mask is matched to a compile-time one so that the loops take
// fixed lengths; m = 0 (a constant) has no region.
template <int N, int R, unsigned M = 1, class F>
inline void for_region(unsigned m, int r0, F f)
{
    constexpr unsigned ALL = (1u << ((N + 2) / 3)) - 1u;
    if constexpr (M < ALL) {
        if (m == M)
            region_of<N, R, M>(r0, f);
        else
            for_region<N, R, M + 1>(m, r0, f);
    }
}

}  // namespace adk

// f(x) with f' = d1 and f'' = d2 at x.v.
template <int N, bool H, int R>
AD<N, H, R> chain(const AD<N, H, R>& x, double f, double d1, double d2)
{
    AD<N, H, R> r(f, typename AD<N, H, R>::Unset{});
    r.r0 = x.r0;
    adk::scale<N>(r.g.data(), d1, x.g.data());
    if constexpr (H) {
        if (x.nz != r.ALL && adk::finite_scaled<N>(d2, x.g.data()) && d1 * 0.0 == 0.0) {
            r.nz = x.nz;
            r.h.fill(0.0);
            adk::for_region<N, R>(x.nz, x.r0, [&](int i, auto s, auto l) {
                adk::chain_row<decltype(l)::value>(r.h.data() + i * N + s, d1,
                                                   x.h.data() + i * N + s, d2 * x.g[x.r0 + i],
                                                   x.g.data() + s);
            });
            return r;
        }
        r.nz = r.ALL;
        for (int i = 0; i < R; ++i)
            adk::chain_row<N>(r.h.data() + i * N, d1, x.h.data() + i * N, d2 * x.g[x.r0 + i],
                              x.g.data());
    }
    return r;
}

template <int N, bool H, int R>
AD<N, H, R> operator+(const AD<N, H, R>& a, const AD<N, H, R>& b)
{
    AD<N, H, R> r(a.v + b.v, typename AD<N, H, R>::Unset{});
    r.r0 = rows_of(a.r0, b.r0);
    adk::add<N>(r.g.data(), a.g.data(), b.g.data());
    if constexpr (H) {
        r.nz = a.nz | b.nz;
        if (r.nz != r.ALL) {
            r.h.fill(0.0);
            adk::for_region<N, R>(r.nz, r.r0, [&](int i, auto s, auto l) {
                adk::add<decltype(l)::value>(r.h.data() + i * N + s, a.h.data() + i * N + s,
                                             b.h.data() + i * N + s);
            });
        } else
            adk::add<R * N>(r.h.data(), a.h.data(), b.h.data());
    }
    return r;
}

template <int N, bool H, int R>
AD<N, H, R> operator-(const AD<N, H, R>& a)
{
    AD<N, H, R> r(-a.v, typename AD<N, H, R>::Unset{});
    r.r0 = a.r0;
    adk::neg<N>(r.g.data(), a.g.data());
    if constexpr (H) {
        r.nz = a.nz;
        if (r.nz != r.ALL) {
            r.h.fill(0.0);
            adk::for_region<N, R>(r.nz, r.r0, [&](int i, auto s, auto l) {
                adk::neg<decltype(l)::value>(r.h.data() + i * N + s, a.h.data() + i * N + s);
            });
        } else
            adk::neg<R * N>(r.h.data(), a.h.data());
    }
    return r;
}

template <int N, bool H, int R>
AD<N, H, R> operator-(const AD<N, H, R>& a, const AD<N, H, R>& b)
{
    return a + (-b);
}

template <int N, bool H, int R>
AD<N, H, R> operator*(const AD<N, H, R>& a, const AD<N, H, R>& b)
{
    AD<N, H, R> r(a.v * b.v, typename AD<N, H, R>::Unset{});
    const int r0 = rows_of(a.r0, b.r0);
    r.r0 = r0;
    adk::cross_sum<N>(r.g.data(), a.v, b.g.data(), b.v, a.g.data());
    if constexpr (H) {
        const unsigned m = a.nz | b.nz;
        if (m != r.ALL && adk::finite_all<N>(a.v, b.v, a.g.data(), b.g.data())) {
            r.nz = m;
            r.h.fill(0.0);
            adk::for_region<N, R>(m, r0, [&](int i, auto s, auto l) {
                adk::product_row<decltype(l)::value>(r.h.data() + i * N + s, a.v,
                                                     b.h.data() + i * N + s, b.v,
                                                     a.h.data() + i * N + s, a.g[r0 + i],
                                                     b.g.data() + s, b.g[r0 + i], a.g.data() + s);
            });
            return r;
        }
        r.nz = r.ALL;
        for (int i = 0; i < R; ++i)
            adk::product_row<N>(r.h.data() + i * N, a.v, b.h.data() + i * N, b.v,
                                a.h.data() + i * N, a.g[r0 + i], b.g.data(), b.g[r0 + i],
                                a.g.data());
    }
    return r;
}

template <int N, bool H, int R>
AD<N, H, R> operator*(double c, const AD<N, H, R>& a)
{
    AD<N, H, R> r(c * a.v, typename AD<N, H, R>::Unset{});
    r.r0 = a.r0;
    adk::scale<N>(r.g.data(), c, a.g.data());
    if constexpr (H) {
        if (a.nz != r.ALL && c * 0.0 == 0.0) {
            r.nz = a.nz;
            r.h.fill(0.0);
            adk::for_region<N, R>(a.nz, a.r0, [&](int i, auto s, auto l) {
                adk::scale<decltype(l)::value>(r.h.data() + i * N + s, c, a.h.data() + i * N + s);
            });
            return r;
        }
        r.nz = r.ALL;
        adk::scale<R * N>(r.h.data(), c, a.h.data());
    }
    return r;
}

template <int N, bool H, int R>
AD<N, H, R> operator*(const AD<N, H, R>& a, double c)
{
    return c * a;
}

template <int N, bool H, int R>
AD<N, H, R> operator+(const AD<N, H, R>& a, double c)
{
    AD<N, H, R> r = a;
    r.v += c;
    return r;
}

template <int N, bool H, int R>
AD<N, H, R> operator+(double c, const AD<N, H, R>& a)
{
    return a + c;
}

template <int N, bool H, int R>
AD<N, H, R> operator-(const AD<N, H, R>& a, double c)
{
    return a + (-c);
}

template <int N, bool H, int R>
AD<N, H, R> operator-(double c, const AD<N, H, R>& a)
{
    return (-a) + c;
}

template <int N, bool H, int R>
AD<N, H, R> inverse(const AD<N, H, R>& a)
{
    const double iv = 1.0 / a.v;
    return chain(a, iv, -iv * iv, 2.0 * iv * iv * iv);
}

template <int N, bool H, int R>
AD<N, H, R> operator/(const AD<N, H, R>& a, const AD<N, H, R>& b)
{
    return a * inverse(b);
}

template <int N, bool H, int R>
AD<N, H, R> operator/(const AD<N, H, R>& a, double c)
{
    return (1.0 / c) * a;
}

template <int N, bool H, int R>
AD<N, H, R> operator/(double c, const AD<N, H, R>& a)
{
    return c * inverse(a);
}

template <int N, bool H, int R>
AD<N, H, R> sqrt(const AD<N, H, R>& a)
{
    const double s = std::sqrt(a.v);
    return chain(a, s, 0.5 / s, -0.25 / (s * a.v));
}

// At the ends of [-1, 1] (where 1 - x^2 rounds to 0) the arc sine and arc
// cosine have no finite slope; their value is then kept and the slope taken
// as 0, so that a straight angle or a bond standing on its plane never puts an
// infinity into a gradient or a Hessian row.
template <int N, bool H, int R>
AD<N, H, R> acos(const AD<N, H, R>& a)
{
    const double w = (1.0 - a.v) * (1.0 + a.v);
    if (!(w > 0.0))
        return AD<N, H, R>(std::acos(clamp1(a.v)));
    const double d1 = -1.0 / std::sqrt(w);
    return chain(a, std::acos(a.v), d1, d1 * a.v / w);
}

template <int N, bool H, int R>
AD<N, H, R> asin(const AD<N, H, R>& a)
{
    const double w = (1.0 - a.v) * (1.0 + a.v);
    if (!(w > 0.0))
        return AD<N, H, R>(std::asin(clamp1(a.v)));
    const double d1 = 1.0 / std::sqrt(w);
    return chain(a, std::asin(a.v), d1, d1 * a.v / w);
}

inline double value(double x) { return x; }
template <int N, bool H, int R>
double value(const AD<N, H, R>& x)
{
    return x.v;
}

// x limited to [-1, 1]. A differentiation number at or beyond the limits
// becomes a constant, so that no arc sine or arc cosine differentiated after it
// meets an infinite slope.
template <int N, bool H, int R>
AD<N, H, R> clamp1(const AD<N, H, R>& x)
{
    if (x.v >= 1.0)
        return AD<N, H, R>(1.0);
    if (x.v <= -1.0)
        return AD<N, H, R>(-1.0);
    return x;
}

// A three-vector of any of the number types above.
template <class T>
struct V3 {
    T x, y, z;
};

template <class T>
V3<T> operator-(const V3<T>& a, const V3<T>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class T>
V3<T> operator+(const V3<T>& a, const V3<T>& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class T, class S>
V3<T> scale(const S& s, const V3<T>& a)
{
    return {s * a.x, s * a.y, s * a.z};
}
template <class T>
T dot(const V3<T>& a, const V3<T>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T>
V3<T> cross(const V3<T>& a, const V3<T>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The coordinates of atom i of the store as a plain vector (inline: every
// term's gradient asks for it per atom of every entry).
inline V3<double> position(const Atom* atom, int i)
{
    return {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
}

// True when every atom of the store is in use: a term's pass then tests no
// entry's atoms.
inline bool all_in_use(const Atom* atom)
{
    for (int i = 0; i < atom->get_natom(); ++i)
        if (!atom->get_use(i))
            return false;
    return true;
}

// The coordinates of the atoms `at` of one entry as differentiation variables
// (variable 3k + j for coordinate j of at[k]).
template <int N, bool H>
std::array<V3<AD<N, H>>, N / 3> variables(const Atom* atom, const int* at)
{
    std::array<V3<AD<N, H>>, N / 3> p;
    for (int k = 0; k < N / 3; ++k) {
        const V3<double> q = position(atom, at[k]);
        p[k] = {AD<N, H>::variable(q.x, 3 * k), AD<N, H>::variable(q.y, 3 * k + 1),
                AD<N, H>::variable(q.z, 3 * k + 2)};
    }
    return p;
}

// The same with the Hessian rows of the entry's atom at position `pos` only.
template <int N>
std::array<V3<AD<N, true, 3>>, N / 3> variables(const Atom* atom, const int* at, int pos)
{
    using T = AD<N, true, 3>;
    std::array<V3<T>, N / 3> p;
    for (int k = 0; k < N / 3; ++k) {
        const V3<double> q = position(atom, at[k]);
        p[k] = {T::variable(q.x, 3 * k), T::variable(q.y, 3 * k + 1),
                T::variable(q.z, 3 * k + 2)};
        p[k].x.r0 = p[k].y.r0 = p[k].z.r0 = 3 * pos;
    }
    return p;
}

// Adds the gradient of `e` to the rows of the entry's atoms.
template <int N, bool H>
void add_gradient(Derivs::Rows& de, const int* at, const AD<N, H>& e)
{
    for (int k = 0; k < N / 3; ++k)
        for (int j = 0; j < 3; ++j)
            de[at[k]][j] += e.g[3 * k + j];
}

// Adds the Hessian rows of the entry atom at position `pos` (hessx, hessy and
// hessz for its x, y and z) against every coordinate of the entry's atoms.
template <int N>
void add_hessian_rows(Derivs* d, const int* at, int pos, const AD<N, true>& e)
{
    Derivs::Rows* rows[3] = {&d->hessx, &d->hessy, &d->hessz};
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < N / 3; ++k)
            for (int j = 0; j < 3; ++j)
                (*rows[a])[at[k]][j] += e.h[(3 * pos + a) * N + 3 * k + j];
}

// The same from the three rows kept by AD<N, true, 3>.
template <int N>
void add_hessian_rows(Derivs* d, const int* at, const AD<N, true, 3>& e)
{
    Derivs::Rows* rows[3] = {&d->hessx, &d->hessy, &d->hessz};
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < N / 3; ++k)
            for (int j = 0; j < 3; ++j)
                (*rows[a])[at[k]][j] += e.h[a * N + 3 * k + j];
}

// The Hessian block of one entry with the numbers it was made from (the
// entry's coordinates and constants): the Hessian passes of the entry's atoms
// take their rows from one block while those numbers stay.
template <int K, int S>
struct HessianBlock {
    std::array<double, K> key{};
    bool made = false;
    bool skip = false;  // the entry gives no rows at this geometry
    std::array<double, S * S> h{};

    // True when the block stands for `k`; otherwise it takes `k` as its key
    // (the caller then makes the block, or marks it skipped).
    bool current(const std::array<double, K>& k)
    {
        if (made && k == key)
            return true;
        key = k;
        made = true;
        skip = false;
        return false;
    }
};

// The Hessian over the M + 1 atoms of an entry, (3M + 3) square, of a value
// of the M vectors from the entry's atom `center` to each other atom (in atom
// order), from its 3M x 3M Hessian in those vectors: each other atom moves
// its own vector, the centre moves all of them back.
template <int M>
void star_block(const double* hv, int center, double* out)
{
    constexpr int NV = 3 * M, NA = 3 * M + 3;
    // The vectors each atom moves, in ascending order, and their sign.
    int nvec[M + 1], vec[M + 1][M];
    double sign[M + 1];
    for (int k = 0; k <= M; ++k) {
        if (k == center) {
            nvec[k] = M;
            for (int m = 0; m < M; ++m)
                vec[k][m] = m;
            sign[k] = -1.0;
        } else {
            nvec[k] = 1;
            vec[k][0] = k < center ? k : k - 1;
            sign[k] = 1.0;
        }
    }
    for (int k = 0; k <= M; ++k)
        for (int l = 0; l <= M; ++l) {
            double blk[3][3] = {};
            const double f = sign[k] * sign[l];
            for (int p = 0; p < nvec[k]; ++p) {
                const int vk = vec[k][p];
                for (int q = 0; q < nvec[l]; ++q) {
                    const double* h = hv + 3 * vk * NV + 3 * vec[l][q];
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c)
                            blk[a][c] += f * h[a * NV + c];
                }
            }
            for (int a = 0; a < 3; ++a)
                for (int c = 0; c < 3; ++c)
                    out[(3 * k + a) * NA + 3 * l + c] = blk[a][c];
        }
}

// The 9 x 9 Hessian over atoms a, b, c of a value of u = a - b and v = c - b,
// from its 6 x 6 Hessian in (u, v).
inline void angle_block(const double* h6, double* h9) { star_block<2>(h6, 1, h9); }

// The difference vectors u = a - b and v = c - b of three atoms as the six
// differentiation variables of angle_block.
inline std::array<V3<AD<6, true>>, 2> angle_variables(const Atom* atom, const int* at)
{
    using D = AD<6, true>;
    const V3<double> b = position(atom, at[1]);
    const V3<double> u = position(atom, at[0]) - b, v = position(atom, at[2]) - b;
    return {V3<D>{D::variable(u.x, 0), D::variable(u.y, 1), D::variable(u.z, 2)},
            V3<D>{D::variable(v.x, 3), D::variable(v.y, 4), D::variable(v.z, 5)}};
}

// Adds the rows of the entry atom at `pos` from an N x N block of its atoms.
template <int N>
void add_block_rows(Derivs* d, const int* at, int pos, const double* h)
{
    Derivs::Rows* rows[3] = {&d->hessx, &d->hessy, &d->hessz};
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < N / 3; ++k)
            for (int j = 0; j < 3; ++j)
                (*rows[a])[at[k]][j] += h[(3 * pos + a) * N + 3 * k + j];
}

// Position of atom i among the n atoms of an entry; -1 when it is not there.
inline int position_in(const int* at, int n, int i)
{
    for (int k = 0; k < n; ++k)
        if (at[k] == i)
            return k;
    return -1;
}

// Adds e to the per-atom energy of each of the n atoms.
void add_atom_energy(Atom* atom, const int* at, int n, double e);

}  // namespace terms
