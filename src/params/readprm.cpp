// The reader of the force-field parameter files (tkfconst.prm, mm3.prm, ...).
//
// Each line is one entry whose first white-space field is the keyword,
// compared exactly. Header lines set the force-field settings; every other
// known line appends one row to a live table. Type fields are not converted:
// the key is built from their text, each padded on the left with '0' to three
// characters, in the order of the line. Lines with an unknown keyword,
// comments and blank lines are skipped silently. A known line that cannot be
// read whole (too few fields, a number that is not one, a fixed-column line
// cut short, an atom type with atomic number 0) adds nothing and is reported
// once per file with the other skipped lines.
//
// The converter writes the line `end` last: a file without it was cut short
// between two lines (start-up refuses it); lines after it are not read.
//
// Header values go into the one settings object, which nothing resets between
// files: a header keyword a file does not name keeps the value the file read
// before it left there (or the default for the first file).

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "model/ftrim.h"
#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/ehpara_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "params/readutil.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"

using parread::parse_int;
using parread::parse_real;

namespace {

// The fields of one line with the first reason it cannot be read.
class Fields {
public:
    explicit Fields(std::vector<std::string> f) : f(std::move(f)) {}

    std::size_t size() const { return f.size(); }
    const std::string& operator[](std::size_t k) const { return f[k]; }
    bool need(std::size_t n)
    {
        if (f.size() >= n)
            return true;
        fail("too few fields");
        return false;
    }
    int i(std::size_t k)
    {
        int v = 0;
        if (!parse_int(f[k], v))
            fail("not a whole number: \"" + f[k] + "\"");
        return v;
    }
    double r(std::size_t k)
    {
        double v = 0.0;
        if (!parse_real(f[k], v))
            fail("not a number: \"" + f[k] + "\"");
        return v;
    }
    // An atom type of a key: a whole number of 0 to 999 (keys of larger
    // numbers would run into those of other types).
    int type(std::size_t k)
    {
        const int v = i(k);
        if (err.empty() && (v < 0 || v > 999))
            fail("an atom type of " + f[k] + ", outside 0 to 999");
        return v;
    }
    void types(std::size_t from, int n)
    {
        for (int j = 0; j < n; ++j)
            type(from + static_cast<std::size_t>(j));
    }
    // Optional values: 0 past the end of the line.
    int opt_i(std::size_t k) { return k < f.size() ? i(k) : 0; }
    double opt_r(std::size_t k) { return k < f.size() ? r(k) : 0.0; }
    // The key of n type fields from field `from`.
    std::string key(std::size_t from, int n) const
    {
        std::string k;
        for (int j = 0; j < n; ++j)
            k += pad_type(f[from + j]);
        return k;
    }
    void fail(const std::string& why)
    {
        if (err.empty())
            err = why;
    }
    const std::string& error() const { return err; }

private:
    std::vector<std::string> f;
    std::string err;
};

using TorsionMake = std::function<void(const std::string&, double, int, double, int, double, int)>;

class PrmReader {
public:
    explicit PrmReader(Parameters& p);
    // "" when the line was read or is not an entry; otherwise why it was skipped.
    std::string read(const std::string& line);

private:
    std::string forcefield(const Fields& f);
    std::string atom(const std::string& line);
    std::string bond_heat(const std::string& line, bool pi);
    std::string struct_heat(const std::string& line, bool pi);
    std::string pi_heat(const std::string& line);
    std::string table(const std::string& kw, Fields& f);
    static std::string torsion_pairs(Fields& f, std::size_t first, bool optional, double v[3],
                                     int s[3]);

