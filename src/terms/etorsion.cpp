// Torsional energy: three-term Fourier series of every torsion and harmonic
// torsion restraints, with energy, table, gradient and Hessian rows.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "terms/derivs.h"
#include "terms/dihedral.h"
#include "terms/lanes.h"
#include "terms/lanes4.h"
#include "terms/rowkernel.h"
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
        if (!fixed->holds_tor(k))
            continue;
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

// dE/dphi times the chain-rule vectors of the dihedral of positions p
// (ba, cb, dc its bond vectors, t and u its normals, |cb| = rcb), into grad:
// plain numbers, or two torsions side by side in lanes.
template <class T>
void dihedral_gradient(const V3<T>* p, const V3<T>& ba, const V3<T>& cb, const V3<T>& dc,
                       const V3<T>& t, const V3<T>& u, const T& rt2, const T& ru2, const T& rcb,
                       const T& one, const T& minusOne, const T& dedphi, V3<T>* grad)
{
    const V3<T> ca = p[2] - p[0], db = p[3] - p[1];
    const V3<T> dt = terms::scale(one / (rt2 * rcb), cross(t, cb));
    const V3<T> du = terms::scale(minusOne / (ru2 * rcb), cross(u, cb));
    grad[0] = terms::scale(dedphi, cross(dt, cb));
    grad[1] = terms::scale(dedphi, cross(ca, dt) + cross(du, dc));
    grad[2] = terms::scale(dedphi, cross(dt, ba) + cross(db, du));
    grad[3] = terms::scale(dedphi, cross(du, cb));
}

// dE/dphi times the chain-rule vectors of the dihedral, added to `de`; the
// gradient vectors of a, c and d are returned for the virial.
void add_dihedral_gradient(const terms::Dihedral<double>& g, const V3<double>* p, double dedphi,
                           Derivs::Rows& de, const int* at, V3<double>* grad)
{
    const double rcb = std::sqrt(dot(g.cb, g.cb));
    dihedral_gradient(p, g.ba, g.cb, g.dc, g.t, g.u, g.rt2, g.ru2, rcb, 1.0, -1.0, dedphi, grad);
    for (int k = 0; k < 4; ++k) {
        de[at[k]][0] += grad[k].x;
        de[at[k]][1] += grad[k].y;
        de[at[k]][2] += grad[k].z;
    }
}

#if defined(__SSE2__)
using terms::both;
using terms::Lanes;
using terms::lane0;
using terms::lane1;
using terms::root;

// The energy, gradient and virial of torsions n and m (both with an active
// atom) as Torsions::etorsion1 takes them one by one, n first.
struct TorsionPair {
    double unit;
    const double *v1, *v2, *v3;
    const int *ph1, *ph2, *ph3;

