#include "terms/solvation.h"

#include "terms/derivs.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "params/param.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/nonbond.h"
#include "terms/adfunc.h"
#include "terms/nbscan.h"
#include "terms/termutil.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <type_traits>

namespace {

using terms::AD;
using terms::V3;

constexpr double kCC = 332.05382372751603;
constexpr double kPi = 3.14159265;
constexpr double kFourPi = 12.5663706;
constexpr double kProbe = 1.4;
constexpr double kAsolv = 0.0049;
// Largest Born radius: an atom whose polarisation sum is not negative (which
// real structures never give) is treated as fully buried.
constexpr double kMaxBorn = 1000.0;

using Dual = AD<3, false>;  // a value with its derivatives along the three coordinates of one atom

// f of the polarisation pairs, f qi qk / f_GB.
double polarisation_factor(double eps_in, double eps_solv)
{
    return -kCC * (1.0 / eps_in - 1.0 / eps_solv);
}

inline double fsqrt(double x) { return std::sqrt(x); }
inline Dual fsqrt(const Dual& x) { return terms::sqrt(x); }

// What one pass reads: the per-atom data of the model, the charges, the
// activity flags and the atoms that do not enter each other's Born radii.
struct Model {
    int n = 0;
    const std::vector<double>* asolv;
    const std::vector<double>* rsolv;
    const std::vector<double>* vsolv;
    const std::vector<double>* gpol;
    const std::vector<std::vector<int>>* near;
    const std::vector<char>* lp;
    std::vector<double> q;
    std::vector<char> use;
    double p4 = 0.0, p5 = 0.0, f = 0.0, cut2 = 0.0;
    // Whether k is among i's near atoms exactly when i is among k's, so
    // that one visit of each pair serves both atoms' Born sums.
    bool symmetric = false;
};

// Close-contact function of the Born-radius sum at ratio = r^2 / (Ri + Rk)^2
// and, through dccf, 2 ratio dCCF/dratio.
template <class T>
T ccf(const T& ratio, double p5, T* dccf)
{
    if (terms::value(ratio) > 1.0 / p5) {
        if (dccf)
            *dccf = T(0.0);
        return T(1.0);
    }
    const T theta = (kPi * p5) * ratio;
    const T t = 0.5 * (1.0 - adfn::cos(theta));
    if (dccf)
        *dccf = (2.0 * kPi * p5) * (t * adfn::sin(theta) * ratio);
    return t * t;
}

// The atoms k entering the Born radius of i, as a callback f(k).
template <class F>
void born_partners(const Model& m, int i, std::vector<char>& mark, F&& f)
{
    for (int k : (*m.near)[i])
        mark[k] = 1;
    for (int k = 0; k < m.n; ++k)
        if (k != i && !mark[k] && !(*m.lp)[k])
            f(k);
    for (int k : (*m.near)[i])
        mark[k] = 0;
}

template <class T>
T dist2(const V3<T>& a, const V3<T>& b)
{
    const V3<T> d = a - b;
    return terms::dot(d, d);
}

// The Born radii from polarisation sums g (0 for lone pairs); capped marks
// the atoms at the largest radius.
template <class T>
void radii_from_sums(const Model& m, const std::vector<T>& g, std::vector<T>& alpha,
                     std::vector<char>& capped)
{
    for (int i = 0; i < m.n; ++i) {
        if ((*m.lp)[i])
            continue;
        if (terms::value(g[i]) < -0.5 * kCC / kMaxBorn) {
            alpha[i] = (-0.5 * kCC) / g[i];
        } else {
            alpha[i] = T(kMaxBorn);
            capped[i] = 1;
        }
    }
}

// born_radii at plain coordinates with symmetric near lists: each pair
// visited once for the sums of both its atoms.
void born_radii_by_pairs(const Model& m, const std::vector<V3<double>>& x,
                         std::vector<double>& alpha, std::vector<char>& capped)
{
    const auto n = static_cast<std::size_t>(m.n);
    alpha.assign(n, 0.0);
    capped.assign(n, 0);
    std::vector<double> g(n, 0.0);
    std::vector<int> mark(n, -1);
    const std::vector<char>& lp = *m.lp;
    const std::vector<double>& rs = *m.rsolv;
    const std::vector<double>& vs = *m.vsolv;
    for (int i = 0; i < m.n; ++i) {
        if (lp[i])
            continue;
        for (int k : (*m.near)[i])
            mark[k] = i;
        const double ri = rs[i], vi = vs[i];
        double gi = 0.0;
        for (int k = i + 1; k < m.n; ++k) {
            if (lp[k] || mark[k] == i)
                continue;
            const double r2 = dist2(x[i], x[k]);
            if (r2 <= 0.0)
                continue;
            const double s = ri + rs[k];
            const double w = m.p4 * ccf(r2 / (s * s), m.p5, static_cast<double*>(nullptr)) / (r2 * r2);
            gi += w * vs[k];
            g[k] += w * vi;
        }
        g[i] += (*m.gpol)[i] + gi;
    }
    radii_from_sums(m, g, alpha, capped);
}

// Born radii of every atom (0 for lone pairs); capped marks the atoms at
// the largest radius.
template <class T>
void born_radii(const Model& m, const std::vector<V3<T>>& x, std::vector<T>& alpha,
                std::vector<char>& capped)
{
    if constexpr (std::is_same_v<T, double>) {
        if (m.symmetric) {
            born_radii_by_pairs(m, x, alpha, capped);
            return;
        }
    }
    alpha.assign(static_cast<std::size_t>(m.n), T(0.0));
    capped.assign(static_cast<std::size_t>(m.n), 0);
    std::vector<char> mark(static_cast<std::size_t>(m.n), 0);
    for (int i = 0; i < m.n; ++i) {
        if ((*m.lp)[i])
            continue;
        const double ri = (*m.rsolv)[i];
        T g((*m.gpol)[i]);
        born_partners(m, i, mark, [&](int k) {
            const T r2 = dist2(x[i], x[k]);
            if (terms::value(r2) <= 0.0)
                return;
            const double s = ri + (*m.rsolv)[k];
            const T c = ccf(r2 / (s * s), m.p5, static_cast<T*>(nullptr));
            g = g + (m.p4 * (*m.vsolv)[k]) * c / (r2 * r2);
        });
        if (terms::value(g) < -0.5 * kCC / kMaxBorn) {
            alpha[i] = (-0.5 * kCC) / g;
        } else {
            alpha[i] = T(kMaxBorn);
            capped[i] = 1;
        }
    }
}

// The solvation energy at x with the Born radii alpha; with grad, its
// gradient at fixed Born radii and dE/d(Born radius) in drb, and with chain
// also the gradient through the Born radii.
template <class T>
T solvation_energy(const Model& m, const std::vector<V3<T>>& x, const std::vector<T>& alpha,
                   const std::vector<char>& capped, std::vector<V3<T>>* grad,
                   std::vector<T>* drb, bool chain)
{
    const auto n = static_cast<std::size_t>(m.n);
    if (grad) {
        grad->assign(n, V3<T>{T(0.0), T(0.0), T(0.0)});
        drb->assign(n, T(0.0));
    }
    T e(0.0);
    for (int i = 0; i < m.n; ++i) {
        if ((*m.lp)[i] || terms::value(alpha[i]) == 0.0)
            continue;
        const double ri = (*m.rsolv)[i];
        const double rp = ri + kProbe;
        const T ratio = ri / alpha[i];
        const T r3 = ratio * ratio * ratio;
        const T es = ((*m.asolv)[i] * kFourPi * rp * rp) * (r3 * r3);
        e = e + es;
        if (grad)
            (*drb)[i] = (*drb)[i] - 6.0 * es / alpha[i];
    }
    for (int i = 0; i < m.n; ++i) {
        const double qi = m.q[i];
        if (qi == 0.0 || (*m.lp)[i])
            continue;
        for (int k = i; k < m.n; ++k) {
            const double qk = m.q[k];
            if (qk == 0.0 || (*m.lp)[k] || (!m.use[i] && !m.use[k]))
                continue;
            const T r2 = k == i ? T(0.0) : dist2(x[i], x[k]);
            if (terms::value(r2) >= m.cut2)
                continue;
            const T p = alpha[i] * alpha[k];
            const T ex = adfn::exp(-0.25 * r2 / p);
            const T fgb2 = r2 + p * ex;
            const T ep = (m.f * qi * qk) / fsqrt(fgb2);
            e = e + (k == i ? 0.5 * ep : ep);
            if (!grad)
                continue;
            const T gp = (0.5 + 0.125 * r2 / p) * (-1.0 * ep * ex) / fgb2;
            if (k == i) {
                (*drb)[i] = (*drb)[i] + gp * alpha[i];
                continue;
            }
            const T de = -1.0 * ep * (1.0 - 0.25 * ex) / fgb2;  // dE/dr / r
            const V3<T> d = x[i] - x[k];
            (*grad)[i] = (*grad)[i] + terms::scale(de, d);
            (*grad)[k] = (*grad)[k] - terms::scale(de, d);
            (*drb)[i] = (*drb)[i] + gp * alpha[k];
            (*drb)[k] = (*drb)[k] + gp * alpha[i];
        }
    }
    if (!grad || !chain)
        return e;
    // Through the Born radii: d(alpha_i)/dG_i = 2 alpha_i^2 / cc.
    std::vector<char> mark(n, 0);
    for (int i = 0; i < m.n; ++i) {
        if ((*m.lp)[i] || capped[i])
            continue;
        const double ri = (*m.rsolv)[i];
        const T si = (2.0 / kCC) * alpha[i] * alpha[i] * (*drb)[i];
        born_partners(m, i, mark, [&](int k) {
            const T r2 = dist2(x[i], x[k]);
            if (terms::value(r2) <= 0.0)
                return;
            const double s = ri + (*m.rsolv)[k];
            T dc(0.0);
            const T c = ccf(r2 / (s * s), m.p5, &dc);
            const T d = (4.0 * c - dc) * (m.p4 * (*m.vsolv)[k]) * si / (r2 * r2 * r2);
            const V3<T> v = x[k] - x[i];
            (*grad)[i] = (*grad)[i] + terms::scale(d, v);
            (*grad)[k] = (*grad)[k] - terms::scale(d, v);
        });
    }
    return e;
}

}  // namespace

