#pragma once
// Van der Waals parameter tables: per-type rows (radius, well depth and the
// three TKF hydrogen-bond strengths), MMFF94 per-type rows (buffered 14-7
// parameters and donor/acceptor code) and pair rows that replace the combined
// radius and well depth of one pair of types. MMFF94 keeps no pair rows.

#include <string>
#include <vector>

#include "params/tables.h"

struct ParamImageTables;

class Vdw_k {
public:
    struct VdwRow {
        int key = 0;
        double rad = 0.0, eps = 0.0;
        int lpd = 0, ihdon = 0, ihtyp = 0;
    };
    struct VdwMmffRow {
        int key = 0;
        double alpha = 0.0, n = 0.0, a = 0.0, g = 0.0;
        std::string da;  // "D" donor, "A" acceptor
    };
    struct VdwPairRow {
        std::string key;  // the two types of the line, never reordered
        int ia1 = 0, ia2 = 0;
        double radius = 0.0, epsilon = 0.0;
    };
    struct vdw_def {
        std::vector<VdwRow> vdw;
        std::vector<VdwMmffRow> mmff;
        std::vector<VdwPairRow> pair;
    };

    Vdw_k() = default;

    void clear() { edit() = vdw_def{}; }

    // Changes whenever the live rows do (indexes kept beside them).

    unsigned long stamp() const { return live_.stamp(); }
    void save_parameters(int id);
    void get_parameters(int id);
    void copy_to_tkf() { tkf_vdw_def = live(); live_.saved_as(tkf_vdw_def); }
    void copy_to_mm3() { mm3_vdw_def = live(); live_.saved_as(mm3_vdw_def); }
    void copy_to_mmff();
    void copy_to_oplsaa() { oplsaa_vdw_def = live(); live_.saved_as(oplsaa_vdw_def); }
    void copy_to_oplsua() { oplsua_vdw_def = live(); live_.saved_as(oplsua_vdw_def); }
    void copy_from_tkf() { live_.restore(tkf_vdw_def); }
    void copy_from_mm3() { live_.restore(mm3_vdw_def); }
    void copy_from_mmff() { live_.restore(mmff_vdw_def); }
    void copy_from_oplsaa() { live_.restore(oplsaa_vdw_def); }
    void copy_from_oplsua() { live_.restore(oplsua_vdw_def); }

    // The last three numbers are cut to whole numbers toward zero.
    void make_vdw_constant(int type, double rad, double eps, double lpd, double ihdon,
                           double ihtyp);
    void make_vdw_mmff_constant(int type, double alpha, double n, double a, double g,
                                const std::string& da);
    void make_vdw_pair_constant(const std::string& key, int type1, int type2, double radius,
                                double epsilon);
    bool find_vdw(int type) const;
    bool find_vdw_mmff(int type) const;
    bool find_vdwpr(const std::string& key) const;
    void update_vdw(int type, double rad, double eps, double lpd, double ihdon, double ihtyp);
    void update_vdw_mmff(int type, double alpha, double n, double a, double g,
                         const std::string& da);
    void update_vdwpr(const std::string& key, int type1, int type2, double radius,
                      double epsilon);

    // Per-type look-ups: 0 (0.0, "") when no row has the type.
    double get_rad(int type) const;
    double get_eps(int type) const;
    int get_lpd(int type) const;
    int get_ihtyp(int type) const;
    int get_ihdon(int type) const;
    double get_alpha(int type) const;
    double get_n(int type) const;
    double get_a(int type) const;
    double get_g(int type) const;
    std::string get_da(int type) const;

    int get_nvdw() const { return static_cast<int>(live().vdw.size()); }
    int get_nvdw_mmff() const { return static_cast<int>(live().mmff.size()); }
    int get_nvdwpr() const { return static_cast<int>(live().pair.size()); }
    std::string get_kv(int i) const { return live().pair[i].key; }
    int get_ia1(int i) const { return live().pair[i].ia1; }
    int get_ia2(int i) const { return live().pair[i].ia2; }
    double get_radius(int i) const { return live().pair[i].radius; }
    double get_epsilon(int i) const { return live().pair[i].epsilon; }

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    static VdwRow vdw_row(int type, double rad, double eps, double lpd, double ihdon,
                          double ihtyp);

    partable::Live<vdw_def> live_;
    partable::TypeIndex<VdwRow> vdw_index;
    partable::TypeIndex<VdwMmffRow> mmff_index;
    template <class T>
    T vdw_column(int type, T VdwRow::*col, T absent) const;
    template <class T>
    T mmff_column(int type, T VdwMmffRow::*col, T absent) const;
    const vdw_def& live() const { return live_.get(); }
    vdw_def& edit() { return live_.edit(); }
    vdw_def tkf_vdw_def, mm3_vdw_def, mmff_vdw_def, oplsaa_vdw_def, oplsua_vdw_def;
};
