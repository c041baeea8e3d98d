#pragma once
// Bond orders of a structure read from a PDB file without hydrogens. Distances
// alone cannot tell an aromatic ring's bonds or a carboxylate's two C-O bonds
// apart, so the standard residues (amino acids, caps, nucleotides, water and
// the small residues the reader knows by name) take their double bonds from
// residue templates by atom name, as PDB readers conventionally do. The atoms
// of other residues (ligands, modified residues) get orders raised only as far
// as their valences allow, with one Kekule structure for their planar rings.

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Atom;

namespace pdborders {

// A residue or atom name of a record (at most four characters), kept in
// place: a large file holds one of each for every atom.
struct ShortName {
    std::array<char, 4> chars{};
    unsigned char size = 0;
    ShortName() = default;
    ShortName(std::string_view s) : size(static_cast<unsigned char>(std::min<size_t>(s.size(), 4)))
    {
        std::copy(s.begin(), s.begin() + size, chars.begin());
    }
    std::string str() const { return std::string(chars.data(), size); }
};

// Where one atom of the file stands: its residue and its name.
struct AtomInfo {
    ShortName residue;  // residue name, blanks removed
    ShortName name;     // atom name, blanks removed
    char chain = ' ';
    int resseq = 0;
    char icode = ' ';
};

// Sets the order of an existing bond on both of its atoms.
void set_order(Atom& atom, int a, int b, int order);

// True for a residue whose bond orders come from its template.
bool is_template_residue(const std::string& residue);

// Assigns the bond orders of store atoms base .. base + info.size() - 1, whose
// bonds are already made (from distances and connection records). Bonds of
// order 9 (coordinate bonds) and the pairs in `explicitOrders` (store indices,
// lower first), whose orders the file gave, are left as they are.
void assign(Atom& atom, int base, const std::vector<AtomInfo>& info,
            const std::set<std::pair<int, int>>& explicitOrders);

}  // namespace pdborders