Solvation::Solvation(Atom* a, Bonds* b, Angles* an, Nonbond* nb, Parameters* p, Derivs* d,
                     std::string log)
    : atom(a), bonds(b), angles(an), nonbond(nb), param(p), deriv(d),
      EPSin(p ? p->get_eps_in() : 1.0), EPSsolv(p ? p->get_eps_solv() : 78.3),
      logname(std::move(log))
{
}

bool Solvation::lone_pair(int i) const { return atom->get_tkf_type(i) == 20; }

void Solvation::build_partners()
{
    const int n = atom->get_natom();
    near.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        auto& v = near[i];
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j < 0)
                continue;
            if (atom->get_bo(i, s) != 9)
                v.push_back(j);
            // Neighbours of neighbours, whatever the bond orders.
            for (int t = 0; t < MAXNEIGHBOURS; ++t) {
                const int k = atom->get_iat(j, t);
                if (k >= 0 && k != i)
                    v.push_back(k);
            }
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    near_symmetric = true;
    for (int i = 0; i < n && near_symmetric; ++i)
        for (int k : near[i])
            if (k < 0 || k >= n || !std::binary_search(near[k].begin(), near[k].end(), i)) {
                near_symmetric = false;
                break;
            }
}

bool Solvation::ksolv()
{
    doffset = -0.09;
    p1 = 0.073;
    p2 = 0.921;
    p3 = 6.211;
    p4 = 15.236;
    p5 = 1.254;
    const int n = atom->get_natom();
    const auto sz = static_cast<std::size_t>(n);
    shct.assign(sz, 0.0);
    asolv.assign(sz, kAsolv);
    rsolv.assign(sz, 0.0);
    vsolv.assign(sz, 0.0);
    gpol.assign(sz, 0.0);
    rborn.assign(sz, 0.0);
    lp.assign(sz, 0);
    for (int i = 0; i < n; ++i)
        lp[i] = lone_pair(i);

    if (!(EPSin > 0.0) || !(EPSsolv > 0.0)) {
        prompt::information(
            QCoreApplication::translate("Solvation", "GB/SA Solvation"),
            QCoreApplication::translate("Solvation",
                                        "The dielectric constants of GB/SA must be positive."));
        return false;
    }

    // Radii.
    for (int i = 0; i < n; ++i) {
        const int z = atom->get_atomnum(i);
        int nb = 0;
        for (int s = 0; s < 4; ++s)
            if (atom->get_iat(i, s) >= 0)
                ++nb;
        double r = 0.0;
        if (z == 1) {
            r = 1.25;
            const int h = atom->get_iat(i, 0);
            if (h >= 0 && atom->get_atomnum(h) == 7)
                r = 1.15;
            else if (h >= 0 && atom->get_atomnum(h) == 8)
                r = 1.05;
        } else if (lp[i]) {
            r = 0.8;
        } else {
            switch (z) {
            case 3: r = 1.432; break;
            case 6: r = nb == 3 ? 1.875 : nb == 2 ? 1.825 : 1.9; break;
            case 7: r = nb == 4 ? 1.625 : nb == 1 ? 1.6 : 1.7063; break;
            case 8: r = nb == 1 ? 1.48 : 1.535; break;
            case 9: r = 1.47; break;
            case 10: r = 1.39; break;
            case 11: r = 1.992; break;
            case 12: r = 1.7; break;
            case 14: r = 1.8; break;
            case 15: r = 1.87; break;
            case 16: r = 1.775; break;
            case 17: r = 1.735; break;
            case 18: r = 1.7; break;
            case 19: r = 2.123; break;
            case 20: r = 1.817; break;
            case 35: r = 1.9; break;
            case 36: r = 1.812; break;
            case 37: r = 2.26; break;
            case 53: r = 2.1; break;
            case 54: r = 1.967; break;
            case 55: r = 2.507; break;
            case 56: r = 2.188; break;
            default: break;
            }
        }
        if (r == 0.0) {
            prompt::information(
                QCoreApplication::translate("Solvation", "GB/SA Solvation"),
                QCoreApplication::translate("Solvation", "Error - Atom not available for GB/SA") +
                    QString("\n%1 (%2)")
                        .arg(QString::fromStdString(atom->get_atom_symbol(i)))
                        .arg(i + 1));
            return false;
        }
        rsolv[i] = r;
    }

    // Volumes: each sphere less the caps its bonded neighbours cut off.
    for (int i = 0; i < n; ++i) {
        if (lp[i])
            continue;
        const double ri = rsolv[i];
        double v = 4.1887902 * ri * ri * ri;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int k = atom->get_iat(i, s);
            if (k < 0 || lp[k])
                continue;
            const int b = bonds ? bonds->find_bond(i, k) : -1;
            if (b < 0)
                continue;  // a coordinate bond has no reference length
            const double d = 1.01 * bonds->get_bl(b);
            if (d <= 0.0)
                continue;
            const double rk = rsolv[k];
            const double h = ri * (1.0 + (rk * rk - ri * ri - d * d) / (2.0 * ri * d));
            v -= 1.04719755 * h * h * (3.0 * ri - h);
        }
        vsolv[i] = v;
    }

    // Self terms, then the bonded and 1-3 terms of the reference geometry.
    for (int i = 0; i < n; ++i)
        if (!lp[i])
            gpol[i] = -0.5 * kCC / (rsolv[i] + doffset + p1);
    if (bonds) {
        for (int k = 0; k < bonds->get_nbnd(); ++k) {
            const PAIR b = bonds->get_i12(k);
            if (lp[b.ia] || lp[b.ib])
                continue;
            const double l = bonds->get_bl(k);
            if (std::fabs(l) <= 0.1)
                continue;
            const double l4 = l * l * l * l;
            gpol[b.ia] += p2 * vsolv[b.ib] / l4;
            gpol[b.ib] += p2 * vsolv[b.ia] / l4;
        }
    }
    if (angles && bonds) {
        for (int k = 0; k < angles->get_nang(); ++k) {
            const QUAD q = angles->get_i13(k);
            const int a = q.ia, b = q.ib, c = q.ic;
            if (a < 0 || b < 0 || c < 0 || lp[a] || lp[b] || lp[c])
                continue;
            double f = 1.0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int x = atom->get_iat(a, s);
                if (x < 0)
                    continue;
                if (x == c)
                    f = 0.0;
                else if (x != b && atom->is_bond(x, c))
                    f = 0.5;
            }
            const int k1 = bonds->find_bond(a, b), k2 = bonds->find_bond(b, c);
            if (k1 < 0 || k2 < 0)
                continue;
            const double b1 = bonds->get_bl(k1), b2 = bonds->get_bl(k2);
            double fc = 0.0, theta = 0.0;
            angles->get_angle_constants(k, &fc, &theta);
            const double r13 = b1 * b1 + b2 * b2 - 2.0 * b1 * b2 * std::cos(theta / 57.29577951308);
            if (r13 <= 0.0)
                continue;
            gpol[a] += p3 * f * vsolv[c] / (r13 * r13);
            gpol[c] += p3 * f * vsolv[a] / (r13 * r13);
        }
    }
    build_partners();
    return true;
}

