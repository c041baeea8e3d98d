// MM3 Buckingham van der Waals term with its hydrogen-bond pairs:
//   E = eps (a exp(-b r/R) - c f F (R/r)^6)   for (R/r)^2 < 9.5,
//   E = eps M (R/r)^12                        closer than that,
// between the van der Waals centres (every hydrogen at 0.923 of its bond) of
// every pair that is not 1-2, 1-3, in one metal triple or coordination-bonded.
// A hydrogen-bond type pair (not 1-4) takes the pair table's values with the
// well depth divided by the dielectric constant and the directional factor
// F = (|X-H| / l0) cos(angle H-X-Y) of the hydrogen H, its atom X and the
// acceptor Y; 1-4 pairs take the 1-4 tables with the well depth divided by
// vdw-14-scale and F = 1.

#include "params/field.h"
#include "terms/bonds.h"
#include "terms/nbscan.h"
#include "terms/termutil.h"


namespace {

// Sums the term over pairs of centres in buckmm3_scan, which serves the energy, the gradient and
// the log table, and builds the Hessian rows of one atom in ebuckmm32. Both call make_centres
// before they scan, and both choose a pair's constants and its directional factor by the same
// steps, so a change to one belongs in the other. Direction supplies that factor with its
// derivatives. It works on the atoms' own positions, whereas the radial part works on the centres
// and is passed back to the atoms by weights.
constexpr double kRdn = 0.923;
// As a limit on (R/r)^2 this puts the change at r = R / 3.08, for example at about 1.14 for R =
// 3.5.
constexpr double kSwitch = 9.5;

// F = (a.c) / (l0 |c|) with a = H - X, c = Y - X (|c|^2 at least 0.01), with
// its first and second derivatives in the positions of H, X and Y (index 0,
// 1, 2).
struct Direction {
    int atoms[3] = {-1, -1, -1};
    double F = 1.0;
    double g[3][3] = {};        // dF / d(atom p)
    double h[3][3][3][3] = {};  // d2F / d(atom p)_u d(atom q)_v

    // Works in the two vectors a and c first and turns to atom positions at the end. h is filled
    // only when second is true, so a caller that passes false must not read it.
    void set(const Atom& atom, int hy, int x, int y, double ideal, bool second)
    {
        atoms[0] = hy;
        atoms[1] = x;
        atoms[2] = y;
        F = 0.0;
        double a[3] = {atom.get_x(hy) - atom.get_x(x), atom.get_y(hy) - atom.get_y(x),
                       atom.get_z(hy) - atom.get_z(x)};
        double c[3] = {atom.get_x(y) - atom.get_x(x), atom.get_y(y) - atom.get_y(x),
                       atom.get_z(y) - atom.get_z(x)};
        double rcb2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        // Under the floor |c| counts as the constant 0.1, so its own derivatives vanish: the terms
        // that come from 1 / |c| are left out below, and fcc is 0.
        const bool floored = rcb2 < 0.01;
        if (floored)
            rcb2 = 0.01;
        if (ideal <= 0.0)
            return;
        const double rcb = std::sqrt(rcb2);
        const double dot = a[0] * c[0] + a[1] * c[1] + a[2] * c[2];
        const double k = 1.0 / (ideal * rcb);
        // F is not clamped and turns negative when H points away from Y. With ideal 1, a = (0.9,
        // 0, 0) and c = (1.8, 0, 0), dot is 1.62, k is 1 / 1.8 and F is 0.9.
        F = dot * k;
        double fa[3], fc[3];
        for (int u = 0; u < 3; ++u) {
            fa[u] = c[u] * k;
            fc[u] = a[u] * k - (floored ? 0.0 : dot * c[u] * k / rcb2);
        }
        for (int u = 0; u < 3; ++u) {
            g[0][u] = fa[u];
            // X is the origin of both vectors, so it takes the negative of both derivatives. The
            // three gradients then add up to 0, as they must for a factor that does not change
            // when all three atoms shift together.
            g[1][u] = -fa[u] - fc[u];
            g[2][u] = fc[u];
        }
        if (!second)
            return;
        // d2F/da dc and d2F/dc dc; d2F/da da is 0.
        double fac[3][3], fcc[3][3];
        for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 3; ++v) {
                const double du = u == v ? 1.0 : 0.0;
                if (floored) {
                    fac[u][v] = du * k;
                    fcc[u][v] = 0.0;
                } else {
                    fac[u][v] = (du - c[u] * c[v] / rcb2) * k;
                    fcc[u][v] = (-(a[u] * c[v] + c[u] * a[v]) - dot * du +
                                 3.0 * dot * c[u] * c[v] / rcb2) *
                                k / rcb2;
                }
            }
        // Positions: a = H - X, c = Y - X.
        const double ja[3] = {1.0, -1.0, 0.0};
        const double jc[3] = {0.0, -1.0, 1.0};
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
                for (int u = 0; u < 3; ++u)
                    for (int v = 0; v < 3; ++v)
                        h[p][q][u][v] = ja[p] * jc[q] * fac[u][v] + jc[p] * ja[q] * fac[v][u] +
                                        jc[p] * jc[q] * fcc[u][v];
    }
    // Gives the index of atom k in g and h, or -1 when k has no part in F.
    int slot(int k) const
    {
        for (int p = 0; p < 3; ++p)
            if (atoms[p] == k)
                return p;
        return -1;
    }
};

}  // namespace

