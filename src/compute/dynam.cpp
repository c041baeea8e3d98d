// The dynamics run: set-up, initial state, Beeman steps with the heat bath,
// removal of overall motion, statistics, log lines and samples.

#include "compute/dynam.h"

#include "compute/compute.h"
#include "compute/responsive.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "params/field.h"
#include "params/param.h"
#include "terms/derivs.h"

#include <Eigen/Dense>

#include <QFileInfo>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace {

// Runs molecular dynamics on the atoms in the store. run_dynam() checks the input, sets up the
// force field, has mdinit() give the atoms velocities and accelerations, and then calls beeman()
// once a step. beeman() moves the atoms, takes new gradients, applies the bond constraints and
// heat bath, and passes the energies to mdstat() for averages, log lines and samples. The velocity
// and acceleration arrays persist between steps, while xold, yold and zold hold the positions to
// return to when a step fails. The degrees of freedom must be counted before stepping, since each
// temperature divides by them.
const QString kTitle = QStringLiteral("Dynamics");

bool finite3(const std::array<double, 3>& w)
{
    return std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]);
}

// The hub's write file and append flag, put back when a sampled run ends.
struct WriteFileState {
    QString name, path;
    int type = 0;
    bool append = false;
};

}  // namespace

Dynam::Dynam(Atom* a, Compute* c, Progress* out) : atom(a), compute(c), outputWindow(out) {}

// Zero stands for infinite mass, so a correction scaled by it leaves a fixed atom where it is. For
// the others the weight must not be zero, which check_weights() makes sure of before a run.
double Dynam::inverse_mass(int i) const
{
    return atom->get_use(i) ? 1.0 / atom->get_atomwt(i) : 0.0;
}

void Dynam::warn(const QString& line)
{
    if (outputWindow)
        outputWindow->text(line);
}

// Refuses structures that cannot be integrated, since accelerations divide by the mass. The lone
// pair message takes precedence when both kinds of atom are found, and under other force fields
// lone pairs count as massless.
bool Dynam::check_weights()
{
    const int n = atom->get_natom();
    const bool tkf = compute->ffield->get_type() == 1;
    bool lone_pairs = false, massless = false;
    for (int i = 0; i < n; ++i) {
        // Lone pairs carry a token weight only; they cannot take part either.
        const bool lone_pair = atom->get_atomnum(i) == 104 || (tkf && atom->get_tkf_type(i) == 20);
        const double m = atom->get_atomwt(i);
        if (!lone_pair && std::isfinite(m) && m > 0.0)
            continue;
        if (tkf && lone_pair)
            lone_pairs = true;
        else
            massless = true;
    }
    if (lone_pairs) {
        prompt::information(kTitle,
                            QStringLiteral("This structure has lone pairs and is using the TKF "
                                           "force field. This is not compatible with Molecular "
                                           "Dynamics. Please select a different Force Field"));
        return false;
    }
    if (massless) {
        prompt::information(kTitle,
                            QStringLiteral("This structure has atoms without mass (dummy atoms or "
                                           "lone pairs). This is not compatible with Molecular "
                                           "Dynamics. Please remove them first"));
        return false;
    }
    return true;
}

// Starts from three per moving atom, takes off one per held bond, and then the overall motion if
// that is being removed. Water with both bonds held keeps 9 - 2 - 3 - 3 = 1; a diatomic with its
// bond held keeps 6 - 1 - 3 - 2 = 0, and run_dynam() refuses it.
int Dynam::count_degrees_of_freedom() const
{
    const int n = atom->get_natom();
    int moving = 0;
    for (int i = 0; i < n; ++i)
        if (atom->get_use(i))
            ++moving;
    if (moving == 0)
        return 0;
    int count = 3 * moving - nrat;
    if (!remove_motion)
        return count;
    // A single atom has no rotation to take off, only translation.
    if (moving == 1)
        return count - 3;
    // Overall rotation: three axes, two for a linear structure.
    double mt = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
    for (int i = 0; i < n; ++i) {
        const double m = atom->get_atomwt(i);
        mt += m;
        cx += m * atom->get_x(i);
        cy += m * atom->get_y(i);
        cz += m * atom->get_z(i);
    }
    cx /= mt;
    cy /= mt;
    cz /= mt;
    Eigen::Matrix3d t = Eigen::Matrix3d::Zero();
    for (int i = 0; i < n; ++i) {
        const Eigen::Vector3d d(atom->get_x(i) - cx, atom->get_y(i) - cy, atom->get_z(i) - cz);
        // Inertia tensor about the centre of mass. Motion is removed only when no atom is fixed,
        // so summing over all atoms matches the moving set.
        t += atom->get_atomwt(i) * (d.squaredNorm() * Eigen::Matrix3d::Identity() - d * d.transpose());
    }
    const Eigen::Vector3d lam = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(t).eigenvalues();
    // Eigenvalues come in ascending order. A linear structure has almost no moment about its own
    // axis, and the test is relative so that it does not depend on the size of the molecule.
    const bool linear = lam[0] <= 1e-6 * lam[2];
    return count - 3 - (linear ? 2 : 3);
}

