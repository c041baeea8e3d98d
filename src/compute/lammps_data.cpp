/*
 * Builds the text of a LAMMPS data file in memory and hands it to the file hub in one piece. Mode
 * 0 reads the atoms as they stand; the other modes borrow the calculation, so the atoms' state is
 * saved, the OPLS field switched in, the terms set up and collected, and the old state put back.
 * Types are collected in a first pass, where place() numbers them and parallel lists keep the
 * number given to each term. The sections are printed afterwards from those lists, so both passes
 * must walk the terms in the same order. Once the field has been switched, each way out has to go
 * through restore().
 */
#include "compute/lammps_data.h"

#include "compute/compute.h"
#include "formats/files.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/added_par.h"
#include "params/field.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/torsions.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace tf = textfile;

namespace {

// Numbers in the file go through this one helper, so their precision is changed here.
std::string g5(double v) { return tf::general_point(v, 5); }
std::string sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Distinct entries in the order first met; a type's number is its place + 1.
template <class T>
int place(std::vector<T>& list, const T& entry)
{
    // The search is linear and compares with ==, so constants held as doubles share a type when
    // they are exactly equal. With the list {6, 1}, entry 1 gives 2, and entry 8 is appended and
    // gives 3.
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it != list.end())
        return static_cast<int>(it - list.begin()) + 1;
    list.push_back(entry);
    return static_cast<int>(list.size());
}

using MyPair = std::array<int, 2>;
using MyTriplet = std::array<int, 3>;
using MyQuartet = std::array<int, 4>;

// Sorting the two ends makes a bond read from either side give the same key: (7, 3) and (3, 7)
// both become {3, 7}.
MyPair bond_type(int a, int b) { return a <= b ? MyPair{a, b} : MyPair{b, a}; }
// The middle type stays in place and the ends may swap, so (5, 1, 3) and (3, 1, 5) share the key
// {3, 1, 5}.
MyTriplet angle_type(int a, int b, int c) { return a <= c ? MyTriplet{a, b, c} : MyTriplet{c, b, a}; }
// The canonical direction of a torsion's types, as the torsion look-up reads them.
MyQuartet dihedral_type(int a, int b, int c, int d)
{
    // The inner pair decides the direction, and the outer pair breaks a tie. (4, 2, 1, 3) has 1 <
    // 2 and turns into {3, 1, 2, 4}; (5, 2, 2, 3) has equal inner types and 3 < 5, so it turns
    // into {3, 2, 2, 5}.
    if (c < b || (b == c && d < a))
        return {d, c, b, a};
    return {a, b, c, d};
}

// Bounding box of the atoms. It starts inside out, low above high, so that the first atom added
// sets both limits.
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
    // Pads 5.0 on both sides, so atoms spanning -1.2 to 3.4 give -6.2 and 8.4. A flat structure or
    // a single atom still gets a box 10 wide, where bare limits would give one of no thickness.
    void write(std::ostream& out) const
    {
        static const char* names[3] = {" xlo xhi ", " ylo yhi ", " zlo zhi "};
        for (int k = 0; k < 3; ++k)
            out << sp(2) << g5(lo[k] - 5.0) << sp(1) << g5(hi[k] + 5.0) << names[k] << '\n';
    }
};

// LAMMPS skips the first line of a data file, so this text has to stay ahead of the counts;
// without it the atom count would be the line lost.
const char kDescription[] = "     Lammps Descriptionn ";

// The constants of one torsion: V1, V2, V3 and their phases (+1 or -1), as
// the program evaluates unit * sum Vn (1 + sn cos(n phi)).
using TorsionConstants = std::array<double, 6>;

// One improper term of LAMMPS's cvff style: K, d (+1 or -1) and n.
struct ImproperTerm {
    double k;
    int d, n;
    // place() needs this comparison to find a term again inside its pair of atom types and
    // constants.
    bool operator==(const ImproperTerm& o) const { return k == o.k && d == o.d && n == o.n; }
};

