#pragma once
// The structure store: every atom, bond and molecule on screen, as parallel
// per-atom arrays indexed from 0, with the per-structure state shared by the
// view, the readers, the typer and the calculation driver.
//
// Accessors check no indices: callers take their bounds from get_natom(), the
// 15 neighbour slots or the count of a list.

#include "model/largearrays.h"
#include "model/zinta.h"

#include <Eigen/Core>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Parameters;
class ForceField;
class Rings;
class AtomTyper;
class CellGridRoom;
class Aromatic;
class AddHydrogen;
class CoordBonds;

constexpr int MAXNEIGHBOURS = 15;
constexpr int NCOLOR_ENTRIES = 104;  // elements 1-103 and the lone pair

// Atom flag word bits.
namespace atomflag {
constexpr int PI = 0x1;
constexpr int HBOND = 0x2;
constexpr int AROMATIC = 0x4;
constexpr int METAL = 0x8;
constexpr int METAL_MODES = 0x10 | 0x20 | 0x40 | 0x80;
constexpr int FIXED_TYPE = 0x100;
constexpr int SMILES_VISIT = 0x400;
constexpr int EPIMER_SIDE = 0x800;
constexpr int START_TAG = 0x1000;
constexpr int END_TAG = 0x2000;
constexpr int JOIN_POINT = 0x40000;
// 0x80000 is MMFF_AROMATIC, set by the aromaticity perception (perception/aromatic.h).
constexpr int SMALL_RING = 0x200000;
constexpr int RING3 = 0x400000;
constexpr int RING4 = 0x800000;
constexpr int RING5 = 0x1000000;
constexpr int RING6 = 0x2000000;
constexpr int ROTATION_SIDE = 0x4000000;
constexpr int BACKBONE_N = 0x8000000;
constexpr int BACKBONE_CA = 0x10000000;
constexpr int BACKBONE_C = 0x20000000;
constexpr int BACKBONE_O = 0x40000000;
}  // namespace atomflag

// A neighbour slot of the store: the neighbour's index, or -1 for none, held
// one higher, so that a slot of zero bytes is empty and the store grows into
// zeroed room without filling it.
class NeighbourSlot {
public:
    NeighbourSlot() = default;
    NeighbourSlot(int atom) : held(atom + 1) {}
    operator int() const { return held - 1; }
    bool filled() const { return held != 0; }

private:
    int held;
};

// Every slot of a row as a mask of slots (Atom::filled_slots).
constexpr unsigned all_slots = (1u << MAXNEIGHBOURS) - 1;

// The lowest slot of a non-empty mask of slots.
inline int lowest_slot(unsigned mask) { return __builtin_ctz(mask); }

// The slots of a mask, lowest first: for (const int s : SlotBits(filled_slots(i))) ...
class SlotBits {
public:
    explicit SlotBits(unsigned mask) : bits(mask) {}
    struct Iter {
        unsigned m;
        int operator*() const { return lowest_slot(m); }
        Iter& operator++()
        {
            m &= m - 1;
            return *this;
        }
        bool operator!=(const Iter& o) const { return m != o.m; }
    };
    Iter begin() const { return {bits}; }
    Iter end() const { return {0}; }

private:
    unsigned bits;
};

// A name the store keeps for each atom (element symbol, residue name): up to
// 15 characters held in place, a longer one as its place among the store's
// long names (AtomStoreData::long_names). Zero bytes are the empty name, so
// that the store grows into zeroed room without filling it.
class StoreName {
public:
    static constexpr std::size_t kInPlace = 15;
    bool empty() const { return tag == 0; }
    void clear() { *this = StoreName{}; }
    static StoreName in_place(const std::string& s)  // s.size() <= kInPlace
    {
        StoreName n{};
        std::memcpy(n.text, s.data(), s.size());
        n.tag = static_cast<unsigned char>(s.size());
        return n;
    }
    static StoreName long_name(std::uint32_t place)
    {
        StoreName n{};
        std::memcpy(n.text, &place, sizeof place);
        n.tag = kLong;
        return n;
    }
    bool is_long() const { return tag == kLong; }
    std::uint32_t place() const
    {
        std::uint32_t p;
        std::memcpy(&p, text, sizeof p);
        return p;
    }
    std::string text_in_place() const { return std::string(text, tag); }

private:
    static constexpr unsigned char kLong = 0xFF;
    char text[kInPlace];
    unsigned char tag;
};

