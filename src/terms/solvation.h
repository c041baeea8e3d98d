#pragma once
// GB/SA implicit water (Still's generalised Born model with a surface term):
//   E = sum_i asolv 4 pi (R_i + 1.4)^2 (R_i / a_i)^6
//     + sum_{i <= k} f q_i q_k / sqrt(r^2 + a_i a_k exp(-r^2 / (4 a_i a_k)))  (halved for i = k),
// f = -332.05382372751603 (1/eps_in - 1/eps_solv), with the Born radii a_i
// from the atoms' radii, volumes and polarisation sums. Lone pairs take no
// part.
//
// The driver makes one per calculation while the field's GB/SA switch is on;
// ksolv fills the per-atom data once (and refuses structures with an element
// the model has no radius for), the passes recompute the Born radii from the
// present coordinates every time.

#include <string>
#include <vector>

class Atom;
class Bonds;
class Angles;
class Nonbond;
class Parameters;
class Derivs;

class Solvation {
public:
    // `logname` is the log file the solvation report is appended to (the file
    // hub's log file name); empty for none.
    Solvation(Atom* a, Bonds* b, Angles* an, Nonbond* nb, Parameters* p, Derivs* d,
              std::string logname);
    ~Solvation() = default;
    Solvation(const Solvation&) = delete;
    Solvation& operator=(const Solvation&) = delete;

    // Model parameters, radii, volumes and the constant polarisation sums.
    // False, with a message to the user, when an atom's element has no GB/SA
    // radius or a dielectric constant is not positive: no GB/SA calculation
    // can run then.
    bool ksolv();
    // Born radii of every atom from the present coordinates.
    void born();

    void esolv();            // energy into esolv
    void esolv1();           // energy, gradient (desolv) and dE/d(Born radius) (drb)
    void born1();            // the part of the gradient through the Born radii, from drb
    // Hessian rows of atom i: exact (the Born radii's dependence on the
    // coordinates carried through, quadratic in the atoms for each row) when
    // exact_hessian is set, as normal modes need; otherwise only the
    // polarisation pairs at the Born radii of the last pass, linear in the
    // atoms, which is all a minimiser's Newton steps need.
    void esolv2(int i);
    bool exact_hessian = true;
    void esolv3();           // energy and the solvation report

    double get_rsolv(int i) const { return rsolv[i]; }
    double get_vsolv(int i) const { return vsolv[i]; }
    double get_gpol(int i) const { return gpol[i]; }
    double get_rborn(int i) const { return rborn[i]; }
    double get_eps_in() const { return EPSin; }
    double get_eps_solv() const { return EPSsolv; }

    Atom* atom;
    Bonds* bonds;
    Angles* angles;
    Nonbond* nonbond;
    Parameters* param;
    Derivs* deriv;

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

    int solv_type = 1;  // Still's model, the only one
    double EPSin;
    double EPSsolv;
    double doffset = -0.09;
    double p1 = 0.073, p2 = 0.921, p3 = 6.211, p4 = 15.236, p5 = 1.254;

private:
    std::string logname;

    bool lone_pair(int i) const;
    // Whether atom k enters the Born radius of atom i (not i, no lone pair,
    // not bonded to i, not 1-3 to i).
    void build_partners();
    // The rows of esolv2 without the exact dependence of the Born radii.
    void esolv2_pairs(int i);

    std::vector<double> shct;
    std::vector<double> asolv;
    std::vector<double> rsolv;
    std::vector<double> vsolv;
    std::vector<double> gpol;
    std::vector<double> rborn;
    // Atoms excluded from the Born radius of each atom (1-2 and 1-3), sorted.
    std::vector<std::vector<int>> near;
    // Whether k is among i's near atoms exactly when i is among k's (found
    // with the lists), so that one visit of a pair serves both Born sums.
    bool near_symmetric = false;
    std::vector<char> lp;
};
