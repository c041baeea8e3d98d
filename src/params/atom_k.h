#pragma once
// The atom-type table: one row per atom type of the current field (from the
// `atom` lines of a parameter file) and one row per pi atom (`piatom` lines).
// Each field keeps a snapshot; the snapshot look-ups (get_def_tkf_*,
// get_default_*_type, get_typename, ...) answer from a snapshot without it
// being made live, so that typing and the readers can ask about any field.

#include <string>
#include <utility>
#include <vector>

#include "params/tables.h"

struct ParamImageTables;

class Atom_k {
public:
    struct AtomTypeRow {
        int key = 0;  // the atom type
        std::string symbol;
        std::string description;
        int number = 0;  // atomic number
        double weight = 0.0;
        int ligands = 0;
        int valency = 0;
        int tclass = 0;
        int tclass1 = 0;
    };
    struct PiAtomRow {
        int key = 0;  // kat
        int qp = 0;
        double q = 0.0, ion = 0.0, emz = 0.0, zor = 0.0, zz = 0.0, w1 = 0.0, w2 = 0.0, w3 = 0.0;
    };
    // Snapshot of a field without pi atoms (MMFF94, OPLSAA, OPLSUA) ...
    struct atom_def {
        std::vector<AtomTypeRow> types;
    };
    // ... and with them (TKF, MM3).
    struct atom_def_full : atom_def {
        std::vector<PiAtomRow> pi;
    };

    Atom_k() = default;

    // Empties the live rows; the snapshots stay.
    void clear();
    // Appends an atom type unless the type is already live (the first wins).
    void make_atom_constant(int type, const std::string& symbol, const std::string& description,
                            int number, double weight, int ligands, int tclass, int valency,
                            int tclass1);
    // Appends a pi atom unless its kat is already live.
    void make_piatom_constant(int kat, int qp, double q, double ion, double emz, double zor,
                              double zz, double w1, double w2, double w3);

    void save_parameters(int id);
    void get_parameters(int id);
    void copy_to_tkf() { tkf_atom_def = live; forget(); }
    void copy_to_mm3() { mm3_atom_def = live; forget(); }
    void copy_to_mmff() { mmff_atom_def.types = live.types; forget(); }
    void copy_to_oplsaa() { opls_atom_def.types = live.types; forget(); }
    void copy_to_oplsua() { oplsua_atom_def.types = live.types; forget(); }
    // TKF and MM3 restore both row sets; the other three restore the atom types
    // and leave the live pi atoms as they were. Rows that already are an
    // unchanged copy of the snapshot are not copied again, so that making a
    // field current for every structure of a file costs nothing after the
    // first.
    void copy_from_tkf() { restore_full(tkf_atom_def); }
    void copy_from_mm3() { restore_full(mm3_atom_def); }
    void copy_from_mmff() { restore_types(mmff_atom_def); }
    void copy_from_oplsaa() { restore_types(opls_atom_def); }
    void copy_from_oplsua() { restore_types(oplsua_atom_def); }

    // Overwrite one column of live atom-type row i.
    void set_type(int i, int v) { live.types[i].key = v; changed(); }
    void set_valency(int i, int v) { live.types[i].valency = v; forget(); }
    void set_tclass(int i, int v) { live.types[i].tclass = v; forget(); }
    void set_tclass1(int i, int v) { live.types[i].tclass1 = v; forget(); }
    void set_weight(int i, double v) { live.types[i].weight = v; forget(); }
    void set_ligands(int i, int v) { live.types[i].ligands = v; forget(); }
    void set_symbol(int i, const std::string& v) { live.types[i].symbol = v; forget(); }
    void set_description(int i, const std::string& v) { live.types[i].description = v; forget(); }

    int get_natomtype() const { return static_cast<int>(live.types.size()); }
    int get_npiatom() const { return static_cast<int>(live.pi.size()); }
    int tkf_get_natomtype() const { return static_cast<int>(tkf_atom_def.types.size()); }
    int mm3_get_natomtype() const { return static_cast<int>(mm3_atom_def.types.size()); }
    int mmff_get_natomtype() const { return static_cast<int>(mmff_atom_def.types.size()); }
    int oplsaa_get_natomtype() const { return static_cast<int>(opls_atom_def.types.size()); }
    int oplsua_get_natomtype() const { return static_cast<int>(oplsua_atom_def.types.size()); }

