#pragma once
// The orbital store of the structure on screen: the basis of the last
// quantum-chemistry result read (Cartesian Gaussian records, Slater records or
// per-atom semi-empirical exponents), the orbital energies and coefficients,
// the electron counts, the kind and spin switches, and one value grid with its
// origin and spacing. The readers fill it; the evaluators fill its grid.
//
// Indices are 0-based. Grid lengths are in Å; basis exponents in bohr units.

#include "model/units.h"

#include <QString>

#include <cmath>

#include <string>
#include <utility>
#include <vector>

class Atom;

// Displacements from the atoms (Å) become bohr with this factor.
constexpr double ANGSTROM_TO_BOHR = ANGSTROM_IN_BOHR;

class OrbData {
public:
    // One Gaussian basis function: a contraction of primitives times an
    // angular polynomial of up to three Cartesian terms (a Cartesian function
    // has one term of weight 1; a real solid harmonic has up to three).
    static constexpr int MAXPRIM = 20;
    static constexpr int MAXTERM = 3;
    struct SHELL {
        int iatom = -1;    // carrying atom; -1 marks an unfilled record
        int nprim = 0;     // primitives, at most MAXPRIM
        int ix = 0, iy = 0, iz = 0;  // powers of the first term
        int mocoeff = -1;  // row of coef holding the function's coefficients
        double expon[MAXPRIM] = {};  // bohr^-2
        double coeff[MAXPRIM] = {};  // contraction coefficients as read
        double nGTO[MAXPRIM] = {};   // coefficient times the primitive's normalisation
        int nterm = 1;
        int tx[MAXTERM] = {}, ty[MAXTERM] = {}, tz[MAXTERM] = {};
        double tw[MAXTERM] = {1.0, 0.0, 0.0};
    };
    // One Slater atomic orbital.
    struct SLATTER {
        int iatom = 0;
        int a = 0, b = 0, c = 0;  // powers of x, y, z; -2 marks the two non-product d functions
        int d = 0;                // extra power of r: n - l - 1
        double zeta = 0.0;        // bohr^-1
        double coef = 0.0;        // basis index, held as a floating value
    };

    explicit OrbData(Atom* inA = nullptr);
    ~OrbData();
    // A copy is whole (grid included): the file hub keeps one while a reader
    // replaces the store, to put it back when the read fails.
    OrbData(const OrbData&) = default;
    OrbData& operator=(const OrbData&) = default;

    // Back to the constructed counts and switches (no Slater records held,
    // complete-orbital mark set); vectors and the grid keep their contents.
    void clear();

    // ---- counts
    void set_norb(int n) { norb = nbasis = n; }
    int get_norb() const { return norb; }
    void set_nbasis(int n) { nbasis = norb = n; }
    int get_nbasis() const { return nbasis; }
    void set_nindependent(int n);
    int get_nindependent() const { return nindependent; }
    void set_nelec(int n) { nelec = n; }
    int get_nelec() const { return nelec; }
    void set_naelec(int n) { naelecs = n; }
    int get_naelec() const { return naelecs; }
    void set_nbelec(int n) { nbelecs = n; }
    int get_nbelec() const { return nbelecs; }
    void set_nshell(int n) { nshell = n; }
    int get_nshell() const { return nshell; }
    void set_nprim(int n) { nprim = n; }
    int get_nprim() const { return nprim; }
    void set_MO(int i) { currentMO = i; }
    int get_MO() const { return currentMO; }
    int get_nslater() const { return nslater; }

    // ---- switches
    void set_Density(bool b) { Density = b; }
    bool get_Density() const { return Density; }
    void set_abinitio(bool b) { abInitio = b; }
    bool get_abinitio() const { return abInitio; }
    void set_completeMO(bool b) { completeMO = b; }
    bool get_completeMO() const { return completeMO; }
    void set_aspin(bool b) { aspin = b; }
    bool get_aspin() const { return aspin != 0; }
    void set_bspin(bool b) { bspin = b; }
    bool get_bspin() const { return bspin != 0; }
    void set_spinden(bool b) { spinden = b; }
    bool get_spinden() const { return spinden != 0; }
    void set_core(bool b) { core = b; }
    bool get_core() const { return core != 0; }
    void set_BspinData(bool b) { BspinData = b; }
    bool get_BspinData() const { return BspinData != 0; }

    // ---- grid geometry
    void set_xinc(double v) { xinc = v; }
    void set_yinc(double v) { yinc = v; }
    void set_zinc(double v) { zinc = v; }
    double get_xinc() const { return xinc; }
    double get_yinc() const { return yinc; }
    double get_zinc() const { return zinc; }
    void set_xori(double v) { xori = v; }
    void set_yori(double v) { yori = v; }
    void set_zori(double v) { zori = v; }
    double get_xori() const { return xori; }
    double get_yori() const { return yori; }
    double get_zori() const { return zori; }
    // Lays a grid of the given spacing (Å) over the atoms' box widened by
    // 2.5 Å on every side (counts truncated). Refused with a message when the
    // store holds no atoms or the spacing is not positive.
    bool set_limits(double spacing);
    void set_limits(int ix, int iy, int iz)
    {
        iside = ix;
        jside = iy;
        kside = iz;
    }
    void get_limits(int* ix, int* iy, int* iz) const
    {
        *ix = iside;
        *iy = jside;
        *iz = kside;
    }
    double get_minval() const { return minval; }
    double get_maxval() const { return maxval; }

