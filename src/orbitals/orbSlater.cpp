// Orbitals over Slater functions: the records of a MOPAC aux file, and the
// minimal s and p valence basis of MOPAC output expanded in three Gaussians,
// and the overlap of Slater functions that turns MOPAC's orthogonalised
// coefficients into coefficients over the functions themselves, in closed
// form through the auxiliary integrals A_n and B_n of prolate spheroidal
// coordinates about each bond.
#include "orbitals/orbData.h"

#include "model/atom.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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


double factorial(int n)
{
    double f = 1.0;
    for (int k = 2; k <= n; ++k)
        f *= k;
    return f;
}

// A polynomial in the prolate spheroidal coordinates xi and eta, c[i][j] the
// coefficient of xi^i eta^j.
struct Spheroidal {
    int deg = 0;  // highest power of either coordinate
    std::vector<double> c;
    explicit Spheroidal(int d = 0) : deg(d), c(static_cast<size_t>(d + 1) * (d + 1), 0.0) {}
    double& at(int i, int j) { return c[static_cast<size_t>(i) * (deg + 1) + j]; }
    double at(int i, int j) const { return c[static_cast<size_t>(i) * (deg + 1) + j]; }
};

Spheroidal operator*(const Spheroidal& a, const Spheroidal& b)
{
    Spheroidal p(a.deg + b.deg);
    for (int i = 0; i <= a.deg; ++i)
        for (int j = 0; j <= a.deg; ++j) {
            const double v = a.at(i, j);
            if (v == 0.0)
                continue;
            for (int k = 0; k <= b.deg; ++k)
                for (int l = 0; l <= b.deg; ++l)
                    p.at(i + k, j + l) += v * b.at(k, l);
        }
    return p;
}

// c0 + cx xi + ce eta + cxe xi eta.
Spheroidal linear(double c0, double cx, double ce, double cxe)
{
    Spheroidal p(1);
    p.at(0, 0) = c0;
    p.at(1, 0) = cx;
    p.at(0, 1) = ce;
    p.at(1, 1) = cxe;
    return p;
}

// With the bond along z, A at the origin, B at z = R and h = R/2, every
// factor of the integrand is h^k times a polynomial in xi and eta:
// r_A = h (xi + eta), r_B = h (xi - eta), z_A = h (1 + xi eta),
// z_B = h (xi eta - 1), rho^2 = h^2 (xi^2 - 1)(1 - eta^2) and the volume
// element h^3 (xi^2 - eta^2) dxi deta dphi. The angular factor of a real
// function of l and |m| about the bond is rho^m (cos or sin m phi) times
// g(l, m): 1 for s, p pi, d delta; z for p sigma and d pi; 2 z^2 - rho^2
// (= 3 z^2 - r^2) for d sigma.
Spheroidal bond_factor(int l, int m, bool onB)
{
    const double sign = onB ? -1.0 : 1.0;
    if (l - m == 1)
        return linear(sign, 0.0, 0.0, 1.0);  // z
    if (l == 2 && m == 0) {
        // 2 (1 +- xi eta)^2 - (xi^2 - 1)(1 - eta^2)
        Spheroidal p(2);
        p.at(0, 0) = 3.0;
        p.at(1, 1) = 4.0 * sign;
        p.at(2, 2) = 3.0;
        p.at(2, 0) = -1.0;
        p.at(0, 2) = -1.0;
        return p;
    }
    return linear(1.0, 0.0, 0.0, 0.0);
}

// The polynomial of the integrand over h^(na + nb + 1), the phi integral
// aside, for functions r^da g(la, m) rho^m on A and r^db g(lb, m) rho^m on B.
Spheroidal bond_integrand(int da, int la, int db, int lb, int m)
{
    Spheroidal p(2);  // the volume element
    p.at(2, 0) = 1.0;
    p.at(0, 2) = -1.0;
    for (int k = 0; k < da; ++k)
        p = p * linear(0.0, 1.0, 1.0, 0.0);
    for (int k = 0; k < db; ++k)
        p = p * linear(0.0, 1.0, -1.0, 0.0);
    p = p * bond_factor(la, m, false) * bond_factor(lb, m, true);
    Spheroidal rho2(2);
    rho2.at(2, 0) = 1.0;
    rho2.at(0, 2) = 1.0;
    rho2.at(0, 0) = -1.0;
    rho2.at(2, 2) = -1.0;
    for (int k = 0; k < m; ++k)
        p = p * rho2;
    return p;
}

// A_n(p) = int_1^inf xi^n e^(-p xi) dxi for n = 0..N, p > 0: the upward
// recursion adds positive terms only.
void aux_a(int N, double p, std::vector<double>& a)
{
    a.resize(N + 1);
    const double e = std::exp(-p);
    a[0] = e / p;
    for (int n = 1; n <= N; ++n)
        a[n] = (e + n * a[n - 1]) / p;
}

