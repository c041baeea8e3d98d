// Orbitals over Slater functions: the records of a MOPAC aux file, and the
// minimal s and p valence basis of MOPAC output expanded in three Gaussians,
// and the overlap of Slater functions that turns MOPAC's orthogonalised
// coefficients into coefficients over the functions themselves.
#include "orbitals/orbData.h"

#include "model/atom.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace {

// Angular momentum of a record from its codes.
int angular_l(const OrbData::SLATTER& s)
{
    if (s.a == -2 || s.b == -2)
        return 2;
    return s.a + s.b + s.c;
}

// Normalisation of a Slater function: the radial factor (2 zeta)^(n + 1/2) /
// sqrt((2n)!) with n = d + l + 1, times the real spherical harmonic's
// constant for the record's angular codes.
double slater_norm(const OrbData::SLATTER& s)
{
    const int l = angular_l(s);
    const int n = s.d + l + 1;
    double fact = 1.0;
    for (int k = 2; k <= 2 * n; ++k)
        fact *= k;
    const double radial = std::pow(2.0 * s.zeta, n + 0.5) / std::sqrt(fact);
    double angular;
    if (l == 0)
        angular = 0.28209479177387814;  // sqrt(1/(4 pi))
    else if (l == 1)
        angular = 0.4886025119029199;  // sqrt(3/(4 pi))
    else if (s.a == -2)
        angular = 0.31539156525252005;  // sqrt(5/(16 pi)), 3z^2 - r^2
    else if (s.b == -2)
        angular = 0.5462742152960396;  // sqrt(15/(16 pi)), x^2 - y^2
    else
        angular = 1.0925484305920792;  // sqrt(15/(4 pi)), xy, xz, yz
    return radial * angular;
}

// r^d for any non-negative power d.
double rpow(double r, int d)
{
    double v = 1.0;
    for (int k = 0; k < d; ++k)
        v *= r;
    return v;
}

// The value of one normalised record, coefficient w, at displacement
// (dx, dy, dz) bohr.
double slater_term(const OrbData::SLATTER& s, double w, double dx, double dy, double dz)
{
    const double r2 = dx * dx + dy * dy + dz * dz;
    const double r = std::sqrt(r2);
    double v;
    if (s.a == -2) {
        v = w * std::exp(-s.zeta * r) * (3.0 * dz * dz - r2);
    } else if (s.b == -2) {
        v = w * (dx * dx - dy * dy) * std::exp(-s.zeta * r);
    } else {
        if (s.zeta * r >= 20.0)
            return 0.0;
        v = w * (s.a == 1 ? dx : 1.0) * (s.b == 1 ? dy : 1.0) * (s.c == 1 ? dz : 1.0) *
            std::exp(-s.zeta * r);
    }
    return v * rpow(r, s.d);
}

// STO-3G expansion constants for a Slater exponent of 1.
struct Sto3g {
    double alpha[3], cs[3], cp[3];
};
const Sto3g kSet1s = {{0.109818, 0.405771, 2.22766}, {0.444635, 0.535328, 0.154329}, {0, 0, 0}};
const Sto3g kSet2sp = {{0.0751386, 0.231031, 0.994203},
                       {0.700115, 0.399513, -0.0999672},
                       {0.391957, 0.607684, 0.155916}};
const Sto3g kSet3sp = {{0.0527266, 0.134715, 0.482854},
                       {0.900398, 0.225595, -0.21962},
                       {0.462001, 0.595167, 0.0105876}};

// The set of an element; nullptr above argon.
const Sto3g* sto3g_set(int z)
{
    if (z <= 2)
        return &kSet1s;
    if (z <= 10)
        return &kSet2sp;
    if (z <= 18)
        return &kSet3sp;
    return nullptr;
}


// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    for (int i = 0; i < (n + 1) / 2; ++i) {
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5));
        double dp = 1.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double step = p1 / dp;
            z -= step;
            if (std::fabs(step) < 1e-15)
                break;
        }
        x[i] = -z;
        x[n - 1 - i] = z;
        w[i] = w[n - 1 - i] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
}

double factorial(int n)
{
    double f = 1.0;
    for (int k = 2; k <= n; ++k)
        f *= k;
    return f;
}

}  // namespace

