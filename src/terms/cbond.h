#pragma once
// The metal coordination-bond term: every coordinate bond (order 9) between a
// metal (TKF type 300 or more) and a ligand atom gets a Buckingham-type pair
// energy instead of a stretching term,
//   E = eps (15 a exp(-b r/R) - F (R/r)^2)   for (R/r)^2 < 14,
//   E = eps M (R/r)^12,  M = (a exp(-b/2) - 64 c)/4096, closer than that,
// r the metal-ligand distance. The attraction F is the entry's coefficient D;
// under TKF a ligand that is not a pi ligand acts through its lone pairs, one
// entry per lone pair P, with F = D 2r/|M - P|. The energy counts as van der
// Waals energy (evdw, devdw).
//
// The driver makes one per calculation when the structure has coordinate
// bonds; under OPLS-AA and OPLS-UA the entries get no parameters and add
// nothing.

#include "model/zinta.h"

#include <iosfwd>
#include <string>
#include <vector>

class Atom;
class CoordBonds;
class ForceField;
class Parameters;
class Derivs;

class CBond {
public:
    // `logname` is the log file the tables are appended to (the file hub's
    // log file name); empty for none.
    CBond(CoordBonds* cb, Atom* a, ForceField* f, Parameters* p, Derivs* d, std::string logname);
    ~CBond() = default;
    CBond(const CBond&) = delete;
    CBond& operator=(const CBond&) = delete;

    // R, eps and D of every entry.
    void kcoord_bonds();
    void ecoord_bond();        // energy into evdw and the per-atom energies of metal and ligand
    void ecoord_bond1();       // energy and gradient (devdw)
    void ecoord_bond2(int iatom);  // Hessian rows of iatom
    void ecoord_bond3();       // energy and the table "  Coord Bonds - Buckingham Potential "

    int get_ncbnd() const { return ncbnd; }
    // Entry k: metal, ligand, lone pair or -1.
    TRIPLE get_icbond(int k) const { return icbond[k]; }
    double get_vrad(int k) const { return cb_vrad[k]; }
    double get_veps(int k) const { return cb_veps[k]; }
    int get_lpd(int k) const { return cb_lpd[k]; }

    CoordBonds* coordB;
    Atom* atom;
    ForceField* field;
    Parameters* param;
    Derivs* deriv;

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

private:
    std::string logname;

    void scan(bool gradient, std::ostream* out);
    // 0 none, 1 more than 18 electrons, 2 low spin, 3 square planar.
    int metal_class(int metal) const;

    int ncbnd = 0;
    std::vector<TRIPLE> icbond;
    std::vector<int> cb_lpd;
    std::vector<double> cb_vrad;
    std::vector<double> cb_veps;
};
