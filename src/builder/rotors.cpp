// Terminal groups turned clear after a join.

#include "builder/rotors.h"

#include "model/atom.h"

#include <algorithm>
#include <vector>

namespace {

// The nearest atom to any hydrogen of the group on `centre` (bonded to
// `anchor`) among the members other than the group and its anchor.
double group_clearance(const Atom& atom, int centre, int anchor,
                       const std::vector<int>& members)
{
    // This value is returned unchanged when the group has no hydrogen or no other member counts;
    // no trial angle can then beat the starting one.
    double best = 1e30;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int h = atom.get_iat(centre, s);
        if (h < 0 || h == anchor || atom.get_atomnum(h) != 1)
            continue;
        // Atoms bonded to the centre are left out because their distance to h does not change as
        // the group turns, and a short constant distance would hide the differences between
        // angles.
        for (int j : members)
            if (j != h && j != centre && j != anchor && !atom.is_bond(centre, j))
                best = std::min(best, atom.distjm(h, j));
    }
    return best;
}

}  // namespace

void turn_terminal_groups(Atom& atom, const std::function<bool(int)>& member,
                          const std::function<bool(int)>& keep)
{
    std::vector<int> members;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_atomnum(i) != 0 && member(i))
            members.push_back(i);
    for (int c : members) {
        const int z = atom.get_atomnum(c);
        if (z <= 1 || (keep && keep(c)))
            continue;
        int anchor = -1, heavy = 0, hydrogens = 0, h = -1;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = atom.get_iat(c, s);
            if (m < 0)
                continue;
            if (atom.get_atomnum(m) == 1) {
                ++hydrogens;
                h = m;
            } else {
                ++heavy;
                anchor = m;
            }
        }
        // With exactly one non-hydrogen neighbour, `anchor` is unambiguous and the group can turn
        // about that bond alone.
        if (heavy != 1 || h < 0)
            continue;
        const bool tetrahedralAnchor = atom.count_attachments(anchor) == 4;
        const bool methyl = z == 6 && hydrogens == 3;
        // A nitrogen qualifies with two or more hydrogens, so both NH2 and NH3 groups are turned.
        const bool polar = (z == 8 && hydrogens == 1) || (z == 7 && hydrogens >= 2);
        if (!methyl && !(polar && tetrahedralAnchor))
            continue;
        int ref = -1;
        for (int s = 0; s < MAXNEIGHBOURS && ref < 0; ++s) {
            const int m = atom.get_iat(anchor, s);
            if (m >= 0 && m != c && atom.get_atomnum(m) != 0)
                ref = m;
        }
        if (ref < 0)
            continue;
        // A dihedral has the same value read from either end, so this angle can be handed to rotb
        // with the atoms in reverse order.
        double bestAngle = atom.dihdrl(h, c, anchor, ref);
        double bestGap = group_clearance(atom, c, anchor, members);
        for (int k = 0; k < 36; ++k) {
            const double t = -180.0 + 10.0 * k;
            atom.rotb(ref, anchor, c, h, t);
            const double gap = group_clearance(atom, c, anchor, members);
            // The small margin keeps the earlier angle on a tie, so rounding noise does not move a
            // group that gains nothing.
            if (gap > bestGap + 1e-9) {
                bestGap = gap;
                bestAngle = t;
            }
        }
        // The scan ends with the group at 170 degrees, so the best angle has to be set again.
        // Groups handled later measure against this new position.
        atom.rotb(ref, anchor, c, h, bestAngle);
    }
}
