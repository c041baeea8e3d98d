#pragma once
// Atoms for the surface-area tests and benchmark: read from PDB records, put
// into a structure store, and handed to FreeSASA with the program's van der
// Waals radii.

#include <QString>

#include <string>
#include <vector>

class Atom;

namespace surface_sites {

struct Site {
    int atnum;
    double x, y, z;
};

// ATOM and HETATM records; the element from columns 77-78, else from the
// first two letters of the atom name. Records of no known element are left out.
std::vector<Site> read_pdb(const std::string& path);
// Appends the sites to the store by element symbol.
void add_to_store(Atom& atom, const std::vector<Site>& sites);
// The coordinates as a PDB record holds them (3 decimals).
std::vector<Site> rounded(std::vector<Site> sites);

// The freesasa program on the search path, or empty.
QString freesasa_program();
// FreeSASA's total Lee-Richards area of the sites, each with the program's
// radius in the occupancy column (atoms of radius below 0.1 A left out, as
// the surface calculator leaves them out); `slices` 0 keeps FreeSASA's default
// resolution. Returns -1 when freesasa cannot be run; *seconds (when given)
// receives the run's wall time.
double freesasa_area(const std::vector<Site>& sites, double probe, int slices,
                     double* seconds = nullptr);

}  // namespace surface_sites
