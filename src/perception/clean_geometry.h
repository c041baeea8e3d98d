#pragma once
// Geometry clean-up without a force field: bond lengths from the elements,
// orders and hybridisation, angles from the hybridisation and the small
// rings an angle lies in, flat trigonal centres, flat double and aromatic
// bonds, wanted cis/trans double bonds and tetrahedral senses, and a soft
// repulsion of atoms that are not bonded to each other or to a common
// neighbour. The coordinates of every atom of the store are moved, by
// limited-memory BFGS steps, to the least strain of these terms.
//
// Meant for coordinates a distance embedder has just made: they have the
// right topology and configurations, but not the bond lengths or flat rings
// of a chemist's model.

#include <vector>

class Atom;

namespace perception {

// A tetrahedral centre and its four neighbours in a fixed order: the centre
// has sense +1 when (n1 - c) . ((n2 - c) x (n3 - c)) > 0 with the vectors
// taken from the centre c, -1 when it is negative.
struct CentreTarget {
    int centre;
    int nbr[4];
    int sense;
};

// The double bond b=c with the outer atoms a (on b) and d (on c) cis or
// trans.
struct DoubleBondTarget {
    int a, b, c, d;
    bool cis;
};

// The bond length this clean-up aims at for the bond i-j of the store.
double ideal_bond_length(const Atom& atom, int i, int j);

// Moves every atom of the store toward the least strain; returns the strain
// left (0 for a structure that meets every term), with the soft pull of
// conjugated single bonds toward flat left out and the staggering weighed
// at a dihedral of 50 degrees, so that crowding alone does not read as a
// tangle.
double clean_geometry(Atom& atom, const std::vector<CentreTarget>& centres,
                      const std::vector<DoubleBondTarget>& doubles);

}  // namespace perception
