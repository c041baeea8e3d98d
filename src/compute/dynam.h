#pragma once
// Constant-temperature molecular dynamics of the whole structure in the store
// under the current force field: Maxwell-Boltzmann start, Beeman integration,
// Berendsen weak coupling to a heat bath, removal of overall translation and
// rotation, and the bonds to hydrogen held at their natural lengths by RATTLE.
// A run appends a step table and period averages to the log file, reports to
// the output window and can write the structure every few steps to a sample
// file through the file hub.
//
// Units: coordinates in A, time in ps (the time step is set in fs), weights in
// g/mol, energies in kcal/mol, temperatures in K, velocities in A/ps,
// accelerations in A/ps^2.

#include "compute/uniform.h"

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class Atom;
class Compute;
class Progress;

class Dynam : public QObject {
    Q_OBJECT

public:
    Dynam(Atom* a, Compute* c, Progress* out);

    // ---- settings (plain stores and reads)
    void set_runtime(int n) { nstep = n; }
    int get_runtime() const { return nstep; }
    void set_timestep(double t) { timestep = t; }
    double get_timestep() const { return timestep; }
    void set_sample_temp(double t) { sample_temp = t; }
    double get_sampleTemp() const { return sample_temp; }
    void set_bath_temp(double t) { bath_temp = t; }
    double get_bathTemp() const { return bath_temp; }
    void set_viscosity(double v) { viscosity = v; }
    double get_viscosity() const { return viscosity; }
    void set_heat_time(double t) { tau = t; }
    double get_heatTime() const { return tau; }
    void set_equilibrate_time(double t) { equilibrate_time = t; }
    double get_equilTime() const { return equilibrate_time; }
    void set_sample_run(bool on) { sample_run = on; }
    bool get_sample_run() const { return sample_run; }
    void set_sampleTime(int n) { sampletime = n; }
    int get_sampleTime() const { return sampletime; }
    void set_sampleFileName(std::string name) { sample_file = std::move(name); }
    std::string get_sampleFileName() const { return sample_file; }
    // The file type of the sample file and whether its first sample is
    // appended to what the file holds (the answer to the overwrite question).
    // With no sample file named, the samples go to the file hub's current
    // write file with its own append flag.
    void set_sample_format(int type, bool append_first)
    {
        sample_type = type;
        sample_append = append_first;
    }
    int get_sample_type() const { return sample_type; }
    bool get_sample_append() const { return sample_append; }

    Compute* get_compute() const { return compute; }

    // One run with the current settings; the coordinates of the last step
    // stay in the store.
    void run_dynam();

    // ---- what the last run did
    int get_steps_done() const { return steps_done; }
    // Degrees of freedom the temperature is counted over.
    int get_degrees_of_freedom() const { return ndf; }
    int get_nconstraints() const { return nrat; }
    double get_last_potential() const { return last_epot; }
    double get_last_temperature() const { return last_temp; }

    // ---- seams for tests
    // Heat-bath coupling (on by default); off gives constant-energy dynamics.
    void set_isothermal(bool on) { couple = on; }
    // Called after the statistics of every step with the step index, total,
    // potential and kinetic energy and temperature.
    void set_step_observer(std::function<void(int, double, double, double, double)> f)
    {
        observer = std::move(f);
    }
    const std::vector<std::array<double, 3>>& velocities() const { return v; }

    // ---- the parts of a step
    // Berendsen scaling of every velocity towards kelvin.
    void temper(double dt, double kelvin, double temp);
    // Removes overall translation and rotation from the velocities.
    void inertia();
    // Gauss-Jordan inversion with full pivoting of the n x n leading block of
    // a; false (a left partly reduced) when the matrix is singular.
    static bool invert(int n, int np, double (*a)[3]);

    // ---- bond constraints
    void shakeup(int mode);
    void rattle(double dt, std::vector<double> xold, std::vector<double> yold,
                std::vector<double> zold);
    void rattle2(double dt);

    // ---- random velocities
    double maxwell(double mass, double temper);
    void ranvec(double* vec);
    static double erfinv(double y);
    static double erf(double x);
    static int nint(double w);
    // Reseeds the run's generator (each run starts with seed 1234).
    void seed(std::uint32_t s) { random.seed(s); }

signals:
    void updateScreen();

private:
    // False, with the message shown, when some moving atom has no weight.
    bool check_weights();
    // The degrees of freedom of the moving atoms; 0 when none move.
    int count_degrees_of_freedom() const;
    void mdinit(double kelvin);
    // One step; false when it produced a value that is not finite.
    bool beeman(int istep, double dt, double dt_8, double dt2_8, double kelvin, int ndump);
    void mdstat(int istep, double dt, double e_tot, double e_pot, double e_kin, double temp,
                double pres, double vol, int ndump);
    // A warning on standard output and in the output window.
    void warn(const QString& line);
    double inverse_mass(int i) const;

    Atom* atom;
    Compute* compute;
    Progress* outputWindow;

    int nstep = 100000;
    int sampletime = 50;
    bool firstpass = true;
    bool sample_run = false;
    double timestep = 1.0;
    double viscosity = 0.0;
    double bath_temp = 300.0;
    double sample_temp = 300.0;
    double tau = 0.001;
    double equilibrate_time = 1.0;
    std::string sample_file;
    int sample_type = 1;
    bool sample_append = false;
    int ndump = 0;
    double dt = 0.0, dt2 = 0.0, dt_2 = 0.0, dt_8 = 0.0, dt2_2 = 0.0, dt2_8 = 0.0;
    std::vector<std::array<double, 3>> v, a, a_old;
    std::vector<double> xold, yold, zold;
    int nrat = 0;
    std::vector<std::array<int, 2>> irat;
    std::vector<double> blrat;
    std::vector<int> r_moved, r_update, r2_moved, r2_update;
    int isothermal = 1;
    double tautemp = 0.1;
    double e_tot_sum = 0.0, e_tot2_sum = 0.0, e_pot_sum = 0.0, e_pot2_sum = 0.0,
           e_kin_sum = 0.0, e_kin2_sum = 0.0, temp_sum = 0.0, temp2_sum = 0.0;
    const double bconvert = 418.4;
    const double gasconst = 0.00198717623;
    const double boltzmann = 0.83143;

    UniformDraw random{1234u};
    bool couple = true;
    std::function<void(int, double, double, double, double)> observer;
    int ndf = 0;
    bool any_fixed = false;
    bool remove_motion = true;
    bool sampling = false;        // samples are written in this run
    bool rattle_reported = false; // a skipped correction was reported
    int steps_done = 0;
    double last_epot = 0.0, last_temp = 0.0;
    std::chrono::steady_clock::time_point last_yield;
};
