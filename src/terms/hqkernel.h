#pragma once
// The inner loop of the MMFF94 buffered 14-7 and buffered charge-charge terms
// taken together: one atom against a contiguous run of partners, both terms
// of a pair from one square root and one division. The 14-7 term takes a
// weight per partner (1 counts the pair, 0 leaves it out), the charge term a
// per-row copy of the partners' charges with the excluded partners' set to 0
// and the 1-4 partners' scaled, so that the loop holds no test but the
// cut-off's. Pairs at or beyond the cut-off are left out. Runs four pairs at a
// time, with fused multiply-adds, where the processor has AVX2 and FMA; those
// pairs agree with pair_both up to rounding. Which pairs take which path
// depends on the partners' positions in the run alone, so a scan gives the
// same bits run after run.

#include "terms/halkernel.h"
#include "terms/rowkernel.h"

namespace hqkernel {

using RowSums = rowkernel::RowSums;

// Where one scan's pairs go: the gradients of the two terms (gradient mode),
// or the per-atom energies of both (energy mode).
struct Arrays {
    double* gx = nullptr;
    double* gy = nullptr;
    double* gz = nullptr;
    double* qgx = nullptr;
    double* qgy = nullptr;
    double* qgz = nullptr;
    double* eacc = nullptr;
};

// One pair at squared distance r2 (r2 > 0) with the 14-7 constants p and
// fiq, the charge term's factor times both charges: the energies eh, eq and
// (dE/dr)/r of each in gh, gq. Two atoms on one spot (r2 = 0) get the
// energies of that spot and no gradient.
void pair_both(double r2, const halkernel::PairConst& p, double fiq, double& eh, double& gh,
               double& eq, double& gq);

// Partners j0 .. n-1: coordinates x, y, z, local type ltype[j], 14-7 weight
// w[j] (0 or 1) and charge qw[j] (the charge the pair counts with). The 14-7
// constants of the pair with the row atom are pc[row + ltype[j]]; fi is the
// charge term's factor times the row atom's charge. Gradient mode subtracts
// each pair's gradients from the partner's entries and returns the row
// atom's in hal and qq, the virial of both in hal; energy mode adds each
// pair's two energies to eacc[j]. Both add the energy sums to hal.e and qq.e.
void row(bool gradient, const double* x, const double* y, const double* z, const int* ltype,
         const double* w, const double* qw, int j0, int n, double xi, double yi, double zi,
         double fi, int row, const halkernel::PairConst* pc, double cut2, const Arrays& out,
         RowSums& hal, RowSums& qq);

// The constants of a run of partners made once for a structure whose pairs
// do not change, partner by partner in scan order: a .. d the 14-7 constants
// of the pair, w its 14-7 weight, f the charge term's factor times the row
// atom's charge times the charge the partner counts with.
struct PlanRow {
    const double* a;
    const double* b;
    const double* c;
    const double* d;
    const double* w;
    const double* f;
};

// Whether planned_row can be used (the processor has AVX2 and FMA).
bool planned_rows();

// As row in gradient mode for partners j0 .. n-1, their constants from p
// (index 0 for partner j0) instead of the tables; fi as for row (its test
// against 0 picks the same path). Every pair gets the same numbers and the
// same operations as row gives it.
// Without tail, the pairs past the row's last group of four are left out:
// the caller takes them through both_many and add_both, in their order.
void planned_row(const double* x, const double* y, const double* z, const PlanRow& p, int j0,
                 int n, double xi, double yi, double zi, double fi, double cut2,
                 const Arrays& out, RowSums& hal, RowSums& qq, bool tail = true);

// pair_both for pairs t < m (m a multiple of 4) with r2[t] > 0, from the
// constants pa .. pd and fiq of each, into eh .. gq; four at a time in
// lanes where the processor has AVX2, with the same operations in the same
// order and no fused multiply-add, so each pair gets pair_both's numbers.
// Pairs whose r2 is not positive get numbers that mean nothing.
void both_many(int m, const double* r2, const double* pa, const double* pb, const double* pc,
               const double* pd, const double* fiq, double* eh, double* gh, double* eq,
               double* gq);

// One pair's two terms into the row sums and the partner's entries. For code
// compiled without fused multiply-adds only (like pair_both), so that its
// products and sums round as they always have.
inline void add_both(bool gradient, int j, double dx, double dy, double dz, double eh, double gh,
                     double eq, double gq, const Arrays& o, RowSums& hal, RowSums& qq)
{
    hal.e += eh;
    qq.e += eq;
    if (gradient) {
        const double hx = gh * dx, hy = gh * dy, hz = gh * dz;
        const double qx = gq * dx, qy = gq * dy, qz = gq * dz;
        hal.gx += hx;
        hal.gy += hy;
        hal.gz += hz;
        qq.gx += qx;
        qq.gy += qy;
        qq.gz += qz;
        o.gx[j] -= hx;
        o.gy[j] -= hy;
        o.gz[j] -= hz;
        o.qgx[j] -= qx;
        o.qgy[j] -= qy;
        o.qgz[j] -= qz;
        hal.vx += dx * (hx + qx);
        hal.vy += dy * (hy + qy);
        hal.vz += dz * (hz + qz);
    } else {
        o.eacc[j] += eh + eq;
    }
}

}  // namespace hqkernel
