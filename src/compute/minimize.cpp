// Minimiser driver, memoryless quasi-Newton stage and the line search shared
// with the truncated-Newton stage.
//
// The optimisation vector holds the Cartesian coordinates of the active atoms,
// x, y, z per atom in atom order, multiplied by scale2 (12 in the quasi-Newton
// stage, 1 in the truncated-Newton stage); its gradient is the Cartesian one
// divided by scale2.

#include "compute/compute.h"
#include "model/progress.h"
#include "terms/derivs.h"
#include "model/atom.h"
#include "params/field.h"

#include <cmath>
#include <fstream>

namespace {
// Uses just the first n entries, as the vectors may be longer: x has room for the whole structure
// while nvar covers the active atoms.
double dot(const std::vector<double>& a, const std::vector<double>& b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

// Packs the active atoms' coordinates times scale into x; returns their count x 3.
int pack(const Atom* atom, std::vector<double>& x, double scale)
{
    // Atoms not in use leave no gap, so an entry's place depends on the active atoms before it.
    // minimiz1 unpacks by the same walk, and the set of active atoms must not change between the
    // two. The vector needs room for three values per active atom.
    int nvar = 0;
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (!atom->get_use(i))
            continue;
        x[nvar++] = atom->get_x(i) * scale;
        x[nvar++] = atom->get_y(i) * scale;
        x[nvar++] = atom->get_z(i) * scale;
    }
    return nvar;
}
}  // namespace

// Works in two stages: mqn brings the rms gradient down roughly, then tncg refines to a much
// tighter target. The second stage is skipped if the first failed, collapsed or stayed too steep.
void Compute::minimize()
{
    const int n = atom->get_natom();
    const int field = ffield->get_type();
    std::vector<double> x(static_cast<std::size_t>(3 * n), 0.0);
    // Set before packing, because minimiz1 divides by scale2 to get coordinates back; the vector
    // and the member must agree at each evaluation.
    scale2 = 12.0;
    int nvar = pack(atom, x, scale2);
    watch_collapse();
    // Nothing to move: the quasi-Newton stage would divide by zero active atoms.
    if (nvar == 0) {
        status = 0;
        return;
    }

    int iter = 0;
    double minimum = 0.0;
    // Goes into mqn as the rms gradient to reach and comes back as the one reached. In the pi
    // cycle below, the value from one run is therefore the goal of the next.
    double grdmin = 0.1;
    if (!ffield->get_use_picalc()) {
        mqn(nvar, 1, &iter, x, &minimum, &grdmin);
    } else {
        int ncycle = 0;
        // Geometry and pi system depend on each other, so they are improved in turn until a run
        // needs 9 iterations or fewer, with two cycles at least. Runs of 40, 12 and 7 iterations
        // end after the third.
        do {
            iter = 0;
            if (field == 1 || field == 3)
                pi_scf();
            mqn(nvar, 1, &iter, x, &minimum, &grdmin);
            ++ncycle;
        } while ((iter > 9 || ncycle < 2) && status != 6 && collapseText.isEmpty());
    }
    // Above an rms gradient of 1.0 the structure is still too far from a minimum for the second
    // stage.
    if (grdmin > 1.0 || status == 6 || !collapseText.isEmpty())
        return;

    if (DO_PRINT)
        write_backup();
    // x still holds coordinates times 12, so a change of scale needs a fresh packing from the
    // atoms.
    scale2 = 1.0;
    nvar = pack(atom, x, scale2);
    const double target = 1e-4;
    if (!ffield->get_use_picalc()) {
        tncg(nvar, 1, &iter, x, &minimum, target);
    } else {
        int ncycle = 0;
        // The same alternation as in the first stage, but bounded: the test follows the increment,
        // so the eleventh cycle is the last.
        do {
            iter = 0;
            if (field == 1 || field == 3)
                pi_scf();
            tncg(nvar, 1, &iter, x, &minimum, target);
            ++ncycle;
        } while ((iter > 9 || ncycle < 2) && ncycle <= 10 && collapseText.isEmpty());
    }

    // Puts the atoms at the final vector and does not rely on the point evaluated last. The walk
    // repeats the order used by pack.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i))
            continue;
        atom->set_x(i, x[k++] / scale2);
        atom->set_y(i, x[k++] / scale2);
        atom->set_z(i, x[k++] / scale2);
    }
}

