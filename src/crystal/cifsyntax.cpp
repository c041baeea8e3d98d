#include "crystal/cifsyntax.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace cif {

std::vector<std::string> read_lines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string cur;
    bool any = false;
    for (int ch; (ch = in.get()) != EOF;) {
        any = true;
        if (ch == '\n') {
            lines.push_back(cur);
            cur.clear();
            any = false;
            if (in.peek() == '\r')
                in.get();  // LF CR: one line end
        } else if (ch == '\r') {
            lines.push_back(cur);
            cur.clear();
            any = false;
            if (in.peek() == '\n')
                in.get();
        } else {
            cur += static_cast<char>(ch);
        }
    }
    if (any)
        lines.push_back(cur);
    return lines;
}

std::string lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

namespace {
std::string skip_blanks(const std::string& line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return line.substr(i);
}
}  // namespace

bool is_header(const std::string& line)
{
    const std::string t = lower(skip_blanks(line));
    if (t.compare(0, 5, "data_") != 0)
        return false;
    size_t e = 5;
    while (e < t.size() && !std::isspace(static_cast<unsigned char>(t[e])))
        ++e;
    return t.substr(5, e - 5) != "global";
}

bool opens_text_field(const std::string& line)
{
    return !line.empty() && line[0] == ';';
}

std::vector<int> header_lines(const std::vector<std::string>& lines)
{
    std::vector<int> out;
    bool inText = false;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (opens_text_field(lines[i])) {
            inText = !inText;
            continue;
        }
        if (!inText && is_header(lines[i]))
            out.push_back(i);
    }
    return out;
}

std::vector<std::string> values(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [&](size_t k) {
        return k >= n || std::isspace(static_cast<unsigned char>(line[k]));
    };
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= n)
            break;
        const char q = line[i];
        if (q == '#')
            break;
        if (q == '\'' || q == '"') {
            size_t j = i + 1;
            while (j < n && !(line[j] == q && blank(j + 1)))
                ++j;
            out.push_back(line.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            size_t j = i;
            while (j < n && !std::isspace(static_cast<unsigned char>(line[j])))
                ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

double number(const std::string& value, bool* ok)
{
    // A stream in the classic locale reads as far as the text forms a number,
    // whatever the process locale says about decimal points.
    std::istringstream in(value.substr(0, value.find('(')));
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> v;
    const bool got = !in.fail() && std::isfinite(v);
    if (ok)
        *ok = got;
    return got ? v : 0.0;
}

}  // namespace cif
