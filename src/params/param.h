#pragma once
// The parameter store: the force-field settings pointer, the eight parameter
// tables of the current field (each with one snapshot per field), the
// user-added parameters and the two GB/SA dielectric constants.
//
// At start-up each parameter file is read into the live tables (readfile) and
// saved into its field's snapshot (save_parameters); before every calculation
// get_parameters(id) makes the field's snapshot live again. The tables are
// owned here; the settings are not.

#include <memory>
#include <string>
#include <vector>

class ForceField;
class Atom_k;
class Bond_k;
class Angle_k;
class Charge_k;
class Vdw_k;
class Torsion_k;
class Crossterm_k;
class Eheat_k;
class Added_Par;
namespace paramimage {
struct Source;
}

class Parameters {
    // Owners first, so that the plain pointers below can be taken from them;
    // destroyed in reverse order.
    std::unique_ptr<Atom_k> atom_own;
    std::unique_ptr<Bond_k> bond_own;
    std::unique_ptr<Angle_k> angle_own;
    std::unique_ptr<Charge_k> charge_own;
    std::unique_ptr<Vdw_k> vdw_own;
    std::unique_ptr<Torsion_k> torsion_own;
    std::unique_ptr<Crossterm_k> crossterm_own;
    std::unique_ptr<Eheat_k> eheat_own;
    std::unique_ptr<Added_Par> added_own;

public:
    explicit Parameters(ForceField* field);
    ~Parameters();
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    ForceField* field_k;  // not owned
    Atom_k* const atom_k;
    Bond_k* const bond_k;
    Angle_k* const angle_k;
    Charge_k* const charge_k;
    Vdw_k* const vdw_k;
    Torsion_k* const torsion_k;
    Crossterm_k* const crossterm_k;
    Eheat_k* const eheat_k;
    Added_Par* const add_par;  // user-added parameters, one store for all fields

    // Empties the live tables and reads one parameter file into them; 1 when
    // the file was opened and read, 0 when it could not be opened (the live
    // tables are then empty). A file read once without a reported line is
    // taken from its image (params/paramimage.h) while it stays unchanged.
    int readfile(const std::string& filename);
    // Reads one parameter file into the live tables and the settings; false
    // when it cannot be opened. Header keywords a file does not name keep the
    // value the file read before it left in the settings. Lines that cannot be
    // read (too few fields, a number that is not one, a fixed-column line cut
    // short, an atom type with atomic number 0) are skipped and reported once
    // per file, with their line numbers, through prompt and standard error.
    bool read_datafile(const std::string& filename);
    // Reads an added-parameter file into add_par (nothing is applied); false,
    // with a message, when the file cannot be read. Lines with fewer fields
    // than their keyword needs are rejected and reported once per file.
    bool get_added_const(const std::string& filename);

    // Empties the live columns of every table (snapshots, added parameters and
    // settings untouched).
    void zero_data();
    // Settings snapshot, then every table's snapshot, of field id (1, 3, 7, 8,
    // 9; any other id does nothing). A field whose file start-up only looked
    // over (defer_field) has its file read whole on the first get_parameters.
    void save_parameters(int id);
    void get_parameters(int id);

    // Reads a parameter file whole into the live tables and saves them as
    // field id; a file that cannot be read is told in a "ReadPRM"
    // information box, one that cannot serve its field (unusable_reason, or
    // a last line without its line end) in a "ReadPRM" warning, and either
    // leaves the field's tables empty and marks it not usable.
    void read_field(int id, const std::string& path, const std::string& name);

    // What a look over a parameter file tells without reading its rows: the
    // rows of each kind unusable_reason counts (lines by their keyword),
    // whether the end line stands and the file's last byte ends a line. The
    // header lines go into the settings, the atom-type and pi-atom lines into
    // the live atom table, as a whole read would put them.
    struct Survey {
        bool opened = false;
        int atoms = 0, bonds = 0, angles = 0, torsions = 0, vdws = 0;
        bool ended = false, line_end = false;
    };
    Survey survey_datafile(const std::string& filename);
    static std::string unusable_reason(const Survey& s);
    // The file of field id is read by read_field when the field is first
    // made current; its settings snapshot must already hold the settings the
    // file is to be read over.
    void defer_field(int id, const std::string& path, const std::string& name);

    // Folds `icount` (amplitude, signed periodicity) pairs so that slot k holds
    // the term of periodicity k+1 with phase +1 or -1; a periodicity no pair
    // names ends with 0.0 and phase 0; n = 0 or |n| > icount is dropped; of two
    // pairs with the same |n| the later wins.
    static void torphase(int icount, double* v, int* s);

    // Why the live tables cannot serve a force field: no atom types, bonds,
    // angles, torsions or van der Waals rows (an empty, binary or cut-short
    // file), or a file read last that has no end line (cut short between
    // two lines); empty when they can.
    std::string unusable_reason() const;
    // Whether the file read last held its end line (the line `end`, which
    // the converter writes last; the lines after it are not read).
    bool file_ended() const { return ended; }
    // Whether the field's file gave usable tables at start-up (every field
    // is usable until marked otherwise).
    bool field_usable(int id) const;
    void set_field_usable(int id, bool usable);

    double get_eps_in() const { return eps_in; }
    double get_eps_solv() const { return eps_solv; }
    void set_eps_in(double v) { eps_in = v; }
    void set_eps_solv(double v) { eps_solv = v; }

private:
    // What a read notes for an image of its file (params/paramimage.h): the
    // header lines in their order and whether any line was reported.
    struct ReadNotes {
        std::vector<std::string> headers;
        bool clean = true;
    };
    bool read_datafile(const std::string& filename, ReadNotes* notes);
    // The tables (and settings) of the file from its valid image; false,
    // with the live tables empty and the settings untouched, when there is
    // none.
    bool read_tables_image(const paramimage::Source& source);
    void write_tables_image(const paramimage::Source& source, const ReadNotes& notes) const;

    struct Deferred {
        int id;
        std::string path, name;
    };
    std::vector<Deferred> deferred;
    std::vector<int> unusable_fields;
    bool ended = false;
    bool line_end = false;  // the last byte of the file read last ends a line
    double eps_in = 1.0;
    double eps_solv = 78.3;
};