namespace {

Model make_model(const Atom& atom, const std::vector<double>& asolv,
                 const std::vector<double>& rsolv, const std::vector<double>& vsolv,
                 const std::vector<double>& gpol, const std::vector<std::vector<int>>& near,
                 const std::vector<char>& lp, double eps_in, double eps_solv, double chrgcut, bool symmetric)
{
    Model m;
    m.n = atom.get_natom();
    m.asolv = &asolv;
    m.rsolv = &rsolv;
    m.vsolv = &vsolv;
    m.gpol = &gpol;
    m.near = &near;
    m.lp = &lp;
    m.q.resize(static_cast<std::size_t>(m.n));
    m.use.resize(static_cast<std::size_t>(m.n));
    for (int i = 0; i < m.n; ++i) {
        m.q[i] = atom.get_charge(i);
        m.use[i] = atom.get_use(i);
    }
    m.p4 = 15.236;
    m.p5 = 1.254;
    m.f = polarisation_factor(eps_in, eps_solv);
    m.cut2 = chrgcut * chrgcut;
    m.symmetric = symmetric;
    return m;
}

std::vector<V3<double>> positions(const Atom& atom)
{
    std::vector<V3<double>> x(static_cast<std::size_t>(atom.get_natom()));
    for (int i = 0; i < atom.get_natom(); ++i)
        x[i] = terms::position(&atom, i);
    return x;
}

}  // namespace

