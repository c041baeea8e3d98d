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

#include "pisystem/pisetup.h"

#include <array>
#include <string>
#include <vector>

class Atom;
class Bonds;
class Torsions;
class Nonbond;
class Parameters;
class ForceField;
class Finfo;

class Picalc {
public:
    // One pi atom (orbital) of a fragment.
    struct PIATOM {
        int ia = 0;
        double zor = 0.0;   // orbital exponent parameter
        double zz = 0.0;
        double emz = 0.0;   // one-centre repulsion, hartree
        double w1 = 0.0;    // valence-state ionisation term, hartree
        double w2 = 0.0, w3 = 0.0;
        double q = 0.0;     // pi electrons the atom contributes
        double qp = 0.0;
    };
    using PIBOND = pisys::PiBond;
    using PITOR = pisys::PiTor;
    struct PIFRAG {
        std::vector<PIATOM> atlist;
        double epi = 0.0;   // pi energy of the last SCF, kcal/mol
        double esig = 0.0;  // sigma-bond energy of the last SCF, hartree
        bool converged = true;
    };
    using Matrix = pisys::Matrix;

    Picalc(Atom* a, Bonds* b, Torsions* t, Nonbond* nb, Parameters* p, ForceField* f, Finfo* fi);
    ~Picalc() = default;
    Picalc(const Picalc&) = delete;
    Picalc& operator=(const Picalc&) = delete;

    Atom* atom;
    Bonds* bonds;
    Torsions* torsions;
    Nonbond* nonbond;
    Parameters* params;
    ForceField* ffield;
    Finfo* finfo;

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
    static double overlap(int ita, int itb, double rang) { return pisys::overlap(ita, itb, rang); }
    void printarray(const std::string& title, const std::vector<double>& values) const;
    void printmatrix(const std::string& title, const Matrix& m) const;

    int get_nfrag() const { return static_cast<int>(fraglist.size()); }
    double get_tepi(int i) const { return fraglist[i].epi; }
    double get_totsb(int i) const { return fraglist[i].esig; }
    // False when fragment i's last SCF stopped without converging (its pi
    // energy then rests on the last iteration's orbitals).
    bool get_converged(int i) const { return fraglist[i].converged; }

    // Messages for the user from construction and the last piseq (left out
    // atoms, dropped electrons, SCFs that did not converge); the driver
    // passes them on and clears them.
    std::vector<std::string> take_notes();

    // Read access for reports and tests.
    const std::vector<PIFRAG>& get_fraglist() const { return fraglist; }
    const std::vector<PIBOND>& get_bondlist() const { return bondlist; }
    const std::vector<PITOR>& get_torlist() const { return torlist; }
    const std::vector<std::array<int, 3>>& get_piperp() const { return piperp; }
    // Pi bond orders of every pi bond (bondlist order) from the last piseq:
    // non-planar pass and scaled planar term.
    const std::vector<double>& get_bond_orders() const { return all_pnpl; }
    const std::vector<double>& get_scaled_orders() const { return all_pbpl; }
    const Matrix& get_dc() const { return dc; }
    double get_eedd(int i) const { return eedd[i]; }

private:
    void integrals(bool exponents, const std::vector<double>& edd);
    void core_bonds(bool sigma);
    void nonbonded_core();

    std::vector<PIFRAG> fraglist;
    std::vector<PIBOND> bondlist;
    std::vector<PITOR> torlist;
    std::vector<std::array<int, 3>> piperp;
    int nfill = 0;
    int norb = 0;
    bool debug = false;
    bool uhf = false;
    int mode = 1;
    double tepi = 0.0, totsb = 0.0;
    bool converged = true;
    std::vector<PIATOM> local_atom;
    std::vector<PIBOND> local_bond;
    std::vector<PITOR> local_tor;
    std::vector<double> riks, a1s, b1s, c1s, a2s, b2s, c2s;
    Matrix f, v, hc, g, den, dena, gamma, pen, dc, fb, vb, denb;
    std::vector<double> zt, eig, w, eedd, pbpl, pnpl, eigb;
    std::vector<double> all_pbpl, all_pnpl;
    std::vector<std::string> notes;
};
