// Angle bending with in-plane angles at trigonal centres and the user's angle
// restraints: energy, table and gradient.

#include <cmath>

#include "model/atom.h"
#include "model/fix.h"
#include "terms/anglegeom.h"
#include "terms/angles.h"
#include "terms/derivs.h"

namespace {

using terms::V3;

struct Ordinary {
    V3<double> ab, cb;
    V3<double> n;  // the normal cb x ab
    double rab2, rcb2, rn, theta;
    // The cosine of the angle, limited to [-1, 1] (the linear bend's).
    double cosine() const { return terms::clamp1(dot(ab, cb) / std::sqrt(rab2 * rcb2)); }
};

Ordinary ordinary(const Atom* atom, int a, int b, int c)
{
    Ordinary o;
    const V3<double> pb = terms::position(atom, b);
    o.ab = terms::position(atom, a) - pb;
    o.cb = terms::position(atom, c) - pb;
    o.rab2 = dot(o.ab, o.ab);
    o.rcb2 = dot(o.cb, o.cb);
    // From the sine and the cosine together: full precision up to 180 degrees.
    o.n = cross(o.cb, o.ab);
    o.rn = std::sqrt(dot(o.n, o.n));
    o.theta = terms::RADIAN * std::atan2(o.rn, dot(o.ab, o.cb));
    return o;
}

struct Restraint {
    int a, b, c;
    double target, fcon;
};

std::vector<Restraint> restraints(const Fixed* fixed)
{
    std::vector<Restraint> out;
    if (!fixed)
        return out;
    for (int i = 0; i < fixed->get_nfix_angle(); ++i) {
        Restraint r{-1, -1, -1, 0.0, 0.0};
        fixed->get_fixed_angle(i, r.a, r.b, r.c, r.target, r.fcon);
        out.push_back(r);
    }
    return out;
}

bool any_active(const Atom* atom, int a, int b, int c)
{
    return atom->get_use(a) || atom->get_use(b) || atom->get_use(c);
}

// The in-plane angle of entry (a, b, c, d) in degrees; false when its geometry
// fails the test of the energy and gradient routines, or with `table` the arm
// test of the table. Both skip projected arms on one line, where the
// gradient would divide by zero, so that the table never counts an angle the
// energy leaves out.
template <class T>
bool inplane_angle(const V3<T>& a, const V3<T>& b, const V3<T>& c, const V3<T>& d, bool table,
                   T* theta)
{
    using terms::value;
    const terms::InPlane<T> g = terms::inplane(a, b, c, d);
    if (!(value(g.rt2) > 0.0))
        return false;
    const double rap2 = value(dot(g.ap, g.ap));
    const double rcp2 = value(dot(g.cp, g.cp));
    const double arm = table ? 0.1 : 0.01;
    const V3<double> m = cross(V3<double>{value(g.cp.x), value(g.cp.y), value(g.cp.z)},
                               V3<double>{value(g.ap.x), value(g.ap.y), value(g.ap.z)});
    if (!(rap2 > arm && rcp2 > arm && std::sqrt(dot(m, m)) > 0.000001))
        return false;
    *theta = terms::angle_between(g.ap, g.cp);
    return true;
}

}  // namespace

void Angles::eangle()
{
    for (int k = 0; k < get_nang(); ++k) {
        const QUAD q = i13[k];
        if (!any_active(atom, q.ia, q.ib, q.ic))
            continue;
        double theta = 0.0;
        if (is_inplane(k)) {
            if (!inplane_angle(terms::position(atom, q.ia), terms::position(atom, q.ib),
                               terms::position(atom, q.ic), terms::position(atom, q.id), false,
                               &theta))
                continue;
        } else {
            const Ordinary o = ordinary(atom, q.ia, q.ib, q.ic);
            if (!(o.rab2 > 0.01 && o.rcb2 > 0.01))
                continue;
            theta = o.theta;
            if (is_linear(k)) {
                const double e = terms::linear_bend_energy(acon[k], o.cosine());
                deriv->ebend += e;
                const int at[3] = {q.ia, q.ib, q.ic};
                terms::add_atom_energy(atom, at, 3, e);
                continue;
            }
        }
        const double e = terms::bend_energy(field, acon[k], theta - anat[k]);
        deriv->ebend += e;
        const int at[3] = {q.ia, q.ib, q.ic};
        terms::add_atom_energy(atom, at, 3, e);
    }
    for (const Restraint& r : restraints(fixed)) {
        if (!any_active(atom, r.a, r.b, r.c))
            continue;
        const Ordinary o = ordinary(atom, r.a, r.b, r.c);
        if (!(o.rab2 > 0.01 && o.rcb2 > 0.01))
            continue;
        const double dt = o.theta - r.target;
        const double e = r.fcon * field->angunit * dt * dt;
        deriv->ebend += e;
        const int at[3] = {r.a, r.b, r.c};
        terms::add_atom_energy(atom, at, 3, e);
    }
}

