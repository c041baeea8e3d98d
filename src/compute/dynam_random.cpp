// The initial velocities of a dynamics run: Maxwell-Boltzmann speeds in random
// directions, with the inverse error function they are drawn through.

#include "compute/dynam.h"

#include <cmath>

double Dynam::maxwell(double mass, double temper)
{
    const double beta = std::sqrt(mass / (2.0 * boltzmann * temper));
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double x = erfinv(random.next()) / beta;
        s += x * x;
    }
    return std::sqrt(s);
}

void Dynam::ranvec(double* vec)
{
    double x, y, s;
    do {
        x = 2.0 * random.next() - 1.0;
        y = 2.0 * random.next() - 1.0;
        s = x * x + y * y;
    } while (s >= 1.0);
    vec[2] = 1.0 - 2.0 * s;
    const double t = 2.0 * std::sqrt(1.0 - s);
    vec[1] = t * y;
    vec[0] = t * x;
}

double Dynam::erfinv(double y)
{
    static const double a[4] = {0.886226899, -1.645349621, 0.914624893, -0.140543331};
    static const double b[4] = {-2.118377725, 1.442710462, -0.329097515, 0.012229801};
    static const double c[4] = {-1.970840454, -1.624906493, 3.429567803, 1.641345311};
    static const double d[2] = {3.5438892, 1.6370678};
    if (!(y > -1.0 && y < 1.0)) {
        // Outside the domain: the limit of the function (0 for a NaN).
        if (y >= 1.0)
            return HUGE_VAL;
        if (y <= -1.0)
            return -HUGE_VAL;
        return 0.0;
    }
    double x;
    if (std::fabs(y) <= 0.7) {
        const double z = y * y;
        x = y * (((a[3] * z + a[2]) * z + a[1]) * z + a[0]) /
            ((((b[3] * z + b[2]) * z + b[1]) * z + b[0]) * z + 1.0);
    } else if (y > 0.7) {
        const double z = std::sqrt(-std::log((1.0 - y) / 2.0));
        x = (((c[3] * z + c[2]) * z + c[1]) * z + c[0]) / ((d[1] * z + d[0]) * z + 1.0);
    } else {
        const double z = std::sqrt(-std::log((1.0 + y) / 2.0));
        x = -(((c[3] * z + c[2]) * z + c[1]) * z + c[0]) / ((d[1] * z + d[0]) * z + 1.0);
    }
    for (int k = 0; k < 2; ++k)
        x -= (erf(x) - y) / (1.1283791670955126 * std::exp(-x * x));
    return x;
}

double Dynam::erf(double x) { return std::erf(x); }

int Dynam::nint(double w)
{
    // Halves go up above zero and towards zero below it.
    return w >= 0.0 ? static_cast<int>(std::floor(w + 0.5))
                    : -static_cast<int>(std::ceil(-w - 0.5));
}
