/*
 * Pairs donor hydrogens with lone pairs and turns the pair list into an energy, a gradient or
 * Hessian rows. The constructor builds the list through get_hbonds, which leaves the parameters at
 * zero, so khbond has to run before any evaluation and again after each rebuild. The list keeps
 * only H and L; the atoms carrying them are looked up at each use by pair_atoms. Energy and
 * gradient runs share scan, while ehbond2 differentiates the same formula automatically. Results
 * are added to what Derivs and Atom already hold, so clearing them is left to the caller.
 */
#include "terms/hbond.h"

#include "model/atom.h"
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

bool donor_hydrogen(int t) { return t == 21 || t == 23 || t == 24 || t == 28; }
constexpr int kLonePair = 20;


// The field's constants, read anew for each evaluation; q is worked out once here instead of for
// each close pair.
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
        // Only the value picks the branch, so automatic derivatives are those of the formula
        // taken. The switch lies at r = rv / sqrt(3): with rv = 2, r = 1 gives p2 = 4 and the
        // short-range form, r = 1.6 gives p2 = 1.5625 and the other.
        if (terms::value(p2) < 3.0) {
            // The cube keeps the sign of delta: the term lowers the energy while R > r and raises
            // it once R < r.
            const T delta = sqrt(terms::dot(ad, ad)) - r;
            return eps * (a * adfn::exp((-b / rv) * r) - (0.25 * kappa) * (delta * delta * delta) * p2);
        }
        return (eps * q) * (p2 * p2);
    }
    // The same energy with its gradient for H, L, A and D in closed form.
    double energy_gradient(const V3<double>* p, double rv, double eps, double kappa,
                           V3<double> g[4]) const
    {
        // The energy depends only on r and s, so dr and ds are its slopes along H-L and A-D. Any
        // change to energy() must be made here too, or gradient and Hessian disagree.
        const V3<double> hl = p[0] - p[1];
        const V3<double> ad = p[2] - p[3];
        const double r = std::sqrt(terms::dot(hl, hl));
        const double p2 = (rv * rv) / (r * r);
        double e, dr, ds = 0.0;
        if (p2 < 3.0) {
            const double s = std::sqrt(terms::dot(ad, ad));
            const double delta = s - r;
            const double x = std::exp((-b / rv) * r);
            const double c = 0.25 * kappa;
            e = eps * (a * x - c * (delta * delta * delta) * p2);
            dr = eps * (-a * (b / rv) * x + c * 3.0 * delta * delta * p2 +
                        c * delta * delta * delta * 2.0 * p2 / r);
            ds = -eps * c * 3.0 * delta * delta * p2;
            const V3<double> w = terms::scale(ds / s, ad);
            g[2] = w;
            g[3] = terms::scale(-1.0, w);
        } else {
            e = (eps * q) * (p2 * p2);
            // This branch goes as r^-4, hence the slope -4 e / r; s does not enter, so A and D
            // feel nothing.
            dr = -4.0 * e / r;
            g[2] = g[3] = V3<double>{0.0, 0.0, 0.0};
        }
        // Dividing by r makes hl a unit vector; H and L get opposite gradients, so the pair exerts
        // no net force.
        const V3<double> u = terms::scale(dr / r, hl);
        g[0] = u;
        g[1] = terms::scale(-1.0, u);
        return e;
    }
};

}  // namespace

