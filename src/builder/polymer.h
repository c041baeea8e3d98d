#pragma once
// Growing a chain from monomer files: each copy is read, laid along the
// chain's end bond, bonded to the end atom, its leaving atoms deleted, the
// joint dihedral and the torsions inside the unit set, and the hydrogens of
// the two join atoms rebuilt.

#include <QString>

#include <string>

class Atom;
class Progress;

namespace polymer {

// Adds `ncopies` copies of the monomer in `file` to the end of the chain in
// the store, with joint dihedral `angle` (degrees). `startsChain`: a store
// without a tagged chain is started with a first unit (Add Monomer1);
// otherwise an empty store gets one unread copy and a store without tags is
// refused (Add Monomer2 and 3, which also clear bond entries of order 0).
// A press that cannot finish, or that the progress object stops, leaves the
// store as it was and gives the reason ("Polymer Builder" message text).
bool add_monomer(Atom& atom, const std::string& file, bool startsChain, int ncopies, double angle,
                 Progress* progress, QString* message);

// Joins the copy whose start atom is `s` (leaving atom `sr`, dihedral atom
// `sa`) to the chain's end atom `e` (leaving atom `er`, dihedral atom `ea`)
// and sets the dihedral ea-e-s-sa to `angle`, and to `angle` too every
// torsion along e, the copy's heavy-atom path from s to its end atom and that
// atom's leaving atom (single non-ring bonds only). The new bond gets the sum
// of the two atoms' covalent radii as its length. Only the hydrogens of e and
// s are rebuilt.
void connect_poly(Atom& atom, int e, int s, int er, int sr, int ea, int sa, double angle);

}  // namespace polymer
