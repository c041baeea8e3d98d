// The XYZ coordinate format.
#include "formats/files.h"

#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"

#include <QString>

#include <sstream>

namespace tf = textfile;

bool Finfo::write_xyz(const std::string& path)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    std::ostringstream out;
    out << tf::integer(static_cast<long>(num.atoms.size()), 10) << '\n';
    out << atom->get_struct_title() << '\n';
    for (int i : num.atoms) {
        out << tf::pad_left(get_element_name(atom->get_atomnum(i)), 5)
            << tf::fixed(atom->get_x(i), 10, 3) << tf::fixed(atom->get_y(i), 10, 3)
            << tf::fixed(atom->get_z(i), 10, 3) << '\n';
    }
    return save_text(path, out.str());
}

bool Finfo::read_xyz_body(const std::string& path, int n)
{
    const int offset = atom->get_natom();
    if (n < 1)
        n = 1;
    records::Start at;
    auto in = open_record(path, ftype::XYZ, n, at);
    if (!in) {
        return false;
    }
    records::Problems problems;
    // Pass over the structures before the one asked for, by the same rule
    // that counts them.
    if (n > at.record) {
        const int pass = n - at.record;
        const auto before = records::xyz_records(*in, pass);
        if (static_cast<int>(before.size()) < pass) {
            problems.add(QStringLiteral("the file holds %1 structures, not %2")
                             .arg(static_cast<int>(before.size()) + at.record - 1)
                             .arg(n));
            problems.report(path);
            return false;
        }
        for (int i = 0; i < before.back().count; ++i) {
            std::string skip;
            my_getline(*in, skip);
        }
    }
    std::string line;
    bool found = false;
    while (my_getline(*in, line)) {
        if (!tf::blank(line)) {
            found = true;
            break;
        }
    }
    int count = 0;
    if (!found || !tf::to_int(tf::first_word(line), count) || count <= 0) {
        problems.add(found ? QStringLiteral("\"%1\" is no atom count").arg(QString::fromStdString(tf::trim(line)))
                           : (n > 1 ? QStringLiteral("the file holds fewer than %1 structures").arg(n)
                                    : QStringLiteral("the file holds no structure")));
        problems.report(path);
        return false;
    }
    if (my_getline(*in, line) && !line.empty())
        atom->set_struct_title(line);
    Tokenizer tok;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        if (!my_getline(*in, line)) {
            problems.add(QStringLiteral("the file ends after %1 of %2 atoms").arg(i).arg(count));
            break;
        }
        tok.set(line, " \t\r");
        const std::vector<std::string> w = tok.split();
        double x = 0, y = 0, z = 0;
        if (w.size() < 4 || !tf::to_double(w[1], x) || !tf::to_double(w[2], y) ||
            !tf::to_double(w[3], z)) {
            problems.add(QStringLiteral("atom %1: \"%2\" is no element with coordinates")
                             .arg(i + 1)
                             .arg(QString::fromStdString(tf::trim(line))));
            break;
        }
        std::string symbol = w[0];
        int atnum = 0;
        if (tf::to_int(symbol, atnum))  // some programs write atomic numbers
            symbol = get_element_name(atnum);
        const int before = atom->get_natom();
        if (symbol == "LP" || atom->make_atom(symbol, x, y, z) == before) {
            problems.add(QStringLiteral("atom %1: \"%2\" is no element").arg(i + 1).arg(QString::fromStdString(w[0])));
            break;
        }
        ++made;
    }
    if (made > 0)
        atom->mopaco(offset, atom->get_natom());
    problems.report(path);
    return problems.empty();
}
