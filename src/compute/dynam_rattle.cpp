// The bonds to hydrogen held rigid during dynamics (RATTLE, Andersen 1983):
// the constraint list, the position half after the positions have moved and
// the velocity half after the new forces. Fixed atoms count as infinitely
// heavy, so a held bond to a fixed atom moves only its other end.

#include "compute/dynam.h"

#include "compute/compute.h"
#include "model/atom.h"
#include "model/progress.h"
#include "terms/bonds.h"

#include <cmath>

void Dynam::shakeup(int mode)
{
    if (mode != 0)
        return;
    const Bonds* bonds = compute->get_bonds();
    const int nb = bonds ? bonds->get_nbnd() : 0;
    irat.assign(nb, {0, 0});
    blrat.assign(nb, 0.0);
    nrat = 0;
    for (int i = 0; i < nb; ++i) {
        const PAIR p = bonds->get_i12(i);
        int ia = p.ia, ib = p.ib;
        if (ia > ib)
            std::swap(ia, ib);
        // Every bond to a hydrogen, whichever end has the lower number; a bond
        // between two fixed atoms never changes and needs no constraint.
        if (atom->get_atomnum(ia) != 1 && atom->get_atomnum(ib) != 1)
            continue;
        if (!atom->get_use(ia) && !atom->get_use(ib))
            continue;
        irat[nrat] = {ia, ib};
        blrat[nrat] = bonds->get_bl(i);
        ++nrat;
    }
}

void Dynam::rattle(double dt_, std::vector<double> xo, std::vector<double> yo,
                   std::vector<double> zo)
{
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        r_moved[i] = 1;
        r_update[i] = 0;
    }
    const double eps = 0.001;
    for (int sweep = 0; sweep < 20; ++sweep) {
        bool done = true;
        for (int k = 0; k < nrat; ++k) {
            const int ia = irat[k][0], ib = irat[k][1];
            if (!r_moved[ia] && !r_moved[ib])
                continue;
            const double xr = atom->get_x(ib) - atom->get_x(ia);
            const double yr = atom->get_y(ib) - atom->get_y(ia);
            const double zr = atom->get_z(ib) - atom->get_z(ia);
            const double b = blrat[k];
            const double delta = b * b - (xr * xr + yr * yr + zr * zr);
            if (std::fabs(delta) <= eps)
                continue;
            const double xo_ = xo[ib] - xo[ia], yo_ = yo[ib] - yo[ia], zo_ = zo[ib] - zo[ia];
            const double rma = inverse_mass(ia), rmb = inverse_mass(ib);
            const double denom = 2.0 * (rma + rmb) * (xr * xo_ + yr * yo_ + zr * zo_);
            if (denom == 0.0 || !std::isfinite(denom)) {
                if (!rattle_reported) {
                    rattle_reported = true;
                    warn(QStringLiteral("rattle: the correction of the bond %1-%2 cannot be "
                                        "formed (zero denominator) and was skipped")
                             .arg(ia + 1)
                             .arg(ib + 1));
                }
                continue;
            }
            done = false;
            r_update[ia] = 1;
            r_update[ib] = 1;
            const double term = delta / denom;
            const double ta = term * rma, tb = term * rmb;
            atom->set_x(ia, atom->get_x(ia) - xo_ * ta);
            atom->set_y(ia, atom->get_y(ia) - yo_ * ta);
            atom->set_z(ia, atom->get_z(ia) - zo_ * ta);
            atom->set_x(ib, atom->get_x(ib) + xo_ * tb);
            atom->set_y(ib, atom->get_y(ib) + yo_ * tb);
            atom->set_z(ib, atom->get_z(ib) + zo_ * tb);
            v[ia][0] -= xo_ * ta / dt_;
            v[ia][1] -= yo_ * ta / dt_;
            v[ia][2] -= zo_ * ta / dt_;
            v[ib][0] += xo_ * tb / dt_;
            v[ib][1] += yo_ * tb / dt_;
            v[ib][2] += zo_ * tb / dt_;
        }
        for (int i = 0; i < n; ++i) {
            r_moved[i] = r_update[i];
            r_update[i] = 0;
        }
        if (done)
            break;
    }
}

void Dynam::rattle2(double dt_)
{
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        r2_moved[i] = 1;
        r2_update[i] = 0;
    }
    const double eps = 0.001 / dt_;
    for (int sweep = 0; sweep < 20; ++sweep) {
        bool done = true;
        for (int k = 0; k < nrat; ++k) {
            const int ia = irat[k][0], ib = irat[k][1];
            if (!r2_moved[ia] && !r2_moved[ib])
                continue;
            const double xr = atom->get_x(ib) - atom->get_x(ia);
            const double yr = atom->get_y(ib) - atom->get_y(ia);
            const double zr = atom->get_z(ib) - atom->get_z(ia);
            const double xv = v[ib][0] - v[ia][0], yv = v[ib][1] - v[ia][1],
                         zv = v[ib][2] - v[ia][2];
            const double rma = inverse_mass(ia), rmb = inverse_mass(ib);
            const double denom = (rma + rmb) * blrat[k] * blrat[k];
            if (denom == 0.0 || !std::isfinite(denom)) {
                if (!rattle_reported) {
                    rattle_reported = true;
                    warn(QStringLiteral("rattle: the velocity correction of the bond %1-%2 cannot "
                                        "be formed (zero denominator) and was skipped")
                             .arg(ia + 1)
                             .arg(ib + 1));
                }
                continue;
            }
            const double term = -(xr * xv + yr * yv + zr * zv) / denom;
            if (std::fabs(term) <= eps)
                continue;
            done = false;
            r2_update[ia] = 1;
            r2_update[ib] = 1;
            const double ta = term * rma, tb = term * rmb;
            v[ia][0] -= xr * ta;
            v[ia][1] -= yr * ta;
            v[ia][2] -= zr * ta;
            v[ib][0] += xr * tb;
            v[ib][1] += yr * tb;
            v[ib][2] += zr * tb;
        }
        for (int i = 0; i < n; ++i) {
            r2_moved[i] = r2_update[i];
            r2_update[i] = 0;
        }
        if (done)
            break;
    }
}
