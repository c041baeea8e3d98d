// OPLS Lennard-Jones van der Waals term in its R-min form:
//   E = eps ((R/r)^12 - 2 (R/r)^6)
// over every pair that is not 1-2, 1-3 or in one metal triple, the well depth
// of 1-4 pairs divided by vdw-14-scale.

#include "params/field.h"
#include "terms/nbscan.h"
#include "terms/termutil.h"


namespace {

// Energy, E'/r and (E'' - E'/r)/r^2 of one pair.
inline double lj_pair(double r2, double rv, double eps, double* g, double* h)
{
    const double p2 = rv * rv / r2;
    const double p6 = p2 * p2 * p2;
    const double p12 = p6 * p6;
    if (g) {
        *g = -12.0 * eps * (p12 - p6) / r2;
        if (h)
            *h = (12.0 * eps * (13.0 * p12 - 7.0 * p6) / r2 - *g) / r2;
    }
    return eps * (p12 - 2.0 * p6);
}

}  // namespace

void Nonbond::elj() { lj_scan(NbPass::Energy, nullptr); }

void Nonbond::elj1() { lj_scan(NbPass::Gradient, nullptr); }

void Nonbond::elj3()
{
    const auto out = nbscan::open_table(logname, "VDW Terms - Lennard-Jones Potential",
                                        "     At1   At2    Rik    Radius     Eps       Evdw");
    lj_scan(out ? NbPass::Table : NbPass::Energy, out.get());
}

void Nonbond::lj_scan(NbPass pass, std::ostream* out)
{
    make_centres(1.0, false);  // every atom acts from its own position
    const double v14 = field->v14scale;
    const bool grad = pass == NbPass::Gradient;
    double sum_vdw = 0.0, sum_14 = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
    scan_upper(MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL, false, cx, cy, cz, vdwcut * vdwcut,
               0.0, true, [&](int i, int j, const double d[3], double r2, bool is14) {
                   const std::size_t t = tp(atom->get_type(i), atom->get_type(j));
                   const double rv = vrad[t];
                   const double eps = is14 ? veps[t] / v14 : veps[t];
                   double g = 0.0;
                   const double e = lj_pair(r2, rv, eps, grad ? &g : nullptr, nullptr);
                   (is14 ? sum_14 : sum_vdw) += e;
                   if (grad) {
                       const double gv[3] = {g * d[0], g * d[1], g * d[2]};
                       Derivs::Rows& rows = is14 ? deriv->de14 : deriv->devdw;
                       nbscan::add_gradient(rows, i, gv, 1.0);
                       nbscan::add_gradient(rows, j, gv, -1.0);
                       vx += d[0] * gv[0];
                       vy += d[1] * gv[1];
                       vz += d[2] * gv[2];
                       return;
                   }
                   nbscan::add_peratom(*atom, i, e);
                   nbscan::add_peratom(*atom, j, e);
                   if (out) {
                       *out << "VDW: ";
                       nbscan::write_pair(*out, *atom, i, j);
                       *out << terms::num8(std::sqrt(r2)) << terms::num8(rv) << terms::num8(eps)
                            << " = " << terms::num8(e) << "\n";
                   }
               });
    deriv->evdw += sum_vdw;
    deriv->e14 += sum_14;
    if (grad) {
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    }
}

void Nonbond::elj2(int iatom)
{
    make_centres(1.0, false);
    const double v14 = field->v14scale;
    scan_row(iatom, MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL, false, cx, cy, cz,
             vdwcut * vdwcut, [&](int j, const double d[3], double r2, bool is14) {
                 const std::size_t t = tp(atom->get_type(iatom), atom->get_type(j));
                 const double eps = is14 ? veps[t] / v14 : veps[t];
                 double g = 0.0, h = 0.0;
                 lj_pair(r2, vrad[t], eps, &g, &h);
                 const nbscan::Block T(d, g, h);
                 nbscan::add_block(*deriv, iatom, T.t, 1.0);
                 nbscan::add_block(*deriv, j, T.t, -1.0);
             });
}
