#pragma once
// Small plain records of atom indices shared by every subsystem, and the
// numeric helpers that go with them.

#include <cmath>

struct PAIR {
    int ia, ib;
};

struct TRIPLE {
    int ia, ib, ic;
};

struct tripleF {
    double ia, ib, ic;
};

struct QUAD {
    int ia, ib, ic, id;
};

struct STEREO {
    int ia, ib, ic, id, stereo;
};

struct PENTAD {
    int ia, ib, ic, id, ie;
};

// One bond of the store's bond list: ia1 < ia2, ibo the order (1, 2, 3, 9).
struct BondList {
    int ia1, ia2, ibo;
};

// Magnitude of a with the sign of b; -0.0 and NaN count as not negative.
inline double SIGN(double a, double b)
{
    return b < 0.0 ? -std::fabs(a) : std::fabs(a);
}

inline double MAX(const double& a, const double& b) { return b > a ? b : a; }
inline double MIN(const double& a, const double& b) { return b < a ? b : a; }

template <typename T>
inline const T& MAX(const T& a, const T& b) { return a < b ? b : a; }

template <typename T>
inline const T& MIN(const T& a, const T& b) { return b < a ? b : a; }
