#pragma once
// The calculation driver of the molecular-mechanics engine. One instance lives
// while the program runs. For each calculation it prepares the structure for
// the current force field, creates Derivs and the term objects, assigns their
// parameters in a fixed order (setup_calculation), evaluates energies,
// gradients and Hessians through them, minimises, and deletes them again
// (end_calculation). It keeps the results that outlive a calculation (steric
// energy, heat of formation, dipole moment), the stop request, the output
// level and the batch options.
//
// Progress goes to the output window through the Progress interface; the view
// repaints on updateScreen.

#include "compute/vibthermo.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Atom;
class ForceField;
class Parameters;
class Fixed;
class Finfo;
class FreqData;
class Progress;
class Derivs;
class Bonds;
class Angles;
class Torsions;
class Nonbond;
class HBond;
class CBond;
class Solvation;
class Picalc;
class PicalcMM3;
class Ptgrp;
struct EnergyReport;

class Compute : public QObject {
    Q_OBJECT

public:
    // One kind of bond of the heat-of-formation lists.
    struct HOF_BOND {
        HOF_BOND() = default;
        int ia = 0, ib = 0;
        int type = 0;
        int count = 0;
        double heat = 0.0;
        double strless = 0.0;
        std::string name;
    };
    // One kind of structural increment of the heat of formation.
    struct HOF_CENTER {
        HOF_CENTER() = default;
        int center = 0;
        std::string type;
        int count = 0;
        double heat = 0.0;
        double strless = 0.0;
        std::string name;
        int atom = -1;  // the first centre of a pi-centre kind without a row
    };

    Compute(Atom* a, ForceField* f, Parameters* p, Fixed* fx, Progress* out, FreqData* vib);
    ~Compute() override;

    // Resets the results of a structure (new file, erase).
    void init();
    void set_file_info(Finfo* fi) { finfo = fi; }
    Finfo* get_file_info() const { return finfo; }
    // The restraints the running calculation reads: the user's store, or
    // its renumbered copy while an OPLS-UA calculation has the plain
    // hydrogens out of the store.
    Fixed* get_calc_fixed() const { return fixed; }
    void set_output_window(Progress* out) { outputWindow = out; }
    // While on (a conformer search sets up every conformer), a set-up lists
    // only the default-parameter lines that no set-up since switching it on
    // has listed; switching it either way starts afresh.
    void set_defaults_once(bool on)
    {
        defaultsOnce = on;
        defaultsListed.clear();
    }

    void set_output_level(bool on) { DO_PRINT = on; }
    bool do_output() const { return DO_PRINT; }
    void set_stopJob(int s) { STOP_JOB = s; }
    int get_stopJob() const { return STOP_JOB; }
    void set_added_param(bool on) { use_added_param = on; }
    bool get_added_param() const { return use_added_param; }
    void set_method(int m) { method = m; }
    int get_method() const { return method; }
    int get_status() const { return status; }
    double get_hesscut() const { return hesscut; }
    void set_hesscut(double v) { hesscut = v; }

    double get_total_energy() const { return total_energy; }
    double get_hfo() const { return heat_of_formation; }
    double get_xdipole() const { return xdipole; }
    double get_ydipole() const { return ydipole; }
    double get_zdipole() const { return zdipole; }
    double get_dipoleMoment() const { return totalmom; }

    bool get_batch_min() const { return batch_min; }
    bool get_batch_had() const { return batch_had; }
    bool get_batch_surf() const { return batch_surf; }
    bool get_batch_format() const { return batch_format; }
    bool get_batch_file() const { return batch_file; }
    void set_batch_min(bool v) { batch_min = v; }
    void set_batch_had(bool v) { batch_had = v; }
    void set_batch_surf(bool v) { batch_surf = v; }
    void set_batch_format(bool v) { batch_format = v; }
    void set_batch_file(bool v) { batch_file = v; }

    // ---- preparation of one calculation
    void check_lone_pairs(int field);
    void set_types(int field);
    // The atoms the current types leave untyped (type 0) or without van der
    // Waals parameters, named in one message ("" when there are none).
    QString untyped_atoms_message() const;
    bool setup_calculation();
    void end_calculation();
    // The term objects of the running calculation (null outside one).
    Derivs* get_derivs() const { return deriv; }
    Bonds* get_bonds() const { return bonds; }
    Angles* get_angles() const { return angles; }
    Torsions* get_torsions() const { return torsions; }
    Nonbond* get_nonbond() const { return nonbond; }
    HBond* get_hbond() const { return hbond; }
    CBond* get_cbond() const { return cbond; }
    Solvation* get_solvation() const { return solvation; }
    // The pi-SCF object of a TKF or MM3 calculation with a pi system.
    Picalc* get_picalc() const { return picalc; }
    PicalcMM3* get_picalcMM3() const { return picalcMM3; }

