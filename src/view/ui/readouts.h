#pragma once
// The texts the view writes beside atoms and at measurement points: the
// read-out of a measurement query and the label of one atom. Kept apart from
// the drawing so that the same words can be checked without a GL context.

#include <QString>

#include <string>

class Atom;

namespace readouts {

// v in general notation with `digits` significant digits, trailing zeros
// dropped (as printf's %g).
QString gnum(double v, int digits);

// The number of the four atom entries that are not negative.
int query_atom_count(const int atoms[4]);

// The text of a placed query with the given atoms (click order, -1 empty);
// `above` is whether the query point lies higher than the first atom.
// Empty for a query without atoms.
QString query_text(Atom& atom, const int atoms[4], bool above);

// The label of atom ia in label style `style` (1 to 11); empty for styles that
// write no text.
QString label_text(const Atom& atom, int ia, int style);

}  // namespace readouts