// ---------------------------------------------------------------- Slater

std::vector<double> OrbData::slater_overlap() const
{
    const int n = nslater;
    std::vector<double> s(static_cast<size_t>(n) * n, 0.0);
    auto at = [&](int i, int j) -> double& { return s[static_cast<size_t>(i) * n + j]; };
    std::vector<double> norm(n);
    for (int i = 0; i < n; ++i)
        norm[i] = slater_norm(slater[i]);
    // The records of each atom.
    std::vector<std::vector<int>> on;
    std::vector<int> centre;
    for (int i = 0; i < n; ++i) {
        const auto k = std::find(centre.begin(), centre.end(), slater[i].iatom);
        if (k == centre.end()) {
            centre.push_back(slater[i].iatom);
            on.push_back({i});
        } else {
            on[k - centre.begin()].push_back(i);
        }
    }
    // One centre: orthogonal angular parts, or one radial integral.
    for (const std::vector<int>& list : on)
        for (int i : list)
            for (int j : list) {
                const SLATTER& a = slater[i];
                const SLATTER& b = slater[j];
                if (a.a != b.a || a.b != b.b || a.c != b.c)
                    continue;
                const int l = angular_l(a);
                const int na = a.d + l + 1, nb = b.d + l + 1;
                at(i, j) = std::pow(2.0 * a.zeta, na + 0.5) * std::pow(2.0 * b.zeta, nb + 0.5) /
                           std::sqrt(factorial(2 * na) * factorial(2 * nb)) * factorial(na + nb) /
                           std::pow(a.zeta + b.zeta, na + nb + 1);
            }

    // Two centres: A at the focus z = -R/2 and B at z = +R/2 of prolate
    // spheroidal coordinates, r_A = R/2 (mu + nu), r_B = R/2 (mu - nu), the
    // volume element (R/2)^3 (mu^2 - nu^2) dmu dnu dphi; mu = 1 + c t/(1 - t)
    // maps the decay onto t in (0, 1).
    std::vector<double> tx, tw, vx, vw;
    gauss_legendre(64, tx, tw);
    gauss_legendre(40, vx, vw);
    constexpr int NPHI = 6;  // exact for products of s, p and d angular parts
    std::vector<double> va, vb;
    for (size_t A = 0; A < on.size(); ++A)
        for (size_t B = A + 1; B < on.size(); ++B) {
            const Atom::Vec3 pa = atom->get_coord(centre[A]) * ANGSTROM_TO_BOHR;
            const Atom::Vec3 d = atom->get_coord(centre[B]) * ANGSTROM_TO_BOHR - pa;
            const double R = d.norm();
            double za = 1e300, zb = 1e300;
            for (int i : on[A])
                za = std::min(za, slater[i].zeta);
            for (int j : on[B])
                zb = std::min(zb, slater[j].zeta);
            const double h = 0.5 * R;
            if (R < 1e-8 || (za + zb) * h > 60.0)
                continue;
            const Atom::Vec3 u = d / R;
            const Atom::Vec3 e1 =
                (std::fabs(u.x()) < 0.6 ? Atom::Vec3(1, 0, 0) : Atom::Vec3(0, 1, 0)).cross(u).normalized();
            const Atom::Vec3 e2 = u.cross(e1);
            const double c = 2.0 / ((za + zb) * h);
            std::vector<double> sum(on[A].size() * on[B].size(), 0.0);
            va.resize(on[A].size());
            vb.resize(on[B].size());
            for (size_t p = 0; p < tx.size(); ++p) {
                const double t = 0.5 * (tx[p] + 1.0);
                const double mu = 1.0 + c * t / (1.0 - t);
                const double dmu = 0.5 * tw[p] * c / ((1.0 - t) * (1.0 - t));
                for (size_t q = 0; q < vx.size(); ++q) {
                    const double nu = vx[q];
                    const double rho = h * std::sqrt((mu * mu - 1.0) * (1.0 - nu * nu));
                    const double z = h * (1.0 + mu * nu);
                    const double w =
                        h * h * h * (mu * mu - nu * nu) * dmu * vw[q] * (2.0 * M_PI / NPHI);
                    for (int k = 0; k < NPHI; ++k) {
                        const double ph = 2.0 * M_PI * k / NPHI;
                        const Atom::Vec3 ra = rho * (std::cos(ph) * e1 + std::sin(ph) * e2) + z * u;
                        const Atom::Vec3 rb = ra - d;
                        for (size_t i = 0; i < va.size(); ++i)
                            va[i] = slater_term(slater[on[A][i]], norm[on[A][i]], ra.x(), ra.y(), ra.z());
                        for (size_t j = 0; j < vb.size(); ++j)
                            vb[j] = w * slater_term(slater[on[B][j]], norm[on[B][j]], rb.x(), rb.y(), rb.z());
                        for (size_t i = 0; i < va.size(); ++i)
                            for (size_t j = 0; j < vb.size(); ++j)
                                sum[i * vb.size() + j] += va[i] * vb[j];
                    }
                }
            }
            for (size_t i = 0; i < on[A].size(); ++i)
                for (size_t j = 0; j < on[B].size(); ++j)
                    at(on[A][i], on[B][j]) = at(on[B][j], on[A][i]) = sum[i * on[B].size() + j];
        }
    return s;
}