// Energy and gradient at xx, the one function both the direction and the line search are built on.
// Besides filling g it moves the atoms to xx, so the structure follows each trial point.
double Compute::minimiz1(std::vector<double>& xx, std::vector<double>& g)
{
    const int n = atom->get_natom();
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i))
            continue;
        atom->set_x(i, xx[k] / scale2);
        atom->set_y(i, xx[k + 1] / scale2);
        atom->set_z(i, xx[k + 2] / scale2);
        k += 3;
    }
    // Every evaluation lets the window answer (the stop button among it);
    // the structure cannot change meanwhile, as editing is locked.
    if (outputWindow)
        outputWindow->yield();
    // Fills deriv, from which the energy and the Cartesian derivatives are read below.
    gradient();
    const double e = deriv->get_total_energy();
    k = 0;
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i))
            continue;
        // xx is written as well as read: it is taken back from the atoms, so the optimiser goes on
        // from the coordinates the energy belongs to. By the chain rule the gradient is divided
        // where the coordinate is multiplied: at scale 12, a coordinate of 1.5 is held as 18 and a
        // derivative of 6 as 0.5.
        xx[k] = atom->get_x(i) * scale2;
        xx[k + 1] = atom->get_y(i) * scale2;
        xx[k + 2] = atom->get_z(i) * scale2;
        for (int j = 0; j < 3; ++j)
            g[k + j] = deriv->detotal[i][j] / scale2;
        k += 3;
    }
    return e;
}

// Memoryless quasi-Newton minimiser: the direction comes from the last step and the last gradient
// change alone, so no matrix is stored. On return x is the point reached, and iter, minimum and
// grdmin describe it.
void Compute::mqn(int nvar, int /*method*/, int* iter, std::vector<double>& x, double* minimum,
                  double* grdmin)
{
    std::ofstream log;
    if (DO_PRINT) {
        log.open(log_name(), std::ios::app);
        if (log.is_open())
            log << "Minimize " << std::endl;
    }

    // The divisor is the square root of 3, so this is the root of the number of active atoms: 30
    // variables give the root of 10, about 3.16. Together with scale2 it turns the norm of the
    // scaled gradient into a Cartesian rms per atom.
    const double rms = std::sqrt(static_cast<double>(nvar)) / 1.7320508075688772;
    const double fctmin = -1e8;
    const int maxiter = 100000;
    const double epsln = 1e-16;
    const double stpmax = 2.0;
    bool restart = true;
    bool terminate = false;
    // 0 means the goal was reached and 6 a stall, a collapse or a gradient that is not a number. 5
    // stands for neither, and remains if the starting point already meets the goal.
    status = 5;
    int nerror = 0;
    int niter = 0;
    hesscut = 0.0;

    const std::size_t sz = x.size();
    std::vector<double> x_old(sz), g(sz), g_old(sz), p(sz), s(sz), d(sz);
    double f = minimiz1(x, g);
    for (int i = 0; i < nvar; ++i) {
        x_old[i] = x[i];
        g_old[i] = g[i];
    }
    double g_norm = std::sqrt(dot(g, g, nvar));
    // There is no earlier energy drop to go by, so one is made up. Downhill the slope is -g_norm,
    // and search turns this value into a first step of 2 * g_norm / g_norm = 2, or g_norm if that
    // is shorter.
    double f_move = 0.5 * stpmax * g_norm;
    double g_rms = scale2 * g_norm / rms;

    if (check_collapse(f))
        status = 6;
    else if (!(f < fctmin || *grdmin > g_rms)) {
        while (!terminate) {
            ++niter;
            status = 5;
            // The iteration over the limit is still carried out before the loop ends.
            if (niter > maxiter)
                terminate = true;

            // The first iteration has no s and d yet, and after a stall they are not to be
            // trusted, so the direction is plain steepest descent.
            if (restart) {
                for (int i = 0; i < nvar; ++i)
                    p[i] = -g[i];
                restart = false;
            } else {
                // This is minus the BFGS inverse Hessian times g, with the identity updated once
                // by the step s and the gradient change d. Multiplied out it needs four dot
                // products and no matrix. It divides by sd, which is why a step of almost no
                // length leads to a restart.
                const double sg = dot(s, g, nvar);
                const double dg = dot(d, g, nvar);
                const double dd = dot(d, d, nvar);
                const double sd = dot(s, d, nvar);
                for (int i = 0; i < nvar; ++i)
                    p[i] = (d[i] * sg + s[i] * dg) / sd - g[i] - s[i] * (sg / sd) * (1.0 + dd / sd);
            }

            const double f_old = f;
            // A non-zero result from search does not end the loop by itself; the energy drop and
            // the distance moved are judged below.
            search(nvar, &f, g, x, p, f_move, &status);

            // The real drop of this iteration, which also serves as the guess for the next line
            // search.
            f_move = f_old - f;
            double sum_s = 0.0, sum_g = 0.0;
            for (int i = 0; i < nvar; ++i) {
                s[i] = x[i] - x_old[i];
                d[i] = g[i] - g_old[i];
                sum_s += s[i] * s[i];
                sum_g += g[i] * g[i];
                x_old[i] = x[i];
                g_old[i] = g[i];
            }
            const double x_move = std::sqrt(sum_s) / (scale2 * rms);
            g_norm = std::sqrt(sum_g);
            g_rms = scale2 * g_norm / rms;

            // A collapsed structure has no minimum to go on to.
            if (check_collapse(f)) {
                status = 6;
                terminate = true;
                break;
            }
            if (std::isnan(g_norm) || std::isnan(g_rms)) {
                status = 6;
                // Comparisons with a NaN are false, so a large number is put in its place to make
                // the caller's test for a steep gradient succeed.
                g_rms = 1e7;
                terminate = true;
                break;
            }
            // Also catches an energy that rose. nerror is not reset after a good iteration and is
            // shared with the test below, so an iteration with neither drop nor movement counts
            // twice: two such in a row reach 4 and end the run.
            if (f_move <= 1e-6) {
                status = 6;
                ++nerror;
                if (nerror == 3)
                    terminate = true;
                else
                    restart = true;
            }
            if (x_move < epsln) {
                ++nerror;
                if (nerror <= 3)
                    restart = true;
                else
                    terminate = true;
            }
            // Comes after the stall tests on purpose: a last step with hardly any drop still
            // counts as success when the gradient is small enough, and 0 replaces the 6 set above.
            if (f < fctmin || *grdmin > g_rms) {
                status = 0;
                terminate = true;
            }
            poll_stop();
            if (STOP_JOB == 1)
                terminate = true;
            // Every tenth iteration and the last are logged in full; in between, progress is shown
            // when it is due and nothing goes to the log.
            if (DO_PRINT && (terminate || niter % 10 == 0)) {
                report_progress(niter, g_rms, f);
                if (log.is_open())
                    log << niter << " " << f << " " << g_rms << " " << f_move << " " << x_move
                        << std::endl;
            } else if (DO_PRINT && progress_due()) {
                report_progress(niter, g_rms, f, false);
            }
        }
    }

    if (log.is_open())
        log.close();
    *minimum = f;
    *iter = niter;
    *grdmin = g_rms;
}

