#pragma once
// Bond parameter tables: stretching constants (general, in three-, four- and
// five-membered rings, delocalised), pi bonds of the pi-SCF, the MM3
// electronegativity corrections of bond lengths and the bond dipoles. Keys are
// six-character parameter keys (params/keys.h), compared as exact text.

#include <string>
#include <vector>

#include "params/tables.h"

struct ParamImageTables;

class Bond_k {
public:
    struct BondRow {
        std::string key;
        double s = 0.0;  // force constant
        double t = 0.0;  // natural length, Angstrom
    };
    struct PiBondRow {
        std::string key;
        double bk = 0.0, bl = 0.0, bmompi = 0.0, sslop = 0.0, tslop = 0.0;
    };
    struct ElectroRow {
        int key = 0;     // itype / jtype
        int bond = 0;    // smaller class * 1000 + larger class
        int attach = 0;  // class of the attached atom
        double corr = 0.0;
    };
    struct DipoleRow {
        std::string key;
        double bmom = 0.0;  // debye
    };
    struct bond_def {
        std::vector<BondRow> bond, bond3, bond4, bond5, bonddel;
        std::vector<PiBondRow> pibond;
        std::vector<ElectroRow> electroi, electroj;
        std::vector<DipoleRow> dipole, dipole3, dipole4, dipole5;
    };

    Bond_k() = default;

    // Empties every live sub-table and resets use_pibond; snapshots stay.
    void clear();
    // Changes whenever the live rows do (indexes kept beside them).
    unsigned long stamp() const { return live_.stamp(); }
    void save_parameters(int id);
    void get_parameters(int id);
    // A field keeps: all fields the stretching sub-tables; TKF and MM3 the pi
    // bonds and dipoles; MM3 alone the electronegativity rows. A restore
    // empties every live sub-table first.
    void copy_to_tkf();
    void copy_to_mm3();
    void copy_to_mmff();
    void copy_to_oplsaa();
    void copy_to_oplsua();
    void copy_from_tkf() { live_.restore(tkf_bond_def); }
    void copy_from_mm3() { live_.restore(mm3_bond_def); }
    void copy_from_mmff() { live_.restore(mmff_bond_def); }
    void copy_from_oplsaa() { live_.restore(oplsaa_bond_def); }
    void copy_from_oplsua() { live_.restore(oplsua_bond_def); }

    void make_bond_constant(const std::string& k, double s, double t)
    {
        edit().bond.push_back({k, s, t});
    }
    void make_bond3_constant(const std::string& k, double s, double t)
    {
        edit().bond3.push_back({k, s, t});
    }
    void make_bond4_constant(const std::string& k, double s, double t)
    {
        edit().bond4.push_back({k, s, t});
    }
    void make_bond5_constant(const std::string& k, double s, double t)
    {
        edit().bond5.push_back({k, s, t});
    }
    void make_bonddel_constant(const std::string& k, double s, double t)
    {
        edit().bonddel.push_back({k, s, t});
    }
    void make_pibond_constant(const std::string& k, double bk, double bl, double bmompi,
                              double sslop, double tslop);
    void make_electroi(int itype, int ibond, int iattach, double icorr)
    {
        edit().electroi.push_back({itype, ibond, iattach, icorr});
    }
    void make_electroj(int jtype, int jbond, int jattach, double jcorr)
    {
        edit().electroj.push_back({jtype, jbond, jattach, jcorr});
    }
    void make_dipole_constant(const std::string& k, double m) { edit().dipole.push_back({k, m}); }
    void make_dipole3_constant(const std::string& k, double m) { edit().dipole3.push_back({k, m}); }
    void make_dipole4_constant(const std::string& k, double m) { edit().dipole4.push_back({k, m}); }
    void make_dipole5_constant(const std::string& k, double m) { edit().dipole5.push_back({k, m}); }

    bool find_bond(const std::string& k) const;
    bool find_bond3(const std::string& k) const;
    bool find_bond4(const std::string& k) const;
    bool find_bond5(const std::string& k) const;
    bool find_bonddel(const std::string& k) const;
    bool find_pibond(const std::string& k) const;
    bool find_electroi(int itype) const;
    bool find_dipole(const std::string& k) const;
    bool find_dipole3(const std::string& k) const;
    bool find_dipole4(const std::string& k) const;
    bool find_dipole5(const std::string& k) const;

