// The Chemical Markup Language subset: one molecule with an atom array of
// elements and Cartesian coordinates and a bond array with orders.
#include "formats/files.h"

#include "formats/kekule.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/coordbonds.h"
#include "model/elements.h"

#include <QFileInfo>
#include <QString>

#include <sstream>
#include <unordered_map>

namespace tf = textfile;

namespace {

std::string xml_escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Splits a line at blanks, tabs, markup and quotes, and splits attribute
// names written as name = "value" or name='value' into the name= form.
std::vector<std::string> cml_tokens(const std::string& line)
{
    std::string text;
    text.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t' || c == '\r' || c == '\'')
            c = ' ';
        text += c;
    }
    XMLTokenizer tok;
    tok.set(text);
    std::vector<std::string> raw = tok.split();
    std::vector<std::string> out;
    for (size_t i = 0; i < raw.size(); ++i) {
        std::string w = raw[i];
        // "name" "=" value, "name" "=value" and "name=value" all become name= value.
        if (w == "=" && !out.empty()) {
            out.back() += "=";
            continue;
        }
        const size_t eq = w.find('=');
        if (eq != std::string::npos && eq + 1 < w.size()) {
            std::string name = w.substr(0, eq + 1);
            std::string value = w.substr(eq + 1);
            if (eq == 0 && !out.empty()) {
                out.back() += "=";
                out.push_back(value);
            } else {
                out.push_back(name);
                out.push_back(value);
            }
            continue;
        }
        // A trailing "/" of a self-closing element written without a blank.
        if (w.size() > 1 && w.back() == '/') {
            out.push_back(w.substr(0, w.size() - 1));
            out.push_back("/");
            continue;
        }
        out.push_back(w);
    }
    return out;
}

}  // namespace

bool Finfo::write_cml(const std::string& path)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    std::ostringstream out;
    // The declaration opens the file, also when appending starts a new one.
    const QFileInfo existing(tf::qpath(path));
    if (!append || !existing.exists() || existing.size() == 0)
        out << "<?xml version=\"1.0\"?>\n";
    out << "<molecule title=\" " << xml_escape(atom->get_struct_title()) << "\">\n";
    out << "<atomArray>\n";
    for (int i : num.atoms) {
        out << "<atom id=\"" << num.of(i) - 1 << "\" elementType=\""
            << get_element_name(atom->get_atomnum(i)) << "\" x3=\"" << tf::general6(atom->get_x(i))
            << "\" y3=\"" << tf::general6(atom->get_y(i)) << "\" z3=\""
            << tf::general6(atom->get_z(i)) << '"';
        if (const int q = atom->get_formal_charge(i); q != 0)
            out << " formalCharge=\"" << q << '"';
        out << "></atom>\n";
    }
    out << "</atomArray>\n<bondArray>\n";
    // A coordinate bond goes out as a single bond (CML has no order of its
    // own for it); a single bond to a metal reads back as a coordinate bond.
    for (const auto& b : records::bonds_of(*atom, num, true))
        out << "<bond atomRef1=\"" << num.of(b.a) - 1 << "\" atomRef2=\"" << num.of(b.b) - 1
            << "\" order=\"" << (b.order == 9 ? 1 : b.order) << "\"></bond>\n";
    out << "</bondArray>\n</molecule>\n";
    return save_text(path, out.str());
}

