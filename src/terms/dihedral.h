#pragma once
// The dihedral construction shared by the torsion, stretch-torsion and
// improper-torsion terms: normals t = ba x cb and u = cb x dc and the cosine
// of the angle between them, for plain and differentiation numbers.

#include "terms/termutil.h"

namespace terms {

template <class T>
struct Dihedral {
    V3<T> ba, cb, dc, t, u;
    T rt2, ru2;
    double rtru;  // sqrt(|t|^2 |u|^2), the guard quantity
};

template <class T>
Dihedral<T> dihedral(const V3<T>& a, const V3<T>& b, const V3<T>& c, const V3<T>& d)
{
    Dihedral<T> g;
    g.ba = b - a;
    g.cb = c - b;
    g.dc = d - c;
    g.t = cross(g.ba, g.cb);
    g.u = cross(g.cb, g.dc);
    g.rt2 = dot(g.t, g.t);
    g.ru2 = dot(g.u, g.u);
    g.rtru = std::sqrt(value(g.rt2) * value(g.ru2));
    return g;
}

// cos phi, not clamped.
template <class T>
T dihedral_cos(const Dihedral<T>& g)
{
    using std::sqrt;
    return dot(g.t, g.u) / sqrt(g.rt2 * g.ru2);
}

// The three-term Fourier energy in cos phi.
template <class T>
T fourier(double unit, double v1, int s1, double v2, int s2, double v3, int s3, const T& c)
{
    const T c2 = c * c;
    const double d1 = s1, d2 = s2, d3 = s3;
    return unit * (v1 * (1.0 + d1 * c) + v2 * (1.0 + d2 * (2.0 * c2 - 1.0)) +
                   v3 * (1.0 + d3 * (4.0 * c2 * c - 3.0 * c)));
}

// Positions of four atoms of the store.
inline void positions(const Atom* atom, const int* at, V3<double>* p)
{
    for (int k = 0; k < 4; ++k)
        p[k] = position(atom, at[k]);
}

}  // namespace terms