    Parameters& p;
    std::map<std::string, void (ForceField::*)(double)> numeric_headers;
    std::map<std::string, void (ForceField::*)(const std::string&)> word_headers;
    std::map<std::string, void (Bond_k::*)(const std::string&, double, double)> bonds;
    std::map<std::string, void (Bond_k::*)(const std::string&, double)> dipoles;
    std::map<std::string, void (Angle_k::*)(const std::string&, double, double, double, double)>
        angles;
    std::map<std::string, TorsionMake> torsions;  // four types, then three pairs
};

PrmReader::PrmReader(Parameters& params) : p(params)
{
    numeric_headers = {
        {"bondunit", &ForceField::set_field_bondunit},
        {"bond-cubic", &ForceField::set_field_bondcubic},
        {"bond-quartic", &ForceField::set_field_bondquartic},
        {"angleunit", &ForceField::set_field_angleunit},
        {"angle-cubic", &ForceField::set_field_anglecubic},
        {"angle-quartic", &ForceField::set_field_anglequartic},
        {"angle-pentic", &ForceField::set_field_anglepentic},
        {"angle-sextic", &ForceField::set_field_anglesextic},
        {"str-bndunit", &ForceField::set_field_strbndunit},
        {"ang-angunit", &ForceField::set_field_angangunit},
        {"str-torunit", &ForceField::set_field_strtorunit},
        {"torsionunit", &ForceField::set_field_torsionunit},
        {"a-expterm", &ForceField::set_field_aterm},
        {"b-expterm", &ForceField::set_field_bterm},
        {"c-expterm", &ForceField::set_field_cterm},
        {"vdw-14-scale", &ForceField::set_field_vdwscale},
        {"dielectric", &ForceField::set_field_dielectric},
        {"chg-14-scale", &ForceField::set_field_chrg14scale},
        {"chg-13-scale", &ForceField::set_field_chrg13scale},
        {"pos-12-scale", &ForceField::set_field_pos12scale},
        {"pos-13-scale", &ForceField::set_field_pos13scale},
    };
    word_headers = {
        {"vdwtype", &ForceField::set_field_vdwtype},
        {"radiustype", &ForceField::set_field_radiustype},
        {"radiussize", &ForceField::set_field_radiussize},
        {"radiusrule", &ForceField::set_field_radiusrule},
        {"epsilonrule", &ForceField::set_field_epsrule},
    };
    bonds = {
        {"bond", &Bond_k::make_bond_constant},
        {"bond3", &Bond_k::make_bond3_constant},
        {"bond4", &Bond_k::make_bond4_constant},
        {"bond5", &Bond_k::make_bond5_constant},
        {"bonddel", &Bond_k::make_bonddel_constant},
    };
    dipoles = {
        {"dipole", &Bond_k::make_dipole_constant},
        {"dipole3", &Bond_k::make_dipole3_constant},
        {"dipole4", &Bond_k::make_dipole4_constant},
        {"dipole5", &Bond_k::make_dipole5_constant},
    };
    angles = {
        {"angle", &Angle_k::make_angle_constant},
        {"angle3", &Angle_k::make_angle3_constant},
        {"angle4", &Angle_k::make_angle4_constant},
        {"angle5", &Angle_k::make_angle5_constant},
        {"angledel", &Angle_k::make_angledel_constant},
        {"angledel1", &Angle_k::make_angledel1_constant},
        {"angledel2", &Angle_k::make_angledel2_constant},
        {"angle3del1", &Angle_k::make_angledel31_constant},
        {"angle3del2", &Angle_k::make_angledel32_constant},
        {"angle4del1", &Angle_k::make_angledel41_constant},
        {"angle4del2", &Angle_k::make_angledel42_constant},
        {"piangle", &Angle_k::make_piangle_constant},
    };
    Torsion_k* t = p.torsion_k;
    Crossterm_k* x = p.crossterm_k;
    torsions = {
        {"torsion4",
         [t](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             t->make_torsion4_constant(k, v1, s1, v2, s2, v3, s3);
         }},
        {"torsion5",
         [t](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             t->make_torsion5_constant(k, v1, s1, v2, s2, v3, s3);
         }},
        {"pitorsion",
         [t](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             t->make_torsionpi_constant(k, v1, s1, v2, s2, v3, s3);
         }},
        {"imptors",
         [x](const std::string& k, double v1, int s1, double v2, int s2, double v3, int s3) {
             x->make_imptor_constant(k, v1, s1, v2, s2, v3, s3);
         }},
    };
}

std::string PrmReader::read(const std::string& line)
{
    Fields f(parread::split_ws(line));
    if (f.size() == 0)
        return std::string();
    const std::string& kw = f[0];

    // The angle rows first: most lines of the largest files are one.
    if (auto a = angles.find(kw); a != angles.end()) {
        if (!f.need(6))
            return f.error();
        f.types(1, 3);
        const double con = f.r(4), a1 = f.r(5), a2 = f.opt_r(6), a3 = f.opt_r(7);
        if (f.error().empty())
            (p.angle_k->*(a->second))(f.key(1, 3), con, a1, a2, a3);
        return f.error();
    }
    if (kw == "forcefield")
        return forcefield(f);
    if (auto h = numeric_headers.find(kw); h != numeric_headers.end()) {
        if (!f.need(2))
            return "no value";
        const double v = f.r(1);
        if (!f.error().empty())
            return f.error();
        // Every value is a plain size; the ones the energy terms divide by
        // must be positive.
        if (!std::isfinite(v) || std::fabs(v) > 1.0e6)
            return "a value of " + f[1] + ", beyond 1e6";
        if ((kw == "dielectric" || kw == "vdw-14-scale") && v <= 0.0)
            return "a value of " + f[1] + ", where only a positive number will do";
        if (p.field_k)
            (p.field_k->*(h->second))(v);
        return std::string();
    }
    if (auto h = word_headers.find(kw); h != word_headers.end()) {
        if (!f.need(2))
            return "no value";
        if (p.field_k)
            (p.field_k->*(h->second))(f[1]);
        return std::string();
    }
    if (kw == "atom")
        return atom(line);
    if (kw == "BDHF" || kw == "BDPI")
        return bond_heat(line, kw == "BDPI");
    if (kw == "EVHF" || kw == "EVPI")
        return struct_heat(line, kw == "EVPI");
    if (kw == "PIHF")
        return pi_heat(line);
    return table(kw, f);
}

std::string PrmReader::forcefield(const Fields& f)
{
    static const std::map<std::string, int> ids = {
        {"TKF", ffid::TKF},       {"MM3-1992", ffid::MM3},  {"MM3-1996", ffid::MM3},
        {"MMFF94", ffid::MMFF94}, {"OPLSAA", ffid::OPLSAA}, {"OPLSUA", ffid::OPLSUA},
    };
    // A missing or unknown name is stored as the system has always spelt it.
    std::string name = f.size() > 1 ? f[1] : std::string();
    int id = ffid::UNKNOWN_FIELD;
    if (auto it = ids.find(name); it != ids.end())
        id = it->second;
    else
        name = "UNKOWN";
    if (p.field_k) {
        p.field_k->set_field_name(name);
        p.field_k->set_field_type(id);
    }
    return std::string();
}

// Columns 1-20: keyword, type and symbol; 22-44: the description as it
// stands; 45 on: atomic number, mass, ligands, valency, class, second class.
std::string PrmReader::atom(const std::string& line)
{
    if (line.size() < 45)
        return "atom line shorter than 45 characters";
    Fields head(parread::split_ws(line.substr(0, 20)));
    if (!head.need(3))
        return "atom line without type and symbol in columns 1 to 20";
    const int type = head.i(1);
    if (!head.error().empty())
        return head.error();
    const std::string symbol = head[2];
    const std::string description = line.substr(21, 23);

    Fields nums(parread::split_ws(line.substr(44)));
    if (!nums.need(5))
        return nums.error();
    int number = 0;
    if (!parse_int(nums[0], number))
        number = 0;  // reads as 0, refused below
    const double weight = nums.r(1);
    const int ligands = nums.i(2);
    const int valency = nums.i(3);
    const int tclass = nums.i(4);
    const int tclass1 = nums.opt_i(5);
    if (number == 0 && type > 0)
        return "error in input " + nums[0] + " " + std::to_string(type) + " " + symbol + " " +
               description;
    if (!nums.error().empty())
        return nums.error();
    p.atom_k->make_atom_constant(type, symbol, description, number, weight, ligands, tclass,
                                 valency, tclass1);
    return std::string();
}

// Two ints within the first 25 characters (the 26th is skipped), the name in
// columns 27-48, then two numbers and an optional third.
std::string PrmReader::bond_heat(const std::string& line, bool pi)
{
    if (line.size() < 48)
        return "line ends inside its name field (columns 27 to 48)";
    Fields head(parread::split_ws(line.substr(0, 26)));
    if (!head.need(3))
        return "no two types in the first 25 characters";
    const int i = head.type(1);
    const int j = head.type(2);
    if (!head.error().empty())
        return head.error();
    const std::string name = ftrim(line.substr(26, 22));
    Fields nums(parread::split_ws(line.substr(48)));
    if (!nums.need(2))
        return nums.error();
    const double ee = nums.r(0);
    const double estr = nums.r(1);
    const double third = nums.opt_r(2);
    if (!nums.error().empty())
        return nums.error();
    if (pi)
        p.eheat_k->make_bdhfpi_constant(pair_key(i, j), name, ee, estr, third);
    else
        p.eheat_k->make_bdhf_constant(pair_key(i, j), name, ee, estr, third);
    return std::string();
}

// A centre and four types, the 25 characters after the fourth type as the
// name, then two optional numbers.
std::string PrmReader::struct_heat(const std::string& line, bool pi)
{
    const std::string::size_type end = parread::end_of_field(line, 6);
    if (end == std::string::npos)
        return "too few fields";
    Fields head(parread::split_ws(line.substr(0, end)));
    const int centre = head.i(1);
    if (!head.error().empty())
        return head.error();
    if (line.size() < end + 25)
        return "line ends inside its name field";
    const std::string name = ftrim(line.substr(end, 25));
    Fields nums(parread::split_ws(line.substr(end + 25)));
    const double ss = nums.opt_r(0);
    const double ssless = nums.opt_r(1);
    if (!nums.error().empty())
        return nums.error();
    const std::string key = head.key(2, 4);
    if (pi)
        p.eheat_k->make_evhfpi_constant(key, centre, name, ss, ssless);
    else
        p.eheat_k->make_evhf_constant(key, centre, name, ss, ssless);
    return std::string();
}

// Two ints, the 23 characters after the second as the name, then four numbers.
std::string PrmReader::pi_heat(const std::string& line)
{
    const std::string::size_type end = parread::end_of_field(line, 3);
    if (end == std::string::npos)
        return "too few fields";
    Fields head(parread::split_ws(line.substr(0, end)));
    const int i = head.type(1);
    const int j = head.type(2);
    if (!head.error().empty())
        return head.error();
    if (line.size() < end + 23)
        return "line ends inside its name field";
    const std::string name = ftrim(line.substr(end, 23));
    Fields nums(parread::split_ws(line.substr(end + 23)));
    if (!nums.need(4))
        return nums.error();
    const double eep = nums.r(0), aa = nums.r(1), bb = nums.r(2), cc = nums.r(3);
    if (!nums.error().empty())
        return nums.error();
    p.eheat_k->make_pihf_constant(pair_key(i, j), name, eep, aa, bb, cc);
    return std::string();
}

// Three (amplitude, signed periodicity) pairs from field `first`, folded by
// periodicity. With `optional` the first missing value and all after it are 0.
std::string PrmReader::torsion_pairs(Fields& f, std::size_t first, bool optional, double v[3],
                                     int s[3])
{
    if (!optional && !f.need(first + 6))
        return f.error();
    for (int k = 0; k < 3; ++k) {
        const std::size_t a = first + 2 * k;
        v[k] = optional ? f.opt_r(a) : f.r(a);
        s[k] = optional ? f.opt_i(a + 1) : f.i(a + 1);
    }
    for (int k = 0; k < 3 && f.error().empty(); ++k)
        if ((s[k] != 0 || v[k] != 0.0) && (s[k] < -6 || s[k] > 6 || s[k] == 0))
            f.fail("a torsion periodicity of " + std::to_string(s[k]) + ", not 1 to 6");
    if (!f.error().empty())
        return f.error();
    Parameters::torphase(3, v, s);
    return std::string();
}

std::string PrmReader::table(const std::string& kw, Fields& f)
{
    auto done = [&f]() { return f.error(); };

    if (auto b = bonds.find(kw); b != bonds.end()) {
        if (!f.need(5))
            return done();
        f.types(1, 2);
        const double s = f.r(3), t = f.r(4);
        if (f.error().empty())
            (p.bond_k->*(b->second))(f.key(1, 2), s, t);
        return done();
    }
    if (auto d = dipoles.find(kw); d != dipoles.end()) {
        if (!f.need(4))
            return done();
        f.types(1, 2);
        const double m = f.r(3);
        if (f.error().empty())
            (p.bond_k->*(d->second))(f.key(1, 2), m);
        return done();
    }
    if (auto t = torsions.find(kw); t != torsions.end()) {
        double v[3];
        int s[3];
        if (!f.need(5) || (f.types(1, 4), !torsion_pairs(f, 5, false, v, s).empty()))
            return done();
        t->second(f.key(1, 4), v[0], s[0], v[1], s[1], v[2], s[2]);
        return done();
    }
    if (kw == "torsion") {
        double v[3];
        int s[3];
        if (!f.need(5) || (f.types(1, 4), !torsion_pairs(f, 5, true, v, s).empty()))
            return done();
        p.torsion_k->make_torsion_constant(f.key(1, 4), v[0], s[0], v[1], s[1], v[2], s[2]);
        return done();
    }
    if (kw == "torsiondel") {
        double v[3];
        int s[3];
        if (!f.need(12))
            return done();
        const int index = f.i(1);
        f.types(2, 4);
        if (!torsion_pairs(f, 6, false, v, s).empty())
            return done();
        p.torsion_k->make_torsiondel_constant(f.key(2, 4), v[0], s[0], v[1], s[1], v[2], s[2],
                                              index);
        return done();
    }
    if (kw == "piatom") {
        if (!f.need(11))
            return done();
        const int kat = f.i(1);
        double r[8];
        for (int k = 0; k < 8; ++k)
            r[k] = f.r(2 + k);
        const int qp = f.i(10);
        if (f.error().empty())
            p.atom_k->make_piatom_constant(kat, qp, r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                                           r[7]);
        return done();
    }
    if (kw == "pibond") {
        if (!f.need(8))
            return done();
        f.types(1, 2);
        const double bk = f.r(3), bl = f.r(4), mom = f.r(5), ss = f.r(6), ts = f.r(7);
        if (f.error().empty())
            p.bond_k->make_pibond_constant(f.key(1, 2), bk, bl, mom, ss, ts);
        return done();
    }
    if (kw == "electroi" || kw == "electroj") {
        if (!f.need(5))
            return done();
        const int type = f.i(1), bond = f.i(2), attach = f.i(3);
        const double corr = f.r(4);
        if (!f.error().empty())
            return done();
        if (kw == "electroi")
            p.bond_k->make_electroi(type, bond, attach, corr);
        else
            p.bond_k->make_electroj(type, bond, attach, corr);
        return done();
    }
    if (kw == "charge") {
        if (!f.need(3))
            return done();
        const int type = f.i(1);
        const double q = f.r(2);
        if (f.error().empty())
            p.charge_k->make_charge_constant(type, q);
        return done();
    }
    if (kw == "oplschrg") {
        if (!f.need(4))
            return done();
        const int type = f.i(1);
        const double q = f.r(2);
        if (f.error().empty())
            p.charge_k->make_charge_opls_constant(type, q, f[3]);
        return done();
    }
    if (kw == "mmffchrg") {
        if (!f.need(5))
            return done();
        const int type = f.i(1);
        const double q = f.r(2), share = f.r(3), formal = f.r(4);
        if (f.error().empty())
            p.charge_k->make_charge_mmff_constant(type, q, share, formal);
        return done();
    }
    if (kw == "bndchrg" || kw == "bndchrgdel") {
        if (!f.need(4))
            return done();
        const int i = f.type(1), j = f.type(2);
        const double q = f.r(3);
        if (!f.error().empty())
            return done();
        if (kw == "bndchrg")
            p.charge_k->make_bndchrg_constant(pair_key(i, j), q);
        else
            p.charge_k->make_charge_deloc_constant(pair_key(i, j), q);
        return done();
    }
    if (kw == "vdw") {
        if (!f.need(7))
            return done();
        const int type = f.i(1);
        const double rad = f.r(2), eps = f.r(3), lpd = f.r(4), ihdon = f.r(5), ihtyp = f.r(6);
        if (f.error().empty())
            p.vdw_k->make_vdw_constant(type, rad, eps, lpd, ihdon, ihtyp);
        return done();
    }
    if (kw == "vdwmmff") {
        if (!f.need(7))
            return done();
        const int type = f.i(1);
        const double alpha = f.r(2), n = f.r(3), a = f.r(4), g = f.r(5);
        if (f.error().empty())
            p.vdw_k->make_vdw_mmff_constant(type, alpha, n, a, g, f[6]);
        return done();
    }
    if (kw == "vdwpr") {
        if (!f.need(5))
            return done();
        const int i = f.type(1), j = f.type(2);
        const double radius = f.r(3), epsilon = f.r(4);
        if (f.error().empty())
            p.vdw_k->make_vdw_pair_constant(make_key(i, j), i, j, radius, epsilon);
        return done();
    }
    if (kw == "angang") {
        if (!f.need(5))
            return done();
        const int type = f.i(1);
        const double a = f.r(2), b = f.r(3), c = f.r(4);
        if (f.error().empty())
            p.crossterm_k->make_angang_constant(type, a, b, c);
        return done();
    }
    if (kw == "strbnd") {
        if (!f.need(7))
            return done();
        f.types(1, 3);
        const double a = f.r(4), b = f.r(5), c = f.r(6);
        const int index = f.opt_i(7);
        if (f.error().empty())
            p.crossterm_k->make_strbnd_constant(f.key(1, 3), a, b, c, index);
        return done();
    }
    if (kw == "strtors") {
        if (!f.need(4))
            return done();
        f.types(1, 2);
        const double c = f.r(3);
        if (f.error().empty())
            p.crossterm_k->make_strtor_constant(f.key(1, 2), c);
        return done();
    }
    if (kw == "opbend") {
        if (!f.need(6))
            return done();
        f.types(1, 4);
        const double c = f.r(5);
        if (f.error().empty())
            p.crossterm_k->make_ooplane_constant(f.key(1, 4), c);
        return done();
    }
    return std::string();  // not an entry: skipped without a message
}

}  // namespace