double OrbData::compute_slater_value(double x, double y, double z) const
{
    const int mo = currentMO;
    if (mo < 0 || mo >= static_cast<int>(coef.size()))
        return 0.0;
    double sum = 0.0;
    int last = -1;
    double dx = 0, dy = 0, dz = 0;
    for (int s = 0; s < nslater; ++s) {
        const SLATTER& r = slater[s];
        if (r.iatom != last) {
            last = r.iatom;
            dx = (x - atom->get_x(r.iatom)) * ANGSTROM_TO_BOHR;
            dy = (y - atom->get_y(r.iatom)) * ANGSTROM_TO_BOHR;
            dz = (z - atom->get_z(r.iatom)) * ANGSTROM_TO_BOHR;
        }
        const double w = coef[mo][static_cast<int>(r.coef)] * slater_norm(r);
        sum += slater_term(r, w, dx, dy, dz);
    }
    return sum;
}

void OrbData::compute_slater(int mo)
{
    for (int i = 0; i < iside; ++i)
        for (int j = 0; j < jside; ++j)
            std::fill(array[i][j].begin(), array[i][j].begin() + kside, 0.0);
    std::vector<double> dx(iside), dy(jside), dz(kside);
    int last = -1;
    for (int s = 0; s < nslater; ++s) {
        const SLATTER& r = slater[s];
        if (r.iatom != last) {
            last = r.iatom;
            for (int i = 0; i < iside; ++i)
                dx[i] = (xinc * i + xori - atom->get_x(r.iatom)) * ANGSTROM_TO_BOHR;
            for (int j = 0; j < jside; ++j)
                dy[j] = (yinc * j + yori - atom->get_y(r.iatom)) * ANGSTROM_TO_BOHR;
            for (int k = 0; k < kside; ++k)
                dz[k] = (zinc * k + zori - atom->get_z(r.iatom)) * ANGSTROM_TO_BOHR;
        }
        const double w = coef[mo][static_cast<int>(r.coef)] * slater_norm(r);
        if (w == 0.0)
            continue;
        for (int i = 0; i < iside; ++i)
            for (int j = 0; j < jside; ++j) {
                double* row = array[i][j].data();
                for (int k = 0; k < kside; ++k)
                    row[k] += slater_term(r, w, dx[i], dy[j], dz[k]);
            }
    }
    scan_grid();
}

// ---------------------------------------------------------------- semi-empirical

