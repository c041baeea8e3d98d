#pragma once
// The typing service of the store. Every atom carries its types of all five
// force fields (TKF, MM3, MMFF94, OPLSAA, OPLSUA) at once plus the current
// type of the current field.
//
// - type(): refreshes rings and aromaticity, runs the quick typer while
//   hydrogens are missing and the full typer when they are present, and makes
//   the current field's types current.
// - quick_type(): types from element, bond orders and first neighbours only.
// - full_type(): the rule-based typer for complete structures; each atom is
//   written before the next is examined, so rules that read a neighbour's type
//   see this pass's value for lower indices and the previous one for higher.
// - the conversions give an atom made with a type of one field the types of
//   the other four; get_charge_type turns a charge read from a file into a
//   TKF and an MMFF94 type.
//
// Atoms carrying the fixed-type flag 0x100 keep their types. An atom's own
// formal charge decides where bonds cannot (charged_start_types).

#include "model/largearrays.h"

#include <array>
#include <string>
#include <vector>

class Atom;
class Rings;
class ForceField;

class AtomTyper {
public:
    AtomTyper(Atom* a, Rings* r, ForceField* f) : atom(a), rings(r), ffield(f) {}
    ~AtomTyper() = default;

    // ---- typing
    void type();
    // The passes type() takes, decided by the whole structure (its size, its
    // carbons' valences, its hydrogens): the quick typer while hydrogens seem
    // missing, the full typer when they are present, for some both.
    struct Path {
        bool quick = false, full = false;
    };
    Path typing_path() const;
    // The path of a structure of 20 atoms or more, which depends only on
    // whether some carbon's bond orders sum to three or less: also that of
    // any such structure made of copies of these atoms with their bonds.
    Path typing_path_of_large() const;
    // type() along a path decided beforehand: a structure that holds one copy
    // of each part of a larger one is typed as that one would be.
    void type(Path path);
    void set_atomtypes();
    void quick_type();
    void full_type();

    // ---- conversions
    bool get_charge_type(const std::string& name, int chrg, int& tkf, int& mmff) const;
    // The MMFF94 type of a free metal ion of that charge read from a file
    // (Cu+ 97, Cu2+ 98, Fe2+ 87, Fe3+ 88); -1 when the charge does not decide.
    static int mmff_ion_type(const std::string& name, int chrg);
    void tkf_to_other(int t, int& mm3, int& mmff, int& opls, int& oplsua) const;
    void mm3_to_other(const std::string& name, int& tkf, int& mmff, int& opls, int& oplsua) const;
    void mmff_to_other(const std::string& name, int m, int& tkf, int& mm3, int& opls,
                       int& oplsua) const;
    void opls_to_other(const std::string& name, int& tkf, int& mm3, int& mmff, int& oplsua) const;
    void oplsua_to_other(const std::string& name, int& tkf, int& mm3, int& mmff, int& opls) const;
    int get_generic_tkf(const std::string& name) const;
    int get_generic_mm3(const std::string& name) const;
    int get_generic_mmff(const std::string& name) const;
    int get_generic_opls(const std::string& name) const;
    int get_generic_oplsua(const std::string& name) const;

    Atom* atom;
    Rings* rings;
    ForceField* ffield;

private:
    // The five working types of one atom, in the order of Atom::set_atomtype.
    struct Types {
        int tkf, mm3, mmff, opls, oplsua;
        void set(int t, int m3, int mf, int op, int ua)
        {
            tkf = t;
            mm3 = m3;
            mmff = mf;
            opls = op;
            oplsua = ua;
        }
    };
    // Each atom's types saved around the full pass of type(), kept from
    // call to call so that its room is made once for a structure's size.
    largearrays::ZeroedArray<Types> savedTypes;

