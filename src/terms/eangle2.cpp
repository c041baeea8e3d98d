// Hessian rows of the angle-bending term: ordinary angles and restraints
// exactly, in-plane angles by forward differences of their gradient.

#include <cmath>

#include "model/atom.h"
#include "model/fix.h"
#include "terms/anglegeom.h"
#include "terms/angles.h"
#include "terms/derivs.h"

namespace {

using HR = terms::AD<9, true, 3>;
using terms::V3;

// |cb x ab| of the angle a-b-c.
double normal_length(const Atom* atom, int a, int b, int c)
{
    // The two arm lengths times the sine of the angle, hence zero for a straight or folded angle
    // and for an arm of no length.
    const V3<double> pb = terms::position(atom, b);
    const V3<double> p = cross(terms::position(atom, c) - pb, terms::position(atom, a) - pb);
    return std::sqrt(dot(p, p));
}

// The angle a-b-c with the Hessian rows of the atom at position pos.
HR angle_of(const Atom* atom, const int* at, int pos)
{
    // Nine variables for three atoms; pos, from 0 to 2, picks the atom whose three coordinates get
    // second derivatives against all nine.
    const auto p = terms::variables<9>(atom, at, pos);
    return terms::angle_between(p[0] - p[1], p[2] - p[1]);
}

}  // namespace

// Adds to the Hessian rows of iatom and resets none of them. The in-plane part uses dea as
// scratch, so a gradient stored there is lost for the atoms of those entries.
void Angles::eangle2(int iatom)
{
    eangle2a(iatom);
    const double eps = 0.0000001;
    auto& dea = deriv->dea;
    Derivs::Rows* rows[3] = {&deriv->hessx, &deriv->hessy, &deriv->hessz};
    for (int k = 0; k < get_nang(); ++k) {
        if (!is_inplane(k))
            continue;
        const QUAD q = i13[k];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        // The fourth atom counts too: it is not an end of the angle, but moving it changes the
        // projection.
        if (terms::position_in(at, 4, iatom) < 0)
            continue;
        eangle2b(k);
        // The unmoved gradient of the entry's four atoms.
        Derivs::Row g0[4];
        for (int m = 0; m < 4; ++m)
            g0[m] = dea[at[m]];
        for (int c = 0; c < 3; ++c) {
            const double saved = c == 0 ? atom->get_x(iatom) : (c == 1 ? atom->get_y(iatom) : atom->get_z(iatom));
            auto set = [&](double v) {
                if (c == 0)
                    atom->set_x(iatom, v);
                else if (c == 1)
                    atom->set_y(iatom, v);
                else
                    atom->set_z(iatom, v);
            };
            set(saved + eps);
            // The gradient is taken at the moved position, and the coordinate is put back before
            // the differences are read from dea.
            eangle2b(k);
            set(saved);
            for (int j = 0; j < 3; ++j)
                for (int m = 0; m < 4; ++m)
                    (*rows[c])[at[m]][j] += (dea[at[m]][j] - g0[m][j]) / eps;
        }
    }
    if (fixed && fixed->get_nfix_angle() > 0)
        eangle2a_fixed(iatom);
}

