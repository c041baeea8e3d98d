// LAMMPS data files (written) and dump files (read as a structure and frame
// by frame as a trajectory).
#include "formats/files.h"

#include "compute/compute.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/added_par.h"
#include "params/field.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "perception/nearpairs.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/torsions.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <type_traits>
#include <cmath>
#include <iostream>
#include <sstream>

namespace tf = textfile;

namespace {

// ------------------------------------------------------------ data files

std::string g5(double v) { return tf::general_point(v, 5); }
std::string sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Distinct entries in the order first met; a type's number is its place + 1.
template <class T>
int place(std::vector<T>& list, const T& entry)
{
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it != list.end())
        return static_cast<int>(it - list.begin()) + 1;
    list.push_back(entry);
    return static_cast<int>(list.size());
}

using MyPair = std::array<int, 2>;
using MyTriplet = std::array<int, 3>;
using MyQuartet = std::array<int, 4>;

MyPair bond_type(int a, int b) { return a <= b ? MyPair{a, b} : MyPair{b, a}; }
MyTriplet angle_type(int a, int b, int c) { return a <= c ? MyTriplet{a, b, c} : MyTriplet{c, b, a}; }
// The canonical direction of a torsion's types, as the torsion look-up reads them.
MyQuartet dihedral_type(int a, int b, int c, int d)
{
    if (c < b || (b == c && d < a))
        return {d, c, b, a};
    return {a, b, c, d};
}

struct Box {
    double lo[3] = {10000, 10000, 10000};
    double hi[3] = {-10000, -10000, -10000};
    void add(double x, double y, double z)
    {
        const double v[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    void write(std::ostream& out) const
    {
        static const char* names[3] = {" xlo xhi ", " ylo yhi ", " zlo zhi "};
        for (int k = 0; k < 3; ++k)
            out << sp(2) << g5(lo[k] - 5.0) << sp(1) << g5(hi[k] + 5.0) << names[k] << '\n';
    }
};

const char kDescription[] = "     Lammps Descriptionn ";

// The one term K[1 + d cos(n phi)] of a torsion type: the term of largest
// magnitude, with the sign with which the program evaluates it.
struct DihedralCoeff {
    double k;
    int d, n;
};
DihedralCoeff dihedral_coeff(double unit, const double v[3], const int phase[3])
{
    const double a1 = std::fabs(v[0]), a2 = std::fabs(v[1]), a3 = std::fabs(v[2]);
    int n = 3;
    if (a2 > a1 && a2 > a3)
        n = 2;
    else if (a1 > a2 && a1 > a3)
        n = 1;
    const double s = v[n - 1] * phase[n - 1];
    return {std::fabs(v[n - 1]) * unit, s < 0 ? -1 : 1, n};
}

// ------------------------------------------------------------ dump files

// One frame of a dump: the atoms by id (from 1), with mass when asked.
struct Frame {
    int natom = 0;
    std::vector<double> x, y, z, mass;
    std::vector<int> row;  // per id: its atom line, from 0
};

enum class FrameRead { Ok, End, Empty, Bad };

std::vector<std::string> tokens(const std::string& line)
{
    Tokenizer tok;
    tok.set(line);
    return tok.split();
}

// The fields of an atom line, split as the tokenizer splits (views into
// the line, which must outlive them); the atom lines of large frames are
// split this way for speed.
void split_fields(const std::string& line, std::vector<std::string_view>& out)
{
    out.clear();
    const std::string_view v(line);
    size_t b = 0;
    while (b < v.size()) {
        b = v.find_first_not_of(DEFAULT_DELIMITER, b);
        if (b == std::string_view::npos)
            break;
        size_t e = v.find_first_of(DEFAULT_DELIMITER, b);
        if (e == std::string_view::npos)
            e = v.size();
        out.push_back(v.substr(b, e - b));
        b = e;
    }
}

// A whole field as a number.
template <class T>
bool whole(std::string_view w, T& value)
{
    if (!w.empty() && w[0] == '+')
        w.remove_prefix(1);
    if (w.empty())
        return false;
    T v{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(w.data(), w.data() + w.size(), v, std::chars_format::general);
    else
        r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size())
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v))
            return false;
    value = v;
    return true;
}

