// Stretch-bend cross term: the stretch of an angle's two bonds times the
// deviation of the angle from its natural value.

#include <cmath>

#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/lanes4.h"
#include "terms/rowkernel.h"
#include "terms/termutil.h"

namespace {

using terms::V3;

// The energy of the bonds u = a - b and v = c - b.
template <class T>
T strbnd_energy_of_bonds(const V3<T>& u, const V3<T>& v, double k1, double l1, double k2,
                         double l2, double anat, double unit, T* theta)
{
    using std::acos;
    using std::sqrt;
    // Both lengths must be non-zero, because the cosine divides by r1 r2; the callers below test
    // for this first. T is plain double in the energy passes and a derivative-carrying number in
    // estrbnd2, so sqrt and acos are called unqualified to let either type find its own version.
    const T r1 = sqrt(dot(u, u)), r2 = sqrt(dot(v, v));
    *theta = terms::RADIAN * acos(terms::clamp1(dot(u, v) / (r1 * r2)));
    // With k1 = 0.1, r1 - l1 = 0.05, k2 = 0.2 and r2 - l2 = -0.02, s is 0.005 - 0.004 = 0.001, so
    // a stretched and a compressed bond offset one another. A bond passed with k = l = 0 drops out
    // of the sum.
    const T s = k1 * (r1 - l1) + k2 * (r2 - l2);
    return unit * (*theta - anat) * s;
}

// Position form for estrbnd and estrbnd3. The angle comes back in degrees through theta, which
// must not be null, so the table prints the same angle the energy used.
template <class T>
T strbnd_energy(const V3<T>& pa, const V3<T>& pb, const V3<T>& pc, double k1, double l1,
                double k2, double l2, double anat, double unit, T* theta)
{
    return strbnd_energy_of_bonds(pa - pb, pc - pb, k1, l1, k2, l2, anat, unit, theta);
}

// An entry of the gradient pass: its atoms a, b, c and constants.
struct StrBndEntry {
    // The order matters: at[1] is the vertex b, which both bond vectors start from and which takes
    // the balancing share of the gradient.
    int at[3];
    // k1 and l1 belong to bond a-b, k2 and l2 to bond c-b, and all four are already zeroed where
    // the entry has no such bond.
    double k1, l1, k2, l2, anat;
};

#ifdef ZIN_ROW_AVX2
// Four entries side by side in the lanes of AVX2's four-double registers,
// compiled without fused multiply-adds: each lane takes estrbnd1's
// operations on one entry in their order (the arc cosine one lane at a
// time), so each entry's numbers are the ones it gets alone; the sums take
// the entries in their order.
using namespace terms::lanes4;
// One axis of a gradient, a x - f (i y - b x).
ZIN_LANES4 __m256d grad4(__m256d x, __m256d y, __m256d a, __m256d b, __m256d f, __m256d i)
{
    // With x = u and y = v this gives the gradient on a; with the two swapped it gives the one on
    // c. The grouping of the products follows the scalar code in estrbnd1 and must change together
    // with it, or the two paths round differently.
    return sub4(mul4(a, x), mul4(f, sub4(mul4(i, y), mul4(b, x))));
}

// en must point to four filled entries that have already passed the active-atom test, which is not
// repeated here. The processor must have AVX2, so estrbnd1 asks has_avx2 before it takes this
// path.
__attribute__((target("avx2"))) void strbnd_quad(const Atom* atom, const StrBndEntry* en,
                                                 double unit, Derivs* deriv)
{
    // px[m] holds the x of atom m (0 = a, 1 = b, 2 = c) for the four entries, entry l in lane l.
    __m256d px[3], py[3], pz[3];
    for (int m = 0; m < 3; ++m) {
        const int i0 = en[0].at[m], i1 = en[1].at[m], i2 = en[2].at[m], i3 = en[3].at[m];
        px[m] = lanes(atom->get_x(i0), atom->get_x(i1), atom->get_x(i2), atom->get_x(i3));
        py[m] = lanes(atom->get_y(i0), atom->get_y(i1), atom->get_y(i2), atom->get_y(i3));
        pz[m] = lanes(atom->get_z(i0), atom->get_z(i1), atom->get_z(i2), atom->get_z(i3));
    }
    const __m256d ux = sub4(px[0], px[1]), uy = sub4(py[0], py[1]), uz = sub4(pz[0], pz[1]);
    const __m256d vx = sub4(px[2], px[1]), vy = sub4(py[2], py[1]), vz = sub4(pz[2], pz[1]);
    const __m256d r1 =
        _mm256_sqrt_pd(add4(add4(mul4(ux, ux), mul4(uy, uy)), mul4(uz, uz)));
    const __m256d r2 =
        _mm256_sqrt_pd(add4(add4(mul4(vx, vx), mul4(vy, vy)), mul4(vz, vz)));
    const __m256d r12 = mul4(r1, r2);
    const __m256d d = add4(add4(mul4(ux, vx), mul4(uy, vy)), mul4(uz, vz));
    alignas(32) double rr[4], q[4], theta[4];
    _mm256_store_pd(rr, r12);
    // A lane with a zero-length bond divides by zero here. Its quotient is not read, because
    // take[l] is false for it.
    _mm256_store_pd(q, div4(d, r12));
    bool take[4];
    bool any = false;
    for (int l = 0; l < 4; ++l) {
        // This is the same cut as in estrbnd1. A NaN product compares false and so drops the lane
        // as well.
        take[l] = rr[l] > 0.1;
        any = any || take[l];
        // The 0.0 is just a filler that keeps the lane defined; what is computed from it is passed
        // over in the final loop.
        theta[l] = take[l] ? terms::RADIAN * std::acos(terms::clamp1(q[l])) : 0.0;
    }
    if (!any)
        return;
    const __m256d k1 = lanes(en[0].k1, en[1].k1, en[2].k1, en[3].k1);
    const __m256d l1 = lanes(en[0].l1, en[1].l1, en[2].l1, en[3].l1);
    const __m256d k2 = lanes(en[0].k2, en[1].k2, en[2].k2, en[3].k2);
    const __m256d l2 = lanes(en[0].l2, en[1].l2, en[2].l2, en[3].l2);
    const __m256d an = lanes(en[0].anat, en[1].anat, en[2].anat, en[3].anat);
    const __m256d un = _mm256_set1_pd(unit);
    const __m256d s_str = add4(mul4(k1, sub4(r1, l1)), mul4(k2, sub4(r2, l2)));
    // dd is the bend factor of the energy and also multiplies k1 and k2 in the stretch part of the
    // gradient, because dE/dr1 = dd k1 and dE/dr2 = dd k2.
    const __m256d dd = mul4(un, sub4(_mm256_load_pd(theta), an));
    alignas(32) double es[4];
    _mm256_store_pd(es, mul4(dd, s_str));
    // c2 = d d / (r1 r1 r2 r2), 0.9999 where it reaches 1.
    __m256d c2 = div4(mul4(d, d), mul4(mul4(mul4(r1, r1), r2), r2));
    // A straight angle would make the sine zero and f infinite. With 0.9999 in place of 1 the sine
    // becomes sqrt(0.0001) = 0.01, so the division stays finite.
    c2 = _mm256_blendv_pd(c2, _mm256_set1_pd(0.9999),
                          _mm256_cmp_pd(c2, _mm256_set1_pd(1.0), _CMP_GE_OQ));
    const __m256d s = _mm256_sqrt_pd(sub4(_mm256_set1_pd(1.0), c2));
    // f is dE/dtheta divided by the sine. RADIAN is needed because the energy takes theta in
    // degrees, while the derivative of the arc cosine, -1 / sine, is in radians; that minus sign
    // is the one in grad4.
    const __m256d f = div4(mul4(mul4(un, _mm256_set1_pd(terms::RADIAN)), s_str), s);
    const __m256d inv12 = div4(_mm256_set1_pd(1.0), r12);
    const __m256d au = div4(mul4(dd, k1), r1);
    // bu is the part of the cosine's derivative that comes from r1 in its denominator: d cos / du
    // = v / (r1 r2) - d u / (r1^3 r2). dv is the same for r2.
    const __m256d bu = div4(d, mul4(mul4(mul4(r1, r1), r1), r2));
    const __m256d cv = div4(mul4(dd, k2), r2);
    const __m256d dv = div4(d, mul4(mul4(mul4(r2, r2), r1), r2));
    // ga = au u - f (inv12 v - bu u), gc = cv v - f (inv12 u - dv v), per axis.
    const __m256d gax = grad4(ux, vx, au, bu, f, inv12), gay = grad4(uy, vy, au, bu, f, inv12),
                  gaz = grad4(uz, vz, au, bu, f, inv12);
    const __m256d gcx = grad4(vx, ux, cv, dv, f, inv12), gcy = grad4(vy, uy, cv, dv, f, inv12),
                  gcz = grad4(vz, uz, cv, dv, f, inv12);
    alignas(32) double ga[3][4], gc[3][4], vir[3][4];
    _mm256_store_pd(ga[0], gax);
    _mm256_store_pd(ga[1], gay);
    _mm256_store_pd(ga[2], gaz);
    _mm256_store_pd(gc[0], gcx);
    _mm256_store_pd(gc[1], gcy);
    _mm256_store_pd(gc[2], gcz);
    // The virial on an axis is u ga + v gc. Atom b needs no term of its own, since u and v are
    // measured from it.
    _mm256_store_pd(vir[0], add4(mul4(ux, gax), mul4(vx, gcx)));
    _mm256_store_pd(vir[1], add4(mul4(uy, gay), mul4(vy, gcy)));
    _mm256_store_pd(vir[2], add4(mul4(uz, gaz), mul4(vz, gcz)));
    Derivs::Rows& de = deriv->destb;
    for (int l = 0; l < 4; ++l) {
        if (!take[l])
            continue;
        // Energies are added lane by lane rather than summed across the register, because
        // floating-point addition depends on order and the total must match the one-at-a-time
        // path.
        deriv->estrbnd += es[l];
        const int* at = en[l].at;
        for (int j = 0; j < 3; ++j) {
            de[at[0]][j] += ga[j][l];
            de[at[2]][j] += gc[j][l];
            // Subtracting both end gradients on b makes the three add up to zero, so moving the
            // whole angle leaves the energy unchanged.
            de[at[1]][j] -= ga[j][l] + gc[j][l];
        }
        deriv->virx += vir[0][l];
        deriv->viry += vir[1][l];
        deriv->virz += vir[2][l];
    }
}
#endif

}  // namespace

