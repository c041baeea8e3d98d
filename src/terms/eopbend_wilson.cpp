// Wilson out-of-plane bending of MMFF94: the angle between the bond from the
// centre to the out-of-plane atom and the plane of the centre and the two ends.

#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/derivs.h"
#include "terms/lanes4.h"
#include "terms/rowkernel.h"
#include "terms/termutil.h"

namespace {

using terms::V3;

// The sine of the Wilson angle of entry (ia, ib, ic, id); false when an end
// bond is too short for the entry to count. A planar entry (short
// out-of-plane bond or nearly straight angle) has the constant sine 0.
// The same from the bonds a, c and d from the centre.
template <class T>
bool wilson_sine_of_bonds(const V3<T>& a, const V3<T>& c, const V3<T>& d, T* s)
{
    using std::sqrt;
    using terms::value;
    const T a2 = dot(a, a), c2 = dot(c, c);
    if (!(value(a2) > 0.1 && value(c2) > 0.1))
        return false;
    const T ra = sqrt(a2), rc = sqrt(c2);
    const T cosine = terms::clamp1(dot(a, c) / (ra * rc));
    const double w = 1.0 - value(cosine) * value(cosine);
    const T d2 = dot(d, d);
    if (!(std::sqrt(value(d2)) > 0.1 && std::sqrt(w > 0.0 ? w : 0.0) > 0.1)) {
        *s = T(0.0);
        return true;
    }
    const T sine = sqrt(1.0 - cosine * cosine);
    *s = terms::clamp1(dot(cross(a, c), d) / (ra * rc * sqrt(d2) * sine));
    return true;
}

template <class T>
bool wilson_sine(const V3<T>& pa, const V3<T>& pb, const V3<T>& pc, const V3<T>& pd, T* s)
{
    return wilson_sine_of_bonds(pa - pb, pc - pb, pd - pb, s);
}

template <class T>
T wilson_energy(double copb, double angunit, const T& s, T* chi_deg)
{
    using std::asin;
    *chi_deg = terms::RADIAN * asin(s);
    return copb * angunit * (*chi_deg) * (*chi_deg);
}

bool any_active(const Atom* atom, const int* at)
{
    return atom->get_use(at[0]) || atom->get_use(at[1]) || atom->get_use(at[2]) ||
           atom->get_use(at[3]);
}

// An entry of the gradient pass: its atoms a, b (the centre), c, d and
// constant.
struct WilsonEntry {
    int at[4];
    double copb;
};

#ifdef ZIN_ROW_AVX2
// Four entries side by side in the lanes of AVX2's four-double registers,
// compiled without fused multiply-adds: each lane takes eopbend_wilson1's
// operations on one entry in their order (the arc sine and the energy one
// lane at a time), so each entry's numbers are the ones it gets alone; the
// sums take the entries in their order.
using namespace terms::lanes4;
// terms::clamp1 in each lane.
ZIN_LANES4 __m256d clamp4(__m256d x)
{
    x = _mm256_blendv_pd(x, set4(1.0), _mm256_cmp_pd(x, set4(1.0), _CMP_GT_OQ));
    return _mm256_blendv_pd(x, set4(-1.0), _mm256_cmp_pd(x, set4(-1.0), _CMP_LT_OQ));
}

__attribute__((target("avx2"))) void wilson_quad(const Atom* atom, const WilsonEntry* en,
                                                 double unit, Derivs* deriv)
{
    Vec4 p[4];
    for (int m = 0; m < 4; ++m) {
        const int i0 = en[0].at[m], i1 = en[1].at[m], i2 = en[2].at[m], i3 = en[3].at[m];
        p[m] = {lanes(atom->get_x(i0), atom->get_x(i1), atom->get_x(i2), atom->get_x(i3)),
                lanes(atom->get_y(i0), atom->get_y(i1), atom->get_y(i2), atom->get_y(i3)),
                lanes(atom->get_z(i0), atom->get_z(i1), atom->get_z(i2), atom->get_z(i3))};
    }
    const Vec4 a = sub4(p[0], p[1]), c = sub4(p[2], p[1]), d = sub4(p[3], p[1]);
    const __m256d a2 = dot4(a, a), c2 = dot4(c, c);
    const __m256d ra = _mm256_sqrt_pd(a2), rc = _mm256_sqrt_pd(c2);
    const __m256d rarc = _mm256_mul_pd(ra, rc);
    const __m256d cosine = clamp4(_mm256_div_pd(dot4(a, c), rarc));
    const __m256d w = _mm256_sub_pd(set4(1.0), _mm256_mul_pd(cosine, cosine));
    const __m256d d2 = dot4(d, d);
    const __m256d rd = _mm256_sqrt_pd(d2);
    const __m256d sw = _mm256_sqrt_pd(_mm256_blendv_pd(
        set4(0.0), w, _mm256_cmp_pd(w, set4(0.0), _CMP_GT_OQ)));
    const __m256d sine = _mm256_sqrt_pd(w);
    const Vec4 axc = cross4(a, c);
    const __m256d den = _mm256_mul_pd(_mm256_mul_pd(rarc, rd), sine);
    const __m256d raw = _mm256_div_pd(dot4(axc, d), den);
    const __m256d s = clamp4(raw);
    alignas(32) double va2[4], vc2[4], vrd[4], vsw[4], vraw[4], vs[4], dedS[4];
    _mm256_store_pd(va2, a2);
    _mm256_store_pd(vc2, c2);
    _mm256_store_pd(vrd, rd);
    _mm256_store_pd(vsw, sw);
    _mm256_store_pd(vraw, raw);
    _mm256_store_pd(vs, s);
    bool slope[4];
    bool any = false;
    for (int l = 0; l < 4; ++l) {
        slope[l] = false;
        dedS[l] = 0.0;
        if (!(va2[l] > 0.1 && vc2[l] > 0.1) || !(vrd[l] > 0.1 && vsw[l] > 0.1))
            continue;
        double chi = 0.0;
        deriv->eopb += wilson_energy(en[l].copb, unit, vs[l], &chi);
        const double ws = (1.0 - vs[l]) * (1.0 + vs[l]);
        if (!(vraw[l] < 1.0 && vraw[l] > -1.0) || !(ws > 0.0))
            continue;
        dedS[l] = 2.0 * en[l].copb * unit * chi * terms::RADIAN / std::sqrt(ws);
        slope[l] = any = true;
    }
    if (!any)
        return;
    const __m256d ds4 = _mm256_load_pd(dedS);
    const __m256d ic = _mm256_div_pd(cosine, _mm256_mul_pd(sine, sine));
    const __m256d rac = _mm256_div_pd(set4(1.0), rarc);
    const __m256d ds = _mm256_div_pd(ds4, den);
    const __m256d dss = _mm256_mul_pd(ds4, s);
    const Vec4 la = sub4(scale4(_mm256_div_pd(set4(1.0), a2), a),
                         scale4(ic, sub4(scale4(rac, c), scale4(_mm256_div_pd(cosine, a2), a))));
    const Vec4 lc = sub4(scale4(_mm256_div_pd(set4(1.0), c2), c),
                         scale4(ic, sub4(scale4(rac, a), scale4(_mm256_div_pd(cosine, c2), c))));
    Vec4 g[4];
    g[0] = sub4(scale4(ds, cross4(c, d)), scale4(dss, la));
    g[2] = sub4(scale4(ds, cross4(d, a)), scale4(dss, lc));
    g[3] = sub4(scale4(ds, axc), scale4(_mm256_div_pd(dss, d2), d));
    g[1] = scale4(set4(-1.0), add4(add4(g[0], g[2]), g[3]));
    alignas(32) double gv[4][3][4];
    for (int k = 0; k < 4; ++k) {
        _mm256_store_pd(gv[k][0], g[k].x);
        _mm256_store_pd(gv[k][1], g[k].y);
        _mm256_store_pd(gv[k][2], g[k].z);
    }
    Derivs::Rows& de = deriv->deopb;
    for (int l = 0; l < 4; ++l) {
        if (!slope[l])
            continue;
        for (int k = 0; k < 4; ++k) {
            Derivs::Row& r = de[en[l].at[k]];
            r[0] += gv[k][0][l];
            r[1] += gv[k][1][l];
            r[2] += gv[k][2][l];
        }
    }
}
#endif

}  // namespace