void Solvation::born()
{
    if (rsolv.size() != static_cast<std::size_t>(atom->get_natom()))
        return;
    const Model m = make_model(*atom, asolv, rsolv, vsolv, gpol, near, lp, EPSin, EPSsolv,
                               nonbond ? nonbond->chrgcut : 100.0, near_symmetric);
    std::vector<char> capped;
    born_radii(m, positions(*atom), rborn, capped);
}

void Solvation::esolv()
{
    if (rsolv.size() != static_cast<std::size_t>(atom->get_natom()))
        return;
    const Model m = make_model(*atom, asolv, rsolv, vsolv, gpol, near, lp, EPSin, EPSsolv,
                               nonbond ? nonbond->chrgcut : 100.0, near_symmetric);
    const auto x = positions(*atom);
    std::vector<char> capped;
    born_radii(m, x, rborn, capped);
    deriv->esolv += solvation_energy<double>(m, x, rborn, capped, nullptr, nullptr, false);
}

void Solvation::esolv1()
{
    const int n = atom->get_natom();
    if (rsolv.size() != static_cast<std::size_t>(n))
        return;
    for (int i = 0; i < n; ++i) {
        deriv->drb[i] = 0.0;
        deriv->desolv[i] = {0.0, 0.0, 0.0};
    }
    const Model m = make_model(*atom, asolv, rsolv, vsolv, gpol, near, lp, EPSin, EPSsolv,
                               nonbond ? nonbond->chrgcut : 100.0, near_symmetric);
    const auto x = positions(*atom);
    std::vector<char> capped;
    born_radii(m, x, rborn, capped);
    std::vector<V3<double>> g;
    std::vector<double> drb;
    deriv->esolv += solvation_energy<double>(m, x, rborn, capped, &g, &drb, false);
    for (int i = 0; i < n; ++i) {
        deriv->drb[i] = drb[i];
        deriv->desolv[i][0] += g[i].x;
        deriv->desolv[i][1] += g[i].y;
        deriv->desolv[i][2] += g[i].z;
    }
    born1();
}

