#pragma once
// The numerical kernels both pi-SCF classes share: the threshold Jacobi
// diagonaliser, Slater overlap integrals of p orbitals, the pi-orbital planes of
// the fragment atoms and the pair frame of two atoms.

#include <array>
#include <vector>

class Atom;

namespace pisys {

using Matrix = std::vector<std::vector<double>>;

// An n by n matrix of zeros.
Matrix zeros(int n);

// Eigenvalues (ascending) and eigenvectors of the symmetric matrix a of order
// n by threshold Jacobi rotations. The sweeps stop once a stage at or below
// v / finalDivisor (v the off-diagonal norm) rotates nothing. Eigenvector j
// is row j of vecs when rows is true, column j otherwise. An input that is
// already diagonal (order 1 included) gives its diagonal and the unit
// vectors. Returns false, with unit vectors and the diagonal, when the input
// holds a value that is not finite; the number of sweeps is capped.
bool diag(int n, const Matrix& a, Matrix& vecs, std::vector<double>& eig, double finalDivisor,
          bool rows);

// diag of a in the basis of the orthonormal vectors `guess` (laid out as
// vecs is: rows when rows is true), the eigenvectors transformed back: the
// same eigenpairs, far fewer rotations when the guess is close (an SCF's
// previous orbitals). Without a usable guess (wrong size) plain diag.
bool diag_from(int n, const Matrix& a, const Matrix& guess, Matrix& vecs, std::vector<double>& eig,
               double finalDivisor, bool rows);

// The Slater p-orbital exponent of an element (bohr^-1), 0 outside Z 1-18.
double slater_exponent(int z);
// Principal quantum number of the valence p orbital: 2 up to Z 10, 3 above.
inline int principal_number(int z) { return z > 10 ? 3 : 2; }

// Mulliken auxiliary integrals: entries 1 to n+1 of a (b) receive A0..An
// (B0..Bn).
void aset(double alpha, int n, double* a);
// tol is the size of the last series term of B_n taken (the overlap
// routine's 1e-7; the non-bonded integrals of the TKF SCF use a tighter one).
void bset(double beta, int n, double* b, double tol = 1e-7);
double bmax(double beta, int n, double tol = 1e-7);
// Coefficient of xi^j eta^(k+m-j) in (xi + eta)^k (xi - eta)^m.
double cjkm(int j, int k, int m);
// Multiplies the polynomial (c, ia, ib; entries 1..max) in place by the n-term
// polynomial (d, iaa, ibb; entries 0..n-1).
void polyp(double* c, int* ia, int* ib, int* max, const double* d, const int* iaa,
           const int* ibb, int n);
// Overlap of two Slater orbitals (p orbitals: la = lb = 1) at rdist bohr:
// s[0] the sigma, s[1] the pi component, s[2] 0.
void slater(int na, int la, double za, int nb, int lb, double zb, double rdist, double* s);
// The pi overlap of two p orbitals of the elements ita and itb, rang A apart;
// 0 for an element outside Z 1-18 or coincident atoms.
double overlap(int ita, int itb, double rang);

// For every atom of the fragments, the three atoms whose plane is
// perpendicular to its pi orbital; all zero where none is found (with a line
// on standard output). piperp has one entry per structure atom.
void find_piplane(const Atom* atom, const std::vector<std::vector<int>>& fragments,
                  std::vector<std::array<int, 3>>& piperp);

// The eight atoms of list in the frame of the pair list[0]-list[1]: list[0]
// at the origin, list[1] on +x; the plane points 2-4 (around list[0]) and 5-7
// (around list[1]) within sqrt(2) A of their atom are moved to distance 1.
void rotate(const Atom* atom, const int* list, double* xr, double* yr, double* zr);

}  // namespace pisys
