#pragma once
// Heat-of-formation group increments (kcal/mol) of TKF and MM3: bond and
// pi-bond increments keyed first type * 1000 + second, structural increments
// of centres, chain patterns and rings (and of pi centres) keyed by a centre
// value and a four-type key, and the PIHF rows. Only TKF and MM3 keep a
// snapshot; saving or restoring any other field does nothing.

#include <string>
#include <vector>

struct ParamImageTables;

class Eheat_k {
public:
    struct BondHeatRow {
        int key = 0;
        std::string name;
        double ee = 0.0, estr = 0.0;
    };
    struct StructHeatRow {
        std::string key;
        int cent = 0;  // centre type; 0 chain pattern; -3, -4, -5 rings
        std::string name;
        double ss = 0.0, ssless = 0.0;
    };
    struct PiHeatRow {
        int key = 0;
        std::string name;
        double eep = 0.0, aa = 0.0, bb = 0.0, cc = 0.0;
    };
    struct eheat_def {
        std::vector<BondHeatRow> bdhf, bdpi;
        std::vector<StructHeatRow> evhf, evpi;
        std::vector<PiHeatRow> pihf;
    };

    Eheat_k() = default;

    void clear() { live = eheat_def{}; }
    void save_parameters(int id);
    void get_parameters(int id);
    void copy_to_tkf() { tkf_eheat_def = live; }
    void copy_to_mm3() { mm3_eheat_def = live; }
    void copy_from_tkf() { live = tkf_eheat_def; }
    void copy_from_mm3() { live = mm3_eheat_def; }

    // The third number of a BDHF or BDPI line is accepted and not kept.
    void make_bdhf_constant(int key, const std::string& name, double ee, double estr, double)
    {
        live.bdhf.push_back({key, name, ee, estr});
    }
    void make_bdhfpi_constant(int key, const std::string& name, double ee, double estr, double)
    {
        live.bdpi.push_back({key, name, ee, estr});
    }
    void make_evhf_constant(const std::string& key, int centre, const std::string& name,
                            double ss, double ssless)
    {
        live.evhf.push_back({key, centre, name, ss, ssless});
    }
    void make_evhfpi_constant(const std::string& key, int centre, const std::string& name,
                              double ss, double ssless)
    {
        live.evpi.push_back({key, centre, name, ss, ssless});
    }
    void make_pihf_constant(int key, const std::string& name, double eep, double aa, double bb,
                            double cc)
    {
        live.pihf.push_back({key, name, eep, aa, bb, cc});
    }

    int get_eheat_neheat() const { return static_cast<int>(live.bdhf.size()); }
    int get_eheat_npiheat() const { return static_cast<int>(live.bdpi.size()); }
    int get_eheat_nevhf() const { return static_cast<int>(live.evhf.size()); }
    int get_eheat_nevhfpi() const { return static_cast<int>(live.evpi.size()); }
    int get_eheat_npihf() const { return static_cast<int>(live.pihf.size()); }

    int get_eheat_nn(int i) const { return live.bdhf[i].key; }
    std::string get_eheat_name(int i) const { return live.bdhf[i].name; }
    double get_eheat_ee(int i) const { return live.bdhf[i].ee; }
    double get_eheat_estr(int i) const { return live.bdhf[i].estr; }

    int get_eheat_nnpi(int i) const { return live.bdpi[i].key; }
    std::string get_eheat_namepi(int i) const { return live.bdpi[i].name; }
    double get_eheat_eepi(int i) const { return live.bdpi[i].ee; }
    double get_eheat_estrpi(int i) const { return live.bdpi[i].estr; }

    std::string get_eheat_kheat(int i) const { return live.evhf[i].key; }
    int get_eheat_center(int i) const { return live.evhf[i].cent; }
    std::string get_eheat_mm(int i) const { return live.evhf[i].name; }
    double get_eheat_ss(int i) const { return live.evhf[i].ss; }
    double get_eheat_ssles(int i) const { return live.evhf[i].ssless; }

    std::string get_eheat_khpi(int i) const { return live.evpi[i].key; }
    int get_eheat_centerpi(int i) const { return live.evpi[i].cent; }
    std::string get_eheat_mmpi(int i) const { return live.evpi[i].name; }
    double get_eheat_sspi(int i) const { return live.evpi[i].ss; }
    double get_eheat_sslespi(int i) const { return live.evpi[i].ssless; }

    int get_eheat_nnp(int i) const { return live.pihf[i].key; }
    std::string get_eheat_ccp(int i) const { return live.pihf[i].name; }
    double get_eheat_eep(int i) const { return live.pihf[i].eep; }
    double get_eheat_aa(int i) const { return live.pihf[i].aa; }
    double get_eheat_bb(int i) const { return live.pihf[i].bb; }
    double get_eheat_cc(int i) const { return live.pihf[i].cc; }

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    eheat_def live;
    eheat_def tkf_eheat_def, mm3_eheat_def;
};
