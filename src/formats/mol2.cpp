// The Tripos Mol2 format.
#include "formats/files.h"

#include "formats/kekule.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"

#include <QString>

#include <iostream>
#include <sstream>

namespace tf = textfile;

namespace {

// SYBYL atom type of each MMFF94 type 1 to 70 (entry k for type k).
const char* const sybname[71] = {
    "",      "C.3",   "C.2",   "C.2",   "C.1",   "H",     "O.3",   "O.2",   "N.3",   "N.2",
    "N.am",  "F",     "Cl",    "Br",    "I",     "S.2",   "S.1",   "S.O",   "S.O2",  "Si",
    "C.3",   "H",     "C.3",   "H",     "H",     "P.3",   "P.3",   "H",     "H",     "H",
    "C.3",   "H",     "O.co2", "H",     "N.4",   "O.co2", "H",     "C.ar",  "N.ar",  "N.ar",
    "N.2",   "C.2",   "N.1",   "N.am",  "S.2",   "N.pl3", "N.2",   "O.2",   "N.2",   "O.3",
    "H",     "O.2",   "N.pl3", "N.pl3", "N.pl3", "N.pl3", "N.pl3", "C.2",   "N.pl3", "O.2",
    "C.1",   "N.2",   "X",     "C.ar",  "C.ar",  "N.ar",  "N.ar",  "N.pl3", "N.4",   "N.pl3",
    "O.3"};

std::string right(const std::string& s, int width)
{
    return static_cast<int>(s.size()) < width
               ? std::string(static_cast<size_t>(width) - s.size(), ' ') + s
               : " " + s;
}

bool is_molecule_line(const std::string& line)
{
    return line.find("@<TRIPOS>MOLECULE") != std::string::npos;
}

}  // namespace

bool Finfo::write_mol2(const std::string& path)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    // Covalent bonds from their higher-numbered atom, in slot order.
    struct Line {
        int i, j, order;
    };
    std::vector<Line> bonds;
    for (int i : num.atoms)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            const int o = atom->get_bo(i, s);
            if (j >= 0 && j < i && num.of(j) && o != 9)
                bonds.push_back({i, j, o});
        }
    std::ostringstream out;
    out << "@<TRIPOS>MOLECULE \n" << atom->get_struct_title() << '\n';
    out << num.atoms.size() << "   " << bonds.size() << " 0 0 0 \n";
    out << "SMALL\nUSER_CHARGES\n\n@<TRIPOS>ATOM \n";
    for (int i : num.atoms) {
        const std::string sym = get_element_name(atom->get_atomnum(i));
        const int m = atom->get_mmff_type(i);
        std::string t = (m >= 1 && m <= 70) ? sybname[m] : sym;
        t.resize(std::max<size_t>(t.size(), 5), ' ');
        out << right(std::to_string(num.of(i)), 6) << right(sym, 3)
            << tf::fixed(atom->get_x(i), 10, 4) << tf::fixed(atom->get_y(i), 10, 4)
            << tf::fixed(atom->get_z(i), 10, 4) << "   " << t << "   1  LIG  "
            << tf::fixed(atom->get_charge(i), 7, 3) << '\n';
    }
    out << "@<TRIPOS>BOND\n";
    int k = 0;
    for (const Line& b : bonds)
        out << tf::integer(++k, 6) << tf::integer(num.of(b.i), 6) << tf::integer(num.of(b.j), 6)
            << tf::integer(b.order, 6) << '\n';
    return save_text(path, out.str());
}