    // Overwrite the values of the first row with the key; never append.
    void update_bond(const std::string& k, double s, double t);
    void update_bond3(const std::string& k, double s, double t);
    void update_bond4(const std::string& k, double s, double t);
    void update_bond5(const std::string& k, double s, double t);
    void update_bonddel(const std::string& k, double s, double t);
    void update_pibond(const std::string& k, double bk, double bl, double bmompi, double sslop,
                       double tslop);
    void update_electroi(int itype, int ibond, int iattach, double icorr);
    void update_dipole(const std::string& k, double m);
    void update_dipole3(const std::string& k, double m);
    void update_dipole4(const std::string& k, double m);
    void update_dipole5(const std::string& k, double m);

    bool get_use_pibond() const { return use_pibond; }
    // The natural length (Angstrom) of the MMFF94 bond between two MMFF94
    // types, in either order, from the MMFF94 snapshot, whatever field is
    // live; 0 when the snapshot has no such row.
    double mmff_natural_length(int t1, int t2) const;

    int get_nbnd() const { return static_cast<int>(live().bond.size()); }
    std::string get_kb(int i) const { return live().bond[i].key; }
    double get_s(int i) const { return live().bond[i].s; }
    double get_t(int i) const { return live().bond[i].t; }
    int get_nbnd3() const { return static_cast<int>(live().bond3.size()); }
    std::string get_kb3(int i) const { return live().bond3[i].key; }
    double get_s3(int i) const { return live().bond3[i].s; }
    double get_t3(int i) const { return live().bond3[i].t; }
    int get_nbnd4() const { return static_cast<int>(live().bond4.size()); }
    std::string get_kb4(int i) const { return live().bond4[i].key; }
    double get_s4(int i) const { return live().bond4[i].s; }
    double get_t4(int i) const { return live().bond4[i].t; }
    int get_nbnd5() const { return static_cast<int>(live().bond5.size()); }
    std::string get_kb5(int i) const { return live().bond5[i].key; }
    double get_s5(int i) const { return live().bond5[i].s; }
    double get_t5(int i) const { return live().bond5[i].t; }
    int get_ndeloc() const { return static_cast<int>(live().bonddel.size()); }
    std::string get_kbdel(int i) const { return live().bonddel[i].key; }
    double get_sdel(int i) const { return live().bonddel[i].s; }
    double get_tdel(int i) const { return live().bonddel[i].t; }

    int get_npibond() const { return static_cast<int>(live().pibond.size()); }
    std::string get_kbpi(int i) const { return live().pibond[i].key; }
    double get_bk(int i) const { return live().pibond[i].bk; }
    double get_bl(int i) const { return live().pibond[i].bl; }
    double get_bmompi(int i) const { return live().pibond[i].bmompi; }
    double get_sslop(int i) const { return live().pibond[i].sslop; }
    double get_tslop(int i) const { return live().pibond[i].tslop; }

    int get_nelecti() const { return static_cast<int>(live().electroi.size()); }
    int get_ibond(int i) const { return live().electroi[i].bond; }
    int get_iattach(int i) const { return live().electroi[i].attach; }
    double get_icorr(int i) const { return live().electroi[i].corr; }
    int get_nelectj() const { return static_cast<int>(live().electroj.size()); }
    int get_jbond(int i) const { return live().electroj[i].bond; }
    int get_jattach(int i) const { return live().electroj[i].attach; }
    double get_jcorr(int i) const { return live().electroj[i].corr; }

    int get_ndipole() const { return static_cast<int>(live().dipole.size()); }
    std::string get_kbdip(int i) const { return live().dipole[i].key; }
    double get_bmom(int i) const { return live().dipole[i].bmom; }
    int get_ndipole3() const { return static_cast<int>(live().dipole3.size()); }
    std::string get_kb3dip(int i) const { return live().dipole3[i].key; }
    double get_bmom3(int i) const { return live().dipole3[i].bmom; }
    int get_ndipole4() const { return static_cast<int>(live().dipole4.size()); }
    std::string get_kb4dip(int i) const { return live().dipole4[i].key; }
    double get_bmom4(int i) const { return live().dipole4[i].bmom; }
    int get_ndipole5() const { return static_cast<int>(live().dipole5.size()); }
    std::string get_kb5dip(int i) const { return live().dipole5[i].key; }
    double get_bmom5(int i) const { return live().dipole5[i].bmom; }

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    void save_into(bond_def& d, bool pi_and_dipoles, bool electro) const;

    partable::Live<bond_def> live_;
    const bond_def& live() const { return live_.get(); }
    bond_def& edit() { return live_.edit(); }
    bool use_pibond = false;  // set when a pi bond is appended, reset by clear()
    bond_def tkf_bond_def, mm3_bond_def, mmff_bond_def, oplsaa_bond_def, oplsua_bond_def;
};
