// The torsion Hessian rows, made once per torsion from the three bond vectors
// and shared by its four atoms, against the rows of each atom differentiated
// directly in the twelve coordinates; after a move and after a change of a
// torsion constant (as the pi-SCF makes) the rows follow the new state.

#include <gtest/gtest.h>

#include "compute/derivs.h"
#include "model/atom.h"
#include "params/field.h"
#include "support/bonded_fixture.h"
#include "terms/dihedral.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The rows of atom i: hessx, hessy and hessz, flattened.
std::vector<double> rows_of(const Derivs& d)
{
    std::vector<double> out;
    for (const Derivs::Rows* r : {&d.hessx, &d.hessy, &d.hessz})
        for (const Derivs::Row& row : *r)
            out.insert(out.end(), row.begin(), row.end());
    return out;
}

// The rows of atom i from every torsion holding it, each differentiated in the
// twelve coordinates with the three rows of atom i kept.
std::vector<double> reference_rows(BondedFixture& f, int i)
{
    f.deriv->zero_hessian_rows();
    const Torsions& t = *f.torsions;
    for (int n = 0; n < t.get_ntor(); ++n) {
        const QUAD q = t.get_i14(n);
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0)
            continue;
        const auto p = terms::variables<12>(f.atom.get(), at, pos);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        const auto e = terms::fourier(f.ff->torsunit, t.get_v1(n), t.get_ph1(n), t.get_v2(n),
                                      t.get_ph2(n), t.get_v3(n), t.get_ph3(n),
                                      terms::dihedral_cos(g));
        terms::add_hessian_rows<12>(f.deriv.get(), at, e);
    }
    return rows_of(*f.deriv);
}

std::vector<double> torsion_rows(BondedFixture& f, int i)
{
    f.deriv->zero_hessian_rows();
    f.torsions->etorsion2(i);
    return rows_of(*f.deriv);
}

// Largest difference over every atom's rows, relative to the largest element.
double worst_difference(BondedFixture& f)
{
    double worst = 0.0, big = 0.0;
    for (int i = 0; i < f.atom->get_natom(); ++i) {
        const std::vector<double> want = reference_rows(f, i);
        const std::vector<double> got = torsion_rows(f, i);
        for (std::size_t k = 0; k < want.size(); ++k) {
            worst = std::max(worst, std::fabs(want[k] - got[k]));
            big = std::max(big, std::fabs(want[k]));
        }
    }
    // Rows that are all zero would prove nothing.
    return big > 0.0 ? worst / big : 1.0;
}

struct Case {
    const char* molecule;
    int field;
};

class TorsionHessian : public testing::TestWithParam<Case> {};

TEST_P(TorsionHessian, SharedBlocksGiveEachAtomsRows)
{
    const Case c = GetParam();
    BondedFixture f;
    f.add(testmol::load_mol(c.molecule));
    f.jiggle(0.06, 5);
    f.generic_parameters(c.field);
    ASSERT_TRUE(f.setup(c.field));
    ASSERT_GT(f.torsions->get_ntor(), 0);
    EXPECT_LT(worst_difference(f), 1e-12);

    // A moved atom: every torsion through it is made again.
    f.atom->set_x(1, f.atom->get_x(1) + 0.05);
    f.atom->set_z(2, f.atom->get_z(2) - 0.04);
    EXPECT_LT(worst_difference(f), 1e-12);

    // A changed constant, as the pi-SCF sets the twofold term of its bonds.
    f.torsions->set_v2(0, f.torsions->get_v2(0) + 1.5);
    EXPECT_LT(worst_difference(f), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Molecules, TorsionHessian,
                         testing::Values(Case{"ethane", ffid::MMFF94},
                                         Case{"n_methylacetamide", ffid::MMFF94},
                                         Case{"cyclohexane", ffid::MM3},
                                         Case{"benzene", ffid::TKF},
                                         Case{"acetone", ffid::OPLSAA}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.molecule) + "_" +
                                    std::to_string(info.param.field);
                         });

}  // namespace