    // ---- energy, gradient and Hessian of the running calculation
    double energy();
    void gradient();
    // `exact` false: the GB/SA rows leave out how the Born radii move with
    // the coordinates (enough for a minimiser's Newton steps, and linear
    // instead of quadratic in the atoms for each row).
    void hessian(std::vector<double>& h, std::vector<int>& hinit, std::vector<int>& hstop,
                 std::vector<int>& hindex, std::vector<double>& hdiag, bool exact = true);
    void print_energy();
    // Gradients and Hessians evaluated since the driver was made (for the
    // benchmarks' evaluation counts).
    long get_gradient_count() const { return gradient_count; }
    long get_hessian_count() const { return hessian_count; }
    // Appends the energy summary block headed "Initial Energy : " or
    // "Final Energy : " to the log file; nothing when it does not open.
    void write_energy_block(const std::string& heading);

    // ---- minimisation
    void minimize();
    double minimiz1(std::vector<double>& xx, std::vector<double>& g);
    void mqn(int nvar, int method, int* iter, std::vector<double>& x, double* minimum,
             double* grdmin);
    void tncg(int nvar, int imethod, int* iter, std::vector<double>& x, double* minimum,
              double grdmin);
    void search(int nvar, double* f, std::vector<double>& g, std::vector<double>& x,
                std::vector<double>& p, double f_move, int* result);
    void newton2(int mode, std::vector<double>& xx, std::vector<double>& h,
                 std::vector<int>& hinit, std::vector<int>& hstop, std::vector<int>& hindex,
                 std::vector<double>& hdiag);

    // ---- jobs
    void do_minimize();
    void do_singlepoint();
    void do_printenergies();

    // ---- heat of formation (TKF and MM3), inside a set-up calculation at the
    // geometry to report: fills the increment lists, appends the report to
    // the log and sets the heat of formation (not a number when a kind of
    // bond has no increments).
    void eheat();
    void eheatMM3();
    const std::vector<HOF_BOND>& get_blist() const { return blist; }
    const std::vector<HOF_BOND>& get_dlist() const { return dlist; }
    const std::vector<HOF_CENTER>& get_strlist() const { return strlist; }
    const std::vector<HOF_CENTER>& get_pilist() const { return pilist; }
    // Whether the last heat of formation is a figure to show.
    bool hof_available() const;

    // ---- batch runs over the structures of the hub's read file
    void do_batch();
    // What the last batch got through: structures processed to the end,
    // whether the user stopped it, and the messages shown at its end.
    int get_batch_done() const { return batch_done; }
    bool get_batch_stopped() const { return batch_stopped; }
    const QStringList& get_batch_notes() const { return batch_notes; }

    // The energies and properties of the running calculation as the output
    // window shows them (the dipole moment is computed afresh); false outside
    // a calculation.
    bool energy_report(EnergyReport& r);

    // ---- normal modes
    // The results of the latest normal-mode analysis, in mode order
    // (decreasing eigenvalue).
    struct VibAnalysis {
        bool done = false;                      // the file and the store were written
        std::vector<double> eigen;              // mass-weighted eigenvalues
        std::vector<double> freq;               // cm^-1, negative for negative eigenvalues
        std::vector<double> intensity;
        std::vector<int> vibsym;                // indices into symname
        std::vector<std::string> species;
        std::vector<std::vector<double>> modes; // unit Cartesian displacements, per mode
        std::string group;
        int ishape = 0, numsym = 0;
        bool chiral = false;
        double momX = 0.0, momY = 0.0, momZ = 0.0;
        VibThermo thermo;
    };
    // The job: backup, parameters, set-up, analysis, end of the calculation.
    void do_normalmode(std::string VibfileName);
    // The analysis of the structure in the store at its current geometry,
    // inside a set-up calculation.
    void vibrate(std::string VibfileName);
    void assign_vibsym(std::string ngrp, std::string vsym, int* nsym,
                       std::vector<std::array<double, 3>> a, Ptgrp* newPtgrp);
    const VibAnalysis& get_vib_analysis() const { return vib; }
    // Wavenumber per sqrt(kcal/mol/A^2 per g/mol): 108.5913587 cm^-1.
    static double vib_factor();
    // Bytes the analysis of natom atoms needs, and the most it may take.
    static std::size_t vib_memory(int natom);
    void set_vib_memory_budget(std::size_t bytes) { vib_memory_budget = bytes; }
    std::size_t get_vib_memory_budget() const { return vib_memory_budget; }

