// The random moves of the Monte Carlo search and the checks a trial structure
// must pass: stereocentres, double bonds, 1,5 carbon contacts, close contacts.

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "model/atom.h"
#include "perception/rings.h"
#include "terms/torsions.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace {

// The first neighbour of ia other than `not_this` that is not joined by a
// coordinate bond; -1 when there is none.
int outer_neighbour(const Atom* atom, int ia, int not_this)
{
    // A negative slot is skipped and not taken as the end of the list, so a neighbour stored after
    // a gap is still found.
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = atom->get_iat(ia, s);
        if (j >= 0 && j != not_this && atom->get_bo(ia, s) != 9)
            return j;
    }
    return -1;
}

// Atoms of type 20 count as hydrogens here. An empty slot (negative index) gives false, so callers
// can add the result straight into a count.
bool h_or_lp(const Atom* atom, int i)
{
    return i >= 0 && (atom->get_atomnum(i) == 1 || atom->get_tkf_type(i) == 20);
}

}  // namespace

// Changes the coordinates in place without judging the result; montc saves the old coordinates
// first and runs check_structure afterwards. Rotatable bonds are turned first, then corners of the
// ring are flipped.
void Ctkf::mvbond()
{
    const int nb = static_cast<int>(bond_data.size());
    double p = 0.6;
    // With few bonds every one is tried, otherwise a round could easily change nothing; 5 to 9
    // bonds use 0.8 and larger sets 0.6.
    if (nb <= 4)
        p = 1.0;
    else if (nb <= 9)
        p = 0.8;
    // After a long run of rejected trials fewer bonds are turned at once, whatever the size of the
    // molecule, since smaller changes are more likely to pass the checks.
    if (const_fail > 1000)
        p = 0.5;
    for (const TRIPLE& b : bond_data) {
        if (!(rnd() < p))
            continue;
        // The third member of the triple is the angular step in degrees. A step of 0 gives m = 0
        // and so an angle of 0, which leaves the bond as it is.
        const int res = b.ic;
        const int m = res != 0 ? 360 / res : 0;
        const double r2 = rnd();
        // Picks a whole number of steps. With a step of 60, m is 6; a draw of 0.55 gives k = 3 and
        // a turn of 180 degrees. A k of 0 is possible, so a chosen bond may still stay put.
        const int k = static_cast<int>(((r2 * 10.0) * m) / 10.0);
        double angle = static_cast<double>(res) * k;
        const int a = outer_neighbour(atom, b.ia, b.ib);
        const int d = outer_neighbour(atom, b.ib, b.ia);
        if (rnd() > 0.5)
            angle = -angle;
        // rotb gets the current dihedral plus the turn, so the move is relative to the present
        // geometry. Both outer atoms are needed to define that dihedral.
        if (angle != 0.0 && a >= 0 && d >= 0)
            atom->rotb(a, b.ia, b.ib, d, atom->dihdrl(a, b.ia, b.ib, d) + angle);
    }
    if (ring_atoms.empty())
        return;
    const auto& corners = ring_bond_data[0];
    const int s = static_cast<int>(corners.size());
    // One try is made for every three corners, so six corners give two tries. Corners are drawn
    // with replacement and the same one can come up twice.
    for (int t = 0; t < s / 3; ++t) {
        int j = static_cast<int>(s * rnd());
        // Keeps the index inside the list should the draw round up to s.
        j = std::min(j, s - 1);
        const QUAD q = corners[j];
        // The projection onto z = 0 below takes the plane of ib, id and ia to be the xy plane, so
        // the coordinates are read after this call.
        atom->orientxy(q.ib, q.id, q.ia);
        const Atom::Vec3 pb = atom->get_coord(q.ib), pd = atom->get_coord(q.id);
        const Atom::Vec3 pc = atom->get_coord(q.ic), pa = atom->get_coord(q.ia);
        const Atom::Vec3 mid = 0.5 * (pb + pd);
        Atom::Vec3 u = pc - mid;
        Atom::Vec3 v = Atom::Vec3(pc.x(), pc.y(), 0.0) - mid;
        // A zero vector has no direction, so no angle can be formed; the try is used up without a
        // move.
        if (u.norm() == 0.0 || v.norm() == 0.0)
            continue;
        u.normalize();
        v.normalize();
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN.
        const double c = std::clamp(u.dot(v), -1.0, 1.0);
        const double theta = std::acos(c) * 57.29577951308;
        // theta is how far the corner ic stands out of the plane, seen from the midpoint of ib and
        // id. Turning it by twice that angle puts it on the other side: 50 degrees out becomes a
        // turn of -100. A corner within 15 degrees of the plane is left alone, as its flip would
        // change little.
        if (std::fabs(theta) > 15.0)
            atom->corner_flap(pa, pb, mid, pc, q.ib, q.ic, q.id, -2.0 * theta);
    }
}