// Reads the next frame: three lines, the atom count, lines up to the atoms
// header, then the atom lines. The frame is taken only when it is whole:
// the header names id, x, y and z unscaled (or xu, yu, zu) and, when
// needMass, mass; there are as many atom lines as the count, with every id
// from 1 to the count once. `fourth` keeps the count line.
FrameRead read_frame(records::Lines& lines, bool needMass, Frame& f, std::string& fourth,
                     QString& why)
{
    std::string line;
    int got = 0;
    for (int k = 0; k < 4; ++k) {
        if (!lines.next(line))
            break;
        ++got;
    }
    if (got == 0)
        return FrameRead::End;
    if (got < 4) {
        why = QStringLiteral("the file ends in the head of a frame");
        return FrameRead::Bad;
    }
    fourth = line;
    const std::vector<std::string> cw = tokens(line);
    int n = 0;
    if (cw.empty() || !tf::to_int(cw[0], n) || n <= 0)
        return FrameRead::Empty;
    const int countLine = lines.number();
    // Up to the atoms header; the box lines lie between.
    std::vector<std::string> head;
    for (;;) {
        if (!lines.next(line)) {
            why = records::at_line(countLine, QStringLiteral("the frame has no atoms header"));
            return FrameRead::Bad;
        }
        head = tokens(line);
        if (head.size() >= 2 && head[1] == "ATOMS")
            break;
        if (head.size() >= 2 && head[0] == "ITEM" && head[1] == "TIMESTEP") {
            why = records::at_line(lines.number(),
                                   QStringLiteral("the frame before has no atoms header"));
            return FrameRead::Bad;
        }
    }
    const int headerLine = lines.number();
    int cid = -1, cmass = -1, cx = -1, cy = -1, cz = -1;
    bool scaled = false;
    for (size_t k = 2; k < head.size(); ++k) {
        const std::string& c = head[k];
        const int col = static_cast<int>(k) - 2;
        if (c == "id")
            cid = col;
        else if (c == "mass")
            cmass = col;
        else if (c == "x" || c == "xu")
            cx = col;
        else if (c == "y" || c == "yu")
            cy = col;
        else if (c == "z" || c == "zu")
            cz = col;
        else if (c == "xs" || c == "ys" || c == "zs" || c == "xsu" || c == "ysu" || c == "zsu")
            scaled = true;
    }
    if (cx < 0 || cy < 0 || cz < 0) {
        why = records::at_line(headerLine, scaled ? QStringLiteral("the coordinates are scaled; "
                                                                   "only x y z or xu yu zu are read")
                                                  : QStringLiteral("the atoms header names no "
                                                                   "x y z columns"));
        return FrameRead::Bad;
    }
    if (cid < 0 || (needMass && cmass < 0)) {
        why = records::at_line(headerLine, needMass ? QStringLiteral("the atoms header names no "
                                                                     "id and mass columns")
                                                    : QStringLiteral("the atoms header names no "
                                                                     "id column"));
        return FrameRead::Bad;
    }
    const int ncol = std::max({cid, cmass, cx, cy, cz}) + 1;
    f.natom = n;
    f.x.assign(n, 0.0);
    f.y.assign(n, 0.0);
    f.z.assign(n, 0.0);
    f.mass.assign(needMass ? n : 0, 0.0);
    f.row.assign(n, 0);
    std::vector<char> seen(static_cast<size_t>(n), 0);
    std::vector<std::string_view> w;
    for (int i = 0; i < n; ++i) {
        if (!lines.next(line)) {
            why = QStringLiteral("the file ends after %1 of the %2 atoms of the frame at line %3")
                      .arg(i)
                      .arg(n)
                      .arg(countLine);
            return FrameRead::Bad;
        }
        split_fields(line, w);
        int id = 0;
        double x = 0, y = 0, z = 0, m = 0;
        if (static_cast<int>(w.size()) < ncol || !whole(w[cid], id) || !whole(w[cx], x) ||
            !whole(w[cy], y) || !whole(w[cz], z) || (needMass && !whole(w[cmass], m))) {
            why = records::at_line(lines.number(), QStringLiteral("\"%1\" is no atom line")
                                                       .arg(QString::fromStdString(tf::trim(line))));
            return FrameRead::Bad;
        }
        if (id < 1 || id > n || seen[id - 1]) {
            why = records::at_line(lines.number(),
                                   QStringLiteral("bad index %1 %2 (the ids of a frame of %3 "
                                                  "atoms are 1 to %3, each once)")
                                       .arg(id)
                                       .arg(i)
                                       .arg(n));
            return FrameRead::Bad;
        }
        seen[id - 1] = 1;
        f.row[id - 1] = i;
        f.x[id - 1] = x;
        f.y[id - 1] = y;
        f.z[id - 1] = z;
        if (needMass)
            f.mass[id - 1] = m;
    }
    return FrameRead::Ok;
}

