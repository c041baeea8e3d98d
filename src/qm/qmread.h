#pragma once
// Helpers shared by the readers of quantum-chemistry result files: fields
// of a line, numbers as the programs print them, and atoms by atomic number.

#include <QString>

#include <istream>
#include <memory>
#include <string>
#include <vector>

class Atom;

namespace qmread {

// An IR intensity of 1 D^2/(Å^2 amu) (a squared dipole derivative along a
// mass-weighted normal coordinate) in km/mol.
constexpr double KM_PER_MOL_PER_D2A2AMU = 42.2561;

// The IR intensity (km/mol) of a MOPAC mode from the transition dipole MOPAC
// prints for it ("T-DIPOLE", "TRANSITION DIPOLE", VIB._T_DIP) and the mode's
// displacements over the atoms [first, first + n) of the store, 3 per atom:
// Cartesian (`massWeighted` false, the "NORMAL COORDINATE ANALYSIS" table)
// or mass-weighted (the AUX file's NORMAL_MODES). MOPAC's transition dipole
// is half the dipole derivative (D/Å) along the mode's unit Cartesian
// displacement; the intensity takes the derivative along the mass-weighted
// normal coordinate, (2 t)^2 / mu with mu = sum m_j c_j^2 over the unit
// displacement c. 0 for a mode without displacements.
double mopac_intensity(double tdip, const std::vector<double>& mode, const Atom& atom, int first,
                       bool massWeighted);

// Sets value j of row i of `rows` (a normal mode, an orbital's
// coefficients), the row growing to it: a row is empty until its first value
// comes and only as long as the values the file gives, so that a file's
// modes or orbitals take memory for what it holds, not the square of its
// atom or basis-function count made ahead. The rest of a row reads as zero.
void set_growing(std::vector<std::vector<double>>& rows, int i, int j, double v);

// The whole file as a stream, or nullptr.
std::unique_ptr<std::istream> open(const std::string& path);
// The next line (any line end); false at the end of the input.
bool line(std::istream& in, std::string& s);
// The fields of a line split at blank, colon, comma and the other white space.
std::vector<std::string> fields(const std::string& s);
bool contains(const std::string& s, const char* marker);

// The longest leading decimal number of a text, whatever the locale; a
// Fortran exponent ("-0.534330D+02") is read whole; 0 when there is none.
double number(const std::string& s);
// Whether the whole word is one number (with a D or E exponent).
bool is_number(const std::string& s, double* v = nullptr);
// Whether the whole text (blanks around it aside) is one integer that an int
// holds; its value goes to v.
bool is_integer(const std::string& s, int* v = nullptr);
// The integer the whole text is, 0 when it is none (junk, a fraction, or
// beyond the range of an int).
int integer(const std::string& s);
// The number after the first '=' of a line (the whole line when it has none).
double value_after_eq(const std::string& s);

// Appends an atom of atomic number z at (x, y, z) in Å. Atomic numbers
// outside 1..103 (ghosts, dummies) are skipped: `skipped` counts them.
// True when an atom was added.
bool add_atom(Atom& atom, int z, double x, double y, double zc, int* skipped = nullptr);
// Appends an atom by symbol; true when the store knows the element.
bool add_atom(Atom& atom, const std::string& symbol, double x, double y, double z);

// The number of translation and rotation modes of the store's atoms
// [first, last): 3 for one atom, 5 for a linear molecule, else 6.
int rigid_modes(const Atom& atom, int first, int last);

// Replaces the symmetric matrix `s` (n x n, row-major) by its inverse square
// root, the Löwdin transformation of an overlap matrix; false (and `s` left
// alone) when it is not positive definite.
bool inverse_sqrt(int n, std::vector<double>& s);

// The note on skipped atomic numbers, for a reader's message.
QString skipped_note(int count);

// The problem of a file that ends inside `what` (a table the reader needs
// whole): "line N: ..." with N the file's last line, counted from the top of
// `in`, which is left rewound.
QString cut_short(std::istream& in, const QString& what);

// The number of the line that ends just before byte `offset` of `in` (the
// place a read of that line left the input at), counted from the top: for a
// message that names it. -1 gives the file's last line. The input is left
// where it was.
int line_number(std::istream& in, std::streamoff offset);

}  // namespace qmread