// Does one complete run with the current settings. Once setup_calculation() has succeeded, each
// way out must pass through end_calculation().
void Dynam::run_dynam()
{
    steps_done = 0;
    ndf = 0;
    // The step is scaled by 0.001, so a timestep of 2 gives dt = 0.002; tautemp is in the same
    // unit as dt.
    dt = 0.001 * timestep;
    ndump = sample_run ? sampletime : 0;
    tautemp = 0.1;
    isothermal = couple ? 1 : 0;
    const double kelvin = sample_temp;
    firstpass = true;
    dt2 = dt * dt;
    dt_2 = dt / 2.0;
    dt_8 = dt / 8.0;
    dt2_2 = dt2 / 2.0;
    dt2_8 = dt2 / 8.0;
    rattle_reported = false;

    // The negated comparison also catches NaN, which would pass a plain test for below zero.
    if (!(kelvin >= 0.0) || !std::isfinite(kelvin)) {
        prompt::warning(kTitle, QStringLiteral("The sample temperature must be 0 K or more; the "
                                               "run was not started."));
        return;
    }
    if (atom->get_natom() <= 0 || !check_weights())
        return;

    const int id = compute->ffield->get_type();
    compute->params->get_parameters(id);
    compute->ffield->set_field(id);
    if (!compute->setup_calculation())
        return;
    // A stop left over from an earlier job would otherwise end this run after its first step.
    compute->set_stopJob(0);

    // Read after the set-up, because a united-atom field may have taken hydrogens out of the
    // store.
    const int n = atom->get_natom();
    any_fixed = false;
    for (int i = 0; i < n; ++i)
        if (!atom->get_use(i))
            any_fixed = true;
    // Fixed atoms anchor the structure, so shifting all velocities to cancel overall motion would
    // set those atoms moving.
    remove_motion = !any_fixed;

    mdinit(kelvin);
    shakeup(0);
    ndf = count_degrees_of_freedom();
    if (ndf <= 0) {
        compute->end_calculation();
        prompt::warning(kTitle,
                        QStringLiteral("This structure has no degrees of freedom left to move "
                                       "(%1 atoms, %2 bonds to hydrogen held); the run was not "
                                       "started.")
                            .arg(n)
                            .arg(nrat));
        return;
    }

    // Samples go to the chosen file; the hub's own write file comes back after.
    Finfo* hub = compute->get_file_info();
    sampling = ndump > 0 && hub;
    WriteFileState before;
    if (sampling) {
        before = {hub->get_output_file(), hub->get_full_write_name(), hub->get_output_file_type(),
                  hub->get_append()};
        if (!sample_file.empty()) {
            const QString path = QString::fromStdString(sample_file);
            hub->set_write_file(QFileInfo(path).fileName(), path, sample_type);
        } else {
            // Without a file of their own, samples go to the hub's current write file under its
            // own append setting.
            sample_append = hub->get_append();
        }
    }

    last_yield = std::chrono::steady_clock::now();
    compute->watch_collapse();
    for (int istep = 0; istep < nstep; ++istep) {
        // A failed step is not counted: if step index 7 fails, steps_done stays at 7, the number
        // of completed steps.
        if (!beeman(istep, dt, dt_8, dt2_8, kelvin, ndump)) {
            // The store gets back the last step whose values were all finite.
            atom->restore_coordinates(xold, yold, zold);
            const QString collapsed = compute->collapse_message();
            if (!collapsed.isEmpty())
                prompt::warning(kTitle, collapsed + QStringLiteral(" The run was ended at step %1; "
                                                                   "the coordinates before that "
                                                                   "step were put back.")
                                                        .arg(istep));
            else
                prompt::warning(kTitle,
                                QStringLiteral("The run became unstable at step %1 (an energy, a "
                                               "velocity or a coordinate was not finite) and was "
                                               "ended. The coordinates before that step were put "
                                               "back.")
                                    .arg(istep));
            break;
        }
        steps_done = istep + 1;
        if (remove_motion && istep % 20 != 0)
            inertia();
        keep_responsive(last_yield, outputWindow, compute, false);
        // The stop flag is looked at between whole steps, so positions and velocities still belong
        // together when the run ends.
        if (compute->get_stopJob() != 0)
            break;
    }
    compute->end_calculation();
    if (sampling) {
        if (!sample_file.empty())
            hub->set_write_file(before.name, before.path, before.type);
        hub->set_append(before.append);
    }
}

