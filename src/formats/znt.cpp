// The native structure format, the backup copy built on it, the re-reading
// of drive and scan points, and the line reader of the hub's scanners.
#include "formats/files.h"

#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/coordbonds.h"
#include "model/elements.h"
#include "model/fix.h"
#include "params/atom_k.h"
#include "perception/atomType.h"
#include "params/field.h"
#include "params/param.h"
#include "perception/atomType.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

namespace tf = textfile;

namespace {

int type_in_field(const Atom& a, int i, int field)
{
    switch (field) {
    case 1: return a.get_tkf_type(i);
    case 3: return a.get_mm3_type(i);
    case 7: return a.get_mmff_type(i);
    case 8: return a.get_oplsua_type(i);
    case 9: return a.get_opls_type(i);
    default: return 0;
    }
}

// The spin code of a metal from its mode bits 0x40 and 0x80; -1 for none.
int spin_code(int flags)
{
    const bool a = flags & 0x40, b = flags & 0x80;
    if (a && b)
        return 2;
    if (a)
        return 0;
    if (b)
        return 1;
    return -1;
}

}  // namespace

std::istream& Finfo::my_getline(std::istream& in, std::string& line)
{
    return textfile::getline(in, line);
}

bool Finfo::write_znt(const std::string& path)
{
    const int field = ffield ? ffield->get_type() : 1;
    const records::Numbering num = records::number_atoms(*atom, true);
    std::ostringstream out;
    out << "{ZNT " << atom->get_struct_title() << '\n';
    out << "NA " << num.atoms.size() << '\n';
    out << "ATOMTYPES " << field << '\n';
    for (int i : num.atoms) {
        out << "AT " << num.of(i) << ' ';
        const bool lonePair = records::is_lone_pair(*atom, i);
        int t = type_in_field(*atom, i, field);
        // A type that reads back as another element (or as none) is not
        // written: the element goes out instead and is typed when read.
        if (t != 0 && !lonePair && params && params->atom_k &&
            params->atom_k->get_typename(t, field) != get_element_name(atom->get_atomnum(i)))
            t = 0;
        if (lonePair && field != 1)
            out << "LP";  // a lone pair has a type under TKF only
        else if (t != 0)
            out << t;
        else if (lonePair)
            out << "LP";
        else
            out << get_element_name(atom->get_atomnum(i));
        out << ' ' << tf::fixed(atom->get_x(i), 10, 4) << tf::fixed(atom->get_y(i), 10, 4)
            << tf::fixed(atom->get_z(i), 10, 4) << " B";
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = num.of(atom->get_iat(i, s));
            if (j > 0)
                out << ' ' << j << ' ' << atom->get_bo(i, s);
        }
        const int fl = atom->get_flags(i);
        if (fl & 0x2)
            out << " H ";
        if (fl & 0x1)
            out << " P ";
        if (atom->get_tkf_type(i) > 300 && (fl & 0x10) && (fl & 0x20)) {
            out << " M 1";
            const int spin = spin_code(fl);
            if (spin >= 0)
                out << ' ' << spin;
            out << " R " << tf::fixed(atom->get_radius(i), 8, 3);
        }
        if (std::abs(atom->get_charge(i)) > 0.001)
            out << " C " << tf::fixed(atom->get_charge(i), 8, 3);
        out << '\n';
    }
    // The formal charges, as file numbers and charges; the line is written
    // even when every atom is neutral, so that a reader tells this file from
    // one written before atoms kept their own formal charge.
    {
        std::vector<int> charged;
        for (int i : num.atoms)
            if (atom->get_formal_charge(i) != 0)
                charged.push_back(i);
        size_t k = 0;
        do {
            out << "FC";
            for (size_t e = std::min(charged.size(), k + 10); k < e; ++k)
                out << ' ' << num.of(charged[k]) << ' ' << atom->get_formal_charge(charged[k]);
            out << '\n';
        } while (k < charged.size());
    }
    if (fixed) {
        // Drive atoms stay 0-based in the file.
        for (const records::DriveTorsion& d : records::written_drives(*fixed, num))
            out << "DD " << d.a << ' ' << d.b << ' ' << d.c << ' ' << d.d << " FROM  " << d.start
                << " TO  " << d.end << " BY " << d.step << '\n';
        if (const int n = fixed->get_ddrive_npts(); n > 0) {
            int a1 = 0, a2 = 0;
            double e = 0.0;
            fixed->get_ddrive_data(n - 1, a1, a2, e);
            out << "ddrive " << tf::integer(n - 1, 4) << tf::integer(a1, 4) << tf::integer(a2, 4)
                << tf::fixed(e, 8, 3) << '\n';
        }
        if (const int n = fixed->get_scan_dist_npts(); n > 0) {
            const SCAN_DIST_DATA p = fixed->get_scan_dist_data(n - 1);
            out << "scandist " << n - 1 << tf::fixed(p.dist1, 8, 3) << tf::fixed(p.dist2, 8, 3)
                << tf::fixed(p.energy, 8, 3) << '\n';
        }
        if (const int n = fixed->get_scan_angle_npts(); n > 0) {
            const SCAN_ANGLE_DATA p = fixed->get_scan_angle_data(n - 1);
            out << "scanangle " << n - 1 << tf::fixed(p.angle1, 8, 3) << tf::fixed(p.energy, 8, 3)
                << '\n';
        }
    }
    if (conformer_note) {
        const ConformerNote found = conformer_note();
        if (found.found > 0)
            out << "conformer " << found.found << tf::fixed(found.energy, 8, 3) << '\n';
    }
    out << "}\n";

    return save_text(path, out.str());
}