    void operator()(const Atom* atom, const int* an, std::size_t n, const int* am, std::size_t m,
                    Derivs* deriv) const
    {
        V3<double> pn[4], pm[4];
        terms::positions(atom, an, pn);
        terms::positions(atom, am, pm);
        V3<Lanes> p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = {both(pn[k].x, pm[k].x), both(pn[k].y, pm[k].y),
                    both(pn[k].z, pm[k].z)};
        // terms::dihedral, then the cosine and sine of etorsion1.
        const V3<Lanes> ba = p[1] - p[0], cb = p[2] - p[1], dc = p[3] - p[2];
        const V3<Lanes> t = cross(ba, cb), u = cross(cb, dc);
        const Lanes rt2 = dot(t, t), ru2 = dot(u, u);
        const Lanes rtru = root(rt2 * ru2);
        const Lanes c = dot(t, u) / rtru;
        const Lanes rcb = root(dot(cb, cb));
        const Lanes sine = dot(cb, cross(t, u)) / (rcb * rtru);
        const bool take[2] = {lane0(rtru) > 0.001, lane1(rtru) > 0.001};
        if (!take[0] && !take[1])
            return;
        const std::size_t idx[2] = {n, m};
        double dedphi[2] = {0.0, 0.0};
        const double cs[2] = {lane0(c), lane1(c)}, ss[2] = {lane0(sine), lane1(sine)};
        for (int l = 0; l < 2; ++l) {
            if (!take[l])
                continue;
            const std::size_t k = idx[l];
            const double cl = cs[l];
            deriv->etor += terms::fourier(unit, v1[k], ph1[k], v2[k], ph2[k], v3[k], ph3[k], cl);
            dedphi[l] = unit * (-ss[l]) *
                        (v1[k] * ph1[k] + v2[k] * 4.0 * cl * ph2[k] +
                         v3[k] * (12.0 * cl * cl - 3.0) * ph3[k]);
        }
        V3<Lanes> gr[4];
        dihedral_gradient(p, ba, cb, dc, t, u, rt2, ru2, rcb, both(1.0, 1.0), both(-1.0, -1.0),
                          both(dedphi[0], dedphi[1]), gr);
        const int* at[2] = {an, am};
        Derivs::Rows& de = deriv->detor;
        for (int l = 0; l < 2; ++l) {
            if (!take[l])
                continue;
            auto pick = [l](Lanes a) { return terms::lane(a, l); };
            V3<double> g[4];
            for (int k = 0; k < 4; ++k) {
                g[k] = {pick(gr[k].x), pick(gr[k].y), pick(gr[k].z)};
                de[at[l][k]][0] += g[k].x;
                de[at[l][k]][1] += g[k].y;
                de[at[l][k]][2] += g[k].z;
            }
            const V3<double> b = {pick(ba.x), pick(ba.y), pick(ba.z)},
                             e = {pick(cb.x), pick(cb.y), pick(cb.z)},
                             d = {pick(dc.x), pick(dc.y), pick(dc.z)};
            deriv->virx += e.x * (g[2].x + g[3].x) - b.x * g[0].x + d.x * g[3].x;
            deriv->viry += e.y * (g[2].y + g[3].y) - b.y * g[0].y + d.y * g[3].y;
            deriv->virz += e.z * (g[2].z + g[3].z) - b.z * g[0].z + d.z * g[3].z;
        }
    }
};
#endif

#ifdef ZIN_ROW_AVX2
// Four torsions side by side in the lanes of AVX2's four-double registers,
// compiled without fused multiply-adds: each lane takes TorsionPair's
// operations in its order, so each torsion's numbers are the ones it gets
// alone.
using namespace terms::lanes4;

// A torsion's share of the virial on one axis, e (g2 + g3) - b g0 + d g3.
ZIN_LANES4 __m256d virial4(__m256d e, __m256d b, __m256d d, __m256d g0, __m256d g2, __m256d g3)
{
    return _mm256_add_pd(
        _mm256_sub_pd(_mm256_mul_pd(e, _mm256_add_pd(g2, g3)), _mm256_mul_pd(b, g0)),
        _mm256_mul_pd(d, g3));
}