// B_n(x) = int_-1^1 eta^n e^(-x eta) deta for n = 0..N. For |x| above 2N the
// upward recursion, which then loses less than a bit; below, the power
// series sum_k (-x)^k / k! * 2 / (n + k + 1) over k of n's parity, whose
// terms all have one sign.
void aux_b(int N, double x, std::vector<double>& b)
{
    b.assign(N + 1, 0.0);
    if (std::fabs(x) > 2.0 * N + 1.0) {
        const double ep = std::exp(x), em = std::exp(-x);
        b[0] = (ep - em) / x;
        for (int n = 1; n <= N; ++n)
            b[n] = ((n % 2 ? -ep : ep) - em + n * b[n - 1]) / x;
        return;
    }
    // Past k = |x| + 2 the ratio of a power's successive terms is below
    // x^2 / ((|x| + 3)(|x| + 4)) < 0.8, so the rest of its series is under
    // four times its last term.
    double term = 1.0;  // (-x)^k / k!
    int quiet = 0;      // successive powers k whose terms were negligible
    for (int k = 0; k < 200 && quiet < 2; ++k) {
        if (k > 0)
            term *= -x / k;
        bool small = k > std::fabs(x) + 2.0;
        for (int n = k % 2; n <= N; n += 2) {
            const double t = term * 2.0 / (n + k + 1);
            b[n] += t;
            small = small && std::fabs(t) <= 1e-18 * std::fabs(b[n]);
        }
        quiet = small ? quiet + 1 : 0;
    }
}

// A record's angular polynomial about the bond: its components on the real
// functions of |m| = 0, 1 (rho cos phi, rho sin phi), 2 (rho^2 cos 2 phi,
// rho^2 sin 2 phi) of the frame whose columns are e1, e2 and the bond u,
// each to be multiplied by the record's g(l, m) of bond_factor.
struct BondParts {
    double c[5] = {0, 0, 0, 0, 0};
};
constexpr int kPartM[5] = {0, 1, 1, 2, 2};

BondParts bond_parts(const OrbData::SLATTER& s, const Eigen::Matrix3d& frame)
{
    BondParts p;
    const int l = angular_l(s);
    if (l == 0) {
        p.c[0] = 1.0;
    } else if (l == 1) {
        const Eigen::Vector3d g(s.a, s.b, s.c);
        const Eigen::Vector3d q = frame.transpose() * g;
        p.c[0] = q.z();
        p.c[1] = q.x();
        p.c[2] = q.y();
    } else {
        // The quadratic form v^T Q v of the record, turned into the frame;
        // a traceless diagonal a x^2 + b y^2 + c z^2 is
        // (a + c/2)(x^2 - y^2) + (c/2)(3 z^2 - r^2), and xy = rho^2 sin 2 phi / 2.
        Eigen::Matrix3d Q = Eigen::Matrix3d::Zero();
        if (s.a == -2)
            Q.diagonal() << -1.0, -1.0, 2.0;
        else if (s.b == -2)
            Q.diagonal() << 1.0, -1.0, 0.0;
        else {
            const int i = s.a == 1 ? 0 : 1;
            const int j = s.c == 1 ? 2 : 1;
            Q(i, j) = Q(j, i) = 0.5;
        }
        const Eigen::Matrix3d L = frame.transpose() * Q * frame;
        p.c[0] = 0.5 * L(2, 2);
        p.c[1] = 2.0 * L(0, 2);
        p.c[2] = 2.0 * L(1, 2);
        p.c[3] = L(0, 0) + 0.5 * L(2, 2);
        p.c[4] = L(0, 1);
    }
    return p;
}