bool Finfo::write_backup(const std::string& path)
{
    const bool keep = append;
    append = false;
    const bool ok = write_znt(path);
    append = keep;
    return ok;
}

bool Finfo::read_backup_body(const std::string& path)
{
    const bool ok = read_znt(path, 1);
    atom->typer->set_atomtypes();
    return ok;
}

bool Finfo::read_znt_body(const std::string& path, int n)
{
    const int offset = atom->get_natom();
    int field = 1;
    records::Start at;
    auto in = open_record(path, ftype::ZNT, n, at);
    if (!in) {
        std::cout << "error opening file: " << path << std::endl;
        return false;
    }
    records::Problems problems;
    std::string line;
    int lineNo = at.line;

    // Find the record. The first record may lack its title line.
    bool haveTitle = false;
    std::string titleLine;
    std::string pending;  // a first line that is content, not a title
    bool havePending = false;
    if (n <= 1) {
        if (my_getline(*in, line)) {
            ++lineNo;
            if (textfile::first_word(line) == "{ZNT") {
                haveTitle = true;
                titleLine = line;
            } else {
                pending = line;
                havePending = true;
            }
        }
    } else {
        int seen = at.record - 1;
        while (my_getline(*in, line)) {
            ++lineNo;
            if (textfile::first_word(line) == "{ZNT" && ++seen == n) {
                haveTitle = true;
                titleLine = line;
                break;
            }
        }
        if (!haveTitle) {
            problems.add(QStringLiteral("the file holds %1 structures, not %2").arg(seen).arg(n));
            problems.report(path);
            return false;
        }
    }
    if (haveTitle && offset == 0 && titleLine.size() > 4) {
        std::string t = titleLine.substr(titleLine.find("{ZNT") + 4);
        if (!t.empty() && (t[0] == ' ' || t[0] == '\t'))
            t.erase(0, 1);
        atom->set_struct_title(t);
    }

    struct PendingBond {
        int atom, partner, order, line;
    };
    struct PendingDrive {
        int a, b, c, d, start, end, step, line;
    };
    std::vector<PendingBond> bonds;
    std::vector<PendingDrive> drives;
    std::vector<std::pair<int, int>> typedAtoms;  // atom, type of the file's field
    std::vector<std::pair<int, int>> formalCharges;  // file atom number, charge
    bool formalLine = false;
    int nread = 0;
    bool closed = false, atomsStopped = false;
    Tokenizer tok;

    auto process = [&](const std::string& text) -> bool {  // false: the record ends
        tok.set(text);
        const std::vector<std::string> w = tok.split();
        if (w.empty())
            return true;
        const std::string& key = w[0];
        if (key == "}") {
            closed = true;
            return false;
        }
        if (key == "{ZNT") {
            // The next record begins: this one lost its closing brace.
            return false;
        }
        if (key == "ATOMTYPES") {
            int f = 0;
            if (w.size() > 1 && textfile::to_int(w[1], f)) {
                field = f;
            } else {
                std::cout << "error in read_znt on ATOMTYPES line" << std::endl;
                problems.add(records::at_line(lineNo, QStringLiteral("the force field is no number")));
            }
            return true;
        }
        if (key == "DD") {
            int v[7] = {};
            const bool ok = w.size() >= 11 && textfile::to_int(w[1], v[0]) &&
                            textfile::to_int(w[2], v[1]) && textfile::to_int(w[3], v[2]) &&
                            textfile::to_int(w[4], v[3]) && w[5] == "FROM" &&
                            textfile::to_int(w[6], v[4]) && w[7] == "TO" &&
                            textfile::to_int(w[8], v[5]) && w[9] == "BY" &&
                            textfile::to_int(w[10], v[6]);
            if (ok)
                drives.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], lineNo});
            else
                problems.add(records::at_line(lineNo, QStringLiteral("a drive torsion line without its numbers")));
            return true;
        }
        if (key == "FC") {
            formalLine = true;
            for (size_t k = 1; k + 1 < w.size(); k += 2) {
                int a = 0, q = 0;
                if (textfile::to_int(w[k], a) && textfile::to_int(w[k + 1], q))
                    formalCharges.emplace_back(a, q);
                else
                    problems.add(records::at_line(lineNo, QStringLiteral("a formal charge that is no number")));
            }
            return true;
        }
        if (key != "AT" || atomsStopped)
            return true;

        if (w.size() < 6) {
            problems.add(records::at_line(lineNo, QStringLiteral("an atom line without its coordinates")));
            atomsStopped = true;
            return true;
        }
        double x = 0, y = 0, z = 0;
        if (!textfile::to_double(w[3], x) || !textfile::to_double(w[4], y) ||
            !textfile::to_double(w[5], z)) {
            problems.add(records::at_line(lineNo, QStringLiteral("coordinates that are no numbers")));
            atomsStopped = true;
            return true;
        }
        const int before = atom->get_natom();
        int itype = 0;
        bool typed = false;
        if (textfile::to_int(w[2], itype)) {
            if (itype == 0) {
                problems.add(records::at_line(lineNo, QStringLiteral("an atom without type or element")));
                atomsStopped = true;
                return true;
            }
            std::string name;
            if (field == 1 && itype == 20)
                name = "LP";
            else if (params && params->atom_k)
                name = params->atom_k->get_typename(itype, field);
            if (name.empty()) {
                problems.add(records::at_line(
                    lineNo, QStringLiteral("type %1 is not in the atom types of force field %2")
                                .arg(itype)
                                .arg(field)));
                atomsStopped = true;
                return true;
            }
            atom->make_typed_atom(itype, field, x, y, z, name);
            typed = true;
        } else if (w[2] == "LP") {
            atom->make_typed_atom(20, 1, x, y, z, "LP");
            typed = true;
        } else {
            atom->make_atom(w[2], x, y, z);
        }
        if (atom->get_natom() == before) {
            problems.add(records::at_line(lineNo, QStringLiteral("no atom can be made of \"%1\"")
                                                      .arg(QString::fromStdString(w[2]))));
            atomsStopped = true;
            return true;
        }
        const int ia = before;
        ++nread;
        if (typed)
            typedAtoms.push_back({ia, itype});

        size_t k = 6;
        auto is_int = [&](size_t i) {
            int dummy;
            return i < w.size() && textfile::to_int(w[i], dummy);
        };
        while (k < w.size()) {
            const std::string& item = w[k++];
            if (item == "B") {
                while (is_int(k) && is_int(k + 1)) {
                    int p = 0, o = 0;
                    textfile::to_int(w[k], p);
                    textfile::to_int(w[k + 1], o);
                    bonds.push_back({nread, p, o, lineNo});
                    k += 2;
                }
            } else if (item == "P") {
                atom->set_flags(ia, 0x1);
            } else if (item == "H") {
                atom->set_flags(ia, 0x2);
            } else if (item == "D" || item == "N") {
                ++k;
            } else if (item == "M") {
                int code = 0;
                const bool haveCode = k < w.size() && textfile::to_int(w[k], code);
                ++k;
                int spin = -1;
                if (is_int(k)) {
                    textfile::to_int(w[k], spin);
                    ++k;
                }
                if (haveCode && code == 1) {
                    int bits = 0x8 | 0x10 | 0x20;
                    if (spin == 0)
                        bits |= 0x40;
                    else if (spin == 1)
                        bits |= 0x80;
                    else if (spin == 2)
                        bits |= 0x40 | 0x80;
                    atom->set_flags(ia, bits);
                }
            } else if (item == "S") {
                if (is_int(k))
                    ++k;
            } else if (item == "C") {
                double q = 0.0;
                if (k < w.size() && textfile::to_double(w[k], q))
                    atom->set_charge(ia, q);
                ++k;
            } else if (item == "R") {
                double r = 0.0;
                if (k < w.size() && textfile::to_double(w[k], r) && r > 0.0)
                    atom->set_radius(ia, r);
                ++k;
            } else if (item == "ML") {
                int m = 0;
                if (k < w.size() && textfile::to_int(w[k], m))
                    atom->set_molecule(ia, m);
                ++k;
            } else {
                break;
            }
        }
        return true;
    };

    bool go = true;
    if (havePending)
        go = process(pending);
    while (go && my_getline(*in, line)) {
        ++lineNo;
        go = process(line);
    }
    if (!closed)
        problems.add(QStringLiteral("the structure ends without its closing \"}\""));

    // Bonds, once every atom of the record exists, and only among them. Each
    // bond is made from the line of its lower-numbered atom.
    for (const PendingBond& b : bonds) {
        if (b.partner < 1 || b.partner > nread) {
            problems.add(records::at_line(b.line, QStringLiteral("a bond to atom %1, which the structure does not hold")
                                                      .arg(b.partner)));
            continue;
        }
        if (b.partner <= b.atom)
            continue;
        if (!((b.order >= 1 && b.order <= 3) || b.order == 9)) {
            problems.add(records::at_line(b.line, QStringLiteral("a bond of order %1").arg(b.order)));
            continue;
        }
        const int i = offset + b.atom - 1, j = offset + b.partner - 1;
        if (atom->bond_order(i, j) != 0) {
            records::file_bond(*atom, offset, i, j, b.order, b.line, problems);  // told once
            continue;
        }
        if (!records::file_bond(*atom, offset, i, j, b.order, b.line, problems))
            break;
        if (b.order == 9)
            atom->cbonds->make_new_coord_bond(i, j);
    }
    // The file's types are kept (fixed) for its own force field; the other
    // four fields get the types perception gives the structure, not the
    // element defaults a type of another field converts to, so energies under
    // another field and the properties that read other fields' types are
    // those of the same structure read from any other format.
    if (!typedAtoms.empty()) {
        // Typing starts from the element's provisional types, as for an
        // atom read by its symbol.
        for (const auto& [ia, t] : typedAtoms) {
            int num = 0, deftype = 0;
            double wt = 0.0;
            if (atom->get_atomnum(ia) == 104 ||
                !get_element_data(get_element_name(atom->get_atomnum(ia)), num, wt, deftype))
                continue;
            atom->set_atomtype(ia, deftype, deftype, deftype, 0, 0);
        }
        if (atom->typer)
            atom->typer->type();
        for (const auto& [ia, t] : typedAtoms) {
            switch (field) {
            case 1: atom->set_tkf_type(ia, t); break;
            case 3: atom->set_mm3_type(ia, t); break;
            case 7: atom->set_mmff_type(ia, t); break;
            case 8: atom->set_oplsua_type(ia, t); break;
            case 9: atom->set_opls_type(ia, t); break;
            default: break;
            }
            atom->set_flags(ia, atomflag::FIXED_TYPE);
        }
    }
    if (formalLine) {
        // The file's charges and no others (not those of the charged types).
        for (int i = offset; i < offset + nread; ++i)
            atom->set_formal_charge(i, 0);
        for (const auto& [a, q] : formalCharges) {
            if (a < 1 || a > nread)
                problems.add(QStringLiteral("a formal charge on atom %1, which the structure does not hold")
                                 .arg(a));
            else
                atom->set_formal_charge(offset + a - 1, q);
        }
    } else {
        // A file from before the formal charges were written: they follow
        // from the types and partial charges it gives, once, here.
        for (int i = offset; i < offset + nread; ++i)
            atom->set_formal_charge(i, records::derived_formal_charge(*atom, i));
    }
    // Drive torsions are 0-based within the record.
    if (fixed) {
        for (const PendingDrive& d : drives) {
            if (std::min({d.a, d.b, d.c, d.d}) < 0 || std::max({d.a, d.b, d.c, d.d}) >= nread) {
                problems.add(records::at_line(d.line, QStringLiteral("a drive torsion on atoms the structure does not hold")));
                continue;
            }
            fixed->set_fixed_tor_data(d.a + offset, d.b + offset, d.c + offset, d.d + offset,
                                      d.start, d.end, d.step);
        }
    }
    if (nread == 0 && problems.empty())
        problems.add(QStringLiteral("the structure holds no atoms"));
    problems.report(path);
    return problems.empty();
}

