/*
 * Builds a surface around the atoms from a grid of distances to their spheres. compute_grid()
 * stores at each point the distance to the nearest sphere, negative inside; generate() then walks
 * the cells and turns those crossed by the level into triangle strips. Positions, normals and
 * colours are parallel lists with one entry per vertex, and poly holds the vertex count of each
 * strip in the same order. The colour maps rewrite only colours and potentials, so they can be
 * changed without cutting again, but generate() resets them.
 */
#include "orbitals/vdwSurface.h"

#include "model/atom.h"
#include "model/elements.h"
#include "orbitals/dispLst.h"
#include "orbitals/stripTables.h"

#include <algorithm>
#include <cmath>

using striptables::kBit;
using striptables::kOffset;

// Only the vertex lists and strip counts go; the grid stays, which lets generate() begin with this
// call.
void VdwSurface::clear()
{
    for (auto* list : {&px, &py, &pz, &pep, &ax, &ay, &az, &pr, &pg, &pb})
        list->clear();
    poly.clear();
}

// On failure the grid is left empty with all sides 0, and the reason goes to why if it is given. A
// structure without atoms succeeds with the same empty grid, from which generate() makes no
// vertices.
bool VdwSurface::compute_grid(const Atom& atom, double spacing, double lvl, QString* why,
                              bool allPairs)
{
    grid.clear();
    iside = jside = kside = 0;
    level = lvl;
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !std::isfinite(lvl)) {
        if (why)
            *why = QStringLiteral("The grid spacing must be a positive number.");
        return false;
    }
    step = spacing;
    const int na = atom.get_natom();
    std::vector<double> ax_(na), ay_(na), az_(na), rad(na);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    double rmax = 0.0;
    for (int a = 0; a < na; ++a) {
        ax_[a] = atom.get_x(a);
        ay_[a] = atom.get_y(a);
        az_[a] = atom.get_z(a);
        rad[a] = get_element_vdwradius(atom.get_atomnum(a));
        rmax = std::max(rmax, rad[a]);
        const double c[3] = {ax_[a], ay_[a], az_[a]};
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::min(lo[d], c[d] - rad[a]);
            hi[d] = std::max(hi[d], c[d] + rad[a]);
        }
    }
    if (na == 0)
        return true;
    // The margin keeps the outer layer of points beyond the level, so the surface closes inside
    // the box. One atom of radius 1.5 at the origin, with level 0.25 and spacing 0.5, gives a
    // margin of 0.75, an origin of -2.25 and 4.5 / 0.5 + 1 = 10 points per axis.
    const double grow = std::max(0.0, lvl) + spacing;
    int count[3];
    double origin[3];
    long long total = 1;
    for (int d = 0; d < 3; ++d) {
        origin[d] = lo[d] - grow;
        const double n = std::ceil((hi[d] + grow - origin[d]) / spacing) + 1.0;
        // Written as a negation so that NaN is caught too. Such a count is marked as over the
        // limit instead of being cast to int, which is undefined for values that do not fit.
        if (!(n < 1e7)) {
            total = kMaxGridPoints + 1;
            count[d] = 0;
            continue;
        }
        count[d] = static_cast<int>(n);
        total *= count[d];
    }
    if (total > kMaxGridPoints) {
        if (why)
            *why = QStringLiteral("The surface grid would have more than %1 points; choose a "
                                  "coarser resolution.")
                       .arg(kMaxGridPoints);
        return false;
    }
    iside = count[0];
    jside = count[1];
    kside = count[2];
    xmin = origin[0];
    ymin = origin[1];
    zmin = origin[2];

    // Points farther than the cut-off from every atom lie more than level +
    // two spacings outside the surface: no vertex and no normal reads them,
    // so they take the cut-off value.
    const double cut = rmax + std::max(0.0, lvl) + 2.0 * spacing;
    const double capped = cut - rmax;
    grid.assign(static_cast<size_t>(total), allPairs ? 10000.0 : capped);
    // The direct way measures each point against each atom and applies no cut-off, so its cost is
    // points times atoms.
    if (allPairs) {
        for (int k = 0; k < kside; ++k)
            for (int j = 0; j < jside; ++j)
                for (int i = 0; i < iside; ++i) {
                    const double x = xmin + i * step, y = ymin + j * step, z = zmin + k * step;
                    double best = 10000.0;
                    for (int a = 0; a < na; ++a) {
                        const double dx = x - ax_[a], dy = y - ay_[a], dz = z - az_[a];
                        best = std::min(best, std::sqrt(dx * dx + (dy * dy + dz * dz)) - rad[a]);
                    }
                    grid[(static_cast<size_t>(k) * jside + j) * iside + i] = best;
                }
        return true;
    }
    // Each atom writes the points within the cut-off of its centre.
    const double cut2 = cut * cut;
    // Rounding the centre to a grid point shifts it by at most half a cell, and rounding the reach
    // up absorbs that. A cut-off of 2.95 with step 0.5 is 5.9 cells, so 6 are searched on each
    // side.
    const int reach = static_cast<int>(std::ceil(cut / step));
    for (int a = 0; a < na; ++a) {
        const int ci = static_cast<int>(std::lround((ax_[a] - xmin) / step));
        const int cj = static_cast<int>(std::lround((ay_[a] - ymin) / step));
        const int ck = static_cast<int>(std::lround((az_[a] - zmin) / step));
        const int i0 = std::max(0, ci - reach), i1 = std::min(iside - 1, ci + reach);
        const int j0 = std::max(0, cj - reach), j1 = std::min(jside - 1, cj + reach);
        const int k0 = std::max(0, ck - reach), k1 = std::min(kside - 1, ck + reach);
        for (int k = k0; k <= k1; ++k) {
            const double dz = zmin + k * step - az_[a];
            for (int j = j0; j <= j1; ++j) {
                const double dy = ymin + j * step - ay_[a];
                const double dyz = dy * dy + dz * dz;
                if (dyz > cut2)
                    continue;
                double* row = &grid[(static_cast<size_t>(k) * jside + j) * iside];
                for (int i = i0; i <= i1; ++i) {
                    const double dx = xmin + i * step - ax_[a];
                    const double d2 = dx * dx + dyz;
                    if (d2 > cut2)
                        continue;
                    // The smallest value wins, so the order of the atoms does not matter. A point
                    // near a small atom can still exceed the cap, and then the cap stays.
                    const double v = std::sqrt(d2) - rad[a];
                    if (v < row[i])
                        row[i] = v;
                }
            }
        }
    }
    return true;
}