// A dihedral type's coefficients for LAMMPS's dihedral_style multi/harmonic,
// E = sum An cos^(n-1) phi, n 1 to 5: the program's three-term series
// written out in powers of cos phi (cos 2phi = 2c^2 - 1, cos 3phi = 4c^3 -
// 3c), so that every term and the constant are kept.
std::string multi_harmonic_coefficients(double unit, const TorsionConstants& c)
{
    // Example with unit 0.5, V1 = V2 = 0, V3 = 0.3 and s3 = +1: the coefficients are 0.15, -0.45,
    // 0, 0.6 and 0. At phi = 180 degrees, cos phi is -1 and the sum is 0.15 + 0.45 - 0.6 = 0, as
    // the series itself gives. The fifth coefficient is zero because a threefold term goes no
    // higher than the cube of the cosine.
    const double v1 = c[0], v2 = c[1], v3 = c[2], s1 = c[3], s2 = c[4], s3 = c[5];
    const double a[5] = {unit * (v1 + v2 + v3 - s2 * v2), unit * (s1 * v1 - 3.0 * s3 * v3),
                         unit * 2.0 * s2 * v2, unit * 4.0 * s3 * v3, 0.0};
    std::string out;
    // A zero V2 with phase -1 gives a negative zero, which compares equal to 0.0 and is replaced
    // here so that no "-0" is printed.
    for (double v : a)
        out += sp(5) + g5(v == 0.0 ? 0.0 : v);
    return out;
}

}  // namespace

