// Where a new hydrogen or lone pair goes, and the orientation routines.

#include "perception/addHydrogen.h"

#include "model/atom.h"

#include <Eigen/Geometry>

#include <cmath>
#include <cstdlib>

namespace {

using Vec3 = AddHydrogen::Vec3;

constexpr double T60 = 1.7320508027824868;
constexpr double T70 = 2.8286188604569182;
constexpr double T90 = 557135183.9435277;
constexpr double T30 = 0.5773502683918941;
constexpr double R2 = 0.7071067811865476;
constexpr double DEG = 57.29577957855229;

Vec3 unit(const Vec3& v)
{
    const double l = v.norm();
    return l > 0.0 ? Vec3(v / l) : Vec3(Vec3::Zero());
}

}  // namespace

Vec3 AddHydrogen::random_unit()
{
    Vec3 v;
    for (int i = 0; i < 3; ++i)
        v[i] = -1.0 + 2.0 * std::rand() / 2147483647.0;
    return unit(v);
}

Vec3 AddHydrogen::random_across(const Vec3& b)
{
    for (;;) {
        const Vec3 q = random_unit();
        if (q.isZero())
            continue;
        const double a = std::acos(std::max(-1.0, std::min(1.0, b.dot(q)))) * DEG;
        if (a >= 45.0 && a <= 135.0)
            return q;
    }
}

Vec3 AddHydrogen::get_bond(int it, int val, double length)
{
    if (it < 0)
        return Vec3::Zero();
    if (it >= atom->get_natom())
        return Vec3::Zero();
    const Vec3 pit = atom->get_coord(it);

    int nb[MAXNEIGHBOURS];
    Vec3 b[MAXNEIGHBOURS];
    int k = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int n = atom->get_iat(it, s);
        if (n < 0 || atom->get_bo(it, s) == 9)
            continue;
        nb[k] = n;
        b[k] = unit(pit - atom->get_coord(n));
        ++k;
    }

    // No free position: the atom's own place, which the caller recognises.
    const Vec3 none = pit;
    // A geometry code outside 2 to 6 places as tetrahedral.
    if (val < 2 || val > 6)
        val = 4;
    Vec3 d = Vec3::Zero();
    switch (k) {
    case 0:
        d = Vec3(1, 0, 0);
        break;
    case 1: {
        Vec3 r = Vec3::Zero();
        const int a = atom->get_iat(it, 0);
        if (a >= 0 && atom->count_attachments(a) > 1) {
            int m = -1;
            const int na = atom->count_attachments(a);
            for (int s = 0; s < na && s < MAXNEIGHBOURS; ++s) {
                const int c = atom->get_iat(a, s);
                if (c >= 0 && c != it && atom->get_bo(a, s) != 9)
                    m = c;
            }
            if (m >= 0)
                r = atom->get_coord(m) - atom->get_coord(a);
        } else {
            r = random_unit();
        }
        Vec3 u = b[0].cross(r);
        if (r.isZero() || u.isZero())
            u = b[0].cross(random_across(b[0]));
        const Vec3 w = unit(b[0].cross(u));
        switch (val) {
        case 2:
        case 5:
            d = b[0];
            break;
        case 3:
            d = b[0] - T60 * w;
            break;
        case 4:
            d = b[0] + T70 * w;
            break;
        case 6:
            d = b[0] - T90 * w;
            break;
        default:
            return none;
        }
        break;
    }
    case 2: {
        const Vec3 u = unit(b[0] + b[1]);
        switch (val) {
        case 3:
            d = u;
            break;
        case 4:
            d = unit(b[0].cross(b[1])) + R2 * u;
            break;
        case 5:
            d = unit(b[0].cross(random_across(b[0])));
            break;
        case 6:
            d = b[0].cross(b[1]);
            break;
        default:
            return none;
        }
        break;
    }
    case 3:
        switch (val) {
        case 3:
        case 4:
            // The fourth tetrahedral position, opposite the three bonds. A
            // planar trigonal atom asked for one more gets the position at
            // right angles to its plane.
            d = b[0] + b[1] + b[2];
            if (d.norm() < 0.05)
                d = (atom->get_coord(nb[1]) - atom->get_coord(nb[0]))
                        .cross(atom->get_coord(nb[2]) - atom->get_coord(nb[0]));
            break;
        case 5:
            d = b[2];
            break;
        case 6:
            d = b[0];
            break;
        default:
            return none;
        }
        break;
    case 4:
        if (val == 5)
            d = T30 * b[2] - unit(b[0].cross(b[2]));
        else if (val == 6)
            d = b[1];
        else
            return none;
        break;
    case 5:
        if (val == 6)
            d = b[0] + b[1] + b[2] + b[3] + b[4];
        else
            return none;
        break;
    default:
        return none;
    }
    d = unit(d);
    if (d.isZero())
        return none;
    const Vec3 pos = pit + length * d;
    // Never onto an occupied place.
    for (int j = 0; j < k; ++j)
        if ((atom->get_coord(nb[j]) - pos).norm() < 0.1 * length)
            return none;
    return pos;
}

