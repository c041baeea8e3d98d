// Wilson out-of-plane bending of MMFF94: the angle between the bond from the
// centre to the out-of-plane atom and the plane of the centre and the two ends.

#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/derivs.h"
#include "terms/termutil.h"

namespace {

using terms::V3;

// The sine of the Wilson angle of entry (ia, ib, ic, id); false when an end
// bond is too short for the entry to count. A planar entry (short
// out-of-plane bond or nearly straight angle) has the constant sine 0.
// The same from the bonds a, c and d from the centre.
template <class T>
bool wilson_sine_of_bonds(const V3<T>& a, const V3<T>& c, const V3<T>& d, T* s)
{
    using std::sqrt;
    using terms::value;
    const T a2 = dot(a, a), c2 = dot(c, c);
    if (!(value(a2) > 0.1 && value(c2) > 0.1))
        return false;
    const T ra = sqrt(a2), rc = sqrt(c2);
    const T cosine = terms::clamp1(dot(a, c) / (ra * rc));
    const double w = 1.0 - value(cosine) * value(cosine);
    const T d2 = dot(d, d);
    if (!(std::sqrt(value(d2)) > 0.1 && std::sqrt(w > 0.0 ? w : 0.0) > 0.1)) {
        *s = T(0.0);
        return true;
    }
    const T sine = sqrt(1.0 - cosine * cosine);
    *s = terms::clamp1(dot(cross(a, c), d) / (ra * rc * sqrt(d2) * sine));
    return true;
}

template <class T>
bool wilson_sine(const V3<T>& pa, const V3<T>& pb, const V3<T>& pc, const V3<T>& pd, T* s)
{
    return wilson_sine_of_bonds(pa - pb, pc - pb, pd - pb, s);
}

template <class T>
T wilson_energy(double copb, double angunit, const T& s, T* chi_deg)
{
    using std::asin;
    *chi_deg = terms::RADIAN * asin(s);
    return copb * angunit * (*chi_deg) * (*chi_deg);
}

bool any_active(const Atom* atom, const int* at)
{
    return atom->get_use(at[0]) || atom->get_use(at[1]) || atom->get_use(at[2]) ||
           atom->get_use(at[3]);
}

}  // namespace

double Angles::term1aa(double rab, double rcross, double terma, double term1xa, double termc,
                       double termss2, double termcrab2)
{
    return rcross / termc - term1xa * terma / termss2 - rab * terma / termcrab2;
}

void Angles::eopbend_wilson()
{
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!any_active(atom, at))
            continue;
        double s = 0.0, chi = 0.0;
        if (!wilson_sine(terms::position(atom, at[0]), terms::position(atom, at[1]),
                         terms::position(atom, at[2]), terms::position(atom, at[3]), &s))
            continue;
        const double e = wilson_energy(copb[i], field->angunit, s, &chi);
        deriv->eopb += e;
        terms::add_atom_energy(atom, at, 4, e);
    }
}

void Angles::eopbend_wilson3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nWilson Out of Plane Bending Terms\n"
            << "      At1       At2       At3       At4         Angle   Oopconst   Eoop\n";
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!any_active(atom, at))
            continue;
        double s = 0.0, chi = 0.0;
        if (!wilson_sine(terms::position(atom, at[0]), terms::position(atom, at[1]),
                         terms::position(atom, at[2]), terms::position(atom, at[3]), &s))
            continue;
        const double e = wilson_energy(copb[i], field->angunit, s, &chi);
        deriv->eopb += e;
        terms::add_atom_energy(atom, at, 4, e);
        if (log.ok())
            log << "OOP: " << terms::atom_field(atom, at[0]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[2])
                << " - " << terms::atom_field(atom, at[3]) << " : " << terms::num8(chi)
                << terms::num8(copb[i]) << " = " << terms::num8(e) << "\n";
    }
}

