#include "qm/qmread.h"

#include "formats/files.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>

#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

namespace qmread {

std::unique_ptr<std::istream> open(const std::string& path)
{
    return textfile::open(path, false, nullptr);
}

bool line(std::istream& in, std::string& s) { return static_cast<bool>(Finfo::my_getline(in, s)); }

std::vector<std::string> fields(const std::string& s)
{
    Tokenizer tok;
    tok.set(s);
    return tok.split();
}

bool contains(const std::string& s, const char* marker) { return s.find(marker) != std::string::npos; }

namespace {

// Length of the longest prefix of s (after leading blanks, from b) that is a
// decimal number; the exponent letter may be E, e, D or d.
size_t number_prefix(const std::string& s, size_t b)
{
    size_t i = b;
    auto digit = [&](size_t k) { return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])); };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (digit(i)) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        if (digit(k)) {
            while (digit(k))
                ++k;
            end = k;
        }
    }
    return end - b;
}

double parse(std::string t)
{
    for (char& c : t)
        if (c == 'D' || c == 'd')
            c = 'E';
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> v;
    return in.fail() ? 0.0 : v;
}

}  // namespace

double number(const std::string& s)
{
    size_t b = 0;
    while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    const size_t n = number_prefix(s, b);
    return n == 0 ? 0.0 : parse(s.substr(b, n));
}

bool is_number(const std::string& s, double* v)
{
    const size_t n = number_prefix(s, 0);
    if (n == 0 || n != s.size())
        return false;
    if (v)
        *v = parse(s);
    return true;
}

bool is_integer(const std::string& s, int* v)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    size_t i = b;
    const bool negative = i < e && s[i] == '-';
    if (i < e && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (i == e)
        return false;
    long long value = 0;
    for (; i < e; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        value = 10 * value + (s[i] - '0');
        if (value > 2147483648LL)
            return false;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL || value < -2147483648LL)
        return false;
    if (v)
        *v = static_cast<int>(value);
    return true;
}

int integer(const std::string& s)
{
    int v = 0;
    return is_integer(s, &v) ? v : 0;
}

double value_after_eq(const std::string& s)
{
    const size_t eq = s.find('=');
    return number(eq == std::string::npos ? s : s.substr(eq + 1));
}

bool add_atom(Atom& atom, int z, double x, double y, double zc, int* skipped)
{
    if (z < 1 || z > 103) {
        if (skipped)
            ++*skipped;
        return false;
    }
    return add_atom(atom, get_element_name(z), x, y, zc);
}

bool add_atom(Atom& atom, const std::string& symbol, double x, double y, double z)
{
    std::string sym = symbol;
    for (size_t i = 0; i < sym.size(); ++i)
        sym[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(sym[i]))
                                          : std::tolower(static_cast<unsigned char>(sym[i])));
    const int an = get_element_number(sym);
    if (an < 1 || an > 103)
        return false;
    const int before = atom.get_natom();
    return atom.make_atom(sym, x, y, z) != before;
}

int rigid_modes(const Atom& atom, int first, int last)
{
    if (last - first < 2)
        return last - first == 1 ? 3 : 0;
    const Atom::Vec3 a = atom.get_coord(first);
    const Atom::Vec3 u = atom.get_coord(first + 1) - a;
    const double lu = std::sqrt(u.dot(u));
    for (int i = first + 2; i < last && lu > 0.0; ++i) {
        const Atom::Vec3 v = atom.get_coord(i) - a;
        const Atom::Vec3 c = u.cross(v);
        if (std::sqrt(c.dot(c)) / lu > 1.0e-3)
            return 6;
    }
    return 5;
}

QString skipped_note(int count)
{
    return QStringLiteral("%1 row(s) with an atomic number outside 1 to 103 (ghost or dummy "
                          "atoms) were skipped")
        .arg(count);
}

QString cut_short(std::istream& in, const QString& what)
{
    in.clear();
    in.seekg(0);
    int lines = 0;
    std::string s;
    while (line(in, s))
        ++lines;
    in.clear();
    in.seekg(0);
    return records::at_line(lines, QStringLiteral("the file ends inside %1, so it was cut short; "
                                                  "nothing is read")
                                       .arg(what));
}

int line_number(std::istream& in, std::streamoff offset)
{
    in.clear();
    const std::streampos saved = in.tellg();
    in.seekg(0);
    int lines = 0;
    std::string s;
    while ((offset < 0 || static_cast<std::streamoff>(in.tellg()) < offset) && line(in, s))
        ++lines;
    in.clear();
    in.seekg(saved);
    return lines;
}

bool inverse_sqrt(int n, std::vector<double>& s)
{
    if (n <= 0 || static_cast<int>(s.size()) != n * n)
        return false;
    const Eigen::MatrixXd S = Eigen::Map<const Eigen::MatrixXd>(s.data(), n, n);
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(S);
    if (es.info() != Eigen::Success || es.eigenvalues().minCoeff() <= 0.0)
        return false;
    const Eigen::MatrixXd& U = es.eigenvectors();
    const Eigen::MatrixXd X = U * es.eigenvalues().cwiseSqrt().cwiseInverse().asDiagonal() * U.transpose();
    Eigen::Map<Eigen::MatrixXd>(s.data(), n, n) = X;
    return true;
}

void set_growing(std::vector<std::vector<double>>& rows, int i, int j, double v)
{
    std::vector<double>& row = rows[static_cast<std::size_t>(i)];
    if (row.size() <= static_cast<std::size_t>(j))
        row.resize(static_cast<std::size_t>(j) + 1, 0.0);
    row[static_cast<std::size_t>(j)] = v;
}

double mopac_intensity(double tdip, const std::vector<double>& mode, const Atom& atom, int first,
                       bool massWeighted)
{
    // With mass-weighted l: c = M^-1/2 l / |M^-1/2 l|, so mu = |l|^2 / sum l_j^2 / m_j.
    double norm2 = 0.0, weighted = 0.0;
    for (size_t j = 0; j < mode.size(); ++j) {
        const int a = first + static_cast<int>(j) / 3;
        if (a >= atom.get_natom())
            break;
        const double m = get_element_weight(atom.get_atomnum(a));
        if (m <= 0.0)
            return 0.0;
        norm2 += mode[j] * mode[j];
        weighted += massWeighted ? mode[j] * mode[j] / m : m * mode[j] * mode[j];
    }
    if (norm2 <= 0.0 || weighted <= 0.0)
        return 0.0;
    const double mu = massWeighted ? norm2 / weighted : weighted / norm2;
    return KM_PER_MOL_PER_D2A2AMU * 4.0 * tdip * tdip / mu;
}

}  // namespace qmread
