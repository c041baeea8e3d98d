/*
 * Supplies the numerical groundwork of the pi calculations: a Jacobi eigenvalue solver with a
 * variant that starts from known vectors, overlap integrals between Slater p orbitals, and the
 * geometry of pi planes. overlap takes exponents from a table and calls slater, which combines the
 * auxiliary integrals of aset and bset with a polynomial built by cjkm and polyp. On the geometric
 * side find_piplane picks three atoms per pi atom, and rotate brings a bond and its plane atoms
 * into a common frame. The functions share constant tables and no changing state, so results pass
 * through arguments alone.
 */
#include "pisystem/pimath.h"

#include "model/atom.h"
#include "model/units.h"

#include <cmath>

namespace pisys {

// A negative order is treated as 0 and gives an empty matrix.
Matrix zeros(int n)
{
    const auto m = static_cast<std::size_t>(n > 0 ? n : 0);
    return Matrix(m, std::vector<double>(m, 0.0));
}

// ---------------------------------------------------------------- diagonaliser

bool diag(int n, const Matrix& a, Matrix& vecs, std::vector<double>& eig, double finalDivisor,
          bool rows)
{
    // An empty problem counts as solved and clears both outputs.
    if (n <= 0) {
        vecs.clear();
        eig.clear();
        return true;
    }
    const std::size_t N = static_cast<std::size_t>(n);
    // A kept symmetric in one row-major block; the rotation matrix S kept as
    // its transpose (row k of St is column k of S), so that both updates run
    // along contiguous rows.
    std::vector<double> A(N * N), St(N * N, 0.0);
    // One NaN or infinite element is enough to suppress all rotations, since it would spread
    // through the whole matrix.
    bool finite = true;
    for (std::size_t i = 0; i < N; ++i) {
        St[i * N + i] = 1.0;
        for (std::size_t j = 0; j < N; ++j) {
            A[i * N + j] = a[i][j];
            if (!std::isfinite(A[i * N + j]))
                finite = false;
        }
    }
    double v = 0.0;
    if (finite) {
        // v is the root of the summed squares of the off-diagonal elements, the scale for the
        // thresholds below.
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j < N; ++j)
                if (i != j)
                    v += A[i * N + j] * A[i * N + j];
        v = std::sqrt(v);
    }
    // Already diagonal (order 1 included) or not finite: nothing to rotate.
    if (finite && v > 0.0 && n > 1) {
        // The final threshold is relative to the initial off-diagonal norm, so scaling the matrix
        // does not change the number of stages.
        const double vfinal = v / finalDivisor;
        double t = v;
        // Each stage needs few sweeps; the cap only guards against a threshold
        // that rounding keeps from being met.
        int sweeps = 0;
        const int maxSweeps = 10000;
        bool done = false;
        while (!done && sweeps < maxSweeps) {
            // Large elements go first: each stage lowers the threshold by the factor n. With n = 4
            // and a divisor of 1e9 it takes 15 stages, as 4 to the 15th is about 1.07e9. An order
            // of 1 would never lower t, hence the test for n > 1 above.
            t /= n;
            for (;;) {
                // Rotating one pair can raise elements treated earlier, so sweeps repeat at the
                // same threshold until one passes without a rotation.
                bool rotated = false;
                for (std::size_t m = 1; m < N; ++m) {
                    double* Rm = &A[m * N];
                    for (std::size_t l = 0; l < m; ++l) {
                        double* Rl = &A[l * N];
                        const double alm0 = Rl[m];
                        // The separate test for zero matters if t has underflowed to 0: with equal
                        // diagonal elements lambda and mu would both vanish and omega would be 0 /
                        // 0.
                        if (std::fabs(alm0) < t || alm0 == 0.0)
                            continue;
                        rotated = true;
                        const double lambda = -alm0;
                        // Finds the angle that makes element (l, m) vanish, through half-angle
                        // formulas that keep it within 45 degrees. For the matrix with rows (0, 1)
                        // and (1, 0), mu = 0 and omega = -1, so s = -0.7071 and c = 0.7071; the
                        // diagonal becomes 1 and -1. The max calls keep rounding from sending a
                        // negative number to sqrt.
                        const double mu = 0.5 * (Rl[l] - Rm[m]);
                        double omega = lambda / std::sqrt(lambda * lambda + mu * mu);
                        if (mu < 0.0)
                            omega = -omega;
                        const double s =
                            omega / std::sqrt(2.0 * (1.0 + std::sqrt(std::max(0.0, 1.0 - omega * omega))));
                        const double c = std::sqrt(std::max(0.0, 1.0 - s * s));
                        // Columns l and m of the symmetric matrix are its rows.
                        for (std::size_t i = 0; i < N; ++i) {
                            const double x = Rl[i], y = Rm[i];
                            Rl[i] = x * c - y * s;
                            Rm[i] = x * s + y * c;
                        }
                        // St gets the same rotation, so its rows stay orthonormal and end as the
                        // eigenvectors.
                        double* Sl = &St[l * N];
                        double* Sm = &St[m * N];
                        for (std::size_t i = 0; i < N; ++i) {
                            const double x = Sl[i], y = Sm[i];
                            Sl[i] = x * c - y * s;
                            Sm[i] = x * s + y * c;
                        }
                        // Rl[m] now holds the rotated A[m][l], Rm[l] the rotated A[l][m].
                        const double all = Rl[l], aml = Rl[m], alm = Rm[l], amm = Rm[m];
                        // The loop above rotated from one side. The second side changes nothing
                        // but the 2 by 2 block where l and m cross; for the other elements,
                        // copying the rows into the columns is enough.
                        Rl[l] = all * c - aml * s;
                        Rm[m] = amm * c + alm * s;
                        const double off = alm * c - amm * s;
                        Rl[m] = Rm[l] = off;
                        for (std::size_t i = 0; i < N; ++i) {
                            A[i * N + l] = Rl[i];
                            A[i * N + m] = Rm[i];
                        }
                    }
                }
                ++sweeps;
                // A quiet sweep ends the stage, and ends the whole run once the threshold is down
                // to vfinal.
                if (!rotated) {
                    if (t <= vfinal)
                        done = true;
                    break;
                }
                if (sweeps >= maxSweeps)
                    break;
            }
        }
    }
    // Fallback for non-finite input: St is still the identity, so the caller gets unit vectors and
    // the diagonal itself, with bad diagonal entries set to 0.
    if (!finite) {
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j < N; ++j)
                A[i * N + j] = (i == j && std::isfinite(a[i][i])) ? a[i][i] : 0.0;
    }

    // Counting sort into ascending order; equal values keep their order.
    eig.assign(N, 0.0);
    vecs = zeros(n);
    for (std::size_t i = 0; i < N; ++i) {
        const double ai = A[i * N + i];
        // r counts the values that belong after this one. For 3, 1, 3 the ranks are 1, 2, 0 and
        // the positions 1, 0, 2, so ties still get separate places.
        int r = 0;
        for (std::size_t k = 0; k < N; ++k) {
            const double ak = A[k * N + k];
            if (k > i && ak >= ai)
                ++r;
            else if (k < i && ak > ai)
                ++r;
        }
        const int pos = n - (r + 1);
        eig[pos] = ai;
        for (std::size_t k = 0; k < N; ++k) {
            // With rows set, vector pos is a row of vecs; otherwise it is a column.
            if (rows)
                vecs[pos][k] = St[i * N + k];
            else
                vecs[k][pos] = St[i * N + k];
        }
    }
    // Reports whether the input was finite, not how the sweeps ended.
    return finite;
}

