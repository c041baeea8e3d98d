#include "geometry/ptgrp.h"

#include "geometry/inertia.h"
#include "model/atom.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

namespace {

// The comparisons of findh and findi: squared distance of an image from its
// partner, and masses.
constexpr double TOLER = 0.002;
constexpr double PI = 3.14159265358979323846;
// Below this many atoms a comparison looks at every pair; above it, at the
// atoms of the neighbouring grid cells only.
constexpr int kGridFrom = 24;
// How far (A) an atom's image may lie from its partner for an element to be
// taken: room for real minimised coordinates and for 0.01 A of noise on each
// coordinate. A candidate is first tried three times as loosely, then fitted
// to the atoms it pairs and tried at this tolerance.
constexpr double kTol = 0.05;
constexpr double kLoose = 3.0 * kTol;
constexpr double kMassTol = 0.002;
// The highest axis order looked for (an eight-fold axis is named by its
// four-fold part), and of an improper axis.
constexpr int kMaxOrder = 6;
constexpr int kMaxImproper = 12;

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
    // The frame must be a true rotation, to full precision, even where
    // moments coincide (symmetric and spherical tops): the symmetry tests
    // compare the turned atoms with one another.
    const inertia::Tensor t = inertia::tensor(pts, mass);
    Eigen::Matrix3d m;
    m << t.xx, t.xy, t.xz, t.xy, t.yy, t.yz, t.xz, t.yz, t.zz;
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(m);
    double mom[3];
    std::array<double, 3> axes[3];
    for (int k = 0; k < 3; ++k) {
        mom[k] = es.eigenvalues()[k];
        axes[k] = {es.eigenvectors()(0, k), es.eigenvectors()(1, k), es.eigenvectors()(2, k)};
    }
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

// ---------------------------------------------------------------- element searches

namespace {

Vec add(const Vec& p, const Vec& q) { return {p[0] + q[0], p[1] + q[1], p[2] + q[2]}; }
Vec sub(const Vec& p, const Vec& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
Vec scaled(double f, const Vec& p) { return {f * p[0], f * p[1], f * p[2]}; }
double dot(const Vec& p, const Vec& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
Vec cross(const Vec& p, const Vec& q)
{
    return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
double norm(const Vec& p) { return std::sqrt(dot(p, p)); }
Vec unit(const Vec& p) { return scaled(1.0 / norm(p), p); }

// Adds the direction u to `dirs` unless it is (up to its sign) already there.
void add_direction(std::vector<Vec>& dirs, const Vec& u, double same = 0.9998)
{
    for (const Vec& d : dirs)
        if (std::fabs(dot(d, u)) > same)
            return;
    dirs.push_back(u);
}

// The unit eigenvector of the largest eigenvalue of the 3 x 3 symmetric m,
// with that eigenvalue and the next.
std::tuple<Vec, double, double> dominant(const double m[3][3])
{
    Eigen::Matrix3d a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a(r, c) = m[r][c];
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> es(a);
    const Eigen::Vector3d v = es.eigenvectors().col(2);
    return {Vec{v[0], v[1], v[2]}, es.eigenvalues()[2], es.eigenvalues()[1]};
}

}  // namespace

Vec Ptgrp::apply(const Op& op, const Vec& p)
{
    Vec r = p;
    if (op.order > 1) {
        // Rodrigues' rotation by 2 pi / order about the unit axis.
        const double t = 2.0 * PI / op.order, c = std::cos(t), s = std::sin(t);
        const Vec& u = op.axis;
        const double ud = dot(u, p);
        const Vec uxp = cross(u, p);
        for (int k = 0; k < 3; ++k)
            r[k] = p[k] * c + uxp[k] * s + u[k] * ud * (1.0 - c);
    }
    if (op.kind == Op::Mirror || op.kind == Op::Improper)
        r = sub(r, scaled(2.0 * dot(op.axis, r), op.axis));
    else if (op.kind == Op::Inversion)
        r = scaled(-1.0, p);
    return r;
}

bool Ptgrp::maps(const CoordSet& a, const Op& op, double tol, std::vector<int>* partner) const
{
    if (partner)
        partner->assign(natom, -1);
    const double tol2 = tol * tol;
    for (int i = 0; i < natom; ++i) {
        const Vec q = apply(op, a[i]);
        int best = -1;
        double bestd = tol2;
        for (int j : members[cls[i]]) {
            const Vec d = sub(q, a[j]);
            const double d2 = dot(d, d);
            if (d2 <= bestd) {
                bestd = d2;
                best = j;
            }
        }
        if (best < 0)
            return false;
        if (partner)
            (*partner)[i] = best;
    }
    return true;
}

bool Ptgrp::holds(const CoordSet& a, Op& op) const
{
    std::vector<int> to;
    if (!maps(a, op, kLoose, &to))
        return false;
    if (maps(a, op, kTol, nullptr))
        return true;
    // Else the element is fitted to the atoms it pairs: an axis to the sums
    // of the orbits (each on the axis), a mirror to the differences of the
    // pairs it swaps (each along its normal). A fit that is not clearly one
    // direction (orbits summing to about the centre, every atom in the plane)
    // keeps the candidate.
    if (op.kind != Op::Inversion) {
        double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (int i = 0; i < natom; ++i) {
            Vec v;
            if (op.kind == Op::Mirror) {
                v = sub(a[i], a[to[i]]);
            } else {
                v = {0.0, 0.0, 0.0};
                int k = i;
                for (int step = 0; step < op.order; ++step) {
                    v = add(v, a[k]);
                    k = to[k];
                }
                if (op.kind == Op::Improper)
                    v = {0.0, 0.0, 0.0};  // the orbit of an improper axis sums to the centre
            }
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    m[r][c] += v[r] * v[c];
        }
        const auto [u, size, next] = dominant(m);
        if (size > kTol * kTol && next < 0.01 * size)
            op.axis = dot(u, op.axis) < 0.0 ? scaled(-1.0, u) : u;
    }
    return maps(a, op, kTol, nullptr);
}

void Ptgrp::classes(const CoordSet& a)
{
    // Atoms of one mass at distances from the centre that differ by no more
    // than the loose tolerance, link by link.
    std::vector<int> order(natom);
    for (int i = 0; i < natom; ++i)
        order[i] = i;
    std::vector<double> rad(natom);
    for (int i = 0; i < natom; ++i)
        rad[i] = norm(a[i]);
    std::sort(order.begin(), order.end(), [&](int p, int q) {
        if (std::fabs(mass[p] - mass[q]) > kMassTol)
            return mass[p] < mass[q];
        return rad[p] < rad[q];
    });
    cls.assign(natom, -1);
    members.clear();
    for (int k = 0; k < natom; ++k) {
        const int i = order[k];
        if (k > 0) {
            const int prev = order[k - 1];
            if (std::fabs(mass[i] - mass[prev]) <= kMassTol && rad[i] - rad[prev] <= kLoose) {
                cls[i] = cls[prev];
                members[cls[i]].push_back(i);
                continue;
            }
        }
        cls[i] = static_cast<int>(members.size());
        members.push_back({i});
    }
}

void Ptgrp::find_elements(const CoordSet& a, Elements& el)
{
    classes(a);
    el = Elements();
    el.inversion = maps(a, Op{Op::Inversion, {1.0, 0.0, 0.0}, 1}, kTol, nullptr);

    // An atom alone in its class is kept in place by every element: every
    // axis runs through it and every mirror holds it (within the loose
    // tolerance; an atom near the centre says little).
    std::vector<Vec> fixed;
    for (const auto& m : members)
        if (m.size() == 1 && norm(a[m[0]]) > kLoose)
            fixed.push_back(a[m[0]]);
    auto allowed_axis = [&](const Vec& u) {
        for (const Vec& f : fixed)
            if (norm(sub(f, scaled(dot(f, u), u))) > kLoose)
                return false;
        return true;
    };
    auto allowed_normal = [&](const Vec& u) {
        for (const Vec& f : fixed)
            if (std::fabs(dot(f, u)) > kLoose)
                return false;
        return true;
    };

    // Candidate axes: the principal axes, the directions of atoms, of the
    // midpoints of like pairs and of the normals of like triangles (faces
    // of the polyhedra of spherical tops); candidate mirror normals: the
    // principal axes and the differences of like pairs.
    std::vector<Vec> axes, normals;
    const Vec frame[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vec& e : frame) {
        if (allowed_axis(e))
            add_direction(axes, e);
        if (allowed_normal(e))
            add_direction(normals, e);
    }
    if (!fixed.empty())
        add_direction(axes, unit(fixed[0]));
    constexpr std::size_t kPairsUpTo = 150;
    for (const auto& m : members) {
        for (int i : m) {
            if (norm(a[i]) > kTol && allowed_axis(unit(a[i])))
                add_direction(axes, unit(a[i]));
        }
        if (m.size() > kPairsUpTo)
            continue;
        for (std::size_t p = 0; p < m.size(); ++p)
            for (std::size_t q = p + 1; q < m.size(); ++q) {
                const Vec mid = scaled(0.5, add(a[m[p]], a[m[q]]));
                if (norm(mid) > kTol && allowed_axis(unit(mid)))
                    add_direction(axes, unit(mid));
                const Vec d = sub(a[m[p]], a[m[q]]);
                if (norm(d) > kTol && allowed_normal(unit(d)))
                    add_direction(normals, unit(d));
            }
        if (m.size() < 3)
            continue;
        for (int i : m) {
            // The four nearest like atoms of i, two at a time.
            std::vector<std::pair<double, int>> near;
            for (int j : m)
                if (j != i)
                    near.push_back({norm(sub(a[j], a[i])), j});
            const std::size_t keep = std::min<std::size_t>(4, near.size());
            std::partial_sort(near.begin(), near.begin() + keep, near.end());
            for (std::size_t p = 0; p < keep; ++p)
                for (std::size_t q = p + 1; q < keep; ++q) {
                    const Vec nrm = cross(sub(a[near[p].second], a[i]), sub(a[near[q].second], a[i]));
                    if (norm(nrm) > 1e-6 && allowed_axis(unit(nrm)))
                        add_direction(axes, unit(nrm));
                }
        }
    }

    for (const Vec& u : axes)
        for (int n = kMaxOrder; n >= 2; --n) {
            Op op{Op::Rotation, u, n};
            if (holds(a, op)) {
                bool known = false;
                for (Op& have : el.axes)
                    if (std::fabs(dot(have.axis, op.axis)) > 0.999) {
                        known = true;
                        have.order = std::max(have.order, n);
                    }
                if (!known)
                    el.axes.push_back(op);
                break;
            }
        }
    for (const Vec& u : normals) {
        Op op{Op::Mirror, u, 1};
        if (holds(a, op)) {
            bool known = false;
            for (const Op& have : el.mirrors)
                known = known || std::fabs(dot(have.axis, op.axis)) > 0.999;
            if (!known)
                el.mirrors.push_back(op);
        }
    }
}

// ---------------------------------------------------------------- the group

void Ptgrp::ptgrp(std::string& ngrp, CoordSet a, int* ishape, int* numsym, bool* chiral)
{
    a.resize(natom, {0.0, 0.0, 0.0});
    secmom(a, &Ix, &Iy, &Iz, ishape);

    auto set = [&](const std::string& name, int sigma, bool is_chiral) {
        ngrp = name;
        *numsym = sigma;
        *chiral = is_chiral;
    };
    classes(a);
    if (*ishape == 1) {
        if (maps(a, Op{Op::Inversion, {1.0, 0.0, 0.0}, 1}, kTol, nullptr))
            set("D*h", 2, false);
        else
            set("C*v", 1, false);
        return;
    }

    Elements el;
    find_elements(a, el);
    int high = 0;
    for (const Op& ax : el.axes)
        high += ax.order >= 3 ? 1 : 0;
    if (high >= 2) {
        int top = 0;
        for (const Op& ax : el.axes)
            top = std::max(top, ax.order);
        if (top >= 5)
            set(el.inversion ? "Ih" : "I", 60, !el.inversion);
        else if (top == 4)
            set(el.inversion ? "Oh" : "O", 24, !el.inversion);
        else if (el.inversion)
            set("Th", 12, false);
        else if (!el.mirrors.empty())
            set("Td", 12, false);
        else
            set("T", 12, true);
        return;
    }
    if (el.axes.empty()) {
        if (!el.mirrors.empty())
            set("Cs", 1, false);
        else if (el.inversion)
            set("Ci", 1, false);
        else
            set("C1", 1, true);
        return;
    }
    // The principal axis: of the highest order; of equal two-fold axes, the
    // one with most mirrors through it (the axis of a C2v molecule).
    auto through = [&](const Vec& u) {
        int k = 0;
        for (const Op& m : el.mirrors)
            k += std::fabs(dot(m.axis, u)) < 0.05 ? 1 : 0;
        return k;
    };
    const Op* main = &el.axes[0];
    for (const Op& ax : el.axes)
        if (ax.order > main->order || (ax.order == main->order && through(ax.axis) > through(main->axis)))
            main = &ax;
    const int n = main->order;
    const Vec u = main->axis;
    int c2 = 0;
    for (const Op& ax : el.axes)
        c2 += ax.order % 2 == 0 && std::fabs(dot(ax.axis, u)) < 0.05 ? 1 : 0;
    bool sigma_h = false;
    for (const Op& m : el.mirrors)
        sigma_h = sigma_h || std::fabs(dot(m.axis, u)) > 0.999;
    const bool sigma_v = through(u) > 0;
    if (c2 > 0) {
        if (sigma_h)
            set(name_of('D', n, "h"), 2 * n, false);
        else if (sigma_v)
            set(name_of('D', n, "d"), 2 * n, false);
        else
            set(name_of('D', n, ""), 2 * n, true);
    } else if (sigma_h) {
        set(name_of('C', n, "h"), n, false);
    } else if (sigma_v) {
        set(name_of('C', n, "v"), n, false);
    } else {
        Op s{Op::Improper, u, 2 * n};
        if (2 * n <= kMaxImproper && holds(a, s))
            set(name_of('S', 2 * n, ""), n, false);
        else
            set(name_of('C', n, ""), n, true);
    }
}
