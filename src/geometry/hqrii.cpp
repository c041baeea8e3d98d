/*
 * Finds eigenvalues and eigenvectors of real symmetric matrices by three independent routes. hqrii
 * handles order 2 or 3 in one call, working on 1-based local arrays so that index 0 stays unused.
 * tred2 and tqli form a pair: tred2 must run first, and its d, e and transformed matrix are what
 * tqli takes in and turns into the result. jacobi works directly on a full 3 x 3 matrix and needs
 * neither. All three routes overwrite the matrix they are given and test their input for NaN and
 * infinity first, since a NaN makes the convergence comparisons meaningless.
 */
#include "geometry/hqrii.h"

#include "model/zinta.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// QR sweeps allowed per eigenvalue before hqrii gives up.
constexpr int kMaxSweeps = 100;
// QL iterations allowed per eigenvalue in tqli.
constexpr int kMaxQL = 30;

// An n of zero or less counts as finite, because the loop then finds nothing to reject.
bool all_finite(const double* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i]))
            return false;
    return true;
}

}  // namespace

// Works in four stages: reduction to tridiagonal delta (diagonal) and beta (off-diagonal), shifted
// QR on the copies E and f, inverse iteration on the untouched delta and beta, and the
// back-transformation with the reflectors left in a. A false return can come after a has been
// overwritten.
bool hqrii(double* a, int n, int m, double* e, std::array<double, 3>* v)
{
    // The upper limit on n keeps every index inside the fixed local arrays and the three
    // components of a row of v; m is the number of eigenvectors wanted.
    if (n < 2 || n > 3 || m < 1 || m > n)
        return false;
    const int np = n * (n + 1) / 2;
    if (!all_finite(a, np))
        return false;
    // 1-based packed access, i >= j.
    auto A = [a](int i, int j) -> double& {
        // Either index order reaches the single stored element: A(3, 2) and A(2, 3) both give
        // a[4].
        if (i < j)
            std::swap(i, j);
        return a[i * (i - 1) / 2 + j - 1];
    };
    double delta[4] = {0, 0, 0, 0}, beta[4] = {0, 0, 0, 0};
    if (n > 2) {
        for (int k = 1; k <= n - 2; ++k) {
            delta[k] = A(k, k);
            double sigma = 0.0;
            for (int j = k + 1; j <= n; ++j)
                sigma += A(j, k) * A(j, k);
            sigma = std::sqrt(sigma);
            // Taking the sign of the leading element makes the sum below an addition of like
            // signs, so nothing cancels. For a column (3, 4), sigma is 5, beta becomes -5, the
            // reflector u is (8, 4) and h is 40, half of u.u.
            const double s = SIGN(sigma, A(k + 1, k));
            beta[k] = -s;
            A(k + 1, k) += s;
            const double h = A(k + 1, k) * s;
            if (std::fabs(h) >= 1e-30) {
                double p[4] = {0, 0, 0, 0};
                // Applies the reflection from both sides as a rank-two update: p = A u / h, q = kk
                // u - p, and then q u^T + u q^T is added to the lower triangle. p and q must be
                // complete before any element changes.
                for (int i = k + 1; i <= n; ++i) {
                    double sum = 0.0;
                    for (int j = k + 1; j <= n; ++j)
                        sum += A(i, j) * A(j, k);
                    p[i] = sum / h;
                }
                double kk = 0.0;
                for (int i = k + 1; i <= n; ++i)
                    kk += p[i] * A(i, k);
                kk = 0.5 * kk / h;
                double q[4] = {0, 0, 0, 0};
                for (int j = k + 1; j <= n; ++j)
                    q[j] = kk * A(j, k) - p[j];
                for (int j = k + 1; j <= n; ++j)
                    for (int i = k + 1; i <= j; ++i)
                        A(j, i) += q[i] * A(j, k) + q[j] * A(i, k);
            }
            // The diagonal element is already saved in delta, so its place keeps h for the
            // back-transformation, next to the reflector below it.
            A(k, k) = h;
        }
    }
    delta[n - 1] = A(n - 1, n - 1);
    delta[n] = A(n, n);
    beta[n - 1] = A(n, n - 1);
    beta[n] = 0.0;

    double g = std::fabs(delta[1]) + std::fabs(beta[1]);
    for (int i = 1; i <= n - 1; ++i)
        g = std::max(g, std::fabs(delta[i + 1]) + std::fabs(beta[i]) + std::fabs(beta[i + 1]));
    const double del = 1e-8 * g;
    double E[4], f[4];
    for (int i = 1; i <= n; ++i) {
        E[i] = delta[i];
        f[i] = beta[i];
    }
    // For a matrix this close to zero the relative limit has no use, and the diagonal is taken as
    // it stands.
    if (std::fabs(del) >= 1e-30) {
        int k = n;
        int sweeps = 0;
        while (k >= 2) {
            // l moves up to the start of the unreduced block that ends at k. When l stays at k,
            // the off-diagonal above E[k] is negligible, so E[k] is finished and the sweep count
            // starts afresh for the next one.
            int l = k;
            while (l > 1 && std::fabs(f[l - 1]) >= del)
                --l;
            if (l == k) {
                --k;
                sweeps = 0;
                continue;
            }
            if (++sweeps > kMaxSweeps)
                return false;
            // The shift z is the eigenvalue of the trailing 2 x 2 block nearer to E[k]. With E[k -
            // 1] = 1, E[k] = 7 and f[k - 1] = 4, w is 4, r is 3 and z is 9; the other eigenvalue
            // is -1.
            double w = 0.5 * (E[k - 1] + E[k]);
            double r = E[k] - w;
            const double z = w + SIGN(std::sqrt(f[k - 1] * f[k - 1] + r * r), r);
            double ee = E[l] - z;
            E[l] = ee;
            double ff = f[l];
            r = std::sqrt(ee * ee + ff * ff);
            int j = l;
            double c = 1.0, s = 0.0;
            // One QR sweep over l .. k: each turn rotates rows j and j + 1, with ee and ff
            // carrying the partly transformed elements on to the next turn. The shift is added
            // back as each diagonal element is stored.
            for (;;) {
                c = E[j] / r;
                s = f[j] / r;
                w = E[j + 1] - z;
                E[j] = (ff * c + w * s) * s + ee + z;
                E[j + 1] = c * w - s * ff;
                ++j;
                if (j >= k)
                    break;
                r = std::sqrt(f[j] * f[j] + E[j] * E[j]);
                f[j - 1] = s * r;
                ee = E[j] * c;
                ff = f[j] * c;
            }
            f[k - 1] = E[k] * s;
            E[k] = E[k] * c + z;
            // A NaN must be caught here: it would fail the >= del test above and pass for a
            // negligible off-diagonal, ending the iteration as if it had converged.
            if (!std::isfinite(E[k]) || !std::isfinite(f[k - 1]))
                return false;
        }
        // The grouping of close eigenvalues further down relies on this ascending order.
        std::sort(E + 1, E + n + 1);
    }
    for (int i = 1; i <= n; ++i)
        e[i - 1] = E[i];

    double rn = 0.0;
    int group = 1;
    for (int i = 1; i <= m; ++i) {
        double vv[4];
        for (int j = 1; j <= n; ++j) {
            // Start values come from a fixed sequence, so results are repeatable: 0.618e-8,
            // 0.236e-8, 0.854e-8 and so on. rn is not reset between eigenvectors, which gives each
            // its own start.
            rn += 0.6180339887485e-8;
            if (rn >= 1e-8)
                rn -= 1e-8;
            vv[j] = rn;
        }
        double D[5] = {0, 0, 0, 0, 0}, U[5] = {0, 0, 0, 0, 0}, V[5] = {0, 0, 0, 0, 0},
               L[5] = {0, 0, 0, 0, 0};
        for (int j = 1; j <= n; ++j) {
            D[j] = delta[j] - E[i];
            U[j] = beta[j];
        }
        // Factorises T - E[i] by Gaussian elimination with row exchanges. D, U and V are the
        // diagonal and the two superdiagonals of the upper factor, L the multipliers. The matrix
        // is nearly singular by design, so tiny pivots are replaced by del.
        for (int j = 1; j <= n - 1; ++j) {
            if (std::fabs(D[j]) >= std::fabs(beta[j])) {
                if (std::fabs(D[j]) < 1e-30)
                    D[j] = del;
                L[j] = -beta[j] / D[j];
            } else {
                L[j] = -D[j] / beta[j];
                D[j] = beta[j];
                std::swap(D[j + 1], U[j]);
                V[j] = U[j + 1];
                // A nonzero V[j] also records that rows j and j + 1 were exchanged; the forward
                // step below tests it to repeat the exchange on the vector, so it must not stay
                // zero here.
                if (std::fabs(V[j]) < 1e-30)
                    V[j] = del;
                U[j + 1] = 0.0;
            }
            U[j + 1] += L[j] * V[j];
            D[j + 1] += L[j] * U[j];
        }
        if (std::fabs(D[n]) < 1e-30)
            D[n] = del;
        // Inverse iteration. The first pass only substitutes back, taking the start vector as
        // already eliminated; later passes do the forward step too.
        for (int pass = 1; pass <= 5; ++pass) {
            if (pass > 1)
                for (int j = 1; j <= n - 1; ++j) {
                    if (std::fabs(V[j]) >= 1e-30)
                        std::swap(vv[j], vv[j + 1]);
                    vv[j + 1] += L[j] * vv[j];
                }
            vv[n] = vv[n] / D[n];
            vv[n - 1] = (vv[n - 1] - U[n - 1] * vv[n]) / D[n - 1];
            for (int k = n - 2; k >= 1; --k)
                vv[k] = (vv[k] - U[k] * vv[k + 1] - V[k] * vv[k + 2]) / D[k];
            double vn = 0.0;
            for (int j = 1; j <= n; ++j)
                vn = std::max(vn, std::fabs(vv[j]));
            vn = std::max(vn, 1e-20);
            for (int j = 1; j <= n; ++j)
                vv[j] *= 1e-5 / vn;
            // The vector enters these passes with a largest element of 1e-5, so vn above 1 means
            // growth by more than 1e5, the sign that it has settled on the eigenvector.
            if (pass > 1 && vn > 1.0)
                break;
        }
        // Turns the vector of the tridiagonal matrix into one of the original by applying the
        // stored reflectors, last one first.
        if (n > 2)
            for (int k = n - 2; k >= 1; --k) {
                const double h = A(k, k);
                if (std::fabs(h) > 1e-30) {
                    double t = 0.0;
                    for (int j = k + 1; j <= n; ++j)
                        t += A(j, k) * vv[j];
                    t = -t / h;
                    for (int j = k + 1; j <= n; ++j)
                        vv[j] += t * A(j, k);
                }
            }
        // Inverse iteration alone does not keep vectors of close eigenvalues orthogonal, so each
        // is cleared of the earlier ones from group on. For eigenvalues 1.00, 1.03 and 1.06 the
        // second is cleared of the first, the third of the second only.
        while (group < i && std::fabs(E[group] - E[i]) >= 0.05)
            ++group;
        for (int k = group; k <= i - 1; ++k) {
            double dot = 0.0;
            for (int j = 1; j <= n; ++j)
                dot += v[k - 1][j - 1] * vv[j];
            for (int j = 1; j <= n; ++j)
                vv[j] -= dot * v[k - 1][j - 1];
        }
        // The tiny start value keeps the division defined for a zero vector and is negligible
        // beside elements of about 1e-5.
        double norm = 1e-24;
        for (int j = 1; j <= n; ++j)
            norm += vv[j] * vv[j];
        norm = std::sqrt(norm);
        for (int j = 0; j < 3; ++j)
            v[i - 1][j] = j < n ? vv[j + 1] / norm : 0.0;
    }
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(e[i]))
            return false;
    return true;
}

