#pragma once
// Gaussian cube files written by reference programs, read independently of
// the program's own reader, and a check of the orbital store's grid laid on
// the same points.
#include "orbitals/orbData.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct RefCube {
    int natoms = 0;
    double origin[3] = {}, step[3] = {};  // bohr
    int count[3] = {};
    std::vector<int> z;
    std::vector<double> ax, ay, az;  // bohr
    std::vector<double> values;     // x outermost, z innermost
    bool ok = false;

    explicit RefCube(const std::string& path)
    {
        std::ifstream in(path);
        std::string line;
        if (!std::getline(in, line) || !std::getline(in, line))
            return;
        std::getline(in, line);
        std::istringstream h(line);
        h >> natoms >> origin[0] >> origin[1] >> origin[2];
        const bool orbital = natoms < 0;
        natoms = std::abs(natoms);
        for (int a = 0; a < 3; ++a) {
            std::getline(in, line);
            std::istringstream r(line);
            double v[3];
            r >> count[a] >> v[0] >> v[1] >> v[2];
            step[a] = v[a];
        }
        for (int i = 0; i < natoms; ++i) {
            std::getline(in, line);
            std::istringstream r(line);
            int zz;
            double q, x, y, zc;
            r >> zz >> q >> x >> y >> zc;
            z.push_back(zz);
            ax.push_back(x);
            ay.push_back(y);
            az.push_back(zc);
        }
        if (orbital)
            std::getline(in, line);
        double v;
        while (in >> v)
            values.push_back(v);
        ok = static_cast<long>(values.size()) ==
             static_cast<long>(count[0]) * count[1] * count[2];
    }
    double at(int i, int j, int k) const
    {
        return values[(static_cast<size_t>(i) * count[1] + j) * count[2] + k];
    }
    double largest() const
    {
        double m = 0;
        for (double v : values)
            m = std::max(m, std::fabs(v));
        return m;
    }
    // Lays the store's grid on the cube's points, moved by (sx, sy, sz) Å.
    void lay_on(OrbData& o, double sx, double sy, double sz) const
    {
        const double b = 1.0 / ANGSTROM_TO_BOHR;
        o.set_xori(origin[0] * b + sx);
        o.set_yori(origin[1] * b + sy);
        o.set_zori(origin[2] * b + sz);
        o.set_xinc(step[0] * b);
        o.set_yinc(step[1] * b);
        o.set_zinc(step[2] * b);
        o.set_limits(count[0], count[1], count[2]);
        o.allocate_array();
    }
    // The largest deviation of the store's grid from the cube, relative to
    // the cube's largest magnitude, and whether every clearly signed value
    // keeps its sign.
    double deviation(const OrbData& o, bool* signs) const
    {
        const double big = largest();
        double worst = 0;
        *signs = true;
        for (int i = 0; i < count[0]; ++i)
            for (int j = 0; j < count[1]; ++j)
                for (int k = 0; k < count[2]; ++k) {
                    const double r = at(i, j, k), v = o.get_array(i, j, k);
                    worst = std::max(worst, std::fabs(r - v) / big);
                    if (std::fabs(r) > 1e-3 * big && r * v <= 0)
                        *signs = false;
                }
        return worst;
    }
};
