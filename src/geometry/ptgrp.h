#pragma once
// Point group, rotational symmetry number, chirality, shape and principal
// moments of inertia of a structure.
//
// The constructor centres the structure in the store (unweighted centroid at
// the origin) and names the point group of its coordinates. ptgrp names the
// group of any coordinate set of the same atoms (the normal-mode analysis
// hands it displaced structures); findh and findi test one mirror plane or
// the centre of inversion. Every element is looked for through the origin of
// the coordinates given: inside ptgrp, the centre of mass.
//
// Shape codes: 1 linear, 2 asymmetric top, 3 prolate symmetric top, 4 oblate
// symmetric top, 5 spherical top, 6 planar. Moments in 10^-39 g cm^2,
// ascending.

#include <array>
#include <string>
#include <vector>

class Atom;

using CoordSet = std::vector<std::array<double, 3>>;

class Ptgrp {
public:
    Ptgrp(Atom* atom, double* Ix, double* Iy, double* Iz, std::string& group);
    ~Ptgrp();

    // The group of `a` (one row per atom of the structure, x y z in A).
    // numsym is written only where a name is decided.
    void ptgrp(std::string& ngrp, CoordSet a, int* ishape, int* numsym, bool* chiral);
    // Mirror in the plane through the origin perpendicular to axis nset
    // (1 x, 2 y, 3 z); `b` is a work set.
    bool findh(CoordSet a, CoordSet b, int nset);
    // Inversion through the origin.
    bool findi(CoordSet a, CoordSet b);

    // The masses the tests compare (from the store at construction); the
    // normal-mode analysis hands over the weights it uses.
    void set_masses(const std::vector<double>& m) { mass = m; }
    int get_natom() const { return natom; }
    // The results of the constructor's search.
    int get_shape() const { return shape0; }
    int get_numsym() const { return numsym0; }
    bool get_chiral() const { return chiral0; }

private:
    Atom* atom;
    int natom = 0;
    double Ix = 0.0, Iy = 0.0, Iz = 0.0;
    std::vector<double> mass;
    int shape0 = 0, numsym0 = 0;
    bool chiral0 = false;

    // A symmetry operation: a rotation by 2 pi / order about the unit axis,
    // a mirror with the axis as its normal, the rotation followed by that
    // mirror (improper), or the inversion.
    struct Op {
        enum Kind { Rotation, Mirror, Improper, Inversion } kind;
        std::array<double, 3> axis;
        int order;
    };
    struct Elements {
        std::vector<Op> axes;     // each axis once, with its highest order
        std::vector<Op> mirrors;  // each plane once
        bool inversion = false;
    };
    // Per atom its class (atoms of one mass at one distance from the centre,
    // the only atoms an operation can exchange), and the classes' atoms.
    std::vector<int> cls;
    std::vector<std::vector<int>> members;

    void secmom(CoordSet& a, double* xi, double* yi, double* zi, int* ishape);
    bool tcomp(const CoordSet& a, const CoordSet& b) const;
    static void reflect(const CoordSet& a, CoordSet& b, int iaxis);
    static void sym_invert(const CoordSet& a, CoordSet& b);
    static std::array<double, 3> apply(const Op& op, const std::array<double, 3>& p);
    void classes(const CoordSet& a);
    // True when every atom's image lies within tol of a like atom; `partner`
    // then holds each atom's nearest one.
    bool maps(const CoordSet& a, const Op& op, double tol, std::vector<int>* partner) const;
    // The loose test, the fit of the element to the atoms it pairs, and the
    // test at the working tolerance.
    bool holds(const CoordSet& a, Op& op) const;
    void find_elements(const CoordSet& a, Elements& el);
};