// Takes the difference of the two neighbours along each axis, or of the point and its single
// neighbour on a face of the grid. The span is 2 or 1 steps accordingly, and an axis with one
// layer gives 0.
void VdwSurface::gradient(int i, int j, int k, double g[3]) const
{
    const int idx[3] = {i, j, k};
    const int side[3] = {iside, jside, kside};
    for (int a = 0; a < 3; ++a) {
        int lo[3] = {i, j, k}, hi[3] = {i, j, k};
        if (idx[a] > 0)
            --lo[a];
        if (idx[a] + 1 < side[a])
            ++hi[a];
        const int span = hi[a] - lo[a];
        g[a] = span == 0 ? 0.0
                         : (value(hi[0], hi[1], hi[2]) - value(lo[0], lo[1], lo[2])) / (span * step);
    }
}

void VdwSurface::set_vertex(const double base[3], const double cube[8], int c1, int c2, int i,
                            int j, int k)
{
    // Places the vertex where the level crosses the edge by linear interpolation. With level 0.25
    // and corner values 0.05 and 0.65, e is 0.2 and f is 0.4, so t is 1/3 of the way from c1 to
    // c2. If both corners lie on the level, t is 0 instead of 0/0.
    const double e = std::fabs(cube[c1] - level), f = std::fabs(cube[c2] - level);
    const double t = e + f > 0.0 ? e / (e + f) : 0.0;
    double v[3], n[3], g1[3], g2[3];
    for (int a = 0; a < 3; ++a)
        v[a] = base[a] + step * (kOffset[c1][a] + t * (kOffset[c2][a] - kOffset[c1][a]));
    // The normal points up the distance, out of the spheres.
    gradient(i + kOffset[c1][0], j + kOffset[c1][1], k + kOffset[c1][2], g1);
    gradient(i + kOffset[c2][0], j + kOffset[c2][1], k + kOffset[c2][2], g2);
    double len = 0.0;
    for (int a = 0; a < 3; ++a) {
        n[a] = (1.0 - t) * g1[a] + t * g2[a];
        len += n[a] * n[a];
    }
    len = std::sqrt(len);
    if (len > 0.0 && std::isfinite(len)) {
        for (double& c : n)
            c /= len;
    } else {
        // Where the gradients cancel, the edge itself gives the direction, turned from the lower
        // corner value to the higher one so that it still points outwards.
        const double s = cube[c1] <= cube[c2] ? 1.0 : -1.0;
        for (int a = 0; a < 3; ++a)
            n[a] = s * (kOffset[c2][a] - kOffset[c1][a]);
    }
    // Each list must grow by one here, because drawing data, colour maps and area() share the same
    // index. The starting colour is blue, as in map_nothing_colors().
    px.push_back(v[0]);
    py.push_back(v[1]);
    pz.push_back(v[2]);
    ax.push_back(n[0]);
    ay.push_back(n[1]);
    az.push_back(n[2]);
    pr.push_back(0.0);
    pg.push_back(0.0);
    pb.push_back(1.0);
}