// Everything the store holds, apart from its collaborators: a plain value,
// so that the whole store can be copied before a change that may have to be
// taken back (a file read that fails part-way).
struct AtomStoreData {
    using Vec3 = Eigen::Vector3d;
    // The bond orders of a row of slots (0 for none, 1 to 3, 9 for a
    // coordination bond), a byte each.
    using Orders = std::array<std::int8_t, MAXNEIGHBOURS>;
    using NeighbourSlots = std::array<NeighbourSlot, MAXNEIGHBOURS>;
    struct molGroup {
        int mw = 0;
        std::string formula;
        std::vector<int> molList;
    };
    struct SelBond {
        int ia, ib;
    };

    int MAXATOM = 0;
    int natom = 0;

    // The per-atom arrays of plain values keep zero bytes in their room past
    // the atoms, so that the store grows into it without filling it.
    template <typename T>
    using Column = largearrays::ZeroedArray<T>;
    Column<double> x, y, z;
    Column<NeighbourSlots> iat;
    Column<Orders> bo;
    Column<int> atomnum, flags;
    std::vector<bool> use;
    Column<int> type, tkf_type, mm3_type, mmff_type, opls_type, oplsua_type, tclass;
    Column<int> molecule;
    Column<int> formal;  // formal charge in electrons, as read or drawn
    Column<StoreName> resname;  // residue name read from a file, empty for none
    Column<int> resseq;         // residue number read with it
    Column<double> atomwt, energy, charge, radius;
    Column<StoreName> atom_symbol;
    // The names of more than 15 characters the names above refer to, each
    // once; they go with the arrays wherever the store is copied, so every
    // copy holds the names its arrays refer to, and only grow.
    std::vector<std::string> long_names;
    std::unordered_map<std::string, std::uint32_t> long_name_places;
    StoreName make_name(const std::string& s);
    std::string name_text(const StoreName& n) const
    {
        return n.is_long() ? long_names[n.place()] : n.text_in_place();
    }
    // f(&AtomStoreData::x) for every per-atom array of plain values (all
    // but the use flags), the one list of them. Those most structures leave
    // zero come last: a large store's arrays share one block in this order,
    // so that their pages are made only where they are written.
    template <class F>
    static void each_column(F&& f)
    {
        f(&AtomStoreData::x);
        f(&AtomStoreData::y);
        f(&AtomStoreData::z);
        f(&AtomStoreData::iat);
        f(&AtomStoreData::bo);
        f(&AtomStoreData::atomnum);
        f(&AtomStoreData::flags);
        f(&AtomStoreData::type);
        f(&AtomStoreData::tkf_type);
        f(&AtomStoreData::mm3_type);
        f(&AtomStoreData::mmff_type);
        f(&AtomStoreData::opls_type);
        f(&AtomStoreData::oplsua_type);
        f(&AtomStoreData::tclass);
        f(&AtomStoreData::molecule);
        f(&AtomStoreData::atomwt);
        f(&AtomStoreData::charge);
        f(&AtomStoreData::radius);
        f(&AtomStoreData::atom_symbol);
        f(&AtomStoreData::energy);
        f(&AtomStoreData::formal);
        f(&AtomStoreData::resseq);
        f(&AtomStoreData::resname);
    }

    int nmolecule = 0;
    int current_molecule = 0;
    int selected_molecule = -1;
    std::vector<int> visible;
    std::vector<std::string> name;
    std::vector<int> mol_wt;
    std::vector<std::string> mol_formula;
    std::vector<molGroup> mol_group;

    double str_energy = 9999.9;
    int str_force_field = 7;
    std::vector<int> selatom;
    std::vector<SelBond> selbnd;
    std::vector<PAIR> user_charge;
    largearrays::LargeVector<BondList> bondList;
    largearrays::LargeVector<int> heteroList, hydrogenList;
    // The cell grids' room, kept from one bond search or close-contact check
    // to the next (grids made one after another, never two at once); made at
    // the first, and not shared by a copy.
    struct GridRoom {
        std::shared_ptr<CellGridRoom> room;
        GridRoom() = default;
        GridRoom(const GridRoom&) {}
        GridRoom& operator=(const GridRoom&) { return *this; }
    };
    mutable GridRoom gridRoom;

    int nresidue = 0;
    std::vector<int> chain_start, chain_end, calpha, namide, ccarb, ocarb;
    // Alpha carbons among the atoms below chain_counted, so that closing a
    // chain counts only the atoms made since the last one was closed.
    int chain_counted = 0, chain_calphas = 0;
    std::vector<Vec3> strand1, strand2, strand3, strand4;

    double xmin = 1000.0, ymin = 1000.0, zmin = 1000.0;
    double xmax = -1000.0, ymax = -1000.0, zmax = -1000.0;
    double xrange = 0.0, yrange = 0.0, zrange = 0.0, mol_radius = 0.0;
    Vec3 center_of_str = Vec3::Zero();
    Vec3 normal_of_str = Vec3(0, 0, 1);

