#pragma once
// Helpers shared by the structure readers and writers of the file hub.

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

class Atom;
class Fixed;
class Parameters;
class QString;

namespace records {

// Which store atoms a writer writes and under which 1-based number: holes
// (deleted atoms awaiting compaction) never, lone pairs only when asked.
// Whether type `type` of force field `field` names an atom of element
// `atnum` in the parameters' atom types: whether a file that gives the type
// gives the element back when it is read.
bool type_keeps_element(const Parameters* params, int field, int type, int atnum);

struct Numbering {
    std::vector<int> number;  // per store atom: its file number, 0 when not written
    std::vector<int> atoms;   // the store atoms written, in order
    int of(int storeIndex) const
    {
        return storeIndex >= 0 && storeIndex < static_cast<int>(number.size()) ? number[storeIndex]
                                                                              : 0;
    }
};
bool is_lone_pair(const Atom& atom, int i);
// The formal charge a native file written before atoms kept their own
// formal charge implies: the partial charge when that is at least one
// electron (toward zero), else the charge of the charged TKF type (41 and 30
// positive; 42, 48 and a singly bonded 66 negative). Only such files are
// read this way; writers write the atom's own formal charge.
int derived_formal_charge(const Atom& atom, int i);
Numbering number_atoms(const Atom& atom, bool keepLonePairs);

// x, y and z of a store atom in fixed columns of `width`; false (and the
// writer's message for the format) when a value does not fit.
bool column_xyz(const Atom& atom, int i, int width, int decimals, const char* format,
                const std::string& path, int fileNumber, std::string& out);

// One covalent or coordinate bond of the written atoms, by store index.
struct Bond {
    int a, b, order;
};
// Every bond once, from the lower store index, in the sweep order of the
// store's neighbour slots; bonds to atoms that are not written are left out.
std::vector<Bond> bonds_of(const Atom& atom, const Numbering& n, bool withCoordinate);

// The drive torsions a writer stores: the first live torsion, and the second
// only when there are exactly two; atoms as 0-based file numbers. A torsion
// on an atom that is not written is left out.
struct DriveTorsion {
    int a, b, c, d, start, end, step;
};
std::vector<DriveTorsion> written_drives(const Fixed& fixed, const Numbering& n);

// Problems met while reading one file, reported in one message at the end.
class Problems {
public:
    void add(const QString& text);
    // A problem the read survives: it is told, but the read still succeeds.
    void note(const QString& text);
    bool empty() const { return list.size() == notes; }
    // Shows the message (nothing when there were no problems).
    void report(const std::string& path) const;
    // Adds the problem that ends the read, reports, and gives false.
    bool fail(const std::string& path, const QString& text);

    // Whether a bond listed again has been told already (it is told once).
    bool told_repeat = false;

private:
    std::vector<QString> list;
    std::size_t notes = 0;
};

// A bond of a file's connection table between store atoms ia and ib, the
// file's atoms numbered from store atom `base` on (for the messages). A bond
// listed again is one bond with the order of the first (told once per file
// through `problems`); a bond that finds no free neighbour slot on either
// atom refuses the record (false, with the problem added). `line` is the
// line the bond stands on, 0 when the format has none.
bool file_bond(Atom& atom, int base, int ia, int ib, int order, int line, Problems& problems);

// Line counting of a reader, for messages ("line 12: ...").
QString at_line(int lineNumber, const QString& text);

// The lines of an input, any line end, counted.
class Lines {
public:
    // `before` lines of the input were read already.
    explicit Lines(std::istream& in, int before = 0) : in(in), count(before) {}
    bool next(std::string& line);
    int number() const { return count; }
    // The bytes after the place reached; -1 when the input cannot tell.
    long long bytes_left();

private:
    std::istream& in;
    int count;
};

// Where a reader of a multi-structure file finds structure `record`
// (1-based): the byte offset of the place its reader reaches once it has
// passed over the structures before it, and the number of lines before that
// place (for its messages).
// (Sixteen bytes: an index of a million structures takes 16 MB.)
struct Start {
    long long offset = 0;
    int record = 1;
    int line = 0;
};
// The starts of the structures of a file of the given type, in order, found
// by the rule by which the type's reader passes over structures (which can
// differ from the rule that counts them: a reader may land on an empty
// record), a part at a time as they are needed. Structure 1 starts at the
// beginning. `starts` holds the starts found so far (structure 1 when
// empty) and `in` stands at the offset of the last of them; the scan goes on
// from there and adds the starts after it up to that of structure `upto`.
// True when it reached the end of the input (every start is then in
// `starts`). Types without a rule give nothing more; their readers start at
// the beginning. A reader added for a new multi-structure type gives its
// rule here and opens its input with Finfo::open_record. `loose` receives
// the offsets of lines that belong to every structure though they stand
// outside all of them (PDB: connection records between or after the
// models); a PDB file is therefore always scanned whole, from the beginning.
bool more_record_starts(int type, std::istream& in, int upto, std::vector<Start>& starts,
                        std::vector<long long>* loose = nullptr);

// The same rule a line at a time, for a scan that reads the lines for its
// own ends (the names of the structures): fed the lines of the input in
// order from the start of starts.back(), it notes the starts that
// more_record_starts notes.
class StartScan {
public:
    StartScan(int type, std::vector<Start>& starts, int upto, std::vector<long long>* loose);
    // Whether the type has a rule (the others note nothing).
    bool has_rule() const { return rule; }
    // The line read at byte `at` (the input then at byte `next`; -1 when it
    // cannot tell): true when the scan is over, because it reached the start
    // of structure `upto` or found every start (ended()).
    bool take(const std::string& line, long long at, long long next);
    bool ended() const { return end; }
    // The input ended: every start is noted.
    void finish() { end = true; }

private:
    bool add(int k, long long at);

