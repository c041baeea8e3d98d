// The polymer builder's chain growth.

#include "builder/polymer.h"

#include "builder/monomer.h"
#include "builder/rotors.h"
#include "model/atom.h"
#include "model/contacts.h"
#include "model/elements.h"
#include "model/progress.h"
#include "perception/addHydrogen.h"
#include "perception/atomType.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace polymer {

using monomer::E_BIT;
using monomer::EA_BIT;
using monomer::ER_BIT;
using monomer::S_BIT;
using monomer::SA_BIT;
using monomer::SR_BIT;
using Vec3 = Eigen::Vector3d;

namespace {

int last_with(const Atom& atom, int bit)
{
    int found = -1;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_flags(i) & bit)
            found = i;
    return found;
}

// The first neighbour of `a` in slot order that satisfies `test`, -1 if none.
template <typename Test>
int first_neighbour(const Atom& atom, int a, Test test)
{
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int n = atom.get_iat(a, j);
        if (n >= 0 && test(n))
            return n;
    }
    return -1;
}

// The rotation that lays v along +x (about z first, then about y).
Eigen::Matrix3d align_with_x(const Vec3& v, double lthresh)
{
    const double r = std::hypot(v.x(), v.y());
    double sz = 0.0, cz = 1.0;
    if (r >= 1e-5) {
        sz = -v.y() / r;
        cz = v.x() / r;
    }
    const double l = std::sqrt(r * r + v.z() * v.z());
    double sy = 0.0, cy = 1.0;
    if (l >= lthresh) {
        sy = v.z() / l;
        cy = r / l;
    }
    Eigen::Matrix3d rz, ry;
    rz << cz, -sz, 0, sz, cz, 0, 0, 0, 1;
    ry << cy, 0, sy, 0, 1, 0, -sy, 0, cy;
    return ry * rz;
}

// The bond order of a-b, 0 when they are not bonded.
int bond_order(const Atom& atom, int a, int b)
{
    for (int j = 0; j < MAXNEIGHBOURS; ++j)
        if (atom.get_iat(a, j) == b)
            return atom.get_bo(a, j);
    return 0;
}

// The shortest path of heavy atoms from `from` to `to` (both included), not
// using the bond skipA-skipB; empty when there is none.
std::vector<int> heavy_path(const Atom& atom, int from, int to, int skipA = -1, int skipB = -1)
{
    std::vector<int> prev(atom.get_natom(), -2);
    std::deque<int> queue{from};
    prev[from] = -1;
    while (!queue.empty() && prev[to] == -2) {
        const int a = queue.front();
        queue.pop_front();
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = atom.get_iat(a, j);
            if (n < 0 || prev[n] != -2 || atom.get_atomnum(n) <= 1)
                continue;
            if ((a == skipA && n == skipB) || (a == skipB && n == skipA))
                continue;
            prev[n] = a;
            queue.push_back(n);
        }
    }
    std::vector<int> path;
    if (prev[to] == -2)
        return path;
    for (int a = to; a >= 0; a = prev[a])
        path.insert(path.begin(), a);
    return path;
}

// Sets every torsion along front-S-...-E-back (the unit's heavy-atom path
// from S to E) to `angle`, turning the side towards `back`. Bonds that are
// not single or that close a ring keep the unit's own geometry; a missing
// end (-1) drops the torsions that need it.
void set_backbone(Atom& atom, int front, int s, int e, int back, double angle)
{
    std::vector<int> b = heavy_path(atom, s, e);
    if (b.empty())
        return;
    if (front >= 0)
        b.insert(b.begin(), front);
    if (back >= 0)
        b.push_back(back);
    for (size_t i = 0; i + 3 < b.size(); ++i) {
        const int n1 = b[i + 1], n2 = b[i + 2];
        if (bond_order(atom, n1, n2) != 1 || !heavy_path(atom, n1, n2, n1, n2).empty())
            continue;
        atom.rotb(b[i], n1, n2, b[i + 3], angle);
    }
}

// The tagged end atom of molecule `mol` and its tagged leaving atom (-1 for
// each one that is missing).
std::pair<int, int> unit_end(const Atom& atom, int mol)
{
    int e = -1;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_molecule(i) == mol && atom.get_atomnum(i) != 0 && (atom.get_flags(i) & E_BIT))
            e = i;
    if (e < 0)
        return {-1, -1};
    return {e, first_neighbour(atom, e, [&](int n) { return (atom.get_flags(n) & ER_BIT) != 0; })};
}

}  // namespace