// Expresses a in the basis of the guess vectors, diagonalises that nearly diagonal matrix, and
// turns the result back. The guess must be orthonormal, or the eigenvalues are not those of a. A
// guess of the wrong size falls back to a plain diag.
bool diag_from(int n, const Matrix& a, const Matrix& guess, Matrix& vecs, std::vector<double>& eig,
               double finalDivisor, bool rows)
{
    if (n <= 1 || static_cast<int>(guess.size()) != n ||
        static_cast<int>(guess[0].size()) != n)
        return diag(n, a, vecs, eig, finalDivisor, rows);
    const std::size_t N = static_cast<std::size_t>(n);
    // G: row k is guess vector k.
    std::vector<double> G(N * N);
    // Copying the guess first allows vecs to be the same object, since vecs is cleared further
    // down.
    for (std::size_t k = 0; k < N; ++k)
        for (std::size_t i = 0; i < N; ++i)
            G[k * N + i] = rows ? guess[k][i] : guess[i][k];
    // T = G a (row k: a applied to vector k), B = T G^T.
    std::vector<double> T(N * N, 0.0);
    for (std::size_t k = 0; k < N; ++k)
        for (std::size_t j = 0; j < N; ++j) {
            const double g = G[k * N + j];
            if (g == 0.0)
                continue;
            // Row j stands in for column j, which relies on a being symmetric.
            const std::vector<double>& aj = a[j];
            double* tk = &T[k * N];
            for (std::size_t i = 0; i < N; ++i)
                tk[i] += g * aj[i];
        }
    Matrix B = zeros(n);
    // One triangle is computed and mirrored, so that B is exactly symmetric, as diag expects.
    for (std::size_t k = 0; k < N; ++k)
        for (std::size_t l = k; l < N; ++l) {
            double s = 0.0;
            const double* tk = &T[k * N];
            const double* gl = &G[l * N];
            for (std::size_t i = 0; i < N; ++i)
                s += tk[i] * gl[i];
            B[k][l] = B[l][k] = s;
        }
    Matrix W;
    // The divisor now applies to the off-diagonal norm of B, so a better guess also gives a
    // tighter absolute threshold. For non-finite input W holds unit vectors, and the guess comes
    // back merely reordered.
    const bool ok = diag(n, B, W, eig, finalDivisor, true);
    // Eigenvector j = sum over k of W[j][k] G[k].
    vecs = zeros(n);
    for (std::size_t j = 0; j < N; ++j)
        for (std::size_t k = 0; k < N; ++k) {
            const double w = W[j][k];
            if (w == 0.0)
                continue;
            const double* gk = &G[k * N];
            for (std::size_t i = 0; i < N; ++i) {
                if (rows)
                    vecs[j][i] += w * gk[i];
                else
                    vecs[i][j] += w * gk[i];
            }
        }
    return ok;
}

