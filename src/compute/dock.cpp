// The docking run: set-up, Monte Carlo trials with the Metropolis test,
// optional minimisation, progress, and the best arrangement put back.

#include "compute/dock.h"

#include "compute/compute.h"
#include "compute/responsive.h"
#include "model/atom.h"
#include "model/matrix.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "params/field.h"
#include "params/param.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

Dock::Dock(Atom* a, Compute* c, Progress* out) : atom(a), compute(c), outputWindow(out)
{
    nmol = atom ? atom->get_nmolecule() + 1 : 0;
}

void Dock::dock_init()
{
    nmol = atom->get_nmolecule() + 1;
    const int n = atom->get_natom();
    for (auto* w : {&xold, &yold, &zold, &xlow, &ylow, &zlow})
        w->assign(n, 0.0);
}

int Dock::accept(double eold, double e)
{
    if (e < eold)
        return 1;
    if (e > eold) {
        // RT at 300 K is 596.1 cal/mol.
        const double p = std::exp(1000.0 * (eold - e) / 596.1);
        return random.next() < p ? 1 : 0;
    }
    return 2;
}

void Dock::run_dock()
{
    ntrial = 0;
    nminimize = 0;
    if (atom->get_natom() <= 0 || atom->get_nmolecule() < 1)
        return;
    if (minFlag && minStep < 1) {
        prompt::warning(QStringLiteral("Dock"),
                        QStringLiteral("The minimization interval must be 1 or more while "
                                       "\"Minimize during MC\" is ticked; the run was not "
                                       "started."));
        return;
    }
    const int id = compute->ffield->get_type();
    compute->params->get_parameters(id);
    compute->ffield->set_field(id);
    if (!compute->setup_calculation())
        return;
    // The arrays follow the atoms of the calculation (a united-atom field takes
    // some hydrogens out of the store while it lasts).
    dock_init();
    atom->save_coordinates(xold, yold, zold);
    atom->save_coordinates(xlow, ylow, zlow);

    compute->set_stopJob(0);
    double e = compute->energy();
    elow = e;
    double eold = e;
    last_yield = std::chrono::steady_clock::now();
    do {
        atom->save_coordinates(xold, yold, zold);
        if (observer)
            observer(ntrial + 1, -1, eold);
        int m = static_cast<int>(std::floor(random.next() * nmol));
        if (m > nmol)
            m = nmol;
        if (m < 0)
            m = 0;
        int k = static_cast<int>(std::floor(6.0 * random.next()));
        if (k > 6)
            k = 6;
        const int n = atom->get_natom();
        if (k <= 2) {
            const double s = random.next() < 0.5 ? -1.0 : 1.0;
            const double d = s * xyzDist;
            for (int i = 0; i < n; ++i) {
                if (atom->get_molecule(i) != m)
                    continue;
                if (k == 0)
                    atom->set_x(i, atom->get_x(i) + d);
                else if (k == 1)
                    atom->set_y(i, atom->get_y(i) + d);
                else
                    atom->set_z(i, atom->get_z(i) + d);
            }
        } else if (k <= 5) {
            fltoran = random.next();
            const double theta = rotAngle * std::tan(3.14156 * fltoran - 1.57078);
            Matrix<double> rot(4, 4);
            matrotat(rot, k - 2, theta);
            if (m < nmol)
                matxform(rot, m, atom);
        }
        ++ntrial;
        e = compute->energy();

        const int outcome = accept(eold, e);
        if (outcome == 1) {
            if (e < elow) {
                atom->save_coordinates(xlow, ylow, zlow);
                elow = e;
            }
            eold = e;
        } else if (outcome == 0) {
            atom->restore_coordinates(xold, yold, zold);
        }
        if (observer)
            observer(ntrial, outcome, e);

        if (minFlag && ntrial % minStep != 0) {
            compute->minimize();
            ++nminimize;
            // The next trials compare against the minimised arrangement.
            e = compute->energy();
            eold = e;
            if (e < elow) {
                atom->save_coordinates(xlow, ylow, zlow);
                elow = e;
            }
        }
        if (ntrial % 100 != 0) {
            atom->centerMolecule();
            emit updateScreen();
            if (outputWindow)
                outputWindow->text(QStringLiteral("%1   %2   %3")
                                       .arg(ntrial)
                                       .arg(e, 0, 'f', 4)
                                       .arg(elow, 0, 'f', 4));
            keep_responsive(last_yield, outputWindow, compute, true);
        } else {
            keep_responsive(last_yield, outputWindow, compute, false);
        }
    } while (ntrial <= nstep && compute->get_stopJob() == 0);

    // The best arrangement goes back before the calculation ends, so that
    // atoms the calculation took out are put back on it.
    atom->restore_coordinates(xlow, ylow, zlow);
    if (compute->get_stopJob() == 0)
        refine();
    compute->end_calculation();
}

