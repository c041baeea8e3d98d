#pragma once
// The pieces of CIF syntax that the file hub (counting and naming the data
// blocks) and the CIF reader share, so that both see the same blocks.

#include <istream>
#include <string>
#include <vector>

namespace cif {

// Every line of a text, any line end (LF, CR LF, LF CR or CR), without the ends.
std::vector<std::string> read_lines(std::istream& in);

// A data-block header: a line that begins with "data_" in any case (leading
// blanks allowed), whose block is not named "global". Lines inside a
// semicolon text field are never headers.
bool is_header(const std::string& line);
bool opens_text_field(const std::string& line);
// The indices of the header lines, text fields passed over.
std::vector<int> header_lines(const std::vector<std::string>& lines);

// The values of one line: blank-separated words, a value in single or double
// quotes as one value without its quotes (a quote closes only before a blank
// or the end of the line); a '#' outside quotes starts a comment.
std::vector<std::string> values(const std::string& line);

// A number as CIF writes it: the part before a standard uncertainty in
// parentheses, read as far as it forms a number; 0 and false for no number
// ("?", ".", text).
double number(const std::string& value, bool* ok = nullptr);

// The lower-case copy of a tag, for comparisons (tags ignore case).
std::string lower(const std::string& s);

}  // namespace cif