// Adds the energy to deriv->estrbnd and passes it on for the atoms, without gradients. The total
// is not cleared here, so it must be reset before a fresh evaluation.
void Angles::estrbnd()
{
    for (int e = 0; e < get_nstrbnd(); ++e) {
        // sb.ia is the index of the angle in i13 and anat, while sb.ib and sb.ic are bond indices,
        // negative where the entry has no bond on that side.
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        const int at[3] = {q.ia, q.ib, q.ic};
        // One active atom is enough to keep the entry; it is skipped when all three are inactive.
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]))
            continue;
        const V3<double> pa = terms::position(atom, at[0]), pb = terms::position(atom, at[1]),
                         pc = terms::position(atom, at[2]);
        const V3<double> u = pa - pb, v = pc - pb;
        // The cut is on the product of the lengths: 0.2 and 0.4 give 0.08 and are skipped, 1.0 and
        // 1.5 pass. Writing it as a negated comparison also skips a NaN.
        if (!(std::sqrt(dot(u, u)) * std::sqrt(dot(v, v)) > 0.1))
            continue;
        // The index is tested before get_bl, so a negative one is not used for a lookup.
        const double k1 = sb.ib < 0 ? 0.0 : ksb1[e], l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : ksb2[e], l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        double theta = 0.0;
        const double en =
            strbnd_energy(pa, pb, pc, k1, l1, k2, l2, anat[sb.ia], field->stbnunit, &theta);
        deriv->estrbnd += en;
        terms::add_atom_energy(atom, at, 3, en);
    }
}