// Displaces atoms at random in Cartesian space, in place; as with mvbond, montc can undo the move
// from its saved coordinates.
void Ctkf::mvatom()
{
    const int n = atom->get_natom();
    int h = 0;
    for (int i = 0; i < n; ++i)
        if (atom->get_atomnum(i) != 1 && atom->get_tkf_type(i) != 20)
            ++h;
    // In a small molecule each eligible atom is moved. In a larger one half of them are on
    // average, and nine in ten once more than 1000 trials in a row have failed.
    double p = h <= 6 ? 1.0 : 0.5;
    if (const_fail > 1000)
        p = 0.9;
    double s = 0.7;
    // The step grows as new conformers become rare: 5 found in 40 minimisations is a rate of 0.125
    // and gives 2.0. Without any minimisation there is no rate, and the division must be avoided.
    if (neminim > 0) {
        const double rate = static_cast<double>(nfound) / neminim;
        if (rate < 0.1)
            s = 3.0;
        else if (rate < 0.3)
            s = 2.0;
        else if (rate < 0.4)
            s = 1.5;
    }
    for (int i = 0; i < n; ++i) {
        // Hydrogens and type 20 atoms get no move of their own; they follow the atom they are
        // attached to. Atoms flagged PI are not displaced by themselves.
        if (!atom->get_use(i) || atom->get_atomnum(i) <= 1 || atom->get_tkf_type(i) == 20 ||
            (atom->get_flags(i) & atomflag::PI))
            continue;
        if (!(rnd() <= p))
            continue;
        double disp[3];
        for (double& dk : disp) {
            // The sign carries over to the next component and the next atom, but only the size of
            // s matters since every component draws its sign again.
            if (rnd() > 0.5)
                s = -s;
            double r2 = rnd();
            // The lower limit keeps each component between half of s and the whole of it in size,
            // 0.35 to 0.7 for s = 0.7, so a chosen atom moves noticeably.
            if (r2 < 0.5)
                r2 = 0.5;
            dk = s * r2;
        }
        auto shift = [&](int k) {
            atom->set_x(k, atom->get_x(k) + disp[0]);
            atom->set_y(k, atom->get_y(k) + disp[1]);
            atom->set_z(k, atom->get_z(k) + disp[2]);
        };
        shift(i);
        // Neighbours with a single attachment take the same shift, which keeps their bond to atom
        // i intact. One that is not hydrogen may also be displaced on its own turn.
        for (int sl = 0; sl < MAXNEIGHBOURS; ++sl) {
            const int j = atom->get_iat(i, sl);
            if (j >= 0 && atom->count_attachments(j) == 1)
                shift(j);
        }
    }
}

// Returns 1 when the trial may be minimised. Each check compares with the reference stored by its
// mode 0 call, so those calls must come first; the pairwise contact test needs no reference and
// runs last.
int Ctkf::check_structure()
{
    if (check_epimer && !lepimer(1))
        return 0;
    if (check_bstereo && !bstereo(1))
        return 0;
    if (!check_bad15(1))
        return 0;
    return close_contact(1);
}

int Ctkf::close_contact(int)
{
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // The sum of the coordinate differences avoids a square root and is never below the
            // true distance. Offsets of 0.3, 0.2 and 0.2 give 0.7 and pass, though the atoms are
            // about 0.41 apart.
            const double d = std::fabs(atom->get_x(i) - atom->get_x(j)) +
                             std::fabs(atom->get_y(i) - atom->get_y(j)) +
                             std::fabs(atom->get_z(i) - atom->get_z(j));
            if (d < 0.6)
                return 0;
        }
    return 1;
}

