// The Tripos Mol2 format.
#include "formats/files.h"

#include "formats/kekule.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/coordbonds.h"
#include "model/elements.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <sstream>
#include <tuple>

namespace tf = textfile;

namespace {

// The SYBYL atom type of a written atom, from its element, bonds, aromatic
// mark and formal charge (lone pairs and holes are not written).
class SybylTypes {
public:
    SybylTypes(const Atom& atom, const records::Numbering& num) : a(atom), n(num) {}

    std::string of(int i) const
    {
        const int e = z(i);
        switch (e) {
        case 1: return "H";
        case 6: return carbon(i);
        case 7: return nitrogen(i);
        case 8: return oxygen(i);
        case 15: return "P.3";
        case 16: return sulfur(i);
        default: break;
        }
        const std::string sym = get_element_name(e);
        return sym.empty() ? std::string("Du") : sym;
    }

    // A C(=O)-N or C(=S)-N bond of an amide.
    bool amide_bond(int c, int nn) const
    {
        if (z(c) == 7)
            std::swap(c, nn);
        return z(c) == 6 && z(nn) == 7 && order(c, nn) == 1 && !aromatic(c) && !aromatic(nn) &&
               carbonyl(c);
    }

private:
    const Atom& a;
    const records::Numbering& n;

    int z(int i) const { return a.get_atomnum(i); }
    bool aromatic(int i) const { return (a.get_flags(i) & atomflag::AROMATIC) != 0; }
    // The written neighbours of i (covalent bonds only) with their orders.
    std::vector<std::pair<int, int>> bonded(int i) const
    {
        std::vector<std::pair<int, int>> out;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(i, s);
            const int o = a.get_bo(i, s);
            if (j >= 0 && o != 9 && n.of(j))
                out.emplace_back(j, o);
        }
        return out;
    }
    int order(int i, int j) const
    {
        for (const auto& [k, o] : bonded(i))
            if (k == j)
                return o;
        return 0;
    }
    int count_order(int i, int o) const
    {
        int c = 0;
        for (const auto& b : bonded(i))
            c += b.second == o ? 1 : 0;
        return c;
    }
    bool terminal(int j) const { return bonded(j).size() == 1; }
    // Terminal oxygens on atom i.
    int terminal_oxygens(int i) const
    {
        int c = 0;
        for (const auto& b : bonded(i))
            c += z(b.first) == 8 && terminal(b.first) ? 1 : 0;
        return c;
    }
    bool carbonyl(int c) const
    {
        for (const auto& [j, o] : bonded(c))
            if (o == 2 && (z(j) == 8 || z(j) == 16))
                return true;
        return false;
    }
    // A double bond, triple bond or aromatic mark on atom i.
    bool unsaturated(int i) const
    {
        if (aromatic(i))
            return true;
        for (const auto& b : bonded(i))
            if (b.second >= 2)
                return true;
        return false;
    }

    std::string carbon(int i) const
    {
        if (aromatic(i))
            return "C.ar";
        const auto nb = bonded(i);
        if (count_order(i, 3) > 0 || count_order(i, 2) >= 2)
            return "C.1";
        if (count_order(i, 2) == 0)
            return "C.3";
        // The centre of an amidinium or guanidinium ion: three planar
        // neighbours, two of them nitrogens sharing the positive charge.
        int nitrogens = 0;
        bool cation = false;
        for (const auto& [j, o] : nb)
            if (z(j) == 7 && !aromatic(j)) {
                ++nitrogens;
                cation = cation || (o == 2 && a.get_formal_charge(j) > 0);
            }
        if (nb.size() == 3 && nitrogens >= 2 && cation)
            return "C.cat";
        return "C.2";
    }

