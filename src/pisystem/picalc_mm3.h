#pragma once
// The MM3 pi-SCF: a closed-shell Pariser-Parr-Pople calculation with fixed
// integrals over each conjugated fragment of marked pi atoms, run twice per
// fragment: with the bond resonance integrals as computed (planar pass) and
// with each scaled by the overlap of the two real p-orbital directions
// (non-planar pass). The bond orders rewrite the stretching constants,
// natural lengths and two-fold torsion constants of the pi bonds. One object
// lives for one MM3 calculation, like the TKF twin.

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

class PicalcMM3 {
public:
    struct PIATOM {
        int ia = 0;
        double qorb = 0.0;   // pi electrons the atom contributes
        double worb = 0.0;   // valence-state ionisation term, hartree
        double emorb = 0.0;  // one-centre repulsion, hartree
        double zz = 0.0;
    };
    using PIBOND = pisys::PiBond;
    using PITOR = pisys::PiTor;
    struct PIFRAG {
        std::vector<PIATOM> atlist;
        double esig = 0.0;   // hartree
        double epi = 0.0;    // kcal/mol
        bool converged = true;
    };
    using Matrix = pisys::Matrix;

    PicalcMM3(Atom* a, Bonds* b, Torsions* t, Nonbond* nb, Parameters* p, ForceField* f,
              Finfo* fi);
    ~PicalcMM3() = default;
    PicalcMM3(const PicalcMM3&) = delete;
    PicalcMM3& operator=(const PicalcMM3&) = delete;

    Atom* atom;
    Bonds* bonds;
    Torsions* torsions;
    Nonbond* nonbond;
    Parameters* params;
    ForceField* ffield;
    Finfo* finfo;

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
    static double overlap(int ita, int itb, double rang) { return pisys::overlap(ita, itb, rang); }
    void printarray(const std::string& title, const std::vector<double>& values) const;
    void printmatrix(const std::string& title, const Matrix& m) const;

    int get_nfrag() const { return static_cast<int>(fraglist.size()); }
    double get_tepi(int i) const { return fraglist[i].epi; }
    double get_totsb(int i) const { return fraglist[i].esig; }
    bool get_converged(int i) const { return fraglist[i].converged; }
    std::vector<std::string> take_notes();

    const std::vector<PIFRAG>& get_fraglist() const { return fraglist; }
    const std::vector<PIBOND>& get_bondlist() const { return bondlist; }
    const std::vector<PITOR>& get_torlist() const { return torlist; }
    // Per pi bond (bondlist order), from the last piseq: the non-planar bond
    // order, the planar one and the scaled planar term.
    const std::vector<double>& get_bond_orders() const { return all_pnpl; }
    const std::vector<double>& get_planar_orders() const { return all_planar; }
    const std::vector<double>& get_scaled_orders() const { return all_pbpl; }

private:
    std::vector<double> povlap, en, ip, pnpl, pbpl, planar;
    Matrix fock, hc, v, gamma, ed;
    std::vector<PIFRAG> fraglist;
    std::vector<PIBOND> bondlist;
    std::vector<PITOR> torlist;
    std::vector<std::array<int, 3>> piperp;
    std::vector<PIATOM> local_atom;
    std::vector<PIBOND> local_bond;
    std::vector<PITOR> local_tor;
    int norb = 0;
    int nfill = 0;
    bool debug = false;
    bool converged = true;
    double totsb = 0.0;
    double tepi = 0.0;
    std::vector<double> all_pnpl, all_pbpl, all_planar;
    std::vector<std::string> notes;
};
