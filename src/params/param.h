#pragma once
// The parameter store: the force-field settings pointer, the eight parameter
// tables of the current field (each with one snapshot per field), the
// user-added parameters and the two GB/SA dielectric constants.
//
// At start-up each parameter file is read into the live tables (readfile) and
// saved into its field's snapshot (save_parameters); before every calculation
// get_parameters(id) makes the field's snapshot live again. The tables are
// owned here; the settings are not.

#include <memory>
#include <string>

class ForceField;
class Atom_k;
class Bond_k;
class Angle_k;

class Parameters {
    // Owners first, so that the plain pointers below can be taken from them;
    // destroyed in reverse order.
    std::unique_ptr<Atom_k> atom_own;
    std::unique_ptr<Bond_k> bond_own;
    std::unique_ptr<Angle_k> angle_own;

public:
    explicit Parameters(ForceField* field);
    ~Parameters();
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    ForceField* field_k;  // not owned
    Atom_k* const atom_k;
    Bond_k* const bond_k;
    Angle_k* const angle_k;

    // Empties the live columns of every table (snapshots, added parameters and
    // settings untouched).
    void zero_data();
    // Settings snapshot, then every table's snapshot, of field id (1, 3, 7, 8,
    // 9; any other id does nothing).
    void save_parameters(int id);
    void get_parameters(int id);

    // Folds `icount` (amplitude, signed periodicity) pairs so that slot k holds
    // the term of periodicity k+1 with phase +1 or -1; a periodicity no pair
    // names ends with 0.0 and phase 0; n = 0 or |n| > icount is dropped; of two
    // pairs with the same |n| the later wins.
    static void torphase(int icount, double* v, int* s);

    double get_eps_in() const { return eps_in; }
    double get_eps_solv() const { return eps_solv; }
    void set_eps_in(double v) { eps_in = v; }
    void set_eps_solv(double v) { eps_solv = v; }

private:
    double eps_in = 1.0;
    double eps_solv = 78.3;
};
