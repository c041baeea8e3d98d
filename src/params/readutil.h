#pragma once
// Helpers of the two parameter-file readers: strict number parsing, splitting
// at white space, and the once-per-file report of skipped lines.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parread {

// What parse_int and parse_real do not take on their quick path (a leading
// '+', exponents, hexadecimal, many digits, out of range): the strict
// reading of the C library.
bool parse_int_other(std::string_view token, int& value);
bool parse_real_other(std::string_view token, double& value);

// The whole token as a number; false (value untouched) when any of it is not.
inline bool parse_int(std::string_view token, int& value)
{
    // Most tokens: an optional minus and up to nine digits.
    const std::size_t n = token.size();
    std::size_t k = n > 0 && token[0] == '-' ? 1 : 0;
    if (n > k && n - k <= 9) {
        int v = 0;
        for (; k < n; ++k) {
            const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(token[k])) - '0';
            if (d > 9)
                break;
            v = v * 10 + static_cast<int>(d);
        }
        if (k == n) {
            value = token[0] == '-' ? -v : v;
            return true;
        }
    }
    return parse_int_other(token, value);
}

inline bool parse_real(std::string_view token, double& value)
{
    // Most tokens: an optional minus, digits and a fraction of at most 15
    // significant digits in all. The digits as a whole number and the power
    // of ten are both exact doubles, so their quotient is the correctly
    // rounded value, the one the C library gives.
    static constexpr double kTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const std::size_t n = token.size();
    std::size_t k = n > 0 && token[0] == '-' ? 1 : 0;
    unsigned long long m = 0;
    int digits = 0, frac = -1;
    for (; k < n; ++k) {
        const char c = token[k];
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
        if (d <= 9) {
            m = m * 10 + d;
            ++digits;
            if (frac >= 0)
                ++frac;
        } else if (c == '.' && frac < 0) {
            frac = 0;
        } else {
            break;
        }
    }
    if (k == n && digits > 0 && digits <= 15) {
        const double v = static_cast<double>(m) / kTen[frac > 0 ? frac : 0];
        value = token[0] == '-' ? -v : v;
        return true;
    }
    return parse_real_other(token, value);
}

inline bool is_white(char c)
{
    // space, or tab, LF, VT, FF, CR (9 to 13)
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= 4;
}

// Fields separated by any run of white space (space, tab, CR, LF, VT, FF),
// as views into the text.
std::vector<std::string_view> split_ws(std::string_view text);

// Where the first `n` white-space fields of `line` end (one past the last
// character of field n); npos when the line has fewer fields.
std::string_view::size_type end_of_field(std::string_view line, int n);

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
