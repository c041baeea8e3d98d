// Truncated-Newton minimiser: at every outer iteration a sparse Cartesian
// Hessian, a Newton step by preconditioned conjugate gradients, and the line
// search of the quasi-Newton stage along it.

#include "compute/compute.h"
#include "model/atom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace {
// Only the first n entries count, because the work arrays hold three values per atom of the store
// while just nvar of them, those of the active atoms, are in use.
double dot(const std::vector<double>& a, const std::vector<double>& b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

// Room for the stored Hessian elements: the whole upper triangle below 300
// atoms, two thirds of it to 799, a fifth from 800 on. Large structures start
// smaller, since the assembly grows the store when it needs to.
std::size_t hessian_capacity(int natom)
{
    const std::int64_t n = natom;
    std::int64_t cap;
    if (n <= 299)
        cap = (3 * n - 1) * n * 3 / 2;
    else if (n <= 799)
        cap = (3 * n - 1) * n;
    else
        cap = (3 * n - 1) * n * 3 / 10;
    // 64 elements per coordinate, plus 64. This bound decides from 44 atoms on: 43 atoms get the
    // full triangle of 8256, while 44 get 8512 instead of 8646. The lower limit of 1 keeps the
    // arrays non-empty for a store without atoms.
    const std::int64_t first_guess = 3 * n * 64 + 64;
    return static_cast<std::size_t>(std::max<std::int64_t>(1, std::min(cap, first_guess)));
}

// Smallest magnitude a diagonal element is taken to have where the methods
// divide by it.
constexpr double kTinyDiag = 1e-7;
double safe_abs(double v) { return std::max(std::fabs(v), kTinyDiag); }
}  // namespace

