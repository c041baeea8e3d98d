#include "geometry/ptgrp.h"

#include "geometry/inertia.h"
#include "model/atom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double TOLER = 0.002;
constexpr double TOL2 = 0.00002;
constexpr double PI = 3.14159265358979323846;
// Below this many atoms a comparison looks at every pair; above it, at the
// atoms of the neighbouring grid cells only.
constexpr int kGridFrom = 24;

using Vec = std::array<double, 3>;

std::string name_of(char letter, int n, const char* suffix)
{
    return std::string(1, letter) + std::to_string(n) + suffix;
}

// A cell key of a point on a grid of spacing h.
std::int64_t cell_key(long long ix, long long iy, long long iz)
{
    const long long off = 1 << 20;
    return ((ix + off) << 42) ^ ((iy + off) << 21) ^ (iz + off);
}

}  // namespace

Ptgrp::Ptgrp(Atom* a, double* xmom, double* ymom, double* zmom, std::string& group)
    : atom(a)
{
    natom = atom ? atom->get_natom() : 0;
    mass.resize(natom);
    for (int i = 0; i < natom; ++i)
        mass[i] = atom->get_atomwt(i);
    if (natom > 0)
        atom->centerMolecule();
    CoordSet copy(natom);
    for (int i = 0; i < natom; ++i)
        copy[i] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
    Ix = Iy = Iz = 0.0;
    int ishape = 0, numsym = 0;
    bool chiral = false;
    ptgrp(group, copy, &ishape, &numsym, &chiral);
    shape0 = ishape;
    numsym0 = numsym;
    chiral0 = chiral;
    *xmom = Ix;
    *ymom = Iy;
    *zmom = Iz;
}

Ptgrp::~Ptgrp() = default;

// ---------------------------------------------------------------- frame

void Ptgrp::secmom(CoordSet& a, double* xi, double* yi, double* zi, int* ishape)
{
    // The frame is that of the first natom points; any further ones stay as
    // they are.
    CoordSet pts(a.begin(), a.begin() + std::min(a.size(), static_cast<std::size_t>(natom)));
    // Without mass there is no centre of mass to move to.
    inertia::centre(pts, mass);
    const inertia::Principal pa = inertia::principal(inertia::tensor(pts, mass));
    double mom[3] = {pa.moment[0], pa.moment[1], pa.moment[2]};
    std::array<double, 3> axes[3] = {pa.axis[0], pa.axis[1], pa.axis[2]};
    for (auto [p, q] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
        if (mom[p] > mom[q]) {
            std::swap(mom[p], mom[q]);
            std::swap(axes[p], axes[q]);
        }
    *xi = mom[0] / 6.0228;
    *yi = mom[1] / 6.0228;
    *zi = mom[2] / 6.0228;
    inertia::into_frame(pts, axes);
    std::copy(pts.begin(), pts.end(), a.begin());
    const double x = *xi, y = *yi, z = *zi;
    if (x <= 0.01)
        *ishape = 1;
    else if (std::fabs(x + y - z) <= 0.01)
        *ishape = 6;
    else if (std::fabs(z / y - y / x) <= 0.01)
        *ishape = 5;
    else {
        const double kappa = (2.0 / y - 1.0 / z - 1.0 / x) / (1.0 / x - 1.0 / z);
        if (kappa <= -0.999)
            *ishape = 3;
        else if (kappa >= 0.999)
            *ishape = 4;
        else
            *ishape = 2;
    }
}

// ---------------------------------------------------------------- comparisons and transforms

bool Ptgrp::tcomp(const CoordSet& a, const CoordSet& b) const
{
    auto partner = [&](int i, int j) {
        if (std::fabs(mass[i] - mass[j]) > TOLER)
            return false;
        const double dx = a[i][0] - b[j][0], dy = a[i][1] - b[j][1], dz = a[i][2] - b[j][2];
        return dx * dx + dy * dy + dz * dz <= TOLER;
    };
    if (natom < kGridFrom) {
        for (int i = 0; i < natom; ++i) {
            bool found = false;
            for (int j = 0; j < natom && !found; ++j)
                found = partner(i, j);
            if (!found)
                return false;
        }
        return true;
    }
    // Partners lie within sqrt(TOLER) of each other, so in the same or a
    // neighbouring cell of a grid of that spacing.
    const double h = std::sqrt(TOLER);
    std::vector<std::pair<std::int64_t, int>> cells(natom);
    auto cell = [h](double v) { return static_cast<long long>(std::floor(v / h)); };
    for (int j = 0; j < natom; ++j)
        cells[j] = {cell_key(cell(b[j][0]), cell(b[j][1]), cell(b[j][2])), j};
    std::sort(cells.begin(), cells.end());
    for (int i = 0; i < natom; ++i) {
        const long long cx = cell(a[i][0]), cy = cell(a[i][1]), cz = cell(a[i][2]);
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dz = -1; dz <= 1 && !found; ++dz) {
                    const std::int64_t key = cell_key(cx + dx, cy + dy, cz + dz);
                    auto it = std::lower_bound(cells.begin(), cells.end(),
                                               std::pair<std::int64_t, int>{key, -1});
                    for (; it != cells.end() && it->first == key && !found; ++it)
                        found = partner(i, it->second);
                }
        if (!found)
            return false;
    }
    return true;
}

