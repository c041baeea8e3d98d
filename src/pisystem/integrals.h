#pragma once
// The integrals both pi-SCF classes build their core matrix from: Ohno
// repulsion integrals, the resonance integral of a pi bond from the Morse
// curves of the ethylene double bond and the benzene ring bond, its scaling
// for heteroatoms, and the sigma-bond energy of the bond.

#include "model/units.h"
#include "pisystem/pimath.h"

#include <vector>

class Atom;

namespace pisys {

constexpr double kHartreeKcal = 627.5094743;
constexpr double kHartreeEv = 27.21138583;
constexpr double kBohr2 = BOHR_IN_ANGSTROM * BOHR_IN_ANGSTROM;  // Å^2
constexpr double kCIonize = -0.41012244174996504;

// Ohno integral for the squared distance r2 (bohr^2) and the mean one-centre
// integral gbar; 1/R alone when gbar is 0, 0 for coincident orbitals.
double ohno(double r2, double gbar);

// gamma for the atoms of a fragment: the diagonal from one-centre integrals,
// Ohno integrals between every pair.
void repulsion(const Atom* atom, const std::vector<int>& atoms, const std::vector<double>& emz,
               Matrix& gamma);

// The resonance integral of a carbon-carbon pi bond of length r (A) between
// orbitals with one-centre integrals gii, gkk and repulsion g12 (hartree), and
// the bond's share of the sigma-bond energy (without any constant term).
struct BondBeta {
    double beta_cc = 0.0;
    double esb = 0.0;
};
BondBeta bond_beta(double r, double gii, double gkk, double g12);

// beta_cc scaled for a bond between elements za and zb: overlap ratio to the
// carbon-carbon bond at the same length times the mean of the two valence
// terms (w, scaled for N, O and S atoms that give two electrons) over
// carbon's. Carbon-carbon bonds keep beta_cc.
double hetero_beta(double beta_cc, int za, int zb, double r, double wa, double qa, double wb,
                   double qb);

}  // namespace pisys