double Angles::term1aa(double rab, double rcross, double terma, double term1xa, double termc,
                       double termss2, double termcrab2)
{
    return rcross / termc - term1xa * terma / termss2 - rab * terma / termcrab2;
}

void Angles::eopbend_wilson()
{
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!any_active(atom, at))
            continue;
        double s = 0.0, chi = 0.0;
        if (!wilson_sine(terms::position(atom, at[0]), terms::position(atom, at[1]),
                         terms::position(atom, at[2]), terms::position(atom, at[3]), &s))
            continue;
        const double e = wilson_energy(copb[i], field->angunit, s, &chi);
        deriv->eopb += e;
        terms::add_atom_energy(atom, at, 4, e);
    }
}

void Angles::eopbend_wilson3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nWilson Out of Plane Bending Terms\n"
            << "      At1       At2       At3       At4         Angle   Oopconst   Eoop\n";
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        if (!any_active(atom, at))
            continue;
        double s = 0.0, chi = 0.0;
        if (!wilson_sine(terms::position(atom, at[0]), terms::position(atom, at[1]),
                         terms::position(atom, at[2]), terms::position(atom, at[3]), &s))
            continue;
        const double e = wilson_energy(copb[i], field->angunit, s, &chi);
        deriv->eopb += e;
        terms::add_atom_energy(atom, at, 4, e);
        if (log.ok())
            log << "OOP: " << terms::atom_field(atom, at[0]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[2])
                << " - " << terms::atom_field(atom, at[3]) << " : " << terms::num8(chi)
                << terms::num8(copb[i]) << " = " << terms::num8(e) << "\n";
    }
}