    // Small store facts used by every rule.
    int z(int ia) const;                   // atomic number, 0 for ia < 0
    int nb(int ia, int slot) const;        // neighbour in a slot (-1 = empty)
    int bo(int ia, int slot) const;        // order in a slot
    int att(int ia) const;                 // Atom::count_attachments
    int attn(int ia) const;                // Atom::count_attachments_nolp
    int bos(int ia) const;                 // Atom::count_bond_order
    bool is_metal(int ia) const;           // stored TKF type above 299
    bool is_lp(int ia) const;              // TKF type 20
    bool aromatic(int ia) const;           // flag 0x4 (also 0x80000 in the MMFF94 pass)
    bool has_double(int ia, int nslots) const;  // some slot below nslots has order 2
    // Neighbours of ia over its first nslots slots that have atomic number zz.
    int count_neighbours(int ia, int zz, int nslots) const;
    // Some neighbour of ia (first att slots) is an oxygen with one attachment
    // (counted by attn when nolp, else by att).
    bool has_terminal_oxygen(int ia, bool nolp) const;
    // OPLSAA: the type of an sp carbon with a triple bond, whether an atom
    // is bonded to an alkyne carbon, the terminal oxygens of a sulfur.
    int alkyne_opls(int ia) const;
    bool next_to_alkyne(int ia) const;
    int sulfur_terminal_oxygens(int ia) const;

    // Full typing, one branch per element family.
    void full_hydrogen(int ia, Types& w);
    void full_h_on_carbon(int a, Types& w);
    void full_h_on_nitrogen(int n, Types& w);
    void full_h_on_oxygen(int ia, int o, Types& w);
    void full_boron(int ia, Types& w);
    void full_carbon(int ia, Types& w);
    bool carbon_aromatic5(int ia, Types& w);
    void carbon_aromatic6(int ia, Types& w);
    void carbon_sp2(int ia, Types& w);
    void carbon_sp3(int ia, Types& w);
    void full_nitrogen(int ia, Types& w);
    void nitrogen_imine(int ia, Types& w, bool cc);
    void nitrogen_three(int ia, Types& w);
    bool nitrogen_double_partner(int ia, Types& w);
    bool nitrogen_single(int ia, Types& w);
    void nitrogen_positive(int ia, Types& w, int T, int M0);
    void full_oxygen(int ia, Types& w);
    void oxygen_multiple(int ia, int j, Types& w);
    void oxygen_single(int ia, Types& w);
    void oxygen_oxide(int ia, Types& w);
    void full_other(int ia, Types& w);
    // The TKF and OPLS-AA types of nitro groups, after every atom's own rule.
    void nitro_groups();
    // The MM3 ferrocene types and one MMFF94 type for all five carbons of a
    // five-ring bound to a metal together, however the ring's bonds and
    // charge are written; only MM3 and MMFF94 types change.
    void metal_cyclopentadienyls();
    // MMFF94 types by the force field's own rules where the element branches
    // read bond orders or charges that a file may write either way; only
    // MMFF94 types change.
    void mmff_published_rules();
    void full_type_body();  // full_type() once the slots are ordered
    // Atoms whose formal charge their bonds do not show (a charged carbon, a
    // nitrogen anion) start from the charged TKF type of that charge.
    void charged_start_types();
    // One pass of full typing over every atom, then the MMFF94 rules.
    void full_type_pass();

    std::array<int, 10> ringbuf{};
    // The rules read an atom's covalent neighbours as its first att() slots.
    // For the atoms whose coordinate bonds (order 9) stand before a covalent
    // bond in the store's slots, full typing reads the slots in the order
    // covalent, coordinate, empty: slotRow[atom] names its row of
    // slotOrder, -1 (or an empty slotRow) for an atom read as stored.
    std::vector<int> slotRow;
    std::vector<std::array<signed char, 15>> slotOrder;  // a row per MAXNEIGHBOURS slots
    void order_slots_covalent_first();
    int slot(int ia, int s) const
    {
        return slotRow.empty() || ia < 0 || slotRow[static_cast<std::size_t>(ia)] < 0
                   ? s
                   : slotOrder[static_cast<std::size_t>(slotRow[static_cast<std::size_t>(ia)])][static_cast<std::size_t>(s)];
    }
    // True while full typing runs the pass whose MMFF94 types see the rings
    // that MMFF94 alone counts aromatic.
    bool mmff_pass_ = false;
};
