#pragma once
// Geometry of the angle-bending term shared by its energy, gradient and
// Hessian routines: the ordinary angle a-b-c and the in-plane angle (the angle
// a-P-c at the foot P of the centre b on the plane through a, c and d), both
// in degrees, for plain numbers and for differentiation numbers.

#include <type_traits>

#include "params/field.h"
#include "terms/termutil.h"

namespace terms {

// The bending energy for a deviation dt in degrees.
template <class T>
T bend_energy(const ForceField* f, double acon, const T& dt)
{
    const T dt2 = dt * dt;
    return f->angunit * acon * dt2 *
           (1.0 + f->cang * dt + f->qang * dt2 + f->pang * dt2 * dt + f->sang * dt2 * dt2);
}

// The MMFF94 linear bend 143.9325 ka (1 + cos theta) for the cosine of the
// angle (143.9325 kcal/mol per mdyn A).
template <class T>
T linear_bend_energy(double acon, const T& cosine)
{
    return 143.9325 * acon * (1.0 + cosine);
}

// The cosine of the angle between u and v, limited to [-1, 1].
template <class T>
T cosine_between(const V3<T>& u, const V3<T>& v)
{
    using std::sqrt;
    return clamp1(dot(u, v) / sqrt(dot(u, u) * dot(v, v)));
}

// The angle between u and v in degrees (cosine limited to [-1, 1]).
template <class T>
T angle_between(const V3<T>& u, const V3<T>& v)
{
    using std::acos;
    using std::sqrt;
    const T c = clamp1(dot(u, v) / sqrt(dot(u, u) * dot(v, v)));
    return RADIAN * acos(c);
}

// The cosine of the angle between u and v without a limit: the linear bend
// K (1 + cos theta) is smooth through 180 degrees, and a limit there would
// take away its curvature.
template <class T>
T plain_cosine(const V3<T>& u, const V3<T>& v)
{
    using std::sqrt;
    return dot(u, v) / sqrt(dot(u, u) * dot(v, v));
}

// The bending energy of the angle between u and v for the constant acon and
// the natural angle anat (degrees), with derivatives that stay right up to and
// at 180 degrees. Beyond 135 degrees the angle is taken from its sine,
// 180 - asin(|u x v| / |u| |v|), which keeps its precision where the arc
// cosine loses half the digits. When the sine squared s falls below 1e-12
// (within 6e-5 degrees of straight) the energy is taken as
// E(180) + E''(180) d^2 / 2 with d^2 = s, the square of the deviation from
// straight in radians: smooth, and exact in value and curvature for a natural
// angle of 180 degrees. For a smaller natural angle a straight angle is the
// tip of a cone of the energy, whose slope has no direction; that slope is
// left out.
//
// The tests on the cosine's sign and on s take the plain values of the
// products and sums (those of the differentiation numbers, a quotient as the
// product with the inverse), so that the numbers with derivatives are made
// only where they are used; |u|^2 |v|^2 serves the arc cosine and s alike.
template <class T>
T bend_energy_between(const ForceField* f, double acon, double anat, const V3<T>& u, const V3<T>& v)
{
    using std::acos;
    using std::asin;
    using std::sqrt;
    const T uv = dot(u, u) * dot(v, v);
    const V3<double> uu{value(u.x), value(u.y), value(u.z)}, vv{value(v.x), value(v.y), value(v.z)};
    const V3<double> nn = cross(uu, vv);
    double s0;
    if constexpr (std::is_same_v<T, double>)
        s0 = dot(nn, nn) / uv;
    else
        s0 = dot(nn, nn) * (1.0 / value(uv));
    if (!(dot(uu, vv) < 0.0) || s0 > 0.5)
        return bend_energy(f, acon, RADIAN * acos(clamp1(dot(u, v) / sqrt(uv))) - anat);
    const V3<T> n = cross(u, v);
    const T s = dot(n, n) / uv;
    if (value(s) > 1e-12)
        return bend_energy(f, acon, 180.0 - RADIAN * asin(sqrt(s)) - anat);
    using D = AD<1, true>;
    const D e = bend_energy(f, acon, D::variable(180.0 - anat, 0));
    return e.v + 0.5 * e.h[0] * RADIAN * RADIAN * s;
}

template <class T>
struct InPlane {
    V3<T> ap, cp;  // from the projected point P to a and to c
    T rt2;         // squared normal of the plane a, c, d
};

template <class T>
InPlane<T> inplane(const V3<T>& a, const V3<T>& b, const V3<T>& c, const V3<T>& d)
{
    const V3<T> ad = a - d, bd = b - d, cd = c - d;
    const V3<T> t = cross(ad, cd);
    InPlane<T> r;
    r.rt2 = dot(t, t);
    const T delta = -dot(t, bd) / r.rt2;
    const V3<T> p = b + scale(delta, t);
    r.ap = a - p;
    r.cp = c - p;
    return r;
}

}  // namespace terms
