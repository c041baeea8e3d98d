// Charge-bond dipole term of the MM3 bond-dipole electrostatics: a charge q at
// distance r from the midpoint of a bond dipole mu, at angle theta to the bond
// axis (from its first towards its second atom):
//   E = -332.05382372751603 / (dielec 4.8033324) q mu cos(theta) / r^2.
// A dipole is left out when one of its atoms is the charge or bonded to it.

#include "params/field.h"
#include "terms/bonds.h"
#include "terms/nbscan.h"
#include "terms/termutil.h"


namespace {

constexpr double kElectric = 332.05382372751603;
// Dividing by this turns a moment in debye into electron A, the unit the Coulomb constant expects.
constexpr double kDebye = 4.8033324;  // debye per electron A

// Energy of one charge-dipole interaction in terms of m (midpoint to charge)
// and d (bond vector), with its first (gm, gd) and, when asked, second
// derivatives (hmm, hmd[m][d], hdd).
struct ChargeDipole {
    double e = 0.0;
    double gm[3], gd[3];
    // Left unset unless the constructor is called with second true. hmm and hdd are symmetric but
    // hmd is not, so its index order matters.
    double hmm[3][3], hmd[3][3], hdd[3][3];

    // C carries the constant, charge and moment. Both vectors must have non-zero length, since a
    // and b divide; callers check this first.
    ChargeDipole(double C, const double m[3], const double d[3], bool second)
    {
        const double b2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
        const double a2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double u = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
        const double a = std::sqrt(a2), b = std::sqrt(b2);
        // As u = |d| r cos(theta), s * u equals C cos(theta) / r^2. For C = 8, m = (2,0,0) and d =
        // (1,0,0), s is 1, u is 2 and e is 2, which is 8 / 4.
        const double s = C / (a * b2 * b);  // C / (|d| r^3)
        e = s * u;
        for (int k = 0; k < 3; ++k) {
            // The first part differentiates u, the second the 1/r^3 inside s. In the example above
            // the x component is 1 - 3 = -2, matching -2C / r^3.
            gm[k] = s * (d[k] - 3.0 * u / b2 * m[k]);
            // The second part removes the component along d: stretching the bond with m held fixed
            // leaves the energy alone, and only turning it matters.
            gd[k] = s * (m[k] - u / a2 * d[k]);
        }
        if (!second)
            return;
        // These differentiate gm and gd once more, so a change to the energy expression has to be
        // carried through all three matrices as well as the gradients.
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) {
                const double dl = p == q ? 1.0 : 0.0;
                hmm[p][q] = s * (-3.0 * (d[p] * m[q] + m[p] * d[q]) / b2 - 3.0 * u * dl / b2 +
                                 15.0 * u * m[p] * m[q] / (b2 * b2));
                hdd[p][q] = s * (-(m[p] * d[q] + d[p] * m[q]) / a2 - u * dl / a2 +
                                 3.0 * u * d[p] * d[q] / (a2 * a2));
                hmd[p][q] = s * (dl - d[p] * d[q] / a2 - 3.0 * m[p] * m[q] / b2 +
                                 3.0 * u * m[p] * d[q] / (a2 * b2));
            }
    }
};

}  // namespace

void Nonbond::echrg_dipole() { chrgdpl_scan(NbPass::Energy, nullptr); }

void Nonbond::echrg_dipole1() { chrgdpl_scan(NbPass::Gradient, nullptr); }

void Nonbond::echrg_dipole3()
{
    const auto out = nbscan::open_table(logname, "Charge-Dipole Interactions ",
                                        "      At1      At2     At3      q1        bmom         Rik          Eqq");
    chrgdpl_scan(out ? NbPass::Table : NbPass::Energy, out.get());
}