bool Finfo::read_mol2_body(const std::string& path, int isel_struct)
{
    const int base = atom->get_natom();
    const int want = std::max(1, isel_struct);
    records::Start at;
    auto in = open_record(path, ftype::MOL2, want, at);
    if (!in) {
        return false;
    }
    records::Problems problems;
    std::string line;
    int lineNo = at.line, seen = at.record - 1;
    while (my_getline(*in, line)) {
        ++lineNo;
        if (is_molecule_line(line) && ++seen == want)
            break;
    }
    if (seen < want) {
        problems.add(seen == 0 ? QStringLiteral("the file holds no @<TRIPOS>MOLECULE record")
                               : QStringLiteral("the file holds %1 molecules, not %2").arg(seen).arg(want));
        problems.report(path);
        return false;
    }
    std::string name, countsLine;
    my_getline(*in, name);
    my_getline(*in, countsLine);
    lineNo += 2;
    Tokenizer tok;
    tok.set(countsLine, " \t\r");
    const std::vector<std::string> cw = tok.split();
    int natoms = 0, nbonds = 0;
    if (cw.empty() || !tf::to_int(cw[0], natoms) || natoms < 1 ||
        (cw.size() > 1 && !tf::to_int(cw[1], nbonds)) || nbonds < 0) {
        problems.add(records::at_line(lineNo, QStringLiteral("a counts line without atom and bond counts")));
        problems.report(path);
        return false;
    }
    name = tf::trim(name);
    if (!name.empty() && base == 0)
        atom->set_struct_title(name);

    int made = 0;
    bool stopped = false;
    struct Bond {
        int a, b, order, line;
        bool aromatic;
    };
    std::vector<Bond> bonds;
    while (my_getline(*in, line)) {
        ++lineNo;
        if (is_molecule_line(line))
            break;
        if (line.find("<TRIPOS>ATOM") != std::string::npos) {
            for (int i = 0; i < natoms; ++i) {
                if (!my_getline(*in, line)) {
                    problems.add(QStringLiteral("the file ends after %1 of %2 atoms").arg(i).arg(natoms));
                    break;
                }
                ++lineNo;
                if (stopped)
                    continue;
                tok.set(line, " \t\r");
                const std::vector<std::string> w = tok.split();
                double x = 0, y = 0, z = 0;
                if (w.size() < 6 || !tf::to_double(w[2], x) || !tf::to_double(w[3], y) ||
                    !tf::to_double(w[4], z)) {
                    problems.add(records::at_line(lineNo, QStringLiteral("an atom line without coordinates")));
                    stopped = true;
                    continue;
                }
                const std::string element = w[5].substr(0, w[5].find('.'));
                const int before = atom->get_natom();
                if (atom->make_atom(element, x, y, z) == before) {
                    std::cout << " read syb = error with make_atom " << i + 1 << " "
                              << atom->get_natom() << std::endl;
                    problems.add(records::at_line(lineNo, QStringLiteral("\"%1\" is no element type")
                                                              .arg(QString::fromStdString(w[5]))));
                    stopped = true;
                    continue;
                }
                ++made;
            }
        } else if (line.find("<TRIPOS>BOND") != std::string::npos) {
            for (int i = 0; i < nbonds; ++i) {
                if (!my_getline(*in, line)) {
                    problems.add(QStringLiteral("the file ends after %1 of %2 bonds").arg(i).arg(nbonds));
                    break;
                }
                ++lineNo;
                tok.set(line, " \t\r");
                const std::vector<std::string> w = tok.split();
                int a = 0, b = 0;
                if (w.size() < 4 || !tf::to_int(w[1], a) || !tf::to_int(w[2], b)) {
                    problems.add(records::at_line(lineNo, QStringLiteral("a bond line that is no bond")));
                    continue;
                }
                const std::string& t = w[3];
                int order = 0;
                bool aromatic = false;
                if (t == "am" || t == "AM") {
                    order = 1;
                } else if (t == "ar" || t == "AR") {
                    order = 1;
                    aromatic = true;
                } else if (t == "un" || t == "UN" || t == "du" || t == "DU") {
                    order = 1;  // unknown or dummy: a plain bond
                } else if (t == "nc" || t == "NC") {
                    continue;  // "not connected"
                } else if (!tf::to_int(t, order) || order < 1 || order > 3) {
                    problems.add(records::at_line(lineNo, QStringLiteral("a bond of type \"%1\"")
                                                              .arg(QString::fromStdString(t))));
                    continue;
                }
                bonds.push_back({a, b, order, lineNo, aromatic});
            }
        }
    }
    std::vector<kekule::AromaticBond> aromatic;
    for (const Bond& b : bonds) {
        if (b.a < 1 || b.a > made || b.b < 1 || b.b > made || b.a == b.b) {
            problems.add(records::at_line(b.line, QStringLiteral("a bond to an atom the molecule does not hold")));
            continue;
        }
        const int i = base + b.a - 1, j = base + b.b - 1;
        if (atom->bond_order(i, j) != 0) {
            records::file_bond(*atom, base, i, j, b.order, b.line, problems);  // told once
            continue;
        }
        if (!records::file_bond(*atom, base, i, j, b.order, b.line, problems))
            break;
        if (b.aromatic)
            aromatic.push_back({i, j});
    }
    if (!aromatic.empty() && !kekule::assign(*atom, aromatic, {}))
        std::cout << "read_mol2: no Kekule structure for every aromatic ring system" << std::endl;
    if (made == 0 && problems.empty())
        problems.add(QStringLiteral("the molecule holds no atoms"));
    problems.report(path);
    return problems.empty();
}
