/*
 * Decides which marked atoms form conjugated groups and prepares the bond and torsion records an
 * SCF on each group needs. build_system filters the marks, groups the atoms by bonding and lists
 * their bonds and torsions; load_bond_constants adds constants and slopes to those records, and
 * local_lists copies out one group's share. The records refer to each other by index, so the
 * group, bond and torsion lists must keep their order once built. The constants have to be loaded
 * before local_lists if the copies are to carry them.
 */
#include "pisystem/pisetup.h"

#include "model/atom.h"
#include "model/elements.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/field.h"
#include "params/param.h"
#include "terms/bonds.h"
#include "terms/torsions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace pisys {

// Rows are tried in table order and a type match has no priority over a class match: the first row
// that fits either one wins. A negative cls switches the class test off.
int piatom_row(const Parameters* params, int t, int cls)
{
    const Atom_k* ak = params->atom_k;
    for (int r = 0; r < ak->get_npiatom(); ++r) {
        const int k = ak->get_kat(r);
        if (k == t || (cls >= 0 && k == cls))
            return r;
    }
    return -1;
}

double distance(const Atom* atom, int a, int b)
{
    const double dx = atom->get_x(a) - atom->get_x(b);
    const double dy = atom->get_y(a) - atom->get_y(b);
    const double dz = atom->get_z(a) - atom->get_z(b);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

// Atom index 4 with atomic number 6 becomes "C(5)", counting from 1 for the user; an atomic number
// outside the element table shows as "?".
std::string atom_label(const Atom* atom, int i)
{
    const int z = atom->get_atomnum(i);
    const std::string sym = (z >= 1 && z <= NELEMENTS) ? Elements[z - 1].symbol : std::string("?");
    return sym + "(" + std::to_string(i + 1) + ")";
}

// Groups of bonded list atoms, each in ascending order, ordered by their
// lowest atom.
std::vector<std::vector<int>> find_pigroups(const Atom* atom, std::vector<int> list)
{
    std::vector<std::vector<int>> groups;
    std::vector<bool> taken(list.size(), false);
    for (std::size_t start = 0; start < list.size(); ++start) {
        if (taken[start])
            continue;
        std::vector<int> group{list[start]};
        taken[start] = true;
        // The group grows while it is being scanned: size() is read again on each pass, so atoms
        // just added have their own neighbours searched too. With bonds 0-1, 1-2 and 4-5, starting
        // at 0 collects 0, 1, 2, and the next free start, 4, collects 4, 5.
        for (std::size_t m = 0; m < group.size(); ++m) {
            for (std::size_t e = 0; e < list.size(); ++e) {
                if (!taken[e] && atom->is_bond(group[m], list[e])) {
                    taken[e] = true;
                    group.push_back(list[e]);
                }
            }
        }
        // An atom's place in its group serves as its orbital index, so the order has to be settled
        // before bonds are built from it.
        std::sort(group.begin(), group.end());
        groups.push_back(std::move(group));
    }
    return groups;
}

int position(const std::vector<int>& v, int a)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == a)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