void connect_poly(Atom& atom, int e, int s, int er, int sr, int ea, int sa, double angle)
{
    const int imain = atom.get_molecule(e);
    const int isub = atom.get_molecule(s);
    const Vec3 pe = atom.get_coord(e), per = atom.get_coord(er);
    const Vec3 ps = atom.get_coord(s), psr = atom.get_coord(sr);
    const Vec3 u = per - pe;
    const Vec3 w = ps - psr;
    const Eigen::Matrix3d au = align_with_x(u, 1e-4);
    const Eigen::Matrix3d aw = align_with_x(w, 1e-5);
    // S lands on the line from E towards ER at the bond length of the two
    // elements; SR behind it at its old distance.
    const double bond = get_element_radius(atom.get_atomnum(e)) +
                        get_element_radius(atom.get_atomnum(s));
    const double shift = bond - w.norm();
    const Eigen::Matrix3d rot = au.transpose() * aw;
    const Vec3 off = au.transpose() * Vec3(shift, 0, 0) + pe;
    for (int i = 0; i < atom.get_natom(); ++i) {
        if (atom.get_molecule(i) != isub || atom.get_atomnum(i) == 0)
            continue;
        const Vec3 p = rot * (atom.get_coord(i) - psr) + off;
        atom.set_x(i, p.x());
        atom.set_y(i, p.y());
        atom.set_z(i, p.z());
    }
    atom.make_bond(e, s, 1);
    // The leaving atoms and the hydrogens of the two join atoms.
    auto strip = [&atom](int centre, int other, int leaving) {
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = atom.get_iat(centre, j);
            if (n < 0 || n == other)
                continue;
            if (n == leaving || atom.get_atomnum(n) == 1)
                atom.delete_atom(n);
        }
    };
    strip(e, s, er);
    strip(s, e, sr);
    // A dihedral atom that left with them is replaced by the join atom's first
    // remaining neighbour.
    auto gone = [&atom](int a) { return a < 0 || atom.get_atomnum(a) == 0; };
    if (gone(ea))
        ea = first_neighbour(atom, e, [&](int n) { return n != s && atom.get_atomnum(n) != 0; });
    if (gone(sa))
        sa = first_neighbour(atom, s, [&](int n) { return n != e && atom.get_atomnum(n) != 0; });
    atom.rotb(ea, e, s, sa, angle);
    // The torsions inside the new unit, up to the atom that leaves at the
    // next join.
    const std::pair<int, int> end = unit_end(atom, isub);
    if (end.first >= 0)
        set_backbone(atom, e, s, end.first, end.second, angle);
    atom.zero_flags(e);
    atom.zero_flags(s);
    // Only the two join atoms lost hydrogens: the others keep their places
    // (and the leaving-atom tag of the new end), the lone pairs are made anew.
    const Vec3 joint = atom.get_coord(s);
    atom.addH->hdelete(1);
    atom.hadd();
    // Only groups near the new bond can meet the new unit. The chain's tagged
    // ends keep their leaving atoms where the next join's torsion needs them.
    constexpr double kNearJoint = 6.0;
    turn_terminal_groups(
        atom,
        [&](int i) { return atom.get_molecule(i) == imain || atom.get_molecule(i) == isub; },
        [&](int c) {
            if ((atom.get_coord(c) - joint).norm() > kNearJoint)
                return true;
            if (atom.get_flags(c) & (S_BIT | E_BIT))
                return true;
            for (int j = 0; j < MAXNEIGHBOURS; ++j) {
                const int m = atom.get_iat(c, j);
                if (m >= 0 && (atom.get_flags(m) & (SR_BIT | ER_BIT)))
                    return true;
            }
            return false;
        });
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_molecule(i) == isub)
            atom.set_molecule(i, imain);
}

