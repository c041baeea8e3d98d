#pragma once
// Inserting the built-in templates: rings, amino acids and caps (joined into
// peptides), sugars (joined into chains) and organometallic fragments. Each
// inserter appends the chosen record as a new molecule, types the whole store
// and places or joins the new molecule; the caller repaints.

#include <QString>

#include <vector>

class Atom;
class Parameters;

// Ring button 1..32; any other number changes nothing.
void read_ring_data(int ibutton, Atom* atom);
// Residue 1..24, cap 25..28 (acetyl, formyl, N-methyl amide, amide); iconnect
// 1 joins a residue to the chain end; iturn the backbone code (-1, 0..3).
// After a join every side chain of the chain takes the first staggered chi1
// (-60, 180, 60 degrees) that keeps it clear of the rest (heavy atoms 2.5 A
// apart, H and O 2.0 A unless hydrogen-bonded), with chi2 turned as well
// where chi1 alone does not do it; the residues that nothing clears, counted
// from 1 along the chain, are returned (they keep their least crowded place).
// A proline's ring cannot turn: it is returned when it meets the chain.
// A join that would leave an atom of the new residue or cap too close to
// another residue's (the bounds of model/contacts.h), as a proline inside a
// helix on the place of the N-H...O=C bond to residue i-4, is not made: the
// store is put back as it was, nothing is returned and `refusal` (when
// given) names the residue and the atoms.
std::vector<int> read_amino_data(int ibutton, Atom* atom, int iconnect, int iturn,
                                 QString* refusal = nullptr);
// Sugar 1..25; iturn 11 alpha, 12 beta (numbers 9..16); iconn the linkage
// 2, 3, 4 or 6; iconnect 1 joins the sugar to the chain end.
// A join that would leave two atoms of the chain too close is not made (the
// store is put back) and `refusal` says which.
void read_sugar_data(int ibutton, Atom* atom, int iconnect, int iturn, int iconn,
                     QString* refusal = nullptr);
// Fragment button 1..16; any other number changes nothing.
void read_orgmet_data(int ibutton, Atom* atom, Parameters* params);

// Sets every atom's current type to its type in the force field `field`
// (1 TKF, 3 MM3, 7 MMFF94, 8 OPLS-UA, 9 OPLS-AA).
void set_current_field_types(Atom* atom, int field);

// The text lines of a record, for tests: family 0 rings, 1 amino acids and
// caps, 2 sugars (in header order, 33 records), 3 fragments; index from 0.
// Null (and count 0) outside the family.
const char* const* template_record(int family, int index, int* count);
int template_record_count(int family);
