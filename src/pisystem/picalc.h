#pragma once
// The TKF pi-SCF: a variable-electronegativity Pariser-Parr-Pople calculation
// over each conjugated fragment of marked pi atoms (Ohno repulsion integrals,
// Morse-curve bond resonance integrals, Slater-overlap resonance integrals
// between non-bonded orbitals with charge-dependent exponents). Its bond
// orders rewrite the stretching constants, natural lengths and two-fold
// torsion constants of the pi bonds, and its pi populations become partial
// charges. One object lives for one calculation; the driver makes it after
// the nonbonded object, calls korbit and piseq after the parameter
// assignment, piseq again between minimisation rounds, and deletes it first.

#include "pisystem/piscf.h"

#include <array>
#include <string>
#include <vector>

namespace pisys {

// One pi atom (orbital) of a TKF fragment.
struct TkfPiAtom {
    int ia = 0;
    double zor = 0.0;   // orbital exponent parameter
    double zz = 0.0;
    double emz = 0.0;   // one-centre repulsion, hartree
    double w1 = 0.0;    // valence-state ionisation term, hartree
    double w2 = 0.0, w3 = 0.0;
    double q = 0.0;     // pi electrons the atom contributes
    double qp = 0.0;
};

}  // namespace pisys

class Picalc : public pisys::PiScf<pisys::TkfPiAtom> {
public:
    Picalc(Atom* a, Bonds* b, Torsions* t, Nonbond* nb, Parameters* p, ForceField* f,
           std::string logname);
    ~Picalc() = default;

    void korbit();
    void piseq();
    void vescf();
    void border(int mode);
    void picon();
    void piden();
    void dircos();
    // The stretching constant and natural length of a pi bond of order P from
    // its recorded constants and slopes (values below 1.0 become 1.2; a
    // negative order enters the length as 0.1).
    static void altered_bond(const PIBOND& b, double P, double* k, double* l);
    // Resonance integral of two non-bonded p orbitals with valence terms wi,
    // wj whose axes have the axial product `axial` (components along the
    // pair axis) and the perpendicular product `perp`: they overlap by
    // axial S_sigma + perp S_pi.
    static double nonbonded_beta(double wi, double wj, double axial, double perp, double spi,
                                 double ssg)
    {
        return 0.255 * (wi + wj) * (perp * spi + 0.773 * axial * ssg);
    }
    void densty(int nocc, Matrix v, Matrix& p) const;
    static bool diag(int n, const Matrix& a, Matrix& vecs, std::vector<double>& eig);

    const Matrix& get_dc() const { return dc; }
    double get_eedd(int i) const { return eedd[i]; }

private:
    void integrals(bool exponents, const std::vector<double>& edd);
    void core_bonds(bool sigma);
    void nonbonded_core();

    bool uhf = false;
    int mode = 1;
    std::vector<double> riks, a1s, b1s, c1s, a2s, b2s, c2s;
    Matrix f, v, hc, g, den, dena, gamma, pen, dc, fb, vb, denb;
    std::vector<double> zt, eig, w, eedd, eigb;
};
