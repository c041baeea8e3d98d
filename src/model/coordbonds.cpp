#include "model/coordbonds.h"

#include <cstddef>
using std::size_t;

CoordBonds::CoordBonds(Atom* owner) : atom(owner) {}

void CoordBonds::init()
{
    atom1.clear();
    atom2.clear();
}

void CoordBonds::make_new_coord_bond(int ia, int ib)
{
    atom1.push_back(ia);
    atom2.push_back(ib);
}

void CoordBonds::get_coord_bond(int k, int& ia, int& ib) const
{
    if (k < 0 || k >= get_ncoord()) {
        ia = -1;
        ib = -1;
        return;
    }
    ia = atom1[k];
    ib = atom2[k];
}

bool CoordBonds::has_coord_bond(int ia) const
{
    for (size_t k = 0; k < atom1.size(); ++k)
        if (atom1[k] == ia || atom2[k] == ia)
            return true;
    return false;
}

bool CoordBonds::is_coord_pair(int ia, int ib) const
{
    for (size_t k = 0; k < atom1.size(); ++k)
        if ((atom1[k] == ia && atom2[k] == ib) || (atom1[k] == ib && atom2[k] == ia))
            return true;
    return false;
}

void CoordBonds::remove_coord_bond(int ia, int ib)
{
    for (size_t k = atom1.size(); k-- > 0;) {
        if ((atom1[k] == ia && atom2[k] == ib) || (atom1[k] == ib && atom2[k] == ia)) {
            atom1.erase(atom1.begin() + static_cast<long>(k));
            atom2.erase(atom2.begin() + static_cast<long>(k));
        }
    }
}
