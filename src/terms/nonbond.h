#pragma once
// The nonbonded term object of one calculation: cut-offs, the per-atom 1-3 and
// 1-4 partner lists from which the pair scans take their exclusions and their
// 1-4 pairs, the van der Waals parameters of every pair of atom types of the
// current force field, the MM3 hydrogen-bond type pairs, the formal and sigma
// charges, and the pairwise energy families that read them.
//
// The driver makes one per calculation after the bonded lists, calls
// get_attached at once, kvdw and kcharge during parameter assignment, then any
// number of energy passes; atoms, bonds and current types must not change while
// the object lives.
//
// Every energy family has four routines: energy (adds to its Derivs energy and
// to the per-atom energies of the store), table (the same and a table in the
// log file), gradient (energy, gradient and virial) and the Hessian rows of one
// atom. They only ever add.

#include <array>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <vector>

#include "terms/halkernel.h"

class Atom;
class Parameters;
class ForceField;
class Derivs;
class Bonds;
class Angles;

class Nonbond {
public:
    // `logname` is the log file the tables are appended to (the file hub's
    // log file name); empty for none.
    Nonbond(Atom* a, Parameters* p, ForceField* f, Derivs* d, Bonds* b, Angles* an,
            std::string logname);
    ~Nonbond();
    Nonbond(const Nonbond&) = delete;
    Nonbond& operator=(const Nonbond&) = delete;

    // 1-3 and 1-4 partner lists from the present bonding, and the per-atom
    // lists of metal-triple and coordination-bond partners the pair scans
    // exclude.
    void get_attached();
    // Van der Waals pair tables of the current force field (and the MM3
    // hydrogen-bond type pairs).
    void kvdw();

    // ---- partial charges by force field
    void kcharge();
    void compute_fcharge();
    void assign_gast_charge();
    // Shares out equally over its atoms what the charges of each molecule
    // miss of its formal charge. A molecule is a set of atoms joined by
    // bonds (the ions of a salt are molecules of their own, whatever numbers
    // the store gives them); its formal charge is the sum of its atoms'
    // formal charges, an atom with a user charge counting that instead.
    void keep_formal_charges();
    double get_sigma_charge(int i) const { return sigma_charge[i]; }
    double get_formal_charge(int i) const { return formal_charge[i]; }

    // 1 when ia and ib are the two atoms of one coordination-bond entry.
    int iscoord_bond(int ia, int ib) const;

    // Threads of the scans over every pair of a large structure: 0 for one
    // per core, 1 for the scan in one pass on the calling thread. Any count
    // other than 1 gives the same bits.
    int threads = 0;

    // Structures of at most this many atoms take the joint 14-7 and charge
    // scan's gradient from a plan of their pairs made once per calculation
    // (the bits the tables give; six numbers a pair).
    int plan_max_atoms = 256;

    // ---- MMFF94 buffered 14-7 van der Waals (evdw/e14, devdw/de14)
    void ehal();
    void ehal1();
    void ehal2(int iatom);
    void ehal3();

    // ---- MMFF94 buffered charge-charge (eu, deqq)
    void ebufcharge();
    void ebufcharge1();
    void ebufcharge2(int iatom);
    void ebufcharge3();

    // ---- both of the above in one scan (energy, gradient): the same sums as
    // ehal then ebufcharge (ehal1 then ebufcharge1) up to rounding, each pair
    // visited once for both terms
    void ehal_bufcharge();
    void ehal_bufcharge1();

    // ==== TKF, MM3 and OPLS pair families, metal ligand-ligand repulsion,
    // plain charges and charge-dipoles, OPLS-AA charges (evdw.cpp,
    // ebuckmm3.cpp, elj.cpp, ehighcoord.cpp, echarge.cpp, echgdpl.cpp,
    // kopls.cpp)