// The element of a mass: the nearest of the element weights and the united
// CH, CH2 and CH3 groups (carbon), within 0.1; 0 when none is that near.
int element_of_mass(double mass)
{
    int best = 0;
    double diff = 0.1;
    for (int z = 1; z <= 103; ++z) {
        const double d = std::fabs(get_element_weight(z) - mass);
        if (d < diff) {
            diff = d;
            best = z;
        }
    }
    for (double group : {14.027, 13.019, 15.035}) {
        const double d = std::fabs(group - mass);
        if (d < diff) {
            diff = d;
            best = 6;
        }
    }
    return best;
}

}  // namespace

// ------------------------------------------------------------ data files

bool Finfo::save_new_text(const std::string& path, const std::string& text)
{
    const bool wasAppending = append;
    append = false;
    const bool ok = save_text(path, text);
    append = wasAppending;
    return ok;
}

bool Finfo::write_lammps(const std::string& path, int mode)
{
    const records::Numbering num = records::number_atoms(*atom, false);
    if (num.atoms.empty()) {
        textfile::write_error(path, QStringLiteral("There are no atoms to write."));
        return false;
    }
    std::ostringstream out;
    if (mode == 0) {
        std::vector<int> types;
        std::vector<int> typeOf;
        Box box;
        for (int i : num.atoms) {
            typeOf.push_back(place(types, atom->get_atomnum(i)));
            box.add(atom->get_x(i), atom->get_y(i), atom->get_z(i));
        }
        out << kDescription << "\n\n"
            << sp(5) << num.atoms.size() << " atoms \n\n"
            << sp(5) << types.size() << " atom types \n\n";
        box.write(out);
        out << "\n Masses \n\n";
        for (size_t k = 0; k < types.size(); ++k)
            out << sp(2) << k + 1 << sp(4) << g5(get_element_weight(types[k])) << '\n';
        out << "\n Atoms \n\n";
        for (size_t n = 0; n < num.atoms.size(); ++n) {
            const int i = num.atoms[n];
            out << sp(2) << n + 1 << sp(4) << typeOf[n] << sp(4) << g5(atom->get_charge(i))
                << sp(4) << g5(atom->get_x(i)) << sp(4) << g5(atom->get_y(i)) << sp(4)
                << g5(atom->get_z(i)) << '\n';
        }
        return save_new_text(path, out.str());
    }

    // The force-field layout: the terms of a calculation set up with OPLS-AA
    // or, for united atoms, OPLS-UA; the field, its live parameters and the
    // atoms' current types, classes, charges and coordinates are put back
    // afterwards (the united-atom hydrogens return by a fit that moves them
    // by rounding).
    if (!compute) {
        textfile::write_error(path, QStringLiteral("No calculation can be set up."));
        return false;
    }
    const int field = mode == 2 ? ffid::OPLSUA : ffid::OPLSAA;
    const int before = ffield->get_type();
    const int nbefore = atom->get_natom();
    std::vector<int> type(nbefore), tclass(nbefore);
    std::vector<double> charge(nbefore), xs, ys, zs;
    atom->save_coordinates(xs, ys, zs);
    for (int i = 0; i < nbefore; ++i) {
        type[i] = atom->get_type(i);
        tclass[i] = atom->get_tclass(i);
        charge[i] = atom->get_charge(i);
    }
    const int structField = atom->get_struct_forcefield_id();
    auto restore = [&]() {
        compute->end_calculation();
        params->get_parameters(before);
        ffield->set_field(before);
        if (atom->get_natom() == nbefore) {
            atom->restore_coordinates(xs, ys, zs);
            for (int i = 0; i < nbefore; ++i) {
                atom->set_type(i, type[i]);
                atom->set_tclass(i, tclass[i]);
                atom->set_charge(i, charge[i]);
            }
        }
        atom->set_struct_forcefield(structField);
    };
    params->get_parameters(field);
    ffield->set_field(field);
    if (compute->get_added_param())
        params->add_par->update_parameters();
    if (!compute->setup_calculation()) {
        restore();
        textfile::write_error(path, QStringLiteral("The %1 parameters of this structure are "
                                                   "incomplete.")
                                        .arg(mode == 2 ? QStringLiteral("OPLS-UA")
                                                       : QStringLiteral("OPLS-AA")));
        return false;
    }
    const Bonds& bonds = *compute->get_bonds();
    const Angles& angles = *compute->get_angles();
    const Torsions& torsions = *compute->get_torsions();
    const int natom = atom->get_natom();

    std::vector<int> types, typeOf(natom, 0), firstOfType;
    Box box;
    for (int i = 0; i < natom; ++i) {
        const int before = static_cast<int>(types.size());
        typeOf[i] = place(types, atom->get_type(i));
        if (static_cast<int>(types.size()) > before)
            firstOfType.push_back(i);
        box.add(atom->get_x(i), atom->get_y(i), atom->get_z(i));
    }
    std::vector<MyPair> btypes;
    std::vector<int> bondType;
    for (int k = 0; k < bonds.get_nbnd(); ++k) {
        const PAIR p = bonds.get_i12(k);
        bondType.push_back(place(btypes, bond_type(atom->get_type(p.ia), atom->get_type(p.ib))));
    }
    std::vector<MyTriplet> atypes;
    std::vector<int> angleType;
    for (int k = 0; k < angles.get_nang(); ++k) {
        int a, b, c;
        angles.get_angle_atoms(k, &a, &b, &c);
        angleType.push_back(
            place(atypes, angle_type(atom->get_type(a), atom->get_type(b), atom->get_type(c))));
    }
    std::vector<MyQuartet> dtypes;
    std::vector<int> dihedralType, firstOfDihedral;
    for (int k = 0; k < torsions.get_ntor(); ++k) {
        const QUAD q = torsions.get_i14(k);
        const size_t had = dtypes.size();
        dihedralType.push_back(place(dtypes, dihedral_type(atom->get_type(q.ia), atom->get_type(q.ib),
                                                          atom->get_type(q.ic), atom->get_type(q.id))));
        if (dtypes.size() > had)
            firstOfDihedral.push_back(k);
    }
    std::vector<MyQuartet> itypes;
    std::vector<int> improperType;
    for (int k = 0; k < angles.get_nimptors(); ++k) {
        int a, b, c, d;
        angles.get_imptor_atoms(k, &a, &b, &c, &d);
        improperType.push_back(place(itypes, MyQuartet{atom->get_type(a), atom->get_type(b),
                                                       atom->get_type(c), atom->get_type(d)}));
    }

    out << kDescription << "\n\n" << sp(5) << natom << " atoms \n";
    out << sp(5) << bondType.size() << " bonds \n"
        << sp(5) << angleType.size() << " angles \n"
        << sp(5) << dihedralType.size() << " dihedrals \n";
    if (!improperType.empty())
        out << sp(5) << improperType.size() << " impropers \n";
    out << '\n'
        << sp(5) << types.size() << " atom types \n"
        << sp(5) << btypes.size() << " bond types \n"
        << sp(5) << atypes.size() << " angle types \n"
        << sp(5) << dtypes.size() << " dihedral types \n";
    if (!itypes.empty())
        out << sp(5) << itypes.size() << " improper types \n";
    out << '\n';
    box.write(out);
    out << "\n Masses \n\n";
    for (size_t k = 0; k < types.size(); ++k)
        out << sp(2) << k + 1 << sp(6) << g5(atom->get_atomwt(firstOfType[k])) << '\n';
    out << "\n Pair Coeffs \n\n";
    for (size_t k = 0; k < types.size(); ++k)
        out << sp(2) << k + 1 << sp(4) << g5(params->vdw_k->get_eps(types[k])) << sp(5)
            << g5(params->vdw_k->get_rad(types[k])) << '\n';
    if (!btypes.empty()) {
        out << "\n Bond Coeffs \n\n";
        for (size_t k = 0; k < btypes.size(); ++k) {
            double f = 0, r0 = 0;
            bonds.get_bond_constants(btypes[k][0], btypes[k][1], &f, &r0);
            out << sp(2) << k + 1 << sp(5) << g5(f) << sp(5) << g5(r0) << '\n';
        }
    }
    if (!atypes.empty()) {
        out << "\n Angle Coeffs \n\n";
        for (size_t k = 0; k < atypes.size(); ++k) {
            double f = 0, t0 = 0;
            angles.get_angle_constants(atypes[k][0], atypes[k][1], atypes[k][2], &f, &t0);
            if (std::fabs(t0) < 0.05)
                std::cout << "error in angle const " << k << ' ' << atypes[k][0] << ' '
                          << atypes[k][1] << ' ' << atypes[k][2] << ' ' << f << ' ' << t0
                          << std::endl;
            out << sp(2) << k + 1 << sp(5) << g5(f) << sp(7) << g5(t0) << '\n';
        }
    }
    if (!dtypes.empty()) {
        out << "\n Dihedral Coeffs \n\n";
        for (size_t k = 0; k < dtypes.size(); ++k) {
            double v[3] = {0, 0, 0};
            torsions.get_torsion_constants(dtypes[k][0], dtypes[k][1], dtypes[k][2], dtypes[k][3],
                                           &v[0], &v[1], &v[2]);
            const int t = firstOfDihedral[k];
            const int phase[3] = {torsions.get_ph1(t), torsions.get_ph2(t), torsions.get_ph3(t)};
            const DihedralCoeff c = dihedral_coeff(ffield->torsunit, v, phase);
            out << sp(2) << k + 1 << sp(5) << g5(c.k) << sp(5) << c.d << sp(5) << c.n << '\n';
        }
    }
    out << '\n';
    if (!itypes.empty()) {
        out << " Improper Coeffs \n\n";
        for (size_t k = 0; k < itypes.size(); ++k) {
            double v = 0;
            angles.get_imptor_constants(itypes[k][0], itypes[k][1], itypes[k][2], itypes[k][3], &v);
            out << sp(2) << k + 1 << sp(5) << g5(std::fabs(v)) << sp(4) << "0.0000" << '\n';
        }
        out << '\n';
    }
    out << "\n Atoms \n\n";
    for (int i = 0; i < natom; ++i)
        out << sp(2) << i + 1 << "   1    " << typeOf[i] << sp(4) << g5(atom->get_charge(i))
            << sp(4) << g5(atom->get_x(i)) << sp(5) << g5(atom->get_y(i)) << sp(5)
            << g5(atom->get_z(i)) << '\n';
    if (!bondType.empty()) {
        out << "\n  Bonds \n\n";
        for (int k = 0; k < bonds.get_nbnd(); ++k) {
            const PAIR p = bonds.get_i12(k);
            out << sp(2) << k + 1 << sp(5) << bondType[k] << sp(6) << p.ia + 1 << sp(5) << p.ib + 1
                << '\n';
        }
    }
    if (!angleType.empty()) {
        out << "\n  Angles \n\n";
        for (int k = 0; k < angles.get_nang(); ++k) {
            int a, b, c;
            angles.get_angle_atoms(k, &a, &b, &c);
            out << sp(2) << k + 1 << sp(5) << angleType[k] << sp(5) << a + 1 << sp(5) << b + 1
                << sp(5) << c + 1 << '\n';
        }
    }
    if (!dihedralType.empty()) {
        out << "\n  Dihedrals \n\n";
        for (int k = 0; k < torsions.get_ntor(); ++k) {
            const QUAD q = torsions.get_i14(k);
            out << sp(2) << k + 1 << sp(5) << dihedralType[k] << sp(5) << q.ia + 1 << sp(5)
                << q.ib + 1 << sp(5) << q.ic + 1 << sp(5) << q.id + 1 << '\n';
        }
    }
    out << '\n';
    if (!improperType.empty()) {
        out << "  Impropers \n\n";
        for (int k = 0; k < angles.get_nimptors(); ++k) {
            int a, b, c, d;
            angles.get_imptor_atoms(k, &a, &b, &c, &d);
            out << sp(2) << k + 1 << sp(5) << improperType[k] << sp(5) << a + 1 << sp(5) << b + 1
                << sp(5) << c + 1 << sp(5) << d + 1 << '\n';
        }
        out << '\n';
    }
    restore();
    return save_new_text(path, out.str());
}

