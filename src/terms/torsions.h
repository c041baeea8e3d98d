#pragma once
// The torsion terms of one calculation: the list of proper torsions (chains
// a-b-c-d of ordinary bonds, plus pseudo-torsions across allenes), their
// Fourier constants, the user's torsion restraints and the MM3 stretch-torsion
// entries.
//
// Torsions are listed from their lower-numbered end; a torsion's position never
// changes while the object lives, and the pi-SCF and the stretch-torsion
// entries refer to torsions by position. The evaluation routines only add to
// what the driver zeroed.

#include <string>
#include <vector>

#include "model/zinta.h"
#include "terms/defaultnotes.h"
#include "terms/termutil.h"

class Atom;
class Parameters;
class ForceField;
class Derivs;
class Bonds;
class Fixed;

class Torsions {
public:
    // `logname` is the log file the tables are appended to; empty for none.
    Torsions(Atom* a, Parameters* p, ForceField* f, Derivs* d, Bonds* b, Fixed* fx,
             std::string logname);
    ~Torsions() = default;
    Torsions(const Torsions&) = delete;
    Torsions& operator=(const Torsions&) = delete;

    Atom* atom;
    Parameters* param;
    ForceField* field;
    Derivs* deriv;
    Bonds* bonds;
    Fixed* fixed;

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

    // ---- the list
    void get_torsions();
    int is_linear(int ia) const;
    int get_ntor() const { return static_cast<int>(i14.size()); }
    QUAD get_i14(int i) const { return i14[i]; }
    double get_v1(int i) const { return v1[i]; }
    double get_v2(int i) const { return v2[i]; }
    double get_v3(int i) const { return v3[i]; }
    int get_ph1(int i) const { return ph1[i]; }
    int get_ph2(int i) const { return ph2[i]; }
    int get_ph3(int i) const { return ph3[i]; }
    void set_v2(int i, double value) { v2[i] = value; }
    int get_nallene() const { return static_cast<int>(index_allene.size()); }
    int get_index_allene(int i) const { return index_allene[i]; }
    int get_nstrtor() const { return static_cast<int>(ist.size()); }
    PAIR get_ist(int i) const { return ist[i]; }
    double get_stcon(int i) const { return stcon[i]; }
    void get_torsion_constants(int ita, int itb, int itc, int itd, double* v1out, double* v2out,
                               double* v3out) const;

    // ---- torsions and torsion restraints
    void ktorsion();
    // The parameters the last set-up took by default, for the user.
    terms::DefaultNotes defaults;
    void etorsion();
    void etorsion3();
    void etorsion1();
    void etorsion2(int i);

    // ---- MM3 stretch-torsion
    void kstrtor();
    void estrtor();
    void estrtor3();
    void estrtor1();
    void estrtor2(int i);

private:
    // The 12 x 12 Hessian block of Fourier torsion n (nullptr when the
    // torsion is too near linear for curvature), made once while its
    // coordinates and constants stay: the four atoms' passes share it.
    const double* torsion_hessian(std::size_t n, const int* at);

    std::string logname;
    std::vector<terms::HessianBlock<19, 12>> tor_hess;
    std::vector<QUAD> i14;
    std::vector<double> v1, v2, v3;
    std::vector<int> ph1, ph2, ph3;
    std::vector<int> index_allene;
    std::vector<PAIR> ist;
    std::vector<double> stcon;
};