// Pairs each charged atom with each bond that has a moment, and adds energy or gradient to the
// same accumulators as the charge-charge scan. Without a bond table there is nothing to add.
void Nonbond::chrgdpl_scan(NbPass pass, std::ostream* out)
{
    if (!bonds)
        return;
    const double cut2 = chrgcut * chrgcut;
    // The minus sign makes a positive charge on the second atom's side of a positive moment
    // attractive, so the second atom is the negative end.
    const double f = -kElectric / ((field->dielec != 0.0 ? field->dielec : 1.0) * kDebye);
    const int excl = mark_excluded();
    const bool grad = pass == NbPass::Gradient;
    double sum = 0.0;
    for (int i = 0; i < natom; ++i) {
        const double qi = atom->get_charge(i);
        if (qi == 0.0)
            continue;
        // Only the atom itself and its bonded neighbours are marked; 1-3 and 1-4 partners take
        // part at full strength. The self mark drops dipoles that contain the charge.
        mark_partners(i, MARK_SELF | MARK_12_ALL);
        const double pi[3] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
        for (int k = 0; k < bonds->get_nbnd(); ++k) {
            const double mu = bonds->get_bmom(k);
            if (mu == 0.0)
                continue;
            const PAIR p = bonds->get_idpl(k);
            const int k1 = p.ia, k2 = p.ib;
            // The sign tests come first because a negative index must not reach skip.
            if (k1 < 0 || k2 < 0 || skip[k1] == excl || skip[k2] == excl)
                continue;
            // The interaction is dropped only if all three atoms are inactive.
            if (!atom->get_use(i) && !atom->get_use(k1) && !atom->get_use(k2))
                continue;
            const double p1[3] = {atom->get_x(k1), atom->get_y(k1), atom->get_z(k1)};
            const double d[3] = {atom->get_x(k2) - p1[0], atom->get_y(k2) - p1[1],
                                 atom->get_z(k2) - p1[2]};
            // From the bond's midpoint to the charge: the charge minus the first atom minus half
            // the bond vector.
            const double m[3] = {pi[0] - p1[0] - 0.5 * d[0], pi[1] - p1[1] - 0.5 * d[1],
                                 pi[2] - p1[2] - 0.5 * d[2]};
            const double r2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
            const double rk2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            // The cut-off applies to the midpoint distance, not to either dipole atom. The zero
            // tests protect the divisions in ChargeDipole.
            if (r2 > cut2 || r2 <= 0.0 || rk2 <= 0.0)
                continue;
            const ChargeDipole cd(f * qi * mu, m, d, false);
            sum += cd.e;
            if (grad) {
                nbscan::add_gradient(deriv->deqq, i, cd.gm, 1.0);
                for (int c = 0; c < 3; ++c) {
                    // Chain rule: each bond atom moves the midpoint by half its own shift, and the
                    // bond vector by minus or plus the whole of it. The three contributions
                    // cancel: gm = -2 and gd = 0 give -2 on the charge and +1 on each bond atom.
                    deriv->deqq[k1][c] += -0.5 * cd.gm[c] - cd.gd[c];
                    deriv->deqq[k2][c] += -0.5 * cd.gm[c] + cd.gd[c];
                }
                continue;
            }
            nbscan::add_peratom(*atom, i, cd.e);
            nbscan::add_peratom(*atom, k1, cd.e);
            nbscan::add_peratom(*atom, k2, cd.e);
            if (out) {
                *out << "QQ-DD: ";
                nbscan::write_atom(*out, *atom, i);
                *out << " -- ";
                nbscan::write_atom(*out, *atom, k1);
                *out << " -  ";
                nbscan::write_atom(*out, *atom, k2);
                *out << " : " << terms::num8(qi) << terms::num8(mu) << terms::num8(std::sqrt(r2))
                     << " = " << terms::num8(cd.e) << "\n";
            }
        }
        // The next charge needs its own exclusions, so the marks are dropped before i advances.
        clear_marks();
    }
    deriv->eu += sum;
}