    // 1 when ia, ib are a TKF donor hydrogen (21, 23, 24, 28) and a lone pair
    // (20) not on the hydrogen's own atom: the pairs of the hydrogen-bond term.
    int ishbond(int ia, int ib) const;
    // ---- TKF Buckingham van der Waals (evdw/e14, devdw/de14)
    void ebuck();
    void ebuck1();
    void ebuck2(int iatom);
    void ebuck3();
    // 1 when the types of ia, ib (the hydrogen first) form an MM3
    // hydrogen-bond type pair.
    int is_hbondmm3(int ia, int ib) const;
    // ---- MM3 Buckingham van der Waals with hydrogen-bond pairs
    void ebuckmm3();
    void ebuckmm31();
    void ebuckmm32(int iatom);
    void ebuckmm33();
    // ---- metal ligand-ligand repulsion over the metal triples (evdw, devdw)
    void ehigh_coord();
    void ehigh_coord1();
    void ehigh_coord2(int iatom);
    void ehigh_coord3();
    // ---- OPLS Lennard-Jones van der Waals
    void elj();
    void elj1();
    void elj2(int iatom);
    void elj3();
    // ---- plain charge-charge (eu, deqq)
    void echarge();
    void echarge1();
    void echarge2(int iatom);
    void echarge3();
    // ---- charge-bond dipole (eu, deqq)
    void echrg_dipole();
    void echrg_dipole1();
    void echrg_dipole2(int iatom);
    void echrg_dipole3();

    // ---- OPLS-AA charges from the bonded environment of each atom
    void compute_opls();
    // The environment strings of atom i in the order they are tried (before
    // "ALL"); none for an element without them.
    std::vector<std::string> opls_keys(int i) const;
    // Gives atom i the charge of the first OPLS record of type itype whose
    // environment string is `min` ("ALL": the per-type charge record); false
    // (atom unchanged) when there is none.
    bool get_oplsconst(int i, int itype, const std::string& min);
    // Heavy neighbours of i (index, atomic number, bond mark 1/2/3), largest
    // atomic number first.
    void get_first_level(int i, int* icount, std::vector<int>& atnum, std::vector<int>& atype,
                         std::vector<int>& multi) const;
    // Heavy neighbours of jatm other than i, with their raw bond orders.
    void get_second_level(int i, int jatm, int* icount, std::vector<int>& atnum,
                          std::vector<int>& atype, std::vector<int>& amulti) const;
    // Descending exchange sort of `array`, applying each exchange to the others.
    static void ksortr(std::vector<int>& array, std::vector<int>& array1, std::vector<int>& array2);
    // Lower-cases isym when atom i is a pi atom.
    void check_pistatus(int i, std::string& isym) const;
    // ==== end of the TKF, MM3 and OPLS families

    // ---- read access to lists and tables
    int get_maxnbtype() const { return maxnbtype; }
    int get_n13(int i) const { return static_cast<int>(i13[i].size()); }
    int get_n14(int i) const { return static_cast<int>(i14[i].size()); }
    int get_i13(int i, int k) const { return i13[i][k]; }
    int get_i14(int i, int k) const { return i14[i][k]; }
    int get_iNBtype(int t1, int t2) const { return iNBtype[tp(t1, t2)]; }
    int get_ipif(int t1, int t2) const { return ipif[tp(t1, t2)]; }
    double get_vrad(int t1, int t2) const { return vrad[tp(t1, t2)]; }
    double get_veps(int t1, int t2) const { return veps[tp(t1, t2)]; }
    double get_vrad14(int t1, int t2) const { return vrad14[tp(t1, t2)]; }
    double get_veps14(int t1, int t2) const { return veps14[tp(t1, t2)]; }
    int get_nhtype() const { return static_cast<int>(htype.size()); }
    int get_htype(int k) const { return htype[k]; }
    int get_otype(int k) const { return otype[k]; }

    Atom* atom;
    Bonds* bonds;
    Angles* angles;
    Parameters* param;
    ForceField* field;
    Derivs* deriv;

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

    // Structures of at least this many atoms build their van der Waals pair
    // list through a cell grid instead of the plain pair loop (same pairs, same
    // sums up to rounding).
    void set_cell_threshold(int natoms)
    {
        cell_min_atoms = natoms;
        vdwlist.valid = false;
    }

