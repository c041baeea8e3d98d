// The normal-mode job: mass-weighted Hessian, its eigen solution, wavenumbers,
// normalised Cartesian displacements, IR intensities from the charges and
// symmetry species, the vibration file (.vib), the normal-mode store and the
// report with the thermodynamic functions in the log.

#include "geometry/hqrii.h"
#include "model/runtimefiles.h"
#include "geometry/ptgrp.h"
#include "compute/compute.h"
#include "compute/vibsym.h"
#include "compute/vibthermo.h"
#include "model/atom.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "params/field.h"
#include "terms/bonds.h"
#include "terms/derivs.h"

#include <Eigen/Dense>

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <fstream>
#include <sstream>

namespace {

const QString kTitle = QStringLiteral("Compute Normal Vibrational Modes");
// sqrt(418.4) / (2 pi c), c in cm/ps.
constexpr double kConvert = 418.4;
constexpr double kLightspd = 0.0299792458;
// The largest move of one atom in the displaced structure of a mode (A).
constexpr double kMaxMove = 0.3;

std::string fmt_fixed(double v, int width, int decimals)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << std::setw(width) << v;
    return s.str();
}

// The Hessian of the hessian() store as a dense symmetric matrix.
Eigen::MatrixXd dense_hessian(int n, const std::vector<double>& h, const std::vector<int>& hinit,
                              const std::vector<int>& hstop, const std::vector<int>& hindex,
                              const std::vector<double>& hdiag)
{
    Eigen::MatrixXd K = Eigen::MatrixXd::Zero(n, n);
    for (int s = 0; s < n; ++s) {
        K(s, s) = hdiag[s];
        for (int k = hinit[s]; k < hstop[s]; ++k)
            K(s, hindex[k]) = K(hindex[k], s) = h[k];
    }
    return K;
}

// The rows and columns of K listed in `rows` and `cols`.
Eigen::MatrixXd block(const Eigen::MatrixXd& K, const std::vector<int>& rows,
                      const std::vector<int>& cols)
{
    Eigen::MatrixXd B(rows.size(), cols.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < cols.size(); ++c)
            B(r, c) = K(rows[r], cols[c]);
    return B;
}

// The rows and columns `sites` of the Hessian of the hessian() store.
Eigen::MatrixXd sites_block(int n, const std::vector<int>& sites, const std::vector<double>& h,
                            const std::vector<int>& hinit, const std::vector<int>& hstop,
                            const std::vector<int>& hindex, const std::vector<double>& hdiag)
{
    std::vector<int> at(static_cast<std::size_t>(n), -1);
    for (std::size_t k = 0; k < sites.size(); ++k)
        at[sites[k]] = static_cast<int>(k);
    const auto m = static_cast<Eigen::Index>(sites.size());
    Eigen::MatrixXd B = Eigen::MatrixXd::Zero(m, m);
    for (std::size_t r = 0; r < sites.size(); ++r) {
        const int s = sites[r];
        B(r, r) = hdiag[s];
        for (int k = hinit[s]; k < hstop[s]; ++k)
            if (at[hindex[k]] >= 0)
                B(r, at[hindex[k]]) = B(at[hindex[k]], r) = h[k];
    }
    return B;
}

