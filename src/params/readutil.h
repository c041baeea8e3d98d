#pragma once
// Helpers of the two parameter-file readers: strict number parsing, splitting
// at white space, and the once-per-file report of skipped lines.

#include <string>
#include <utility>
#include <vector>

namespace parread {

// The whole token as a number; false (value untouched) when any of it is not.
bool parse_int(const std::string& token, int& value);
bool parse_real(const std::string& token, double& value);

// Fields separated by any run of white space (space, tab, CR, LF, VT, FF).
std::vector<std::string> split_ws(const std::string& text);

// Where the first `n` white-space fields of `line` end (one past the last
// character of field n); npos when the line has fewer fields.
std::string::size_type end_of_field(const std::string& line, int n);

// Collects the lines a reader skips and reports them once: every line on
// standard error, the first few in one message through prompt.
class LineReport {
public:
    LineReport(std::string title, std::string filename);
    void add(int lineno, const std::string& reason);
    bool empty() const { return lines.empty(); }
    int count() const { return static_cast<int>(lines.size()); }
    // Shows the report (nothing when no line was skipped).
    void flush() const;

private:
    std::string title, filename;
    std::vector<std::pair<int, std::string>> lines;
};

}  // namespace parread
