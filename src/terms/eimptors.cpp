// OPLS improper torsions: a Fourier series in the dihedral p1-m-p2-p3 through
// a trigonal centre m.

#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/derivs.h"
#include "terms/dihedral.h"

namespace {

using terms::V3;

bool any_active(const Atom* atom, const int* at)
{
    return atom->get_use(at[0]) || atom->get_use(at[1]) || atom->get_use(at[2]) ||
           atom->get_use(at[3]);
}

}  // namespace

// The dihedral atoms of record k are a = p1, b = m, c = p2, d = p3.
#define IMPROPER_ATOMS(k) {iiprop[k].ib, iiprop[k].ia, iiprop[k].ic, iiprop[k].id}

void Angles::eimptors()
{
    const double unit = field->torsunit;
    for (int k = 0; k < get_nimptors(); ++k) {
        const int at[4] = IMPROPER_ATOMS(k);
        if (!any_active(atom, at))
            continue;
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        const double e = terms::fourier(unit, vimp1[k], phimp1[k], vimp2[k], phimp2[k], vimp3[k],
                                        phimp3[k], dot(g.t, g.u) / g.rtru);
        deriv->eimptors += e;
        terms::add_atom_energy(atom, at, 4, e);
    }
}

void Angles::eimptors3()
{
    const double unit = field->torsunit;
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nImproper Torsion Terms\n"
            << "        At1      At2      At3      At4       Types          Angle     V1  ph      V2  ph      V3  ph      Etor\n";
    for (int k = 0; k < get_nimptors(); ++k) {
        const int at[4] = IMPROPER_ATOMS(k);
        if (!any_active(atom, at))
            continue;
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        const double c = dot(g.t, g.u) / g.rtru;
        const double e = terms::fourier(unit, vimp1[k], phimp1[k], vimp2[k], phimp2[k], vimp3[k],
                                        phimp3[k], c);
        deriv->eimptors += e;
        terms::add_atom_energy(atom, at, 4, e);
        if (log.ok())
            log << terms::atom_field(atom, at[0]) << " - " << terms::atom_field(atom, at[1])
                << " - " << terms::atom_field(atom, at[2]) << " - "
                << terms::atom_field(atom, at[3]) << " : "
                << terms::num8(terms::RADIAN * std::acos(terms::clamp1(c)))
                << terms::amplitude_phase(vimp1[k], phimp1[k])
                << terms::amplitude_phase(vimp2[k], phimp2[k])
                << terms::amplitude_phase(vimp3[k], phimp3[k]) << " = " << terms::num8(e) << "\n";
    }
}

void Angles::eimptors1()
{
    using G = terms::AD<12, false>;
    const double unit = field->torsunit;
    for (int k = 0; k < get_nimptors(); ++k) {
        const int at[4] = IMPROPER_ATOMS(k);
        if (!any_active(atom, at))
            continue;
        const auto p = terms::variables<12, false>(atom, at);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        const G e = terms::fourier(unit, vimp1[k], phimp1[k], vimp2[k], phimp2[k], vimp3[k],
                                   phimp3[k], terms::dihedral_cos(g));
        deriv->eimptors += e.v;
        terms::add_gradient(deriv->deimptor, at, e);
        const double ba[3] = {g.ba.x.v, g.ba.y.v, g.ba.z.v};
        const double cb[3] = {g.cb.x.v, g.cb.y.v, g.cb.z.v};
        const double dc[3] = {g.dc.x.v, g.dc.y.v, g.dc.z.v};
        double vir[3];
        for (int j = 0; j < 3; ++j)
            vir[j] = cb[j] * (e.g[6 + j] + e.g[9 + j]) - ba[j] * e.g[j] + dc[j] * e.g[9 + j];
        deriv->virx += vir[0];
        deriv->viry += vir[1];
        deriv->virz += vir[2];
    }
}

void Angles::eimptors2(int i)
{
    using HD = terms::AD<12, true, 3>;
    const double unit = field->torsunit;
    for (int k = 0; k < get_nimptors(); ++k) {
        const int at[4] = IMPROPER_ATOMS(k);
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0 || !any_active(atom, at))
            continue;
        const auto p = terms::variables<12>(atom, at, pos);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        const HD e = terms::fourier(unit, vimp1[k], phimp1[k], vimp2[k], phimp2[k], vimp3[k],
                                    phimp3[k], terms::dihedral_cos(g));
        terms::add_hessian_rows<12>(deriv, at, e);
    }
}
