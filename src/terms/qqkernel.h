#pragma once
// The inner loop of the buffered charge-charge term: one atom against a
// contiguous run of partners, every pair at full weight, pairs at or beyond
// the cut-off left out. Exclusions and 1-4 factors are applied by the caller
// as corrections computed with pair_qq, whose arithmetic is the loop's own
// (the same operations in the same order), so a correction cancels a pair
// exactly. Runs four pairs at a time where the processor has AVX2.

#include "terms/rowkernel.h"

namespace qqkernel {

using RowSums = rowkernel::RowSums;

// Partners j0 .. n-1 of the arrays x, y, z, q. fi is the term's factor times
// the row atom's charge. Gradient mode subtracts each pair's gradient from
// gx[j], gy[j], gz[j] and returns the row atom's in `out`; energy mode adds each
// pair's energy to eacc[j]. Both return the energy sum in out.e.
void row(bool gradient, const double* x, const double* y, const double* z, const double* q,
         int j0, int n, double xi, double yi, double zi, double fi, double cut2, double* gx,
         double* gy, double* gz, double* eacc, RowSums& out);

// One pair: energy, and (dE/dr)/r in g (0 for two atoms on one spot).
inline double pair_qq(double r2, double fiq, double* g)
{
    const double r = __builtin_sqrt(r2);
    const double irb = 1.0 / (r + 0.05);
    const double e = fiq * irb;
    const double ir = r2 > 0.0 ? 1.0 / r : 0.0;
    *g = -(e * irb * ir);
    return e;
}

}  // namespace qqkernel
