#include "terms/derivs.h"

#include <algorithm>

namespace {
static_assert(sizeof(Derivs::Row) == 3 * sizeof(double), "a row is its three numbers");
const Derivs::Row kZero{0.0, 0.0, 0.0};

void fill_zero(Derivs::Rows& r) { std::fill(r.begin(), r.end(), kZero); }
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
    std::fill(drb.begin(), drb.end(), 0.0);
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

void Derivs::compute_total_gradient()
{
    // Element by element the same sum in the same order as term by term,
    // but array after array, which the compiler can vectorise.
    // The rows of an array lie one after another (three doubles each), so
    // each array is one run of 3 natom numbers.
    fill_zero(detotal);
    const std::size_t m = 3 * static_cast<std::size_t>(natom);
    double* out = detotal.empty() ? nullptr : detotal[0].data();
    for (const Rows* r : term_gradients()) {
        if (r->empty())
            continue;
        const double* in = (*r)[0].data();
        for (std::size_t k = 0; k < m; ++k)
            out[k] += in[k];
    }
}
