#pragma once
// Aromaticity finder of the store: decides which rings of five and six atoms
// of the small-ring lists are aromatic, from a Kekule structure (double bonds,
// elements, attachments, bond-order sums, exocyclic double bonds), and marks
// their atoms with the aromatic flag 0x4.

class Atom;
class Rings;

namespace atomflag {
// In a ring that only MMFF94's count of pi electrons makes aromatic (an
// N-oxide ring drawn with a pentavalent N=O); the aromatic flag 0x4 stays
// clear there.
constexpr int MMFF_AROMATIC = 0x80000;
}  // namespace atomflag

class Aromatic {
public:
    Aromatic(Atom* myatom, Rings* myring);
    ~Aromatic() = default;

    // Recomputes the aromatic flag of every atom from the current ring lists
    // (run Rings::find_small_rings first), and the MMFF94 flag 0x80000 of the
    // atoms of rings that MMFF94 alone counts aromatic.
    void find_aromaticity();
    // The five or six atom indices of one ring, in any order. Read flags only.
    bool aromatic_5(const int* array) const;
    bool aromatic_6(const int* array) const;

    // While on, aromatic_5 and aromatic_6 count as MMFF94 does: a nitrogen
    // with three attachments and a double bond to a terminal oxygen (N=O)
    // counts as its N+-O- writing, and atoms flagged 0x80000 count as
    // aromatic. Off by default; the shared flag 0x4 always uses the plain
    // count.
    void set_mmff_count(bool on) { mmff_ = on; }
    bool mmff_count() const { return mmff_; }
    // True when the atom is aromatic to MMFF94 (flag 0x4 or 0x80000).
    bool mmff_aromatic(int ia) const;

    Atom* atom;
    Rings* rings;

private:
    enum class Carbon { None, WithRingDouble, WithoutRingDouble, Saturated, Other };
    Carbon carbon_kind(int ia, const int* ring, int n, int& ringDoubles) const;
    // Contribution of a trigonal carbon without a ring double bond through its
    // exocyclic double bonds; false when the ring cannot be aromatic.
    bool exocyclic_electrons(int ia, int& count) const;
    // The carbon rule of the five-ring count (also used by rings of six
    // without nitrogen); false when the carbon makes the ring not aromatic.
    bool carbon_electrons(int ia, const int* ring, int n, int& count) const;
    // The aromatic flag as the current count reads it.
    bool flagged(int ia) const;
    // Bond-order sum of a ring atom as the current count reads it.
    int bond_orders(int ia) const;
    // A nitrogen with three attachments and a double bond to a terminal
    // oxygen.
    bool pentavalent_n_oxide(int ia) const;

    bool mmff_ = false;
};