    int type;
    std::vector<Start>& starts;
    int upto;
    std::vector<long long>* loose;
    bool rule = true;
    bool end = false;
    int lines = 0;
    int k = 0;             // the last structure counted
    long long after = 0;   // XYZ: the end of the last record passed over
    int state = 0, left = 0;  // XYZ: 0 a count line next, 1 the title, 2 atom lines
    bool atoms = false;    // PDB: within a block of atom records
};

// A file's state; any change in it tells that what was noted of the file
// may no longer hold.
struct FileStamp {
    long long size = -1, mtime = 0, ctime = 0, inode = 0;
    bool operator==(const FileStamp& o) const
    {
        return size == o.size && mtime == o.mtime && ctime == o.ctime && inode == o.inode;
    }
};
// False when the path names no plain file.
bool stamp_of(const std::string& path, FileStamp& stamp);

}  // namespace records

#include <istream>

namespace records {
// The structures of an XYZ file, by the one rule that counting, naming and
// reading share: blank lines between structures are passed over; a
// structure is a line beginning with a positive atom count, a title line and
// that many atom lines. Scanning stops at a line that is neither.
struct XyzRecord {
    int count;
    std::string title;
};
std::vector<XyzRecord> xyz_records(std::istream& in, int stopAfter = -1);
// Whether the line begins with a positive atom count (the first line of a
// structure), which it gives in n.
bool leading_count(const std::string& line, int& n);

// The structures of a PDB file: blocks ended by MODEL, ENDMDL or END
// records; a block counts when it holds ATOM or HETATM records.
struct PdbBlock {
    std::string name;  // the model serial or header text
};
std::vector<PdbBlock> pdb_blocks(std::istream& in);
bool pdb_is_atom(const std::string& line);
// A connection record: "CONECT" in columns 1-6, the serial right after it
// (with five digits no space stands between them).
bool pdb_is_conect(const std::string& line);
bool pdb_is_boundary(const std::string& line);
}  // namespace records

namespace records {
// The blocks of a Tinker XYZ file, by the one rule that counting, naming and
// reading share: a block is a line whose first word is a positive atom
// count (the rest of the line is the title), an optional periodic-box line
// of six numbers, and that many atom lines; any other line between blocks
// is passed over.
struct TinkerBlock {
    int line;  // the 1-based line number of the count line
    int count;
    std::string title;
    bool box;  // a box line follows the count line
};
std::vector<TinkerBlock> tinker_blocks(std::istream& in, int stopAfter = -1);
bool tinker_box_line(const std::string& line);
// Whether a line holds the words of an atom line (so is no count line).
bool tinker_atom_line(const std::string& line);

// Whether a line of a MOPAC output heads a geometry ("CARTESIAN
// COORDINATES"), the rule that counting and reading share; the heading of a
// force job's force-constant table holds those words too and heads none.
bool mopac_geometry_heading(const std::string& line);
}  // namespace records
