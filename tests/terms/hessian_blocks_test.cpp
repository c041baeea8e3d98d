// Hessian rows made once per entry (torsions from their two normals, angles
// and stretch-bends from their two bond vectors) and shared by the entry's
// atoms, against the rows of each atom differentiated directly in the
// entry's coordinates; after a move and after a change of a constant (as the
// pi-SCF makes) the rows follow the new state.

#include <gtest/gtest.h>

#include "model/atom.h"
#include "params/field.h"
#include "support/bonded_fixture.h"
#include "terms/anglegeom.h"
#include "terms/derivs.h"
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
void reference_torsion_rows(BondedFixture& f, int i)
{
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
}

// Ordinary angles (neither linear nor in-plane).
void reference_angle_rows(BondedFixture& f, int i)
{
    const Angles& a = *f.angles;
    for (int k = 0; k < a.get_nang(); ++k) {
        if (a.is_inplane(k) || a.is_linear(k))
            continue;
        const QUAD q = a.get_i13(k);
        const int at[3] = {q.ia, q.ib, q.ic};
        const int pos = terms::position_in(at, 3, i);
        if (pos < 0)
            continue;
        const auto pb = terms::position(f.atom.get(), q.ib);
        const auto n = cross(terms::position(f.atom.get(), q.ic) - pb,
                             terms::position(f.atom.get(), q.ia) - pb);
        if (!(std::sqrt(dot(n, n)) > 0.001))
            continue;
        const auto p = terms::variables<9>(f.atom.get(), at, pos);
        const auto e = terms::bend_energy(f.ff.get(), a.get_acon(k),
                                          terms::angle_between(p[0] - p[1], p[2] - p[1]) -
                                              a.get_anat(k));
        terms::add_hessian_rows<9>(f.deriv.get(), at, e);
    }
}

void reference_strbnd_rows(BondedFixture& f, int i)
{
    using HR = terms::AD<9, true, 3>;
    const Angles& a = *f.angles;
    for (int e = 0; e < a.get_nstrbnd(); ++e) {
        const TRIPLE sb = a.get_isb(e);
        const QUAD q = a.get_i13(sb.ia);
        const int at[3] = {q.ia, q.ib, q.ic};
        const int pos = terms::position_in(at, 3, i);
        if (pos < 0)
            continue;
        const auto pb = terms::position(f.atom.get(), q.ib);
        const auto w = cross(terms::position(f.atom.get(), q.ia) - pb,
                             terms::position(f.atom.get(), q.ic) - pb);
        if (!(std::sqrt(dot(w, w)) > 0.1))
            continue;
        const double k1 = sb.ib < 0 ? 0.0 : a.get_ksb1(e), l1 = sb.ib < 0 ? 0.0 : f.bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : a.get_ksb2(e), l2 = sb.ic < 0 ? 0.0 : f.bonds->get_bl(sb.ic);
        const auto p = terms::variables<9>(f.atom.get(), at, pos);
        const auto u = p[0] - p[1], v = p[2] - p[1];
        const HR r1 = sqrt(dot(u, u)), r2 = sqrt(dot(v, v));
        const HR theta = terms::RADIAN * acos(terms::clamp1(dot(u, v) / (r1 * r2)));
        const HR en = f.ff->stbnunit * (theta - a.get_anat(sb.ia)) *
                      (k1 * (r1 - l1) + k2 * (r2 - l2));
        terms::add_hessian_rows<9>(f.deriv.get(), at, en);
    }
}

// Wilson out-of-plane entries, each atom's rows in the twelve coordinates:
// chi = asin of the sine of the angle between bond b-d and plane a-b-c.
void reference_wilson_rows(BondedFixture& f, int i)
{
    using HR = terms::AD<12, true, 3>;
    const Angles& an = *f.angles;
    for (int k = 0; k < an.get_nang(); ++k) {
        if (an.get_angin(k) != 1)
            continue;
        const QUAD q = an.get_i13(k);
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0)
            continue;
        const auto p = terms::variables<12>(f.atom.get(), at, pos);
        const auto a = p[0] - p[1], c = p[2] - p[1], d = p[3] - p[1];
        const HR a2 = dot(a, a), c2 = dot(c, c);
        if (!(a2.v > 0.1 && c2.v > 0.1))
            continue;
        const HR ra = sqrt(a2), rc = sqrt(c2);
        const HR cosine = terms::clamp1(dot(a, c) / (ra * rc));
        const double w = 1.0 - cosine.v * cosine.v;
        const HR d2 = dot(d, d);
        if (!(std::sqrt(d2.v) > 0.1 && std::sqrt(w > 0.0 ? w : 0.0) > 0.1))
            continue;  // planar: constant sine, no rows
        const HR sine = sqrt(1.0 - cosine * cosine);
        const HR s = terms::clamp1(dot(cross(a, c), d) / (ra * rc * sqrt(d2) * sine));
        const HR chi = terms::RADIAN * asin(s);
        const HR e = an.get_copb(k) * f.ff->angunit * chi * chi;
        terms::add_hessian_rows<12>(f.deriv.get(), at, e);
    }
}