// Sizes the per-atom arrays to the current store and gives each moving atom a random velocity for
// the temperature and an acceleration from the first gradient. Fixed atoms keep zeros.
void Dynam::mdinit(double kelvin)
{
    const int n = atom->get_natom();
    xold.assign(n, 0.0);
    yold.assign(n, 0.0);
    zold.assign(n, 0.0);
    r_moved.assign(n, 0);
    r_update.assign(n, 0);
    r2_moved.assign(n, 0);
    r2_update.assign(n, 0);
    v.assign(n, {0.0, 0.0, 0.0});
    a.assign(n, {0.0, 0.0, 0.0});
    a_old.assign(n, {0.0, 0.0, 0.0});
    atom->save_coordinates(xold, yold, zold);

    compute->gradient();
    Derivs* d = compute->get_derivs();
    // The fixed seed makes runs from the same structure and settings start with the same
    // velocities.
    random.seed(1234u);
    bool large = false;
    for (int i = 0; i < n; ++i) {
        const double m = atom->get_atomwt(i);
        // Every atom draws, so that fixed atoms do not shift the sequence.
        const double speed = maxwell(m, kelvin);
        double dir[3];
        ranvec(dir);
        if (!atom->get_use(i))
            continue;
        for (int j = 0; j < 3; ++j) {
            v[i][j] = speed * dir[j];
            // Force is minus the gradient; bconvert turns energy per length and mass into the
            // acceleration unit of the integrator.
            a[i][j] = -bconvert * d->detotal[i][j] / m;
            // There is no earlier step yet. With both equal, the first move becomes v dt + 4a
            // dt^2/8, the usual v dt + a dt^2/2.
            a_old[i][j] = a[i][j];
            if (std::fabs(a[i][j]) > 10000.0)
                large = true;
        }
    }
    if (large)
        warn(QStringLiteral("error - inital large acceleration - probably need to minimize first "));
}

