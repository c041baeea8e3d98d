// Out-of-plane bending of TKF and MM3: the angle between the bond d-b and the
// plane through a, c and d, with the anharmonic constants of angle bending.

#include <algorithm>
#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/derivs.h"
#include "terms/termutil.h"

namespace {

using G = terms::AD<12, false>;
using terms::V3;

// One entry at the present coordinates.
struct Oop {
    bool ok = false;
    double chi = 0.0;  // degrees
    double e = 0.0;
    G ee, cc, rdb2;
    double bkk2 = 0.0;
};

// The geometry of entry (a, b, c, d) with the guard G on |db|^2 and |ad x cd|^2.
Oop oop(const Atom* atom, const int* at, const ForceField* f, double copb, double guard)
{
    Oop o;
    const auto p = terms::variables<12, false>(atom, at);
    const V3<G> ab = p[0] - p[1], cb = p[2] - p[1], db = p[3] - p[1];
    const V3<G> ad = p[0] - p[3], cd = p[2] - p[3];
    o.rdb2 = dot(db, db);
    const G dt = dot(ad, cd);
    o.cc = dot(ad, ad) * dot(cd, cd) - dt * dt;
    if (!(o.rdb2.v > guard && o.cc.v > guard))
        return o;
    o.ee = dot(db, cross(ab, cb));
    o.bkk2 = std::max(0.0, o.rdb2.v - o.ee.v * o.ee.v / o.cc.v);
    const double cosine = terms::clamp1(std::sqrt(o.bkk2 / o.rdb2.v));
    o.chi = std::acos(cosine) * terms::RADIAN;
    const double x = o.chi, x2 = x * x;
    o.e = copb * f->angunit * x2 *
          (1.0 + f->cang * x + f->qang * x2 + f->pang * x2 * x + f->sang * x2 * x2);
    o.ok = true;
    return o;
}

// Adds (or, with `assign`, stores) the gradient of an evaluated entry.
void oop_gradient(Derivs::Rows& de, const int* at, const ForceField* f, double copb,
                  const Oop& o)
{
    const double x = o.chi, x2 = x * x;
    const double dedchi = copb * f->angunit * x * terms::RADIAN *
                          (2.0 + 3.0 * f->cang * x + 4.0 * f->qang * x2 +
                           5.0 * f->pang * x2 * x + 6.0 * f->sang * x2 * x2);
    const double w = o.cc.v * o.bkk2;
    // At 90 degrees the bond stands on the plane and the angle has no slope
    // that one direction could claim; the entry then adds no gradient.
    if (!(w > 1e-20) || dedchi == 0.0)
        return;
    const double s = o.ee.v < 0.0 ? -1.0 : 1.0;
    const double fac = dedchi * s / std::sqrt(w);
    for (int q = 0; q < 12; ++q) {
        const double d = o.ee.g[q] - o.ee.v / (2.0 * o.cc.v) * o.cc.g[q] -
                         o.ee.v / (2.0 * o.rdb2.v) * o.rdb2.g[q];
        de[at[q / 3]][q % 3] += fac * d;
    }
}

}  // namespace

void Angles::eopbend()
{
    for (int k = 0; k < get_nang(); ++k) {
        if (angin[k] != 1)
            continue;
        const QUAD q = i13[k];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]) &&
            !atom->get_use(at[3]))
            continue;
        const Oop o = oop(atom, at, field, copb[k], 0.001);
        if (!o.ok)
            continue;
        deriv->eopb += o.e;
        terms::add_atom_energy(atom, at, 4, o.e);
    }
}

void Angles::eopbend3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nOut of Plane Bending Terms\n"
            << "      At1       At2       At3       At4         Angle   Oopconst   Eoop\n";
    for (int k = 0; k < get_nang(); ++k) {
        if (angin[k] != 1)
            continue;
        const QUAD q = i13[k];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]) &&
            !atom->get_use(at[3]))
            continue;
        const Oop o = oop(atom, at, field, copb[k], 0.001);
        if (!o.ok)
            continue;
        deriv->eopb += o.e;
        terms::add_atom_energy(atom, at, 4, o.e);
        if (log.ok())
            log << "OOP: " << terms::atom_field(atom, at[0]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[2])
                << " - " << terms::atom_field(atom, at[3]) << " : " << terms::num8(o.chi)
                << terms::num8(copb[k]) << " = " << terms::num8(o.e) << "\n";
    }
}

void Angles::eopbend1()
{
    for (int k = 0; k < get_nang(); ++k) {
        if (angin[k] != 1)
            continue;
        const QUAD q = i13[k];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]) &&
            !atom->get_use(at[3]))
            continue;
        const Oop o = oop(atom, at, field, copb[k], 0.001);
        if (!o.ok)
            continue;
        deriv->eopb += o.e;
        oop_gradient(deriv->deopb, at, field, copb[k], o);
    }
}

void Angles::eopbend2b(int k)
{
    const QUAD q = i13[k];
    const int at[4] = {q.ia, q.ib, q.ic, q.id};
    for (int s : at)
        deriv->deopb[s] = Derivs::Row{0.0, 0.0, 0.0};
    const Oop o = oop(atom, at, field, copb[k], 0.001);
    if (o.ok)
        oop_gradient(deriv->deopb, at, field, copb[k], o);
}

void Angles::eopbend2(int i)
{
    const int natom = atom->get_natom();
    Derivs::Rows work(static_cast<std::size_t>(natom), Derivs::Row{0.0, 0.0, 0.0});
    const double h = 1e-5;
    auto& de = deriv->deopb;
    Derivs::Rows* rows[3] = {&deriv->hessx, &deriv->hessy, &deriv->hessz};
    for (int k = 0; k < get_nang(); ++k) {
        if (angin[k] != 1)
            continue;
        const QUAD q = i13[k];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (terms::position_in(at, 4, i) < 0)
            continue;
        eopbend2b(k);
        for (int s : at)
            work[s] = de[s];
        for (int c = 0; c < 3; ++c) {
            const double saved = c == 0 ? atom->get_x(i) : (c == 1 ? atom->get_y(i) : atom->get_z(i));
            auto set = [&](double v) {
                if (c == 0)
                    atom->set_x(i, v);
                else if (c == 1)
                    atom->set_y(i, v);
                else
                    atom->set_z(i, v);
            };
            set(saved + h);
            eopbend2b(k);
            set(saved);
            for (int r = 0; r < 3; ++r)
                for (int s : at)
                    (*rows[c])[s][r] += (de[s][r] - work[s][r]) / h;
        }
    }
}
