// Stretch-bend cross term: the stretch of an angle's two bonds times the
// deviation of the angle from its natural value.

#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/termutil.h"

namespace {

using terms::V3;

// The energy of the bonds u = a - b and v = c - b.
template <class T>
T strbnd_energy_of_bonds(const V3<T>& u, const V3<T>& v, double k1, double l1, double k2,
                         double l2, double anat, double unit, T* theta)
{
    using std::acos;
    using std::sqrt;
    const T r1 = sqrt(dot(u, u)), r2 = sqrt(dot(v, v));
    *theta = terms::RADIAN * acos(terms::clamp1(dot(u, v) / (r1 * r2)));
    const T s = k1 * (r1 - l1) + k2 * (r2 - l2);
    return unit * (*theta - anat) * s;
}

template <class T>
T strbnd_energy(const V3<T>& pa, const V3<T>& pb, const V3<T>& pc, double k1, double l1,
                double k2, double l2, double anat, double unit, T* theta)
{
    return strbnd_energy_of_bonds(pa - pb, pc - pb, k1, l1, k2, l2, anat, unit, theta);
}

}  // namespace

void Angles::estrbnd()
{
    for (int e = 0; e < get_nstrbnd(); ++e) {
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        const int at[3] = {q.ia, q.ib, q.ic};
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]))
            continue;
        const V3<double> pa = terms::position(atom, at[0]), pb = terms::position(atom, at[1]),
                         pc = terms::position(atom, at[2]);
        const V3<double> u = pa - pb, v = pc - pb;
        if (!(std::sqrt(dot(u, u)) * std::sqrt(dot(v, v)) > 0.1))
            continue;
        const double k1 = sb.ib < 0 ? 0.0 : ksb1[e], l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : ksb2[e], l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        double theta = 0.0;
        const double en =
            strbnd_energy(pa, pb, pc, k1, l1, k2, l2, anat[sb.ia], field->stbnunit, &theta);
        deriv->estrbnd += en;
        terms::add_atom_energy(atom, at, 3, en);
    }
}

void Angles::estrbnd3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\n Stretch-Bend Terms\n"
            << "          At1       At2      At3      Angle     Anat   StbnCst1   StbnCst2  Estb\n";
    for (int e = 0; e < get_nstrbnd(); ++e) {
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        const int at[3] = {q.ia, q.ib, q.ic};
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]))
            continue;
        const V3<double> pa = terms::position(atom, at[0]), pb = terms::position(atom, at[1]),
                         pc = terms::position(atom, at[2]);
        const V3<double> u = pa - pb, v = pc - pb;
        if (!(std::sqrt(dot(u, u)) * std::sqrt(dot(v, v)) > 0.1))
            continue;
        const double k1 = sb.ib < 0 ? 0.0 : ksb1[e], l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : ksb2[e], l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        double theta = 0.0;
        const double en =
            strbnd_energy(pa, pb, pc, k1, l1, k2, l2, anat[sb.ia], field->stbnunit, &theta);
        deriv->estrbnd += en;
        terms::add_atom_energy(atom, at, 3, en);
        if (log.ok())
            log << "StrBnd: " << terms::atom_field(atom, at[0]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[2])
                << " : " << terms::num8(theta) << terms::num8(anat[sb.ia]) << terms::num8(ksb1[e])
                << terms::num8(ksb2[e]) << " = " << terms::num8(en) << "\n";
    }
}

