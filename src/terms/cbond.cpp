#include "terms/cbond.h"

#include "model/atom.h"
#include "model/coordbonds.h"
#include "params/field.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "terms/adfunc.h"
#include "terms/derivs.h"
#include "terms/nbtable.h"
#include "terms/termutil.h"

#include <cmath>
#include <iomanip>

namespace {

using terms::AD;
using terms::V3;

constexpr int kMetal = 300;
constexpr int kLonePair = 20;
constexpr double kSwitch = 14.0;

bool pi_ligand(int t) { return t == 2 || t == 4 || t == 29 || t == 30 || t == 40 || t == 48; }


struct Form {
    double a, b, merge;
    explicit Form(const ForceField& f)
        : a(f.aterm), b(f.bterm),
          merge((f.aterm * std::exp(-f.bterm / 2.0) - 64.0 * f.cterm) / 4096.0)
    {
    }
    // Energy of an entry from the metal m, the ligand l and, when `lp`, the
    // lone pair p; |m - l| > 0, |m - p| > 0 and R > 0.
    template <class T>
    T energy(const V3<T>& m, const V3<T>& l, const V3<T>& p, bool lp, double R, double eps,
             double D) const
    {
        using std::sqrt;
        const V3<T> u = m - l;
        const T r2 = terms::dot(u, u);
        const T p2 = (R * R) / r2;
        if (terms::value(p2) >= kSwitch) {
            const T p6 = p2 * p2 * p2;
            return (eps * merge) * (p6 * p6);
        }
        const T r = sqrt(r2);
        T F = T(D);
        if (lp) {
            const V3<T> v = m - p;
            F = (2.0 * D) * r / sqrt(terms::dot(v, v));
        }
        return eps * ((15.0 * a) * adfn::exp((-b / R) * r) - F * p2);
    }
};

double trunc_d(double v) { return std::trunc(v); }

}  // namespace

CBond::CBond(CoordBonds* cb, Atom* a, ForceField* f, Parameters* p, Derivs* d,
             std::string log)
    : coordB(cb), atom(a), field(f), param(p), deriv(d), logname(std::move(log))
{
    const int n = atom->get_natom();
    const int nc = coordB ? coordB->get_ncoord() : 0;
    for (int k = 0; k < nc; ++k) {
        int ia = -1, ib = -1;
        coordB->get_coord_bond(k, ia, ib);
        if (ia < 0 || ib < 0 || ia >= n || ib >= n) {
            continue;
        }
        int metal, ligand;
        if (atom->get_tkf_type(ia) >= kMetal) {
            metal = ia;
            ligand = ib;
        } else if (atom->get_tkf_type(ib) >= kMetal) {
            metal = ib;
            ligand = ia;
        } else {
            continue;
        }
        if (field->get_type() == ffid::TKF && !pi_ligand(atom->get_tkf_type(ligand))) {
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int lp = atom->get_iat(ligand, s);
                if (lp >= 0 && atom->get_tkf_type(lp) == kLonePair)
                    icbond.push_back({metal, ligand, lp});
            }
        } else {
            icbond.push_back({metal, ligand, -1});
        }
    }
    ncbnd = static_cast<int>(icbond.size());
    const auto m = static_cast<std::size_t>(ncbnd);
    cb_lpd.assign(m, 0);
    cb_vrad.assign(m, 0.0);
    cb_veps.assign(m, 0.0);
}

int CBond::metal_class(int metal) const
{
    const int fl = atom->get_flags(metal);
    const bool b16 = fl & 16, b32 = fl & 32, b64 = fl & 64, b128 = fl & 128;
    if (b32 && !b16)
        return 1;
    if (b16 && b32 && b64 && !b128)
        return 2;
    if (b16 && b32 && b128 && !b64)
        return 3;
    return 0;
}

