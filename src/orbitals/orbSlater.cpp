// Orbitals over Slater functions: the records of a MOPAC aux file, and the
// minimal s and p valence basis of MOPAC output expanded in three Gaussians.
#include "orbitals/orbData.h"

#include "model/atom.h"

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


}  // namespace

// ---------------------------------------------------------------- Slater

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