void Angles::estrbnd1()
{
    const double unit = field->stbnunit;
    auto& de = deriv->destb;
    for (int e = 0; e < get_nstrbnd(); ++e) {
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        const int at[3] = {q.ia, q.ib, q.ic};
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]))
            continue;
        const V3<double> pa = terms::position(atom, at[0]), pb = terms::position(atom, at[1]),
                         pc = terms::position(atom, at[2]);
        const V3<double> u = pa - pb, v = pc - pb;
        const double r1 = std::sqrt(dot(u, u)), r2 = std::sqrt(dot(v, v));
        if (!(r1 * r2 > 0.1))
            continue;
        const double k1 = sb.ib < 0 ? 0.0 : ksb1[e], l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : ksb2[e], l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        // strbnd_energy's sums on the vectors and lengths above.
        const double d = dot(u, v);
        const double theta = terms::RADIAN * std::acos(terms::clamp1(d / (r1 * r2)));
        const double s_str = k1 * (r1 - l1) + k2 * (r2 - l2);
        const double dd = unit * (theta - anat[sb.ia]);
        deriv->estrbnd += dd * s_str;
        double c2 = d * d / (r1 * r1 * r2 * r2);
        if (c2 >= 1.0)
            c2 = 0.9999;
        const double s = std::sqrt(1.0 - c2);
        const double f = unit * terms::RADIAN * s_str / s;
        const V3<double> ga = terms::scale(dd * k1 / r1, u) -
                              terms::scale(f, terms::scale(1.0 / (r1 * r2), v) -
                                                  terms::scale(d / (r1 * r1 * r1 * r2), u));
        const V3<double> gc = terms::scale(dd * k2 / r2, v) -
                              terms::scale(f, terms::scale(1.0 / (r1 * r2), u) -
                                                  terms::scale(d / (r2 * r2 * r1 * r2), v));
        const double gax[3] = {ga.x, ga.y, ga.z}, gcx[3] = {gc.x, gc.y, gc.z};
        for (int j = 0; j < 3; ++j) {
            de[at[0]][j] += gax[j];
            de[at[2]][j] += gcx[j];
            de[at[1]][j] -= gax[j] + gcx[j];
        }
        deriv->virx += u.x * ga.x + v.x * gc.x;
        deriv->viry += u.y * ga.y + v.y * gc.y;
        deriv->virz += u.z * ga.z + v.z * gc.z;
    }
}

void Angles::estrbnd2(int i)
{
    if (sb_hess.size() != isb.size())
        sb_hess.assign(isb.size(), {});
    for (int e = 0; e < get_nstrbnd(); ++e) {
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        const int at[3] = {q.ia, q.ib, q.ic};
        const int pos = terms::position_in(at, 3, i);
        if (pos < 0)
            continue;
        const double k1 = sb.ib < 0 ? 0.0 : ksb1[e], l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : ksb2[e], l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        // One block per entry, made at the first of its atoms' passes.
        auto& blk = sb_hess[e];
        std::array<double, 15> key;
        for (int m = 0; m < 3; ++m) {
            const V3<double> pm = terms::position(atom, at[m]);
            key[3 * m] = pm.x;
            key[3 * m + 1] = pm.y;
            key[3 * m + 2] = pm.z;
        }
        key[9] = k1;
        key[10] = l1;
        key[11] = k2;
        key[12] = l2;
        key[13] = anat[sb.ia];
        key[14] = field->stbnunit;
        if (!blk.current(key)) {
            const V3<double> u = terms::position(atom, at[0]) - terms::position(atom, at[1]);
            const V3<double> v = terms::position(atom, at[2]) - terms::position(atom, at[1]);
            const V3<double> w = cross(u, v);
            blk.skip = !(std::sqrt(dot(w, w)) > 0.1);
            if (!blk.skip) {
                // The energy depends on the atoms through a - b and c - b only.
                using D = terms::AD<6, true>;
                const auto uv = terms::angle_variables(atom, at);
                D theta;
                const D en = strbnd_energy_of_bonds(uv[0], uv[1], k1, l1, k2, l2, anat[sb.ia],
                                                    field->stbnunit, &theta);
                terms::angle_block(en.h.data(), blk.h.data());
            }
        }
        if (!blk.skip)
            terms::add_block_rows<9>(deriv, at, pos, blk.h.data());
    }
}
