#pragma once
// The MM3 pi-SCF: a closed-shell Pariser-Parr-Pople calculation with fixed
// integrals over each conjugated fragment of marked pi atoms, run twice per
// fragment: with the bond resonance integrals as computed (planar pass) and
// with each scaled by the overlap of the two real p-orbital directions
// (non-planar pass). The bond orders rewrite the stretching constants,
// natural lengths and two-fold torsion constants of the pi bonds. One object
// lives for one MM3 calculation, like the TKF twin.

#include "pisystem/piscf.h"

#include <string>
#include <vector>

namespace pisys {

// One pi atom (orbital) of an MM3 fragment.
struct Mm3PiAtom {
    int ia = 0;
    double qorb = 0.0;   // pi electrons the atom contributes
    double worb = 0.0;   // valence-state ionisation term, hartree
    double emorb = 0.0;  // one-centre repulsion, hartree
    double zz = 0.0;
};

}  // namespace pisys

class PicalcMM3 : public pisys::PiScf<pisys::Mm3PiAtom> {
public:
    PicalcMM3(Atom* a, Bonds* b, Torsions* t, Nonbond* nb, Parameters* p, ForceField* f,
              std::string logname);
    ~PicalcMM3() = default;

    void korbit();
    void piseq();
    void piscf();
    void pitilt(std::vector<double>& povlap);
    void pialter();
    // The linear alteration of a pi bond of order P.
    static void altered_bond(const PIBOND& b, double P, double* k, double* l)
    {
        *k = b.bk - (1.0 - P) * b.pk;
        *l = b.bl + (1.0 - P) * b.pl;
    }
    static bool diag(int n, const Matrix& a, Matrix& vecs, std::vector<double>& eig);

    // Per pi bond (bondlist order), from the last piseq: the planar bond
    // order (beside the non-planar one and the scaled planar term).
    const std::vector<double>& get_planar_orders() const { return all_planar; }

private:
    std::vector<double> povlap, en, ip, planar;
    Matrix fock, hc, v, gamma, ed;
    std::vector<double> all_planar;
};
