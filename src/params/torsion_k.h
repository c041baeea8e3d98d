#pragma once
// Torsion parameter tables: general, four-membered-ring, five-membered-ring,
// delocalised (MMFF94, with a torsion-type index) and pi torsions, each row
// keyed by the twelve-character key of four types ("000" is the wildcard
// type, matched only as text) and carrying the barriers V1..V3 (kcal/mol) and
// the signs s1..s3 (+1, -1, or 0 for a term the line did not give) of the
// one-, two- and threefold terms. Every field keeps every sub-table.

#include <memory>
#include <string>
#include <vector>

#include "params/tables.h"

struct ParamImageTables;

class Torsion_k {
public:
    struct TorsionRow {
        std::string key;
        double v1 = 0.0, v2 = 0.0, v3 = 0.0;
        int s1 = 0, s2 = 0, s3 = 0;
        int index = 0;  // torindex, delocalised rows only
    };
    struct tor_def {
        std::vector<TorsionRow> tor, tor4, tor5, tordel, pitor;
    };

    Torsion_k() = default;

    void clear() { edit() = tor_def{}; }

    // Changes whenever the live rows do (indexes kept beside them).

    unsigned long stamp() const { return live_.stamp(); }
    void save_parameters(int id);
    void get_parameters(int id);
    void copy_to_tkf() { live_.save_shared(tkf_tor_def); }
    void copy_to_mm3() { live_.save_shared(mm3_tor_def); }
    void copy_to_mmff() { live_.save_shared(mmff_tor_def); }
    void copy_to_oplsaa() { live_.save_shared(oplsaa_tor_def); }
    void copy_to_oplsua() { live_.save_shared(oplsua_tor_def); }
    void copy_from_tkf() { live_.share(tkf_tor_def); }
    void copy_from_mm3() { live_.share(mm3_tor_def); }
    void copy_from_mmff() { live_.share(mmff_tor_def); }
    void copy_from_oplsaa() { live_.share(oplsaa_tor_def); }
    void copy_from_oplsua() { live_.share(oplsua_tor_def); }

    void make_torsion_constant(const std::string& k, double v1, int s1, double v2, int s2,
                               double v3, int s3)
    {
        edit().tor.push_back({k, v1, v2, v3, s1, s2, s3, 0});
    }
    bool find_torsion(const std::string& k) const { return has(live().tor, k); }
    void update_torsion(const std::string& k, double v1, int s1, double v2, int s2, double v3,
                        int s3)
    {
        update(edit().tor, {k, v1, v2, v3, s1, s2, s3, 0});
    }
    int get_ntor() const { return static_cast<int>(live().tor.size()); }
    std::string get_kv(int i) const { return live().tor[i].key; }
    double get_tv1(int i) const { return live().tor[i].v1; }
    double get_tv2(int i) const { return live().tor[i].v2; }
    double get_tv3(int i) const { return live().tor[i].v3; }
    int get_phase1(int i) const { return live().tor[i].s1; }
    int get_phase2(int i) const { return live().tor[i].s2; }
    int get_phase3(int i) const { return live().tor[i].s3; }

    void make_torsion4_constant(const std::string& k, double v1, int s1, double v2, int s2,
                                double v3, int s3)
    {
        edit().tor4.push_back({k, v1, v2, v3, s1, s2, s3, 0});
    }
    bool find_torsion4(const std::string& k) const { return has(live().tor4, k); }
    void update_torsion4(const std::string& k, double v1, int s1, double v2, int s2, double v3,
                         int s3)
    {
        update(edit().tor4, {k, v1, v2, v3, s1, s2, s3, 0});
    }
    int get_ntor4() const { return static_cast<int>(live().tor4.size()); }
    std::string get_kv4(int i) const { return live().tor4[i].key; }
    double get_tv41(int i) const { return live().tor4[i].v1; }
    double get_tv42(int i) const { return live().tor4[i].v2; }
    double get_tv43(int i) const { return live().tor4[i].v3; }
    int get_phase41(int i) const { return live().tor4[i].s1; }
    int get_phase42(int i) const { return live().tor4[i].s2; }
    int get_phase43(int i) const { return live().tor4[i].s3; }