    std::string nitrogen(int i) const
    {
        const auto nb = bonded(i);
        if (aromatic(i))
            return "N.ar";
        if (count_order(i, 3) > 0 || (nb.size() <= 2 && count_order(i, 2) >= 2))
            return "N.1";
        if (nb.size() == 4)
            return "N.4";
        const int doubles = count_order(i, 2);
        if (doubles > 0)
            return nb.size() >= 3 ? "N.pl3" : "N.2";
        if (a.get_flags(i) & atomflag::BACKBONE_N)
            return "N.am";
        for (const auto& b : nb)
            if (amide_bond(b.first, i))
                return "N.am";
        if (nb.size() == 3)
            for (const auto& b : nb)
                if (z(b.first) != 1 && unsaturated(b.first))
                    return "N.pl3";
        return "N.3";
    }

    std::string oxygen(int i) const
    {
        const auto nb = bonded(i);
        if (nb.size() == 1) {
            const int c = nb[0].first;
            // Carboxylate and phosphate oxygens share the charge of their
            // group; so do the three of a sulfonate.
            const int t = terminal_oxygens(c);
            const bool group = (z(c) == 6 && t == 2) || (z(c) == 15 && t >= 2) ||
                               (z(c) == 16 && t >= 3 && bonded(c).size() == 4);
            const bool charged = [&] {
                for (const auto& b : bonded(c))
                    if (z(b.first) == 8 && terminal(b.first) && a.get_formal_charge(b.first) < 0)
                        return true;
                return false;
            }();
            if (group && charged)
                return "O.co2";
            if (nb[0].second == 2)
                return "O.2";
        }
        return "O.3";
    }