// ---------------------------------------------------------------- overlaps

namespace {

// Indexed by atomic number; entry 0 is a placeholder.
const double kExponent[19] = {0.0,   1.0,   1.7,   0.65, 0.975, 1.3,   1.625, 1.95,  2.275, 2.6,
                              2.925, 0.733, 0.95,  1.167, 1.383, 1.6,  1.817, 2.033, 2.25};

// Factorials from 0! to 14!, which bounds the arguments of binom and the quantum numbers slater
// may use.
const double kFact[15] = {1.0,         1.0,          2.0,           6.0,
                          24.0,        120.0,        720.0,         5040.0,
                          40320.0,     362880.0,     3628800.0,     39916800.0,
                          479001600.0, 6227020800.0, 87178291200.0};

// Gives 0 for k outside 0 to n; n itself must not exceed 14.
double binom(int n, int k)
{
    if (k < 0 || k > n)
        return 0.0;
    return kFact[n] / (kFact[k] * kFact[n - k]);
}

// Limit on the terms of a polynomial; arrays indexed from 1 need one element more.
constexpr int kPolyCap = 200;

}  // namespace

// 0.0 marks an element without an exponent, which overlap turns into a zero overlap.
double slater_exponent(int z) { return (z >= 1 && z <= 18) ? kExponent[z] : 0.0; }

