#pragma once
// Hydrogens and TKF lone pairs: adding them where the atoms' TKF types call for
// them, removing them again, and the placement geometry of each new atom. The
// same class holds the orientation routines that turn the whole structure so
// that a point lies on the x axis or in the xy plane (used by epimerisation).
//
// Random directions come from the process's one pseudo-random sequence
// (std::rand); nothing here seeds it, so tests that need repeatable results
// seed it themselves.

#include <Eigen/Core>

class Atom;
class ForceField;

class AddHydrogen {
public:
    using Vec3 = Eigen::Vector3d;

    AddHydrogen(Atom* a, ForceField* f) : atom(a), ffield(f) {}
    ~AddHydrogen() = default;

    // Adds the missing hydrogens, then under TKF the lone pairs.
    void nhadd();
    // mode 0: plain hydrogens (TKF 5) and lone pairs; 1: lone pairs only.
    // Compacts the store and rebuilds its bond lists.
    void hdelete(int mode);

    // Position of one new atom bound to `it` at `length` Angstrom, from the
    // atom's present neighbours and the geometry code `val` (2 linear,
    // 3 trigonal, 4 tetrahedral, 5 trigonal-bipyramidal, 6 octahedral).
    // A code outside 2 to 6 places as tetrahedral. Returns the atom's own
    // position when no free position exists (four neighbours of a tetrahedral
    // atom, six of any): the caller then adds nothing.
    Vec3 get_bond(int it, int val, double length);

    // Reference frame in the four slots just past the last atom.
    void getvec();
    void revec();
    bool xaxis(double x, double y, double z);
    bool xyplan(double x, double y, double z);

    Atom* atom;
    ForceField* ffield;

private:
    Vec3 random_unit();
    // A random unit vector at 45 to 135 degrees to b.
    Vec3 random_across(const Vec3& b);
};
