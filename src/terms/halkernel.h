#pragma once
// The inner loop of the MMFF94 buffered 14-7 term: one atom against a
// contiguous run of partners, with the parameters of every type pair made
// once per scan and a weight per partner (1 counts the pair, 0 leaves it
// out: exclusions, 1-4 pairs done apart, inactive pairs). Pairs at or beyond
// the cut-off are left out. Runs four pairs at a time where the processor has
// AVX2; every pair takes the same operations in the same order as pair_hal.

#include "terms/rowkernel.h"

namespace halkernel {

// The parameters of one type pair, from its radius rv and well depth eps
// (kappa = 1.07, sigma = 1.12).
struct PairConst {
    double a;  // (sigma - 1) rv^7
    double b;  // (kappa - 1) rv
    double c;  // eps kappa^7 rv^7
    double d;  // sigma rv^7
};
PairConst pair_const(double rv, double eps);

using RowSums = rowkernel::RowSums;

// One pair at squared distance r2 > 0: energy, and (dE/dr)/r in g.
inline double pair_hal(double r2, double pa, double pb, double pc, double pd, double* g)
{
    const double r = __builtin_sqrt(r2);
    const double r7 = r2 * r2 * r2 * r;
    const double rho = pa + r7;
    const double tau = pb + r;
    // One division gives 1/tau, 1/rho and 1/r.
    const double inv = 1.0 / (tau * rho * r);
    const double itau = rho * r * inv;
    const double irho = tau * r * inv;
    const double ir = tau * rho * inv;
    const double itau2 = itau * itau;
    const double itau7 = itau2 * itau2 * itau2 * itau;
    const double a = pc * itau7;
    const double bracket = pd * irho - 2.0;
    const double de = -7.0 * a * (itau * bracket + pd * (r7 * ir) * irho * irho);
    *g = de * ir;
    return a * bracket;
}

// The energy of two atoms on one spot (finite; the gradient has no direction).
inline double pair_hal_at_zero(double pa, double pb, double pc, double pd)
{
    const double itau = 1.0 / pb;
    const double itau2 = itau * itau;
    return pc * (itau2 * itau2 * itau2 * itau) * (pd / pa - 2.0);
}

// pair_hal for pairs t < m (m a multiple of 4) with r2[t] > 0, from the
// constants pa .. pd of each, the energy into e[t] and (dE/dr)/r into g[t];
// four at a time in lanes where the processor has AVX2, with the same
// operations in the same order and no fused multiply-add, so each pair gets
// pair_hal's numbers. Pairs whose r2 is not positive get numbers that mean
// nothing.
void hal_many(int m, const double* r2, const double* pa, const double* pb, const double* pc,
              const double* pd, double* e, double* g);

// One pair (row atom minus partner j: dx, dy, dz, r2 inside the cut-off) into
// the sums, as the row loop takes it; two atoms on one spot add their energy
// and no gradient.
void add_pair(bool gradient, int j, double dx, double dy, double dz, double r2,
              const PairConst& p, double* gx, double* gy, double* gz, double* eacc,
              RowSums& out);

// Partners j0 .. n-1: coordinates x, y, z, local type ltype[j] and weight
// w[j] (0 or 1); the constants of the pair with the row atom are
// pc[row + ltype[j]]. Gradient mode subtracts each pair's gradient from gx[j],
// gy[j], gz[j] and returns the row atom's in `out`; energy mode adds each
// pair's energy to eacc[j]. Both add the energy sum to out.e.
void row(bool gradient, const double* x, const double* y, const double* z, const int* ltype,
         const double* w, int j0, int n, double xi, double yi, double zi, int row,
         const PairConst* pc, double cut2, double* gx, double* gy, double* gz, double* eacc,
         RowSums& out);

}  // namespace halkernel
