#include "model/matrix.h"

#include "model/atom.h"

#include <cmath>

void matident(Matrix<double>& m)
{
    for (int i = 0; i < m.nrows(); ++i)
        for (int j = 0; j < m.ncols(); ++j)
            m[i][j] = (i == j) ? 1.0 : 0.0;
}

void matrotsc(Matrix<double>& m, int axis, double sine, double cose)
{
    matident(m);
    const double s = sine;
    const double c = cose;
    switch (axis) {
    case 1:
        m[1][1] = c;
        m[1][2] = -s;
        m[2][1] = s;
        m[2][2] = c;
        break;
    case 2:
        m[0][0] = c;
        m[0][2] = s;
        m[2][0] = -s;
        m[2][2] = c;
        break;
    case 3:
        m[0][0] = c;
        m[0][1] = -s;
        m[1][0] = s;
        m[1][1] = c;
        break;
    default:
        break;
    }
}

void matrotat(Matrix<double>& m, int axis, double angle)
{
    const double theta = -0.017453 * angle;
    matrotsc(m, axis, std::sin(theta), std::cos(theta));
}

void mattrans(Matrix<double>& m, double xi, double yi, double zi)
{
    matident(m);
    m[0][3] = xi;
    m[1][3] = yi;
    m[2][3] = zi;
}

void matriply(const Matrix<double>& m1, const Matrix<double>& m2, Matrix<double>& m3)
{
    for (int i = 0; i < m1.nrows(); ++i)
        for (int j = 0; j < m2.ncols(); ++j) {
            double sum = 0.0;
            for (int k = 0; k < m1.ncols(); ++k)
                sum += m2[j][k] * m1[k][i];
            m3[j][i] = sum;
        }
}

void matthen(Matrix<double>& acc, const Matrix<double>& step)
{
    Matrix<double> tmp(4, 4, 0.0);
    matriply(acc, step, tmp);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            acc[i][j] = tmp[i][j];
}

void axis_turns(const Eigen::Vector3d& d, double limit1, double limit2, double& sin1,
                double& cos1, double& sin2, double& cos2)
{
    const double r = std::sqrt(d.x() * d.x() + d.y() * d.y());
    if (r < limit1) {
        cos1 = 1.0;
        sin1 = 0.0;
    } else {
        cos1 = d.x() / r;
        sin1 = -d.y() / r;
    }
    const double dx = d.x() * cos1 - d.y() * sin1;
    const double s = std::sqrt(d.z() * d.z() + dx * dx);
    if (s < limit2) {
        cos2 = 1.0;
        sin2 = 0.0;
    } else {
        cos2 = dx / s;
        sin2 = d.z() / s;
    }
}

namespace {

void apply(const Matrix<double>& m, Atom* atom, int ia)
{
    const double x = atom->get_x(ia);
    const double y = atom->get_y(ia);
    const double z = atom->get_z(ia);
    atom->set_x(ia, m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3]);
    atom->set_y(ia, m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3]);
    atom->set_z(ia, m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]);
}

}  // namespace

void matxform(const Matrix<double>& m, int mol, Atom* atom)
{
    for (int i = 0; i < atom->get_natom(); ++i)
        if (mol < 0 || atom->get_molecule(i) == mol)
            apply(m, atom, i);
}

void matxbondrot(const Matrix<double>& m, int issnum, Atom* atom)
{
    const int mask = 1 << issnum;
    for (int i = 0; i < atom->get_natom(); ++i)
        if (atom->get_flags(i) & mask)
            apply(m, atom, i);
}
