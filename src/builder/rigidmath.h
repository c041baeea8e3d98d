#pragma once
// Small numerical routines of the nucleic-acid duplex fit: a variable-metric
// minimiser without line searches (Davidon's optimally conditioned method),
// the cyclic Jacobi method for a symmetric 3x3 matrix, and Euler angles of a
// rotation matrix.

#include <functional>
#include <vector>

namespace rigidmath {

// The objective: its value at xx, with the gradient written into g
// (g has the size of xx).
using Objective = std::function<double(std::vector<double>& xx, std::vector<double>& g)>;

// Minimises `objective` over nvar variables from xx; xx ends at the last
// accepted point and *f holds the value the minimiser stopped with.
// `grdmin` limits the gradient norm divided by sqrt(nvar) / sqrt(6).
void ocvm(int nvar, std::vector<double>& xx, double* f, double grdmin, const Objective& objective);

// Eigenvalues of the symmetric matrix a into d (ascending) and the unit
// eigenvectors into the rows of v; b and z are work arrays of three; a is
// overwritten. Returns the number of rotations made.
int jacobi(double a[3][3], double* d, double v[3][3], double* b, double* z);

// Euler angles (radians) with euler_matrix(phi, theta, psi) equal to a.
void roteuler(double a[3][3], double* phi, double* theta, double* psi);

// Rz(phi) Ry(theta) Rx(psi).
void euler_matrix(double phi, double theta, double psi, double m[3][3]);

// |a| with the sign of b (b = 0 counts as positive).
double SIGN(double a, double b);

}  // namespace rigidmath
