// MM3 dipole-dipole electrostatics between bond dipoles that share no atom.

#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/termutil.h"

namespace {

using terms::V3;

// Energy of the dipoles a->b and c->d with F = f * mu_i * mu_k; false (and
// nothing computed) when a bond or the midpoint distance is of zero length.
template <class T>
bool pair_energy(const V3<T>& a, const V3<T>& b, const V3<T>& c, const V3<T>& d, double F, T* e,
                 double* rdist)
{
    using terms::value;
    const V3<T> ri = b - a;
    const V3<T> rk = d - c;
    // R points from the midpoint of c-d to that of a-b. With a=(0,0,0), b=(1,0,0), c=(0,3,0),
    // d=(1,3,0) it is (0,-3,0), and the energy comes out as F/27.
    const V3<T> R = (a + terms::scale(0.5, ri)) - (c + terms::scale(0.5, rk));
    const T ri2 = dot(ri, ri);
    const T rk2 = dot(rk, rk);
    const T r2 = dot(R, R);
    // These are squared lengths, so 1e-12 stands for a length of 1e-6. The negated comparisons
    // also turn away NaN coordinates, which a plain <= would let through.
    if (!(value(ri2) > 1e-12) || !(value(rk2) > 1e-12) || !(value(r2) > 1e-12))
        return false;
    using std::sqrt;
    // Equals |ri| |rk| r^3 with a single root. The bond lengths cancel those inside the dot
    // products below, unless the floor on the next lines applies.
    T den = sqrt(ri2 * rk2 * r2) * r2;
    // Keeps close midpoints from blowing the energy up: unit bonds 0.9 apart give 0.729, raised to
    // 1. Assigning T(1.0) also drops the derivatives of den when T carries them, matching the
    // raised case of pair_gradient.
    if (value(den) < 1.0)
        den = T(1.0);
    const T p = dot(ri, rk);
    const T pi = dot(ri, R);
    const T pk = dot(rk, R);
    *e = F * (p - 3.0 * pi * pk / r2) / den;
    *rdist = std::sqrt(value(r2));
    return true;
}

// Energy and gradient (de/da, de/db, de/dc, de/dd, and de/dR for the virial)
// of one pair in closed form; the same tests and value as pair_energy.
bool pair_gradient(const V3<double>& a, const V3<double>& b, const V3<double>& c,
                   const V3<double>& d, double F, double* e, V3<double> g[5])
{
    using terms::scale;
    const V3<double> ri = b - a;
    const V3<double> rk = d - c;
    const V3<double> R = (a + scale(0.5, ri)) - (c + scale(0.5, rk));
    const double ri2 = dot(ri, ri), rk2 = dot(rk, rk), r2 = dot(R, R);
    if (!(ri2 > 1e-12) || !(rk2 > 1e-12) || !(r2 > 1e-12))
        return false;
    double den = std::sqrt(ri2 * rk2 * r2) * r2;
    const bool raised = den < 1.0;
    if (raised)
        den = 1.0;
    const double p = dot(ri, rk), pi = dot(ri, R), pk = dot(rk, R);
    const double fd = F / den;
    const double E = fd * (p - 3.0 * pi * pk / r2);
    // A raised denominator is a constant: only the numerator varies.
    const double si = raised ? 0.0 : E / ri2, sk = raised ? 0.0 : E / rk2;
    // den grows as r^3, so its share of dE/dR is -3E/r2 times R; through si and sk the bond
    // lengths give -E/ri2 times ri and -E/rk2 times rk.
    const double sr = raised ? 0.0 : 3.0 * E / r2;
    const double q = 3.0 * fd / r2;
    const V3<double> dR = scale(2.0 * q * pi * pk / r2 - sr, R) + scale(-q * pk, ri) +
                          scale(-q * pi, rk);
    const V3<double> dri = scale(fd, rk) + scale(-q * pk, R) + scale(-si, ri);
    const V3<double> drk = scale(fd, ri) + scale(-q * pi, R) + scale(-sk, rk);
    // Moving a or b shifts R by half the step, c or d by minus half, while ri = b - a gives a and
    // b opposite signs of dri. The four atom gradients therefore sum to zero, a quick check after
    // a change here.
    const V3<double> half = scale(0.5, dR);
    g[0] = half - dri;
    g[1] = half + dri;
    g[2] = scale(-1.0, half) - drk;
    g[3] = drk - half;
    g[4] = dR;
    *e = E;
    return true;
}

}  // namespace

void Bonds::edipole()
{
    const double f = 14.388 / field->dielec;
    const int n = get_nbnd();
    // k starts above i, so a pair of bonds is counted once, and a list of zero or one bond does
    // nothing.
    for (int i = 0; i < n - 1; ++i) {
        // A negative ia must be caught here, before it serves as an atom index below.
        if (!(std::fabs(bmom[i]) > 0.01) || idpl[i].ia < 0)
            continue;
        for (int k = i + 1; k < n; ++k) {
            if (!(std::fabs(bmom[k]) > 0.01) || idpl[k].ia < 0)
                continue;
            const int at[4] = {idpl[i].ia, idpl[i].ib, idpl[k].ia, idpl[k].ib};
            // Four comparisons cover the ways two bonds can meet: bonds 3-4 and 4-7 give at = {3,
            // 4, 4, 7}, where at[2] equals at[1].
            if (at[2] == at[0] || at[2] == at[1] || at[3] == at[0] || at[3] == at[1])
                continue;
            if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]) &&
                !atom->get_use(at[3]))
                continue;
            double e = 0.0, rd = 0.0;
            if (!pair_energy(terms::position(atom, at[0]), terms::position(atom, at[1]),
                             terms::position(atom, at[2]), terms::position(atom, at[3]),
                             f * bmom[i] * bmom[k], &e, &rd))
                continue;
            deriv->eu += e;
            terms::add_atom_energy(atom, at, 4, e);
        }
    }
}