// Minimises over the nvar packed coordinates of the active atoms. Each outer iteration runs
// newton2 (Hessian at x), solve (direction p) and search (move along p) in that order, since each
// needs what the one before it left in the shared arrays.
void Compute::tncg(int nvar, int /*imethod*/, int* iter, std::vector<double>& x, double* minimum,
                   double grdmin)
{
    std::ofstream log;
    if (DO_PRINT) {
        log.open(log_name(), std::ios::app);
        if (log.is_open())
            log << "Truncated Newton stage" << std::endl;
    }
    const int n = atom->get_natom();
    const std::size_t nc = static_cast<std::size_t>(3 * n);
    std::vector<double> g(nc, 0.0), p(nc, 0.0), hdiag(nc, 0.0);
    std::vector<int> hinit(nc, 0), hstop(nc, 0);
    const std::size_t cap = hessian_capacity(n);
    std::vector<double> h(cap, 0.0);
    std::vector<int> hindex(cap, 0);

    // The divisor is the square root of 3, so this is the square root of the number of active
    // atoms and g_rms is a gradient per atom: 300 coordinates give 10, and a gradient norm of 5
    // then reads as 0.5.
    const double rms = std::sqrt(static_cast<double>(nvar)) / 1.7320508075688772;
    const double fctmin = -1e6;
    const int maxiter = 1000;
    const double stpmax = 1.5;
    const int maxerr = 3;
    const int negtest = 1;
    int nerr = 0;
    const int maxstall = 3;
    int nstall = 0;

    double f = minimiz1(x, g);
    double f_old = f;
    double g_norm = std::sqrt(dot(g, g, nvar));
    // There is no earlier step to judge by, so the line search gets a guess made from the
    // gradient; later rounds pass the energy drop of the previous step.
    double f_move = 0.5 * stpmax * g_norm;
    double g_rms = g_norm / rms;
    int iter_tn = 0;
    // A start that is already converged, or already collapsed, reports zero iterations and leaves
    // before a Hessian is built.
    if (g_rms <= grdmin || f <= fctmin || check_collapse(f)) {
        *minimum = f;
        *iter = 0;
        return;
    }

    bool done = false;
    while (!done) {
        ++iter_tn;
        // Mode 2 multiplies by the stored, rescaled Hessian. Mode 3, for gradients of 3 or less,
        // gets the products from gradient differences, and the stored Hessian then serves the
        // preconditioner alone.
        const int mode = g_rms > 3.0 ? 2 : 3;
        int kind;
        // The preconditioner follows the gradient and the size: plain diagonal while g_rms is
        // above 10, a symmetric sweep for up to three atoms, and the incomplete factorisation
        // otherwise.
        if (g_rms > 10.0) {
            kind = 5;
            hesscut = 0.0;
        } else if (nvar <= 9) {
            kind = 6;
            hesscut = 1.0;
        } else {
            kind = 7;
            // Grows with the system up to a ceiling: 300 coordinates give 0.3, and from 1000 on it
            // stays at 1.
            hesscut = std::min(0.001 * nvar, 1.0);
        }
        newton2(9, x, h, hinit, hstop, hindex, hdiag);
        // The outer iteration number tightens the tolerance in solve, so early directions are
        // rough and cheap and later ones more exact.
        int icycle = iter_tn;
        solve(mode, kind, negtest, nvar, p, x, g, h, hinit, hstop, hindex, hdiag, &icycle);
        int result = 0;
        search(nvar, &f, g, x, p, f_move, &result);
        if (result != 0) {
            // The count is not reset by a good search, so it is the fourth failure of the whole
            // run that stops it, in a row or not.
            ++nerr;
            if (nerr > maxerr) {
                if (log.is_open())
                    log << "The line search failed " << nerr << " times: the minimisation stops at "
                        << f << " kcal/mol" << std::endl;
                done = true;
            }
        }
        // Leaves the loop at once, but the energy and the iteration count are still handed back
        // below.
        if (check_collapse(f))
            break;
        // Positive when the energy fell. It is both the input to the stall test and the expected
        // change for the next line search.
        f_move = f_old - f;
        f_old = f;
        const double g_rms_before = g_rms;
        g_norm = std::sqrt(dot(g, g, nvar));
        g_rms = g_norm / rms;
        // Near a shallow minimum, or on a flat rotor, a good Newton step lowers
        // the energy by far less than 1e-5 kcal/mol while it still cuts the
        // gradient down or leads off a saddle: only three steps in a row that
        // gain in neither (or rises) mean no more progress.
        const bool stalled = f_move < 0.0 || (f_move < 1e-5 && g_rms > 0.5 * g_rms_before);
        // One step that makes progress clears the count. With the energy nearly flat, a g_rms
        // going from 0.02 to 0.009 is progress, while 0.02 to 0.015 is a stall.
        nstall = stalled ? nstall + 1 : 0;
        if (iter_tn >= maxiter || g_rms <= grdmin || f <= fctmin || nstall >= maxstall)
            done = true;
        // Even iterations are reported and logged; odd ones are reported only when progress_due
        // says so, and are not logged.
        if (iter_tn % 2 == 0 && DO_PRINT) {
            report_progress(iter_tn, g_rms, f);
            if (log.is_open())
                log << iter_tn << "  " << f << "  " << g_rms << std::endl;
        } else if (DO_PRINT && progress_due()) {
            report_progress(iter_tn, g_rms, f, false);
        }
        // A stop takes effect here, after the line search, so the loop ends on a finished
        // iteration and the results are still written.
        poll_stop();
        if (STOP_JOB == 1)
            done = true;
    }
    *minimum = f;
    *iter = iter_tn;
}

