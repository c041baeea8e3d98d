#include "params/readutil.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "model/prompt.h"

namespace parread {

namespace {
const std::string kWhite = " \t\r\n\v\f";
constexpr int kShownLines = 12;
}  // namespace

bool parse_int(const std::string& token, int& value)
{
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || end == token.c_str() || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_real(const std::string& token, double& value)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (*end != '\0' || end == token.c_str() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::vector<std::string> split_ws(const std::string& text)
{
    auto white = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::vector<std::string> words;
    words.reserve(12);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        while (p != end && white(*p))
            ++p;
        const char* const from = p;
        while (p != end && !white(*p))
            ++p;
        if (p != from)
            words.emplace_back(from, p);
    }
    return words;
}

std::string::size_type end_of_field(const std::string& line, int n)
{
    std::string::size_type pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = line.find_first_not_of(kWhite, pos);
        if (pos == std::string::npos)
            return std::string::npos;
        pos = line.find_first_of(kWhite, pos);
        if (pos == std::string::npos)
            pos = line.size();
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
    std::fprintf(stderr, "%s\n", head.c_str());
    std::string shown = head;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string row = "line " + std::to_string(lines[i].first) + ": " + lines[i].second;
        std::fprintf(stderr, "  %s\n", row.c_str());
        if (static_cast<int>(i) < kShownLines)
            shown += "\n" + row;
    }
    if (static_cast<int>(lines.size()) > kShownLines)
        shown += "\n(and " + std::to_string(lines.size() - kShownLines) + " more)";
    prompt::warning(QString::fromStdString(title), QString::fromStdString(shown));
}

}  // namespace parread
