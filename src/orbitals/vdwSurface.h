#pragma once
// The van der Waals surface of the structure store, or the surface a chosen
// distance outside it: the grid of (distance to an atom's centre minus its
// van der Waals radius), smallest over the atoms, cut at that distance by
// marching cubes with the strip tables of the orbital surfaces. The vertex
// lists have the form the view draws (groups that are triangle strips). The
// main window owns one: the surface panel fills it, the view draws it, as a
// mesh of line loops or as a solid surface.

#include <QString>

#include <vector>

class Atom;

class VdwSurface {
public:
    // Grids beyond this many points are refused before anything is allocated.
    static constexpr long long kMaxGridPoints = 40000000;

    // The grid over every sphere grown by `level` plus one spacing, at
    // `spacing` exactly. False, with the reason in *why, when the grid would
    // be too large or the spacing is not positive; an empty store gives an
    // empty grid. With `allPairs` every point looks at every atom (the
    // reference for the cell list).
    bool compute_grid(const Atom& atom, double spacing, double level, QString* why,
                      bool allPairs = false);
    // Empties the lists and builds the surface of the grid at `level`, blue.
    void generate(double level);
    void clear();

    void map_nothing_colors();
    // Each vertex takes its nearest atom's element colour (the first atom in
    // store order of equals); with no atom within sqrt(1000) A, still the
    // nearest one's.
    void map_atom_colors(const Atom& atom);
    // The potential of the partial charges: red lowest, blue highest.
    void map_charge_colors(const Atom& atom);

    double value(int i, int j, int k) const
    {
        return grid[(static_cast<size_t>(k) * jside + j) * iside + i];
    }
    int get_iside() const { return iside; }
    int get_jside() const { return jside; }
    int get_kside() const { return kside; }
    double get_xmin() const { return xmin; }
    double get_ymin() const { return ymin; }
    double get_zmin() const { return zmin; }
    double get_step() const { return step; }
    // Sum of the areas of all triangles (A^2).
    double area() const;

    // How the view draws the groups: line loops (mesh) or triangle strips
    // (solid). clear() keeps it.
    void set_solid(bool s) { solid = s; }
    bool is_solid() const { return solid; }

    std::vector<int> poly;
    std::vector<double> px, py, pz;
    std::vector<double> pep;
    std::vector<double> ax, ay, az;
    std::vector<double> pr, pg, pb;

private:
    void gradient(int i, int j, int k, double g[3]) const;
    void set_vertex(const double base[3], const double cube[8], int c1, int c2, int i, int j,
                    int k);

    std::vector<double> grid;
    int iside = 0, jside = 0, kside = 0;
    double xmin = 0.0, ymin = 0.0, zmin = 0.0;
    double step = 0.5;
    double level = 0.0;
    bool solid = false;
};