// The order of the arguments matters only when both atoms are hydrogens; then ia is taken as the
// hydrogen. A pair without a hydrogen gives 0.
int Nonbond::is_hbondmm3(int ia, int ib) const
{
    int h, o;
    if (atom->get_atomnum(ia) == 1) {
        h = ia;
        o = ib;
    } else if (atom->get_atomnum(ib) == 1) {
        h = ib;
        o = ia;
    } else {
        return 0;
    }
    // The hydrogen's type goes into the upper bits and the other type into the lower 16, so types
    // 5 and 6 give 5 * 65536 + 6 = 327686. Types must stay below 65536 for the keys to be
    // distinct.
    const long long key = (static_cast<long long>(atom->get_type(h)) << 16) | atom->get_type(o);
    return hbond_types.count(key) ? 1 : 0;
}

void Nonbond::ebuckmm3() { buckmm3_scan(NbPass::Energy, nullptr); }

void Nonbond::ebuckmm31() { buckmm3_scan(NbPass::Gradient, nullptr); }

void Nonbond::ebuckmm33()
{
    const auto out = nbscan::open_table(logname, "VDW Terms - MM3 Buckingham Potential",
                                        "          At1        At2         Rik    Radius     Eps     Evdw");
    // Without a table the scan runs as a plain energy pass, so the energy is still summed.
    buckmm3_scan(out ? NbPass::Table : NbPass::Energy, out.get());
}

