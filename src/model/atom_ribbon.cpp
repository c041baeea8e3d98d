// The ribbon of a protein: four lines beside the C-alpha trace, in the plane
// of each peptide link, resampled to a fixed number of points.

#include "model/atom.h"

#include <Eigen/Geometry>

#include <cmath>

namespace {

constexpr int kRibbonSamples = 199;

// The samples of a polyline whose point j sits at parameter j + 1, taken at
// t = 1 + k (n - 1) / 200 by linear interpolation.
std::vector<Eigen::Vector3d> resample(const std::vector<Eigen::Vector3d>& guide)
{
    const int n = static_cast<int>(guide.size());
    std::vector<Eigen::Vector3d> out;
    out.reserve(kRibbonSamples);
    for (int k = 0; k < kRibbonSamples; ++k) {
        const double t = 1.0 + k * (n - 1) / 200.0;
        // the largest j whose parameter j + 1 does not exceed t
        int lo = 0, hi = n - 1;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (mid + 1 <= t)
                lo = mid;
            else
                hi = mid - 1;
        }
        const int j = lo;
        const double f = t - (j + 1);
        if (j + 1 >= n || f <= 0.0)
            out.push_back(guide[j]);
        else
            out.push_back((1.0 - f) * guide[j] + f * guide[j + 1]);
    }
    return out;
}

}  // namespace

void Atom::make_strands()
{
    const int nca = get_ncalpha();
    if (nca == 0)
        return;
    auto atomAt = [this](int ia) { return ia >= 0 && ia < natom; };
    std::vector<Vec3> g1, g2, g3, g4;
    for (int i = 0; i + 1 < nca; ++i) {
        const int ca = get_calpha(i), cb = get_calpha(i + 1);
        const int n = get_namide(i), c = get_ccarb(i), o = get_ocarb(i);
        // A link without its amide N, carbonyl C or O, or whose two C-alpha
        // atoms coincide, has no plane to lie in and gives no guide point.
        if (!atomAt(ca) || !atomAt(cb) || !atomAt(n) || !atomAt(c) || !atomAt(o))
            continue;
        const Vec3 pn = get_coord(n), pc = get_coord(c), po = get_coord(o);
        const Vec3 cai = get_coord(ca), caj = get_coord(cb);
        if ((pn - pc).norm() == 0.0 || (po - pc).norm() == 0.0 || (cai - caj).norm() == 0.0)
            continue;
        const Vec3 u = (pn - pc).normalized();
        const Vec3 w = (po - pc).normalized();
        const Vec3 nrm = u.cross(w);
        const Vec3 a = (cai - caj).normalized();
        const Vec3 b = a.cross(nrm);
        const Vec3 m = (cai + caj) / 2;
        g1.push_back(m + b / 2);
        g2.push_back(m + b);
        g3.push_back(m - b / 2);
        g4.push_back(m - b);
    }
    strand1.clear();
    strand2.clear();
    strand3.clear();
    strand4.clear();
    if (g1.empty())
        return;
    strand1 = resample(g1);
    strand2 = resample(g2);
    strand3 = resample(g3);
    strand4 = resample(g4);
}
