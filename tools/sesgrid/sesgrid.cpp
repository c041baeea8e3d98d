// Molecular (solvent-excluded) volume by counting cell centres of a cubic
// grid, the same exact point test as tools/ses_grid.py, for molecules too
// large for it (proteins). Reads lines "x y z radius" on standard input
// (ses_grid.py --dump writes them) and prints the volume for each spacing;
// ses_grid.py --sesgrid runs it and extrapolates.
//
//     c++ -O2 -std=c++17 -o sesgrid sesgrid.cpp
//     ./sesgrid PROBE OFFSETX OFFSETY OFFSETZ H [H ...] < sites.txt

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using V = std::array<double, 3>;
V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(const V& a, const V& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V axpy(const V& a, double s, const V& b) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }

struct Circle {
    V t, u;
    double rt;
};

struct Mol {
    std::vector<V> a;
    std::vector<double> r, R;
    std::vector<std::vector<int>> nbr;
    double p = 1.4;

    bool accessible(const V& q, int i, int j = -1, int k = -1) const
    {
        for (int s : {i, j, k}) {
            if (s < 0)
                continue;
            for (int m : nbr[s])
                if (m != i && m != j && m != k) {
                    const V d = sub(q, a[m]);
                    if (dot(d, d) < R[m] * R[m])
                        return false;
                }
        }
        return true;
    }
    Circle circle(int i, int j) const
    {
        const V d = sub(a[j], a[i]);
        const double dij = std::sqrt(dot(d, d));
        const V u = {d[0] / dij, d[1] / dij, d[2] / dij};
        const double x = (dij * dij + R[i] * R[i] - R[j] * R[j]) / (2 * dij);
        return {axpy(a[i], x, u), u, std::sqrt(std::max(R[i] * R[i] - x * x, 0.0))};
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: sesgrid PROBE OX OY OZ H [H ...] < sites\n");
        return 2;
    }
    Mol m;
    m.p = std::atof(argv[1]);
    const V off = {std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4])};
    double x, y, z, rad;
    while (std::scanf("%lf %lf %lf %lf", &x, &y, &z, &rad) == 4) {
        m.a.push_back({x, y, z});
        m.r.push_back(rad);
        m.R.push_back(rad + m.p);
    }
    const int n = int(m.a.size());
    m.nbr.resize(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const V d = sub(m.a[i], m.a[j]);
            if (i != j && dot(d, d) < (m.R[i] + m.R[j]) * (m.R[i] + m.R[j]))
                m.nbr[i].push_back(j);
        }
    // Accessible vertices.
    std::vector<V> verts;
    for (int i = 0; i < n; ++i)
        for (int j : m.nbr[i]) {
            if (j <= i)
                continue;
            const Circle c = m.circle(i, j);
            for (int k : m.nbr[i]) {
                if (k <= j || std::find(m.nbr[j].begin(), m.nbr[j].end(), k) == m.nbr[j].end())
                    continue;
                V e1 = cross(c.u, {1, 0, 0});
                if (std::sqrt(dot(e1, e1)) < 0.1)
                    e1 = cross(c.u, {0, 1, 0});
                const double l = std::sqrt(dot(e1, e1));
                e1 = {e1[0] / l, e1[1] / l, e1[2] / l};
                const V e2 = cross(c.u, e1);
                const V w = sub(m.a[k], c.t);
                const double A = 2 * c.rt * dot(w, e1), B = 2 * c.rt * dot(w, e2);
                const double C = m.R[k] * m.R[k] - dot(w, w) - c.rt * c.rt;
                const double mm = std::hypot(A, B);
                if (mm == 0 || std::fabs(C) > mm)
                    continue;
                const double phi0 = std::atan2(B, A), dphi = std::acos(std::clamp(-C / mm, -1.0, 1.0));
                for (double phi : {phi0 + dphi, phi0 - dphi}) {
                    const V q = axpy(axpy(c.t, c.rt * std::cos(phi), e1), c.rt * std::sin(phi), e2);
                    if (m.accessible(q, i, j, k))
                        verts.push_back(q);
                }
            }
        }
    for (int h_arg = 5; h_arg < argc; ++h_arg) {
        const double h = std::atof(argv[h_arg]);
        V lo = {1e30, 1e30, 1e30}, hi = {-1e30, -1e30, -1e30};
        for (int i = 0; i < n; ++i)
            for (int d = 0; d < 3; ++d) {
                lo[d] = std::min(lo[d], m.a[i][d] - m.R[i]);
                hi[d] = std::max(hi[d], m.a[i][d] + m.R[i]);
            }
        int nn[3];
        for (int d = 0; d < 3; ++d) {
            lo[d] += (off[d] - 2.0) * h;
            nn[d] = int(std::ceil((hi[d] + 2 * h - lo[d]) / h));
        }
        const std::size_t total = std::size_t(nn[0]) * nn[1] * nn[2];
        // 1 inside an atom, 2 inside a grown sphere, 4 reached by a probe.
        std::vector<unsigned char> flag(total, 0);
        auto each = [&](const V& c, double rad, auto&& f) {
            int i0[3], i1[3];
            for (int d = 0; d < 3; ++d) {
                i0[d] = std::max(0, int(std::floor((c[d] - rad - lo[d]) / h)));
                i1[d] = std::min(nn[d], int(std::ceil((c[d] + rad - lo[d]) / h)) + 1);
            }
            for (int ix = i0[0]; ix < i1[0]; ++ix)
                for (int iy = i0[1]; iy < i1[1]; ++iy)
                    for (int iz = i0[2]; iz < i1[2]; ++iz) {
                        const V g = {lo[0] + (ix + 0.5) * h, lo[1] + (iy + 0.5) * h, lo[2] + (iz + 0.5) * h};
                        f(g, flag[(std::size_t(ix) * nn[1] + iy) * nn[2] + iz]);
                    }
        };
        for (int i = 0; i < n; ++i)
            each(m.a[i], m.R[i], [&](const V& g, unsigned char& f) {
                const V d = sub(g, m.a[i]);
                const double d2 = dot(d, d);
                if (d2 < m.r[i] * m.r[i])
                    f |= 1;
                if (d2 < m.R[i] * m.R[i])
                    f |= 2;
            });
        for (int i = 0; i < n; ++i)
            each(m.a[i], m.R[i], [&](const V& g, unsigned char& f) {
                if (f & 5)
                    return;
                const V d = sub(g, m.a[i]);
                const double d2 = dot(d, d);
                if (d2 >= m.R[i] * m.R[i] || d2 < m.r[i] * m.r[i])
                    return;
                const double s = m.R[i] / std::sqrt(d2);
                if (m.accessible(axpy(m.a[i], s, d), i))
                    f |= 4;
            });
        for (int i = 0; i < n; ++i)
            for (int j : m.nbr[i]) {
                if (j <= i)
                    continue;
                const Circle c = m.circle(i, j);
                each(c.t, c.rt + m.p, [&](const V& g, unsigned char& f) {
                    if (f & 5)
                        return;
                    const V w = sub(g, c.t);
                    const V perp = axpy(w, -dot(w, c.u), c.u);
                    const double pn = std::sqrt(dot(perp, perp));
                    if (!(pn > 1e-12))
                        return;
                    const V q = axpy(c.t, c.rt / pn, perp);
                    const V e = sub(g, q);
                    if (dot(e, e) < m.p * m.p && m.accessible(q, i, j))
                        f |= 4;
                });
            }
        for (const V& q : verts)
            each(q, m.p, [&](const V& g, unsigned char& f) {
                const V e = sub(g, q);
                if (dot(e, e) < m.p * m.p)
                    f |= 4;
            });
        std::size_t count = 0;
        for (unsigned char f : flag)
            count += (f & 1) || ((f & 2) && !(f & 4));
        std::printf("%.4f %.6f\n", h, count * h * h * h);
        std::fflush(stdout);
    }
    return 0;
}