bool Finfo::read_cml_body(const std::string& path, int nth)
{
    const int base = atom->get_natom();
    auto in = open_input(path);
    if (!in) {
        return false;
    }
    records::Problems problems;
    auto fail = [&](const QString& t) { return problems.fail(path, t); };
    records::Lines lines(*in);
    // The input is taken an element at a time (from one '<' to the next), so
    // that a file written on one line reads as one written an element a line.
    // The line is read from `pos` on, which moves past each element taken,
    // so a long line costs its length once.
    std::string line, rest;
    std::size_t pos = 0;
    bool haveRest = false;
    auto next = [&]() {
        for (;;) {
            if (!haveRest) {
                if (!lines.next(rest))
                    return false;
                haveRest = true;
                pos = 0;
            }
            const std::size_t from = rest.find('<', pos);
            if (from == std::string::npos) {
                haveRest = false;
                continue;
            }
            const std::size_t to = rest.find('<', from + 1);
            line.assign(rest, from, to == std::string::npos ? std::string::npos : to - from);
            if (to == std::string::npos)
                haveRest = false;
            else
                pos = to;
            return true;
        }
    };
    // The XML declaration is optional: without it the first element is
    // already one of the document's.
    if (!next()) {
        return fail(QStringLiteral("This does not appear to be an XML file"));
    }
    const int want = std::max(1, nth);
    // Find the start of the molecule asked for (the declaration line may
    // hold it too).
    int seen = 0;
    bool found = line.find("<molecule") != std::string::npos && ++seen == want;
    while (!found && next())
        if (line.find("<molecule") != std::string::npos && ++seen == want)
            found = true;
    if (!found)
        return fail(seen == 0 ? QStringLiteral("the file holds no molecule element")
                              : QStringLiteral("the file holds %1 molecules, not %2").arg(seen).arg(want));

    std::unordered_map<std::string, int> ids;  // atom id -> offset from base
    int made = 0;
    bool inAtoms = false, inBonds = false, done = false;
    struct Bond {
        std::string a, b;
        int order, line;
        bool aromatic;
    };
    std::vector<Bond> bonds;

    auto atom_element = [&](const std::vector<std::string>& w) {
        std::string id, symbol;
        int charge = 0;
        double xyz[3] = {0, 0, 0};
        bool haveXyz[3] = {false, false, false};
        for (size_t k = 0; k < w.size(); ++k) {
            const std::string& t = w[k];
            const bool hasNext = k + 1 < w.size();
            if (t == "id=" && hasNext)
                id = w[++k];
            else if (t == "elementType=" && hasNext)
                symbol = w[++k];
            else if (t == "formalCharge=" && hasNext && !tf::to_int(w[++k], charge)) {
                problems.add(records::at_line(lines.number(), QStringLiteral("a formal charge that is no number")));
                return;
            }
            else if ((t == "x3=" || t == "y3=" || t == "z3=") && hasNext) {
                const int c = t[0] - 'x';
                haveXyz[c] = tf::to_double(w[++k], xyz[c]);
            }
        }
        if (!haveXyz[0] || !haveXyz[1] || !haveXyz[2]) {
            problems.add(records::at_line(lines.number(), QStringLiteral("an atom without x3, y3 and z3 coordinates")));
            return;
        }
        const int before = atom->get_natom();
        if (atom->make_atom(symbol, xyz[0], xyz[1], xyz[2]) == before) {
            problems.add(records::at_line(lines.number(), QStringLiteral("\"%1\" is no element")
                                                      .arg(QString::fromStdString(symbol))));
            return;
        }
        atom->set_formal_charge(before, charge);
        // Only atoms that exist get their id, so bonds land on the right atoms.
        if (!id.empty())
            ids[id] = made;
        ++made;
    };
    auto bond_element = [&](const std::vector<std::string>& w) {
        Bond b{std::string(), std::string(), 0, lines.number(), false};
        bool haveA = false, haveB = false;
        for (size_t k = 0; k < w.size(); ++k) {
            const std::string& t = w[k];
            if (t == "atomRefs2=" && k + 2 < w.size()) {
                b.a = w[++k];
                b.b = w[++k];
                haveA = haveB = true;
            } else if (t == "atomRef1=" && k + 1 < w.size()) {
                b.a = w[++k];
                haveA = true;
            } else if (t == "atomRef2=" && k + 1 < w.size()) {
                b.b = w[++k];
                haveB = true;
            } else if (t == "atomRef=" && k + 1 < w.size()) {
                if (!haveA) {
                    b.a = w[++k];
                    haveA = true;
                } else {
                    b.b = w[++k];
                    haveB = true;
                }
            } else if (t == "order=" && k + 1 < w.size()) {
                const std::string& o = w[++k];
                if (o == "S")
                    b.order = 1;
                else if (o == "A") {
                    b.order = 1;
                    b.aromatic = true;
                }
                else if (o == "D")
                    b.order = 2;
                else if (o == "T")
                    b.order = 3;
                else if (!tf::to_int(o, b.order))
                    b.order = 0;
            }
        }
        if (!haveA || !haveB) {
            problems.add(records::at_line(lines.number(), QStringLiteral("a bond without its two atoms")));
            return;
        }
        bonds.push_back(b);
    };

    while (!done && next()) {
        if (line.find("/molecule") != std::string::npos && !inAtoms && !inBonds) {
            done = true;
            break;
        }
        if (line.find("<atomArray") != std::string::npos) {
            inAtoms = true;
            ids.clear();
        }
        if (line.find("<bondArray") != std::string::npos)
            inBonds = true;
        if (inAtoms && line.find("<atom ") != std::string::npos)
            atom_element(cml_tokens(line));
        if (inBonds && line.find("<bond ") != std::string::npos)
            bond_element(cml_tokens(line));
        if (line.find("</atomArray>") != std::string::npos)
            inAtoms = false;
        if (line.find("</bondArray>") != std::string::npos) {
            inBonds = false;
            done = true;
        }
        if (line.find("/molecule") != std::string::npos)
            done = true;
    }
    if (!done)
        problems.add(QStringLiteral("the file ends inside the molecule (after line %1)")
                         .arg(lines.number()));
    std::vector<kekule::AromaticBond> aromatic;
    for (const Bond& b : bonds) {
        auto i = ids.find(b.a), j = ids.find(b.b);
        if (i == ids.end() || j == ids.end() || i->second == j->second) {
            problems.add(records::at_line(b.line, QStringLiteral("a bond to an atom the atom array does not hold")));
            continue;
        }
        if (b.order < 1 || b.order > 3) {
            problems.add(records::at_line(b.line, QStringLiteral("a bond of order %1").arg(b.order)));
            continue;
        }
        if (atom->bond_order(base + i->second, base + j->second) != 0) {
            records::file_bond(*atom, base, base + i->second, base + j->second, b.order, b.line,
                               problems);  // told once
            continue;
        }
        const int ia = base + i->second, ib = base + j->second;
        const bool coordinate =
            b.order == 1 && (atom->get_tkf_type(ia) >= 300 || atom->get_tkf_type(ib) >= 300);
        if (!records::file_bond(*atom, base, ia, ib, coordinate ? 9 : b.order, b.line, problems))
            break;
        if (coordinate)
            atom->cbonds->make_new_coord_bond(ia, ib);
        if (b.aromatic)
            aromatic.push_back({base + i->second, base + j->second});
    }
    std::vector<int> formal(static_cast<size_t>(atom->get_natom()), 0);
    for (int i = base; i < atom->get_natom(); ++i)
        formal[i] = atom->get_formal_charge(i);
    if (!aromatic.empty() && !kekule::assign(*atom, aromatic, formal))
        problems.note(QStringLiteral("No Kekule structure fits every aromatic ring system: "
                                     "their double bonds are placed as far as one pass finds."));
    if (made == 0 && problems.empty())
        problems.add(QStringLiteral("the molecule holds no atoms"));
    problems.report(path);
    return problems.empty();
}
