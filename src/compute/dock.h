#pragma once
// Monte Carlo docking of the molecules in the store: each trial moves one
// randomly chosen molecule as a rigid body (a translation along one axis or a
// Cauchy-distributed rotation about one axis through the origin), takes the
// steric energy under the current force field and keeps or undoes the move by
// the Metropolis criterion at 300 K, optionally minimising the whole structure
// after trials. A run that is not stopped then minimises the lowest-energy
// arrangement met and a set of random contact arrangements of the molecules
// (refine()); the lowest energy found is left in the store.

#include "compute/uniform.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class Atom;
class Compute;
class Progress;

class Dock : public QObject {
    Q_OBJECT

public:
    Dock(Atom* a, Compute* c, Progress* out);

    // ---- settings (plain stores and reads)
    void set_numStep(int n) { nstep = n; }
    int get_numStep() const { return nstep; }
    void set_xyzDist(double d) { xyzDist = d; }
    double get_xyzDist() const { return xyzDist; }
    void set_rotAngle(double d) { rotAngle = d; }
    double get_rotAngle() const { return rotAngle; }
    void set_minFlag(bool on) { minFlag = on; }
    bool get_minFlag() const { return minFlag; }
    void set_minStep(int n) { minStep = n; }
    int get_minStep() const { return minStep; }

    void dock_init();
    // One run with the current settings.
    void run_dock();

    // ---- what the last run did
    // Seam for tests: the generator's seed (a new object uses 13579).
    void set_seed(std::uint32_t s) { random.seed(s); }

    int get_ntrial() const { return ntrial; }
    int get_nminimize() const { return nminimize; }
    double get_elow() const { return elow; }

    // The Metropolis decision for a trial of energy e against eold (draws a
    // number only for an uphill trial): 1 accepted, 0 rejected, 2 level.
    int accept(double eold, double e);

    // Seam for tests: called before each trial's move with the trial number,
    // -1 and the current energy, and after its decision with the trial number,
    // the decision of accept() and the trial's energy.
    void set_trial_observer(std::function<void(int, int, double)> f) { observer = std::move(f); }

signals:
    void updateScreen();

private:
    Atom* atom;
    Compute* compute;
    Progress* outputWindow;
    std::vector<double> xold, yold, zold;
    std::vector<double> xlow, ylow, zlow;
    int nstep = 5000;
    int ntrial = 0;
    int nmol = 0;
    double fltoran = 0.0;
    double elow = 0.0;
    double xyzDist = 0.5;
    double rotAngle = 15.0;
    bool minFlag = false;
    int minStep = 500;

    UniformDraw random{13579u};
    int nminimize = 0;
    std::function<void(int, int, double)> observer;
    std::chrono::steady_clock::time_point last_yield;
    int refineStarts = 40;

    void refine();
    // Minimises the store in place; infinity when the structure collapsed.
    double minimised_energy();
};