// The energy, gradient and virial of the four torsions idx[0..3] (each with
// an active atom, atoms at[l]) as Torsions::etorsion1 takes them one by one,
// in that order.
__attribute__((target("avx2"))) void torsion_quad(const TorsionPair& k, const Atom* atom,
                                                  const int (*at)[4], const std::size_t* idx,
                                                  Derivs* deriv)
{
    Vec4 p[4];
    for (int a = 0; a < 4; ++a) {
        const int i0 = at[0][a], i1 = at[1][a], i2 = at[2][a], i3 = at[3][a];
        p[a] = {_mm256_set_pd(atom->get_x(i3), atom->get_x(i2), atom->get_x(i1), atom->get_x(i0)),
                _mm256_set_pd(atom->get_y(i3), atom->get_y(i2), atom->get_y(i1), atom->get_y(i0)),
                _mm256_set_pd(atom->get_z(i3), atom->get_z(i2), atom->get_z(i1), atom->get_z(i0))};
    }
    const Vec4 ba = sub4(p[1], p[0]), cb = sub4(p[2], p[1]), dc = sub4(p[3], p[2]);
    const Vec4 t = cross4(ba, cb), u = cross4(cb, dc);
    const __m256d rt2 = dot4(t, t), ru2 = dot4(u, u);
    const __m256d rtru = _mm256_sqrt_pd(_mm256_mul_pd(rt2, ru2));
    const __m256d c = _mm256_div_pd(dot4(t, u), rtru);
    const __m256d rcb = _mm256_sqrt_pd(dot4(cb, cb));
    const __m256d sine = _mm256_div_pd(dot4(cb, cross4(t, u)), _mm256_mul_pd(rcb, rtru));
    alignas(32) double rr[4], cs[4], ss[4];
    _mm256_store_pd(rr, rtru);
    _mm256_store_pd(cs, c);
    _mm256_store_pd(ss, sine);
    bool take[4];
    bool any = false;
    for (int l = 0; l < 4; ++l) {
        take[l] = rr[l] > 0.001;
        any = any || take[l];
    }
    if (!any)
        return;
    alignas(32) double dedphi[4] = {0.0, 0.0, 0.0, 0.0};
    const double unit = k.unit;
    for (int l = 0; l < 4; ++l) {
        if (!take[l])
            continue;
        const std::size_t n = idx[l];
        const double cl = cs[l];
        deriv->etor +=
            terms::fourier(unit, k.v1[n], k.ph1[n], k.v2[n], k.ph2[n], k.v3[n], k.ph3[n], cl);
        dedphi[l] = unit * (-ss[l]) *
                    (k.v1[n] * k.ph1[n] + k.v2[n] * 4.0 * cl * k.ph2[n] +
                     k.v3[n] * (12.0 * cl * cl - 3.0) * k.ph3[n]);
    }
    // dihedral_gradient in the lanes.
    const __m256d de = _mm256_load_pd(dedphi);
    const Vec4 ca = sub4(p[2], p[0]), db = sub4(p[3], p[1]);
    const Vec4 dt =
        scale4(_mm256_div_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(rt2, rcb)), cross4(t, cb));
    const Vec4 du =
        scale4(_mm256_div_pd(_mm256_set1_pd(-1.0), _mm256_mul_pd(ru2, rcb)), cross4(u, cb));
    Vec4 gr[4];
    gr[0] = scale4(de, cross4(dt, cb));
    gr[1] = scale4(de, add4(cross4(ca, dt), cross4(du, dc)));
    gr[2] = scale4(de, add4(cross4(dt, ba), cross4(db, du)));
    gr[3] = scale4(de, cross4(du, cb));
    alignas(32) double g[4][3][4], vx[4], vy[4], vz[4];
    for (int a = 0; a < 4; ++a) {
        _mm256_store_pd(g[a][0], gr[a].x);
        _mm256_store_pd(g[a][1], gr[a].y);
        _mm256_store_pd(g[a][2], gr[a].z);
    }
    _mm256_store_pd(vx, virial4(cb.x, ba.x, dc.x, gr[0].x, gr[2].x, gr[3].x));
    _mm256_store_pd(vy, virial4(cb.y, ba.y, dc.y, gr[0].y, gr[2].y, gr[3].y));
    _mm256_store_pd(vz, virial4(cb.z, ba.z, dc.z, gr[0].z, gr[2].z, gr[3].z));
    Derivs::Rows& rows = deriv->detor;
    for (int l = 0; l < 4; ++l) {
        if (!take[l])
            continue;
        for (int a = 0; a < 4; ++a) {
            Derivs::Row& r = rows[at[l][a]];
            r[0] += g[a][0][l];
            r[1] += g[a][1][l];
            r[2] += g[a][2][l];
        }
        deriv->virx += vx[l];
        deriv->viry += vy[l];
        deriv->virz += vz[l];
    }
}
#endif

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
            << "        At1      At2      At3         At4             Types          Angle     V1  ph      V2  ph      V3  ph      Etor\n";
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
                << terms::num8(atom->dihdrl(at[0], at[1], at[2], at[3]))
                << terms::amplitude_phase(v1[n], ph1[n]) << terms::amplitude_phase(v2[n], ph2[n])
                << terms::amplitude_phase(v3[n], ph3[n]) << " = " << terms::num8(e) << "\n";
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
    // One torsion with an active atom on its own.
    auto one = [&](std::size_t n, const int* at) {
        V3<double> p[4];
        terms::positions(atom, at, p);
        const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
        if (!(g.rtru > 0.001))
            return;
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
    };
#if defined(__SSE2__)
    // The torsions with an active atom four at a time where the processor
    // has AVX2, else two at a time; the last few two at a time and alone.
    const TorsionPair pair{unit,       v1.data(),  v2.data(), v3.data(),
                           ph1.data(), ph2.data(), ph3.data()};
