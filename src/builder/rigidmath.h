#pragma once
// Small numerical routines of the nucleic-acid duplex fit: a variable-metric
// minimiser without line searches (Davidon's optimally conditioned method),
// the settings of the Jacobi solver the fit uses, and Euler angles of a
// rotation matrix.

#include "geometry/hqrii.h"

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

// The duplex fit's principal axes: eigenvalues ascending, the sweeps stop
// once the off-diagonal sum is below 0.001 or after 100 sweeps.
inline constexpr JacobiOptions kAxesJacobi{0.001, 100, true};

// Euler angles (radians) with euler_matrix(phi, theta, psi) equal to a.
void roteuler(double a[3][3], double* phi, double* theta, double* psi);

// Rz(phi) Ry(theta) Rx(psi).
void euler_matrix(double phi, double theta, double psi, double m[3][3]);

// |a| with the sign of b (b = 0 counts as positive).
double SIGN(double a, double b);

}  // namespace rigidmath
