#pragma once
// Cross-term parameter tables: angle-angle factors by central type,
// stretch-bend constants by three-type key (with the MMFF94 stretch-bend type
// index), stretch-torsion constants by the central bond's two-type key,
// improper torsions and out-of-plane bending constants by four-type key.
// Every field keeps every sub-table.

#include <memory>
#include <string>
#include <vector>

#include "params/tables.h"

#include "model/zinta.h"

struct ParamImageTables;

class Crossterm_k {
public:
    struct AngAngRow {
        int key = 0;
        tripleF aacon{0.0, 0.0, 0.0};
    };
    struct StrBndRow {
        std::string key;
        tripleF stbncon{0.0, 0.0, 0.0};
        int stbnindex = 0;
    };
    struct StrTorRow {
        std::string key;
        double str_torcon = 0.0;
    };
    struct ImpTorRow {
        std::string key;
        double v1 = 0.0, v2 = 0.0, v3 = 0.0;
        int ph1 = 0, ph2 = 0, ph3 = 0;
    };
    struct OpBendRow {
        std::string key;
        double copb = 0.0;
    };
    struct cross_def {
        std::vector<AngAngRow> angang;
        std::vector<StrBndRow> strbnd;
        std::vector<StrTorRow> strtor;
        std::vector<ImpTorRow> imptor;
        std::vector<OpBendRow> opbend;
    };

    Crossterm_k() = default;

    void clear() { edit() = cross_def{}; }

    // Changes whenever the live rows do (indexes kept beside them).

    unsigned long stamp() const { return live_.stamp(); }
    void save_parameters(int id);
    void get_parameters(int id);
    void copy_to_tkf() { live_.save_shared(tkf_cross_def); }
    void copy_to_mm3() { live_.save_shared(mm3_cross_def); }
    void copy_to_mmff() { live_.save_shared(mmff_cross_def); }
    void copy_to_oplsaa() { live_.save_shared(oplsaa_cross_def); }
    void copy_to_oplsua() { live_.save_shared(oplsua_cross_def); }
    void copy_from_tkf() { live_.share(tkf_cross_def); }
    void copy_from_mm3() { live_.share(mm3_cross_def); }
    void copy_from_mmff() { live_.share(mmff_cross_def); }
    void copy_from_oplsaa() { live_.share(oplsaa_cross_def); }
    void copy_from_oplsua() { live_.share(oplsua_cross_def); }

    void make_angang_constant(int type, double f1, double f2, double f3)
    {
        edit().angang.push_back({type, {f1, f2, f3}});
    }
    bool find_angang(int type) const;
    void update_angang(int type, double f1, double f2, double f3);
    int get_nangang() const { return static_cast<int>(live().angang.size()); }
    int get_angang(int i) const { return live().angang[i].key; }
    tripleF get_aacon(int i) const { return live().angang[i].aacon; }

    void make_strbnd_constant(const std::string& k, double f1, double f2, double f3, int index)
    {
        edit().strbnd.push_back({k, {f1, f2, f3}, index});
    }
    bool find_strbnd(const std::string& k) const;
    void update_strbnd(const std::string& k, double f1, double f2, double f3, int index);
    int get_nstrbnd() const { return static_cast<int>(live().strbnd.size()); }
    std::string get_stbn(int i) const { return live().strbnd[i].key; }
    tripleF get_stbncon(int i) const { return live().strbnd[i].stbncon; }
    int get_stbnindex(int i) const { return live().strbnd[i].stbnindex; }

    void make_strtor_constant(const std::string& k, double c) { edit().strtor.push_back({k, c}); }
    bool find_strtor(const std::string& k) const;
    void update_strtor(const std::string& k, double c);
    int get_nstrtor() const { return static_cast<int>(live().strtor.size()); }
    std::string get_str_tor(int i) const { return live().strtor[i].key; }
    double get_str_torcon(int i) const { return live().strtor[i].str_torcon; }

    void make_imptor_constant(const std::string& k, double v1, int ph1, double v2, int ph2,
                              double v3, int ph3)
    {
        edit().imptor.push_back({k, v1, v2, v3, ph1, ph2, ph3});
    }
    bool find_imptor(const std::string& k) const;
    void update_imptor(const std::string& k, double v1, int ph1, double v2, int ph2, double v3,
                       int ph3);
    int get_nimptor() const { return static_cast<int>(live().imptor.size()); }
    std::string get_kv(int i) const { return live().imptor[i].key; }
    double get_v1(int i) const { return live().imptor[i].v1; }
    double get_v2(int i) const { return live().imptor[i].v2; }
    double get_v3(int i) const { return live().imptor[i].v3; }
    int get_ph1(int i) const { return live().imptor[i].ph1; }
    int get_ph2(int i) const { return live().imptor[i].ph2; }
    int get_ph3(int i) const { return live().imptor[i].ph3; }

    void make_ooplane_constant(const std::string& k, double c) { edit().opbend.push_back({k, c}); }
    bool find_opbend(const std::string& k) const;
    void update_opbend(const std::string& k, double c);
    int get_nopbend() const { return static_cast<int>(live().opbend.size()); }
    std::string get_iopb(int i) const { return live().opbend[i].key; }
    double get_copb(int i) const { return live().opbend[i].copb; }

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    partable::Live<cross_def> live_;
    const cross_def& live() const { return live_.get(); }
    cross_def& edit() { return live_.edit(); }
    // The rows saved for each field, shared with the live rows until these
    // change.
    std::shared_ptr<const cross_def> tkf_cross_def = std::make_shared<const cross_def>(),
                                     mm3_cross_def = std::make_shared<const cross_def>(),
                                     mmff_cross_def = std::make_shared<const cross_def>(),
                                     oplsaa_cross_def = std::make_shared<const cross_def>(),
                                     oplsua_cross_def = std::make_shared<const cross_def>();
};