void Angles::eopbend_wilson1()
{
    // The gradient in closed form, of the same sine as wilson_sine: with a, c
    // and d the bonds from the centre, N = (a x c).d and D = |a| |c| |d| sin(a, c),
    // s = N / D and ds = dN / D - s dln D.
    auto& de = deriv->deopb;
    const double unit = field->angunit;
    // One entry with an active atom on its own.
    auto one = [&](const WilsonEntry& en) {
        const int* at = en.at;
        const V3<double> pb = terms::position(atom, at[1]);
        const V3<double> a = terms::position(atom, at[0]) - pb;
        const V3<double> c = terms::position(atom, at[2]) - pb;
        const V3<double> d = terms::position(atom, at[3]) - pb;
        const double a2 = dot(a, a), c2 = dot(c, c);
        if (!(a2 > 0.1 && c2 > 0.1))
            return;
        const double ra = std::sqrt(a2), rc = std::sqrt(c2);
        const double cosine = terms::clamp1(dot(a, c) / (ra * rc));
        const double w = 1.0 - cosine * cosine;
        const double d2 = dot(d, d);
        const double rd = std::sqrt(d2);
        // A planar entry has the constant sine 0: no energy, no gradient.
        if (!(rd > 0.1 && std::sqrt(w > 0.0 ? w : 0.0) > 0.1))
            return;
        const double sine = std::sqrt(1.0 - cosine * cosine);
        const V3<double> axc = cross(a, c);
        const double den = ra * rc * rd * sine;
        const double raw = dot(axc, d) / den;
        const double s = terms::clamp1(raw);
        double chi = 0.0;
        const double e = wilson_energy(en.copb, unit, s, &chi);
        deriv->eopb += e;
        // At |s| = 1 the sine is held at its limit and the angle has no slope.
        const double ws = (1.0 - s) * (1.0 + s);
        if (!(raw < 1.0 && raw > -1.0) || !(ws > 0.0))
            return;
        const double dedS = 2.0 * en.copb * unit * chi * terms::RADIAN / std::sqrt(ws);
        const double ic = cosine / (sine * sine);
        const double rac = 1.0 / (ra * rc);
        const double ds = dedS / den;
        // d ln D with respect to a, c and d.
        const V3<double> la = terms::scale(1.0 / a2, a) -
                              terms::scale(ic, terms::scale(rac, c) - terms::scale(cosine / a2, a));
        const V3<double> lc = terms::scale(1.0 / c2, c) -
                              terms::scale(ic, terms::scale(rac, a) - terms::scale(cosine / c2, c));
        const V3<double> ga = terms::scale(ds, cross(c, d)) - terms::scale(dedS * s, la);
        const V3<double> gc = terms::scale(ds, cross(d, a)) - terms::scale(dedS * s, lc);
        const V3<double> gd = terms::scale(ds, axc) - terms::scale(dedS * s / d2, d);
        const V3<double> g[4] = {ga, terms::scale(-1.0, ga + gc + gd), gc, gd};
        for (int k = 0; k < 4; ++k) {
            de[at[k]][0] += g[k].x;
            de[at[k]][1] += g[k].y;
            de[at[k]][2] += g[k].z;
        }
    };
    // Four at a time where the processor has AVX2, the last few alone.
#ifdef ZIN_ROW_AVX2
    const bool quad = rowkernel::has_avx2();
#else
    const bool quad = false;
#endif
    WilsonEntry held[4];
    int nheld = 0;
    const bool all = terms::all_in_use(atom);
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        WilsonEntry& en = held[nheld];
        en.at[0] = q.ia;
        en.at[1] = q.ib;
        en.at[2] = q.ic;
        en.at[3] = q.id;
        if (!all && !any_active(atom, en.at))
            continue;
        en.copb = copb[i];
        if (!quad) {
            one(en);
            continue;
        }
        if (++nheld < 4)
            continue;
        nheld = 0;
#ifdef ZIN_ROW_AVX2
        wilson_quad(atom, held, unit, deriv);
#endif
    }
    for (int k = 0; k < nheld; ++k)
        one(held[k]);
}