// ------------------------------------------------------------ dump files

void quick_bonds(Atom* atom, int start, int finish)
{
    start = std::max(start, 0);
    finish = std::min(finish, atom->get_natom());
    if (finish <= start)
        return;
    // Every slot of the range is emptied, on both atoms of each bond.
    for (int i = start; i < finish; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j >= 0 && (j < start || j >= finish))
                for (int t = 0; t < MAXNEIGHBOURS; ++t)
                    if (atom->get_iat(j, t) == i) {
                        atom->set_iat(j, t, -1);
                        atom->set_bo(j, t, 0);
                    }
            atom->set_iat(i, s, -1);
            atom->set_bo(i, s, 0);
        }
    double rmax = 0.0;
    for (int i = start; i < finish; ++i)
        rmax = std::max(rmax, get_element_radius(atom->get_atomnum(i)));
    // No pair 3 A apart along an axis is ever bonded.
    const double cutoff = std::min(2.0 * rmax + 0.2, 3.0 * std::sqrt(3.0));
    perception::for_near_pairs(*atom, start, finish, cutoff, [&](int i, int j) {
        const double dx = atom->get_x(i) - atom->get_x(j);
        const double dy = atom->get_y(i) - atom->get_y(j);
        const double dz = atom->get_z(i) - atom->get_z(j);
        if (!(std::fabs(dx) < 3.0 && std::fabs(dy) < 3.0 && std::fabs(dz) < 3.0))
            return;
        const double limit = get_element_radius(atom->get_atomnum(i)) +
                             get_element_radius(atom->get_atomnum(j)) + 0.2;
        if (dx * dx + dy * dy + dz * dz < limit * limit && !atom->bond_order(i, j))
            atom->make_bond(i, j, 1);
    });
}

