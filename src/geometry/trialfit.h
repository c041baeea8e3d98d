#pragma once
// The best-fit rotation of one point set onto another by trial angles: turns
// about the x, y and z axes in shrinking steps, each kept when it lowers the
// misfit.

#include <array>
#include <functional>

namespace trialfit {

// A turn in the plane of coordinates c1 and c2:
// c1' = c1 cos + c2 sin, c2' = c2 cos - c1 sin.
struct Turn {
    int c1, c2;
    double cs, sn;
};

inline std::array<double, 3> turned(std::array<double, 3> p, const Turn& t)
{
    const double u = p[t.c1] * t.cs + p[t.c2] * t.sn;
    const double w = p[t.c2] * t.cs - p[t.c1] * t.sn;
    p[t.c1] = u;
    p[t.c2] = w;
    return p;
}

struct Steps {
    double first;     // the first step (radians)
    double shrink;    // the factor from one step to the next
    double smallest;  // steps below this are not tried
    double misfit;    // the misfit each step starts to beat
};

// With each step: up to five cycles over the axes y (turning x and z), x (z
// and y) and z (y and x); on each axis the angles 0, ±step, ... ±18 steps are
// tried and the one of least `misfit`, when it beats the least so far at this
// step, is made with `turn`. A cycle that turns nothing ends the step.
void search(const Steps& steps, const std::function<double(const Turn&)>& misfit,
            const std::function<void(const Turn&)>& turn);

}  // namespace trialfit