void Ptgrp::tform(const double t[3][3], const CoordSet& a, CoordSet& b, int num)
{
    for (int i = 0; i < num; ++i) {
        const Vec r = a[i];
        for (int j = 0; j < 3; ++j)
            b[i][j] = t[j][0] * r[0] + t[j][1] * r[1] + t[j][2] * r[2];
    }
}

void Ptgrp::rotates(const CoordSet& a, CoordSet& b, int iaxis, double theta)
{
    const int i1 = iaxis - 1, i2 = iaxis % 3, i3 = (iaxis + 1) % 3;
    const double c = std::cos(theta), s = std::sin(theta);
    b.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Vec r = a[i];
        b[i][i1] = r[i1];
        b[i][i2] = r[i2] * c + r[i3] * s;
        b[i][i3] = -r[i2] * s + r[i3] * c;
    }
}

void Ptgrp::reflect(const CoordSet& a, CoordSet& b, int iaxis)
{
    b = a;
    for (auto& r : b)
        r[iaxis - 1] = -r[iaxis - 1];
}

void Ptgrp::sym_invert(const CoordSet& a, CoordSet& b)
{
    b = a;
    for (auto& r : b)
        for (double& v : r)
            v = -v;
}

void Ptgrp::orients(CoordSet& a, CoordSet& b, const Vec& p1, const Vec& p2, int nset, int num)
{
    for (int i = 0; i < num; ++i)
        for (int k = 0; k < 3; ++k)
            a[i][k] -= p1[k];
    const int i1 = nset - 1, i2 = nset % 3, i3 = (nset + 1) % 3;
    Vec v;
    v[i1] = p2[i1] - p1[i1];
    v[i2] = p2[i2] - p1[i2];
    v[i3] = p2[i3] - p1[i3];
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len < 0.01 ||
        (std::fabs(v[0]) < TOLER && std::fabs(v[1]) < TOLER && std::fabs(v[2]) < TOLER))
        return;
    double t[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (std::fabs(v[i2]) < 1e-17 && std::fabs(v[i3]) < 1e-17) {
        if (!(v[i1] > 0.0))
            t[i1][i1] = -1.0;
    } else {
        const Vec u = {v[0] / len, v[1] / len, v[2] / len};
        const double s = v[i2] * v[i2] + v[i3] * v[i3];
        t[i1][i1] = u[i1];
        t[i1][i2] = u[i2];
        t[i1][i3] = u[i3];
        t[i2][i1] = -u[i2];
        t[i3][i1] = -u[i3];
        t[i2][i2] = (v[i2] * v[i2] * u[i1] + v[i3] * v[i3]) / s;
        t[i3][i3] = (v[i3] * v[i3] * u[i1] + v[i2] * v[i2]) / s;
        t[i2][i3] = t[i3][i2] = (u[i1] - 1.0) * v[i2] * v[i3] / s;
    }
    b.resize(a.size());
    tform(t, a, b, num);
    for (int i = 0; i < num; ++i)
        for (int k = 0; k < 3; ++k)
            b[i][k] += p1[k];
}

// ---------------------------------------------------------------- element searches

void Ptgrp::circset(const CoordSet& a, Shells& s) const
{
    s.rec.assign(natom, {0.0, 0.0, 0.0});
    s.nset.assign(natom, 0);
    s.numset = 0;
    std::vector<char> placed(natom, 0), on_axis(natom, 0);
    for (int i = 0; i < natom; ++i) {
        s.rec[i] = {mass[i], a[i][2], std::sqrt(a[i][0] * a[i][0] + a[i][1] * a[i][1])};
        on_axis[i] = s.rec[i][2] <= TOLER;
        placed[i] = on_axis[i] || mass[i] == 0.0;
    }
    for (int i = 0; i + 1 < natom; ++i) {
        if (placed[i])
            continue;
        placed[i] = 1;
        s.nset[i] = ++s.numset;
        for (int j = i + 1; j < natom; ++j) {
            if (placed[j])
                continue;
            if (std::fabs(s.rec[j][0] - s.rec[i][0]) <= TOL2 &&
                std::fabs(s.rec[j][1] - s.rec[i][1]) <= TOLER &&
                std::fabs(s.rec[j][2] - s.rec[i][2]) <= TOLER) {
                placed[j] = 1;
                s.nset[j] = s.numset;
            }
        }
    }
}