bool write_lammps_data(Compute& compute, Finfo& hub, const std::string& path, int mode)
{
    Atom* atom = compute.atom;
    ForceField* ffield = compute.ffield;
    Parameters* params = compute.params;
    const records::Numbering num = records::number_atoms(*atom, false);
    // Checked before the field is touched, so this way out has nothing to put back.
    if (num.atoms.empty()) {
        textfile::write_error(path, QStringLiteral("There are no atoms to write."));
        return false;
    }
    std::ostringstream out;
    // Here a type is an element, and the atom lines hold number, type, charge and x, y, z, the
    // order of LAMMPS's atom_style charge.
    if (mode == 0) {
        std::vector<int> types;
        std::vector<int> typeOf;
        Box box;
        for (int i : num.atoms) {
            // typeOf runs parallel to num.atoms, not to the store's own indices, so it is read
            // with the position n below and the store with i.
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
        // The store was only read in this mode, so no restore is needed.
        return hub.save_new_text(path, out.str());
    }

    // The force-field layout: the terms of a calculation set up with OPLS-AA
    // or, for united atoms, OPLS-UA; the field, its live parameters and the
    // atoms' current types, classes, charges and coordinates are put back
    // afterwards (the united-atom hydrogens return by a fit that moves them
    // by rounding).
    const int field = mode == 2 ? ffid::OPLSUA : ffid::OPLSAA;
    const int before = ffield->get_type();
    const int nbefore = atom->get_natom();
    // Saved by atom index before the set-up, which can change the number of atoms when hydrogens
    // are united.
    std::vector<int> type(nbefore), tclass(nbefore);
    std::vector<double> charge(nbefore), xs, ys, zs;
    atom->save_coordinates(xs, ys, zs);
    for (int i = 0; i < nbefore; ++i) {
        type[i] = atom->get_type(i);
        tclass[i] = atom->get_tclass(i);
        charge[i] = atom->get_charge(i);
    }
    const int structField = atom->get_struct_forcefield_id();
    // Undoes the set-up in order. The calculation ends first, so that united hydrogens are back
    // before the atoms are counted; the saved arrays are then valid index by index if the count
    // equals nbefore. Putting the saved coordinates back also removes the rounding left by the
    // fit.
    auto restore = [&]() {
        compute.end_calculation();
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
    // Added parameters go in after the field's own have been loaded and before the set-up looks
    // for the constants of its terms.
    if (compute.get_added_param())
        params->add_par->update_parameters();
    // The old state is put back before the message is shown, so the user sees the error with the
    // structure and field as they were.
    if (!compute.setup_calculation()) {
        restore();
        textfile::write_error(path, QStringLiteral("The %1 parameters of this structure are "
                                                   "incomplete.")
                                        .arg(mode == 2 ? QStringLiteral("OPLS-UA")
                                                       : QStringLiteral("OPLS-AA")));
        return false;
    }
    // These refer to the running calculation, so whatever the file needs from them is read before
    // restore() ends it.
    const Bonds& bonds = *compute.get_bonds();
    const Angles& angles = *compute.get_angles();
    const Torsions& torsions = *compute.get_torsions();
    // Counted again, as it can be smaller than nbefore once hydrogens have been folded into their
    // carbons.
    const int natom = atom->get_natom();

    // An atom type per type of the field and number of united hydrogens.
    std::vector<MyPair> types;
    // firstOfType[k] is the index of an atom of type k + 1, from which the type's mass is taken
    // later.
    std::vector<int> typeOf(natom, 0), firstOfType;
    Box box;
    for (int i = 0; i < natom; ++i) {
        // This "before" is the length of the type list and hides the outer one, which holds the
        // field to return to. A list that has grown after place() means the atom opened a new
        // type.
        const int before = static_cast<int>(types.size());
        typeOf[i] = place(types, MyPair{atom->get_type(i), compute.united_hydrogens(i)});
        if (static_cast<int>(types.size()) > before)
            firstOfType.push_back(i);
        box.add(atom->get_x(i), atom->get_y(i), atom->get_z(i));
    }
    std::vector<MyPair> btypes;
    // bondType[k] belongs to bond k. The key holds field types without the united hydrogens, so
    // atom types that differ just in those share their bond, angle and dihedral types.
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
    // One dihedral type per set of types and constants, so that each torsion
    // keeps the terms the program gives it.
    std::vector<std::pair<MyQuartet, TorsionConstants>> dtypes;
    // Torsions with zero constants are kept too, so entry k stays the type of torsion k, as the
    // Dihedrals section expects.
    std::vector<int> dihedralType;
    for (int k = 0; k < torsions.get_ntor(); ++k) {
        const QUAD q = torsions.get_i14(k);
        // The phases are stored as doubles so that one array comparison covers all six constants.
        // They need no change when the atom types are reversed, since a dihedral angle is the same
        // read from either end.
        const TorsionConstants c = {torsions.get_v1(k),  torsions.get_v2(k),
                                    torsions.get_v3(k),  static_cast<double>(torsions.get_ph1(k)),
                                    static_cast<double>(torsions.get_ph2(k)),
                                    static_cast<double>(torsions.get_ph3(k))};
        dihedralType.push_back(place(dtypes, {dihedral_type(atom->get_type(q.ia), atom->get_type(q.ib),
                                                            atom->get_type(q.ic), atom->get_type(q.id)),
                                              c}));
    }
    // Each improper torsion as LAMMPS's improper_style cvff terms,
    // K [1 + d cos(n phi)] over the dihedral the program measures (second
    // atom, centre, third, fourth): one term per non-zero fold of the
    // program's three, and one zero term for a torsion without any. A type
    // per set of atom types and constants.
    std::vector<std::pair<MyQuartet, ImproperTerm>> itypes;
    // These two lists have one entry per written term, not per improper torsion, so their index is
    // not the k of the angle store.
    std::vector<int> improperType;
    std::vector<MyQuartet> improperAtoms;
    for (int k = 0; k < angles.get_nimptors(); ++k) {
        int a, b, c, d;
        angles.get_imptor_atoms(k, &a, &b, &c, &d);
        const MyQuartet at{b, a, c, d};
        // The types keep the order of the atoms and are not sorted, because the second place is
        // the centre and a swap would describe another angle.
        const MyQuartet ty{atom->get_type(b), atom->get_type(a), atom->get_type(c),
                           atom->get_type(d)};
        const double v[3] = {angles.get_vimp1(k), angles.get_vimp2(k), angles.get_vimp3(k)};
        const int ph[3] = {angles.get_phimp1(k), angles.get_phimp2(k), angles.get_phimp3(k)};
        bool any = false;
        for (int n = 0; n < 3; ++n) {
            if (v[n] == 0.0)
                continue;
            any = true;
            // With torsunit 0.5, a second constant of 2.2 and a negative phase give K = 1.1, d =
            // -1 and n = 2. An improper with two non-zero constants adds two entries with the same
            // atoms, and LAMMPS sums their energies.
            improperType.push_back(
                place(itypes, {ty, ImproperTerm{ffield->torsunit * v[n], ph[n] < 0 ? -1 : 1, n + 1}}));
            improperAtoms.push_back(at);
        }
        if (!any) {
            // K = 0 adds no energy; d and n merely need values that cvff accepts.
            improperType.push_back(place(itypes, {ty, ImproperTerm{0.0, -1, 2}}));
            improperAtoms.push_back(at);
        }
    }

    out << kDescription << "\n\n" << sp(5) << natom << " atoms \n";
    out << sp(5) << bondType.size() << " bonds \n"
        << sp(5) << angleType.size() << " angles \n"
        << sp(5) << dihedralType.size() << " dihedrals \n";
    // Improper counts are left out when there are none, matching the sections below. improperType
    // and itypes are filled together, so the two tests agree.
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
    // A united atom weighs as its group (CH3 15.035, CH2 14.027, CH 13.019).
    for (size_t k = 0; k < types.size(); ++k) {
        // A type that stands for no united hydrogens has a count of 0 and keeps the plain atomic
        // weight.
        const double mass = atom->get_atomwt(firstOfType[k]) + types[k][1] * get_element_weight(1);
        out << sp(2) << k + 1 << sp(6) << g5(mass) << '\n';
    }
    out << "\n Pair Coeffs \n\n";
    // The look-up uses the field type alone, so atom types that differ in united hydrogens repeat
    // the same pair of values.
    for (size_t k = 0; k < types.size(); ++k)
        out << sp(2) << k + 1 << sp(4) << g5(params->vdw_k->get_eps(types[k][0])) << sp(5)
            << g5(params->vdw_k->get_rad(types[k][0])) << '\n';
    if (!btypes.empty()) {
        out << "\n Bond Coeffs \n\n";
        for (size_t k = 0; k < btypes.size(); ++k) {
            double f = 0, r0 = 0;
            // Looked up by the type key and not by a particular bond, which gives one line for
            // each number used in the Bonds section.
            bonds.get_bond_constants(btypes[k][0], btypes[k][1], &f, &r0);
            out << sp(2) << k + 1 << sp(5) << g5(f) << sp(5) << g5(r0) << '\n';
        }
    }
    if (!atypes.empty()) {
        out << "\n Angle Coeffs \n\n";
        for (size_t k = 0; k < atypes.size(); ++k) {
            double f = 0, t0 = 0;
            angles.get_angle_constants(atypes[k][0], atypes[k][1], atypes[k][2], &f, &t0);
            out << sp(2) << k + 1 << sp(5) << g5(f) << sp(7) << g5(t0) << '\n';
        }
    }
    if (!dtypes.empty()) {
        // The style after # lets LAMMPS compare the section with the dihedral_style in use and
        // warn when they differ.
        out << "\n Dihedral Coeffs # multi/harmonic\n\n";
        for (size_t k = 0; k < dtypes.size(); ++k)
            out << sp(2) << k + 1 << multi_harmonic_coefficients(ffield->torsunit, dtypes[k].second)
                << '\n';
    }
    // LAMMPS expects a blank line before and after a section's keyword, so these empty lines are
    // part of the format.
    out << '\n';
    if (!itypes.empty()) {
        out << " Improper Coeffs # cvff\n\n";
        for (size_t k = 0; k < itypes.size(); ++k) {
            const ImproperTerm& t = itypes[k].second;
            out << sp(2) << k + 1 << sp(5) << g5(t.k) << sp(4) << t.d << sp(4) << t.n << '\n';
        }
        out << '\n';
    }
    out << "\n Atoms \n\n";
    // The fixed 1 is the molecule number: the lines follow atom_style full, with atom, molecule,
    // type, charge and x, y, z, and the whole structure counts as one molecule.
    for (int i = 0; i < natom; ++i)
        out << sp(2) << i + 1 << "   1    " << typeOf[i] << sp(4) << g5(atom->get_charge(i))
            << sp(4) << g5(atom->get_x(i)) << sp(5) << g5(atom->get_y(i)) << sp(5)
            << g5(atom->get_z(i)) << '\n';
    if (!bondType.empty()) {
        out << "\n  Bonds \n\n";
        for (int k = 0; k < bonds.get_nbnd(); ++k) {
            const PAIR p = bonds.get_i12(k);
            // The store counts atoms from 0 and LAMMPS from 1, hence the + 1 here and in the
            // sections below.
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
            // The atoms go out in the torsion's own direction even if its type key was reversed;
            // the angle is the same both ways, so the type still fits.
            out << sp(2) << k + 1 << sp(5) << dihedralType[k] << sp(5) << q.ia + 1 << sp(5)
                << q.ib + 1 << sp(5) << q.ic + 1 << sp(5) << q.id + 1 << '\n';
        }
    }
    out << '\n';
    if (!improperType.empty()) {
        out << "  Impropers \n\n";
        // Runs over the terms and not over the improper torsions, so the numbers agree with the
        // count in the header.
        for (size_t k = 0; k < improperType.size(); ++k) {
            const MyQuartet& q = improperAtoms[k];
            out << sp(2) << k + 1 << sp(5) << improperType[k] << sp(5) << q[0] + 1 << sp(5)
                << q[1] + 1 << sp(5) << q[2] + 1 << sp(5) << q[3] + 1 << '\n';
        }
        out << '\n';
    }
    // The text is complete by now, and restoring before the save leaves the program in its old
    // state even if the file cannot be written.
    restore();
    return hub.save_new_text(path, out.str());
}
