#include "orbitals/dispLst.h"

#include "model/atom.h"
#include "orbitals/orbData.h"
#include "orbitals/stripTables.h"

#include <algorithm>
#include <cmath>

using striptables::kBit;
using striptables::kOffset;

DispLst::DispLst(Atom* a, OrbData* o) : atom(a), curOrb(o) {}

DispLst::~DispLst() = default;

void DispLst::init_dispLst(int icube, int jcube, int kcube)
{
    xmin = curOrb->get_xori();
    ymin = curOrb->get_yori();
    zmin = curOrb->get_zori();
    iside = icube;
    jside = jcube;
    kside = kcube;
    for (auto* list : {&px, &py, &pz, &pep, &ax, &ay, &az, &pr, &pg, &pb})
        list->clear();
    poly.clear();
}

void DispLst::do_draw(double t) { calc_surf(t, curOrb->get_Density()); }

void DispLst::calc_surf(double t, bool square)
{
    if (square) {
        set_color(2);
        marching_cube(t * t, 3, square);
        return;
    }
    set_color(4);
    marching_cube(t, 3, square);
    set_color(1);
    marching_cube(-t, 3, square);
}

void DispLst::marching_cube(double lvl, int mode, bool /*square*/)
{
    level = lvl;
    interpol = mode;
    xstep = curOrb->get_xinc();
    ystep = curOrb->get_yinc();
    zstep = curOrb->get_zinc();
    xmin = curOrb->get_xori();
    ymin = curOrb->get_yori();
    zmin = curOrb->get_zori();
    for (int k = 0; k + 1 < kside; ++k)
        for (int j = 0; j + 1 < jside; ++j)
            for (int i = 0; i + 1 < iside; ++i) {
                int c = 0;
                for (int q = 0; q < 8; ++q) {
                    cube[q] =
                        curOrb->get_array(i + kOffset[q][0], j + kOffset[q][1], k + kOffset[q][2]);
                    if (cube[q] < level)
                        c |= kBit[q];
                }
                if (c == 0 || c == 255)
                    continue;
                const double x = xmin + i * xstep, y = ymin + j * ystep, z = zmin + k * zstep;
                begin_log_new();
                const int end = striptables::cube_array[c + 1];
                for (int e = striptables::cube_array[c]; e < end;) {
                    if (striptables::corner[e] < 0) {
                        end_log_new();
                        begin_log_new();
                        ++e;
                        continue;
                    }
                    set_vertex(x, y, z, striptables::corner[e], striptables::corner[e + 1], i, j, k);
                    e += 2;
                }
                end_log_new();
            }
}

void DispLst::gradient(int i, int j, int k, double g[3]) const
{
    const int idx[3] = {i, j, k};
    const int side[3] = {iside, jside, kside};
    const double step[3] = {xstep, ystep, zstep};
    for (int a = 0; a < 3; ++a) {
        int lo[3] = {i, j, k}, hi[3] = {i, j, k};
        if (idx[a] > 0)
            --lo[a];
        if (idx[a] + 1 < side[a])
            ++hi[a];
        const int span = hi[a] - lo[a];
        g[a] = span == 0 ? 0.0
                         : (curOrb->get_array(hi[0], hi[1], hi[2]) -
                            curOrb->get_array(lo[0], lo[1], lo[2])) /
                               (span * step[a]);
    }
}

void DispLst::set_vertex(double x, double y, double z, int c1, int c2, int i, int j, int k)
{
    const double e = std::fabs(cube[c1] - level), f = std::fabs(cube[c2] - level);
    const double t = e + f > 0.0 ? e / (e + f) : 0.0;
    const double step[3] = {xstep, ystep, zstep};
    const double low[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
        v[a] = low[a] + step[a] * (kOffset[c1][a] + t * (kOffset[c2][a] - kOffset[c1][a]));
    // The normal points down the grid gradient, interpolated along the edge.
    double g1[3], g2[3];
    gradient(i + kOffset[c1][0], j + kOffset[c1][1], k + kOffset[c1][2], g1);
    gradient(i + kOffset[c2][0], j + kOffset[c2][1], k + kOffset[c2][2], g2);
    double len = 0.0;
    for (int a = 0; a < 3; ++a) {
        n[a] = -((1.0 - t) * g1[a] + t * g2[a]);
        len += n[a] * n[a];
    }
    len = std::sqrt(len);
    if (len > 0.0 && std::isfinite(len)) {
        for (double& c : n)
            c /= len;
    } else {
        // A flat grid: the edge's direction from the higher to the lower end.
        const double s = cube[c1] >= cube[c2] ? 1.0 : -1.0;
        for (int a = 0; a < 3; ++a)
            n[a] = s * (kOffset[c2][a] - kOffset[c1][a]);
    }
    vert_log_new(v, n);
}

void DispLst::begin_log_new() { groupCount = 0; }

void DispLst::end_log_new()
{
    if (groupCount > 0)
        poly.push_back(groupCount);
    groupCount = 0;
}

void DispLst::vert_log_new(double* pv, double* pn)
{
    px.push_back(pv[0]);
    py.push_back(pv[1]);
    pz.push_back(pv[2]);
    ax.push_back(pn[0]);
    ay.push_back(pn[1]);
    az.push_back(pn[2]);
    const double r = currentColor == 4 ? 1.0 : 0.0;
    const double g = currentColor == 2 ? 1.0 : 0.0;
    const double b = currentColor == 1 ? 1.0 : 0.0;
    pr.push_back(r);
    pg.push_back(g);
    pb.push_back(b);
    ++groupCount;
}

void DispLst::apply_ramp(const std::vector<double>& values, std::vector<double>& r,
                         std::vector<double>& g, std::vector<double>& b, double r0)
{
    double lo = 1e6, hi = -1e6;
    for (double s : values) {
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    if (values.empty() || hi - lo < 1e-4)
        return;
    for (size_t q = 0; q < values.size(); ++q) {
        const double t = (values[q] - lo) / (hi - lo);
        if (t < 0.25) {
            r[q] = 1.0;
            g[q] = 4.0 * t;
            b[q] = 0.0;
        } else if (t < 0.5) {
            r[q] = 4.0 * (0.5 - t);
            g[q] = 1.0;
            b[q] = 0.0;
        } else if (t < 0.75) {
            r[q] = r0;
            g[q] = 1.0;
            b[q] = 4.0 * t - 2.0;
        } else {
            r[q] = r0;
            g[q] = 4.0 * (1.0 - t);
            b[q] = 1.0;
        }
    }
}

void DispLst::map_orbital_colors()
{
    pep.clear();
    for (size_t q = 0; q < px.size(); ++q) {
        const double s = curOrb->orbital_value(px[q], py[q], pz[q]);
        pep.push_back(s * s);
    }
    apply_ramp(pep, pr, pg, pb, 0.01);
}

void DispLst::map_charge_colors()
{
    pep.clear();
    const int na = atom->get_natom();
    for (size_t q = 0; q < px.size(); ++q) {
        double s = 0.0;
        for (int a = 0; a < na; ++a) {
            const double dx = px[q] - atom->get_x(a), dy = py[q] - atom->get_y(a),
                         dz = pz[q] - atom->get_z(a);
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (r < 0.001)
                continue;
            s -= atom->get_charge(a) / r;
        }
        pep.push_back(s);
    }
    apply_ramp(pep, pr, pg, pb, 0.0);
}
