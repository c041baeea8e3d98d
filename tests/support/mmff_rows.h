#pragma once
// MMFF94 van der Waals rows (alpha, N, A, G, donor/acceptor code) of the atom
// types of alkanes, alcohols, amides, carboxylates, ammonium and pyridines, as
// published with MMFF94, for tests that run without the parameter file.

#include "params/vdw_k.h"

namespace testparams {

inline void add_mmff_vdw_rows(Vdw_k& v)
{
    struct R {
        int t;
        double alpha, n, a, g;
        const char* da;
    };
    static const R rows[] = {
        {1, 1.050, 2.490, 3.890, 1.282, "-"},  {2, 1.350, 2.490, 3.890, 1.282, "-"},
        {3, 1.100, 2.490, 3.890, 1.282, "-"},  {5, 0.250, 0.800, 4.200, 1.209, "-"},
        {6, 0.70, 3.150, 3.890, 1.282, "A"},   {7, 0.65, 3.150, 3.890, 1.282, "A"},
        {10, 1.000, 2.820, 3.890, 1.282, "A"}, {21, 0.150, 0.800, 4.200, 1.209, "D"},
        {28, 0.150, 0.800, 4.200, 1.209, "D"}, {32, 0.75, 3.150, 3.890, 1.282, "A"},
        {34, 1.00, 2.820, 3.890, 1.282, "-"},  {36, 0.150, 0.800, 4.200, 1.209, "D"},
        {37, 1.350, 2.490, 3.890, 1.282, "-"}, {38, 0.85, 2.820, 3.890, 1.282, "A"},
        {41, 1.100, 2.490, 3.890, 1.282, "-"},
    };
    for (const R& r : rows)
        v.make_vdw_mmff_constant(r.t, r.alpha, r.n, r.a, r.g, r.da);
}

}  // namespace testparams
