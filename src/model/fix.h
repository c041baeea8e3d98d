#pragma once
// The user's constraints on the structure: fixed atoms and distance, angle and
// torsion restraints, each kind with a live list (what calculations use) and a
// temporary list (what its dialog edits until OK or Cancel); and the records of
// the dihedral drive and the distance and angle scans.
//
// Atom indices are store indices, stored as given and never checked against the
// store. Out-of-range list indices give the "none" values: -1 for atoms, 0 for
// numbers.

#include "model/zinta.h"

#include <vector>

struct SCAN_DIST {
    int at1, at2;
    double start, end, step;
};

struct SCAN_DIST_DATA {
    double dist1, dist2, energy;
};

struct SCAN_ANGLE {
    int at1, at2, at3;
    double start, end, step;
};

struct SCAN_ANGLE_DATA {
    double angle1, energy;
};

class Fixed {
public:
    Fixed() = default;
    ~Fixed() = default;

    // Empties the fixed atoms, the live and temporary distances, the live angles
    // and the live torsions with their drive ranges; temporary angles and
    // torsions, drive points and scan records stay.
    void init_fixed();

    // ---- fixed atoms
    int get_nfix_atoms() const { return static_cast<int>(fixed_atoms.size()); }
    int get_fixed_atoms(int n) const;
    void set_fixed_atoms(int i);
    void init_fixed_atoms() { fixed_atoms.clear(); }

    // ---- distance restraints (live)
    int get_nfix_dist() const { return static_cast<int>(ifxdist.size()); }
    void get_fixed_distance(int n, int& i, int& j, double& dist, double& fcon) const;
    void set_fixed_dist(int i, int j, double dist, double fcon);
    int find_fixed_bond(int i, int j) const;
    void init_fixed_dist();
    // ---- distance restraints (temporary)
    int get_nfix_dist_tmp() const { return static_cast<int>(tmp_atoms.size()); }
    void set_fixed_dist_atoms(int i, int j, double dist, double fcon);
    void get_fixed_dist_data(int n, int& i, int& j, double& dist, double& fcon) const;
    void get_fixed_dist_atoms(int n, int& i, int& j) const;
    void update_fixed_dist_data(int i, int j, double dist, double fcon);
    void delete_fixed_dist(int n);
    void erase_fixdist_data();
    void copy_temp_to_fixdist();

    // ---- angle restraints (live); j is the apex
    int get_nfix_angle() const { return static_cast<int>(ifxangle.size()); }
    void get_fixed_angle(int n, int& i, int& j, int& k, double& ang, double& fcon) const;
    void set_fixed_angle(int i, int j, int k, double ang, double fcon);
    void init_fixed_angle();
    // ---- angle restraints (temporary)
    int get_nfix_angle_tmp() const { return static_cast<int>(tmp_angle_atoms.size()); }
    void set_fixed_angle_atoms(int i, int j, int k, double ang, double fcon);
    void get_fixed_angle_data(int n, int& i, int& j, int& k, double& ang, double& fcon) const;
    void get_fixed_angle_atoms(int n, int& i, int& j, int& k) const;
    void update_fixed_angle_data(int i, int j, int k, double ang, double fcon);
    void delete_fixed_angle(int n);
    void init_fixed_angle_data();
    void copy_temp_to_fixangle();

    // ---- torsion restraints (live; drive torsions included)
    int get_nfix_dihed() const { return static_cast<int>(ifxtor.size()); }
    void get_fixed_tor(int n, int& i, int& j, int& k, int& l, double& ang) const;
    // Whether live torsion n holds its atoms: a plain restraint always, a
    // drive torsion (one with a step) only while its drive runs.
    bool holds_tor(int n) const;
    void set_driving(bool on) { driving = on; }
    void init_fixed_tor();
    // ---- torsion restraints (temporary)
    int get_nfix_dihed_tmp() const { return static_cast<int>(tmp_tor_atoms.size()); }
    void set_fixed_tor_atoms(int i, int j, int k, int l, double ang);
    void get_fixed_tor_tmp_data(int n, int& i, int& j, int& k, int& l, double& ang) const;
    void get_fixed_tor_atoms(int n, int& i, int& j, int& k, int& l) const;
    void update_fixed_tor_data(int i, int j, int k, int l, double ang);
    void delete_fixed_tor(int n);
    void init_fixed_tor_data();
    // The live target is the temporary angle truncated toward zero; the drive
    // ranges of the new live torsions are 0.
    void copy_temp_to_fixtor();