// Puts the packed coordinates into the store, has the Hessian assembled there, and renumbers the
// result to the packed order that solve works in. Mode 0 does nothing.
void Compute::newton2(int mode, std::vector<double>& xx, std::vector<double>& h,
                      std::vector<int>& hinit, std::vector<int>& hstop, std::vector<int>& hindex,
                      std::vector<double>& hdiag)
{
    if (mode == 0)
        return;
    const int n = atom->get_natom();
    bool inactive = false;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i)) {
            inactive = true;
            continue;
        }
        // xx holds active atoms only, in store order, so k advances by three just for those.
        atom->set_x(i, xx[k++]);
        atom->set_y(i, xx[k++]);
        atom->set_z(i, xx[k++]);
    }
    hessian(h, hinit, hstop, hindex, hdiag, false);
    // The Hessian arrays come back numbered by store coordinate. With atom 0 inactive and atom 1
    // active, coordinates 3 to 5 become 0 to 2.
    if (inactive) {
        std::vector<int> map(static_cast<std::size_t>(3 * n), -1);
        int m = 0;
        for (int i = 0; i < n; ++i)
            if (atom->get_use(i))
                for (int j = 0; j < 3; ++j)
                    map[3 * i + j] = m++;
        for (int full = 0; full < 3 * n; ++full) {
            const int a = map[full];
            if (a < 0)
                continue;
            // Packing in place works because the new index is never above the old one and the walk
            // ascends, so no entry is overwritten before it is read. The elements in h stay where
            // they are; only the row bounds and the column numbers change.
            hinit[a] = hinit[full];
            hstop[a] = hstop[full];
            hdiag[a] = hdiag[full];
            for (int j = hinit[a]; j < hstop[a]; ++j)
                hindex[j] = map[hindex[j]];
        }
    }
    k = 0;
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i))
            continue;
        xx[k++] = atom->get_x(i);
        xx[k++] = atom->get_y(i);
        xx[k++] = atom->get_z(i);
    }
}

