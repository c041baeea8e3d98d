/*
 * Computes principal moments and axes of weighted points and turns points into that frame. The
 * steps run in order: centre, tensor, principal, into_frame; without the first, the moments refer
 * to the origin instead of the weighted centre.
 */
#include "geometry/inertia.h"

#include "geometry/hqrii.h"

#include <cmath>

namespace inertia {

// weight needs an entry for each point. Weights 1 and 2 at x = 0 and 3 put the centre at 2, so the
// points move to -2 and 1.
void centre(std::vector<Point>& xyz, const std::vector<double>& weight)
{
    double w = 0.0, c[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < xyz.size(); ++i) {
        w += weight[i];
        for (int k = 0; k < 3; ++k)
            c[k] += weight[i] * xyz[i][k];
    }
    // Written as a negation so that a NaN sum returns here too.
    if (!(w > 0.0))
        return;
    for (Point& p : xyz)
        for (int k = 0; k < 3; ++k)
            p[k] -= c[k] / w;
}

Tensor tensor(const std::vector<Point>& xyz, const std::vector<double>& weight)
{
    Tensor t;
    for (std::size_t i = 0; i < xyz.size(); ++i) {
        const double m = weight[i], x = xyz[i][0], y = xyz[i][1], z = xyz[i][2];
        t.xx += m * (y * y + z * z);
        t.yy += m * (z * z + x * x);
        t.zz += m * (x * x + y * y);
        t.xy -= m * x * y;
        t.xz -= m * x * z;
        t.yz -= m * y * z;
    }
    return t;
}

Principal principal(const Tensor& t)
{
    Principal p{{t.xx, t.yy, t.zz}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (std::fabs(t.xy) + std::fabs(t.xz) + std::fabs(t.yz) > 1e-15) {
        double packed[6] = {t.xx, t.xy, t.yy, t.xz, t.yz, t.zz};
        double e[3];
        std::array<double, 3> v[3];
        // hqrii writes to locals, so its failure leaves the preset diagonal and axes intact.
        if (hqrii(packed, 3, 3, e, v))
            for (int k = 0; k < 3; ++k) {
                p.moment[k] = e[k];
                p.axis[k] = v[k];
            }
    }
    return p;
}

void into_frame(std::vector<Point>& xyz, const Point axis[3])
{
    for (Point& p : xyz) {
        // The copy is needed because p is overwritten one component at a time.
        const Point r = p;
        for (int k = 0; k < 3; ++k)
            p[k] = r[0] * axis[k][0] + r[1] * axis[k][1] + r[2] * axis[k][2];
    }
}

}  // namespace inertia