    // ---- whole-structure properties
    double compute_dipolemoment();
    double molecular_weight();
    std::string molecular_formula();
    // Dipole and charge second moments of a coordinate set (one row per atom,
    // x y z in A), for the vibrational analysis.
    void vibcharge_dipole(std::vector<std::array<double, 3>> coords);
    double get_quadmom(int a, int b) const;

    // Public links to the long-lived objects.
    Atom* atom;
    ForceField* ffield;
    Parameters* params;

    // The pi-SCF of the current calculation (between minimisation rounds
    // and before each new structure of a search), when the field has one.
    void pi_scf();

    // The hydrogens present atom i stands for while an OPLS-UA calculation
    // has taken them out of the store (0 for every atom otherwise).
    int united_hydrogens(int i) const;

    // Whether the structure has collapsed at energy e of its present
    // coordinates: two atoms neither bonded nor bonded to one atom that have
    // come closer than 0.5 Å since watch_collapse(), or an energy below
    // -10000 kcal/mol (-20 kcal/mol per atom for a larger structure) or not
    // finite. When it has, collapse_message() names the atoms; it is empty
    // otherwise. watch_collapse() starts a run: pairs already that close
    // (a clash the run is to resolve) do not count.
    void watch_collapse();
    bool check_collapse(double e);
    const QString& collapse_message() const { return collapseText; }
    // Puts back the coordinates a minimisation started from and tells the
    // user why it was stopped, in the log, the output window and a message.
    void stop_collapsed(const std::vector<double>& xs, const std::vector<double>& ys,
                        const std::vector<double>& zs);

signals:
    void updateScreen();

private:
    long gradient_count = 0;
    long hessian_count = 0;
    // Work space of the preconditioners of one solve.
    struct Precond {
        std::vector<double> f_diag, f;
        std::vector<int> c_init, c_stop, c_index, c_value;
        // Row i's column entries by row: the factor element of (m, i) and
        // the row it was last filled for; each column's end above the row
        // being factored.
        std::vector<double> in_col;
        std::vector<int> row_of, below;
        bool factor_ok = false;
    };

    void solve(int mode, int kind, int negtest, int nvar, std::vector<double>& p,
               std::vector<double>& x, std::vector<double>& g, std::vector<double>& h,
               std::vector<int>& hinit, std::vector<int>& hstop, std::vector<int>& hindex,
               std::vector<double>& hdiag, int* icycle);
    void precond(int kind, int iter, int nvar, std::vector<double>& s, std::vector<double>& r,
                 std::vector<double>& h, std::vector<int>& hinit, std::vector<int>& hstop,
                 std::vector<int>& hindex, std::vector<double>& hdiag, Precond& w);
    void column(int nvar, const std::vector<int>& h_init, const std::vector<int>& h_stop,
                const std::vector<int>& h_index, std::vector<int>& c_init,
                std::vector<int>& c_stop, std::vector<int>& c_index, std::vector<int>& c_value);

    void charge_dipole();
    void heat_of_formation_for(int field);
    void forget_foreign_hof();
    void dipole_dipole();

    // The job prologue: parameter snapshot, term switches, added parameters,
    // lone pairs.
    void prologue();
    // One minimiser report: screen update, progress line and, unless only
    // the picture is due, the structure backup.
    void report_progress(int iter, double grad, double f, bool backup = true);
    // Whether the picture and the progress lines have waited long enough for
    // a refresh between the regular reports (a slow iteration of a large
    // structure would otherwise leave them still for seconds).
    bool progress_due() const;
    std::chrono::steady_clock::time_point lastReport{};
    // The dipole moment, then the output window's refresh of the energies.
    void show_results();
    // Reads the stop request of the output window into STOP_JOB.
    void poll_stop();
    std::string log_name() const;
    void write_backup();
    bool defaultsOnce = false;
    std::set<std::string> defaultsListed;
    // Reports a phase of the normal-mode analysis, lets the event loop run;
    // false when the user asked to stop.
    bool vib_phase(const QString& what);
    VibAnalysis vib;
    std::size_t vib_memory_budget = std::size_t(2) << 30;