// Does the same sum as estrbnd and also writes a table line per entry. The energy is added even
// when the log cannot be opened, so running both passes without a reset counts the term twice.
void Angles::estrbnd3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\n Stretch-Bend Terms\n"
            << "          At1       At2      At3      Angle     Anat   StbnCst1   StbnCst2  Estb\n";
    for (int e = 0; e < get_nstrbnd(); ++e) {
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        const int at[3] = {q.ia, q.ib, q.ic};
        if (!atom->get_use(at[0]) && !atom->get_use(at[1]) && !atom->get_use(at[2]))
            continue;
        const V3<double> pa = terms::position(atom, at[0]), pb = terms::position(atom, at[1]),
                         pc = terms::position(atom, at[2]);
        const V3<double> u = pa - pb, v = pc - pb;
        if (!(std::sqrt(dot(u, u)) * std::sqrt(dot(v, v)) > 0.1))
            continue;
        const double k1 = sb.ib < 0 ? 0.0 : ksb1[e], l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : ksb2[e], l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        double theta = 0.0;
        const double en =
            strbnd_energy(pa, pb, pc, k1, l1, k2, l2, anat[sb.ia], field->stbnunit, &theta);
        deriv->estrbnd += en;
        terms::add_atom_energy(atom, at, 3, en);
        if (log.ok())
            log << "StrBnd: " << terms::atom_field(atom, at[0]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[2])
                << " : " << terms::num8(theta) << terms::num8(anat[sb.ia]) << terms::num8(ksb1[e])
                << terms::num8(ksb2[e]) << " = " << terms::num8(en) << "\n";
    }
}