void Angles::eopbend_wilson2(int iatom)
{
    if (wilson_hess.size() != i13.size())
        wilson_hess.assign(i13.size(), {});
    for (int i = 0; i < get_nang(); ++i) {
        if (angin[i] != 1)
            continue;
        const QUAD q = i13[i];
        const int at[4] = {q.ia, q.ib, q.ic, q.id};
        const int pos = terms::position_in(at, 4, iatom);
        if (pos < 0 || !any_active(atom, at))
            continue;
        // One block per entry, made at the first of its atoms' passes: the
        // energy depends on the atoms through the three bonds from the
        // centre b only, so b at the origin leaves a, c and d as those bonds.
        auto& blk = wilson_hess[i];
        std::array<double, 14> key;
        for (int m = 0; m < 4; ++m) {
            const V3<double> pm = terms::position(atom, at[m]);
            key[3 * m] = pm.x;
            key[3 * m + 1] = pm.y;
            key[3 * m + 2] = pm.z;
        }
        key[12] = copb[i];
        key[13] = field->angunit;
        if (!blk.current(key)) {
            using D = terms::AD<9, true>;
            const V3<double> pb = terms::position(atom, at[1]);
            V3<D> v[3];
            const int others[3] = {at[0], at[2], at[3]};
            for (int m = 0; m < 3; ++m) {
                const V3<double> d = terms::position(atom, others[m]) - pb;
                v[m] = {D::variable(d.x, 3 * m), D::variable(d.y, 3 * m + 1),
                        D::variable(d.z, 3 * m + 2)};
            }
            D s, chi;
            blk.skip = !wilson_sine_of_bonds(v[0], v[1], v[2], &s);
            if (!blk.skip) {
                const D e = wilson_energy(copb[i], field->angunit, s, &chi);
                terms::star_block<3>(e.h.data(), 1, blk.h.data());
            }
        }
        if (!blk.skip)
            terms::add_block_rows<12>(deriv, at, pos, blk.h.data());
    }
}
