#pragma once
// Monomer files (.mono): a structure as an MDL V2000 connection table followed
// by a monomer block naming the six tagged atoms of a polymer unit.

#include <QString>

#include <string>

class Atom;

namespace monomer {

// Atom flag bits of the six tags.
constexpr int S_BIT = 0x4000;
constexpr int SR_BIT = 0x1000;
constexpr int SA_BIT = 0x10000;
constexpr int E_BIT = 0x8000;
constexpr int ER_BIT = 0x2000;
constexpr int EA_BIT = 0x20000;

// 1-based atom numbers of the tagged atoms, -1 while unset.
struct Tags {
    int s = -1, sr = -1, sa = -1, e = -1, er = -1, ea = -1;
};

// The reasons the tags cannot be saved, each one message ("Monomer Setup"),
// in the order they are shown; empty when the tags and the store can be
// written (every tag set and within the store, S and E distinct, SR and ER
// distinct, at most 999 atoms and bonds, every coordinate within its
// columns).
QStringList save_problems(const Atom& atom, const Tags& tags);

// Writes the whole store as a monomer file through a temporary file that
// replaces `path` only when complete. Lone pairs are deleted first and the
// tags renumbered so that they still name their atoms; after a complete
// write the tagged atoms carry their bits. False with the reason when the
// file could not be written (the tags and bits are then unchanged, the lone
// pairs already gone).
bool save(Atom& atom, Tags& tags, const QString& path, QString* error);

// What a read found.
struct ReadResult {
    bool ok = false;        // the file was read and its atoms appended
    bool tagged = false;    // it held a monomer block
    int first = 0;          // store index of its first atom
    int natoms = 0;
    QString error;          // why nothing was appended
};

// Appends the atoms and bonds of a monomer file and marks its tagged atoms.
// The whole file is checked first: a file that cannot be read, a short
// counts, atom or bond line, an unknown element, or an atom number outside
// the file's atoms adds nothing and says which line. Nothing is typed,
// placed or repainted.
ReadResult read(Atom& atom, const std::string& filename);

}  // namespace monomer
