// Bond rotation and mirror images.

#include "builder/rotbond.h"

#include "model/atom.h"

#include <vector>

namespace rotbond {

// Walks the bonds from ia with a stack and reports true when ib turns up by another route than the
// direct step. In a chain 0-1-2 asked about 1-2 only atom 0 is found, so the answer is false; in a
// triangle the walk goes 1, 0, 2 and the answer is true. ia must be a valid index, since it is
// used unchecked.
bool bond_in_ring(const Atom& atom, int ia, int ib)
{
    const int n = atom.get_natom();
    std::vector<char> seen(static_cast<size_t>(n), 0);
    std::vector<int> todo = {ia};
    seen[static_cast<size_t>(ia)] = 1;
    while (!todo.empty()) {
        const int a = todo.back();
        todo.pop_back();
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int k = atom.get_iat(a, j);
            if (k < 0 || k >= n)
                continue;
            if (a == ia && k == ib)
                continue;  // the bond itself
            if (k == ib)
                return true;
            if (!seen[static_cast<size_t>(k)]) {
                seen[static_cast<size_t>(k)] = 1;
                todo.push_back(k);
            }
        }
    }
    return false;
}

bool valid_dihedral(const Atom& atom, int ia1, int ia2, int ia3, int ia4)
{
    const int n = atom.get_natom();
    const int ids[4] = {ia1, ia2, ia3, ia4};
    for (int i = 0; i < 4; ++i) {
        // The range test comes first because the atomic number may be looked up only for an index
        // inside the store.
        if (ids[i] < 0 || ids[i] >= n || atom.get_atomnum(ids[i]) == 0)
            return false;
        for (int j = 0; j < i; ++j)
            if (ids[i] == ids[j])
                return false;
    }
    return atom.is_bond(ia2, ia3) != 0;
}

bool set_dihedral(Atom& atom, int ia1, int ia2, int ia3, int ia4, double angle)
{
    // valid_dihedral has to run first: bond_in_ring marks ia2 in an array without checking it.
    if (!valid_dihedral(atom, ia1, ia2, ia3, ia4) || bond_in_ring(atom, ia2, ia3))
        return false;
    atom.rotb(ia1, ia2, ia3, ia4, angle);
    return true;
}

void mirror(Atom& atom, int axis)
{
    // Negating one coordinate reverses the handedness of the structure. An axis other than 0 or 1
    // negates z.
    for (int i = 0; i < atom.get_natom(); ++i) {
        if (axis == 0)
            atom.set_x(i, -atom.get_x(i));
        else if (axis == 1)
            atom.set_y(i, -atom.get_y(i));
        else
            atom.set_z(i, -atom.get_z(i));
    }
}

}  // namespace rotbond