// Advances one Beeman step. Returns false when a value is not finite or the structure has
// collapsed, before anything is reported; the caller then puts back the positions saved here.
bool Dynam::beeman(int istep, double dt_, double dt_8_, double dt2_8_, double kelvin, int ndump_)
{
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        // Saved for fixed atoms too, since the restore writes the whole store and the constraints
        // need the positions before the move.
        xold[i] = atom->get_x(i);
        yold[i] = atom->get_y(i);
        zold[i] = atom->get_z(i);
        if (!atom->get_use(i))
            continue;
        double d[3], term[3];
        for (int j = 0; j < 3; ++j) {
            term[j] = 5.0 * a[i][j] - a_old[i][j];
            d[j] = v[i][j] * dt_ + term[j] * dt2_8_;
        }
        // A large move is only reported; the step still goes ahead.
        if (std::fabs(d[0]) > 0.3 || std::fabs(d[1]) > 0.3 || std::fabs(d[2]) > 0.3) {
            std::ostringstream s;
            s << " beeman excessive movement " << i << "  " << d[0] << " " << d[1] << " " << d[2];
            warn(QString::fromStdString(s.str()));
        }
        atom->set_x(i, xold[i] + d[0]);
        atom->set_y(i, yold[i] + d[1]);
        atom->set_z(i, zold[i] + d[2]);
        // First part of the velocity change, from the current and previous accelerations; the rest
        // needs the gradient at the new positions.
        for (int j = 0; j < 3; ++j)
            v[i][j] += term[j] * dt_8_;
    }
    // Positions must meet the constraints before the gradient is taken, so that the forces belong
    // to the corrected geometry.
    if (nrat > 0)
        rattle(dt_, xold, yold, zold);

    compute->gradient();
    Derivs* g = compute->get_derivs();
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i))
            continue;
        const double m = atom->get_atomwt(i);
        for (int j = 0; j < 3; ++j) {
            // The old value has to be kept before the new one overwrites it, as both enter the
            // next line but one and the next step.
            a_old[i][j] = a[i][j];
            a[i][j] = -bconvert * g->detotal[i][j] / m;
            // Completes the velocity change. Under a constant acceleration a, the two parts add 4a
            // dt/8 each, a dt in all.
            v[i][j] += (3.0 * a[i][j] + a_old[i][j]) * dt_8_;
        }
    }
    // The velocity constraints come after the full update and before the kinetic energy, so that
    // the temperature matches the reduced degrees of freedom.
    if (nrat > 0)
        rattle2(dt_);

    double ekin = 0.0;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i))
            continue;
        const double m = atom->get_atomwt(i);
        ekin += m * (v[i][0] * v[i][0] + v[i][1] * v[i][1] + v[i][2] * v[i][2]);
        if (!finite3(v[i]) || !std::isfinite(atom->get_x(i)) || !std::isfinite(atom->get_y(i)) ||
            !std::isfinite(atom->get_z(i)))
            finite = false;
    }
    // Dividing by bconvert brings mass times velocity squared back to kcal/mol, so that it can be
    // added to the potential energy.
    ekin = 0.5 * ekin / bconvert;
    // From Ekin = ndf R T / 2; run_dynam() has already refused an ndf of zero or less.
    const double temp = 2.0 * ekin / (gasconst * ndf);
    const double epot = g->get_total_energy();
    const double etot = ekin + epot;
    if (!finite || !std::isfinite(etot))
        return false;
    // Atoms fallen onto each other give no step to report.
    if (compute->check_collapse(epot))
        return false;
    last_epot = epot;
    last_temp = temp;

    // The scaling acts on the next step. The temperature and kinetic energy reported for this one
    // are those from before it.
    if (isothermal)
        temper(dt_, kelvin, temp);
    mdstat(istep, dt_, etot, epot, ekin, temp, 0.0, 0.0, ndump_);
    if (observer)
        observer(istep, etot, epot, ekin, temp);
    return true;
}

// Weak coupling to a heat bath: each call closes about dt/tautemp of the gap to the target. With
// dt = 0.001, tautemp = 0.1, a target of 300 K and a current 150 K, the factor is sqrt(1 + 0.01 x
// 1), about 1.005.
void Dynam::temper(double dt_, double kelvin, double temp)
{
    // Keeps the division below finite when the atoms are almost at rest.
    if (std::fabs(temp) < 0.01)
        temp = 0.1;
    const double scale = std::sqrt(1.0 + (dt_ / tautemp) * (kelvin / temp - 1.0));
    for (auto& w : v)
        for (double& c : w)
            c *= scale;
}

