#pragma once
// The hydrogen-bond term of TKF: an explicit pair term between every donor
// hydrogen (TKF types 21, 23, 24, 28) and every lone pair (type 20) that does
// not sit on the hydrogen's own atom. With H the hydrogen, L the lone pair,
// D and A the atoms carrying them, r = |H - L|, R = |D - A| and p = r_v / r:
//   E = eps (a exp(-b r / r_v) - (k/4) (R - r)^3 p^2)   for p^2 < 3,
//   E = eps Q p^4,  Q = (a exp(-b/2) - 64 c) / 4096,    for p^2 >= 3,
// with k the sum of the hydrogen's donor class and the acceptor's class.
//
// The driver makes one per TKF calculation; the object switches the field's
// hydrogen-bond term on when it finds at least one pair and off otherwise.
// The pair list is built once and does not follow the geometry.

#include "model/zinta.h"

#include <iosfwd>
#include <string>
#include <vector>

class Atom;
class Parameters;
class ForceField;
class Derivs;

class HBond {
public:
    // `logname` is the log file the tables are appended to (the file hub's
    // log file name); empty for none.
    HBond(Atom* a, Parameters* p, ForceField* f, Derivs* d, std::string logname);
    ~HBond() = default;
    HBond(const HBond&) = delete;
    HBond& operator=(const HBond&) = delete;

    // Builds the pair list and sets the field's hydrogen-bond switch.
    void get_hbonds();
    // r_v, eps and the two classes of every pair, by TKF type.
    void khbond();

    void ehbond();          // energy into ehbond and the per-atom energies of H and L
    void ehbond1();         // energy and gradient (dehb)
    void ehbond2(int i);    // Hessian rows of atom i
    void ehbond3();         // energy and the table "Hydrogen Bonding Terms in TKF"

    int get_npair() const { return nhyd; }
    PAIR get_pair(int k) const { return i12[k]; }
    double get_rv(int k) const { return rv[k]; }
    double get_eps(int k) const { return eps[k]; }
    int get_lpd(int k) const { return lpd[k]; }
    int get_hdonr(int k) const { return hdonr[k]; }

    Atom* atom;
    Parameters* param;
    ForceField* ffield;
    Derivs* deriv;

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

private:
    std::string logname;

    // The four atoms of pair k: H, L, A (atom of L), D (atom of H).
    void pair_atoms(int k, int at[4]) const;
    void scan(bool gradient, std::ostream* out);

    int nHbond = 0;
    int nhyd = 0;
    std::vector<PAIR> i12;
    std::vector<int> lpd;
    std::vector<int> hdonr;
    std::vector<double> rv;
    std::vector<double> eps;
};