    double vdwcut = 10.0;   // van der Waals cut-off, A
    double chrgcut = 100.0; // electrostatic and solvation cut-off, A
    double dipcut = 8.0;    // read by no term
    double pmecut = 9.0;    // read by no term

private:
    std::string logname;

    // Mark values of the pair scans while the partners of one atom are examined.
    enum : int { MARK_NONE = -1 };
    int mark_excluded() const { return natom + 1; }
    int mark_14() const { return -(natom + 1); }

    // Which exclusion steps a family takes (bit set).
    enum MarkStep : unsigned {
        MARK_SELF = 1u,       // the row atom itself (Hessian rows)
        MARK_12_ALL = 2u,     // every filled neighbour slot
        MARK_12_BONDED = 4u,  // neighbours by an ordinary bond only
        MARK_13 = 8u,
        MARK_14 = 16u,
        MARK_METAL = 32u,     // atoms of the metal triples that hold the atom
        MARK_COORD = 64u,     // coordination-bond partners
    };
    // Sets the marks of atom i's partners in `skip`, remembering every entry it
    // touched; clear_marks puts exactly those back to MARK_NONE, so a scan never
    // resets the whole vector.
    void mark_partners(int i, unsigned steps);
    void clear_marks();

    // The entry of the type pair (t1, t2) in the pair tables, whose rows and
    // columns are the types present when the tables were made (the last one
    // an all-zero row for any other type).
    std::size_t tp(int t1, int t2) const
    {
        return static_cast<std::size_t>(tslot[static_cast<std::size_t>(t1)]) * nslot +
               static_cast<std::size_t>(tslot[static_cast<std::size_t>(t2)]);
    }
    void set_pair(std::vector<double>& table, int t1, int t2, double v);
    void set_pair(std::vector<int>& table, int t1, int t2, int v);
    // Fills the table entries of the type pair of atoms i < j.
    void kvdw_pair(int ifield, int i, int j);
    bool polar_hydrogen_pair(int i, int j) const;

    // Pair scans of the 14-7 term over the atoms above i: energy and
    // gradient from the pair list, the table from the plain loop in pair order.
    enum class HalMode { Energy, Gradient, Table };
    void hal_scan(HalMode mode, std::ostream* out);
    void hal_table(std::ostream& out);

    // The van der Waals pair list: for every atom i the partners j > i that
    // the 14-7 scan counts and that lie within vdwcut + skin, ordinary pairs
    // and 1-4 pairs apart. It holds while no atom has moved by half the skin
    // since it was built and no use flag or table has changed, so every pair
    // inside the cut-off is in it; each evaluation still tests the cut-off.
    struct PairList {
        std::vector<int> first, j;      // pairs of atom i: j[first[i]] .. j[first[i+1]-1]
        std::vector<int> first14, j14;  // the 1-4 pairs, same layout
        std::vector<double> x0, y0, z0; // positions at the build
        std::vector<char> use0;         // use flags at the build
        double reach = 0.0;             // vdwcut + skin at the build
        bool all_pairs = false;         // reach spans half the structure: no list kept
        bool valid = false;
    };
    // Copies the coordinates into px, py, pz and rebuilds the list if needed.
    void update_vdw_list();
    void build_vdw_list();
    void bufcharge_scan(bool gradient, std::ostream* out);
    void hal_bufcharge_scan(bool gradient);
    // Exclusion steps of the buffered charge term.
    unsigned bufcharge_steps() const;
    // The marked partners of the charge term's corrections (qq_part...).
    void make_bufcharge_partners(unsigned steps);