void Solvation::born1()
{
    const int n = atom->get_natom();
    if (rsolv.size() != static_cast<std::size_t>(n))
        return;
    std::vector<char> mark(static_cast<std::size_t>(n), 0);
    const Model m = make_model(*atom, asolv, rsolv, vsolv, gpol, near, lp, EPSin, EPSsolv,
                               nonbond ? nonbond->chrgcut : 100.0, near_symmetric);
    const auto x = positions(*atom);
    if (m.symmetric) {
        // Each pair once, for the chain through both atoms' radii.
        std::vector<double> si(static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            if (!(lp[i] || rborn[i] >= kMaxBorn || rborn[i] == 0.0))
                si[i] = 2.0 * rborn[i] * rborn[i] / kCC * deriv->drb[i];
        std::vector<int> seen(static_cast<std::size_t>(n), -1);
        for (int i = 0; i < n; ++i) {
            if (lp[i])
                continue;
            for (int k : near[i])
                seen[k] = i;
            double gx = 0.0, gy = 0.0, gz = 0.0;
            for (int k = i + 1; k < n; ++k) {
                if (lp[k] || seen[k] == i || (si[i] == 0.0 && si[k] == 0.0))
                    continue;
                const double r2 = dist2(x[i], x[k]);
                if (r2 <= 0.0)
                    continue;
                const double s = rsolv[i] + rsolv[k];
                double dc = 0.0;
                const double c = ccf(r2 / (s * s), p5, &dc);
                const double d =
                    (4.0 * c - dc) * p4 * (vsolv[k] * si[i] + vsolv[i] * si[k]) / (r2 * r2 * r2);
                const double vx = x[k].x - x[i].x, vy = x[k].y - x[i].y, vz = x[k].z - x[i].z;
                gx += d * vx;
                gy += d * vy;
                gz += d * vz;
                deriv->desolv[k][0] -= d * vx;
                deriv->desolv[k][1] -= d * vy;
                deriv->desolv[k][2] -= d * vz;
            }
            deriv->desolv[i][0] += gx;
            deriv->desolv[i][1] += gy;
            deriv->desolv[i][2] += gz;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (lp[i] || rborn[i] >= kMaxBorn || rborn[i] == 0.0)
            continue;
        const double si = 2.0 * rborn[i] * rborn[i] / kCC * deriv->drb[i];
        born_partners(m, i, mark, [&](int k) {
            const double r2 = dist2(x[i], x[k]);
            if (r2 <= 0.0)
                return;
            const double s = rsolv[i] + rsolv[k];
            double dc = 0.0;
            const double c = ccf(r2 / (s * s), p5, &dc);
            const double d = (4.0 * c - dc) * p4 * vsolv[k] * si / (r2 * r2 * r2);
            for (int j = 0; j < 3; ++j) {
                const double v = (j == 0 ? x[k].x - x[i].x : j == 1 ? x[k].y - x[i].y
                                                                    : x[k].z - x[i].z);
                deriv->desolv[i][j] += d * v;
                deriv->desolv[k][j] -= d * v;
            }
        });
    }
}

void Solvation::esolv2_pairs(int i)
{
    const int n = atom->get_natom();
    if (rsolv.size() != static_cast<std::size_t>(n) || rborn.size() != rsolv.size() || i < 0 ||
        i >= n)
        return;
    const double qi = atom->get_charge(i);
    if (std::fabs(qi) < 0.01 || lp[i] || rborn[i] == 0.0)
        return;
    const double cut = nonbond ? nonbond->chrgcut : 100.0;
    const double cut2 = cut * cut;
    const double f = polarisation_factor(EPSin, EPSsolv);
    const V3<double> xi = terms::position(atom, i);
    for (int k = 0; k < n; ++k) {
        if (k == i || lp[k] || rborn[k] == 0.0)
            continue;
        const double qk = atom->get_charge(k);
        if (qk == 0.0)
            continue;
        const V3<double> xk = terms::position(atom, k);
        const double d[3] = {xi.x - xk.x, xi.y - xk.y, xi.z - xk.z};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (r2 >= cut2 || r2 <= 0.0)
            continue;
        const double r = std::sqrt(r2);
        const double P = rborn[i] * rborn[k];
        const double m = std::exp(-0.25 * r2 / P);
        const double fgb = std::sqrt(r2 + P * m);
        const double F = f * qi * qk;
        const double fgb1 = (1.0 - 0.25 * m) * r / fgb;
        const double fgb2 = 0.125 * (r2 / P) * m / fgb - fgb1 * fgb1 / fgb + fgb1 / r;
        const double e1 = -F * fgb1 / (fgb * fgb);
        const double e2 = -F * (fgb2 - 2.0 * fgb1 * fgb1 / fgb) / (fgb * fgb);
        const double g = e1 / r;
        const nbscan::Block T(d, g, (e2 - g) / r2);
        nbscan::add_block(*deriv, i, T.t, 1.0);
        nbscan::add_block(*deriv, k, T.t, -1.0);
    }
}

void Solvation::esolv2(int i)
{
    if (!exact_hessian) {
        esolv2_pairs(i);
        return;
    }
    // The rows of atom i are the derivatives of the whole gradient along the
    // three coordinates of i, taken exactly by carrying them through the
    // gradient computation.
    const int n = atom->get_natom();
    if (rsolv.size() != static_cast<std::size_t>(n) || i < 0 || i >= n)
        return;
    const Model m = make_model(*atom, asolv, rsolv, vsolv, gpol, near, lp, EPSin, EPSsolv,
                               nonbond ? nonbond->chrgcut : 100.0, near_symmetric);
    std::vector<V3<Dual>> x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const V3<double> p = terms::position(atom, k);
        if (k == i)
            x[k] = {Dual::variable(p.x, 0), Dual::variable(p.y, 1), Dual::variable(p.z, 2)};
        else
            x[k] = {Dual(p.x), Dual(p.y), Dual(p.z)};
    }
    std::vector<Dual> alpha, drb;
    std::vector<char> capped;
    born_radii(m, x, alpha, capped);
    std::vector<V3<Dual>> g;
    solvation_energy(m, x, alpha, capped, &g, &drb, true);
    Derivs::Rows* rows[3] = {&deriv->hessx, &deriv->hessy, &deriv->hessz};
    for (int k = 0; k < n; ++k)
        for (int a = 0; a < 3; ++a) {
            (*rows[a])[k][0] += g[k].x.g[a];
            (*rows[a])[k][1] += g[k].y.g[a];
            (*rows[a])[k][2] += g[k].z.g[a];
        }
}

void Solvation::esolv3()
{
    std::ofstream out(logname, std::ios::app);
    const int n = atom->get_natom();
    if (rsolv.size() != static_cast<std::size_t>(n))
        return;
    if (!out.is_open()) {
        esolv();
        return;
    }
    const Model m = make_model(*atom, asolv, rsolv, vsolv, gpol, near, lp, EPSin, EPSsolv,
                               nonbond ? nonbond->chrgcut : 100.0, near_symmetric);
    const auto x = positions(*atom);
    out << "\nSolvation Energy\n";
    std::vector<char> capped;
    born_radii(m, x, rborn, capped);
    out << "\n Born Radii of Atoms\n";
    for (int i = 0; i < n; i += 5) {
        out << i << " " << rborn[i];
        for (int j = i + 1; j < std::min(n, i + 5); ++j)
            out << "  " << j << "  " << rborn[j];
        out << "\n";
    }
    out << "\nSolvation Surface Term\n";
    for (int i = 0; i < n; ++i) {
        if (lp[i] || rborn[i] == 0.0)
            continue;
        const double ri = rsolv[i];
        const double r6 = std::pow(ri / rborn[i], 6);
        const double e = asolv[i] * kFourPi * (ri + kProbe) * (ri + kProbe) * r6;
        deriv->esolv += e;
        out << "Atom " << i << "  " << e << "\n";
    }
    out << "\nSolvation Polar Term  and Total Energy\n";
    for (int i = 0; i < n; ++i) {
        const double qi = m.q[i];
        if (qi == 0.0 || lp[i])
            continue;
        double row = 0.0;
        for (int k = i; k < n; ++k) {
            const double qk = m.q[k];
            if (qk == 0.0 || lp[k] || (!m.use[i] && !m.use[k]))
                continue;
            const double r2 = k == i ? 0.0 : dist2(x[i], x[k]);
            if (r2 >= m.cut2)
                continue;
            const double p = rborn[i] * rborn[k];
            const double e = m.f * qi * qk / std::sqrt(r2 + p * std::exp(-0.25 * r2 / p));
            row += k == i ? 0.5 * e : e;
        }
        deriv->esolv += row;
        out << "Atom  " << i << "  " << row << "  " << deriv->esolv << "\n";
    }
}
