/*
 * Turns atom data into the short texts that the view draws. For a query, the number of filled
 * entries chooses the measurement: position, charge and chirality for one atom, distance for two,
 * angle for three, dihedral for four. Pairs of hydrogens on neighbouring atoms also get a coupling
 * in Hz. Atom does the geometry, and gnum formats the measured values. Nothing here checks atom
 * indices against the store, so callers must do that first.
 */
#include "view/ui/readouts.h"

#include "model/atom.h"

#include <cmath>
#include <cstdio>

namespace readouts {

QString gnum(double v, int digits)
{
    char buf[64];
    // For example, 109.4712 with 5 digits gives 109.47, and 1.5 stays 1.5.
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return QString::fromLatin1(buf);
}

int query_atom_count(const int atoms[4])
{
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (atoms[k] >= 0)
            ++n;
    return n;
}

namespace {

bool isHydrogen(const Atom& atom, int ia) { return atom.get_tkf_type(ia) == 5; }

double nearZero(double v) { return std::fabs(v) < 0.0001 ? 0.01 : v; }

}  // namespace

// The count stands for the first n entries, so atoms must be filled from the front without gaps.
QString query_text(Atom& atom, const int atoms[4], bool above)
{
    const int n = query_atom_count(atoms);
    const int a1 = atoms[0], a2 = atoms[1], a3 = atoms[2], a4 = atoms[3];
    switch (n) {
    case 4: {
        const double phi = atom.dihdrl(a1, a2, a3, a4);
        // The coupling is given only for a chain H-x-y-H: both ends are hydrogens, and the first
        // neighbour of each is the middle atom next to it.
        if (isHydrogen(atom, a1) && isHydrogen(atom, a4) && atom.get_iat(a1, 0) == a2 &&
            atom.get_iat(a4, 0) == a3) {
            const double j = atom.couple(a1, a2, a3, a4);
            return gnum(j, 5) + "  Hz    " + gnum(phi, 5) + (above ? "  Deg" : " Deg");
        }
        return gnum(phi, 5) + "  Deg";
    }
    case 3:
        return gnum(atom.angljm(a1, a2, a3), 5) + (above ? "  Deg" : " Deg");
    case 2: {
        const double r = atom.distjm(a1, a2);
        if (isHydrogen(atom, a1) && isHydrogen(atom, a2)) {
            const int c = atom.get_iat(a1, 0), d = atom.get_iat(a2, 0);
            // The two first neighbours must exist and be bonded to each other; the path a1, c, d,
            // a2 then supplies the coupling and the dihedral.
            if (c >= 0 && d >= 0 && atom.is_bond(c, d)) {
                const double j = atom.couple(a1, c, d, a2);
                const double phi = atom.dihdrl(a1, c, d, a2);
                return gnum(r, 5) + " A  " + gnum(j, 4) + " Hz  " + gnum(phi, 4) + "  Deg";
            }
        }
        return gnum(r, 5) + " A";
    }
    case 1: {
        const int chir = atom.find_chirality(a1);
        const QString label = chir == 1 ? "R" : chir == -1 ? "S" : "?";
        return "xyz: " + gnum(nearZero(atom.get_x(a1)), 3) + "  " + gnum(nearZero(atom.get_y(a1)), 3) +
               "  " + gnum(nearZero(atom.get_z(a1)), 3) + " Chrg: " + gnum(atom.get_charge(a1), 4) +
               " Chiral: " + label;
    }
    default:
        return QString();
    }
}

// Styles 2 and 3 differ only in the base: atom 0 reads 0 or 1. The empty text for other styles
// makes label_atom draw nothing.
QString label_text(const Atom& atom, int ia, int style)
{
    switch (style) {
    case 1: return QString::fromStdString(atom.get_atom_symbol(ia));
    case 2: return QString::number(ia);
    case 3: return QString::number(ia + 1);
    case 4: return QString::number(atom.get_type(ia));
    case 5: return QString::number(atom.get_tkf_type(ia));
    case 6: return QString::number(atom.get_mm3_type(ia));
    case 7: return QString::number(atom.get_mmff_type(ia));
    case 8: return QString::number(atom.get_opls_type(ia));
    case 9: return QString::number(atom.get_oplsua_type(ia));
    case 10: return gnum(atom.get_charge(ia), 6);
    case 11: return QString::number(atom.get_molecule(ia));
    default: return QString();
    }
}

}  // namespace readouts
