#pragma once
// The list of coordinate bonds (order 9) of the store: each entry once.

#include <vector>

class Atom;

class CoordBonds {
public:
    explicit CoordBonds(Atom* owner);
    ~CoordBonds() = default;

    void init();
    int get_ncoord() const { return static_cast<int>(atom1.size()); }
    void make_new_coord_bond(int ia, int ib);
    // The two atoms of entry k; -1 and -1 when k is not an entry.
    void get_coord_bond(int k, int& ia, int& ib) const;
    bool has_coord_bond(int ia) const;
    // Whether ia-ib (either order) is an entry.
    bool is_coord_pair(int ia, int ib) const;
    // Removes every entry joining ia and ib (either order).
    void remove_coord_bond(int ia, int ib);

    Atom* atom;

private:
    std::vector<int> atom1;
    std::vector<int> atom2;
};