    int clickmode = 4;
    std::vector<int> drawn_atoms;
    int hitcount = 0;
    int last_atom = -1;
    int current_type = 1;

    std::array<std::array<float, 3>, NCOLOR_ENTRIES> atom_colors{};
    std::array<std::array<double, 4>, NCOLOR_ENTRIES> atom_rgba{};
};

class Atom : private AtomStoreData {
public:
    using Vec3 = AtomStoreData::Vec3;
    using SelBond = AtomStoreData::SelBond;
    using molGroup = AtomStoreData::molGroup;

    // The whole store as it is now, and putting such a copy back (with the
    // coordinate-bond list); the collaborators are untouched. The per-atom
    // arrays of the copy hold only the slots below natom (the slots above it
    // are empty, apart from their use flags, which are kept whole), so that
    // taking a copy before every file read costs what the structure costs,
    // not what the store's capacity does.
    struct Saved {
        AtomStoreData data;
        std::vector<PAIR> coord;
        int written = 0;
    };
    Saved save_store();
    void restore_store(const Saved& s);

    Atom(Parameters* inParam, ForceField* inF);
    // A store made with room for `capacity` atoms (a scratch store of a
    // known size); it grows as any store does when more are added.
    Atom(Parameters* inParam, ForceField* inF, int capacity);
    ~Atom();
    Atom(const Atom&) = delete;
    Atom& operator=(const Atom&) = delete;

    void init();
    void clear_data();

    // ---- per-structure state
    void set_struct_title(const std::string& t) { name[current_molecule] = t; }
    std::string get_struct_title() const { return name[current_molecule]; }
    void set_struct_energy(double e) { str_energy = e; }
    double get_struct_energy() const { return str_energy; }
    void set_struct_forcefield(int ff) { str_force_field = ff; }
    std::string get_struct_forcefield() const;
    int get_struct_forcefield_id() const { return str_force_field; }
    int get_clickmode() const { return clickmode; }
    void set_clickmode(int m) { clickmode = m; }
    int get_last_atom() const { return last_atom; }
    void set_last_atom(int ia) { last_atom = ia; }
    int get_current_type() const { return current_type; }
    void set_current_type(int t) { current_type = t; }
    int get_hitcount() const { return hitcount; }
    void set_hitcount(int h) { hitcount = h; }
    void add_user_charge(int ia, int chrg) { user_charge.push_back({ia, chrg}); }
    int get_nuser_charge() const { return static_cast<int>(user_charge.size()); }
    PAIR get_user_charge(int i) const { return user_charge[i]; }

    // ---- selections
    void clear_selatom() { selatom.clear(); }
    int get_nselatom() const { return static_cast<int>(selatom.size()); }
    int get_selatom(int i) const { return selatom[i]; }
    void add_selatom(int ia) { selatom.push_back(ia); }
    void clear_selbnd() { selbnd.clear(); }
    int get_nselbnd() const { return static_cast<int>(selbnd.size()); }
    SelBond get_selbnd(int i) const { return selbnd[i]; }
    void add_selbnd(SelBond b) { selbnd.push_back(b); }

    // ---- counts
    int get_natom() const { return natom; }
    int get_maxatom() const { return MAXATOM; }
    int get_nbond() const { return static_cast<int>(bondList.size()); }
    int get_nvisible() const { return static_cast<int>(visible.size()); }
    int get_nheavy() const { return static_cast<int>(heteroList.size()); }
    int get_heavyAtom(int i) const { return heteroList[i]; }
    int get_nhbond() const { return static_cast<int>(hydrogenList.size()); }
    int get_hydrogenAtom(int i) const { return hydrogenList[i]; }