void Angles::eangle3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nAngle Terms \n"
            << "             At1      At2        At3       Angle     Thet0   Tconst    Ebend\n";
    auto row = [&](const char* label, int a, int b, int c, double theta, double t0, double fc,
                   double e) {
        if (log.ok())
            log << label << terms::atom_field(atom, a) << " - " << terms::atom_field(atom, b)
                << " - " << terms::atom_field(atom, c) << " : " << terms::num8(theta)
                << terms::num8(t0) << terms::num8(fc) << " = " << terms::num8(e) << "\n";
    };
    for (int k = 0; k < get_nang(); ++k) {
        const QUAD q = i13[k];
        if (!any_active(atom, q.ia, q.ib, q.ic))
            continue;
        double theta = 0.0, cosine = 0.0;
        const bool inp = is_inplane(k);
        if (inp) {
            if (!inplane_angle(terms::position(atom, q.ia), terms::position(atom, q.ib),
                               terms::position(atom, q.ic), terms::position(atom, q.id), true,
                               &theta))
                continue;
        } else {
            const Ordinary o = ordinary(atom, q.ia, q.ib, q.ic);
            if (!(o.rab2 > 0.1 && o.rcb2 > 0.1))
                continue;
            theta = o.theta;
            cosine = o.cosine();
        }
        const double e = !inp && is_linear(k) ? terms::linear_bend_energy(acon[k], cosine)
                                              : terms::bend_energy(field, acon[k], theta - anat[k]);
        deriv->ebend += e;
        const int at[3] = {q.ia, q.ib, q.ic};
        terms::add_atom_energy(atom, at, 3, e);
        row(inp ? "Angle InP: " : "Angle 1-3: ", q.ia, q.ib, q.ic, theta, anat[k], acon[k], e);
    }
    for (const Restraint& r : restraints(fixed)) {
        if (!any_active(atom, r.a, r.b, r.c))
            continue;
        const Ordinary o = ordinary(atom, r.a, r.b, r.c);
        if (!(o.rab2 > 0.01 && o.rcb2 > 0.01))
            continue;
        const double dt = o.theta - r.target;
        const double e = r.fcon * field->angunit * dt * dt;
        deriv->ebend += e;
        const int at[3] = {r.a, r.b, r.c};
        terms::add_atom_energy(atom, at, 3, e);
        row("Fixed Angle: ", r.a, r.b, r.c, o.theta, r.target, r.fcon, e);
    }
}