bool Finfo::get_ddrive_data()
{
    const std::string path = textfile::spath(full_read_name);
    QString why;
    auto in = textfile::open(path, false, &why);
    if (!in)
        return false;
    if (read_type != ftype::ZNT && read_type != ftype::SDF) {
        if (read_type != ftype::MOL2)
            std::cout << " Error from read dihedral driver info. File format not supported"
                      << std::endl;
        return false;
    }
    if (!fixed)
        return false;
    std::string line;
    Tokenizer tok;
    while (my_getline(*in, line)) {
        tok.set(line);
        const std::vector<std::string> w = tok.split();
        if (w.empty())
            continue;
        if (w[0] == "ddrive" && w.size() >= 5) {
            int a1 = 0, a2 = 0;
            double e = 0.0;
            if (textfile::to_int(w[2], a1) && textfile::to_int(w[3], a2) &&
                textfile::to_double(w[4], e))
                fixed->set_ddrive_data(a1, a2, e);
        } else if (w[0] == "scandist" && w.size() >= 5) {
            double d1 = 0, d2 = 0, e = 0;
            if (textfile::to_double(w[2], d1) && textfile::to_double(w[3], d2) &&
                textfile::to_double(w[4], e))
                fixed->set_scan_dist_data(d1, d2, e);
        } else if (w[0] == "scanangle" && w.size() >= 4) {
            double a = 0, e = 0;
            if (textfile::to_double(w[2], a) && textfile::to_double(w[3], e))
                fixed->set_scan_angle_data(a, e);
        }
    }
    return true;
}