    // ---- allocation (from the counts already set)
    void allocate_tmptype();
    void allocate_tmpatom();
    void allocate_tmpprim();
    void allocate_tmpexpon();
    void allocate_tmpcoeff();
    void allocate_tmpcoeff_p();
    void allocate_mo_energy();
    void allocate_mo_coef();
    void allocate_mo_acoef();
    void allocate_mo_bcoef();
    void allocate_mopac_data(int nat);
    void allocate_slater(int n);
    void allocate_gshell(int size);
    // Sizes the grid to the counts; a grid over kMaxGridPoints is refused
    // with a message before anything is allocated.
    bool allocate_array();
    static constexpr long long kMaxGridPoints = 40000000;  // 320 MB of values

    // ---- elements (no index checks except set_coef)
    void set_tmptype(int ia, int f1) { tmptype[ia] = f1; }
    void set_tmpatom(int ia, int f1) { tmpatom[ia] = f1; }
    void set_tmpprim(int ia, int f1) { tmpprim[ia] = f1; }
    void set_tmpexpon(int ia, double f1) { tmpexpon[ia] = f1; }
    void set_tmpcoeff(int ia, double f1) { tmpcoeff[ia] = f1; }
    void set_tmpcoeff_p(int ia, double f1) { tmpcoeff_p[ia] = f1; }
    int get_tmptype(int ia) const { return tmptype[ia]; }
    void set_energy(int ia, double e) { energy[ia] = e; }
    double get_energy(int ia) const { return energy[ia]; }
    // The beta orbitals' energies of an unrestricted set when the file gives
    // them apart (energy() then holds the alpha ones); empty otherwise.
    void set_beta_energies(std::vector<double> e) { bEnergy = std::move(e); }
    const std::vector<double>& beta_energies() const { return bEnergy; }
    void set_coef(int i, int j, double c);
    double get_coef(int i, int j) const { return coef[i][j]; }
    void set_acoef(int i, int j, double c) { a_coef[i][j] = c; }
    double get_acoef(int i, int j) const { return a_coef[i][j]; }
    void set_bcoef(int i, int j, double c) { b_coef[i][j] = c; }
    double get_bcoef(int i, int j) const { return b_coef[i][j]; }
    void copy_coef_to_acoef();
    void set_zeta_s(int ia, double v) { zs[ia] = v; }
    void set_zeta_p(int ia, double v) { zp[ia] = v; }
    double get_zs(int ia) const { return zs[ia]; }
    double get_zp(int ia) const { return zp[ia]; }
    void addSlater(int ia, int pqn, int type, double expon, int mo);
    // The s and p Slater exponents of element Z for method 1 AM1, 2 MNDO or
    // 3 PM3; 0 for an element or method without data.
    static void get_mndodata(int method, int Z, double* zs, double* zp);
    const SLATTER& get_slater(int i) const { return slater[i]; }
    // The overlap matrix of the Slater records, row-major, as the records
    // are normalised by the evaluator: same-centre terms in closed form, the
    // others by quadrature over prolate spheroidal coordinates.
    std::vector<double> slater_overlap() const;
    // Basis functions an atom of element Z occupies in semi-empirical data:
    // s for H and He, s and p for every heavier element of the methods.
    static int semi_functions(int Z) { return Z <= 2 ? 1 : 4; }

    // ---- Gaussian basis construction
    // The shell types the construction turns into records (s, p, sp, and
    // Cartesian and spherical d and f).
    static bool known_shell_type(int type);
    // Records a formatted-checkpoint shell of the given type produces (0 for
    // an unknown type).
    static int functions_of_type(int type);
    // Turns the formatted-checkpoint temporaries into records, one per basis
    // function in file order; when beta coefficients were read, copies the
    // alpha coefficients into the alpha table.
    void process_gaussian_data();
    // Appends the records of one GAMESS shell ("S", "P", "L", "D", "F") at
    // the fill position; any other letter appends nothing.
    void add_gshell(int curAtom, std::string sType, std::vector<double> Xpoen,
                    std::vector<double> Xcoef, std::vector<double> Xcoef_p, int iMo);
    // A centre of basis functions on a ghost atom (one the store does not
    // hold) at p (Å, in the atoms' present frame), kept in the frame of
    // three atoms of first..end-1 so that it moves with them. Gives the
    // value to pass to add_gshell as the carrying atom, or -1 when those
    // atoms hold no three out of line.
    int add_ghost(const double p[3], int first, int end);
    // Where a record's carrying atom or ghost centre now is (Å); false when
    // it is neither (another structure's record).
    bool centre_of(int iatom, double out[3]) const;
    int get_nshell_records() const { return static_cast<int>(shell.size()); }
    const SHELL& get_shell(int i) const { return shell[i]; }
    // The value of one basis function at a displacement (bohr) from its atom.
    static double shell_value(const SHELL& s, double dx, double dy, double dz);