// Solves H p = -g approximately by preconditioned conjugate gradients, starting from p = 0. In
// mode 2 it rescales g, h and hdiag in place: g is restored at the end, while h and hdiag stay
// scaled until newton2 builds them again for the next outer iteration.
void Compute::solve(int mode, int kind, int /*negtest*/, int nvar, std::vector<double>& p,
                    std::vector<double>& x, std::vector<double>& g, std::vector<double>& h,
                    std::vector<int>& hinit, std::vector<int>& hstop, std::vector<int>& hindex,
                    std::vector<double>& hdiag, int* icycle)
{
    const std::size_t nv = static_cast<std::size_t>(nvar);
    std::vector<double> m;
    if (mode == 2) {
        m.resize(nv);
        for (int i = 0; i < nvar; ++i) {
            // Scaling by the root of the diagonal brings diagonal elements to magnitude 1. With
            // diagonals 4 and 9 the factors are 1/2 and 1/3, so an off-diagonal element of 3
            // becomes 0.5. The floor in safe_abs keeps a zero diagonal from dividing by zero.
            m[i] = 1.0 / std::sqrt(safe_abs(hdiag[i]));
            g[i] *= m[i];
            hdiag[i] *= m[i] * m[i];
        }
        for (int i = 0; i < nvar; ++i)
            for (int j = hinit[i]; j < hstop[i]; ++j)
                h[j] *= m[i] * m[hindex[j]];
    }

    std::vector<double> r(nv), si(nv), d(nv), q(nv), xs, gs;
    Precond work;
    for (int i = 0; i < nvar; ++i) {
        p[i] = 0.0;
        r[i] = -g[i];
    }
    const double g_norm = std::sqrt(dot(g, g, nvar));
    precond(kind, 0, nvar, si, r, h, hinit, hstop, hindex, hdiag, work);
    d = si;
    double rs = dot(r, si, nvar);
    // Largest residual accepted, relative to the gradient norm. In outer iteration 5 with a
    // gradient of 0.3 per root coordinate, the limit is min(0.2, 0.3) = 0.2.
    const double eps = std::min(1.0 / *icycle, g_norm / std::sqrt(static_cast<double>(nvar)));
    // Bounds the work of one solve: 900 coordinates allow 300 inner iterations.
    const int maxiter = static_cast<int>(10.0 * std::sqrt(static_cast<double>(nvar)));

    for (int it = 1;; ++it) {
        if (mode == 2) {
            for (int i = 0; i < nvar; ++i)
                q[i] = hdiag[i] * d[i];
            for (int i = 0; i < nvar; ++i) {
                double qi = q[i];
                const double di = d[i];
                // Only the elements above the diagonal are stored, so each is used twice: for its
                // own row i and, by symmetry, for row k.
                for (int j = hinit[i]; j < hstop[i]; ++j) {
                    const int k = hindex[j];
                    qi += h[j] * d[k];
                    q[k] += h[j] * di;
                }
                q[i] = qi;
            }
        } else {
            const double dn = std::sqrt(dot(d, d, nvar));
            // Dividing by the length of d makes the displacement 1e-7 long whatever the size of d.
            // The product H d is then the change of the gradient over sigma, at the cost of one
            // energy and gradient evaluation per inner iteration.
            const double sigma = 1e-7 / dn;
            xs.assign(x.begin(), x.end());
            gs.assign(x.size(), 0.0);
            for (int i = 0; i < nvar; ++i)
                xs[i] = x[i] + sigma * d[i];
            minimiz1(xs, gs);
            for (int i = 0; i < nvar; ++i)
                q[i] = (gs[i] - g[i]) / sigma;
        }
        const double dq = dot(d, q, nvar);
        // No positive curvature along d means the quadratic model has no minimum that way. In the
        // first iteration the preconditioned negative gradient becomes the step; later the step
        // gathered so far is kept.
        if (dq <= 0.0) {
            if (it == 1)
                for (int i = 0; i < nvar; ++i)
                    p[i] = d[i];
            break;
        }
        const double alpha = rs / dq;
        for (int i = 0; i < nvar; ++i) {
            p[i] += alpha * d[i];
            r[i] -= alpha * q[i];
        }
        if (eps >= std::sqrt(dot(r, r, nvar)) / g_norm)
            break;
        precond(kind, it, nvar, si, r, h, hinit, hstop, hindex, hdiag, work);
        const double rs_new = dot(r, si, nvar);
        const double beta = rs_new / rs;
        rs = rs_new;
        // A NaN residual passes the convergence test above unnoticed, since comparisons with NaN
        // are false; this ends the loop before it spreads into d.
        if (std::isnan(rs_new))
            break;
        for (int i = 0; i < nvar; ++i)
            d[i] = si[i] + beta * d[i];
        if (it >= maxiter)
            break;
    }

    if (mode == 2)
        for (int i = 0; i < nvar; ++i) {
            // The scaled system was solved for p divided by m, so this returns the step to real
            // coordinates. g is put back because the line search that follows takes the unscaled
            // gradient.
            p[i] *= m[i];
            g[i] /= m[i];
        }
}