bool add_monomer(Atom& atom, const std::string& file, bool startsChain, int ncopies, double angle,
                 Progress* progress, QString* message)
{
    auto fail = [&](const Atom::Saved& before, const QString& why) {
        atom.restore_store(before);
        if (message)
            *message = why;
        return false;
    };
    const Atom::Saved before = atom.save_store();
    if (ncopies < 1)
        ncopies = 1;
    auto finish = [&](bool clearZeroOrders) {
        if (clearZeroOrders)
            for (int i = 0; i < atom.get_natom(); ++i)
                for (int j = 0; j < MAXNEIGHBOURS; ++j)
                    if (atom.get_iat(i, j) >= 0 && atom.get_bo(i, j) == 0)
                        atom.set_iat(i, j, -1);
        atom.typer->type();
        atom.generate_bonds();
        atom.initialTransform();
        return true;
    };
    if (!startsChain && atom.get_natom() == 0) {
        atom.increment_molecule();
        const monomer::ReadResult r = monomer::read(atom, file);
        if (!r.ok)
            return fail(before, r.error);
        return finish(true);
    }
    for (int copy = 0; copy < ncopies; ++copy) {
        if (progress) {
            progress->text(QStringLiteral("Polymer Builder: copy %1 of %2").arg(copy + 1).arg(ncopies));
            progress->yield();
            if (progress->stop_requested())
                return fail(before, QStringLiteral("The build was stopped: the structure is as it "
                                                   "was before Add Monomer."));
        }
        const int s = last_with(atom, S_BIT);
        const int e = last_with(atom, E_BIT);
        if (s < 0 || e < 0) {
            if (!startsChain)
                return fail(before, QStringLiteral("Polymer tags not found"));
            atom.increment_molecule();
            const monomer::ReadResult r = monomer::read(atom, file);
            if (!r.ok)
                return fail(before, r.error);
            if (!r.tagged)
                return fail(before, QStringLiteral("The monomer file %1 has no monomer block "
                                                   "(<Monomer>): it cannot start a chain.")
                                        .arg(QString::fromStdString(file)));
            for (int i = r.first; i < r.first + r.natoms; ++i)
                if (atom.get_flags(i) & S_BIT) {
                    const int sr = first_neighbour(
                        atom, i, [&](int n) { return (atom.get_flags(n) & SR_BIT) != 0; });
                    const std::pair<int, int> end = unit_end(atom, atom.get_molecule(i));
                    if (end.first >= 0)
                        set_backbone(atom, sr, i, end.first, end.second, angle);
                    break;
                }
            atom.typer->type();
            atom.generate_bonds();
            continue;
        }
        int er = first_neighbour(atom, e, [&](int n) { return (atom.get_flags(n) & ER_BIT) != 0; });
        if (er < 0)
            er = first_neighbour(atom, e, [&](int n) { return atom.get_atomnum(n) == 1; });
        if (er < 0)
            return fail(before, QStringLiteral("The end atom of the chain has neither a tagged atom "
                                               "to remove (ER) nor a hydrogen: nothing to join to."));
        const int ea = first_neighbour(atom, e, [&](int n) { return (atom.get_flags(n) & EA_BIT) != 0; });
        atom.increment_molecule();
        const monomer::ReadResult r = monomer::read(atom, file);
        if (!r.ok)
            return fail(before, r.error);
        if (!r.tagged)
            return fail(before, QStringLiteral("The monomer file %1 has no monomer block "
                                               "(<Monomer>).")
                                    .arg(QString::fromStdString(file)));
        int s2 = -1;
        for (int i = r.first; i < r.first + r.natoms && s2 < 0; ++i)
            if (atom.get_flags(i) & S_BIT)
                s2 = i;
        if (s2 < 0)
            return fail(before, QStringLiteral("The monomer has no start atom (S)."));
        const int sr = first_neighbour(atom, s2, [&](int n) { return (atom.get_flags(n) & SR_BIT) != 0; });
        const int sa = first_neighbour(atom, s2, [&](int n) { return (atom.get_flags(n) & SA_BIT) != 0; });
        if (sr < 0)
            return fail(before, QStringLiteral("The start atom of the monomer has no tagged atom to "
                                               "remove (SR) among its neighbours."));
        const int chain = atom.get_molecule(e);
        connect_poly(atom, e, s2, er, sr, ea, sa, angle);
        std::vector<contacts::Contact> close = contacts::find(atom, 0, atom.get_natom());
        close.erase(std::remove_if(close.begin(), close.end(),
                                   [&](const contacts::Contact& c) {
                                       return atom.get_molecule(c.i) != chain ||
                                              atom.get_molecule(c.j) != chain;
                                   }),
                    close.end());
        if (!close.empty())
            return fail(before, QStringLiteral("The monomer joined as residue %1 of the %2 "
                                               "added would stand too close to the chain at a "
                                               "joint dihedral of %3 degrees: %4. The structure "
                                               "is as it was before Add Monomer.")
                                    .arg(copy + 1)
                                    .arg(ncopies)
                                    .arg(angle)
                                    .arg(contacts::describe(atom, close)));
    }
    return finish(!startsChain);
}

}  // namespace polymer