void CBond::kcoord_bonds()
{
    const Vdw_k* vdw = param->vdw_k;
    const int ff = field->get_type();
    for (int k = 0; k < ncbnd; ++k) {
        const int m = icbond[k].ia, l = icbond[k].ib;
        const int tm = atom->get_type(m), tl = atom->get_type(l);
        double R = 0.0, eps = 0.0, rm = 0.0;
        if (ff == ffid::MMFF94) {
            const double am = vdw->get_alpha(tm), al = vdw->get_alpha(tl);
            const double rmm = vdw->get_a(tm) * std::pow(am, 0.25);
            const double rll = vdw->get_a(tl) * std::pow(al, 0.25);
            const double nm = vdw->get_n(tm), nl = vdw->get_n(tl);
            // Types without MMFF94 rows give no term rather than 0/0.
            const double den = (nm > 0.0 ? std::sqrt(am / nm) : 0.0) +
                               (nl > 0.0 ? std::sqrt(al / nl) : 0.0);
            if (rmm + rll > 0.0 && den > 0.0) {
                const double g = (rmm - rll) / (rmm + rll);
                const double rs = (rmm + rll) / 2.0 * (1.0 + 0.2 * (1.0 - std::exp(-12.0 * g * g)));
                const double es =
                    181.16 * vdw->get_g(tm) * vdw->get_g(tl) * am * al / den / std::pow(rs, 6);
                R = 0.6 * rs;
                eps = 6.0 * es;
            }
        } else if (ff == ffid::TKF || ff == ffid::MM3) {
            rm = vdw->get_rad(tm);
            const double rl = vdw->get_rad(tl);
            const double em = vdw->get_eps(tm), el = vdw->get_eps(tl);
            R = field->get_radiusrule() == "GEOMETRIC" ? 2.0 * std::sqrt(rm * rl) : rm + rl;
            eps = field->get_epsrule() == "ARITHMETIC" ? (em + el) / 2.0 : std::sqrt(em * el);
        }
        const int mclass = metal_class(m);
        double D;
        if (pi_ligand(atom->get_tkf_type(l))) {
            if (ff == ffid::TKF || ff == ffid::MM3)
                R = rm + 0.76;
            if (mclass)
                R += 0.15;
            D = vdw->get_lpd(tl);
            if (D < 1.0)
                D = 110.0;
            if (mclass)
                D = trunc_d(0.66 * D);
        } else {
            if (ff == ffid::TKF)
                R *= 0.7;
            else if (ff == ffid::MM3)
                R *= 0.65;
            if (mclass)
                R += 0.15;
            D = trunc_d(0.6 * vdw->get_lpd(tl));
            if (tl == 7)
                D = trunc_d(3.0 * D);
            else if (tl == 10)
                D = trunc_d(4.0 * D);
            if (D < 1.0)
                D = 100.0;
            if (mclass == 1) {
                R += 0.15;
                D = trunc_d(0.85 * D);
            }
            if (mclass)
                D = trunc_d(D - 0.1);
        }
        cb_vrad[k] = R;
        cb_veps[k] = eps;
        cb_lpd[k] = static_cast<int>(D);
    }
}

void CBond::ecoord_bond() { scan(false, nullptr); }

void CBond::ecoord_bond1() { scan(true, nullptr); }

void CBond::ecoord_bond3()
{
    const auto out = nbscan::open_table(logname, "  Coord Bonds - Buckingham Potential ",
                                        "      At1      At2       Rik    Radius     Eps       Ehb");
    scan(false, out.get());
}

void CBond::scan(bool gradient, std::ostream* out)
{
    const Form form(*field);
    double sum = 0.0;
    for (int k = 0; k < ncbnd; ++k) {
        const TRIPLE& c = icbond[k];
        if (!atom->get_use(c.ia) && !atom->get_use(c.ib))
            continue;
        const bool lp = c.ic >= 0;
        const int at[3] = {c.ia, c.ib, lp ? c.ic : c.ia};
        const V3<double> pm = terms::position(atom, at[0]);
        const V3<double> u = pm - terms::position(atom, at[1]);
        const V3<double> v = pm - terms::position(atom, at[2]);
        const double r2 = terms::dot(u, u);
        // Coincident atoms (or a lone pair on the metal) have no direction.
        const bool use_lp = lp && terms::dot(v, v) > 0.0;
        if (r2 <= 0.0 || cb_vrad[k] <= 0.0)
            continue;
        double e;
        if (gradient) {
            const auto x = terms::variables<9, false>(atom, at);
            const AD<9, false> ev =
                form.energy(x[0], x[1], x[2], use_lp, cb_vrad[k], cb_veps[k], cb_lpd[k]);
            terms::add_gradient(deriv->devdw, at, ev);
            e = ev.v;
        } else {
            e = form.energy(pm, terms::position(atom, at[1]), terms::position(atom, at[2]), use_lp,
                            cb_vrad[k], cb_veps[k], cb_lpd[k]);
        }
        sum += e;
        atom->set_energy(c.ia, atom->get_energy(c.ia) + e);
        atom->set_energy(c.ib, atom->get_energy(c.ib) + e);
        if (out) {
            *out << "CBND: " << terms::atom_field(atom, c.ia) << " - "
                 << terms::atom_field(atom, c.ib) << " : ";
            if (lp)
                *out << terms::atom_field(atom, c.ic) << " : ";
            *out << terms::num8(std::sqrt(r2)) << terms::num8(cb_vrad[k]) << terms::num8(cb_veps[k])
                 << " = " << terms::num8(e) << "\n";
        }
    }
    deriv->evdw += sum;
}

void CBond::ecoord_bond2(int iatom)
{
    const Form form(*field);
    for (int k = 0; k < ncbnd; ++k) {
        const TRIPLE& c = icbond[k];
        const bool lp = c.ic >= 0;
        const int at[3] = {c.ia, c.ib, lp ? c.ic : c.ia};
        const int pos = terms::position_in(at, 3, iatom);
        if (pos < 0)
            continue;
        const V3<double> pm = terms::position(atom, at[0]);
        const V3<double> u = pm - terms::position(atom, at[1]);
        const V3<double> v = pm - terms::position(atom, at[2]);
        if (terms::dot(u, u) <= 0.0 || cb_vrad[k] <= 0.0)
            continue;
        const bool use_lp = lp && terms::dot(v, v) > 0.0;
        const auto x = terms::variables<9, true>(atom, at);
        const AD<9, true> ev =
            form.energy(x[0], x[1], x[2], use_lp, cb_vrad[k], cb_veps[k], cb_lpd[k]);
        terms::add_hessian_rows(deriv, at, pos, ev);
    }
}