// Applies an approximate inverse of the Hessian to r and leaves the result in s. For kind 7 the
// call with iter 0 builds the factor in w and later calls of the same solve reuse it, so the iter
// 0 call must come first and w must live through the solve.
void Compute::precond(int kind, int iter, int nvar, std::vector<double>& s, std::vector<double>& r,
                      std::vector<double>& h, std::vector<int>& hinit, std::vector<int>& hstop,
                      std::vector<int>& hindex, std::vector<double>& hdiag, Precond& w)
{
    const std::size_t nv = static_cast<std::size_t>(nvar);
    if (s.size() < nv)
        s.resize(nv);
    if (kind == 5) {
        for (int i = 0; i < nvar; ++i)
            s[i] = r[i] / safe_abs(hdiag[i]);
        return;
    }
    if (kind == 6) {
        const double omega = 1.0;
        for (int i = 0; i < nvar; ++i)
            s[i] = (2.0 - omega) * r[i];
        // Keeps the sign of the diagonal and raises only its magnitude, unlike safe_abs.
        auto diag = [&](int i) {
            const double v = hdiag[i] / omega;
            return std::fabs(v) < kTinyDiag ? (v < 0.0 ? -kTinyDiag : kTinyDiag) : v;
        };
        // A forward and then a backward sweep over the stored triangle. With diagonals 4 and 2, an
        // off-diagonal 1 and r = (8, 4), the forward sweep gives (2, 1) and the backward one
        // (1.75, 1).
        for (int i = 0; i < nvar; ++i) {
            s[i] /= diag(i);
            for (int j = hinit[i]; j < hstop[i]; ++j)
                s[hindex[j]] -= h[j] * s[i];
        }
        for (int i = nvar - 1; i >= 0; --i) {
            s[i] *= diag(i);
            for (int j = hinit[i]; j < hstop[i]; ++j)
                s[i] -= h[j] * s[hindex[j]];
            s[i] /= diag(i);
        }
        return;
    }

    // Kind 7: incomplete factorisation on the stored pattern, with diagonal
    // shifts, decided once per solve.
    if (iter == 0) {
        w.c_init.assign(nv, 0);
        w.c_stop.assign(nv, -1);
        // Rows lie one after the other in h, so the stop of the last row is the number of elements
        // in use, which can be less than the capacity of h.
        const std::size_t nstored = nv ? static_cast<std::size_t>(hstop[nvar - 1]) : 0;
        w.c_index.assign(nstored, 0);
        w.c_value.assign(nstored, 0);
        column(nvar, hinit, hstop, hindex, w.c_init, w.c_stop, w.c_index, w.c_value);
        w.f_diag.assign(nv, 0.0);
        w.f.assign(std::max<std::size_t>(nstored, h.size()), 0.0);
        w.factor_ok = false;
        // The first pass thus tries no shift at all, then 0.001, doubling up to 2.048; the next
        // value, 4.096, passes the limit and ends the attempts.
        double alpha = -0.001;
        for (;;) {
            alpha = alpha <= 0.0 ? alpha + 0.001 : 2.0 * alpha;
            if (alpha > 2.1)
                break;
            bool ok = true;
            w.in_col.assign(nv, 0.0);
            // Has to be reset for every attempt: the row numbers start again at 0, and stamps from
            // the failed attempt would otherwise match.
            w.row_of.assign(nv, -1);
            // below[k]: the end of column k's rows above the present row i,
            // which is where row i's own element of the column stands.
            w.below.assign(w.c_init.begin(), w.c_init.end());
            const int* ci = w.c_index.data();
            const int* cv = w.c_value.data();
            double* fa = w.f.data();
            double* fd = w.f_diag.data();
            double* in_col = w.in_col.data();
            int* row_of = w.row_of.data();
            int* below = w.below.data();
            for (int i = 0; i < nvar && ok; ++i) {
                // With diagonals 4 and 1 and an off-diagonal 3, the second pivot without a shift
                // is 1 - 9/4 = -1.25 and the attempt fails. The first shift to succeed is 0.512,
                // where it is 1.512 - 9/6.048, about 0.024.
                double pivot = (1.0 + alpha) * hdiag[i];
                for (int c = w.c_init[i]; c <= w.c_stop[i]; ++c) {
                    const int mrow = ci[c];
                    const double fm = fa[cv[c]];
                    pivot -= fm * fm * fd[mrow];
                }
                // Conjugate gradients need a positive definite preconditioner, so one bad pivot
                // discards the attempt and a larger shift is tried.
                if (pivot <= 0.0) {
                    ok = false;
                    break;
                }
                if (pivot < 1e-7)
                    pivot = 1e-7;
                // The reciprocal is stored, so the elimination and the two sweeps multiply by it.
                fd[i] = 1.0 / pivot;
                // The rows m above i that column i holds, with their factor
                // elements, looked up from the walk down column k: the common
                // rows in ascending order, as a merge of the two columns meets
                // them.
                for (int c = w.c_init[i]; c <= w.c_stop[i]; ++c) {
                    row_of[ci[c]] = i;
                    in_col[ci[c]] = fa[cv[c]];
                }
                for (int j = hinit[i]; j < hstop[i]; ++j) {
                    const int k = hindex[j];
                    double fv = h[j];
                    // Rows are handled in ascending order and column lists ascend too, so stepping
                    // the cursor once per element keeps it at the present row.
                    const int end = below[k]++;
                    for (int ck = w.c_init[k]; ck < end; ++ck) {
                        const int m = ci[ck];
                        // The stamp tells whether column i also holds row m, which saves clearing
                        // in_col between rows.
                        if (row_of[m] == i)
                            fv -= in_col[m] * fa[cv[ck]] * fd[m];
                    }
                    fa[j] = fv;
                }
            }
            if (ok) {
                w.factor_ok = true;
                break;
            }
        }
        // No shift worked: the rest of this solve falls back to the diagonal, with small or zero
        // entries raised first.
        if (!w.factor_ok)
            for (int i = 0; i < nvar; ++i)
                if (std::fabs(hdiag[i]) < 1e-7)
                    hdiag[i] = 1e-7;
    }
    if (!w.factor_ok) {
        for (int i = 0; i < nvar; ++i)
            s[i] = r[i] / safe_abs(hdiag[i]);
        return;
    }
    for (int i = 0; i < nvar; ++i)
        s[i] = r[i];
    // A row's columns all lie past its own index, so s[i] stays the same
    // through the row's updates and sums in a register.
    const double* fa = w.f.data();
    const int* col = hindex.data();
    double* sv = s.data();
    // Forward substitution and then back substitution with the factor. With diagonals 4 and 2, an
    // off-diagonal 1 and r = (8, 4), the pivots are 4 and 1.75, and s goes from (2, 1.143) to
    // (1.714, 1.143).
    for (int i = 0; i < nvar; ++i) {
        const double si = sv[i] * w.f_diag[i];
        sv[i] = si;
        for (int j = hinit[i]; j < hstop[i]; ++j)
            sv[col[j]] -= fa[j] * si;
    }
    for (int i = nvar - 1; i >= 0; --i) {
        double si = sv[i] / w.f_diag[i];
        for (int j = hinit[i]; j < hstop[i]; ++j)
            si -= fa[j] * sv[col[j]];
        sv[i] = si * w.f_diag[i];
    }
}