// Newton steps on the listed coordinates (3k + c) alone, the others held,
// to their energy minimum: true once the largest gradient on them is below
// 1e-6 kcal/mol/A with no direction of falling energy left.
bool relax_sites(Compute& c, const std::vector<int>& sites)
{
    Atom* atom = c.atom;
    const int n = 3 * atom->get_natom();
    const auto coord = [atom](int s) {
        const int i = s / 3;
        return s % 3 == 0 ? atom->get_x(i) : s % 3 == 1 ? atom->get_y(i) : atom->get_z(i);
    };
    const auto set_coord = [atom](int s, double v) {
        const int i = s / 3;
        if (s % 3 == 0)
            atom->set_x(i, v);
        else if (s % 3 == 1)
            atom->set_y(i, v);
        else
            atom->set_z(i, v);
    };
    std::vector<double> h, hdiag;
    std::vector<int> hinit, hstop, hindex;
    Eigen::VectorXd g(static_cast<Eigen::Index>(sites.size()));
    for (int iter = 0; iter < 100; ++iter) {
        c.gradient();
        const Derivs* d = c.get_derivs();
        for (std::size_t k = 0; k < sites.size(); ++k)
            g[static_cast<Eigen::Index>(k)] = d->detotal[sites[k] / 3][sites[k] % 3];
        if (!g.allFinite())
            return false;
        c.hessian(h, hinit, hstop, hindex, hdiag);
        // A Newton step with the curvature of every direction taken as its
        // size (at least 0.01 kcal/mol/A^2), so that it goes down in all.
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(
            sites_block(n, sites, h, hinit, hstop, hindex, hdiag));
        if (es.info() != Eigen::Success)
            return false;
        const Eigen::VectorXd along = es.eigenvectors().transpose() * g;
        const Eigen::VectorXd scaled =
            along.cwiseQuotient(es.eigenvalues().cwiseAbs().cwiseMax(0.01));
        const bool flat = g.cwiseAbs().maxCoeff() < 1e-6;
        const bool saddle = es.eigenvalues()[0] < 0.0;
        if (flat && !saddle)
            return true;
        Eigen::VectorXd step = -(es.eigenvectors() * scaled);
        // Off a saddle (lone pairs placed symmetrically where a turn lowers
        // the energy): a push down its falling direction.
        if (saddle && step.norm() < 0.01)
            step += 0.05 * es.eigenvectors().col(0);
        // No site moves by more than 0.1 A in one step.
        const double largest = step.cwiseAbs().maxCoeff();
        if (largest > 0.1)
            step *= 0.1 / largest;
        for (std::size_t k = 0; k < sites.size(); ++k)
            set_coord(sites[k], coord(sites[k]) + step[static_cast<Eigen::Index>(k)]);
    }
    return false;
}

}  // namespace

double Compute::vib_factor() { return std::sqrt(kConvert) / (6.2831853 * kLightspd); }

std::size_t Compute::vib_memory(int natom)
{
    const std::size_t n = 3 * static_cast<std::size_t>(natom);
    // The dense matrix and the solver's transposed copy of it, the Hessian
    // store (value and column of every upper element) and the mode table.
    return n * n * sizeof(double) * 3 + n * (n - 1) / 2 * (sizeof(double) + sizeof(int));
}

void Compute::do_normalmode(std::string VibfileName)
{
    write_backup();
    prologue();
    if (setup_calculation())
        vibrate(VibfileName);
    end_calculation();
}

bool Compute::vib_phase(const QString& what)
{
    if (outputWindow) {
        outputWindow->text(what);
        outputWindow->yield();
    }
    poll_stop();
    return STOP_JOB == 0;
}