// Reduces from the last row upwards, reading only the lower triangle, and then builds the
// transformation from the first row downwards. Each row of a must hold at least n elements; d and
// e are enlarged when too short.
bool tred2(std::vector<std::vector<double>>& a, int n, std::vector<double>& d,
           std::vector<double>& e)
{
    if (n <= 0)
        return true;
    if (static_cast<int>(d.size()) < n)
        d.resize(n);
    if (static_cast<int>(e.size()) < n)
        e.resize(n);
    for (int i = 0; i < n; ++i)
        if (!all_finite(a[i].data(), n))
            return false;
    for (int i = n - 1; i > 0; --i) {
        const int l = i - 1;
        double h = 0.0;
        std::vector<double>& ai = a[i];
        if (l > 0) {
            double scale = 0.0;
            for (int k = 0; k <= l; ++k)
                scale += std::fabs(ai[k]);
            if (std::fabs(scale) < 0.001) {
                e[i] = ai[l];
            } else {
                // Scaling guards the squares against overflow and underflow. For a row (3, 4) the
                // scale is 7, g is -5/7 and e[i] is -5; the reflector is (3/7, 9/7) and h is
                // 45/49.
                for (int k = 0; k <= l; ++k) {
                    ai[k] /= scale;
                    h += ai[k] * ai[k];
                }
                double f = ai[l];
                double g = f > 0.0 ? -std::sqrt(h) : std::sqrt(h);
                e[i] = scale * g;
                h -= f * g;
                ai[l] = f - g;
                f = 0.0;
                for (int j = 0; j <= l; ++j) {
                    std::vector<double>& aj = a[j];
                    // Column i of the upper triangle is free for u / h, since the reduction does
                    // not read it.
                    aj[i] = ai[j] / h;
                    g = 0.0;
                    for (int k = 0; k <= j; ++k)
                        g += aj[k] * ai[k];
                    for (int k = j + 1; k <= l; ++k)
                        g += a[k][j] * ai[k];
                    e[j] = g / h;
                    f += e[j] * ai[j];
                }
                const double hh = f / (h + h);
                // e[0 .. l] serves as workspace until later steps store their final values there.
                // Row j needs e only up to j, so correcting e[j] and updating the row can share
                // one loop.
                for (int j = 0; j <= l; ++j) {
                    f = ai[j];
                    e[j] = g = e[j] - hh * f;
                    std::vector<double>& aj = a[j];
                    for (int k = 0; k <= j; ++k)
                        aj[k] -= (f * e[k] + g * ai[k]);
                }
            }
        } else {
            e[i] = ai[l];
        }
        // d[i] lends its place to h until the accumulation; zero marks a step without a reflector.
        d[i] = h;
    }
    d[0] = 0.0;
    e[0] = 0.0;
    // Accumulate the transformation. Row i of a (left of the diagonal) holds
    // the Householder vector of step i; a[k][i] (k < i) holds it divided by h.
    std::vector<double> gcol;
    for (int i = 0; i < n; ++i) {
        std::vector<double>& ai = a[i];
        if (d[i] != 0.0) {
            // g_j = sum_k a[i][k] a[k][j]; computed row by row of a.
            gcol.assign(i, 0.0);
            for (int k = 0; k < i; ++k) {
                const double aik = ai[k];
                const std::vector<double>& ak = a[k];
                for (int j = 0; j < i; ++j)
                    gcol[j] += aik * ak[j];
            }
            // a[k][j] -= g_j a[k][i]
            for (int k = 0; k < i; ++k) {
                std::vector<double>& ak = a[k];
                const double aki = ak[i];
                for (int j = 0; j < i; ++j)
                    ak[j] -= gcol[j] * aki;
            }
        }
        // Only now does d[i] receive the diagonal. Setting row and column i to those of the unit
        // matrix makes the leading block the transformation that the next step expects.
        d[i] = ai[i];
        ai[i] = 1.0;
        for (int j = 0; j < i; ++j)
            a[j][i] = ai[j] = 0.0;
    }
    return true;
}