void Nonbond::buckmm3_scan(NbPass pass, std::ostream* out)
{
    const nbscan::BuckForm form(*field, kSwitch);
    make_centres(kRdn, true);
    const double v14 = field->v14scale;
    // A dielectric constant of 0 counts as 1, because the well depth of hydrogen-bond pairs is
    // divided by it.
    const double dielec = field->dielec != 0.0 ? field->dielec : 1.0;
    const bool grad = pass == NbPass::Gradient;
    double sum_vdw = 0.0, sum_14 = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;

    Direction dir;
    scan_upper(
        MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL | MARK_COORD, false, cx, cy, cz,
        vdwcut * vdwcut, 2.0 * centre_shift, true,
        [&](int i, int j, const double d[3], double r2, bool is14) {
            const std::size_t t = tp(atom->get_type(i), atom->get_type(j));
            const bool hb = !is14 && is_hbondmm3(i, j);
            const double rv = is14 ? vrad14[t] : vrad[t];
            // A 1-4 pair is never treated as a hydrogen bond, so at most one of the two divisors
            // applies. A table depth of 0.2 becomes 0.05 for a hydrogen bond at dielectric
            // constant 4.
            const double eps = is14 ? veps14[t] / v14 : hb ? veps[t] / dielec : veps[t];
            const double f = is14 ? 1.0 : ipif[t];
            if (rv <= 0.0)
                return;
            const bool wall = form.wall(r2, rv);
            // The same choice of hydrogen as in is_hbondmm3. For other pairs h may not be a
            // hydrogen at all, which does no harm as h, x and y are used only when directional is
            // set.
            const int h = atom->get_atomnum(i) == 1 ? i : j;
            const int y = h == i ? j : i;
            const int x = atom->get_iat(h, 0);
            // The repulsive wall has no directional factor, and a hydrogen without a neighbour has
            // no X to measure from; in both cases F stays 1.
            const bool directional = hb && !wall && x >= 0;
            double F = 1.0;
            if (directional) {
                dir.set(*atom, h, x, y, bonds ? bonds->get_bondlength(h, x) : 1.53, false);
                F = dir.F;
            }
            double de = 0.0;
            const double e = form.pair(r2, rv, eps, f * F, grad ? &de : nullptr, nullptr);
            (is14 ? sum_14 : sum_vdw) += e;
            if (grad) {
                // de is the slope in r, so de / r times d is the gradient on centre i, and centre
                // j takes the opposite.
                const double g = de / std::sqrt(r2);
                const double gv[3] = {g * d[0], g * d[1], g * d[2]};
                Derivs::Rows& rows = is14 ? deriv->de14 : deriv->devdw;
                spread_centre(rows, i, gv, 1.0);
                spread_centre(rows, j, gv, -1.0);
                vx += d[0] * gv[0];
                vy += d[1] * gv[1];
                vz += d[2] * gv[2];
                if (directional) {
                    // -c eps f (R/r)^6 dF at fixed centre separation.
                    const double p2 = rv * rv / r2;
                    // F stands only in the attractive part, which is -K F with this K, hence the
                    // factor -k below. For rv * rv / r2 = 0.5 the sixth power comes to 0.125.
                    const double k = form.c * eps * f * p2 * p2 * p2;
                    for (int p = 0; p < 3; ++p)
                        nbscan::add_gradient(deriv->devdw, dir.atoms[p], dir.g[p], -k);
                }
                // The gradient pass ends here and leaves the per-atom energies and the table to
                // the other passes.
                return;
            }
            nbscan::add_peratom(*atom, i, e);
            nbscan::add_peratom(*atom, j, e);
            // Pairs within 0.1 of zero are not listed, so the printed energies need not add up to
            // the total.
            if (out && std::fabs(e) > 0.1) {
                *out << (is_hbondmm3(i, j) ? "VDW_MM3_HB: " : "VDW_MM3: ");
                nbscan::write_pair(*out, *atom, i, j);
                *out << terms::num8(std::sqrt(r2)) << terms::num8(rv) << terms::num8(eps)
                     << " = " << terms::num8(e, 4) << "\n";
            }
        });

    deriv->evdw += sum_vdw;
    deriv->e14 += sum_14;
    if (grad) {
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    }
}