void Angles::eangle2a(int iatom)
{
    for (int k = 0; k < get_nang(); ++k) {
        if (is_inplane(k))
            continue;
        const QUAD q = i13[k];
        const int at[3] = {q.ia, q.ib, q.ic};
        const int pos = terms::position_in(at, 3, iatom);
        if (pos < 0)
            continue;
        // The linear bend is differentiated through the cosine without forming the angle, so the
        // rows stay finite at 180 degrees.
        if (is_linear(k)) {
            const auto p = terms::variables<9>(atom, at, pos);
            const HR e = terms::linear_bend_energy(acon[k], terms::plain_cosine(p[0] - p[1], p[2] - p[1]));
            terms::add_hessian_rows<9>(deriv, at, e);
            continue;
        }
        // One block per angle, made at the first of its atoms' passes.
        if (ang_hess.size() != i13.size())
            ang_hess.assign(i13.size(), {});
        auto& blk = ang_hess[k];
        // Nine coordinates, then the force constant and the natural angle. A change in one of them
        // makes the block out of date, so a moved atom cannot pick up old curvature.
        std::array<double, 11> key;
        for (int m = 0; m < 3; ++m) {
            const V3<double> pm = terms::position(atom, at[m]);
            key[3 * m] = pm.x;
            key[3 * m + 1] = pm.y;
            key[3 * m + 2] = pm.z;
        }
        key[9] = acon[k];
        key[10] = anat[k];
        // The block covers all three atoms, so passes for the other two reuse it, along with its
        // skip flag, while the key still matches.
        if (!blk.current(key)) {
            const auto uv = terms::angle_variables(atom, at);
            // Arms of the energy routine's length only; straight and
            // near-straight angles keep their curvature.
            blk.skip = !(dot(uv[0], uv[0]).v > 0.01 && dot(uv[1], uv[1]).v > 0.01);
            // A skipped block's h is neither filled here nor read below. The limit of 0.01 is on
            // squared lengths, so it means arms of 0.1.
            if (!blk.skip) {
                const auto e = terms::bend_energy_between(field, acon[k], anat[k], uv[0], uv[1]);
                terms::angle_block(e.h.data(), blk.h.data());
            }
        }
        if (!blk.skip)
            terms::add_block_rows<9>(deriv, at, pos, blk.h.data());
    }
}

// Writes the gradient of in-plane entry k alone into the dea rows of its four atoms, for eangle2
// to difference.
void Angles::eangle2b(int k)
{
    using G = terms::AD<12, false>;
    const QUAD q = i13[k];
    const int at[4] = {q.ia, q.ib, q.ic, q.id};
    auto& dea = deriv->dea;
    // Cleared before the geometry tests, so that an early return leaves zeros and not the rows of
    // an earlier call.
    for (int s : at)
        dea[s] = Derivs::Row{0.0, 0.0, 0.0};
    const auto p = terms::variables<12, false>(atom, at);
    const terms::InPlane<G> g = terms::inplane(p[0], p[1], p[2], p[3]);
    if (!(g.rt2.v > 0.0))
        return;
    const V3<double> cp{g.cp.x.v, g.cp.y.v, g.cp.z.v}, ap{g.ap.x.v, g.ap.y.v, g.ap.z.v};
    const V3<double> m = cross(cp, ap);
    // The derivative of the angle divides by this normal's length. For projected arms of 1.5 the
    // limit is reached about 0.025 degrees from straight.
    if (!(std::sqrt(dot(m, m)) > 0.001))
        return;
    const G e = terms::bend_energy(field, acon[k], terms::angle_between(g.ap, g.cp) - anat[k]);
    terms::add_gradient(dea, at, e);
}

void Angles::eangle2a_fixed(int iatom)
{
    for (int r = 0; r < fixed->get_nfix_angle(); ++r) {
        int a = -1, b = -1, c = -1;
        double target = 0.0, fcon = 0.0;
        fixed->get_fixed_angle(r, a, b, c, target, fcon);
        const int at[3] = {a, b, c};
        const int pos = terms::position_in(at, 3, iatom);
        if (pos < 0)
            continue;
        // A straight or folded restraint adds no rows, because the angle has no finite derivative
        // there.
        if (!(normal_length(atom, a, b, c) > 0.0))
            continue;
        // Subtracting the constant target leaves the derivatives alone. Squaring dt below then
        // yields both parts of the curvature, the product of first derivatives and dt times the
        // second derivative.
        const HR dt = angle_of(atom, at, pos) - target;
        const HR e = fcon * field->angunit * dt * dt;
        terms::add_hessian_rows<9>(deriv, at, e);
    }
}
