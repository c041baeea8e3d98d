#pragma once
// The angle-based terms of one calculation: the angle list (end, centre, end
// and, at trigonal centres, the centre's remaining neighbour), the 1-3 pairs at
// metal and high-coordinate centres, and every term built on them: angle
// bending with the user's angle restraints and in-plane angles, out-of-plane
// bending (angle-to-plane and Wilson forms), stretch-bend, angle-angle and the
// OPLS improper torsions.
//
// Entries refer to one another by position: a stretch-bend entry or an
// angle-angle pair names angles by their index in the angle list and bonds by
// their index in the bond list. The angles of one centre stand together,
// centres in ascending atom order, followed by the entries that the
// out-of-plane assignment appends for square-planar metals.
//
// Each term has k<name> (parameters), e<name> (energy), e<name>3 (energy and a
// table in the log file), e<name>1 (energy and gradient) and e<name>2(i) (the
// Hessian rows of atom i); the evaluation routines only add.

#include <string>
#include <vector>

#include "model/zinta.h"
#include "terms/defaultnotes.h"
#include "terms/termutil.h"

class Atom;
class Parameters;
class ForceField;
class Derivs;
class Bonds;
class Fixed;

class Angles {
public:
    // `logname` is the log file the tables are appended to; empty for none.
    Angles(Atom* a, Parameters* p, ForceField* f, Derivs* d, Bonds* b, Fixed* fx,
           std::string logname);
    ~Angles() = default;
    Angles(const Angles&) = delete;
    Angles& operator=(const Angles&) = delete;

    Atom* atom;
    Parameters* param;
    ForceField* field;
    Derivs* deriv;
    Bonds* bonds;
    Fixed* fixed;

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

    // ---- lists
    void get_angles();
    int get_nang() const { return static_cast<int>(i13.size()); }
    QUAD get_i13(int i) const { return i13[i]; }
    int get_angin(int i) const { return angin[i]; }
    int get_index(int i) const { return index[i]; }
    int get_angtype(int i) const { return angtype[i]; }
    double get_acon(int i) const { return acon[i]; }
    double get_anat(int i) const { return anat[i]; }
    double get_copb(int i) const { return copb[i]; }
    int get_nmetal_ang() const { return static_cast<int>(imetal13.size()); }
    QUAD get_imetal13(int i) const { return imetal13[i]; }
    int get_nstrbnd() const { return static_cast<int>(isb.size()); }
    TRIPLE get_isb(int i) const { return isb[i]; }
    double get_ksb1(int i) const { return ksb1[i]; }
    double get_ksb2(int i) const { return ksb2[i]; }
    int get_nimptors() const { return static_cast<int>(iiprop.size()); }
    QUAD get_iiprop(int i) const { return iiprop[i]; }
    double get_vimp1(int i) const { return vimp1[i]; }
    double get_vimp2(int i) const { return vimp2[i]; }
    double get_vimp3(int i) const { return vimp3[i]; }
    int get_phimp1(int i) const { return phimp1[i]; }
    int get_phimp2(int i) const { return phimp2[i]; }
    int get_phimp3(int i) const { return phimp3[i]; }
    int get_nangang() const { return static_cast<int>(iaa.size()); }
    PAIR get_iaa(int i) const { return iaa[i]; }
    double get_fa(int i) const { return fa[i]; }

    void get_angle_atoms(int i, int* ia, int* ib, int* ic) const;
    void get_angle_constants(int i, double* ac, double* an) const;
    void get_angle_constants(int ta, int tb, int tc, double* ac, double* an) const;
    void get_imptor_atoms(int i, int* ia, int* ib, int* ic, int* id) const;
    void get_imptor_constants(int ta, int tb, int tc, int td, double* v) const;

    // ---- angle bending with angle restraints
    void kangle();
    // The parameters the last set-up took by default, for the user.
    terms::DefaultNotes defaults;
    double cycang(int ia, int ib, int ic) const;
    void eangle();
    void eangle3();
    void eangle1();
    void eangle2(int iatom);
    void eangle2a(int iatom);
    void eangle2b(int k);
    void eangle2a_fixed(int iatom);

    // ---- out-of-plane bending
    void kopbend();
    void eopbend();
    void eopbend3();
    void eopbend1();
    void eopbend2(int i);
    void eopbend2b(int k);
    void eopbend_wilson();
    void eopbend_wilson3();
    void eopbend_wilson1();
    void eopbend_wilson2(int iatom);
    static double term1aa(double rab, double rcross, double terma, double term1xa, double termc,
                          double termss2, double termcrab2);

    // ---- stretch-bend
    void kstrbnd();
    void estrbnd();
    void estrbnd3();
    void estrbnd1();
    void estrbnd2(int i);

    // ---- angle-angle (MM3)
    void kangang();
    void eangang();
    void eangang3();
    void eangang1();
    void eangang2(int i);
    void eangang2b(int p);

    // ---- improper torsions (OPLS)
    void kimptor();
    void eimptors();
    void eimptors3();
    void eimptors1();
    void eimptors2(int i);

    // True when angle k is bent in the plane of its centre's neighbours.
    bool is_inplane(int k) const;
    // True when angle k has an MMFF94 linear centre and bends as
    // E = 143.9325 ka (1 + cos theta), with no stretch-bend.
    bool is_linear(int k) const { return k < static_cast<int>(linear.size()) && linear[k] != 0; }

private:
    std::string logname;
    // Hessian blocks of the ordinary angles, the stretch-bend entries and the
    // Wilson out-of-plane entries (key: the atoms' coordinates and the
    // entry's constants).
    std::vector<terms::HessianBlock<11, 9>> ang_hess;
    std::vector<terms::HessianBlock<15, 9>> sb_hess;
    std::vector<terms::HessianBlock<14, 12>> wilson_hess;

    std::vector<int> angin;
    std::vector<int> angtype;
    std::vector<char> linear;
    std::vector<int> index;
    std::vector<QUAD> i13;
    std::vector<double> acon;
    std::vector<double> anat;
    std::vector<double> copb;
    std::vector<QUAD> imetal13;
    std::vector<TRIPLE> isb;
    std::vector<double> ksb1;
    std::vector<double> ksb2;
    std::vector<PAIR> iaa;
    std::vector<double> fa;
    std::vector<QUAD> iiprop;
    std::vector<double> vimp1, vimp2, vimp3;
    std::vector<int> phimp1, phimp2, phimp3;
};