void Angles::eopbend_wilson1()
{
    // The gradient in closed form, of the same sine as wilson_sine: with a, c
    // and d the bonds from the centre, N = (a x c).d and D = |a| |c| |d| sin(a, c),
    // s = N / D and ds = dN / D - s dln D.
    auto& de = deriv->deopb;
    const double unit = field->angunit;
    const bool all = terms::all_in_use(atom);
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!all && !any_active(atom, at))
            continue;
        const V3<double> pb = terms::position(atom, at[1]);
        const V3<double> a = terms::position(atom, at[0]) - pb;
        const V3<double> c = terms::position(atom, at[2]) - pb;
        const V3<double> d = terms::position(atom, at[3]) - pb;
        const double a2 = dot(a, a), c2 = dot(c, c);
        if (!(a2 > 0.1 && c2 > 0.1))
            continue;
        const double ra = std::sqrt(a2), rc = std::sqrt(c2);
        const double cosine = terms::clamp1(dot(a, c) / (ra * rc));
        const double w = 1.0 - cosine * cosine;
        const double d2 = dot(d, d);
        const double rd = std::sqrt(d2);
        // A planar entry has the constant sine 0: no energy, no gradient.
        if (!(rd > 0.1 && std::sqrt(w > 0.0 ? w : 0.0) > 0.1))
            continue;
        const double sine = std::sqrt(1.0 - cosine * cosine);
        const V3<double> axc = cross(a, c);
        const double den = ra * rc * rd * sine;
        const double raw = dot(axc, d) / den;
        const double s = terms::clamp1(raw);
        double chi = 0.0;
        const double e = wilson_energy(copb[i], unit, s, &chi);
        deriv->eopb += e;
        // At |s| = 1 the sine is held at its limit and the angle has no slope.
        const double ws = (1.0 - s) * (1.0 + s);
        if (!(raw < 1.0 && raw > -1.0) || !(ws > 0.0))
            continue;
        const double dedS = 2.0 * copb[i] * unit * chi * terms::RADIAN / std::sqrt(ws);
        const double ic = cosine / (sine * sine);
        const double rac = 1.0 / (ra * rc);
        const double ds = dedS / den;
        // d ln D with respect to a, c and d.
        const V3<double> la = terms::scale(1.0 / a2, a) -
                              terms::scale(ic, terms::scale(rac, c) - terms::scale(cosine / a2, a));
        const V3<double> lc = terms::scale(1.0 / c2, c) -
                              terms::scale(ic, terms::scale(rac, a) - terms::scale(cosine / c2, c));
        const V3<double> ga = terms::scale(ds, cross(c, d)) - terms::scale(dedS * s, la);
        const V3<double> gc = terms::scale(ds, cross(d, a)) - terms::scale(dedS * s, lc);
        const V3<double> gd = terms::scale(ds, axc) - terms::scale(dedS * s / d2, d);
        const V3<double> g[4] = {ga, terms::scale(-1.0, ga + gc + gd), gc, gd};
        for (int k = 0; k < 4; ++k) {
            de[at[k]][0] += g[k].x;
            de[at[k]][1] += g[k].y;
            de[at[k]][2] += g[k].z;
        }
    }
}

void Angles::eopbend_wilson2(int iatom)
{
    if (wilson_hess.size() != i13.size())
        wilson_hess.assign(i13.size(), {});
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        const int pos = terms::position_in(at, 4, iatom);
        if (pos < 0 || !any_active(atom, at))
            continue;
        // One block per entry, made at the first of its atoms' passes: the
        // energy depends on the atoms through the three bonds from the
        // centre b only, so b at the origin leaves a, c and d as those bonds.
        auto& blk = wilson_hess[i];
        std::array<double, 14> key;
        for (int m = 0; m < 4; ++m) {
            const V3<double> pm = terms::position(atom, at[m]);
            key[3 * m] = pm.x;
            key[3 * m + 1] = pm.y;
            key[3 * m + 2] = pm.z;
        }
        key[12] = copb[i];
        key[13] = field->angunit;
        if (!blk.current(key)) {
            using D = terms::AD<9, true>;
            const V3<double> pb = terms::position(atom, at[1]);
            V3<D> v[3];
            const int others[3] = {at[0], at[2], at[3]};
            for (int m = 0; m < 3; ++m) {
                const V3<double> d = terms::position(atom, others[m]) - pb;
                v[m] = {D::variable(d.x, 3 * m), D::variable(d.y, 3 * m + 1),
                        D::variable(d.z, 3 * m + 2)};
            }
            D s, chi;
            blk.skip = !wilson_sine_of_bonds(v[0], v[1], v[2], &s);
            if (!blk.skip) {
                const D e = wilson_energy(copb[i], field->angunit, s, &chi);
                terms::star_block<3>(e.h.data(), 1, blk.h.data());
            }
        }
        if (!blk.skip)
            terms::add_block_rows<12>(deriv, at, pos, blk.h.data());
    }
}