    // ---- dihedral drive
    void set_fixed_tor_data(int i, int j, int k, int l, int start, int end, int step);
    void get_fixed_tor_data(int n, int& i, int& j, int& k, int& l, int& start, int& end,
                            int& step) const;
    void set_current_ang1(int ang);
    void set_current_ang2(int ang);
    int get_current_ang1() const;
    void clear_ddrive_data();
    void set_ddrive_data(int ang1, int ang2, double e);
    void get_ddrive_data(int n, int& ang1, int& ang2, double& e) const;
    int get_ddrive_npts() const { return static_cast<int>(energy.size()); }

    // ---- distance scans
    void scan_dist_init();
    void set_scan_dist_info(int i, int j, double start, double end, double step);
    int get_nscan_dist() const { return static_cast<int>(scan_dist_info.size()); }
    SCAN_DIST get_scan_dist(int n) const;
    void clear_scan_dist_data() { scan_dist_data.clear(); }
    void set_scan_dist_data(double dist1, double dist2, double e);
    SCAN_DIST_DATA get_scan_dist_data(int n) const;
    int get_scan_dist_npts() const { return static_cast<int>(scan_dist_data.size()); }

    // ---- angle scans
    void scan_angle_init();
    void set_scan_angle_info(int i, int j, int k, double start, double end, double step);
    int get_nscan_angle() const { return static_cast<int>(scan_angle_info.size()); }
    SCAN_ANGLE get_scan_angle(int n) const;
    void clear_scan_angle_data() { scan_angle_data.clear(); }
    void set_scan_angle_data(double angle1, double e);
    SCAN_ANGLE_DATA get_scan_angle_data(int n) const;
    int get_scan_angle_npts() const { return static_cast<int>(scan_angle_data.size()); }

    // The live distance and angle restraints of `other` in place of these
    // (the temporary lists, torsions and records stay).
    void take_live_restraints(const Fixed& other);
    // ==== renumbering after atoms left the store
    // Renumbers the live fixed atoms and distance, angle and torsion
    // restraints by `to` (old index -> new, -1 for an atom that left the
    // store); entries naming an atom that left, or an index outside `to`, are
    // dropped. Temporary lists, drive points and scans stay as they are.
    void renumber(const std::vector<int>& to);
    // ==== end of renumbering

private:
    std::vector<int> fixed_atoms;

    std::vector<PAIR> ifxdist;
    std::vector<PAIR> tmp_atoms;
    std::vector<double> fx_dist;
    std::vector<double> fx_bondconst;
    std::vector<double> tmp_bl;
    std::vector<double> tmp_fcon;
    std::vector<SCAN_DIST> scan_dist_info;
    std::vector<SCAN_DIST_DATA> scan_dist_data;

    std::vector<TRIPLE> ifxangle;
    std::vector<TRIPLE> tmp_angle_atoms;
    std::vector<double> fx_ang;
    std::vector<double> fx_acon;
    std::vector<double> tmp_anat;
    std::vector<double> tmp_acon;
    std::vector<SCAN_ANGLE> scan_angle_info;
    std::vector<SCAN_ANGLE_DATA> scan_angle_data;

    std::vector<QUAD> ifxtor;
    std::vector<QUAD> tmp_tor_atoms;
    std::vector<double> tmp_cur_ang;
    std::vector<int> start_ang;
    std::vector<int> final_ang;
    std::vector<int> step_ang;
    std::vector<int> cur_angle;
    std::vector<int> fx1_angle;
    std::vector<int> fx2_angle;
    std::vector<double> energy;
    bool driving = false;
};
