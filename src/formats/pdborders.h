#pragma once
// Bond orders of a structure read from a PDB file without hydrogens. Distances
// alone cannot tell an aromatic ring's bonds or a carboxylate's two C-O bonds
// apart, so the standard residues (amino acids, caps, nucleotides, water and
// the small residues the reader knows by name) take their double bonds from
// residue templates by atom name, as PDB readers conventionally do. The atoms
// of other residues (ligands, modified residues) get orders raised only as far
// as their valences allow, with one Kekule structure for their planar rings.

#include <set>
#include <string>
#include <utility>
#include <vector>

class Atom;

namespace pdborders {

// Where one atom of the file stands: its residue and its name.
struct AtomInfo {
    std::string residue;  // residue name, blanks removed
    std::string name;     // atom name, blanks removed
    char chain = ' ';
    int resseq = 0;
    char icode = ' ';
};

// True for a residue whose bond orders come from its template.
bool is_template_residue(const std::string& residue);

// Assigns the bond orders of store atoms base .. base + info.size() - 1, whose
// bonds are already made (from distances and connection records). Bonds of
// order 9 (coordinate bonds) and the pairs in `explicitOrders` (store indices,
// lower first), whose orders the file gave, are left as they are.
void assign(Atom& atom, int base, const std::vector<AtomInfo>& info,
            const std::set<std::pair<int, int>>& explicitOrders);

}  // namespace pdborders
