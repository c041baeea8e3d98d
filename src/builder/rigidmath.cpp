// Davidon's optimally conditioned variable-metric minimiser and Euler angles
// of a rotation.

#include "builder/rigidmath.h"

#include <algorithm>
#include <cmath>

namespace rigidmath {

namespace {

// Sums over the length of a, so b must be at least as long.
double dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// h times y: component i is the sum over j of h[j][i] y[j].
void h_times(const std::vector<std::vector<double>>& h, const std::vector<double>& y,
             std::vector<double>& out)
{
    // The sum is h transposed times y, which turns a step s in the transformed space into a step
    // in the variables. out must already have n elements and must not be y itself, since it is
    // zeroed first.
    const size_t n = y.size();
    std::fill(out.begin(), out.end(), 0.0);
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < n; ++i)
            out[i] += h[j][i] * y[j];
}

// The transformed gradient: component j is the sum over i of h[j][i] g[i].
void transformed(const std::vector<std::vector<double>>& h, const std::vector<double>& g,
                 std::vector<double>& out)
{
    const size_t n = g.size();
    for (size_t j = 0; j < n; ++j) {
        double s = 0.0;
        for (size_t i = 0; i < n; ++i)
            s += h[j][i] * g[i];
        out[j] = s;
    }
}

// Rounding can push a matrix element or quotient just past 1, where asin and acos return NaN.
double clamp1(double v) { return std::max(-1.0, std::min(1.0, v)); }

}  // namespace

