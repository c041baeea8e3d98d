#include "terms/hbond.h"

#include "compute/derivs.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "terms/termutil.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>

namespace {

using terms::AD;
using terms::V3;

bool donor_hydrogen(int t) { return t == 21 || t == 23 || t == 24 || t == 28; }
constexpr int kLonePair = 20;

inline double expo(double x) { return std::exp(x); }
template <int N, bool H>
AD<N, H> expo(const AD<N, H>& x)
{
    const double e = std::exp(x.v);
    return terms::chain(x, e, e, e);
}

struct Form {
    double a, b, q;
    explicit Form(const ForceField& f)
        : a(f.aterm), b(f.bterm), q((f.aterm * std::exp(-f.bterm / 2.0) - 64.0 * f.cterm) / 4096.0)
    {
    }
    // Energy of a pair from the positions of H, L, A, D; r2 = |H - L|^2 and
    // R2 = |A - D|^2 must be above 0.
    template <class T>
    T energy(const V3<T>& h, const V3<T>& l, const V3<T>& acc, const V3<T>& don, double rv,
             double eps, double kappa) const
    {
        using std::sqrt;
        const V3<T> hl = h - l;
        const V3<T> ad = acc - don;
        const T r2 = terms::dot(hl, hl);
        const T r = sqrt(r2);
        const T p2 = (rv * rv) / r2;
        if (terms::value(p2) < 3.0) {
            const T delta = sqrt(terms::dot(ad, ad)) - r;
            return eps * (a * expo((-b / rv) * r) - (0.25 * kappa) * (delta * delta * delta) * p2);
        }
        return (eps * q) * (p2 * p2);
    }
};

}  // namespace

HBond::HBond(Atom* a, Parameters* p, ForceField* f, Derivs* d, Finfo* fi)
    : atom(a), param(p), ffield(f), deriv(d), finfo(fi)
{
    get_hbonds();
}

void HBond::get_hbonds()
{
    const int n = atom->get_natom();
    int donors = 0, lonepairs = 0;
    for (int i = 0; i < n; ++i) {
        const int t = atom->get_tkf_type(i);
        if (donor_hydrogen(t))
            ++donors;
        else if (t == kLonePair)
            ++lonepairs;
    }
    nhyd = 0;
    i12.clear();
    if (donors == 0 || lonepairs == 0) {
        ffield->set_use_hbond(0);
        return;
    }
    nHbond = donors * lonepairs;
    i12.reserve(static_cast<std::size_t>(nHbond));
    for (int h = 0; h < n; ++h) {
        if (!donor_hydrogen(atom->get_tkf_type(h)))
            continue;
        const int d = atom->get_iat(h, 0);
        if (d < 0)
            continue;  // a hydrogen on nothing donates nothing
        for (int l = 0; l < n; ++l) {
            if (atom->get_tkf_type(l) != kLonePair || atom->get_iat(l, 0) < 0 ||
                atom->is_bond(l, d))
                continue;
            if (nhyd >= nHbond) {
                std::cout << "Error in hbond. Too many bonds\n" << std::endl;
                ffield->set_use_hbond(0);
                return;
            }
            i12.push_back({h, l});
            ++nhyd;
        }
    }
    const auto m = static_cast<std::size_t>(nhyd);
    lpd.assign(m, 0);
    hdonr.assign(m, 0);
    rv.assign(m, 0.0);
    eps.assign(m, 0.0);
    ffield->set_use_hbond(nhyd > 0 ? 1 : 0);
}

void HBond::khbond()
{
    const Vdw_k* vdw = param->vdw_k;
    for (int k = 0; k < nhyd; ++k) {
        int at[4];
        pair_atoms(k, at);
        const int th = atom->get_tkf_type(at[0]);
        const int tl = atom->get_tkf_type(at[1]);
        rv[k] = vdw->get_rad(th) + 0.2;
        eps[k] = std::sqrt(vdw->get_eps(th) * vdw->get_eps(tl));
        hdonr[k] = th == 23 ? vdw->get_ihdon(atom->get_tkf_type(at[3])) : vdw->get_ihtyp(th);
        lpd[k] = vdw->get_lpd(atom->get_tkf_type(at[2]));
    }
}

void HBond::pair_atoms(int k, int at[4]) const
{
    at[0] = i12[k].ia;
    at[1] = i12[k].ib;
    at[2] = atom->get_iat(at[1], 0);
    at[3] = atom->get_iat(at[0], 0);
}

void HBond::ehbond() { scan(false, nullptr); }

void HBond::ehbond1() { scan(true, nullptr); }

void HBond::ehbond3()
{
    std::ofstream out(finfo ? finfo->get_zntOutname() : std::string(), std::ios::app);
    if (!out.is_open()) {
        scan(false, nullptr);
        return;
    }
    out << "\n"
        << "Hydrogen Bonding Terms in TKF\n"
        << "     At1      At2          Rik     Radius  Eps        Ehb\n";
    out << std::fixed << std::setprecision(3);
    scan(false, &out);
}

void HBond::scan(bool gradient, std::ostream* out)
{
    const Form form(*ffield);
    double sum = 0.0;
    for (int k = 0; k < nhyd; ++k) {
        int at[4];
        pair_atoms(k, at);
        const V3<double> p[4] = {terms::position(atom, at[0]), terms::position(atom, at[1]),
                                 terms::position(atom, at[2]), terms::position(atom, at[3])};
        const V3<double> hl = p[0] - p[1], ad = p[2] - p[3];
        const double r2 = terms::dot(hl, hl);
        if (r2 <= 0.0 || terms::dot(ad, ad) <= 0.0)
            continue;
        const double kappa = hdonr[k] + lpd[k];
        double e;
        if (gradient) {
            const auto v = terms::variables<12, false>(atom, at);
            const AD<12, false> ev = form.energy(v[0], v[1], v[2], v[3], rv[k], eps[k], kappa);
            terms::add_gradient(deriv->dehb, at, ev);
            e = ev.v;
        } else {
            e = form.energy(p[0], p[1], p[2], p[3], rv[k], eps[k], kappa);
            atom->set_energy(at[0], atom->get_energy(at[0]) + e);
            atom->set_energy(at[1], atom->get_energy(at[1]) + e);
        }
        sum += e;
        if (out) {
            *out << "HB: " << terms::atom_field(atom, at[0]) << " - "
                 << terms::atom_field(atom, at[1]) << " : " << std::setw(8) << std::sqrt(r2)
                 << std::setw(8) << rv[k] << std::setw(8) << eps[k] << " = " << std::setw(8) << e
                 << "\n";
        }
    }
    deriv->ehbond += sum;
}

void HBond::ehbond2(int i)
{
    const Form form(*ffield);
    for (int k = 0; k < nhyd; ++k) {
        int at[4];
        pair_atoms(k, at);
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0)
            continue;
        const V3<double> hl = terms::position(atom, at[0]) - terms::position(atom, at[1]);
        const V3<double> ad = terms::position(atom, at[2]) - terms::position(atom, at[3]);
        if (terms::dot(hl, hl) <= 0.0 || terms::dot(ad, ad) <= 0.0)
            continue;
        const auto v = terms::variables<12, true>(atom, at);
        const AD<12, true> ev =
            form.energy(v[0], v[1], v[2], v[3], rv[k], eps[k], double(hdonr[k] + lpd[k]));
        terms::add_hessian_rows(deriv, at, pos, ev);
    }
}