    // ---- per-atom accessors
    double get_x(int ia) const { return x[ia]; }
    double get_y(int ia) const { return y[ia]; }
    double get_z(int ia) const { return z[ia]; }
    void set_x(int ia, double v) { written(ia); x[ia] = v; }
    void set_y(int ia, double v) { written(ia); y[ia] = v; }
    void set_z(int ia, double v) { written(ia); z[ia] = v; }
    Vec3 get_coord(int ia) const { return Vec3(x[ia], y[ia], z[ia]); }
    int get_iat(int ia, int slot) const { return iat[ia][slot]; }
    // Bit s set when slot s of ia holds a neighbour: loops over an atom's
    // neighbours visit the filled slots only.
    unsigned filled_slots(int ia) const;
    int get_bo(int ia, int slot) const { return bo[ia][slot]; }
    void set_iat(int ia, int slot, int v) { written(ia); iat[ia][slot] = v; }
    void set_bo(int ia, int slot, int v) { written(ia); bo[ia][slot] = order_byte(v); }
    // An order as its slot holds it: one beyond a byte's range keeps its
    // sign and stays as far out as a byte allows.
    static std::int8_t order_byte(int v)
    {
        return static_cast<std::int8_t>(std::max(-128, std::min(v, 127)));
    }
    int get_atomnum(int ia) const { return atomnum[ia]; }
    void set_atomnum(int ia, int n) { written(ia); atomnum[ia] = n; }
    int get_flags(int ia) const { return flags[ia]; }
    void set_flags(int ia, int mask) { written(ia); flags[ia] |= mask; }
    void clear_flags(int ia, int mask) { flags[ia] &= ~mask; }
    void zero_flags(int ia) { flags[ia] = 0; }
    bool get_use(int ia) const { return use[ia]; }
    void set_use(int ia, bool u) { written(ia); use[ia] = u; }
    int get_type(int ia) const { return type[ia]; }
    void set_type(int ia, int t) { written(ia); type[ia] = t; }
    int get_tkf_type(int ia) const { return tkf_type[ia]; }
    int get_mm3_type(int ia) const { return mm3_type[ia]; }
    int get_mmff_type(int ia) const { return mmff_type[ia]; }
    int get_opls_type(int ia) const { return opls_type[ia]; }
    int get_oplsua_type(int ia) const { return oplsua_type[ia]; }
    void set_tkf_type(int ia, int t) { written(ia); tkf_type[ia] = t; }
    void set_mm3_type(int ia, int t) { written(ia); mm3_type[ia] = t; }
    void set_mmff_type(int ia, int t) { written(ia); mmff_type[ia] = t; }
    void set_opls_type(int ia, int t) { written(ia); opls_type[ia] = t; }
    void set_oplsua_type(int ia, int t) { written(ia); oplsua_type[ia] = t; }
    int get_tclass(int ia) const { return tclass[ia]; }
    void set_tclass(int ia, int c) { written(ia); tclass[ia] = c; }
    int get_molecule(int ia) const { return molecule[ia]; }
    void set_molecule(int ia, int imol) { written(ia); molecule[ia] = imol; }
    double get_atomwt(int ia) const { return atomwt[ia]; }
    void set_atomwt(int ia, double w) { written(ia); atomwt[ia] = w; }
    double get_energy(int ia) const { return energy[ia]; }
    void set_energy(int ia, double e) { written(ia); energy[ia] = e; }
    double get_charge(int ia) const { return charge[ia]; }
    void set_charge(int ia, double q) { written(ia); charge[ia] = q; }
    // The formal charge of the atom as a file or the drawing gave it; partial
    // charges of a calculation never change it.
    int get_formal_charge(int ia) const { return formal[ia]; }
    void set_formal_charge(int ia, int q) { written(ia); formal[ia] = q; }
    // The residue a file placed the atom in (name and number); an empty name
    // for an atom of no residue.
    std::string get_residue_name(int ia) const { return name_text(resname[ia]); }
    int get_residue_number(int ia) const { return resseq[ia]; }
    void set_residue(int ia, const std::string& name, int number)
    {
        written(ia);
        resname[ia] = make_name(name);
        resseq[ia] = number;
    }
    double get_radius(int ia) const { return radius[ia]; }
    std::string get_atom_symbol(int ia) const { return name_text(atom_symbol[ia]); }
    void set_atom_symbol(int ia, const std::string& s) { written(ia); atom_symbol[ia] = make_name(s); }