    // The per-calculation objects, owned from setup_calculation to
    // end_calculation; the plain pointers name them for the term routines.
    std::unique_ptr<Derivs> deriv_own;
    std::unique_ptr<Bonds> bonds_own;
    std::unique_ptr<Angles> angles_own;
    std::unique_ptr<Torsions> torsions_own;
    std::unique_ptr<Nonbond> nonbond_own;

    // ==== terms of the other fields: coordination bonds, TKF hydrogen bonds,
    // GB/SA solvation, and the OPLS-UA united atoms (fieldterms.cpp,
    // unitedatom.cpp)
    enum class Pass { Energy, Gradient, Hessian, Print };
    // The term-order positions 10 to 12 (metal ligand-ligand, hydrogen bonds
    // of the energy pass, coordination bonds), 14 to 17 (TKF and MM3
    // Buckingham, Lennard-Jones, hydrogen bonds of the other passes), 19
    // (charges) and 21 to 22 (charge-dipole, solvation) of one pass; iatom
    // is the row atom of the Hessian pass.
    void metal_terms(Pass pass, int iatom);
    void field_vdw_terms(Pass pass, int iatom);
    void charge_terms(Pass pass, int iatom);
    void late_terms(Pass pass, int iatom);
    // The coordination-bond, hydrogen-bond and solvation objects, after the
    // nonbonded one.
    void make_field_objects();
    // Their parameters: hydrogen bonds and coordination bonds before the van
    // der Waals tables, solvation after the charges (false when GB/SA cannot
    // treat the structure).
    void field_parameters_before_vdw();
    bool field_parameters_after_charges();
    void end_field_objects();
    // OPLS-UA: takes the plain hydrogens and lone pairs out of the store for
    // the calculation (with the restraints, fixed atoms and user charges
    // renumbered for it) and puts them back, on the moved heavy atoms, when
    // it ends.
    void take_out_united_hydrogens();
    void put_back_united_hydrogens();
    std::unique_ptr<CBond> cbond_own;
    std::unique_ptr<HBond> hbond_own;
    std::unique_ptr<Solvation> solvation_own;
    CBond* cbond = nullptr;
    HBond* hbond = nullptr;
    Solvation* solvation = nullptr;
    struct UnitedAtoms;
    std::unique_ptr<UnitedAtoms> united;
    // ==== end of the terms of the other fields
    // ==== the pi-SCF of TKF and MM3 (pistep.cpp): made after the nonbonded
    // object, korbit and the first piseq after the other parameters, deleted
    // first; its messages go to the output window.
    void make_pi_object();
    void pi_parameters();
    void end_pi_object();
    void relay_pi_notes();
    std::unique_ptr<Picalc> picalc_own;
    std::unique_ptr<PicalcMM3> picalcMM3_own;
    Picalc* picalc = nullptr;
    PicalcMM3* picalcMM3 = nullptr;
    Derivs* deriv = nullptr;
    Bonds* bonds = nullptr;
    Angles* angles = nullptr;
    Torsions* torsions = nullptr;
    Nonbond* nonbond = nullptr;
    Progress* outputWindow;
    Finfo* finfo = nullptr;
    Fixed* fixed;
    FreqData* curVib;

    int STOP_JOB = 0;
    QString collapseText;  // check_collapse's finding
    std::vector<std::pair<int, int>> closeAtStart;  // sorted, watch_collapse's pairs
    int method = 3;
    double scale2 = 12.0;
    int status = 0;
    bool DO_PRINT = true;
    bool use_added_param = false;
    double heat_of_formation = 0.0;
    double total_energy = 0.0;
    double hesscut = 0.0;
    double xdipole = 0.0, ydipole = 0.0, zdipole = 0.0, totalmom = 0.0;
    double xp = 0.0, yp = 0.0, zp = 0.0, xn = 0.0, yn = 0.0, zn = 0.0;
    double quadmom_xx = 0.0, quadmom_yx = 0.0, quadmom_zx = 0.0, quadmom_xy = 0.0,
           quadmom_yy = 0.0, quadmom_zy = 0.0, quadmom_xz = 0.0, quadmom_yz = 0.0,
           quadmom_zz = 0.0;
    bool batch_min = false, batch_had = false, batch_surf = false, batch_format = false,
         batch_file = true;
    int batch_done = 0;
    bool batch_stopped = false;
    QStringList batch_notes;
    std::vector<HOF_BOND> blist, dlist;
    std::vector<HOF_CENTER> strlist, pilist;
};