// Adds the blocks between iatom and every atom that shares a pair's energy with it. One atom can
// enter several centres and the directional factor as well, so the radial part and the direction
// are handled one after the other.
void Nonbond::ebuckmm32(int iatom)
{
    const nbscan::BuckForm form(*field, kSwitch);
    make_centres(kRdn, true);
    const double v14 = field->v14scale;
    const double dielec = field->dielec != 0.0 ? field->dielec : 1.0;
    const double cut2 = vdwcut * vdwcut;

    const std::vector<int> owners = centre_owners(iatom);
    Direction dir;
    for (int i : owners) {
        scan_row(i, MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL | MARK_COORD, false, cx, cy, cz,
                 cut2, [&](int j, const double d[3], double r2, bool is14) {
                     const double wj = centre_weight(iatom, j);
                     // When iatom moves both centres, the pair turns up in the row of each. Only
                     // the row with the lower index keeps it: with owners 4 and 7, row 4 takes the
                     // pair and row 7 skips it.
                     if (wj != 0.0 && j < i)
                         return;
                     const std::size_t t = tp(atom->get_type(i), atom->get_type(j));
                     const bool hb = !is14 && is_hbondmm3(i, j);
                     const double rv = is14 ? vrad14[t] : vrad[t];
                     const double eps = is14 ? veps14[t] / v14 : hb ? veps[t] / dielec : veps[t];
                     const double f = is14 ? 1.0 : ipif[t];
                     if (rv <= 0.0)
                         return;
                     const bool wall = form.wall(r2, rv);
                     const int h = atom->get_atomnum(i) == 1 ? i : j;
                     const int y = h == i ? j : i;
                     const int x = atom->get_iat(h, 0);
                     const bool directional = hb && !wall && x >= 0;
                     double F = 1.0;
                     if (directional) {
                         dir.set(*atom, h, x, y, bonds ? bonds->get_bondlength(h, x) : 1.53,
                                 true);
                         F = dir.F;
                     }
                     const double r = std::sqrt(r2);
                     double de = 0.0, d2e = 0.0;
                     // F is passed in as a fixed factor, so de and d2e already hold F times the
                     // derivatives of K. What remains for the block below are the terms in which F
                     // itself is differentiated.
                     form.pair(r2, rv, eps, f * F, &de, &d2e);
                     const double g = de / r;
                     const nbscan::Block T(d, g, (d2e - g) / r2);
                     // The net share of iatom's shift that reaches d, the separation of centre i
                     // from centre j.
                     const double sa = centre_weight(iatom, i) - wj;
                     add_centre_block(T.t, i, j, sa);
                     if (!directional)
                         return;
                     // Cross terms of K = c eps f (R/r)^6 and F, and K d2F.
                     const double p2 = rv * rv / r2;
                     const double K = form.c * eps * f * p2 * p2 * p2;
                     // K falls as r^-6, so its slope is -6 K / r: K = 1 at r = 2 gives -3.
                     const double dK = -6.0 * K / r;
                     const int pa = dir.slot(iatom);
                     const double n[3] = {d[0] / r, d[1] / r, d[2] / r};
                     // Each atom k of the pair or of H, X, Y once.
                     int seen[7];
                     int nseen = 0;
                     auto once = [&](int k) {
                         for (int q = 0; q < nseen; ++q)
                             if (seen[q] == k)
                                 return false;
                         seen[nseen++] = k;
                         return true;
                     };
                     const int cand[7] = {i, cparent[i], j, cparent[j], dir.atoms[0],
                                          dir.atoms[1], dir.atoms[2]};
                     for (int k : cand) {
                         // A negative entry stands for no atom, as a centre need not have a
                         // parent.
                         if (k < 0 || !once(k))
                             continue;
                         const double sk = centre_weight(k, i) - centre_weight(k, j);
                         const int pk = dir.slot(k);
                         double M[3][3];
                         for (int u = 0; u < 3; ++u)
                             for (int v = 0; v < 3; ++v) {
                                 // u runs over iatom's coordinates and v over those of k. The
                                 // first term moves K by iatom and F by k, the second the other
                                 // way round, and the third moves F by both; an atom outside H, X
                                 // and Y drops the terms that need its slot.
                                 double m = 0.0;
                                 if (pk >= 0)
                                     m -= dK * sa * n[u] * dir.g[pk][v];
                                 if (pa >= 0)
                                     m -= dK * sk * dir.g[pa][u] * n[v];
                                 if (pa >= 0 && pk >= 0)
                                     m -= K * dir.h[pa][pk][u][v];
                                 M[u][v] = m;
                             }
                         nbscan::add_block(*deriv, k, M, 1.0);
                     }
                 });
    }
}
