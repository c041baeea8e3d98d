// Torsional energy: three-term Fourier series of every torsion and harmonic
// torsion restraints, with energy, table, gradient and Hessian rows.

#include <cmath>
#include <cstdio>

#include "compute/derivs.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "terms/dihedral.h"
#include "terms/torsions.h"

namespace {

using terms::V3;

struct TorRestraint {
    int at[4];
    double target;
};

std::vector<TorRestraint> restraints(const Fixed* fixed)
{
    std::vector<TorRestraint> out;
    if (!fixed)
        return out;
    for (int k = 0; k < fixed->get_nfix_dihed(); ++k) {
        TorRestraint r{{-1, -1, -1, -1}, 0.0};
        fixed->get_fixed_tor(k, r.at[0], r.at[1], r.at[2], r.at[3], r.target);
        out.push_back(r);
    }
    return out;
}

bool any_active(const Atom* atom, const int* at)
{
    return atom->get_use(at[0]) || atom->get_use(at[1]) || atom->get_use(at[2]) ||
           atom->get_use(at[3]);
}

// Whole-degree target as the restraint uses it.
int whole_target(double target)
{
    int tau = static_cast<int>(target);
    if (tau > 360)
        tau %= 360;
    return tau;
}

// Energy of a restraint, with the signed dihedral phi and its deviation.
struct RestraintValue {
    double phi, delta, e;
};

RestraintValue restraint_value(const terms::Dihedral<double>& g, double target, double unit)
{
    const double c = std::min(1.0, std::max(-1.0, dot(g.t, g.u) / g.rtru));
    double phi = terms::RADIAN * std::acos(c);
    const double rcb = std::sqrt(dot(g.cb, g.cb));
    const double sine = dot(g.cb, cross(g.t, g.u)) / (rcb * g.rtru);
    if (sine < 0.0)
        phi = -phi;
    double delta = phi - whole_target(target);
    if (delta > 180.0)
        delta -= 360.0;
    else if (delta < -180.0)
        delta += 360.0;
    return {phi, delta, unit * 2.0 * delta * delta};
}

// dE/dphi times the chain-rule vectors of the dihedral, added to `de`; the
// gradient vectors of a, c and d are returned for the virial.
void add_dihedral_gradient(const terms::Dihedral<double>& g, const V3<double>* p, double dedphi,
                           Derivs::Rows& de, const int* at, V3<double>* grad)
{
    const double rcb = std::sqrt(dot(g.cb, g.cb));
    const V3<double> ca = p[2] - p[0], db = p[3] - p[1];
    const V3<double> dt = terms::scale(1.0 / (g.rt2 * rcb), cross(g.t, g.cb));
    const V3<double> du = terms::scale(-1.0 / (g.ru2 * rcb), cross(g.u, g.cb));
    grad[0] = terms::scale(dedphi, cross(dt, g.cb));
    grad[1] = terms::scale(dedphi, cross(ca, dt) + cross(du, g.dc));
    grad[2] = terms::scale(dedphi, cross(dt, g.ba) + cross(db, du));
    grad[3] = terms::scale(dedphi, cross(du, g.cb));
    for (int k = 0; k < 4; ++k) {
        de[at[k]][0] += grad[k].x;
        de[at[k]][1] += grad[k].y;
        de[at[k]][2] += grad[k].z;
    }
}

std::string types_field(const Atom* atom, const int* at)
{
    std::string s;
    char buf[32];
    for (int k = 0; k < 4; ++k) {
        std::snprintf(buf, sizeof buf, "%5d", atom->get_type(at[k]));
        s += buf;
    }
    return s;
}

std::string atoms_field(const Atom* atom, const int* at)
{
    return terms::atom_field(atom, at[0]) + " - " + terms::atom_field(atom, at[1]) + " - " +
           terms::atom_field(atom, at[2]) + " - " + terms::atom_field(atom, at[3]) + " : ";
}

}  // namespace

void Torsions::etorsion()
{
    const double unit = field->torsunit;
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int at[4] = {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id};
        if (!any_active(atom, at))
            continue;
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.001))
            continue;
        const double e = terms::fourier(unit, v1[n], ph1[n], v2[n], ph2[n], v3[n], ph3[n],
                                        dot(g.t, g.u) / g.rtru);
        deriv->etor += e;
        terms::add_atom_energy(atom, at, 4, e);
    }
    for (const TorRestraint& r : restraints(fixed)) {
        if (!any_active(atom, r.at))
            continue;
        V3<double> p[4];
        terms::positions(atom, r.at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.001))
            continue;
        const double e = restraint_value(g, r.target, unit).e;
        deriv->etor += e;
        terms::add_atom_energy(atom, r.at, 4, e);
    }
}