void Bonds::edipole3()
{
    const double f = 14.388 / field->dielec;
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nBond Dipole Terms\n"
            << "     At1       At2         At3       At4         Bmom-i  Bmom-j  Rik         Edd\n";
    const int n = get_nbnd();
    for (int i = 0; i < n - 1; ++i) {
        if (bmom[i] == 0.0 || idpl[i].ia < 0)
            continue;
        for (int k = i + 1; k < n; ++k) {
            if (bmom[k] == 0.0 || idpl[k].ia < 0)
                continue;
            const int at[4] = {idpl[i].ia, idpl[i].ib, idpl[k].ia, idpl[k].ib};
            if (at[2] == at[0] || at[2] == at[1] || at[3] == at[0] || at[3] == at[1])
                continue;
            if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]) &&
                !atom->get_use(at[3]))
                continue;
            double e = 0.0, rd = 0.0;
            if (!pair_energy(terms::position(atom, at[0]), terms::position(atom, at[1]),
                             terms::position(atom, at[2]), terms::position(atom, at[3]),
                             f * bmom[i] * bmom[k], &e, &rd))
                continue;
            deriv->eu += e;
            // Weak pairs are left out of the table but not out of the total: e = 0.15 goes into eu
            // and prints no row.
            if (log.ok() && std::fabs(e) > 0.2)
                log << "DD: " << terms::atom_field(atom, at[0]) << " - "
                    << terms::atom_field(atom, at[1]) << " --  " << terms::atom_field(atom, at[2])
                    << " - " << terms::atom_field(atom, at[3]) << " : " << terms::num8(bmom[i])
                    << terms::num8(bmom[k]) << terms::num8(rd) << " = " << terms::num8(e) << "\n";
        }
    }
}

void Bonds::edipole1()
{
    const double f = 14.388 / field->dielec;
    const int n = get_nbnd();
    for (int i = 0; i < n - 1; ++i) {
        if (!(std::fabs(bmom[i]) > 0.01) || idpl[i].ia < 0)
            continue;
        for (int k = i + 1; k < n; ++k) {
            if (!(std::fabs(bmom[k]) > 0.01) || idpl[k].ia < 0)
                continue;
            const int at[4] = {idpl[i].ia, idpl[i].ib, idpl[k].ia, idpl[k].ib};
            if (at[2] == at[0] || at[2] == at[1] || at[3] == at[0] || at[3] == at[1])
                continue;
            if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]) &&
                !atom->get_use(at[3]))
                continue;
            double e = 0.0;
            V3<double> g[5];
            const V3<double> pa = terms::position(atom, at[0]), pb = terms::position(atom, at[1]),
                             pc = terms::position(atom, at[2]), pd = terms::position(atom, at[3]);
            if (!pair_gradient(pa, pb, pc, pd, f * bmom[i] * bmom[k], &e, g))
                continue;
            deriv->eu += e;
            // g[m] belongs to at[m]: the argument order of pair_gradient and the order of at must
            // stay the same.
            for (int m = 0; m < 4; ++m) {
                deriv->deqq[at[m]][0] += g[m].x;
                deriv->deqq[at[m]][1] += g[m].y;
                deriv->deqq[at[m]][2] += g[m].z;
            }
            // R runs between the two midpoints; its gradient is that of a plus b.
            const double R[3] = {0.5 * (pa.x + pb.x - pc.x - pd.x), 0.5 * (pa.y + pb.y - pc.y - pd.y),
                                 0.5 * (pa.z + pb.z - pc.z - pd.z)};
            // Only dE/dR enters, not the derivatives by the bond vectors. Where den is not raised
            // the energy goes as r^-3, so the three terms of a pair sum to -3e.
            deriv->virx += R[0] * g[4].x;
            deriv->viry += R[1] * g[4].y;
            deriv->virz += R[2] * g[4].z;
        }
    }
}

// Adds the Hessian rows of atom r by running pair_energy on numbers that carry derivatives in 12
// variables, the x, y, z of the four atoms, so no second derivative is written out by hand.
void Bonds::edipole2(int r)
{
    using HD = terms::AD<12, true>;
    const double f = 14.388 / field->dielec;
    const int n = get_nbnd();
    for (int i = 0; i < n; ++i) {
        if (!(std::fabs(bmom[i]) > 0.01) || idpl[i].ia < 0)
            continue;
        if (idpl[i].ia != r && idpl[i].ib != r)
            continue;
        // k runs over the bonds on both sides of i, since i is tied to atom r and its partner may
        // come earlier in the list.
        for (int k = 0; k < n; ++k) {
            if (k == i || !(std::fabs(bmom[k]) > 0.01) || idpl[k].ia < 0)
                continue;
            const int at[4] = {idpl[i].ia, idpl[i].ib, idpl[k].ia, idpl[k].ib};
            // This also ensures that r sits in bond i alone, so a pair is met once and the 0 or 1
            // passed to add_hessian_rows is unambiguous.
            if (at[2] == at[0] || at[2] == at[1] || at[3] == at[0] || at[3] == at[1])
                continue;
            const auto p = terms::variables<12, true>(atom, at);
            HD e;
            double rd = 0.0;
            if (!pair_energy(p[0], p[1], p[2], p[3], f * bmom[i] * bmom[k], &e, &rd))
                continue;
            terms::add_hessian_rows<12>(deriv, at, at[0] == r ? 0 : 1, e);
        }
    }
}