// One atom's functions of one l, n and exponent.
struct Shell {
    int l = 0, d = 0;
    double zeta = 0.0;
    double radial = 0.0;  // (2 zeta)^(n + 1/2) / sqrt((2n)!)
};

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
    // The records of each atom, and their shells.
    std::vector<std::vector<int>> on;
    std::vector<int> centre;
    std::map<int, int> place;  // atom -> index into on
    std::vector<std::vector<Shell>> shells;
    std::vector<int> shellOf(n);
    for (int i = 0; i < n; ++i) {
        const SLATTER& r = slater[i];
        const auto k = place.emplace(r.iatom, static_cast<int>(on.size()));
        if (k.second) {
            centre.push_back(r.iatom);
            on.emplace_back();
            shells.emplace_back();
        }
        const int A = k.first->second;
        on[A].push_back(i);
        const int l = angular_l(r);
        std::vector<Shell>& list = shells[A];
        size_t q = 0;
        while (q < list.size() && !(list[q].l == l && list[q].d == r.d && list[q].zeta == r.zeta))
            ++q;
        if (q == list.size()) {
            const int nq = r.d + l + 1;
            list.push_back({l, r.d, r.zeta, std::pow(2.0 * r.zeta, nq + 0.5) / std::sqrt(factorial(2 * nq))});
        }
        shellOf[i] = static_cast<int>(q);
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

    // Two centres, in the frame of the bond from A to B (A at the origin, B
    // on the z axis at R): a pair of shells gives, for each common |m|,
    // I_m = K_m h^(na+nb+1) sum_ij P_ij A_i(p) B_j(p t) with h = R/2,
    // p = h (zeta_A + zeta_B), p t = h (zeta_A - zeta_B), P the integrand
    // polynomial of bond_integrand and K_m the phi integral, 2 pi for m = 0
    // and pi otherwise. A record's overlap with one of B is then the sum over
    // its bond parts of the two coefficients times I_m.
    //
    // A pair of shells is left out when a bound of its overlap is below
    // 1e-15: every real harmonic is at most sqrt((2l + 1) / 4 pi) in size
    // (Unsold's theorem), r_A^a r_B^b is at most h^(a+b) (2 xi)^(a+b),
    // xi^2 - eta^2 at most xi^2, and zeta_A r_A + zeta_B r_B is at least
    // 2 h zeta_min xi, so |S| <= C_A C_B N_A N_B 4 pi h^(na+nb+1)
    // 2^(na+nb-2) A_(na+nb)(2 h zeta_min).
    std::map<std::array<int, 5>, Spheroidal> integrands;
    std::vector<double> aa, bb;
    std::vector<BondParts> pa, pb;
    std::vector<double> I;  // [shell of A][shell of B][m]
    for (size_t A = 0; A < on.size(); ++A)
        for (size_t B = A + 1; B < on.size(); ++B) {
            const Atom::Vec3 pA = atom->get_coord(centre[A]) * ANGSTROM_TO_BOHR;
            const Atom::Vec3 d = atom->get_coord(centre[B]) * ANGSTROM_TO_BOHR - pA;
            const double R = d.norm();
            if (R < 1e-8)
                continue;
            const double h = 0.5 * R;
            const std::vector<Shell>& sa = shells[A];
            const std::vector<Shell>& sb = shells[B];
            I.assign(sa.size() * sb.size() * 3, 0.0);
            bool any = false;
            for (size_t x = 0; x < sa.size(); ++x)
                for (size_t y = 0; y < sb.size(); ++y) {
                    const Shell& a = sa[x];
                    const Shell& b = sb[y];
                    const int na = a.d + a.l + 1, nb = b.d + b.l + 1;
                    const double scale = a.radial * b.radial * std::pow(h, na + nb + 1);
                    aux_a(na + nb, 2.0 * h * std::min(a.zeta, b.zeta), aa);
                    const double bound = std::sqrt((2.0 * a.l + 1.0) * (2.0 * b.l + 1.0)) * scale *
                                         std::ldexp(aa[na + nb], na + nb - 2);
                    if (bound < 1e-15)
                        continue;
                    any = true;
                    aux_a(na + nb, h * (a.zeta + b.zeta), aa);
                    aux_b(na + nb, h * (a.zeta - b.zeta), bb);
                    for (int m = 0; m <= std::min(a.l, b.l); ++m) {
                        auto it = integrands.find({a.d, a.l, b.d, b.l, m});
                        if (it == integrands.end())
                            it = integrands.emplace(std::array<int, 5>{a.d, a.l, b.d, b.l, m},
                                                    bond_integrand(a.d, a.l, b.d, b.l, m))
                                     .first;
                        const Spheroidal& P = it->second;
                        // The integrand's degree in either coordinate is
                        // na + nb; the product's bound counts the constant
                        // factors of s functions as linear, and its
                        // coefficients past na + nb are zero.
                        const int top = std::min(P.deg, na + nb);
                        double sum = 0.0;
                        for (int i = 0; i <= top; ++i)
                            for (int j = 0; j <= top; ++j)
                                sum += P.at(i, j) * aa[i] * bb[j];
                        I[(x * sb.size() + y) * 3 + m] = (m == 0 ? 2.0 * M_PI : M_PI) * scale * sum;
                    }
                }
            if (!any)
                continue;
            const Atom::Vec3 u = d / R;
            const Atom::Vec3 e1 =
                (std::fabs(u.x()) < 0.6 ? Atom::Vec3(1, 0, 0) : Atom::Vec3(0, 1, 0)).cross(u).normalized();
            const Atom::Vec3 e2 = u.cross(e1);
            Eigen::Matrix3d frame;
            frame << e1.x(), e2.x(), u.x(), e1.y(), e2.y(), u.y(), e1.z(), e2.z(), u.z();
            pa.clear();
            pb.clear();
            for (int i : on[A])
                pa.push_back(bond_parts(slater[i], frame));
            for (int j : on[B])
                pb.push_back(bond_parts(slater[j], frame));
            for (size_t i = 0; i < on[A].size(); ++i)
                for (size_t j = 0; j < on[B].size(); ++j) {
                    const int ri = on[A][i], rj = on[B][j];
                    const double* Im =
                        &I[(static_cast<size_t>(shellOf[ri]) * sb.size() + shellOf[rj]) * 3];
                    double v = 0.0;
                    for (int k = 0; k < 5; ++k)
                        v += pa[i].c[k] * pb[j].c[k] * Im[kPartM[k]];
                    // The records' norms hold their radial factors, which the
                    // shells' integrals already have.
                    const double ang = norm[ri] / shells[A][shellOf[ri]].radial * norm[rj] /
                                       shells[B][shellOf[rj]].radial;
                    at(ri, rj) = at(rj, ri) = ang * v;
                }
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
