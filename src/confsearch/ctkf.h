#pragma once
// The conformational search. One engine object lives beside the structure store
// and the calculation driver: it holds the settings of a search, the move lists
// (rotatable bonds, ring corners), the queries of the report, the stereo
// references of the starting structure, the counters of the running search and
// the energies and find counts of up to 50,000 saved conformers. The Monte
// Carlo search, the grid search, the duplicate test, the work and result files,
// the job file and the Boltzmann report are its members (ctkf.cpp,
// ctkf_compare.cpp, ctkf_moves.cpp, ctkf_files.cpp, ctkf_jobfile.cpp,
// ctkf_run.cpp, ctkf_grid.cpp).
//
// The dialogs read and write the public fields directly. A running search
// reports to its progress panel through CtkfMonitor; without one it runs
// headless.

#include "geometry/hqrii.h"
#include "model/zinta.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Atom;
class Compute;
class Finfo;
class Fixed;
class Progress;

// What a search shows while it runs: the progress panel implements it.
class CtkfMonitor {
public:
    virtual ~CtkfMonitor() = default;
    // Shows, raises and activates the panel.
    virtual void show_panel() {}
    // Refreshes the counters from the engine and lets the event loop run once.
    virtual void update_abort() {}
};

// The search's own random source: the additive feedback generator of the C
// library's rand(), so that a seed gives the same draws as rand() would, but
// no other command can re-seed it or draw from it in between.
class CtkfRandom {
public:
    explicit CtkfRandom(unsigned seed = 1) { seed_with(seed); }
    void seed_with(unsigned seed);
    // 0 .. 2147483647
    int next();
    static constexpr double max() { return 2147483647.0; }

private:
    std::array<std::int32_t, 34> r{};
    int i = 0;
};

class Ctkf : public QObject {
    Q_OBJECT

public:
    static constexpr int MAXCONF = 50000;
    static constexpr int MAXCOMP = 50;
    static constexpr int MAXRINGS = 4;
    static constexpr unsigned SEED = 51723;

    struct PENT {
        int ia, ib, ic, id, ie;
    };
    struct CompData {
        double x, y, z;
    };
    using Coords = std::vector<std::array<double, 3>>;
    using Pairs = std::vector<std::array<int, 2>>;

    explicit Ctkf(Atom* a = nullptr, Compute* c = nullptr, Progress* window = nullptr);
    ~Ctkf() override = default;
    Ctkf(const Ctkf&) = delete;
    Ctkf& operator=(const Ctkf&) = delete;

    void set_file_info(Finfo* f) { finfo = f; }
    void initialize_ctkf();
    void set_ctkf_abort(int v) { ctkf_abort = v; }
    int get_ctkf_abort() const { return ctkf_abort; }
    int get_nfound() const { return nfound; }
    double get_ecurrent() const { return ecurrent; }
    void set_ctkf_comp(int c) { comp = c; }
    // True while a search (Monte Carlo, second cycle or grid) runs.
    bool is_running() const { return running; }

    // A random fraction in [0, 1].
    double rnd() { return random.next() / CtkfRandom::max(); }

    // ---- run driver (ctkf_run.cpp)
    void run_ctkf();
    void run_ctkf2_internal(const std::string& file);
    void run_ctkf2_external(const std::string& file);
    void montc();
    int check_id();
    // 0 when the run is to end (its stop rules, or the user); 1 to go on.
    // An exhaustive run (grid, second cycle) has no no-new-minimum rule.
    int check_stop(bool exhaustive = false);
    void orient_molecule();
    // Checks the set-up of a search before anything starts: empty when it may
    // run, else the message naming the faulty item.
    QString setup_error() const;
    // Asks once before a run whether the result and working files that exist
    // may be overwritten; true when none exists or the user agreed.
    bool confirm_overwrite(const std::vector<std::string>& files) const;
    // The files a Monte Carlo run writes (results and working files).
    std::vector<std::string> run_files() const;

    // ---- moves and checks (ctkf_moves.cpp)
    void mvbond();
    void mvatom();
    int check_structure();
    int close_contact(int mode);
    int check_bad15(int mode);
    int bstereo(int mode);
    int lepimer(int mode);
    int orientxy(int centre, int p1, int p2, int p3) const;

    // ---- comparison and superposition (ctkf_compare.cpp)
    int rmsck(int mode, int* retval);
    int fast_compare(Coords& xyz1, Coords& xyz2);
    double compute_rms(int maxca, const Pairs& katoms, const Coords& xyz1, const Coords& xyz2) const;
    double compute_rmsa(int maxca, const Coords& xyz1, const Coords& xyz2) const;
    void local_mom1(int niatm, const std::vector<int>& iatnum, Coords xyz, double* xi, double* yi,
                    double* zi) const;
    bool check_stereochemistry(const Coords& xyz) const;
    double dihdrl(int i1, int i2, int i3, int i4, const Coords& xyz) const;
    int fndumt(int npnt, const Pairs& katoms, Coords xyz1, Coords& xyz2) const;
    // The superposition's Jacobi solver: sweeps until the off-diagonal sum is
    // zero (at most 50), eigenvalues as the rotations leave them.
    static constexpr JacobiOptions kFitJacobi{0.0, 50, false};
    int slow_compare(int npts, const Pairs& katoms, const Coords& xyz1, Coords& xyz2) const;

