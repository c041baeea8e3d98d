// MM3 stretch-torsion: the stretch of a torsion's central bond times its
// three-fold cosine.

#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/dihedral.h"
#include "terms/torsions.h"

namespace {

using terms::V3;

// Shared by all four passes: T is double for energies and a derivative-carrying number for
// gradient and Hessian. The cosine, the stretch and the factor are handed back for the table.
template <class T>
T strtor_energy(const terms::Dihedral<T>& g, double k, double r0, int s3, T* cosphi, T* dr,
                T* factor)
{
    using std::sqrt;
    *cosphi = terms::dihedral_cos(g);
    // 4 c^3 - 3 c is cos(3 phi), so the angle itself is not needed. With s3 = 1, c = 1 gives a
    // factor of 2, and c = 0.5 (60 degrees) gives 1 + 0.5 - 1.5 = 0.
    const T c = *cosphi;
    *dr = sqrt(dot(g.cb, g.cb)) - r0;
    *factor = 1.0 + static_cast<double>(s3) * (4.0 * c * c * c - 3.0 * c);
    return k * (*dr) * (*factor);
}

bool any_active(const Atom* atom, const int* at)
{
    return atom->get_use(at[0]) || atom->get_use(at[1]) || atom->get_use(at[2]) ||
           atom->get_use(at[3]);
}

}  // namespace

// Adds to deriv->estrtor without clearing it first.
void Torsions::estrtor()
{
    for (std::size_t n = 0; n < ist.size(); ++n) {
        // ist[n].ia picks the torsion in i14 and ph3, and ist[n].ib its central bond, whose index
        // is used without a test for a negative value.
        const QUAD q = i14[ist[n].ia];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!any_active(atom, at))
            continue;
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        // rtru is the product of the lengths of the two plane normals. It goes to zero when a, b,
        // c or b, c, d lie in line, where the dihedral is undefined and its cosine would divide by
        // zero.
        if (!(g.rtru > 0.1))
            continue;
        double c, dr, f;
        const double e = strtor_energy(g, field->storunit * stcon[n], bonds->get_bl(ist[n].ib),
                                       ph3[ist[n].ia], &c, &dr, &f);
        deriv->estrtor += e;
        terms::add_atom_energy(atom, at, 4, e);
    }
}

// Same sum as estrtor with a table line per term, so use one or the other for an evaluation.
void Torsions::estrtor3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nStretch-Torsion Terms\n"
            << "          At1       At2       At3       At4        Angle     Dr   StrTorConst    Phi3   Estb\n";
    for (std::size_t n = 0; n < ist.size(); ++n) {
        const QUAD q = i14[ist[n].ia];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!any_active(atom, at))
            continue;
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        double c, dr, f;
        const double e = strtor_energy(g, field->storunit * stcon[n], bonds->get_bl(ist[n].ib),
                                       ph3[ist[n].ia], &c, &dr, &f);
        deriv->estrtor += e;
        terms::add_atom_energy(atom, at, 4, e);
        if (log.ok())
            log << "StrTor: " << terms::atom_field(atom, at[0]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[2])
                << " - " << terms::atom_field(atom, at[3]) << " : " << terms::num8(c)
                << terms::num8(dr) << terms::num8(stcon[n]) << terms::num8(f) << " = "
                << terms::num8(e) << "\n";
    }
}

// The gradient comes from running strtor_energy on numbers that carry twelve first derivatives,
// three per atom in the order a, b, c, d, so a change to the energy carries over by itself.
void Torsions::estrtor1()
{
    using G = terms::AD<12, false>;
    for (std::size_t n = 0; n < ist.size(); ++n) {
        const QUAD q = i14[ist[n].ia];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!any_active(atom, at))
            continue;
        const auto p = terms::variables<12, false>(atom, at);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        G c, dr, f;
        const G e = strtor_energy(g, field->storunit * stcon[n], bonds->get_bl(ist[n].ib),
                                  ph3[ist[n].ia], &c, &dr, &f);
        deriv->estrtor += e.v;
        terms::add_gradient(deriv->destor, at, e);
        const double ba[3] = {g.ba.x.v, g.ba.y.v, g.ba.z.v};
        const double cb[3] = {g.cb.x.v, g.cb.y.v, g.cb.z.v};
        const double dc[3] = {g.dc.x.v, g.dc.y.v, g.dc.z.v};
        double vir[3];
        // Positions are taken from b: a is at -ba, c at cb and d at cb + dc. Elements 0, 6 and 9
        // of e.g start the gradients of a, c and d; b sits at the origin and drops out.
        for (int j = 0; j < 3; ++j)
            vir[j] = cb[j] * (e.g[6 + j] + e.g[9 + j]) - ba[j] * e.g[j] + dc[j] * e.g[9 + j];
        deriv->virx += vir[0];
        deriv->viry += vir[1];
        deriv->virz += vir[2];
    }
}

// Adds the Hessian rows of atom i from the terms that contain it, whether or not their atoms are
// active. Second derivatives are worked out anew on each call.
void Torsions::estrtor2(int i)
{
    using HD = terms::AD<12, true, 3>;
    for (std::size_t n = 0; n < ist.size(); ++n) {
        const QUAD q = i14[ist[n].ia];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0)
            continue;
        // pos tells the variables which atom's three rows of second derivatives to carry, which
        // spares the full 12 by 12 block.
        const auto p = terms::variables<12>(atom, at, pos);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        HD c, dr, f;
        const HD e = strtor_energy(g, field->storunit * stcon[n], bonds->get_bl(ist[n].ib),
                                   ph3[ist[n].ia], &c, &dr, &f);
        terms::add_hessian_rows<12>(deriv, at, e);
    }
}