// Mode 0 lists the 1,5 carbon pairs and counts those already too close; mode -1 passes everything;
// any other mode rejects a structure with more close pairs than that count. Without torsions the
// list stays empty and every structure passes.
int Ctkf::check_bad15(int mode)
{
    if (mode == -1)
        return 1;
    if (mode == 0) {
        k15.clear();
        nbad15 = 0;
        Torsions* tor = compute ? compute->get_torsions() : nullptr;
        if (!tor)
            return 1;
        auto add = [&](int p, int q) {
            const std::pair<int, int> pr{std::min(p, q), std::max(p, q)};
            // The same pair can be reached through several torsions and from both ends. Storing it
            // sorted and once keeps the later count comparable with nbad15.
            if (std::find(k15.begin(), k15.end(), pr) != k15.end())
                return;
            k15.push_back(pr);
            if (atom->distjm(pr.first, pr.second) < bad15_cutoff)
                ++nbad15;
        };
        for (int t = 0; t < tor->get_ntor(); ++t) {
            const QUAD q = tor->get_i14(t);
            // A torsion ia-ib-ic-id spans 1,4; a further neighbour of id makes a 1,5 pair with ia,
            // and the second half does the same from the other end.
            if (atom->get_atomnum(q.ia) == 6)
                for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                    const int e = atom->get_iat(q.id, s);
                    if (e >= 0 && e != q.ic && atom->get_atomnum(e) == 6)
                        add(q.ia, e);
                }
            if (atom->get_atomnum(q.id) == 6)
                for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                    const int e = atom->get_iat(q.ia, s);
                    if (e >= 0 && e != q.ib && atom->get_atomnum(e) == 6)
                        add(q.id, e);
                }
        }
        return 1;
    }
    int count = 0;
    // Close pairs present in the reference are tolerated in number, not by identity: with nbad15 =
    // 1 the second close pair rejects the structure, whichever pairs they are.
    for (const auto& pr : k15)
        if (atom->distjm(pr.first, pr.second) < bad15_cutoff && ++count > nbad15)
            return 0;
    return 1;
}

// Mode 0 records the configuration of every double bond that can have two; other modes return 0 as
// soon as one of them differs.
int Ctkf::bstereo(int mode)
{
    auto config = [&](const PENT& e) {
        const double d = atom->dihdrl(e.ia, e.ib, e.ic, e.id);
        return (d > 90.0 || d < -90.0) ? 2 : 1;
    };
    if (mode == 0) {
        atom->generate_bonds();
        ibstereo.clear();
        for (int k = 0; k < atom->get_nbond(); ++k) {
            const BondList b = atom->get_bond(k);
            if (b.ibo != 2 || (atom->rings && atom->rings->is_ring62(b.ia1, b.ia2)))
                continue;
            bool listed = false;
            // A bond in the rotatable list is meant to turn, so its configuration must not be held
            // fixed.
            for (const TRIPLE& t : bond_data)
                if ((t.ia == b.ia1 && t.ib == b.ia2) || (t.ia == b.ia2 && t.ib == b.ia1))
                    listed = true;
            if (listed)
                continue;
            const int na = atom->count_attachments(b.ia1), nb = atom->count_attachments(b.ia2);
            if (na <= 1 || nb <= 1)
                continue;
            int ha = 0, hb = 0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                ha += h_or_lp(atom, atom->get_iat(b.ia1, s));
                hb += h_or_lp(atom, atom->get_iat(b.ia2, s));
            }
            // An end with two hydrogens looks the same after a half turn and has no configuration
            // to keep.
            if (ha > 1 || hb > 1)
                continue;
            int a = -1, d = -1;
            for (int s = 0; s < na && a < 0; ++s) {
                const int j = atom->get_iat(b.ia1, s);
                if (j >= 0 && j != b.ia2)
                    a = j;
            }
            for (int s = 0; s < nb && d < 0; ++s) {
                const int j = atom->get_iat(b.ia2, s);
                if (j >= 0 && j != b.ia1)
                    d = j;
            }
            if (a < 0 || d < 0) {
                continue;
            }
            PENT e{a, b.ia1, b.ia2, d, 0};
            // The fifth member of the entry holds the reference configuration, 1 for a dihedral
            // within 90 degrees of zero and 2 beyond.
            e.ie = config(e);
            ibstereo.push_back(e);
        }
        return 1;
    }
    for (const PENT& e : ibstereo)
        if (config(e) != e.ie)
            return 0;
    return 1;
}