    // ---- work and result files, report (ctkf_files.cpp)
    // False when the file could not be written.
    bool write_ctkf(const std::string& filename);
    void read_ctkf(const std::string& filename, int n);
    int num_struct(const std::string& filename) const;
    void sort_file(const std::string& infile, const std::string& tmpfile,
                   const std::string& outfile);
    void copy_sdf_to_znt(const std::string& filename);
    void bkboltz(const std::string& file);
    // The path with the four characters from the first '.' of its file-name
    // part replaced by `ext` (".tmp", ".rms", ".znt"); the path + ext when the
    // file name holds no '.'.
    static std::string replace_extension(const std::string& path, const std::string& ext);
    // The path up to the first '.' of its file-name part (the whole path when
    // there is none).
    static std::string job_stem(const std::string& path);
    // The file-name part of the job stem.
    static std::string job_base(const std::string& path);

    // ---- job file (ctkf_jobfile.cpp)
    // False, with the reason in *why, when the file could not be written.
    bool write_version2_input(const std::string& filename, QString* why = nullptr);
    // Checks the whole file first: on any fault nothing changes and *why says
    // what and where. On success the structure is appended to the store (which
    // is emptied first when `replace` is set) and the settings are set.
    bool read_version2_input(const std::string& filename, QString* why = nullptr,
                             bool replace = false);

    // ---- grid search (ctkf_grid.cpp)
    void grid_search(int bond_res);
    void set_bonds(int* cbond, std::vector<int> bvect, std::vector<int> bond_vect,
                   std::vector<int> cur_vect);
    int compareMoments();

    // The number of atoms whose atomic number is neither 1 nor 2.
    int count_heavy() const;
    // kstop, kmin and kdup from the structure in the store.
    void set_stop_limits();

    // ---- links
    CtkfMonitor* abort_dlg = nullptr;
    Atom* atom;
    Compute* compute;
    Progress* ctkfWindow;
    Finfo* finfo = nullptr;
    Fixed* fixed = nullptr;

    // ---- settings
    int jobType = 0;
    std::string jobname = "Not Named";
    std::string jobfile;
    std::string finame;
    std::string foname;
    std::string foname2;
    int ctkf_abort = 99;
    int method = 3;
    bool check_epimer = true;
    bool check_bstereo = true;
    int kstop = 5;
    int kdup = 0;
    int kmin = 0;
    // The search ends after max_search minimisations, or once knew
    // minimisations in a row have found no lower energy than the lowest.
    int max_search = 3000;
    int knew = 1000;
    int comp = 0;
    int ncompatoms = 0;
    std::array<int, MAXCOMP> comp_atoms{};
    int comp_method = 0;
    bool qpmr = false, qdist = false, qang = false, qdihed = false;
    std::vector<PAIR> pmr_atoms;
    std::vector<PAIR> dist_atoms;
    std::vector<TRIPLE> ang_atoms;
    std::vector<QUAD> dihed_atoms;
    std::vector<std::vector<int>> ring_atoms;
    int clo_bond[8][4] = {};
    int ring_resolution[4] = {};
    double clo_ang[2][4] = {};
    double clo_distance[4] = {};
    std::vector<TRIPLE> bond_data;
    std::array<std::vector<QUAD>, 4> ring_bond_data;
    // The dihedrals the grid search steps (set by its dialog).
    std::vector<QUAD> grid_dihed;
    double ewindow = 3.5;
    double boltz = 300.0;
    double bad15_cutoff = 1.0;
    double ewindow2 = 3.0;
    double ermsa = 0.1;
    double crmsa = 0.25;
    int defaultOutputFormat = 2;
    std::string tmpname;
    std::string rmsname;

    // ---- counters
    int smethod = 0;
    int neminim = 0;
    int nfound = 0;
    int nsfmin = 0;
    int nsflow = 0;
    int ndupl = 0;
    int maxdupl = 0;
    int isitdupl = 0;
    int nsaved = 0;
    int nlast = 0;
    int nlastk = 0;
    int nlastlow = 0;  // the minimisation that found the lowest energy so far
    std::vector<int> nsfound;   // MAXCONF entries
    double eminim = 0.0;
    double ecurrent = 0.0;
    std::vector<double> econf;  // MAXCONF entries
    int job_done = 0;
    std::vector<double> xold, yold, zold;
    int nbad15 = 0;
    int const_fail = 0;
    std::vector<std::pair<int, int>> k15;
    bool abort_grid = false;
    std::vector<CompData> compMom;
    std::vector<int> iest;
    std::vector<PENTAD> three_coord;
    std::vector<PENTAD> metal_coord;
    std::vector<PENT> ibstereo;

    // Why the last run stopped on its own (energy, rejected moves, files);
    // empty when it ended by its stop rules or by the user.
    QString stop_reason;
    // The stop rule, or the user, that ended the last run (check_stop).
    QString stop_rule;

signals:
    void updateScreen();
    void updateForceField();

private:
    CtkfRandom random;
    bool running = false;
    // The work file of the running cycle has been started by this cycle.
    bool work_started = false;
    // Working files this run made, removed at its end.
    std::vector<std::string> made_files;

    friend class CtkfRunGuard;
    void prepare_force_field();
    // The minimisation step of a search: minimise, energy, structure energy.
    double minimise_step();
    // Appends (or starts, at the first write of a cycle) the work file.
    void append_work(const std::string& name);
    void remove_made(const std::string& name);
    // Sorts, converts, reports and loads the second cycle's conformers, or
    // tells why there are none.
    void finish_second_cycle(const QString& failure, const QString& done);
    void note_made(const std::string& name);
    bool rms_failed = false;
    // The work file of the running cycle could not be written.
    bool work_failed = false;
};

// Marks the engine as running for the life of one run.
class CtkfRunGuard {
public:
    explicit CtkfRunGuard(Ctkf* c);
    ~CtkfRunGuard();
    CtkfRunGuard(const CtkfRunGuard&) = delete;
    CtkfRunGuard& operator=(const CtkfRunGuard&) = delete;

private:
    Ctkf* ctkf;
};