// A zero b counts as positive: SIGN(pi, 0) is pi, SIGN(pi, -0.3) is -pi.
double SIGN(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Minimises from xx, which is overwritten with each accepted point. The objective returns the
// value and fills the gradient. With nvar of zero or less, xx and *f stay untouched.
void ocvm(int nvar, std::vector<double>& xx, double* f, double grdmin, const Objective& objective)
{
    if (nvar <= 0)
        return;
    const size_t n = static_cast<size_t>(nvar);
    xx.resize(n);
    // The divisor is the square root of 6, so with 6 variables the convergence test compares the
    // plain gradient norm with grdmin; with 24 the norm may be twice as large.
    const double rms = std::sqrt(double(nvar)) / 2.449489742783178;
    // Shrinks eps until adding it to 1 no longer changes the sum; the tests below use it as an
    // absolute tolerance.
    double eps = 1.0;
    do
        eps /= 1.1;
    while (1.0 + eps != 1.0);
    const double fctmin = -10000000.0;
    const long maxiter = 1000000;
    const double stpmax = 5.0;
    const double hguess = 0.4;

    std::vector<double> x(n), g(n), search(n), s(n), w(n), k(n), k0(n), m(n), nv(n), u(n), p(n),
        q(n), hq(n);
    // The search direction is minus h transposed times h times g, so the starting diagonal of 0.4
    // gives a first step of -0.16 g before any scaling.
    std::vector<std::vector<double>> h(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; ++i)
        h[i][i] = hguess;

    double f0 = objective(xx, g);
    transformed(h, g, k0);
    w = k0;
    long niter = 0;
    bool tried = false;
    double ftrial = f0;

    for (;;) {
        // Convergence.
        if (std::sqrt(dot(g, g)) / rms < grdmin || f0 < fctmin || niter > maxiter) {
            *f = f0;
            return;
        }
        ++niter;
        for (size_t i = 0; i < n; ++i)
            s[i] = -k0[i];
        // The slope along search equals k0 dot s, hence minus the squared length of s. Any scaling
        // of s must scale f0prime equally.
        double f0prime = -dot(s, s);
        double zeta = 2.0;
        if (4.0 * (f0 - fctmin) < -f0prime) {
            const double scale = 4.0 * (f0 - fctmin) / -f0prime;
            for (double& v : s)
                v *= scale;
            f0prime = -4.0 * (f0 - fctmin);
        }
        // Steps along s until one is accepted and h can be updated.
        for (;;) {
            h_times(h, s, search);
            const double sn = std::sqrt(dot(search, search));
            // Caps the move at 5: a search of length 20 is scaled by 0.25, together with s and the
            // slope. zeta drops to 0.5 so that a later continuation shortens the step.
            if (sn > stpmax) {
                const double scale = stpmax / sn;
                for (size_t i = 0; i < n; ++i) {
                    s[i] *= scale;
                    search[i] *= scale;
                }
                f0prime *= scale;
                zeta = 0.5;
            }
            // Repeated halving of an uphill step also ends here, because f0prime shrinks with s.
            if (-f0prime < eps) {
                *f = tried ? ftrial : f0;
                return;
            }
            for (size_t i = 0; i < n; ++i)
                x[i] = xx[i] + search[i];
            const double fv = objective(x, g);
            tried = true;
            ftrial = fv;
            // An uphill trial leaves xx, f0 and k0 alone and retries at half the step; an equal
            // value is accepted.
            if (fv > f0) {
                for (double& v : s)
                    v *= 0.5;
                f0prime *= 0.5;
                zeta = 0.5;
                continue;
            }
            transformed(h, g, k);
            const double fprime = dot(k, s);
            // Change of slope over the step: from -4 to -1 gives 3, a positive curvature.
            const double b0 = fprime - f0prime;
            // m is the step minus the change in transformed gradient, so it vanishes when h
            // already fits the curvature. It needs the old k0, which is replaced next.
            for (size_t i = 0; i < n; ++i)
                m[i] = s[i] + k0[i] - k[i];
            k0 = k;
            xx = x;
            f0 = fv;
            f0prime = fprime;
            // Without positive curvature h cannot be updated, so the search goes on from the new
            // point along the same s, doubled, or halved if the step was cut.
            if (b0 < eps) {
                for (double& v : s)
                    v *= zeta;
                f0prime *= zeta;
                continue;
            }
            // Update of h.
            const double m2 = dot(m, m);
            if (m2 >= eps) {
                const double v = dot(m, s);
                const double micron = v - m2;
                const double mw = dot(m, w);
                // Removes from w its part along m; nv is then the projection of s on what remains,
                // and n2 its squared length.
                for (size_t i = 0; i < n; ++i)
                    u[i] = w[i] - m[i] * (mw / m2);
                const double u2 = dot(u, u);
                double n2 = 0.0;
                if (m2 * u2 >= eps) {
                    const double us = dot(u, s);
                    for (size_t i = 0; i < n; ++i)
                        nv[i] = u[i] * (us / u2);
                    n2 = us * us / u2;
                } else {
                    std::fill(nv.begin(), nv.end(), 0.0);
                }
                double b = n2 + micron * v / m2;
                // Falls back to the part of s perpendicular to m. n2 is again the squared length
                // of nv, and b0 has already passed the eps test.
                if (b < eps) {
                    for (size_t i = 0; i < n; ++i)
                        nv[i] = s[i] - m[i] * (v / m2);
                    n2 = b0 - micron * v / m2;
                    b = b0;
                }
                double gamma, delta;
                if (micron * v < m2 * n2) {
                    const double a = b - micron;
                    const double c = b + v;
                    gamma = std::sqrt((1.0 - micron * v / (m2 * n2)) / (a * b));
                    delta = std::sqrt(c / a);
                    if (c < a)
                        gamma = -gamma;
                } else {
                    gamma = 0.0;
                    delta = std::sqrt(v / micron);
                }
                const double alpha = v + micron * delta + m2 * n2 * gamma;
                for (size_t i = 0; i < n; ++i) {
                    p[i] = m[i] * (delta - n2 * gamma) + nv[i] * (gamma * v);
                    q[i] = m[i] * ((1.0 + n2 * gamma) / alpha) - nv[i] * (gamma * micron / alpha);
                    w[i] = m[i] * (n2 * (1.0 + gamma * micron * v) / alpha) -
                           nv[i] * ((1.0 + delta) * micron * v / alpha);
                }
                // h becomes (I + p q^T) h, and k0 gets the same factor, so it stays h times g
                // without another product. hq must be taken from h before the loop changes it.
                const double qk0 = dot(q, k0);
                for (size_t i = 0; i < n; ++i)
                    k0[i] += p[i] * qk0;
                h_times(h, q, hq);
                for (size_t j = 0; j < n; ++j)
                    for (size_t i = 0; i < n; ++i)
                        h[j][i] += p[j] * hq[i];
                if (n2 <= 0.0)
                    w = k0;
            }
            break;
        }
    }
}

// Angles are in radians. Applied to column vectors, the matrix turns about x by psi, then y by
// theta, then z by phi; phi of 90 degrees alone carries x onto y.
void euler_matrix(double phi, double theta, double psi, double m[3][3])
{
    const double cf = std::cos(phi), sf = std::sin(phi);
    const double ct = std::cos(theta), st = std::sin(theta);
    const double cp = std::cos(psi), sp = std::sin(psi);
    m[0][0] = ct * cf;
    m[0][1] = sp * st * cf - cp * sf;
    m[0][2] = cp * st * cf + sp * sf;
    m[1][0] = ct * sf;
    m[1][1] = sp * st * sf + cp * cf;
    m[1][2] = cp * st * sf - sp * cf;
    m[2][0] = -st;
    m[2][1] = ct * sp;
    m[2][2] = ct * cp;
}

// Recovers angles from a matrix laid out as in euler_matrix. The inverse functions give principal
// values only, so the diagonal is rebuilt afterwards to find the right quadrants.
void roteuler(double a[3][3], double* phi, double* theta, double* psi)
{
    const double eps = 1.0e-8;
    const double pi = 3.14159265;
    *theta = std::asin(clamp1(-a[2][0]));
    const double ctheta = std::cos(*theta);
    const double stheta = -a[2][0];
    // With theta at plus or minus 90 degrees, phi and psi turn about the same line, so phi is set
    // to 0 and psi takes the whole turn.
    if (std::fabs(ctheta) <= eps) {
        *phi = 0.0;
        if (std::fabs(a[0][2]) < eps)
            *psi = std::asin(clamp1(-a[0][1] / a[2][0]));
        else if (std::fabs(a[0][1]) < eps)
            *psi = std::acos(clamp1(-a[0][2] / a[2][0]));
        else
            *psi = std::atan(a[0][1] / a[0][2]);
    } else {
        // atan needs both elements clear of zero; when one vanishes, asin or acos of the other is
        // used.
        if (std::fabs(a[0][0]) < eps)
            *phi = std::asin(clamp1(a[1][0] / ctheta));
        else if (std::fabs(a[1][0]) < eps)
            *phi = std::acos(clamp1(a[0][0] / ctheta));
        else
            *phi = std::atan(a[1][0] / a[0][0]);
        if (std::fabs(a[2][2]) < eps)
            *psi = std::asin(clamp1(a[2][1] / ctheta));
        else if (std::fabs(a[2][1]) < eps)
            *psi = std::acos(clamp1(a[2][2] / ctheta));
        else
            *psi = std::atan(a[2][1] / a[2][2]);
    }
    const double b1 = ctheta * std::cos(*phi);
    const double b2 = std::cos(*psi) * std::cos(*phi) + std::sin(*psi) * stheta * std::sin(*phi);
    const double b3 = ctheta * std::cos(*psi);
    // A wrong phi spoils the first two diagonal elements, theta the first and third, psi the last
    // two. For phi of 150 degrees alone, atan gives -30, m1 and m2 are set, and -30 + 180 restores
    // 150.
    const bool m1 = std::fabs(a[0][0] - b1) > eps;
    const bool m2 = std::fabs(a[1][1] - b2) > eps;
    const bool m3 = std::fabs(a[2][2] - b3) > eps;
    if (m1 && m2)
        *phi = *phi - SIGN(pi, *phi);
    if (m1 && m3)
        *theta = SIGN(pi, *theta) - *theta;
    if (m2 && m3)
        *psi = *psi - SIGN(pi, *psi);
}

}  // namespace rigidmath