void Torsions::etorsion3()
{
    const double unit = field->torsunit;
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nTorsion Terms\n"
            << "        At1      At2      At3         At4             Types          Angle     V1      V2        V3         Etor\n";
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int at[4] = {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id};
        if (!any_active(atom, at))
            continue;
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        const double e = terms::fourier(unit, v1[n], ph1[n], v2[n], ph2[n], v3[n], ph3[n],
                                        dot(g.t, g.u) / g.rtru);
        deriv->etor += e;
        terms::add_atom_energy(atom, at, 4, e);
        if (log.ok())
            log << "Tor: " << atoms_field(atom, at) << types_field(atom, at) << " : "
                << terms::num8(atom->dihdrl(at[0], at[1], at[2], at[3])) << terms::num8(v1[n])
                << terms::num8(v2[n]) << terms::num8(v3[n]) << " = " << terms::num8(e) << "\n";
    }
    for (const TorRestraint& r : restraints(fixed)) {
        if (!any_active(atom, r.at))
            continue;
        V3<double> p[4];
        terms::positions(atom, r.at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.001))
            continue;
        const double e = restraint_value(g, r.target, unit).e;
        deriv->etor += e;
        terms::add_atom_energy(atom, r.at, 4, e);
        if (log.ok())
            log << "FxTor: " << atoms_field(atom, r.at) << types_field(atom, r.at) << " : "
                << terms::num8(atom->dihdrl(r.at[0], r.at[1], r.at[2], r.at[3]))
                << terms::num8(2.0) << " = " << terms::num8(e) << "\n";
    }
}

void Torsions::etorsion1()
{
    const double unit = field->torsunit;
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int at[4] = {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id};
        if (!any_active(atom, at))
            continue;
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.001))
            continue;
        const double c = dot(g.t, g.u) / g.rtru;
        deriv->etor += terms::fourier(unit, v1[n], ph1[n], v2[n], ph2[n], v3[n], ph3[n], c);
        const double rcb = std::sqrt(dot(g.cb, g.cb));
        const double sine = dot(g.cb, cross(g.t, g.u)) / (rcb * g.rtru);
        const double dedphi = unit * (-sine) *
                              (v1[n] * ph1[n] + v2[n] * 4.0 * c * ph2[n] +
                               v3[n] * (12.0 * c * c - 3.0) * ph3[n]);
        V3<double> gr[4];
        add_dihedral_gradient(g, p, dedphi, deriv->detor, at, gr);
        deriv->virx += g.cb.x * (gr[2].x + gr[3].x) - g.ba.x * gr[0].x + g.dc.x * gr[3].x;
        deriv->viry += g.cb.y * (gr[2].y + gr[3].y) - g.ba.y * gr[0].y + g.dc.y * gr[3].y;
        deriv->virz += g.cb.z * (gr[2].z + gr[3].z) - g.ba.z * gr[0].z + g.dc.z * gr[3].z;
    }
    for (const TorRestraint& r : restraints(fixed)) {
        if (!any_active(atom, r.at))
            continue;
        V3<double> p[4];
        terms::positions(atom, r.at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.001))
            continue;
        const RestraintValue v = restraint_value(g, r.target, unit);
        deriv->etor += v.e;
        V3<double> gr[4];
        add_dihedral_gradient(g, p, 114.59155902616 * unit * 2.0 * v.delta, deriv->detor, r.at,
                              gr);
    }
}

void Torsions::etorsion2(int i)
{
    using HD = terms::AD<12, true>;
    using HR = terms::AD<12, true, 3>;
    const double unit = field->torsunit;
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int at[4] = {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id};
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0)
            continue;
        const auto p = terms::variables<12>(atom, at, pos);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.1))
            continue;
        const HR e = terms::fourier(unit, v1[n], ph1[n], v2[n], ph2[n], v3[n], ph3[n],
                                    terms::dihedral_cos(g));
        terms::add_hessian_rows<12>(deriv, at, e);
    }
    for (const TorRestraint& r : restraints(fixed)) {
        const int pos = terms::position_in(r.at, 4, i);
        if (pos < 0)
            continue;
        const auto p = terms::variables<12, true>(atom, r.at);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.001))
            continue;
        const HD c = terms::dihedral_cos(g);
        // At 0 and 180 degrees the unsigned angle has no curvature to give.
        if (!(1.0 - c.v * c.v > 1e-12))
            continue;
        const HD psi = acos(c);
        const int tau = whole_target(r.target);
        const double psideg = terms::RADIAN * psi.v;
        double delta;
        if (tau > 180)
            delta = psideg - tau - 360.0;
        else if (tau < 0)
            delta = -psideg - tau;
        else
            delta = tau - psideg;
        const double f1 = unit * 2.0 * std::sin(delta / terms::RADIAN);
        const double f2 = unit * 2.0 * std::cos(delta / terms::RADIAN);
        HD rows;
        for (int a = 0; a < 12; ++a)
            for (int b = 0; b < 12; ++b)
                rows.h[a * 12 + b] = -f1 * psi.h[a * 12 + b] + f2 * psi.g[a] * psi.g[b];
        terms::add_hessian_rows<12>(deriv, r.at, pos, rows);
    }
}