void VdwSurface::generate(double lvl)
{
    clear();
    level = lvl;
    double cube[8];
    for (int k = 0; k + 1 < kside; ++k)
        for (int j = 0; j + 1 < jside; ++j)
            for (int i = 0; i + 1 < iside; ++i) {
                int c = 0;
                for (int q = 0; q < 8; ++q) {
                    cube[q] = value(i + kOffset[q][0], j + kOffset[q][1], k + kOffset[q][2]);
                    // Each corner below the level sets its bit; one exactly on the level counts as
                    // outside. With no bit or all eight set, the surface does not cross the cell.
                    if (cube[q] < level)
                        c |= kBit[q];
                }
                if (c == 0 || c == 255)
                    continue;
                const double base[3] = {xmin + i * step, ymin + j * step, zmin + k * step};
                int group = 0;
                const int end = striptables::cube_array[c + 1];
                // The table run of this case holds pairs of corners, each pair naming the edge a
                // vertex lies on, and a negative entry ends a strip. Six corners followed by a
                // negative entry make a strip of three vertices, one triangle.
                for (int e = striptables::cube_array[c]; e < end;) {
                    if (striptables::corner[e] < 0) {
                        if (group > 0)
                            poly.push_back(group);
                        group = 0;
                        ++e;
                        continue;
                    }
                    set_vertex(base, cube, striptables::corner[e], striptables::corner[e + 1], i,
                               j, k);
                    ++group;
                    e += 2;
                }
                if (group > 0)
                    poly.push_back(group);
            }
}

void VdwSurface::map_nothing_colors()
{
    pep.clear();
    std::fill(pr.begin(), pr.end(), 0.0);
    std::fill(pg.begin(), pg.end(), 0.0);
    std::fill(pb.begin(), pb.end(), 1.0);
}

void VdwSurface::map_atom_colors(const Atom& atom)
{
    pep.clear();
    const int na = atom.get_natom();
    if (na == 0)
        return;
    // The nearest atom is judged by squared distance to its centre, not to its sphere, and on a
    // tie the earlier atom keeps the vertex. The colour table is indexed from 0, hence the atomic
    // number minus 1.
    for (size_t q = 0; q < px.size(); ++q) {
        int best = 0;
        double bd = 1e300;
        for (int a = 0; a < na; ++a) {
            const double dx = px[q] - atom.get_x(a), dy = py[q] - atom.get_y(a),
                         dz = pz[q] - atom.get_z(a);
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < bd) {
                bd = d2;
                best = a;
            }
        }
        atom.get_atom_colorF(atom.get_atomnum(best) - 1, pr[q], pg[q], pb[q]);
    }
}

void VdwSurface::map_charge_colors(const Atom& atom)
{
    pep.clear();
    const int na = atom.get_natom();
    for (size_t q = 0; q < px.size(); ++q) {
        double s = 0.0;
        for (int a = 0; a < na; ++a) {
            const double dx = px[q] - atom.get_x(a), dy = py[q] - atom.get_y(a),
                         dz = pz[q] - atom.get_z(a);
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            // An atom practically on the vertex is left out, since dividing by its distance would
            // swamp the sum. The sum is negated: a charge of 0.5 at distance 2 adds -0.25.
            if (r < 0.001)
                continue;
            s -= atom.get_charge(a) / r;
        }
        pep.push_back(s);
    }
    DispLst::apply_ramp(pep, pr, pg, pb, 0.0);
}

double VdwSurface::area() const
{
    double sum = 0.0;
    size_t start = 0;
    for (int count : poly) {
        // A strip of n vertices holds n - 2 triangles, each made of three consecutive vertices, so
        // four vertices give 0-1-2 and 1-2-3. The winding alternates along a strip, but the length
        // of the cross product ignores it.
        for (int t = 0; t + 2 < count; ++t) {
            const size_t a = start + t, b = a + 1, c = a + 2;
            const double u[3] = {px[b] - px[a], py[b] - py[a], pz[b] - pz[a]};
            const double w[3] = {px[c] - px[a], py[c] - py[a], pz[c] - pz[a]};
            const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2],
                         cz = u[0] * w[1] - u[1] * w[0];
            sum += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        }
        start += count;
    }
    return sum;
}