// Adds energy, gradient and virial, but no per-atom energies. Entries go through strbnd_quad in
// fours or through the lambda singly, and a change to the formula has to be made in both.
void Angles::estrbnd1()
{
    const double unit = field->stbnunit;
    auto& de = deriv->destb;
    // One entry with an active atom and its constants on its own.
    auto one = [&](const StrBndEntry& en) {
        const int* at = en.at;
        const V3<double> pa = terms::position(atom, at[0]), pb = terms::position(atom, at[1]),
                         pc = terms::position(atom, at[2]);
        const V3<double> u = pa - pb, v = pc - pb;
        const double r1 = std::sqrt(dot(u, u)), r2 = std::sqrt(dot(v, v));
        if (!(r1 * r2 > 0.1))
            return;
        const double k1 = en.k1, l1 = en.l1, k2 = en.k2, l2 = en.l2;
        // strbnd_energy's sums on the vectors and lengths above.
        const double d = dot(u, v);
        const double theta = terms::RADIAN * std::acos(terms::clamp1(d / (r1 * r2)));
        const double s_str = k1 * (r1 - l1) + k2 * (r2 - l2);
        const double dd = unit * (theta - en.anat);
        deriv->estrbnd += dd * s_str;
        double c2 = d * d / (r1 * r1 * r2 * r2);
        if (c2 >= 1.0)
            c2 = 0.9999;
        const double s = std::sqrt(1.0 - c2);
        const double f = unit * terms::RADIAN * s_str / s;
        // The first part is the stretch along u, the second the bend. For u = (1,0,0) and v =
        // (0,1,0), d = 0 and the sine is 1, so ga = (dd k1, -f, 0).
        const V3<double> ga = terms::scale(dd * k1 / r1, u) -
                              terms::scale(f, terms::scale(1.0 / (r1 * r2), v) -
                                                  terms::scale(d / (r1 * r1 * r1 * r2), u));
        const V3<double> gc = terms::scale(dd * k2 / r2, v) -
                              terms::scale(f, terms::scale(1.0 / (r1 * r2), u) -
                                                  terms::scale(d / (r2 * r2 * r1 * r2), v));
        const double gax[3] = {ga.x, ga.y, ga.z}, gcx[3] = {gc.x, gc.y, gc.z};
        for (int j = 0; j < 3; ++j) {
            de[at[0]][j] += gax[j];
            de[at[2]][j] += gcx[j];
            de[at[1]][j] -= gax[j] + gcx[j];
        }
        deriv->virx += u.x * ga.x + v.x * gc.x;
        deriv->viry += u.y * ga.y + v.y * gc.y;
        deriv->virz += u.z * ga.z + v.z * gc.z;
    };
#ifdef ZIN_ROW_AVX2
    // Four entries at a time where the processor has AVX2, the last few alone.
    const bool quad = rowkernel::has_avx2();
#else
    const bool quad = false;
#endif
    StrBndEntry held[4];
    int nheld = 0;
    const bool all = terms::all_in_use(atom);
    for (int e = 0; e < get_nstrbnd(); ++e) {
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        // en is the next free slot. An entry skipped below leaves nheld unchanged, so the
        // following one overwrites it.
        StrBndEntry& en = held[nheld];
        en.at[0] = q.ia;
        en.at[1] = q.ib;
        en.at[2] = q.ic;
        if (!all && !atom->get_use(q.ia) && !atom->get_use(q.ib) && !atom->get_use(q.ic))
            continue;
        en.k1 = sb.ib < 0 ? 0.0 : ksb1[e];
        en.l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        en.k2 = sb.ic < 0 ? 0.0 : ksb2[e];
        en.l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        en.anat = anat[sb.ia];
        if (!quad) {
            one(en);
            continue;
        }
        // With ten active entries, two groups of four go to strbnd_quad and two entries stay for
        // the loop at the end. Without AVX2, nheld stays 0 and that loop does nothing.
        if (++nheld < 4)
            continue;
        nheld = 0;
#ifdef ZIN_ROW_AVX2
        strbnd_quad(atom, held, unit, deriv);
#endif
    }
    for (int k = 0; k < nheld; ++k)
        one(held[k]);
}

