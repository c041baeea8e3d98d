#pragma once
// The bond list of one calculation and every per-bond value of the bond terms:
// the two atoms of each bond, its stretching constant and natural length, its
// bond-type index and its bond dipole. The same class carries the stretching
// term (with the user's distance restraints) and the MM3 bond-dipole term.
//
// Bonds are listed once, by ascending first atom and then second atom, first
// atom lower; coordinate bonds (order 9) are never listed. Other term objects
// read bonds by their position in this list.
//
// Term routines follow one scheme: kbond assigns parameters; ebond adds the
// energy; ebond3 adds the energy and appends a table to the log file; ebond1
// adds energy and gradient; ebond2(i) adds the Hessian rows of atom i. Each
// only adds to what the driver zeroed.

#include <string>
#include <unordered_map>
#include <vector>

#include "model/zinta.h"
#include "terms/defaultnotes.h"
#include "terms/keyindex.h"

class Atom;
class Bond_k;
class Parameters;
class ForceField;
class Derivs;
class Fixed;

class Bonds {
public:
    // `logname` is the log file the tables and parameter notes are appended
    // to (the file hub's log file name); empty for none.
    Bonds(Atom* a, Parameters* p, ForceField* f, Derivs* d, Fixed* fx, std::string logname);
    ~Bonds() = default;
    Bonds(const Bonds&) = delete;
    Bonds& operator=(const Bonds&) = delete;

    Atom* atom;
    Parameters* param;
    ForceField* field;
    Derivs* deriv;
    Fixed* fixed;

    // ---- the list
    void get_bonds();
    int get_nbnd() const { return static_cast<int>(i12.size()); }
    PAIR get_i12(int k) const { return i12[k]; }
    PAIR get_idpl(int k) const { return idpl[k]; }
    double get_bk(int k) const { return bk[k]; }
    double get_bl(int k) const { return bl[k]; }
    double get_bmom(int k) const { return bmom[k]; }
    // Reports "bad bond index " on standard output and returns -1 outside the list.
    int get_index(int k) const;
    void set_bk(int k, double v);
    void set_bl(int k, double v);
    void set_bmom(int k, double v);
    int find_bond(int ia, int ib) const;
    double get_bondlength(int ia, int ib) const;
    void get_bond_constants(int ita, int itb, double* bkout, double* blout) const;

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

    // ---- parameters
    // 1 when every bond received constants; 0 at the first bond that received
    // none (reported through the prompt interface and the log file).
    int kbond();
    // The parameters the last set-up took by default, for the user.
    terms::DefaultNotes defaults;
    int is_delocalbond(int ia, int ib) const;
    int is_ring_aromatic6(const int* ring) const;
    // True when a 5- or 6-ring of aromatic atoms holds both atoms.
    bool in_aromatic_ring(int ia, int ib) const;
    static double deltaks(double dl, double l0);
    int find_metalbond(int ia, int ib, std::string key, double* bconst, double* blen) const;
    bool guess_bond(int ia, int ib, double* flen, double* fconst) const;

    // ---- bond stretching and distance restraints
    void ebond();
    void ebond3();
    void ebond1();
    void ebond2(int i);

    // ---- MM3 bond dipoles
    void kdipole();
    void edipole();
    void edipole3();
    void edipole1();
    void edipole2(int r);

private:
    void electroneg_correction();
    struct StretchEntry {
        int i, j;
        double f, l;
    };
    // Bonds in list order, then restraints; only those with an active atom
    // when `counted` is true. `restraint` marks where the restraints start.
    std::vector<StretchEntry> stretch_entries(bool counted, std::size_t* restraint) const;

    std::string logname;
    std::vector<PAIR> i12;
    // First general-table row of each key, for kbond and get_bondlength.
    static const terms::KeyIndex& general_rows(const Bond_k* t);
    // Position of the first entry of each atom pair (lower index first).
    std::unordered_map<long long, int> bond_at;
    std::vector<PAIR> idpl;
    std::vector<int> index;
    std::vector<double> bk;
    std::vector<double> bl;
    std::vector<double> bmom;
};