// Fills a[k + 1] with the integral of x^k exp(-alpha x) from 1 to infinity, for k = 0 to n, by
// upward recurrence. alpha must be positive and a needs n + 2 elements. For alpha = 1, a[1] =
// 0.3679 and a[2] = 0.3679 + 0.3679 = 0.7358.
void aset(double alpha, int n, double* a)
{
    const double e = std::exp(-alpha);
    a[1] = e / alpha;
    for (int k = 1; k <= n; ++k)
        a[k + 1] = (k * a[k] + e) / alpha;
}

double bmax(double beta, int n, double tol)
{
    // B_n = sum over i with n + i even of 2 (-beta)^i / (i! (n + i + 1)).
    int i = n % 2;
    // i starts at the parity of n and grows by 2, so the sign is the same for all terms. For n = 2
    // and beta = 0 the first term is 1/3 and the sum 2/3.
    double term = std::pow(beta, i) / (kFact[i] * (n + i + 1));
    const double sign = (i % 2) ? -1.0 : 1.0;
    double sum = 0.0;
    for (int guard = 0; guard < 200; ++guard) {
        sum += 2.0 * sign * term;
        if (std::fabs(term) < tol)
            break;
        // Derives the next term from the present one, which avoids factorials beyond the table.
        term *= beta * beta * (n + i + 1) / ((i + 1.0) * (i + 2.0) * (n + i + 3));
        i += 2;
    }
    return sum;
}

// Fills b[k + 1] with the integral of x^k exp(-beta x) from -1 to 1, for k = 0 to n; beta may have
// either sign.
void bset(double beta, int n, double* b, double tol)
{
    // Near zero the recurrences would divide by beta or cancel, so the limit is used: 2 / (k + 1)
    // for even k and 0 for odd k.
    if (std::fabs(beta) < 1e-6) {
        for (int k = 0; k <= n; ++k)
            b[k + 1] = (k % 2 == 0) ? 2.0 / (k + 1) : 0.0;
        return;
    }
    const double ep = std::exp(beta), em = std::exp(-beta);
    // Upward recurrence divides by beta at each step and magnifies rounding errors when beta is
    // small against n. For n = 4 it is used above 4 / 2.3 = 1.74.
    if (std::fabs(beta) > n / 2.3) {
        b[1] = (ep - em) / beta;
        for (int k = 1; k <= n; ++k) {
            const double sg = (k % 2) ? -1.0 : 1.0;
            b[k + 1] = (k * b[k] + sg * ep - em) / beta;
        }
        return;
    }
    // Otherwise the highest order comes from its series and the lower ones follow downward, where
    // errors shrink.
    b[n + 1] = bmax(beta, n, tol);
    for (int k = n; k >= 1; --k) {
        const double sg = (k % 2) ? -1.0 : 1.0;
        b[k] = (beta * b[k + 1] + em - sg * ep) / k;
    }
}

// Coefficient of x^j y^(k+m-j) in (x + y)^k (x - y)^m. For k = m = 1 and j = 0, 1, 2 it gives -1,
// 0, 1, that is x^2 - y^2. The sign test compares with 0 because m - j can be negative and its
// remainder then is -1.
double cjkm(int j, int k, int m)
{
    double sum = 0.0;
    const int lo = std::max(0, j - m), hi = std::min(k, j);
    for (int i = lo; i <= hi; ++i)
        sum += ((i % 2) ? -1.0 : 1.0) * binom(k, i) * binom(m, j - i);
    return ((m - j) % 2 != 0 ? -1.0 : 1.0) * sum;
}

// Multiplies a polynomial of *max terms by a factor of n terms, in place. c, ia and ib count from
// 1, the factor arrays from 0, and like terms are not merged. A product that reaches kPolyCap
// terms leaves everything unchanged.
void polyp(double* c, int* ia, int* ib, int* max, const double* d, const int* iaa,
           const int* ibb, int n)
{
    const int m = *max;
    if (m * n >= kPolyCap)
        return;
    // The block for u = 0 overwrites the source terms and therefore has to come last.
    for (int u = n - 1; u >= 0; --u) {
        for (int t = 1; t <= m; ++t) {
            const int idx = t + u * m;
            c[idx] = d[u] * c[t];
            ia[idx] = ia[t] + iaa[u];
            ib[idx] = ib[t] + ibb[u];
        }
    }
    *max = m * n;
}