    // ---- view box, chains and strands
    double get_xmin() const { return xmin; }
    double get_ymin() const { return ymin; }
    double get_zmin() const { return zmin; }
    double get_xmax() const { return xmax; }
    double get_ymax() const { return ymax; }
    double get_zmax() const { return zmax; }
    double get_xrange() const { return xrange; }
    double get_yrange() const { return yrange; }
    double get_zrange() const { return zrange; }
    double get_mol_radius() const { return mol_radius; }
    Vec3 center() const { return center_of_str; }
    Vec3 normal_vector() const { return normal_of_str; }
    int get_nresidue() const { return nresidue; }
    int get_nchain() const { return static_cast<int>(chain_start.size()); }
    int get_chain_start(int i) const { return chain_start[i]; }
    int get_chain_end(int i) const { return chain_end[i]; }
    int get_ncalpha() const { return static_cast<int>(calpha.size()); }
    int get_strand1_size() const { return static_cast<int>(strand1.size()); }
    int get_strand2_size() const { return static_cast<int>(strand2.size()); }
    int get_strand3_size() const { return static_cast<int>(strand3.size()); }
    int get_strand4_size() const { return static_cast<int>(strand4.size()); }
    double get_strand1_x(int i) const { return strand1[i].x(); }
    double get_strand1_y(int i) const { return strand1[i].y(); }
    double get_strand1_z(int i) const { return strand1[i].z(); }
    double get_strand2_x(int i) const { return strand2[i].x(); }
    double get_strand2_y(int i) const { return strand2[i].y(); }
    double get_strand2_z(int i) const { return strand2[i].z(); }
    double get_strand3_x(int i) const { return strand3[i].x(); }
    double get_strand3_y(int i) const { return strand3[i].y(); }
    double get_strand3_z(int i) const { return strand3[i].z(); }
    double get_strand4_x(int i) const { return strand4[i].x(); }
    double get_strand4_y(int i) const { return strand4[i].y(); }
    double get_strand4_z(int i) const { return strand4[i].z(); }

    // ---- atom and bond editing
    int make_atom(std::string name, double xi, double yi, double zi);
    // Makes nothing and returns natom unchanged when name matches no element
    // (other than a TKF lone pair "LP"). An atom made with a TKF type carries
    // that type's formal charge (tkf_type_charge); others none.
    int make_typed_atom(int itype, int inpfield, double xi, double yi, double zi,
                        const std::string& name);
    void make_bond(int ia, int ib, int ibo);
    void delete_atom(int ia);
    void delete_bond(int ia, int ib);
    int is_bond(int ia, int ib) const;
    int bond_order(int ia, int ib) const;
    int is_angle(int ia, int ib) const;
    BondList get_bond(int i) const;
    void generate_bonds();
    int count_attachments(int ia) const;
    // Whether the atom's type in the current field has a pi-atom row (TKF and
    // MM3 only).
    bool is_piatom(int ia) const;
    // Marks the pi atoms of conjugated systems: aromatic pi atoms (not TKF
    // type 40) and their pi neighbours, chains of four pi atoms, allene
    // centres excepted. A structure of more than 1000 atoms is left as it is
    // (every flag kept) and false returned. markFlag is the caller's choice of
    // "Pi only no Phenyl" and does not change the marking.
    bool bbchk(bool markFlag);
    int count_attachments_nolp(int ia) const;
    int count_heavy_attach(int ia) const;
    int count_bond_order(int ia) const;
    void set_atomtype(int ia, int tkf, int mm3, int mmff, int opls, int oplsua);
    // The atom takes the element and TKF type; its formal charge becomes the
    // charge of that type (tkf_type_charge).
    void set_atomdata(int ia, int itype, int number, double wt, const std::string& name);
    // The formal charge an atom made with this TKF type carries: +1 for the
    // charged carbon and nitrogen types (30, 41), -1 for the oxide oxygen and
    // the carbanion (42, 48), else 0.
    static int tkf_type_charge(int t);
    bool bump_check();
    // Pairs of atoms closer than kCloseLimit (0.5 Å) in the sum of the
    // per-axis differences, in order of the first atom and then the second;
    // at most `stopAfter` when it is positive.
    static constexpr double kCloseLimit = 0.5;
    std::vector<PAIR> close_pairs(int stopAfter = 0) const;
    // What a calculation or a read tells the user about such pairs; empty
    // when there are none.
    QString close_pairs_message() const;
    // Room for the cell grids of searches over this store's atoms.
    CellGridRoom* grid_room() const;
    void average_bondlengths();
    // The atoms drawn since Draw mode was entered, and the rescaling of those
    // alone when it is left: atoms read from files or inserted from templates
    // keep their coordinates. The drawing is scaled about the first older atom
    // it is bonded to, else about its own centre when older atoms are present,
    // else (a drawing on an empty screen) as average_bondlengths does.
    void note_drawn_atom(int ia) { drawn_atoms.push_back(ia); }
    void clear_drawn_atoms() { drawn_atoms.clear(); }
    const std::vector<int>& get_drawn_atoms() const { return drawn_atoms; }
    void average_drawn_bondlengths();

