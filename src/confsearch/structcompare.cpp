// The comparison panel's fit and moments.

#include "confsearch/structcompare.h"

#include "geometry/hqrii.h"
#include "model/atom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace structcompare {

namespace {
using Row = std::array<double, 3>;

Row get(const Atom* a, int i) { return {a->get_x(i), a->get_y(i), a->get_z(i)}; }
void put(Atom* a, int i, const Row& r)
{
    a->set_x(i, r[0]);
    a->set_y(i, r[1]);
    a->set_z(i, r[2]);
}
}  // namespace

std::vector<double> fit(Atom* atom, int isub, const std::vector<int>& main,
                        const std::vector<int>& sub)
{
    const std::size_t n = std::min(main.size(), sub.size());
    std::vector<double> dist;
    if (n == 0)
        return dist;
    auto mean = [&](const std::vector<int>& l) {
        Row c{0, 0, 0};
        for (std::size_t k = 0; k < n; ++k)
            for (int j = 0; j < 3; ++j)
                c[j] += get(atom, l[k])[j] / n;
        return c;
    };
    const Row c1 = mean(main), c2 = mean(sub);
    for (int i = 0; i < atom->get_natom(); ++i) {
        Row r = get(atom, i);
        const Row& c = atom->get_molecule(i) == isub ? c2 : c1;
        for (int j = 0; j < 3; ++j)
            r[j] -= c[j];
        put(atom, i, r);
    }
    auto sum_at = [&](int c1x, int c2x, double cs, double sn) {
        double s = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const Row a = get(atom, main[k]);
            Row b = get(atom, sub[k]);
            const double u = b[c1x] * cs + b[c2x] * sn, w = b[c2x] * cs - b[c1x] * sn;
            b[c1x] = u;
            b[c2x] = w;
            for (int j = 0; j < 3; ++j)
                s += (a[j] - b[j]) * (a[j] - b[j]);
        }
        return s;
    };
    const int axes[3][2] = {{0, 2}, {2, 1}, {1, 0}};
    for (double step = 1.74532925 * 0.5; step >= 0.001; step *= 0.5) {
        double dmin = 10000.0;
        for (int cycle = 0; cycle < 5; ++cycle) {
            bool lowered = false;
            for (const auto& ax : axes) {
                bool found = false;
                double bc = 1, bs = 0;
                for (double sign : {1.0, -1.0})
                    for (int j = 0; j < 19; ++j) {
                        const double ang = j * step * sign;
                        const double s = sum_at(ax[0], ax[1], std::cos(ang), std::sin(ang));
                        if (s < dmin) {
                            dmin = s;
                            bc = std::cos(ang);
                            bs = std::sin(ang);
                            found = true;
                        }
                    }
                if (!found)
                    continue;
                lowered = true;
                for (int i = 0; i < atom->get_natom(); ++i) {
                    if (atom->get_molecule(i) != isub)
                        continue;
                    Row b = get(atom, i);
                    const double u = b[ax[0]] * bc + b[ax[1]] * bs;
                    const double w = b[ax[1]] * bc - b[ax[0]] * bs;
                    b[ax[0]] = u;
                    b[ax[1]] = w;
                    put(atom, i, b);
                }
            }
            if (!lowered)
                break;
        }
    }
    for (std::size_t k = 0; k < n; ++k)
        dist.push_back(atom->distjm(main[k], sub[k]));
    return dist;
}

void moments(Atom* atom, const std::vector<int>& atoms, double* xi, double* yi, double* zi)
{
    Row c{0, 0, 0};
    double wt = 0.0;
    for (int i : atoms) {
        const double w = atom->get_atomwt(i);
        wt += w;
        for (int j = 0; j < 3; ++j)
            c[j] += w * get(atom, i)[j];
    }
    std::vector<Row> xyz;
    for (int i : atoms) {
        Row r = get(atom, i);
        for (int j = 0; j < 3; ++j)
            r[j] -= wt > 0 ? c[j] / wt : 0.0;
        xyz.push_back(r);
    }
    double ixx = 0, iyy = 0, izz = 0, ixy = 0, ixz = 0, iyz = 0;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const double w = atom->get_atomwt(atoms[k]);
        const double x = xyz[k][0], y = xyz[k][1], z = xyz[k][2];
        ixx += w * (y * y + z * z);
        iyy += w * (z * z + x * x);
        izz += w * (x * x + y * y);
        ixy -= w * x * y;
        ixz -= w * x * z;
        iyz -= w * y * z;
    }
    double e[3] = {ixx, iyy, izz};
    std::array<double, 3> v[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (std::fabs(ixy) + std::fabs(ixz) + std::fabs(iyz) > 1e-15) {
        double a[6] = {ixx, ixy, iyy, ixz, iyz, izz};
        if (!hqrii(a, 3, 3, e, v)) {
            e[0] = ixx;
            e[1] = iyy;
            e[2] = izz;
            v[0] = {1, 0, 0};
            v[1] = {0, 1, 0};
            v[2] = {0, 0, 1};
        }
    }
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return e[a] < e[b]; });
    *xi = e[order[0]] / 6.0228;
    *yi = e[order[1]] / 6.0228;
    *zi = e[order[2]] / 6.0228;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        Row r;
        for (int j = 0; j < 3; ++j) {
            const auto& ax = v[order[j]];
            r[j] = xyz[k][0] * ax[0] + xyz[k][1] * ax[1] + xyz[k][2] * ax[2];
        }
        put(atom, atoms[k], r);
    }
}

}  // namespace structcompare