// Line search along p from x, by cubic interpolation between points with known energy and slope.
// On entry f and g must belong to x, and p must not be zero. The result is 0 for an accepted
// point, 4 for a failed interpolation or a best point above the start, and 3 when a second pass
// fails too.
void Compute::search(int nvar, double* f, std::vector<double>& g, std::vector<double>& x,
                     std::vector<double>& p, double f_move, int* result)
{
    // A point is accepted when the slope along the line has fallen to a tenth of its starting
    // value.
    const double cappa = 0.1;
    const double stpmin = 1e-20;
    const double stpmax = 2.0;
    const int intmax = 8;

    // s is p at unit length, so step is a distance in scaled coordinates, summed over the active
    // atoms. The cap of 2.0 is thus about 0.17 in real coordinates while scale2 is 12.
    std::vector<double> s(static_cast<std::size_t>(nvar));
    const double p_norm = std::sqrt(dot(p, p, nvar));
    for (int i = 0; i < nvar; ++i)
        s[i] = p[i] / p_norm;
    double f_start = *f;
    double sg_start = dot(s, g, nvar);
    // A parabola that falls by f_move from slope sg_start has its minimum at 2 * f_move / |slope|:
    // a drop of 0.3 and a slope of -1.2 give 0.5. The length of p is the upper limit.
    double step = std::min(2.0 * std::fabs(f_move / sg_start), p_norm);
    if (step < stpmin)
        step = stpmin;
    if (step > stpmax)
        step = stpmax;
    auto move = [&](double t) {
        for (int i = 0; i < nvar; ++i)
            x[i] += t * s[i];
    };

    bool restarted = false;
    double f_a = 0.0, sg_a = 0.0, f_b = 0.0, sg_b = 0.0, f_c = 0.0, sg_c = 0.0, cube = 0.0;
    for (;;) {
        // One pass: extrapolate until the minimum is bracketed, then interpolate.
        int intpln = 0;
        f_b = f_start;
        sg_b = sg_start;
        bool interpolate = false;
        while (!interpolate) {
            // The old far point becomes the near one, so a and b are the last two points, step
            // apart, with x at b.
            f_a = f_b;
            sg_a = sg_b;
            move(step);
            f_b = minimiz1(x, g);
            sg_b = dot(s, g, nvar);
            if (std::fabs(sg_b / sg_start) <= cappa && f_b < f_a) {
                *f = f_b;
                *result = 0;
                return;
            }
            // A change of sign in the slope or a rise in energy means that a minimum lies between
            // a and b.
            if (sg_a * sg_b < 0.0 || f_b > f_a) {
                interpolate = true;
                break;
            }
            // Slopes this close show no curvature to extrapolate from, so the point is taken as it
            // is.
            if (std::fabs(sg_a - sg_b) < 1e-7) {
                *f = f_b;
                *result = 0;
                return;
            }
            // Doubled first, then corrected by the curvature if the slope is rising. The limits
            // use the doubled value: after a step of 0.5 the estimate is held between 0.5 and 2.0,
            // that is, one to four times the old step.
            step *= 2.0;
            if (sg_b > sg_a) {
                double parab = (f_a - f_b) / (sg_b - sg_a);
                if (parab > 2.0 * step)
                    parab = 2.0 * step;
                if (parab < 0.5 * step)
                    parab = 0.5 * step;
                step = parab;
            }
            if (step > stpmax)
                step = stpmax;
        }

        bool restart = false;
        // At the top of this loop x stands at b and step is the distance from a to b; both
        // branches at the end restore that.
        while (!restart) {
            ++intpln;
            // Fits a cubic to both energies and slopes; cube is the distance from b back to its
            // minimum. For (t - 1) squared with a at 0 and b at 3, the energies are 1 and 4 and
            // the slopes -2 and 4, so sss is 1, the root is 3 and cube is 3 * 8 / 12 = 2, which
            // leads back to t = 1.
            const double sss = 3.0 * (f_b - f_a) / step - sg_a - sg_b;
            double ttt = sss * sss - sg_a * sg_b;
            // A negative value means the cubic has no minimum, and its root could not be taken.
            if (ttt < 0.0) {
                *f = f_b;
                *result = 4;
                return;
            }
            ttt = std::sqrt(ttt);
            cube = step * (sg_b + ttt + sss) / (sg_b - sg_a + 2.0 * ttt);
            if (cube < 0.0 || cube > step) {
                *f = f_b;
                *result = 4;
                return;
            }
            move(-cube);
            f_c = minimiz1(x, g);
            sg_c = dot(s, g, nvar);
            // Unlike the extrapolation, this accepts on the slope alone, without comparing
            // energies.
            if (std::fabs(sg_c / sg_start) <= cappa) {
                *f = f_c;
                *result = 0;
                return;
            }
            // A point above both ends shows that the cubic does not describe the curve here.
            if (f_c > f_a && f_c > f_b) {
                restart = true;
                break;
            }
            const double cubstp = std::min(std::fabs(cube), std::fabs(step - cube));
            if (cubstp < stpmin || intpln >= intmax) {
                restart = true;
                break;
            }
            // The part that still holds the minimum is kept. With slopes of opposite sign, that is
            // the side where the sign changes; when b was found by a rise in energy, c also
            // replaces b if it is no lower than a.
            bool c_replaces_b;
            if (sg_a * sg_b < 0.0)
                c_replaces_b = sg_a * sg_c < 0.0;
            else
                c_replaces_b = sg_a * sg_c < 0.0 || f_c >= f_a;
            if (c_replaces_b) {
                f_b = f_c;
                sg_b = sg_c;
                // With step 3 and cube 2, c lies 1 from a. If it replaces b, x is already there
                // and step becomes 1; if it replaces a, step becomes 2 and x moves forward by 2 to
                // b again.
                step -= cube;
            } else {
                f_a = f_c;
                sg_a = sg_c;
                step = cube;
                move(cube);
            }
        }

        // Restart from the lowest of the three points (x stands at c).
        double f_best, sg_best;
        // From c, point a lies step - cube behind and b lies cube ahead, hence the signs of the
        // two moves.
        if (f_a < f_b && f_a < f_c) {
            move(cube - step);
            f_best = f_a;
            sg_best = sg_a;
        } else if (f_b < f_a && f_b < f_c) {
            move(cube);
            f_best = f_b;
            sg_best = sg_b;
        } else {
            f_best = f_c;
            sg_best = sg_c;
        }
        // x may have moved since the last evaluation, so energy and gradient are computed again
        // before returning; the caller relies on f and g belonging to x.
        if (f_best > f_start) {
            *f = minimiz1(x, g);
            *result = 4;
            return;
        }
        f_start = f_best;
        sg_start = sg_best;
        // A positive slope means that downhill lies the other way, so the direction is turned and
        // the slope changes sign with it.
        if (sg_best > 0.0) {
            for (int i = 0; i < nvar; ++i)
                s[i] = -s[i];
            sg_start = -sg_best;
        }
        // Starts over with a tenth of the longer part: step 3 and cube 2 give 0.2.
        step = std::max(cube, step - cube) / 10.0;
        if (step < stpmin)
            step = stpmin;
        // Allows one restart. The second time, the search settles for the best point found and
        // reports 3.
        if (restarted) {
            *f = minimiz1(x, g);
            *result = 3;
            return;
        }
        restarted = true;
    }
}
