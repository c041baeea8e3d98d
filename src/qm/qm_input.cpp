/*
 * Helpers for reading input files: they open a file, cut it into lines and fields, turn labels and
 * words into elements and numbers, and append the finished atoms. A reader opens the stream, takes
 * all its lines, converts the fields and passes equally long columns to append_atoms. The
 * conversions report failure through their return value and leave the message to the caller;
 * open() shows its own.
 */
#include "qm/qm_input.h"

#include "formats/files.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"
#include "model/prompt.h"

#include <cctype>
#include <cmath>

namespace qminput {

std::unique_ptr<std::istream> open(const std::string& path, bool noFollow, const char* text)
{
    QString why;
    auto in = textfile::open(path, noFollow, &why);
    // A text that ends in a blank is followed directly by the path, any other by ": " first. The
    // caller gets a null pointer after the warning.
    if (!in)
        prompt::warning(QStringLiteral("Read Error"),
                        QStringLiteral("%1%2%3\n%4")
                            .arg(QLatin1String(text))
                            .arg(QLatin1String(text).endsWith(QLatin1Char(' ')) ? QString()
                                                                                : QStringLiteral(": "))
                            .arg(textfile::qpath(path), why));
    return in;
}

namespace {

bool all_digits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

Label by_number(const std::string& digits, int& atnum)
{
    // The length limit keeps stoi within int range; leading zeros count towards it, so "007" is 7
    // but "0007" is a BadNumber.
    if (digits.size() > 3)
        return Label::BadNumber;
    const int z = std::stoi(digits);
    if (z < 1 || z > 103)
        return Label::BadNumber;
    atnum = z;
    return Label::Element;
}

}  // namespace

Label element_of(const std::string& label, int& atnum)
{
    if (all_digits(label))
        return by_number(label, atnum);
    std::string s = label;
    // A bracketed remark is dropped: "C(1)" becomes "C", while "C(1" without its closing bracket
    // is Unknown.
    const size_t bracket = s.find('(');
    if (bracket != std::string::npos) {
        if (s.back() != ')')
            return Label::Unknown;
        s.erase(bracket);
    }
    size_t letters = 0;
    while (letters < s.size() && std::isalpha(static_cast<unsigned char>(s[letters])))
        ++letters;
    const std::string suffix = s.substr(letters);
    // One or two letters with an optional number pass, so "O2" is oxygen but "O2a" is Unknown.
    if (letters == 0 || letters > 2 || (!suffix.empty() && !all_digits(suffix)))
        return Label::Unknown;
    std::string sym = s.substr(0, letters);
    sym[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[0])));
    if (sym.size() == 2)
        sym[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(sym[1])));
    // Here atnum stays as it was; the caller has to choose its own mark for a dummy.
    if (sym == "X" || sym == "Xx" || sym == "Bq")
        return Label::Dummy;
    int z = 0, type = 0;
    double weight = 0;
    if (!get_element_data(sym, z, weight, type) || z < 1 || z > 103)
        return Label::Unknown;
    atnum = z;
    return Label::Element;
}

std::vector<std::string> read_lines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (Finfo::my_getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> split(const std::string& line)
{
    Tokenizer tok;
    tok.set(line, DEFAULT_DELIMITER);
    return tok.split();
}

// The coordinate vectors must be at least as long as atnum, as they are indexed without a check.
// Returns how many atoms were added.
int append_atoms(Atom& atom, const std::vector<int>& atnum, const std::vector<double>& x,
                 const std::vector<double>& y, const std::vector<double>& z)
{
    const int first = atom.get_natom();
    for (size_t i = 0; i < atnum.size(); ++i)
        atom.make_atom(get_element_name(atnum[i]), x[i], y[i], z[i]);
    const int made = atom.get_natom() - first;
    if (made > 0)
        atom.mopaco(first, atom.get_natom());
    return made;
}

bool finite(const std::vector<double>& x, const std::vector<double>& y,
            const std::vector<double>& z)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(z[i]))
            return false;
    return true;
}

bool number(const std::string& word, double& value)
{
    if (textfile::to_double(word, value))
        return true;
    // Accepts Fortran's double precision exponent: "1.5D-3" is retried as "1.5E-3". A word that
    // starts with d has no mantissa and is refused.
    const size_t d = word.find_first_of("dD");
    if (d == std::string::npos || d == 0)
        return false;
    std::string e = word;
    e[d] = 'E';
    return textfile::to_double(e, value);
}

}  // namespace qminput
