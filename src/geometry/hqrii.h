#pragma once
// Eigen solvers for real symmetric matrices.
//
// hqrii: a small matrix (order 2 or 3) in packed lower-triangle form, A11, A21,
// A22, A31, A32, A33: Householder reduction, shifted QR for the eigenvalues
// (ascending) and inverse iteration for the eigenvectors (rows of v).
//
// tred2 + tqli: a full matrix of any order held as a vector of rows.
// tred2 reduces it to tridiagonal form and leaves the transformation in a;
// tqli(d, e, n, a) then gives the eigenvalues in decreasing order and the
// eigenvector of d[k] in column k of a.
//
// jacobi: cyclic Jacobi rotations with thresholds for a 3 x 3 matrix.
//
// hqrii, tred2 and tqli answer whether they finished: false for non-finite
// input or when their iteration limit is reached; the outputs are then not to
// be used. jacobi says the same in its result.

#include <array>
#include <vector>

// a: n(n+1)/2 packed elements (overwritten); e: n eigenvalues ascending;
// v: rows 0 .. m-1 receive the unit eigenvectors of e[0] .. e[m-1].
bool hqrii(double* a, int n, int m, double* e, std::array<double, 3>* v);

bool tred2(std::vector<std::vector<double>>& a, int n, std::vector<double>& d,
           std::vector<double>& e);
bool tqli(std::vector<double>& d, std::vector<double>& e, int n,
          std::vector<std::vector<double>>& z);

struct JacobiOptions {
    // The sweeps stop once the summed |off-diagonal| of the upper triangle is
    // below `tolerance`, or is zero (a tolerance of 0: only then).
    double tolerance = 0.0;
    int maxSweeps = 50;
    // Eigenvalues ascending (with their vectors), or in the order the
    // rotations leave them on the diagonal.
    bool ascending = true;
};

struct JacobiResult {
    int rotations = 0;  // rotations made
    bool converged = false;
};

// a: the symmetric matrix (its off-diagonal elements destroyed); d: the
// eigenvalues; v: the unit eigenvector of d[k] in row k. Rotations are those
// of the threshold method: small elements are passed over in the first three
// sweeps and set to zero from the fifth on once they no longer count against
// the diagonal. Non-finite input gives d the diagonal, v the unit matrix and
// an unconverged result.
JacobiResult jacobi(double a[3][3], double d[3], double v[3][3], const JacobiOptions& options = {});
