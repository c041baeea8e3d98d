#pragma once
// Handedness of a tetrahedral centre: the four substituents are ranked by the
// atomic numbers met shell by shell outwards from the centre (up to six
// shells), and the sign of the dihedral angle through the ranked neighbours
// gives +1 or -1; 0 when the atom is no such centre or the ranking stays
// unresolved. The ranking resembles the sequence rules but is the system's
// own. One Chiral is made per query (see Atom::find_chirality).

#include <vector>

class Atom;

class Chiral {
public:
    struct BRANCH {
        int start = -1;
        std::vector<int> a1list, a2list, a3list, a4list, a5list, a6list;
        int a1num = 0, a2num = 0, a3num = 0, a4num = 0, a5num = 0, a6num = 0;
        int rank = -1;
        int maxAT = 0;

        std::vector<int>& shell(int k);  // k = 1 to 6
        int& shellsum(int k);
    };

    explicit Chiral(Atom* inA);
    ~Chiral() = default;

    int get_chirality(int icenter);

    bool get_next_rank(std::vector<int> alist, std::vector<bool>& use, std::vector<int>& temp);
    bool check_use(std::vector<bool> use) const;
    void assign_ranks(int level);
    void load_data(int level, int* iatnum, int* iorder);
    static void ksort(int num, int* array, int* array1);
    int check_set() const;
    void assign4(int* iatnum, int* iorder);
    void assign3(int* iatnum, int* iorder);
    void assign2(int* iatnum, int* iorder);

    Atom* atom;
    std::vector<BRANCH> branch;
    bool set1 = false, set2 = false, set3 = false, set4 = false;
    int useB1 = -1, useB2 = -1, useB3 = -1, useB4 = -1;
    std::vector<bool> use;

private:
    void give_rank(int b, int rank);
    bool rank_held(int rank) const;
    int lowest_free() const;
    int highest_free() const;
    // Signed dihedral angle i1-i2-i3-i4 in degrees (IUPAC sign); 0 for an
    // index outside the store, +-90 when a plane is undefined.
    double dihedral(int i1, int i2, int i3, int i4) const;
};
