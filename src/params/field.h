#pragma once
// The force-field settings: which field is current, the unit constants and
// scale factors the energy terms multiply by, the van der Waals combining-rule
// names, and the switches that tell the calculation driver which terms to
// build. One snapshot of the constants and rule names is kept per field so that
// the values read from a parameter file at start-up can be made current again
// before every calculation.

#include <string>

// Force-field ids. Only these five have term switches and snapshots; a
// parameter file naming any other field gives UNKNOWN_FIELD.
namespace ffid {
constexpr int TKF = 1;
constexpr int MM3 = 3;
constexpr int MMFF94 = 7;
constexpr int OPLSUA = 8;
constexpr int OPLSAA = 9;
constexpr int UNKNOWN_FIELD = 10;
}  // namespace ffid

class ForceField {
public:
    // Unit constants and rule names of one field.
    struct field_def {
        double bndunit = 1.0;
        double cbnd = 0.0;
        double qbnd = 0.0;
        double angunit = 0.0003046174197867333;
        double cang = 0.0;
        double qang = 0.0;
        double pang = 0.0;
        double sang = 0.0;
        double aaunit = 0.0003046174197867333;
        double stbnunit = 1.0;
        double torsunit = 1.0;
        double storunit = 1.0;
        double v14scale = 1.0;
        double aterm = 0.0;
        double bterm = 0.0;
        double cterm = 0.0;
        double dielec = 1.0;
        double chgscale = 1.0;
        double chg13scale = 1.0;
        double pos_12scale = 1.0;
        double pos_13scale = 1.0;
        std::string vdwtype, radiusrule, radiustype, radiussize, epsrule;
    };

    ForceField();

    // Working constants of the current field, read directly by the energy terms;
    // the defaults are those of field_def.
    double bndunit;
    double cbnd;
    double qbnd;
    double angunit;  // (pi/180)^2: squared degrees to radians
    double cang;
    double qang;
    double pang;
    double sang;
    double aaunit;
    double stbnunit;
    double torsunit;
    double storunit;
    double v14scale;  // the 1-4 well depth is divided by it
    double aterm;
    double bterm;
    double cterm;
    double dielec;
    double chgscale;
    double chg13scale;
    double pos_12scale;
    double pos_13scale;

    int get_type() const { return type; }
    // Stores the id without touching any switch.
    void set_field_type(int id) { type = id; }
    void set_field_name(const std::string& s) { name = s; }
    std::string get_field_name() const { return name; }

    // Makes `id` the current field and switches its energy terms on (all off
    // for an id other than 1, 3, 7, 8, 9). Constants, rule names and the
    // high-coordination, Gasteiger and GB/SA switches are left alone.
    void set_field(int id);
    // Clears every term switch except high-coordination, Gasteiger and GB/SA.
    void potoff();

    void set_field_bondunit(double v) { bndunit = v; }
    void set_field_bondcubic(double v) { cbnd = v; }
    void set_field_bondquartic(double v) { qbnd = v; }
    void set_field_angleunit(double v) { angunit = v; }
    void set_field_anglecubic(double v) { cang = v; }
    void set_field_anglequartic(double v) { qang = v; }
    void set_field_anglepentic(double v) { pang = v; }
    void set_field_anglesextic(double v) { sang = v; }
    void set_field_strbndunit(double v) { stbnunit = v; }
    void set_field_angangunit(double v) { aaunit = v; }
    void set_field_strtorunit(double v) { storunit = v; }
    void set_field_torsionunit(double v) { torsunit = v; }
    void set_field_aterm(double v) { aterm = v; }
    void set_field_bterm(double v) { bterm = v; }
    void set_field_cterm(double v) { cterm = v; }
    void set_field_vdwscale(double v) { v14scale = v; }
    void set_field_dielectric(double v) { dielec = v; }
    void set_field_chrg14scale(double v) { chgscale = v; }
    void set_field_chrg13scale(double v) { chg13scale = v; }
    void set_field_pos12scale(double v) { pos_12scale = v; }
    void set_field_pos13scale(double v) { pos_13scale = v; }

    void set_field_vdwtype(const std::string& s) { vdwtype = s; }
    void set_field_radiustype(const std::string& s) { radiustype = s; }
    void set_field_radiussize(const std::string& s) { radiussize = s; }
    void set_field_radiusrule(const std::string& s) { radiusrule = s; }
    void set_field_epsrule(const std::string& s) { epsrule = s; }
    std::string get_vdwtype() const { return vdwtype; }
    std::string get_radiustype() const { return radiustype; }
    std::string get_radiussize() const { return radiussize; }
    std::string get_radiusrule() const { return radiusrule; }
    std::string get_epsrule() const { return epsrule; }

    int get_use_bond() const { return use_bond; }
    int get_use_angle() const { return use_angle; }
    int get_use_strbnd() const { return use_strbnd; }
    int get_use_angang() const { return use_angang; }
    int get_use_opbend() const { return use_opbend; }
    int get_use_imptor() const { return use_imptor; }
    int get_use_tors() const { return use_tors; }
    int get_use_strtor() const { return use_strtor; }
    int get_use_lj() const { return use_lj; }
    int get_use_buck() const { return use_buck; }
    int get_use_hal() const { return use_hal; }
    int get_use_charge() const { return use_charge; }
    int get_use_bufcharge() const { return use_bufcharge; }
    int get_use_dipole() const { return use_dipole; }
    int get_use_picalc() const { return use_picalc; }
    int get_use_hbond() const { return use_hbond; }
    int get_use_coordb() const { return use_coordb; }
    int get_use_opbend_wilson() const { return use_opbend_wilson; }
    int get_use_highcoord() const { return use_highcoord; }
    int get_use_gast() const { return use_gast; }
    int get_use_gbsa() const { return use_gbsa; }

    void set_opbend(int v) { use_opbend = v; }
    void set_use_picalc(int v) { use_picalc = v; }
    void set_use_hbond(int v) { use_hbond = v; }
    void set_use_coord_bond(int v) { use_coordb = v; }
    void set_use_highcoord(int v) { use_highcoord = v; }
    void set_use_gast(int v) { use_gast = v; }
    void set_use_gbsa(int v) { use_gbsa = v; }

    // Copy the working constants and rule names into / out of the snapshot of
    // field `id`; any id other than 1, 3, 7, 8, 9 does nothing.
    void save_field_units(int id);
    void get_field_units(int id);

private:
    field_def* snapshot(int id);
    field_def current_units() const;
    void set_current_units(const field_def& d);

    std::string name;
    int type = ffid::TKF;

    std::string vdwtype, radiusrule, radiustype, radiussize, epsrule;

    int use_bond = 0;
    int use_angle = 0;
    int use_strbnd = 0;
    int use_angang = 0;
    int use_opbend = 0;
    int use_imptor = 0;
    int use_tors = 0;
    int use_strtor = 0;
    int use_lj = 0;
    int use_buck = 0;
    int use_hal = 0;
    int use_charge = 0;
    int use_bufcharge = 0;
    int use_dipole = 0;
    int use_picalc = 0;
    int use_hbond = 0;
    int use_coordb = 0;
    int use_opbend_wilson = 0;
    int use_highcoord = 0;
    int use_gast = 0;
    int use_gbsa = 0;

    field_def tkf_field_def, mm3_field_def, mmff_field_def, oplsaa_field_def, oplsua_field_def;
};