// Builds the column view of the row-wise store: for each column, the rows that hold it and the
// positions of those elements in h. Rows {1, 2} and {2} at positions 0 to 2 give column 2 the rows
// 0, 1 and the positions 1, 2.
void Compute::column(int nvar, const std::vector<int>& h_init, const std::vector<int>& h_stop,
                     const std::vector<int>& h_index, std::vector<int>& c_init,
                     std::vector<int>& c_stop, std::vector<int>& c_index, std::vector<int>& c_value)
{
    std::vector<int> count(static_cast<std::size_t>(nvar), 0);
    for (int i = 0; i < nvar; ++i)
        for (int j = h_init[i]; j < h_stop[i]; ++j)
            ++count[h_index[j]];
    int start = 0;
    std::vector<int> end(static_cast<std::size_t>(nvar), 0);
    for (int k = 0; k < nvar; ++k) {
        c_init[k] = start;
        start += count[k];
        end[k] = start;
        // The stop is inclusive here, unlike the row stops, so an empty column has a stop one
        // below its start.
        c_stop[k] = c_init[k] + count[k] - 1;
    }
    // Filling from the back while the rows descend leaves the rows of a column in ascending order,
    // which the factorisation in precond relies on.
    for (int i = nvar - 1; i >= 0; --i)
        for (int j = h_init[i]; j < h_stop[i]; ++j) {
            const int k = h_index[j];
            --end[k];
            c_index[end[k]] = i;
            c_value[end[k]] = j;
        }
}
