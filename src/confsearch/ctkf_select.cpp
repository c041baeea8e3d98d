// The bond and ring finders of the search dialogs.

#include "confsearch/ctkf_select.h"

#include "model/atom.h"
#include "perception/rings.h"

#include <algorithm>

namespace ctkfselect {

// Works out from the atom store's bonds and ring list which bonds can turn and which rings can be
// searched, then gives a ring its starting values and torsions. Both finders rebuild the ring list
// before reading it and return an empty list when the atom store or its rings are null.
// in_one_ring makes neither check nor rebuild, so its caller must have done both. It tests
// membership, not bonding, so two atoms across a ring also count.
bool in_one_ring(Atom* atom, int ia, int ib)
{
    Rings* r = atom->rings;
    for (int k = 0; k < r->get_nrings(); ++k) {
        bool a = false, b = false;
        for (int j = 0; j < r->get_ring_size(k); ++j) {
            a = a || r->get_ring_atoms(k, j) == ia;
            b = b || r->get_ring_atoms(k, j) == ib;
        }
        if (a && b)
            return true;
    }
    return false;
}

std::vector<TRIPLE> find_bonds(Atom* atom, bool amides, bool alkenes)
{
    std::vector<TRIPLE> out;
    if (!atom || !atom->rings)
        return out;
    atom->rings->find_large_rings();
    const int maxorder = alkenes ? 2 : 1;
    // The element of the centre is not checked, so an NH3+ end counts too, while a CF3 group has
    // no hydrogens and does not.
    auto methyl_like = [atom](int a) {
        if (atom->count_attachments(a) != 4)
            return false;
        int h = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(a, s);
            if (j >= 0 && atom->get_atomnum(j) == 1)
                ++h;
        }
        return h == 3;
    };
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->count_attachments(i) <= 1)
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int n = atom->get_iat(i, s);
            if (n < 0 || atom->get_bo(i, s) > maxorder || atom->count_attachments(n) <= 1)
                continue;
            const int ia = std::min(i, n), ib = std::max(i, n);
            if (atom->get_atomnum(ia) < 3 || atom->get_atomnum(ib) < 3)
                continue;
            // The outer loop meets a bond from both ends. Sorting the pair makes 7-4 and 4-7 the
            // same entry, so the second is dropped here.
            if (std::any_of(out.begin(), out.end(),
                            [&](const TRIPLE& t) { return t.ia == ia && t.ib == ib; }))
                continue;
            // A bond joining two separate rings, as in biphenyl, passes this ring test because no
            // single ring holds both ends.
            if (in_one_ring(atom, ia, ib) || methyl_like(ia) || methyl_like(ib))
                continue;
            const int ta = atom->get_tkf_type(ia), tb = atom->get_tkf_type(ib);
            if (!amides && ((ta == 3 && tb == 9) || (ta == 9 && tb == 3)))
                continue;
            out.push_back({ia, ib, 60});
        }
    }
    return out;
}

std::vector<std::vector<int>> find_searchable_rings(Atom* atom)
{
    std::vector<std::vector<int>> out;
    if (!atom || !atom->rings)
        return out;
    Rings* r = atom->rings;
    r->find_large_rings();
    const int n = atom->get_natom();
    std::vector<bool> branch(n, false);
    for (int i = 0; i < n; ++i) {
        // A branch atom has more than two neighbours that are themselves in some ring. A fusion
        // atom qualifies; a ring atom carrying only a methyl group does not.
        if (!r->isRing(i) || atom->count_heavy_attach(i) <= 2)
            continue;
        int inring = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j >= 0 && r->isRing(j))
                ++inring;
        }
        branch[i] = inring > 2;
    }
    for (int k = 0; k < r->get_nrings(); ++k) {
        const int size = r->get_ring_size(k);
        if (size <= 5)
            continue;
        std::vector<int> ring;
        int nbranch = 0, naromatic = 0;
        for (int j = 0; j < size; ++j) {
            const int a = r->get_ring_atoms(k, j);
            ring.push_back(a);
            nbranch += branch[a];
            naromatic += (atom->get_flags(a) & atomflag::AROMATIC) != 0;
        }
        // The saturated ring of tetralin has two aromatic atoms and two branch atoms, so it is
        // kept; benzene is dropped here.
        if (size == 6 && naromatic > 2)
            continue;
        if (nbranch <= 2)
            out.push_back(ring);
    }
    return out;
}

// Up to 10 atoms the lower limit of 1.5 holds; 12 atoms give 2.0, and from 44 atoms on the result
// stays at 10.0.
double closure_distance(int n)
{
    return std::clamp((n - 4) * 0.25, 1.5, 10.0);
}

int ring_resolution(int n)
{
    return n > 8 ? 60 : 30;
}

// The first index wraps round, so six atoms give four torsions, starting with a5-a0-a1-a2 and
// ending with a2-a3-a4-a5. Fewer than three atoms give none.
std::vector<QUAD> ring_torsions(const std::vector<int>& a)
{
    std::vector<QUAD> t;
    const int m = static_cast<int>(a.size());
    for (int j = 0; j + 2 < m; ++j)
        t.push_back({a[(j - 1 + m) % m], a[j], a[j + 1], a[j + 2]});
    return t;
}

}  // namespace ctkfselect