// Adds the Hessian rows of atom i. Entries are chosen by whether they contain i, not by the active
// flags, and their blocks are kept in sb_hess between calls for different atoms.
void Angles::estrbnd2(int i)
{
    if (sb_hess.size() != isb.size())
        sb_hess.assign(isb.size(), {});
    for (int e = 0; e < get_nstrbnd(); ++e) {
        const TRIPLE sb = isb[e];
        const QUAD q = i13[sb.ia];
        const int at[3] = {q.ia, q.ib, q.ic};
        const int pos = terms::position_in(at, 3, i);
        if (pos < 0)
            continue;
        const double k1 = sb.ib < 0 ? 0.0 : ksb1[e], l1 = sb.ib < 0 ? 0.0 : bonds->get_bl(sb.ib);
        const double k2 = sb.ic < 0 ? 0.0 : ksb2[e], l2 = sb.ic < 0 ? 0.0 : bonds->get_bl(sb.ic);
        // One block per entry, made at the first of its atoms' passes.
        auto& blk = sb_hess[e];
        // The key holds all the block depends on: nine coordinates and six further values.
        // Anything new that enters the energy must be added here, or an outdated block would be
        // reused.
        std::array<double, 15> key;
        for (int m = 0; m < 3; ++m) {
            const V3<double> pm = terms::position(atom, at[m]);
            key[3 * m] = pm.x;
            key[3 * m + 1] = pm.y;
            key[3 * m + 2] = pm.z;
        }
        key[9] = k1;
        key[10] = l1;
        key[11] = k2;
        key[12] = l2;
        key[13] = anat[sb.ia];
        key[14] = field->stbnunit;
        if (!blk.current(key)) {
            const V3<double> u = terms::position(atom, at[0]) - terms::position(atom, at[1]);
            const V3<double> v = terms::position(atom, at[2]) - terms::position(atom, at[1]);
            const V3<double> w = cross(u, v);
            // |u x v| is r1 r2 sin(theta), so this also drops nearly straight angles, where the
            // arc cosine's derivatives blow up. Two bonds of 1.5 at 178 degrees give 2.25 * 0.035
            // = 0.079 and are skipped.
            blk.skip = !(std::sqrt(dot(w, w)) > 0.1);
            if (!blk.skip) {
                // The energy depends on the atoms through a - b and c - b only.
                using D = terms::AD<6, true>;
                const auto uv = terms::angle_variables(atom, at);
                D theta;
                const D en = strbnd_energy_of_bonds(uv[0], uv[1], k1, l1, k2, l2, anat[sb.ia],
                                                    field->stbnunit, &theta);
                // Carries the second derivatives over the six components of the two bonds to the 9
                // by 9 block over the coordinates of a, b and c.
                terms::angle_block(en.h.data(), blk.h.data());
            }
        }
        if (!blk.skip)
            terms::add_block_rows<9>(deriv, at, pos, blk.h.data());
    }
}
