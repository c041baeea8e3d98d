#pragma once
// Three-dimensional coordinates from connectivity alone: distance bounds from
// the natural bond lengths and angles and the torsion extremes (narrowed for
// double bonds of known geometry), then stochastic proximity embedding, with
// the wanted signs of chiral centres enforced by swapping two neighbours.
//
// Made once after the structure is complete and typed, given the stereo data,
// run once with do_lpe and deleted. Random numbers come from the process's one
// pseudo-random sequence (std::rand), never seeded here.

#include "model/zinta.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class Atom;
class Parameters;

class lpe {
public:
    struct PAIR {
        int i1, i2;
    };

    lpe(Atom* a, Parameters* p);
    ~lpe() = default;
    lpe(const lpe&) = delete;
    lpe& operator=(const lpe&) = delete;

    void set_chirality(int nchir, const std::vector<int>& centres, const std::vector<int>& signs,
                       const std::vector<QUAD>& quads);
    void set_db_stereochemistry(const std::vector<STEREO>& records) { dbond = records; }
    // Computes the bounds, embeds and writes the coordinates of every atom.
    void do_lpe();
    // Whether do_lpe names the centres it could not meet in a message (on
    // unless a caller checks the result itself).
    void set_report_unmet(bool on) { report = on; }
    // Passes of sweeps once every centre is met (3 unless set). A caller
    // that cleans the geometry up afterwards needs only one: later passes
    // refine lengths and angles that the clean-up sets anyway.
    void set_passes(int count) { passes = std::max(1, count); }

    int find_bond(int a, int b, int c, int d) const;
    double get_bondlength(int a, int b);
    double get_angle(int a, int b, int e);

    // Bounds of a pair (for atoms a != b; either order).
    double lower_bound(int a, int b) const;
    double upper_bound(int a, int b) const;
    // The centres whose sign was still wrong when the embedding gave up
    // (empty when every centre was met).
    const std::vector<int>& unmet_centres() const { return unmet; }

    Atom* atom;
    Parameters* param;

private:
    double& lo(int a, int b) { return dstmat[idx(a < b ? b : a, a < b ? a : b)]; }
    double& up(int a, int b) { return dstmat[idx(a < b ? a : b, a < b ? b : a)]; }
    size_t idx(int r, int c) const { return static_cast<size_t>(r) * n + c; }
    void set_bounds();
    void run_pass(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z);
    double chiral_dihedral(int k, const std::vector<double>& x, const std::vector<double>& y,
                           const std::vector<double>& z) const;
    bool wrong_sign(int k, const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& z) const;

    int n;
    double max_dist = 5.0;
    std::vector<double> dstmat;  // [b][a] lower, [a][b] upper for a < b; 0 = not set
    int nchiral = 0;
    std::vector<int> icenter;
    std::vector<int> chirality;
    std::vector<PAIR> swap;
    std::vector<QUAD> iest;
    std::vector<STEREO> dbond;
    std::vector<int> unmet;
    bool report = true;
    int passes = 3;
    std::map<std::string, double> bond_cache;
    std::map<std::string, double> angle_cache;
};
