// Ligand-ligand repulsion at metal and high-coordinate centres (points on a
// sphere): the two ligands a, c of every metal triple interact by the
// Buckingham form of the current field's van der Waals pair tables,
//   E = s eps (a exp(-b r/R) - c pif (R/r)^6)   for (R/r)^2 < 14,
//   E = s eps M (R/r)^12                        closer than that,
// s being pos-12-scale for ligands bonded to each other and pos-13-scale for
// the others. The centre takes no part.

#include "params/field.h"
#include "terms/angles.h"
#include "terms/nbscan.h"
#include "terms/termutil.h"


void Nonbond::ehigh_coord() { highcoord_scan(NbPass::Energy, nullptr); }

void Nonbond::ehigh_coord1() { highcoord_scan(NbPass::Gradient, nullptr); }

void Nonbond::ehigh_coord3()
{
    const auto out = nbscan::open_table(logname, "POS Metal Atom Angles (At1 - Metal - At2",
                                        "                 At1        At2    Rik    Radius     Eps   Posterm       Evdw");
    highcoord_scan(out ? NbPass::Table : NbPass::Energy, out.get());
}

void Nonbond::highcoord_scan(NbPass pass, std::ostream* out)
{
    if (!angles)
        return;
    const nbscan::BuckForm form(*field, 14.0);
    const bool grad = pass == NbPass::Gradient;
    double sum = 0.0;
    for (int k = 0; k < angles->get_nmetal_ang(); ++k) {
        const QUAD q = angles->get_imetal13(k);
        const int a = q.ia, c = q.ic;
        if (a < 0 || c < 0 || a >= natom || c >= natom)
            continue;
        if (grad && !atom->get_use(a) && !atom->get_use(c))
            continue;
        const double d[3] = {atom->get_x(a) - atom->get_x(c), atom->get_y(a) - atom->get_y(c),
                             atom->get_z(a) - atom->get_z(c)};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const std::size_t t = tp(atom->get_type(a), atom->get_type(c));
        const double rv = vrad[t];
        if (r2 <= 0.0 || rv <= 0.0)
            continue;
        const double posterm = atom->is_bond(a, c) ? field->pos_12scale : field->pos_13scale;
        double de = 0.0;
        const double e =
            form.pair(r2, rv, posterm * veps[t], ipif[t], grad ? &de : nullptr, nullptr);
        sum += e;
        nbscan::add_peratom(*atom, a, e);
        nbscan::add_peratom(*atom, c, e);
        if (grad) {
            const double g = de / std::sqrt(r2);
            nbscan::add_gradient(deriv->devdw, a, d, g);
            nbscan::add_gradient(deriv->devdw, c, d, -g);
        }
        if (out && std::fabs(e) > 0.1) {
            *out << "High Coord 1,3: ";
            nbscan::write_pair(*out, *atom, a, c);
            *out << terms::num8(std::sqrt(r2)) << terms::num8(rv) << terms::num8(veps[t])
                 << terms::num8(posterm) << " = " << terms::num8(e) << "\n";
        }
    }
    deriv->evdw += sum;
}

void Nonbond::ehigh_coord2(int iatom)
{
    if (!angles)
        return;
    const nbscan::BuckForm form(*field, 14.0);
    for (int k = 0; k < angles->get_nmetal_ang(); ++k) {
        const QUAD q = angles->get_imetal13(k);
        int other;
        if (q.ia == iatom)
            other = q.ic;
        else if (q.ic == iatom)
            other = q.ia;
        else
            continue;
        if (other < 0 || other >= natom)
            continue;
        const double d[3] = {atom->get_x(iatom) - atom->get_x(other),
                             atom->get_y(iatom) - atom->get_y(other),
                             atom->get_z(iatom) - atom->get_z(other)};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const std::size_t t = tp(atom->get_type(iatom), atom->get_type(other));
        const double rv = vrad[t];
        if (r2 <= 0.0 || rv <= 0.0)
            continue;
        const double posterm =
            atom->is_bond(iatom, other) ? field->pos_12scale : field->pos_13scale;
        double de = 0.0, d2e = 0.0;
        form.pair(r2, rv, posterm * veps[t], ipif[t], &de, &d2e);
        de /= std::sqrt(r2);
        const nbscan::Block T(d, de, (d2e - de) / r2);
        nbscan::add_block(*deriv, iatom, T.t, 1.0);
        nbscan::add_block(*deriv, other, T.t, -1.0);
    }
}
