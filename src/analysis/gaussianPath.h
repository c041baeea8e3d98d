#pragma once
// The points of a Gaussian reaction path (IRC): from the summary table of an
// output file (Z-matrix or Cartesian rows) or from the IRC arrays of a
// formatted checkpoint file (Cartesian rows in Angstrom), with the atoms of
// the structure the path belongs to.

#include <QString>

#include <string>
#include <vector>

struct GaussianPath {
    int izmat = 0;   // 1: rows are Z-matrix values, 0: Cartesian coordinates
    int natom = 0;
    int nvar = 0;    // values per row
    int npoints = 0; // frames offered (the output's point count)
    std::vector<int> na, nb, nc;              // 1-based reference atoms
    std::vector<std::vector<double>> zmatrix; // one row per point
    std::vector<double> energy, rxcoord;
    // The structure's atoms: atomic numbers and coordinates (A).
    std::vector<int> atnum;
    std::vector<double> x, y, z;
};

// Reads a Gaussian IRC output. False, with the reason in *why, when the file
// cannot be opened, lacks the variables or the point count, its numbers do not
// convert, an atomic number is outside the element table, or its Z-matrix
// and atom table do not describe the same atoms.
bool read_gauss_irc(const std::string& path, GaussianPath& out, QString* why);

// True when a formatted checkpoint file holds IRC result arrays.
bool fchk_has_irc(const std::string& path);

// Reads the IRC arrays of a formatted checkpoint file; the points are ordered
// by increasing reaction coordinate (equal coordinates keep their order).
bool read_fchk_irc(const std::string& path, GaussianPath& out, QString* why);

// The Cartesian coordinates (A) of frame n (1-based) for m atoms; false when
// the row or the reference lists do not cover the atoms.
bool gauss_frame(const GaussianPath& p, int n, int m, std::vector<double>& x,
                 std::vector<double>& y, std::vector<double>& z);
