#pragma once
// A small dense matrix and the 4 x 4 homogeneous transforms built with it.
// A transform acts on column vectors: p' = M * p with p = (x, y, z, 1).
// Axes are numbered 1 (x), 2 (y) and 3 (z).

#include <Eigen/Core>

#include <cstddef>
#include <vector>

class Atom;

template <typename T>
class Matrix {
public:
    // n x m matrix with every element a; no storage when n < 1 or n * m < 1.
    Matrix(int n, int m, T a = T()) : nn(n), mm(m)
    {
        if (n < 1)
            return;
        rows.assign(n, nullptr);
        if (static_cast<long long>(n) * m < 1)
            return;
        block.assign(static_cast<std::size_t>(n) * m, a);
        for (int i = 0; i < n; ++i)
            rows[i] = block.data() + static_cast<std::size_t>(i) * m;
    }
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    ~Matrix() = default;

    int nrows() const { return nn; }
    int ncols() const { return mm; }
    T* operator[](int i) { return rows[i]; }
    const T* operator[](int i) const { return rows[i]; }

private:
    int nn;
    int mm;
    std::vector<T> block;  // nn * mm values, row-major
    std::vector<T*> rows;  // row i starts at block[i * mm]
};

// Identity (on any shape: 1 where i == j).
void matident(Matrix<double>& m);
// Right-handed turn about axis 1, 2 or 3 with the given sine and cosine; any
// other axis leaves the identity.
void matrotsc(Matrix<double>& m, int axis, double sine, double cose);
// Turn about the axis by -angle degrees (clockwise seen from the positive end),
// with the degree-to-radian factor 0.017453.
void matrotat(Matrix<double>& m, int axis, double angle);
// Translation by (xi, yi, zi).
void mattrans(Matrix<double>& m, double xi, double yi, double zi);
// m3 = m2 * m1: applied to a point, m1 acts first. m3 must differ from both.
void matriply(const Matrix<double>& m1, const Matrix<double>& m2, Matrix<double>& m3);
// Applies m to every atom of molecule mol, or to every atom when mol < 0.
void matxform(const Matrix<double>& m, int mol, Atom* atom);
// Applies m to every atom whose flag word carries bit issnum.
void matxbondrot(const Matrix<double>& m, int issnum, Atom* atom);

// acc = step * acc: `step` acts after the transform already in acc.
void matthen(Matrix<double>& acc, const Matrix<double>& step);
// Sines and cosines of the turns about z (sin1, cos1) and then y (sin2, cos2)
// that bring direction d onto the positive x axis; a turn whose projected
// length is below its limit is skipped (sine 0, cosine 1).
void axis_turns(const Eigen::Vector3d& d, double limit1, double limit2, double& sin1,
                double& cos1, double& sin2, double& cos2);
