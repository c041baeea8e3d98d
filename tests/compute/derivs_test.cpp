// The energy record of one calculation.

#include "terms/derivs.h"

#include <gtest/gtest.h>

namespace {

// These tests pin the record that the energy terms add into: zero and sized when made, summed into
// totals, and zeroed again between passes. Here each per-atom array must have one row for each of
// the three atoms.
TEST(Derivs, MadeZeroAndSized)
{
    Derivs d(3);
    EXPECT_EQ(d.natom, 3);
    for (const auto* r : {&d.detotal, &d.deb, &d.dea, &d.destb, &d.deopb, &d.detor, &d.de14,
                          &d.devdw, &d.deqq, &d.deaa, &d.destor, &d.dehb, &d.deimptor, &d.desolv,
                          &d.degeom, &d.hessx, &d.hessy, &d.hessz}) {
        ASSERT_EQ(r->size(), 3u);
        for (const auto& row : *r)
            for (double v : row)
                EXPECT_EQ(v, 0.0);
    }
    EXPECT_EQ(d.drb.size(), 3u);
    EXPECT_EQ(d.total, 0.0);
}

TEST(Derivs, TotalIsTheSumOfTheFifteenTerms)
{
    Derivs d(1);
    double* terms[] = {&d.estr, &d.ebend, &d.estrbnd, &d.e14, &d.evdw, &d.etor, &d.eu, &d.eopb,
                       &d.eangang, &d.estrtor, &d.ehbond, &d.efix, &d.eimptors, &d.esolv,
                       &d.egeom};
    double expect = 0.0;
    // The terms get 1.0, 1.5 and so on up to 8.0, which sum to 67.5. As the values differ, leaving
    // out one term can't be hidden by counting another twice.
    for (int k = 0; k < 15; ++k) {
        *terms[k] = 1.0 + k * 0.5;
        expect += 1.0 + k * 0.5;
    }
    EXPECT_DOUBLE_EQ(d.get_total_energy(), expect);
    EXPECT_DOUBLE_EQ(d.total, expect);
    // The virial is set by hand because zero_energies must clear it along with the energies.
    d.virx = 2.0;
    d.zero_energies();
    EXPECT_EQ(d.total, 0.0);
    EXPECT_EQ(d.virx, 0.0);
    for (double* t : terms)
        EXPECT_EQ(*t, 0.0);
}

TEST(Derivs, TotalGradientSumsEveryTermGradient)
{
    Derivs d(2);
    Derivs::Rows* parts[] = {&d.deb,  &d.dea,    &d.destb,  &d.deopb, &d.detor,
                             &d.de14, &d.devdw,  &d.deqq,   &d.deaa,  &d.destor,
                             &d.dehb, &d.deimptor, &d.desolv, &d.degeom};
    // Each term sets its own bit, so the sum is 16383 only if all fourteen are added once. A total
    // short by 1 << k points straight at term k of the list.
    for (int k = 0; k < 14; ++k)
        (*parts[k])[1][2] = 1 << k;
    d.compute_total_gradient();
    EXPECT_EQ(d.detotal[1][2], (1 << 14) - 1);
    EXPECT_EQ(d.detotal[0][0], 0.0);
    d.drb[0] = 3.0;
    d.zero_gradient();
    EXPECT_EQ(d.detotal[1][2], 0.0);
    EXPECT_EQ(d.deb[1][2], 0.0);
    EXPECT_EQ(d.drb[0], 0.0);
}

}  // namespace