void Nonbond::echrg_dipole2(int iatom)
{
    // The rows of iatom take every interaction it belongs to: as the charge
    // and as either atom of a dipole.
    if (!bonds)
        return;
    const double cut2 = chrgcut * chrgcut;
    const double f = -kElectric / ((field->dielec != 0.0 ? field->dielec : 1.0) * kDebye);
    // Exclusion is tested through the neighbour list instead of skip because the charge changes
    // within the loops below, where one set of marks per iatom would not do.
    auto bonded_or_same = [this](int a, int b) {
        if (a == b)
            return true;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom->get_iat(a, s) == b)
                return true;
        return false;
    };
    // Adds the part of one charge-dipole interaction that falls in the rows of iatom. The callers
    // have already checked the atom indices, the charge and the exclusions; only the distance
    // tests are left to do here.
    auto interaction = [&](int i, int k) {
        const double mu = bonds->get_bmom(k);
        const PAIR p = bonds->get_idpl(k);
        const int k1 = p.ia, k2 = p.ib;
        const double qi = atom->get_charge(i);
        const double p1[3] = {atom->get_x(k1), atom->get_y(k1), atom->get_z(k1)};
        const double d[3] = {atom->get_x(k2) - p1[0], atom->get_y(k2) - p1[1],
                             atom->get_z(k2) - p1[2]};
        const double m[3] = {atom->get_x(i) - p1[0] - 0.5 * d[0],
                             atom->get_y(i) - p1[1] - 0.5 * d[1],
                             atom->get_z(i) - p1[2] - 0.5 * d[2]};
        const double r2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
        const double rk2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Must agree with the limits in chrgdpl_scan, or the second derivatives would describe a
        // different set of interactions from the energy.
        if (r2 > cut2 || r2 <= 0.0 || rk2 <= 0.0)
            return;
        const ChargeDipole cd(f * qi * mu, m, d, true);
        // m = x_i - x_k1/2 - x_k2/2, d = x_k2 - x_k1.
        const int at[3] = {i, k1, k2};
        // Coefficients of m and d for the charge, first and second bond atom. Each row sums to
        // zero, so shifting all three atoms together changes nothing.
        const double jm[3] = {1.0, -0.5, -0.5};
        const double jd[3] = {0.0, -1.0, 1.0};
        for (int pa = 0; pa < 3; ++pa) {
            // Only the role iatom plays supplies a row; the inner loop then covers all three atoms
            // as columns.
            if (at[pa] != iatom)
                continue;
            for (int pk = 0; pk < 3; ++pk) {
                double M[3][3];
                // The chain rule applied on both sides. The d-then-m term reads hmd transposed, as
                // it is stored with m first. For the charge against the first bond atom this
                // reduces to -0.5 hmm - hmd.
                for (int u = 0; u < 3; ++u)
                    for (int v = 0; v < 3; ++v)
                        M[u][v] = jm[pa] * jm[pk] * cd.hmm[u][v] + jm[pa] * jd[pk] * cd.hmd[u][v] +
                                  jd[pa] * jm[pk] * cd.hmd[v][u] + jd[pa] * jd[pk] * cd.hdd[u][v];
                // The signs are already in the coefficients, so every block goes in with factor 1.
                nbscan::add_block(*deriv, at[pk], M, 1.0);
            }
        }
    };
    for (int k = 0; k < bonds->get_nbnd(); ++k) {
        if (bonds->get_bmom(k) == 0.0)
            continue;
        const PAIR p = bonds->get_idpl(k);
        if (p.ia < 0 || p.ib < 0)
            continue;
        // iatom as the charge. A dipole containing iatom fails this test, so no interaction is
        // counted both here and in the loop below.
        if (atom->get_charge(iatom) != 0.0 && !bonded_or_same(iatom, p.ia) &&
            !bonded_or_same(iatom, p.ib))
            interaction(iatom, k);
        if (p.ia != iatom && p.ib != iatom)
            continue;
        // iatom carries this dipole: every charge that sees it.
        for (int i = 0; i < natom; ++i) {
            // iatom itself is also rejected as the charge, being one of the dipole's two atoms.
            if (atom->get_charge(i) == 0.0 || bonded_or_same(i, p.ia) || bonded_or_same(i, p.ib))
                continue;
            interaction(i, k);
        }
    }
}
