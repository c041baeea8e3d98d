#include "terms/derivs.h"

#include "terms/rowkernel.h"

#include <algorithm>
#include <cstring>

namespace {
const Derivs::Row kZero{0.0, 0.0, 0.0};
// The arrays are also read as runs of 3 natom numbers.
static_assert(sizeof(Derivs::Row) == 3 * sizeof(double), "a row is three numbers");

// +0 is all zero bits.
void fill_zero(Derivs::Rows& r)
{
    if (!r.empty())
        std::memset(static_cast<void*>(r.data()), 0, r.size() * sizeof(Derivs::Row));
}
}  // namespace

Derivs::Derivs(int n) : natom(n < 0 ? 0 : n)
{
    const auto sz = static_cast<std::size_t>(natom);
    detotal.assign(sz, kZero);
    for (Rows* r : term_gradients())
        r->assign(sz, kZero);
    drb.assign(sz, 0.0);
    hessx.assign(sz, kZero);
    hessy.assign(sz, kZero);
    hessz.assign(sz, kZero);
}

std::array<Derivs::Rows*, 14> Derivs::term_gradients()
{
    return {&deb, &dea, &destb, &deopb, &detor, &de14, &devdw,
            &deqq, &deaa, &destor, &dehb, &deimptor, &degeom, &desolv};
}

void Derivs::zero_energies()
{
    total = estr = ebend = estrbnd = e14 = evdw = etor = eu = eopb = eangang = estrtor = ehbond =
        efix = eimptors = esolv = egeom = 0.0;
    virx = viry = virz = 0.0;
}

void Derivs::zero_gradient()
{
    if (!drb.empty())
        std::memset(static_cast<void*>(drb.data()), 0, drb.size() * sizeof(double));
    fill_zero(detotal);
    for (Rows* r : term_gradients())
        fill_zero(*r);
}

void Derivs::zero_hessian_rows()
{
    fill_zero(hessx);
    fill_zero(hessy);
    fill_zero(hessz);
}

double Derivs::get_total_energy()
{
    total = estr;
    total += ebend;
    total += estrbnd;
    total += e14;
    total += evdw;
    total += etor;
    total += eu;
    total += eopb;
    total += eangang;
    total += estrtor;
    total += ehbond;
    total += efix;
    total += eimptors;
    total += esolv;
    total += egeom;
    return total;
}

namespace {

// out[i] = 0 + in[0][i] + in[1][i] + ... in that order, for i < m.
void add_arrays(const double* const* in, int nin, double* out, std::size_t i, std::size_t m)
{
    for (; i + 4 <= m; i += 4) {
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int k = 0; k < nin; ++k) {
            const double* p = in[k];
            s0 += p[i];
            s1 += p[i + 1];
            s2 += p[i + 2];
            s3 += p[i + 3];
        }
        out[i] = s0;
        out[i + 1] = s1;
        out[i + 2] = s2;
        out[i + 3] = s3;
    }
    for (; i < m; ++i) {
        double s0 = 0.0;
        for (int k = 0; k < nin; ++k)
            s0 += in[k][i];
        out[i] = s0;
    }
}

#ifdef ZIN_ROW_AVX2
// The same, eight entries at a time in two four-lane sums (additions alone,
// so each lane adds as the plain code does); returns the entries done.
__attribute__((target("avx2"))) std::size_t add_arrays_avx2(const double* const* in, int nin,
                                                            double* out, std::size_t m)
{
    std::size_t i = 0;
    for (; i + 8 <= m; i += 8) {
        __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
        for (int k = 0; k < nin; ++k) {
            s0 = _mm256_add_pd(s0, _mm256_loadu_pd(in[k] + i));
            s1 = _mm256_add_pd(s1, _mm256_loadu_pd(in[k] + i + 4));
        }
        _mm256_storeu_pd(out + i, s0);
        _mm256_storeu_pd(out + i + 4, s1);
    }
    return i;
}
#endif

}  // namespace

void Derivs::compute_total_gradient()
{
    // Entry by entry the same sum in the same order as term by term
    // (0 + deb + dea + ... + desolv), the fourteen arrays read side by side
    // for a few entries at a time, each sum kept in a register.
    const std::array<Rows*, 14> terms = term_gradients();
    const double* in[14];
    for (std::size_t k = 0; k < terms.size(); ++k)
        in[k] = terms[k]->data()->data();
    double* out = detotal.data()->data();
    const std::size_t m = 3 * static_cast<std::size_t>(natom);
    std::size_t done = 0;
#ifdef ZIN_ROW_AVX2
    if (rowkernel::has_avx2())
        done = add_arrays_avx2(in, 14, out, m);
#endif
    add_arrays(in, 14, out, done, m);
}