bool build_system(Atom* atom, Bonds* bonds, Torsions* torsions, Parameters* params,
                  ForceField* ffield, double pivA, PiSystem& sys)
{
    sys = PiSystem();
    // Switched off before any check, so each return of false leaves the pi calculation off.
    ffield->set_use_picalc(0);
    const int field = ffield->get_type();
    const int natom = atom->get_natom();
    if (field != ffid::TKF && field != ffid::MM3)
        return false;

    std::vector<int> members;
    std::string heavy;
    for (int i = 0; i < natom; ++i) {
        if (!(atom->get_flags(i) & atomflag::PI))
            continue;
        // Only MM3 may match a table row by atom class; under TKF the -1 limits the search to the
        // atom's type.
        const int cls = field == ffid::MM3 ? atom->get_tclass(i) : -1;
        if (piatom_row(params, atom->get_type(i), cls) < 0) {
            // Dropping the atom from members would not be enough: the bond and torsion loops below
            // test the mark itself.
            atom->clear_flags(i, atomflag::PI);
            continue;
        }
        // The overlap integrals know the elements up to argon only.
        if (slater_exponent(atom->get_atomnum(i)) <= 0.0) {
            atom->clear_flags(i, atomflag::PI);
            heavy += (heavy.empty() ? "" : ", ") + atom_label(atom, i);
            continue;
        }
        members.push_back(i);
    }
    if (!heavy.empty()) {
        const std::string m = "Pi atoms beyond argon left out of the pi system: " + heavy;
        sys.notes.push_back(m);
    }
    // One orbital has nothing to pair with. The notes gathered so far stay in sys, so the user
    // still hears about left out atoms when no pi system results.
    if (members.size() < 2) {
        for (int i = 0; i < natom; ++i)
            atom->clear_flags(i, atomflag::PI);
        return false;
    }
    ffield->set_use_picalc(1);
    sys.groups = find_pigroups(atom, members);

    // Pi bonds, in bond-list order.
    for (int k = 0; k < bonds->get_nbnd(); ++k) {
        const PAIR p = bonds->get_i12(k);
        const int a = p.ia, b = p.ib;
        if (!(atom->get_flags(a) & atomflag::PI) || !(atom->get_flags(b) & atomflag::PI))
            continue;
        for (std::size_t f = 0; f < sys.groups.size(); ++f) {
            const int pa = position(sys.groups[f], a), pb = position(sys.groups[f], b);
            if (pa < 0 || pb < 0)
                continue;
            PiBond pbnd;
            pbnd.ia = a;
            pbnd.ib = b;
            pbnd.nb = k;
            // The group is ascending, so ii is always less than kk, whichever way round the bond
            // list names the atoms. In group {3, 5, 8} a bond given as 8-5 has pa = 2 and pb = 1,
            // which yields ii = 1 and kk = 2.
            pbnd.ii = a < b ? pa : pb;
            pbnd.kk = a < b ? pb : pa;
            pbnd.ifrag = static_cast<int>(f);
            sys.bonds.push_back(pbnd);
            break;
        }
    }
    // Pi torsions, in torsion-list order.
    for (int k = 0; k < torsions->get_ntor(); ++k) {
        const QUAD q = torsions->get_i14(k);
        const int b = q.ib, c = q.ic;
        if (!(atom->get_flags(b) & atomflag::PI) || !(atom->get_flags(c) & atomflag::PI))
            continue;
        int frag = -1;
        for (std::size_t f = 0; f < sys.groups.size() && frag < 0; ++f)
            if (position(sys.groups[f], b) >= 0 && position(sys.groups[f], c) >= 0)
                frag = static_cast<int>(f);
        int ibpi = -1;
        for (std::size_t j = 0; j < sys.bonds.size() && ibpi < 0; ++j)
            if ((sys.bonds[j].ia == b && sys.bonds[j].ib == c) ||
                (sys.bonds[j].ia == c && sys.bonds[j].ib == b))
                ibpi = static_cast<int>(j);
        // Two central atoms can share a fragment without a pi bond between them being listed; such
        // a torsion has no bond order to follow and is left out.
        if (frag < 0 || ibpi < 0)
            continue;
        PiTor t;
        t.ia = b;
        t.ib = c;
        t.nt = k;
        t.ibpi = ibpi;
        t.ifrag = frag;
        // The offset applies only when all four atoms, the outer two included, have type 2; any
        // other torsion about a pi bond gets 0.
        const bool alkene = atom->get_type(q.ia) == 2 && atom->get_type(b) == 2 &&
                            atom->get_type(c) == 2 && atom->get_type(q.id) == 2;
        t.pivA = alkene ? pivA : 0.0;
        sys.tors.push_back(t);
    }
    find_piplane(atom, sys.groups, sys.piperp);
    return true;
}

void load_bond_constants(Atom* atom, Bonds* bonds, Torsions* torsions, Parameters* params,
                         bool tkf, std::vector<PiBond>& bondlist, std::vector<PiTor>& torlist)
{
    const Bond_k* bt = params->bond_k;
    for (PiBond& b : bondlist) {
        // The bond is looked up again by its atoms, which also renews nb. When it is not found,
        // the index and constants keep their earlier values.
        const int k = bonds->find_bond(b.ia, b.ib);
        if (k >= 0) {
            b.nb = k;
            b.bk = bonds->get_bk(k);
            b.bl = bonds->get_bl(k);
        }
        const int ta = atom->get_type(b.ia), tb = atom->get_type(b.ib);
        char key[16];
        // The key holds both types in three digits each, the smaller first, so the order of the
        // atoms does not matter: types 41 and 2 give "002041". The first row with that key is
        // used, and without one both slopes are 0, so the bond order has no effect through them.
        std::snprintf(key, sizeof key, "%03d%03d", std::min(ta, tb), std::max(ta, tb));
        int row = -1;
        for (int r = 0; r < bt->get_npibond() && row < 0; ++r)
            if (bt->get_kbpi(r) == key)
                row = r;
        if (row >= 0) {
            b.pk = bt->get_sslop(row);
            b.pl = bt->get_tslop(row);
        } else {
            b.pk = b.pl = 0.0;
        }
    }
    for (PiTor& t : torlist)
        if (t.nt >= 0 && t.nt < torsions->get_ntor())
            t.tc = torsions->get_v2(t.nt);
}

void local_lists(int frag, const std::vector<PiBond>& bondlist,
                 const std::vector<PiTor>& torlist, std::vector<PiBond>& local_bond,
                 std::vector<PiTor>& local_tor)
{
    local_bond.clear();
    local_tor.clear();
    for (const PiBond& b : bondlist)
        if (b.ifrag == frag)
            local_bond.push_back(b);
    // Each torsion is taken by value because ibpi is rewritten to a local index; the entry in
    // torlist keeps its index into the full bond list.
    for (PiTor t : torlist) {
        if (t.ifrag != frag)
            continue;
        t.ibpi = -1;
        for (std::size_t j = 0; j < local_bond.size(); ++j) {
            const PiBond& b = local_bond[j];
            if ((b.ia == t.ia && b.ib == t.ib) || (b.ia == t.ib && b.ib == t.ia)) {
                t.ibpi = static_cast<int>(j);
                break;
            }
        }
        local_tor.push_back(t);
    }
}

}  // namespace pisys
