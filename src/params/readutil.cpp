#include "params/readutil.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "model/prompt.h"

namespace parread {

namespace {
constexpr int kShownLines = 12;

// The strict reading of the C library, for what the fast path below does not
// take (a leading '+', hexadecimal, out of range): the same answer as before.
bool parse_int_slow(const std::string& token, int& value)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || end == token.c_str() || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_real_slow(const std::string& token, double& value)
{
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (*end != '\0' || end == token.c_str() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}
}  // namespace

bool parse_int_other(std::string_view token, int& value)
{
    if (token.empty())
        return false;
    const char* const end = token.data() + token.size();
    int v = 0;
    const auto r = std::from_chars(token.data(), end, v);
    if (r.ec == std::errc() && r.ptr == end) {
        value = v;
        return true;
    }
    return parse_int_slow(std::string(token), value);
}

bool parse_real_other(std::string_view token, double& value)
{
    if (token.empty())
        return false;
    const char* const end = token.data() + token.size();
    // Both readings round correctly, so they agree where both read.
    double v = 0.0;
    const auto r = std::from_chars(token.data(), end, v, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == end) {
        if (!std::isfinite(v))
            return false;
        value = v;
        return true;
    }
    return parse_real_slow(std::string(token), value);
}

std::vector<std::string_view> split_ws(std::string_view text)
{
    std::vector<std::string_view> words;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        while (p != end && is_white(*p))
            ++p;
        const char* const from = p;
        while (p != end && !is_white(*p))
            ++p;
        if (p != from)
            words.emplace_back(from, static_cast<std::size_t>(p - from));
    }
    return words;
}

std::string_view::size_type end_of_field(std::string_view line, int n)
{
    std::string_view::size_type pos = 0;
    for (int i = 0; i < n; ++i) {
        while (pos < line.size() && is_white(line[pos]))
            ++pos;
        if (pos == line.size())
            return std::string_view::npos;
        while (pos < line.size() && !is_white(line[pos]))
            ++pos;
    }
    return pos;
}

LineReport::LineReport(std::string t, std::string f) : title(std::move(t)), filename(std::move(f))
{
}

void LineReport::add(int lineno, const std::string& reason)
{
    lines.emplace_back(lineno, reason);
}

void LineReport::flush() const
{
    if (lines.empty())
        return;
    const std::string head = filename + ": " + std::to_string(lines.size()) +
                             (lines.size() == 1 ? " line was" : " lines were") +
                             " skipped:";
    std::string shown = head;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string row = "line " + std::to_string(lines[i].first) + ": " + lines[i].second;
        if (static_cast<int>(i) < kShownLines)
            shown += "\n" + row;
    }
    if (static_cast<int>(lines.size()) > kShownLines)
        shown += "\n(and " + std::to_string(lines.size() - kShownLines) + " more)";
    prompt::warning(QString::fromStdString(title), QString::fromStdString(shown));
}

}  // namespace parread
