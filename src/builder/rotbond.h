#pragma once
// Turning one dihedral about its central bond, and mirroring the structure
// through a coordinate plane.

class Atom;

namespace rotbond {

// Whether ib is reached from ia over bonds other than the ia-ib bond (the
// bond lies in a ring; turning it would move part of the ring).
bool bond_in_ring(const Atom& atom, int ia, int ib);
// Whether the four atoms are distinct atoms of the store and ia2-ia3 is a bond.
bool valid_dihedral(const Atom& atom, int ia1, int ia2, int ia3, int ia4);
// Sets the dihedral ia1-ia2-ia3-ia4 to `angle` degrees by turning ia2's
// side; false (and nothing moved) when the atoms are not a valid dihedral of
// the store or the central bond lies in a ring.
bool set_dihedral(Atom& atom, int ia1, int ia2, int ia3, int ia4, double angle);

// Negates every atom's x (axis 0), y (1) or z (2) coordinate.
void mirror(Atom& atom, int axis);

}  // namespace rotbond