#ifdef ZIN_ROW_AVX2
    const int group = rowkernel::has_avx2() ? 4 : 2;
#else
    const int group = 2;
#endif
    int held[4][4];
    std::size_t heldn[4];
    int nheld = 0;
    const bool all = terms::all_in_use(atom);
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int at[4] = {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id};
        if (!all && !any_active(atom, at))
            continue;
        std::copy(at, at + 4, held[nheld]);
        heldn[nheld] = n;
        if (++nheld < group)
            continue;
        nheld = 0;
#ifdef ZIN_ROW_AVX2
        if (group == 4) {
            torsion_quad(pair, atom, held, heldn, deriv);
            continue;
        }
#endif
        pair(atom, held[0], heldn[0], held[1], heldn[1], deriv);
    }
    int k = 0;
    if (nheld - k >= 2) {
        pair(atom, held[k], heldn[k], held[k + 1], heldn[k + 1], deriv);
        k += 2;
    }
    if (k < nheld)
        one(heldn[k], held[k]);
#else
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int at[4] = {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id};
        if (any_active(atom, at))
            one(n, at);
    }
#endif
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

const double* Torsions::torsion_hessian(std::size_t n, const int* at)
{
    if (tor_hess.size() != i14.size())
        tor_hess.assign(i14.size(), {});
    auto& b = tor_hess[n];
    V3<double> p[4];
    terms::positions(atom, at, p);
    const std::array<double, 19> key{p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x,
                                     p[2].y, p[2].z, p[3].x, p[3].y, p[3].z, field->torsunit,
                                     v1[n],  v2[n],  v3[n],  double(ph1[n]), double(ph2[n]),
                                     double(ph3[n])};
    if (b.current(key))
        return b.skip ? nullptr : b.h.data();
    const auto g = terms::dihedral(p[0], p[1], p[2], p[3]);
    b.skip = !(g.rtru > 0.1);
    if (b.skip)
        return nullptr;
    // The energy as a function of the two normals t = ba x cb and u = cb x dc
    // (six variables), carried over to the three bond vectors b - a, c - b and
    // d - c (nine) by the chain rule: t and u are bilinear in the bond
    // vectors, so the second derivatives are J' H J from the normals' own
    // plus, from each normal's curvature, the cross-product matrices of its
    // gradient in the blocks of its two bond vectors.
    using D = terms::AD<6, true>;
    const V3<D> t{D::variable(g.t.x, 0), D::variable(g.t.y, 1), D::variable(g.t.z, 2)};
    const V3<D> u{D::variable(g.u.x, 3), D::variable(g.u.y, 4), D::variable(g.u.z, 5)};
    const D e = terms::fourier(field->torsunit, v1[n], ph1[n], v2[n], ph2[n], v3[n], ph3[n],
                               dot(t, u) / sqrt(dot(t, t) * dot(u, u)));
    // [v]x, the matrix of w -> v x w.
    auto skew = [](const V3<double>& v, double m[3][3]) {
        m[0][0] = 0.0;
        m[0][1] = -v.z;
        m[0][2] = v.y;
        m[1][0] = v.z;
        m[1][1] = 0.0;
        m[1][2] = -v.x;
        m[2][0] = -v.y;
        m[2][1] = v.x;
        m[2][2] = 0.0;
    };
    // J: rows t then u, columns ba, cb, dc.
    double jac[6][9] = {};
    double m[3][3];
    auto put = [&](int row0, int col0, double sgn) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                jac[row0 + r][col0 + c] = sgn * m[r][c];
    };
    skew(g.cb, m);
    put(0, 0, -1.0);  // dt/dba = -[cb]x
    put(3, 6, 1.0);   // du/ddc = [cb]x
    skew(g.ba, m);
    put(0, 3, 1.0);   // dt/dcb = [ba]x
    skew(g.dc, m);
    put(3, 3, -1.0);  // du/dcb = -[dc]x
    // The products leave out the elements of J that are zero whatever the
    // geometry (the blocks J does not fill and the diagonals of the
    // cross-product matrices): each sum starts at zero and takes the other
    // products in the same order, which is the same number. Column c of J
    // is filled in the kn[c] rows ks[c].
    static const int kn[9] = {2, 2, 2, 4, 4, 4, 2, 2, 2};
    static const int ks[9][4] = {{1, 2}, {0, 2}, {0, 1},       {1, 2, 4, 5}, {0, 2, 3, 5},
                                 {0, 1, 3, 4}, {4, 5}, {3, 5}, {3, 4}};
    double hj[6][9];
    for (int c = 0; c < 9; ++c) {
        const int* k = ks[c];
        if (kn[c] == 2) {
            const double j0 = jac[k[0]][c], j1 = jac[k[1]][c];
            for (int r = 0; r < 6; ++r)
                hj[r][c] = 0.0 + e.h[r * 6 + k[0]] * j0 + e.h[r * 6 + k[1]] * j1;
        } else {
            const double j0 = jac[k[0]][c], j1 = jac[k[1]][c], j2 = jac[k[2]][c],
                         j3 = jac[k[3]][c];
            for (int r = 0; r < 6; ++r)
                hj[r][c] = 0.0 + e.h[r * 6 + k[0]] * j0 + e.h[r * 6 + k[1]] * j1 +
                           e.h[r * 6 + k[2]] * j2 + e.h[r * 6 + k[3]] * j3;
        }
    }
    double h9[9][9];
    for (int r = 0; r < 9; ++r) {
        const int* k = ks[r];
        if (kn[r] == 2) {
            const double j0 = jac[k[0]][r], j1 = jac[k[1]][r];
            for (int c = 0; c < 9; ++c)
                h9[r][c] = 0.0 + j0 * hj[k[0]][c] + j1 * hj[k[1]][c];
        } else {
            const double j0 = jac[k[0]][r], j1 = jac[k[1]][r], j2 = jac[k[2]][r],
                         j3 = jac[k[3]][r];
            for (int c = 0; c < 9; ++c)
                h9[r][c] = 0.0 + j0 * hj[k[0]][c] + j1 * hj[k[1]][c] + j2 * hj[k[2]][c] +
                           j3 * hj[k[3]][c];
        }
    }
    // The normals' curvature: d2 t / d ba d cb gives -[dE/dt]x in block
    // (ba, cb) and its transpose in (cb, ba); u likewise in (cb, dc).
    const V3<double> gt{e.g[0], e.g[1], e.g[2]}, gu{e.g[3], e.g[4], e.g[5]};
    auto add_pair = [&](const V3<double>& grad, int r0, int c0) {
        skew(grad, m);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                h9[r0 + r][c0 + c] -= m[r][c];
                h9[c0 + c][r0 + r] -= m[r][c];
            }
    };
    add_pair(gt, 0, 3);
    add_pair(gu, 3, 6);
    // Each atom's position enters one or two bond vectors: a as -(b - a), b
    // as (b - a) and -(c - b), c as (c - b) and -(d - c), d as (d - c).
    static const int vec[4][2] = {{0, -1}, {0, 1}, {1, 2}, {2, -1}};
    static const double sgn[4][2] = {{-1.0, 0.0}, {1.0, -1.0}, {1.0, -1.0}, {1.0, 0.0}};
    static const int nvec[4] = {1, 2, 2, 1};
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) {
            double blk[3][3] = {};
            for (int p1 = 0; p1 < nvec[k]; ++p1)
                for (int p2 = 0; p2 < nvec[l]; ++p2) {
                    const double f = sgn[k][p1] * sgn[l][p2];
                    const int r0 = 3 * vec[k][p1], c0 = 3 * vec[l][p2];
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c)
                            blk[a][c] += f * h9[r0 + a][c0 + c];
                }
            for (int a = 0; a < 3; ++a)
                for (int c = 0; c < 3; ++c)
                    b.h[(3 * k + a) * 12 + 3 * l + c] = blk[a][c];
        }
    return b.h.data();
}

void Torsions::etorsion2(int i)
{
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int at[4] = {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id};
        const int pos = terms::position_in(at, 4, i);
        if (pos < 0)
            continue;
        if (const double* h = torsion_hessian(n, at))
            terms::add_block_rows<12>(deriv, at, pos, h);
    }
    using HD = terms::AD<12, true>;
    const double unit = field->torsunit;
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