// QL iteration with implicit shifts; the rotations are applied to z as well, so z must enter as
// tred2 left it, or as the unit matrix for a matrix that is already tridiagonal.
bool tqli(std::vector<double>& d, std::vector<double>& e, int n,
          std::vector<std::vector<double>>& z)
{
    if (n <= 0)
        return true;
    if (!all_finite(d.data(), n) || !all_finite(e.data(), n))
        return false;
    // tred2 stores the element linking i - 1 and i in e[i]; the loops below want it in e[i - 1].
    for (int i = 1; i < n; ++i)
        e[i - 1] = e[i];
    e[n - 1] = 0.0;
    // The rotations run over columns of z: work on its transpose, whose rows
    // are the columns, and copy it back at the end.
    std::vector<std::vector<double>> zt(n, std::vector<double>(n));
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            zt[i][k] = z[k][i];
    bool ok = true;
    for (int l = 0; l < n && ok; ++l) {
        int iter = 0;
        for (;;) {
            int m = l;
            for (; m < n - 1; ++m) {
                const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                // An off-diagonal is negligible when adding it to its diagonal neighbours no
                // longer changes their rounded sum. m ends the block that starts at l.
                if (std::fabs(e[m]) + dd == dd)
                    break;
            }
            if (m == l)
                break;
            if (iter++ == kMaxQL) {
                ok = false;
                break;
            }
            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = std::sqrt(g * g + 1.0);
            g = d[m] - d[l] + e[l] / (g + SIGN(r, g));
            double s = 1.0, c = 1.0, p = 0.0;
            int i = m - 1;
            bool underflow = false;
            for (; i >= l; --i) {
                double f = s * e[i];
                const double b = c * e[i];
                if (f == 0.0 && g == 0.0) {
                    // The matrix has split here.
                    d[i + 1] -= p;
                    e[m] = 0.0;
                    underflow = true;
                    break;
                }
                // Dividing by the larger of f and g keeps the ratio within 1. For f = 4 and g = 3,
                // c starts as 0.75, r is 1.25, the new off-diagonal is 5, and s and c end as 0.8
                // and 0.6.
                if (std::fabs(f) >= std::fabs(g)) {
                    c = g / f;
                    r = std::sqrt(c * c + 1.0);
                    e[i + 1] = f * r;
                    s = 1.0 / r;
                    c *= s;
                } else {
                    s = f / g;
                    r = std::sqrt(s * s + 1.0);
                    e[i + 1] = g * r;
                    c = 1.0 / r;
                    s *= c;
                }
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                double* z1 = zt[i + 1].data();
                double* z0 = zt[i].data();
                for (int k = 0; k < n; ++k) {
                    const double t = z1[k];
                    z1[k] = s * z0[k] + c * t;
                    z0[k] = c * z0[k] - s * t;
                }
            }
            if (underflow)
                continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0.0;
            if (!std::isfinite(d[l])) {
                ok = false;
                break;
            }
        }
    }
    if (ok) {
        // Selection sort into decreasing order; the rows of zt move with their values to keep the
        // pairs together.
        for (int i = 0; i < n - 1; ++i) {
            int k = i;
            double p = d[i];
            for (int j = i + 1; j < n; ++j)
                if (d[j] >= p) {
                    k = j;
                    p = d[j];
                }
            if (k != i) {
                d[k] = d[i];
                d[i] = p;
                std::swap(zt[i], zt[k]);
            }
        }
    }
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            z[k][i] = zt[i][k];
    return ok;
}