// Gauss-Jordan inversion in place with full pivoting, for n up to 3. On false the matrix may be
// partly overwritten, so the caller must keep its own copy.
bool Dynam::invert(int n, int np, double (*a)[3])
{
    (void)np;
    int ipiv[3] = {0, 0, 0}, indxr[3] = {0, 0, 0}, indxc[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        int irow = -1, icol = -1;
        for (int j = 0; j < n; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (int k = 0; k < n; ++k) {
                if (ipiv[k] == 0) {
                    // Comparisons with NaN fail, so a matrix of NaN finds no pivot and ends in the
                    // irow test below.
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return false;
                }
            }
        }
        if (irow < 0)
            return false;
        ++ipiv[icol];
        if (ipiv[icol] > 1) {
            return false;
        }
        // Swapping rows brings the pivot onto the diagonal; the row and column are recorded so
        // that the order can be undone at the end.
        if (irow != icol)
            for (int j = 0; j < n; ++j)
                std::swap(a[irow][j], a[icol][j]);
        indxr[i] = irow;
        indxc[i] = icol;
        // The limit is absolute and catches the vanishing moment of a linear structure.
        if (std::fabs(a[icol][icol]) < 1e-5)
            return false;
        const double pivinv = 1.0 / a[icol][icol];
        // Putting 1 here before the row is scaled lets the inverse grow in the same storage,
        // without a second matrix.
        a[icol][icol] = 1.0;
        for (int j = 0; j < n; ++j)
            a[icol][j] *= pivinv;
        for (int j = 0; j < n; ++j) {
            if (j == icol)
                continue;
            const double dum = a[j][icol];
            a[j][icol] = 0.0;
            for (int k = 0; k < n; ++k)
                a[j][k] -= a[icol][k] * dum;
        }
    }
    // The row swaps come back as column swaps of the inverse, undone in reverse order.
    for (int i = n - 1; i >= 0; --i)
        if (indxr[i] != indxc[i])
            for (int k = 0; k < n; ++k)
                std::swap(a[k][indxr[i]], a[k][indxc[i]]);
    return true;
}

void Dynam::inertia()
{
    const int n = atom->get_natom();
    double mt = 0.0, vcm[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        const double m = atom->get_atomwt(i);
        mt += m;
        for (int j = 0; j < 3; ++j)
            vcm[j] += m * v[i][j];
    }
    if (!(mt > 0.0))
        return;
    for (double& c : vcm)
        c /= mt;
    double rcm[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 3; ++j)
            v[i][j] -= vcm[j];
        const double m = atom->get_atomwt(i);
        rcm[0] += m * atom->get_x(i);
        rcm[1] += m * atom->get_y(i);
        rcm[2] += m * atom->get_z(i);
    }
    for (double& c : rcm)
        c /= mt;
    // The velocities have no centre-of-mass part left, so the angular momentum
    // taken about the origin is already that about the centre of mass.
    double L[3] = {0.0, 0.0, 0.0};
    double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    for (int i = 0; i < n; ++i) {
        const double m = atom->get_atomwt(i);
        const double x = atom->get_x(i), y = atom->get_y(i), z = atom->get_z(i);
        L[0] += m * (y * v[i][2] - z * v[i][1]);
        L[1] += m * (z * v[i][0] - x * v[i][2]);
        L[2] += m * (x * v[i][1] - y * v[i][0]);
        const double dx = x - rcm[0], dy = y - rcm[1], dz = z - rcm[2];
        xx += m * dx * dx;
        xy += m * dx * dy;
        xz += m * dx * dz;
        yy += m * dy * dy;
        yz += m * dy * dz;
        zz += m * dz * dz;
    }
    double t[3][3] = {{yy + zz, -xy, -xz}, {-xy, xx + zz, -yz}, {-xz, -yz, xx + yy}};
    double w[3] = {0.0, 0.0, 0.0};
    // Works on a copy because a failed invert() spoils its input and the fallback needs the tensor
    // intact.
    double ti[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            ti[r][c] = t[r][c];
    if (invert(3, 3, ti)) {
        for (int r = 0; r < 3; ++r)
            w[r] = ti[r][0] * L[0] + ti[r][1] * L[1] + ti[r][2] * L[2];
    } else {
        // A linear structure: invert on the moments that are not zero.
        Eigen::Matrix3d m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m(r, c) = t[r][c];
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(m);
        const Eigen::Vector3d lam = es.eigenvalues();
        const Eigen::Vector3d Lv(L[0], L[1], L[2]);
        Eigen::Vector3d om = Eigen::Vector3d::Zero();
        // Axes with a negligible moment are skipped, since dividing by it would give a huge false
        // rotation. A single atom has no usable axis, and w stays zero.
        for (int k = 0; k < 3; ++k)
            if (lam[k] > 1e-6 * lam[2] && lam[k] > 0.0)
                om += es.eigenvectors().col(k) * (es.eigenvectors().col(k).dot(Lv) / lam[k]);
        for (int r = 0; r < 3; ++r)
            w[r] = om[r];
    }
    for (int i = 0; i < n; ++i) {
        const double dx = atom->get_x(i) - rcm[0], dy = atom->get_y(i) - rcm[1],
                     dz = atom->get_z(i) - rcm[2];
        v[i][0] += -w[1] * dz + w[2] * dy;
        v[i][1] += -w[2] * dx + w[0] * dz;
        v[i][2] += -w[0] * dy + w[1] * dx;
    }
}

