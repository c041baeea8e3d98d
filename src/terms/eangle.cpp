// Angle bending with in-plane angles at trigonal centres and the user's angle
// restraints: energy, table and gradient.

#include <cmath>

#include "model/atom.h"
#include "model/fix.h"
#include "terms/anglegeom.h"
#include "terms/angles.h"
#include "terms/derivs.h"
#include "terms/lanes4.h"
#include "terms/rowkernel.h"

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

// An ordinary angle of the gradient pass: its atoms a, b, c and constants.
struct BendEntry {
    int at[3];
    double acon, anat;
};

#ifdef ZIN_ROW_AVX2
// Four ordinary angles side by side in the lanes of AVX2's four-double
// registers, compiled without fused multiply-adds: each lane takes the
// operations of ordinary() and of eangle1 on one angle in their order (the
// arc tangent one lane at a time), so each angle's numbers are the ones it
// gets alone; the sums take the angles in their order.
using namespace terms::lanes4;

__attribute__((target("avx2"))) void bend_quad(const Atom* atom, const ForceField* f,
                                               const BendEntry* en, Derivs* deriv)
{
    __m256d px[3], py[3], pz[3];
    for (int m = 0; m < 3; ++m) {
        const int i0 = en[0].at[m], i1 = en[1].at[m], i2 = en[2].at[m], i3 = en[3].at[m];
        px[m] = lanes(atom->get_x(i0), atom->get_x(i1), atom->get_x(i2), atom->get_x(i3));
        py[m] = lanes(atom->get_y(i0), atom->get_y(i1), atom->get_y(i2), atom->get_y(i3));
        pz[m] = lanes(atom->get_z(i0), atom->get_z(i1), atom->get_z(i2), atom->get_z(i3));
    }
    // ordinary(): ab, cb, their squares, the normal n = cb x ab and its length.
    const __m256d abx = sub4(px[0], px[1]), aby = sub4(py[0], py[1]), abz = sub4(pz[0], pz[1]);
    const __m256d cbx = sub4(px[2], px[1]), cby = sub4(py[2], py[1]), cbz = sub4(pz[2], pz[1]);
    const __m256d rab2 = add4(add4(mul4(abx, abx), mul4(aby, aby)), mul4(abz, abz));
    const __m256d rcb2 = add4(add4(mul4(cbx, cbx), mul4(cby, cby)), mul4(cbz, cbz));
    const __m256d nx = sub4(mul4(cby, abz), mul4(cbz, aby));
    const __m256d ny = sub4(mul4(cbz, abx), mul4(cbx, abz));
    const __m256d nz = sub4(mul4(cbx, aby), mul4(cby, abx));
    const __m256d rn = _mm256_sqrt_pd(add4(add4(mul4(nx, nx), mul4(ny, ny)), mul4(nz, nz)));
    const __m256d abcb = add4(add4(mul4(abx, cbx), mul4(aby, cby)), mul4(abz, cbz));
    alignas(32) double ra[4], rc[4], rr[4], dp[4], theta[4];
    _mm256_store_pd(ra, rab2);
    _mm256_store_pd(rc, rcb2);
    _mm256_store_pd(rr, rn);
    _mm256_store_pd(dp, abcb);
    bool take[4];
    bool any = false;
    for (int l = 0; l < 4; ++l) {
        take[l] = ra[l] > 0.01 && rc[l] > 0.01;
        any = any || take[l];
        theta[l] = take[l] ? terms::RADIAN * std::atan2(rr[l], dp[l]) : 0.0;
    }
    if (!any)
        return;
    // bend_energy and its derivative in the deviation.
    const __m256d acon = lanes(en[0].acon, en[1].acon, en[2].acon, en[3].acon);
    const __m256d anat = lanes(en[0].anat, en[1].anat, en[2].anat, en[3].anat);
    const __m256d dt = sub4(_mm256_load_pd(theta), anat);
    const __m256d dt2 = mul4(dt, dt);
    const __m256d ua = mul4(set4(f->angunit), acon);
    const __m256d poly =
        add4(add4(add4(add4(set4(1.0), mul4(set4(f->cang), dt)), mul4(set4(f->qang), dt2)),
                  mul4(mul4(set4(f->pang), dt2), dt)),
             mul4(mul4(set4(f->sang), dt2), dt2));
    alignas(32) double es[4];
    _mm256_store_pd(es, mul4(mul4(ua, dt2), poly));
    const __m256d slope =
        add4(add4(add4(add4(set4(2.0), mul4(set4(3.0 * f->cang), dt)),
                       mul4(set4(4.0 * f->qang), dt2)),
                  mul4(mul4(set4(5.0 * f->pang), dt2), dt)),
             mul4(mul4(set4(6.0 * f->sang), dt2), dt2));
    const __m256d dd = mul4(mul4(mul4(ua, dt), slope), set4(terms::RADIAN));
    // ga = -dd / (rab2 rn) (ab x n), gc = dd / (rcb2 rn) (cb x n).
    const __m256d fa = div4(_mm256_xor_pd(dd, set4(-0.0)), mul4(rab2, rn));
    const __m256d fc = div4(dd, mul4(rcb2, rn));
    const __m256d gax = mul4(fa, sub4(mul4(aby, nz), mul4(abz, ny)));
    const __m256d gay = mul4(fa, sub4(mul4(abz, nx), mul4(abx, nz)));
    const __m256d gaz = mul4(fa, sub4(mul4(abx, ny), mul4(aby, nx)));
    const __m256d gcx = mul4(fc, sub4(mul4(cby, nz), mul4(cbz, ny)));
    const __m256d gcy = mul4(fc, sub4(mul4(cbz, nx), mul4(cbx, nz)));
    const __m256d gcz = mul4(fc, sub4(mul4(cbx, ny), mul4(cby, nx)));
    alignas(32) double ga[3][4], gc[3][4], vir[3][4];
    _mm256_store_pd(ga[0], gax);
    _mm256_store_pd(ga[1], gay);
    _mm256_store_pd(ga[2], gaz);
    _mm256_store_pd(gc[0], gcx);
    _mm256_store_pd(gc[1], gcy);
    _mm256_store_pd(gc[2], gcz);
    _mm256_store_pd(vir[0], add4(mul4(abx, gax), mul4(cbx, gcx)));
    _mm256_store_pd(vir[1], add4(mul4(aby, gay), mul4(cby, gcy)));
    _mm256_store_pd(vir[2], add4(mul4(abz, gaz), mul4(cbz, gcz)));
    Derivs::Rows& de = deriv->dea;
    for (int l = 0; l < 4; ++l) {
        if (!take[l])
            continue;
        deriv->ebend += es[l];
        if (!(rr[l] > 0.0))
            continue;
        const int* at = en[l].at;
        for (int j = 0; j < 3; ++j) {
            de[at[0]][j] += ga[j][l];
            de[at[2]][j] += gc[j][l];
            de[at[1]][j] -= ga[j][l] + gc[j][l];
        }
        deriv->virx += vir[0][l];
        deriv->viry += vir[1][l];
        deriv->virz += vir[2][l];
    }
}
#endif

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
    // An ordinary angle with an active atom, not linear, on its own.
    auto one = [&](const BendEntry& en) {
        const Ordinary o = ordinary(atom, en.at[0], en.at[1], en.at[2]);
        if (!(o.rab2 > 0.01 && o.rcb2 > 0.01))
            return;
        const double dt = o.theta - en.anat;
        const ForceField* f = field;
        const double dt2 = dt * dt;
        const double e = terms::bend_energy(f, en.acon, dt);
        const double dd = f->angunit * en.acon * dt *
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
            return;
        const V3<double> ga = terms::scale(-dd / (o.rab2 * rp), cross(o.ab, p));
        const V3<double> gc = terms::scale(dd / (o.rcb2 * rp), cross(o.cb, p));
        const double gax[3] = {ga.x, ga.y, ga.z}, gcx[3] = {gc.x, gc.y, gc.z};
        for (int j = 0; j < 3; ++j) {
            dea[en.at[0]][j] += gax[j];
            dea[en.at[2]][j] += gcx[j];
            dea[en.at[1]][j] -= gax[j] + gcx[j];
        }
        deriv->virx += o.ab.x * ga.x + o.cb.x * gc.x;
        deriv->viry += o.ab.y * ga.y + o.cb.y * gc.y;
        deriv->virz += o.ab.z * ga.z + o.cb.z * gc.z;
    };
    // The ordinary angles four at a time where the processor has AVX2; the
    // ones held are taken before any other kind of entry, so that every sum
    // takes the entries in their order.
#ifdef ZIN_ROW_AVX2
    const bool quad = rowkernel::has_avx2();
#else
    const bool quad = false;
#endif
    BendEntry held[4];
    int nheld = 0;
    auto flush = [&]() {
        for (int m = 0; m < nheld; ++m)
            one(held[m]);
        nheld = 0;
    };
    const bool all = terms::all_in_use(atom);
    for (int k = 0; k < get_nang(); ++k) {
        const QUAD q = i13[k];
        if (!all && !any_active(atom, q.ia, q.ib, q.ic))
            continue;
        const bool inplane = is_inplane(k), linear = !inplane && is_linear(k);
        if (!inplane && !linear) {
            BendEntry& en = held[nheld];
            en.at[0] = q.ia;
            en.at[1] = q.ib;
            en.at[2] = q.ic;
            en.acon = acon[k];
            en.anat = anat[k];
            if (!quad) {
                one(en);
                continue;
            }
            if (++nheld < 4)
                continue;
            nheld = 0;
#ifdef ZIN_ROW_AVX2
            bend_quad(atom, field, held, deriv);
#endif
            continue;
        }
        flush();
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
    }
    flush();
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
