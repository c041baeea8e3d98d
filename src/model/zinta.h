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

// The index of the `cell`-wide grid cell that holds coordinate v. Far and
// non-finite coordinates share the outermost cells (NaN cell 0), so that the
// index always fits and neighbouring indices never overflow.
inline long long grid_cell(double v, double cell)
{
    constexpr double kLimit = 1.0e12;
    const double c = std::floor(v / cell);
    if (c != c)
        return 0;
    return static_cast<long long>(c < -kLimit ? -kLimit : (c > kLimit ? kLimit : c));
}

// A hash key of a grid cell, computed without signed overflow.
inline unsigned long long grid_key(long long cx, long long cy, long long cz)
{
    return static_cast<unsigned long long>(cx) * 73856093ULL ^
           static_cast<unsigned long long>(cy) * 19349663ULL ^
           static_cast<unsigned long long>(cz) * 83492791ULL;
}
