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

    struct Shells {
        // Per atom: mass, coordinate along the axis, distance from the axis.
        std::vector<std::array<double, 3>> rec;
        std::vector<int> nset;  // 0: on the axis or in no shell
        int numset = 0;
    };

    void secmom(CoordSet& a, double* xi, double* yi, double* zi, int* ishape);
    bool tcomp(const CoordSet& a, const CoordSet& b) const;
    static void tform(const double t[3][3], const CoordSet& a, CoordSet& b, int num);
    static void rotates(const CoordSet& a, CoordSet& b, int iaxis, double theta);
    static void reflect(const CoordSet& a, CoordSet& b, int iaxis);
    static void sym_invert(const CoordSet& a, CoordSet& b);
    static void orients(CoordSet& a, CoordSet& b, const std::array<double, 3>& p1,
                        const std::array<double, 3>& p2, int nset, int num);
    void circset(const CoordSet& a, Shells& s) const;
    bool findcn(CoordSet& a, CoordSet& b, int* maxcn);
    bool findsn(const CoordSet& a, CoordSet& b, CoordSet& c, int maxcn);
    bool findc2(CoordSet& a, CoordSet& b);
    bool findv(CoordSet& a, CoordSet& b);
    static bool triang(const CoordSet& a, int i, int j, int k, double* alpha, double* beta,
                       double* gamma, double* dij, double* dik, double* djk);
    bool axis_check(const CoordSet& a, const std::array<double, 3>& center, int n) const;
    bool tstc3(const CoordSet& a, int i, int j, int k, std::array<double, 3>& center) const;
    bool tstc4(const CoordSet& a, int i, int j, int k, std::array<double, 3>& center) const;
    bool tstc5(const CoordSet& a, int i, int j, int k, std::array<double, 3>& center) const;
    int sphere(CoordSet& a, CoordSet& b);
};
