#pragma once
// What the two pi-SCF classes share before their SCF: which marked atoms take
// part, the conjugated fragments, the pi bonds and pi torsions with their
// parameters, and the pi-orbital planes.

#include "pisystem/pimath.h"

#include <array>
#include <string>
#include <vector>

class Atom;
class Bonds;
class Torsions;
class ForceField;
class Parameters;

namespace pisys {

// One pi bond of the structure.
struct PiBond {
    int ia = 0, ib = 0;   // the two atoms, as the bond list gives them
    int nb = 0;           // index in the bond list
    int ii = 0, kk = 0;   // orbital indices of the lower- and higher-numbered atom
    int ifrag = 0;        // fragment index
    double bk = 0.0;      // stretching constant as assigned before any alteration
    double bl = 0.0;      // natural length (A) as assigned before any alteration
    double pk = 0.0;      // slope of the constant against the bond order
    double pl = 0.0;      // slope of the length against the bond order
};

// One torsion about a pi bond.
struct PiTor {
    int ia = 0, ib = 0;   // the central atoms
    int nt = 0;           // index in the torsion list
    int ibpi = -1;        // the central pi bond (in the fragment's own copy: local index)
    int ifrag = 0;
    double pivA = 0.0;    // offset added to the scaled bond order
    double tc = 0.0;      // V2 as assigned before any alteration
};

// The pi system found at construction.
struct PiSystem {
    std::vector<std::vector<int>> groups;   // atoms of each fragment, ascending
    std::vector<PiBond> bonds;
    std::vector<PiTor> tors;
    std::vector<std::array<int, 3>> piperp;
    std::vector<std::string> notes;         // what the user should be told
};

// The marked atoms that take part under the current field (its live pi-atom
// table has a row for their current type and their element has a p-orbital
// exponent); the others lose their mark. Switches the field's pi-SCF on when
// two or more take part and then fills sys; otherwise clears every mark.
// pivA is the torsion offset of the field. False when no pi system results.
bool build_system(Atom* atom, Bonds* bonds, Torsions* torsions, Parameters* params,
                  ForceField* ffield, double pivA, PiSystem& sys);

// The fragments of sys as a calculation's fragment records: one Frag per
// group, whose atlist holds one atom record (its member ia set) per atom.
template <class Frag>
std::vector<Frag> fragments_of(const PiSystem& sys)
{
    std::vector<Frag> frags;
    frags.reserve(sys.groups.size());
    for (const auto& g : sys.groups) {
        Frag fr;
        for (int ia : g) {
            typename decltype(fr.atlist)::value_type pa;
            pa.ia = ia;
            fr.atlist.push_back(pa);
        }
        frags.push_back(std::move(fr));
    }
    return frags;
}

// The first live pi-atom row for type t (or, when cls >= 0, for the class),
// -1 for none.
int piatom_row(const Parameters* params, int t, int cls = -1);

// Records the constants of the bonds and torsions as assigned (base of every
// alteration) and the slopes of the pi-bond rows; under TKF a pi bond without
// a row writes "pibond not found" on standard output.
void load_bond_constants(Atom* atom, Bonds* bonds, Torsions* torsions, Parameters* params,
                         bool tkf, std::vector<PiBond>& bondlist, std::vector<PiTor>& torlist);

// The fragment's bonds and torsions, with each torsion's ibpi turned into the
// index of its bond among the fragment's bonds (-1 when none joins its atoms).
void local_lists(int frag, const std::vector<PiBond>& bondlist,
                 const std::vector<PiTor>& torlist, std::vector<PiBond>& local_bond,
                 std::vector<PiTor>& local_tor);

// Distance of two atoms in A.
double distance(const Atom* atom, int a, int b);

}  // namespace pisys