// The result has a meaning only in the comparing mode, where 1 says that all centres are
// unchanged. Recording with mode 0 returns 0 even on success.
int Ctkf::lepimer(int mode)
{
    if (mode == -1)
        return 0;
    const int n = atom->get_natom();
    auto g = [&](int i, int s) { return atom->get_iat(i, s); };
    if (mode == 0) {
        iest.assign(n, 0);
        three_coord.clear();
        metal_coord.clear();
        static const int centres[] = {5, 6, 7, 13, 14, 15, 16, 31, 32, 33, 34};
        for (int i = 0; i < n; ++i) {
            const int na = atom->count_attachments(i);
            const int z = atom->get_atomnum(i);
            const bool centre = std::find(std::begin(centres), std::end(centres), z) !=
                                std::end(centres);
            if (na == 4 && centre) {
                int nh = 0;
                bool empty = false;
                for (int s = 0; s < 4; ++s) {
                    if (g(i, s) < 0)
                        empty = true;
                    else
                        nh += h_or_lp(atom, g(i, s));
                }
                // Two hydrogens on a centre make it no stereocentre, and an empty slot would leave
                // the dihedral undefined.
                if (nh > 1 || empty)
                    continue;
                // Inverting the centre reverses the sign of the dihedral through its four
                // neighbours in slot order. The value is cut to whole degrees, so 5.9 becomes 5
                // and the centre is left out as too flat to judge.
                const int t = static_cast<int>(atom->dihdrl(g(i, 0), g(i, 1), g(i, 2), g(i, 3)));
                iest[i] = t > 5 ? 1 : (t < -5 ? -1 : 0);
            } else if (na == 4 && atom->get_tkf_type(i) > 300 &&
                       (atom->get_flags(i) & 32) && (atom->get_flags(i) & 128)) {
                auto ang = [&](int p, int q) { return atom->angljm(g(i, p), i, g(i, q)); };
                // Looks for two opposite pairs of neighbours and stores them as (ib, ic) and (id,
                // ie), which is the order the comparison below relies on.
                if (ang(0, 1) >= 160 && ang(2, 3) >= 160)
                    metal_coord.push_back({i, g(i, 0), g(i, 1), g(i, 2), g(i, 3)});
                else if (ang(0, 2) >= 160 && ang(1, 3) >= 160)
                    metal_coord.push_back({i, g(i, 0), g(i, 2), g(i, 1), g(i, 3)});
                else if (ang(0, 3) > 160 && ang(1, 2) > 160)
                    metal_coord.push_back({i, g(i, 0), g(i, 3), g(i, 1), g(i, 2)});
            } else if (na == 3 && z > 10) {
                int nh = 0;
                for (int s = 0; s < 3; ++s)
                    nh += h_or_lp(atom, g(i, s));
                if (nh > 1 || g(i, 0) < 0 || g(i, 1) < 0 || g(i, 2) < 0)
                    continue;
                const int side = orientxy(i, g(i, 0), g(i, 1), g(i, 2));
                if (side != 0)
                    three_coord.push_back({i, g(i, 0), g(i, 1), g(i, 2), side});
            }
        }
        return 0;
    }
    for (int i = 0; i < n && i < static_cast<int>(iest.size()); ++i) {
        if (iest[i] == 0)
            continue;
        const int t = static_cast<int>(atom->dihdrl(g(i, 0), g(i, 1), g(i, 2), g(i, 3)));
        // A dihedral cut to 0 counts as negative here, so a centre recorded as positive fails once
        // it is flat.
        if ((t > 0 ? 1 : -1) != iest[i])
            return 0;
    }
    for (const PENTAD& e : three_coord)
        if (orientxy(e.ia, e.ib, e.ic, e.id) != e.ie)
            return 0;
    for (const PENTAD& e : metal_coord)
        if (atom->angljm(e.ib, e.ia, e.ic) < 160 || atom->angljm(e.id, e.ia, e.ie) < 160)
            return 0;
    return 1;
}

// Tells on which side of the plane through p1, p2 and p3 the centre lies. Swapping two of the
// neighbours turns the normal round, so a result can be compared only with one made in the same
// neighbour order. Neighbours on one line, or a centre within 0.001 of the plane, give 0.
int Ctkf::orientxy(int centre, int p1, int p2, int p3) const
{
    const Atom::Vec3 o = atom->get_coord(p1);
    const Atom::Vec3 a = atom->get_coord(p2) - o;
    const Atom::Vec3 b = atom->get_coord(p3) - o;
    Atom::Vec3 nrm = a.cross(b);
    if (nrm.norm() == 0.0)
        return 0;
    nrm.normalize();
    const double z = (atom->get_coord(centre) - o).dot(nrm);
    if (std::fabs(z) < 0.001)
        return 0;
    return z > 0.1 ? 1 : -1;
}
