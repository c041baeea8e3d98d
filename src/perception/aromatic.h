#pragma once
// Aromaticity finder of the store: decides which rings of five and six atoms
// of the small-ring lists are aromatic, from a Kekule structure (double bonds,
// elements, attachments, bond-order sums, exocyclic double bonds), and marks
// their atoms with the aromatic flag 0x4.

class Atom;
class Rings;

class Aromatic {
public:
    Aromatic(Atom* myatom, Rings* myring);
    ~Aromatic() = default;

    // Recomputes the aromatic flag of every atom from the current ring lists
    // (run Rings::find_small_rings first).
    void find_aromaticity();
    // The five or six atom indices of one ring, in any order. Read flags only.
    bool aromatic_5(const int* array) const;
    bool aromatic_6(const int* array) const;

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
};