HBond::HBond(Atom* a, Parameters* p, ForceField* f, Derivs* d, std::string log)
    : atom(a), param(p), ffield(f), deriv(d), logname(std::move(log))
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
    // Emptied before the early return, so a rebuild that finds no donors or no lone pairs leaves
    // the evaluation loops nothing to do.
    nhyd = 0;
    i12.clear();
    if (donors == 0 || lonepairs == 0) {
        ffield->set_use_hbond(0);
        return;
    }
    // An upper bound, not the final count: two molecules, each with two donor hydrogens and two
    // lone pairs on one atom, give 4 * 4 = 16, of which 8 remain in nhyd.
    nHbond = donors * lonepairs;
    i12.reserve(static_cast<std::size_t>(nHbond));
    for (int h = 0; h < n; ++h) {
        if (!donor_hydrogen(atom->get_tkf_type(h)))
            continue;
        const int d = atom->get_iat(h, 0);
        if (d < 0)
            continue;  // a hydrogen on nothing donates nothing
        for (int l = 0; l < n; ++l) {
            // A lone pair without a carrier would give pair_atoms a negative atom index.
            if (atom->get_tkf_type(l) != kLonePair || atom->get_iat(l, 0) < 0 ||
                atom->is_bond(l, d))
                continue;
            if (nhyd >= nHbond) {
                ffield->set_use_hbond(0);
                return;
            }
            i12.push_back({h, l});
            ++nhyd;
        }
    }
    // Sized to the pairs kept, with the same index as i12.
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
        // The radius comes from the hydrogen's type alone; the lone pair enters only through the
        // geometric mean of the well depths, such as 0.04 and 0.09 giving 0.06.
        rv[k] = vdw->get_rad(th) + 0.2;
        eps[k] = std::sqrt(vdw->get_eps(th) * vdw->get_eps(tl));
        // Type 23 takes its donor class from the type of the atom it sits on, the other hydrogens
        // from their own type.
        hdonr[k] = th == 23 ? vdw->get_ihdon(atom->get_tkf_type(at[3])) : vdw->get_ihtyp(th);
        lpd[k] = vdw->get_lpd(atom->get_tkf_type(at[2]));
    }
}

void HBond::pair_atoms(int k, int at[4]) const
{
    // This order is shared with Form's arguments and the gradient array. Both carriers exist
    // because get_hbonds dropped the pairs lacking one.
    at[0] = i12[k].ia;
    at[1] = i12[k].ib;
    at[2] = atom->get_iat(at[1], 0);
    at[3] = atom->get_iat(at[0], 0);
}

void HBond::ehbond() { scan(false, nullptr); }

void HBond::ehbond1() { scan(true, nullptr); }

void HBond::ehbond3()
{
    const auto out = nbscan::open_table(logname, "Hydrogen Bonding Terms in TKF",
                                        "     At1      At2          Rik     Radius  Eps        Ehb");
    scan(false, out.get());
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
        // Coincident atoms would mean a division by zero in p2 or in the gradient directions, so
        // the pair is left out of energy and table alike.
        if (r2 <= 0.0 || terms::dot(ad, ad) <= 0.0)
            continue;
        const double kappa = hdonr[k] + lpd[k];
        double e;
        if (gradient) {
            V3<double> g[4];
            e = form.energy_gradient(p, rv[k], eps[k], kappa, g);
            for (int m = 0; m < 4; ++m) {
                deriv->dehb[at[m]][0] += g[m].x;
                deriv->dehb[at[m]][1] += g[m].y;
                deriv->dehb[at[m]][2] += g[m].z;
            }
        } else {
            e = form.energy(p[0], p[1], p[2], p[3], rv[k], eps[k], kappa);
            // H and L are each credited with the full pair energy, so the per-atom energies add up
            // to twice this term; sum counts it once.
            atom->set_energy(at[0], atom->get_energy(at[0]) + e);
            atom->set_energy(at[1], atom->get_energy(at[1]) + e);
        }
        sum += e;
        if (out) {
            *out << "HB: " << terms::atom_field(atom, at[0]) << " - "
                 << terms::atom_field(atom, at[1]) << " : " << terms::num8(std::sqrt(r2))
                 << terms::num8(rv[k]) << terms::num8(eps[k]) << " = " << terms::num8(e)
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
        // Atom i may be any of the four, so a pair also counts when i merely carries the hydrogen
        // or the lone pair.
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0)
            continue;
        const V3<double> hl = terms::position(atom, at[0]) - terms::position(atom, at[1]);
        const V3<double> ad = terms::position(atom, at[2]) - terms::position(atom, at[3]);
        if (terms::dot(hl, hl) <= 0.0 || terms::dot(ad, ad) <= 0.0)
            continue;
        // Twelve variables: three coordinates for each of the four atoms, in the order of at.
        const auto v = terms::variables<12, true>(atom, at);
        const AD<12, true> ev =
            form.energy(v[0], v[1], v[2], v[3], rv[k], eps[k], double(hdonr[k] + lpd[k]));
        terms::add_hessian_rows(deriv, at, pos, ev);
    }
}