bool Ptgrp::findh(CoordSet a, CoordSet b, int nset)
{
    reflect(a, b, nset);
    return tcomp(a, b);
}

bool Ptgrp::findi(CoordSet a, CoordSet b)
{
    sym_invert(a, b);
    return tcomp(a, b);
}

bool Ptgrp::findcn(CoordSet& a, CoordSet& b, int* maxcn)
{
    for (int n = 6; n >= 2; --n)
        for (int axis = 1; axis <= 3; ++axis) {
            rotates(a, b, axis, 2.0 * PI / n);
            if (tcomp(a, b)) {
                *maxcn = n;
                Vec p1 = {0, 0, 0}, p2 = {0, 0, 0};
                p2[axis - 1] = 1.0;
                orients(b, a, p1, p2, 3, natom);
                return true;
            }
        }
    *maxcn = 1;
    return false;
}

bool Ptgrp::findsn(const CoordSet& a, CoordSet& b, CoordSet& c, int maxcn)
{
    rotates(a, b, 3, PI / maxcn);
    reflect(b, c, 3);
    return tcomp(a, c);
}

bool Ptgrp::findc2(CoordSet& a, CoordSet& b)
{
    Shells s;
    circset(a, s);
    CoordSet c;
    auto trial = [&](double x, double y, double ytol) {
        const double theta = std::fabs(y) <= ytol ? PI / 2.0 : -std::atan(x / y);
        rotates(a, b, 3, theta);
        rotates(b, c, 2, PI);
        if (tcomp(b, c)) {
            a = b;
            return true;
        }
        return false;
    };
    for (int shell = 1; shell <= s.numset; ++shell)
        for (int j = 0; j < natom; ++j) {
            if (s.nset[j] != shell || std::fabs(s.rec[j][1]) >= TOLER)
                continue;
            for (int k = j + 1; k < natom; ++k) {
                if (s.nset[k] != shell)
                    continue;
                if (trial(0.5 * (a[j][0] + a[k][0]), 0.5 * (a[j][1] + a[k][1]), TOLER))
                    return true;
            }
        }
    // Pairs of shells above and below the xy plane.
    circset(a, s);
    int first = -1;
    for (int i = 0; i < natom && first < 0; ++i)
        if (s.nset[i] == 1)
            first = i;
    if (first < 0)
        return false;
    for (int shell = 2; shell <= s.numset; ++shell) {
        int lead = -1;
        for (int i = 0; i < natom && lead < 0; ++i)
            if (s.nset[i] == shell)
                lead = i;
        if (lead < 0)
            return false;
        if (std::fabs(s.rec[lead][1] + s.rec[first][1]) > TOLER ||
            std::fabs(s.rec[lead][0] - s.rec[first][0]) > TOL2 ||
            std::fabs(s.rec[lead][2] - s.rec[first][2]) > TOLER)
            continue;
        for (int k = 0; k < natom; ++k) {
            if (s.nset[k] != shell)
                continue;
            if (trial(0.5 * (a[first][0] + a[k][0]), 0.5 * (a[first][1] + a[k][1]), TOL2))
                return true;
        }
    }
    return false;
}