void AddHydrogen::getvec()
{
    const int n = atom->get_natom();
    const double frame[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        atom->set_x(n + i, frame[i][0]);
        atom->set_y(n + i, frame[i][1]);
        atom->set_z(n + i, frame[i][2]);
    }
}

void AddHydrogen::revec()
{
    const int n = atom->get_natom();
    const double ox = atom->get_x(n + 3);
    const double oy = atom->get_y(n + 3);
    const double oz = atom->get_z(n + 3);
    for (int i = 0; i <= n + 3; ++i) {
        atom->set_x(i, atom->get_x(i) - ox);
        atom->set_y(i, atom->get_y(i) - oy);
        atom->set_z(i, atom->get_z(i) - oz);
    }
    xaxis(atom->get_x(n), atom->get_y(n), atom->get_z(n));
    xyplan(atom->get_x(n + 1), atom->get_y(n + 1), atom->get_z(n + 1));
    const bool fx = atom->get_x(n) < 0.0;
    const bool fy = atom->get_y(n + 1) < 0.0;
    const bool fz = atom->get_z(n + 2) < 0.0;
    for (int i = 0; i <= n + 3; ++i) {
        if (fx)
            atom->set_x(i, -atom->get_x(i));
        if (fy)
            atom->set_y(i, -atom->get_y(i));
        if (fz)
            atom->set_z(i, -atom->get_z(i));
    }
}

bool AddHydrogen::xaxis(double x, double y, double z)
{
    const int n = atom->get_natom();
    const double d = std::sqrt(x * x + y * y);
    if (std::fabs(d) > 0.00001) {
        const double s = y / d;
        const double c = x / d;
        for (int i = 0; i <= n + 3; ++i) {
            const double xi = atom->get_x(i);
            const double yi = atom->get_y(i);
            atom->set_x(i, xi * c + yi * s);
            atom->set_y(i, yi * c - xi * s);
        }
        x = d;
        y = 0.0;
    }
    const double d2 = std::sqrt(z * z + x * x);
    if (std::fabs(d2) > 0.00001) {
        const double s2 = z / d2;
        const double c2 = x / d2;
        for (int i = 0; i <= n + 3; ++i) {
            const double xi = atom->get_x(i);
            const double zi = atom->get_z(i);
            atom->set_x(i, xi * c2 + zi * s2);
            atom->set_z(i, zi * c2 - xi * s2);
        }
        x = d2;
    }
    return x > 0.0;
}

bool AddHydrogen::xyplan(double x, double y, double z)
{
    (void)x;
    const int n = atom->get_natom();
    const double d = std::sqrt(z * z + y * y);
    if (std::fabs(d) > 0.00001) {
        const double s = z / d;
        const double c = y / d;
        for (int i = 0; i <= n + 3; ++i) {
            const double yi = atom->get_y(i);
            const double zi = atom->get_z(i);
            atom->set_y(i, yi * c + zi * s);
            atom->set_z(i, zi * c - yi * s);
        }
        y = d;
    }
    return y > 0.0;
}
