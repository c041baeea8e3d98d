#pragma once
// Text input and output of the structure formats. A writer formats its whole
// record into memory first; writing it then either appends to the file or
// replaces the file through a temporary file beside it, so that a failed
// save never leaves a half-written file in place of a good one.

#include <QString>

#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace textfile {

// The file name a reader or writer is given, as a QString path.
QString qpath(const std::string& path);
std::string spath(const QString& path);

// Appends `text` to the file (creating it), or replaces the file by it.
// With noFollow the file is never reached through a symbolic link (the log
// and backup files of the private folder). On failure *why holds the reason.
bool write(const std::string& path, const std::string& text, bool append, bool noFollow,
           QString* why);

// An input stream over the whole file, read in blocks as it is consumed;
// nullptr (and *why) when it cannot be read.
std::unique_ptr<std::istream> open(const std::string& path, bool noFollow, QString* why);
// An input stream over the file from byte `offset` on, read in blocks as it
// is consumed (a reader that stops early reads no further); nullptr (and
// *why) when the file cannot be read or is shorter than the offset.
std::unique_ptr<std::istream> open_at(const std::string& path, long long offset, bool noFollow,
                                      QString* why);

// The next line of `in` without its end ("\n", "\r\n", "\n\r" or a lone
// "\r"; a CR right after an LF ends no line of its own):
// failed when the stream is at its end with nothing read, at its end (not
// failed) for a last line without an end.
std::istream& getline(std::istream& in, std::string& line);

// Whether the line holds nothing but blanks.
bool blank(const std::string& line);
// The line without leading and trailing white space.
std::string trim(const std::string& s);
// The same as a view into s (for fields read in place).
std::string_view trim_view(std::string_view s);
// The first blank-separated word of a line (empty for a blank line).
std::string first_word(const std::string& line);
// The text in capitals (ASCII letters).
std::string upper(std::string s);

// Strict number parsing of one word: the whole word must be the number.
bool to_int(std::string_view word, int& value);
bool to_double(std::string_view word, double& value);

// A number in fixed notation right-aligned in `width` columns, with one
// blank in front when it would otherwise fill the whole field, so that
// neighbouring fields never run together.
std::string fixed(double value, int width, int decimals);
// An integer right-aligned in `width` columns, likewise.
std::string integer(long value, int width);
// Right-aligns text in `width` columns, with a blank in front when it fills them.
std::string pad_left(std::string s, int width);
// Exactly `width` columns for fixed-column formats: right-aligned, or empty
// (exact) / the plain text (right) when it does not fit.
std::string exact(double value, int width, int decimals);
std::string right(long value, int width);
// Fixed notation with no padding, and the shortest form with six significant
// digits (the stream default); both independent of the process locale.
std::string fixed_plain(double value, int decimals);
std::string general6(double value);
// The shortest form with `digits` significant digits (printf's %.*g), and the
// same with the decimal point and trailing zeros always shown (%#.*g).
std::string general(double value, int digits);
std::string general_point(double value, int digits);

}  // namespace textfile

namespace textfile {
// The messages of the readers and writers: one box per failed file.
void read_error(const std::string& path, const QString& what);
void write_error(const std::string& path, const QString& what);
}  // namespace textfile