    // ==== scans of the TKF, MM3 and OPLS families (nbscan.h)
    enum class NbPass { Energy, Gradient, Table };
    // Marks the hydrogen-bond partners of i excluded: among the atoms above i,
    // or among all atoms for Hessian rows.
    void mark_hbond_partners(int i, bool every_atom);
    // Van der Waals centres of the Buckingham forms: a reduced atom acts from
    // parent + rdn (atom - parent); every other atom from itself.
    void make_centres(double rdn, bool by_atomic_number);
    // Pairs i < j of the energy, table and gradient routines over positions
    // px, py, pz: marks `steps` (and the TKF hydrogen-bond marks), use flags,
    // r2 strictly below cut2 and above 0; pair(i, j, d, r2, is14).
    template <class Pair>
    void scan_upper(unsigned steps, bool hbond, const std::vector<double>& px,
                    const std::vector<double>& py, const std::vector<double>& pz, double cut2,
                    double margin, bool cells, Pair&& pair);
    // Partners j of atom i for Hessian rows (every atom not excluded, no use
    // test): pair(j, d, r2, is14).
    template <class Pair>
    void scan_row(int i, unsigned steps, bool hbond, const std::vector<double>& px,
                  const std::vector<double>& py, const std::vector<double>& pz, double cut2,
                  Pair&& pair);
    void buck_scan(NbPass pass, std::ostream* out);
    void buckmm3_scan(NbPass pass, std::ostream* out);
    void highcoord_scan(NbPass pass, std::ostream* out);
    void lj_scan(NbPass pass, std::ostream* out);
    void charge_scan(NbPass pass, std::ostream* out);
    void chrgdpl_scan(NbPass pass, std::ostream* out);
    // Adds f v to the gradient of the centre of atom k: to k by its weight and
    // to its parent by the rest.
    void spread_centre(std::vector<std::array<double, 3>>& g, int k, const double v[3],
                       double f) const;
    // Weight of atom a in the centre of atom i.
    double centre_weight(int a, int i) const
    {
        return a == i ? cweight[i] : (a == cparent[i] ? 1.0 - cweight[i] : 0.0);
    }
    // The atoms whose centres move with atom a: a and its reduced atoms.
    std::vector<int> centre_owners(int a) const;
    // Adds s t to the Hessian-row entries of the atoms of the centres of i
    // (by their weights) and subtracts it from those of j.
    void add_centre_block(const double t[3][3], int i, int j, double s);
    std::vector<int> cparent;     // parent of a reduced atom, -1 for the others
    std::vector<double> cweight;  // weight of an atom's own position in its centre
    std::vector<double> cx, cy, cz;
    double centre_shift = 0.0;    // largest distance of a centre from its atom
    // ==== end of the scans of the TKF, MM3 and OPLS families

    // The cell grid of the van der Waals cut-off, rebuilt from the present
    // coordinates by build_cells.
    void build_cells(double cell);
    bool use_cells() const;
    // After build_cells: every atom above i in the cells within `reach` of
    // i's cell, into cand (cleared first).
    void cell_candidates(int i, int reach, std::vector<int>& cand) const;

    int natom;
    int maxnbtype;
    // Row of each type 0 .. maxnbtype - 1 in the pair tables (the types
    // present in order of first appearance, then one shared zero row), and
    // the tables' row count.
    std::vector<int> tslot;
    std::size_t nslot = 0;
    int cell_min_atoms = 400;

    std::vector<int> skip;
    std::vector<int> touched;
    std::vector<std::vector<int>> i13;
    std::vector<std::vector<int>> i14;
    std::vector<std::vector<int>> metal_partners;  // metal-triple partners, self included
    std::vector<std::vector<int>> coord_partners;  // coordination-bond partners

    std::vector<int> iNBtype;
    std::vector<int> ipif;
    std::vector<double> vrad;
    std::vector<double> veps;
    std::vector<double> vrad14;
    std::vector<double> veps14;
    std::vector<int> htype;
    std::vector<int> otype;
    // (hydrogen type << 16 | other type) of every pair above, for the pair loop.
    std::unordered_set<long long> hbond_types;
    std::vector<double> formal_charge;
    std::vector<double> sigma_charge;

