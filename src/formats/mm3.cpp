// The fixed-column MM3 input file.
#include "formats/files.h"

#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/atom_k.h"
#include "params/param.h"

#include <QString>

#include <algorithm>
#include <sstream>

namespace tf = textfile;

namespace {

constexpr int kMaxAtoms = 9999;

}  // namespace

double Finfo::ReadMMFloat(const std::string& text, int offset, int end)
{
    double v = 0.0;
    return tf::to_double(tf::trim(ReadPDBChar(text, offset, end)), v) ? v : 0.0;
}

int Finfo::ReadMMInt(const std::string& text, int offset, int end)
{
    int v = 0;
    return tf::to_int(tf::trim(ReadPDBChar(text, offset, end)), v) ? v : 0;
}

bool Finfo::write_mm3(const std::string& path)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    const int n = static_cast<int>(num.atoms.size());
    if (n > kMaxAtoms) {
        tf::write_error(path, QStringLiteral("An MM3 file holds at most %1 atoms; this structure has %2.")
                                  .arg(kMaxAtoms)
                                  .arg(n));
        return false;
    }
    const std::vector<records::Bond> bonds = records::bonds_of(*atom, num, false);
    std::vector<int> attach(static_cast<size_t>(atom->get_natom()), 0);
    for (const auto& b : bonds) {
        ++attach[b.a];
        ++attach[b.b];
    }
    std::vector<records::Bond> connected, attached;
    for (const auto& b : bonds) {
        if (attach[b.a] >= 2 && attach[b.b] >= 2)
            connected.push_back(b);
        else
            attached.push_back(b);
    }
    bool pi = false, piHigh = false;
    for (int i : num.atoms) {
        if (atom->get_flags(i) & 0x1) {
            pi = true;
            if (num.of(i) > 60)
                piHigh = true;
        }
    }
    auto marks = [&](int from, int to) {
        std::string s;
        for (int k = from; k <= to; ++k) {
            const bool t = k <= n && (atom->get_flags(num.atoms[k - 1]) & 0x1);
            s += t ? 'T' : 'F';
        }
        return s;
    };

    std::ostringstream out;
    std::string title = atom->get_struct_title().substr(0, 60);
    title.resize(60, ' ');
    out << title << (pi ? '1' : '0') << tf::right(n, 4) << " 3" << '0' << " 0" << " 0" << "  0"
        << "999\n";
    const int icont = (n > 60 && piHigh) ? 1 : 0;
    if (pi) {
        out << marks(1, 60) << '0' << '1' << " 0" << " 0" << " 0" << " 5" << " 8" << " 0" << " 0"
            << '0' << '0' << '0' << icont << '\n';
        if (icont)
            out << marks(61, 140) << '\n';
    }
    out << '0' << tf::right(static_cast<long>(connected.size()), 4) << "     " << "0.00008"
        << "        " << tf::right(static_cast<long>(attached.size()), 5) << tf::right(0, 5) << tf::right(0, 5)
        << tf::right(0, 5) << tf::right(0, 5) << tf::right(0, 5) << tf::right(0, 5) << tf::right(1, 5) << tf::right(1, 10)
        << tf::right(0, 5) << '\n';
    for (const auto& b : connected)
        out << tf::right(num.of(b.a), 5) << tf::right(num.of(b.b), 5) << '\n';
    for (size_t k = 0; k < attached.size(); k += 8) {
        for (size_t p = k; p < attached.size() && p < k + 8; ++p)
            out << tf::right(num.of(attached[p].a), 5) << tf::right(num.of(attached[p].b), 5);
        out << '\n';
    }
    // An MM3 file gives each atom's element by its MM3 type alone.
    for (int i : num.atoms)
        if (!records::type_keeps_element(params, 3, atom->get_mm3_type(i), atom->get_atomnum(i))) {
            textfile::write_error(path, QStringLiteral("Atom %1 (%2) has no MM3 type, so it cannot be "
                                                       "saved in an MM3 file; nothing is saved.")
                                            .arg(num.of(i))
                                            .arg(QString::fromStdString(get_element_name(atom->get_atomnum(i)))));
            return false;
        }
    for (int i : num.atoms) {
        std::string xyz;
        if (!records::column_xyz(*atom, i, 10, 5, "MM3", path, num.of(i), xyz))
            return false;
        out << xyz << tf::right(atom->get_mm3_type(i), 5) << '\n';
    }
    return save_text(path, out.str());
}

