/*
 * Evaluates the closed-form integrals that a pi calculation combines into its core matrix. The
 * Ohno formula is the shared base: it fills the off-diagonal of gamma, and bond_beta uses it again
 * for a repulsion at twice the bond length. hetero_beta then rescales the carbon value for other
 * elements. Nothing is kept between calls.
 */
#include "pisystem/integrals.h"

#include "pisystem/pisetup.h"

#include <cmath>

namespace pisys {

double ohno(double r2, double gbar)
{
    // The gbar term bounds the integral at short range: r2 = 0 gives gbar back for a positive
    // gbar, and r2 = 9 with gbar = 0.25 gives 1 / sqrt(9 + 16) = 0.2.
    if (gbar != 0.0)
        return 1.0 / std::sqrt(r2 + 1.0 / (gbar * gbar));
    return r2 > 0.0 ? 1.0 / std::sqrt(r2) : 0.0;
}

void repulsion(const Atom* atom, const std::vector<int>& atoms, const std::vector<double>& emz,
               Matrix& gamma)
{
    const int n = static_cast<int>(atoms.size());
    for (int i = 0; i < n; ++i)
        gamma[i][i] = emz[i];
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const double r = distance(atom, atoms[i], atoms[j]);
            const double g = ohno(r * r / kBohr2, 0.5 * (emz[i] + emz[j]));
            gamma[i][j] = gamma[j][i] = g;
        }
    }
}

BondBeta bond_beta(double r, double gii, double gkk, double g12)
{
    const double ebe = 129.37, aeth = 2.309, ble = 1.338;
    const double ebb = 117.58, abnz = 2.142, blb = 1.397;
    const double g11 = 0.5 * (gii + gkk);
    const double g14 = ohno(4.0 * r * r / kBohr2, g11);
    // Both curves peak where their exponent is zero: at r = 1.338, x = 0 and eebond = 129.37 /
    // 627.51 = 0.206 hartree.
    const double x = aeth * (ble - r), y = abnz * (blb - r);
    const double eebond = ebe * (2.0 * std::exp(x) - std::exp(2.0 * x)) / kHartreeKcal;
    const double bebond = ebb * (2.0 * std::exp(y) - std::exp(2.0 * y)) / kHartreeKcal;
    BondBeta b;
    b.beta_cc = 0.4166666666666667 * g12 + 1.5 * (bebond - eebond) - 0.375 * g11 - g14 / 24.0;
    b.esb = 0.5 * (3.3333333333333335 * b.beta_cc + bebond + eebond + 0.75 * g11 -
                   13.0 * g12 / 18.0 - g14 / 36.0);
    return b;
}

double hetero_beta(double beta_cc, int za, int zb, double r, double wa, double qa, double wb,
                   double qb)
{
    if (za == 6 && zb == 6)
        return beta_cc;
    const double scc = overlap(6, 6, r);
    if (scc == 0.0)
        return 0.0;
    auto scaled = [](int z, double w, double q) {
        if (q == 1.0)
            return w;
        if (z == 7)
            return 0.595 * w;
        if (z == 8)
            return 0.525 * w;
        if (z == 16)
            return 0.89 * w;
        return w;
    };
    const double ia = scaled(za, wa, qa), ib = scaled(zb, wb, qb);
    return beta_cc * overlap(za, zb, r) / scc * (ia + ib) / (2.0 * kCIonize);
}

}  // namespace pisys