    // ---- compaction and growth
    void reseq();
    int allocate_molecule(int capacity);
    // Appends a copy of the atoms [first, first + count), each moved by
    // (dx, dy, dz): every field make_atom writes (element, symbol, types,
    // weight, radius, flags, formal charge, molecule, residue) as those atoms
    // hold it now, and no bonds. The store grows once for all of them.
    void append_moved_copy(int first, int count, double dx, double dy, double dz);
    // The supercell of the cell [0, nt) (the only atoms held) tiled by the
    // translations `shifts`, one for each cell in the order their atoms take
    // (the first zero, the cell itself), and perceived elsewhere: atom i of
    // cell i / nt is made as append_moved_copy makes it from atom i % nt and
    // takes what perception and typing gave row of[i] of `from` (types in
    // every field, type class, flags, charges, bond orders, neighbours). A
    // neighbour in slot k of row s, row t of `from`, is atom i - at[s] + at[t].
    // The atoms are then centred and the view box set as initialTransform
    // does it, and the bonds listed as generate_bonds lists them. The rows
    // past the cell's atoms must be empty (every field zero), as init and
    // allocate_molecule leave them. False, with the store as it was, where
    // the cell, the translations and the rows do not fit together so.
    // lineCells, planeLines: the cells of a line of the supercell and the
    // lines of its plane, where its cells repeat so (0: no lines); a line
    // whose atoms take the rows of the line before it or of the same line
    // in the plane before is made as a moved copy of that line.
    bool tile_with_rows(int nt, const std::vector<Vec3>& shifts, const Atom& from,
                        const std::vector<int>& of, const std::vector<long>& at,
                        int lineCells = 0, int planeLines = 0);

    // ---- element colours (index = atomic number - 1, 0 to 103)
    void set_atom_color(int index, double r, double g, double b);
    void get_atom_colorF(int index, double& r, double& g, double& b) const;
    // A colour as the settings keep it: `given` red, green, blue and alpha
    // (0 to 1, as set_atom_color takes them), `shown` the components drawn.
    void restore_atom_color(int index, const std::array<double, 4>& given,
                            const std::array<float, 3>& shown);
    // The colour as last given (alpha 1 from set_atom_color).
    const std::array<double, 4>& get_atom_rgba(int index) const { return atom_rgba[index]; }
    int get_atom_color(int atnum) const;

    // ---- molecules and groups
    int get_nmolecule() const { return nmolecule; }
    int get_current_molecule() const { return current_molecule; }
    int get_selected_molecule() const { return selected_molecule; }
    void set_selected_molecule(int ia) { selected_molecule = ia; }
    void molecule_reset();
    void increment_molecule();
    int get_molecule_visible(int ia);
    void set_molecule_visible(int ia, int mode);
    void delete_molecule(int ia);
    void find_all_molecules();
    void find_molecules(int ia, int mark);
    void rebuild_molecule_lists();
    void rebuild_group_lists();
    double molecule_weight(int ia) const;
    std::string molecule_formula(int ia) const;
    int get_nmol_formula() const { return static_cast<int>(mol_formula.size()); }
    std::string get_mol_formula(int ia) const { return mol_formula[ia]; }
    int get_mol_wt(int ia) const { return mol_wt[ia]; }
    int get_nmol_group() const { return static_cast<int>(mol_group.size()); }
    molGroup get_mol_group(int ia) const { return mol_group[ia]; }
    void clear_mol_group() { mol_group.clear(); }
    void add_mol_group(const molGroup& g) { mol_group.push_back(g); }

    // ---- stereocentres (defined with the ranking in perception/chiral.cpp)
    // +1 or -1 for the handedness of a four-coordinate centre, 0 when the atom
    // has three attachments or fewer, two hydrogens or lone pairs, or the
    // ranking stays unresolved.
    int find_chirality(int iatom);

    // ---- placement and view box
    void initialTransform();

    // ---- descriptors (atom_xlogp.cpp)
    // Octanol/water logP of everything in the store, atom-additive.
    double xlogp() const;
    // Hybridisation from the TKF type: 1 sp3, 2 sp2, 3 sp.
    int get_hybrid(int ia) const;

    // ==== geometry: internal coordinates, placement, joining, protein
    // backbone, bond perception and hydrogens (atom_geometry.cpp,
    // atom_placement.cpp, atom_join.cpp, atom_backbone.cpp,
    // perception/bondperc.cpp, perception/addHydrogen.cpp)
    double distjm(int id1, int id2) const;
    double angljm(int ia1, int ia2, int ia3) const;
    double dihdrl(int i1, int i2, int i3, int i4) const;
    void chain(int ia, int ib, int issnum);
    void rotb(int ia1, int n1, int n2, int ia4, double degree);
    void corner_flap(const Vec3& a1, const Vec3& a2, const Vec3& a3, const Vec3& a4, int ia2,
                     int ia3, int ia4, double angle);
    double couple(int ia1, int ia2, int ia3, int ia4) const;