double OrbData::mosemi_value(double x, double y, double z) const
{
    const int mo = currentMO;
    const int n = atom->get_natom();
    double sum = 0.0;
    int f = 0;
    for (int a = 0; a < n; ++a) {
        const int Z = atom->get_atomnum(a);
        const Sto3g* set = sto3g_set(Z);
        const int nf = OrbData::semi_functions(Z);
        if (set && a < static_cast<int>(zs.size()) && f + nf <= static_cast<int>(coef.size()) &&
            mo >= 0 && mo < static_cast<int>(coef[f].size())) {
            const double dx = (x - atom->get_x(a)) * ANGSTROM_TO_BOHR;
            const double dy = (y - atom->get_y(a)) * ANGSTROM_TO_BOHR;
            const double dz = (z - atom->get_z(a)) * ANGSTROM_TO_BOHR;
            const double s2 = zs[a] * zs[a], p2 = zp[a] * zp[a];
            for (int k = 0; k < 3; ++k) {
                const double al = set->alpha[k];
                const double ns =
                    0.71270547 * std::pow(zs[a], 1.5) * std::pow(al, 0.75) * set->cs[k];
                sum += coef[f][mo] * ns * gexp(-al * s2 * dx * dx) * gexp(-al * s2 * dy * dy) *
                       gexp(-al * s2 * dz * dz);
                if (nf == 4) {
                    const double np =
                        1.42541094 * std::pow(zp[a], 2.5) * std::pow(al, 1.25) * set->cp[k];
                    sum += np *
                           (coef[f + 1][mo] * dx + coef[f + 2][mo] * dy + coef[f + 3][mo] * dz) *
                           gexp(-al * p2 * dx * dx) * gexp(-al * p2 * dy * dy) *
                           gexp(-al * p2 * dz * dz);
                }
            }
        }
        f += nf;
    }
    return sum;
}

void OrbData::mosemi(int mo)
{
    for (int i = 0; i < iside; ++i)
        for (int j = 0; j < jside; ++j)
            std::fill(array[i][j].begin(), array[i][j].begin() + kside, 0.0);
    const int n = atom->get_natom();
    const int sides[3] = {iside, jside, kside};
    const double ori[3] = {xori, yori, zori}, inc[3] = {xinc, yinc, zinc};
    std::vector<double> d[3], es[3][3], ep[3][3];
    int f = 0;
    for (int a = 0; a < n; ++a) {
        const int Z = atom->get_atomnum(a);
        const Sto3g* set = sto3g_set(Z);
        const int nf = OrbData::semi_functions(Z);
        if (!set || a >= static_cast<int>(zs.size()) || f + nf > static_cast<int>(coef.size())) {
            f += nf;
            continue;
        }
        const double at[3] = {atom->get_x(a), atom->get_y(a), atom->get_z(a)};
        const double s2 = zs[a] * zs[a], p2 = zp[a] * zp[a];
        for (int ax = 0; ax < 3; ++ax) {
            d[ax].resize(sides[ax]);
            for (int k = 0; k < 3; ++k) {
                es[ax][k].resize(sides[ax]);
                ep[ax][k].resize(sides[ax]);
            }
            for (int i = 0; i < sides[ax]; ++i) {
                const double v = (inc[ax] * i + ori[ax] - at[ax]) * ANGSTROM_TO_BOHR;
                d[ax][i] = v;
                for (int k = 0; k < 3; ++k) {
                    es[ax][k][i] = gexp(-set->alpha[k] * s2 * v * v);
                    ep[ax][k][i] = gexp(-set->alpha[k] * p2 * v * v);
                }
            }
        }
        double ns[3], np[3];
        for (int k = 0; k < 3; ++k) {
            const double al = set->alpha[k];
            ns[k] = coef[f][mo] * 0.71270547 * std::pow(zs[a], 1.5) * std::pow(al, 0.75) *
                    set->cs[k];
            np[k] = nf == 4 ? 1.42541094 * std::pow(zp[a], 2.5) * std::pow(al, 1.25) * set->cp[k]
                            : 0.0;
        }
        const double cx = nf == 4 ? coef[f + 1][mo] : 0.0;
        const double cy = nf == 4 ? coef[f + 2][mo] : 0.0;
        const double cz = nf == 4 ? coef[f + 3][mo] : 0.0;
        for (int i = 0; i < iside; ++i)
            for (int j = 0; j < jside; ++j) {
                double* row = array[i][j].data();
                for (int k = 0; k < 3; ++k) {
                    const double sxy = ns[k] * es[0][k][i] * es[1][k][j];
                    const double pxy = np[k] * ep[0][k][i] * ep[1][k][j];
                    const double axy = cx * d[0][i] + cy * d[1][j];
                    const double* ezs = es[2][k].data();
                    const double* ezp = ep[2][k].data();
                    for (int q = 0; q < kside; ++q)
                        row[q] += sxy * ezs[q] + pxy * (axy + cz * d[2][q]) * ezp[q];
                }
            }
        f += nf;
    }
    scan_grid();
}
