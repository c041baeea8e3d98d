// Dipole moment from charges or bond dipoles, the charge second moments of a
// coordinate set, molecular weight and formula.

#include "compute/compute.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/field.h"
#include "terms/bonds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Calculates molecular properties from the atom store: a dipole vector, charge second moments,
// weight and formula. compute_dipolemoment() clears the shared components, lets the force field's
// flags choose charge_dipole() or dipole_dipole() to fill them, then takes their length.
// vibcharge_dipole() fills the same components from coordinates passed in, along with the second
// moments that get_quadmom() reads back, so those must be calculated first. The weight and formula
// methods only read atoms and return their result.
constexpr double kDebyePerEA = 4.8033324;  // debye per electron x A
}

double Compute::compute_dipolemoment()
{
    // dipole_dipole() can return without writing, so a vector from an earlier call would otherwise
    // be reported again.
    totalmom = xdipole = ydipole = zdipole = 0.0;
    if (atom->get_natom() == 0)
        return 0.0;
    if (ffield->get_use_charge() || ffield->get_use_bufcharge())
        charge_dipole();
    if (ffield->get_use_dipole())
        dipole_dipole();
    totalmom = std::sqrt(xdipole * xdipole + ydipole * ydipole + zdipole * zdipole);
    return totalmom;
}

void Compute::charge_dipole()
{
    const int n = atom->get_natom();
    if (n == 0)
        return;
    // Charges are measured from the centre of mass because the dipole of a charged molecule
    // depends on the origin; for a neutral one the choice cancels out.
    double w = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
    for (int i = 0; i < n; ++i) {
        const double wi = atom->get_atomwt(i);
        w += wi;
        cx += wi * atom->get_x(i);
        cy += wi * atom->get_y(i);
        cz += wi * atom->get_z(i);
    }
    if (w != 0.0) {
        cx /= w;
        cy /= w;
        cz /= w;
    }
    xp = yp = zp = xn = yn = zn = 0.0;
    double dx = 0.0, dy = 0.0, dz = 0.0;
    for (int i = 0; i < n; ++i) {
        const double q = atom->get_charge(i);
        const double x = atom->get_x(i), y = atom->get_y(i), z = atom->get_z(i);
        // Both sums hold positive weights about the plain origin: a charge of -0.5 at x = 2 adds 1
        // to xn.
        if (q < 0.0) {
            xn -= q * x;
            yn -= q * y;
            zn -= q * z;
        } else if (q > 0.0) {
            xp += q * x;
            yp += q * y;
            zp += q * z;
        }
        dx += q * (x - cx);
        dy += q * (y - cy);
        dz += q * (z - cz);
    }
    // Charges of +1 and -1 placed 1 A apart give about 4.80 debye.
    xdipole = kDebyePerEA * dx;
    ydipole = kDebyePerEA * dy;
    zdipole = kDebyePerEA * dz;
}

void Compute::dipole_dipole()
{
    if (!bonds || bonds->get_nbnd() == 0)
        return;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int k = 0; k < bonds->get_nbnd(); ++k) {
        const double mu = bonds->get_bmom(k);
        if (mu == 0.0)
            continue;
        const PAIR d = bonds->get_idpl(k);
        if (d.ia < 0 || d.ib < 0)
            continue;
        const double vx = atom->get_x(d.ib) - atom->get_x(d.ia);
        const double vy = atom->get_y(d.ib) - atom->get_y(d.ia);
        const double vz = atom->get_z(d.ib) - atom->get_z(d.ia);
        const double len = std::sqrt(vx * vx + vy * vy + vz * vz);
        // Coincident atoms give the bond no direction, and dividing by the length would spread NaN
        // into the sum.
        if (len == 0.0)
            continue;
        // The unit vector runs from ia to ib, so a positive moment points towards ib whatever the
        // bond length.
        sx += mu * vx / len;
        sy += mu * vy / len;
        sz += mu * vz / len;
    }
    // These are assignments, so they replace a vector left by charge_dipole().
    xdipole = sx;
    ydipole = sy;
    zdipole = sz;
}

void Compute::vibcharge_dipole(std::vector<std::array<double, 3>> coords)
{
    const int n = atom->get_natom();
    // Too few coordinates leave the previous results in place.
    if (n == 0 || static_cast<int>(coords.size()) < n)
        return;
    double w = 0.0, c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        const double wi = atom->get_atomwt(i);
        w += wi;
        for (int a = 0; a < 3; ++a)
            c[a] += wi * coords[i][a];
    }
    if (w != 0.0)
        for (double& v : c)
            v /= w;
    double dip[3] = {0.0, 0.0, 0.0};
    double q2[3][3] = {};
    for (int i = 0; i < n; ++i) {
        const double q = atom->get_charge(i);
        double r[3];
        for (int a = 0; a < 3; ++a) {
            r[a] = coords[i][a] - c[a];
            dip[a] += q * r[a];
        }
        // These are plain second moments in e x A^2, with no trace removed: a charge of 0.5 at (2,
        // 0, 1) adds 2 to xx, 1 to xz and 0.5 to zz.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                q2[a][b] += q * r[a] * r[b];
    }
    xdipole = kDebyePerEA * dip[0];
    ydipole = kDebyePerEA * dip[1];
    zdipole = kDebyePerEA * dip[2];
    quadmom_xx = q2[0][0];
    quadmom_yx = q2[1][0];
    quadmom_zx = q2[2][0];
    quadmom_xy = q2[0][1];
    quadmom_yy = q2[1][1];
    quadmom_zy = q2[2][1];
    quadmom_xz = q2[0][2];
    quadmom_yz = q2[1][2];
    quadmom_zz = q2[2][2];
}

double Compute::molecular_weight()
{
    double w = 0.0;
    for (int i = 0; i < atom->get_natom(); ++i)
        w += atom->get_atomwt(i);
    return w;
}

// Carbon and then hydrogen lead when carbon is present, and the rest follow by symbol, as in
// C2H6O; without carbon, hydrogen is sorted among the others.
std::string Compute::molecular_formula()
{
    std::array<int, 103> count{};
    for (int i = 0; i < atom->get_natom(); ++i) {
        const int z = atom->get_atomnum(i);
        // The array is indexed by atomic number, so entries outside 1 to 102, such as lone pairs
        // (104), are left out.
        if (z >= 1 && z <= 102)
            ++count[z];
    }
    std::vector<std::string> symbols;
    const bool carbon = count[6] > 0;
    for (int z = 1; z <= 102; ++z)
        if (count[z] > 0 && !(carbon && (z == 1 || z == 6)))
            symbols.push_back(get_element_name(z));
    std::sort(symbols.begin(), symbols.end());
    std::string out;
    if (carbon) {
        out += "C" + std::to_string(count[6]);
        if (count[1] > 0)
            out += "H" + std::to_string(count[1]);
    }
    for (const auto& s : symbols) {
        const int z = get_element_number(s);
        const int c = (z >= 1 && z <= 102) ? count[z] : 0;
        out += s;
        if (c != 1)
            out += std::to_string(c);
    }
    return out;
}

// Indices 0 to 2 stand for x, y and z; others give 0.0.
double Compute::get_quadmom(int a, int b) const
{
    const double q[3][3] = {{quadmom_xx, quadmom_xy, quadmom_xz},
                            {quadmom_yx, quadmom_yy, quadmom_yz},
                            {quadmom_zx, quadmom_zy, quadmom_zz}};
    return (a >= 0 && a < 3 && b >= 0 && b < 3) ? q[a][b] : 0.0;
}
