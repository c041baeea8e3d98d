#pragma once
// Helpers shared by the readers and writers of quantum-chemistry input files.

#include <QString>

#include <istream>
#include <memory>
#include <string>
#include <vector>

class Atom;

namespace qminput {

// The whole file as a stream, or nullptr after one message that begins with
// the reader's own failure text (`text`) and names the file and the reason.
std::unique_ptr<std::istream> open(const std::string& path, bool noFollow, const char* text);

// What an atom label of an input file stands for.
enum class Label { Element, Dummy, Unknown, BadNumber };
// An element symbol (any case), optionally followed by a number or a
// bracketed suffix (C1, H12, C(Fragment=1)), or an atomic number in digits;
// X, XX and Bq (with such suffixes) are dummy or ghost atoms. An atomic
// number outside 1-103 gives BadNumber.
Label element_of(const std::string& label, int& atnum);

// The lines of a file, any line end.
std::vector<std::string> read_lines(std::istream& in);

// Splits a line at the default delimiters.
std::vector<std::string> split(const std::string& line);

// Appends atoms at the given positions with the given atomic numbers (1-103)
// and perceives the bonds among them; returns how many were made.
int append_atoms(Atom& atom, const std::vector<int>& atnum, const std::vector<double>& x,
                 const std::vector<double>& y, const std::vector<double>& z);

// Whether every value is finite.
bool finite(const std::vector<double>& x, const std::vector<double>& y,
            const std::vector<double>& z);

// A number of an input file: plain or exponent notation, also with Fortran's
// D exponent (1.0D-3).
bool number(const std::string& word, double& value);

}  // namespace qminput