bool Ptgrp::findv(CoordSet& a, CoordSet& b)
{
    Shells s;
    circset(a, s);
    int i = -1;
    for (int k = 0; k + 1 < natom && i < 0; ++k)
        if (s.nset[k] == 1)
            i = k;
    if (i < 0)
        return false;
    CoordSet c;
    for (int j = i + 1; j < natom; ++j) {
        if (s.nset[j] != 1)
            continue;
        double x = 0.5 * (a[i][0] + a[j][0]), y = 0.5 * (a[i][1] + a[j][1]);
        if (std::fabs(x) <= TOLER && std::fabs(y) <= TOLER) {
            x = 0.5 * a[j][0];
            y = 0.5 * a[j][1];
        }
        const double theta = std::fabs(y) <= TOLER ? PI / 2.0 : -std::atan(x / y);
        rotates(a, b, 3, theta);
        reflect(b, c, 1);
        if (tcomp(b, c)) {
            a = b;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- spherical tops

bool Ptgrp::triang(const CoordSet& a, int i, int j, int k, double* alpha, double* beta,
                   double* gamma, double* dij, double* dik, double* djk)
{
    auto sub = [](const Vec& p, const Vec& q) { return Vec{p[0] - q[0], p[1] - q[1], p[2] - q[2]}; };
    auto dot = [](const Vec& p, const Vec& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    const Vec ij = sub(a[j], a[i]), ik = sub(a[k], a[i]), jk = sub(a[k], a[j]);
    *dij = std::sqrt(dot(ij, ij));
    *dik = std::sqrt(dot(ik, ik));
    *djk = std::sqrt(dot(jk, jk));
    if (*dij == 0.0 || *dik == 0.0 || *djk == 0.0)
        return false;
    *alpha = std::acos(dot(ij, ik) / (*dij * *dik));
    *beta = std::acos(-dot(ij, jk) / (*dij * *djk));
    *gamma = std::acos(dot(ik, jk) / (*dik * *djk));
    return std::isfinite(*alpha) && std::isfinite(*beta) && std::isfinite(*gamma);
}

bool Ptgrp::axis_check(const CoordSet& a, const Vec& center, int n) const
{
    if (std::sqrt(center[0] * center[0] + center[1] * center[1] + center[2] * center[2]) < 0.01)
        return true;
    CoordSet copy = a, turned = a, rotated;
    orients(copy, turned, {0, 0, 0}, center, 3, natom);
    rotates(turned, rotated, 3, 2.0 * PI / n);
    return tcomp(turned, rotated);
}

bool Ptgrp::tstc3(const CoordSet& a, int i, int j, int k, Vec& center) const
{
    double al, be, ga, dij, dik, djk;
    if (!triang(a, i, j, k, &al, &be, &ga, &dij, &dik, &djk))
        return false;
    if (!(std::fabs(al - PI / 3.0) < TOLER && std::fabs(dij - dik) < TOLER))
        return false;
    for (int c = 0; c < 3; ++c)
        center[c] = a[i][c] + (2.0 / 3.0) * (0.5 * (a[j][c] + a[k][c]) - a[i][c]);
    return axis_check(a, center, 3);
}

bool Ptgrp::tstc4(const CoordSet& a, int i, int j, int k, Vec& center) const
{
    double al, be, ga, dij, dik, djk;
    if (!triang(a, i, j, k, &al, &be, &ga, &dij, &dik, &djk))
        return false;
    auto mid = [&](int p, int q) {
        return Vec{0.5 * (a[p][0] + a[q][0]), 0.5 * (a[p][1] + a[q][1]), 0.5 * (a[p][2] + a[q][2])};
    };
    const double right = PI / 2.0;
    if (std::fabs(al - right) < TOLER && std::fabs(dij - dik) < TOLER)
        center = mid(j, k);
    else if (std::fabs(be - right) < TOLER && std::fabs(dij - djk) < TOLER)
        center = mid(i, k);
    else if (std::fabs(ga - right) < TOLER && std::fabs(dik - djk) < TOLER)
        center = mid(i, j);
    else if (std::fabs(dij - dik) < TOLER && std::fabs(dij - djk) < TOLER && dik != djk)
        center = a[i];
    else
        return false;
    return axis_check(a, center, 4);
}

bool Ptgrp::tstc5(const CoordSet& a, int i, int j, int k, Vec& center) const
{
    double al, be, ga, dij, dik, djk;
    if (!triang(a, i, j, k, &al, &be, &ga, &dij, &dik, &djk))
        return false;
    const double apex = 0.6 * PI;
    int p = -1, q = -1, r = -1;
    if (std::fabs(al - apex) < TOLER && std::fabs(dij - dik) < TOLER) {
        p = i, q = j, r = k;
    } else if (std::fabs(be - apex) < TOLER && std::fabs(dij - djk) < TOLER) {
        p = j, q = i, r = k;
    } else if (std::fabs(ga - apex) < TOLER && std::fabs(dik - djk) < TOLER) {
        p = k, q = i, r = j;
    } else {
        return false;
    }
    const double sn = std::sin(0.8 * PI / 4.0);
    const double f = 1.0 / (2.0 * sn * sn);
    for (int c = 0; c < 3; ++c)
        center[c] = a[p][c] + f * (0.5 * (a[q][c] + a[r][c]) - a[p][c]);
    return axis_check(a, center, 5);
}

int Ptgrp::sphere(CoordSet& a, CoordSet& b)
{
    if (natom < 3)
        return 0;
    int order = 0, nc3 = 0;
    Vec c3[2] = {{0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < natom && (order == 0 || order == 3); ++i)
        for (int j = i + 1; j < natom && (order == 0 || order == 3); ++j)
            for (int k = j + 1; k < natom && (order == 0 || order == 3); ++k) {
                Vec center;
                if (tstc5(a, i, j, k, center)) {
                    order = 5;
                } else if (tstc4(a, i, j, k, center)) {
                    order = 4;
                } else if (nc3 < 2 && tstc3(a, i, j, k, center)) {
                    order = 3;
                    c3[nc3++] = center;
                }
            }
    if (order == 3 && nc3 == 2) {
        const Vec m = {0.5 * (c3[0][0] + c3[1][0]), 0.5 * (c3[0][1] + c3[1][1]),
                       0.5 * (c3[0][2] + c3[1][2])};
        if (std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) >= 0.01) {
            orients(a, b, {0, 0, 0}, m, 3, natom);
            a = b;
        }
    }
    return order;
}

// ---------------------------------------------------------------- the group

void Ptgrp::ptgrp(std::string& ngrp, CoordSet a, int* ishape, int* numsym, bool* chiral)
{
    *chiral = false;
    ngrp = "Cs";
    a.resize(natom, {0.0, 0.0, 0.0});
    CoordSet b(natom, {0.0, 0.0, 0.0}), c(natom, {0.0, 0.0, 0.0});
    secmom(a, &Ix, &Iy, &Iz, ishape);

    auto set = [&](const std::string& name, int sigma, bool is_chiral) {
        ngrp = name;
        *numsym = sigma;
        *chiral = is_chiral;
    };
    // Cn / Cnv / Cnh / Dn / Dnd / Dnh once the principal axis of order n is on z.
    auto axial = [&](int n) {
        const bool sn = findsn(a, b, c, n);
        if (sn && !findv(a, b)) {
            set(name_of('S', 2 * n, ""), n, false);
            return;
        }
        if (findc2(a, b)) {
            if (findh(a, b, 3))
                set(name_of('D', n, "h"), 2 * n, false);
            else if (findv(a, b))
                set(name_of('D', n, "d"), 2 * n, false);
            else
                set(name_of('D', n, ""), 2 * n, true);
        } else {
            if (findv(a, b))
                set(name_of('C', n, "v"), n, false);
            else if (findh(a, b, 3))
                set(name_of('C', n, "h"), n, false);
            else
                set(name_of('C', n, ""), n, true);
        }
    };

    switch (*ishape) {
    case 1: {
        orients(a, b, {0, 0, 0}, {1, 0, 0}, 3, natom);
        a = b;
        if (findh(a, b, 3))
            set("D*h", 2, false);
        else
            set("C*v", 1, false);
        break;
    }
    case 2: {
        int n = 1;
        if (!findcn(a, b, &n)) {
            if (findh(a, b, 3) || findh(a, b, 2) || findh(a, b, 1))
                set("Cs", 1, false);
            else if (findi(a, b))
                set("Ci", 1, false);
            else
                set("C1", 1, true);
        } else if (findc2(a, b)) {
            if (findh(a, b, 3))
                set("D2h", 4, false);
            else if (findv(a, b))
                set("D2d", 4, false);
            else
                set("D2", 4, true);
        } else {
            if (findv(a, b))
                set("C2v", 2, false);
            else if (findh(a, b, 3))
                set("C2h", 2, false);
            else
                set("C2", 2, true);
        }
        break;
    }
    case 3:
    case 4: {
        int n = 1;
        findcn(a, b, &n);
        axial(n);
        break;
    }
    case 5: {
        const int order = sphere(a, b);
        if (order == 3) {
            if (findi(a, b))
                set("Th", 12, false);
            else if (findv(a, b))
                set("Td", 12, false);
            else
                set("T", 12, true);
        } else if (order == 4) {
            if (findi(a, b))
                set("Oh", 24, false);
            else
                set("O", 24, true);
        } else if (order == 5) {
            if (findi(a, b))
                set("Ih", 60, false);
            else
                set("I", 60, true);
        }
        break;
    }
    case 6: {
        const bool h1 = findh(a, b, 1), h2 = findh(a, b, 2);
        int n = 1;
        findcn(a, b, &n);
        if (n == 2) {
            if (h1 && h2)
                set("D2h", 4, false);
            else if (h1 || h2)
                set("C2v", 2, false);
            else if (findh(a, b, 3))
                set("C2h", 2, false);
            else
                set("C2", 2, true);
        } else {
            axial(n);
        }
        break;
    }
    default:
        break;
    }
}