void Compute::vibrate(std::string VibfileName)
{
    const int N = atom->get_natom();
    const int n = 3 * N;
    vib = VibAnalysis();
    if (N <= 0)
        return;
    if (vib_memory(N) > vib_memory_budget) {
        prompt::information(
            kTitle,
            QStringLiteral("This structure is too large for Normal Mode Analysis: %1 atoms need "
                           "about %2 MB, more than the %3 MB allowed.")
                .arg(N)
                .arg(static_cast<qulonglong>(vib_memory(N) >> 20))
                .arg(static_cast<qulonglong>(vib_memory_budget >> 20)));
        return;
    }
    set_stopJob(0);

    // Everything below works on the centred structure; a run that ends early
    // puts the coordinates back.
    std::vector<std::array<double, 3>> original(N);
    for (int i = 0; i < N; ++i)
        original[i] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
    auto restore = [&] {
        for (int i = 0; i < N; ++i)
            {
            atom->set_x(i, original[i][0]);
            atom->set_y(i, original[i][1]);
            atom->set_z(i, original[i][2]);
        }
    };

    QSaveFile vibfile(QString::fromStdString(VibfileName));
    if (!runtimefiles::plainSaveTarget(vibfile.fileName()) ||
        !vibfile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        prompt::information(kTitle, QStringLiteral("Could not open Vibration output file."));
        return;
    }

    std::string group;
    Ptgrp newPtgrp(atom, &vib.momX, &vib.momY, &vib.momZ, group);
    const double factor = vib_factor();
    // Weights of zero or below would divide by zero; the analysis uses a small
    // weight in their place and leaves the store's weights alone.
    std::vector<double> w(N), rootm(N);
    for (int i = 0; i < N; ++i) {
        w[i] = atom->get_atomwt(i) > 0.0 ? atom->get_atomwt(i) : 0.001;
        rootm[i] = std::sqrt(w[i]);
    }
    newPtgrp.set_masses(w);

    if (!vib_phase(QStringLiteral("Normal modes: Hessian"))) {
        vibfile.cancelWriting();
        restore();
        return;
    }
    hesscut = 0.0;
    // TKF lone pairs are massless sites on their atoms: they are brought to
    // their energy minimum for the atoms as they stand, and in every mode
    // they follow the atoms to where they are relaxed again (the Hessian of
    // the atoms with the lone pairs eliminated), so they take no mode of
    // their own. Lone pairs held fixed stay where they are.
    std::vector<int> real, sites, heldSites;  // atoms; lone-pair coordinates
    for (int i = 0; i < N; ++i) {
        if (atom->get_tkf_type(i) != 20 || ffield->get_type() != 1) {
            real.push_back(i);
            continue;
        }
        for (int c = 0; c < 3; ++c)
            (atom->get_use(i) ? sites : heldSites).push_back(3 * i + c);
    }
    std::vector<int> realCoords;
    for (int i : real)
        for (int c = 0; c < 3; ++c)
            realCoords.push_back(3 * i + c);
    const int m = static_cast<int>(realCoords.size());

    std::vector<double> h, hdiag;
    std::vector<int> hinit, hstop, hindex;
    h.resize(static_cast<std::size_t>(64) * n);
    hindex.resize(h.size());
    if (!sites.empty() && !relax_sites(*this, sites)) {
        prompt::information(kTitle,
                            QStringLiteral("The lone pairs could not be brought to their energy "
                                           "minimum at this geometry, so no modes were computed. "
                                           "Minimize the structure and try again."),
                            prompt::Yes);
        vibfile.cancelWriting();
        restore();
        return;
    }
    hessian(h, hinit, hstop, hindex, hdiag);
    Eigen::MatrixXd K = dense_hessian(n, h, hinit, hstop, hindex, hdiag);
    std::vector<double>().swap(h);
    std::vector<int>().swap(hindex);

    // follow: lone-pair displacement per unit displacement of the atoms.
    Eigen::MatrixXd follow;
    if (!sites.empty()) {
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ll(block(K, sites, sites));
        const Eigen::MatrixXd la = block(K, sites, realCoords);
        if (ll.info() != Eigen::Success || !(ll.eigenvalues().minCoeff() > 1e-3)) {
            prompt::information(kTitle,
                                QStringLiteral("The lone pairs have no single position of least "
                                               "energy at this geometry, so no modes were "
                                               "computed."),
                                prompt::Yes);
            vibfile.cancelWriting();
            restore();
            return;
        }
        follow = -(ll.eigenvectors() * ll.eigenvalues().cwiseInverse().asDiagonal() *
                   ll.eigenvectors().transpose() * la);
        K = block(K, realCoords, realCoords) + la.transpose() * follow;
    } else if (!heldSites.empty()) {
        K = block(K, realCoords, realCoords);
    }

    std::vector<std::vector<double>> A(m, std::vector<double>(m, 0.0));
    for (int s = 0; s < m; ++s)
        for (int t = 0; t <= s; ++t)
            A[s][t] = A[t][s] = 0.5 * (K(s, t) + K(t, s)) /
                                (rootm[realCoords[s] / 3] * rootm[realCoords[t] / 3]);
    K.resize(0, 0);

    if (!vib_phase(QStringLiteral("Normal modes: diagonalisation"))) {
        vibfile.cancelWriting();
        restore();
        return;
    }
    std::vector<double> d(m, 0.0), e(m, 0.0);
    if (!tred2(A, m, d, e) || !tqli(d, e, m, A)) {
        prompt::information(kTitle,
                            QStringLiteral("The eigenvalues of the Hessian did not converge. "
                                           "Nothing was written."));
        vibfile.cancelWriting();
        restore();
        return;
    }

    // Wavenumbers (negative for negative eigenvalues) and unit Cartesian
    // displacement vectors over all atoms, lone pairs included, in order of
    // decreasing eigenvalue.
    vib.eigen = d;
    vib.freq.assign(m, 0.0);
    vib.modes.assign(m, std::vector<double>(n, 0.0));
    Eigen::VectorXd x(m);
    for (int r = 0; r < m; ++r) {
        const double nu = std::sqrt(std::fabs(d[r])) * factor;
        vib.freq[r] = d[r] < 0.0 ? -nu : nu;
        for (int s = 0; s < m; ++s)
            x[s] = A[s][r] / rootm[realCoords[s] / 3];
        std::vector<double>& v = vib.modes[r];
        for (int s = 0; s < m; ++s)
            v[realCoords[s]] = x[s];
        if (!sites.empty()) {
            const Eigen::VectorXd y = follow * x;
            for (std::size_t k = 0; k < sites.size(); ++k)
                v[sites[k]] = y[static_cast<Eigen::Index>(k)];
        }
        double len = 0.0;
        for (double c : v)
            len += c * c;
        len = std::sqrt(len);
        if (len > 0.0)
            for (double& c : v)
                c /= len;
    }
    std::vector<std::vector<double>>().swap(A);

    std::vector<std::array<double, 3>> coords(N);
    for (int i = 0; i < N; ++i)
        coords[i] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
    group.clear();
    newPtgrp.ptgrp(group, coords, &vib.ishape, &vib.numsym, &vib.chiral);
    vib.group = group;

    if (!vib_phase(QStringLiteral("Normal modes: intensities and symmetry"))) {
        vibfile.cancelWriting();
        restore();
        return;
    }

    // MM3 takes its charges from the bond moments.
    if (ffield->get_type() == 3 && bonds) {
        for (int i = 0; i < N; ++i)
            atom->set_charge(i, 0.0);
        for (int k = 0; k < bonds->get_nbnd(); ++k) {
            const PAIR p = bonds->get_i12(k);
            const int t1 = atom->get_mm3_type(p.ia), t2 = atom->get_mm3_type(p.ib);
            if (t1 == 1 && (t2 == 5 || t2 == 36))
                bonds->set_bmom(k, -0.7);
        }
        for (int k = 0; k < bonds->get_nbnd(); ++k) {
            const double mu = bonds->get_bmom(k), l = bonds->get_bl(k);
            if (mu == 0.0 || l == 0.0)
                continue;
            const PAIR p = bonds->get_i12(k);
            const double q = 0.42 * mu / l;
            const double half = 0.5 * q;
            if (atom->get_mm3_type(p.ia) < atom->get_mm3_type(p.ib)) {
                atom->set_charge(p.ia, atom->get_charge(p.ia) + half);
                atom->set_charge(p.ib, atom->get_charge(p.ib) - half);
            } else {
                atom->set_charge(p.ia, atom->get_charge(p.ia) - half);
                atom->set_charge(p.ib, atom->get_charge(p.ib) + half);
            }
        }
    }

    vibcharge_dipole(coords);
    totalmom = std::sqrt(xdipole * xdipole + ydipole * ydipole + zdipole * zdipole);

    // Intensities and species.
    vib.intensity.assign(m, 0.0);
    vib.species.assign(m, std::string(symname[0]));
    vib.vibsym.assign(m, 0);
    for (int r = 0; r < m; ++r) {
        // The structure displaced along the mode by 1 A in all, but by no
        // more than kMaxMove for any one atom: a small molecule moved by the
        // whole 1 A can reach another shape (water's bend opens it to a line).
        double largest = 0.0;
        for (int k = 0; k < N; ++k)
            largest = std::max(largest, std::sqrt(vib.modes[r][3 * k] * vib.modes[r][3 * k] +
                                                  vib.modes[r][3 * k + 1] * vib.modes[r][3 * k + 1] +
                                                  vib.modes[r][3 * k + 2] * vib.modes[r][3 * k + 2]));
        const double scale = largest > kMaxMove ? kMaxMove / largest : 1.0;
        std::vector<std::array<double, 3>> disp(coords);
        double dq[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < N; ++k) {
            const double q = atom->get_charge(k);
            for (int c = 0; c < 3; ++c) {
                disp[k][c] += scale * vib.modes[r][3 * k + c];
                dq[c] += q * vib.modes[r][3 * k + c];
            }
        }
        std::string vsym;
        int shape = 0, sigma = 0;
        bool chiral = false;
        newPtgrp.ptgrp(vsym, disp, &shape, &sigma, &chiral);
        int nsym = 0;
        assign_vibsym(vib.group, vsym, &nsym, disp, &newPtgrp);
        vib.vibsym[r] = nsym;
        vib.species[r] = symname[nsym];
        vib.intensity[r] = 97.217 * (dq[0] * dq[0] + dq[1] * dq[1] + dq[2] * dq[2]);
        if ((r + 1) % 50 == 0 && !vib_phase(QStringLiteral("Normal modes: %1 of %2").arg(r + 1).arg(m))) {
            vibfile.cancelWriting();
            restore();
            return;
        }
    }

    // The vibration file, whole, then the normal-mode store.
    {
        std::ostringstream out;
        // The file holds the atoms that take modes (no lone pairs): as many
        // modes as coordinates, as the file's reader takes them.
        out << "\nCurrent Structure \n";
        for (std::size_t k = 0; k < real.size(); ++k) {
            const int i = real[k];
            out << std::setw(5) << k + 1 << std::setw(5) << atom->get_atomnum(i)
                << fmt_fixed(coords[i][0], 10, 4) << fmt_fixed(coords[i][1], 10, 4)
                << fmt_fixed(coords[i][2], 10, 4) << "\n";
        }
        out << "\n\nMass Weighted Eigenvectors\n";
        for (int first = 0; first < m; first += 5) {
            const int last = std::min(m, first + 5);
            out << "\nFreq: ";
            for (int r = first; r < last; ++r)
                out << fmt_fixed(vib.freq[r], 10, 3);
            out << "\nSym: ";
            for (int r = first; r < last; ++r)
                out << std::setw(10) << vib.species[r];
            out << "\nInt: ";
            for (int r = first; r < last; ++r)
                out << fmt_fixed(vib.intensity[r], 10, 4);
            out << "\n\n";
            for (int s = 0; s < m; ++s) {
                out << std::setw(3) << s << " :  ";
                for (int r = first; r < last; ++r)
                    out << fmt_fixed(vib.modes[r][realCoords[s]], 10, 3);
                out << "\n";
            }
        }
        const std::string text = out.str();
        if (vibfile.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()) ||
            !vibfile.commit()) {
            vibfile.cancelWriting();
            prompt::information(kTitle, QStringLiteral("Could not open Vibration output file."));
            restore();
            return;
        }
    }
    if (curVib)
        curVib->store_modes(0, n, vib.freq, vib.intensity, vib.modes);
    vib.done = true;

    // The report.
    VibThermoInput in;
    in.freq = vib.freq;
    in.eigen = vib.eigen;
    in.species = vib.species;
    in.intensity = vib.intensity;
    in.ishape = vib.ishape;
    in.numsym = vib.numsym;
    in.chiral = vib.chiral;
    in.momX = vib.momX;
    in.momY = vib.momY;
    in.momZ = vib.momZ;
    for (int i = 0; i < N; ++i)
        in.mass += w[i];
    in.ester = deriv ? deriv->get_total_energy() : 0.0;
    vib.thermo = vib_thermo(in);

    std::ofstream log(log_name(), std::ios::app);
    if (!log.is_open()) {
        prompt::information(kTitle,
                            QStringLiteral("Could not open the log file; the vibration file was "
                                           "written but the analysis was not added to the log."));
        return;
    }
    log << std::fixed << std::setprecision(4);
    log << std::left << std::setw(20) << "Dipole Moment:  " << std::right << std::setw(13)
        << xdipole << std::setw(13) << ydipole << std::setw(13) << zdipole << std::endl;
    log << std::left << std::setw(20) << "Quadrapole Mom: " << std::right << std::setw(13)
        << quadmom_xx << std::setw(13) << quadmom_yx << std::setw(13) << quadmom_zx << std::endl;
    log << std::string(20, ' ') << std::setw(13) << quadmom_xy << std::setw(13) << quadmom_yy
        << std::setw(13) << quadmom_zy << std::endl;
    log << std::string(20, ' ') << std::setw(13) << quadmom_xz << std::setw(13) << quadmom_yz
        << std::setw(13) << quadmom_zz << std::endl;
    write_vib_report(log, in, vib.thermo, vib.group);
}