bool Finfo::read_lammp_dump_body(const std::string& path)
{
    auto in = open_input(path);
    if (!in)
        return false;
    records::Problems problems;
    records::Lines lines(*in);
    Frame f;
    std::string fourth;
    QString why;
    switch (read_frame(lines, true, f, fourth, why)) {
    case FrameRead::Ok: break;
    case FrameRead::End:
    case FrameRead::Empty:
        std::cout << "niatom = 0" << std::endl;
        return problems.fail(path, QStringLiteral("the first frame holds no atoms"));
    case FrameRead::Bad: return problems.fail(path, why);
    }
    std::vector<int> element(f.natom);
    for (int k = 0; k < f.natom; ++k) {
        element[k] = element_of_mass(f.mass[k]);
        if (element[k] == 0)
            problems.add(QStringLiteral("atom %1: the mass %2 is that of no element")
                             .arg(k + 1)
                             .arg(f.mass[k]));
    }
    if (!problems.empty()) {
        problems.report(path);
        return false;
    }
    const int offset = atom->get_natom();
    for (int k = 0; k < f.natom; ++k) {
        atom->make_atom(get_element_name(element[k]), f.x[k], f.y[k], f.z[k]);
        atom->set_atomwt(offset + k, f.mass[k]);
    }
    atom->mopaco(offset, atom->get_natom());
    return true;
}

