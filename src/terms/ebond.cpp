// Bond stretching with the user's distance restraints, charged to one energy.

#include <cmath>

#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/termutil.h"

namespace {

// Charges bonds and distance restraints alike with one anharmonic stretching function, which gives
// the energy and its first two derivatives in the length. stretch_entries lines up the pairs for
// ebond and ebond3, ebond1 walks the same two sources itself, and ebond2 gathers the pairs of one
// atom for its second derivatives. The results add up in the shared deriv. ebond1 and ebond3 set
// estr to 0 first, while ebond adds to what it holds.
struct Stretch {
    double r, dt, e, de, d2e;
};

// de and d2e are the exact derivatives of e in r, so a change to the polynomial has to be made in
// all three. With bndunit 1, cbnd -2, qbnd 0, fc 2, l 1.5 and r 1.6, dt is 0.1 and e = 0.016, de =
// 0.28, d2e = 1.6.
Stretch stretch(const ForceField* f, double fc, double l, double r)
{
    Stretch s;
    s.r = r;
    s.dt = r - l;
    const double dt = s.dt;
    s.e = f->bndunit * fc * dt * dt * (1.0 + f->cbnd * dt + f->qbnd * dt * dt);
    s.de = 2.0 * f->bndunit * fc * dt * (1.0 + 1.5 * f->cbnd * dt + 2.0 * f->qbnd * dt * dt);
    s.d2e = 2.0 * f->bndunit * fc * (1.0 + 3.0 * f->cbnd * dt + 6.0 * f->qbnd * dt * dt);
    return s;
}

double distance(const Atom* atom, int i, int j)
{
    const double dx = atom->get_x(i) - atom->get_x(j);
    const double dy = atom->get_y(i) - atom->get_y(j);
    const double dz = atom->get_z(i) - atom->get_z(j);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Bonds come first, restraints after them, and *restraint receives the index where the restraints
// start: with 5 bonds kept it is 5. With counted set, a pair drops out only when neither of its
// atoms is in use.
std::vector<Bonds::StretchEntry> Bonds::stretch_entries(bool counted, std::size_t* restraint) const
{
    std::vector<StretchEntry> out;
    for (std::size_t k = 0; k < i12.size(); ++k) {
        const int i = i12[k].ia, j = i12[k].ib;
        if (!counted || atom->get_use(i) || atom->get_use(j))
            out.push_back({i, j, bk[k], bl[k]});
    }
    *restraint = out.size();
    if (fixed) {
        for (int m = 0; m < fixed->get_nfix_dist(); ++m) {
            int i = -1, j = -1;
            double d = 0.0, f = 0.0;
            fixed->get_fixed_distance(m, i, j, d, f);
            if (!counted || atom->get_use(i) || atom->get_use(j))
                out.push_back({i, j, f, d});
        }
    }
    return out;
}

void Bonds::ebond()
{
    std::size_t nr = 0;
    for (const StretchEntry& s : stretch_entries(true, &nr))
        deriv->estr += stretch(field, s.f, s.l, distance(atom, s.i, s.j)).e;
}

void Bonds::ebond3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\nBond Terms \n"
            << "        At1       At2          R       BLen    Bconst      Eb\n";
    deriv->estr = 0.0;
    std::size_t nr = 0;
    const std::vector<StretchEntry> entries = stretch_entries(true, &nr);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const StretchEntry& s = entries[n];
        const Stretch st = stretch(field, s.f, s.l, distance(atom, s.i, s.j));
        // The energy is summed whether or not the log could be opened; only the printing depends
        // on it.
        deriv->estr += st.e;
        if (log.ok())
            log << (n < nr ? "Bond: " : "Fix Dist: ") << terms::atom_field(atom, s.i) << " - "
                << terms::atom_field(atom, s.j) << " : " << terms::num8(st.r) << terms::num8(s.l)
                << terms::num8(s.f) << " = " << terms::num8(st.e) << "\n";
    }
}

void Bonds::ebond1()
{
    deriv->estr = 0.0;
    // The entries of stretch_entries(true, ...) in its order, without the copy.
    auto one = [this](int i, int j, double f, double l) {
        const double dx = atom->get_x(i) - atom->get_x(j);
        const double dy = atom->get_y(i) - atom->get_y(j);
        const double dz = atom->get_z(i) - atom->get_z(j);
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        const Stretch st = stretch(field, f, l, r);
        // The gradient needs de / r, so for a length under 0.001 it is taken as 0, while the
        // energy of the pair still counts.
        const double de = std::fabs(r) < 0.001 ? 0.0 : st.de / r;
        const double g[3] = {de * dx, de * dy, de * dz};
        for (int c = 0; c < 3; ++c) {
            deriv->deb[i][c] += g[c];
            deriv->deb[j][c] -= g[c];
        }
        deriv->estr += st.e;
    };
    for (std::size_t k = 0; k < i12.size(); ++k) {
        const int i = i12[k].ia, j = i12[k].ib;
        if (atom->get_use(i) || atom->get_use(j))
            one(i, j, bk[k], bl[k]);
    }
    if (fixed) {
        for (int m = 0; m < fixed->get_nfix_dist(); ++m) {
            int i = -1, j = -1;
            double d = 0.0, f = 0.0;
            fixed->get_fixed_distance(m, i, j, d, f);
            if (atom->get_use(i) || atom->get_use(j))
                one(i, j, f, d);
        }
    }
}

// Adds the second derivatives between atom i and itself and between i and each partner; the rows
// of the partners are left to calls for those atoms.
void Bonds::ebond2(int i)
{
    auto add_block = [this, i](int j, double f, double l) {
        const double d[3] = {atom->get_x(i) - atom->get_x(j), atom->get_y(i) - atom->get_y(j),
                             atom->get_z(i) - atom->get_z(j)};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double r = std::sqrt(r2);
        const Stretch st = stretch(field, f, l, r);
        double de = 0.0, t = 0.0;
        // This limit is on the squared length, so it acts below r of about 0.032. There de and t
        // stay 0 and the pair adds nothing.
        if (std::fabs(r2) >= 0.001) {
            de = st.de / r;
            t = (st.d2e - de) / r2;
        }
        Derivs::Rows* rows[3] = {&deriv->hessx, &deriv->hessy, &deriv->hessz};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                // The part along the bond has curvature d2e, the part across it de / r. The
                // partner's block is the negative of the own one, as only the difference of the
                // positions enters.
                const double m = t * d[a] * d[b] + (a == b ? de : 0.0);
                (*rows[a])[i][b] += m;
                (*rows[a])[j][b] -= m;
            }
    };
    for (std::size_t k = 0; k < i12.size(); ++k) {
        if (i12[k].ia == i)
            add_block(i12[k].ib, bk[k], bl[k]);
        else if (i12[k].ib == i)
            add_block(i12[k].ia, bk[k], bl[k]);
    }
    if (!fixed)
        return;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int n = atom->get_iat(i, s);
        if (n == -1 || atom->get_bo(i, s) == 9)
            continue;
        const int m = fixed->find_fixed_bond(i, n);
        if (m < 0)
            continue;
        int a = -1, b = -1;
        double d = 0.0, f = 0.0;
        fixed->get_fixed_distance(m, a, b, d, f);
        // The restraint may name its atoms in either order, so the partner is whichever of the two
        // is not i.
        add_block(a == i ? b : a, f, d);
    }
}