namespace {

// A rotation matrix drawn uniformly from a unit quaternion of four normal
// numbers (Box-Muller on the run's own generator).
std::array<std::array<double, 3>, 3> random_rotation(UniformDraw& random)
{
    std::array<double, 4> q{};
    double norm = 0.0;
    do {
        norm = 0.0;
        for (int k = 0; k < 4; k += 2) {
            const double r = std::sqrt(-2.0 * std::log(1.0 - random.next()));
            const double phi = 2.0 * M_PI * random.next();
            q[k] = r * std::cos(phi);
            q[k + 1] = r * std::sin(phi);
        }
        for (double v : q)
            norm += v * v;
    } while (norm < 1e-12);
    norm = std::sqrt(norm);
    for (double& v : q)
        v /= norm;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

}  // namespace

double Dock::minimised_energy()
{
    compute->minimize();
    if (!compute->collapse_message().isEmpty())
        return std::numeric_limits<double>::infinity();
    const double e = compute->energy();
    return std::isfinite(e) ? e : std::numeric_limits<double>::infinity();
}

void Dock::refine()
{
    // Rigid moves alone stop short of the minimum: the monomers keep their
    // own geometry and the walk at 300 K rarely crosses from a singly to a
    // doubly hydrogen-bonded arrangement. So the best arrangement is
    // minimised, and so are arrangements with every molecule but the first
    // turned about its own centre and set in contact with the first from a
    // random direction; the lowest minimum found is kept.
    const int n = atom->get_natom();
    if (n <= 0 || nmol < 2)
        return;
    const bool print = compute->do_output();
    compute->set_output_level(false);

    std::vector<double> xs, ys, zs;
    atom->save_coordinates(xs, ys, zs);

    auto keep_if_lower = [&](double e) {
        if (e < elow) {
            elow = e;
            atom->save_coordinates(xlow, ylow, zlow);
        }
    };
    keep_if_lower(minimised_energy());

    // Centres and radii (largest centre-atom distance) of the molecules.
    std::vector<std::array<double, 3>> centre(nmol, {0.0, 0.0, 0.0});
    std::vector<double> radius(nmol, 0.0);
    std::vector<int> count(nmol, 0);
    for (int i = 0; i < n; ++i) {
        const int m = atom->get_molecule(i);
        if (m < 0 || m >= nmol)
            continue;
        centre[m][0] += xs[i], centre[m][1] += ys[i], centre[m][2] += zs[i];
        ++count[m];
    }
    for (int m = 0; m < nmol; ++m)
        for (double& c : centre[m])
            c /= std::max(count[m], 1);
    for (int i = 0; i < n; ++i) {
        const int m = atom->get_molecule(i);
        if (m < 0 || m >= nmol)
            continue;
        radius[m] = std::max(radius[m], std::hypot(xs[i] - centre[m][0], ys[i] - centre[m][1],
                                                   zs[i] - centre[m][2]));
    }

    // Each start is a minimisation of the whole structure: large structures
    // take fewer, so that the refinement stays within some forty
    // minimisations of a 300-atom pair.
    const int starts = std::min(refineStarts, 12000 / n);
    for (int start = 0; start < starts && compute->get_stopJob() == 0; ++start) {
        // Each start begins from the best arrangement of the trials, whatever
        // the last minimisation left.
        atom->restore_coordinates(xs, ys, zs);
        for (int m = 1; m < nmol; ++m) {
            if (count[m] == 0)
                continue;
            const auto r = random_rotation(random);
            // A direction from the first molecule's centre, uniform on the sphere.
            const double cz = 2.0 * random.next() - 1.0;
            const double phi = 2.0 * M_PI * random.next();
            const double sz = std::sqrt(std::max(0.0, 1.0 - cz * cz));
            const double d = radius[0] + radius[m] + 0.5 + random.next();
            const std::array<double, 3> to{centre[0][0] + d * sz * std::cos(phi),
                                           centre[0][1] + d * sz * std::sin(phi),
                                           centre[0][2] + d * cz};
            for (int i = 0; i < n; ++i) {
                if (atom->get_molecule(i) != m)
                    continue;
                const double p[3] = {xs[i] - centre[m][0], ys[i] - centre[m][1],
                                     zs[i] - centre[m][2]};
                atom->set_x(i, to[0] + r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2]);
                atom->set_y(i, to[1] + r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2]);
                atom->set_z(i, to[2] + r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2]);
            }
        }
        keep_if_lower(minimised_energy());
        keep_responsive(last_yield, outputWindow, compute, false);
    }
    compute->set_output_level(print);
    atom->restore_coordinates(xlow, ylow, zlow);
}
