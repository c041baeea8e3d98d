// Plain charge-charge term:
//   E = 332.05382372751603 / dielec * qi qj / r
// over every pair of charged atoms that is not 1-2, 1-3 or in one metal
// triple, 1-4 pairs divided by chg-14-scale, within the 100 A charge cut-off.

#include "params/field.h"
#include "terms/nbscan.h"
#include "terms/termutil.h"

#include <sstream>

namespace {
// Coulomb's constant in kcal/mol A per squared electron charge, which makes charges, coordinates
// in A and energies fit together without further conversion.
constexpr double kElectric = 332.05382372751603;
}  // namespace

void Nonbond::echarge() { charge_scan(NbPass::Energy, nullptr); }

void Nonbond::echarge1() { charge_scan(NbPass::Gradient, nullptr); }

void Nonbond::echarge3()
{
    std::ostringstream title;  // the dielectric in the stream's default notation
    title << "Charge-Charge Interactions : Diele  = " << field->dielec;
    const auto out = nbscan::open_table(
        logname, title.str(), "      At1      At2         q1      q2      Rik        Eqq");
    // When no table stream could be opened the scan still runs as a plain energy pass, so the sum
    // reaches deriv->eu either way.
    charge_scan(out ? NbPass::Table : NbPass::Energy, out.get());
}

// One pair loop serves all three passes, so energy, gradient and table share the same exclusions
// and cut-off. Each pair is met once, with j above i.
void Nonbond::charge_scan(NbPass pass, std::ostream* out)
{
    const double cut2 = chrgcut * chrgcut;
    // A dielectric of zero counts as 1 rather than dividing by zero; a zero chgscale likewise
    // leaves 1-4 pairs unscaled.
    const double f = kElectric / (field->dielec != 0.0 ? field->dielec : 1.0);
    const double scale14 = field->chgscale != 0.0 ? field->chgscale : 1.0;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    const bool grad = pass == NbPass::Gradient;
    double sum = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
    for (int i = 0; i < natom; ++i) {
        const double qi = atom->get_charge(i);
        if (qi == 0.0)
            continue;
        // The marks in skip belong to this i alone and must be set before the j loop reads them.
        // No self mark is needed because j starts at i + 1.
        mark_partners(i, MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL);
        const bool usei = atom->get_use(i);
        const double xi = atom->get_x(i), yi = atom->get_y(i), zi = atom->get_z(i);
        for (int j = i + 1; j < natom; ++j) {
            const double qj = atom->get_charge(j);
            // A pair is dropped for inactivity only when neither atom is in use; one active atom
            // is enough to keep it.
            if (qj == 0.0 || (!usei && !atom->get_use(j)) || skip[j] == excl)
                continue;
            const double d[3] = {xi - atom->get_x(j), yi - atom->get_y(j), zi - atom->get_z(j)};
            const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            // Compared as squares, so the root is taken only for pairs that count. Coincident
            // atoms are passed over, as r divides below.
            if (r2 >= cut2 || r2 <= 0.0)
                continue;
            double fik = f * qi * qj;
            if (skip[j] == m14)
                fik /= scale14;
            const double r = std::sqrt(r2);
            const double e = fik / r;
            sum += e;
            if (grad) {
                // g is (dE/dr)/r, so g times d is the gradient on i, and j gets its negative. With
                // fik = -8 and d = (2,0,0), g is 1 and atom i receives (2,0,0): the energy of an
                // attracting pair rises as i moves away.
                const double g = -fik / (r2 * r);
                const double gv[3] = {g * d[0], g * d[1], g * d[2]};
                nbscan::add_gradient(deriv->deqq, i, gv, 1.0);
                nbscan::add_gradient(deriv->deqq, j, gv, -1.0);
                // Separation times gradient gives the pair's diagonal virial, independent of where
                // the origin lies.
                vx += d[0] * gv[0];
                vy += d[1] * gv[1];
                vz += d[2] * gv[2];
                continue;
            }
            nbscan::add_peratom(*atom, i, e);
            nbscan::add_peratom(*atom, j, e);
            if (out) {
                *out << "QQ: ";
                nbscan::write_pair(*out, *atom, i, j);
                *out << terms::num8(qi) << terms::num8(qj) << terms::num8(r) << " = "
                     << terms::num8(e) << "\n";
            }
        }
        clear_marks();
    }
    // Added to what eu already holds, since the charge-dipole term accumulates into the same
    // field.
    deriv->eu += sum;
    if (grad) {
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    }
}

// Adds the second-derivative rows of iatom, visiting every other atom rather than only higher
// indices, because each partner contributes to these rows.
void Nonbond::echarge2(int iatom)
{
    const double qi = atom->get_charge(iatom);
    if (qi == 0.0)
        return;
    const double cut2 = chrgcut * chrgcut;
    const double f = kElectric / (field->dielec != 0.0 ? field->dielec : 1.0);
    const double scale14 = field->chgscale != 0.0 ? field->chgscale : 1.0;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    // Here k also runs over iatom itself, hence the extra self mark.
    mark_partners(iatom, MARK_SELF | MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL);
    const double xi = atom->get_x(iatom), yi = atom->get_y(iatom), zi = atom->get_z(iatom);
    for (int k = 0; k < natom; ++k) {
        const double qk = atom->get_charge(k);
        if (qk == 0.0 || skip[k] == excl)
            continue;
        const double d[3] = {xi - atom->get_x(k), yi - atom->get_y(k), zi - atom->get_z(k)};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (r2 >= cut2 || r2 <= 0.0)
            continue;
        double fik = f * qi * qk;
        if (skip[k] == m14)
            fik /= scale14;
        const double r = std::sqrt(r2);
        const double de = -fik / r2;
        const double d2e = 2.0 * fik / (r2 * r);
        const double g = de / r;
        // A central force has the block g I + ((d2e - g)/r2) d d^T. For fik = 8 and r = 2 along x,
        // g = -1 and the factor is 0.75, so the xx entry is -1 + 0.75 * 4 = 2, equal to d2e.
        const nbscan::Block T(d, g, (d2e - g) / r2);
        nbscan::add_block(*deriv, iatom, T.t, 1.0);
        // d changes sign with k, so the mixed block is the negative of the diagonal one.
        nbscan::add_block(*deriv, k, T.t, -1.0);
    }
    clear_marks();
}