    // The live pi-atom rows, and putting them back (as a field that keeps
    // the pi atoms live finds them).
    const std::vector<PiAtomRow>& live_piatoms() const { return live.pi; }
    void set_live_piatoms(std::vector<PiAtomRow> rows)
    {
        live.pi = std::move(rows);
        forget();
    }

    // Live pi-atom row i.
    int get_kat(int i) const { return live.pi[i].key; }
    int get_qp(int i) const { return live.pi[i].qp; }
    double get_q(int i) const { return live.pi[i].q; }
    double get_ion(int i) const { return live.pi[i].ion; }
    double get_emz(int i) const { return live.pi[i].emz; }
    double get_zor(int i) const { return live.pi[i].zor; }
    double get_zz(int i) const { return live.pi[i].zz; }
    double get_w2(int i) const { return live.pi[i].w2; }
    double get_w3(int i) const { return live.pi[i].w3; }

    // Live look-ups by type: -1 (0.0, "") when no row has the type.
    int get_valency(int t) const;
    int get_tclass(int t) const;
    int get_tclass1(int t) const;
    int get_number(int t) const;
    int get_ligands(int t) const;
    double get_weight(int t) const;
    std::string get_symbol(int t) const;
    std::string get_description(int t) const;

    // TKF snapshot look-ups by type.
    int get_def_tkf_ligands(int t) const;
    int get_def_tkf_valency(int t) const;
    int get_def_tkf_number(int t) const;
    double get_def_tkf_weight(int t) const;
    std::string get_def_tkf_symbol(int t) const;

    // Snapshot descriptions ("" when absent) and types (0 when absent).
    std::string tkf_get_description(int t) const;
    std::string mm3_get_description(int t) const;
    std::string mmff_get_description(int t) const;
    std::string oplsaa_get_description(int t) const;
    std::string oplsua_get_description(int t) const;
    int tkf_get_type(int t) const;
    int mm3_get_type(int t) const;
    int mmff_get_type(int t) const;
    int oplsaa_get_type(int t) const;
    int oplsua_get_type(int t) const;

    // The atom-type rows of the snapshot of field id (1, 3, 7, 8, 9) in file
    // order; empty for any other id.
    const std::vector<AtomTypeRow>& snapshot_rows(int id) const;

    // Whether t is a pi atom of the TKF or MM3 snapshot (1 or 0).
    int is_tkf_piatom(int t) const;
    int is_mm3_piatom(int t) const;

    // Element symbol of type t in field id (1, 3, 7, 8, 9); "" when the
    // snapshot has no such type or the id is none of the five.
    std::string get_typename(int t, int id) const;

    // The type of the first snapshot row whose symbol equals s exactly
    // (case-sensitive); 1 when none (0 for OPLSUA).
    int get_default_tkf_type(const std::string& s) const;
    int get_default_mm3_type(const std::string& s) const;
    int get_default_mmff_type(const std::string& s) const;
    int get_default_opls_type(const std::string& s) const;
    int get_default_oplsua_type(const std::string& s) const;

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    const atom_def* snapshot(int id) const;
    // The live types changed: the look-ups by type index them anew, and the
    // next restore copies.
    void changed()
    {
        stamp = partable::next_table_stamp();
        forget();
    }
    // The live rows (or a snapshot) changed in place: the next restore copies.
    void forget()
    {
        types_from = nullptr;
        full_from = nullptr;
    }
    void restore_full(const atom_def_full& s)
    {
        if (full_from == &s)
            return;
        live = s;
        changed();
        types_from = full_from = &s;
    }
    void restore_types(const atom_def& s)
    {
        if (types_from == &s)
            return;
        live.types = s.types;
        changed();
        types_from = &s;
    }
    template <class T>
    T live_column(int t, T AtomTypeRow::*col, T absent) const
    {
        return live_index.column_or(live.types, stamp, t, col, absent);
    }

    atom_def_full live;
    // The snapshot the live types (and pi atoms) are an unchanged copy of.
    const atom_def* types_from = nullptr;
    const atom_def_full* full_from = nullptr;
    unsigned long stamp = partable::next_table_stamp();
    partable::TypeIndex<AtomTypeRow> live_index;
    atom_def_full tkf_atom_def;
    atom_def_full mm3_atom_def;
    atom_def mmff_atom_def;
    atom_def opls_atom_def;
    atom_def oplsua_atom_def;
};