// Overlap of two p orbitals in elliptic coordinates x and y, where the distances to the centres
// are R(x + y)/2 and R(x - y)/2. s[0] receives the sigma part and s[1] the pi part, while s[2]
// stays 0. la and lb are ignored, as the angular factors are fixed for p orbitals.
void slater(int na, int la, double za, int nb, int lb, double zb, double rdist, double* s)
{
    (void)la;
    (void)lb;
    // Cleared first, so an early return means zero overlap. The limit na + nb <= 6 keeps 2 * na
    // within the factorial table.
    s[0] = s[1] = s[2] = 0.0;
    if (rdist < 1e-6 || na < 1 || nb < 1 || na + nb > 6)
        return;
    // Squares of the radial normalisation constants; the root is taken of their product at the
    // end.
    const double ana = std::pow(2.0 * za, 2 * na + 1) / kFact[2 * na];
    const double anb = std::pow(2.0 * zb, 2 * nb + 1) / kFact[2 * nb];
    const double p = 0.5 * (za + zb) * rdist;
    // Equal exponents give pt = 0, which bset handles in its first branch.
    const double pt = 0.5 * (za - zb) * rdist;
    // The base polynomial reaches power na + nb - 2 and the angular factors add 2, so integrals up
    // to order na + nb are needed.
    const int nab = na + nb;
    double A[16] = {0.0}, B[16] = {0.0};
    aset(p, nab, A);
    bset(pt, nab, B);

    double c0[kPolyCap + 1], c[kPolyCap + 1];
    int ia0[kPolyCap + 1], ib0[kPolyCap + 1], ia[kPolyCap + 1], ib[kPolyCap + 1];
    // Base polynomial (x + y)^(na-1) (x - y)^(nb-1), one term per power of x. For na = nb = 2 its
    // three terms are -y^2, 0 and x^2.
    const int k = na - 1, m = nb - 1;
    const int nterm = k + m + 1;
    for (int j = 1; j <= nterm; ++j) {
        c0[j] = cjkm(j - 1, k, m);
        ia0[j] = j - 1;
        ib0[j] = k + m + 1 - j;
    }
    // polyp works in place, so each component starts again from the stored base polynomial.
    auto reset = [&](int* max) {
        for (int j = 1; j <= nterm; ++j) {
            c[j] = c0[j];
            ia[j] = ia0[j];
            ib[j] = ib0[j];
        }
        *max = nterm;
    };
    // The double integral splits into one over x and one over y, so each term is a product of an A
    // and a B value. Vanishing coefficients are skipped.
    auto sum = [&](int max) {
        double r = 0.0;
        for (int t = 1; t <= max; ++t) {
            if (std::fabs(c[t]) < 1e-8)
                continue;
            r += c[t] * A[ia[t] + 1] * B[ib[t] + 1];
        }
        return r;
    };
    // sqrt(3/2) and sqrt(3)/2, the angular normalisation of the sigma and pi components, applied
    // once for each centre.
    const double th10 = 1.224745, th11 = 0.8660254;

    int max = 0;
    reset(&max);
    {
        // Multiplies by (1 + xy) and then by (-1 + xy), the cosine factors of both centres.
        const double d1[2] = {1.0, 1.0};
        const int a1[2] = {0, 1}, b1[2] = {0, 1};
        polyp(c, ia, ib, &max, d1, a1, b1, 2);
        const double d2[2] = {-1.0, 1.0};
        polyp(c, ia, ib, &max, d2, a1, b1, 2);
        s[0] = sum(max) * th10 * th10;
    }
    reset(&max);
    {
        // The four terms of (x^2 - 1)(1 - y^2), the product of the sine factors.
        const double d[4] = {-1.0, 1.0, 1.0, -1.0};
        const int a[4] = {0, 2, 0, 2}, b[4] = {0, 0, 2, 2};
        polyp(c, ia, ib, &max, d, a, b, 4);
        s[1] = sum(max) * th11 * th11;
    }
    // The power of R/2 collects na - 1 and nb - 1 from the radial parts and 3 from the volume
    // element.
    const double f = std::sqrt(ana * anb) * std::pow(0.5 * rdist, na + nb + 1);
    s[0] *= f;
    s[1] *= f;
    s[2] *= f;
}

