#pragma once
// Atoms of a built structure that stand too close: pairs neither bonded nor
// bonded to one common atom, nearer than kHeavyContact (both heavy atoms) or
// kHydrogenContact (a hydrogen in the pair). A hydrogen bond (a hydrogen on
// N or O and an N or O acceptor, donor and acceptor 2.5 A or more apart) is
// no close pair. The builders check what they
// made with it and refuse a structure that fails.

#include <QString>

#include <functional>
#include <vector>

class Atom;

namespace contacts {

constexpr double kHeavyContact = 2.0;
constexpr double kHydrogenContact = 1.7;

struct Contact {
    int i = -1, j = -1;  // store indices, i < j
    double r = 0.0;      // their distance (Å)
};

// True when atoms i and j are bonded or bonded to one common atom.
bool within_two_bonds(const Atom& atom, int i, int j);

// The close pairs among the atoms `first` .. `last` - 1 (holes and lone
// pairs left out), the closest first; with `margin`, the pairs within the
// bounds plus the margin.
std::vector<Contact> find(const Atom& atom, int first, int last, double margin = 0.0);

// "H5 and O12 of residue 3 stand 1.06 Å apart" for the closest pair, with
// `residue` (when given) naming the residue of an atom (an empty name leaves
// the residue out); empty when there is no pair.
QString describe(const Atom& atom, const std::vector<Contact>& found,
                 const std::function<QString(int)>& residue = {});

}  // namespace contacts
