#include "terms/derivs.h"

#include <algorithm>

namespace {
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
    fill_zero(detotal);
    for (const Rows* r : term_gradients()) {
        const Rows& in = *r;
        for (int i = 0; i < natom; ++i)
            for (int j = 0; j < 3; ++j)
                detotal[i][j] += in[i][j];
    }
}