// Pi overlap of two parallel p orbitals. The distance is converted to bohr to match the exponents;
// an element without an exponent, or a distance that is not positive or is NaN, gives 0.
double overlap(int ita, int itb, double rang)
{
    const double za = slater_exponent(ita), zb = slater_exponent(itb);
    if (za <= 0.0 || zb <= 0.0 || !(rang > 0.0))
        return 0.0;
    double s[3];
    slater(principal_number(ita), 1, za, principal_number(itb), 1, zb, rang / BOHR_IN_ANGSTROM, s);
    return s[1];
}

// ---------------------------------------------------------------- geometry

namespace {

// The attached atoms of a (ordinary bonds and lone pairs), in slot order.
std::vector<int> attached(const Atom* atom, int a)
{
    std::vector<int> r;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = atom->get_iat(a, s);
        if (j >= 0 && atom->get_bo(a, s) != 9)
            r.push_back(j);
    }
    return r;
}

}  // namespace

// Chooses for each pi atom the three atoms whose plane its p orbital stands on. An atom that fits
// no case keeps the triple of zeros, which names atom 0 three times and spans no plane.
void find_piplane(const Atom* atom, const std::vector<std::vector<int>>& fragments,
                  std::vector<std::array<int, 3>>& piperp)
{
    const int natom = atom->get_natom();
    piperp.assign(static_cast<std::size_t>(natom), {0, 0, 0});
    auto pi3 = [&](int x) {
        return (atom->get_flags(x) & atomflag::PI) && atom->count_attachments(x) == 3;
    };
    for (const auto& frag : fragments) {
        for (int a : frag) {
            const std::vector<int> nb = attached(atom, a);
            const int n = static_cast<int>(nb.size());
            const int z = atom->get_atomnum(a);
            std::array<int, 3>& e = piperp[a];
            // With three neighbours, the plane goes through them and the atom itself is left out.
            if (n == 3) {
                e = {nb[0], nb[1], nb[2]};
            } else if (n == 2 && z != 6) {
                e = {a, nb[0], nb[1]};
            } else if (n == 4) {
                // Takes the first two neighbours with a positive atomic number; hydrogens count as
                // well.
                std::vector<int> heavy;
                for (int j : nb)
                    if (atom->get_atomnum(j) > 0 && heavy.size() < 2)
                        heavy.push_back(j);
                if (heavy.size() == 2)
                    e = {a, heavy[0], heavy[1]};
            } else if (n == 1 && z == 8) {
                // A terminal oxygen borrows a plane from the atom it is bonded to, using that
                // atom's first other neighbour.
                const int b = nb[0];
                const std::vector<int> bn = attached(atom, b);
                int c = -1;
                for (int j : bn)
                    if (j != a) {
                        c = j;
                        break;
                    }
                if (c >= 0)
                    e = {a, b, c};
            } else if (n == 1 && z == 7) {
                // A terminal nitrogen may lie on a straight line with its partner b, so the plane
                // comes from a trigonal pi neighbour c of b and a further neighbour d of c.
                // Without both, the triple stays unset.
                const int b = nb[0];
                int c = -1;
                for (int j : attached(atom, b))
                    if (j != a && pi3(j)) {
                        c = j;
                        break;
                    }
                int d = -1;
                if (c >= 0)
                    for (int j : attached(atom, c))
                        if (j != b) {
                            d = j;
                            break;
                        }
                if (c >= 0 && d >= 0)
                    e = {b, c, d};
            } else if (n == 2 && z == 6) {
                // For a linear carbon b should be the end away from the triple bond, so another
                // linear carbon or a terminal nitrogen in the first slot is passed over.
                int b = nb[0];
                const int zb = atom->get_atomnum(b), cb = atom->count_attachments(b);
                if ((zb == 6 && cb == 2) || (zb == 7 && cb == 1))
                    b = nb[1];
                int c = -1;
                for (int j : nb)
                    if (j != a && j != b && pi3(j)) {
                        c = j;
                        break;
                    }
                if (c < 0)
                    for (int j : attached(atom, b))
                        if (j != a && j != b && pi3(j)) {
                            c = j;
                            break;
                        }
                // A terminal sp carbon (b its hydrogen): the centre beyond
                // the other end of its triple bond, and a neighbour of that
                // centre off the straight chain.
                const int other = b == nb[0] ? nb[1] : nb[0];
                const bool across = c < 0;
                if (across)
                    for (int j : attached(atom, other))
                        if (j != a && pi3(j)) {
                            c = j;
                            break;
                        }
                // a and b share a line with the chain, so the third atom has to be a neighbour of
                // c that lies off it.
                int d = -1;
                if (c >= 0)
                    for (int j : attached(atom, c))
                        if (j != a && j != b && !(across && j == other)) {
                            d = j;
                            break;
                        }
                if (d >= 0)
                    e = {a, b, d};
            }
        }
    }
}