// Each rotation zeroes one off-diagonal element and is applied to the rows of v too. The outputs
// are initialised before the input test so that an early return leaves them defined.
JacobiResult jacobi(double a[3][3], double d[3], double v[3][3], const JacobiOptions& options)
{
    JacobiResult result;
    double b[3], z[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
        b[i] = d[i] = a[i][i];
        z[i] = 0.0;
    }
    for (int i = 0; i < 3; ++i)
        if (!all_finite(a[i], 3))
            return result;
    static const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 1; sweep <= options.maxSweeps; ++sweep) {
        const double sm = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sm == 0.0 || sm < options.tolerance) {
            result.converged = true;
            break;
        }
        // In the first three sweeps only elements above this limit are rotated, 0.02 for a sum of
        // 0.9, so the work goes to the large ones first.
        const double tresh = sweep < 4 ? 0.2 * sm / 9.0 : 0.0;
        for (const auto& pq : pairs) {
            const int ip = pq[0], iq = pq[1];
            const double g = 100.0 * std::fabs(a[ip][iq]);
            if (sweep > 4 && std::fabs(d[ip]) + g == std::fabs(d[ip]) &&
                std::fabs(d[iq]) + g == std::fabs(d[iq])) {
                a[ip][iq] = a[iq][ip] = 0.0;
            } else if (std::fabs(a[ip][iq]) > tresh) {
                double hh = d[iq] - d[ip];
                double t;
                if (std::fabs(hh) + g == std::fabs(hh)) {
                    t = a[ip][iq] / hh;
                } else {
                    const double theta = 0.5 * hh / a[ip][iq];
                    // The smaller root of t^2 + 2 theta t - 1 = 0, a turn of at most 45 degrees.
                    // For diagonal 1 and 4 with off-diagonal 2, theta is 0.75, t is 0.5 and the
                    // diagonal becomes 0 and 5.
                    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                    if (theta < 0.0)
                        t = -t;
                }
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double s = t * c;
                const double tau = s / (1.0 + c);
                hh = t * a[ip][iq];
                z[ip] -= hh;
                z[iq] += hh;
                d[ip] -= hh;
                d[iq] += hh;
                a[ip][iq] = a[iq][ip] = 0.0;
                for (int r = 0; r < 3; ++r) {
                    if (r == ip || r == iq)
                        continue;
                    const double arp = a[r][ip], arq = a[r][iq];
                    // Equal to c * arp - s * arq, written as a correction to the old value to
                    // limit rounding error; tau is s / (1 + c).
                    a[r][ip] = a[ip][r] = arp - s * (arq + arp * tau);
                    a[r][iq] = a[iq][r] = arq + s * (arp - arq * tau);
                }
                for (int j = 0; j < 3; ++j) {
                    const double vp = v[ip][j], vq = v[iq][j];
                    v[ip][j] = vp - s * (vq + vp * tau);
                    v[iq][j] = vq + s * (vp - vq * tau);
                }
                ++result.rotations;
            }
        }
        // Adding a sweep's summed changes to b in one go keeps rounding errors from building up in
        // d.
        for (int i = 0; i < 3; ++i) {
            b[i] += z[i];
            d[i] = b[i];
            z[i] = 0.0;
        }
    }
    if (!options.ascending)
        return result;
    // Ascending order, the eigenvector rows with their values.
    for (int i = 0; i < 2; ++i) {
        int kmin = i;
        for (int j = i + 1; j < 3; ++j)
            if (d[j] < d[kmin])
                kmin = j;
        if (kmin != i) {
            std::swap(d[i], d[kmin]);
            for (int j = 0; j < 3; ++j)
                std::swap(v[i][j], v[kmin][j]);
        }
    }
    return result;
}