    // ---- grid
    void set_array(int i, int j, int k, double val);
    double get_array(int i, int j, int k) const;
    void evaluate_array();
    // Moves the grid origin by (dx, dy, dz) Å, as when the atoms it was read
    // with are moved.
    void shift_grid(double dx, double dy, double dz);

    // ---- evaluation
    // Why the current selection cannot be evaluated ("" when it can): no
    // atoms, no orbital data, a grid read without a basis, no electrons, an
    // orbital outside the set, or data that no longer match the atoms.
    // With needGrid false the grid itself is not asked for (it is about to
    // be laid).
    QString check_evaluation(bool needGrid = true) const;
    // Fills the grid with the density (Density set) or orbital currentMO of
    // the data kind held. Refused with a message, grid unchanged, when
    // check_evaluation() names a problem.
    bool calculate();
    // The value of orbital currentMO at a point (Å) for each data kind.
    double compute_gauss_value(double x, double y, double z);
    double compute_slater_value(double x, double y, double z) const;
    double mosemi_value(double x, double y, double z) const;
    // The value of orbital currentMO for the data kind held.
    double orbital_value(double x, double y, double z);
    static double gexp(double x) { return x < -19.0 ? 0.0 : std::exp(x); }
    // The highest occupied orbital (0-based; -1 without electrons): the
    // highest alpha one when the file gave the alpha electrons (a triplet's
    // is above half its electrons), else that of half the electrons.
    int homo() const
    {
        if (naelecs > 0)
            return naelecs - 1;
        return nelec > 0 ? (nelec % 2 ? nelec / 2 : nelec / 2 - 1) : -1;
    }
    // Writes the grid with the atoms (lone pairs left out) as a Gaussian cube
    // file: a density cube, or an orbital cube naming orbital imo. The file
    // is replaced only once it is written whole; false when it could not be.
    bool write_cube(const std::string& filename, int imo, bool density);

private:
    // The evaluators behind calculate(); each overwrites the whole grid.
    void compute_gauss(int mo);
    void compute_slater(int mo);
    void mosemi(int mo);
    void compute_density();
    void compute_gauss_density();
    // Fills the grid with orbital mo of matrix c for the data kind held.
    void fill_orbital(const std::vector<std::vector<double>>& c, int mo);
    // One orbital of a coefficient matrix with its weight in a grid sum.
    struct OrbTerm {
        const std::vector<std::vector<double>>* c;
        int mo;
        double w;
    };
    // Gaussian basis on the grid, row by row (the basis evaluated once per
    // row for all terms): the grid becomes the sum of w psi, or of w psi^2.
    void gauss_grid(const std::vector<OrbTerm>& terms, bool square);
    // The same sum of w psi^2 through the Slater or semi-empirical evaluator.
    void squares_by_evaluator(const std::vector<OrbTerm>& terms);
    const std::vector<std::vector<double>>& alpha_set() const;
    const std::vector<std::vector<double>>& beta_set() const;
    void scan_grid();
    Atom* atom;
    bool alphaRead = false, betaRead = false;

    int iside = 0, jside = 0, kside = 0;
    int old_iside = 0, old_jside = 0, old_kside = 0;
    double xinc = 1.0, yinc = 1.0, zinc = 1.0;
    double xori = 0.0, yori = 0.0, zori = 0.0;
    std::vector<std::vector<std::vector<double>>> array;
    double maxval = 0.0, minval = 0.0;

    bool abInitio = false;
    bool Density = false;
    bool completeMO = true;
    int currentMO = 0;

    int norb = 0, nbasis = 0, nindependent = 0;
    int nelec = 0, naelecs = 0, nbelecs = 0;
    int nshell = 0, nprim = 0;
    int nslater = 0;
    int sCount = 0;

    int core = 1, aspin = 0, bspin = 0, spinden = 0;
    int BspinData = 0;

    std::vector<double> energy;
    std::vector<double> bEnergy;
    std::vector<std::vector<double>> coef, a_coef, b_coef;
    std::vector<double> zs, zp, zd;
    std::vector<SHELL> shell;
    // Ghost centres: a + u (b - a) + v (c - a) + w (b - a) x (c - a) over
    // the positions of atoms a, b, c; a record carrying ghost k has iatom
    // -2 - k.
    struct GhostCentre {
        int a = 0, b = 0, c = 0;
        double u = 0.0, v = 0.0, w = 0.0;
    };
    std::vector<GhostCentre> ghosts;
    std::vector<SLATTER> slater;
    std::vector<int> tmptype, tmpatom, tmpprim;
    std::vector<double> tmpexpon, tmpcoeff, tmpcoeff_p;
};
