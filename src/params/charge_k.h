#pragma once
// Charge parameter tables: charges by atom type, the MMFF94 charge constants
// of each type (charge, formal-charge share, formal charge), bond charge
// increments and delocalised increments keyed first type * 1000 + second, and
// OPLS charges by type and environment label. Every field keeps every row set.
//
// The MMFF94 rows are a row set of their own, so each keeps its type, charge,
// share and formal charge together through save, restore and added
// parameters; get_ncharge/get_type/get_charge walk the plain charge rows only
// and get_formchrg/get_typechrg look the MMFF94 rows up by type.

#include <memory>
#include <string>
#include <vector>

#include "params/tables.h"

struct ParamImageTables;

class Charge_k {
public:
    struct ChargeRow {
        int key = 0;
        double charge = 0.0;
    };
    struct MmffChargeRow {
        int key = 0;
        double charge = 0.0, formchrg = 0.0, typechrg = 0.0;
    };
    struct BondChargeRow {
        int key = 0;  // first type * 1000 + second type
        double bcharge = 0.0;
    };
    struct OplsChargeRow {
        int key = 0;
        double chrgopls = 0.0;
        std::string chrgstring;
    };
    struct charge_def {
        std::vector<ChargeRow> charge;
        std::vector<MmffChargeRow> mmff;
        std::vector<BondChargeRow> bndchrg, bndchrgdel;
        std::vector<OplsChargeRow> opls;
    };

    Charge_k() = default;

    void clear() { edit() = charge_def{}; }

    // Changes whenever the live rows do (indexes kept beside them).

    unsigned long stamp() const { return live_.stamp(); }
    void save_parameters(int id);
    void get_parameters(int id);
    void copy_to_tkf() { live_.save_shared(tkf_charge_def); }
    void copy_to_mm3() { live_.save_shared(mm3_charge_def); }
    void copy_to_mmff() { live_.save_shared(mmff_charge_def); }
    void copy_to_oplsaa() { live_.save_shared(oplsaa_charge_def); }
    void copy_to_oplsua() { live_.save_shared(oplsua_charge_def); }
    void copy_from_tkf() { live_.share(tkf_charge_def); }
    void copy_from_mm3() { live_.share(mm3_charge_def); }
    void copy_from_mmff() { live_.share(mmff_charge_def); }
    void copy_from_oplsaa() { live_.share(oplsaa_charge_def); }
    void copy_from_oplsua() { live_.share(oplsua_charge_def); }

    void make_charge_constant(int type, double charge) { edit().charge.push_back({type, charge}); }
    bool find_charge_constant(int type) const;
    void update_charge_constant(int type, double charge);

    void make_charge_mmff_constant(int type, double charge, double formchrg, double typechrg)
    {
        edit().mmff.push_back({type, charge, formchrg, typechrg});
    }
    bool find_charge_mmff(int type) const;
    void update_charge_mmff_constant(int type, double charge, double formchrg, double typechrg);

    void make_bndchrg_constant(int key, double bcharge) { edit().bndchrg.push_back({key, bcharge}); }
    bool find_bcharge(int key) const;
    void update_bndchrg_constant(int key, double bcharge);

    void make_charge_deloc_constant(int key, double bchargedel)
    {
        edit().bndchrgdel.push_back({key, bchargedel});
    }
    bool find_charge_deloc(int key) const;
    // The increment of the first bond-charge row (or, with `delocalised`, the
    // first delocalised-bond row) of the key; false when there is none.
    bool bond_increment(int key, bool delocalised, double& w) const;
    void update_charge_deloc_constant(int key, double bchargedel);

    void make_charge_opls_constant(int type, double charge, const std::string& label)
    {
        edit().opls.push_back({type, charge, label});
    }
    bool find_charge_opls(int type) const;
    // The first OPLS row of the type, whatever its label, gets both values.
    void update_charge_opls_constant(int type, double charge, const std::string& label);

    int get_ncharge() const { return static_cast<int>(live().charge.size()); }
    int get_type(int i) const { return live().charge[i].key; }
    double get_charge(int i) const { return live().charge[i].charge; }

    int get_nmmffchrg() const { return static_cast<int>(live().mmff.size()); }
    int get_type_mmff(int i) const { return live().mmff[i].key; }
    double get_mmffchrg(int i) const { return live().mmff[i].charge; }
    // Share and formal charge of the first MMFF94 row of type t; 0.0 if none.
    double get_formchrg(int t) const;
    double get_typechrg(int t) const;

    int get_nbndchrg() const { return static_cast<int>(live().bndchrg.size()); }
    int get_btype(int i) const { return live().bndchrg[i].key; }
    double get_bcharge(int i) const { return live().bndchrg[i].bcharge; }
    int get_nbndchrgdel() const { return static_cast<int>(live().bndchrgdel.size()); }
    int get_btypedel(int i) const { return live().bndchrgdel[i].key; }
    double get_bchargedel(int i) const { return live().bndchrgdel[i].bcharge; }

    int get_nchrgopls() const { return static_cast<int>(live().opls.size()); }
    int get_typeopls(int i) const { return live().opls[i].key; }
    double get_chrgopls(int i) const { return live().opls[i].chrgopls; }
    std::string get_chrgstring(int i) const { return live().opls[i].chrgstring; }

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    partable::Live<charge_def> live_;
    partable::TypeIndex<MmffChargeRow> mmff_index;
    partable::TypeIndex<BondChargeRow> bond_index, deloc_index;
    const charge_def& live() const { return live_.get(); }
    charge_def& edit() { return live_.edit(); }
    // The rows saved for each field, shared with the live rows until these
    // change.
    std::shared_ptr<const charge_def> tkf_charge_def = std::make_shared<const charge_def>(),
                                      mm3_charge_def = std::make_shared<const charge_def>(),
                                      mmff_charge_def = std::make_shared<const charge_def>(),
                                      oplsaa_charge_def = std::make_shared<const charge_def>(),
                                      oplsua_charge_def = std::make_shared<const charge_def>();
};