    std::string sulfur(int i) const
    {
        const auto nb = bonded(i);
        const int t = terminal_oxygens(i);
        if (nb.size() >= 3 && t >= 2)
            return "S.O2";
        if (nb.size() >= 3 && t == 1)
            return "S.O";
        if (count_order(i, 2) > 0 && nb.size() == 1)
            return "S.2";
        return "S.3";
    }
};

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
            if (j >= 0 && j < i && num.of(j))
                bonds.push_back({i, j, o});
        }
    // Residues as the store has them: a residue is the atoms of one residue
    // name and number in one covalently bonded piece, wherever they stand in
    // the atom order (hydrogens listed after every heavy atom among them),
    // so that the same number in two chains, or two waters of one number,
    // make two residues. A residue's id is its number when no two residues
    // share one, else its place in the order met; atoms of no residue are
    // all in one more, "LIG" (id 1 when there are no others).
    std::vector<int> substId(static_cast<size_t>(atom->get_natom()), 1);
    std::vector<std::string> substName(static_cast<size_t>(atom->get_natom()), "LIG");
    {
        std::vector<int> runOf(static_cast<size_t>(atom->get_natom()), -1);
        std::vector<int> runNumber;
        // The covalently bonded pieces (bonds to metals left out).
        std::vector<int> piece(static_cast<size_t>(atom->get_natom()));
        for (size_t i = 0; i < piece.size(); ++i)
            piece[i] = static_cast<int>(i);
        auto root = [&piece](int i) {
            while (piece[i] != i)
                i = piece[i] = piece[piece[i]];
            return i;
        };
        for (const Line& b : bonds)
            if (b.order != 9 && atom->get_tkf_type(b.i) < 300 && atom->get_tkf_type(b.j) < 300)
                piece[root(b.i)] = root(b.j);
        std::map<std::tuple<std::string, int, int>, int> runs;  // name, number, piece: run
        for (int i : num.atoms) {
            const std::string res = atom->get_residue_name(i);
            if (res.empty())
                continue;
            const int seq = atom->get_residue_number(i);
            const auto run = runs.emplace(std::make_tuple(res, seq, root(i)), static_cast<int>(runNumber.size()));
            if (run.second)
                runNumber.push_back(seq);
            runOf[i] = run.first->second;
        }
        std::vector<int> sorted = runNumber;
        std::sort(sorted.begin(), sorted.end());
        const bool ownNumbers = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() &&
                                (sorted.empty() || sorted.front() > 0);
        int last = 0;
        for (size_t r = 0; r < runNumber.size(); ++r)
            last = std::max(last, ownNumbers ? runNumber[r] : static_cast<int>(r) + 1);
        for (int i : num.atoms) {
            if (runOf[i] < 0) {
                substId[i] = last + 1;
                continue;
            }
            substId[i] = ownNumbers ? runNumber[runOf[i]] : runOf[i] + 1;
            substName[i] = atom->get_residue_name(i) + std::to_string(atom->get_residue_number(i));
        }
    }
    // A bond to a metal goes out with its order when it takes a valence
    // the ligand atom has (the carbon of C[Mg]Br, a chloride, a thiolate
    // sulfur): readers then see the molecule of the store. One the ligand has
    // no valence for (a histidine nitrogen's fourth bond, a phosphine's) is a
    // dummy bond, read back as a coordinate bond.
    auto counts_at_ligand = [&](int i, int j) {
        const bool mi = atom->get_tkf_type(i) >= 300, mj = atom->get_tkf_type(j) >= 300;
        if (!mi && !mj)
            return true;
        if (mi && mj)
            return false;
        const int l = mi ? j : i;
        const int zl = atom->get_atomnum(l), q = atom->get_formal_charge(l);
        int usual = kekule::usual_valence(zl, q);
        if (zl == 1 || zl == 9 || zl == 17 || zl == 35 || zl == 53)
            usual = q == 0 ? 1 : 0;
        else if (zl == 14 || zl == 32)
            usual = 4;
        int used = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom->get_iat(l, s) >= 0 && atom->get_bo(l, s) != 9 && !records::is_lone_pair(*atom, atom->get_iat(l, s)))
                used += atom->get_bo(l, s);
        return usual > 0 && used <= usual;
    };
    const SybylTypes sybyl(*atom, num);
    std::ostringstream out;
    out << "@<TRIPOS>MOLECULE \n" << atom->get_struct_title() << '\n';
    out << num.atoms.size() << "   " << bonds.size() << " 0 0 0 \n";
    out << "SMALL\nUSER_CHARGES\n\n@<TRIPOS>ATOM \n";
    std::vector<int> charged;
    for (int i : num.atoms) {
        const std::string sym = get_element_name(atom->get_atomnum(i));
        std::string t = sybyl.of(i);
        t.resize(std::max<size_t>(t.size(), 5), ' ');
        out << right(std::to_string(num.of(i)), 6) << right(sym, 3)
            << tf::fixed(atom->get_x(i), 10, 4) << tf::fixed(atom->get_y(i), 10, 4)
            << tf::fixed(atom->get_z(i), 10, 4) << "   " << t << right(std::to_string(substId[i]), 4)
            << "  " << substName[i] << "  " << tf::fixed(atom->get_charge(i), 7, 3) << '\n';
        if (atom->get_formal_charge(i) != 0)
            charged.push_back(i);
    }
    // Formal charges as UNITY atom attributes, between the atoms and the
    // bonds, where readers look for them.
    if (!charged.empty()) {
        out << "@<TRIPOS>UNITY_ATOM_ATTR\n";
        for (int i : charged)
            out << num.of(i) << " 1\ncharge " << atom->get_formal_charge(i) << '\n';
    }
    out << "@<TRIPOS>BOND\n";
    int k = 0;
    for (const Line& b : bonds) {
        out << tf::integer(++k, 6) << tf::integer(num.of(b.i), 6) << tf::integer(num.of(b.j), 6);
        if (b.order == 9 || !counts_at_ligand(b.i, b.j))
            out << "    du\n";  // a coordinate bond: no valence of its own
        else if (b.order == 1 && sybyl.amide_bond(b.i, b.j))
            out << "    am\n";
        else
            out << tf::integer(b.order, 6) << '\n';
    }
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

    int made = 0, atomSections = 0;
    bool stopped = false;
    struct Bond {
        int a, b, order, line;
        bool aromatic, dummy;
    };
    std::vector<Bond> bonds;
    while (my_getline(*in, line)) {
        ++lineNo;
        if (is_molecule_line(line))
            break;
        if (line.find("<TRIPOS>ATOM") != std::string::npos) {
            if (atomSections++ > 0) {
                // The counts line gives the atoms of one section only.
                problems.add(records::at_line(lineNo, QStringLiteral("a second atom section in one molecule")));
                break;
            }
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
                    problems.add(records::at_line(lineNo, QStringLiteral("\"%1\" is no element type")
                                                              .arg(QString::fromStdString(w[5]))));
                    stopped = true;
                    continue;
                }
                ++made;
                // The residue: a name ending in its number ("ALA12"); the
                // writer's "LIG" for atoms of none.
                if (w.size() >= 8 && w[7] != "LIG") {
                    const std::string& sn = w[7];
                    size_t d = sn.size();
                    while (d > 0 && std::isdigit(static_cast<unsigned char>(sn[d - 1])))
                        --d;
                    int seq = 0;
                    if (d == 0 || d == sn.size() || !tf::to_int(sn.substr(d), seq)) {
                        d = sn.size();
                        tf::to_int(w[6], seq);
                    }
                    atom->set_residue(before, sn.substr(0, d), seq);
                }
                if (w[5] == "N.4")
                    atom->set_formal_charge(before, 1);
            }
        } else if (line.find("<TRIPOS>UNITY_ATOM_ATTR") != std::string::npos) {
            // Atom attributes: "atom count" lines, each followed by that many
            // "name value" lines; a formal charge is "charge".
            std::streampos mark = in->tellg();
            while (mark != std::streampos(-1) && my_getline(*in, line)) {
                tok.set(line, " \t\r");
                const std::vector<std::string> w = tok.split();
                int a = 0, count = 0;
                if (w.size() != 2 || !tf::to_int(w[0], a) || !tf::to_int(w[1], count) || count < 0) {
                    in->clear();
                    in->seekg(mark);  // the next section, for the loop
                    break;
                }
                ++lineNo;
                for (int c = 0; c < count && my_getline(*in, line); ++c) {
                    ++lineNo;
                    tok.set(line, " \t\r");
                    const std::vector<std::string> v = tok.split();
                    int q = 0;
                    if (v.size() == 2 && v[0] == "charge" && tf::to_int(v[1], q)) {
                        if (a >= 1 && a <= made)
                            atom->set_formal_charge(base + a - 1, q);
                        else
                            problems.add(records::at_line(lineNo, QStringLiteral("a charge for atom %1, which the molecule does not hold").arg(a)));
                    }
                }
                mark = in->tellg();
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
                bool aromatic = false, dummy = false;
                if (t == "am" || t == "AM") {
                    order = 1;
                } else if (t == "ar" || t == "AR") {
                    order = 1;
                    aromatic = true;
                } else if (t == "un" || t == "UN" || t == "du" || t == "DU") {
                    order = 1;  // unknown or dummy: a plain bond, or one to a metal
                    dummy = t == "du" || t == "DU";
                } else if (t == "nc" || t == "NC") {
                    continue;  // "not connected"
                } else if (!tf::to_int(t, order) || order < 1 || order > 3) {
                    problems.add(records::at_line(lineNo, QStringLiteral("a bond of type \"%1\"")
                                                              .arg(QString::fromStdString(t))));
                    continue;
                }
                bonds.push_back({a, b, order, lineNo, aromatic, dummy});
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
        // A dummy bond to a metal is a coordinate bond.
        const bool coordinate =
            b.dummy && (atom->get_tkf_type(i) >= 300 || atom->get_tkf_type(j) >= 300);
        if (!records::file_bond(*atom, base, i, j, coordinate ? 9 : b.order, b.line, problems))
            break;
        if (coordinate)
            atom->cbonds->make_new_coord_bond(i, j);
        if (b.aromatic)
            aromatic.push_back({i, j});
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