    void make_torsion5_constant(const std::string& k, double v1, int s1, double v2, int s2,
                                double v3, int s3)
    {
        edit().tor5.push_back({k, v1, v2, v3, s1, s2, s3, 0});
    }
    bool find_torsion5(const std::string& k) const { return has(live().tor5, k); }
    void update_torsion5(const std::string& k, double v1, int s1, double v2, int s2, double v3,
                         int s3)
    {
        update(edit().tor5, {k, v1, v2, v3, s1, s2, s3, 0});
    }
    int get_ntor5() const { return static_cast<int>(live().tor5.size()); }
    std::string get_kv5(int i) const { return live().tor5[i].key; }
    double get_tv51(int i) const { return live().tor5[i].v1; }
    double get_tv52(int i) const { return live().tor5[i].v2; }
    double get_tv53(int i) const { return live().tor5[i].v3; }
    int get_phase51(int i) const { return live().tor5[i].s1; }
    int get_phase52(int i) const { return live().tor5[i].s2; }
    int get_phase53(int i) const { return live().tor5[i].s3; }

    void make_torsiondel_constant(const std::string& k, double v1, int s1, double v2, int s2,
                                  double v3, int s3, int index)
    {
        edit().tordel.push_back({k, v1, v2, v3, s1, s2, s3, index});
    }
    bool find_torsiondel(const std::string& k) const { return has(live().tordel, k); }
    void update_torsiondel(const std::string& k, double v1, int s1, double v2, int s2, double v3,
                           int s3, int index)
    {
        update(edit().tordel, {k, v1, v2, v3, s1, s2, s3, index});
    }
    int get_ntordel() const { return static_cast<int>(live().tordel.size()); }
    std::string get_kvdel(int i) const { return live().tordel[i].key; }
    double get_tvdel1(int i) const { return live().tordel[i].v1; }
    double get_tvdel2(int i) const { return live().tordel[i].v2; }
    double get_tvdel3(int i) const { return live().tordel[i].v3; }
    int get_phasedel1(int i) const { return live().tordel[i].s1; }
    int get_phasedel2(int i) const { return live().tordel[i].s2; }
    int get_phasedel3(int i) const { return live().tordel[i].s3; }
    int get_torindex(int i) const { return live().tordel[i].index; }

    void make_torsionpi_constant(const std::string& k, double v1, int s1, double v2, int s2,
                                 double v3, int s3)
    {
        edit().pitor.push_back({k, v1, v2, v3, s1, s2, s3, 0});
    }
    bool find_pitorsion(const std::string& k) const { return has(live().pitor, k); }
    void update_pitorsion(const std::string& k, double v1, int s1, double v2, int s2, double v3,
                          int s3)
    {
        update(edit().pitor, {k, v1, v2, v3, s1, s2, s3, 0});
    }
    int get_npitor() const { return static_cast<int>(live().pitor.size()); }
    std::string get_kvp(int i) const { return live().pitor[i].key; }
    double get_tvp1(int i) const { return live().pitor[i].v1; }
    double get_tvp2(int i) const { return live().pitor[i].v2; }
    double get_tvp3(int i) const { return live().pitor[i].v3; }
    int get_ph1(int i) const { return live().pitor[i].s1; }
    int get_ph2(int i) const { return live().pitor[i].s2; }
    int get_ph3(int i) const { return live().pitor[i].s3; }

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    static bool has(const std::vector<TorsionRow>& rows, const std::string& k);
    static void update(std::vector<TorsionRow>& rows, const TorsionRow& row);

    partable::Live<tor_def> live_;
    const tor_def& live() const { return live_.get(); }
    tor_def& edit() { return live_.edit(); }
    // The rows saved for each field, shared with the live rows until these
    // change.
    std::shared_ptr<const tor_def> tkf_tor_def = std::make_shared<const tor_def>(),
                                   mm3_tor_def = std::make_shared<const tor_def>(),
                                   mmff_tor_def = std::make_shared<const tor_def>(),
                                   oplsaa_tor_def = std::make_shared<const tor_def>(),
                                   oplsua_tor_def = std::make_shared<const tor_def>();
};