int Finfo::read_lammp_movie(const std::string& path, int mode, QString* message)
{
    auto say = [&](const QString& text) {
        std::cout << text.toStdString() << std::endl;
        if (message)
            *message = text;
    };
    if (message)
        message->clear();
    switch (mode) {
    case -1: {
        lammps_movie = tf::open(path, false, nullptr);
        lammps_movie_line = 0;
        if (!lammps_movie) {
            say(QStringLiteral("Error opening Lammps movie file"));
            return 0;
        }
        return 1;
    }
    case 0: break;
    case 1:
        lammps_movie.reset();
        return 1;
    default: return 0;
    }
    if (!lammps_movie) {
        say(QStringLiteral("file not open "));
        return 0;
    }
    auto close = [&]() { lammps_movie.reset(); };
    Frame f;
    std::string fourth;
    QString why;
    records::Lines lines(*lammps_movie, lammps_movie_line);
    const FrameRead got = read_frame(lines, false, f, fourth, why);
    lammps_movie_line = lines.number();
    switch (got) {
    case FrameRead::Ok: break;
    case FrameRead::End:
    case FrameRead::Empty:
        say(QStringLiteral("niatom = 0") + QString::fromStdString(fourth));
        close();
        return 0;
    case FrameRead::Bad:
        say(why);
        close();
        return 0;
    }
    const int natom = atom->get_natom();
    if (f.natom > natom) {
        say(QStringLiteral("bad index %1 %2").arg(natom + 1).arg(f.row[natom]));
        close();
        return 0;
    }
    for (int k = 0; k < f.natom; ++k) {
        atom->set_x(k, f.x[k]);
        atom->set_y(k, f.y[k]);
        atom->set_z(k, f.z[k]);
    }
    quick_bonds(atom, 0, natom);
    return 1;
}
