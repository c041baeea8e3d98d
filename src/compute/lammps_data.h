#pragma once
// LAMMPS data files of the structure store.

#include <string>

class Compute;
class Finfo;

// Writes a LAMMPS data file of the calculation's store to `path`: mode 0
// atoms and charges only (for ReaxFF), 1 the OPLS-AA terms, 2 the OPLS-UA
// terms, from a calculation set up for the purpose (the field, its live
// parameters and the atoms' types, classes, charges and coordinates are put
// back afterwards). Always a new file, saved through the file hub. False,
// after telling the user why, when there is nothing to write, the field's
// parameters are incomplete or the file cannot be written.
bool write_lammps_data(Compute& compute, Finfo& hub, const std::string& path, int mode);
