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

#include <cmath>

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
    compute->end_calculation();
}