    void translateMolecule(double tx, double ty, double tz);
    void scaleAtom(int ia, double tx, double ty, double tz);
    void centerMolecule();
    void save_coordinates(std::vector<double>& xs, std::vector<double>& ys,
                          std::vector<double>& zs) const;
    void restore_coordinates(const std::vector<double>& xs, const std::vector<double>& ys,
                             const std::vector<double>& zs);
    void substr_scale();
    void orientxy(int ia, int ib, int ic);
    void epimer(int ia, int ib, int ic);

    void molecule_connect(int ia1, int ia2, int imain, int isub, int iturn, int Proline);
    void set_protein_angles(int ia1, int ia2, int iturn, int Proline);
    void set_sugar_angles(int ia1, int ia2, int iturn, int Proline);

    void initialize_chain();
    void increment_chain();
    void finalize_chain();
    void make_calpha();
    void find_calpha();
    // The four ribbon strands from the current coordinates and residue lists.
    void make_strands();
    int get_calpha(int k) const;
    int get_nnamide() const { return static_cast<int>(namide.size()); }
    int get_nccarb() const { return static_cast<int>(ccarb.size()); }
    int get_nocarb() const { return static_cast<int>(ocarb.size()); }
    int get_namide(int k) const;  // -1 outside the list, as get_calpha
    int get_ccarb(int k) const;
    int get_ocarb(int k) const;
    bool is_calpha(int ia) const;
    bool is_ccarb(int ia) const;
    bool is_namide(int ia) const;
    bool is_ocarb(int ia) const;

    // Bonds and bond orders of the atoms of [istart, ifinish) from their
    // distances. ordersWithoutHydrogens false: where the range holds no
    // hydrogen, every bond is left single (for a caller that sets those
    // orders itself). True when the distance search showed that no two atoms
    // of the store are closer than kCloseLimit (the range is the whole
    // store, every coordinate defined, the search's cut-off at least that
    // limit): close_pairs would then find none while the atoms stay where
    // they are. False says nothing.
    bool mopaco(int istart, int ifinish, bool ordersWithoutHydrogens = true);
    // mopaco for atoms just made (no bonds yet) whose near neighbours the
    // caller already knows: near(i, out) puts into out, ascending, every atom
    // j > i of [istart, ifinish) that may lie within bonding distance of atom
    // i (more may come, none may be missing). The bonds and orders are those
    // mopaco makes. noClosePairs: no two atoms of the store are closer than
    // bump_check's limit, so its search is left out. Returns the steps that
    // the search for alternating ring paths took (none: no ring was mended
    // or tried); the search stops after kAlternationSteps plus
    // kAlternationStepsPerBond for each ring bond that may alternate.
    static constexpr long kAlternationSteps = 20000, kAlternationStepsPerBond = 200;
    long mopaco_near(int istart, int ifinish,
                     const std::function<void(int, std::vector<int>&)>& near, bool noClosePairs);
    void hadd();
    // ==== end of geometry

    // ==== a copy of the atoms, to take some out for a while (atom_snapshot.cpp)
    // Every per-atom entry of the store, the user charges and the
    // coordinate-bond list, as they were when the copy was taken.
    struct Snapshot {
        int natom = 0;
        std::vector<double> x, y, z, atomwt, energy, charge, radius;
        std::vector<std::array<int, MAXNEIGHBOURS>> iat;
        std::vector<Orders> bo;
        std::vector<int> atomnum, flags, type, tkf_type, mm3_type, mmff_type, opls_type,
            oplsua_type, tclass, molecule, formal, resseq;
        std::vector<bool> use;
        std::vector<std::string> atom_symbol, resname;
        std::vector<PAIR> user_charge;
        std::vector<PAIR> coord;
    };
    Snapshot take_snapshot() const;
    // Puts the copy back in place of the present atoms. Present atom j is the
    // copy's atom kept[j] (kept is ascending, one entry per present atom) and
    // brings its present coordinates, charge, energy and use flag; every
    // other entry is the copy's. The bond lists are rebuilt. False (and
    // nothing changed) when kept does not fit the copy.
    bool put_snapshot(const Snapshot& s, const std::vector<int>& kept);
    // Renumbers the user charges (old index -> new, -1 for an atom that left,
    // whose records are dropped).
    void renumber_user_charges(const std::vector<int>& to);
    // ==== end of the copy of the atoms

    // ==== formats: the native reader restores the radius it writes
    void set_radius(int ia, double r) { written(ia); radius[ia] = r; }
    // ==== end of formats