    // Cell grid: atoms sorted by cell, cell_first[c] .. cell_first[c+1].
    int ncx = 0, ncy = 0, ncz = 0;
    double cell_size = 0.0, gx0 = 0.0, gy0 = 0.0, gz0 = 0.0;
    std::vector<int> cell_of, cell_first, cell_atoms, cell_fill;
    std::vector<int> cand;
    PairList vdwlist;
    double skin = 2.0;
    std::vector<double> px, py, pz;     // coordinates of the scan
    std::vector<int> ptype;             // current types of the scan
    // The 14-7 scan over every pair: each atom's type as a number among the
    // types present, the constants of every pair of them (ordinary and 1-4,
    // row hal_nt * first + second), and partner weights (1 counts a pair).
    int hal_nt = 0;
    std::vector<int> hal_ltype;
    std::vector<halkernel::PairConst> hal_pc, hal_pc14;
    std::vector<double> hal_w, hal_wrow;
    std::vector<int> hal_part_first, hal_part;  // marked partners k > i of each atom i
    std::vector<char> hal_part14;               // 1 where that partner is a 1-4 pair
    void build_hal_constants();
    std::vector<double> gxs, gys, gzs, gx14, gy14, gz14, eacc;
    std::vector<int> qidx;              // atoms of the charge scan
    std::vector<int> qpos;              // an atom's place among them, -1 if none
    std::vector<double> qx, qy, qz, qq;
    std::vector<char> quse;
    // Marked partners k > i of each atom for the charge scan's corrections
    // (1-4 flagged), made with the marks qq_part_steps.
    unsigned qq_part_steps = ~0u;
    std::vector<int> qq_part_first, qq_part;
    std::vector<char> qq_part14;
    // The per-part arrays of the joint 14-7 and charge scan, kept between
    // scans; its order of the atoms (the charged ones first, hq_ncharged of
    // them, made for the charged set hq_charged) and the two terms' marked
    // partners by that order.
    std::vector<double> hq_store;
    // Each part's row sums of the two terms, kept between scans.
    std::vector<std::vector<rowkernel::RowSums>> hq_rowsums;
    std::vector<char> hq_charged;
    std::vector<int> hq_order;
    int hq_ncharged = 0;
    std::vector<int> hq_hpart_first, hq_hpart, hq_qpart_first, hq_qpart;
    std::vector<char> hq_hpart14, hq_qpart14;
    void make_joint_order(const std::vector<char>& charged);
    // The joint scan of a small structure in gradient mode: every row's
    // partners in the scan's order with their constants gathered once
    // (hqkernel::PlanRow: six arrays of hq_plan_pairs, row i's partners from
    // hq_plan_row[i]), and the 1-4 partners of the 14-7 term with their
    // constants, so that a scan marks nothing and looks nothing up. Made for
    // the charges hq_plan_q (by the scan's order) and the factors beside
    // them; hq_plan_ok is cleared whenever the tables or partners are made
    // again.
    bool hq_plan_ok = false;
    double hq_plan_fcc = 0.0, hq_plan_s14 = 0.0;
    std::vector<double> hq_plan_q;
    std::size_t hq_plan_pairs = 0;
    std::vector<std::size_t> hq_plan_row;
    std::vector<double> hq_plan;
    std::vector<int> hq_plan14_first, hq_plan14;
    std::vector<halkernel::PairConst> hq_plan14_pc;
    // The pairs the rows take one at a time (past a row's last group of
    // four, rows in order), then the 1-4 pairs, each list with its row and
    // partner atoms and constants (hq_tail: a, b, c, d, w, f of hq_tail_n,
    // a multiple of 4; hq_t14: a, b, c, d of hq_t14_n), and the scratch of
    // a scan: distances, r2 and the pairs' energies and gradients.
    int hq_tail_n = 0, hq_t14_n = 0;
    std::vector<int> hq_tail_i, hq_tail_j, hq_t14_i;
    std::vector<double> hq_tail, hq_tail_s, hq_t14, hq_t14_s;
    void make_joint_plan(const std::vector<double>& q, double fcc, double scale14);
};
