#pragma once
// The Molecule menu's edits of the store, molecule by molecule: selecting,
// joining two molecules at picked end atoms, renumbering by connectivity and
// grouping alike molecules. Refusals are information boxes through the
// prompt interface; each function returns whether it changed the store.

#include <QStringList>

class Atom;

namespace molmenu {

// The last picked atom's molecule becomes the selected molecule.
bool select_molecule(Atom& atom);
void clear_selected_molecule(Atom& atom);
// Joins the molecules of the first two picked atoms, each picked atom being
// an end atom (one heavy-atom neighbour at most) of its molecule.
bool connect_molecules(Atom& atom);
void find_all_molecules(Atom& atom);
// Sorts the molecules into groups of equal integer weight and formula.
bool group_molecules(Atom& atom);
// The molecule-group count of the latest grouping: its number of groups less
// one, 0 when every molecule is alike or nothing was grouped.
int ngroup(const Atom& atom);

// The rows the delete dialog lists: one per molecule group ("formula MW: w
// Copies: n") when the molecules are grouped, else one formula per molecule.
// *groups tells which.
QStringList deletion_rows(const Atom& atom, bool* groups);
// Deletes the molecules of one row of such a list and rebuilds the molecule
// (and group) lists; false when the row is outside the list.
bool delete_row(Atom& atom, bool groups, int row);

}  // namespace molmenu