    // Collaborators.
    Parameters* param;
    ForceField* ffield;
    Rings* rings = nullptr;
    AtomTyper* typer = nullptr;
    Aromatic* aromatic = nullptr;
    AddHydrogen* addH = nullptr;
    CoordBonds* cbonds = nullptr;

private:
    // The slots from written_end up are as init leaves them (empty, in use):
    // init empties only the slots below it, so emptying the store costs what
    // was used, not its capacity. Every write to a slot raises it.
    int written_end = 0;
    // The halves of mopaco: a single bond between i and j when they lie
    // within bonding distance, and the orders of the bonds made (with the
    // search for atoms too close first unless checkBumps is false, and the
    // rules of a range without hydrogens left out unless withoutHydrogens;
    // the steps of the search for alternating ring paths returned).
    void bond_if_near(int i, int j);
    long bond_orders(int istart, int ifinish, bool checkBumps, bool withoutHydrogens = true);
    // Sets the view box of atoms spanning [lo, hi] (a box of 4 A about the
    // origin when they are fewer or that small) and returns its centre, by
    // which initialTransform moves them.
    Vec3 view_box(double lo[3], double hi[3]);
    // Of generate_bonds: the lists emptied with room for every atom's
    // entries (for `bonds` bonds where that is known, else for as many as
    // the slots hold), and atom i added to the lists of hetero atoms and
    // polar hydrogens when it is one.
    void clear_bond_lists(long bonds = -1);
    void list_atom(int i);
    void written(int ia)
    {
        if (ia >= written_end)
            written_end = ia + 1;
    }
    // The alpha carbons among all atoms, counting on from chain_counted.
    int calphas_so_far();
    void empty_slot(int i, bool inUse);
    void empty_slots(int from, int to, bool inUse);
    void grow_if_needed();
};

// The neighbour look-ups the typer and the ring search ask for every atom.
inline unsigned Atom::filled_slots(int ia) const
{
    static_assert(sizeof(NeighbourSlot) == sizeof(int) && sizeof(NeighbourSlots) == 60,
                  "a row of slots is 15 ints");
    const NeighbourSlots& row = iat[ia];
#if defined(__SSE2__)
    // Four loads of four slots each (the last overlapping the third), so that
    // nothing past the row's 15 slots is read; a slot of zero bytes is empty.
    const char* p = reinterpret_cast<const char*>(row.data());
    const __m128i zero = _mm_setzero_si128();
    auto empty4 = [p, zero](int first) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * first));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, zero))));
    };
    const unsigned empty = empty4(0) | empty4(4) << 4 | empty4(8) << 8 | empty4(11) << 11;
    return ~empty & all_slots;
#else
    unsigned m = 0;
    for (int j = 0; j < MAXNEIGHBOURS; ++j)
        if (row[j].filled())
            m |= 1u << j;
    return m;
#endif
}

inline int Atom::is_bond(int ia, int ib) const
{
    if (ib < 0) {
        // An empty slot of an order other than 9 counts, as it always has.
        for (int j = 0; j < MAXNEIGHBOURS; ++j)
            if (iat[ia][j] == ib && bo[ia][j] != 9)
                return 1;
        return 0;
    }
    for (const int j : SlotBits(filled_slots(ia))) {
        if (iat[ia][j] == ib && bo[ia][j] != 9)
            return 1;
    }
    return 0;
}

inline int Atom::bond_order(int ia, int ib) const
{
    if (ib < 0) {
        for (int j = 0; j < MAXNEIGHBOURS; ++j)
            if (iat[ia][j] == ib)
                return bo[ia][j];
        return 0;
    }
    for (const int j : SlotBits(filled_slots(ia))) {
        if (iat[ia][j] == ib)
            return bo[ia][j];
    }
    return 0;
}

inline int Atom::count_attachments(int ia) const
{
    int n = 0;
    for (const int j : SlotBits(filled_slots(ia)))
        if (bo[ia][j] != 9)
            ++n;
    return n;
}

inline int Atom::count_attachments_nolp(int ia) const
{
    int n = 0;
    for (const int j : SlotBits(filled_slots(ia))) {
        if (bo[ia][j] != 9 && tkf_type[iat[ia][j]] != 20)
            ++n;
    }
    return n;
}

inline int Atom::count_heavy_attach(int ia) const
{
    int n = 0;
    for (const int j : SlotBits(filled_slots(ia))) {
        const int k = iat[ia][j];
        if (atomnum[k] >= 2 && tkf_type[k] != 20)
            ++n;
    }
    return n;
}

inline int Atom::count_bond_order(int ia) const
{
    int n = 0;
    for (const int j : SlotBits(filled_slots(ia))) {
        if (bo[ia][j] != 9 && tkf_type[iat[ia][j]] != 20)
            n += bo[ia][j];
    }
    return n;
}