bool Finfo::read_mm3_body(const std::string& path, int /*isel*/)
{
    const int base = atom->get_natom();
    auto in = open_input(path);
    if (!in) {
        return false;
    }
    records::Problems problems;
    auto fail = [&](const QString& t) { return problems.fail(path, t); };
    records::Lines lines(*in);
    std::string line;
    auto next = [&]() { return lines.next(line); };
    if (!next())
        return fail(QStringLiteral("the file is empty"));
    int method = 0, natoms = 0;
    if (line.size() > 70) {
        method = ReadMMInt(line, 60, 1);
        natoms = ReadMMInt(line, 61, 4);
    }
    if (natoms < 1) {
        return fail(records::at_line(1, QStringLiteral("the title line gives no number of atoms")));
    }
    std::vector<int> piAtoms;
    if (method == 1) {
        if (!next())
            return fail(QStringLiteral("the file ends before the pi-atom line"));
        for (int k = 0; k < 60 && k < static_cast<int>(line.size()); ++k)
            if (line[k] == 'T' || line[k] == 't')
                piAtoms.push_back(k + 1);
        if (ReadMMInt(line, 79, 1) == 1) {
            if (!next())
                return fail(QStringLiteral("the file ends before the second pi-atom line"));
            for (int k = 0; k < 80 && k < static_cast<int>(line.size()); ++k)
                if (line[k] == 'T' || line[k] == 't')
                    piAtoms.push_back(61 + k);
        }
    }
    if (!next())
        return fail(QStringLiteral("the file ends before the connectivity line"));
    const int nconn = ReadMMInt(line, 1, 4);
    const int nattach = ReadMMInt(line, 26, 5);
    if (nconn < 0 || nattach < 0)
        return fail(records::at_line(lines.number(), QStringLiteral("negative counts of connections")));
    std::vector<std::pair<int, int>> bonds;
    std::vector<int> bondLines;
    Tokenizer tok;
    for (int c = 0; c < nconn; ++c) {
        if (!next())
            return fail(QStringLiteral("the file ends inside the connected-atom lines"));
        tok.set(line, " \t\r");
        const std::vector<std::string> w = tok.split();
        int prev = 0;
        for (size_t k = 0; k < w.size() && k < 16; ++k) {
            int v = 0;
            if (!tf::to_int(w[k], v))
                return fail(records::at_line(lines.number(), QStringLiteral("a connected atom that is no number")));
            if (v == 0)
                break;
            if (prev)
                bonds.emplace_back(prev, v), bondLines.push_back(lines.number());
            prev = v;
        }
    }
    const int attachLines = (nattach + 7) / 8;
    int pairs = 0;
    for (int l = 0; l < attachLines; ++l) {
        if (!next())
            return fail(QStringLiteral("the file ends inside the attached-atom lines"));
        tok.set(line, " \t\r");
        const std::vector<std::string> w = tok.split();
        for (size_t k = 0; k + 1 < w.size() && k < 16 && pairs < nattach; k += 2, ++pairs) {
            int a = 0, b = 0;
            if (!tf::to_int(w[k], a) || !tf::to_int(w[k + 1], b))
                return fail(records::at_line(lines.number(), QStringLiteral("an attached atom that is no number")));
            bonds.emplace_back(a, b);
            bondLines.push_back(lines.number());
        }
    }
    int made = 0;
    for (int i = 0; i < natoms; ++i) {
        if (!next()) {
            problems.add(QStringLiteral("the file ends after %1 of %2 atoms").arg(i).arg(natoms));
            break;
        }
        std::replace(line.begin(), line.end(), '(', ' ');
        std::replace(line.begin(), line.end(), ')', ' ');
        double x = 0, y = 0, z = 0;
        int type = 0;
        if (!tf::to_double(tf::trim(ReadPDBChar(line, 0, 10)), x) ||
            !tf::to_double(tf::trim(ReadPDBChar(line, 10, 10)), y) ||
            !tf::to_double(tf::trim(ReadPDBChar(line, 20, 10)), z) ||
            !tf::to_int(tf::trim(ReadPDBChar(line, 30, 5)), type)) {
            problems.add(records::at_line(lines.number(), QStringLiteral("an atom line whose coordinates or type are no numbers")));
            break;
        }
        const std::string symbol =
            (params && params->atom_k) ? params->atom_k->get_typename(type, 3) : std::string();
        const int before = atom->get_natom();
        if (symbol.empty() || atom->make_typed_atom(type, 3, x, y, z, symbol) == before) {
            problems.add(records::at_line(lines.number(), QStringLiteral("MM3 type %1 is not in the MM3 atom types").arg(type)));
            break;
        }
        ++made;
    }
    for (size_t k = 0; k < bonds.size(); ++k) {
        const auto [a, b] = bonds[k];
        if (a < 1 || b < 1 || a > made || b > made || a == b) {
            if (made == natoms)
                problems.add(records::at_line(bondLines[k], QStringLiteral("a bond to atom %1, which the file does not hold")
                                                                .arg(a < 1 || a > made ? a : b)));
            continue;
        }
        if (atom->bond_order(base + a - 1, base + b - 1) == 0 &&
            !records::file_bond(*atom, base, base + a - 1, base + b - 1, 1, bondLines[k], problems))
            break;
    }
    for (int k : piAtoms)
        if (k <= made)
            atom->set_flags(base + k - 1, 0x1);
    // The file's connections are the bonds; only a file that gives none is
    // bonded from its coordinates, and then only its own atoms.
    if (made > 0 && bonds.empty() && problems.empty())
        atom->mopaco(base, atom->get_natom());
    problems.report(path);
    return problems.empty();
}