struct Term {
    const char* name;
    void (*reference)(BondedFixture&, int);
    void (*rows)(BondedFixture&, int);
};

const Term kTerms[] = {
    {"torsion", reference_torsion_rows, [](BondedFixture& f, int i) { f.torsions->etorsion2(i); }},
    {"angle", reference_angle_rows, [](BondedFixture& f, int i) { f.angles->eangle2a(i); }},
    {"stretch-bend", reference_strbnd_rows,
     [](BondedFixture& f, int i) { f.angles->estrbnd2(i); }},
    {"wilson", reference_wilson_rows,
     [](BondedFixture& f, int i) { f.angles->eopbend_wilson2(i); }},
};

// Largest difference over every atom's rows, relative to the largest element.
double worst_difference(BondedFixture& f, const Term& t)
{
    double worst = 0.0, big = 0.0;
    for (int i = 0; i < f.atom->get_natom(); ++i) {
        f.deriv->zero_hessian_rows();
        t.reference(f, i);
        const std::vector<double> want = rows_of(*f.deriv);
        f.deriv->zero_hessian_rows();
        t.rows(f, i);
        const std::vector<double> got = rows_of(*f.deriv);
        for (std::size_t k = 0; k < want.size(); ++k) {
            worst = std::max(worst, std::fabs(want[k] - got[k]));
            big = std::max(big, std::fabs(want[k]));
        }
    }
    // Rows that are all zero would prove nothing.
    return big > 0.0 ? worst / big : 1.0;
}

int wilson_entries(BondedFixture& f)
{
    int n = 0;
    for (int k = 0; k < f.angles->get_nang(); ++k)
        n += f.angles->get_angin(k) == 1 ? 1 : 0;
    return n;
}

struct Case {
    const char* molecule;
    int field;
};

class HessianBlocks : public testing::TestWithParam<Case> {};

TEST_P(HessianBlocks, SharedBlocksGiveEachAtomsRows)
{
    const Case c = GetParam();
    BondedFixture f;
    f.add(testmol::load_mol(c.molecule));
    f.jiggle(0.06, 5);
    f.generic_parameters(c.field);
    ASSERT_TRUE(f.setup(c.field));
    ASSERT_GT(f.torsions->get_ntor(), 0);
    ASSERT_GT(f.angles->get_nang(), 0);
    auto used = [&](const Term& t) {
        const std::string name = t.name;
        if (name == "stretch-bend")
            return f.ff->get_use_strbnd() && f.angles->get_nstrbnd() > 0;
        if (name == "wilson")
            return f.ff->get_use_opbend_wilson() && wilson_entries(f) > 0;
        return true;
    };
    for (const Term& t : kTerms) {
        if (!used(t))
            continue;
        SCOPED_TRACE(t.name);
        EXPECT_LT(worst_difference(f, t), 1e-12);
    }

    // A moved atom: every entry through it is made again.
    f.atom->set_x(1, f.atom->get_x(1) + 0.05);
    f.atom->set_z(2, f.atom->get_z(2) - 0.04);
    for (const Term& t : kTerms) {
        if (!used(t))
            continue;
        SCOPED_TRACE(t.name);
        EXPECT_LT(worst_difference(f, t), 1e-12);
    }

    // A changed constant, as the pi-SCF sets the twofold term of its bonds.
    f.torsions->set_v2(0, f.torsions->get_v2(0) + 1.5);
    EXPECT_LT(worst_difference(f, kTerms[0]), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Molecules, HessianBlocks,
                         testing::Values(Case{"ethane", ffid::MMFF94},
                                         Case{"n_methylacetamide", ffid::MMFF94},
                                         Case{"cyclohexane", ffid::MM3},
                                         Case{"acetone", ffid::TKF},
                                         Case{"acetone", ffid::OPLSAA}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.molecule) + "_" +
                                    std::to_string(info.param.field);
                         });

}  // namespace
