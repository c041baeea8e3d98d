// Tinker XYZ files: a count line with the title, then one line per atom with
// its number, name, coordinates, type and the numbers of its neighbours.
// Blocks written one after another make a multi-structure file.
#include "formats/files.h"

#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"

#include <QString>

#include <cctype>
#include <iostream>
#include <sstream>

namespace tf = textfile;

namespace {

// Everything of the count line after the count, without surrounding blanks.
std::string title_of(const std::string& line)
{
    const std::string t = tf::trim(line);
    const size_t e = t.find_first_of(" \t");
    return e == std::string::npos ? std::string() : tf::trim(t.substr(e));
}

bool is_element(const std::string& symbol)
{
    return !symbol.empty() && get_element_number(symbol) > 0 && symbol != "LP";
}

// The element an atom name stands for: an element symbol as written (C, Cl,
// Ca); an all-capital force-field name (CA, CT, HC, NA, OW) the element of its
// first letter, with CL and BR chlorine and bromine. Digits and signs after
// the letters are left out. Empty when the name stands for no element.
std::string element_of_name(const std::string& name)
{
    size_t n = 0;
    while (n < name.size() && std::isalpha(static_cast<unsigned char>(name[n])))
        ++n;
    const std::string letters = name.substr(0, n);
    if (letters.empty() || !std::isupper(static_cast<unsigned char>(letters[0])))
        return std::string();
    if (is_element(letters))
        return letters;
    bool capitals = true;
    for (char c : letters)
        capitals = capitals && std::isupper(static_cast<unsigned char>(c));
    if (!capitals)
        return std::string();
    if (letters.compare(0, 2, "CL") == 0)
        return "Cl";
    if (letters.compare(0, 2, "BR") == 0)
        return "Br";
    const std::string first = letters.substr(0, 1);
    return is_element(first) ? first : std::string();
}

}  // namespace

namespace records {

bool tinker_box_line(const std::string& line)
{
    Tokenizer tok;
    tok.set(line);
    const std::vector<std::string> w = tok.split();
    if (w.size() != 6)
        return false;
    for (const std::string& s : w) {
        double v = 0;
        if (!tf::to_double(s, v))
            return false;
    }
    return true;
}

std::vector<TinkerBlock> tinker_blocks(std::istream& in, int stopAfter)
{
    std::vector<TinkerBlock> out;
    Lines lines(in);
    std::string line;
    while (lines.next(line)) {
        int n = 0;
        if (!tf::to_int(tf::first_word(line), n) || n <= 0)
            continue;
        TinkerBlock b{lines.number(), n, title_of(line), false};
        int skip = n;
        if (lines.next(line)) {
            if (tinker_box_line(line))
                b.box = true;
            else
                --skip;
        }
        out.push_back(b);
        if (stopAfter > 0 && static_cast<int>(out.size()) >= stopAfter)
            break;
        for (int i = 0; i < skip && lines.next(line); ++i) {
        }
    }
    return out;
}

}  // namespace records

bool Finfo::write_tinker(const std::string& path)
{
    // Lone pairs and holes are not written, and no atom lists them.
    const records::Numbering num = records::number_atoms(*atom, false);
    std::ostringstream out;
    out << tf::right(static_cast<long>(num.atoms.size()), 6) << "  " << atom->get_struct_title()
        << '\n';
    for (int i : num.atoms) {
        out << tf::right(num.of(i), 6) << tf::pad_left(get_element_name(atom->get_atomnum(i)), 3)
            << tf::pad_left(tf::general(atom->get_x(i), 5), 12)
            << tf::pad_left(tf::general(atom->get_y(i), 5), 12)
            << tf::pad_left(tf::general(atom->get_z(i), 5), 12) << tf::integer(atom->get_type(i), 9);
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j < 0 || atom->get_bo(i, s) == 9 || num.of(j) == 0)
                continue;
            out << tf::integer(num.of(j), 6);
        }
        out << '\n';
    }
    return save_text(path, out.str());
}

bool Finfo::read_tinker_body(const std::string& path, int nth)
{
    auto in = open_input(path);
    if (!in)
        return false;
    records::Problems problems;
    if (nth < 1)
        nth = 1;
    const auto blocks = records::tinker_blocks(*in, nth);
    if (static_cast<int>(blocks.size()) < nth) {
        std::cout << "niatom = 0" << std::endl;
        return problems.fail(path, nth > 1 ? QStringLiteral("the file holds %1 structures, not %2")
                                                 .arg(blocks.size())
                                                 .arg(nth)
                                           : QStringLiteral("the file holds no structure"));
    }
    const records::TinkerBlock& b = blocks.back();
    in->clear();
    in->seekg(0);
    records::Lines lines(*in);
    std::string line;
    while (lines.number() < b.line && lines.next(line)) {
    }
    if (b.box)
        lines.next(line);

    // The whole block first: it adds its atoms only when every line gives one.
    struct Row {
        std::string symbol;
        double x, y, z;
    };
    std::vector<Row> rows;
    Tokenizer tok;
    for (int i = 0; i < b.count; ++i) {
        if (!lines.next(line))
            return problems.fail(path, QStringLiteral("the file ends after %1 of the %2 atoms of "
                                                      "the structure at line %3")
                                           .arg(i)
                                           .arg(b.count)
                                           .arg(b.line));
        tok.set(line);
        const std::vector<std::string> w = tok.split();
        Row r{std::string(), 0, 0, 0};
        if (w.size() < 5 || !tf::to_double(w[2], r.x) || !tf::to_double(w[3], r.y) ||
            !tf::to_double(w[4], r.z))
            return problems.fail(path, records::at_line(lines.number(),
                                                        QStringLiteral("\"%1\" is no atom line")
                                                            .arg(QString::fromStdString(tf::trim(line)))));
        r.symbol = element_of_name(w[1]);
        if (r.symbol.empty())
            return problems.fail(path, records::at_line(lines.number(),
                                                        QStringLiteral("\"%1\" names no element")
                                                            .arg(QString::fromStdString(w[1]))));
        rows.push_back(r);
    }
    const int offset = atom->get_natom();
    for (const Row& r : rows)
        atom->make_atom(r.symbol, r.x, r.y, r.z);
    atom->set_struct_title(b.title);
    atom->mopaco(offset, atom->get_natom());
    return true;
}
