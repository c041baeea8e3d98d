#pragma once
// Bond terms (placeholder until the bonded terms land): the bond list of the
// store and empty energy routines, so that the driver links and runs.

#include "model/zinta.h"

#include <vector>

class Atom;
class Parameters;
class ForceField;
class Derivs;
class Fixed;
class Finfo;

class Bonds {
public:
    Bonds(Atom* a, Parameters* p, ForceField* f, Derivs* d, Fixed* fx, Finfo* fi)
        : atom(a), param(p), field(f), deriv(d), fixed(fx), finfo(fi)
    {
    }
    void get_bonds();
    int kbond() { return 1; }
    void kdipole() {}
    int get_nbnd() const { return static_cast<int>(i12.size()); }
    PAIR get_i12(int k) const { return i12[k]; }
    double get_bl(int) const { return 0.0; }
    int get_index(int) const { return 0; }
    double get_bmom(int) const { return 0.0; }
    PAIR get_idpl(int) const { return {-1, -1}; }
    void ebond() {}
    void ebond1() {}
    void ebond2(int) {}
    void ebond3() {}
    void edipole() {}
    void edipole1() {}
    void edipole2(int) {}
    void edipole3() {}

    Atom* atom;
    Parameters* param;
    ForceField* field;
    Derivs* deriv;
    Fixed* fixed;
    Finfo* finfo;

private:
    std::vector<PAIR> i12;
};