// Shifts list[0] to the origin and turns list[1] onto the positive x axis, carrying the other six
// atoms along. list must hold eight valid atom indices.
void rotate(const Atom* atom, const int* list, double* xr, double* yr, double* zr)
{
    const double x0 = atom->get_x(list[0]), y0 = atom->get_y(list[0]), z0 = atom->get_z(list[0]);
    for (int i = 0; i < 8; ++i) {
        xr[i] = atom->get_x(list[i]) - x0;
        yr[i] = atom->get_y(list[i]) - y0;
        zr[i] = atom->get_z(list[i]) - z0;
    }
    // Copied because the loop overwrites entry 1 while later entries still need the old values.
    const double x1 = xr[1], y1 = yr[1];
    const double d = std::sqrt(x1 * x1 + y1 * y1);
    // Turns about z until atom 1 has y = 0: from (3, 4, 0) it goes to (5, 0, 0). A bond already
    // along z skips this, as d would be near zero.
    if (d > 0.001) {
        for (int i = 0; i < 8; ++i) {
            const double x = xr[i], y = yr[i];
            xr[i] = (y1 * y + x1 * x) / d;
            yr[i] = (x1 * y - y1 * x) / d;
        }
    }
    const double x1b = xr[1], z1 = zr[1];
    const double e = std::sqrt(z1 * z1 + x1b * x1b);
    // The second turn, about y, removes the z part of atom 1 in the same way.
    if (e > 0.001) {
        for (int i = 0; i < 8; ++i) {
            const double x = xr[i], z = zr[i];
            xr[i] = (z1 * z + x1b * x) / e;
            zr[i] = (x1b * z - z1 * x) / e;
        }
    }
    // Plane atoms are moved to unit distance from their own end, entries 2 to 4 from atom 0 and 5
    // to 7 from atom 1. Both ends lie on the x axis, so x alone needs a reference.
    for (int i = 2; i < 8; ++i) {
        const double xref = i < 5 ? xr[0] : xr[1];
        const double dx = xr[i] - xref;
        const double r2 = dx * dx + yr[i] * yr[i] + zr[i] * zr[i];
        // An entry that is the end atom itself has r2 = 0 and must not be divided. The limits
        // apply to the square: an atom at 1.09 (r2 = 1.19) is moved, one at 1.5 (r2 = 2.25) stays.
        if (r2 >= 0.001 && r2 <= 2.0) {
            const double r = std::sqrt(r2);
            xr[i] = xref + dx / r;
            yr[i] /= r;
            zr[i] /= r;
        }
    }
}

}  // namespace pisys