// Gathers running sums and writes a log line every 50 steps, with averages every 500. Samples
// follow their own interval.
void Dynam::mdstat(int istep, double dt_, double e_tot, double e_pot, double e_kin, double temp,
                   double pres, double vol, int ndump_)
{
    (void)dt_;
    (void)vol;
    const int iprint = 500;
    const int r = istep % iprint;
    // Clearing at step 1 drops step 0, so that steps 1 to 500 make exactly 500 values when the
    // averages are taken at step 500.
    if (r == 1) {
        e_tot_sum = e_tot2_sum = e_pot_sum = e_pot2_sum = 0.0;
        e_kin_sum = e_kin2_sum = temp_sum = temp2_sum = 0.0;
    }
    e_tot_sum += e_tot;
    e_tot2_sum += e_tot * e_tot;
    e_pot_sum += e_pot;
    e_pot2_sum += e_pot * e_pot;
    e_kin_sum += e_kin;
    e_kin2_sum += e_kin * e_kin;
    temp_sum += temp;
    temp2_sum += temp * temp;

    const bool period = r == 0 && istep > 0;
    double avg_pot = 0.0, avg_temp = 0.0;
    // The log is appended to only on the steps that write to it.
    std::string lines;
    if (istep == 0)
        lines += "Start Dynamics Run \nStep    E_Total   E_Pot   E_Kin Temp  Pres \n";
    if (period) {
        auto stat = [&](const char* label, double sum, double sum2, const char* unit) {
            const double avg = sum / iprint;
            // The spread is the mean square less the squared mean: sums of 5000 and 50500 give 10
            // and 101 - 100 = 1. Rounding can make it slightly negative, hence the guard before
            // the root.
            const double d = sum2 / iprint - avg * avg;
            const double fluct = d > 0.0 ? std::sqrt(d) : 0.0;
            std::ostringstream s;
            s << label << avg << unit << fluct << "\n";
            return s.str();
        };
        avg_pot = e_pot_sum / iprint;
        avg_temp = temp_sum / iprint;
        lines += "\n";
        lines += stat("Total Energy: ", e_tot_sum, e_tot2_sum, " kcal/mol +/- ");
        lines += stat("Potential Energy: ", e_pot_sum, e_pot2_sum, " kcal/mol +/- ");
        lines += stat("Kinetic Energy: ", e_kin_sum, e_kin2_sum, " kcal/mol +/- ");
        lines += stat("Temperature: ", temp_sum, temp2_sum, " K +/- ");
        lines += "\n";
    }
    if (istep % 50 == 0) {
        std::ostringstream s;
        s << std::setw(10) << istep << std::fixed << std::setprecision(3) << std::setw(8) << e_tot
          << std::setw(8) << e_pot << std::setw(8) << e_kin << std::setw(8) << temp
          << std::setw(8) << pres << "\n";
        lines += s.str();
    }
    if (!lines.empty()) {
        const std::string name = compute->get_file_info()
                                     ? compute->get_file_info()->get_zntOutname()
                                     : std::string();
        if (!name.empty()) {
            std::ofstream out(name, std::ios::app);
            if (out)
                out << lines;
        }
    }
    if (period) {
        if (outputWindow)
            outputWindow->text(QStringLiteral("%1   %2 K   %3 kcal/mol")
                                   .arg(istep)
                                   .arg(avg_temp, 0, 'f', 1)
                                   .arg(avg_pot, 0, 'f', 4));
        keep_responsive(last_yield, outputWindow, compute, true);
        emit updateScreen();
    }
    if (sampling && ndump_ > 0 && istep % ndump_ == 0) {
        Finfo* hub = compute->get_file_info();
        // The first sample follows the chosen append setting; later ones must append, or each
        // would replace the one before. Step 0 is sampled too, so an interval of 100 writes steps
        // 0, 100, 200 and so on.
        hub->set_append(firstpass ? sample_append : true);
        firstpass = false;
        if (!hub->writefile()) {
            // The writer has said why; the run goes on without samples.
            sampling = false;
        }
    }
}