void Angles::eangle1()
{
    auto& dea = deriv->dea;
    for (int k = 0; k < get_nang(); ++k) {
        const QUAD q = i13[k];
        if (!any_active(atom, q.ia, q.ib, q.ic))
            continue;
        if (is_inplane(k)) {
            using G = terms::AD<12, false>;
            const int at[4] = {q.ia, q.ib, q.ic, q.id};
            const auto p = terms::variables<12, false>(atom, at);
            G theta;
            if (!inplane_angle(p[0], p[1], p[2], p[3], false, &theta))
                continue;
            const G e = terms::bend_energy(field, acon[k], theta - anat[k]);
            deriv->ebend += e.v;
            terms::add_gradient(dea, at, e);
            const V3<double> pd = terms::position(atom, q.id);
            const V3<double> ad = terms::position(atom, q.ia) - pd;
            const V3<double> bd = terms::position(atom, q.ib) - pd;
            const V3<double> cd = terms::position(atom, q.ic) - pd;
            deriv->virx += ad.x * e.g[0] + bd.x * e.g[3] + cd.x * e.g[6];
            deriv->viry += ad.y * e.g[1] + bd.y * e.g[4] + cd.y * e.g[7];
            deriv->virz += ad.z * e.g[2] + bd.z * e.g[5] + cd.z * e.g[8];
            continue;
        }
        const Ordinary o = ordinary(atom, q.ia, q.ib, q.ic);
        if (!(o.rab2 > 0.01 && o.rcb2 > 0.01))
            continue;
        if (is_linear(k)) {
            // E = K (1 + cos theta): the gradient is K times that of the
            // cosine, finite at every angle.
            const double kl = terms::linear_bend_energy(acon[k], 0.0);
            const double rr = std::sqrt(o.rab2 * o.rcb2);
            const double cosine = o.cosine();
            const V3<double> ga = terms::scale(kl, terms::scale(1.0 / rr, o.cb) -
                                                       terms::scale(cosine / o.rab2, o.ab));
            const V3<double> gc = terms::scale(kl, terms::scale(1.0 / rr, o.ab) -
                                                       terms::scale(cosine / o.rcb2, o.cb));
            deriv->ebend += kl * (1.0 + cosine);
            const double gax[3] = {ga.x, ga.y, ga.z}, gcx[3] = {gc.x, gc.y, gc.z};
            for (int j = 0; j < 3; ++j) {
                dea[q.ia][j] += gax[j];
                dea[q.ic][j] += gcx[j];
                dea[q.ib][j] -= gax[j] + gcx[j];
            }
            deriv->virx += o.ab.x * ga.x + o.cb.x * gc.x;
            deriv->viry += o.ab.y * ga.y + o.cb.y * gc.y;
            deriv->virz += o.ab.z * ga.z + o.cb.z * gc.z;
            continue;
        }
        const double dt = o.theta - anat[k];
        const ForceField* f = field;
        const double dt2 = dt * dt;
        const double e = terms::bend_energy(f, acon[k], dt);
        const double dd = f->angunit * acon[k] * dt *
                          (2.0 + 3.0 * f->cang * dt + 4.0 * f->qang * dt2 +
                           5.0 * f->pang * dt2 * dt + 6.0 * f->sang * dt2 * dt2) *
                          terms::RADIAN;
        deriv->ebend += e;
        // Through the normal p = cb x ab, finite up to 180 degrees; an exactly
        // straight angle has no gradient (none at all for a natural angle of
        // 180, and no direction for any other).
        const V3<double>& p = o.n;
        const double rp = o.rn;
        if (!(rp > 0.0))
            continue;
        const V3<double> ga = terms::scale(-dd / (o.rab2 * rp), cross(o.ab, p));
        const V3<double> gc = terms::scale(dd / (o.rcb2 * rp), cross(o.cb, p));
        const double gax[3] = {ga.x, ga.y, ga.z}, gcx[3] = {gc.x, gc.y, gc.z};
        for (int j = 0; j < 3; ++j) {
            dea[q.ia][j] += gax[j];
            dea[q.ic][j] += gcx[j];
            dea[q.ib][j] -= gax[j] + gcx[j];
        }
        deriv->virx += o.ab.x * ga.x + o.cb.x * gc.x;
        deriv->viry += o.ab.y * ga.y + o.cb.y * gc.y;
        deriv->virz += o.ab.z * ga.z + o.cb.z * gc.z;
    }
    for (const Restraint& r : restraints(fixed)) {
        if (!any_active(atom, r.a, r.b, r.c))
            continue;
        const Ordinary o = ordinary(atom, r.a, r.b, r.c);
        if (!(o.rab2 > 0.01 && o.rcb2 > 0.01))
            continue;
        const double dt = o.theta - r.target;
        deriv->ebend += r.fcon * field->angunit * dt * dt;
        // The derivative of the angle through the normal p = cb x ab stays
        // finite however close to 0 or 180 degrees; an exactly straight or
        // folded angle gives no gradient.
        const V3<double>& p = o.n;
        const double rp = o.rn;
        if (!(rp > 0.0))
            continue;
        const double dd = 2.0 * r.fcon * field->angunit * dt * terms::RADIAN;
        const V3<double> ga = terms::scale(-dd / (o.rab2 * rp), cross(o.ab, p));
        const V3<double> gc = terms::scale(dd / (o.rcb2 * rp), cross(o.cb, p));
        const double gax[3] = {ga.x, ga.y, ga.z}, gcx[3] = {gc.x, gc.y, gc.z};
        for (int j = 0; j < 3; ++j) {
            dea[r.a][j] += gax[j];
            dea[r.c][j] += gcx[j];
            dea[r.b][j] -= gax[j] + gcx[j];
        }
    }
}