namespace {

// The whole file in one read; false when it cannot be opened.
bool slurp(const std::string& filename, std::string& text)
{
    std::error_code ec;
    if (std::filesystem::is_directory(filename, ec))
        return false;
    std::ifstream in(filename, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    in.seekg(0);
    text.clear();
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.read(&text[0], static_cast<std::streamsize>(size));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    return true;
}

constexpr const char* kBlank = " \t\r\n\v\f";

bool blank(char c) { return std::strchr(kBlank, c) != nullptr && c != '\0'; }

// Calls f(line, lineno) for every line of the text: lines end at LF, CR LF
// or CR alone. `line` is a scratch string reused from line to line.
template <class F>
void for_each_line(const std::string& text, F&& f)
{
    std::string line;
    std::size_t at = 0;
    for (int lineno = 1; at < text.size(); ++lineno) {
        const std::size_t end = text.find_first_of("\r\n", at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        line.assign(text, at, stop - at);
        at = stop;
        if (at < text.size()) {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;
            ++at;
        }
        f(line, lineno);
    }
}

// Whether the line is the end line.
bool is_end_line(const std::string& line, std::size_t b)
{
    return b != std::string::npos && line.compare(b, 3, "end") == 0 &&
           (b + 3 == line.size() || blank(line[b + 3]));
}

// The first white-space field of the line from b.
std::string first_field(const std::string& line, std::size_t b)
{
    std::size_t e = b;
    while (e < line.size() && !blank(line[e]))
        ++e;
    return line.substr(b, e - b);
}

// The sub-table of ang_def (Angle_k::reserve) a keyword fills; -1 for none.
int angle_table(const std::string& kw)
{
    static const char* const names[12] = {"angle",      "angle3",     "angle4",     "angle5",
                                          "angledel",   "angledel1",  "angledel2",  "angle3del1",
                                          "angle3del2", "angle4del1", "angle4del2", "piangle"};
    if (kw.empty() || (kw[0] != 'a' && kw[0] != 'p'))
        return -1;
    for (int k = 0; k < 12; ++k)
        if (kw == names[k])
            return k;
    return -1;
}

bool one_of(const std::string& kw, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (kw == n)
            return true;
    return false;
}

bool header_keyword(const std::string& kw)
{
    return one_of(kw, {"forcefield", "bondunit", "bond-cubic", "bond-quartic", "angleunit",
                       "angle-cubic", "angle-quartic", "angle-pentic", "angle-sextic",
                       "str-bndunit", "ang-angunit", "str-torunit", "torsionunit", "a-expterm",
                       "b-expterm", "c-expterm", "vdw-14-scale", "dielectric", "chg-14-scale",
                       "chg-13-scale", "pos-12-scale", "pos-13-scale", "vdwtype", "radiustype",
                       "radiussize", "radiusrule", "epsilonrule"});
}

}  // namespace

std::string Parameters::unusable_reason(const Survey& s)
{
    if (s.atoms == 0)
        return "no atom types";
    if (s.bonds == 0)
        return "no bond parameters";
    if (s.angles == 0)
        return "no angle parameters";
    if (s.torsions == 0)
        return "no torsion parameters";
    if (s.vdws == 0)
        return "no van der Waals parameters";
    if (!s.ended)
        return "the file has no end line, so it was cut short";
    return std::string();
}

Parameters::Survey Parameters::survey_datafile(const std::string& filename)
{
    Survey out;
    std::string text;
    if (!slurp(filename, text))
        return out;
    out.opened = true;
    out.line_end = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    PrmReader reader(*this);
    for_each_line(text, [&](const std::string& line, int) {
        if (out.ended)
            return;
        const auto b = line.find_first_not_of(kBlank);
        if (b == std::string::npos)
            return;
        if (is_end_line(line, b)) {
            out.ended = true;
            return;
        }
        const std::string kw = first_field(line, b);
        if (kw == "atom") {
            ++out.atoms;
            reader.read(line);
        } else if (kw == "piatom" || header_keyword(kw)) {
            reader.read(line);
        } else if (one_of(kw, {"bond", "bond3", "bond4", "bond5"})) {
            ++out.bonds;
        } else if (one_of(kw, {"angle", "angle3", "angle4", "angle5"})) {
            ++out.angles;
        } else if (one_of(kw, {"torsion", "torsion4", "torsion5"})) {
            ++out.torsions;
        } else if (one_of(kw, {"vdw", "vdwmmff"})) {
            ++out.vdws;
        }
    });
    return out;
}

bool Parameters::read_datafile(const std::string& filename)
{
    std::string text;
    if (!slurp(filename, text))
        return false;
    // Room for the angle rows, much the largest tables, before they come.
    {
        std::size_t rows[12] = {};
        for_each_line(text, [&](const std::string& line, int) {
            const auto b = line.find_first_not_of(kBlank);
            if (b != std::string::npos && line[b] == 'a') {
                const int k = angle_table(first_field(line, b));
                if (k >= 0)
                    ++rows[k];
            }
        });
        angle_k->reserve(rows);
    }
    line_end = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    PrmReader reader(*this);
    parread::LineReport report("ReadPRM", filename);
    ended = false;
    for_each_line(text, [&](const std::string& line, int lineno) {
        // The end line closes the file; whatever stands after it is told and
        // not read, so that rows added there never pass unnoticed.
        const auto b = line.find_first_not_of(kBlank);
        if (ended) {
            if (b != std::string::npos && line[b] != '#')
                report.add(lineno, "stands after the end line and is not read");
            return;
        }
        if (is_end_line(line, b)) {
            ended = true;
            return;
        }
        const std::string why = reader.read(line);
        if (!why.empty())
            report.add(lineno, why);
    });
    report.flush();
    return true;
}
